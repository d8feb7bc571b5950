#pragma once
// The SVG render engine on cairo: turns the calls of the document model's
// traversal into cairo drawing on one context. Every per-render value lives
// in the renderer (no statics), so several renderers may draw one parsed
// document at the same time, each on its own context.

#include <cairo.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "svg/render_engine.h"
#include "svg/svg_length.h"
#include "svgcairo/render_state.h"

struct SvgDocument;
struct SvgElement;
struct SvgGradient;

// Nested groups drawn through a surface of their own at the same time; deeper
// translucent groups multiply their opacity into their content's paints.
inline constexpr int kMaxLiveGroups = 16;
// Nested pattern tiles (a pattern whose content is painted with a pattern).
inline constexpr int kMaxTileDepth = 8;
// cairo's largest image surface side.
inline constexpr double kMaxSurfaceSide = 32767.0;
// Pattern tiles above this many pixels are drawn at a coarser resolution.
inline constexpr double kMaxTilePixels = 16.0 * 1024 * 1024;
// Font family lists longer than this are cut: no family name is this long.
inline constexpr size_t kMaxFontFamilyBytes = 1024;

// What every slot returns once the render is cancelled, so that the
// traversal stops at the next element it opens.
inline constexpr SvgStatus kSvgCairoCancelled = SvgStatus::Cancelled;

// A matrix cairo accepts without entering an error state: finite and
// invertible with some margin.
bool svg_cairo_matrix_usable(const cairo_matrix_t& m);

// Sets the state's dash list (or solid lines) on the context.
void svg_cairo_set_dash(cairo_t* context, const RenderState& state);

class SvgCairoRenderer final : public RenderEngine {
 public:
  // `document` may be null for drawing through the slots alone (tests); it
  // must outlive the renderer. `cancel`, when given, stops the drawing: once
  // it is set every slot fails.
  explicit SvgCairoRenderer(const SvgDocument* document, const std::atomic<bool>* cancel = nullptr);
  ~SvgCairoRenderer() override;
  SvgCairoRenderer(const SvgCairoRenderer&) = delete;
  SvgCairoRenderer& operator=(const SvgCairoRenderer&) = delete;

  // The viewport a root state starts with (450 x 450 until set).
  void set_viewport_size(double width, double height);
  // Makes `context` the drawing target; the state stack starts again from a
  // root state. The context is not owned.
  void begin(cairo_t* context);
  // Closes every state still open (an interrupted render), so the context is
  // back as begin found it.
  void finish();
  // The first cairo error met on any context the engine drew on (the target,
  // pattern tiles), or CAIRO_STATUS_SUCCESS.
  cairo_status_t cairo_error() const { return first_error_; }
  bool cancelled() const;

  const RenderState& state() const { return states_.back(); }
  size_t depth() const { return states_.size(); }
  cairo_t* context() const { return context_; }
  SvgLengthContext length_context() const;
  double measure(const SvgLength* length) const;

  // RenderEngine
  SvgStatus group_begin(double opacity) override;
  SvgStatus element_begin() override;
  SvgStatus element_end() override;
  SvgStatus group_end(double opacity) override;
  SvgStatus path_move_to(double x, double y) override;
  SvgStatus path_line_to(double x, double y) override;
  SvgStatus path_curve_to(double x1, double y1, double x2, double y2, double x3,
                          double y3) override;
  SvgStatus path_quad_to(double x1, double y1, double x, double y) override;
  SvgStatus path_arc_to(double rx, double ry, double rotation, int large_arc, int sweep, double x,
                        double y) override;
  SvgStatus path_close() override;
  SvgStatus style_color(const SvgColor* color) override;
  SvgStatus style_fill_opacity(double opacity) override;
  SvgStatus style_fill_paint(const SvgPaint* paint) override;
  SvgStatus style_fill_rule(int code) override;
  SvgStatus style_font_family(std::string_view family) override;
  SvgStatus style_font_size(double size) override;
  SvgStatus style_font_style(int code) override;
  SvgStatus style_font_weight(int weight) override;
  SvgStatus style_opacity(double opacity) override;
  SvgStatus style_dash_array(const double* dashes, int count) override;
  SvgStatus style_dash_offset(const SvgLength* offset) override;
  SvgStatus style_line_cap(int code) override;
  SvgStatus style_line_join(int code) override;
  SvgStatus style_miter_limit(double limit) override;
  SvgStatus style_stroke_opacity(double opacity) override;
  SvgStatus style_stroke_paint(const SvgPaint* paint) override;
  SvgStatus style_stroke_width(const SvgLength* width) override;
  SvgStatus style_text_anchor(int code) override;
  SvgStatus transform_concat(double a, double b, double c, double d, double e, double f) override;
  SvgStatus viewbox_apply(const SvgViewBox* view_box, const SvgLength* width,
                          const SvgLength* height) override;
  SvgStatus viewport_size(const SvgLength* width, const SvgLength* height) override;
  SvgStatus draw_line(const SvgLength* x1, const SvgLength* y1, const SvgLength* x2,
                      const SvgLength* y2) override;
  SvgStatus draw_path() override;
  SvgStatus draw_ellipse(const SvgLength* cx, const SvgLength* cy, const SvgLength* rx,
                         const SvgLength* ry) override;
  SvgStatus draw_rect(const SvgLength* x, const SvgLength* y, const SvgLength* width,
                      const SvgLength* height, const SvgLength* rx, const SvgLength* ry) override;
  SvgStatus draw_text(std::string_view text, double x, double y) override;
  SvgStatus draw_image(const uint32_t* pixels, unsigned pixel_width, unsigned pixel_height,
                       const SvgLength* x, const SvgLength* y, const SvgLength* width,
                       const SvgLength* height) override;
  SvgStatus text_measure(std::string_view text, double* advance_x, double* advance_y) override;
  SvgStatus position_resolve(const SvgLength* x, const SvgLength* y, double* out_x,
                             double* out_y) override;
  SvgStatus text_anchor_query(int* code) override;

