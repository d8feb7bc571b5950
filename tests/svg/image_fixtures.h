/*
 * Builds small PNG and JPEG files in memory from plain descriptions of their pixels, and patches
 * the size fields of finished files. A PngFixture or JpegFixture describes an image. write_png and
 * write_jpeg pass it to the detail writers, which drive libpng or libjpeg and collect the encoded
 * bytes in a vector. png_claim_size and jpeg_claim_size rewrite the stored size of a finished file
 * without touching its pixel data. image_fixture_files builds the named set of files that the
 * tests and fuzz seeds share.
 */
#pragma once
// Small PNG and JPEG files made in memory with libpng's and libjpeg's
// writers, for the decoder tests and as seeds of the image fuzz target.

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// write_png_into points one row every png_get_rowbytes bytes into pixels, so pixels must hold
// height times that many bytes; for example, 8 one-bit grey pixels take 1 byte per row.
struct PngFixture {
  uint32_t width = 1;
  uint32_t height = 1;
  int color_type = PNG_COLOR_TYPE_RGB;
  int bit_depth = 8;
  bool interlaced = false;
  std::vector<uint8_t> pixels;  // packed rows as PNG stores them (16-bit big-endian)
  // Written as a PLTE chunk only when non-empty; every index used in pixels needs an entry here.
  std::vector<png_color> palette;
  std::vector<uint8_t> palette_alpha;  // tRNS of a palette image
  bool grey_key = false;               // tRNS of a grey image
  uint16_t grey_key_value = 0;
};

