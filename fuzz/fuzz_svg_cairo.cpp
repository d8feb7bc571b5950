// Parses arbitrary bytes as SVG and draws them through the cairo engine into
// a small image surface, fitted as the renderer entry fits them. Checks that
// the engine's state stack comes back to its root and that the target
// context never enters an error state: inputs cairo would refuse (singular
// matrices, zero view boxes, degenerate gradients, huge tiles) must draw
// nothing instead.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "app/cairo_handles.h"
#include "svg/svg_document.h"
#include "svgcairo/svg_cairo_renderer.h"
#include "svgcairo/svg_render.h"

// fontconfig keeps the patterns of the families looked up until the process
// ends; they are not leaks of the engine.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<SvgDocument> document;
  if (SvgDocument::create(&document) != SvgStatus::Ok) return 0;
  // Small limits keep each run quick; the logic is the same at any limit.
  document->element_limit = 20000;
  document->copy_byte_limit = 1u << 20;
  // Image references lead nowhere: the input must not read the fuzzer's files.
  document->base_directory = "/nonexistent/plotmira-fuzz";
  SvgDocument::parse_buffer(*document, data, size);
  if (document->root == nullptr) return 0;

  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 48));
  CairoContextPtr cr(cairo_create(surface.get()));
  double width = 0, height = 0;
  svg_measure_document(*document, width, height);
  SvgCairoRenderer engine(document.get());
  engine.set_viewport_size(width, height);
  if (width > 0 && height > 0) {
    cairo_matrix_t fit;
    cairo_matrix_init_scale(&fit, 64 / width, 48 / height);
    if (svg_cairo_matrix_usable(fit)) cairo_set_matrix(cr.get(), &fit);
  }
  engine.begin(cr.get());
  SvgDocument::render(*document, engine);
  if (engine.depth() != 1) std::abort();
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) std::abort();
  if (engine.cairo_error() != CAIRO_STATUS_SUCCESS &&
      engine.cairo_error() != CAIRO_STATUS_NO_MEMORY) {
    std::abort();
  }
  return 0;
}
