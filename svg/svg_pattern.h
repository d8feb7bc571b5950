#pragma once
// Patterns: the kind data of Pattern elements. The pattern's children live in
// its content group, which the render engine draws into a tile with
// SvgElement::render (see SvgElement::pattern).

#include <cstdint>
#include <memory>

#include "svg/svg_attributes.h"
#include "svg/svg_element_ptr.h"
#include "svg/svg_gradient.h"
#include "svg/svg_length.h"
#include "svg/svg_matrix.h"
#include "svg/svg_status.h"

struct SvgElement;

struct SvgPattern {
  // A Group element holding the pattern's children. Its parent is the
  // pattern element; it is in no child list.
  SvgElementPtr content;
  int32_t units = kSvgUnitsObjectBoundingBox;  // patternUnits
  int32_t content_units = kSvgUnitsUserSpace;  // patternContentUnits
  SvgLength x{0.0, SvgLengthUnit::Percent, SvgLengthDirection::Horizontal};
  SvgLength y{0.0, SvgLengthUnit::Percent, SvgLengthDirection::Horizontal};
  SvgLength width{0.0, SvgLengthUnit::Percent, SvgLengthDirection::Horizontal};
  SvgLength height{0.0, SvgLengthUnit::Percent, SvgLengthDirection::Horizontal};
  SvgMatrix transform;  // patternTransform

  // patternUnits, patternContentUnits, x, y, width, height, patternTransform.
  // BadValue for an unlisted units keyword (the rest is not read).
  static SvgStatus read_attributes(SvgPattern& pattern, const SvgAttributes& attributes);
};
