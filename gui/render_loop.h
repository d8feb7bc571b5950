#pragma once
// The view's render thread and the requests it serves, free of any toolkit so
// that it can be driven without a display.
//
// The GUI thread asks for a picture with request(): a drawing and the part of
// it the view shows (RenderRect). The thread renders it into a surface of
// just that size and hands it over through the notify function (called on
// the render thread; it must only pass the news on to the main loop); the GUI
// then takes it with take_picture(). The latest request wins: one still
// waiting is replaced, and a render in progress is cancelled (the renderers
// poll the record's cancel flag), so that a new size, zoom or file never
// waits behind an old one.

#include <cairo.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/cairo_handles.h"
#include "app/render_status.h"
#include "app/renderer_data.h"
#include "app/thread_budget.h"
#include "gui/drawing_load.h"
#include "gui/view_geometry.h"

struct RenderJob {
  std::shared_ptr<const LoadedDrawing> drawing;
  RenderRect rect;
  std::uint64_t serial = 0;  // the requester's own count, handed back with the picture
};

struct RenderedPicture {
  RenderJob job;
  RenderStatus status = RenderStatus::Ok;
  CairoSurfacePtr surface;  // ARGB32 (premultiplied), rect.surface_width x surface_height
};

class RenderLoop {
 public:
  // Draws data's document into data.target, fitted to data.width x
  // data.height; the target's matrix already moves the part to draw to the
  // surface's origin. The loop sets data.cancel.
  using RenderFunction = std::function<RenderStatus(RendererData&)>;
  using NotifyFunction = std::function<void()>;

  // `threads`: the cores a picture's bands are drawn on (0: every core).
  explicit RenderLoop(NotifyFunction notify, RenderFunction render = {}, unsigned threads = 0);
  ~RenderLoop();
  RenderLoop(const RenderLoop&) = delete;
  RenderLoop& operator=(const RenderLoop&) = delete;

  // GUI side. A job without a drawing or with an empty rect renders nothing
  // and only cancels what came before.
  void request(RenderJob job);
  // The picture of the latest finished render, at most once.
  bool take_picture(RenderedPicture& picture);
  // Held by every render; another drawing of the same document (a save)
  // holds it too when the renderers must not run twice at once.
  std::unique_lock<std::mutex> lock_drawing() { return std::unique_lock<std::mutex>(draw_mutex_); }
  // Cancels the render in progress, ends the thread and withdraws a picture
  // handed over but not taken. Called by the destructor.
  void stop();

 private:
  void run();
  RenderedPicture render(const RenderJob& job);

  NotifyFunction notify_;
  RenderFunction render_;

  std::mutex state_mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::optional<RenderJob> pending_;
  bool rendering_ = false;
  std::optional<RenderedPicture> finished_;
  std::atomic<bool> cancel_{false};

  std::mutex draw_mutex_;
  // The render thread's own: the last drawing's record, with its parsed
  // document, for every zoom, size and position it is drawn at.
  std::shared_ptr<const LoadedDrawing> prepared_drawing_;
  RendererData prepared_;
  // The cores a picture's bands are drawn on.
  ThreadBudget band_threads_;
  std::thread thread_;
};
