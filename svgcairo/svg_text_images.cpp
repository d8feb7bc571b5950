// The cairo engine's fonts, text and raster images.

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/cairo_handles.h"
#include "svgcairo/svg_cairo_renderer.h"

namespace {

// Font sizes outside this range draw no text: cairo refuses a font matrix
// it cannot invert and overflows on enormous ones.
constexpr double kMaxFontSize = 1e6;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' ||
                        s.front() == '\r' || s.front() == '"' || s.front() == '\'')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' ||
                        s.back() == '\r' || s.back() == '"' || s.back() == '\'')) {
    s.remove_suffix(1);
  }
  return s;
}

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// CSS generic families, which fontconfig maps to installed fonts itself.
bool is_generic_family(std::string_view name) {
  static constexpr std::string_view kGeneric[] = {"serif",   "sans-serif", "monospace",
                                                  "cursive", "fantasy",    "system-ui"};
  for (std::string_view g : kGeneric) {
    if (ascii_iequal(name, g)) return true;
  }
  return false;
}

struct FcPatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FcObjectSetDeleter {
  void operator()(FcObjectSet* o) const { FcObjectSetDestroy(o); }
};
struct FcFontSetDeleter {
  void operator()(FcFontSet* f) const { FcFontSetDestroy(f); }
};

// True when an installed font has this family name (fontconfig compares
// family names ignoring case and spaces).
bool fontconfig_knows(const std::string& family) {
  std::unique_ptr<FcPattern, FcPatternDeleter> pattern(FcPatternCreate());
  std::unique_ptr<FcObjectSet, FcObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  if (pattern == nullptr || objects == nullptr) return false;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  std::unique_ptr<FcFontSet, FcFontSetDeleter> fonts(
      FcFontList(nullptr, pattern.get(), objects.get()));
  return fonts != nullptr && fonts->nfont > 0;
}

}  // namespace

const std::string& SvgCairoRenderer::resolve_font_family(const std::string& list) {
  if (auto found = font_families_.find(list); found != font_families_.end()) return found->second;
  // Distinct lists are few in real files; a hostile one cannot grow the
  // cache without bound.
  if (font_families_.size() >= 256) font_families_.clear();
  std::string chosen = "sans-serif";
  std::string_view rest = list;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view name = trim(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    if (name.empty()) continue;
    if (is_generic_family(name)) {
      chosen = std::string(name);
      break;
    }
    std::string candidate(name);
    if (fontconfig_knows(candidate)) {
      chosen = std::move(candidate);
      break;
    }
  }
  return font_families_.emplace(list, std::move(chosen)).first->second;
}

void SvgCairoRenderer::select_font() {
  RenderState& s = top();
  if (!s.font_changed) return;
  const std::string& family =
      resolve_font_family(s.font_family != nullptr ? *s.font_family : std::string("sans-serif"));
  const cairo_font_slant_t slant = s.font_style == 1   ? CAIRO_FONT_SLANT_ITALIC
                                   : s.font_style == 2 ? CAIRO_FONT_SLANT_OBLIQUE
                                                       : CAIRO_FONT_SLANT_NORMAL;
  const cairo_font_weight_t weight =
      s.font_weight > 699 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL;
  ensure_saved();
  cairo_select_font_face(context_, family.c_str(), slant, weight);
  if (s.font_size > 0.0 && s.font_size <= kMaxFontSize) cairo_set_font_size(context_, s.font_size);
  s.font_changed = false;
}

namespace {

bool font_size_drawable(double size) { return size > 0.0 && size <= kMaxFontSize; }

// Glyphs larger than this on the target (in device units), or squeezed in
// one direction beyond this ratio, are not drawn: the font back end refuses
// such sizes, and cairo's context would then stop drawing altogether.
constexpr double kMaxDeviceFontSize = 1e4;
constexpr double kMaxFontSqueeze = 1e3;

}  // namespace

bool SvgCairoRenderer::text_drawable() const {
  const double size = state().font_size;
  if (!font_size_drawable(size)) return false;
  cairo_matrix_t m;
  cairo_get_matrix(context_, &m);
  // The singular values of the font's matrix on the target.
  const double a = m.xx * size, b = m.yx * size, c = m.xy * size, d = m.yy * size;
  const double e = (a + d) / 2, f = (a - d) / 2, g = (b + c) / 2, h = (b - c) / 2;
  const double q = std::hypot(e, h), r = std::hypot(f, g);
  const double largest = q + r, smallest = std::fabs(q - r);
  return std::isfinite(largest) && largest <= kMaxDeviceFontSize &&
         smallest * kMaxFontSqueeze >= largest;
}

