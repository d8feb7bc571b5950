#include "app/band_render.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "app/cairo_handles.h"

namespace {

// Bands per thread. Each band walks the whole document, which costs about a
// tenth of drawing it on one core: one band a thread keeps that cost lowest,
// at the price of uneven shares when the ink is not spread evenly.
constexpr int kBandsPerThread = 1;
constexpr int kMinBandRows = 64;

struct Band {
  int top = 0, rows = 0;
  RenderStatus render = RenderStatus::Ok;
  cairo_status_t cairo = CAIRO_STATUS_SUCCESS;
};

// Rows a band draws beyond its own on either side and then drops: cairo
// culls strokes and curves against the edges of what it draws into, and
// near those edges a join or the coverage of an edge pixel can come out
// differently than with the whole picture as the target.
constexpr int kBandOverlap = 8;

void draw_band(cairo_surface_t* image, const RendererData& data, const BandDraw& draw, Band& band) {
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int top = std::max(0, band.top - kBandOverlap);
  const int bottom = std::min(height, band.top + band.rows + kBandOverlap);
  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, bottom - top));
  // The band's rows sit at their place in the whole picture's device space.
  cairo_surface_set_device_offset(surface.get(), 0, -top);
  CairoContextPtr cr(cairo_create(surface.get()));
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
    band.cairo = cairo_status(cr.get());
    band.render =
        band.cairo == CAIRO_STATUS_NO_MEMORY ? RenderStatus::NoMemory : RenderStatus::CairoError;
    return;
  }
  RendererData record = data;
  record.target = cr.get();
  band.render = draw(record);
  band.cairo = cairo_status(cr.get());
  cairo_surface_flush(surface.get());

  // Only the band's own rows are kept.
  const int from_stride = cairo_image_surface_get_stride(surface.get());
  const int to_stride = cairo_image_surface_get_stride(image);
  const unsigned char* from = cairo_image_surface_get_data(surface.get());
  unsigned char* to = cairo_image_surface_get_data(image);
  for (int y = band.top; y < band.top + band.rows; ++y) {
    std::memcpy(to + static_cast<std::ptrdiff_t>(y) * to_stride,
                from + static_cast<std::ptrdiff_t>(y - top) * from_stride,
                static_cast<std::size_t>(width) * 4);
  }
}

}  // namespace

RenderStatus render_status_combine(RenderStatus first, RenderStatus second) {
  if (render_status_is_failure(first)) return first;
  if (render_status_is_failure(second)) return second;
  return first == RenderStatus::Partial ? first : second;
}

int band_count(int width, int height, unsigned threads) {
  if (threads <= 1 || width <= 0 || height <= 0) return 1;
  if (static_cast<long>(width) * height < kBandMinPixels) return 1;
  const int most = std::max(1, height / kMinBandRows);
  return std::clamp(static_cast<int>(threads) * kBandsPerThread, 1, most);
}

BandResult render_bands(cairo_surface_t* image, const RendererData& data, const BandDraw& draw,
                        ThreadBudget* budget) {
  BandResult result;
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS ||
      cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32 || width <= 0 || height <= 0) {
    result.cairo = cairo_surface_status(image);
    result.render = RenderStatus::CairoError;
    return result;
  }
  cairo_surface_flush(image);

  // Threads beyond this one, borrowed for as long as the bands take.
  const unsigned wanted = budget != nullptr ? budget->total() : 1;
  int count = band_count(width, height, wanted);
  const unsigned helpers = count > 1 && budget != nullptr
                               ? budget->try_acquire(std::min<unsigned>(wanted, count) - 1)
                               : 0;
  if (helpers == 0) count = 1;

  std::vector<Band> bands(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Equal shares of the rows, the remainder spread over the first bands.
    const int top = static_cast<int>(static_cast<long>(height) * i / count);
    const int bottom = static_cast<int>(static_cast<long>(height) * (i + 1) / count);
    bands[static_cast<std::size_t>(i)].top = top;
    bands[static_cast<std::size_t>(i)].rows = bottom - top;
  }

  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < bands.size();) {
      if (render_cancelled(data)) {
        bands[i].render = RenderStatus::Cancelled;
        continue;
      }
      draw_band(image, data, draw, bands[i]);
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  try {
    for (unsigned i = 0; i < helpers; ++i) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // No thread to be had: the threads that started, and this one, share
    // the bands.
  }
  work();
  for (std::thread& thread : threads) thread.join();
  if (budget != nullptr) budget->release(helpers);

  cairo_surface_mark_dirty(image);
  for (const Band& band : bands) {
    result.render = render_status_combine(result.render, band.render);
    if (result.cairo == CAIRO_STATUS_SUCCESS) result.cairo = band.cairo;
  }
  if (render_cancelled(data)) result.render = RenderStatus::Cancelled;
  return result;
}
