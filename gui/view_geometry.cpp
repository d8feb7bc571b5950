/*
 * Holds the view arithmetic with no toolkit: a ViewGeometry of view size, document size, fit mode,
 * zoom and scroll. The effective zoom is derived from the fit mode each time rather than stored
 * for the fitted modes. Every mutator that moves or resizes clamps the scroll back into range.
 * view_render_rect gives the visible part of the content in device pixels for rendering, and
 * view_picture_rect maps a picture rendered for one geometry onto the current one.
 */
#include "gui/view_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The zooms the keys step through, as image viewers offer them.
constexpr std::array<double, 25> kZoomLadder{
    1.0 / 64, 1.0 / 32, 1.0 / 16, 1.0 / 8, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3, 3.0 / 4,
    1,        1.25,     1.5,      2,       3,       4,       5,       6,       8,
    10,       12,       16,       24,      32,      48,      64};

// Stretch fills the view on both axes regardless of proportions. Otherwise the size is the
// document's size times the zoom.
double content_width(const ViewGeometry& g) {
  return g.fit == ViewFit::Stretch ? g.view_width : g.doc_width * view_zoom(g);
}
double content_height(const ViewGeometry& g) {
  return g.fit == ViewFit::Stretch ? g.view_height : g.doc_height * view_zoom(g);
}

// The largest zoom that keeps the content within the limit on both axes.
double max_zoom(const ViewGeometry& g) {
  double longest = std::max(g.doc_width, g.doc_height);
  // With no document size, only kViewMaxZoom bounds the zoom.
  return longest > 0 ? std::min(kViewMaxZoom, kViewMaxContent / 4 / longest) : kViewMaxZoom;
}

// Where the content starts on one axis.
double content_origin(double view, double content, double scroll) {
  // Content smaller than the view is centred: a view of 600 with content 400 gives 100. Larger
  // content starts at −scroll: scroll 200 gives −200.
  return content <= view ? (view - content) / 2 : -scroll;
}

// The content rectangle in device pixels, rounded so that a picture rendered
// for it lands on whole pixels.
struct DeviceContent {
  double x, y, width, height;
};
DeviceContent device_content(const ViewGeometry& g, int scale) {
  ViewRect c = view_content_rect(g);
  // Rounded to whole device pixels, never narrower than 1. At scale 2, x 10.3 becomes 21.
  return {std::round(c.x * scale), std::round(c.y * scale),
          std::max(1.0, std::round(c.width * scale)), std::max(1.0, std::round(c.height * scale))};
}

}  // namespace

bool view_has_document(const ViewGeometry& g) { return g.doc_width > 0 && g.doc_height > 0; }

double view_zoom(const ViewGeometry& g) {
  if (!view_has_document(g)) return 1;
  // The fitting zoom is the smaller ratio. A view of 800×600 with a document of 400×100 gives
  // min(2, 6) = 2.
  double fit = std::min(g.view_width / g.doc_width, g.view_height / g.doc_height);
  switch (g.fit) {
    case ViewFit::Best:
    // The lower clamp keeps a fitted zoom above zero even in an empty view.
    case ViewFit::Stretch: return std::clamp(fit, 1e-9, max_zoom(g));
    case ViewFit::Zoom: return std::clamp(g.zoom, kViewMinZoom, max_zoom(g));
  }
  // Only reached for a value outside the three fit modes.
  return 1;
}

ViewRect view_content_rect(const ViewGeometry& g) {
  // No document gives an empty rectangle.
  if (!view_has_document(g)) return {};
  double width = content_width(g), height = content_height(g);
  return {content_origin(g.view_width, width, g.scroll_x),
          content_origin(g.view_height, height, g.scroll_y), width, height};
}

double view_scroll_limit_x(const ViewGeometry& g) {
  // How far the content overflows the view: content 1000 in a view of 600 gives 400. It is 0 when
  // the content fits.
  return view_has_document(g) ? std::max(0.0, content_width(g) - g.view_width) : 0;
}
double view_scroll_limit_y(const ViewGeometry& g) {
  return view_has_document(g) ? std::max(0.0, content_height(g) - g.view_height) : 0;
}
bool view_scrolls(const ViewGeometry& g) {
  return view_scroll_limit_x(g) > 0 || view_scroll_limit_y(g) > 0;
}

void view_clamp_scroll(ViewGeometry& g) {
  g.scroll_x = std::clamp(g.scroll_x, 0.0, view_scroll_limit_x(g));
  g.scroll_y = std::clamp(g.scroll_y, 0.0, view_scroll_limit_y(g));
}

void view_set_size(ViewGeometry& g, double width, double height) {
  // The point at the view's centre stays at the centre.
  ViewRect before = view_content_rect(g);
  // The fraction of the content under the view's centre. With a view of 600, content x −200 and
  // width 1000, it is (300 + 200) / 1000 = 0.5.
  double fx = before.width > 0 ? (g.view_width / 2 - before.x) / before.width : 0.5;
  double fy = before.height > 0 ? (g.view_height / 2 - before.y) / before.height : 0.5;
  g.view_width = std::max(0.0, width);
  g.view_height = std::max(0.0, height);
  // Fitted modes re-fit to the new size, so the scroll restarts at 0.
  if (g.fit != ViewFit::Zoom) {
    g.scroll_x = g.scroll_y = 0;
    return;
  }
  // Puts the same fraction back at the new centre.
  g.scroll_x = fx * content_width(g) - g.view_width / 2;
  g.scroll_y = fy * content_height(g) - g.view_height / 2;
  view_clamp_scroll(g);
}

