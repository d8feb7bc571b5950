/*
 * Builds the metafiles the tests keep on disk: one sample drawing, generators of hostile files
 * whose size arguments control how much work a player does for a few bytes, and a name-to-bytes
 * map of fuzz seeds. Each builder except wmf_rle_bitmap, which returns only a bitmap, chains
 * WmfWriter calls and ends with finish(), which patches the file size. WmfWriter hands out object
 * slots lowest-free-first. So the numbers passed to select(), FillRegion and similar records
 * depend on the order of the create calls before them.
 */
#pragma once
// Generated metafiles kept in the repository: the bundled sample drawing and
// the fuzzer's seeds. sample_files_test.cpp checks them against these
// generators and rewrites them when PLOTMIRA_WRITE_SAMPLES is set.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "tests/wmf/wmf_writer.h"

// A landscape: sky bands, a sun, hills, a house and a caption.
inline std::vector<std::uint8_t> wmf_sample_drawing() {
  // The window below has the same 1600 x 1200 extent as the placeable box. Nothing is ever deleted
  // here, so each pen() and brush() takes a new slot.
  WmfWriter w(0, 0, 1600, 1200);
  w.window_org(0, 0).window_ext(1600, 1200);
  w.rec(wmf_fn::kSetPolyFillMode, {2});  // winding fill
  w.pen(5, 0, 0, 0, 0);
  // Ten sky bands whose shade rises by 16 per band. Band 0 gets red 20, green 80; band 9 (shade
  // 244) gets red 164, green 224; blue stays 250.
  for (int band = 0; band < 10; ++band) {
    int shade = 100 + band * 16;
    w.brush(0, static_cast<std::uint8_t>(shade - 80), static_cast<std::uint8_t>(shade - 20), 250);
    // Each band is 131 units tall but starts every 130, so neighbours overlap by one unit and
    // leave no seam. Band 9 reaches 1301, past the 1200 box.
    w.rectangle(0, band * 130, 1600, band * 130 + 131);
  }
  // The sun: a 240-unit circle centred on (1300, 240).
  w.brush(0, 255, 214, 80).ellipse(1180, 120, 1420, 360);
  w.pen(0, 6, 200, 120, 30);
  // Four rays, one on each side of the sun, running from 180 to 240 units out from its centre.
  for (auto [x1, y1, x2, y2] : std::vector<std::array<int, 4>>{{1300, 60, 1300, 0},
                                                               {1300, 420, 1300, 480},
                                                               {1120, 240, 1060, 240},
                                                               {1480, 240, 1540, 240}}) {
    // MOVETO and LINETO take y before x, hence {y1, x1}.
    w.rec(wmf_fn::kMoveTo, {y1, x1}).rec(wmf_fn::kLineTo, {y2, x2});
  }
  w.pen(0, 4, 40, 90, 40).brush(0, 92, 170, 80);
  // Far hills; the last two points close the shape along the bottom edge at 1200.
  w.polygon({{0, 900},
             {300, 720},
             {640, 860},
             {980, 700},
             {1300, 820},
             {1600, 760},
             {1600, 1200},
             {0, 1200}});
  // Near hills, drawn after the far ones so they cover them.
  w.brush(0, 60, 140, 60);
  w.polygon(
      {{0, 1020}, {420, 900}, {900, 1000}, {1300, 920}, {1600, 1000}, {1600, 1200}, {0, 1200}});
  // The house: walls, roof, a door and two windows.
  w.pen(0, 8, 80, 40, 20).brush(0, 236, 222, 196).rectangle(300, 760, 700, 1040);
  // The roof's eaves stick out 30 units beyond each wall and overlap the wall top by 10.
  w.brush(0, 178, 52, 40).polygon({{270, 770}, {500, 600}, {730, 770}});
  w.brush(0, 120, 72, 40).rectangle(460, 900, 540, 1040);
  w.brush(0, 150, 200, 240).rectangle(340, 820, 420, 890).rectangle(580, 820, 660, 890);
  // Words in record order: the corner size first, then bottom, right, top and left as rectangle()
  // writes them. That gives a box from x 40 to 1560 and y 1100 to 1180 behind the caption, filled
  // with the last brush selected.
  w.rec(wmf_fn::kRoundRect, {30, 30, 1180, 1560, 1100, 40});
  w.color(wmf_fn::kSetTextColor, 40, 40, 70);
  w.font(-72, "DejaVu Sans", 0, 700);
  w.rec(wmf_fn::kSetTextAlign, {24})
      .rec(wmf_fn::kSetBkMode, {1});  // baseline alignment, transparent background
  // The caption's baseline at y 1160 lies inside the rounded box above.
  w.textout(80, 1160, "Plotmira");
  return w.finish();
}

