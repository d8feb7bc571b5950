/*
 * Maps each element name the parser meets to its handlers: a step run at the start tag, an
 * optional attribute reader and an optional text handler. Start-tag steps make elements through
 * build, which appends to the frame's current container and, for containers, makes the new element
 * that container, or sets skip_subtree when there is nowhere to put it. Attribute readers fill the
 * kind data of a built element; read_use attaches a copy of the referenced element at once or
 * queues the use for the end of the parse. Waiting references are counted up through parents by
 * svg_pending_adjust, and an element whose pending_below is above 0 is not copied yet.
 */
#include "svg/svg_elements_table.h"

#include <cstring>
#include <utility>

#include "svg/svg_document.h"
#include "svg/svg_element.h"
#include "svg/svg_numbers.h"
#include "svg/svg_parser.h"
#include "svg/svg_text.h"

namespace {

// A length is set from the attribute when present and starting with a
// number, else from its default text.
void read_length(SvgLength& length, const SvgAttributes& attributes, SvgAttributeName name,
                 std::string_view default_text) {
  // A present attribute that does not parse falls back too: width="abc" on an svg gives 100%.
  const char* text = attributes.get(name);
  if (text != nullptr && length.parse(text) == SvgStatus::Ok) return;
  length.parse(default_text);
}

// Only these kinds take arbitrary child elements.
bool takes_children(const SvgElement* container) {
  // A pattern takes children only through its content group, whose kind is Group; text chunks and
  // stops are made by their own steps.
  if (container == nullptr) return false;
  switch (container->kind) {
    case SvgElementKind::Svg:
    case SvgElementKind::Group:
    case SvgElementKind::Defs:
    case SvgElementKind::Use:
    case SvgElementKind::Symbol: return true;
    default: return false;
  }
}

// Creates an element of `kind` in the frame's container. An element with no
// place to go (no container, or one whose record cannot hold it) is skipped
// with its subtree.
SvgStatus build(SvgParser& parser, SvgParseFrame& frame, SvgElementKind kind, bool container,
                SvgElement** built) {
  if (!takes_children(frame.container)) {
    parser.skip_subtree = true;
    return SvgStatus::NothingBuilt;
  }
  SvgElementPtr element;
  SvgStatus status = SvgElement::create(*parser.document, kind, frame.container, &element);
  if (status != SvgStatus::Ok) return status;
  SvgElement* placed = element.get();
  // If append fails, `element` still owns the record and releases it on return.
  status = SvgElement::append(*frame.container, std::move(element));
  if (status != SvgStatus::Ok) return status;
  if (container) frame.container = placed;
  *built = placed;
  return SvgStatus::Ok;
}

// Builds nothing and, unlike build's refusal, leaves skip_subtree unset.
SvgStatus parse_a(SvgParser&, SvgParseFrame&, const SvgAttributes&, SvgElement**) {
  return SvgStatus::NothingBuilt;
}

SvgStatus parse_svg(SvgParser& parser, SvgParseFrame& frame, const SvgAttributes&,
                    SvgElement** built) {
  // A nested svg is built like any other container; only one with no container becomes the root.
  if (frame.container != nullptr) return build(parser, frame, SvgElementKind::Svg, true, built);
  SvgDocument& document = *parser.document;
  if (document.root) {
    // A second outermost "svg" (possible inside an unbuilt wrapper) would
    // replace a tree that the id table still refers to.
    parser.skip_subtree = true;
    return SvgStatus::NothingBuilt;
  }
  SvgElementPtr element;
  // Created without a parent, so the root has depth 0.
  SvgStatus status = SvgElement::create(document, SvgElementKind::Svg, nullptr, &element);
  if (status != SvgStatus::Ok) return status;
  SvgElement* root = element.get();
  document.root = std::move(element);
  frame.container = root;
  *built = root;
  SvgStyle defaults;
  SvgStyle::init(defaults, &document);
  // The status of apply_root_defaults is returned only after the root has its interned style, so a
  // failing status still leaves the root styled.
  status = SvgStyle::apply_root_defaults(defaults);
  const SvgStyle* shared = document.styles.intern(defaults, &document);
  if (shared == nullptr) return SvgStatus::OutOfMemory;
  root->style.share(shared);
  return status;
}

// The parse step of an element that reads nothing at its start tag.
template <SvgElementKind kKind, bool kContainer>
SvgStatus parse_plain(SvgParser& parser, SvgParseFrame& frame, const SvgAttributes&,
                      SvgElement** built) {
  return build(parser, frame, kKind, kContainer, built);
}

SvgStatus parse_line(SvgParser& parser, SvgParseFrame& frame, const SvgAttributes& attributes,
                     SvgElement** built) {
  // Missing or unreadable coordinates fall back to 0; with all four absent the line runs from the
  // origin to the origin.
  SvgStatus status = build(parser, frame, SvgElementKind::Line, false, built);
  if (status != SvgStatus::Ok) return status;
  SvgLineShape& line = std::get<SvgLineShape>((*built)->data);
  read_length(line.x1, attributes, SvgAttributeName::X1, "0");
  read_length(line.y1, attributes, SvgAttributeName::Y1, "0");
  read_length(line.x2, attributes, SvgAttributeName::X2, "0");
  read_length(line.y2, attributes, SvgAttributeName::Y2, "0");
  return SvgStatus::Ok;
}

SvgStatus parse_rect(SvgParser& parser, SvgParseFrame& frame, const SvgAttributes& attributes,
                     SvgElement** built) {
  SvgStatus status = build(parser, frame, SvgElementKind::Rect, false, built);
  if (status != SvgStatus::Ok) return status;
  SvgRectShape& rect = std::get<SvgRectShape>((*built)->data);
  read_length(rect.x, attributes, SvgAttributeName::X, "0");
  read_length(rect.y, attributes, SvgAttributeName::Y, "0");
  read_length(rect.width, attributes, SvgAttributeName::Width, "0");
  read_length(rect.height, attributes, SvgAttributeName::Height, "0");
  read_length(rect.rx, attributes, SvgAttributeName::Rx, "0");
  read_length(rect.ry, attributes, SvgAttributeName::Ry, "0");
  // Presence, not a valid value, decides the mirroring: rx="4" alone gives ry 4, while rx="bad"
  // alone gives rx 0 and ry 0.
  bool has_rx = attributes.get(SvgAttributeName::Rx) != nullptr;
  bool has_ry = attributes.get(SvgAttributeName::Ry) != nullptr;
  if (has_rx && !has_ry) rect.ry = rect.rx;
  if (has_ry && !has_rx) rect.rx = rect.ry;
  return SvgStatus::Ok;
}

SvgStatus parse_circle(SvgParser& parser, SvgParseFrame& frame, const SvgAttributes& attributes,
                       SvgElement** built) {
  SvgStatus status = build(parser, frame, SvgElementKind::Circle, false, built);
  if (status != SvgStatus::Ok) return status;
  SvgEllipseShape& circle = std::get<SvgEllipseShape>((*built)->data);
  read_length(circle.cx, attributes, SvgAttributeName::Cx, "0");
  read_length(circle.cy, attributes, SvgAttributeName::Cy, "0");
  // Both radii read the same r attribute, so a circle is stored as an ellipse with rx equal to ry;
  // without r both are 100%.
  read_length(circle.rx, attributes, SvgAttributeName::R, "100%");
  read_length(circle.ry, attributes, SvgAttributeName::R, "100%");
  // Malformed is returned after the circle is already built and appended.
  if (circle.rx.value < 0) return SvgStatus::Malformed;
  return SvgStatus::Ok;
}

SvgStatus parse_ellipse(SvgParser& parser, SvgParseFrame& frame, const SvgAttributes& attributes,
                        SvgElement** built) {
  SvgStatus status = build(parser, frame, SvgElementKind::Ellipse, false, built);
  if (status != SvgStatus::Ok) return status;
  SvgEllipseShape& ellipse = std::get<SvgEllipseShape>((*built)->data);
  read_length(ellipse.cx, attributes, SvgAttributeName::Cx, "0");
  read_length(ellipse.cy, attributes, SvgAttributeName::Cy, "0");
  read_length(ellipse.rx, attributes, SvgAttributeName::Rx, "100%");
  read_length(ellipse.ry, attributes, SvgAttributeName::Ry, "100%");
  // The negated test on ry also rejects a NaN value, which compares false with everything.
  if (ellipse.rx.value < 0 || !(ellipse.ry.value >= 0)) return SvgStatus::Malformed;
  return SvgStatus::Ok;
}

SvgStatus parse_points_element(SvgParser& parser, SvgParseFrame& frame,
                               const SvgAttributes& attributes, SvgElement** built, bool close) {
  // Placement is checked before points: an element with no place is skipped with its subtree even
  // without points, while a placeable one without points builds nothing and returns Malformed.
  if (!takes_children(frame.container)) {
    parser.skip_subtree = true;
    return SvgStatus::NothingBuilt;
  }
  const char* points = attributes.get(SvgAttributeName::Points);
  if (points == nullptr) return SvgStatus::Malformed;
  SvgStatus status = build(parser, frame, SvgElementKind::Path, false, built);
  if (status != SvgStatus::Ok) return status;
  return std::get<SvgPath>((*built)->data).parse_points(points, close);
}

SvgStatus parse_polygon(SvgParser& parser, SvgParseFrame& frame, const SvgAttributes& attributes,
                        SvgElement** built) {
  return parse_points_element(parser, frame, attributes, built, true);
}

SvgStatus parse_polyline(SvgParser& parser, SvgParseFrame& frame, const SvgAttributes& attributes,
                         SvgElement** built) {
  return parse_points_element(parser, frame, attributes, built, false);
}

SvgStatus read_path_data(SvgParser&, SvgElement& element, const SvgAttributes& attributes) {
  const char* data = attributes.get(SvgAttributeName::D);
  // A missing d returns Malformed and leaves the path untouched; a path that already holds data
  // keeps it, and d is parsed only into an empty one.
  if (data == nullptr) return SvgStatus::Malformed;
  SvgPath& path = std::get<SvgPath>(element.data);
  if (!path.empty()) return SvgStatus::Ok;
  return path.parse_data(data);
}

// viewBox and preserveAspectRatio of "svg" and "symbol".
void read_view_box(SvgViewBox& view_box, const SvgAttributes& attributes) {
  // Without a viewBox the view box is left as it was and preserveAspectRatio is not read.
  const char* text = attributes.get(SvgAttributeName::ViewBox);
  if (text == nullptr) return;
  std::string_view rest(text);
  double numbers[4] = {0.0, 0.0, 0.0, 0.0};
  size_t consumed = 0;
  // If the first number cannot be read all four stay 0. The first later number that scan_numbers
  // fails on is set to 0 and stops the loop, so "0 0 100" gives width 100 and height 0.
  if (svg_read_number(rest, &numbers[0], &consumed)) {
    rest.remove_prefix(consumed);
    for (int i = 1; i < 4; ++i) {
      size_t end = 0;
      if (scan_numbers(rest, 1, &numbers[i], &end) != SvgStatus::Ok) {
        numbers[i] = 0.0;  // a missing number counts as 0
        break;
      }
      rest.remove_prefix(end);
    }
  }
  view_box.x = numbers[0];
  view_box.y = numbers[1];
  view_box.width = numbers[2];
  view_box.height = numbers[3];
  // A present viewBox starts with alignment None, which preserveAspectRatio below may replace.
  view_box.set_align(SvgAlign::None);

  const char* aspect = attributes.get(SvgAttributeName::PreserveAspectRatio);
  if (aspect == nullptr) return;
  std::string_view value(aspect);
  // A value shorter than eight characters, such as "none", keeps alignment None and reads no mode.
  if (value.size() < 8) return;
  static constexpr std::string_view kAlignments[] = {"xMinYMin", "xMidYMin", "xMaxYMin",
                                                     "xMinYMid", "xMidYMid", "xMaxYMid",
                                                     "xMinYMax", "xMidYMax", "xMaxYMax"};
  for (uint32_t i = 0; i < 9; ++i) {
    // The alignment is the index plus 2, from 2 for xMinYMin to 10 for xMaxYMax; first eight
    // characters that match none keep None.
    if (value.substr(0, 8) == kAlignments[i]) view_box.set_align(static_cast<SvgAlign>(i + 2));
  }
  // The mode is the text from the position svg_skip_space gives after the eight letters; it must
  // be exactly "meet" or "slice", else the setting stays as it was. "xMidYMid slice" gives
  // alignment 6 and Slice.
  std::string_view mode = value.substr(svg_skip_space(value, 8));
  if (mode == "meet") view_box.set_meet_or_slice(SvgMeetOrSlice::Meet);
  if (mode == "slice") view_box.set_meet_or_slice(SvgMeetOrSlice::Slice);
}

SvgStatus read_viewport(SvgParser&, SvgElement& element, const SvgAttributes& attributes) {
  SvgGroup& group = *element.group();
  // Width and height default to 100% and x and y to 0, also when an attribute is present but
  // unreadable.
  read_length(group.width, attributes, SvgAttributeName::Width, "100%");
  read_length(group.height, attributes, SvgAttributeName::Height, "100%");
  read_length(group.x, attributes, SvgAttributeName::X, "0");
  read_length(group.y, attributes, SvgAttributeName::Y, "0");
  read_view_box(group.view_box, attributes);
  return SvgStatus::Ok;
}

SvgStatus parse_text(SvgParser& parser, SvgParseFrame& frame, const SvgAttributes&,
                     SvgElement** built) {
  // The text element becomes both the container and the frame's current text; clearing chunk and
  // span keeps none from an enclosing text.
  SvgStatus status = build(parser, frame, SvgElementKind::Text, true, built);
  if (status != SvgStatus::Ok) return status;
  frame.text = *built;
  frame.chunk = nullptr;
  frame.span = nullptr;
  return SvgStatus::Ok;
}

SvgStatus read_text_position(SvgParser&, SvgElement& element, const SvgAttributes& attributes) {
  SvgGroup& group = *element.group();
  read_length(group.x, attributes, SvgAttributeName::X, "0");
  read_length(group.y, attributes, SvgAttributeName::Y, "0");
  return SvgStatus::Ok;
}

SvgStatus parse_tspan(SvgParser& parser, SvgParseFrame& frame, const SvgAttributes&,
                      SvgElement** built) {
  return SvgText::begin_chunk(parser, frame, built);
}

SvgStatus text_data(SvgParser& parser, SvgParseFrame& frame, std::string_view text) {
  return SvgText::text_data(parser, frame, text);
}

SvgStatus chunk_data(SvgParser& parser, SvgParseFrame& frame, std::string_view text) {
  return SvgText::chunk_data(parser, frame, text);
}

SvgStatus read_image(SvgParser& parser, SvgElement& element, const SvgAttributes& attributes) {
  return SvgImage::read_attributes(*element.image(), *parser.document, attributes);
}

template <int32_t kType>
SvgStatus parse_gradient(SvgParser& parser, SvgParseFrame& frame, const SvgAttributes&,
                         SvgElement** built) {
  SvgStatus status = build(parser, frame, SvgElementKind::Gradient, true, built);
  if (status != SvgStatus::Ok) return status;
  (*built)->gradient()->set_type_defaults(kType);
  return SvgStatus::Ok;
}

SvgStatus read_gradient(SvgParser& parser, SvgElement& element, const SvgAttributes& attributes) {
  return SvgGradient::read_attributes(*element.gradient(), element, *parser.document, attributes);
}

SvgStatus parse_stop(SvgParser& parser, SvgParseFrame& frame, const SvgAttributes& attributes,
                     SvgElement**) {
  return SvgGradient::add_stop(parser, frame, attributes);
}

// The pattern's children go to its content group, whose parent is the
// pattern, so that references waiting inside keep the pattern unfinished.
SvgStatus parse_pattern(SvgParser& parser, SvgParseFrame& frame, const SvgAttributes&,
                        SvgElement** built) {
  if (!takes_children(frame.container)) {
    parser.skip_subtree = true;
    return SvgStatus::NothingBuilt;
  }
  // The content group first, so that a built pattern always has one.
  SvgElementPtr content;
  // It has no parent yet because the pattern does not exist; parent and depth are set once the
  // pattern is built, and a failed build releases it on return.
  SvgStatus status = SvgElement::create(*parser.document, SvgElementKind::Group, nullptr, &content);
  if (status != SvgStatus::Ok) return status;
  status = build(parser, frame, SvgElementKind::Pattern, false, built);
  if (status != SvgStatus::Ok) {
    parser.skip_subtree = true;  // its children must not land outside it
    return status;
  }
  SvgElement& pattern = **built;
  // Pattern depth plus one, as create would give a child of the pattern.
  content->parent = &pattern;
  content->depth = pattern.depth + 1;
  // build was called with container false, so the frame's container moves to the content group
  // here rather than to the pattern.
  frame.container = content.get();
  std::get<SvgPattern>(pattern.data).content = std::move(content);
  return SvgStatus::Ok;
}

SvgStatus read_pattern(SvgParser&, SvgElement& element, const SvgAttributes& attributes) {
  return SvgPattern::read_attributes(std::get<SvgPattern>(element.data), attributes);
}

SvgStatus read_use(SvgParser& parser, SvgElement& use, const SvgAttributes& attributes) {
  const char* href = attributes.find_href();
  // A use without an href, or with an empty one, stays an empty group and waits for nothing.
  if (href == nullptr || href[0] == '\0') return SvgStatus::Ok;
  // The first character is dropped; ids are kept without the leading "#".
  std::string_view id = std::string_view(href).substr(1);
  SvgDocument& document = *parser.document;
  SvgElement* target = SvgIdTable::find(document.ids, id);
  SvgGroup& group = *use.group();
  // Width and height come before any copy because svg_use_attach_copy gives a symbol copy the
  // use's width and height.
  read_length(group.width, attributes, SvgAttributeName::Width, "100%");
  read_length(group.height, attributes, SvgAttributeName::Height, "100%");
  // A target with pending_below above 0 has unresolved references of its own or below it, so
  // copying it now would copy an incomplete subtree.
  if (target == nullptr || target->pending_below > 0) {
    // Defined later, or itself waiting for something defined later: the copy
    // is made when the parse ends.
    read_length(group.x, attributes, SvgAttributeName::X, "0");
    read_length(group.y, attributes, SvgAttributeName::Y, "0");
    // The test hook is consulted before the push, so a forced failure leaves nothing queued.
    if (!svg_document_may_allocate(document)) return SvgStatus::OutOfMemory;
    try {
      document.pending_uses.push_back(SvgPendingUse{&use, std::string(id)});
    } catch (const std::bad_alloc&) {
      return SvgStatus::OutOfMemory;
    }
    // The flag and the +1 make the use and all its ancestors count as incomplete, so a later use
    // of any of them is queued as well.
    use.pending_use = true;
    svg_pending_adjust(use, +1);
    return SvgStatus::Ok;
  }
  SvgStatus status = svg_use_attach_copy(use, *target);
  if (status != SvgStatus::Ok) return status;
  read_length(group.x, attributes, SvgAttributeName::X, "0");
  read_length(group.y, attributes, SvgAttributeName::Y, "0");
  return SvgStatus::Ok;
}

}  // namespace

