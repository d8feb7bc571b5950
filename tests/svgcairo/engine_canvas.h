#pragma once
// An ARGB32 image with a cairo engine drawing on it, for driving the
// engine's slots directly and reading back what reached the pixels.

#include <cairo.h>

#include <cstdint>
#include <cstring>

#include "app/cairo_handles.h"
#include "svg/svg_length.h"
#include "svg/svg_paint.h"
#include "svgcairo/svg_cairo_renderer.h"

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;  // un-premultiplied
};

// The un-premultiplied pixel at (x, y) of an ARGB32 image surface.
inline Rgba pixel_at(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const unsigned char* row =
      cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  uint32_t v;
  std::memcpy(&v, row + 4 * x, 4);
  Rgba p;
  p.a = static_cast<int>(v >> 24);
  if (p.a == 0) return p;
  p.r = static_cast<int>(((v >> 16) & 0xFF) * 255 / p.a);
  p.g = static_cast<int>(((v >> 8) & 0xFF) * 255 / p.a);
  p.b = static_cast<int>((v & 0xFF) * 255 / p.a);
  return p;
}

class EngineCanvas {
 public:
  EngineCanvas(int width, int height, const SvgDocument* document = nullptr)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
        cr(cairo_create(surface.get())),
        engine(document) {
    engine.set_viewport_size(width, height);
    engine.begin(cr.get());
  }

  Rgba at(int x, int y) { return pixel_at(surface.get(), x, y); }

  // Fill colour (stroke none) for the current state.
  void fill(uint32_t rgb) {
    SvgPaint paint;
    paint.type = SvgPaintType::Color;
    paint.color.rgb = rgb;
    engine.style_fill_paint(&paint);
    SvgPaint none;
    engine.style_stroke_paint(&none);
  }
  void stroke(uint32_t rgb, double width) {
    SvgPaint paint;
    paint.type = SvgPaintType::Color;
    paint.color.rgb = rgb;
    engine.style_stroke_paint(&paint);
    const SvgLength w = px(width);
    engine.style_stroke_width(&w);
  }
  SvgStatus rect(double x, double y, double w, double h, double rx = 0, double ry = 0) {
    const SvgLength lx = px(x), ly = px(y), lw = px(w), lh = px(h), lrx = px(rx), lry = px(ry);
    return engine.draw_rect(&lx, &ly, &lw, &lh, &lrx, &lry);
  }
  static SvgLength px(double v) {
    return SvgLength(v, SvgLengthUnit::Px, SvgLengthDirection::Other);
  }
  cairo_status_t status() const { return cairo_status(cr.get()); }

  CairoSurfacePtr surface;
  CairoContextPtr cr;
  SvgCairoRenderer engine;
};