namespace image_fixture_detail {

// libpng write callback. The io pointer is the vector given to png_set_write_fn, so each piece the
// encoder emits is appended in order.
inline void png_append(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// png_append buffers nothing, so a flush has nothing to do.
inline void png_flush(png_structp) {}

// Plain data only between setjmp and the writer's calls.
inline bool write_png_into(const PngFixture& f, std::vector<uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_bytep* rows = nullptr;
  // libpng reports errors by longjmp back to this point. rows is freed, both structs are destroyed
  // and the caller gets false.
  if (setjmp(png_jmpbuf(png))) {
    std::free(rows);
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, png_append, png_flush);
  png_set_IHDR(png, info, f.width, f.height, f.bit_depth, f.color_type,
               f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!f.palette.empty()) {
    png_set_PLTE(png, info, f.palette.data(), static_cast<int>(f.palette.size()));
  }
  if (!f.palette_alpha.empty()) {
    png_set_tRNS(png, info, f.palette_alpha.data(), static_cast<int>(f.palette_alpha.size()),
                 nullptr);
  }
  // The key becomes a tRNS grey value, and pixels equal to it are fully transparent, as with 50 in
  // grey_key.png.
  if (f.grey_key) {
    png_color_16 key{};
    key.gray = f.grey_key_value;
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  // Bytes per row for the header's width, colour type and depth; for example, 3 RGBA pixels at 8
  // bits give 12, and 2 RGB pixels at 16 bits also give 12.
  size_t stride = png_get_rowbytes(png, info);
  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * f.height));
  for (uint32_t y = 0; y < f.height; ++y) {
    rows[y] = const_cast<png_bytep>(f.pixels.data() + y * stride);
  }
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  std::free(rows);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace image_fixture_detail

inline std::vector<uint8_t> write_png(const PngFixture& fixture) {
  std::vector<uint8_t> out;
  // A failed write may leave part of a file in out, so it is cleared and callers treat an empty
  // vector as failure.
  if (!image_fixture_detail::write_png_into(fixture, &out)) out.clear();
  return out;
}

// Sets width and height in the IHDR chunk of `png`, with a matching CRC, to
// make a file that claims a size it does not have.
inline void png_claim_size(std::vector<uint8_t>& png, uint32_t width, uint32_t height) {
  // Stores value big-endian, as PNG requires.
  auto put = [&](size_t at, uint32_t value) {
    png[at] = static_cast<uint8_t>(value >> 24);
    png[at + 1] = static_cast<uint8_t>(value >> 16);
    png[at + 2] = static_cast<uint8_t>(value >> 8);
    png[at + 3] = static_cast<uint8_t>(value);
  };
  // After the 8-byte signature come the IHDR length (8..11) and type (12..15), so the width sits
  // at 16 and the height at 20. The CRC follows the 13 data bytes at 29 and covers type plus data,
  // 4 + 13 = 17 bytes from offset 12.
  put(16, width);
  put(20, height);
  put(29, static_cast<uint32_t>(crc32(0, png.data() + 12, 17)));
}

struct JpegFixture {
  uint32_t width = 8;
  uint32_t height = 8;
  int components = 3;  // 1 grey, 3 RGB, 4 CMYK
  bool progressive = false;
  std::vector<uint8_t> samples;  // width x height x components
};

namespace image_fixture_detail {

inline bool write_jpeg_into(const JpegFixture& f, unsigned char** buffer, unsigned long* size) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  // jpeg_mem_dest allocates *buffer as output grows and sets *size at the end; write_jpeg frees
  // the buffer with std::free.
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = f.width;
  info.image_height = f.height;
  info.input_components = f.components;
  // Any count other than 1 or 4 is taken as RGB.
  info.in_color_space = f.components == 1 ? JCS_GRAYSCALE : f.components == 4 ? JCS_CMYK : JCS_RGB;
  // jpeg_set_defaults picks the output colour space from in_color_space, so it must follow the
  // fields above, and the quality and sampling overrides must follow it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  // Every component is set to 1x1 sampling, so no channel is stored at reduced resolution.
  for (int i = 0; i < info.num_components; ++i) {  // no subsampling
    info.comp_info[i].h_samp_factor = 1;
    info.comp_info[i].v_samp_factor = 1;
  }
  // The progressive script also makes the frame marker SOF2 (0xC2), one of the two markers
  // jpeg_claim_size looks for.
  if (f.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  // Rows go in one at a time, each width × components bytes into samples; next_scanline advances
  // with each write.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(f.samples.data() +
                                        size_t{info.next_scanline} * f.width * f.components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace image_fixture_detail

inline std::vector<uint8_t> write_jpeg(const JpegFixture& fixture) {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  image_fixture_detail::write_jpeg_into(fixture, &buffer, &size);
  // Copies the bytes out of libjpeg's buffer, which is then released.
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// A fixture of one colour everywhere.
inline JpegFixture uniform_jpeg(uint32_t width, uint32_t height, std::vector<uint8_t> colour,
                                bool progressive = false) {
  JpegFixture f;
  f.width = width;
  f.height = height;
  f.components = static_cast<int>(colour.size());
  f.progressive = progressive;
  // For example, 16 × 16 with three components repeats the colour 256 times, for 768 samples.
  for (uint32_t i = 0; i < width * height; ++i) {
    f.samples.insert(f.samples.end(), colour.begin(), colour.end());
  }
  return f;
}

// Sets the frame size in the first SOF marker of `jpeg`.
inline void jpeg_claim_size(std::vector<uint8_t>& jpeg, uint16_t width, uint16_t height) {
  // Starting at 2 steps past the start-of-image marker, and i + 9 < size keeps bytes i..i+8 inside
  // the file. After FFC0 or FFC2 come a two-byte length and one precision byte, then the height at
  // i+5 and the width at i+7, both big-endian. Only the first match changes; a file with neither
  // marker is left as it is.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<uint8_t>(height);
      jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<uint8_t>(width);
      return;
    }
  }
}

// The fixtures every image test and the fuzz seeds start from, by name.
struct NamedImage {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Every call builds the files afresh. WriteFuzzSeeds relies on the order, taking the first entry
// as a PNG and the last as a JPEG.
inline std::vector<NamedImage> image_fixture_files() {
  std::vector<NamedImage> files;
  PngFixture palette;
  palette.width = 2;
  palette.color_type = PNG_COLOR_TYPE_PALETTE;
  palette.palette = {{255, 0, 0}, {0, 0, 255}};
  // Index 0 is red at alpha 128 and index 1 is opaque blue, with one byte per index at depth 8.
  palette.palette_alpha = {128, 255};
  palette.pixels = {0, 1};
  files.push_back({"palette.png", write_png(palette)});

  PngFixture grey1;
  grey1.width = 8;
  grey1.color_type = PNG_COLOR_TYPE_GRAY;
  grey1.bit_depth = 1;
  // At one bit per pixel, 0xB0 = 1011 0000 gives white, black, white, white, then four black
  // pixels.
  grey1.pixels = {0xB0};
  files.push_back({"grey1.png", write_png(grey1)});

  PngFixture grey_alpha;
  grey_alpha.color_type = PNG_COLOR_TYPE_GRAY_ALPHA;
  // Width and height stay 1: one grey value of 100 with alpha 128.
  grey_alpha.pixels = {100, 128};
  files.push_back({"grey_alpha.png", write_png(grey_alpha)});

  PngFixture deep;
  deep.width = 2;
  deep.bit_depth = 16;
  // Two pixels of three big-endian 16-bit samples: (0x8080, 0, 0xFFFF), then (0xFFFF, 0, 0).
  deep.pixels = {0x80, 0x80, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
  files.push_back({"rgb16.png", write_png(deep)});

  PngFixture rgba;
  rgba.width = 3;
  rgba.height = 3;
  rgba.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
  // Pixel i has red i·20, green 200 − i·10, blue i·5 and alpha 255 − i·25, so alpha falls from 255
  // to 55 and no sample leaves 0..255.
  for (uint8_t i = 0; i < 9; ++i) {
    rgba.pixels.insert(rgba.pixels.end(),
                       {static_cast<uint8_t>(i * 20), static_cast<uint8_t>(200 - i * 10),
                        static_cast<uint8_t>(i * 5), static_cast<uint8_t>(255 - i * 25)});
  }
  files.push_back({"rgba.png", write_png(rgba)});
  // The same pixels are written again with Adam7 interlacing.
  rgba.interlaced = true;
  files.push_back({"rgba_interlaced.png", write_png(rgba)});

  PngFixture keyed;
  keyed.width = 2;
  keyed.color_type = PNG_COLOR_TYPE_GRAY;
  keyed.grey_key = true;
  keyed.grey_key_value = 50;
  // The first pixel equals the key and is transparent; the second (60) is opaque.
  keyed.pixels = {50, 60};
  files.push_back({"grey_key.png", write_png(keyed)});

  files.push_back({"grey.jpg", write_jpeg(uniform_jpeg(8, 8, {100}))});
  files.push_back({"rgb.jpg", write_jpeg(uniform_jpeg(16, 16, {200, 100, 50}))});
  files.push_back({"progressive.jpg", write_jpeg(uniform_jpeg(16, 16, {200, 100, 50}, true))});
  // Inks stored inverted, as with an Adobe marker: (255, 128, 0, 255) is
  // no cyan, half magenta, full yellow, no black.
  files.push_back({"cmyk.jpg", write_jpeg(uniform_jpeg(8, 8, {255, 128, 0, 255}))});
  return files;
}
