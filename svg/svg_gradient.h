#pragma once
// Linear and radial gradients: the kind data of Gradient elements and their
// colour stops. A gradient draws nothing itself; a fill or stroke reaches it
// through "url(#id)" and the render engine reads the record directly.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "svg/svg_attributes.h"
#include "svg/svg_color.h"
#include "svg/svg_length.h"
#include "svg/svg_matrix.h"
#include "svg/svg_status.h"

struct SvgDocument;
struct SvgParser;
struct SvgParseFrame;

inline constexpr int32_t kSvgGradientLinear = 0;
inline constexpr int32_t kSvgGradientRadial = 1;

// Codes of gradientUnits, patternUnits and patternContentUnits.
inline constexpr int32_t kSvgUnitsUserSpace = 0;
inline constexpr int32_t kSvgUnitsObjectBoundingBox = 1;

// Codes of spreadMethod.
inline constexpr int32_t kSvgSpreadPad = 0;
inline constexpr int32_t kSvgSpreadRepeat = 1;
inline constexpr int32_t kSvgSpreadReflect = 2;

// Reads "userSpaceOnUse" (0) or "objectBoundingBox" (1); BadValue, *units
// unchanged, for any other text.
SvgStatus svg_units_parse(std::string_view text, int32_t* units);

struct SvgGradientStop {
  SvgColor color;       // never currentColor: resolved when the stop is read
  double offset = 0.0;  // as written: "0.5" and "50%" both give 0.5; not clamped
  double opacity = 1.0;
};

struct SvgGradient {
  int32_t type = kSvgGradientLinear;
  // Linear: x1, y1, x2, y2. Radial: cx, cy, r, fx, and fy in `fy`.
  SvgLength x1_cx{0.0, SvgLengthUnit::Percent, SvgLengthDirection::Horizontal};
  SvgLength y1_cy{0.0, SvgLengthUnit::Percent, SvgLengthDirection::Vertical};
  SvgLength x2_r{100.0, SvgLengthUnit::Percent, SvgLengthDirection::Horizontal};
  SvgLength y2_fx{0.0, SvgLengthUnit::Percent, SvgLengthDirection::Vertical};
  SvgLength fy{50.0, SvgLengthUnit::Percent, SvgLengthDirection::Vertical};
  int32_t units = kSvgUnitsObjectBoundingBox;
  int32_t spread = kSvgSpreadPad;
  SvgMatrix transform;                 // gradientTransform
  std::vector<SvgGradientStop> stops;  // in document order, referenced ones first

  size_t stop_count() const { return stops.size(); }

  // The offset the stop at `index` stands for when painting: clamped to
  // [0, 1] and never below the offset of the stop before it.
  double stop_offset(size_t index) const;

  // The geometry defaults of `type` (also sets `type`).
  void set_type_defaults(int32_t new_type);

  // xlink:href (an earlier gradient), gradientUnits, gradientTransform,
  // spreadMethod and the geometry. BadValue for an unlisted keyword; the
  // steps after it are not done.
  static SvgStatus read_attributes(SvgGradient& gradient, SvgDocument& document,
                                   const SvgAttributes& attributes);
  // The parse step of "stop": appends one stop to the gradient that is the
  // frame's container. Malformed outside a gradient.
  static SvgStatus add_stop(SvgParser& parser, SvgParseFrame& frame,
                            const SvgAttributes& attributes);
};