// Hostile files: a few bytes that once cost gigabytes or minutes. Tests and
// fuzz seeds use small sizes; bench/wmf-hostile.sh writes the full ones.

// A run-length bitmap of side x side pixels from a handful of bytes: one run
// of red, then the end of the bitmap (the rest stays transparent).
inline std::vector<std::uint8_t> wmf_rle_bitmap(int side, std::uint8_t shade = 0) {
  // The table has two entries, and `shade` sets the blue byte of the first. The pixel data is four
  // bytes whatever `side` is, so decoded size grows as side squared while the file does not: side
  // 512 gives 262,144 pixels.
  return WmfWriter::dib(side, side, 8, {0x00FF0000u | shade, 0x000000FFu}, {255, 0, 0, 1},
                        /*compression RLE8*/ 1);
}

// One pattern brush from a large run-length bitmap, then `fills` rectangles.
inline std::vector<std::uint8_t> wmf_hostile_pattern_fills(int side, int fills) {
  // The pattern brush is selected once; each rectangle below then fills with it.
  WmfWriter w(0, 0, 1000, 1000);
  w.pen(5, 0, 0, 0, 0).dib_pattern_brush(5, 0, wmf_rle_bitmap(side));
  // The inset i % 50 cycles every 50 fills; for example i = 7 draws (7, 7)-(993, 993).
  for (int i = 0; i < fills; ++i) w.rectangle(i % 50, i % 50, 1000 - i % 50, 1000 - i % 50);
  return w.finish();
}

// One monochrome pattern brush of side x side pixels (1 bit each, so the
// file grows with the pattern), then `fills` rectangles, the text colour
// changing before each among `colors` colours: every colouring of the
// pattern is a tile of its own.
inline std::vector<std::uint8_t> wmf_hostile_recoloured_pattern(int side, int fills, int colors) {
  // Rows of 1-bit pixels are padded to a multiple of four bytes. For example, side 64 gives 8
  // bytes per row and 512 bytes in all; side 100 gives 16 bytes per row.
  std::size_t row = static_cast<std::size_t>((side + 31) / 32 * 4);
  // 0xAA sets every other bit, so both table entries appear in each row.
  std::vector<std::uint8_t> bits(row * static_cast<std::size_t>(side), 0xAA);
  WmfWriter w(0, 0, 1000, 1000);
  w.pen(5, 0, 0, 0, 0)
      .dib_pattern_brush(/*BS_PATTERN*/ 3, 0, WmfWriter::dib(side, side, 1, {0, 0xFFFFFF}, bits));
  for (int i = 0; i < fills; ++i) {
    // Red is the low byte of c and blue its high byte, so `colors` can reach 65,536 distinct
    // values. With the seed's 20 fills and 10 colours, each colour is used twice.
    int c = i % colors;
    w.color(wmf_fn::kSetTextColor, static_cast<std::uint8_t>(c), 0,
            static_cast<std::uint8_t>(c >> 8));
    w.rectangle(i % 50, i % 50, 1000 - i % 50, 1000 - i % 50);
  }
  return w.finish();
}

// `count` STRETCHDIB records of one small run-length bitmap.
inline std::vector<std::uint8_t> wmf_hostile_stretchdibs(int side, int count) {
  WmfWriter w(0, 0, 1000, 1000);
  std::vector<std::uint8_t> bitmap = wmf_rle_bitmap(side);
  // Every record carries its own copy of the bitmap, so the file grows linearly with `count`.
  for (int i = 0; i < count; ++i) w.stretch_dib(i, i, 500, 500, bitmap);
  return w.finish();
}

// Dotted lines across the whole coordinate range through a 1 x 1 window:
// millions of device pixels long, almost all of them off the page.
inline std::vector<std::uint8_t> wmf_hostile_dotted_lines(int lines) {
  WmfWriter w(0, 0, 100, 100);
  w.window_ext(1, 1).pen(2, 0, 0, 0, 0);
  for (int i = 0; i < lines; ++i) {
    // Odd lines run corner to corner of the 16-bit range and even lines run along y = 0. -32768 is
    // written as the word 0x8000.
    w.move_to(-32768, i % 2 ? -32768 : 0).line_to(32767, i % 2 ? 32767 : 0);
  }
  return w.finish();
}

