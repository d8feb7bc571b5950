/*
 * Holds an ARGB32 image surface and a cairo context on it, so a test can pass SVG text or raw
 * bytes to render_svg_file and then read the pixels back. draw turns the text into bytes for
 * draw_bytes, which fills a RendererData aimed at the context; at and pixels are read after
 * drawing.
 */
#pragma once
// Draws a whole SVG document, given as text, through render_svg_file into
// an ARGB32 image, and reads back un-premultiplied pixels.

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "app/cairo_handles.h"
#include "app/renderer_data.h"
#include "engine_canvas.h"
#include "svgcairo/svg_render.h"

class DocumentCanvas {
 public:
  // surface_ is declared before cr_, so it exists when cairo_create receives it; the order of the
  // two fields must stay.
  DocumentCanvas(int width, int height)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
        cr_(cairo_create(surface_.get())) {}

  RenderStatus draw(const std::string& svg) {
    return draw_bytes(std::vector<uint8_t>(svg.begin(), svg.end()));
  }
  RenderStatus draw_bytes(std::vector<uint8_t> bytes) {
    RendererData data;
    data.path = "test.svg";
    data.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    data.target = cr_.get();
    // The document is laid out at the surface's own size.
    data.width = cairo_image_surface_get_width(surface_.get());
    data.height = cairo_image_surface_get_height(surface_.get());
    return render_svg_file(data.path, data);
  }

  Rgba at(int x, int y) { return pixel_at(surface_.get(), x, y); }
  // All pixels, premultiplied, for comparing two drawings.
  std::vector<uint32_t> pixels() {
    cairo_surface_flush(surface_.get());
    const int w = cairo_image_surface_get_width(surface_.get());
    const int h = cairo_image_surface_get_height(surface_.get());
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      // Copied row by row since cairo's stride may exceed 4 x width.
      std::memcpy(&out[static_cast<size_t>(y) * w],
                  cairo_image_surface_get_data(surface_.get()) +
                      y * cairo_image_surface_get_stride(surface_.get()),
                  static_cast<size_t>(w) * 4);
    }
    return out;
  }
  cairo_status_t status() const { return cairo_status(cr_.get()); }
  cairo_t* context() const { return cr_.get(); }

 private:
  CairoSurfacePtr surface_;
  CairoContextPtr cr_;
};
