/*
 * Reads a pattern element's attributes into SvgPattern. The two units keywords are read first, and
 * a bad keyword returns before any length or transform is touched. Each length falls back to zero
 * when it is absent or does not parse. The transform is reset to identity and then parsed, and
 * that parse's status is not checked.
 */
#include "svg/svg_pattern.h"

#include <string_view>

namespace {

// An absent attribute keeps the field's current units and gives Ok.
SvgStatus read_units(const SvgAttributes& attributes, SvgAttributeName name, int32_t* units) {
  const char* text = attributes.get(name);
  return text == nullptr ? SvgStatus::Ok : svg_units_parse(text, units);
}

void read_length(SvgLength& length, const SvgAttributes& attributes, SvgAttributeName name) {
  const char* text = attributes.get(name);
  // A missing or unparsable value is replaced by "0", which overrides the field's initial value.
  if (text != nullptr && length.parse(text) == SvgStatus::Ok) return;
  length.parse("0");
}

}  // namespace

SvgStatus SvgPattern::read_attributes(SvgPattern& pattern, const SvgAttributes& attributes) {
  SvgStatus status = read_units(attributes, SvgAttributeName::PatternUnits, &pattern.units);
  if (status != SvgStatus::Ok) return status;
  status = read_units(attributes, SvgAttributeName::PatternContentUnits, &pattern.content_units);
  if (status != SvgStatus::Ok) return status;
  read_length(pattern.x, attributes, SvgAttributeName::X);
  read_length(pattern.y, attributes, SvgAttributeName::Y);
  read_length(pattern.width, attributes, SvgAttributeName::Width);
  read_length(pattern.height, attributes, SvgAttributeName::Height);
  // The reset comes first, so an absent patternTransform leaves the identity in place.
  pattern.transform.identity();
  if (const char* transform = attributes.get(SvgAttributeName::PatternTransform)) {
    pattern.transform.parse(transform);
  }
  return SvgStatus::Ok;
}
