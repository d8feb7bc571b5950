// The cairo engine's painting: colours, linear and radial gradients, and
// pattern tiles drawn by rendering the pattern's content into a surface.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "app/cairo_handles.h"
#include "svg/svg_document.h"
#include "svg/svg_element.h"
#include "svg/svg_gradient.h"
#include "svg/svg_pattern.h"
#include "svgcairo/svg_cairo_renderer.h"
#include "svgcairo/svg_stroke.h"

namespace {

void set_color(cairo_t* cr, const SvgColor& color, double alpha) {
  cairo_set_source_rgba(cr, color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0,
                        std::clamp(alpha, 0.0, 1.0));
}

}  // namespace

void SvgCairoRenderer::object_box(const TextRun* text, double out[4]) const {
  if (text != nullptr) {
    std::copy(text->box, text->box + 4, out);
    return;
  }
  // The geometry's box in user space: a stroke's width does not count.
  out[0] = bounds_.x1;
  out[1] = bounds_.y1;
  out[2] = bounds_.x2;
  out[3] = bounds_.y2;
}

// Dashes whose every "on" length is 0 draw nothing with butt caps (cairo
// would still draw the joins where such a dash meets a corner).
bool SvgCairoRenderer::dashes_draw_nothing(const RenderState& s) const {
  if (s.dashes == nullptr || s.dashes->size() % 2 != 0) return false;
  if (cairo_get_line_cap(context_) != CAIRO_LINE_CAP_BUTT) return false;
  for (size_t i = 0; i < s.dashes->size(); i += 2) {
    if ((*s.dashes)[i] > 0.0) return false;
  }
  return true;
}

void SvgCairoRenderer::fill_and_stroke(const TextRun* text) {
  const RenderState& s = top();
  const bool fill = s.fill_paint.type != SvgPaintType::None;
  const bool stroke = s.stroke_paint.type != SvgPaintType::None &&
                      cairo_get_line_width(context_) > 0.0 && !dashes_draw_nothing(s);
  if (!fill && !stroke) return;
  const double own = s.opacity;
  if (own <= 0.0 || s.inherited_alpha <= 0.0) return;
  // Fill and stroke of a translucent element overlap as one: they are
  // composited together, not each with the element's opacity.
  const bool grouped = fill && stroke && own < 1.0 && live_groups_ < kMaxLiveGroups;
  if (grouped) cairo_push_group(context_);
  const double base = grouped ? s.inherited_alpha : s.inherited_alpha * own;
  const SvgPaint fill_paint = s.fill_paint, stroke_paint = s.stroke_paint;
  const double fill_alpha = base * s.fill_opacity, stroke_alpha = base * s.stroke_opacity;
  if (fill) paint_with(fill_paint, PaintUse::Fill, fill_alpha, text);
  if (stroke) paint_with(stroke_paint, PaintUse::Stroke, stroke_alpha, text);
  if (grouped) {
    cairo_pop_group_to_source(context_);
    cairo_paint_with_alpha(context_, own);
  }
}

void SvgCairoRenderer::paint_with(const SvgPaint& paint, PaintUse use, double alpha,
                                  const TextRun* text) {
  if (alpha <= 0.0) return;
  // A pattern's source has no alpha of its own to scale: it goes through a
  // group painted with the alpha.
  const bool via_group =
      paint.type == SvgPaintType::Pattern && alpha < 1.0 && live_groups_ < kMaxLiveGroups;
  if (via_group) cairo_push_group(context_);
  // The source set here stays until the next paint sets its own; the
  // element's restore drops it.
  const bool ready = apply_paint(paint, via_group ? 1.0 : alpha, text);
  if (ready) {
    if (text == nullptr) {
      if (use == PaintUse::Fill) {
        cairo_fill_preserve(context_);
      } else {
        // A dashed path reaching far beyond the page is dashed near it only.
        const double box[4] = {bounds_.x1, bounds_.y1, bounds_.x2, bounds_.y2};
        svg_cairo_stroke_preserve(context_, box);
        if (cairo_get_line_cap(context_) == CAIRO_LINE_CAP_SQUARE) square_caps_of_points();
      }
    } else if (use == PaintUse::Fill) {
      cairo_move_to(context_, text->x, text->y);
      cairo_show_text(context_, text->text.c_str());
      cairo_new_path(context_);
    } else {
      cairo_move_to(context_, text->x, text->y);
      cairo_text_path(context_, text->text.c_str());
      cairo_stroke(context_);
    }
  }
  if (via_group) {
    cairo_pop_group_to_source(context_);
    if (ready) cairo_paint_with_alpha(context_, alpha);
  }
}

