// The render traversal: walks the element tree depth first and turns every
// element into calls of a RenderEngine. Per element: open (group_begin for
// "svg", "g" and "text", element_begin otherwise), [viewport_size for "svg",
// viewbox_apply for "svg" and "g" with a viewBox], transform_concat, the
// style setters, the content, close.
//
// The walk keeps its own stack instead of recursing, so the depth of the tree
// never reaches the thread's stack. Every state it opens is closed again on
// every path. A slot that fails stops the walk: the states still open are
// closed and the slot's status is returned. Statuses the model makes itself
// (a hidden element, an image that cannot be decoded) only mark the result.
//
// An engine draws a pattern's content by calling SvgElement::render on it from
// inside a slot; such a nested walk joins the walk of its thread, which guards
// against patterns that contain themselves and caps the nesting and the work.

#include <algorithm>
#include <new>
#include <vector>

#include "svg/render_engine.h"
#include "svg/svg_document.h"
#include "svg/svg_element.h"

namespace {

// Pattern content drawn inside pattern content at most this deep.
constexpr size_t kMaxPatternNesting = 8;
// Elements drawn as pattern content in one render, all tiles together.
constexpr uint64_t kPatternElementBudget = 1'000'000;

// What one render on one thread shares with the walks nested in it.
struct RenderPass {
  std::vector<const SvgElement*> active_patterns;  // content groups being drawn
  uint64_t pattern_elements = 0;
};

thread_local RenderPass* t_pass = nullptr;

bool opens_group(SvgElementKind kind) {
  return kind == SvgElementKind::Svg || kind == SvgElementKind::Group ||
         kind == SvgElementKind::Text;
}

bool draws_children(SvgElementKind kind) {
  return kind == SvgElementKind::Svg || kind == SvgElementKind::Group ||
         kind == SvgElementKind::Use;
}

// The pattern element whose content group `element` is, or nullptr.
const SvgElement* content_owner(const SvgElement& element) {
  const SvgElement* parent = element.parent;
  if (parent == nullptr) return nullptr;
  const SvgPattern* pattern = SvgElement::pattern(*parent);
  return pattern != nullptr && pattern->content.get() == &element ? parent : nullptr;
}

// Result of drawing an element's own content.
struct Content {
  SvgStatus status = SvgStatus::Ok;
  bool engine_failed = false;  // the status came from a slot
};

Content engine_result(SvgStatus status) { return Content{status, status != SvgStatus::Ok}; }

Content draw_leaf(const SvgElement& e, RenderEngine& engine) {
  switch (e.kind) {
    case SvgElementKind::Defs:
    case SvgElementKind::Symbol:
    case SvgElementKind::Gradient:
    case SvgElementKind::Pattern: return Content{};
    case SvgElementKind::Path: return engine_result(std::get<SvgPath>(e.data).replay(engine));
    case SvgElementKind::Circle: {
      const auto& c = std::get<SvgEllipseShape>(e.data);
      if (c.rx.value == 0) return Content{};
      return engine_result(engine.draw_ellipse(&c.cx, &c.cy, &c.rx, &c.rx));
    }
    case SvgElementKind::Ellipse: {
      const auto& c = std::get<SvgEllipseShape>(e.data);
      if (c.rx.value == 0 || c.ry.value == 0) return Content{};
      return engine_result(engine.draw_ellipse(&c.cx, &c.cy, &c.rx, &c.ry));
    }
    case SvgElementKind::Line: {
      const auto& l = std::get<SvgLineShape>(e.data);
      return engine_result(engine.draw_line(&l.x1, &l.y1, &l.x2, &l.y2));
    }
    case SvgElementKind::Rect: {
      const auto& r = std::get<SvgRectShape>(e.data);
      return engine_result(engine.draw_rect(&r.x, &r.y, &r.width, &r.height, &r.rx, &r.ry));
    }
    case SvgElementKind::Text: return engine_result(SvgText::draw(e, engine));
    case SvgElementKind::Image: {
      bool engine_failed = false;
      SvgStatus status = svg_image_draw(e, engine, &engine_failed);
      return Content{status, engine_failed};
    }
    default: return Content{SvgStatus::NothingBuilt, false};
  }
}

// Steps between the open and the content: viewport, viewBox, transformation
// and style. Every status here comes from a slot.
SvgStatus set_up_state(const SvgElement& e, RenderEngine& engine) {
  SvgMatrix m = e.transform;
  const SvgGroup* group = e.group();
  if (e.kind == SvgElementKind::Svg && group != nullptr) {
    SvgStatus status = engine.viewport_size(&group->width, &group->height);
    if (status != SvgStatus::Ok) return status;
  }
  if ((e.kind == SvgElementKind::Svg || e.kind == SvgElementKind::Group) && group != nullptr &&
      group->view_box.present()) {
    SvgViewBox view_box = group->view_box;
    SvgStatus status = engine.viewbox_apply(&view_box, &group->width, &group->height);
    if (status != SvgStatus::Ok) return status;
  }
  if ((e.kind == SvgElementKind::Svg || e.kind == SvgElementKind::Use) && group != nullptr) {
    // The numbers as written, units not applied; the offset acts first.
    SvgMatrix offset;
    offset.e = group->x.value;
    offset.f = group->y.value;
    m.prepend(offset);
  }
  SvgStatus status = engine.transform_concat(m.a, m.b, m.c, m.d, m.e, m.f);
  if (status != SvgStatus::Ok) return status;
  return SvgStyle::apply_to_engine(e.style, engine);
}

// One element whose state is open, with the children still to draw.
struct OpenElement {
  const SvgElement* element;
  size_t next_child;
  SvgStatus content;  // the first failure among the content
};

class Walk {
 public:
  Walk(RenderEngine& engine, RenderPass& pass) : engine_(engine), pass_(pass) {}

