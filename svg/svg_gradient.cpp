/*
 * Parses linear and radial gradient elements and their stops into SvgGradient records.
 * read_attributes reads the gradient's own attributes through read_own. Each attribute it writes
 * sets a bit in `given`. It then fills an unset radial focus from the centre and follows the href.
 * A reference to a finished gradient is merged at once through inherit; any other reference is
 * handed to the document to resolve when the parse ends. add_stop appends stops to the gradient
 * that contains the current parse frame, and stop_offset clamps their offsets for painting.
 */
#include "svg/svg_gradient.h"

#include <new>
#include <string_view>
#include <utility>

#include "svg/svg_document.h"
#include "svg/svg_numbers.h"
#include "svg/svg_parser.h"

// Walks the stops from 0 through `index`, lifting each offset to the clamped offset before it and
// capping it at 1. For example, offsets 0.3, 0.1 and 1.4 give 0.3, 0.3 and 1.0, and -0.2 first
// gives 0. An index past the end gives the last stop's clamped offset, and an empty list gives 0.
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

// The same fields change meaning with the type, so their directions change too: y2_fx is vertical
// as y2 but horizontal as fx.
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

// The attribute text when it starts with a number, else the default text.
void read_length(SvgLength& length, const SvgAttributes& attributes, SvgAttributeName name,
                 std::string_view default_text) {
  // Text that fails to parse falls back to the default rather than keeping the value the length
  // had before.
  const char* text = attributes.get(name);
  if (text != nullptr && length.parse(text) == SvgStatus::Ok) return;
  length.parse(default_text);
}

// The leading number of a stop's offset or opacity; a "%" right after it
// divides by 100. No number: 0.
double read_fraction(const char* text) {
  std::string_view value(text);
  double number = 0.0;
  size_t consumed = 0;
  if (!svg_read_number(value, &number, &consumed)) return 0.0;
  // Only a '%' right after the number counts: "50%" gives 0.5, but "50 %" gives 50.
  if (consumed < value.size() && value[consumed] == '%') number /= 100.0;
  return number;
}

// Reads a geometry length the gradient gives itself, noting it as given.
void read_given(SvgLength& length, uint32_t* given, uint32_t bit, const SvgAttributes& attributes,
                SvgAttributeName name, std::string_view default_text) {
  // An absent attribute leaves both the field and its bit untouched, so a referenced gradient can
  // still supply it. Text that is present but unreadable takes the default and still sets the bit.
  if (attributes.get(name) == nullptr) return;
  read_length(length, attributes, name, default_text);
  *given |= bit;
}

// The attributes a gradient writes itself; BadValue stops the reading.
SvgStatus read_own(SvgGradient& gradient, const SvgAttributes& attributes) {
  uint32_t& given = gradient.given;
  // A bad gradientUnits returns before the transform, spread and geometry are read.
  if (const char* units = attributes.get(SvgAttributeName::GradientUnits)) {
    SvgStatus read = svg_units_parse(units, &gradient.units);
    if (read != SvgStatus::Ok) return read;
    given |= kSvgGradientGivenUnits;
  }
  if (const char* transform = attributes.get(SvgAttributeName::GradientTransform)) {
    gradient.transform.parse(transform);
    given |= kSvgGradientGivenTransform;
  }
  if (const char* spread = attributes.get(SvgAttributeName::SpreadMethod)) {
    std::string_view value(spread);
    if (value == "pad") {
      gradient.spread = kSvgSpreadPad;
    } else if (value == "reflect") {
      gradient.spread = kSvgSpreadReflect;
    } else if (value == "repeat") {
      gradient.spread = kSvgSpreadRepeat;
    } else {
      // Returning here leaves the units and transform bits already set, but no geometry is read.
      return SvgStatus::BadValue;
    }
    given |= kSvgGradientGivenSpread;
  }
  // The attribute names and defaults depend on `type`, so the type must be set before this runs.
  bool radial = gradient.type == kSvgGradientRadial;
  read_given(gradient.x1_cx, &given, kSvgGradientGivenX1Cx, attributes,
             radial ? SvgAttributeName::Cx : SvgAttributeName::X1, radial ? "50%" : "0%");
  read_given(gradient.y1_cy, &given, kSvgGradientGivenY1Cy, attributes,
             radial ? SvgAttributeName::Cy : SvgAttributeName::Y1, radial ? "50%" : "0%");
  read_given(gradient.x2_r, &given, kSvgGradientGivenX2R, attributes,
             radial ? SvgAttributeName::R : SvgAttributeName::X2, radial ? "50%" : "100%");
  read_given(gradient.y2_fx, &given, kSvgGradientGivenY2Fx, attributes,
             radial ? SvgAttributeName::Fx : SvgAttributeName::Y2, radial ? "50%" : "0%");
  if (radial)
    read_given(gradient.fy, &given, kSvgGradientGivenFy, attributes, SvgAttributeName::Fy, "50%");
  return SvgStatus::Ok;
}

