#pragma once
// Where the drawing sits in the view: fitted with its proportions, stretched
// to the view, or at a zoom the user chose, and which part of it is scrolled
// into sight. Free of the toolkit so that it can be tested alone. Lengths are
// the toolkit's logical pixels unless they say "device".

#include <cstdint>

enum class ViewFit {
  Best,     // the whole drawing, proportions kept, centred; follows the view's size
  Stretch,  // the drawing stretched to the view's width and height
  Zoom,     // a zoom the user chose; the view scrolls when the drawing is larger
};

struct ViewGeometry {
  double doc_width = 0;  // the document's own size, in pixels at 96 per inch
  double doc_height = 0;
  double view_width = 0;
  double view_height = 0;
  ViewFit fit = ViewFit::Best;
  double zoom = 1;      // view pixels per document pixel, when fit is Zoom
  double scroll_x = 0;  // the content's point at the view's left edge, when it scrolls
  double scroll_y = 0;
};

// The zoom limits; the content is also held to kViewMaxContent device pixels
// a side, well inside what cairo can address.
inline constexpr double kViewMinZoom = 1.0 / 64;
inline constexpr double kViewMaxZoom = 64;
inline constexpr double kViewMaxContent = 1 << 22;

struct ViewRect {
  double x = 0, y = 0, width = 0, height = 0;
};

bool view_has_document(const ViewGeometry& g);
// The zoom in effect (Best: the fitting zoom). Stretch gives the smaller axis.
double view_zoom(const ViewGeometry& g);
// The whole drawing at the zoom in effect, in view coordinates: centred on an
// axis where it is smaller than the view, moved by the scroll where larger.
ViewRect view_content_rect(const ViewGeometry& g);
// How far the view can scroll on each axis (0 when it fits).
double view_scroll_limit_x(const ViewGeometry& g);
double view_scroll_limit_y(const ViewGeometry& g);
bool view_scrolls(const ViewGeometry& g);

// Keeps the scroll within the drawing.
void view_clamp_scroll(ViewGeometry& g);
void view_set_size(ViewGeometry& g, double width, double height);
// The document changes size (another file, a reload): zoom and scroll stay
// as far as the new size allows.
void view_set_document(ViewGeometry& g, double doc_width, double doc_height);
void view_scroll_by(ViewGeometry& g, double dx, double dy);
// Zooms to `zoom` (clamped) keeping the drawing's point under (anchor_x,
// anchor_y) where it is; the view then scrolls where the drawing is larger.
void view_zoom_to(ViewGeometry& g, double zoom, double anchor_x, double anchor_y);
// One step of the zoom ladder (in: the next larger zoom, out: the next smaller).
void view_zoom_step(ViewGeometry& g, bool in, double anchor_x, double anchor_y);
// Ctrl+0 and Ctrl+1: the best fit, and the document's own size (100 %).
void view_best_fit(ViewGeometry& g);
void view_natural_size(ViewGeometry& g);

// What the render thread draws for the view at `scale` device pixels per
// logical pixel: the drawing fitted to content_width x content_height device
// pixels, of which only the surface_width x surface_height part starting at
// (offset_x, offset_y) is drawn: the part the view shows. Empty when nothing
// of the drawing is in sight.
struct RenderRect {
  std::int32_t content_width = 0;
  std::int32_t content_height = 0;
  std::int32_t offset_x = 0;
  std::int32_t offset_y = 0;
  std::int32_t surface_width = 0;
  std::int32_t surface_height = 0;
  bool empty() const { return surface_width <= 0 || surface_height <= 0; }
  bool operator==(const RenderRect&) const = default;
};
RenderRect view_render_rect(const ViewGeometry& g, int scale);

// Where a picture rendered for `rect` belongs in the view now, in view
// coordinates: exactly its own place when the geometry has not changed since,
// otherwise moved and scaled with the drawing (the picture shown while the
// next one renders).
ViewRect view_picture_rect(const ViewGeometry& g, const RenderRect& rect, int scale);
