// Small hostile files whose cost must follow what they draw: a bitmap used
// many times is decoded and embedded once, pixels decoded per document are
// budgeted, dashed lines far beyond the page are cut to it with their dash
// phase, and a region's shape is worked out once.
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/wmf/wmf_canvas.h"
#include "tests/wmf/wmf_fixtures.h"
#include "tests/wmf/wmf_writer.h"
#include "wmf/wmf_region_shape.h"

namespace {

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The file played onto a PDF page, and the PDF.
std::string as_pdf(const std::vector<std::uint8_t>& file, RenderStatus& status) {
  std::string pdf;
  CairoSurfacePtr surface(cairo_pdf_surface_create_for_stream(append, &pdf, 200, 200));
  {
    CairoContextPtr cr(cairo_create(surface.get()));
    RendererData data;
    data.target = cr.get();
    data.width = data.height = 200;
    status = wmf_play(file, data);
  }
  cairo_surface_finish(surface.get());
  return pdf;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(WmfHostile, ABitmapUsedManyTimesIsEmbeddedOnce) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    std::size_t images;
  } cases[] = {
      // The image and its alpha mask (the bitmap is partly transparent).
      {"pattern brush, 50 fills", wmf_hostile_pattern_fills(256, 50), 2},
      {"50 STRETCHDIB of one bitmap", wmf_hostile_stretchdibs(256, 50), 2},
      // One opaque tile per pair of text and background colours.
      {"monochrome pattern, 50 fills in two colours", wmf_hostile_recoloured_pattern(256, 50, 2),
       2},
  };
  for (const Case& c : cases) {
    RenderStatus status;
    std::string pdf = as_pdf(c.file, status);
    EXPECT_EQ(status, RenderStatus::Ok) << c.name;
    EXPECT_EQ(count(pdf, "/Subtype /Image"), c.images) << c.name;
  }
}

TEST(WmfHostile, DecodedPixelsAreBudgetedPerDocument) {
  // Two different 64 x 64 bitmaps, each drawn twice, under a budget of one
  // and a half of them: the first is drawn both times, the second not at all.
  WmfWriter w(0, 0, 100, 100);
  w.stretch_dib(0, 0, 40, 40, wmf_rle_bitmap(64, 0))
      .stretch_dib(0, 0, 40, 40, wmf_rle_bitmap(64, 0));
  w.stretch_dib(50, 50, 40, 40, wmf_rle_bitmap(64, 9));
  w.stretch_dib(50, 50, 40, 40, wmf_rle_bitmap(64, 9));
  WmfCanvas canvas(100, 100);
  canvas.data.wmf.pixel_budget = 64 * 64 * 3 / 2;
  EXPECT_EQ(canvas.play(w.finish()), RenderStatus::Partial);
  EXPECT_TRUE(canvas.inked(5, 39));    // the first bitmap's red bottom row
  EXPECT_FALSE(canvas.inked(55, 89));  // the second's: over the budget

  // Each colouring of a monochrome pattern after the first is another
  // bitmap's worth: a budget of four 64 x 64 bitmaps (the pattern and three
  // more colourings) draws four of ten colours; two colours fit.
  for (int colors : {2, 10}) {
    WmfCanvas patterned(100, 100);
    patterned.data.wmf.pixel_budget = 64 * 64 * 4;
    EXPECT_EQ(patterned.play(wmf_hostile_recoloured_pattern(64, 20, colors)),
              colors == 2 ? RenderStatus::Ok : RenderStatus::Partial)
        << colors << " colours";
  }
}

// A dotted line reaching far beyond the page draws the same dots on it as a
// short line starting in the same dash phase.
TEST(WmfHostile, LongDashedLinesKeepTheirPhaseOnThePage) {
  struct Case {
    const char* name;
    int pen_style;
    std::array<int, 4> far_line, near_line;  // x1, y1, x2, y2
  } cases[] = {
      // One-pixel dots repeat every 5 pixels: -32768 + 5 * 6533 = -103.
      {"dotted, rightwards", 2, {-32768, 50, 32767, 50}, {-103, 50, 200, 50}},
      // Dashes every 8, upwards: 32767 - 8 * 4070 = 207.
      {"dashed, upwards", 1, {50, 32767, 50, -32768}, {50, 207, 50, -100}},
      // Dash and dot every 13: -32768 + 13 * 2513 = -99.
      {"dash-dot, downwards", 3, {30, -32768, 30, 32767}, {30, -99, 30, 200}},
  };
  for (const Case& c : cases) {
    auto play = [&](const std::array<int, 4>& line) {
      WmfCanvas canvas(100, 100);
      EXPECT_EQ(canvas.play(WmfWriter(0, 0, 100, 100)
                                .rec(wmf_fn::kSetBkMode, {1})
                                .pen(static_cast<std::uint16_t>(c.pen_style), 0, 0, 0, 0)
                                .move_to(line[0], line[1])
                                .line_to(line[2], line[3])
                                .finish()),
                RenderStatus::Ok);
      return canvas.pixels();
    };
    std::vector<std::uint32_t> far = play(c.far_line), near = play(c.near_line);
    EXPECT_EQ(far, near) << c.name;
    EXPECT_NE(std::count(far.begin(), far.end(), kTransparent), 100 * 100) << c.name;
  }
}

