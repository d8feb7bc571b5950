#include "wmf/wmf_bitmap.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/cairo_handles.h"
#include "wmf/wmf_dib.h"
#include "wmf/wmf_image.h"
#include "wmf/wmf_map.h"
#include "wmf/wmf_object_table.h"
#include "wmf/wmf_paint.h"
#include "wmf/wmf_records.h"

namespace {

// Decodes with `decode` unless the bitmap was decoded before or its pixels do
// not fit the document's budget; nullptr when there is nothing to paint.
template <typename Decode>
cairo_surface_t* decoded_once(const WmfImageKey& key, std::int64_t pixels, RendererData& data,
                              Decode&& decode) {
  const WmfPlayer& player = data.wmf;
  std::lock_guard<std::mutex> decoding(wmf_image_cache(player).decoding);
  if (cairo_surface_t* found = wmf_image_find(player, key)) return found;
  if (!wmf_image_budget_take(player, pixels)) {
    data.wmf.partial = true;
    return nullptr;
  }
  WmfDibImage image;
  if (!decode(image)) return nullptr;
  CairoSurfacePtr surface = wmf_image_surface(image.pixels.data(), image.width, image.height);
  if (!surface) {
    data.wmf.partial = true;
    return nullptr;
  }
  return wmf_image_keep(player, key, std::move(surface));
}

// The pixels a bitmap of this size would take, for the budget; 0 for sizes
// the decoder refuses anyway.
std::int64_t pixels_of(std::int64_t width, std::int64_t height) {
  height = height < 0 ? -height : height;
  if (width <= 0 || width > kWmfDibMaxSide || height > kWmfDibMaxSide) return 0;
  return width * height;
}

// A block of the brush, or black or white, where a transfer has no bitmap.
void paint_block(std::uint32_t raster_op, const WmfMappedRect& r, RendererData& data) {
  cairo_t* cr = data.target;
  cairo_new_path(cr);
  cairo_rectangle(cr, r.x1, r.y1, r.w(), r.h());
  switch (raster_op) {
    case 0x00000042: wmf_fill_with_color(cr, WmfColor{}); break;
    case 0x00FF0062: wmf_fill_with_color(cr, kWmfWhite); break;
    case 0x00550009:
    case 0x00AA0029: break;  // DSTINVERT, and the no-operation
    default: wmf_fill_with_brush(cr, data.wmf); break;
  }
  cairo_new_path(cr);
}

WmfMappedRect destination(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h,
                          const WmfPlayer& player) {
  return {wmf_map_x(x, player), wmf_map_y(y, player), wmf_map_x(std::int32_t{x} + w, player),
          wmf_map_y(std::int32_t{y} + h, player)};
}

void play_block_transfer(const WmfBlockTransfer& blt, RendererData& data) {
  WmfMappedRect dst = destination(blt.dst_x, blt.dst_y, blt.dst_width, blt.dst_height, data.wmf);
  const WmfBitmap16& bm = blt.bitmap;
  if (bm.bits_per_pixel <= 15) {
    // Palette bitmaps carry no colours, and the form without a bitmap has
    // none: both paint a block of the brush.
    cairo_t* cr = data.target;
    cairo_new_path(cr);
    cairo_rectangle(cr, dst.x1, dst.y1, dst.w(), dst.h());
    wmf_fill_with_brush(cr, data.wmf);
    cairo_new_path(cr);
    return;
  }
  // The bytes with the depth and size that say how to read them.
  WmfImageKey key{blt.pixels, bm.bits_per_pixel, bm.width, bm.height, 0, 0, false};
  cairo_surface_t* image =
      decoded_once(key, pixels_of(bm.width, bm.height), data, [&](WmfDibImage& out) {
        WmfDibStatus status =
            wmf_decode_bitmap16(blt.pixels, bm.width, bm.height, bm.bits_per_pixel, 0, {}, out);
        if (status != WmfDibStatus::Ok && status != WmfDibStatus::Unsupported) {
          data.wmf.partial = true;
        }
        return status == WmfDibStatus::Ok;
      });
  wmf_paint_image(data.target, image, dst.x1, dst.y1, dst.x2, dst.y2,
                  wmf_raster_operator(blt.raster_op));
}

}  // namespace