// a, line, rect, circle, ellipse, polygon, polyline and stop read their attributes in the
// start-tag step and have no reader; only text and tspan take character data.
const SvgElementEntry kSvgElementEntries[kSvgElementEntryCount] = {
    {"a", parse_a, nullptr, nullptr},
    {"svg", parse_svg, read_viewport, nullptr},
    {"g", parse_plain<SvgElementKind::Group, true>, nullptr, nullptr},
    {"path", parse_plain<SvgElementKind::Path, false>, read_path_data, nullptr},
    {"line", parse_line, nullptr, nullptr},
    {"rect", parse_rect, nullptr, nullptr},
    {"circle", parse_circle, nullptr, nullptr},
    {"ellipse", parse_ellipse, nullptr, nullptr},
    {"defs", parse_plain<SvgElementKind::Defs, true>, nullptr, nullptr},
    {"use", parse_plain<SvgElementKind::Use, true>, read_use, nullptr},
    {"symbol", parse_plain<SvgElementKind::Symbol, true>, read_viewport, nullptr},
    {"polygon", parse_polygon, nullptr, nullptr},
    {"polyline", parse_polyline, nullptr, nullptr},
    {"text", parse_text, read_text_position, text_data},
    {"tspan", parse_tspan, nullptr, chunk_data},
    {"image", parse_plain<SvgElementKind::Image, false>, read_image, nullptr},
    {"linearGradient", parse_gradient<kSvgGradientLinear>, read_gradient, nullptr},
    {"radialGradient", parse_gradient<kSvgGradientRadial>, read_gradient, nullptr},
    {"stop", parse_stop, nullptr, nullptr},
    {"pattern", parse_pattern, read_pattern, nullptr},
};