// Dotted ellipses `radius` logical units across on a page `box` units
// square, two logical units to the page, their left edges down the middle of
// the page: a curve far beyond the page flattens into many segments, each
// shorter than the page is wide.
inline std::vector<std::uint8_t> wmf_hostile_dotted_ellipses(int box, int radius, int count) {
  WmfWriter w(0, 0, static_cast<std::int16_t>(box), static_cast<std::int16_t>(box));
  w.window_ext(2, 2).bk_mode(1).pen(2, 0, 0, 0, 0).brush(1, 0, 0, 0);
  // Each ellipse's bounding box starts at x 1 and is centred on y 0. For example, radius 300 gives
  // (1, -300)-(601, 300).
  for (int i = 0; i < count; ++i) w.ellipse(1, -radius, 1 + 2 * radius, radius);
  return w.finish();
}

// One region of `rects` rectangles (one scan), framed `frames` times.
inline std::vector<std::uint8_t> wmf_hostile_frames(int rects, int frames) {
  WmfWriter w(0, 0, 2 * rects, 100);
  std::vector<int> xs;
  // Each rectangle is one unit wide with a one-unit gap after it, which is why the box is 2 *
  // rects wide.
  for (int i = 0; i < rects; ++i) xs.insert(xs.end(), {2 * i, 2 * i + 1});
  // The slot is read before the create call, because creating it marks the slot used.
  int region = w.next_slot();
  w.create_region({{10, 90, xs}});
  int brush = w.next_slot();
  w.create_brush(0, 0, 0, 255);
  // Frame widths and heights cycle through 1, 2 and 3.
  for (int i = 0; i < frames; ++i) w.frame_region(region, brush, 1 + i % 3, 1 + i % 3);
  return w.finish();
}

