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
struct SvgElement;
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

// Bits of SvgGradient::given: the attributes a gradient wrote itself, which
// win over what a reference resolved at the end of the parse brings.
enum SvgGradientGiven : uint32_t {
  kSvgGradientGivenUnits = 1u << 0,
  kSvgGradientGivenTransform = 1u << 1,
  kSvgGradientGivenSpread = 1u << 2,
  kSvgGradientGivenX1Cx = 1u << 3,
  kSvgGradientGivenY1Cy = 1u << 4,
  kSvgGradientGivenX2R = 1u << 5,
  kSvgGradientGivenY2Fx = 1u << 6,
  kSvgGradientGivenFy = 1u << 7,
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
  uint32_t given = 0;                  // SvgGradientGiven bits

  size_t stop_count() const { return stops.size(); }

  // The offset the stop at `index` stands for when painting: clamped to
  // [0, 1] and never below the offset of the stop before it.
  double stop_offset(size_t index) const;

  // The geometry defaults of `type` (also sets `type`).
  void set_type_defaults(int32_t new_type);

  // xlink:href, gradientUnits, gradientTransform, spreadMethod and the
  // geometry. BadValue for an unlisted keyword; the steps after it are not
  // done. A reference to a gradient that is not complete yet (defined later,
  // or itself waiting) is kept and resolved when the parse ends.
  static SvgStatus read_attributes(SvgGradient& gradient, SvgElement& element,
                                   SvgDocument& document, const SvgAttributes& attributes);
  // Makes `gradient` the combination of `reference` and what `gradient` gave
  // itself: the reference's record, its own given attributes over it, the
  // reference's stops followed by its own. The stops count against the copy
  // limit (OutOfMemory, nothing changed, past it).
  static SvgStatus inherit(SvgGradient& gradient, const SvgGradient& reference,
                           SvgDocument& document);
  // The parse step of "stop": appends one stop to the gradient that is the
  // frame's container. Malformed outside a gradient.
  static SvgStatus add_stop(SvgParser& parser, SvgParseFrame& frame,
                            const SvgAttributes& attributes);
};
