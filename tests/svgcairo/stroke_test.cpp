// Dashed strokes reaching far beyond the page: only what lies near the
// visible box is dashed, with the dashes where the whole path has them, so
// their cost follows what can be seen.

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document_canvas.h"
#include "svgcairo/svg_stroke.h"

namespace {

std::string svg(const std::string& body) {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>" + body + "</svg>";
}

// The largest difference of any channel of any pixel in rows [y1, y2).
int largest_difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int y1,
                       int y2, int width = 100) {
  int largest = 0;
  for (size_t i = static_cast<size_t>(y1) * width; i < static_cast<size_t>(y2) * width; ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      const int d = std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                             static_cast<int>((b[i] >> shift) & 0xFF));
      largest = std::max(largest, d);
    }
  }
  return largest;
}

size_t inked(const std::vector<uint32_t>& pixels) {
  return static_cast<size_t>(
      std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0; }));
}

// Each far path starts a whole number of dash periods before the near one
// (and may end as far after it); the near one is not far enough beyond the
// page to be cut. On the page the two must draw the same dashes, also when
// the picture is drawn in a band (the band renderer clips each band to its
// rows and 32 more on each side).
TEST(SvgCairoFarDashes, VisibleDashesAreThoseOfTheWholePath) {
  // Short dashes for 300 units, then a gap of 99,700.
  std::string long_period;
  for (int i = 0; i < 100; ++i) long_period += "2 1 ";
  long_period += "0 99700";
  struct Case {
    const char* name;
    std::string near, far;
  } cases[] = {
      {"line, rightwards",
       "<line x1='-100' y1='50' x2='200' y2='50' stroke='#000' stroke-dasharray='2 1'/>",
       "<line x1='-3000100' y1='50' x2='200' y2='50' stroke='#000' stroke-dasharray='2 1'/>"},
      // An odd list repeats every 10 units; an offset shifts it.
      {"odd list with an offset, upwards",
       "<path d='M 40 203 L 40 -100' stroke='#000' stroke-width='2' stroke-dasharray='3 1 1' "
       "stroke-dashoffset='1.5'/>",
       "<path d='M 40 1000203 L 40 -100' stroke='#000' stroke-width='2' stroke-dasharray='3 1 1' "
       "stroke-dashoffset='1.5'/>"},
      // A join on the page, sub-paths that each start again in the pattern,
      // a diagonal (3-4-5, so that 15 units are 5 periods), crossings of a
      // translucent line, all under a rotation.
      {"rotated sub-paths with a join, translucent",
       "<g transform='rotate(30 50 50)'><path d='M -100 40 L 60 40 L 60 200 M 20 -100 L 20 200 "
       "M -100 -10 L 200 215' fill='none' stroke='#00f' stroke-opacity='0.5' stroke-width='3' "
       "stroke-linecap='round' stroke-dasharray='2 1'/></g>",
       "<g transform='rotate(30 50 50)'><path d='M -3000100 40 L 60 40 L 60 3000200 "
       "M 20 -1000000 L 20 200 M -1200100 -900010 L 200 215' fill='none' stroke='#00f' "
       "stroke-opacity='0.5' stroke-width='3' stroke-linecap='round' stroke-dasharray='2 1'/></g>"},
      // The rectangle is a whole closed sub-path of a path that is cut: its
      // last dash (on at the end, 79 = 26 periods + 1) joins its first with a
      // miter at the corner where it starts.
      {"closed sub-path kept closed",
       "<path d='M 10 10 h 20 v 19.5 h -20 z M -100 80 L 200 80' fill='none' stroke='#000' "
       "stroke-width='4' stroke-dasharray='2 1'/>",
       "<path d='M 10 10 h 20 v 19.5 h -20 z M -3000100 80 L 200 80' fill='none' stroke='#000' "
       "stroke-width='4' stroke-dasharray='2 1'/>"},
      // Where the far line comes near the page it is 50,094 units into its
      // period, too long a lead-in: its piece is stroked with its own offset.
      {"dashes far longer than the page",
       "<line x1='-100' y1='50' x2='200' y2='50' stroke='#000' stroke-dasharray='" + long_period +
           "'/>",
       "<line x1='-1050100' y1='50' x2='200' y2='50' stroke='#000' stroke-dasharray='" +
           long_period + "' stroke-dashoffset='50000'/>"},
  };
  for (const Case& c : cases) {
    DocumentCanvas near(100, 100), far(100, 100), band(100, 100);
    ASSERT_EQ(near.draw(svg(c.near)), RenderStatus::Ok) << c.name;
    ASSERT_EQ(far.draw(svg(c.far)), RenderStatus::Ok) << c.name;
    cairo_rectangle(band.context(), 0, 8, 100, 72);  // rows 40 to 48, and 32 more each side
    cairo_clip(band.context());
    ASSERT_EQ(band.draw(svg(c.far)), RenderStatus::Ok) << c.name;
    const std::vector<uint32_t> expected = near.pixels();
    EXPECT_GT(inked(expected), 100u) << c.name;
    EXPECT_LE(largest_difference(far.pixels(), expected, 0, 100), 1) << c.name;
    EXPECT_LE(largest_difference(band.pixels(), expected, 8, 80), 1) << c.name;
  }
}

