/*
 * Parses the presentation properties one element sets into an SvgStyle record, keeps each distinct
 * record once per document, and replays a record to a render engine. Each property has a parser in
 * kSvgStyleProperties, found by its attribute code; a parser sets its property's flag only when
 * the value is accepted. read_attributes reads the "style" attribute first and the presentation
 * attributes after it, so a presentation attribute overrides a declaration of the same property.
 * Paint references that name no element yet are handed to the document and marked in the pending
 * bits. apply_to_engine then calls one engine slot for each flag that is on, in a fixed order.
 */
#include "svg/svg_style.h"

#include <bit>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <utility>

#include "svg/render_engine.h"
#include "svg/svg_document.h"
#include "svg/svg_numbers.h"

namespace {

// White space around a name or value is not part of it, as in CSS.
std::string_view trim(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size() && svg_is_space(text[begin])) ++begin;
  // Both ends move inward; for text made only of spaces, end stops at begin and the result is
  // empty.
  size_t end = text.size();
  while (end > begin && svg_is_space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Used as the server table when a style has no document; every lookup returns a default
// SvgPaintServer.
class NoPaintServers final : public SvgPaintServers {
 public:
  SvgPaintServer find_paint_server(std::string_view) const override { return {}; }
};

// Maps a keyword to its code; false when the value is none of them.
template <size_t N>
bool keyword_code(std::string_view value, const std::string_view (&keywords)[N],
                  const int32_t (&codes)[N], int32_t* code) {
  // Comparison is exact and case-sensitive, so "EvenOdd" matches no keyword.
  for (size_t i = 0; i < N; ++i) {
    if (value == keywords[i]) {
      *code = codes[i];
      return true;
    }
  }
  return false;
}

template <size_t N>
SvgStatus parse_keyword(SvgStyle& style, std::string_view value,
                        const std::string_view (&keywords)[N], const int32_t (&codes)[N],
                        int32_t* field, uint64_t flag) {
  // keyword_code writes the field only on a match, so an unknown keyword leaves both the field and
  // the flag as they were.
  if (!keyword_code(value, keywords, codes, field)) return SvgStatus::Malformed;
  style.flags |= flag;
  return SvgStatus::Ok;
}

// A number, divided by 100 when a "%" follows it directly. Not clamped.
SvgStatus read_opacity(std::string_view value, double* out) {
  double number = 0.0;
  size_t consumed = 0;
  if (!svg_read_number(value, &number, &consumed)) return SvgStatus::Malformed;
  // Only a "%" directly after the number counts: "50%" gives 0.5 and "50 %" gives 50. Any other
  // text after the number is ignored.
  if (consumed < value.size() && value[consumed] == '%') number /= 100.0;
  *out = number;
  return SvgStatus::Ok;
}

SvgStatus parse_paint(SvgStyle& style, std::string_view value, SvgPaint* paint, uint64_t flag,
                      uint32_t pending_bit) {
  // Lets paint->parse always have a server table, even when the style has no document.
  static const NoPaintServers kNoServers;
  const SvgPaintServers& servers = style.document != nullptr
                                       ? static_cast<const SvgPaintServers&>(*style.document)
                                       : static_cast<const SvgPaintServers&>(kNoServers);
  SvgStatus status = paint->parse(servers, value);
  if (status == SvgStatus::Ok) {
    style.flags |= flag;
    if ((style.pending & pending_bit) != 0) {  // this value overrides the waiting references
      svg_document_drop_paints(*style.document, style, pending_bit);
      style.pending &= ~pending_bit;
    }
    return SvgStatus::Ok;
  }
  // A Malformed value may refer to an element that has not been read yet, so the document decides
  // whether to keep it for later. NothingBuilt means it kept nothing, and the original Malformed
  // is returned. Any other result, Ok included, is returned as the document gave it.
  if (status == SvgStatus::Malformed && style.document != nullptr) {
    SvgStatus deferred = svg_document_defer_paint(*style.document, style, pending_bit, value);
    // The pending bit records that the document holds a deferred value for this paint; a later
    // accepted value drops it through the branch above.
    if (deferred == SvgStatus::Ok) style.pending |= pending_bit;
    if (deferred != SvgStatus::NothingBuilt) return deferred;
  }
  return status;
}

// An opacity property (fill-opacity, opacity, stroke-opacity, stop-opacity).
template <double SvgStyle::*kField, uint64_t kFlag>
SvgStatus parse_opacity_property(SvgStyle& style, std::string_view value) {
  // read_opacity writes the field only on success, so a rejected value leaves the earlier opacity
  // in place.
  SvgStatus status = read_opacity(value, &(style.*kField));
  if (status == SvgStatus::Ok) style.flags |= kFlag;
  return status;
}

// A length property (font-size, stroke-dashoffset, stroke-width).
template <SvgLength SvgStyle::*kField, uint64_t kFlag>
SvgStatus parse_length_property(SvgStyle& style, std::string_view value) {
  SvgStatus status = (style.*kField).parse(value);
  if (status == SvgStatus::Ok) style.flags |= kFlag;
  return status;
}

// stop-color; color is the same but accepts "inherit".
SvgStatus parse_stop_color(SvgStyle& style, std::string_view value) {
  // Parsed into a local so that a rejected value leaves style.color unchanged.
  SvgColor color;
  SvgStatus status = color.parse(value);
  if (status != SvgStatus::Ok) return status;
  style.color = color;
  style.flags |= kSvgStyleColor;
  return SvgStatus::Ok;
}

SvgStatus parse_color(SvgStyle& style, std::string_view value) {
  // "inherit" leaves both the field and the flag untouched, so nothing is reported for this
  // element.
  if (value == "inherit") return SvgStatus::Ok;
  return parse_stop_color(style, value);
}

SvgStatus parse_display(SvgStyle& style, std::string_view value) {
  static constexpr std::string_view kShown[] = {"inline",
                                                "block",
                                                "list-item",
                                                "run-in",
                                                "compact",
                                                "marker",
                                                "table",
                                                "inline-table",
                                                "table-row-group",
                                                "table-header-group",
                                                "table-footer-group",
                                                "table-row",
                                                "table-column-group",
                                                "table-column",
                                                "table-cell",
                                                "table-caption"};
  if (value == "inherit") return SvgStatus::Ok;
  // Display is a state flag that apply_to_engine never sends. "none" clears it and any listed
  // value sets it again, so the later of two declarations wins.
  if (value == "none") {
    style.flags &= ~uint64_t{kSvgStyleDisplayed};
    return SvgStatus::Ok;
  }
  for (std::string_view shown : kShown) {
    if (value == shown) {
      style.flags |= kSvgStyleDisplayed;
      return SvgStatus::Ok;
    }
  }
  // An unlisted value, such as "flex", leaves the flag as it was.
  return SvgStatus::Malformed;
}

SvgStatus parse_fill(SvgStyle& style, std::string_view value) {
  return parse_paint(style, value, &style.fill_paint, kSvgStyleFill, kSvgStylePendingFill);
}

SvgStatus parse_fill_rule(SvgStyle& style, std::string_view value) {
  static constexpr std::string_view kNames[] = {"evenodd", "nonzero"};
  static constexpr int32_t kCodes[] = {1, 0};
  return parse_keyword(style, value, kNames, kCodes, &style.fill_rule, kSvgStyleFillRule);
}

SvgStatus parse_font_family(SvgStyle& style, std::string_view value) {
  // The document's allocation hook is asked before the string is made; with no document, only a
  // thrown bad_alloc is reported.
  if (style.document != nullptr && !svg_document_may_allocate(*style.document)) {
    return SvgStatus::OutOfMemory;
  }
  try {
    // The value is kept as written, quotes and commas included; no family list is split here.
    style.font_family.emplace(value);
  } catch (const std::bad_alloc&) {
    return SvgStatus::OutOfMemory;
  }
  style.flags |= kSvgStyleFontFamily;
  return SvgStatus::Ok;
}

SvgStatus parse_font_style(SvgStyle& style, std::string_view value) {
  static constexpr std::string_view kNames[] = {"normal", "italic", "oblique"};
  static constexpr int32_t kCodes[] = {0, 1, 2};
  return parse_keyword(style, value, kNames, kCodes, &style.font_style, kSvgStyleFontStyle);
}

SvgStatus parse_font_weight(SvgStyle& style, std::string_view value) {
  // "lighter" and "bolder" step from the weight this element set before, or
  // from 400 (the weight of "normal") when it set none.
  int64_t weight = 0;
  if (value == "normal") {
    weight = 400;
  } else if (value == "bold") {
    weight = 700;
  } else if (value == "lighter") {
    weight = int64_t{style.font_weight} - 100;
  } else if (value == "bolder") {
    weight = int64_t{style.font_weight} + 100;
  } else {
    // Any other text is read from its leading number. When there is none, weight stays 0 and is
    // raised to 100 below.
    double number = 0.0;
    size_t consumed = 0;
    if (svg_read_number(value, &number, &consumed)) weight = svg_truncate_to_int32(number);
  }
  // Above 900 or below 0 becomes 900, and 0 to 99 becomes 100; other values such as 550 stay as
  // they are. So "bolder" from 900 gives 1000 and then 900, and "lighter" from 100 gives 0 and
  // then 100.
  if (weight < 0 || weight > 900) {
    weight = 900;
  } else if (weight < 100) {
    weight = 100;
  }
  // Every value ends here, so even text with no number sets the flag.
  style.font_weight = static_cast<int32_t>(weight);
  style.flags |= kSvgStyleFontWeight;
  return SvgStatus::Ok;
}

SvgStatus parse_dash_array(SvgStyle& style, std::string_view value) {
  // The old list is dropped and the flag set before anything is parsed, so a value with no numbers
  // leaves an empty list with the flag on.
  style.dash_array.clear();
  style.dash_array.shrink_to_fit();
  style.flags |= kSvgStyleDashArray;
  if (value == "none") return SvgStatus::Ok;
  std::vector<double> dashes;
  try {
    size_t position = 0;
    for (;;) {
      double number = 0.0;
      size_t end = 0;
      // One number per call. The loop ends at the first call that does not return Ok, and whatever
      // text follows that point is ignored.
      if (scan_numbers(value.substr(position), 1, &number, &end) != SvgStatus::Ok) break;
      dashes.push_back(number);
      position += end;
    }
    if (dashes.empty()) return SvgStatus::Ok;
    // The hook is asked only once numbers were found and the list is about to be kept or grown.
    if (style.document != nullptr && !svg_document_may_allocate(*style.document)) {
      return SvgStatus::OutOfMemory;
    }
    // An odd count is repeated to make it even: 5,3,2 becomes 5,3,2,5,3,2. The reserve makes room
    // for the doubled list in one allocation.
    if (dashes.size() % 2 != 0) {
      size_t count = dashes.size();
      dashes.reserve(count * 2);
      for (size_t i = 0; i < count; ++i) dashes.push_back(dashes[i]);
    }
  } catch (const std::bad_alloc&) {
    return SvgStatus::OutOfMemory;
  }
  // Swapped in only on success; after OutOfMemory, the field keeps the empty list made at the
  // start.
  style.dash_array.swap(dashes);
  return SvgStatus::Ok;
}

SvgStatus parse_line_cap(SvgStyle& style, std::string_view value) {
  static constexpr std::string_view kNames[] = {"butt", "round", "square"};
  static constexpr int32_t kCodes[] = {0, 1, 2};
  return parse_keyword(style, value, kNames, kCodes, &style.line_cap, kSvgStyleLineCap);
}

SvgStatus parse_line_join(SvgStyle& style, std::string_view value) {
  static constexpr std::string_view kNames[] = {"miter", "round", "bevel"};
  // The codes follow the field's numbering (bevel 0, miter 1, round 2), not the order of the
  // names.
  static constexpr int32_t kCodes[] = {1, 2, 0};
  return parse_keyword(style, value, kNames, kCodes, &style.line_join, kSvgStyleLineJoin);
}

SvgStatus parse_miter_limit(SvgStyle& style, std::string_view value) {
  double number = 0.0;
  size_t consumed = 0;
  // Any text after the leading number is ignored, so "4px" is read as 4.
  if (!svg_read_number(value, &number, &consumed)) {
    style.miter_limit = 0.0;  // overwritten, but the flag stays as it was
    return SvgStatus::Malformed;
  }
  style.miter_limit = number;
  style.flags |= kSvgStyleMiterLimit;
  return SvgStatus::Ok;
}

SvgStatus parse_stroke(SvgStyle& style, std::string_view value) {
  return parse_paint(style, value, &style.stroke_paint, kSvgStyleStroke, kSvgStylePendingStroke);
}

SvgStatus parse_text_anchor(SvgStyle& style, std::string_view value) {
  static constexpr std::string_view kNames[] = {"start", "middle", "end"};
  static constexpr int32_t kCodes[] = {0, 1, 2};
  return parse_keyword(style, value, kNames, kCodes, &style.text_anchor, kSvgStyleTextAnchor);
}

SvgStatus parse_visibility(SvgStyle& style, std::string_view value) {
  if (value == "inherit") return SvgStatus::Ok;
  // "collapse" is treated the same as "hidden".
  if (value == "hidden" || value == "collapse") {
    style.flags &= ~uint64_t{kSvgStyleVisible};
    return SvgStatus::Ok;
  }
  if (value == "visible") {
    style.flags |= kSvgStyleVisible;
    return SvgStatus::Ok;
  }
  return SvgStatus::Malformed;
}

}  // namespace

// Entry i belongs to the attribute code i: set_property and read_attributes index this table by
// code, and root defaults run in this order.
const SvgStyleProperty kSvgStyleProperties[kSvgStylePropertyCount] = {
    {"color", parse_color, "black"},
    {"display", parse_display, "inline"},
    {"fill-opacity", parse_opacity_property<&SvgStyle::fill_opacity, kSvgStyleFillOpacity>, "1.0"},
    {"fill", parse_fill, "black"},
    {"fill-rule", parse_fill_rule, "nonzero"},
    {"font-family", parse_font_family, "sans-serif"},
    {"font-size", parse_length_property<&SvgStyle::font_size, kSvgStyleFontSize>, "10.0"},
    {"font-style", parse_font_style, "normal"},
    {"font-weight", parse_font_weight, "normal"},
    {"opacity", parse_opacity_property<&SvgStyle::opacity, kSvgStyleOpacity>, "1.0"},
    {"stroke-dasharray", parse_dash_array, "none"},
    {"stroke-dashoffset", parse_length_property<&SvgStyle::dash_offset, kSvgStyleDashOffset>,
     "0.0"},
    {"stroke-linecap", parse_line_cap, "butt"},
    {"stroke-linejoin", parse_line_join, "miter"},
    {"stroke-miterlimit", parse_miter_limit, "4.0"},
    {"stroke-opacity", parse_opacity_property<&SvgStyle::stroke_opacity, kSvgStyleStrokeOpacity>,
     "1.0"},
    {"stroke", parse_stroke, "none"},
    {"stroke-width", parse_length_property<&SvgStyle::stroke_width, kSvgStyleStrokeWidth>, "1.0"},
    {"text-anchor", parse_text_anchor, "start"},
    {"visibility", parse_visibility, "visible"},
    // stop-opacity and stop-color share the fields of opacity and color. They
    // have no root default: run on the root after "color", a white stop colour
    // would become the colour that an unset currentColor paints with.
    {"stop-opacity", parse_opacity_property<&SvgStyle::opacity, kSvgStyleOpacity>, ""},
    {"stop-color", parse_stop_color, ""},
};

// Assigning a fresh record replaces every field, the owned string and dash list included, before
// the document is bound.
void SvgStyle::init(SvgStyle& style, SvgDocument* document) {
  style = SvgStyle{};
  style.document = document;
}

// Entries with an empty default, stop-opacity and stop-color, are skipped. The first default that
// fails stops the run with its status.
SvgStatus SvgStyle::apply_root_defaults(SvgStyle& style) {
  for (const SvgStyleProperty& property : kSvgStyleProperties) {
    if (property.root_default.empty()) continue;
    SvgStatus status = property.parse(style, property.root_default);
    if (status != SvgStatus::Ok) return status;
  }
  return SvgStatus::Ok;
}

SvgStatus SvgStyle::set_property(SvgStyle& style, std::string_view name, std::string_view value) {
  SvgAttributeName code;
  // Only known names whose attribute code falls inside the table are properties; any other name is
  // Malformed.
  if (!svg_attribute_name(name, &code) || static_cast<int>(code) >= kSvgStylePropertyCount) {
    return SvgStatus::Malformed;
  }
  return kSvgStyleProperties[static_cast<int>(code)].parse(style, value);
}

SvgStatus SvgStyle::parse_style_attribute(SvgStyle& style, std::string_view text) {
  size_t position = 0;
  while (position < text.size()) {
    size_t end = text.find(';', position);
    if (end == std::string_view::npos) end = text.size();
    std::string_view declaration = text.substr(position, end - position);
    size_t colon = declaration.find(':');
    // A declaration without ":" is skipped. An empty or unknown name fails in set_property and is
    // passed over.
    if (colon != std::string_view::npos) {
      SvgStatus status = set_property(style, trim(declaration.substr(0, colon)),
                                      trim(declaration.substr(colon + 1)));
      // For example, "fill:red;bogus;stroke:blue" still sets fill and stroke.
      if (status == SvgStatus::OutOfMemory) return status;
    }
    position = end;
    if (position < text.size()) ++position;  // the ";"
  }
  return SvgStatus::Ok;
}

SvgStatus SvgStyle::read_attributes(SvgStyle& style, const SvgAttributes& attributes) {
  if (const char* text = attributes.get(SvgAttributeName::Style); text != nullptr) {
    SvgStatus status = parse_style_attribute(style, text);
    // parse_style_attribute returns only Ok or OutOfMemory, so only running out of memory stops
    // the step here.
    if (status != SvgStatus::Ok) return status;
  }
  // The codes of the style properties are their places in the table; with a
  // value table, only the properties present are visited, lowest code first.
  uint64_t remaining = attributes.values != nullptr ? attributes.present : ~uint64_t{0};
  // Without a value table, every code is tried and get decides. The mask keeps codes 0 to 21;
  // present = 0b1001 visits color (0), then fill (3).
  remaining &= (uint64_t{1} << kSvgStylePropertyCount) - 1;
  while (remaining != 0) {
    const int i = std::countr_zero(remaining);
    // Clears the lowest set bit, so each code is visited once.
    remaining &= remaining - 1;
    const char* value = attributes.get(static_cast<SvgAttributeName>(i));
    if (value == nullptr) continue;
    // Unlike declarations in the style attribute, a rejected value ends the step here and leaves
    // the higher codes unread.
    SvgStatus status = kSvgStyleProperties[i].parse(style, trim(value));
    if (status != SvgStatus::Ok) return status;
  }
  return SvgStatus::Ok;
}

// Holds the member defaults only: the Displayed, Visible and Opacity flags, opacity 1, and no
// document.
const SvgStyle kSvgInitialStyle;

namespace {

// Numbers are hashed and compared bit for bit, so that 0 and -0 (or two
// not-a-numbers) stay apart exactly as the tree shows them.
uint64_t bits(double value) {
  uint64_t word = 0;
  std::memcpy(&word, &value, sizeof word);
  return word;
}

struct HashMix {
  // Each add xors one 64-bit word into the state and then multiplies, so the order of the adds
  // affects the result.
  uint64_t h = 1469598103934665603ull;
  void add(uint64_t value) { h = (h ^ value) * 1099511628211ull; }
  void add_double(double value) { add(bits(value)); }
  void add_length(const SvgLength& length) {
    add_double(length.value);
    add(length.unit_and_direction);
  }
  void add_paint(const SvgPaint& paint) {
    add(static_cast<uint64_t>(paint.type));
    // Puts the current-colour flag 32 bits above rgb, so both go in one word.
    add(static_cast<uint64_t>(paint.color.is_current_color) << 32 | paint.color.rgb);
    // Gradient and pattern are hashed by address, as same_paint compares them: two paints match
    // only when they refer to the same object.
    add(reinterpret_cast<uintptr_t>(paint.gradient));
    add(reinterpret_cast<uintptr_t>(paint.pattern));
  }
};

bool same_length(const SvgLength& a, const SvgLength& b) {
  return bits(a.value) == bits(b.value) && a.unit_and_direction == b.unit_and_direction;
}

bool same_color(const SvgColor& a, const SvgColor& b) {
  return a.is_current_color == b.is_current_color && a.rgb == b.rgb;
}

bool same_paint(const SvgPaint& a, const SvgPaint& b) {
  return a.type == b.type && same_color(a.color, b.color) && a.gradient == b.gradient &&
         a.pattern == b.pattern;
}

}  // namespace

// Mixes every field that Equal compares, in a fixed order, and leaves out the document pointer, so
// records that Equal accepts hash alike.
size_t SvgStylePool::Hash::operator()(const SvgStyle& s) const {
  HashMix mix;
  mix.add(s.flags);
  mix.add_double(s.fill_opacity);
  mix.add_paint(s.fill_paint);
  mix.add(static_cast<uint32_t>(s.fill_rule));
  // An unset family adds nothing, and the dash list adds its entries without its length, so
  // different records can collide; Equal tells them apart.
  if (s.font_family) mix.add(std::hash<std::string>{}(*s.font_family));
  mix.add_length(s.font_size);
  mix.add(static_cast<uint64_t>(static_cast<uint32_t>(s.font_style)) << 32 |
          static_cast<uint32_t>(s.font_weight));
  mix.add_double(s.opacity);
  for (double dash : s.dash_array) mix.add_double(dash);
  mix.add_length(s.dash_offset);
  mix.add(static_cast<uint64_t>(static_cast<uint32_t>(s.line_cap)) << 32 |
          static_cast<uint32_t>(s.line_join));
  mix.add_double(s.miter_limit);
  mix.add_double(s.stroke_opacity);
  mix.add_paint(s.stroke_paint);
  mix.add_length(s.stroke_width);
  mix.add(static_cast<uint64_t>(s.color.is_current_color) << 32 | s.color.rgb);
  mix.add(static_cast<uint64_t>(static_cast<uint32_t>(s.text_anchor)) << 32 | s.pending);
  return static_cast<size_t>(mix.h);
}

bool SvgStylePool::Equal::operator()(const SvgStyle& a, const SvgStyle& b) const {
  // Dash lists of different lengths are rejected before any entry is compared.
  if (a.dash_array.size() != b.dash_array.size()) return false;
  for (size_t i = 0; i < a.dash_array.size(); ++i) {
    if (bits(a.dash_array[i]) != bits(b.dash_array[i])) return false;
  }
  return a.flags == b.flags && bits(a.fill_opacity) == bits(b.fill_opacity) &&
         same_paint(a.fill_paint, b.fill_paint) && a.fill_rule == b.fill_rule &&
         a.font_family == b.font_family && same_length(a.font_size, b.font_size) &&
         a.font_style == b.font_style && a.font_weight == b.font_weight &&
         bits(a.opacity) == bits(b.opacity) && same_length(a.dash_offset, b.dash_offset) &&
         a.line_cap == b.line_cap && a.line_join == b.line_join &&
         bits(a.miter_limit) == bits(b.miter_limit) &&
         bits(a.stroke_opacity) == bits(b.stroke_opacity) &&
         same_paint(a.stroke_paint, b.stroke_paint) &&
         same_length(a.stroke_width, b.stroke_width) && same_color(a.color, b.color) &&
         a.text_anchor == b.text_anchor && a.pending == b.pending;
}

const SvgStyle* SvgStylePool::intern(const SvgStyle& style, SvgDocument* document) {
  constexpr size_t kRecent = sizeof recent_ / sizeof recent_[0];
  const SvgStyle* shared = nullptr;
  // On a miss, the last slot is the one given up when the list shifts.
  size_t place = kRecent - 1;  // where the record was among the recent ones
  // The list fills from the front, so the first null slot ends the search.
  for (size_t i = 0; i < kRecent && recent_[i] != nullptr; ++i) {
    if (Equal{}(*recent_[i], style)) {
      shared = recent_[i];
      place = i;
      break;
    }
  }
  if (shared == nullptr) {
    try {
      auto found = records_.find(style);
      if (found != records_.end()) {
        shared = &*found;
      } else {
        // The hook is asked only when a new record must be made; a refusal returns nullptr, as a
        // failed allocation does.
        if (document != nullptr && !svg_document_may_allocate(*document)) return nullptr;
        SvgStyle record = style;
        record.document = nullptr;  // shared records resolve nothing any more
        // Elements keep this pointer. unordered_set nodes do not move on rehash, so the address
        // holds until clear().
        shared = &*records_.insert(std::move(record)).first;
      }
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  // Moves the record to the front and shifts those before it back by one: a hit in slot 2 turns
  // [a,b,c,d] into [c,a,b,d], and a miss turns it into [new,a,b,c].
  for (size_t i = place; i > 0; --i) recent_[i] = recent_[i - 1];
  recent_[0] = shared;
  return shared;
}

// Unlike init, keeps the scalar fields and the document. With flags and pending cleared,
// apply_to_engine then reports nothing.
void SvgStyle::release(SvgStyle& style) {
  style.font_family.reset();
  style.dash_array.clear();
  style.dash_array.shrink_to_fit();
  style.flags = 0;
  style.pending = 0;
}

SvgStatus SvgStyle::apply_to_engine(const SvgStyle& style, RenderEngine& engine) {
  SvgStatus status = SvgStatus::Ok;
  // After a slot returns anything but Ok, later slots are skipped; for example, Cancelled from the
  // fill slot stops the rest.
  auto call = [&](uint64_t flag, auto&& slot) {
    if (status == SvgStatus::Ok && style.has(flag)) status = slot();
  };
  call(kSvgStyleColor, [&] { return engine.style_color(&style.color); });
  call(kSvgStyleFillOpacity, [&] { return engine.style_fill_opacity(style.fill_opacity); });
  call(kSvgStyleFill, [&] { return engine.style_fill_paint(&style.fill_paint); });
  call(kSvgStyleFillRule, [&] { return engine.style_fill_rule(style.fill_rule); });
  call(kSvgStyleFontFamily, [&] {
    // A flag that is on with no family set goes out as an empty view.
    return engine.style_font_family(style.font_family ? std::string_view(*style.font_family)
                                                      : std::string_view());
  });
  // Only the number of font-size reaches the engine, without its unit, while dash offset and
  // stroke width go out as whole lengths.
  call(kSvgStyleFontSize, [&] { return engine.style_font_size(style.font_size.value); });
  call(kSvgStyleFontStyle, [&] { return engine.style_font_style(style.font_style); });
  call(kSvgStyleFontWeight, [&] { return engine.style_font_weight(style.font_weight); });
  call(kSvgStyleOpacity, [&] { return engine.style_opacity(style.opacity); });
  call(kSvgStyleDashArray, [&] {
    // An empty list, as after "none", goes out as nullptr with count 0.
    return engine.style_dash_array(style.dash_array.empty() ? nullptr : style.dash_array.data(),
                                   style.dash_count());
  });
  call(kSvgStyleDashOffset, [&] { return engine.style_dash_offset(&style.dash_offset); });
  call(kSvgStyleLineCap, [&] { return engine.style_line_cap(style.line_cap); });
  call(kSvgStyleLineJoin, [&] { return engine.style_line_join(style.line_join); });
  call(kSvgStyleMiterLimit, [&] { return engine.style_miter_limit(style.miter_limit); });
  call(kSvgStyleStrokeOpacity, [&] { return engine.style_stroke_opacity(style.stroke_opacity); });
  call(kSvgStyleStroke, [&] { return engine.style_stroke_paint(&style.stroke_paint); });
  call(kSvgStyleStrokeWidth, [&] { return engine.style_stroke_width(&style.stroke_width); });
  call(kSvgStyleTextAnchor, [&] { return engine.style_text_anchor(style.text_anchor); });
  return status;
}
