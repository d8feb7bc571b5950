#include "svg/svg_image_decode.h"

#include <png.h>
// libjpeg's headers need FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Sides and pixel count checked in 64 bits before anything is allocated.
SvgStatus check_size(uint64_t width, uint64_t height, uint64_t max_pixels) {
  if (width == 0 || height == 0) return SvgStatus::Malformed;
  if (width > kSvgImageMaxSide || height > kSvgImageMaxSide) return SvgStatus::OutOfMemory;
  if (width * height > max_pixels) return SvgStatus::OutOfMemory;
  return SvgStatus::Ok;
}

uint32_t premultiply(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
  return alpha << 24 | (red * alpha / 255) << 16 | (green * alpha / 255) << 8 |
         (blue * alpha / 255);
}

bool little_endian() {
  const uint32_t probe = 1;
  unsigned char first = 0;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

// libpng's simplified reader; it reports every error through its return
// value and message, never by unwinding our frames.
class PngReader {
 public:
  PngReader() { image_.version = PNG_IMAGE_VERSION; }
  ~PngReader() { png_image_free(&image_); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
  png_image& image() { return image_; }

 private:
  png_image image_{};
};

// Everything this frame owns is plain data, so libjpeg's error exit may jump
// back into it without skipping a destructor. The pixel block is a plain
// pointer until the decoder is gone, released by hand on the failure paths.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  int code;
};

// Progressive files with absurd scan counts cost time without bound.
constexpr int kJpegMaxScans = 500;
constexpr int kJpegTooManyScans = 0x7fff;

[[noreturn]] void jpeg_on_error(j_common_ptr info) {
  JpegError* error = reinterpret_cast<JpegError*>(info->err);
  error->code = error->manager.msg_code;
  std::longjmp(error->jump, 1);
}

void jpeg_on_message(j_common_ptr) {}

void jpeg_on_progress(j_common_ptr info) {
  if (!info->is_decompressor) return;
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kJpegMaxScans) {
    info->err->msg_code = kJpegTooManyScans;
    info->err->error_exit(info);
  }
}

// One row of samples into pixel words.
void convert_jpeg_row(const jpeg_decompress_struct& info, const JSAMPLE* samples, uint32_t* row) {
  uint32_t width = info.output_width;
  switch (info.out_color_space) {
    case JCS_GRAYSCALE:
      for (uint32_t x = 0; x < width; ++x) {
        uint32_t g = samples[x];
        row[x] = 0xFF000000u | g << 16 | g << 8 | g;
      }
      break;
    case JCS_CMYK:
      // Files with an Adobe marker store inverted inks (255 = no ink), as the
      // programs that write most CMYK JPEGs do.
      for (uint32_t x = 0; x < width; ++x) {
        const JSAMPLE* p = samples + size_t{x} * 4;
        uint32_t c = p[0], m = p[1], y = p[2], k = p[3];
        if (!info.saw_Adobe_marker) {
          c = 255 - c;
          m = 255 - m;
          y = 255 - y;
          k = 255 - k;
        }
        row[x] = 0xFF000000u | (c * k / 255) << 16 | (m * k / 255) << 8 | (y * k / 255);
      }
      break;
    default:
      for (uint32_t x = 0; x < width; ++x) {
        const JSAMPLE* p = samples + size_t{x} * 3;
        row[x] = 0xFF000000u | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
      }
      break;
  }
}

