#include "wmf/wmf_image.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

bool WmfImageKey::operator==(const WmfImageKey& o) const {
  return color_usage == o.color_usage && crop_x == o.crop_x && crop_y == o.crop_y &&
         crop_w == o.crop_w && crop_h == o.crop_h && inverted == o.inverted &&
         bytes.size() == o.bytes.size() &&
         (bytes.data() == o.bytes.data() ||
          std::memcmp(bytes.data(), o.bytes.data(), bytes.size()) == 0);
}

namespace {

// FNV-1a over the bytes and the fields: a look-up costs one pass over the
// record, as reading it does.
std::uint64_t hash_of(const WmfImageKey& key) {
  std::uint64_t h = 14695981039346656037ull;
  auto mix = [&h](std::uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  for (std::uint8_t b : key.bytes) mix(b);
  for (std::int64_t v :
       {std::int64_t{key.color_usage}, std::int64_t{key.crop_x}, std::int64_t{key.crop_y},
        std::int64_t{key.crop_w}, std::int64_t{key.crop_h}, std::int64_t{key.inverted}}) {
    mix(static_cast<std::uint64_t>(v));
  }
  return h;
}

}  // namespace

WmfImageCache& wmf_playback_cache(const WmfPlayer& player) {
  // The cache is the playback's, not part of its drawing state: a const
  // player may still fill it.
  if (!player.images) player.images = wmf_image_cache_create(player);
  return *player.images;
}

WmfImageCache& wmf_image_cache(const WmfPlayer& player) {
  return player.document_images ? *player.document_images : wmf_playback_cache(player);
}

std::shared_ptr<WmfImageCache> wmf_image_cache_create(const WmfPlayer& player) {
  auto cache = std::make_shared<WmfImageCache>();
  cache->pixels_left = player.pixel_budget;
  return cache;
}

bool wmf_image_budget_take(const WmfPlayer& player, std::int64_t pixels) {
  WmfImageCache& cache = wmf_image_cache(player);
  std::lock_guard<std::mutex> lock(cache.mutex);
  if (pixels < 0 || pixels > cache.pixels_left) {
    cache.refused = true;
    return false;
  }
  cache.pixels_left -= pixels;
  return true;
}

cairo_surface_t* wmf_image_find(const WmfPlayer& player, const WmfImageKey& key) {
  WmfImageCache& cache = wmf_image_cache(player);
  std::lock_guard<std::mutex> lock(cache.mutex);
  auto it = cache.images.find(hash_of(key));
  if (it == cache.images.end()) return nullptr;
  for (const WmfImageCache::Entry& entry : it->second) {
    if (entry.key == key) return entry.surface.get();
  }
  return nullptr;
}

cairo_surface_t* wmf_image_keep(const WmfPlayer& player, const WmfImageKey& key,
                                CairoSurfacePtr surface) {
  cairo_surface_t* kept = surface.get();
  WmfImageCache& cache = wmf_image_cache(player);
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.images[hash_of(key)].push_back({key, std::move(surface)});
  return kept;
}

namespace {

// Gives the surface a name no other surface has. cairo's PostScript surface
// then writes an image that is painted many times once, as a form, and calls
// it for every use, instead of writing its pixels again for each.
bool set_unique_id(cairo_surface_t* surface) {
  static std::atomic<std::uint64_t> next{0};
  const std::string id = "plotmira-wmf-image-" + std::to_string(next++);
  auto* copy = static_cast<unsigned char*>(std::malloc(id.size()));
  if (copy == nullptr) return false;
  std::memcpy(copy, id.data(), id.size());
  if (cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_UNIQUE_ID, copy, id.size(), std::free,
                                  copy) != CAIRO_STATUS_SUCCESS) {
    std::free(copy);  // not taken
    return false;
  }
  return true;
}

}  // namespace

CairoSurfacePtr wmf_image_surface(const std::uint32_t* pixels, std::int32_t width,
                                  std::int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  CairoSurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(image.get());
  unsigned char* data = cairo_image_surface_get_data(image.get());
  int stride = cairo_image_surface_get_stride(image.get());
  for (std::int32_t row = 0; row < height; ++row) {
    std::memcpy(data + std::size_t(row) * stride, pixels + std::size_t(row) * width,
                std::size_t(width) * 4);
  }
  cairo_surface_mark_dirty(image.get());
  if (!set_unique_id(image.get())) return nullptr;
  return image;
}

void wmf_paint_image(cairo_t* target, cairo_surface_t* image, double x1, double y1, double x2,
                     double y2, cairo_operator_t op) {
  if (image == nullptr) return;
  int width = cairo_image_surface_get_width(image);
  int height = cairo_image_surface_get_height(image);
  if (width <= 0 || height <= 0) return;
  double sx = (x2 - x1) / width, sy = (y2 - y1) / height;
  if (sx == 0 || sy == 0) return;  // a singular scale would put cairo in an error state
  CairoSaveGuard guard(target);
  cairo_set_operator(target, op);
  cairo_new_path(target);
  cairo_translate(target, x1, y1);
  cairo_scale(target, sx, sy);
  cairo_set_source_surface(target, image, 0, 0);
  // Edge pixels keep their colour when scaled up instead of fading out. Only
  // images need it: vector targets would write a padded copy per use.
  if (cairo_surface_get_type(cairo_get_target(target)) == CAIRO_SURFACE_TYPE_IMAGE) {
    cairo_pattern_set_extend(cairo_get_source(target), CAIRO_EXTEND_PAD);
  }
  cairo_rectangle(target, 0, 0, width, height);
  cairo_fill(target);
}

cairo_operator_t wmf_raster_operator(std::uint32_t raster_op) {
  switch (raster_op) {
    case 0x008800C6: return CAIRO_OPERATOR_MULTIPLY;    // SRCAND: masks darken
    case 0x00EE0086: return CAIRO_OPERATOR_LIGHTEN;     // SRCPAINT: images over their mask
    case 0x00660046: return CAIRO_OPERATOR_DIFFERENCE;  // SRCINVERT
    default: return CAIRO_OPERATOR_OVER;
  }
}
