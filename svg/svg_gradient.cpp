#include "svg/svg_gradient.h"

#include <new>
#include <string_view>
#include <utility>

#include "svg/svg_document.h"
#include "svg/svg_numbers.h"
#include "svg/svg_parser.h"

double SvgGradient::stop_offset(size_t index) const {
  double floor = 0.0;
  double offset = 0.0;
  for (size_t i = 0; i <= index && i < stops.size(); ++i) {
    offset = stops[i].offset;
    if (!(offset >= floor)) offset = floor;  // also catches NaN
    if (offset > 1.0) offset = 1.0;
    floor = offset;
  }
  return offset;
}

void SvgGradient::set_type_defaults(int32_t new_type) {
  type = new_type;
  if (type == kSvgGradientRadial) {
    x1_cx.set(50.0, SvgLengthUnit::Percent, SvgLengthDirection::Horizontal);
    y1_cy.set(50.0, SvgLengthUnit::Percent, SvgLengthDirection::Vertical);
    x2_r.set(50.0, SvgLengthUnit::Percent, SvgLengthDirection::Horizontal);
    y2_fx.set(50.0, SvgLengthUnit::Percent, SvgLengthDirection::Horizontal);
    fy.set(50.0, SvgLengthUnit::Percent, SvgLengthDirection::Vertical);
  } else {
    x1_cx.set(0.0, SvgLengthUnit::Percent, SvgLengthDirection::Horizontal);
    y1_cy.set(0.0, SvgLengthUnit::Percent, SvgLengthDirection::Vertical);
    x2_r.set(100.0, SvgLengthUnit::Percent, SvgLengthDirection::Horizontal);
    y2_fx.set(0.0, SvgLengthUnit::Percent, SvgLengthDirection::Vertical);
    fy.set(50.0, SvgLengthUnit::Percent, SvgLengthDirection::Vertical);
  }
}

namespace {

// Default first, then the attribute text when present.
void read_length(SvgLength& length, const SvgAttributes& attributes, std::string_view name,
                 std::string_view default_text) {
  length.parse(default_text);
  if (const char* text = attributes.find(name)) length.parse(text);
}

// The geometry lengths an attribute replaces; an absent one keeps what the
// record holds (its type's default, or the referenced gradient's value).
void read_present(SvgLength& length, const SvgAttributes& attributes, std::string_view name,
                  std::string_view default_text) {
  if (attributes.find(name) != nullptr) read_length(length, attributes, name, default_text);
}

// The leading number of a stop's offset or opacity; a "%" right after it
// divides by 100. No number: 0.
double read_fraction(const char* text) {
  std::string_view value(text);
  double number = 0.0;
  size_t consumed = 0;
  if (!svg_read_number(value, &number, &consumed)) return 0.0;
  if (consumed < value.size() && value[consumed] == '%') number /= 100.0;
  return number;
}

// Copies the referenced gradient's record, stops included, into `gradient`;
// the stops count against the copy limit.
SvgStatus copy_reference(SvgGradient& gradient, const SvgGradient& reference,
                         SvgDocument& document) {
  uint64_t bytes = uint64_t{reference.stops.size()} * sizeof(SvgGradientStop);
  if (!svg_document_may_copy(document, bytes) || !svg_document_may_allocate(document)) {
    return SvgStatus::OutOfMemory;
  }
  int32_t own_type = gradient.type;
  try {
    gradient = reference;
  } catch (const std::bad_alloc&) {
    return SvgStatus::OutOfMemory;
  }
  // Of a gradient of the other type only units, spread, transform and stops
  // are taken.
  if (reference.type != own_type) gradient.set_type_defaults(own_type);
  return SvgStatus::Ok;
}

}  // namespace

SvgStatus svg_units_parse(std::string_view text, int32_t* units) {
  if (text == "userSpaceOnUse") {
    *units = kSvgUnitsUserSpace;
  } else if (text == "objectBoundingBox") {
    *units = kSvgUnitsObjectBoundingBox;
  } else {
    return SvgStatus::BadValue;
  }
  return SvgStatus::Ok;
}