SvgStatus decode_jpeg(const uint8_t* bytes, size_t size, uint64_t max_pixels, uint32_t** out,
                      uint32_t* out_width, uint32_t* out_height) {
  jpeg_decompress_struct info;
  std::memset(&info, 0, sizeof info);
  JpegError error;
  jpeg_progress_mgr progress;
  uint32_t* volatile words = nullptr;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpeg_on_error;
  error.manager.output_message = jpeg_on_message;
  error.code = 0;
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_decompress(&info);
    delete[] words;
    if (error.code == JERR_NO_SOI) return SvgStatus::NoJpegSignature;
    if (error.code == JERR_OUT_OF_MEMORY) return SvgStatus::OutOfMemory;
    return SvgStatus::Malformed;
  }
  jpeg_create_decompress(&info);
  progress.progress_monitor = jpeg_on_progress;
  info.progress = &progress;
  jpeg_mem_src(&info, const_cast<unsigned char*>(bytes), static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  SvgStatus status = check_size(info.image_width, info.image_height, max_pixels);
  if (status != SvgStatus::Ok) {
    jpeg_destroy_decompress(&info);
    return status;
  }
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    info.out_color_space = JCS_CMYK;
  } else if (info.num_components == 1) {
    info.out_color_space = JCS_GRAYSCALE;
  } else {
    info.out_color_space = JCS_RGB;
  }
  jpeg_start_decompress(&info);
  uint32_t width = info.output_width;
  uint32_t height = info.output_height;
  status = check_size(width, height, max_pixels);
  if (status != SvgStatus::Ok) {
    jpeg_destroy_decompress(&info);
    return status;
  }
  words = new (std::nothrow) uint32_t[uint64_t{width} * height];
  if (words == nullptr) {
    jpeg_destroy_decompress(&info);
    return SvgStatus::OutOfMemory;
  }
  JSAMPARRAY samples = (*info.mem->alloc_sarray)(
      reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
      info.output_width * static_cast<JDIMENSION>(info.output_components), 1);
  while (info.output_scanline < info.output_height) {
    uint32_t y = info.output_scanline;
    if (jpeg_read_scanlines(&info, samples, 1) != 1) break;
    convert_jpeg_row(info, samples[0], words + uint64_t{y} * width);
  }
  // A file that ends early decodes with grey fill and a warning: it is
  // reported as damaged rather than drawn half grey.
  bool truncated = info.output_scanline < info.output_height || info.err->num_warnings > 0;
  if (!truncated) jpeg_finish_decompress(&info);
  truncated = truncated || info.err->num_warnings > 0;
  jpeg_destroy_decompress(&info);
  if (truncated) {
    delete[] words;
    return SvgStatus::Malformed;
  }
  *out = words;
  *out_width = width;
  *out_height = height;
  return SvgStatus::Ok;
}

}  // namespace

SvgStatus svg_png_decode(const uint8_t* bytes, size_t size, uint64_t max_pixels,
                         SvgImagePixels* out) {
  if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0) return SvgStatus::NoPngSignature;
  PngReader reader;
  png_image& image = reader.image();
  if (png_image_begin_read_from_memory(&image, bytes, size) == 0) return SvgStatus::Malformed;
  // 16-bit files without colour-space chunks are sRGB like 8-bit ones, as
  // other viewers read them (the reader's default takes them as linear).
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  SvgStatus status = check_size(image.width, image.height, max_pixels);
  if (status != SvgStatus::Ok) return status;
  // Bytes in memory order that make native alpha-red-green-blue words.
  image.format = little_endian() ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  uint64_t count = uint64_t{image.width} * image.height;
  std::unique_ptr<uint32_t[]> words(new (std::nothrow) uint32_t[count]);
  if (!words) return SvgStatus::OutOfMemory;
  if (png_image_finish_read(&image, nullptr, words.get(), static_cast<png_int_32>(image.width * 4),
                            nullptr) == 0) {
    return SvgStatus::Malformed;
  }
  for (uint64_t i = 0; i < count; ++i) {
    uint32_t w = words[i];
    uint32_t alpha = w >> 24;
    if (alpha != 255) words[i] = premultiply(alpha, (w >> 16) & 255, (w >> 8) & 255, w & 255);
  }
  out->words = std::move(words);
  out->width = image.width;
  out->height = image.height;
  return SvgStatus::Ok;
}

SvgStatus svg_jpeg_decode(const uint8_t* bytes, size_t size, uint64_t max_pixels,
                          SvgImagePixels* out) {
  if (size < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8) return SvgStatus::NoJpegSignature;
  uint32_t* words = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  SvgStatus status = decode_jpeg(bytes, size, max_pixels, &words, &width, &height);
  if (status != SvgStatus::Ok) return status;
  std::unique_ptr<uint32_t[]> owned(words);
  out->words = std::move(owned);
  out->width = width;
  out->height = height;
  return SvgStatus::Ok;
}

SvgStatus svg_image_decode_bytes(const uint8_t* bytes, size_t size, uint64_t max_pixels,
                                 SvgImagePixels* out) {
  SvgStatus status = svg_png_decode(bytes, size, max_pixels, out);
  if (status != SvgStatus::NoPngSignature) return status;
  status = svg_jpeg_decode(bytes, size, max_pixels, out);
  return status == SvgStatus::NoJpegSignature ? SvgStatus::Malformed : status;
}
