// Fitting, zooming and scrolling the drawing in the view, and which part of
// it is rendered at which scale.
#include "gui/view_geometry.h"

#include <gtest/gtest.h>

namespace {

ViewGeometry geometry(double doc_w, double doc_h, double view_w, double view_h) {
  ViewGeometry g;
  g.doc_width = doc_w, g.doc_height = doc_h;
  g.view_width = view_w, g.view_height = view_h;
  return g;
}

void expect_rect(const ViewRect& r, double x, double y, double w, double h, const char* what) {
  EXPECT_NEAR(r.x, x, 1e-6) << what;
  EXPECT_NEAR(r.y, y, 1e-6) << what;
  EXPECT_NEAR(r.width, w, 1e-6) << what;
  EXPECT_NEAR(r.height, h, 1e-6) << what;
}

TEST(ViewGeometryTest, FitsKeepingProportionsCentredOrStretchesByChoice) {
  struct Case {
    const char* name;
    double doc_w, doc_h, view_w, view_h;
    ViewFit fit;
    ViewRect content;
  } cases[] = {
      {"wide equation in a 4:3 view",
       1800,
       100,
       640,
       480,
       ViewFit::Best,
       {0, 222.2222222, 640, 35.5555556}},
      {"circle in a wide window", 100, 100, 1200, 300, ViewFit::Best, {450, 0, 300, 300}},
      {"small drawing grows to the view", 10, 20, 640, 480, ViewFit::Best, {200, 0, 240, 480}},
      {"stretch fills the view", 1800, 100, 640, 480, ViewFit::Stretch, {0, 0, 640, 480}},
  };
  for (const Case& c : cases) {
    ViewGeometry g = geometry(c.doc_w, c.doc_h, c.view_w, c.view_h);
    g.fit = c.fit;
    expect_rect(view_content_rect(g), c.content.x, c.content.y, c.content.width, c.content.height,
                c.name);
    EXPECT_FALSE(view_scrolls(g)) << c.name;
  }
  // Best fit follows the view's size; nothing to show without a document.
  ViewGeometry g = geometry(100, 50, 640, 480);
  view_set_size(g, 1920, 1080);
  expect_rect(view_content_rect(g), 0, 60, 1920, 960, "maximised");
  EXPECT_TRUE(view_render_rect(geometry(0, 0, 640, 480), 1).empty());
}

TEST(ViewGeometryTest, ZoomKeepsThePointUnderTheAnchorAndScrollsWithinTheDrawing) {
  ViewGeometry g = geometry(400, 300, 400, 300);  // fitted at 100 %
  view_zoom_to(g, 4, 100, 75);                    // about the point a quarter in
  EXPECT_EQ(g.fit, ViewFit::Zoom);
  ViewRect c = view_content_rect(g);
  EXPECT_DOUBLE_EQ(c.width, 1600);
  // The drawing's point (100, 75) is still under the pointer.
  EXPECT_NEAR(c.x + 100 * 4, 100, 1e-9);
  EXPECT_NEAR(c.y + 75 * 4, 75, 1e-9);
  EXPECT_TRUE(view_scrolls(g));

  view_scroll_by(g, 1e6, -1e6);  // held to the drawing's edges
  EXPECT_DOUBLE_EQ(g.scroll_x, 1200);
  EXPECT_DOUBLE_EQ(g.scroll_y, 0);

  // Zooming about a corner keeps the corner; zooming out centres again.
  view_zoom_to(g, 0.5, 0, 0);
  expect_rect(view_content_rect(g), 100, 75, 200, 150, "zoomed out, centred");
  EXPECT_FALSE(view_scrolls(g));

  // Resizing a zoomed view keeps the zoom and the drawing's point at the centre.
  view_zoom_to(g, 2, 200, 150);
  view_scroll_by(g, 100, 50);
  double centre_x = (200 - view_content_rect(g).x) / 2;
  view_set_size(g, 300, 200);
  EXPECT_DOUBLE_EQ(view_zoom(g), 2);
  EXPECT_NEAR((150 - view_content_rect(g).x) / 2, centre_x, 1e-9);
}

// A reload (the file changed on disk) keeps the zoom and the position; a
// drawing that shrank keeps the zoom, scrolled no further than it reaches.
TEST(ViewGeometryTest, AReloadKeepsZoomAndPosition) {
  ViewGeometry g = geometry(400, 300, 400, 300);
  view_zoom_to(g, 3, 0, 0);
  view_scroll_by(g, 500, 200);
  const ViewGeometry before = g;
  view_set_document(g, 400, 300);
  EXPECT_EQ(g.fit, ViewFit::Zoom);
  EXPECT_DOUBLE_EQ(view_zoom(g), 3);
  EXPECT_DOUBLE_EQ(g.scroll_x, before.scroll_x);
  EXPECT_DOUBLE_EQ(g.scroll_y, before.scroll_y);

  view_set_document(g, 200, 150);  // now 600 x 450 at 300 %
  EXPECT_DOUBLE_EQ(view_zoom(g), 3);
  EXPECT_DOUBLE_EQ(g.scroll_x, 200);
  EXPECT_DOUBLE_EQ(g.scroll_y, 150);

  // A fitted drawing stays fitted, whatever its new size.
  ViewGeometry fitted = geometry(400, 300, 400, 300);
  view_set_document(fitted, 100, 100);
  EXPECT_EQ(fitted.fit, ViewFit::Best);
  expect_rect(view_content_rect(fitted), 50, 0, 300, 300, "refitted");
}

TEST(ViewGeometryTest, KeysStepTheLadderAndResetToFitOrNaturalSize) {
  ViewGeometry g = geometry(1000, 1000, 500, 500);  // fitted at 50 %
  double expected_in[] = {2.0 / 3, 0.75, 1, 1.25, 1.5, 2, 3, 4};
  for (double zoom : expected_in) {
    view_zoom_step(g, true, 250, 250);
    EXPECT_DOUBLE_EQ(view_zoom(g), zoom);
  }
  view_zoom_step(g, false, 250, 250);
  EXPECT_DOUBLE_EQ(view_zoom(g), 3);
  for (int i = 0; i < 100; ++i) view_zoom_step(g, true, 0, 0);
  EXPECT_DOUBLE_EQ(view_zoom(g), kViewMaxZoom);
  for (int i = 0; i < 100; ++i) view_zoom_step(g, false, 0, 0);
  EXPECT_DOUBLE_EQ(view_zoom(g), kViewMinZoom);

  view_natural_size(g);
  EXPECT_DOUBLE_EQ(view_zoom(g), 1);
  view_best_fit(g);
  EXPECT_DOUBLE_EQ(view_zoom(g), 0.5);
  EXPECT_EQ(g.fit, ViewFit::Best);

  // A huge document cannot be zoomed beyond what cairo can address.
  ViewGeometry huge = geometry(100000, 100, 500, 500);
  view_zoom_to(huge, 64, 0, 0);
  EXPECT_LE(view_render_rect(huge, 2).content_width, kViewMaxContent);
}

TEST(ViewGeometryTest, RendersOnlyTheVisiblePartAtTheDisplayScale) {
  ViewGeometry g = geometry(400, 300, 400, 300);
  view_zoom_to(g, 4, 0, 0);
  view_scroll_by(g, 250, 100);
  struct Case {
    int scale;
    RenderRect rect;
  } cases[] = {
      {1, {1600, 1200, 250, 100, 400, 300}},
      {2, {3200, 2400, 500, 200, 800, 600}},  // HiDPI: twice the pixels, same part
  };
  for (const Case& c : cases) {
    RenderRect r = view_render_rect(g, c.scale);
    EXPECT_EQ(r, c.rect) << "scale " << c.scale;
    // Unchanged, the picture lands exactly on the view.
    expect_rect(view_picture_rect(g, r, c.scale), 0, 0, 400, 300, "in place");
  }
  // A fitted drawing smaller than the view: only its own rectangle.
  ViewGeometry fitted = geometry(100, 100, 640, 480);
  EXPECT_EQ(view_render_rect(fitted, 1), (RenderRect{480, 480, 0, 0, 480, 480}));

  // While the next zoom renders, the old picture is shown scaled with the
  // drawing: zoomed 2x about the view's corner, it covers twice the area.
  ViewGeometry before = geometry(400, 300, 400, 300);
  RenderRect old = view_render_rect(before, 1);
  view_zoom_to(before, 2, 0, 0);
  expect_rect(view_picture_rect(before, old, 1), 0, 0, 800, 600, "scaled old picture");
}

}  // namespace
