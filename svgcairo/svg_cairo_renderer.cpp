// The cairo engine's structure, path, shape and coordinate-system slots.
// Paints are in svg_paint_servers.cpp, fonts, text and images in
// svg_text_images.cpp, the state stack in svg_render_state.cpp.

#include "svgcairo/svg_cairo_renderer.h"

#include <algorithm>
#include <cmath>

#include "svg/svg_document.h"
#include "svg/svg_view_box.h"

namespace {

// Used to turn the arc rotation from degrees into radians and to size the quarter turns that arcs
// are split into.
constexpr double kPi = 3.14159265358979323846;

bool is_finite(double v) { return std::isfinite(v); }

bool matrix_usable(const cairo_matrix_t& m) { return svg_cairo_matrix_usable(m); }

}  // namespace

// Accepts a matrix only when all six entries are finite and its determinant is finite and farther
// than 1e-300 from zero; scale(0) gives a determinant of 0 and scale(1e-200) on both axes
// underflows to 0, so both are rejected.
bool svg_cairo_matrix_usable(const cairo_matrix_t& m) {
  if (!(std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) && std::isfinite(m.yy) &&
        std::isfinite(m.x0) && std::isfinite(m.y0))) {
    return false;
  }
  const double det = m.xx * m.yy - m.xy * m.yx;
  return std::isfinite(det) && std::fabs(det) > 1e-300 && std::isfinite(1.0 / det);
}

// The root state sits at index 0 for the renderer's whole life; it gets the shared default family
// and a colour fill paint, which with the default colour makes fill black. The reserve only
// presizes the stack; deeper nesting still grows it.
SvgCairoRenderer::SvgCairoRenderer(const SvgDocument* document, const std::atomic<bool>* cancel)
    : document_(document), cancel_(cancel) {
  default_family_ = std::make_shared<const std::string>("sans-serif");
  states_.reserve(64);
  states_.emplace_back();
  states_.back().font_family = default_family_;
  states_.back().fill_paint.type = SvgPaintType::Color;
}

SvgCairoRenderer::~SvgCairoRenderer() {
  // Contexts of pattern tiles left open by an interrupted render.
  while (states_.size() > 1) pop_state();
}

// A non-finite or non-positive size becomes 0. The size reaches the root state only at the next
// begin.
void SvgCairoRenderer::set_viewport_size(double width, double height) {
  viewport_width_ = is_finite(width) && width > 0 ? width : 0.0;
  viewport_height_ = is_finite(height) && height > 0 ? height : 0.0;
}

// Leftover states are popped while context_ still names the previous context. The root is then
// rebuilt from defaults, and first_error_ starts with the context's own status, so an error the
// context already has counts as the first one.
void SvgCairoRenderer::begin(cairo_t* context) {
  while (states_.size() > 1) pop_state();
  context_ = context;
  RenderState& root = states_.front();
  root = RenderState{};
  root.font_family = default_family_;
  root.fill_paint.type = SvgPaintType::Color;
  root.viewport_width = viewport_width_;
  root.viewport_height = viewport_height_;
  live_groups_ = 0;
  tile_depth_ = 0;
  path_invalid_ = false;
  first_error_ = cairo_status(context);
}

void SvgCairoRenderer::finish() {
  while (states_.size() > 1) pop_state();
}

// A relaxed load is enough because only the flag itself is read; no other data is published
// through it.
bool SvgCairoRenderer::cancelled() const {
  return cancel_ != nullptr && cancel_->load(std::memory_order_relaxed);
}

// With bbox_units set, percentages refer to a 1 x 1 box, so 50% measures 0.5 instead of half the
// viewport. Without a document the resolution falls back to 90.
SvgLengthContext SvgCairoRenderer::length_context() const {
  const RenderState& s = state();
  SvgLengthContext lc;
  lc.dpi = document_ != nullptr ? document_->dpi : 90.0;
  lc.font_size = s.font_size;
  lc.reference_width = s.bbox_units ? 1.0 : s.viewport_width;
  lc.reference_height = s.bbox_units ? 1.0 : s.viewport_height;
  return lc;
}

// A null length and any non-finite result both measure 0, so no NaN or infinity from a length
// reaches cairo.
double SvgCairoRenderer::measure(const SvgLength* length) const {
  if (length == nullptr) return 0.0;
  const double v = length->measure(length_context());
  return is_finite(v) ? v : 0.0;
}

