// The cairo engine's state stack and the style slots that only store values.

#include <algorithm>
#include <cmath>

#include "svgcairo/svg_cairo_renderer.h"

SvgStatus SvgCairoRenderer::push_state(RenderStateKind kind) {
  // The parent's pending view box and group are settled before the copy, so the child's drawing
  // lands inside the parent's group and the child starts with neither pending.
  apply_pending_viewbox();
  open_pending_group();
  // The copy shares the family text and the dash list with its parent.
  RenderState next = states_.back();
  next.kind = kind;
  // The per-level bookkeeping is reset, so popping the child undoes only the groups, saves and
  // tile context that the child itself opens.
  next.group_pushed = false;
  next.group_alpha = 1.0;
  next.group_pending = false;
  next.saved_context = nullptr;
  next.cairo_saved = false;
  next.saved_inside_group = false;
  next.bbox_units = false;
  next.viewbox_pending = false;
  states_.push_back(std::move(next));
  return SvgStatus::Ok;
}

void SvgCairoRenderer::pop_state() {
  if (states_.size() <= 1) return;  // an unmatched end: the root stays
  RenderState& s = states_.back();
  // Undo runs in the reverse of the order the steps were made: a save made inside this level's
  // group is restored before the group is popped, and one made outside it is restored after.
  if (s.cairo_saved && s.saved_inside_group) cairo_restore(context_);
  if (s.group_pushed) {
    cairo_pop_group_to_source(context_);
    cairo_paint_with_alpha(context_, s.group_alpha);
    --live_groups_;
  }
  if (s.cairo_saved && !s.saved_inside_group) cairo_restore(context_);
  if (s.kind == RenderStateKind::Tile) {
    // A tile that failed only loses its own paint (see apply_pattern);
    // running out of memory is reported.
    if (cairo_status(context_) == CAIRO_STATUS_NO_MEMORY && first_error_ == CAIRO_STATUS_SUCCESS) {
      first_error_ = CAIRO_STATUS_NO_MEMORY;
    }
    // A tile level drew into its own context; that context is destroyed and the one saved in
    // saved_context becomes current again.
    cairo_destroy(context_);
    context_ = s.saved_context;
  }
  states_.pop_back();
}

// An element with opacity below 1 that turns out to hold children (a "use"):
// its children are composited together, as a group's are.
void SvgCairoRenderer::open_pending_group() {
  RenderState& s = top();
  if (!s.group_pending) return;
  s.group_pending = false;
  // The flag is cleared even for a disabled element, so no group is pushed for it later.
  if (s.disabled) return;
  // Past kMaxLiveGroups nested groups, the opacity is folded into inherited_alpha instead, so each
  // child draws with it and is not composited with the others.
  if (live_groups_ < kMaxLiveGroups) {
    cairo_push_group(context_);
    s.group_pushed = true;
    s.group_alpha = s.opacity;
    ++live_groups_;
  } else {
    s.inherited_alpha *= s.opacity;
  }
  // The opacity now lives in the group or in inherited_alpha, so it is not applied a second time.
  s.opacity = 1.0;
}

SvgStatus SvgCairoRenderer::style_color(const SvgColor* color) {
  // currentColor is not stored, so the slot keeps the colour set last; a null colour changes
  // nothing.
  if (color != nullptr && color->is_current_color == 0) top().current_color = *color;
  return SvgStatus::Ok;
}

namespace {

// A non-finite value counts as fully opaque; others are clamped, so 1.5 becomes 1 and -0.2 becomes
// 0.
double unit_interval(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 1.0; }

}  // namespace

SvgStatus SvgCairoRenderer::style_fill_opacity(double opacity) {
  top().fill_opacity = unit_interval(opacity);
  return SvgStatus::Ok;
}

SvgStatus SvgCairoRenderer::style_stroke_opacity(double opacity) {
  top().stroke_opacity = unit_interval(opacity);
  return SvgStatus::Ok;
}

SvgStatus SvgCairoRenderer::style_opacity(double opacity) {
  RenderState& s = top();
  opacity = unit_interval(opacity);
  if (s.kind == RenderStateKind::Group) {
    // A group's opacity is applied once, by compositing its content.
    s.opacity = 1.0;
    return SvgStatus::Ok;
  }
  s.opacity = opacity;
  // Below 1, an Element's opacity also marks a group as pending, which open_pending_group opens
  // only if children follow.
  if (s.kind == RenderStateKind::Element && opacity < 1.0) s.group_pending = true;
  return SvgStatus::Ok;
}