// Curves, corners and a closed sub-path under a rotation, stroked whole by
// cairo and through the cut route: the same on the page (curves are
// flattened by each in its own way, hence a little leeway), and the path
// is still there afterwards.
TEST(SvgCairoFarDashes, CutRouteDrawsWhatCairoDraws) {
  auto draw = [](bool cut, int& path_data) {
    CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100));
    CairoContextPtr owner(cairo_create(surface.get()));
    cairo_t* cr = owner.get();
    cairo_translate(cr, 50, 50);
    cairo_rotate(cr, 0.35);
    cairo_translate(cr, -50, -50);
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    const double dashes[] = {4, 2, 1};
    cairo_set_dash(cr, dashes, 3, 1.25);
    cairo_set_source_rgba(cr, 0, 0, 0.5, 0.6);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 50, 3040, 3000, 0, 6.283185307179586);
    cairo_move_to(cr, -2000, 30);
    cairo_line_to(cr, 70, 30);
    cairo_line_to(cr, 70, 90);
    cairo_line_to(cr, 5000, 95);
    cairo_move_to(cr, 20, 60);
    cairo_line_to(cr, 40, 60);
    cairo_line_to(cr, 30, 75);
    cairo_close_path(cr);
    if (cut) {
      svg_cairo_stroke_visible_part(cr);
    } else {
      cairo_stroke_preserve(cr);
    }
    CairoPathPtr path(cairo_copy_path(cr));
    path_data = path->num_data;
    std::vector<uint32_t> pixels(100 * 100);
    cairo_surface_flush(surface.get());
    for (int y = 0; y < 100; ++y) {
      std::memcpy(&pixels[static_cast<size_t>(y) * 100],
                  cairo_image_surface_get_data(surface.get()) +
                      y * cairo_image_surface_get_stride(surface.get()),
                  400);
    }
    return pixels;
  };
  int whole_data = 0, cut_data = 0;
  const std::vector<uint32_t> whole = draw(false, whole_data), cut = draw(true, cut_data);
  EXPECT_GT(inked(whole), 500u);
  EXPECT_LE(largest_difference(whole, cut, 0, 100), 8);
  EXPECT_EQ(cut_data, whole_data);
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Dashed all the way round, each of these was hundreds of megabytes of
// dashes for a vector target, and cairo gave up out of memory; now they
// take what the page's dashes take.
TEST(SvgCairoFarDashes, HugeDashedPathsExportQuicklyToVectors) {
  struct Case {
    const char* name;
    std::string body;
    bool visible;
  } cases[] = {
      {"circle of radius 1e6 round the page",
       "<circle cx='50' cy='50' r='1e6' fill='none' stroke='#000' stroke-dasharray='0.3'/>", false},
      {"circle of radius 1e6 through the page",
       "<circle cx='50' cy='1000050' r='1e6' fill='none' stroke='#000' "
       "stroke-dasharray='0.3'/>",
       true},
      {"line from -1e7 to 1e7",
       "<line x1='-1e7' y1='50' x2='1e7' y2='50' stroke='#000' stroke-dasharray='0.3'/>", true},
  };
  for (const Case& c : cases) {
    const std::string text = svg(c.body);
    const auto started = std::chrono::steady_clock::now();
    for (bool pdf : {true, false}) {
      std::string out;
      CairoSurfacePtr surface(pdf ? cairo_pdf_surface_create_for_stream(append, &out, 75, 75)
                                  : cairo_svg_surface_create_for_stream(append, &out, 75, 75));
      {
        CairoContextPtr cr(cairo_create(surface.get()));
        RendererData data;
        data.path = "far.svg";
        data.bytes = std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
        data.target = cr.get();
        data.width = data.height = 75;
        EXPECT_EQ(render_svg_file(data.path, data), RenderStatus::Ok) << c.name;
      }
      cairo_surface_finish(surface.get());
      EXPECT_EQ(cairo_surface_status(surface.get()), CAIRO_STATUS_SUCCESS) << c.name;
      EXPECT_LT(out.size(), 16u * 1024) << c.name;
      // The stroke reaches the file as one short dashed path, or none.
      if (!pdf) {
        EXPECT_EQ(count(out, "stroke-dasharray"), c.visible ? 1u : 0u) << c.name;
      }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << c.name;
  }
}

}  // namespace
