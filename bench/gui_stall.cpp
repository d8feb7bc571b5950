// How long the viewer's main loop goes without running while the user zooms,
// resizes and switches files on a large WMF (300,000 records), and how long
// after a zoom step the sharp picture lands. The GUI side does what the view
// does: works out the geometry, requests the render of what is in sight (the
// render loop cancels the one in progress), and on the handed-over picture
// wraps it in the bytes of a texture; loading runs on a thread of its own, as
// in the view. A 1 ms timeout source on the main loop records the longest gap
// between its runs ("max_stall_ms"; one frame is 16.7 ms). "sharp_ms" is the
// time from the last zoom step to its picture; "full_render_ms" the time of
// one whole render at that size, which is what a zoom used to cost the GUI
// thread when the render ran there. On a loaded machine the wall-clock
// figures also hold the time the scheduler kept the main thread waiting.

#include <benchmark/benchmark.h>
#include <glibmm.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gui/background_tasks.h"
#include "gui/drawing_load.h"
#include "gui/render_loop.h"
#include "gui/view_geometry.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The longest the GUI thread spent in one piece of the view's own work
// (a step, a load's result, a landed picture), in wall and processor time:
// on a loaded machine the stall holds the time the scheduler kept the main
// thread waiting, which the processor time leaves out.
double longest_handler_ms = 0, longest_handler_cpu_ms = 0;
double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}
struct HandlerTimer {
  Clock::time_point start = Clock::now();
  double cpu_start = thread_cpu_ms();
  ~HandlerTimer() {
    longest_handler_ms = std::max(longest_handler_ms, ms(Clock::now() - start));
    longest_handler_cpu_ms = std::max(longest_handler_cpu_ms, thread_cpu_ms() - cpu_start);
  }
};

class WmfWriter {
 public:
  void u16(unsigned v) {
    bytes_.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  }
  void u32(std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void record(unsigned function, const std::vector<unsigned>& params) {
    u32(static_cast<std::uint32_t>(3 + params.size()));
    u16(function);
    for (unsigned p : params) u16(p);
    largest_ = std::max<std::size_t>(largest_, 3 + params.size());
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  std::size_t largest() const { return largest_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t largest_ = 0;
};

// A 10000 x 10000 unit drawing of `count` filled, outlined stars.
std::string write_heavy_wmf(int count) {
  WmfWriter records;
  records.record(0x020C, {10000, 10000});  // SETWINDOWEXT
  // Each object is selected after it is made and each brush deleted after
  // use, so that players with or without an object table draw the same.
  records.record(0x02FA, {0, 8, 0, 0x2020, 0x80});  // CREATEPENINDIRECT: object 0
  records.record(0x012D, {0});                      // SELECTOBJECT
  for (int i = 0; i < count; ++i) {
    unsigned red = (i * 37) % 256, green = (i * 91) % 256, blue = (i * 53) % 256;
    records.record(0x02FC, {0, red | (green << 8), blue, 0});  // CREATEBRUSHINDIRECT: object 1
    records.record(0x012D, {1});
    long long n = i;
    double cx = 500 + (n * 7919) % 9000, cy = 500 + (n * 104729) % 9000;
    double radius = 150 + (i % 7) * 60;
    std::vector<unsigned> params{24};
    for (int k = 0; k < 24; ++k) {
      double angle = k * 3.14159265358979 / 12;
      double r = k % 2 ? radius * 0.45 : radius;
      params.push_back(static_cast<unsigned>(std::lround(cx + r * std::cos(angle))) & 0xFFFF);
      params.push_back(static_cast<unsigned>(std::lround(cy + r * std::sin(angle))) & 0xFFFF);
    }
    records.record(0x0324, params);  // POLYGON
    records.record(0x01F0, {1});     // DELETEOBJECT
  }
  records.record(0x0000, {});  // EOF

  WmfWriter file;
  unsigned words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 10000, 10000, 1440, 0, 0};
  unsigned checksum = 0;
  for (unsigned w : words) {
    file.u16(w);
    checksum ^= w;
  }
  file.u16(checksum);
  file.u16(1);  // header: type, size in words, version
  file.u16(9);
  file.u16(0x0300);
  file.u32(static_cast<std::uint32_t>(9 + records.bytes().size() / 2));
  file.u16(2);  // objects
  file.u32(static_cast<std::uint32_t>(records.largest()));
  file.u16(0);
  file.bytes().insert(file.bytes().end(), records.bytes().begin(), records.bytes().end());

  std::string path = "/tmp/plotmira_gui_stall_" + std::to_string(count) + ".wmf";
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.bytes().data()),
            static_cast<std::streamsize>(file.bytes().size()));
  return path;
}

