/*
 * Runs one worker thread that takes the latest pending job, renders it band by band and parks the
 * result for the GUI. state_mutex_ guards the pending job, the finished picture and the flags that
 * request, run and stop share; cancel_ is atomic because renderers poll it without that lock.
 * draw_mutex_ is separate, so a long render never blocks a request, and the cached record of the
 * last drawing is touched only while it is held.
 */
#include "gui/render_loop.h"

#include <utility>

#include "app/band_render.h"
#include "app/render_document.h"

RenderLoop::RenderLoop(NotifyFunction notify, RenderFunction render, unsigned threads)
    : notify_(std::move(notify)),
      render_(render ? std::move(render) : RenderFunction(render_document)),
      band_threads_(threads != 0 ? threads : thread_budget_cores()) {
  // Started last, once every member run reads has been initialized.
  thread_ = std::thread([this] { run(); });
}

RenderLoop::~RenderLoop() { stop(); }

void RenderLoop::request(RenderJob job) {
  {
    std::lock_guard<std::mutex> lock(state_mutex_);
    pending_ = std::move(job);
    // Only a render in progress is cancelled; a job that has not started is simply replaced.
    if (rendering_) cancel_ = true;
  }
  wake_.notify_one();
}

bool RenderLoop::take_picture(RenderedPicture& picture) {
  std::lock_guard<std::mutex> lock(state_mutex_);
  // The picture is reset after the move, so each one is taken at most once.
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
  // A surface that could not be made ends the job as NoMemory before any drawing.
  if (cairo_surface_status(picture.surface.get()) != CAIRO_STATUS_SUCCESS) {
    picture.status = RenderStatus::NoMemory;
    return picture;
  }
  std::lock_guard<std::mutex> drawing(draw_mutex_);
  // Compared by pointer: a new drawing object, even of the same file, is prepared again.
  if (prepared_drawing_ != job.drawing) {
    // A loaded drawing comes parsed; one made otherwise is parsed here once.
    prepared_ = RendererData{};
    drawing_to_record(*job.drawing, prepared_);
    if (!job.drawing->parsed) document_prepare(prepared_);
    prepared_drawing_ = job.drawing;
  }
  // A copy, so the width, height and cancel set per job leave the cached record unchanged.
  RendererData data = prepared_;
  data.width = r.content_width;
  data.height = r.content_height;
  data.cancel = &cancel_;
  // Drawn in bands on every core; each band's context moves the part to
  // draw to the surface's origin.
  const BandResult drawn = render_bands(
      picture.surface.get(), data,
      [this, &r](RendererData& band) {
        // Example: an offset of (200, 150) moves that point of the drawing to the band's origin.
        cairo_translate(band.target, -r.offset_x, -r.offset_y);
        band.display = band.target;
        return render_(band);
      },
      &band_threads_);
  picture.status = drawn.render;
  if (render_cancelled(data)) picture.status = RenderStatus::Cancelled;
  return picture;
}

void RenderLoop::run() {
  std::unique_lock<std::mutex> lock(state_mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || pending_; });
    if (stopping_) break;
    RenderJob job = std::move(*pending_);
    pending_.reset();
    // Such a job has already replaced and cancelled the one before; here it is dropped.
    if (!job.drawing || job.rect.empty()) continue;
    rendering_ = true;
    cancel_ = false;
    // Unlocked while drawing so that request can replace the job and raise cancel_ meanwhile.
    lock.unlock();
    RenderedPicture picture = render(job);
    lock.lock();
    rendering_ = false;
    // A cancelled picture, or one finished while stopping, is never handed over.
    if (picture.status == RenderStatus::Cancelled || stopping_) continue;
    finished_ = std::move(picture);
    lock.unlock();
    // Called without the lock, so a notify that ends up in take_picture cannot deadlock.
    if (notify_) notify_();
    lock.lock();
  }
}