SvgStatus SvgCairoRenderer::style_fill_paint(const SvgPaint* paint) {
  if (paint != nullptr) top().fill_paint = *paint;
  return SvgStatus::Ok;
}

SvgStatus SvgCairoRenderer::style_stroke_paint(const SvgPaint* paint) {
  if (paint != nullptr) top().stroke_paint = *paint;
  return SvgStatus::Ok;
}

namespace {

// SVG: a list with a negative value, or whose values sum to zero, is
// ignored: the line is solid.
bool dashes_usable(const double* dashes, size_t count) {
  // For example, {4, 2} is usable, {4, -1} fails on the negative value, and {0, 0} fails because
  // its sum is zero.
  double sum = 0.0;
  for (size_t i = 0; i < count; ++i) {
    if (!std::isfinite(dashes[i]) || dashes[i] < 0.0) return false;
    sum += dashes[i];
  }
  return std::isfinite(sum) && sum > 0.0;
}

}  // namespace

void svg_cairo_set_dash(cairo_t* context, const RenderState& state) {
  // No list, or an empty one, gives solid lines.
  if (state.dashes == nullptr || state.dashes->empty()) {
    cairo_set_dash(context, nullptr, 0, 0.0);
    return;
  }
  cairo_set_dash(context, state.dashes->data(), static_cast<int>(state.dashes->size()),
                 state.dash_offset);
}

SvgStatus SvgCairoRenderer::style_dash_array(const double* dashes, int count) {
  RenderState& s = top();
  if (dashes == nullptr || count <= 0) {
    s.dashes.reset();
  } else {
    // At most kMaxDashCount values are taken, and dashes_usable checks only those.
    const size_t n = std::min(static_cast<size_t>(count), kMaxDashCount);
    if (dashes_usable(dashes, n)) {
      // The list is shared by pointer with the states pushed later, since push_state copies the
      // state.
      s.dashes = std::make_shared<const std::vector<double>>(dashes, dashes + n);
    } else {
      s.dashes.reset();
    }
  }
  // ensure_saved comes before the cairo change, so that popping this level can undo the setting.
  ensure_saved();
  svg_cairo_set_dash(context_, s);
  return slot_status();
}

SvgStatus SvgCairoRenderer::style_dash_offset(const SvgLength* offset) {
  RenderState& s = top();
  s.dash_offset = measure(offset);
  // Without dashes, the offset is only stored, ready for when a list is set later.
  if (s.dashes != nullptr) {
    ensure_saved();
    svg_cairo_set_dash(context_, s);
  }
  return slot_status();
}

SvgStatus SvgCairoRenderer::style_font_family(std::string_view family) {
  RenderState& s = top();
  // Names longer than kMaxFontFamilyBytes are cut, and an equal name keeps the shared string.
  family = family.substr(0, kMaxFontFamilyBytes);
  if (s.font_family == nullptr || *s.font_family != family) {
    s.font_family = std::make_shared<const std::string>(family);
  }
  // This flag makes select_font choose a face again before the next text.
  s.font_changed = true;
  return SvgStatus::Ok;
}

SvgStatus SvgCairoRenderer::style_font_size(double size) {
  RenderState& s = top();
  // A negative or non-finite size keeps the old size but still marks the font as changed.
  if (std::isfinite(size) && size >= 0.0) s.font_size = size;
  s.font_changed = true;
  return SvgStatus::Ok;
}

SvgStatus SvgCairoRenderer::style_font_style(int code) {
  top().font_style = code;
  top().font_changed = true;
  return SvgStatus::Ok;
}

SvgStatus SvgCairoRenderer::style_font_weight(int weight) {
  top().font_weight = weight;
  top().font_changed = true;
  return SvgStatus::Ok;
}

SvgStatus SvgCairoRenderer::style_text_anchor(int code) {
  // Codes outside 0 to 2 are ignored.
  if (code >= 0 && code <= 2) top().text_anchor = code;
  return SvgStatus::Ok;
}

SvgStatus SvgCairoRenderer::text_anchor_query(int* code) {
  if (code != nullptr) *code = top().text_anchor;
  return SvgStatus::Ok;
}