// A linear, case-sensitive search; the first exact match wins and an unknown name gives nullptr.
const SvgElementEntry* svg_element_entry_find(std::string_view name) {
  for (const SvgElementEntry& entry : kSvgElementEntries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

SvgStatus svg_use_attach_copy(SvgElement& use, const SvgElement& target) {
  // A use at the depth limit gets no copy and the call still returns Ok; otherwise the copy sits
  // one level below the use.
  if (use.depth >= kSvgMaxDepth) return SvgStatus::Ok;  // the copy would be too deep
  SvgElementPtr copy;
  SvgStatus status = SvgElement::deep_copy(target, use.depth + 1, &copy);
  if (status != SvgStatus::Ok) return status;
  // A symbol copy takes the use's width and height in place of its own.
  if (copy->kind == SvgElementKind::Symbol) {
    SvgGroup& symbol = *copy->group();
    symbol.width = use.group()->width;
    symbol.height = use.group()->height;
    if (symbol.view_box.present()) copy->kind = SvgElementKind::Group;
  }
  // Inserted first so the copy comes before any child the use already holds.
  return SvgElement::append(use, std::move(copy), /*first=*/true);
}

void svg_use_reset(SvgElement& use) {
  // A default SvgGroup supplies the reset values, 0 px in each direction; children and view box
  // are left as they are.
  SvgGroup fresh;
  SvgGroup& group = *use.group();
  group.width = fresh.width;
  group.height = fresh.height;
  group.x = fresh.x;
  group.y = fresh.y;
}

// With root, g and use all at 0, +1 on the use raises each of the three to 1. A +1 on a sibling of
// the use then raises the sibling to 1 and g to 2 and stops; a -1 on that sibling drops it to 0
// and g to 1, then stops because g is still above 0.
void svg_pending_adjust(SvgElement& element, int delta) {
  // An element counts its own waiting references plus its children that have
  // any, so a change only travels up while a count turns from or to 0.
  for (SvgElement* e = &element; e != nullptr; e = e->parent) {
    if (delta > 0) {
      if (e->pending_below++ != 0) break;
    } else if (--e->pending_below != 0) {
      break;
    }
  }
}