// Cancellation wins over cairo errors. Only the earliest cairo error is kept in first_error_, and
// only CAIRO_STATUS_NO_MEMORY stops the traversal; every other cairo error still returns Ok.
SvgStatus SvgCairoRenderer::slot_status() {
  if (cancelled()) return kSvgCairoCancelled;
  const cairo_status_t status = cairo_status(context_);
  if (status == CAIRO_STATUS_SUCCESS) return SvgStatus::Ok;
  if (first_error_ == CAIRO_STATUS_SUCCESS) first_error_ = status;
  return status == CAIRO_STATUS_NO_MEMORY ? SvgStatus::OutOfMemory : SvgStatus::Ok;
}

// ---------------------------------------------------------------- structure

// The begin slots open their state even when the render is cancelled, so
// that the stack stays balanced whether or not the end slot follows.
SvgStatus SvgCairoRenderer::group_begin(double opacity) {
  // A NaN opacity counts as opaque and the rest is clamped to [0, 1]. An opaque or disabled group
  // needs no surface, a zero one disables its content, and beyond kMaxLiveGroups surfaces the
  // opacity is folded into inherited_alpha.
  push_state(RenderStateKind::Group);
  if (cancelled()) return kSvgCairoCancelled;
  RenderState& s = top();
  if (!is_finite(opacity)) opacity = 1.0;
  opacity = std::clamp(opacity, 0.0, 1.0);
  if (s.disabled || opacity >= 1.0) return slot_status();
  if (opacity <= 0.0) {
    s.disabled = true;
  } else if (live_groups_ < kMaxLiveGroups) {
    // cairo's group stack: the surface covers the clip, not the view, and
    // vector targets record the content as vectors.
    cairo_push_group(context_);
    s.group_pushed = true;
    s.group_alpha = opacity;
    ++live_groups_;
  } else {
    // For example, opacity 0.5 under an inherited alpha of 0.8 leaves 0.4 applied to every paint
    // inside.
    s.inherited_alpha *= opacity;
  }
  return slot_status();
}

// Only pushes a state; the cairo_save is made later by ensure_saved, when the state first changes
// something.
SvgStatus SvgCairoRenderer::element_begin() {
  push_state(RenderStateKind::Element);
  return slot_status();
}

SvgStatus SvgCairoRenderer::element_end() {
  pop_state();
  return slot_status();
}

// The opacity argument is not read; pop_state undoes whatever the state's flags record, including
// a pushed group.
SvgStatus SvgCairoRenderer::group_end(double) {
  pop_state();
  return slot_status();
}

// ---------------------------------------------------------------- paths

void SvgCairoRenderer::add_point_check(double x, double y) {
  // One non-finite coordinate marks the whole current path, and only reset_path clears the mark.
  if (!is_finite(x) || !is_finite(y)) path_invalid_ = true;
}

SvgStatus SvgCairoRenderer::path_move_to(double x, double y) {
  if (cancelled()) return kSvgCairoCancelled;
  // The move starts every path, so this is the only segment slot that applies a pending view box.
  apply_pending_viewbox();
  add_point_check(x, y);
  if (skip()) return SvgStatus::Ok;
  bounds_.add(x, y);
  cairo_move_to(context_, x, y);
  return slot_status();
}

SvgStatus SvgCairoRenderer::path_line_to(double x, double y) {
  if (cancelled()) return kSvgCairoCancelled;
  add_point_check(x, y);
  if (skip()) return SvgStatus::Ok;
  line_to(x, y);
  return slot_status();
}

SvgStatus SvgCairoRenderer::path_curve_to(double x1, double y1, double x2, double y2, double x3,
                                          double y3) {
  if (cancelled()) return kSvgCairoCancelled;
  add_point_check(x1, y1);
  add_point_check(x2, y2);
  add_point_check(x3, y3);
  if (skip()) return SvgStatus::Ok;
  curve_to(x1, y1, x2, y2, x3, y3);
  return slot_status();
}

