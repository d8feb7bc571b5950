// Our PNG writer trades a little size for speed, never a pixel: read back,
// its files are the pictures cairo's own writer gives.

#include "app/png_write.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/cairo_handles.h"

namespace {

// Cairo's stream-write callback appends each chunk to the std::string behind closure and always
// reports success, so cairo's own writer leaves its whole file in that string.
cairo_status_t append(void* closure, const unsigned char* bytes, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(bytes), length);
  return CAIRO_STATUS_SUCCESS;
}

// Does the same append for png_write_surface's callback, which takes a size_t length and reports
// success with true rather than a cairo status.
bool append_ours(void* closure, const unsigned char* bytes, std::size_t length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(bytes), length);
  return true;
}

// Holds the read position over an in-memory PNG for cairo's read callback; at counts the bytes
// already handed out.
struct Reader {
  const std::string* bytes;
  std::size_t at = 0;
};

cairo_status_t read(void* closure, unsigned char* data, unsigned int length) {
  Reader* reader = static_cast<Reader*>(closure);
  // A request longer than what remains fails as a read error rather than giving a short copy; at
  // never passes size, so the subtraction cannot wrap.
  if (reader->bytes->size() - reader->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes->data() + reader->at, length);
  reader->at += length;
  return CAIRO_STATUS_SUCCESS;
}

CairoSurfacePtr decode(const std::string& png) {
  Reader reader{&png};
  return CairoSurfacePtr(cairo_image_surface_create_from_png_stream(read, &reader));
}

// Every alpha over colours that need rounding when un-premultiplied.
CairoSurfacePtr translucent_picture() {
  // The ramp runs across all 256 columns from alpha 0 to alpha 1, so the image holds a wide spread
  // of alpha values over colours that are not round numbers.
  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 256, 64));
  CairoContextPtr cr(cairo_create(surface.get()));
  cairo_pattern_t* ramp = cairo_pattern_create_linear(0, 0, 256, 0);
  cairo_pattern_add_color_stop_rgba(ramp, 0, 0.9, 0.3, 0.1, 0);
  cairo_pattern_add_color_stop_rgba(ramp, 1, 0.2, 0.7, 0.95, 1);
  cairo_set_source(cr.get(), ramp);
  cairo_pattern_destroy(ramp);
  cairo_paint(cr.get());
  // The flush lets both writers read the finished pixel data.
  cairo_surface_flush(surface.get());
  return surface;
}

TEST(PngWrite, ReadsBackAsCairosOwnFileDoes) {
  CairoSurfacePtr picture = translucent_picture();
  std::string theirs, ours;
  ASSERT_EQ(cairo_surface_write_to_png_stream(picture.get(), append, &theirs),
            CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(png_write_surface(picture.get(), append_ours, &ours), CAIRO_STATUS_SUCCESS);
  // The decoded pixels are compared instead of the file bytes, because two valid PNGs of one
  // picture may encode differently.
  CairoSurfacePtr a = decode(theirs), b = decode(ours);
  ASSERT_EQ(cairo_surface_status(b.get()), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(b.get()), 256);
  ASSERT_EQ(cairo_image_surface_get_height(b.get()), 64);
  ASSERT_EQ(cairo_image_surface_get_format(b.get()), cairo_image_surface_get_format(a.get()));
  // The stride of a serves for b as well, because cairo derives stride from format and width, and
  // both were asserted equal above.
  const int stride = cairo_image_surface_get_stride(a.get());
  EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(a.get()),
                        cairo_image_surface_get_data(b.get()), std::size_t(stride) * 64),
            0);
}

TEST(PngWrite, ARefusedWriteAndAnUnusableSurfaceAreStatuses) {
  CairoSurfacePtr picture = translucent_picture();
  // Refusing every chunk must come back as CAIRO_STATUS_WRITE_ERROR.
  auto refuse = [](void*, const unsigned char*, std::size_t) { return false; };
  EXPECT_EQ(png_write_surface(picture.get(), refuse, nullptr), CAIRO_STATUS_WRITE_ERROR);
  CairoSurfacePtr rgb(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4));
  std::string ours;
  // An RGB24 surface is rejected with CAIRO_STATUS_INVALID_FORMAT, and nothing reaches the
  // callback, so ours stays empty.
  EXPECT_EQ(png_write_surface(rgb.get(), append_ours, &ours), CAIRO_STATUS_INVALID_FORMAT);
  EXPECT_TRUE(ours.empty());
}

}  // namespace
