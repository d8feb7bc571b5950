/*
 * Builds metafile bytes in memory for tests. The constructor writes an optional placeable header
 * and then the standard header. Each record method appends one little-endian record and returns
 * *this, so calls chain. A slot table mirrors the player's rule that a created object takes the
 * lowest free slot, which lets callers know in advance which slot number to select. finish()
 * returns a copy with the file size patched into the standard header.
 */
#pragma once
// A small metafile writer for the tests: a placeable header, the standard
// header, and records built from 16-bit words and raw bytes.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Record functions, by the names the records go by.
namespace wmf_fn {
// Each value is the 16-bit function word that raw() writes right after a record's size.
inline constexpr std::uint16_t kArc = 0x0817;
inline constexpr std::uint16_t kBitBltNoBitmap = 0x0922;
inline constexpr std::uint16_t kChord = 0x0830;
inline constexpr std::uint16_t kCreateBrushIndirect = 0x02FC;
inline constexpr std::uint16_t kCreateFontIndirect = 0x02FB;
inline constexpr std::uint16_t kCreatePalette = 0x00F7;
inline constexpr std::uint16_t kCreatePatternBrush = 0x01F9;
inline constexpr std::uint16_t kCreatePenIndirect = 0x02FA;
inline constexpr std::uint16_t kCreateRegion = 0x06FF;
inline constexpr std::uint16_t kDeleteObject = 0x01F0;
inline constexpr std::uint16_t kDibBitBlt = 0x0940;
inline constexpr std::uint16_t kDibCreatePatternBrush = 0x0142;
inline constexpr std::uint16_t kDibStretchBlt = 0x0B41;
inline constexpr std::uint16_t kEllipse = 0x0418;
inline constexpr std::uint16_t kEof = 0x0000;
inline constexpr std::uint16_t kEscape = 0x0626;
inline constexpr std::uint16_t kExcludeClipRect = 0x0415;
inline constexpr std::uint16_t kExtTextOut = 0x0A32;
inline constexpr std::uint16_t kFillRegion = 0x0228;
inline constexpr std::uint16_t kFrameRegion = 0x0429;
inline constexpr std::uint16_t kIntersectClipRect = 0x0416;
inline constexpr std::uint16_t kInvertRegion = 0x012A;
inline constexpr std::uint16_t kLineTo = 0x0213;
inline constexpr std::uint16_t kMoveTo = 0x0214;
inline constexpr std::uint16_t kOffsetClipRgn = 0x0220;
inline constexpr std::uint16_t kOffsetViewportOrg = 0x0211;
inline constexpr std::uint16_t kOffsetWindowOrg = 0x020F;
inline constexpr std::uint16_t kPaintRegion = 0x012B;
inline constexpr std::uint16_t kPatBlt = 0x061D;
inline constexpr std::uint16_t kPie = 0x081A;
inline constexpr std::uint16_t kPolyPolygon = 0x0538;
inline constexpr std::uint16_t kPolygon = 0x0324;
inline constexpr std::uint16_t kPolyline = 0x0325;
inline constexpr std::uint16_t kRectangle = 0x041B;
inline constexpr std::uint16_t kRestoreDc = 0x0127;
inline constexpr std::uint16_t kRoundRect = 0x061C;
inline constexpr std::uint16_t kSaveDc = 0x001E;
inline constexpr std::uint16_t kScaleViewportExt = 0x0412;
inline constexpr std::uint16_t kScaleWindowExt = 0x0410;
inline constexpr std::uint16_t kSelectClipRegion = 0x012C;
inline constexpr std::uint16_t kSelectObject = 0x012D;
inline constexpr std::uint16_t kSelectPalette = 0x0234;
inline constexpr std::uint16_t kSetBkColor = 0x0201;
inline constexpr std::uint16_t kSetBkMode = 0x0102;
inline constexpr std::uint16_t kSetDibToDev = 0x0D33;
inline constexpr std::uint16_t kSetMapMode = 0x0103;
inline constexpr std::uint16_t kSetPixel = 0x041F;
inline constexpr std::uint16_t kSetPolyFillMode = 0x0106;
inline constexpr std::uint16_t kSetTextAlign = 0x012E;
inline constexpr std::uint16_t kSetTextColor = 0x0209;
inline constexpr std::uint16_t kSetViewportExt = 0x020E;
inline constexpr std::uint16_t kSetViewportOrg = 0x020D;
inline constexpr std::uint16_t kSetWindowExt = 0x020C;
inline constexpr std::uint16_t kSetWindowOrg = 0x020B;
inline constexpr std::uint16_t kStretchBlt = 0x0B23;
inline constexpr std::uint16_t kStretchDib = 0x0F43;
inline constexpr std::uint16_t kTextOut = 0x0521;
}  // namespace wmf_fn

