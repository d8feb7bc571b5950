#include "app/png_write.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// zlib's level 3 with the Sub and Up filters: about twice as fast as
// libpng's defaults (level 6, every filter tried on every row) for files a
// few per cent larger.
constexpr int kCompressionLevel = 3;
constexpr int kFilters = PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP;

// What libpng's callbacks share with the writer. Plain data only: libpng
// leaves its calls by longjmp on an error, past whatever frames lie between.
struct PngSink {
  PngWriteFunction write;
  void* closure;
  bool refused;
};

void write_bytes(png_structp png, png_bytep bytes, png_size_t length) {
  PngSink* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (!sink->refused && !sink->write(sink->closure, bytes, length)) {
    sink->refused = true;
    png_error(png, "write refused");
  }
}

void flush_nothing(png_structp) {}

void error_exit(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void no_warning(png_structp, png_const_charp) {}

// One row of premultiplied ARGB32 words as RGBA bytes, the colours divided
// by their alpha with rounding, exactly as cairo's writer does.
void unpremultiply_row(const std::uint32_t* from, int width, unsigned char* to) {
  for (int x = 0; x < width; ++x, to += 4) {
    const std::uint32_t pixel = from[x];
    const std::uint32_t alpha = pixel >> 24;
    if (alpha == 0) {
      to[0] = to[1] = to[2] = to[3] = 0;
    } else if (alpha == 255) {
      to[0] = static_cast<unsigned char>(pixel >> 16);
      to[1] = static_cast<unsigned char>(pixel >> 8);
      to[2] = static_cast<unsigned char>(pixel);
      to[3] = 255;
    } else {
      to[0] = static_cast<unsigned char>((((pixel >> 16) & 0xFF) * 255 + alpha / 2) / alpha);
      to[1] = static_cast<unsigned char>((((pixel >> 8) & 0xFF) * 255 + alpha / 2) / alpha);
      to[2] = static_cast<unsigned char>(((pixel & 0xFF) * 255 + alpha / 2) / alpha);
      to[3] = static_cast<unsigned char>(alpha);
    }
  }
}

void write_rows(png_structp png, png_infop info, const unsigned char* pixels, int width, int height,
                int stride, unsigned char* row) {
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    unpremultiply_row(reinterpret_cast<const std::uint32_t*>(pixels + std::ptrdiff_t{y} * stride),
                      width, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
}

// The libpng calls, between setjmp and its longjmp: nothing from here down
// owns a destructor, so an error jumping back skips no clean-up.
cairo_status_t encode(png_structp png, png_infop info, PngSink* sink, const unsigned char* pixels,
                      int width, int height, int stride, unsigned char* row) {
  if (setjmp(png_jmpbuf(png)) != 0) {
    return sink->refused ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_NO_MEMORY;
  }
  png_set_write_fn(png, sink, write_bytes, flush_nothing);
  png_set_compression_level(png, kCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, kFilters);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  write_rows(png, info, pixels, width, height, stride, row);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

cairo_status_t png_write_surface(cairo_surface_t* image, PngWriteFunction write, void* closure) {
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) return cairo_surface_status(image);
  if (cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32) {
    return CAIRO_STATUS_INVALID_FORMAT;
  }
  cairo_surface_flush(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  if (width <= 0 || height <= 0) return CAIRO_STATUS_INVALID_SIZE;
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, error_exit, no_warning);
  if (png == nullptr) return CAIRO_STATUS_NO_MEMORY;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return CAIRO_STATUS_NO_MEMORY;
  }
  PngSink sink{write, closure, false};
  const cairo_status_t status = encode(png, info, &sink, cairo_image_surface_get_data(image), width,
                                       height, cairo_image_surface_get_stride(image), row.data());
  png_destroy_write_struct(&png, &info);
  return status;
}