  // The family cairo is given for a family list (first family fontconfig
  // knows, else the list's generic family, else sans-serif); cached.
  const std::string& resolve_font_family(const std::string& list);

 private:
  RenderState& top() { return states_.back(); }
  SvgStatus push_state(RenderStateKind kind);
  void pop_state();
  void open_pending_group();
  void apply_pending_viewbox();
  // Saves the context's graphics state for the top state before it is changed.
  void ensure_saved() {
    RenderState& s = states_.back();
    if (s.cairo_saved || s.kind == RenderStateKind::Root || s.kind == RenderStateKind::Tile) return;
    cairo_save(context_);
    s.cairo_saved = true;
    s.saved_inside_group = s.group_pushed;
  }
  // The status a slot reports after its cairo calls: cairo errors are kept
  // (first one wins) and reported at the end of the render, not to the
  // traversal; running out of memory stops it.
  SvgStatus slot_status();
  bool skip() const { return state().disabled || path_invalid_; }
  void add_point_check(double x, double y);
  // Path building that keeps the path's box in user space (cairo's own
  // extents are those of the device box, too large under a rotation or
  // skew).
  void reset_path();
  void line_to(double x, double y);
  void curve_to(double x1, double y1, double x2, double y2, double x3, double y3);

  // Painting (paint servers). A text run is painted like a path: its box
  // stands for the path's extents when a paint server needs them.
  enum class PaintUse { Fill, Stroke };
  struct TextRun {
    std::string text;
    double x = 0.0, y = 0.0;
    double box[4] = {0, 0, 0, 0};  // x1, y1, x2, y2 in user space
  };
  // Fills and strokes the current path (or the text run) with the state's
  // paints; a translucent element with both is composited as one.
  void fill_and_stroke(const TextRun* text);
  bool dashes_draw_nothing(const RenderState& s) const;
  void square_caps_of_points();
  void paint_with(const SvgPaint& paint, PaintUse use, double alpha, const TextRun* text);
  // Sets the source; false when the paint draws nothing.
  bool apply_paint(const SvgPaint& paint, double alpha, const TextRun* text);
  bool apply_gradient(const SvgGradient& gradient, double alpha, const TextRun* text);
  bool apply_pattern(const SvgElement& pattern, const TextRun* text);
  // The object's bounding box in user space (x1, y1, x2, y2).
  void object_box(const TextRun* text, double out[4]) const;

  // Text.
  void select_font();
  // The font's size and shape on the target are ones cairo's font back end
  // accepts for these glyphs.
  bool text_drawable() const;

  const SvgDocument* document_;
  const std::atomic<bool>* cancel_;
  cairo_t* context_ = nullptr;
  std::vector<RenderState> states_;
  double viewport_width_ = 450.0;
  double viewport_height_ = 450.0;
  cairo_status_t first_error_ = CAIRO_STATUS_SUCCESS;
  int live_groups_ = 0;
  int tile_depth_ = 0;
  // A path command met a coordinate that is not finite: the path is dropped
  // at its draw_path.
  bool path_invalid_ = false;
  struct PathBounds {
    double x1 = 1e308, y1 = 1e308, x2 = -1e308, y2 = -1e308;
    void add(double x, double y) {
      x1 = x < x1 ? x : x1;
      y1 = y < y1 ? y : y1;
      x2 = x > x2 ? x : x2;
      y2 = y > y2 ? y : y2;
    }
  } bounds_;
  std::unordered_set<const SvgElement*> active_patterns_;
  std::unordered_map<std::string, std::string> font_families_;
  std::shared_ptr<const std::string> default_family_;
};