// SVG gives a sub-path of zero length a square cap (an upright square of the
// line width around its point); cairo draws nothing for it. The current
// path is kept.
void SvgCairoRenderer::square_caps_of_points() {
  CairoPathPtr path(cairo_copy_path(context_));
  if (path == nullptr || path->status != CAIRO_STATUS_SUCCESS) return;
  const double half = cairo_get_line_width(context_) / 2;
  std::vector<std::pair<double, double>> points;
  bool degenerate = false, segments = false;
  double px = 0, py = 0;
  auto finish = [&] {
    if (degenerate && segments) points.emplace_back(px, py);
  };
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* d = &path->data[i];
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO:
        finish();
        px = d[1].point.x;
        py = d[1].point.y;
        degenerate = true;
        segments = false;
        break;
      case CAIRO_PATH_LINE_TO:
      case CAIRO_PATH_CURVE_TO:
        segments = true;
        for (int k = 1; k < d->header.length; ++k) {
          if (d[k].point.x != px || d[k].point.y != py) degenerate = false;
        }
        break;
      case CAIRO_PATH_CLOSE_PATH: break;
    }
  }
  finish();
  if (points.empty()) return;
  cairo_new_path(context_);
  for (const auto& [x, y] : points)
    cairo_rectangle(context_, x - half, y - half, 2 * half, 2 * half);
  cairo_fill(context_);
  cairo_append_path(context_, path.get());
}

bool SvgCairoRenderer::apply_paint(const SvgPaint& paint, double alpha, const TextRun* text) {
  switch (paint.type) {
    case SvgPaintType::Color: {
      const SvgColor& color = paint.color.is_current_color != 0 ? top().current_color : paint.color;
      set_color(context_, color, alpha);
      return true;
    }
    case SvgPaintType::Gradient:
      return paint.gradient != nullptr && apply_gradient(*paint.gradient, alpha, text);
    case SvgPaintType::Pattern:
      return paint.pattern != nullptr && apply_pattern(*paint.pattern, text);
    default: return false;
  }
}

namespace {

cairo_matrix_t to_cairo(const SvgMatrix& m) {
  cairo_matrix_t out;
  cairo_matrix_init(&out, m.a, m.b, m.c, m.d, m.e, m.f);
  return out;
}

}  // namespace