SvgStatus SvgCairoRenderer::path_quad_to(double x1, double y1, double x, double y) {
  if (cancelled()) return kSvgCairoCancelled;
  add_point_check(x1, y1);
  add_point_check(x, y);
  if (skip()) return SvgStatus::Ok;
  // Without a current point the quadratic starts at (0, 0).
  double x0 = 0.0, y0 = 0.0;
  if (cairo_has_current_point(context_)) cairo_get_current_point(context_, &x0, &y0);
  // The quadratic becomes a cubic whose control points lie two thirds of the way from each end
  // towards the quadratic's control point: from (0,0) with control (3,3) to (6,0) they are (2,2)
  // and (4,2).
  curve_to(x0 + 2.0 / 3.0 * (x1 - x0), y0 + 2.0 / 3.0 * (y1 - y0), x + 2.0 / 3.0 * (x1 - x),
           y + 2.0 / 3.0 * (y1 - y), x, y);
  return slot_status();
}

// Endpoint arc to cubic segments of at most a quarter turn. Whenever an
// intermediate value is not finite (radii so small that their squares
// vanish, or so large that they overflow) the arc becomes a straight line.
SvgStatus SvgCairoRenderer::path_arc_to(double rx, double ry, double rotation, int large_arc,
                                        int sweep, double x, double y) {
  if (cancelled()) return kSvgCairoCancelled;
  add_point_check(x, y);
  if (skip()) return SvgStatus::Ok;
  double x0 = 0.0, y0 = 0.0;
  if (cairo_has_current_point(context_)) cairo_get_current_point(context_, &x0, &y0);
  // An arc whose end equals its start is omitted, not turned into a line.
  if (x0 == x && y0 == y) return SvgStatus::Ok;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (!is_finite(rx) || !is_finite(ry) || !is_finite(rotation) || rx == 0.0 || ry == 0.0) {
    line_to(x, y);
    return slot_status();
  }
  // fmod keeps the angle small before the trigonometry.
  const double theta = std::fmod(rotation, 360.0) * (kPi / 180.0);
  const double cos_t = std::cos(theta), sin_t = std::sin(theta);
  // Half the chord, rotated into the ellipse's axes.
  const double dx = (x0 - x) / 2.0, dy = (y0 - y) / 2.0;
  const double x1p = cos_t * dx + sin_t * dy;
  const double y1p = -sin_t * dx + cos_t * dy;
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  // Radii too small to reach the end point are grown until they just do: rx = ry = 1 from (0,0) to
  // (4,0) gives x1p = -2, lambda = 4, and both radii become 2.
  if (lambda > 1.0) {
    const double root = std::sqrt(lambda);
    rx *= root;
    ry *= root;
  }
  // From here the ellipse is a unit circle: points are rotated by -theta and divided by the radii,
  // taken from absolute coordinates so the centre found below maps straight back.
  const double u0 = (cos_t * x0 + sin_t * y0) / rx, w0 = (-sin_t * x0 + cos_t * y0) / ry;
  const double u1 = (cos_t * x + sin_t * y) / rx, w1 = (-sin_t * x + cos_t * y) / ry;
  const double d = (u1 - u0) * (u1 - u0) + (w1 - w0) * (w1 - w0);
  // d is the squared chord; f is the centre's distance from the chord's midpoint in chord lengths,
  // clamped to 0 when the chord is a diameter (d = 4, as for (1,0) to (-1,0) with centre (0,0)).
  double f = 1.0 / d - 0.25;
  if (f < 0.0) f = 0.0;
  f = std::sqrt(f);
  // Equal flags put the centre on the other side of the chord.
  if ((sweep != 0) == (large_arc != 0)) f = -f;
  const double uc = (u0 + u1) / 2.0 - f * (w1 - w0);
  const double wc = (w0 + w1) / 2.0 + f * (u1 - u0);
  const double a0 = std::atan2(w0 - wc, u0 - uc);
  const double a1 = std::atan2(w1 - wc, u1 - uc);
  double delta = a1 - a0;
  // After these two steps delta is positive when sweep is set and negative otherwise.
  if (delta < 0.0 && sweep != 0) delta += 2.0 * kPi;
  if (delta > 0.0 && sweep == 0) delta -= 2.0 * kPi;
  // The 0.001 slack keeps an exact quarter turn at one segment, and a full turn at four.
  const double segments_real = std::ceil(std::fabs(delta / (kPi / 2.0 + 0.001)));
  // A NaN delta fails both bounds of the segment test, so it also falls back to a line.
  if (!is_finite(rx) || !is_finite(ry) || !is_finite(uc) || !is_finite(wc) || !is_finite(delta) ||
      !(segments_real >= 1.0 && segments_real <= 8.0)) {
    line_to(x, y);
    return slot_status();
  }
  const int n = static_cast<int>(segments_real);
  // Undo the unit-circle mapping: scale by the radii, then rotate by theta.
  auto map_x = [&](double u, double w) { return cos_t * rx * u - sin_t * ry * w; };
  auto map_y = [&](double u, double w) { return sin_t * rx * u + cos_t * ry * w; };
  for (int i = 0; i < n; ++i) {
    const double a = a0 + i * delta / n;
    const double b = a0 + (i + 1) * delta / n;
    // t equals 4/3 tan((b-a)/4), the handle length for a circular piece; for a quarter turn it is
    // about 0.5523, the constant used for ellipses below. A negative span gives a negative t,
    // which reverses the handles.
    const double half = std::sin((b - a) / 4.0);
    const double t = 8.0 / 3.0 * half * half / std::sin((b - a) / 2.0);
    const double p1u = uc + std::cos(a) - t * std::sin(a), p1w = wc + std::sin(a) + t * std::cos(a);
    const double p3u = uc + std::cos(b), p3w = wc + std::sin(b);
    const double p2u = p3u + t * std::sin(b), p2w = p3w - t * std::cos(b);
    // The last point is the exact end point, free of rounding.
    const bool last = i == n - 1;
    curve_to(map_x(p1u, p1w), map_y(p1u, p1w), map_x(p2u, p2w), map_y(p2u, p2w),
             last ? x : map_x(p3u, p3w), last ? y : map_y(p3u, p3w));
  }
  return slot_status();
}

