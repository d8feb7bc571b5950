#pragma once
// Images of one playback: every bitmap is decoded once into a cairo surface
// that all its uses share (vector targets then embed it once), and the
// pixels decoded per document are counted against a budget.

#include <cairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/cairo_handles.h"
#include "wmf/wmf_dib.h"
#include "wmf/wmf_player.h"

// What a decoded bitmap is known by: its bytes and the part of it used.
struct WmfImageKey {
  WmfBytes bytes;
  std::uint16_t color_usage = 0;
  std::int32_t crop_x = 0, crop_y = 0, crop_w = 0, crop_h = 0;
  bool inverted = false;
  bool operator==(const WmfImageKey& other) const;
};

struct WmfImageCache {
  // Guards what follows when playbacks on several threads share the cache.
  std::mutex mutex;
  // Held while one bitmap is looked up, decoded and kept, so that playbacks
  // meeting the same bitmap at once decode it once.
  std::mutex decoding;
  std::int64_t pixels_left = 0;
  bool refused = false;  // something was left undrawn for the budget
  struct Entry {
    WmfImageKey key;
    CairoSurfacePtr surface;
  };
  std::unordered_map<std::uint64_t, std::vector<Entry>> images;  // by a hash of the key
  // Always the playback's own, never shared.
  std::map<std::pair<std::int32_t, std::uint32_t>, CairoSurfacePtr> hatch_tiles;
};

// The cache bitmaps are decoded into: the document's when it has one, else
// the playback's, made on first use.
WmfImageCache& wmf_image_cache(const WmfPlayer& player);
// The playback's own cache (hatch tiles), made on first use.
WmfImageCache& wmf_playback_cache(const WmfPlayer& player);
// A cache for a whole document, with the player's budget.
std::shared_ptr<WmfImageCache> wmf_image_cache_create(const WmfPlayer& player);

// Takes `pixels` from the budget; false, with the budget unchanged, when they
// do not fit (the playback is then reported partial).
bool wmf_image_budget_take(const WmfPlayer& player, std::int64_t pixels);

// The surface decoded for `key`, or nullptr.
cairo_surface_t* wmf_image_find(const WmfPlayer& player, const WmfImageKey& key);
// Keeps `surface` for `key` and returns it.
cairo_surface_t* wmf_image_keep(const WmfPlayer& player, const WmfImageKey& key,
                                CairoSurfacePtr surface);

// An ARGB32 surface holding `width` x `height` premultiplied words, top row
// first, named uniquely (CAIRO_MIME_TYPE_UNIQUE_ID) so that PostScript output
// writes it once however often it is painted; nullptr when cairo cannot make
// it.
CairoSurfacePtr wmf_image_surface(const std::uint32_t* pixels, std::int32_t width,
                                  std::int32_t height);

// Paints `image` into the drawing-space rectangle from (x1, y1) to (x2, y2),
// scaled to it.
void wmf_paint_image(cairo_t* target, cairo_surface_t* image, double x1, double y1, double x2,
                     double y2, cairo_operator_t op = CAIRO_OPERATOR_OVER);

// How a block transfer combines its image with what is drawn.
cairo_operator_t wmf_raster_operator(std::uint32_t raster_op);