// bytes_ grows only by appending. header_at_ marks where the standard header starts, and used_
// tracks slots; record methods may be called in any order before finish().
class WmfWriter {
 public:
  // A placeable file with the box (left, top)-(right, bottom).
  WmfWriter(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
            bool placeable = true) {
    if (placeable) {
      // The placeable header: its key, a zero handle word, the box, a units-per-inch word of 1440,
      // then a zero 32-bit word and a zero final word.
      u32(0x9AC6CDD7);
      u16(0);
      s16(left);
      s16(top);
      s16(right);
      s16(bottom);
      u16(1440);
      u32(0);
      u16(0);
    }
    // 22 with a placeable header, 0 without. finish() counts file words from here, so the
    // placeable header is not counted in the size.
    header_at_ = bytes_.size();
    u16(1);       // file type: memory
    u16(9);       // header size in words
    u16(0x0300);  // version
    u32(0);       // file size, patched by finish()
    u16(0);       // objects
    u32(0);       // largest record
    u16(0);       // members
  }

  // A record of `function` with the given 16-bit parameters.
  WmfWriter& rec(std::uint16_t function, std::initializer_list<int> words = {}) {
    std::vector<std::uint8_t> params;
    // Each int is cut to 16 bits, so negatives go in as two's complement: -1 becomes 0xFFFF.
    for (int w : words) push16(params, static_cast<std::uint16_t>(w));
    return raw(function, params);
  }

  // A record of `function` with raw parameter bytes (padded to whole words).
  WmfWriter& raw(std::uint16_t function, std::vector<std::uint8_t> params) {
    // An odd byte count gains a zero byte so the size in words is exact.
    if (params.size() % 2) params.push_back(0);
    // Three words for the 32-bit size and the function word, plus the parameters. For example,
    // rec(kSetBkMode, {1}) writes a size of 4.
    u32(static_cast<std::uint32_t>(3 + params.size() / 2));
    u16(function);
    bytes_.insert(bytes_.end(), params.begin(), params.end());
    return *this;
  }

  // A record whose size field says `words`, whatever follows.
  WmfWriter& bad_size(std::uint16_t function, std::uint32_t words) {
    // Only the size and function are written. Whatever the caller appends next is read by a player
    // as this record's body.
    u32(words);
    u16(function);
    return *this;
  }