// Clears cairo's path, the invalid mark and the box together so each shape starts fresh.
void SvgCairoRenderer::reset_path() {
  cairo_new_path(context_);
  path_invalid_ = false;
  bounds_ = PathBounds{};
}

// Does no cancel or skip check of its own; callers make them first.
void SvgCairoRenderer::line_to(double x, double y) {
  bounds_.add(x, y);
  cairo_line_to(context_, x, y);
}

// The curve's box is that of its end points and of the points where it
// turns (roots of its derivative), not of its control points.
void SvgCairoRenderer::curve_to(double x1, double y1, double x2, double y2, double x3, double y3) {
  // Without a current point the curve is taken to start at its end point.
  double x0 = x3, y0 = y3;
  if (cairo_has_current_point(context_)) cairo_get_current_point(context_, &x0, &y0);
  bounds_.add(x0, y0);
  bounds_.add(x3, y3);
  auto extrema = [](double p0, double p1, double p2, double p3, double* roots) {
    // The derivative of the Bezier divided by 3 is a t^2 + b t + c; with a near zero it is linear,
    // and with b also near zero there is no root.
    const double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
    int n = 0;
    if (std::fabs(a) < 1e-12) {
      if (std::fabs(b) > 1e-12) roots[n++] = -c / b;
    } else {
      const double d = b * b - 4 * a * c;
      if (d >= 0) {
        const double r = std::sqrt(d);
        roots[n++] = (-b + r) / (2 * a);
        roots[n++] = (-b - r) / (2 * a);
      }
    }
    return n;
  };
  auto at = [](double p0, double p1, double p2, double p3, double t) {
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
  };
  // At most two roots per axis, four in all.
  double roots[4];
  int n = extrema(x0, x1, x2, x3, roots);
  n += extrema(y0, y1, y2, y3, roots + n);
  for (int i = 0; i < n; ++i) {
    const double t = roots[i];
    // Only roots strictly inside (0, 1) matter; the ends are already in the box. For x = 0, 10,
    // 10, 0, the root t = 0.5 gives 7.5, so the box stops at 7.5, not at the controls' 10.
    if (t > 0 && t < 1) bounds_.add(at(x0, x1, x2, x3, t), at(y0, y1, y2, y3, t));
  }
  cairo_curve_to(context_, x1, y1, x2, y2, x3, y3);
}

SvgStatus SvgCairoRenderer::path_close() {
  if (cancelled()) return kSvgCairoCancelled;
  if (skip()) return SvgStatus::Ok;
  cairo_close_path(context_);
  return slot_status();
}

// ---------------------------------------------------------------- cairo styles

