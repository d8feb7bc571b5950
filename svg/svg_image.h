#pragma once
// Raster images: the kind data of Image elements, and the per-document cache
// that decodes each referenced file once and shares its pixels.
//
// Pixels are 32-bit words, alpha in bits 31-24, red 23-16, green 15-8, blue
// 7-0, colours premultiplied by alpha, native byte order, rows top to bottom
// without padding (cairo's ARGB32 layout with a stride of width x 4).
//
// Decoding may happen on several threads at once (one render per thread):
// the cache is guarded by its mutex, and each file is decoded under its own
// entry's lock, so one file is decoded once however many threads ask.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "svg/svg_attributes.h"
#include "svg/svg_length.h"
#include "svg/svg_status.h"

class RenderEngine;
struct SvgDocument;
struct SvgElement;

// Sides above this are refused before anything is allocated.
inline constexpr uint32_t kSvgImageMaxSide = 32767;
// Decoded pixels one document may hold, all its images together (1 GiB).
inline constexpr uint64_t kSvgDefaultImagePixelBudget = uint64_t{1} << 28;

struct SvgImagePixels {
  std::unique_ptr<uint32_t[]> words;  // width x height
  uint32_t width = 0;
  uint32_t height = 0;
};

// One decoded (or failed) file, shared by every image element that names it.
struct SvgImageCacheEntry {
  std::mutex mutex;  // held while the file is decoded
  bool done = false;
  SvgStatus status = SvgStatus::Ok;
  std::shared_ptr<const SvgImagePixels> pixels;  // on success
};

struct SvgImageCache {
  std::mutex mutex;  // guards `entries` and `decoded_pixels`
  // By device and inode of the opened file, so that different spellings of
  // one file share one decode.
  std::map<std::pair<uint64_t, uint64_t>, std::shared_ptr<SvgImageCacheEntry>> entries;
  uint64_t decoded_pixels = 0;
  uint64_t pixel_budget = kSvgDefaultImagePixelBudget;
};

struct SvgImage {
  std::optional<std::string> href;  // the reference as written; none: not drawn
  SvgLength x{0.0, SvgLengthUnit::Px, SvgLengthDirection::Horizontal};
  SvgLength y{0.0, SvgLengthUnit::Px, SvgLengthDirection::Vertical};
  SvgLength width{0.0, SvgLengthUnit::Px, SvgLengthDirection::Horizontal};
  SvgLength height{0.0, SvgLengthUnit::Px, SvgLengthDirection::Vertical};

  // x, y, width, height, xlink:href. Malformed (href none) for a negative
  // width or height, or when there is no href.
  static SvgStatus read_attributes(SvgImage& image, SvgDocument& document,
                                   const SvgAttributes& attributes);
  // The image's pixels, decoded on first use through the document's cache.
  // Malformed for a reference outside the document's directory tree, one
  // that is not a regular file, or a file that is neither PNG nor JPEG;
  // NoSuchFile; OutOfMemory (also past the size limits).
  static SvgStatus decode(const SvgElement& image, std::shared_ptr<const SvgImagePixels>* out);
  // Nothing for a zero width or height; else decode and draw_image.
  static SvgStatus draw(const SvgElement& image, RenderEngine& engine);
};

// The drawing step of the traversal: like SvgImage::draw, and tells whether a
// failure came from the engine's slot (which stops the walk) or from the
// decoding (which does not).
SvgStatus svg_image_draw(const SvgElement& image, RenderEngine& engine, bool* engine_failed);

// Opens `href` relative to `base_directory` (empty: the current directory)
// for reading without blocking. Only relative references that stay inside
// the directory tree are accepted (Malformed otherwise); the descriptor is
// returned only for a regular file (Malformed otherwise, nothing read).
SvgStatus svg_image_open(const std::string& base_directory, const std::string& href,
                         int* descriptor);