  SvgStatus run(const SvgElement& top) {
    visit(top);
    while (!stopped() && !stack_.empty()) {
      OpenElement& open = stack_.back();
      const SvgGroup* group = open.element->group();
      if (group == nullptr || open.next_child >= group->children.size()) {
        close_top();
        continue;
      }
      visit(*group->children[open.next_child++]);
    }
    if (stopped()) {
      // Close what is still open, innermost first; the walk's status stays
      // the failure that stopped it.
      while (!stack_.empty()) {
        const SvgElement& e = *stack_.back().element;
        if (opens_group(e.kind)) {
          engine_.group_end(e.style.opacity);
        } else {
          engine_.element_end();
        }
        stack_.pop_back();
      }
      return failure_;
    }
    return result_;
  }

 private:
  bool stopped() const { return failure_ != SvgStatus::Ok; }

  void deliver(SvgStatus status) {
    if (stack_.empty()) {
      result_ = status;
    } else if (stack_.back().content == SvgStatus::Ok) {
      stack_.back().content = status;
    }
  }

  void stop(SvgStatus status) { failure_ = status; }

  void visit(const SvgElement& e) {
    if (!e.style.has(kSvgStyleDisplayed)) {
      deliver(SvgStatus::BadValue);  // no call; the subtree is skipped
      return;
    }
    if (!pass_.active_patterns.empty()) ++pass_.pattern_elements;
    SvgStatus status =
        opens_group(e.kind) ? engine_.group_begin(e.style.opacity) : engine_.element_begin();
    // A begin that failed still opened its state: it is closed like any other.
    try {
      stack_.push_back(OpenElement{&e, 0, SvgStatus::Ok});
    } catch (const std::bad_alloc&) {
      if (opens_group(e.kind)) {
        engine_.group_end(e.style.opacity);
      } else {
        engine_.element_end();
      }
      return stop(SvgStatus::OutOfMemory);
    }
    if (status != SvgStatus::Ok) return stop(status);
    status = set_up_state(e, engine_);
    if (status != SvgStatus::Ok) return stop(status);
    if (draws_children(e.kind)) return;  // the loop in run() takes the children
    if (!e.style.has(kSvgStyleVisible)) {
      stack_.back().content = SvgStatus::BadValue;
    } else {
      Content content = draw_leaf(e, engine_);
      if (content.engine_failed) return stop(content.status);
      stack_.back().content = content.status;
    }
    close_top();
  }

  void close_top() {
    OpenElement open = stack_.back();
    const SvgElement& e = *open.element;
    SvgStatus closing =
        opens_group(e.kind) ? engine_.group_end(e.style.opacity) : engine_.element_end();
    stack_.pop_back();
    if (closing != SvgStatus::Ok) return stop(closing);
    deliver(open.content != SvgStatus::Ok ? open.content : closing);
  }

  RenderEngine& engine_;
  RenderPass& pass_;
  std::vector<OpenElement> stack_;
  SvgStatus result_ = SvgStatus::Ok;
  SvgStatus failure_ = SvgStatus::Ok;
};

// Makes the walks of one thread share one pass, however they nest.
class PassScope {
 public:
  PassScope() : outer_(t_pass == nullptr) {
    if (outer_) t_pass = &own_;
  }
  ~PassScope() {
    if (outer_) t_pass = nullptr;
  }
  PassScope(const PassScope&) = delete;
  PassScope& operator=(const PassScope&) = delete;
  RenderPass& pass() { return *t_pass; }

 private:
  RenderPass own_;
  bool outer_;
};

}  // namespace

SvgStatus SvgElement::render(const SvgElement& element, RenderEngine& engine) {
  PassScope scope;
  RenderPass& pass = scope.pass();
  if (content_owner(element) == nullptr) return Walk(engine, pass).run(element);
  // Pattern content: nothing beyond the guard (a pattern inside its own
  // content, too deep a nesting, or the work budget spent).
  std::vector<const SvgElement*>& active = pass.active_patterns;
  if (std::find(active.begin(), active.end(), &element) != active.end() ||
      active.size() >= kMaxPatternNesting || pass.pattern_elements >= kPatternElementBudget) {
    return SvgStatus::Ok;
  }
  try {
    active.push_back(&element);
  } catch (const std::bad_alloc&) {
    return SvgStatus::OutOfMemory;
  }
  SvgStatus status = Walk(engine, pass).run(element);
  active.pop_back();
  return status;
}

const SvgPattern* SvgElement::pattern(const SvgElement& element) {
  if (element.kind != SvgElementKind::Pattern) return nullptr;
  return std::get_if<SvgPattern>(&element.data);
}

SvgStatus SvgDocument::render(const SvgDocument& document, RenderEngine& engine) {
  if (!document.root) return SvgStatus::Ok;
  return SvgElement::render(*document.root, engine);
}

void SvgDocument::size(const SvgDocument& document, SvgLength* width, SvgLength* height) {
  const SvgGroup* root = document.root ? document.root->group() : nullptr;
  if (root == nullptr) {
    *width = SvgLength(0.0, SvgLengthUnit::Px, SvgLengthDirection::Other);
    *height = SvgLength(0.0, SvgLengthUnit::Px, SvgLengthDirection::Other);
    return;
  }
  *width = root->width;
  *height = root->height;
}

void SvgDocument::measure_size(const SvgDocument& document, double* width, double* height) {
  SvgLength w;
  SvgLength h;
  size(document, &w, &h);
  SvgLengthContext context{document.dpi, 10.0, 450.0, 450.0};
  *width = w.measure(context);
  *height = h.measure(context);
}
