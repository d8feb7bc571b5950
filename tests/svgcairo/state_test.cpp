// The cairo engine's state stack: group opacity, element opacity, what a
// state restores, and how vector targets keep groups as vectors.

#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include <string>

#include "engine_canvas.h"

namespace {

// Two overlapping opaque red squares: (10..50) and (30..70) on a row at y 20.
void two_squares(EngineCanvas& c) {
  for (double x : {10.0, 30.0}) {
    c.engine.element_begin();
    c.fill(0xFF0000);
    c.engine.style_opacity(1.0);
    c.rect(x, 10, 40, 40);
    c.engine.element_end();
  }
}

TEST(SvgCairoGroups, TranslucentGroupIsCompositedAsOne) {
  EngineCanvas c(80, 60);
  c.engine.group_begin(0.5);
  c.engine.style_opacity(0.5);
  two_squares(c);
  c.engine.group_end(0.5);
  // The overlap is no darker than the rest.
  EXPECT_NEAR(c.at(20, 20).a, 128, 2);
  EXPECT_NEAR(c.at(40, 20).a, 128, 2);
  EXPECT_EQ(c.at(20, 20).r, 255);
}

TEST(SvgCairoGroups, NestedGroupsMultiply) {
  EngineCanvas c(80, 60);
  c.engine.group_begin(0.5);
  c.engine.group_begin(0.5);
  two_squares(c);
  c.engine.group_end(0.5);
  c.engine.group_end(0.5);
  EXPECT_NEAR(c.at(40, 20).a, 64, 2);
}

// A use (opened with element_begin) with opacity 0.5 composites its copy as
// one, like a group.
TEST(SvgCairoGroups, OpacityOnAnElementWithChildrenOpensAGroup) {
  EngineCanvas c(80, 60);
  c.engine.element_begin();
  c.engine.style_opacity(0.5);
  two_squares(c);
  c.engine.element_end();
  EXPECT_NEAR(c.at(20, 20).a, 128, 2);
  EXPECT_NEAR(c.at(40, 20).a, 128, 2);
}

TEST(SvgCairoGroups, LeafOpacityScalesFillAndStrokeTogether) {
  EngineCanvas c(80, 60);
  c.engine.element_begin();
  c.fill(0xFF0000);
  c.stroke(0x0000FF, 10);
  c.engine.style_opacity(0.5);
  c.engine.style_fill_opacity(0.5);
  c.rect(10, 10, 40, 40);
  c.engine.element_end();
  // Inside: fill alpha 0.25 only; on the edge the opaque-in-group stroke
  // covers the fill, and the whole is halved: no sum of two translucent
  // layers.
  EXPECT_NEAR(c.at(30, 30).a, 64, 2);
  EXPECT_NEAR(c.at(10, 30).a, 128, 2);
  EXPECT_EQ(c.at(10, 30).b, 255);
  EXPECT_EQ(c.at(10, 30).r, 0);
}

// A group's surface covers the clip, not the document's viewport: content
// beyond the viewport's size in device pixels (after a fitting scale above
// 1) is still drawn.
TEST(SvgCairoGroups, GroupContentBeyondTheViewportIsKept) {
  EngineCanvas c(200, 200);
  c.engine.set_viewport_size(20, 20);
  c.engine.begin(c.cr.get());
  cairo_scale(c.cr.get(), 10, 10);
  c.engine.group_begin(0.5);
  c.engine.element_begin();
  c.fill(0x00FF00);
  c.rect(0, 0, 20, 20);
  c.engine.element_end();
  c.engine.group_end(0.5);
  EXPECT_NEAR(c.at(190, 190).a, 128, 2);
  EXPECT_NEAR(c.at(5, 5).a, 128, 2);
}

TEST(SvgCairoGroups, DeepTranslucentNestingIsBoundedAndStillDrawn) {
  EngineCanvas c(20, 20);
  const int depth = 200;
  for (int i = 0; i < depth; ++i) c.engine.group_begin(0.99);
  c.engine.element_begin();
  c.fill(0x000000);
  c.rect(0, 0, 20, 20);
  c.engine.element_end();
  for (int i = 0; i < depth; ++i) c.engine.group_end(0.99);
  EXPECT_EQ(c.status(), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(c.engine.depth(), 1u);
  // 0.99^200 = 0.134.
  EXPECT_NEAR(c.at(10, 10).a, 34, 8);  // 8-bit rounding in each of the 16 composites
}

TEST(SvgCairoGroups, VectorTargetsKeepGroupsAsVectors) {
  std::string out;
  {
    CairoSurfacePtr surface(cairo_pdf_surface_create_for_stream(
        [](void* closure, const unsigned char* data, unsigned int length) {
          static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
          return CAIRO_STATUS_SUCCESS;
        },
        &out, 100, 100));
    CairoContextPtr cr(cairo_create(surface.get()));
    SvgCairoRenderer engine(nullptr);
    engine.begin(cr.get());
    engine.group_begin(0.5);
    engine.element_begin();
    SvgPaint red;
    red.type = SvgPaintType::Color;
    red.color.rgb = 0xFF0000;
    engine.style_fill_paint(&red);
    const SvgLength a = EngineCanvas::px(10), b = EngineCanvas::px(50), z = EngineCanvas::px(0);
    engine.draw_rect(&a, &a, &b, &b, &z, &z);
    engine.element_end();
    engine.group_end(0.5);
    cairo_surface_finish(surface.get());
  }
  // A transparency group with a constant alpha, no raster image.
  EXPECT_EQ(out.find("/Image"), std::string::npos);
  EXPECT_NE(out.find("/ca 0.5"), std::string::npos);
}

TEST(SvgCairoState, EndRestoresCairoSettingsAndValues) {
  EngineCanvas c(20, 20);
  const double dashes[] = {2, 2};
  c.engine.style_dash_array(dashes, 2);
  const SvgLength w = EngineCanvas::px(3);
  c.engine.style_stroke_width(&w);
  c.engine.group_begin(0.5);
  const SvgLength w2 = EngineCanvas::px(7);
  c.engine.style_stroke_width(&w2);
  c.engine.style_dash_array(nullptr, 0);
  c.engine.style_fill_rule(1);
  c.engine.style_text_anchor(2);
  EXPECT_EQ(cairo_get_dash_count(c.cr.get()), 0);
  c.engine.group_end(0.5);
  EXPECT_EQ(cairo_get_line_width(c.cr.get()), 3);
  EXPECT_EQ(cairo_get_dash_count(c.cr.get()), 2);
  EXPECT_EQ(cairo_get_fill_rule(c.cr.get()), CAIRO_FILL_RULE_WINDING);
  int anchor = -1;
  c.engine.text_anchor_query(&anchor);
  EXPECT_EQ(anchor, 0);
}

TEST(SvgCairoPaint, ColourAlphaAndCurrentColor) {
  EngineCanvas c(40, 20);
  c.engine.element_begin();
  SvgColor blue;
  blue.rgb = 0x0000FF;
  c.engine.style_color(&blue);
  SvgPaint current;
  current.type = SvgPaintType::Color;
  current.color.is_current_color = 1;
  c.engine.style_fill_paint(&current);
  c.engine.style_fill_opacity(0.5);
  c.rect(0, 0, 20, 20);
  c.engine.element_end();
  EXPECT_NEAR(c.at(10, 10).a, 128, 2);
  EXPECT_EQ(c.at(10, 10).b, 255);
}

}  // namespace
