// Feeds arbitrary bytes to the PNG and JPEG decoders of SVG images and
// checks that a success delivers the pixels it claims.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "svg/svg_image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A small budget keeps each run quick; the limits are tested elsewhere.
  constexpr uint64_t kMaxPixels = uint64_t{1} << 20;
  SvgImagePixels pixels;
  SvgStatus status = svg_image_decode_bytes(data, size, kMaxPixels, &pixels);
  if (status == SvgStatus::Ok) {
    uint64_t count = uint64_t{pixels.width} * pixels.height;
    if (!pixels.words || count == 0 || count > kMaxPixels) std::abort();
    volatile uint32_t sum = 0;  // every word is read
    for (uint64_t i = 0; i < count; ++i) {
      uint32_t word = pixels.words[i];
      uint32_t alpha = word >> 24;
      // Premultiplied: no colour channel above alpha.
      if (((word >> 16) & 255) > alpha || ((word >> 8) & 255) > alpha || (word & 255) > alpha) {
        std::abort();
      }
      sum = sum + word;
    }
  } else if (pixels.words) {
    std::abort();
  }
  return 0;
}
