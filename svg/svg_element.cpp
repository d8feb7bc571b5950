/*
 * Builds, copies and tears down element records for a document. SvgElement::create takes a record
 * from the document, counts it against the element limit and puts the kind data in place;
 * SvgElementRelease runs the destructor and hands the memory back to the document, so every record
 * must come from create. deep_copy copies a subtree for a "use" through copy_one, which charges
 * each copy's extra bytes before making it, and append, which places each copy under its parent
 * copy. Both the destructor and deep_copy walk the tree with an explicit stack instead of
 * recursing.
 */
#include "svg/svg_element.h"

#include <cstring>
#include <new>
#include <utility>

#include "svg/svg_document.h"

namespace {

// Moves every element `element` owns into `out`, so that destroying it
// afterwards does not recurse.
void take_owned_elements(SvgElement& element, std::vector<SvgElementPtr>& out) {
  // A pattern is not a group, so its content group is collected here before the group check
  // returns for it.
  if (auto* pattern = std::get_if<SvgPattern>(&element.data); pattern && pattern->content) {
    out.push_back(std::move(pattern->content));
  }
  SvgGroup* group = element.group();
  if (group == nullptr) return;
  while (!group->children.empty()) {
    out.push_back(std::move(group->children.back()));
    group->children.pop_back();
  }
}

// What a copy of `element` holds beyond its record.
uint64_t data_bytes(const SvgElement& element) {
  // Dash entries count as doubles and texts by their length in bytes: with an 8-byte double, a
  // dash list of 3 values and a font family of 5 characters give 3 * 8 + 5 = 29 bytes.
  const SvgStyle& style = element.style.values();
  uint64_t bytes = style.dash_array.size() * sizeof(double);
  if (style.font_family) bytes += style.font_family->size();
  if (const SvgPath* path = std::get_if<SvgPath>(&element.data)) bytes += path->storage_bytes();
  if (const SvgGradient* gradient = element.gradient()) {
    bytes += gradient->stops.size() * sizeof(SvgGradientStop);
  }
  if (const SvgTextChunk* chunk = element.text_chunk()) bytes += chunk->text.size();
  if (const SvgImage* image = element.image(); image && image->href) bytes += image->href->size();
  return bytes;
}

// The records that own allocations of their own; false when memory runs out.
// A pattern's copy gets an empty content group; deep_copy fills it.
bool copy_record(const SvgElement& source, SvgElement& copy) {
  // Records that are not groups or simple shapes arrive here; one of none of these four kinds is
  // left as create made it. The gradient assigns into the SvgGradient that create already
  // allocated, so the unique_ptr itself is not replaced.
  try {
    if (const SvgGradient* gradient = source.gradient()) {
      *copy.gradient() = *gradient;
    } else if (const SvgImage* image = source.image()) {
      copy.data = *image;
    } else if (const SvgTextChunk* chunk = source.text_chunk()) {
      copy.data = *chunk;
    } else if (const SvgPattern* pattern = SvgElement::pattern(source)) {
      SvgPattern& target = std::get<SvgPattern>(copy.data);
      target.units = pattern->units;
      target.content_units = pattern->content_units;
      target.x = pattern->x;
      target.y = pattern->y;
      target.width = pattern->width;
      target.height = pattern->height;
      target.transform = pattern->transform;
      // The content group gets the pattern copy as parent, so create places it one level below it;
      // only an empty group is made because deep_copy's work list copies its children.
      if (pattern->content) {
        SvgElementPtr content;
        if (SvgElement::create(*source.document, SvgElementKind::Group, &copy, &content) !=
            SvgStatus::Ok) {
          return false;
        }
        target.content = std::move(content);
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// A copy of one element without its children. The copy shares the
// original's transformation, id text and style record, which never change.
SvgStatus copy_one(const SvgElement& source, uint32_t depth, SvgElementPtr* out) {
  // The bytes are charged before any record is made, so a copy that would pass the copy byte limit
  // costs neither a record nor an element count.
  if (!svg_document_may_copy(*source.document, data_bytes(source))) {
    return SvgStatus::OutOfMemory;
  }
  SvgElementPtr copy;
  // Created with the original's parent, so the copy's parent points into the original tree, not at
  // the use that will hold it.
  SvgStatus status = SvgElement::create(*source.document, source.kind, source.parent, &copy);
  if (status != SvgStatus::Ok) return status;
  // Replaces the depth create derived from that parent, which is the original's depth rather than
  // the copy's place.
  copy->depth = depth;
  copy->transform = source.transform;
  copy->style = source.style;
  copy->id = source.id;
  // Only the group's own fields are copied; its children are left for deep_copy.
  if (const SvgGroup* group = source.group()) {
    SvgGroup& target = std::get<SvgGroup>(copy->data);
    target.width = group->width;
    target.height = group->height;
    target.view_box = group->view_box;
    target.x = group->x;
    target.y = group->y;
  } else if (const SvgPath* path = std::get_if<SvgPath>(&source.data)) {
    // On a failed path copy, `copy` still owns the record and releases it on return.
    status = SvgPath::copy(std::get<SvgPath>(copy->data), *path);
    if (status != SvgStatus::Ok) return status;
  } else if (const auto* ellipse = std::get_if<SvgEllipseShape>(&source.data)) {
    copy->data = *ellipse;
  } else if (const auto* line = std::get_if<SvgLineShape>(&source.data)) {
    copy->data = *line;
  } else if (const auto* rect = std::get_if<SvgRectShape>(&source.data)) {
    copy->data = *rect;
  } else if (!copy_record(source, *copy)) {
    return SvgStatus::OutOfMemory;
  }
  *out = std::move(copy);
  return SvgStatus::Ok;
}

// Puts the initial kind data of `kind` in place; false when memory runs out.
bool init_kind_data(SvgKindData& data, SvgElementKind kind) {
  // Each kind gets the alternative its accessors look for; group(), gradient(), image() and
  // text_chunk() return null for any other. An unlisted kind keeps std::monostate.
  try {
    switch (kind) {
      case SvgElementKind::Svg:
      case SvgElementKind::Group:
      case SvgElementKind::Defs:
      case SvgElementKind::Use:
      case SvgElementKind::Symbol:
      case SvgElementKind::Text: data.emplace<SvgGroup>(); break;
      case SvgElementKind::Path: data.emplace<SvgPath>(); break;
      case SvgElementKind::Circle:
      case SvgElementKind::Ellipse: data.emplace<SvgEllipseShape>(); break;
      case SvgElementKind::Line: data.emplace<SvgLineShape>(); break;
      case SvgElementKind::Rect: data.emplace<SvgRectShape>(); break;
      case SvgElementKind::Gradient:
        data.emplace<std::unique_ptr<SvgGradient>>(std::make_unique<SvgGradient>());
        break;
      case SvgElementKind::Pattern: data.emplace<SvgPattern>(); break;
      case SvgElementKind::Image: data.emplace<SvgImage>(); break;
      case SvgElementKind::TextChunk: data.emplace<SvgTextChunk>(); break;
      default: break;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

// Decrementing here mirrors create, which counts the record right after setting document, so a
// record whose kind data failed is uncounted too.
SvgElement::~SvgElement() {
  if (document != nullptr) --document->element_count;
  SvgGroup* own = group();
  // A leaf returns here; so does a pattern, whose content group is released through the variant
  // and runs this destructor in turn.
  if (own == nullptr || own->children.empty()) return;
  std::vector<SvgElementPtr> doomed;
  // Each popped element has its children moved out before it is destroyed at the end of the
  // iteration, so its own destructor finds them empty and returns at once; the call depth stays
  // constant however deep the tree.
  try {
    take_owned_elements(*this, doomed);
    while (!doomed.empty()) {
      SvgElementPtr element = std::move(doomed.back());
      doomed.pop_back();
      take_owned_elements(*element, doomed);
    }
  } catch (const std::bad_alloc&) {
    // What is left is released recursively; the nesting depth is bounded.
  }
}

void SvgElementRelease::operator()(SvgElement* element) const {
  // The document is read before the destructor runs, since the record must not be read once
  // destroyed.
  SvgDocument* document = element->document;
  element->~SvgElement();
  svg_document_release_record(*document, element);
}

SvgStatus SvgElement::create(SvgDocument& document, SvgElementKind kind, SvgElement* parent,
                             SvgElementPtr* out) {
  // The flag persists: once one create is refused for the limit, every later one in the parse is
  // refused even if elements were released meanwhile. With the default limit of 2,000,000 live
  // elements, the create that would make the 2,000,001st is the first refused.
  if (document.element_limit_reached || document.element_count >= document.element_limit) {
    document.element_limit_reached = true;
    document.allocation_failed = true;
    return SvgStatus::OutOfMemory;
  }
  if (!svg_document_may_allocate(document)) return SvgStatus::OutOfMemory;
  void* record = svg_document_take_record(document, sizeof(SvgElement));
  if (record == nullptr) {
    document.allocation_failed = true;
    return SvgStatus::OutOfMemory;
  }
  // From here `element` owns the record, so the early return below releases it and undoes the
  // count.
  SvgElementPtr element(new (record) SvgElement);
  element->document = &document;
  ++document.element_count;
  element->parent = parent;
  element->kind = kind;
  // A root, having no parent, keeps depth 0.
  if (parent != nullptr) element->depth = parent->depth + 1;
  if (!init_kind_data(element->data, kind)) {
    document.allocation_failed = true;
    return SvgStatus::OutOfMemory;
  }
  *out = std::move(element);
  return SvgStatus::Ok;
}

SvgStatus SvgElement::set_id(SvgElement& element, std::string_view text) {
  SvgDocument& document = *element.document;
  if (!svg_document_may_allocate(document)) return SvgStatus::OutOfMemory;
  // The text lives in the arena as long as the document, which lets copies made by deep_copy hold
  // the same id pointer.
  const char* copy = document.arena.copy_text(text);
  if (copy == nullptr) {
    document.allocation_failed = true;
    return SvgStatus::OutOfMemory;
  }
  element.id = copy;
  return SvgStatus::Ok;
}

SvgStatus SvgElement::set_transform(SvgElement& element, const SvgMatrix& matrix) {
  static const SvgMatrix kIdentity;
  // The comparison is bytewise, so a matrix that equals the identity only in value, such as one
  // holding -0.0, is still stored.
  if (std::memcmp(&matrix, &kIdentity, sizeof matrix) == 0) {
    element.transform = SvgMatrixRef();
    return SvgStatus::Ok;
  }
  SvgDocument& document = *element.document;
  void* memory = document.arena.allocate(sizeof(SvgMatrix));
  if (memory == nullptr) {
    document.allocation_failed = true;
    return SvgStatus::OutOfMemory;
  }
  element.transform = SvgMatrixRef(new (memory) SvgMatrix(matrix));
  return SvgStatus::Ok;
}

SvgStatus SvgElement::append(SvgElement& container, SvgElementPtr child, bool first) {
  // The child is passed by value, so on any failure return it is released with its subtree and the
  // container never holds it.
  SvgGroup* group = container.group();
  if (group == nullptr) return SvgStatus::NothingBuilt;
  if (!svg_document_may_allocate(*container.document)) return SvgStatus::OutOfMemory;
  try {
    // Capacities run 4, 8, 16, ...
    if (group->children.size() == group->children.capacity()) {
      group->children.reserve(group->children.empty() ? 4 : group->children.capacity() * 2);
    }
    // Inserting at the front shifts every existing child; svg_use_attach_copy uses it to put a
    // use's copy before anything else the use holds.
    if (first) {
      group->children.insert(group->children.begin(), std::move(child));
    } else {
      group->children.push_back(std::move(child));
    }
  } catch (const std::bad_alloc&) {
    return SvgStatus::OutOfMemory;
  }
  return SvgStatus::Ok;
}

SvgStatus SvgElement::deep_copy(const SvgElement& source, uint32_t depth, SvgElementPtr* out) {
  // Clearing out first covers every early return below; the partial tree in top is then released
  // with all copies appended to it so far.
  out->reset();
  SvgElementPtr top;
  SvgStatus status = copy_one(source, depth, &top);
  if (status != SvgStatus::Ok) return status;
  // Pairs (original, copy) whose children are still to be copied.
  std::vector<std::pair<const SvgElement*, SvgElement*>> work;
  try {
    // The raw pointers stay valid: each child's record is taken before its owner moves into the
    // parent copy, and the record itself never moves.
    work.emplace_back(&source, top.get());
    while (!work.empty()) {
      auto [original, copy] = work.back();
      work.pop_back();
      // A pattern's content group is copied like a child.
      const SvgPattern* pattern = SvgElement::pattern(*original);
      // The content's children are cut at kSvgMaxDepth by the same test as group children below.
      if (pattern != nullptr && pattern->content && copy->depth < kSvgMaxDepth) {
        SvgElement* content = std::get<SvgPattern>(copy->data).content.get();
        if (content != nullptr) work.emplace_back(pattern->content.get(), content);
      }
      const SvgGroup* group = original->group();
      // A copy at depth 2047 gets its children copied at 2048, and those get none, so no copy lies
      // deeper than kSvgMaxDepth.
      if (group == nullptr || copy->depth >= kSvgMaxDepth) continue;
      for (const SvgElementPtr& child : group->children) {
        SvgElementPtr child_copy;
        // A copy refused for a limit returns here with top holding the copies made so far, which
        // are then released.
        status = copy_one(*child, copy->depth + 1, &child_copy);
        if (status != SvgStatus::Ok) return status;
        SvgElement* placed = child_copy.get();
        status = append(*copy, std::move(child_copy));
        if (status != SvgStatus::Ok) return status;
        work.emplace_back(child.get(), placed);
      }
    }
  } catch (const std::bad_alloc&) {
    return SvgStatus::OutOfMemory;
  }
  *out = std::move(top);
  return SvgStatus::Ok;
}
