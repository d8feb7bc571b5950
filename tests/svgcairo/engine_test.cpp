// The cairo engine's geometry slots driven directly: shapes, arcs, lengths,
// transformations and view boxes.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine_canvas.h"
#include "svg/svg_view_box.h"

namespace {

// Compares un-premultiplied channels with a margin; the default 3 absorbs the integer rounding of
// pixel_at's division by alpha.
bool near(const Rgba& p, int r, int g, int b, int a, int tolerance = 3) {
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
         std::abs(p.b - b) <= tolerance && std::abs(p.a - a) <= tolerance;
}

TEST(SvgCairoShapes, RectFillAndRoundedCorners) {
  EngineCanvas c(100, 100);
  c.fill(0xFF0000);
  // The rect spans 10 to 90 on both axes with corner radius 20, so the arc centres sit 20 inside
  // each corner, such as (30, 30).
  ASSERT_EQ(c.rect(10, 10, 80, 80, 20, 20), SvgStatus::Ok);
  EXPECT_TRUE(near(c.at(50, 50), 255, 0, 0, 255));
  // (50, 11) is just inside the top edge, far from any corner; (12, 12) lies about 25.5 from the
  // centre (30, 30), beyond the radius 20.
  EXPECT_TRUE(near(c.at(50, 11), 255, 0, 0, 255));
  // The corner is cut by the rounding; the edge midpoints are not.
  EXPECT_EQ(c.at(12, 12).a, 0);
  // (5, 50) is left of the edge at x 10, so the fill must not spill past the box.
  EXPECT_EQ(c.at(5, 50).a, 0);
  EXPECT_EQ(c.status(), CAIRO_STATUS_SUCCESS);
}

TEST(SvgCairoShapes, RadiusLargerThanHalfTheSideIsLowered) {
  // rx 80 on a side of 40 becomes 20: the rect is a circle of radius 20.
  EngineCanvas c(100, 100);
  c.fill(0x0000FF);
  // The rect spans 30 to 70, so the lowered radius 20 centres the circle on (50, 50).
  c.rect(30, 30, 40, 40, 80, 80);
  EXPECT_EQ(c.at(50, 50).a, 255);
  // (33, 33) is about 24 from (50, 50), more than the radius; (50, 31) is 19 from it, just inside.
  EXPECT_EQ(c.at(33, 33).a, 0);  // outside the circle, inside the square
  EXPECT_EQ(c.at(50, 31).a, 255);
}

TEST(SvgCairoShapes, EllipseAndLine) {
  EngineCanvas c(100, 100);
  c.fill(0x00FF00);
  const SvgLength cx = EngineCanvas::px(50), cy = EngineCanvas::px(50), rx = EngineCanvas::px(40),
                  ry = EngineCanvas::px(10);
  // The ellipse covers x 10 to 90 and y 40 to 60: (15, 50) is inside, (50, 30) above it.
  ASSERT_EQ(c.engine.draw_ellipse(&cx, &cy, &rx, &ry), SvgStatus::Ok);
  EXPECT_EQ(c.at(15, 50).a, 255);
  EXPECT_EQ(c.at(50, 30).a, 0);

  // fill also sets the stroke to none; the fill paint is then replaced by none, and stroke gives
  // the line its own black paint, so only the stroke paints.
  c.fill(0);
  SvgPaint none;
  c.engine.style_fill_paint(&none);
  c.stroke(0x000000, 4);
  const SvgLength x1 = EngineCanvas::px(0), y1 = EngineCanvas::px(90), x2 = EngineCanvas::px(100),
                  y2 = EngineCanvas::px(90);
  ASSERT_EQ(c.engine.draw_line(&x1, &y1, &x2, &y2), SvgStatus::Ok);
  // A width of 4 centred on y 90 covers 88 to 92, so (50, 85) stays clear.
  EXPECT_EQ(c.at(50, 90).a, 255);
  EXPECT_EQ(c.at(50, 85).a, 0);
}

// A zero-length sub-path gets square caps: an upright square of the line
// width around its point (cairo alone draws nothing there).
TEST(SvgCairoPaths, ZeroLengthSubPathWithSquareCaps) {
  EngineCanvas c(40, 20);
  SvgPaint none;
  c.engine.style_fill_paint(&none);
  c.stroke(0x000000, 10);
  c.engine.style_line_cap(2);
  c.engine.path_move_to(10, 10);
  c.engine.path_line_to(10, 10);
  c.engine.path_move_to(25, 10);
  c.engine.path_line_to(35, 10);
  c.engine.draw_path();
  // The square around (10, 10) spans 5 to 15, so (6, 6) and (14, 14) are inked; the second
  // segment's caps reach 20 to 40, leaving (17, 10) in the gap.
  EXPECT_EQ(c.at(6, 6).a, 255);
  EXPECT_EQ(c.at(14, 14).a, 255);
  EXPECT_EQ(c.at(17, 10).a, 0);
  EXPECT_EQ(c.at(38, 10).a, 255);  // the real segment's own cap
}

TEST(SvgCairoPaths, ArcScaledUpToFitIsAHalfCircle) {
  EngineCanvas c(100, 100);
  c.fill(0xFF0000);
  c.engine.path_move_to(40, 50);
  // Radii 1 cannot span the 20 between the end points, so they are scaled up to half that
  // distance, 10, centring the arc on (50, 50).
  c.engine.path_arc_to(1, 1, 0, 0, 1, 60, 50);
  c.engine.path_close();
  // Two quarter segments: the path holds the move and two curves.
  CairoPathPtr path(cairo_copy_path(c.cr.get()));
  int curves = 0;
  // Walks cairo's path data: each header's length counts the header plus its points, so stepping
  // by it lands on the next header.
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    if (path->data[i].header.type == CAIRO_PATH_CURVE_TO) ++curves;
  }
  EXPECT_EQ(curves, 2);
  c.engine.draw_path();
  // Sweep 1 from left to right goes through the top (y down): radius 10.
  EXPECT_EQ(c.at(50, 42).a, 255);
  // (50, 58) is below the chord, where the half circle over the top does not reach.
  EXPECT_EQ(c.at(50, 58).a, 0);
}