// A radial gradient's focus defaults to its centre as it now is.
void settle_focus(SvgGradient& gradient) {
  // This runs after the own attributes are read and again after inherit, so an inherited centre
  // also moves a focus the gradient did not give.
  if (gradient.type != kSvgGradientRadial) return;
  if ((gradient.given & kSvgGradientGivenY2Fx) == 0) {
    gradient.y2_fx = gradient.x1_cx;
    gradient.y2_fx.set_direction(SvgLengthDirection::Horizontal);
  }
  if ((gradient.given & kSvgGradientGivenFy) == 0) {
    gradient.fy = gradient.y1_cy;
    gradient.fy.set_direction(SvgLengthDirection::Vertical);
  }
}

}  // namespace

// Only an exact, case-sensitive match is accepted; surrounding spaces make the text a BadValue.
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

SvgStatus SvgGradient::inherit(SvgGradient& gradient, const SvgGradient& reference,
                               SvgDocument& document) {
  // The copy is weighed before anything changes: for example, 10 stops cost 10 *
  // sizeof(SvgGradientStop) bytes against the document's limit.
  uint64_t bytes = uint64_t{reference.stops.size()} * sizeof(SvgGradientStop);
  if (!svg_document_may_copy(document, bytes) || !svg_document_may_allocate(document)) {
    return SvgStatus::OutOfMemory;
  }
  // The gradient's own record is moved aside so the reference can be copied over it. On bad_alloc
  // it is moved back, leaving the gradient as it was.
  SvgGradient own = std::move(gradient);
  try {
    gradient = reference;
    // The reference's stops come first, then the gradient's own stops.
    gradient.stops.insert(gradient.stops.end(), own.stops.begin(), own.stops.end());
  } catch (const std::bad_alloc&) {
    gradient = std::move(own);
    return SvgStatus::OutOfMemory;
  }
  // The merged record keeps only the gradient's own bits and type; the reference's bits are not
  // added.
  gradient.given = own.given;
  gradient.type = own.type;
  uint32_t given = own.given;
  if ((given & kSvgGradientGivenUnits) != 0) gradient.units = own.units;
  if ((given & kSvgGradientGivenTransform) != 0) gradient.transform = own.transform;
  if ((given & kSvgGradientGivenSpread) != 0) gradient.spread = own.spread;
  // Of a gradient of the other type only units, spread, transform and stops
  // are taken; of the same type also the geometry the gradient did not give.
  bool same = reference.type == own.type;
  if (!same || (given & kSvgGradientGivenX1Cx) != 0) gradient.x1_cx = own.x1_cx;
  if (!same || (given & kSvgGradientGivenY1Cy) != 0) gradient.y1_cy = own.y1_cy;
  if (!same || (given & kSvgGradientGivenX2R) != 0) gradient.x2_r = own.x2_r;
  if (!same || (given & kSvgGradientGivenY2Fx) != 0) gradient.y2_fx = own.y2_fx;
  if (!same || (given & kSvgGradientGivenFy) != 0) gradient.fy = own.fy;
  // With the same type, the reference's fx is replaced when the gradient gave no fx. For example,
  // reference cx=20% and fx=10%, with own cx=70% only, gives fx=70%.
  settle_focus(gradient);
  return SvgStatus::Ok;
}

