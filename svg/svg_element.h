#pragma once
// The element tree of an SVG document: one record per built element with its
// common fields (transformation, style, id) and the data of its kind.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "svg/svg_element_ptr.h"
#include "svg/svg_gradient.h"
#include "svg/svg_image.h"
#include "svg/svg_length.h"
#include "svg/svg_matrix.h"
#include "svg/svg_path.h"
#include "svg/svg_pattern.h"
#include "svg/svg_status.h"
#include "svg/svg_style.h"
#include "svg/svg_text.h"
#include "svg/svg_view_box.h"

class RenderEngine;
struct SvgDocument;

// Elements nest at most this deep (the outermost "svg" has depth 0). Deeper
// elements are not built, so everything that walks the tree stays bounded.
inline constexpr uint32_t kSvgMaxDepth = 2048;

enum class SvgElementKind : int32_t {
  Svg = 0,
  Group = 1,  // "g"; also a symbol copy that has a viewBox
  Defs = 2,
  Use = 3,
  Symbol = 4,
  Path = 5,  // "path", "polyline", "polygon"
  Circle = 6,
  Ellipse = 7,
  Line = 8,
  Rect = 9,
  Text = 10,
  TextChunk = 11,
  Gradient = 12,
  Pattern = 14,
  Image = 15,
};

struct SvgElement;

// Kind data of Svg, Group, Defs, Use, Symbol and Text.
struct SvgGroup {
  std::vector<SvgElementPtr> children;  // in document order
  SvgLength width{0.0, SvgLengthUnit::Px, SvgLengthDirection::Horizontal};
  SvgLength height{0.0, SvgLengthUnit::Px, SvgLengthDirection::Vertical};
  SvgViewBox view_box;
  SvgLength x{0.0, SvgLengthUnit::Px, SvgLengthDirection::Horizontal};
  SvgLength y{0.0, SvgLengthUnit::Px, SvgLengthDirection::Vertical};

  int32_t count() const { return static_cast<int32_t>(children.size()); }
};

struct SvgLineShape {
  SvgLength x1{0.0, SvgLengthUnit::Px, SvgLengthDirection::Horizontal};
  SvgLength y1{0.0, SvgLengthUnit::Px, SvgLengthDirection::Vertical};
  SvgLength x2{0.0, SvgLengthUnit::Px, SvgLengthDirection::Horizontal};
  SvgLength y2{0.0, SvgLengthUnit::Px, SvgLengthDirection::Vertical};
};

struct SvgRectShape {
  SvgLength x{0.0, SvgLengthUnit::Px, SvgLengthDirection::Horizontal};
  SvgLength y{0.0, SvgLengthUnit::Px, SvgLengthDirection::Vertical};
  SvgLength width{0.0, SvgLengthUnit::Px, SvgLengthDirection::Horizontal};
  SvgLength height{0.0, SvgLengthUnit::Px, SvgLengthDirection::Vertical};
  SvgLength rx{0.0, SvgLengthUnit::Px, SvgLengthDirection::Horizontal};
  SvgLength ry{0.0, SvgLengthUnit::Px, SvgLengthDirection::Vertical};
};

// Kind data of Circle (radius in both rx and ry) and Ellipse.
struct SvgEllipseShape {
  SvgLength cx{0.0, SvgLengthUnit::Px, SvgLengthDirection::Horizontal};
  SvgLength cy{0.0, SvgLengthUnit::Px, SvgLengthDirection::Vertical};
  SvgLength rx{0.0, SvgLengthUnit::Px, SvgLengthDirection::Horizontal};
  SvgLength ry{0.0, SvgLengthUnit::Px, SvgLengthDirection::Vertical};
};

// One alternative per record kind. Gradients, the largest and rarest, are
// kept outside the record.
using SvgKindData =
    std::variant<std::monostate, SvgGroup, SvgPath, SvgEllipseShape, SvgLineShape, SvgRectShape,
                 std::unique_ptr<SvgGradient>, SvgPattern, SvgImage, SvgTextChunk>;

