// Playback: statuses, the mapping onto the target, and state between files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/wmf/wmf_canvas.h"
#include "tests/wmf/wmf_writer.h"
#include "wmf/wmf_render.h"

namespace {

// A solid red brush, a null pen: shapes are filled only.
WmfWriter red_filler(int left, int top, int right, int bottom) {
  // The placeable header's box takes 16-bit corners, so each int is narrowed before the writer
  // sees it.
  WmfWriter w(static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
              static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom));
  // Style 5 is the null pen, so the ink box of any shape is its fill alone.
  w.brush(0, 255, 0, 0).pen(5, 0, 0, 0, 0);
  return w;
}

// Each file is checked for its status and for whether the first rectangle (over 20,20) and the
// later one at 50..60 (over 55,55) were painted. The cairo context must also be left with no
// error, no current point and an x scale of 1.
TEST(WmfPlay, Statuses) {
  std::vector<std::uint8_t> good = red_filler(0, 0, 100, 100).rectangle(10, 10, 30, 30).finish();
  std::vector<std::uint8_t> no_end =
      red_filler(0, 0, 100, 100).rectangle(10, 10, 30, 30).finish(false);
  // A record that claims a size of 2 stops playback there. The rectangle before it stays painted,
  // the one after it is never played, and the status is Partial.
  std::vector<std::uint8_t> bad_record = red_filler(0, 0, 100, 100)
                                             .rectangle(10, 10, 30, 30)
                                             .bad_size(wmf_fn::kRectangle, 2)
                                             .rectangle(50, 50, 60, 60)
                                             .finish();
  // A rectangle record with a single parameter is too short to draw. Playback skips it, paints the
  // next rectangle and reports Partial.
  std::vector<std::uint8_t> short_record =
      red_filler(0, 0, 100, 100).rec(wmf_fn::kRectangle, {1}).rectangle(10, 10, 30, 30).finish();
  // With the last writer argument false the file has no placeable key, and it is Malformed with
  // nothing drawn.
  std::vector<std::uint8_t> no_key =
      WmfWriter(0, 0, 100, 100, false).brush(0, 255, 0, 0).rectangle(10, 10, 30, 30).finish();
  // A box of zero width is rejected as Malformed before any record paints.
  std::vector<std::uint8_t> empty_box = red_filler(0, 0, 0, 100).rectangle(0, 10, 30, 30).finish();
  // Records after the end record are never played, yet the status is Ok because the file did end.
  std::vector<std::uint8_t> eof_first =
      red_filler(0, 0, 100, 100).eof().rectangle(10, 10, 30, 30).finish();
  struct Case {
    const char* name;
    // Held by reference to the vectors above, so the table must not outlive them.
    const std::vector<std::uint8_t>& file;
    RenderStatus status;
    bool drawn_at_20;
    bool drawn_at_55;
  } cases[] = {
      {"whole file", good, RenderStatus::Ok, true, false},
      {"no end record", no_end, RenderStatus::Partial, true, false},
      {"size 2 ends playback, drawing kept", bad_record, RenderStatus::Partial, true, false},
      {"short record skipped", short_record, RenderStatus::Partial, true, false},
      {"no placeable key", no_key, RenderStatus::Malformed, false, false},
      {"empty box", empty_box, RenderStatus::Malformed, false, false},
      {"end record first", eof_first, RenderStatus::Ok, false, false},
  };
  for (const Case& c : cases) {
    WmfCanvas canvas(100, 100);
    EXPECT_EQ(canvas.play(c.file), c.status) << c.name;
    EXPECT_EQ(canvas.inked(20, 20), c.drawn_at_20) << c.name;
    EXPECT_EQ(canvas.inked(55, 55), c.drawn_at_55) << c.name;
    // The context is as usable afterwards as before.
    EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS) << c.name;
    cairo_matrix_t m;
    cairo_get_matrix(canvas.cr(), &m);
    EXPECT_EQ(m.xx, 1.0) << c.name;
    EXPECT_FALSE(cairo_has_current_point(canvas.cr())) << c.name;
  }
}