TEST(SvgCairoPaths, DegenerateArcsBecomeLinesOrNothing) {
  struct Case {
    double rx, ry;
    double x, y;
    int expected_segments;  // line segments after the move (curves counted apart)
    int expected_curves;
  } cases[] = {
      {1e-200, 1e-200, 10, 10, 1, 0},  // radii whose squares vanish: a line
      {0, 5, 10, 10, 1, 0},            // a zero radius: a line
      {1e308, 1e308, 10, 10, 1, 0},    // radii whose squares overflow: a line
      {5, 5, 0, 0, 0, 0},              // to the current point: nothing
  };
  // A fresh canvas per case keeps each arc's path from adding to the last one.
  for (const Case& k : cases) {
    EngineCanvas c(20, 20);
    c.engine.path_move_to(0, 0);
    c.engine.path_arc_to(k.rx, k.ry, 0, 0, 1, k.x, k.y);
    CairoPathPtr path(cairo_copy_path(c.cr.get()));
    int lines = 0, curves = 0;
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
      if (path->data[i].header.type == CAIRO_PATH_LINE_TO) ++lines;
      if (path->data[i].header.type == CAIRO_PATH_CURVE_TO) ++curves;
    }
    // The radius is streamed to tell the cases apart on failure.
    EXPECT_EQ(lines, k.expected_segments) << k.rx;
    EXPECT_EQ(curves, k.expected_curves) << k.rx;
    EXPECT_EQ(c.status(), CAIRO_STATUS_SUCCESS);
  }
}

TEST(SvgCairoLengths, MeasuredAgainstTheState) {
  EngineCanvas c(200, 100);
  const SvgLength h(50, SvgLengthUnit::Percent, SvgLengthDirection::Horizontal);
  const SvgLength v(50, SvgLengthUnit::Percent, SvgLengthDirection::Vertical);
  const SvgLength o(50, SvgLengthUnit::Percent, SvgLengthDirection::Other);
  // On the 200 x 100 viewport, 50 % horizontal is 100 and vertical is 50; the other direction
  // takes sqrt((200² + 100²) / 2) = 158.11, whose half is 79.06.
  EXPECT_DOUBLE_EQ(c.engine.measure(&h), 100);
  EXPECT_DOUBLE_EQ(c.engine.measure(&v), 50);
  EXPECT_NEAR(c.engine.measure(&o), 79.06, 0.01);
  const SvgLength cm(2, SvgLengthUnit::Cm, SvgLengthDirection::Other);
  // 2 cm at 90 units per inch: 2 / 2.54 x 90 = 70.866.
  EXPECT_NEAR(c.engine.measure(&cm), 70.866, 0.001);
  c.engine.style_font_size(12);
  const SvgLength ex(1, SvgLengthUnit::Ex, SvgLengthDirection::Other);
  // One ex is half the font size here: 12 gives 6.
  EXPECT_DOUBLE_EQ(c.engine.measure(&ex), 6);
  // A nested viewport changes the reference of percentages until its end.
  c.engine.group_begin(1.0);
  const SvgLength w = EngineCanvas::px(40), hh = EngineCanvas::px(20);
  c.engine.viewport_size(&w, &hh);
  // Inside the 40 x 20 viewport, 50 % horizontal is 20; group_end restores the 200-wide reference.
  EXPECT_DOUBLE_EQ(c.engine.measure(&h), 20);
  c.engine.group_end(1.0);
  EXPECT_DOUBLE_EQ(c.engine.measure(&h), 100);
}