SvgStatus SvgGradient::read_attributes(SvgGradient& gradient, SvgElement& element,
                                       SvgDocument& document, const SvgAttributes& attributes) {
  // A BadValue here is kept but does not stop the href from being followed; it wins over the
  // status of the inherit or deferral.
  SvgStatus status = read_own(gradient, attributes);
  // Settled before any reference, so a deferred gradient already has a focus.
  settle_focus(gradient);
  const char* href = attributes.find_href();
  if (href == nullptr || href[0] == '\0') return status;
  // The first character is dropped, taking "#a" to the id "a".
  std::string_view id = std::string_view(href).substr(1);
  const SvgElement* target = SvgIdTable::find(document.ids, id);
  // A reference to an element that is not a gradient is ignored, and the gradient keeps only its
  // own attributes.
  if (target != nullptr && target->gradient() == nullptr) return status;  // not a gradient
  // A target that is missing or still pending falls through to the deferral below.
  if (target != nullptr && !target->pending_gradient) {
    SvgStatus inherited = inherit(gradient, *target->gradient(), document);
    return status != SvgStatus::Ok ? status : inherited;
  }
  // Defined later, or itself waiting: resolved when the parse ends.
  SvgStatus deferred = svg_document_defer_gradient(document, element, id);
  return status != SvgStatus::Ok ? status : deferred;
}

SvgStatus SvgGradient::add_stop(SvgParser& parser, SvgParseFrame& frame,
                                const SvgAttributes& attributes) {
  SvgElement* container = frame.container;
  SvgGradient* gradient = container != nullptr ? container->gradient() : nullptr;
  // Malformed when the frame has no container or the container is not a gradient.
  if (gradient == nullptr) return SvgStatus::Malformed;
  SvgDocument& document = *parser.document;

  // stop-color, stop-opacity, color and opacity, from "style" or as
  // presentation attributes.
  SvgStyle style;
  SvgStyle::init(style, &document);
  // Cleared so that has() reports only what this stop's own attributes set.
  style.flags = 0;
  SvgStyle::read_attributes(style, attributes);
  SvgGradientStop stop;
  if (style.has(kSvgStyleColor)) stop.color = style.color;
  stop.opacity = style.has(kSvgStyleOpacity) ? style.opacity : 1.0;
  SvgStyle::release(style);
  // These attributes are read after the style, so they override what it gave.
  if (const char* offset = attributes.get(SvgAttributeName::Offset))
    stop.offset = read_fraction(offset);
  if (const char* opacity = attributes.get(SvgAttributeName::StopOpacity))
    stop.opacity = read_fraction(opacity);
  if (const char* color = attributes.get(SvgAttributeName::StopColor)) stop.color.parse(color);
  // currentColor takes the container's colour. If the container has none, or also has
  // currentColor, the stop gets a default SvgColor.
  if (stop.color.is_current_color != 0) {
    // The gradient's own colour; black when it sets none.
    const SvgStyle& own = container->style.values();
    stop.color = own.has(kSvgStyleColor) ? own.color : SvgColor{};
    if (stop.color.is_current_color != 0) stop.color = SvgColor{};
  }
  if (!svg_document_may_allocate(document)) return SvgStatus::OutOfMemory;
  try {
    std::vector<SvgGradientStop>& stops = gradient->stops;
    // Capacity grows 0, 2, 4, 8, and so on.
    if (stops.size() == stops.capacity()) stops.reserve(stops.empty() ? 2 : stops.size() * 2);
    stops.push_back(stop);
  } catch (const std::bad_alloc&) {
    return SvgStatus::OutOfMemory;
  }
  return SvgStatus::NothingBuilt;
}
