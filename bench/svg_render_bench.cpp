// The SVG renderer against the same cairo calls made directly: a generated
// drawing of 20,000 stroked cubic paths and 20,000 rects (about 3.6 MB of SVG)
// drawn into a 1280 x 1024 image.
//
//   svg_render_bench                 Google Benchmark run
//   svg_render_bench --write FILE    writes the generated SVG (for the peers'
//                                    comparison in bench/svg-vs-peers.sh and
//                                    bench/peers.sh)
//   svg_render_bench --direct PNG    draws it with the same cairo calls made
//                                    directly, 1280 x 1024, and writes it as
//                                    PNG (the floor in bench/peers.sh)
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/cairo_handles.h"
#include "app/renderer_data.h"
#include "svg/svg_document.h"
#include "svgcairo/svg_cairo_renderer.h"
#include "svgcairo/svg_render.h"

namespace {

constexpr int kShapes = 20000;  // of each kind
constexpr int kWidth = 1280, kHeight = 1024;

struct Shape {
  bool rect = false;
  double p[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // path: start and three points; rect: x y w h
  uint8_t r = 0, g = 0, b = 0;             // fill (rect) or stroke (path)
  double width = 1;                        // stroke width (paths)
};

struct Scene {
  std::vector<Shape> shapes;
  std::string svg;
};

Scene make_scene() {
  Scene scene;
  uint32_t seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
  };
  std::string& out = scene.svg;
  out =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1280\" height=\"1024\" "
      "viewBox=\"0 0 1280 1024\">\n";
  char line[256];
  for (int i = 0; i < 2 * kShapes; ++i) {
    Shape s;
    s.rect = i % 2 == 1;
    s.r = static_cast<uint8_t>(next(256));
    s.g = static_cast<uint8_t>(next(256));
    s.b = static_cast<uint8_t>(next(256));
    const double x = next(kWidth * 10) / 10.0, y = next(kHeight * 10) / 10.0;
    if (s.rect) {
      s.p[0] = x;
      s.p[1] = y;
      s.p[2] = 5 + next(600) / 10.0;
      s.p[3] = 5 + next(600) / 10.0;
      std::snprintf(line, sizeof line,
                    "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" "
                    "fill=\"#%02x%02x%02x\"/>\n",
                    s.p[0], s.p[1], s.p[2], s.p[3], s.r, s.g, s.b);
    } else {
      s.p[0] = x;
      s.p[1] = y;
      for (int k = 2; k < 8; k += 2) {
        s.p[k] = x + (next(1600) - 800) / 10.0;
        s.p[k + 1] = y + (next(1600) - 800) / 10.0;
      }
      s.width = 1 + next(40) / 10.0;
      std::snprintf(line, sizeof line,
                    "<path d=\"M%.1f %.1fC%.1f %.1f %.1f %.1f %.1f %.1f\" fill=\"none\" "
                    "stroke=\"#%02x%02x%02x\" stroke-width=\"%.1f\"/>\n",
                    s.p[0], s.p[1], s.p[2], s.p[3], s.p[4], s.p[5], s.p[6], s.p[7], s.r, s.g, s.b,
                    s.width);
    }
    out += line;
    scene.shapes.push_back(s);
  }
  out += "</svg>\n";
  return scene;
}

const Scene& scene() {
  static const Scene s = make_scene();
  return s;
}

// What plotmira-convert does, but into memory: parse the bytes and draw.
void BM_SvgParseAndRender(benchmark::State& state) {
  const Scene& s = scene();
  auto bytes = std::make_shared<const std::vector<uint8_t>>(s.svg.begin(), s.svg.end());
  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight));
  CairoContextPtr cr(cairo_create(surface.get()));
  RendererData data;
  data.path = "bench.svg";
  data.bytes = bytes;
  data.target = cr.get();
  data.width = kWidth;
  data.height = kHeight;
  for (auto _ : state) {
    RenderStatus status = render_svg_file(data.path, data);
    if (status != RenderStatus::Ok) state.SkipWithError("the generated file did not draw");
    benchmark::DoNotOptimize(status);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.svg.size()));
}

// The engine alone on a document parsed once.
void BM_SvgRenderParsed(benchmark::State& state) {
  const Scene& s = scene();
  std::unique_ptr<SvgDocument> document;
  SvgDocument::create(&document);
  SvgDocument::parse_buffer(*document, s.svg.data(), s.svg.size());
  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight));
  CairoContextPtr cr(cairo_create(surface.get()));
  for (auto _ : state) {
    SvgCairoRenderer engine(document.get());
    engine.set_viewport_size(kWidth, kHeight);
    engine.begin(cr.get());
    SvgStatus status = SvgDocument::render(*document, engine);
    benchmark::DoNotOptimize(status);
  }
}

// The scene as direct cairo calls.
void draw_direct(cairo_t* c, const Scene& s) {
  for (const Shape& shape : s.shapes) {
    cairo_set_source_rgb(c, shape.r / 255.0, shape.g / 255.0, shape.b / 255.0);
    if (shape.rect) {
      cairo_rectangle(c, shape.p[0], shape.p[1], shape.p[2], shape.p[3]);
      cairo_fill(c);
    } else {
      cairo_set_line_width(c, shape.width);
      cairo_move_to(c, shape.p[0], shape.p[1]);
      cairo_curve_to(c, shape.p[2], shape.p[3], shape.p[4], shape.p[5], shape.p[6], shape.p[7]);
      cairo_stroke(c);
    }
  }
}

// The floor: the same drawing as direct cairo calls.
void BM_SvgDirectCairo(benchmark::State& state) {
  const Scene& s = scene();
  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight));
  CairoContextPtr cr(cairo_create(surface.get()));
  for (auto _ : state) {
    draw_direct(cr.get(), s);
    benchmark::ClobberMemory();
  }
}

// The floor as a whole program: the picture drawn directly and written as
// plotmira-convert writes it.
int write_direct_png(const char* path) {
  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight));
  CairoContextPtr cr(cairo_create(surface.get()));
  draw_direct(cr.get(), scene());
  cairo_surface_flush(surface.get());
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_write_to_png(surface.get(), path) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "svg_render_bench: cannot write %s\n", path);
    return 1;
  }
  return 0;
}

BENCHMARK(BM_SvgParseAndRender)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SvgRenderParsed)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SvgDirectCairo)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
    std::ofstream out(argv[2], std::ios::binary);
    out << scene().svg;
    return out ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "--direct") == 0) return write_direct_png(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