TEST(SvgCairoViewBox, AlignmentsAndMeetOrSlice) {
  struct Case {
    SvgAlign align;
    SvgMeetOrSlice mode;
    double vw, vh;  // view box at (0, 0); viewport 100 x 100
    // The expected cairo matrix after the view box: scales xx, yy and offsets x0, y0.
    double xx, yy, x0, y0;
  } cases[] = {
      {SvgAlign::XMidYMid, SvgMeetOrSlice::Slice, 100, 50, 2, 2, -50, 0},
      {SvgAlign::XMidYMid, SvgMeetOrSlice::Meet, 100, 50, 1, 1, 0, 25},
      {SvgAlign::XMinYMin, SvgMeetOrSlice::NotGiven, 100, 50, 1, 1, 0, 0},
      {SvgAlign::XMaxYMax, SvgMeetOrSlice::Meet, 50, 100, 1, 1, 50, 0},
      {SvgAlign::None, SvgMeetOrSlice::NotGiven, 50, 25, 2, 4, 0, 0},
  };
  // Worked for the first case: slice takes the larger of 100 / 100 and 100 / 50, i.e. 2, so the
  // box becomes 200 x 100 and centring puts x0 at (100 - 200) / 2 = -50; meet takes 1 and centres
  // the 50-high box at y0 25; None scales each axis apart, 100 / 50 and 100 / 25.
  for (const Case& k : cases) {
    EngineCanvas c(100, 100);
    SvgViewBox box;
    box.width = k.vw;
    box.height = k.vh;
    box.set_align(k.align);
    box.set_meet_or_slice(k.mode);
    const SvgLength size = EngineCanvas::px(100);
    // The same 100 px length serves as both viewport width and height.
    c.engine.viewbox_apply(&box, &size, &size);
    c.engine.transform_concat(1, 0, 0, 1, 0, 0);  // the view box acts after it
    cairo_matrix_t m;
    cairo_get_matrix(c.cr.get(), &m);
    EXPECT_DOUBLE_EQ(m.xx, k.xx) << static_cast<int>(k.align);
    EXPECT_DOUBLE_EQ(m.yy, k.yy) << static_cast<int>(k.align);
    EXPECT_DOUBLE_EQ(m.x0, k.x0) << static_cast<int>(k.align);
    EXPECT_DOUBLE_EQ(m.y0, k.y0) << static_cast<int>(k.align);
  }
}

