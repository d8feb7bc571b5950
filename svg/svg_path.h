#pragma once
// Stored path geometry: a list of absolute commands with their numbers, kept
// in one block of exactly the size they need once a path is read, and
// replayed into a RenderEngine.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "svg/render_engine.h"
#include "svg/svg_status.h"

// The six stored command codes (all absolute).
enum class SvgPathCommand : int32_t {
  MoveTo = 0,   // x y
  LineTo = 2,   // x y
  CurveTo = 8,  // x1 y1 x2 y2 x y
  QuadTo = 12,  // x1 y1 x y
  ArcTo = 16,   // rx ry rotation large-arc sweep x y
  Close = 18,   // none
};

// How many numbers a stored command carries.
int svg_path_command_numbers(SvgPathCommand command);

struct SvgPath {
  double start_x = 0.0;  // start of the current subpath (the last moveto)
  double start_y = 0.0;
  double current_x = 0.0;
  double current_y = 0.0;
  int32_t last_command = 0;         // code of the last command appended
  double cubic_reflection_x = 0.0;  // last cubic's second control point reflected
  double cubic_reflection_y = 0.0;  // about its end point
  double quad_reflection_x = 0.0;   // last quadratic's control point reflected
  double quad_reflection_y = 0.0;   // about its end point
  // One owned block: the numbers of all commands in order, then the command
  // codes, one byte each.
  double* numbers = nullptr;
  uint8_t* commands = nullptr;
  uint32_t number_count = 0;
  uint32_t number_capacity = 0;
  uint32_t command_count = 0;
  uint32_t command_capacity = 0;

  SvgPath() = default;
  ~SvgPath() { release(); }
  SvgPath(const SvgPath&) = delete;
  SvgPath& operator=(const SvgPath&) = delete;
  SvgPath(SvgPath&& other) noexcept;
  SvgPath& operator=(SvgPath&& other) noexcept;

  bool empty() const { return command_count == 0; }
  // The bytes of the block.
  size_t storage_bytes() const;

  // Builder: each appends one command and keeps the bookkeeping; OutOfMemory
  // when the block cannot grow (the path keeps what fit). The block grows
  // by doubling while a path is built.
  SvgStatus move_to(double x, double y);
  SvgStatus line_to(double x, double y);
  SvgStatus curve_to(double x1, double y1, double x2, double y2, double x, double y);
  SvgStatus quad_to(double x1, double y1, double x, double y);
  SvgStatus arc_to(double rx, double ry, double rotation, int large_arc, int sweep, double x,
                   double y);
  SvgStatus close();
  // Gives back the room the doubling left unused; keeps the block as it is
  // when a smaller one cannot be had.
  void shrink_to_fit();

  // Path data (the "d" attribute). An unexpected character gives Malformed,
  // keeping what was appended before it; an incomplete last set of numbers is
  // dropped silently. The block ends up of exactly the size needed.
  SvgStatus parse_data(std::string_view text);
  // A points list ("points" of polyline, and of polygon with close true).
  // An odd number count or trailing text gives Malformed after the complete
  // pairs were stored (and no close). The block ends up of exactly the size
  // needed.
  SvgStatus parse_points(std::string_view text, bool close);

  // Calls the path slots for every command, then draw_path. The first
  // non-Ok status stops the replay and is returned.
  SvgStatus replay(RenderEngine& engine) const;

  // Makes `destination` an exact copy of `source` (commands, numbers and
  // bookkeeping). On OutOfMemory `destination` is empty.
  static SvgStatus copy(SvgPath& destination, const SvgPath& source);

  // Releases the block and resets the bookkeeping; the path is empty.
  void release();
};