SvgStatus SvgCairoRenderer::style_fill_rule(int code) {
  // Every style slot calls ensure_saved first, so the change is undone when the state closes; code
  // 0 is winding and 1 even-odd, and any other code saves without changing anything.
  ensure_saved();
  if (code == 0) cairo_set_fill_rule(context_, CAIRO_FILL_RULE_WINDING);
  if (code == 1) cairo_set_fill_rule(context_, CAIRO_FILL_RULE_EVEN_ODD);
  return slot_status();
}

SvgStatus SvgCairoRenderer::style_line_cap(int code) {
  static constexpr cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND,
                                               CAIRO_LINE_CAP_SQUARE};
  ensure_saved();
  // Codes outside 0 to 2 leave the cap as it is.
  if (code >= 0 && code <= 2) cairo_set_line_cap(context_, kCaps[code]);
  return slot_status();
}

SvgStatus SvgCairoRenderer::style_line_join(int code) {
  static constexpr cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_BEVEL, CAIRO_LINE_JOIN_MITER,
                                                 CAIRO_LINE_JOIN_ROUND};
  ensure_saved();
  // The code indexes kJoins in the order shown; other codes leave the join as it is.
  if (code >= 0 && code <= 2) cairo_set_line_join(context_, kJoins[code]);
  return slot_status();
}

SvgStatus SvgCairoRenderer::style_miter_limit(double limit) {
  // SVG refuses limits below 1; cairo would take them.
  ensure_saved();
  if (is_finite(limit) && limit >= 1.0) cairo_set_miter_limit(context_, limit);
  return slot_status();
}

SvgStatus SvgCairoRenderer::style_stroke_width(const SvgLength* width) {
  // measure has already turned a NaN into 0.
  const double w = measure(width);
  // A negative width is an error in SVG: the stroke is not drawn.
  ensure_saved();
  cairo_set_line_width(context_, w > 0.0 ? w : 0.0);
  return slot_status();
}

// ---------------------------------------------------------------- coordinates

SvgStatus SvgCairoRenderer::transform_concat(double a, double b, double c, double d, double e,
                                             double f) {
  if (cancelled()) return kSvgCairoCancelled;
  if (top().disabled) return SvgStatus::Ok;
  // The identity still applies a pending view box, which waits for this slot.
  if (a == 1.0 && b == 0.0 && c == 0.0 && d == 1.0 && e == 0.0 && f == 0.0) {
    apply_pending_viewbox();
    return slot_status();
  }
  cairo_matrix_t m;
  cairo_matrix_init(&m, a, b, c, d, e, f);
  cairo_matrix_t combined;
  cairo_get_matrix(context_, &combined);
  // The new matrix acts first, inside the current one.
  cairo_matrix_multiply(&combined, &m, &combined);
  // A singular matrix (scale(0)) or one that cairo cannot invert draws the
  // element as nothing; the context itself is left untouched.
  if (!matrix_usable(m) || !matrix_usable(combined)) {
    // Nothing was saved or set, so disabling the state leaves the context as it was and drops the
    // pending view box.
    top().disabled = true;
    top().viewbox_pending = false;
    return SvgStatus::Ok;
  }
  ensure_saved();
  cairo_set_matrix(context_, &combined);
  apply_pending_viewbox();
  return slot_status();
}

// Sizes the reference box for percentages inside the element. The identity view-box matrix makes
// the viewport clip even when no view box follows; viewbox_apply replaces it.
SvgStatus SvgCairoRenderer::viewport_size(const SvgLength* width, const SvgLength* height) {
  RenderState& s = top();
  const double w = measure(width), h = measure(height);
  s.viewport_width = w > 0.0 ? w : 0.0;
  s.viewport_height = h > 0.0 ? h : 0.0;
  // The new viewport clips its content once the element's offset is
  // applied; a view box, if one follows, maps onto it.
  if (!s.disabled) {
    cairo_matrix_init_identity(&s.viewbox_matrix);
    s.viewbox_pending = true;
    s.viewbox_clip_width = s.viewport_width;
    s.viewbox_clip_height = s.viewport_height;
  }
  return SvgStatus::Ok;
}