void wmf_bitmap_bitblt(WmfBytes record, RendererData& data) {
  WmfBlockTransfer blt;
  if (wmf_get_bitblt(record, blt) == 0) {
    data.wmf.partial = true;
    return;
  }
  play_block_transfer(blt, data);
}

void wmf_bitmap_stretchblt(WmfBytes record, RendererData& data) {
  WmfBlockTransfer blt;
  if (wmf_get_stretchblt(record, blt) == 0) {
    data.wmf.partial = true;
    return;
  }
  play_block_transfer(blt, data);
}

namespace {

// Whether the bitmap's rows are stored bottom-up (the usual, positive height).
bool dib_bottom_up(WmfBytes dib) {
  std::uint32_t header = wmf_u32(dib, 0);
  if (header == 12) return true;
  return static_cast<std::int32_t>(wmf_u32(dib, 8)) >= 0;
}

// The width and height a DIB's header states, 0 when it has none.
std::int64_t dib_pixels(WmfBytes dib) {
  std::uint32_t header = wmf_u32(dib, 0);
  if (header == 12) return pixels_of(wmf_u16(dib, 4), wmf_u16(dib, 6));
  return pixels_of(static_cast<std::int32_t>(wmf_u32(dib, 4)),
                   static_cast<std::int32_t>(wmf_u32(dib, 8)));
}

// The part of `image` that the source rectangle names; the whole image when
// the rectangle is empty or covers it.
void crop(WmfDibImage& image, const WmfDibTransfer& blt, bool bottom_up) {
  std::int64_t w = blt.src_width, h = blt.src_height;
  if (w <= 0 || h <= 0 || (w >= image.width && h >= image.height)) return;
  std::int64_t x0 = blt.src_x;
  // A bottom-up bitmap counts its source rows from the bottom.
  std::int64_t y0 = bottom_up ? image.height - (std::int64_t{blt.src_y} + h) : blt.src_y;
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  w = std::min<std::int64_t>(w, image.width - x0);
  h = std::min<std::int64_t>(h, image.height - y0);
  if (w <= 0 || h <= 0) return;
  std::vector<std::uint32_t> part(static_cast<std::size_t>(w * h));
  for (std::int64_t row = 0; row < h; ++row) {
    std::memcpy(part.data() + row * w, image.pixels.data() + (y0 + row) * image.width + x0,
                static_cast<std::size_t>(w) * 4);
  }
  image.pixels = std::move(part);
  image.width = static_cast<std::int32_t>(w);
  image.height = static_cast<std::int32_t>(h);
}

bool read_dib_transfer(WmfBytes record, WmfDibTransfer& blt) {
  switch (wmf_record_type(record)) {
    case U_WMR_DIBBITBLT: return wmf_get_dibbitblt(record, blt) != 0;
    case U_WMR_DIBSTRETCHBLT: return wmf_get_dibstretchblt(record, blt) != 0;
    case U_WMR_STRETCHDIB: return wmf_get_stretchdib(record, blt) != 0;
    default: return wmf_get_setdibtodev(record, blt) != 0;
  }
}

std::span<const std::uint32_t> selected_palette(const WmfPlayer& player) {
  if (!player.dc.palette) return {};
  return *player.dc.palette;
}

// The colours of a device-dependent bitmap: the selected palette, else the
// system's default one (the 16 VGA colours for 4 bits; for 8 bits its 20
// static colours, the first ten at the start and the last ten at the end).
WmfPalette device_palette(const WmfPlayer& player, std::uint8_t bits) {
  if (player.dc.palette) return *player.dc.palette;
  static constexpr std::uint32_t kVga[16] = {
      0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
      0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  static constexpr std::uint32_t kStatic[20] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                                0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0,
                                                0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                                0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  WmfPalette palette;
  if (bits <= 4) {
    for (std::uint32_t c : kVga) palette.push_back(0xFF000000u | c);
  } else {
    palette.assign(256, 0xFF000000u);
    for (int i = 0; i < 10; ++i) {
      palette[i] |= kStatic[i];
      palette[246 + i] |= kStatic[10 + i];
    }
  }
  return palette;
}

}  // namespace

void wmf_bitmap_dib(WmfBytes record, RendererData& data) {
  WmfDibTransfer blt;
  if (!read_dib_transfer(record, blt)) {
    data.wmf.partial = true;
    return;
  }
  WmfMappedRect dst = destination(blt.dst_x, blt.dst_y, blt.dst_width, blt.dst_height, data.wmf);
  if (blt.dib.empty()) {
    paint_block(blt.raster_op, dst, data);
    return;
  }
  bool inverted = blt.raster_op == 0x00330008;  // NOTSRCCOPY
  // Palette-indexed bitmaps look different under another palette.
  bool by_palette = blt.color_usage == kWmfDibPalColors && data.wmf.dc.palette;
  WmfImageKey key{blt.dib,       blt.color_usage, blt.src_x, blt.src_y,
                  blt.src_width, blt.src_height,  inverted};
  cairo_surface_t* image = by_palette ? nullptr : wmf_image_find(data.wmf, key);
  if (image == nullptr) {
    auto decode = [&](WmfDibImage& out) {
      WmfDibStatus status =
          wmf_decode_dib(blt.dib, blt.color_usage, out, selected_palette(data.wmf));
      if (status != WmfDibStatus::Ok) {
        data.wmf.partial = true;
        if (out.pixels.empty()) return false;  // a cut-short RLE bitmap still shows what it has
      }
      crop(out, blt, dib_bottom_up(blt.dib));
      if (inverted) {
        for (std::uint32_t& p : out.pixels) p = (p & 0xFF000000u) | (~p & 0x00FFFFFFu);
      }
      return true;
    };
    if (by_palette) {
      // Decoded for this use only, but still within the budget.
      WmfDibImage out;
      if (wmf_image_budget_take(data.wmf, dib_pixels(blt.dib)) && decode(out)) {
        CairoSurfacePtr surface = wmf_image_surface(out.pixels.data(), out.width, out.height);
        wmf_paint_image(data.target, surface.get(), dst.x1, dst.y1, dst.x2, dst.y2,
                        wmf_raster_operator(blt.raster_op));
      } else {
        data.wmf.partial = true;
      }
      return;
    }
    image = decoded_once(key, dib_pixels(blt.dib), data, decode);
  }
  wmf_paint_image(data.target, image, dst.x1, dst.y1, dst.x2, dst.y2,
                  wmf_raster_operator(blt.raster_op));
}

namespace {

// The bit count of a device-independent bitmap, or 0 when its header is unknown.
std::uint16_t dib_bit_count(WmfBytes dib) {
  std::uint32_t header = wmf_u32(dib, 0);
  if (header == 12) return wmf_u16(dib, 10);
  if (header >= 40 && header <= dib.size()) return wmf_u16(dib, 14);
  return 0;
}

// Monochrome images keep their bits, not their colours: 0 bits (black) and 1
// bits (white) become the two mask values.
void keep_bits(WmfDibImage& decoded, WmfPatternImage& image) {
  image.width = decoded.width;
  image.height = decoded.height;
  image.pixels = std::move(decoded.pixels);
  for (std::uint32_t& p : image.pixels) p = (p & 0x00FFFFFFu) != 0 ? kWmfMonoOne : kWmfMonoZero;
  image.monochrome = true;
}

// A monochrome pattern keeps its bits, not the colours of its table: a copy
// of the bitmap with a black and white table decodes 0 bits as black and 1
// bits as white, which become the two mask values.
bool decode_monochrome_dib(WmfBytes dib, WmfPatternImage& image) {
  std::uint32_t header = wmf_u32(dib, 0);
  std::size_t entry = header == 12 ? 3 : 4;
  if (header < 12 || header > dib.size() || dib.size() - header < 2 * entry) return false;
  std::vector<std::uint8_t> copy(dib.begin(), dib.end());
  std::memset(copy.data() + header, 0, entry);
  std::memset(copy.data() + header + entry, 0xFF, entry);
  if (entry == 4) copy[header + 7] = 0;  // the quad's reserved byte
  WmfDibImage decoded;
  if (wmf_decode_dib(copy, kWmfDibRgbColors, decoded) != WmfDibStatus::Ok || decoded.width <= 0 ||
      decoded.height <= 0) {
    return false;
  }
  keep_bits(decoded, image);
  return true;
}

void create_pattern_brush(std::shared_ptr<WmfPatternImage> image, RendererData& data) {
  WmfObject object;
  object.kind = WmfObjectKind::Brush;
  object.brush.style = kWmfBrushSolid;
  object.brush.color = {128, 128, 128};  // what shows when the pattern cannot
  if (image) {
    object.brush.style = kWmfBrushPattern;
    object.brush.pattern = std::move(image);
  }
  if (!wmf_object_create(data.wmf.objects, std::move(object))) data.wmf.partial = true;
}

}  // namespace

void wmf_bitmap_dibcreatepatternbrush(WmfBytes record, RendererData& data) {
  std::uint16_t style = 0, usage = 0;
  WmfBytes dib;
  if (wmf_get_dibcreatepatternbrush(record, style, usage, dib) == 0) {
    data.wmf.partial = true;
    return;
  }
  auto image = std::make_shared<WmfPatternImage>();
  if (!wmf_image_budget_take(data.wmf, dib_pixels(dib))) {
    data.wmf.partial = true;
    create_pattern_brush(nullptr, data);
    return;
  }
  // The plain pattern style is how a brush made from a monochrome device
  // bitmap is recorded: its bits take the text and background colours when
  // it is used, whatever its table says. A bitmap of the DIB pattern style
  // keeps its table's colours.
  if (style == kWmfBrushPattern && usage == kWmfDibRgbColors && dib_bit_count(dib) == 1 &&
      decode_monochrome_dib(dib, *image)) {
    create_pattern_brush(std::move(image), data);
    return;
  }
  // Writers put a device-independent bitmap here whatever the style says, even
  // for the plain pattern style; whatever decodes is the brush's tile. Palette
  // indexes take the colours of the selected palette.
  WmfDibImage decoded;
  if (wmf_decode_dib(dib, usage, decoded, selected_palette(data.wmf)) == WmfDibStatus::Ok &&
      decoded.width > 0 && decoded.height > 0) {
    image->width = decoded.width;
    image->height = decoded.height;
    image->pixels = std::move(decoded.pixels);
  } else {
    image.reset();
    if (style != kWmfBrushPattern) data.wmf.partial = true;
  }
  create_pattern_brush(std::move(image), data);
}

void wmf_bitmap_createpatternbrush(WmfBytes record, RendererData& data) {
  // A 10-byte bitmap head, 18 bytes nobody reads, then rows top-down of
  // `bytes_per_row` bytes each.
  constexpr std::size_t kBitsAt = kWmfRecordHeadSize + 10 + 18;
  if (record.size() < kBitsAt) {
    data.wmf.partial = true;
    return;
  }
  std::int32_t width = wmf_s16(record, 8), height = wmf_s16(record, 10);
  std::int32_t bytes_per_row = wmf_s16(record, 12);
  std::uint8_t planes = wmf_u8(record, 14), bits = wmf_u8(record, 15);
  WmfBytes rows = record.subspan(kBitsAt);
  std::shared_ptr<WmfPatternImage> image;
  WmfDibImage decoded;
  // Rows are stored top-down; palette bitmaps index the device's palette.
  WmfDibStatus status = WmfDibStatus::Unsupported;
  if (planes == 1 && bytes_per_row > 0 &&
      wmf_image_budget_take(data.wmf, pixels_of(width, height))) {
    WmfPalette palette = bits == 1 || bits > 8 ? WmfPalette{} : device_palette(data.wmf, bits);
    status = wmf_decode_bitmap16(rows, width, -height, bits,
                                 static_cast<std::size_t>(bytes_per_row), palette, decoded);
  }
  if (status == WmfDibStatus::Ok) {
    image = std::make_shared<WmfPatternImage>();
    if (bits == 1) {
      keep_bits(decoded, *image);
    } else {
      image->width = decoded.width;
      image->height = decoded.height;
      image->pixels = std::move(decoded.pixels);
    }
  } else if (status != WmfDibStatus::Unsupported || (planes == 1 && bits == 1)) {
    data.wmf.partial = true;  // rows missing or absurd sizes
  }
  create_pattern_brush(std::move(image), data);
}
