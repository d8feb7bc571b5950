#include "svg/svg_pattern.h"

#include <string_view>

namespace {

SvgStatus read_units(const SvgAttributes& attributes, std::string_view name, int32_t* units) {
  const char* text = attributes.find(name);
  return text == nullptr ? SvgStatus::Ok : svg_units_parse(text, units);
}

void read_length(SvgLength& length, const SvgAttributes& attributes, std::string_view name) {
  length.parse("0");
  if (const char* text = attributes.find(name)) length.parse(text);
}

}  // namespace

SvgStatus SvgPattern::read_attributes(SvgPattern& pattern, const SvgAttributes& attributes) {
  SvgStatus status = read_units(attributes, "patternUnits", &pattern.units);
  if (status != SvgStatus::Ok) return status;
  status = read_units(attributes, "patternContentUnits", &pattern.content_units);
  if (status != SvgStatus::Ok) return status;
  read_length(pattern.x, attributes, "x");
  read_length(pattern.y, attributes, "y");
  read_length(pattern.width, attributes, "width");
  read_length(pattern.height, attributes, "height");
  pattern.transform.identity();
  if (const char* transform = attributes.find("patternTransform")) {
    pattern.transform.parse(transform);
  }
  return SvgStatus::Ok;
}