SvgStatus SvgCairoRenderer::text_measure(std::string_view text, double* advance_x,
                                         double* advance_y) {
  if (cancelled()) return kSvgCairoCancelled;
  double ax = 0.0, ay = 0.0;
  if (!text.empty() && text_drawable()) {
    select_font();
    const std::string copy(text);
    cairo_text_extents_t extents;
    cairo_text_extents(context_, copy.c_str(), &extents);
    if (std::isfinite(extents.x_advance) && std::isfinite(extents.y_advance)) {
      ax = extents.x_advance;
      ay = extents.y_advance;
    }
  }
  if (advance_x != nullptr) *advance_x = ax;
  if (advance_y != nullptr) *advance_y = ay;
  return slot_status();
}

SvgStatus SvgCairoRenderer::draw_text(std::string_view text, double x, double y) {
  if (cancelled()) return kSvgCairoCancelled;
  apply_pending_viewbox();
  if (text.empty() || top().disabled || !text_drawable() || !std::isfinite(x) ||
      !std::isfinite(y)) {
    return SvgStatus::Ok;
  }
  select_font();
  TextRun run;
  run.text = std::string(text);
  run.x = x;
  run.y = y;
  cairo_text_extents_t extents;
  cairo_text_extents(context_, run.text.c_str(), &extents);
  run.box[0] = x + extents.x_bearing;
  run.box[1] = y + extents.y_bearing;
  run.box[2] = run.box[0] + extents.width;
  run.box[3] = run.box[1] + extents.height;
  cairo_new_path(context_);
  fill_and_stroke(&run);
  cairo_new_path(context_);
  return slot_status();
}

SvgStatus SvgCairoRenderer::draw_image(const uint32_t* pixels, unsigned pixel_width,
                                       unsigned pixel_height, const SvgLength* x,
                                       const SvgLength* y, const SvgLength* width,
                                       const SvgLength* height) {
  if (cancelled()) return kSvgCairoCancelled;
  apply_pending_viewbox();
  const RenderState& s = top();
  const double alpha = render_state_alpha(s);
  if (pixels == nullptr || s.disabled || alpha <= 0.0 || pixel_width == 0 || pixel_height == 0 ||
      pixel_width > kMaxSurfaceSide || pixel_height > kMaxSurfaceSide) {
    return SvgStatus::Ok;
  }
  const double px = measure(x), py = measure(y), w = measure(width), h = measure(height);
  if (!(w > 0.0 && h > 0.0)) return SvgStatus::Ok;
  cairo_matrix_t m;
  cairo_get_matrix(context_, &m);
  cairo_matrix_translate(&m, px, py);
  cairo_matrix_scale(&m, w / pixel_width, h / pixel_height);
  if (!svg_cairo_matrix_usable(m)) return SvgStatus::Ok;

  // cairo only reads the pixels of a source surface.
  CairoSurfacePtr surface(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels)), CAIRO_FORMAT_ARGB32,
      static_cast<int>(pixel_width), static_cast<int>(pixel_height),
      static_cast<int>(pixel_width) * 4));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return SvgStatus::Ok;
  cairo_save(context_);
  cairo_set_matrix(context_, &m);
  cairo_new_path(context_);
  cairo_rectangle(context_, 0, 0, pixel_width, pixel_height);
  cairo_clip(context_);
  cairo_set_source_surface(context_, surface.get(), 0.0, 0.0);
  // Edge pixels are repeated outwards, so a scaled image keeps sharp edges
  // inside its clip instead of fading to transparent.
  cairo_pattern_set_extend(cairo_get_source(context_), CAIRO_EXTEND_PAD);
  if (alpha < 1.0) {
    cairo_paint_with_alpha(context_, alpha);
  } else {
    cairo_paint(context_);
  }
  cairo_restore(context_);
  // The surface may be referenced by a vector target beyond this call; make
  // it hold its own copy of the pixels then.
  cairo_surface_finish(surface.get());
  return slot_status();
}