SvgStatus SvgCairoRenderer::viewbox_apply(const SvgViewBox* view_box, const SvgLength* width,
                                          const SvgLength* height) {
  if (view_box == nullptr || top().disabled) return SvgStatus::Ok;
  const double w = measure(width), h = measure(height);
  const double vx = view_box->x, vy = view_box->y;
  const double vw = view_box->width, vh = view_box->height;
  // A zero or negative view box or viewport disables the element's drawing.
  if (!(is_finite(vx) && is_finite(vy) && vw > 0.0 && vh > 0.0 && is_finite(vw) && is_finite(vh) &&
        w > 0.0 && h > 0.0)) {
    top().disabled = true;
    return SvgStatus::Ok;
  }
  const SvgAlign align = view_box->align();
  double sx = w / vw, sy = h / vh, tx = -vx, ty = -vy;
  if (align != SvgAlign::None) {
    const bool slice = view_box->meet_or_slice() == SvgMeetOrSlice::Slice;
    // Meet takes the smaller scale, slice the larger.
    const double s = slice ? std::max(sx, sy) : std::min(sx, sy);
    sx = sy = s;
    // The spare room in view-box units; with meet it is zero or negative, so subtracting it shifts
    // content right or down. Viewport 200 x 100 with view box 0 0 100 100: s = 1, spare_w = -100,
    // and column 1 moves content 50 right.
    const double spare_w = vw - w / s, spare_h = vh - h / s;
    const int code = static_cast<int>(align);
    const int column = (code - 2) % 3;  // 0 min, 1 mid, 2 max
    const int row = (code - 2) / 3;
    const bool known = code >= 2 && code <= 10;
    // Codes outside 2 to 10 shift by the whole spare room.
    tx -= known ? spare_w * 0.5 * column : spare_w;
    ty -= known ? spare_h * 0.5 * row : spare_h;
  }
  RenderState& s = top();
  // Maps a view-box point v to (v + t) * s.
  cairo_matrix_init(&s.viewbox_matrix, sx, 0, 0, sy, tx * sx, ty * sy);
  if (!matrix_usable(s.viewbox_matrix)) {
    s.disabled = true;
    return SvgStatus::Ok;
  }
  // Applied after the element's transformation, which carries its x, y.
  s.viewbox_pending = true;
  s.viewbox_clip_width = w;
  s.viewbox_clip_height = h;
  return SvgStatus::Ok;
}

void SvgCairoRenderer::apply_pending_viewbox() {
  RenderState& s = top();
  if (!s.viewbox_pending) return;
  // Cleared before the disabled test so the view box is consumed once either way.
  s.viewbox_pending = false;
  if (s.disabled) return;
  cairo_matrix_t combined;
  cairo_get_matrix(context_, &combined);
  cairo_matrix_multiply(&combined, &s.viewbox_matrix, &combined);
  if (!matrix_usable(combined)) {
    s.disabled = true;
    return;
  }
  // Content beyond the viewport is hidden, as for every "svg" and symbol.
  ensure_saved();
  cairo_new_path(context_);
  // The clip rectangle is set before the view-box matrix, so it is the viewport in the element's
  // own system.
  cairo_rectangle(context_, 0, 0, s.viewbox_clip_width, s.viewbox_clip_height);
  cairo_clip(context_);
  cairo_set_matrix(context_, &combined);
}

SvgStatus SvgCairoRenderer::position_resolve(const SvgLength* x, const SvgLength* y, double* out_x,
                                             double* out_y) {
  if (out_x != nullptr) *out_x = measure(x);
  if (out_y != nullptr) *out_y = measure(y);
  return SvgStatus::Ok;
}

// ---------------------------------------------------------------- shapes

SvgStatus SvgCairoRenderer::draw_line(const SvgLength* x1, const SvgLength* y1, const SvgLength* x2,
                                      const SvgLength* y2) {
  // Built through the path slots so the skip, bounds and invalid-point checks apply as for any
  // path.
  if (cancelled()) return kSvgCairoCancelled;
  reset_path();
  if (SvgStatus st = path_move_to(measure(x1), measure(y1)); st != SvgStatus::Ok) return st;
  if (SvgStatus st = path_line_to(measure(x2), measure(y2)); st != SvgStatus::Ok) return st;
  return draw_path();
}