// The view's part, without a window: geometry, requests, pictures.
struct ViewSide {
  Glib::RefPtr<Glib::MainLoop> loop;
  Glib::Dispatcher dispatcher;
  RenderLoop renderer{[this] { dispatcher.emit(); }};
  BackgroundTasks tasks;
  ViewGeometry geometry;
  std::shared_ptr<const LoadedDrawing> drawing;
  Glib::RefPtr<Glib::Bytes> shown;  // the picture the view would show
  std::uint64_t serial = 0, landed = 0;
  Clock::time_point landed_at;
  int loads = 0;                // loads not yet shown
  bool events_pending = false;  // user events still to come

  void quit_when_done() {
    if (!events_pending && loads == 0 && landed == serial) loop->quit();
  }

  ViewSide() {
    dispatcher.connect([this] {
      HandlerTimer timer;
      RenderedPicture picture;
      if (!renderer.take_picture(picture)) return;
      cairo_surface_t* surface = picture.surface.release();
      gsize size = static_cast<gsize>(cairo_image_surface_get_stride(surface)) *
                   static_cast<gsize>(cairo_image_surface_get_height(surface));
      shown = Glib::wrap(g_bytes_new_with_free_func(
          cairo_image_surface_get_data(surface), size,
          [](gpointer s) { cairo_surface_destroy(static_cast<cairo_surface_t*>(s)); }, surface));
      landed = picture.job.serial;
      landed_at = Clock::now();
      quit_when_done();
    });
  }
  void request() { renderer.request(RenderJob{drawing, view_render_rect(geometry, 1), ++serial}); }
  void load(const std::string& path) {
    ++loads;
    tasks.run([this, path]() -> BackgroundTasks::Result {
      auto loaded = std::make_shared<const LoadedDrawing>(load_drawing(path));
      return [this, loaded] {
        HandlerTimer timer;
        drawing = loaded;
        view_set_document(geometry, loaded->width, loaded->height);
        --loads;
        request();
      };
    });
  }
};

// Runs the main loop until the latest request's picture lands, recording
// the longest gap between runs of a 1 ms timeout.
double run_until_landed(ViewSide& view, const std::function<void(int)>& step, int steps) {
  Clock::time_point last = Clock::now();
  Clock::duration longest{};
  auto tick = Glib::signal_timeout().connect(
      [&] {
        Clock::time_point now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
        return true;
      },
      1);
  int done = 0;
  view.events_pending = steps > 0;
  auto events = Glib::signal_timeout().connect(
      [&] {
        HandlerTimer timer;
        step(done++);
        view.events_pending = done < steps;
        if (!view.events_pending) view.quit_when_done();
        return view.events_pending;
      },
      16);  // one user event per frame
  if (steps > 0 || view.loads > 0 || view.landed != view.serial) view.loop->run();
  tick.disconnect();
  events.disconnect();
  return ms(std::max(longest, Clock::now() - last));
}

void BM_ViewerMainLoop(benchmark::State& state) {
  Glib::init();
  std::string path = write_heavy_wmf(static_cast<int>(state.range(0)));
  ViewSide view;
  view.loop = Glib::MainLoop::create();
  view_set_size(view.geometry, 1280, 960);
  view.load(path);
  run_until_landed(
      view, [](int) {}, 0);

  double zoom_stall = 0, resize_stall = 0, switch_stall = 0, sharp = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    // Zoom in five steps about the centre, a frame apart.
    Clock::time_point last_step;
    zoom_stall = std::max(zoom_stall, run_until_landed(
                                          view,
                                          [&](int) {
                                            view_zoom_step(view.geometry, true, 640, 480);
                                            view.request();
                                            last_step = Clock::now();
                                          },
                                          5));
    sharp = std::max(sharp, ms(view.landed_at - last_step));
    view_best_fit(view.geometry);
    // Drag the window's corner: a new size every frame.
    resize_stall =
        std::max(resize_stall, run_until_landed(
                                   view,
                                   [&](int i) {
                                     view_set_size(view.geometry, 800 + 40 * i, 600 + 30 * i);
                                     view.request();
                                   },
                                   10));
    // Switch files: the same file loaded again, three times a frame apart.
    switch_stall = std::max(switch_stall, run_until_landed(
                                              view, [&](int) { view.load(path); }, 3));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  // One whole render at the fitted size, for comparison.
  Clock::time_point begin = Clock::now();
  view.request();
  run_until_landed(
      view, [](int) {}, 0);
  double full = ms(Clock::now() - begin);

  view.renderer.stop();
  view.shown.reset();
  std::remove(path.c_str());
  state.counters["max_stall_zoom_ms"] = zoom_stall;
  state.counters["max_stall_resize_ms"] = resize_stall;
  state.counters["max_stall_switch_ms"] = switch_stall;
  state.counters["sharp_ms"] = sharp;
  state.counters["full_render_ms"] = full;
  state.counters["gui_work_ms"] = longest_handler_ms;
  state.counters["gui_work_cpu_ms"] = longest_handler_cpu_ms;
}

}  // namespace

// 75,000 stars of four records each: 300,000 records.
BENCHMARK(BM_ViewerMainLoop)
    ->Arg(75000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
