#pragma once
// The attribute list of one start tag as the XML parser hands it over:
// name, value, name, value, ..., terminated by a null name. The parser also
// sorts the values of the attribute names the model reads into a table, so
// that each is found without walking the list.

#include <cstdint>
#include <string_view>

// Every attribute name the model reads. The style properties come first, in
// the order of the property table (kSvgStyleProperties).
enum class SvgAttributeName : uint8_t {
  Color,
  Display,
  FillOpacity,
  Fill,
  FillRule,
  FontFamily,
  FontSize,
  FontStyle,
  FontWeight,
  Opacity,
  StrokeDasharray,
  StrokeDashoffset,
  StrokeLinecap,
  StrokeLinejoin,
  StrokeMiterlimit,
  StrokeOpacity,
  Stroke,
  StrokeWidth,
  TextAnchor,
  Visibility,
  StopOpacity,
  StopColor,
  // Not style properties.
  Style,
  Transform,
  Id,
  X,
  Y,
  Width,
  Height,
  Rx,
  Ry,
  Cx,
  Cy,
  R,
  Fx,
  Fy,
  X1,
  Y1,
  X2,
  Y2,
  D,
  Points,
  ViewBox,
  PreserveAspectRatio,
  XlinkHref,
  Href,
  GradientUnits,
  GradientTransform,
  SpreadMethod,
  Offset,
  PatternUnits,
  PatternContentUnits,
  PatternTransform,
};
inline constexpr int kSvgAttributeNameCount =
    static_cast<int>(SvgAttributeName::PatternTransform) + 1;

// The code of the attribute named exactly `name`; false for a name the model
// does not read.
bool svg_attribute_name(std::string_view name, SvgAttributeName* code);
// The text of a code.
std::string_view svg_attribute_name_text(SvgAttributeName code);

struct SvgAttributes {
  const char* const* pairs = nullptr;
  // When set: the value of each known name, indexed by its code (nullptr when
  // absent), for the same list, and a bit per code present (1 << code).
  const char* const* values = nullptr;
  uint64_t present = 0;

  // The value of the first attribute named exactly `name`, or nullptr.
  const char* find(std::string_view name) const {
    if (pairs == nullptr) return nullptr;
    for (const char* const* p = pairs; p[0] != nullptr; p += 2) {
      if (name == p[0]) return p[1];
    }
    return nullptr;
  }

  // The same for a known name; through the table when there is one.
  const char* get(SvgAttributeName name) const {
    if (values != nullptr) return values[static_cast<int>(name)];
    return find(svg_attribute_name_text(name));
  }

  // Whether the list may hold a style property or a "style" attribute.
  bool may_style() const {
    constexpr uint64_t kStyleNames =
        ((uint64_t{1} << static_cast<int>(SvgAttributeName::Style)) - 1) |
        (uint64_t{1} << static_cast<int>(SvgAttributeName::Style));
    return values == nullptr || (present & kStyleNames) != 0;
  }

  // "xlink:href", or "href" when the prefixed form is absent (SVG 2 writes it
  // without the prefix).
  const char* find_href() const {
    const char* value = get(SvgAttributeName::XlinkHref);
    return value != nullptr ? value : get(SvgAttributeName::Href);
  }
};

// Fills the value table of a start tag's list and clears it again for the
// next one; only the entries a list set are cleared.
class SvgAttributeIndex {
 public:
  SvgAttributeIndex() {
    for (const char*& value : values_) value = nullptr;
  }
  SvgAttributeIndex(const SvgAttributeIndex&) = delete;
  SvgAttributeIndex& operator=(const SvgAttributeIndex&) = delete;

  // The list with its table. The first of several equal names wins, as in find().
  SvgAttributes index(const char* const* pairs);
  // Clears what the last index() set.
  void clear();

 private:
  const char* values_[kSvgAttributeNameCount];
  // Codes set by the last index(); a list holds each name at most once, so
  // this never needs more than one entry per code.
  uint8_t set_[kSvgAttributeNameCount];
  int set_count_ = 0;
  uint64_t present_ = 0;
};