SvgStatus SvgCairoRenderer::draw_rect(const SvgLength* x, const SvgLength* y,
                                      const SvgLength* width, const SvgLength* height,
                                      const SvgLength* rx, const SvgLength* ry) {
  if (cancelled()) return kSvgCairoCancelled;
  apply_pending_viewbox();
  if (top().disabled) return SvgStatus::Ok;
  const double px = measure(x), py = measure(y), w = measure(width), h = measure(height);
  // A rect without area is not rendered in SVG (a negative size is an error).
  if (!(w > 0.0 && h > 0.0)) return SvgStatus::Ok;
  // A negative radius is taken as not given: the other radius is used.
  double rxv = measure(rx), ryv = measure(ry);
  // A negative rx takes ry (or 0), a negative ry takes rx, and both are capped at half the side:
  // rx -1, ry 3, width 10, height 4 gives corners 3 by 2.
  if (rxv < 0.0) rxv = std::max(ryv, 0.0);
  if (ryv < 0.0) ryv = rxv;
  rxv = std::min(rxv, w * 0.5);
  ryv = std::min(ryv, h * 0.5);
  reset_path();
  if (rxv > 0.0 && ryv > 0.0) {
    path_move_to(px + rxv, py);
    path_line_to(px + w - rxv, py);
    // Each corner is a quarter ellipse swept from the end of one edge to the start of the next.
    path_arc_to(rxv, ryv, 0, 0, 1, px + w, py + ryv);
    path_line_to(px + w, py + h - ryv);
    path_arc_to(rxv, ryv, 0, 0, 1, px + w - rxv, py + h);
    path_line_to(px + rxv, py + h);
    path_arc_to(rxv, ryv, 0, 0, 1, px, py + h - ryv);
    path_line_to(px, py + ryv);
    path_arc_to(rxv, ryv, 0, 0, 1, px + rxv, py);
  } else {
    path_move_to(px, py);
    path_line_to(px + w, py);
    path_line_to(px + w, py + h);
    path_line_to(px, py + h);
  }
  path_close();
  return draw_path();
}

SvgStatus SvgCairoRenderer::draw_ellipse(const SvgLength* cx, const SvgLength* cy,
                                         const SvgLength* rx, const SvgLength* ry) {
  if (cancelled()) return kSvgCairoCancelled;
  apply_pending_viewbox();
  if (top().disabled) return SvgStatus::Ok;
  const double x = measure(cx), y = measure(cy), rxv = measure(rx), ryv = measure(ry);
  // A zero radius would make the scale below singular; SVG draws nothing.
  if (!(rxv > 0.0 && ryv > 0.0) || !is_finite(x) || !is_finite(y)) return SvgStatus::Ok;
  reset_path();
  cairo_matrix_t kept;
  cairo_get_matrix(context_, &kept);
  cairo_matrix_t m = kept;
  cairo_matrix_translate(&m, x, y);
  // Scaling y by ry/rx turns a circle of radius rx around the centre into the ellipse.
  cairo_matrix_scale(&m, 1.0, ryv / rxv);
  if (!matrix_usable(m)) return SvgStatus::Ok;
  cairo_set_matrix(context_, &m);
  // Four quarter-circle cubics, at the same cost for any radius: cairo's arc
  // splits a circle into more segments the larger it is, without a bound, so
  // an absurd radius would keep it busy for minutes.
  const double r = rxv, k = 0.5522847498307936 * rxv;
  cairo_move_to(context_, r, 0.0);
  cairo_curve_to(context_, r, k, k, r, 0.0, r);
  cairo_curve_to(context_, -k, r, -r, k, -r, 0.0);
  cairo_curve_to(context_, -r, -k, -k, -r, 0.0, -r);
  cairo_curve_to(context_, k, -r, r, -k, r, 0.0);
  cairo_close_path(context_);
  // The matrix is restored before stroking so the line width is not squeezed by the ellipse's
  // scale.
  cairo_set_matrix(context_, &kept);
  // The cubics bypass curve_to, so the box is added here in user space.
  bounds_.add(x - rxv, y - ryv);
  bounds_.add(x + rxv, y + ryv);
  return draw_path();
}

SvgStatus SvgCairoRenderer::draw_path() {
  if (cancelled()) return kSvgCairoCancelled;
  apply_pending_viewbox();
  // The path is cleared whether or not it was drawn, so the next shape never inherits it.
  if (!skip()) fill_and_stroke(nullptr);
  reset_path();
  return slot_status();
}