void view_set_document(ViewGeometry& g, double doc_width, double doc_height) {
  // Non-finite or negative sizes become 0, which view_has_document treats as no document.
  g.doc_width = std::isfinite(doc_width) ? std::max(0.0, doc_width) : 0;
  g.doc_height = std::isfinite(doc_height) ? std::max(0.0, doc_height) : 0;
  // In zoom mode, the kept zoom is re-clamped to the new document's limit.
  if (g.fit == ViewFit::Zoom) g.zoom = view_zoom(g);
  view_clamp_scroll(g);
}

void view_scroll_by(ViewGeometry& g, double dx, double dy) {
  g.scroll_x += dx;
  g.scroll_y += dy;
  view_clamp_scroll(g);
}

void view_zoom_to(ViewGeometry& g, double zoom, double anchor_x, double anchor_y) {
  if (!view_has_document(g) || !std::isfinite(zoom)) return;
  ViewRect before = view_content_rect(g);
  double fx = (anchor_x - before.x) / before.width;
  double fy = (anchor_y - before.y) / before.height;
  g.fit = ViewFit::Zoom;
  g.zoom = std::clamp(zoom, kViewMinZoom, max_zoom(g));
  // The anchor's drawing point stays under the anchor where the view scrolls.
  g.scroll_x = fx * content_width(g) - anchor_x;
  g.scroll_y = fy * content_height(g) - anchor_y;
  view_clamp_scroll(g);
}

void view_zoom_step(ViewGeometry& g, bool in, double anchor_x, double anchor_y) {
  double now = view_zoom(g);
  double next = now;
  if (in) {
    // The 1.001 factor makes a zoom already on a rung step to the next one. Zooming in from 1
    // picks 1.25, from 0.9 picks 1, and from 64 stays at 64.
    auto above = std::upper_bound(kZoomLadder.begin(), kZoomLadder.end(), now * 1.001);
    next = above == kZoomLadder.end() ? kZoomLadder.back() : *above;
  } else {
    // Zooming out from 1 finds the rung 1 and takes the one below it, 3/4. From 1/64 it stays at
    // 1/64.
    auto below = std::lower_bound(kZoomLadder.begin(), kZoomLadder.end(), now / 1.001);
    next = below == kZoomLadder.begin() ? kZoomLadder.front() : *(below - 1);
  }
  view_zoom_to(g, next, anchor_x, anchor_y);
}

void view_best_fit(ViewGeometry& g) {
  // Only the mode changes; view_zoom derives the fitting zoom from it.
  g.fit = ViewFit::Best;
  g.scroll_x = g.scroll_y = 0;
}

// Zoom 1 about the view's centre.
void view_natural_size(ViewGeometry& g) { view_zoom_to(g, 1, g.view_width / 2, g.view_height / 2); }

RenderRect view_render_rect(const ViewGeometry& g, int scale) {
  RenderRect r;
  if (!view_has_document(g) || scale <= 0) return r;
  DeviceContent c = device_content(g, scale);
  // The visible part is the content clipped to the view, both in device pixels. At scale 2 with a
  // view of 300 (600 device pixels) and content at x −100, width 1000, it gives offset 100 and
  // surface width 600.
  double view_w = std::floor(g.view_width * scale), view_h = std::floor(g.view_height * scale);
  double x0 = std::max(0.0, c.x), y0 = std::max(0.0, c.y);
  double x1 = std::min(view_w, c.x + c.width), y1 = std::min(view_h, c.y + c.height);
  // The content size is set even when nothing is visible.
  r.content_width = static_cast<std::int32_t>(c.width);
  r.content_height = static_cast<std::int32_t>(c.height);
  // With no overlap, it returns without offsets or a surface size.
  if (x1 <= x0 || y1 <= y0) return r;
  r.offset_x = static_cast<std::int32_t>(x0 - c.x);
  r.offset_y = static_cast<std::int32_t>(y0 - c.y);
  r.surface_width = static_cast<std::int32_t>(x1 - x0);
  r.surface_height = static_cast<std::int32_t>(y1 - y0);
  return r;
}

ViewRect view_picture_rect(const ViewGeometry& g, const RenderRect& rect, int scale) {
  if (!view_has_document(g) || scale <= 0 || rect.content_width <= 0 || rect.content_height <= 0)
    return {};
  // Worked out in device pixels, so that an unchanged geometry puts the
  // picture on exactly the pixels it was rendered for.
  DeviceContent c = device_content(g, scale);
  // The ratio of the current content to the content the picture was rendered for. Rendered at 1000
  // and now 1500, sx is 1.5, and an offset of 100 lands 150 device pixels into the content.
  double sx = c.width / rect.content_width, sy = c.height / rect.content_height;
  return {(c.x + rect.offset_x * sx) / scale, (c.y + rect.offset_y * sy) / scale,
          rect.surface_width * sx / scale, rect.surface_height * sy / scale};
}