bool SvgCairoRenderer::apply_gradient(const SvgGradient& gradient, double alpha,
                                      const TextRun* text) {
  const size_t count = gradient.stops.size();
  if (count == 0) return false;
  RenderState& s = top();
  cairo_matrix_t box_matrix;
  cairo_matrix_init_identity(&box_matrix);
  const bool bbox = gradient.units == kSvgUnitsObjectBoundingBox;
  if (bbox) {
    double box[4] = {0, 0, 0, 0};
    object_box(text, box);
    const double w = box[2] - box[0], h = box[3] - box[1];
    // A box without width or height (a horizontal line) cannot carry a
    // bounding-box gradient: SVG draws nothing.
    if (!(w > 0.0 && h > 0.0)) return false;
    cairo_matrix_translate(&box_matrix, box[0], box[1]);
    cairo_matrix_scale(&box_matrix, w, h);
  }
  // The gradient transform acts in bounding-box units, then the box maps
  // them to user space.
  cairo_matrix_t matrix;
  const cairo_matrix_t gradient_matrix = to_cairo(gradient.transform);
  cairo_matrix_multiply(&matrix, &gradient_matrix, &box_matrix);
  if (!svg_cairo_matrix_usable(matrix)) return false;

  s.bbox_units = bbox;
  const double g1 = measure(&gradient.x1_cx), g2 = measure(&gradient.y1_cy);
  const double g3 = measure(&gradient.x2_r), g4 = measure(&gradient.y2_fx);
  const double g5 = measure(&gradient.fy);
  s.bbox_units = false;

  const SvgGradientStop& last = gradient.stops[count - 1];
  CairoPatternPtr pattern;
  if (gradient.type == kSvgGradientRadial) {
    const double cx = g1, cy = g2, r = g3;
    double fx = g4, fy = g5;
    if (r > 0.0 && count > 1) {
      // A focus outside the circle is moved onto it (just inside).
      const double dx = fx - cx, dy = fy - cy, distance = std::hypot(dx, dy);
      if (distance > r * 0.999) {
        fx = cx + dx * (r * 0.999 / distance);
        fy = cy + dy * (r * 0.999 / distance);
      }
      pattern.reset(cairo_pattern_create_radial(fx, fy, 0.0, cx, cy, r));
    }
  } else if (count > 1 && !(g1 == g3 && g2 == g4)) {
    pattern.reset(cairo_pattern_create_linear(g1, g2, g3, g4));
  }
  if (pattern == nullptr) {
    // One stop, a radius of 0 (or below) or coinciding end points: the area
    // takes the last stop's colour.
    set_color(context_, last.color, alpha * last.opacity);
    return true;
  }
  double previous = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const SvgGradientStop& stop = gradient.stops[i];
    double offset = std::isfinite(stop.offset) ? std::clamp(stop.offset, 0.0, 1.0) : 0.0;
    offset = std::max(offset, previous);
    previous = offset;
    const double stop_alpha =
        std::isfinite(stop.opacity) ? std::clamp(stop.opacity, 0.0, 1.0) : 1.0;
    cairo_pattern_add_color_stop_rgba(pattern.get(), offset, stop.color.red() / 255.0,
                                      stop.color.green() / 255.0, stop.color.blue() / 255.0,
                                      alpha * stop_alpha);
  }
  cairo_pattern_set_extend(pattern.get(), gradient.spread == kSvgSpreadRepeat ? CAIRO_EXTEND_REPEAT
                                          : gradient.spread == kSvgSpreadReflect
                                              ? CAIRO_EXTEND_REFLECT
                                              : CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_BILINEAR);
  cairo_matrix_invert(&matrix);
  cairo_pattern_set_matrix(pattern.get(), &matrix);
  if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) return false;
  cairo_set_source(context_, pattern.get());
  return true;
}