  // Common records. pen(), brush() and font() create their object and select
  // it; the create_ forms only create it. Objects take the lowest free slot.
  WmfWriter& select(int slot) { return rec(wmf_fn::kSelectObject, {slot}); }
  // Freeing the slot lets the next create reuse it. A slot past the table is not recorded, but the
  // DELETEOBJECT record is still written.
  WmfWriter& remove(int slot) {
    if (slot < static_cast<int>(used_.size())) used_[slot] = false;
    return rec(wmf_fn::kDeleteObject, {slot});
  }
  // The slot the next created object takes.
  int next_slot() const {
    // Returns the first unused slot, or the table's size when every slot is taken.
    int slot = 0;
    while (slot < static_cast<int>(used_.size()) && used_[slot]) ++slot;
    return slot;
  }
  WmfWriter& pen(std::uint16_t style, std::uint16_t width, std::uint8_t r, std::uint8_t g,
                 std::uint8_t b) {
    // Read before create_pen(), which marks this slot used.
    int slot = next_slot();
    return create_pen(style, width, r, g, b).select(slot);
  }
  WmfWriter& brush(std::uint16_t style, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                   std::uint16_t hatch = 0) {
    int slot = next_slot();
    return create_brush(style, r, g, b, hatch).select(slot);
  }
  WmfWriter& font(std::int16_t height, std::string_view face, std::uint8_t charset = 0,
                  std::int16_t weight = 400, std::uint8_t italic = 0, std::int16_t escapement = 0,
                  std::int16_t width = 0) {
    int slot = next_slot();
    return create_font(height, face, charset, weight, italic, escapement, width).select(slot);
  }
  WmfWriter& create_pen(std::uint16_t style, std::uint16_t width, std::uint8_t r, std::uint8_t g,
                        std::uint8_t b) {
    std::vector<std::uint8_t> p;
    // Style, then the width word, a zero word, and the colour as r, g, b, 0.
    push16(p, style);
    push16(p, width);
    push16(p, 0);
    p.insert(p.end(), {r, g, b, 0});
    take_slot();
    return raw(wmf_fn::kCreatePenIndirect, p);
  }
  WmfWriter& create_brush(std::uint16_t style, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                          std::uint16_t hatch = 0) {
    std::vector<std::uint8_t> p;
    // Style, the colour as r, g, b, 0, then the hatch word.
    push16(p, style);
    p.insert(p.end(), {r, g, b, 0});
    push16(p, hatch);
    take_slot();
    return raw(wmf_fn::kCreateBrushIndirect, p);
  }
  // CREATEREGION from scans of (top, bottom, x pairs); `count` overrides a
  // scan's stored number of x values, `scan_count` the number of scans.
  struct RegionScan {
    int top, bottom;
    std::vector<int> xs;
    int count = -1;
  };
  WmfWriter& create_region(const std::vector<RegionScan>& scans, int scan_count = -1) {
    std::vector<std::uint8_t> p;
    push16(p, 0);  // next in chain
    push16(p, 6);  // object type: region
    push32(p, 0);  // object count
    push16(p, 0);  // region size, unread
    // A negative scan_count writes scans.size(); otherwise the given number goes in whatever the
    // vector holds.
    push16(p, static_cast<std::uint16_t>(scan_count < 0 ? scans.size() : scan_count));
    push16(p, 0);                              // largest scan, unread
    for (int i = 0; i < 4; ++i) push16(p, 0);  // bounds, unread
    for (const RegionScan& scan : scans) {
      int count = scan.count < 0 ? static_cast<int>(scan.xs.size()) : scan.count;
      push16(p, static_cast<std::uint16_t>(count));
      push16(p, static_cast<std::uint16_t>(scan.top));
      push16(p, static_cast<std::uint16_t>(scan.bottom));
      for (int x : scan.xs) push16(p, static_cast<std::uint16_t>(x));
      // Each scan ends with its count repeated after the x values.
      push16(p, static_cast<std::uint16_t>(count));
    }
    return create_raw(wmf_fn::kCreateRegion, p);
  }
  // Any create record with raw parameters; it takes a slot like the others.
  WmfWriter& create_raw(std::uint16_t function, std::vector<std::uint8_t> params) {
    // Takes a slot even though `function` is not checked to be a create record.
    take_slot();
    return raw(function, std::move(params));
  }
  WmfWriter& color(std::uint16_t function, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // The colour is written as r, g, b, 0 bytes.
    return raw(function, {r, g, b, 0});
  }
  WmfWriter& create_font(std::int16_t height, std::string_view face, std::uint8_t charset = 0,
                         std::int16_t weight = 400, std::uint8_t italic = 0,
                         std::int16_t escapement = 0, std::int16_t width = 0) {
    std::vector<std::uint8_t> p;
    push16(p, static_cast<std::uint16_t>(height));
    push16(p, static_cast<std::uint16_t>(width));
    push16(p, static_cast<std::uint16_t>(escapement));
    // Escapement is written a second time into the orientation field.
    push16(p, static_cast<std::uint16_t>(escapement));
    push16(p, static_cast<std::uint16_t>(weight));
    // Italic, then zero underline and strikeout, the charset, and four zero bytes, after which the
    // face name follows directly.
    p.insert(p.end(), {italic, 0, 0, charset, 0, 0, 0, 0});
    p.insert(p.end(), face.begin(), face.end());
    // The face is NUL-terminated; raw() adds a pad byte when the total is odd.
    p.push_back(0);
    take_slot();
    return raw(wmf_fn::kCreateFontIndirect, p);
  }
  WmfWriter& rectangle(int left, int top, int right, int bottom) {
    // The record takes its edges in reverse: bottom, right, top, left.
    return rec(wmf_fn::kRectangle, {bottom, right, top, left});
  }
  WmfWriter& ellipse(int left, int top, int right, int bottom) {
    return rec(wmf_fn::kEllipse, {bottom, right, top, left});
  }
  WmfWriter& points(std::uint16_t function, std::initializer_list<std::pair<int, int>> pts,
                    int count = -1) {
    std::vector<std::uint8_t> p;
    // A non-negative count replaces the real number of points, as the truncated seed does.
    push16(p, static_cast<std::uint16_t>(count < 0 ? static_cast<int>(pts.size()) : count));
    for (auto [x, y] : pts) {
      push16(p, static_cast<std::uint16_t>(x));
      push16(p, static_cast<std::uint16_t>(y));
    }
    return raw(function, p);
  }
  WmfWriter& polygon(std::initializer_list<std::pair<int, int>> pts) {
    return points(wmf_fn::kPolygon, pts);
  }
  WmfWriter& polyline(std::initializer_list<std::pair<int, int>> pts) {
    return points(wmf_fn::kPolyline, pts);
  }
  WmfWriter& polypolygon(const std::vector<std::vector<std::pair<int, int>>>& polys) {
    std::vector<std::uint8_t> p;
    // All polygon sizes come first, then every polygon's points in the same order.
    push16(p, static_cast<std::uint16_t>(polys.size()));
    for (const auto& poly : polys) push16(p, static_cast<std::uint16_t>(poly.size()));
    for (const auto& poly : polys) {
      for (auto [x, y] : poly) {
        push16(p, static_cast<std::uint16_t>(x));
        push16(p, static_cast<std::uint16_t>(y));
      }
    }
    return raw(wmf_fn::kPolyPolygon, p);
  }
  WmfWriter& textout(int x, int y, std::string_view text) {
    std::vector<std::uint8_t> p;
    push16(p, static_cast<std::uint16_t>(text.size()));
    p.insert(p.end(), text.begin(), text.end());
    // The string is padded to a whole word before the position, which comes y first.
    if (p.size() % 2) p.push_back(0);
    push16(p, static_cast<std::uint16_t>(y));
    push16(p, static_cast<std::uint16_t>(x));
    return raw(wmf_fn::kTextOut, p);
  }
  // EXTTEXTOUT; `rect` (left, top, right, bottom) is written with the opaque
  // or clipped options, `dx` when not empty.
  WmfWriter& exttextout(int x, int y, std::uint16_t options, std::array<int, 4> rect,
                        std::string_view text, std::vector<int> dx = {}) {
    std::vector<std::uint8_t> p;
    // y, x, the character count and the options, in that order.
    for (int v : {y, x, static_cast<int>(text.size()), static_cast<int>(options)}) {
      push16(p, static_cast<std::uint16_t>(v));
    }
    if (options & 0x0006) {
      for (int v : rect) push16(p, static_cast<std::uint16_t>(v));
    }
    p.insert(p.end(), text.begin(), text.end());
    if (p.size() % 2) p.push_back(0);
    // The dx values follow the padded text, one word each.
    for (int d : dx) push16(p, static_cast<std::uint16_t>(d));
    return raw(wmf_fn::kExtTextOut, p);
  }
  // These position and extent records all take y before x.
  WmfWriter& window_ext(int x, int y) { return rec(wmf_fn::kSetWindowExt, {y, x}); }
  WmfWriter& window_org(int x, int y) { return rec(wmf_fn::kSetWindowOrg, {y, x}); }
  WmfWriter& viewport_ext(int x, int y) { return rec(wmf_fn::kSetViewportExt, {y, x}); }
  WmfWriter& viewport_org(int x, int y) { return rec(wmf_fn::kSetViewportOrg, {y, x}); }
  WmfWriter& offset_window_org(int x, int y) { return rec(wmf_fn::kOffsetWindowOrg, {y, x}); }
  WmfWriter& offset_viewport_org(int x, int y) { return rec(wmf_fn::kOffsetViewportOrg, {y, x}); }
  // SCALEWINDOWEXT and SCALEVIEWPORTEXT: x and y multiplied by num / denom.
  WmfWriter& scale_window_ext(int x_num, int x_denom, int y_num, int y_denom) {
    // Reversed order: y's denominator and numerator first, then x's. For example,
    // scale_window_ext(2, 3, 2, 3) multiplies both axes by 2/3.
    return rec(wmf_fn::kScaleWindowExt, {y_denom, y_num, x_denom, x_num});
  }
  WmfWriter& scale_viewport_ext(int x_num, int x_denom, int y_num, int y_denom) {
    return rec(wmf_fn::kScaleViewportExt, {y_denom, y_num, x_denom, x_num});
  }
  WmfWriter& map_mode(int mode) { return rec(wmf_fn::kSetMapMode, {mode}); }
  WmfWriter& move_to(int x, int y) { return rec(wmf_fn::kMoveTo, {y, x}); }
  WmfWriter& line_to(int x, int y) { return rec(wmf_fn::kLineTo, {y, x}); }
  WmfWriter& intersect_clip(int left, int top, int right, int bottom) {
    return rec(wmf_fn::kIntersectClipRect, {bottom, right, top, left});
  }
  WmfWriter& offset_clip(int x, int y) { return rec(wmf_fn::kOffsetClipRgn, {y, x}); }
  WmfWriter& save_dc() { return rec(wmf_fn::kSaveDc); }
  // The default -1 is written as 0xFFFF.
  WmfWriter& restore_dc(int which = -1) { return rec(wmf_fn::kRestoreDc, {which}); }
  WmfWriter& bk_mode(int mode) { return rec(wmf_fn::kSetBkMode, {mode}); }
  WmfWriter& select_clip_region(int slot) { return rec(wmf_fn::kSelectClipRegion, {slot}); }
  WmfWriter& frame_region(int region, int brush, int width, int height) {
    // Height goes before width.
    return rec(wmf_fn::kFrameRegion, {region, brush, height, width});
  }
  // CREATEPALETTE of 0x00RRGGBB colours; SELECTPALETTE of a slot.
  WmfWriter& create_palette(const std::vector<std::uint32_t>& colors) {
    std::vector<std::uint8_t> p;
    // The leading word 0x0300, then the entry count.
    push16(p, 0x0300);
    push16(p, static_cast<std::uint16_t>(colors.size()));
    for (std::uint32_t c : colors) {
      // 0x00RRGGBB is reordered into r, g, b bytes and a zero flag byte. For example, 0xFF0000
      // becomes FF 00 00 00.
      p.insert(p.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                         static_cast<std::uint8_t>(c), 0});
    }
    return create_raw(wmf_fn::kCreatePalette, p);
  }
  WmfWriter& select_palette(int slot) { return rec(wmf_fn::kSelectPalette, {slot}); }
  // DIBCREATEPATTERNBRUSH of a DIB (see dib()), created and selected.
  WmfWriter& dib_pattern_brush(std::uint16_t style, std::uint16_t usage,
                               const std::vector<std::uint8_t>& dib_bytes) {
    std::vector<std::uint8_t> p;
    push16(p, style);
    push16(p, usage);
    p.insert(p.end(), dib_bytes.begin(), dib_bytes.end());
    // The slot is read before create_raw() claims it, so the select targets the new brush.
    int slot = next_slot();
    return create_raw(wmf_fn::kDibCreatePatternBrush, p).select(slot);
  }
  // CREATEPATTERNBRUSH of a device-dependent bitmap: rows top-down of
  // `bytes_per_row` bytes; created and selected.
  WmfWriter& pattern_brush16(int width, int height, int bits, int bytes_per_row,
                             const std::vector<std::uint8_t>& rows) {
    std::vector<std::uint8_t> p;
    // A zero type word, then width, height and bytes per row. Then the byte 1 and the bit count,
    // and 18 zero bytes before the rows.
    for (int v : {0, width, height, bytes_per_row}) push16(p, static_cast<std::uint16_t>(v));
    p.insert(p.end(), {1, static_cast<std::uint8_t>(bits)});
    p.resize(p.size() + 18, 0);
    p.insert(p.end(), rows.begin(), rows.end());
    int slot = next_slot();
    return create_raw(wmf_fn::kCreatePatternBrush, p).select(slot);
  }
  // STRETCHDIB of a DIB (see dib()) into (x, y, w, h), copying all of it.
  WmfWriter& stretch_dib(int x, int y, int w, int h, const std::vector<std::uint8_t>& dib_bytes,
                         std::uint16_t usage = 0) {
    std::vector<std::uint8_t> p;
    push32(p, 0x00CC0020);  // SRCCOPY
    // Usage, four zero words, then the destination in h, w, y, x order.
    for (int v : {static_cast<int>(usage), 0, 0, 0, 0, h, w, y, x}) {
      push16(p, static_cast<std::uint16_t>(v));
    }
    p.insert(p.end(), dib_bytes.begin(), dib_bytes.end());
    return raw(wmf_fn::kStretchDib, p);
  }
  // A device-independent bitmap: a 40-byte header, the table (0x00RRGGBB
  // quads, or 16-bit indexes when `indexes`), then `bits` as given.
  static std::vector<std::uint8_t> dib(int width, int height, int bit_count,
                                       const std::vector<std::uint32_t>& table,
                                       const std::vector<std::uint8_t>& bits, int compression = 0,
                                       bool indexes = false) {
    std::vector<std::uint8_t> d;
    push32(d, 40);
    push32(d, static_cast<std::uint32_t>(width));
    push32(d, static_cast<std::uint32_t>(height));
    push16(d, 1);
    push16(d, static_cast<std::uint16_t>(bit_count));
    push32(d, static_cast<std::uint32_t>(compression));
    // The image size field holds the length of `bits` as given, which for a run-length bitmap is
    // the compressed length.
    push32(d, static_cast<std::uint32_t>(bits.size()));
    push32(d, 0);
    push32(d, 0);
    // The table size goes into the colours-used field.
    push32(d, static_cast<std::uint32_t>(table.size()));
    push32(d, 0);
    for (std::uint32_t c : table) {
      if (indexes) {
        // Each index entry is cut to 16 bits.
        push16(d, static_cast<std::uint16_t>(c));
      } else {
        push32(d, c);  // blue, green, red, 0 as a little-endian word
      }
    }
    d.insert(d.end(), bits.begin(), bits.end());
    return d;
  }
  WmfWriter& eof() { return rec(wmf_fn::kEof); }

  // The file; with `end` an end record is appended first.
  std::vector<std::uint8_t> finish(bool end = true) {
    if (end) eof();
    // finish() works on a copy, so the writer can go on. Each call with `end` appends another end
    // record to bytes_.
    std::vector<std::uint8_t> out = bytes_;
    // Words from the standard header to the end. For example, an empty file is 18 header bytes
    // plus a 6-byte end record, giving 12 words.
    std::uint32_t words = static_cast<std::uint32_t>((out.size() - header_at_) / 2);
    for (int i = 0; i < 4; ++i)
      out[header_at_ + 6 + i] = static_cast<std::uint8_t>(words >> (8 * i));
    return out;
  }

  // Low byte first: 0x1234 is pushed as 34 12.
  static void push16(std::vector<std::uint8_t>& v, std::uint16_t w) {
    v.push_back(static_cast<std::uint8_t>(w & 0xFF));
    v.push_back(static_cast<std::uint8_t>(w >> 8));
  }
  static void push32(std::vector<std::uint8_t>& v, std::uint32_t w) {
    // The low 16-bit half goes first, so 32-bit values are fully little-endian.
    push16(v, static_cast<std::uint16_t>(w & 0xFFFF));
    push16(v, static_cast<std::uint16_t>(w >> 16));
  }

 private:
  void u16(std::uint16_t w) { push16(bytes_, w); }
  void s16(std::int16_t w) { push16(bytes_, static_cast<std::uint16_t>(w)); }
  void u32(std::uint32_t w) { push32(bytes_, w); }

  std::vector<std::uint8_t> bytes_;
  std::size_t header_at_ = 0;
  // Index i is true while slot i holds an object.
  std::vector<bool> used_;  // object slots, as the player fills them

  void take_slot() {
    int slot = next_slot();
    // With no free slot the table grows by one. The new entry is then marked used.
    if (slot == static_cast<int>(used_.size())) used_.push_back(false);
    used_[slot] = true;
  }
};