TEST(WmfHostile, DottedLinesThroughATinyWindowDrawQuickly) {
  // Millions of device pixels per line; what is drawn is the page's part.
  WmfCanvas canvas(100, 100);
  ASSERT_EQ(canvas.play(wmf_hostile_dotted_lines(20)), RenderStatus::Ok);
  int dots = 0;
  for (int x = 0; x < 100; ++x) dots += (canvas.at(x, 0) & 0xFF) < 0x80 ? 1 : 0;
  EXPECT_GT(dots, 10);  // dots
  EXPECT_LT(dots, 90);  // and gaps
  RenderStatus status;
  std::string pdf = as_pdf(wmf_hostile_dotted_lines(20), status);
  EXPECT_EQ(status, RenderStatus::Ok);
  EXPECT_LT(pdf.size(), 64u * 1024);
}

// A dashed curve far beyond the page flattens into segments each shorter
// than the page: those that miss the page are left out too, so what is
// stroked (and dashed) is what lies near the page.
TEST(WmfHostile, DashedCurvesFarBeyondThePageKeepOnlyWhatIsNearIt) {
  const std::vector<std::uint8_t> file = wmf_hostile_dotted_ellipses(100, 300, 1);
  // The ellipse's left edge runs down the page at x = 50, in dots.
  WmfCanvas canvas(100, 100);
  ASSERT_EQ(canvas.play(file), RenderStatus::Ok);
  int dots = 0;
  for (int y = 0; y < 100; ++y) dots += canvas.inked(50, y) ? 1 : 0;
  EXPECT_GT(dots, 10);
  EXPECT_LT(dots, 90);
  // As SVG the stroked path is plain text: a few of its segments, not the
  // hundreds of the whole ellipse (15,000 pixels round it).
  std::string svg;
  {
    CairoSurfacePtr surface(cairo_svg_surface_create_for_stream(append, &svg, 100, 100));
    CairoContextPtr cr(cairo_create(surface.get()));
    RendererData data;
    data.target = cr.get();
    data.width = data.height = 100;
    EXPECT_EQ(wmf_play(file, data), RenderStatus::Ok);
    cairo_surface_finish(surface.get());
  }
  EXPECT_NE(count(svg, "stroke-dasharray"), 0u);
  EXPECT_LT(count(svg, " L "), 50u);
}

// Band lists: rectangles merged, and the set operations behind frames.
TEST(WmfRegionShape, BandsMergeAndCombine) {
  auto area = [](const WmfBands& bands) {
    long long a = 0;
    for (const WmfBand& b : bands) {
      for (std::size_t i = 0; i + 1 < b.xs.size(); i += 2) {
        a += static_cast<long long>(b.xs[i + 1] - b.xs[i]) * (b.bottom - b.top);
      }
    }
    return a;
  };
  WmfBands square, overlapping, other;
  ASSERT_TRUE(wmf_bands_from_rects({{0, 0, 10, 10}}, square));
  ASSERT_TRUE(wmf_bands_from_rects({{0, 0, 10, 10}, {5, 5, 15, 15}, {2, 2, 4, 4}}, overlapping));
  EXPECT_EQ(area(overlapping), 100 + 100 - 25);
  ASSERT_TRUE(wmf_bands_from_rects({{5, 5, 15, 15}}, other));
  struct Case {
    WmfBandOp op;
    long long area;
  } cases[] = {{WmfBandOp::Union, 175}, {WmfBandOp::Intersect, 25}, {WmfBandOp::Subtract, 75}};
  for (const Case& c : cases) {
    WmfBands out;
    ASSERT_TRUE(wmf_bands_combine(square, other, c.op, out));
    EXPECT_EQ(area(out), c.area) << static_cast<int>(c.op);
    for (std::size_t i = 1; i < out.size(); ++i) EXPECT_LE(out[i - 1].bottom, out[i].top);
  }
  // Rectangles stacked in one column merge into one band.
  WmfBands column;
  ASSERT_TRUE(wmf_bands_from_rects({{0, 0, 10, 5}, {0, 5, 10, 10}}, column));
  EXPECT_EQ(column.size(), 1u);
}

TEST(WmfRegionShape, FramesAreWorkedOutOncePerRegionAndSize) {
  WmfRegion region;
  for (std::int16_t i = 0; i < 100; ++i) {
    region.rects.push_back(
        {static_cast<std::int16_t>(4 * i), 0, static_cast<std::int16_t>(4 * i + 3), 10});
  }
  const std::vector<WmfRegionBox>* first = nullptr;
  const std::vector<WmfRegionBox>* again = nullptr;
  ASSERT_TRUE(wmf_region_frame_boxes(region, 1, 1, first));
  ASSERT_TRUE(wmf_region_frame_boxes(region, 1, 1, again));
  EXPECT_EQ(first, again);
  // Each 3 x 10 rectangle framed one unit wide keeps a 1 x 8 inside.
  long long area = 0;
  for (const WmfRegionBox& b : *first) area += (b.right - b.left) * (b.bottom - b.top);
  EXPECT_EQ(area, 100 * (30 - 8));
}

}  // namespace