// The box (0,0)-(1000,500) on 500 x 500 pixels scales x by 0.5 and y by 1, so the rectangle
// 100..300 by 100..200 inks columns 50..149 and rows 100..199. With window origin (0,100) and
// extent (100,-100), logical y 0..20 maps to rows 100..80. A 50-unit window offset by (10,10) and
// then doubled spans 10..110, so 10..60 lands on 0..49.
TEST(WmfPlay, MapsTheBoxOntoTheTarget) {
  struct Case {
    const char* name;
    WmfWriter file;
    int target_w, target_h;
    WmfInk expected;
  } cases[] = {
      // The box (0,0)-(1000,500) on 500 x 500: 0.5 across, 1.0 down.
      {"non-uniform scale",
       red_filler(0, 0, 1000, 500).rectangle(100, 100, 300, 200),
       500,
       500,
       {50, 100, 149, 199}},
      {"box origin moved",
       red_filler(50, 50, 150, 150).rectangle(60, 70, 80, 90),
       100,
       100,
       {10, 20, 29, 39}},
      {"no window extent: axes kept",
       red_filler(0, 0, 100, 100).rectangle(0, 0, 10, 20),
       100,
       100,
       {0, 0, 9, 19}},
      {"negative y extent reverses y",
       red_filler(0, 0, 100, 100).window_org(0, 100).window_ext(100, -100).rectangle(0, 0, 10, 20),
       100,
       100,
       {0, 80, 9, 99}},
      {"negative x extent reverses x",
       red_filler(0, 0, 100, 100).window_org(100, 0).window_ext(-100, 100).rectangle(0, 0, 10, 20),
       100,
       100,
       {90, 0, 99, 19}},
      // The window (0,0)-(1000,2000) maps onto the box, whatever the box's units.
      {"window scales the box",
       red_filler(0, 0, 100, 100).window_ext(1000, 2000).rectangle(100, 200, 500, 1000),
       100,
       100,
       {10, 10, 49, 49}},
      {"window origin moves the drawing",
       red_filler(0, 0, 100, 100).window_org(-50, -20).rectangle(-50, -20, -40, 0),
       100,
       100,
       {0, 0, 9, 19}},
      {"offset and scaled window",
       red_filler(0, 0, 100, 100)
           .window_ext(50, 50)
           .rec(wmf_fn::kOffsetWindowOrg, {10, 10})     // OFFSETWINDOWORG (10, 10)
           .rec(wmf_fn::kScaleWindowExt, {1, 2, 1, 2})  // SCALEWINDOWEXT x2, x2
           .rectangle(10, 10, 60, 60),
       100,
       100,
       {0, 0, 49, 49}},
  };
  for (Case& c : cases) {
    WmfCanvas canvas(c.target_w, c.target_h);
    EXPECT_EQ(canvas.play(c.file.finish()), RenderStatus::Ok) << c.name;
    WmfInk ink = canvas.ink();
    EXPECT_EQ(ink.left, c.expected.left) << c.name;
    EXPECT_EQ(ink.top, c.expected.top) << c.name;
    EXPECT_EQ(ink.right, c.expected.right) << c.name;
    EXPECT_EQ(ink.bottom, c.expected.bottom) << c.name;
  }
}

// One canvas plays two files in turn. The second must match its render on a fresh canvas pixel for
// pixel, so nothing the first leaves current may carry over: pen, brush, window, font, objects or
// saved state.
TEST(WmfPlay, EveryFileStartsFromTheInitialState) {
  // The first file leaves a wide pen, a blue brush, a moved window, a font,
  // objects and a saved state behind, and draws nothing.
  std::vector<std::uint8_t> first = WmfWriter(0, 0, 100, 100)
                                        .pen(0, 5, 0, 255, 0)
                                        .brush(0, 0, 0, 255)
                                        .window_org(30, 30)
                                        .window_ext(100, -100)
                                        .font(30, "DejaVu Serif")
                                        .rec(wmf_fn::kSaveDc)  // SAVEDC
                                        .finish();
  // The second draws with whatever is current, and selects slot 0 (free in a new file).
  std::vector<std::uint8_t> second = WmfWriter(0, 0, 200, 200)
                                         .select(0)
                                         .rectangle(21, 21, 101, 101)
                                         .textout(10, 150, "Hi")
                                         .finish();
  WmfCanvas fresh(100, 100);
  EXPECT_EQ(fresh.play(second), RenderStatus::Ok);
  WmfCanvas reused(100, 100);
  // The first file's status is not checked here, only that it inks nothing.
  reused.play(first);
  EXPECT_TRUE(reused.ink().empty());
  EXPECT_EQ(reused.play(second), RenderStatus::Ok);
  EXPECT_EQ(reused.pixels(), fresh.pixels());
  // The defaults: a black one-pixel pen around a white fill.
  EXPECT_EQ(fresh.at(10, 30), kOpaqueBlack);
  // The rectangle 21..101 in a 200-unit box on 100 pixels spans 10.5..50.5. Its one-pixel edge
  // therefore lands on column 10, and (30,30) is inside the fill.
  EXPECT_EQ(fresh.at(30, 30), kWhite);
}

// The box (-10,20)-(190,120) is 200 by 100 units, the size the query reports. On 20 x 10 pixels it
// scales by 0.1 both ways, so the rectangle covering the whole box reaches both corner pixels.
TEST(WmfRenderFile, ReadsFilesAndReportsSize) {
  std::string path = ::testing::TempDir() + "play_test.wmf";
  std::vector<std::uint8_t> file =
      red_filler(-10, 20, 190, 120).rectangle(-10, 20, 190, 120).finish();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);

  double w = 0, h = 0;
  EXPECT_EQ(wmf_document_size(path, w, h), RenderStatus::Ok);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 100);
  WmfCanvas canvas(20, 10);
  canvas.data.path = path;
  EXPECT_EQ(render_wmf_file(path, canvas.data), RenderStatus::Ok);
  EXPECT_EQ(canvas.at(0, 0), kRed);
  EXPECT_EQ(canvas.at(19, 9), kRed);
  // A path that cannot be opened gives Unreadable from both the renderer and the size query.
  EXPECT_EQ(render_wmf_file("/nonexistent.wmf", canvas.data), RenderStatus::Unreadable);
  EXPECT_EQ(wmf_document_size("/nonexistent.wmf", w, h), RenderStatus::Unreadable);
  std::remove(path.c_str());
}

}  // namespace