// Small files that reach every record handler, for the fuzzer to start from.
inline std::map<std::string, std::vector<std::uint8_t>> wmf_fuzz_seeds() {
  // Keys are the file names; std::map keeps them in name order.
  std::map<std::string, std::vector<std::uint8_t>> seeds;
  seeds["shapes.wmf"] = WmfWriter(0, 0, 200, 100)
                            .pen(0x1201, 3, 10, 20, 30)
                            .brush(0, 200, 100, 50)
                            .rectangle(10, 10, 60, 40)
                            .ellipse(70, 10, 120, 60)
                            .rec(wmf_fn::kRoundRect, {8, 7, 90, 190, 50, 130})
                            .polyline({{0, 0}, {50, 90}, {100, 20}})
                            .polygon({{10, 90}, {40, 60}, {70, 90}})
                            .rec(wmf_fn::kPatBlt, {0x0021, 0x00F0, 20, 30, 70, 150})
                            .finish();
  // The clip rectangle's words are bottom, right, top, left, giving (-40, -40)-(40, 40). The
  // second polygon lies inside the first.
  seeds["modes.wmf"] =
      WmfWriter(-50, -50, 50, 50)
          .window_ext(100, -100)
          .rec(wmf_fn::kSetPolyFillMode, {1})
          .rec(wmf_fn::kSetMapMode, {8})
          .rec(wmf_fn::kSetTextAlign, {24})
          .color(wmf_fn::kSetBkColor, 1, 2, 3)
          .rec(wmf_fn::kIntersectClipRect, {40, 40, -40, -40})
          .rec(wmf_fn::kEscape, {23, 4, 10, 0})
          .rec(wmf_fn::kEscape, {21, 4, 0x200, 0})
          .rec(wmf_fn::kEscape, {22, 4, 0x1000, 0})
          .polypolygon({{{-40, -40}, {40, -40}, {40, 40}}, {{-10, -10}, {10, -10}, {10, 10}}})
          .finish();
  // The first string has a byte above 0x7F; the second font uses a different charset byte from the
  // first.
  seeds["text.wmf"] = WmfWriter(0, 0, 300, 100)
                          .color(wmf_fn::kSetTextColor, 200, 0, 0)
                          .font(-24, "Arial", 0, 700, 1)
                          .textout(10, 50, "Caf\xE9 au lait")
                          .font(20, "Symbol", 2)
                          .textout(10, 90, "abgd")
                          .finish();
  // STRETCHBLT parameters by hand: the raster operation, then a 2 x 2 source at (0, 0) and a 40 x
  // 40 destination at (10, 10), in the height, width, y, x order stretch_dib() uses.
  std::vector<std::uint8_t> blt;
  WmfWriter::push32(blt, 0x00CC0020);
  // The last four words and the two bytes after the loop match pattern_brush16()'s bitmap header:
  // type 0, width 2, height 2, 8 bytes per row, 1 plane, 24 bits.
  for (int v : {2, 2, 0, 0, 40, 40, 10, 10, 0, 2, 2, 8})
    WmfWriter::push16(blt, static_cast<std::uint16_t>(v));
  blt.push_back(1);
  blt.push_back(24);
  // Two rows of 8 bytes: the pixel data that header describes.
  for (int i = 0; i < 16; ++i) blt.push_back(static_cast<std::uint8_t>(i * 16));
  seeds["bitmap.wmf"] = WmfWriter(0, 0, 60, 60)
                            .raw(wmf_fn::kStretchBlt, blt)
                            .rec(wmf_fn::kBitBltNoBitmap, {0x20, 0xCC, 0, 0, 0, 10, 10, 40, 40})
                            .finish();
  // The pen takes slot 0, the brush slot 1 and the font slot 2.
  seeds["objects-window-savedc.wmf"] = WmfWriter(0, 0, 400, 300)
                                           .create_pen(1, 0, 255, 0, 0)
                                           .create_brush(2, 0, 0, 255, 3)
                                           .create_font(-30, "Arial", 0, 700)
                                           .select(1)
                                           .select(0)
                                           .window_org(-100, 300)
                                           .window_ext(800, -600)
                                           .rec(wmf_fn::kSaveDc)
                                           .rec(wmf_fn::kOffsetWindowOrg, {10, -20})
                                           .rec(wmf_fn::kScaleWindowExt, {3, 2, 3, 2})
                                           .rec(wmf_fn::kExcludeClipRect, {50, 50, -50, -50})
                                           .ellipse(-90, 200, 300, -200)
                                           .rec(wmf_fn::kRestoreDc, {0xFFFF})
                                           .remove(1)
                                           .create_brush(0, 9, 9, 9)
                                           .select(1)
                                           .rec(wmf_fn::kSetBkMode, {2})
                                           .color(wmf_fn::kSetBkColor, 200, 200, 0)
                                           .rectangle(0, 0, 100, 100)
                                           .finish();
  seeds["exttextout.wmf"] = WmfWriter(0, 0, 400, 100)
                                .font(-24, "Symbol", 2, 400, 0, 450)
                                .rec(wmf_fn::kSetTextAlign, {1 | 6 | 24})
                                .rec(wmf_fn::kMoveTo, {50, 10})
                                .exttextout(0, 0, 0x0006, {0, 0, 200, 60}, "abgd", {20, 20, 20, 20})
                                .exttextout(5, 5, 0, {}, "Caf\xE9")
                                .finish();
  seeds["arcs-pixels.wmf"] = WmfWriter(0, 0, 100, 100)
                                 .rec(wmf_fn::kArc, {0, 50, 50, 100, 100, 100, 0, 0})
                                 .rec(wmf_fn::kPie, {100, 50, 0, 50, 90, 90, 10, 10})
                                 .rec(wmf_fn::kChord, {10, 10, 90, 90, 80, 80, 20, 20})
                                 .raw(wmf_fn::kSetPixel, {1, 2, 3, 0, 40, 0, 20, 0})
                                 .rec(wmf_fn::kPatBlt, {0x0042, 0x0000, 20, 30, 70, 50})
                                 .finish();
  // A 40-byte bitmap header by hand: size 40, width 2, height 2, 1 plane, 1 bit per pixel.
  // resize() zeroes the remaining fields.
  std::vector<std::uint8_t> dib = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0};
  dib.resize(40, 0);
  // Two 4-byte table entries, then two rows each padded to four bytes.
  for (std::uint8_t b : {0, 0, 255, 0, 255, 0, 0, 0, 0x40, 0, 0, 0, 0x80, 0, 0, 0})
    dib.push_back(b);
  std::vector<std::uint8_t> stretchdib;
  WmfWriter::push32(stretchdib, 0x00CC0020);
  // Usage 0, a 2 x 2 source at (0, 0), then a 50 x 50 destination at (10, 10).
  for (int v : {0, 2, 2, 0, 0, 50, 50, 10, 10})
    WmfWriter::push16(stretchdib, static_cast<std::uint16_t>(v));
  stretchdib.insert(stretchdib.end(), dib.begin(), dib.end());
  // Style 5 and usage 0 as two words, the layout dib_pattern_brush() writes.
  std::vector<std::uint8_t> pattern = {5, 0, 0, 0};
  pattern.insert(pattern.end(), dib.begin(), dib.end());
  // The pattern brush is the first object created, so it takes slot 0, which select(0) picks.
  seeds["dib.wmf"] = WmfWriter(0, 0, 100, 100)
                         .raw(wmf_fn::kStretchDib, stretchdib)
                         .raw(wmf_fn::kDibCreatePatternBrush, pattern)
                         .select(0)
                         .rectangle(50, 50, 100, 100)
                         .rec(wmf_fn::kDibBitBlt, {0x0021, 0x00F0, 0, 0, 0, 20, 20, 0, 0})
                         .finish();
  std::vector<std::uint8_t> mono_pattern;
  // Same layout as pattern_brush16(8, 8, 1, 2, ...): type 0, 8 x 8 pixels, 2 bytes per row, then 1
  // plane and 1 bit per pixel.
  for (int v : {0, 8, 8, 2}) WmfWriter::push16(mono_pattern, static_cast<std::uint16_t>(v));
  mono_pattern.insert(mono_pattern.end(), {1, 1});
  mono_pattern.resize(mono_pattern.size() + 18, 0);
  for (int row = 0; row < 8; ++row) mono_pattern.insert(mono_pattern.end(), {0xAA, 0});
  // The region takes slot 0, the solid brush slot 1, the pattern brush slot 2 and the later pen
  // slot 3. The first scan covers y 10 to 30 with spans 10-30 and 60-90; the second covers 30 to
  // 50 with 10-90.
  seeds["regions-patterns.wmf"] =
      WmfWriter(0, 0, 100, 100)
          .create_region({{10, 30, {10, 30, 60, 90}}, {30, 50, {10, 90}}})
          .create_brush(0, 0, 200, 0)
          .create_raw(wmf_fn::kCreatePatternBrush, mono_pattern)
          .rec(wmf_fn::kFillRegion, {0, 1})
          .rec(wmf_fn::kFrameRegion, {0, 1, 3, 3})
          .select(2)
          .rec(wmf_fn::kPaintRegion, {0})
          .rec(wmf_fn::kInvertRegion, {0})
          .rec(wmf_fn::kSaveDc)
          .rec(wmf_fn::kSelectClipRegion, {0})
          .pen(2, 0, 0, 0, 255)
          .rectangle(0, 0, 100, 100)
          .rec(wmf_fn::kRestoreDc, {0xFFFF})
          .rec(wmf_fn::kSelectClipRegion, {1})
          .finish();
  // Viewport x is scaled by 3/2 and y by 1/1. The clip rectangle (0, 0)-(60, 40) is then moved by
  // (10, 10).
  seeds["mapping.wmf"] = WmfWriter(0, 0, 200, 200)
                             .map_mode(7)
                             .window_ext(100, 50)
                             .viewport_org(10, 10)
                             .scale_viewport_ext(3, 2, 1, 1)
                             .offset_viewport_org(-5, 5)
                             .intersect_clip(0, 0, 60, 40)
                             .offset_clip(10, 10)
                             .save_dc()
                             .map_mode(3)
                             .brush(0, 0, 128, 0)
                             .rectangle(0, 0, 500, -500)
                             .restore_dc()
                             .map_mode(1)
                             .rectangle(10, 10, 50, 50)
                             .finish();
  // The palette takes slot 0. The first pattern's table holds 16-bit indexes {2, 1} instead of
  // colours, with usage 1.
  seeds["palette-patterns.wmf"] =
      WmfWriter(0, 0, 100, 100)
          .create_palette({0xFF0000, 0x00FF00, 0x0000FF})
          .select_palette(0)
          .dib_pattern_brush(5, 1,
                             WmfWriter::dib(2, 2, 8, {2, 1}, {0, 1, 0, 0, 1, 0, 0, 0}, 0, true))
          .rectangle(0, 0, 50, 50)
          .pattern_brush16(2, 2, 4, 2, {0x1C, 0, 0xC1, 0})
          .rectangle(50, 0, 100, 50)
          .pattern_brush16(2, 2, 24, 8, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0})
          .rectangle(0, 50, 50, 100)
          .finish();
  // Small sizes keep each seed fast to play while still reaching the same code paths as the
  // full-size files.
  seeds["hostile-pattern-fills.wmf"] = wmf_hostile_pattern_fills(512, 20);
  seeds["hostile-stretchdibs.wmf"] = wmf_hostile_stretchdibs(512, 20);
  seeds["hostile-dotted-lines.wmf"] = wmf_hostile_dotted_lines(4);
  seeds["hostile-dotted-ellipses.wmf"] = wmf_hostile_dotted_ellipses(100, 300, 2);
  seeds["hostile-recoloured-pattern.wmf"] = wmf_hostile_recoloured_pattern(64, 20, 10);
  seeds["hostile-frames.wmf"] = wmf_hostile_frames(400, 10);
  // The polygon claims 900 points but holds two, and finish(false) leaves out the end record. The
  // size field is still patched to match the bytes present.
  seeds["truncated.wmf"] =
      WmfWriter(0, 0, 100, 100).points(wmf_fn::kPolygon, {{1, 2}, {50, 60}}, 900).finish(false);
  return seeds;
}