// Inputs cairo would refuse (putting the context into an error state that
// silences everything after): the element draws nothing, the context stays
// usable and the next element is drawn.
TEST(SvgCairoRobustness, RefusedInputsDrawNothingAndKeepTheContext) {
  static constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  static constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    void (*element)(EngineCanvas&);
    bool draws;  // the element itself paints something
  } cases[] = {
      {"scale(0)",
       [](EngineCanvas& c) {
         c.engine.transform_concat(0, 0, 0, 0, 0, 0);
         c.rect(0, 0, 10, 10);
       },
       false},
      {"singular skew",
       [](EngineCanvas& c) {
         // Determinant 1 x 4 - 2 x 2 = 0, so the matrix has no inverse.
         c.engine.transform_concat(1, 2, 2, 4, 0, 0);
         c.rect(0, 0, 10, 10);
       },
       false},
      {"NaN matrix",
       [](EngineCanvas& c) {
         c.engine.transform_concat(nan, 0, 0, 1, 0, 0);
         c.rect(0, 0, 10, 10);
       },
       false},
      {"tiny then huge scales",
       [](EngineCanvas& c) {
         // The determinant 1e-400 underflows to zero in double.
         c.engine.transform_concat(1e-200, 0, 0, 1e-200, 0, 0);
         c.rect(0, 0, 10, 10);
       },
       false},
      {"dash sum 0 is solid",
       [](EngineCanvas& c) {
         const double zero[] = {0};
         c.engine.style_dash_array(zero, 1);
         c.rect(0, 0, 10, 10);
       },
       true},
      {"negative dash is solid",
       [](EngineCanvas& c) {
         const double dashes[] = {5, -1};
         c.engine.style_dash_array(dashes, 2);
         c.rect(0, 0, 10, 10);
       },
       true},
      {"ellipse rx 0",
       [](EngineCanvas& c) {
         const SvgLength a = EngineCanvas::px(5), zero = EngineCanvas::px(0);
         c.engine.draw_ellipse(&a, &a, &zero, &a);
       },
       false},
      {"zero view box",
       [](EngineCanvas& c) {
         SvgViewBox box;
         box.set_align(SvgAlign::XMidYMid);
         const SvgLength size = EngineCanvas::px(100);
         c.engine.viewbox_apply(&box, &size, &size);
         c.rect(0, 0, 10, 10);
       },
       false},
      {"zero viewport for a view box",
       [](EngineCanvas& c) {
         SvgViewBox box;
         box.width = box.height = 10;
         box.set_align(SvgAlign::None);
         const SvgLength zero = EngineCanvas::px(0);
         c.engine.viewbox_apply(&box, &zero, &zero);
         c.rect(0, 0, 10, 10);
       },
       false},
      {"NaN and infinite path points",
       [](EngineCanvas& c) {
         c.engine.path_move_to(0, 0);
         c.engine.path_line_to(nan, 10);
         c.engine.path_line_to(10, inf);
         c.engine.draw_path();
       },
       false},
      {"glyphs too large for the font back end",
       [](EngineCanvas& c) {
         c.engine.style_font_size(1e5);
         c.engine.draw_text("Hg", 0, 10);
       },
       false},
      {"glyphs squeezed flat by a skew",
       [](EngineCanvas& c) {
         c.engine.transform_concat(1, 0, 0.9999, 0.0001, 0, 0);
         c.engine.style_font_size(1400);
         c.engine.draw_text("Hg", -5000, 10000);
       },
       false},
      {"font size 0",
       [](EngineCanvas& c) {
         c.engine.style_font_size(0);
         c.engine.draw_text("x", 2, 8);
       },
       false},
  };
  // Each case gets a fresh 40 x 20 canvas: the element under test aims at (5, 5), the following
  // rect spans 20 to 30 and is checked at (25, 5).
  for (const Case& k : cases) {
    EngineCanvas c(40, 20);
    c.engine.element_begin();
    c.fill(0x000000);
    k.element(c);
    c.engine.element_end();
    EXPECT_EQ(c.status(), CAIRO_STATUS_SUCCESS) << k.name;
    EXPECT_EQ(c.at(5, 5).a, k.draws ? 255 : 0) << k.name;
    c.engine.element_begin();
    c.fill(0x000000);
    c.rect(20, 0, 10, 10);
    c.engine.element_end();
    EXPECT_EQ(c.at(25, 5).a, 255) << k.name << ": the next element is not drawn";
    // The engine's own cairo_error must also read success, not just the context.
    EXPECT_EQ(c.engine.cairo_error(), CAIRO_STATUS_SUCCESS) << k.name;
  }
}

TEST(SvgCairoRobustness, DashListsAreSharedAndCapped) {
  EngineCanvas c(20, 20);
  // 200000 entries, above the cap the engine applies to the stored list.
  std::vector<double> dashes(200000, 1.0);
  c.engine.style_dash_array(dashes.data(), static_cast<int>(dashes.size()));
  const auto* list = c.engine.state().dashes.get();
  ASSERT_NE(list, nullptr);
  EXPECT_LE(list->size(), kMaxDashCount);
  // A family name of 1 << 20 = 1048576 bytes, to be cut to kMaxFontFamilyBytes.
  c.engine.style_font_family(std::string(1 << 20, 'a'));
  for (int i = 0; i < 2048; ++i) c.engine.element_begin();
  // Every level shares the one list and family instead of copying them.
  EXPECT_EQ(c.engine.state().dashes.get(), list);
  // 2048 pushed levels plus the base level hold the list: 2049 owners.
  EXPECT_EQ(c.engine.state().dashes.use_count(), 2049);
  EXPECT_LE(c.engine.state().font_family->size(), kMaxFontFamilyBytes);
  for (int i = 0; i < 2048; ++i) c.engine.element_end();
  // Balanced ends bring the stack back to the single base level.
  EXPECT_EQ(c.engine.depth(), 1u);
  EXPECT_EQ(c.status(), CAIRO_STATUS_SUCCESS);
}

TEST(SvgCairoRobustness, CancelledRenderFailsEverySlot) {
  std::atomic<bool> cancel{false};
  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10));
  CairoContextPtr cr(cairo_create(surface.get()));
  SvgCairoRenderer engine(nullptr, &cancel);
  engine.begin(cr.get());
  // Before the flag is set the slot succeeds; after it, each slot called fails.
  EXPECT_EQ(engine.element_begin(), SvgStatus::Ok);
  cancel = true;
  EXPECT_NE(engine.element_begin(), SvgStatus::Ok);
  EXPECT_NE(engine.group_begin(1.0), SvgStatus::Ok);
  EXPECT_NE(engine.path_move_to(1, 1), SvgStatus::Ok);
  EXPECT_NE(engine.draw_path(), SvgStatus::Ok);
}

}  // namespace