bool SvgCairoRenderer::apply_pattern(const SvgElement& element, const TextRun* text) {
  const SvgPattern* pattern = SvgElement::pattern(element);
  if (pattern == nullptr || pattern->content == nullptr) return false;
  // A pattern painted inside its own content, or tiles nested beyond reason.
  if (tile_depth_ >= kMaxTileDepth || active_patterns_.count(&element) != 0) return false;

  double box[4] = {0, 0, 0, 0};
  const bool bbox = pattern->units == kSvgUnitsObjectBoundingBox;
  const bool content_bbox = pattern->content_units == kSvgUnitsObjectBoundingBox;
  if (bbox || content_bbox) {
    object_box(text, box);
    if (!(box[2] > box[0] && box[3] > box[1])) return false;
  }
  const double bw = box[2] - box[0], bh = box[3] - box[1];
  RenderState& s = top();
  s.bbox_units = bbox;
  double x = measure(&pattern->x), y = measure(&pattern->y);
  double w = measure(&pattern->width), h = measure(&pattern->height);
  s.bbox_units = false;
  if (bbox) {
    x = box[0] + x * bw;
    y = box[1] + y * bh;
    w *= bw;
    h *= bh;
  }
  if (!(w > 0.0 && h > 0.0 && std::isfinite(x) && std::isfinite(y) && std::isfinite(w) &&
        std::isfinite(h))) {
    return false;
  }
  const cairo_matrix_t pattern_matrix = to_cairo(pattern->transform);
  if (!svg_cairo_matrix_usable(pattern_matrix)) return false;

  // The tile gets as many pixels as it covers on the target, so it is as
  // sharp as the rest of the drawing; within cairo's surface limits.
  cairo_matrix_t device;
  cairo_get_matrix(context_, &device);
  cairo_matrix_multiply(&device, &pattern_matrix, &device);
  double tile_w = std::ceil(w * std::hypot(device.xx, device.yx));
  double tile_h = std::ceil(h * std::hypot(device.xy, device.yy));
  if (!(std::isfinite(tile_w) && std::isfinite(tile_h))) return false;
  tile_w = std::clamp(tile_w, 1.0, kMaxSurfaceSide);
  tile_h = std::clamp(tile_h, 1.0, kMaxSurfaceSide);
  if (tile_w * tile_h > kMaxTilePixels) {
    const double shrink = std::sqrt(kMaxTilePixels / (tile_w * tile_h));
    tile_w = std::max(1.0, std::floor(tile_w * shrink));
    tile_h = std::max(1.0, std::floor(tile_h * shrink));
  }
  const double scale_x = tile_w / w, scale_y = tile_h / h;

  CairoSurfacePtr tile(
      cairo_surface_create_similar(cairo_get_target(context_), CAIRO_CONTENT_COLOR_ALPHA,
                                   static_cast<int>(tile_w), static_cast<int>(tile_h)));
  cairo_t* tile_context = cairo_create(tile.get());
  if (cairo_status(tile_context) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(tile_context);
    return false;
  }
  cairo_scale(tile_context, scale_x, scale_y);
  if (content_bbox) cairo_scale(tile_context, bw, bh);

  // The content starts from the initial style, not from the element the
  // pattern paints; a new context has its own (default) font.
  RenderState tile_state;
  tile_state.kind = RenderStateKind::Tile;
  tile_state.saved_context = context_;
  tile_state.fill_paint.type = SvgPaintType::Color;
  tile_state.font_family = s.font_family;
  tile_state.font_size = s.font_size;
  tile_state.font_style = s.font_style;
  tile_state.font_weight = s.font_weight;
  tile_state.viewport_width = s.viewport_width;
  tile_state.viewport_height = s.viewport_height;
  states_.push_back(std::move(tile_state));
  context_ = tile_context;
  cairo_set_line_width(context_, 1.0);
  cairo_set_miter_limit(context_, 4.0);

  ++tile_depth_;
  active_patterns_.insert(&element);
  const PathBounds kept_bounds = bounds_;
  const bool kept_invalid = path_invalid_;
  SvgElement::render(*pattern->content, *this);
  bounds_ = kept_bounds;
  path_invalid_ = kept_invalid;
  active_patterns_.erase(&element);
  --tile_depth_;
  // Content that cairo refused (a glyph scaled beyond its limits in a very
  // thin tile) leaves the tile's context in an error state: the paint then
  // draws nothing, the element's context is untouched.
  const bool tile_failed = cairo_status(context_) != CAIRO_STATUS_SUCCESS;
  pop_state();  // destroys the tile's context, the element's is current again
  if (tile_failed) return false;

  CairoPatternPtr source(cairo_pattern_create_for_surface(tile.get()));
  cairo_pattern_set_extend(source.get(), CAIRO_EXTEND_REPEAT);
  // User space -> pattern space -> tile pixels.
  cairo_matrix_t inverse = pattern_matrix;
  cairo_matrix_invert(&inverse);
  cairo_matrix_t to_tile;
  cairo_matrix_init_scale(&to_tile, scale_x, scale_y);
  cairo_matrix_translate(&to_tile, -x, -y);
  cairo_matrix_t matrix;
  cairo_matrix_multiply(&matrix, &inverse, &to_tile);
  if (!svg_cairo_matrix_usable(matrix)) return false;
  cairo_pattern_set_matrix(source.get(), &matrix);
  // A tile drawn at the target's resolution maps one to one onto device
  // pixels: sampled without smoothing, its edges stay as sharp as the rest
  // of the drawing instead of blending where a tile starts mid-pixel.
  cairo_matrix_t device_to_tile;
  cairo_get_matrix(context_, &device_to_tile);
  cairo_matrix_invert(&device_to_tile);
  cairo_matrix_multiply(&device_to_tile, &device_to_tile, &matrix);
  if (std::fabs(device_to_tile.xx - 1) < 1e-6 && std::fabs(device_to_tile.yy - 1) < 1e-6 &&
      std::fabs(device_to_tile.xy) < 1e-9 && std::fabs(device_to_tile.yx) < 1e-9) {
    cairo_pattern_set_filter(source.get(), CAIRO_FILTER_NEAREST);
  }
  if (cairo_pattern_status(source.get()) != CAIRO_STATUS_SUCCESS) return false;
  cairo_set_source(context_, source.get());
  return true;
}
