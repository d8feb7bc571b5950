// Paint servers, text and images drawn from whole documents: gradients in
// both unit systems, degenerate gradients, patterns, fonts, and the statuses
// the renderer reports.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <string>

#include "document_canvas.h"

namespace {

bool near(const Rgba& p, int r, int g, int b, int a, int tolerance = 6) {
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
         std::abs(p.b - b) <= tolerance && std::abs(p.a - a) <= tolerance;
}

// Wraps a body in an svg root of the given size, 100 x 100 unless stated.
std::string svg(const std::string& body, int w = 100, int h = 100) {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(w) + "' height='" +
         std::to_string(h) + "'>" + body + "</svg>";
}

const char* kRedBlue =
    "<stop offset='0' stop-color='#ff0000'/><stop offset='1' stop-color='#0000ff'/>";

TEST(SvgCairoGradients, BoundingBoxGradientRunsOverTheBox) {
  DocumentCanvas c(200, 100);
  ASSERT_EQ(c.draw(svg(std::string("<linearGradient id='g'>") + kRedBlue +
                           "</linearGradient><rect x='50' y='0' width='100' height='100' "
                           "fill='url(#g)'/>",
                       200, 100)),
            RenderStatus::Ok);
  // Bounding-box units map the gradient over the rect's own 50 to 150, not the canvas: red at 50,
  // blue at 149, and at 100 half of each, 128.
  EXPECT_TRUE(near(c.at(50, 50), 255, 0, 0, 255, 8));
  EXPECT_TRUE(near(c.at(149, 50), 0, 0, 255, 255, 8));
  EXPECT_TRUE(near(c.at(100, 50), 128, 0, 128, 255, 8));
}

// The gradient transform acts in bounding-box units: translate(0.5) moves
// the start to the middle of the box, not by half a user unit.
TEST(SvgCairoGradients, GradientTransformActsInBoxUnits) {
  DocumentCanvas c(200, 100);
  c.draw(svg(std::string("<linearGradient id='g' gradientTransform='translate(0.5 0)'>") +
                 kRedBlue + "</linearGradient><rect width='200' height='100' fill='url(#g)'/>",
             200, 100));
  // translate(0.5) in box units moves the start to x 100 of the 200-wide box; before it the first
  // stop's red is padded.
  EXPECT_TRUE(near(c.at(90, 50), 255, 0, 0, 255, 8));
  // 150 is 50 of the 200 units from the start: 255 x 0.75 = 191 red and 255 x 0.25 = 64 blue.
  EXPECT_TRUE(near(c.at(150, 50), 191, 0, 64, 255, 10));  // a quarter of the way
}

TEST(SvgCairoGradients, DegenerateGradientsPaintTheLastStop) {
  // A zero-length vector, a zero radius and a single stop; in each the last stop is blue.
  const std::string cases[] = {
      std::string("<linearGradient id='g' x1='0.5' x2='0.5'>") + kRedBlue + "</linearGradient>",
      std::string("<radialGradient id='g' r='0'>") + kRedBlue + "</radialGradient>",
      "<linearGradient id='g'><stop offset='0' stop-color='#0000ff'/></linearGradient>",
  };
  for (const std::string& gradient : cases) {
    DocumentCanvas c(100, 100);
    c.draw(svg(gradient + "<rect width='100' height='100' fill='url(#g)'/>"));
    EXPECT_TRUE(near(c.at(10, 10), 0, 0, 255, 255)) << gradient;
    EXPECT_TRUE(near(c.at(90, 90), 0, 0, 255, 255)) << gradient;
  }
}

TEST(SvgCairoGradients, OpacitiesMultiplyIntoTheStops) {
  DocumentCanvas c(100, 100);
  c.draw(
      svg("<linearGradient id='g'><stop offset='0' stop-color='#00ff00' stop-opacity='0.5'/>"
          "</linearGradient><rect width='100' height='100' fill='url(#g)' opacity='0.5' "
          "fill-opacity='0.5'/>"));
  // 255 x 0.125 = 31.9, rounded to 32.
  EXPECT_NEAR(c.at(50, 50).a, 32, 2);  // 0.5 x 0.5 x 0.5
}

// Inputs cairo would refuse: the element draws nothing, the rest of the
// drawing is drawn and the render succeeds.
TEST(SvgCairoGradients, UnpaintableServersDrawNothingAndTheRestIsDrawn) {
  // Each case paints into (10, 10) if drawn; a green rect at 60 to 100 follows and must still
  // appear at (80, 80).
  const std::string cases[] = {
      // a bounding-box gradient on a horizontal line
      std::string("<linearGradient id='g'>") + kRedBlue +
          "</linearGradient><line x1='0' y1='10' x2='100' y2='10' stroke='url(#g)' "
          "stroke-width='10'/>",
      // a singular gradient transform
      std::string("<linearGradient id='g' gradientTransform='scale(0)'>") + kRedBlue +
          "</linearGradient><rect width='50' height='50' fill='url(#g)'/>",
      // a pattern tile of size 0
      "<pattern id='p' width='0' height='10' patternUnits='userSpaceOnUse'><rect width='5' "
      "height='5'/></pattern><rect width='50' height='50' fill='url(#p)'/>",
      // text too small to have glyphs in a bounding-box gradient: its box is empty
      std::string("<linearGradient id='g'>") + kRedBlue +
          "</linearGradient><text x='0' y='10' font-size='1e-300' fill='url(#g)'>x</text>",
  };
  for (const std::string& body : cases) {
    DocumentCanvas c(100, 100);
    EXPECT_EQ(c.draw(svg(body + "<rect x='60' y='60' width='40' height='40' fill='#00ff00'/>")),
              RenderStatus::Ok)
        << body;
    EXPECT_EQ(c.at(10, 10).a, 0) << body;
    EXPECT_TRUE(near(c.at(80, 80), 0, 255, 0, 255)) << body;
    EXPECT_EQ(c.status(), CAIRO_STATUS_SUCCESS) << body;
  }
}

// Text has no path to take a box from: a bounding-box gradient runs over
// the box of its glyphs.
TEST(SvgCairoGradients, TextTakesTheBoxOfItsGlyphs) {
  DocumentCanvas c(200, 100);
  ASSERT_EQ(c.draw(svg(std::string("<linearGradient id='g'>") + kRedBlue +
                           "</linearGradient><text x='0' y='90' font-size='100' "
                           "font-family='DejaVu Sans' fill='url(#g)'>HH</text>",
                       200, 100)),
            RenderStatus::Ok);
  // The left stem of the first H and the right stem of the second.
  int left = -1, right = -1;
  // Scans row 50 for fully opaque pixels: the first and last belong to the outer stems of the two
  // letters.
  for (int x = 0; x < 200; ++x) {
    if (c.at(x, 50).a < 255) continue;
    if (left < 0) left = x;
    right = x;
  }
  ASSERT_GE(left, 0);
  // Two pixels inward, the left stem is near the red start and the right near the blue end, which
  // holds only if the gradient spans the glyph box.
  EXPECT_GT(c.at(left + 2, 50).r, 200);
  EXPECT_LT(c.at(left + 2, 50).b, 55);
  EXPECT_GT(c.at(right - 2, 50).b, 200);
  EXPECT_LT(c.at(right - 2, 50).r, 55);
}

TEST(SvgCairoPatterns, TileRepeatsFromTheOriginAndHugeTilesAreBounded) {
  DocumentCanvas c(100, 100);
  c.draw(
      svg("<pattern id='p' width='20' height='20' patternUnits='userSpaceOnUse'><rect width='10' "
          "height='10'/></pattern><rect x='5' y='5' width='90' height='90' fill='url(#p)' "
          "stroke='#ff0000' stroke-width='2'/>"));
  // Tiles start at the origin, not at the rect's corner 5: each 20 tile holds a square at 0 to 10,
  // so (15, 15) is empty, (25, 25) falls in a square and (33, 33), 13 past a tile edge, is empty.
  EXPECT_EQ(c.at(15, 15).a, 0);
  EXPECT_EQ(c.at(25, 25).a, 255);  // second tile's square
  EXPECT_EQ(c.at(33, 33).a, 0);
  // The 2-wide stroke centred on x 5 covers 4 to 6.
  EXPECT_TRUE(near(c.at(5, 50), 255, 0, 0, 255));  // the outline follows the same path

  DocumentCanvas huge(50, 50);
  EXPECT_EQ(huge.draw(svg("<pattern id='p' width='100000' height='100000' "
                          "patternUnits='userSpaceOnUse'><rect width='100000' "
                          "height='100000' fill='#0000ff'/></pattern><rect width='50' "
                          "height='50' fill='url(#p)'/>",
                          50, 50)),
            RenderStatus::Ok);
  // A 100000 x 100000 tile still renders and paints blue on a 50 x 50 canvas.
  EXPECT_TRUE(near(huge.at(25, 25), 0, 0, 255, 255));
}

// A pattern tile gets its own context, whose font must be selected again:
// text inside it is drawn in the state's family, not cairo's default.
TEST(SvgCairoPatterns, TextInATileUsesTheStateFont) {
  const std::string text = "<text x='2' y='40' font-size='40' font-family='DejaVu Serif'>Wg</text>";
  DocumentCanvas direct(100, 50), tiled(100, 50), sans(100, 50);
  direct.draw(svg(text, 100, 50));
  tiled.draw(svg("<pattern id='p' width='100' height='50' patternUnits='userSpaceOnUse'>" + text +
                     "</pattern><rect width='100' height='50' fill='url(#p)'/>",
                 100, 50));
  sans.draw(svg("<text x='2' y='40' font-size='40'>Wg</text>", 100, 50));
  // The serif text must differ from the default font, or the next comparison would prove nothing.
  EXPECT_NE(direct.pixels(), sans.pixels());
  int differing = 0;
  const auto a = direct.pixels(), b = tiled.pixels();
  // Only the alpha byte is compared, counting pixels where the tiled coverage differs from the
  // direct one.
  for (size_t i = 0; i < a.size(); ++i) differing += (a[i] >> 24) != (b[i] >> 24) ? 1 : 0;
  EXPECT_LT(differing, 10);
}

TEST(SvgCairoText, FontListsResolveThroughFontconfig) {
  SvgCairoRenderer engine(nullptr);
  // The first listed family found is kept; a generic name is returned as it stands, and an unknown
  // or empty list falls back to sans-serif.
  EXPECT_EQ(engine.resolve_font_family("'DejaVu Serif', serif"), "DejaVu Serif");
  EXPECT_EQ(engine.resolve_font_family("\"No Such Face\", monospace"), "monospace");
  EXPECT_EQ(engine.resolve_font_family("No Such Face"), "sans-serif");
  EXPECT_EQ(engine.resolve_font_family(""), "sans-serif");
}

TEST(SvgCairoText, WeightStyleAndOutlines) {
  struct Case {
    int weight, style;
    cairo_font_weight_t cairo_weight;
    cairo_font_slant_t slant;
  } cases[] = {
      {600, 0, CAIRO_FONT_WEIGHT_NORMAL, CAIRO_FONT_SLANT_NORMAL},
      {700, 1, CAIRO_FONT_WEIGHT_BOLD, CAIRO_FONT_SLANT_ITALIC},
      {400, 2, CAIRO_FONT_WEIGHT_NORMAL, CAIRO_FONT_SLANT_OBLIQUE},
      {400, 7, CAIRO_FONT_WEIGHT_NORMAL, CAIRO_FONT_SLANT_NORMAL},
  };
  // Weight 600 stays normal and 700 turns bold; style 1 is italic, 2 oblique, and an unknown 7
  // normal.
  for (const Case& k : cases) {
    EngineCanvas c(40, 40);
    c.engine.style_font_weight(k.weight);
    c.engine.style_font_style(k.style);
    c.engine.style_font_size(20);
    double ax = 0, ay = 0;
    // Measuring selects the face on the context, so cairo_get_font_face below reads the state's
    // weight and slant.
    c.engine.text_measure("W", &ax, &ay);
    EXPECT_GT(ax, 5);
    cairo_font_face_t* face = cairo_get_font_face(c.cr.get());
    EXPECT_EQ(cairo_toy_font_face_get_weight(face), k.cairo_weight) << k.weight;
    EXPECT_EQ(cairo_toy_font_face_get_slant(face), k.slant) << k.style;
  }
  // Fill none with a stroke: outlines only, the inside of a large glyph
  // stays empty.
  DocumentCanvas c(100, 100);
  c.draw(
      svg("<text x='0' y='90' font-size='120' fill='none' stroke='#000' "
          "font-family='DejaVu Sans'>I</text>"));
  int inked = 0;
  // Row 60 crosses the stem of the I; with fill none only its two outline edges ink, about 2 to 8
  // pixels, not the stem's full width.
  for (int x = 0; x < 100; ++x) inked += c.at(x, 60).a > 128 ? 1 : 0;
  EXPECT_GE(inked, 2);
  EXPECT_LE(inked, 8);
}

TEST(SvgCairoImages, PixelsStretchedIntoTheRectangleWithOpacity) {
  // ARGB words: 0xFF0000FF is opaque blue, 0xFFFF0000 opaque red.
  std::vector<uint32_t> pixels(10 * 10, 0xFF0000FFu);  // opaque blue
  pixels[0] = 0xFFFF0000u;                             // top-left red
  EngineCanvas c(100, 50);
  c.engine.element_begin();
  c.engine.style_opacity(0.5);
  const SvgLength zero = EngineCanvas::px(0), w = EngineCanvas::px(100), h = EngineCanvas::px(50);
  ASSERT_EQ(c.engine.draw_image(pixels.data(), 10, 10, &zero, &zero, &w, &h), SvgStatus::Ok);
  c.engine.element_end();
  // One source pixel covers 10 x 5.
  EXPECT_TRUE(near(c.at(4, 2), 255, 0, 0, 128, 4));
  EXPECT_TRUE(near(c.at(50, 25), 0, 0, 255, 128, 4));
  EXPECT_TRUE(near(c.at(99, 49), 0, 0, 255, 128, 4));
}

TEST(SvgCairoDocument, StatusesSayWhatFailed) {
  DocumentCanvas c(50, 50);
  // Text that is not an svg document cannot be drawn at all.
  EXPECT_EQ(c.draw("<notsvg/>"), RenderStatus::NotDrawable);
  // Hidden and undisplayed elements are skipped without any failure.
  EXPECT_EQ(c.draw(svg("<rect width='10' height='10' visibility='hidden'/>"
                       "<rect width='10' height='10' display='none'/>")),
            RenderStatus::Ok);
  // A trailing unfinished tag after a good rect makes the result partial.
  EXPECT_EQ(c.draw(svg("<rect width='10' height='10'/><rect")), RenderStatus::Partial);
  RendererData data;
  data.path = "/nonexistent/file.svg";
  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 5, 5));
  CairoContextPtr cr(cairo_create(surface.get()));
  data.target = cr.get();
  data.width = data.height = 5;
  // A path that does not exist fails both drawing and measuring as unreadable.
  EXPECT_EQ(render_svg_file(data.path, data), RenderStatus::Unreadable);
  double w = 0, h = 0;
  EXPECT_EQ(svg_document_size(data.path, w, h), RenderStatus::Unreadable);
  // A cairo error is reported as such, not as success.
  DocumentCanvas broken(50, 50);
  cairo_restore(broken.context());  // unbalanced: the context enters an error state
  ASSERT_NE(broken.status(), CAIRO_STATUS_SUCCESS);
  // Drawing into a context already in error returns CairoError.
  EXPECT_EQ(broken.draw(svg("<rect width='10' height='10'/>")), RenderStatus::CairoError);
}

