// The mapping records: viewport, map modes and the clip's offset, and what
// SAVEDC keeps of them. The file's box is 100 x 100 units on a 100 x 100
// canvas, 1440 units to the inch.
#include <gtest/gtest.h>

#include <functional>

#include "tests/wmf/wmf_canvas.h"
#include "tests/wmf/wmf_writer.h"
#include "wmf/wmf_map.h"

namespace {

// One row of the mapping table. The records run on a fresh writer before a filled rectangle, and
// the expected ink is the bounding box of the painted pixels. Its right and bottom are the last
// pixels inked, so at one unit to a pixel a rectangle from 10 to 30 inks 10 to 29.
struct MappingCase {
  const char* name;
  std::function<void(WmfWriter&)> records;  // before a filled rectangle
  std::array<int, 4> rect;                  // left, top, right, bottom, logical
  WmfInk ink;                               // where it lands
};

// Worked cases. Isotropic mode with a 100 x 50 window on the 100-pixel viewport has scales 1 and 2
// and keeps 1, so it inks 0..99 by 0..49. In MM_TWIPS a twip is one box unit and y grows upwards,
// so with the viewport origin at row 100 the logical y range 0..30 inks rows 70..99. In
// MM_LOMETRIC, y from -10 to 0 is 1 mm upwards, about 56.7 box units, so it inks rows 0..56.
TEST(WmfMapping, RecordsPlaceShapesAsWindowsDoes) {
  const MappingCase cases[] = {
      {"default: the window is the box", [](WmfWriter&) {}, {10, 20, 30, 40}, {10, 20, 29, 39}},
      {"viewport origin moves the drawing",
       [](WmfWriter& w) { w.viewport_org(20, 30); },
       {0, 0, 10, 10},
       {20, 30, 29, 39}},
      {"viewport extent scales it",
       [](WmfWriter& w) { w.window_ext(100, 100).viewport_ext(50, 25); },
       {0, 0, 100, 100},
       {0, 0, 49, 24}},
      {"offset viewport origin adds up",
       [](WmfWriter& w) { w.viewport_org(10, 0).offset_viewport_org(10, 5); },
       {0, 0, 10, 10},
       {20, 5, 29, 14}},
      {"scale viewport extent",
       [](WmfWriter& w) { w.scale_viewport_ext(1, 2, 1, 4); },
       {0, 0, 100, 100},
       {0, 0, 49, 24}},
      {"window and viewport together",
       [](WmfWriter& w) { w.window_org(-50, -50).window_ext(200, 200).viewport_org(10, 10); },
       {-50, -50, 50, 50},
       {10, 10, 59, 59}},
      {"isotropic keeps one scale, the smaller",
       [](WmfWriter& w) { w.map_mode(kWmfMapIsotropic).window_ext(100, 50); },
       {0, 0, 100, 50},
       {0, 0, 99, 49}},
      {"MM_TEXT: one unit a box unit, extents ignored",
       [](WmfWriter& w) { w.map_mode(kWmfMapText).window_ext(10, 10); },
       {0, 0, 30, 30},
       {0, 0, 29, 29}},
      {"MM_TWIPS: y grows upwards",
       [](WmfWriter& w) { w.map_mode(kWmfMapTwips).viewport_org(0, 100); },
       {0, 0, 20, 30},
       {0, 70, 19, 99}},
      {"MM_LOMETRIC: tenths of a millimetre",
       [](WmfWriter& w) { w.map_mode(kWmfMapLoMetric); },
       {0, -10, 10, 0},  // 1 mm: 1440 / 25.4 = 56.7 box units
       {0, 0, 56, 56}},
      {"back to anisotropic keeps the fixed mode's scale",
       [](WmfWriter& w) { w.map_mode(kWmfMapText).map_mode(kWmfMapAnisotropic); },
       {0, 0, 30, 30},
       {0, 0, 29, 29}},
      {"RESTOREDC restores window and viewport",
       [](WmfWriter& w) { w.save_dc().viewport_org(50, 50).map_mode(kWmfMapText).restore_dc(); },
       {10, 10, 20, 20},
       {10, 10, 19, 19}},
  };
  for (const MappingCase& c : cases) {
    WmfWriter w(0, 0, 100, 100);
    c.records(w);
    // Style 5 is the null pen, so only the blue fill inks and the ink box is the rectangle's own.
    w.pen(5, 0, 0, 0, 0).brush(0, 0, 0, 255).rectangle(c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
    WmfCanvas canvas(100, 100);
    ASSERT_EQ(canvas.play(w.finish()), RenderStatus::Ok) << c.name;
    WmfInk ink = canvas.ink();
    EXPECT_EQ(ink.left, c.ink.left) << c.name;
    EXPECT_EQ(ink.top, c.ink.top) << c.name;
    EXPECT_EQ(ink.right, c.ink.right) << c.name;
    EXPECT_EQ(ink.bottom, c.ink.bottom) << c.name;
  }
}

// Each case sets a clip and then fills the whole box, so the ink box is the clip wherever the
// offsets left it.
TEST(WmfMapping, OffsetClipRegionMovesTheClip) {
  struct Case {
    const char* name;
    std::function<void(WmfWriter&)> clip;
    WmfInk ink;
  } cases[] = {
      {"clip rectangle",
       [](WmfWriter& w) { w.intersect_clip(0, 0, 20, 20).offset_clip(50, 40); },
       {50, 40, 69, 59}},
      {"selected region",
       [](WmfWriter& w) {
         // The region just created sits in the highest slot handed out so far, next_slot() - 1,
         // and that slot is selected as the clip.
         w.create_region({{0, 10, {0, 10}}})
             .select_clip_region(w.next_slot() - 1)
             .offset_clip(30, 30);
       },
       {30, 30, 39, 39}},
      {"offsets add up, in logical units",
       [](WmfWriter& w) {
         // With a 50-unit window on the 100-unit box each unit is two pixels. The clip 0..10
         // covers pixels 0..19, and the offsets add up to (10, 10) units, which is 20 pixels each
         // way, giving 20..39.
         w.window_ext(50, 50).intersect_clip(0, 0, 10, 10).offset_clip(5, 0).offset_clip(5, 10);
       },
       {20, 20, 39, 39}},
      {"RESTOREDC takes the offset back",
       [](WmfWriter& w) {
         // Only the offset is made between SAVEDC and RESTOREDC, so restoring leaves the clip at
         // 0..19.
         w.intersect_clip(0, 0, 20, 20).save_dc().offset_clip(50, 50).restore_dc();
       },
       {0, 0, 19, 19}},
  };
  for (const Case& c : cases) {
    WmfWriter w(0, 0, 100, 100);
    c.clip(w);
    w.pen(5, 0, 0, 0, 0).brush(0, 0, 0, 255).rectangle(0, 0, 100, 100);
    WmfCanvas canvas(100, 100);
    ASSERT_EQ(canvas.play(w.finish()), RenderStatus::Ok) << c.name;
    WmfInk ink = canvas.ink();
    EXPECT_EQ(ink.left, c.ink.left) << c.name;
    EXPECT_EQ(ink.top, c.ink.top) << c.name;
    EXPECT_EQ(ink.right, c.ink.right) << c.name;
    EXPECT_EQ(ink.bottom, c.ink.bottom) << c.name;
  }
}

}  // namespace