SvgStatus SvgGradient::read_attributes(SvgGradient& gradient, SvgDocument& document,
                                       const SvgAttributes& attributes) {
  SvgStatus status = SvgStatus::Ok;
  if (const char* href = attributes.find_href(); href != nullptr && href[0] != '\0') {
    const SvgElement* target = SvgIdTable::find(document.ids, std::string_view(href).substr(1));
    if (target != nullptr && target->gradient() != nullptr) {
      status = copy_reference(gradient, *target->gradient(), document);
    }
  }
  if (const char* units = attributes.find("gradientUnits")) {
    SvgStatus read = svg_units_parse(units, &gradient.units);
    if (read != SvgStatus::Ok) return read;
  }
  if (const char* transform = attributes.find("gradientTransform")) {
    gradient.transform.parse(transform);
  }
  if (const char* spread = attributes.find("spreadMethod")) {
    std::string_view value(spread);
    if (value == "pad") {
      gradient.spread = kSvgSpreadPad;
    } else if (value == "reflect") {
      gradient.spread = kSvgSpreadReflect;
    } else if (value == "repeat") {
      gradient.spread = kSvgSpreadRepeat;
    } else {
      return SvgStatus::BadValue;
    }
  }
  if (gradient.type == kSvgGradientRadial) {
    read_present(gradient.x1_cx, attributes, "cx", "50%");
    read_present(gradient.y1_cy, attributes, "cy", "50%");
    read_present(gradient.x2_r, attributes, "r", "50%");
    // The focus defaults to the centre as it now is, never to the reference's.
    SvgLength fx = gradient.x1_cx;
    fx.set_direction(SvgLengthDirection::Horizontal);
    read_present(fx, attributes, "fx", "50%");
    gradient.y2_fx = fx;
    SvgLength fy = gradient.y1_cy;
    read_present(fy, attributes, "fy", "50%");
    gradient.fy = fy;
  } else {
    read_present(gradient.x1_cx, attributes, "x1", "0%");
    read_present(gradient.y1_cy, attributes, "y1", "0%");
    read_present(gradient.x2_r, attributes, "x2", "100%");
    read_present(gradient.y2_fx, attributes, "y2", "0%");
  }
  return status;
}

SvgStatus SvgGradient::add_stop(SvgParser& parser, SvgParseFrame& frame,
                                const SvgAttributes& attributes) {
  SvgElement* container = frame.container;
  SvgGradient* gradient = container != nullptr ? container->gradient() : nullptr;
  if (gradient == nullptr) return SvgStatus::Malformed;
  SvgDocument& document = *parser.document;

  // stop-color, stop-opacity, color and opacity, from "style" or as
  // presentation attributes.
  SvgStyle style;
  SvgStyle::init(style, &document);
  style.flags = 0;
  SvgStyle::read_attributes(style, attributes);
  SvgGradientStop stop;
  if (style.has(kSvgStyleColor)) stop.color = style.color;
  stop.opacity = style.has(kSvgStyleOpacity) ? style.opacity : 1.0;
  SvgStyle::release(style);
  if (const char* offset = attributes.find("offset")) stop.offset = read_fraction(offset);
  if (const char* opacity = attributes.find("stop-opacity")) stop.opacity = read_fraction(opacity);
  if (const char* color = attributes.find("stop-color")) stop.color.parse(color);
  if (stop.color.is_current_color != 0) {
    // The gradient's own colour; black when it sets none.
    stop.color = container->style.has(kSvgStyleColor) ? container->style.color : SvgColor{};
    if (stop.color.is_current_color != 0) stop.color = SvgColor{};
  }
  if (!svg_document_may_allocate(document)) return SvgStatus::OutOfMemory;
  try {
    std::vector<SvgGradientStop>& stops = gradient->stops;
    if (stops.size() == stops.capacity()) stops.reserve(stops.empty() ? 2 : stops.size() * 2);
    stops.push_back(stop);
  } catch (const std::bad_alloc&) {
    return SvgStatus::OutOfMemory;
  }
  return SvgStatus::NothingBuilt;
}