// Sizes that no unsigned integer or cairo scale can hold: nothing is drawn,
// nothing overflows.
TEST(SvgCairoDocument, AbsurdDocumentSizes) {
  // Too large, negative, zero and vanishingly small widths; each must render Ok and leave the
  // context without error.
  for (const char* size : {"width='1e300' height='10'", "width='-5' height='10'",
                           "width='0' height='10'", "width='1e-300' height='1e-300'"}) {
    DocumentCanvas c(20, 20);
    const std::string doc = std::string("<svg xmlns='http://www.w3.org/2000/svg' ") + size +
                            "><rect width='100%' height='100%'/></svg>";
    EXPECT_EQ(c.draw(doc), RenderStatus::Ok) << size;
    EXPECT_EQ(c.status(), CAIRO_STATUS_SUCCESS) << size;
  }
}

TEST(SvgCairoDocument, RelativeSizeTakesTheViewBoxAndGzipIsInflated) {
  const std::string doc =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 40 20'><rect width='40' "
      "height='20' fill='#ff0000'/></svg>";
  // compressBound covers raw deflate data; the extra 64 bytes leave room for the gzip header and
  // trailer.
  std::vector<uint8_t> gz(compressBound(doc.size()) + 64);
  z_stream z{};
  // windowBits 15 + 16 asks zlib for a gzip wrapper, as in an .svgz file.
  ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(doc.data()));
  z.avail_in = static_cast<uInt>(doc.size());
  z.next_out = gz.data();
  z.avail_out = static_cast<uInt>(gz.size());
  // With room for all output, one Z_FINISH call completes the stream.
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  gz.resize(z.total_out);
  deflateEnd(&z);

  RendererData data;
  data.path = "x.svgz";
  data.kind = DocumentKind::Svg;
  data.bytes = std::make_shared<const std::vector<uint8_t>>(gz);
  double w = 0, h = 0;
  // With no width or height the size comes from the viewBox, 40 x 20, after inflating.
  ASSERT_EQ(svg_document_size(data, w, h), RenderStatus::Ok);
  EXPECT_DOUBLE_EQ(w, 40);
  EXPECT_DOUBLE_EQ(h, 20);
  DocumentCanvas c(40, 20);
  EXPECT_EQ(c.draw_bytes(gz), RenderStatus::Ok);
  // The last pixel is red, so the 40 x 20 box fills the canvas.
  EXPECT_TRUE(near(c.at(39, 19), 255, 0, 0, 255));
}

TEST(SvgCairoDocument, UseWithOpacityCompositesItsCopyAsOne) {
  DocumentCanvas c(80, 60);
  c.draw(
      svg("<defs><g id='two'><rect x='10' y='10' width='40' height='40' fill='#f00'/>"
          "<rect x='30' y='10' width='40' height='40' fill='#f00'/></g></defs>"
          "<use href='#two' opacity='0.5'/>",
          80, 60));
  // (20, 20) is under the first rect only; the rects overlap from 30 to 50, where (40, 20) lies.
  // Composited as one, the overlap keeps alpha 128; each rect at 0.5 on its own would give 1 - 0.5
  // x 0.5 = 0.75, about 191.
  EXPECT_NEAR(c.at(20, 20).a, 128, 2);
  EXPECT_NEAR(c.at(40, 20).a, 128, 2);
}

}  // namespace
