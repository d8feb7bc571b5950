/*
 * Checks SvgPath from text to replay. parse_data and parse_points store segments with relative and
 * shorthand forms already resolved to absolute points. The builder methods keep the current point,
 * subpath start and reflection points, and copy and move carry whole paths over. Each path is
 * checked by replaying it into a RecordingEngine and comparing the logged lines, so expected
 * numbers are written as that engine's %g text. The storage tests count one double per number and
 * one byte per command.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "svg/svg_path.h"
#include "tests/svg/recording_engine.h"

namespace {

// The replay of a path as one text, draw_path left out.
std::string replayed(const SvgPath& path) {
  RecordingEngine engine;
  EXPECT_EQ(path.replay(engine), SvgStatus::Ok);
  EXPECT_FALSE(engine.calls.empty());
  // Replay ends with one draw_path call after the segments, even for an empty path; dropping it
  // here lets the expected strings list only the segment calls.
  EXPECT_EQ(engine.calls.back(), "draw_path");
  engine.calls.pop_back();
  return engine.joined();
}

// One parse_data case: the input, the status it must return, and the replay lines expected
// afterwards joined by newlines; empty calls text means nothing may be stored.
struct DataCase {
  const char* text;
  SvgStatus status;
  const char* calls;
};

TEST(SvgPathParseData, ReadsEveryCommandAsAbsoluteSegments) {
  // Malformed input keeps the segments parsed before the error. Worked shorthands: after C10 0 20
  // 10 20 20, S mirrors the control (20,10) about the end (20,20) to (20,30). After Q5 5 10 0, T
  // mirrors (5,5) about (10,0) to (15,-5). With no quadratic before it, T takes the current point
  // as control, so M1 1 T5 5 gives (1,1). Relative s keeps its mirrored control (15,15) as is and
  // offsets only its own control and end from (10,10).
  const DataCase cases[] = {
      {"", SvgStatus::Ok, ""},
      {"M10 20L30 40", SvgStatus::Ok, "path_move_to 10 20\npath_line_to 30 40"},
      {"M10,20 L30,40", SvgStatus::Ok, "path_move_to 10 20\npath_line_to 30 40"},
      {" M 10 , 20 L 30 , 40 ", SvgStatus::Ok, "path_move_to 10 20\npath_line_to 30 40"},
      {"M0 0 10 10 20 0", SvgStatus::Ok, "path_move_to 0 0\npath_line_to 10 10\npath_line_to 20 0"},
      {"m5 5 10 0", SvgStatus::Ok, "path_move_to 5 5\npath_line_to 15 5"},
      {"M1 1 m2 2 l1 0", SvgStatus::Ok, "path_move_to 1 1\npath_move_to 3 3\npath_line_to 4 3"},
      {"M1.5.5", SvgStatus::Ok, "path_move_to 1.5 0.5"},
      {"M10-5", SvgStatus::Ok, "path_move_to 10 -5"},
      {"M0 0 L10", SvgStatus::Ok, "path_move_to 0 0"},
      {"M0 0,L10 10", SvgStatus::Ok, "path_move_to 0 0\npath_line_to 10 10"},
      {"L5 5", SvgStatus::Ok, "path_line_to 5 5"},  // no moveto needed
      {"l5 5", SvgStatus::Ok, "path_line_to 5 5"},  // relative to (0, 0)
      {"M1 2 H5 h1 V7 v-1", SvgStatus::Ok,
       "path_move_to 1 2\npath_line_to 5 2\npath_line_to 6 2\npath_line_to 6 7\n"
       "path_line_to 6 6"},
      {"M1 1 h1 2 3", SvgStatus::Ok,
       "path_move_to 1 1\npath_line_to 2 1\npath_line_to 4 1\npath_line_to 7 1"},
      {"M1 1 c1 0 2 1 3 3", SvgStatus::Ok, "path_move_to 1 1\npath_curve_to 2 1 3 2 4 4"},
      {"M0 0 C10 0 20 10 20 20 S 30 40 40 40", SvgStatus::Ok,
       "path_move_to 0 0\npath_curve_to 10 0 20 10 20 20\npath_curve_to 20 30 30 40 40 40"},
      {"M0 0 L10 0 S20 10 30 0", SvgStatus::Ok,
       "path_move_to 0 0\npath_line_to 10 0\npath_curve_to 10 0 20 10 30 0"},
      {"M0 0 C0 0 5 5 10 10 s5 0 10 0", SvgStatus::Ok,  // reflection not offset
       "path_move_to 0 0\npath_curve_to 0 0 5 5 10 10\npath_curve_to 15 15 15 10 20 10"},
      {"M0 0 Q5 5 10 0 T20 0", SvgStatus::Ok,
       "path_move_to 0 0\npath_quad_to 5 5 10 0\npath_quad_to 15 -5 20 0"},
      {"M1 1 q1 1 2 0 t2 0", SvgStatus::Ok,
       "path_move_to 1 1\npath_quad_to 2 2 3 1\npath_quad_to 4 0 5 1"},
      {"M1 1 T5 5", SvgStatus::Ok, "path_move_to 1 1\npath_quad_to 1 1 5 5"},
      {"M0 0 Q1 1 2 2 C3 3 4 4 5 5 T9 9", SvgStatus::Ok,  // T after C: no reflection
       "path_move_to 0 0\npath_quad_to 1 1 2 2\npath_curve_to 3 3 4 4 5 5\n"
       "path_quad_to 5 5 9 9"},
      {"A5 5 0 0.9 1 10 10", SvgStatus::Ok, "path_arc_to 5 5 0 0 1 10 10"},
      {"M2 3 a4 5 30 1 0 10 10", SvgStatus::Ok, "path_move_to 2 3\npath_arc_to 4 5 30 1 0 12 13"},
      {"M0 0 A1 1 0 0 1 2 2 1 1 0 1 0 4 4", SvgStatus::Ok,
       "path_move_to 0 0\npath_arc_to 1 1 0 0 1 2 2\npath_arc_to 1 1 0 1 0 4 4"},
      {"M0 0 A1 1 0 1e20 -7 5 5", SvgStatus::Ok,  // flags saturate, never overflow
       "path_move_to 0 0\npath_arc_to 1 1 0 2147483647 -7 5 5"},
      {"M1 1 L5 5 Z l1 0 z", SvgStatus::Ok,
       "path_move_to 1 1\npath_line_to 5 5\npath_close\npath_line_to 2 1\npath_close"},
      {"M0 0 L10 10 Z 5 5", SvgStatus::Malformed,
       "path_move_to 0 0\npath_line_to 10 10\npath_close"},
      {"M0 0 X5", SvgStatus::Malformed, "path_move_to 0 0"},
      {",M0 0", SvgStatus::Malformed, ""},
      {"10 10", SvgStatus::Malformed, ""},
      {"M0 0 L 1 x", SvgStatus::Malformed, "path_move_to 0 0"},
  };
  for (const DataCase& c : cases) {
    SvgPath path;
    EXPECT_EQ(path.parse_data(c.text), c.status) << c.text;
    // An empty expectation is checked with empty() rather than a replay, which also proves no
    // command or number was stored.
    if (std::string(c.calls).empty()) {
      EXPECT_TRUE(path.empty()) << c.text;
    } else {
      EXPECT_EQ(replayed(path), c.calls) << c.text;
    }
  }
}

// One parse_points case; close asks for a closing segment after the points.
struct PointsCase {
  const char* text;
  bool close;
  SvgStatus status;
  const char* calls;
};

// The first pair becomes a moveto and each later pair a lineto. The close is added only when
// parsing succeeds, and empty text with close still yields a lone path_close.
TEST(SvgPathParsePoints, BuildsPolylinesAndPolygons) {
  const PointsCase cases[] = {
      {"0,0 10,0 10,10", false, SvgStatus::Ok,
       "path_move_to 0 0\npath_line_to 10 0\npath_line_to 10 10"},
      {"0,0 10,0 10,10", true, SvgStatus::Ok,
       "path_move_to 0 0\npath_line_to 10 0\npath_line_to 10 10\npath_close"},
      {" 1 2 3 4 ", true, SvgStatus::Ok, "path_move_to 1 2\npath_line_to 3 4\npath_close"},
      {"0,0 10", true, SvgStatus::Malformed, "path_move_to 0 0"},  // no close on failure
      {"0,0,", false, SvgStatus::Malformed, "path_move_to 0 0"},
      {"0,0 a", false, SvgStatus::Malformed, "path_move_to 0 0"},
      {"", true, SvgStatus::Ok, "path_close"},
  };
  for (const PointsCase& c : cases) {
    SvgPath path;
    EXPECT_EQ(path.parse_points(c.text, c.close), c.status) << c.text;
    EXPECT_EQ(replayed(path), c.calls) << c.text;
  }
}

TEST(SvgPathBuilder, KeepsCurrentPointSubpathStartAndReflections) {
  SvgPath path;
  ASSERT_EQ(path.move_to(1, 2), SvgStatus::Ok);
  ASSERT_EQ(path.curve_to(0, 0, 3, 4, 5, 6), SvgStatus::Ok);
  // The reflection is the second control point mirrored about the end: (2*5-3, 2*6-4) = (7, 8).
  EXPECT_EQ(path.cubic_reflection_x, 7);
  EXPECT_EQ(path.cubic_reflection_y, 8);
  ASSERT_EQ(path.quad_to(4, 4, 6, 6), SvgStatus::Ok);
  // Mirroring the control (4,4) about the end (6,6) gives (8,8).
  EXPECT_EQ(path.quad_reflection_x, 8);
  EXPECT_EQ(path.quad_reflection_y, 8);
  EXPECT_EQ(path.last_command, static_cast<int32_t>(SvgPathCommand::QuadTo));
  ASSERT_EQ(path.close(), SvgStatus::Ok);
  // close moves the current point back to the subpath start, (1,2) from move_to.
  EXPECT_EQ(path.current_x, 1);
  EXPECT_EQ(path.current_y, 2);
  EXPECT_EQ(path.last_command, static_cast<int32_t>(SvgPathCommand::Close));
}

// Built command by command the block grows by doubling; read from text, or
// copied, it holds exactly its commands and numbers, however long the text.
TEST(SvgPathStorage, GrowsWhileBuiltAndIsExactOnceRead) {
  SvgPath path;
  std::string expected;
  // Twenty arcs of seven numbers each give 140 numbers and 20 commands.
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(path.arc_to(i, i + 1, 0, i % 2, 1, i + 2, i + 3), SvgStatus::Ok);
    if (i > 0) expected += '\n';
    // Each expected line is formatted by a throwaway engine, so it matches the replay's number
    // text exactly.
    RecordingEngine format;
    format.path_arc_to(i, i + 1, 0, i % 2, 1, i + 2, i + 3);
    expected += format.calls[0];
  }
  EXPECT_EQ(path.number_count, 140u);
  // Built one call at a time, capacity may exceed the count until shrink_to_fit; after it, storage
  // is 140 doubles plus one byte per command.
  EXPECT_GE(path.number_capacity, 140u);
  EXPECT_EQ(replayed(path), expected);
  path.shrink_to_fit();
  EXPECT_EQ(path.storage_bytes(), 140 * sizeof(double) + 20);
  EXPECT_EQ(replayed(path), expected);

  // A short and a long text show that parsed storage is exact at any length. For lines = 3: one M,
  // three L and one Z give 5 commands and 2 + 2*3 = 8 numbers. Replay logs those 5 plus draw_path,
  // so calls[3] is the last lineto, path_line_to 3 -3.
  for (int lines : {3, 4000}) {
    std::string text = "M0 0";
    for (int i = 1; i <= lines; ++i) text += " L" + std::to_string(i) + " " + std::to_string(-i);
    text += " Z";
    SvgPath read;
    ASSERT_EQ(read.parse_data(text), SvgStatus::Ok);
    EXPECT_EQ(read.command_count, static_cast<uint32_t>(lines + 2));
    EXPECT_EQ(read.number_count, static_cast<uint32_t>(2 * lines + 2));
    EXPECT_EQ(read.storage_bytes(), read.number_count * sizeof(double) + read.command_count);
    RecordingEngine engine;
    ASSERT_EQ(read.replay(engine), SvgStatus::Ok);
    ASSERT_EQ(engine.calls.size(), static_cast<size_t>(lines + 3));
    EXPECT_EQ(engine.calls[lines],
              "path_line_to " + std::to_string(lines) + " -" + std::to_string(lines));
    SvgPath copy;
    // The copy is exact too, with the same byte count as its source.
    ASSERT_EQ(SvgPath::copy(copy, read), SvgStatus::Ok);
    EXPECT_EQ(copy.storage_bytes(), read.storage_bytes());
  }
  SvgPath points;
  // Three points and a close: 6 numbers and 4 commands (move, two lines, close).
  ASSERT_EQ(points.parse_points("1,2 3,4 5,6", true), SvgStatus::Ok);
  EXPECT_EQ(points.storage_bytes(), 6 * sizeof(double) + 4);
}

TEST(SvgPathReplay, StopsAtTheFirstFailingSlot) {
  SvgPath path;
  ASSERT_EQ(path.parse_data("M0 0 L1 1 L2 2 Z"), SvgStatus::Ok);
  RecordingEngine engine;
  // The failing slot is still logged, so the first lineto appears. Replay then returns its status
  // at once, and neither the later segments nor draw_path are called.
  engine.fail_slot("path_line_to", SvgStatus::OutOfMemory);
  EXPECT_EQ(path.replay(engine), SvgStatus::OutOfMemory);
  EXPECT_EQ(engine.joined(), "path_move_to 0 0\npath_line_to 1 1");

  RecordingEngine failing_draw;
  failing_draw.fail_slot("draw_path", SvgStatus::Malformed);
  // When only draw_path fails, all four segments and draw_path are logged (5 calls) and its status
  // is returned.
  EXPECT_EQ(path.replay(failing_draw), SvgStatus::Malformed);
  EXPECT_EQ(failing_draw.calls.size(), 5u);

  SvgPath empty;
  RecordingEngine only_draw;
  // An empty path still draws, with no segment calls before it.
  EXPECT_EQ(empty.replay(only_draw), SvgStatus::Ok);
  EXPECT_EQ(only_draw.joined(), "draw_path");
}

TEST(SvgPathCopy, ReplaysTheSourceIntoAnEmptiedDestination) {
  SvgPath source;
  ASSERT_EQ(source.parse_data("M1 2 C3 4 5 6 7 8 Q1 1 2 2 A1 2 3 1 0 4 5 z"), SvgStatus::Ok);
  // A hundred linetos are built on top of the parsed data, so the source mixes read and grown
  // storage.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(source.line_to(i, i), SvgStatus::Ok);
  SvgPath destination;
  // The destination starts non-empty; copy empties it, so its old M9 9 L8 8 must not show in the
  // replay.
  ASSERT_EQ(destination.parse_data("M9 9 L8 8"), SvgStatus::Ok);
  ASSERT_EQ(SvgPath::copy(destination, source), SvgStatus::Ok);
  EXPECT_EQ(replayed(destination), replayed(source));
  // Copy also carries the builder state, not only the segments.
  EXPECT_EQ(destination.current_x, source.current_x);
  EXPECT_EQ(destination.last_command, source.last_command);

  // Copying from an empty temporary leaves the destination empty.
  ASSERT_EQ(SvgPath::copy(destination, SvgPath{}), SvgStatus::Ok);
  EXPECT_TRUE(destination.empty());
}

TEST(SvgPathMove, TransfersTheBlocks) {
  SvgPath source;
  ASSERT_EQ(source.parse_data("M1 2 L3 4"), SvgStatus::Ok);
  SvgPath moved(std::move(source));
  // The moved-from path is left empty.
  EXPECT_TRUE(source.empty());
  EXPECT_EQ(replayed(moved), "path_move_to 1 2\npath_line_to 3 4");
  SvgPath assigned;
  ASSERT_EQ(assigned.parse_data("M5 5"), SvgStatus::Ok);
  // Move assignment drops the destination's own M5 5.
  assigned = std::move(moved);
  EXPECT_EQ(replayed(assigned), "path_move_to 1 2\npath_line_to 3 4");
}

}  // namespace