// One element. Records are made by SvgElement::create from memory of their
// document, which must outlive them; an element's transformation and id text
// live there too, and its style record in the document's style pool.
struct SvgElement {
  SvgElement* parent = nullptr;  // not owned; for a "use" copy, the parent of the original
  SvgDocument* document = nullptr;
  SvgMatrixRef transform;  // the identity unless the element has a "transform"
  SvgElementStyle style;
  const char* id = nullptr;  // NUL-terminated; nullptr when the element has none
  SvgElementKind kind = SvgElementKind::Group;
  uint32_t depth = 0;  // number of enclosing elements in the tree
  // Waiting references of this element itself plus its children that have
  // any below them (built elements only; copies never hold any). The subtree
  // is complete when this is 0.
  uint32_t pending_below = 0;
  bool pending_use = false;       // a "use" whose copy waits for the end of the parse
  bool pending_paint = false;     // its style holds a paint reference waiting likewise
  bool pending_gradient = false;  // a gradient whose xlink:href waits likewise
  SvgKindData data;

  SvgElement(const SvgElement&) = delete;
  SvgElement& operator=(const SvgElement&) = delete;
  // Releases the subtree without recursing over its depth.
  ~SvgElement();

  SvgGroup* group() { return std::get_if<SvgGroup>(&data); }
  const SvgGroup* group() const { return std::get_if<SvgGroup>(&data); }
  bool is_container() const { return group() != nullptr; }
  SvgGradient* gradient() {
    auto* held = std::get_if<std::unique_ptr<SvgGradient>>(&data);
    return held != nullptr ? held->get() : nullptr;
  }
  const SvgGradient* gradient() const {
    auto* held = std::get_if<std::unique_ptr<SvgGradient>>(&data);
    return held != nullptr ? held->get() : nullptr;
  }
  SvgImage* image() { return std::get_if<SvgImage>(&data); }
  const SvgImage* image() const { return std::get_if<SvgImage>(&data); }
  SvgTextChunk* text_chunk() { return std::get_if<SvgTextChunk>(&data); }
  const SvgTextChunk* text_chunk() const { return std::get_if<SvgTextChunk>(&data); }
  std::string_view id_text() const {
    return id != nullptr ? std::string_view(id) : std::string_view();
  }

  // Draws `element` and its subtree through `engine` (the traversal, in
  // svg_render.cpp). Also what a render engine calls to draw the content
  // group of a pattern: a pattern already being drawn on this thread's walk,
  // or one nested too deep, draws nothing. Every state the walk opens is
  // closed again, also when a slot fails; a failing slot stops the walk and
  // its status is returned.
  static SvgStatus render(const SvgElement& element, RenderEngine& engine);
  // The pattern record of a Pattern element, else nullptr.
  static const SvgPattern* pattern(const SvgElement& element);

  // A new element with the initial state of its kind, counted against the
  // document's element limit (OutOfMemory past it). Not yet in any tree.
  static SvgStatus create(SvgDocument& document, SvgElementKind kind, SvgElement* parent,
                          SvgElementPtr* out);
  // Appends `child` to the children of `container` (a container element).
  // When `first` is set it goes before the children already there.
  static SvgStatus append(SvgElement& container, SvgElementPtr child, bool first = false);
  // A deep copy of `source` placed at `depth` (the copy keeps the original's
  // parent and id text). Parts of the subtree that would lie deeper than
  // kSvgMaxDepth are left out. On failure *out is empty.
  static SvgStatus deep_copy(const SvgElement& source, uint32_t depth, SvgElementPtr* out);
  // Gives the element the id `text`, kept by its document.
  static SvgStatus set_id(SvgElement& element, std::string_view text);
  // Gives the element the transformation `matrix` (none when it is the
  // identity), kept by its document.
  static SvgStatus set_transform(SvgElement& element, const SvgMatrix& matrix);

 private:
  SvgElement() = default;
};
