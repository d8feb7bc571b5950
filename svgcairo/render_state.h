#pragma once
// The per-element drawing state of the SVG cairo engine: what cairo's own
// save/restore does not keep (paints, opacities, font, dashes, the viewport
// that percentages refer to). The engine keeps a stack of these that follows
// the element nesting of the traversal.

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "svg/svg_color.h"
#include "svg/svg_paint.h"

// How a state was opened, which says what closing it must undo.
enum class RenderStateKind {
  Root,     // the renderer's base state
  Group,    // group_begin
  Element,  // element_begin
  Tile,     // a pattern tile drawn into its own context
};

// Dash lists longer than this are cut: SVG gives no meaning to thousands of
// dashes, and cairo copies the list on every save.
inline constexpr size_t kMaxDashCount = 1024;

struct RenderState {
  RenderStateKind kind = RenderStateKind::Root;

  SvgColor current_color;  // black
  SvgPaint fill_paint;     // set to black by the engine for a root state
  SvgPaint stroke_paint;   // none
  double fill_opacity = 1.0;
  double stroke_opacity = 1.0;

  // The family list as the document wrote it. Immutable and shared between a
  // state and the states pushed above it, so a push copies a pointer only.
  std::shared_ptr<const std::string> font_family;
  double font_size = 1.0;
  int font_style = 0;
  int font_weight = 400;
  // The state's font must be selected on the context before text is drawn or
  // measured (set after a font slot, and in every new context).
  bool font_changed = true;

  // Shared and immutable for the same reason as the family; empty or null
  // means solid.
  std::shared_ptr<const std::vector<double>> dashes;
  double dash_offset = 0.0;

  // The element's own opacity: scales the alpha of its colours, gradient
  // stops and images.
  double opacity = 1.0;
  // Opacity of enclosing groups that could not get a surface of their own
  // (too many nested): applied to every paint instead.
  double inherited_alpha = 1.0;

  // Reference box of percentages.
  double viewport_width = 450.0;
  double viewport_height = 450.0;
  // Percentages refer to a 1 x 1 box (while an objectBoundingBox paint
  // server is set up).
  bool bbox_units = false;

  int text_anchor = 0;

  // Set when this element can draw nothing (a singular transformation, a
  // zero view box): it and everything inside it is skipped, so that cairo
  // never sees a matrix it refuses.
  bool disabled = false;

  // A cairo group pushed when the state was opened (group opacity), or
  // lazily for an element whose opacity applies to what it contains (use).
  bool group_pushed = false;
  double group_alpha = 1.0;
  // An element with opacity below 1 whose children, if any, are composited
  // together: the group is pushed when the first child opens.
  bool group_pending = false;

  // A view box mapping waiting for the element's own transformation (which
  // holds its x, y offset and acts first); the viewport (0, 0, width,
  // height) in that system clips the content.
  bool viewbox_pending = false;
  cairo_matrix_t viewbox_matrix{1, 0, 0, 1, 0, 0};
  double viewbox_clip_width = 0.0;
  double viewbox_clip_height = 0.0;

  // cairo_save was called for this state: it is made only when the state
  // first changes the context's graphics state, so elements that change
  // nothing cost no save and restore. Made inside the state's own group or
  // before it, which decides the order of undoing them.
  bool cairo_saved = false;
  bool saved_inside_group = false;

  // Tile: the context that was current before the tile's context replaced it.
  cairo_t* saved_context = nullptr;
};

// The alpha a paint of this state gets: its own opacity times the opacity
// of enclosing groups drawn without a surface.
inline double render_state_alpha(const RenderState& state) {
  return state.opacity * state.inherited_alpha;
}
