/*
 * Turns path data and points lists into an SvgPath that stores only absolute commands with their
 * numbers, and replays that path into a RenderEngine. parse_data and parse_points size a first
 * block from the text's length, then feed the text through read_data or read_points into the
 * builder methods, and finally shrink the block to its counts. Each builder method appends through
 * path_append, which grows the block by doubling in make_room and resize_block. The builders also
 * update the current point, the subpath start, the reflection points and last_command, which
 * apply_path_command reads for relative and smooth commands. replay reads the commands back in
 * order, taking each one's numbers from the shared array.
 */
#include "svg/svg_path.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "svg/svg_numbers.h"

namespace {

// One row of kPathCommands: `numbers` is the size of one set of numbers, and `code` is what
// apply_path_command switches on.
struct PathCommandEntry {
  char letter;
  int numbers;
  int32_t code;
};

// Path data command letters (case-sensitive), with their count of numbers and
// the code of the command as read (relative codes are odd).
constexpr PathCommandEntry kPathCommands[] = {
    {'M', 2, 0},  {'m', 2, 1},  {'L', 2, 2},  {'l', 2, 3},  {'H', 1, 4},
    {'h', 1, 5},  {'V', 1, 6},  {'v', 1, 7},  {'C', 6, 8},  {'c', 6, 9},
    {'S', 4, 10}, {'s', 4, 11}, {'Q', 4, 12}, {'q', 4, 13}, {'T', 2, 14},
    {'t', 2, 15}, {'A', 7, 16}, {'a', 7, 17}, {'Z', 0, 18}, {'z', 0, 18},
};

// A linear search over the 20 letters. Any other character gives nullptr, which read_data turns
// into Malformed.
const PathCommandEntry* find_path_command(char letter) {
  for (const PathCommandEntry& entry : kPathCommands) {
    if (entry.letter == letter) return &entry;
  }
  return nullptr;
}

// Applies one set of numbers of the command `code` to the path.
SvgStatus apply_path_command(SvgPath& path, int32_t code, const double* v) {
  // The current point is taken before anything is appended, because each builder call moves it.
  // For example, with the current point at (10,5), "l 3 4" gives code 3 and line_to(13,9).
  const double cx = path.current_x;
  const double cy = path.current_y;
  switch (code) {
    case 0: return path.move_to(v[0], v[1]);
    case 1: return path.move_to(cx + v[0], cy + v[1]);
    case 2: return path.line_to(v[0], v[1]);
    case 3: return path.line_to(cx + v[0], cy + v[1]);
    case 4: return path.line_to(v[0], cy);
    case 5: return path.line_to(cx + v[0], cy);
    case 6: return path.line_to(cx, v[0]);
    case 7: return path.line_to(cx, cy + v[0]);
    case 8: return path.curve_to(v[0], v[1], v[2], v[3], v[4], v[5]);
    case 9: return path.curve_to(cx + v[0], cy + v[1], cx + v[2], cy + v[3], cx + v[4], cy + v[5]);
    case 10:
    case 11: {
      // S and T are stored as CurveTo and QuadTo, so a chain of smooth commands keeps reflecting.
      // The first control point is the reflection only when the last appended command was a cubic;
      // otherwise it is the current point.
      const bool smooth = path.last_command == static_cast<int32_t>(SvgPathCommand::CurveTo);
      const double rx = smooth ? path.cubic_reflection_x : cx;
      const double ry = smooth ? path.cubic_reflection_y : cy;
      // The offset is added only to the new points, because the reflection point is already
      // absolute.
      const double ox = code == 11 ? cx : 0.0;
      const double oy = code == 11 ? cy : 0.0;
      return path.curve_to(rx, ry, ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
    }
    case 12: return path.quad_to(v[0], v[1], v[2], v[3]);
    case 13: return path.quad_to(cx + v[0], cy + v[1], cx + v[2], cy + v[3]);
    case 14:
    case 15: {
      const bool smooth = path.last_command == static_cast<int32_t>(SvgPathCommand::QuadTo);
      const double rx = smooth ? path.quad_reflection_x : cx;
      const double ry = smooth ? path.quad_reflection_y : cy;
      const double ox = code == 15 ? cx : 0.0;
      const double oy = code == 15 ? cy : 0.0;
      return path.quad_to(rx, ry, ox + v[0], oy + v[1]);
    }
    case 16:
    case 17: {
      const double ox = code == 17 ? cx : 0.0;
      const double oy = code == 17 ? cy : 0.0;
      return path.arc_to(v[0], v[1], v[2], svg_truncate_to_int32(v[3]), svg_truncate_to_int32(v[4]),
                         ox + v[5], oy + v[6]);
    }
    default: return path.close();
  }
}

}  // namespace

// replay uses this to step through the shared number array. A value outside the six codes counts
// as 0.
int svg_path_command_numbers(SvgPathCommand command) {
  switch (command) {
    case SvgPathCommand::MoveTo:
    case SvgPathCommand::LineTo: return 2;
    case SvgPathCommand::CurveTo: return 6;
    case SvgPathCommand::QuadTo: return 4;
    case SvgPathCommand::ArcTo: return 7;
    case SvgPathCommand::Close: return 0;
  }
  return 0;
}

namespace {

// A block holding `numbers` numbers and then `commands` command codes.
size_t block_bytes(uint32_t numbers, uint32_t commands) {
  // The doubles come first, so they start at the block's malloc alignment. The codes follow, one
  // byte each. For example, 16 numbers and 8 commands take 128 + 8 = 136 bytes.
  return size_t{numbers} * sizeof(double) + commands;
}

// Moves the path's contents into a block of the given capacities (not
// below its counts); false when the block cannot be had.
bool resize_block(SvgPath& path, uint32_t number_capacity, uint32_t command_capacity) {
  // The capacities must not be below the counts, because the counts are copied as they are. When
  // the malloc fails, the old block and the counts are left untouched. When both capacities are
  // zero, the block is freed and both pointers become null.
  double* numbers = nullptr;
  uint8_t* commands = nullptr;
  // The sum is taken in size_t so that two large uint32_t capacities cannot wrap to zero.
  if (number_capacity + size_t{command_capacity} > 0) {
    void* block = std::malloc(block_bytes(number_capacity, command_capacity));
    if (block == nullptr) return false;
    numbers = static_cast<double*>(block);
    commands = reinterpret_cast<uint8_t*>(numbers + number_capacity);
    if (path.number_count > 0) {
      std::memcpy(numbers, path.numbers, path.number_count * sizeof(double));
    }
    if (path.command_count > 0) std::memcpy(commands, path.commands, path.command_count);
  }
  std::free(path.numbers);
  path.numbers = numbers;
  path.commands = commands;
  path.number_capacity = number_capacity;
  path.command_capacity = command_capacity;
  return true;
}

// Room for one more command and `count` more numbers, doubling what runs out.
bool make_room(SvgPath& path, int count) {
  // A capacity doubles only while it is below UINT32_MAX / 4, so the doubled value always fits in
  // uint32_t. One doubling is enough, since a set has at most 7 numbers and the first number
  // capacity is 16.
  constexpr uint32_t kLargest = UINT32_MAX / 4;
  uint32_t numbers = path.number_capacity;
  uint32_t commands = path.command_capacity;
  // Only the side that runs out grows. For example, with 15 of 16 numbers used and 2 more needed,
  // numbers go to 32 while the command capacity stays the same.
  if (path.number_count + static_cast<uint32_t>(count) > numbers) {
    if (numbers >= kLargest) return false;
    numbers = numbers == 0 ? 16 : numbers * 2;
  }
  if (path.command_count == commands) {
    if (commands >= kLargest) return false;
    commands = commands == 0 ? 8 : commands * 2;
  }
  return resize_block(path, numbers, commands);
}

// Appends one command code and its numbers.
SvgStatus path_append(SvgPath& path, SvgPathCommand command, const double* numbers, int count) {
  // On OutOfMemory nothing is appended, and the counts and last_command stay as they were.
  if ((path.command_count == path.command_capacity ||
       path.number_count + static_cast<uint32_t>(count) > path.number_capacity) &&
      !make_room(path, count)) {
    return SvgStatus::OutOfMemory;
  }
  path.commands[path.command_count++] = static_cast<uint8_t>(command);
  for (int i = 0; i < count; ++i) path.numbers[path.number_count++] = numbers[i];
  path.last_command = static_cast<int32_t>(command);
  return SvgStatus::Ok;
}

}  // namespace

// The members start at their defaults, so the release inside the assignment frees a null block.
SvgPath::SvgPath(SvgPath&& other) noexcept { *this = std::move(other); }

// The self check keeps a path from freeing its own block. The final other.release() also resets
// the moved-from path's coordinates, not just its pointers.
SvgPath& SvgPath::operator=(SvgPath&& other) noexcept {
  if (this != &other) {
    release();
    start_x = other.start_x;
    start_y = other.start_y;
    current_x = other.current_x;
    current_y = other.current_y;
    last_command = other.last_command;
    cubic_reflection_x = other.cubic_reflection_x;
    cubic_reflection_y = other.cubic_reflection_y;
    quad_reflection_x = other.quad_reflection_x;
    quad_reflection_y = other.quad_reflection_y;
    numbers = std::exchange(other.numbers, nullptr);
    commands = std::exchange(other.commands, nullptr);
    number_count = std::exchange(other.number_count, 0);
    number_capacity = std::exchange(other.number_capacity, 0);
    command_count = std::exchange(other.command_count, 0);
    command_capacity = std::exchange(other.command_capacity, 0);
    other.release();
  }
  return *this;
}

// The result of resize_block is ignored, so a failed shrink keeps the larger block. When both
// counts are zero, the block is freed.
void SvgPath::shrink_to_fit() {
  if (number_capacity == number_count && command_capacity == command_count) return;
  resize_block(*this, number_count, command_count);
}

// The coordinates change only after a successful append, so a failed append leaves the path's
// state consistent with what it stores.
SvgStatus SvgPath::move_to(double x, double y) {
  const double numbers[] = {x, y};
  SvgStatus status = path_append(*this, SvgPathCommand::MoveTo, numbers, 2);
  if (status != SvgStatus::Ok) return status;
  current_x = start_x = x;
  current_y = start_y = y;
  return SvgStatus::Ok;
}

SvgStatus SvgPath::line_to(double x, double y) {
  const double numbers[] = {x, y};
  SvgStatus status = path_append(*this, SvgPathCommand::LineTo, numbers, 2);
  if (status != SvgStatus::Ok) return status;
  current_x = x;
  current_y = y;
  return SvgStatus::Ok;
}

SvgStatus SvgPath::curve_to(double x1, double y1, double x2, double y2, double x, double y) {
  const double numbers[] = {x1, y1, x2, y2, x, y};
  SvgStatus status = path_append(*this, SvgPathCommand::CurveTo, numbers, 6);
  if (status != SvgStatus::Ok) return status;
  current_x = x;
  current_y = y;
  // This is the end point plus (end minus second control). For example, end (10,10) with control
  // (8,6) gives (12,14), which a following S uses as its first control point.
  cubic_reflection_x = 2 * x - x2;
  cubic_reflection_y = 2 * y - y2;
  return SvgStatus::Ok;
}

SvgStatus SvgPath::quad_to(double x1, double y1, double x, double y) {
  const double numbers[] = {x1, y1, x, y};
  SvgStatus status = path_append(*this, SvgPathCommand::QuadTo, numbers, 4);
  if (status != SvgStatus::Ok) return status;
  current_x = x;
  current_y = y;
  quad_reflection_x = 2 * x - x1;
  quad_reflection_y = 2 * y - y1;
  return SvgStatus::Ok;
}

// The flags are stored as doubles so that every command's numbers fit one array of doubles.
SvgStatus SvgPath::arc_to(double rx, double ry, double rotation, int large_arc, int sweep, double x,
                          double y) {
  const double numbers[] = {
      rx, ry, rotation, static_cast<double>(large_arc), static_cast<double>(sweep), x, y};
  SvgStatus status = path_append(*this, SvgPathCommand::ArcTo, numbers, 7);
  if (status != SvgStatus::Ok) return status;
  current_x = x;
  current_y = y;
  return SvgStatus::Ok;
}

SvgStatus SvgPath::close() {
  SvgStatus status = path_append(*this, SvgPathCommand::Close, nullptr, 0);
  if (status != SvgStatus::Ok) return status;
  // After a close, the next relative command is measured from the subpath start.
  current_x = start_x;
  current_y = start_y;
  return SvgStatus::Ok;
}

namespace {

// Each command letter is followed by as many full sets of numbers as scan_numbers accepts. The
// first scan that fails ends that command, and `i` advances by the `end` that the scan reports.
// The outer loop then needs a command letter or the end of the text.
SvgStatus read_data(SvgPath& path, std::string_view text) {
  size_t i = 0;
  while (true) {
    while (i < text.size() && svg_is_space(text[i])) ++i;
    // Empty text, or text made only of spaces, gives Ok with nothing appended.
    if (i >= text.size()) return SvgStatus::Ok;
    const PathCommandEntry* entry = find_path_command(text[i]);
    if (entry == nullptr) return SvgStatus::Malformed;
    ++i;
    if (entry->numbers == 0) {
      SvgStatus status = path.close();
      if (status != SvgStatus::Ok) return status;
      continue;
    }
    int32_t code = entry->code;
    while (true) {
      double values[7];
      size_t end = 0;
      if (scan_numbers(text.substr(i), entry->numbers, values, &end) != SvgStatus::Ok) {
        i += end;
        break;
      }
      i += end;
      SvgStatus status = apply_path_command(path, code, values);
      if (status != SvgStatus::Ok) return status;
      // Further pairs after a moveto are linetos.
      if (code == 0) code = 2;
      // For example, "m 1 1 2 2" gives move_to(1,1) and then line_to(3,3), because the second pair
      // is relative to the new current point.
      if (code == 1) code = 3;
    }
  }
}

// The first pair is a move_to and each later pair a line_to. Any scan failure returns Malformed
// before the close, keeping the pairs already stored.
SvgStatus read_points(SvgPath& path, std::string_view text, bool close_path) {
  size_t i = 0;
  bool first = true;
  while (i < text.size()) {
    double values[2];
    size_t end = 0;
    if (scan_numbers(text.substr(i), 2, values, &end) != SvgStatus::Ok) {
      return SvgStatus::Malformed;
    }
    i += end;
    SvgStatus status =
        first ? path.move_to(values[0], values[1]) : path.line_to(values[0], values[1]);
    if (status != SvgStatus::Ok) return status;
    first = false;
    // Skipping spaces here lets trailing spaces end the loop instead of failing another scan.
    i = svg_skip_space(text, i);
  }
  return close_path ? path.close() : SvgStatus::Ok;
}

// Room for what `text` probably holds, so that a short path is read into
// one block and only shrunk afterwards: a number takes at least one
// character and a separator, most commands several numbers. Long texts
// start from a bounded guess and grow by doubling.
void reserve_for(SvgPath& path, std::string_view text) {
  // A path that already has a block keeps it. The guess is capped at 8192 characters: a
  // 100-character text gets 50 numbers and 25 commands, and a 20-character text gets the minimums
  // of 16 and 8. A failed resize is ignored, because path_append grows the block on demand.
  if (path.number_capacity > 0 || path.command_capacity > 0) return;
  const uint32_t guess = static_cast<uint32_t>(std::min<size_t>(text.size(), 8192));
  resize_block(path, std::max<uint32_t>(16, guess / 2), std::max<uint32_t>(8, guess / 4));
}

}  // namespace

// The shrink runs even after a failure, so the commands kept before the failure sit in an exact
// block.
SvgStatus SvgPath::parse_data(std::string_view text) {
  reserve_for(*this, text);
  SvgStatus status = read_data(*this, text);
  shrink_to_fit();
  return status;
}

SvgStatus SvgPath::parse_points(std::string_view text, bool close_path) {
  reserve_for(*this, text);
  SvgStatus status = read_points(*this, text, close_path);
  shrink_to_fit();
  return status;
}

// `used` counts the numbers consumed so far. A command byte outside the six codes consumes no
// numbers and calls no slot. draw_path is reached only when every slot returned Ok.
SvgStatus SvgPath::replay(RenderEngine& engine) const {
  uint32_t used = 0;
  for (uint32_t k = 0; k < command_count; ++k) {
    const SvgPathCommand command = static_cast<SvgPathCommand>(commands[k]);
    const uint32_t count = static_cast<uint32_t>(svg_path_command_numbers(command));
    // The subtraction cannot wrap, because this check keeps `used` at or below number_count.
    // Stored counts that do not match give Malformed instead of a read past the numbers.
    if (count > number_count - used) return SvgStatus::Malformed;
    const double* v = numbers + used;
    used += count;
    SvgStatus status = SvgStatus::Ok;
    switch (command) {
      case SvgPathCommand::MoveTo: status = engine.path_move_to(v[0], v[1]); break;
      case SvgPathCommand::LineTo: status = engine.path_line_to(v[0], v[1]); break;
      case SvgPathCommand::CurveTo:
        status = engine.path_curve_to(v[0], v[1], v[2], v[3], v[4], v[5]);
        break;
      case SvgPathCommand::QuadTo: status = engine.path_quad_to(v[0], v[1], v[2], v[3]); break;
      case SvgPathCommand::ArcTo:
        status = engine.path_arc_to(v[0], v[1], v[2], svg_truncate_to_int32(v[3]),
                                    svg_truncate_to_int32(v[4]), v[5], v[6]);
        break;
      case SvgPathCommand::Close: status = engine.path_close(); break;
    }
    if (status != SvgStatus::Ok) return status;
  }
  return engine.draw_path();
}

// The size comes from the capacities, so it includes any unused doubling room until shrink_to_fit.
size_t SvgPath::storage_bytes() const { return block_bytes(number_capacity, command_capacity); }

// With zero counts, resize_block only frees, so copying an empty source succeeds and leaves null
// pointers.
SvgStatus SvgPath::copy(SvgPath& destination, const SvgPath& source) {
  if (&destination == &source) return SvgStatus::Ok;
  destination.release();
  if (!resize_block(destination, source.number_count, source.command_count)) {
    return SvgStatus::OutOfMemory;
  }
  if (source.number_count > 0) {
    std::memcpy(destination.numbers, source.numbers, source.number_count * sizeof(double));
  }
  if (source.command_count > 0) {
    std::memcpy(destination.commands, source.commands, source.command_count);
  }
  destination.number_count = source.number_count;
  destination.command_count = source.command_count;
  destination.start_x = source.start_x;
  destination.start_y = source.start_y;
  destination.current_x = source.current_x;
  destination.current_y = source.current_y;
  destination.last_command = source.last_command;
  destination.cubic_reflection_x = source.cubic_reflection_x;
  destination.cubic_reflection_y = source.cubic_reflection_y;
  destination.quad_reflection_x = source.quad_reflection_x;
  destination.quad_reflection_y = source.quad_reflection_y;
  return SvgStatus::Ok;
}

// Only `numbers` is freed, because `commands` points into the same block.
void SvgPath::release() {
  std::free(numbers);
  numbers = nullptr;
  commands = nullptr;
  number_count = number_capacity = 0;
  command_count = command_capacity = 0;
  start_x = start_y = current_x = current_y = 0.0;
  cubic_reflection_x = cubic_reflection_y = 0.0;
  quad_reflection_x = quad_reflection_y = 0.0;
  last_command = 0;
}
