#include "gui/render_loop.h"

#include <utility>

#include "app/render_document.h"

RenderLoop::RenderLoop(NotifyFunction notify, RenderFunction render)
    : notify_(std::move(notify)),
      render_(render ? std::move(render) : RenderFunction(render_document)) {
  thread_ = std::thread([this] { run(); });
}

RenderLoop::~RenderLoop() { stop(); }

void RenderLoop::request(RenderJob job) {
  {
    std::lock_guard<std::mutex> lock(state_mutex_);
    pending_ = std::move(job);
    if (rendering_) cancel_ = true;
  }
  wake_.notify_one();
}

bool RenderLoop::take_picture(RenderedPicture& picture) {
  std::lock_guard<std::mutex> lock(state_mutex_);
  if (!finished_) return false;
  picture = std::move(*finished_);
  finished_.reset();
  return true;
}

void RenderLoop::stop() {
  {
    std::lock_guard<std::mutex> lock(state_mutex_);
    stopping_ = true;
    cancel_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(state_mutex_);
  finished_.reset();
}

RenderedPicture RenderLoop::render(const RenderJob& job) {
  RenderedPicture picture{job, RenderStatus::Ok, nullptr};
  const RenderRect& r = job.rect;
  picture.surface.reset(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.surface_width, r.surface_height));
  if (cairo_surface_status(picture.surface.get()) != CAIRO_STATUS_SUCCESS) {
    picture.status = RenderStatus::NoMemory;
    return picture;
  }
  std::lock_guard<std::mutex> drawing(draw_mutex_);
  CairoContextPtr cr(cairo_create(picture.surface.get()));
  cairo_translate(cr.get(), -r.offset_x, -r.offset_y);
  RendererData data;
  drawing_to_record(*job.drawing, data);
  data.target = data.display = cr.get();
  data.width = r.content_width;
  data.height = r.content_height;
  data.cancel = &cancel_;
  picture.status = render_(data);
  if (render_cancelled(data)) picture.status = RenderStatus::Cancelled;
  cairo_surface_flush(picture.surface.get());
  return picture;
}

void RenderLoop::run() {
  std::unique_lock<std::mutex> lock(state_mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || pending_; });
    if (stopping_) break;
    RenderJob job = std::move(*pending_);
    pending_.reset();
    if (!job.drawing || job.rect.empty()) continue;
    rendering_ = true;
    cancel_ = false;
    lock.unlock();
    RenderedPicture picture = render(job);
    lock.lock();
    rendering_ = false;
    if (picture.status == RenderStatus::Cancelled || stopping_) continue;
    finished_ = std::move(picture);
    lock.unlock();
    if (notify_) notify_();
    lock.lock();
  }
}
