/*
 * Turns a parsed element tree into plain text, so tests can compare two trees by comparing
 * strings. `dump_tree` starts at the document's root, `dump_element` walks the subtree depth-first
 * with its own stack, and `dump_element_line` writes one indented line for the element it is
 * given. That line is built from `dump_style`, `dump_length`, `dump_paint` and `dump_path` for
 * whatever the element holds. Gradients are written by their type and stop count and patterns by
 * their id and depth, rather than by address, so two documents parsed separately from one text
 * give the same output. The functions share no state: each returns a string or appends to the
 * caller's.
 */
#pragma once
// A text picture of an element tree for comparisons in tests: one line per
// element with everything the tree stores about it.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "svg/svg_document.h"
#include "svg/svg_element.h"

inline std::string dump_length(const SvgLength& length) {
  char text[64];
  // Writes the value with %g, then the numeric unit code and the direction, separated by slashes,
  // so two lengths with one value but different units still print differently.
  std::snprintf(text, sizeof text, "%g/%u/%u", length.value, length.unit_code(),
                static_cast<unsigned>(length.direction()));
  return text;
}

// Paint servers by what they hold, not by address, so that two documents
// parsed from one text dump alike.
inline std::string dump_paint(const SvgPaint& paint) {
  char text[96];
  // The paint type and the current-colour flag print as integers, and rgb prints as six
  // zero-padded hex digits, so 0x0000ff prints as "0000ff".
  std::snprintf(text, sizeof text, "%d:%d:%06x", static_cast<int>(paint.type),
                paint.color.is_current_color, paint.color.rgb);
  std::string out = text;
  // The gradient and pattern tests are independent: a paint holding both gets both suffixes.
  if (const SvgGradient* g = paint.gradient) {
    std::snprintf(text, sizeof text, ":gradient(%d,%zu stops)", g->type, g->stops.size());
    out += text;
  }
  if (const SvgElement* p = paint.pattern) {
    out += ":pattern(" + std::string(p->id_text()) + "@" + std::to_string(p->depth) + ")";
  }
  return out;
}

inline std::string dump_style(const SvgStyle& s) {
  // The raw flag word comes first, so records that differ only in bits with no printed field below
  // still dump differently.
  std::string out = "style{flags=" + std::to_string(s.flags);
  // The text argument is built before every call, but it is appended only when the flag is set.
  // Unset properties therefore leave no trace beyond the flag word.
  auto add = [&](uint64_t flag, const std::string& text) {
    if (s.has(flag)) out += " " + text;
  };
  add(kSvgStyleColor,
      "color=" + std::to_string(s.color.is_current_color) + "/" + std::to_string(s.color.rgb));
  add(kSvgStyleFillOpacity, "fill-opacity=" + std::to_string(s.fill_opacity));
  add(kSvgStyleFill, "fill=" + dump_paint(s.fill_paint));
  add(kSvgStyleFillRule, "fill-rule=" + std::to_string(s.fill_rule));
  add(kSvgStyleFontFamily, "font-family=" + s.font_family.value_or("<none>"));
  add(kSvgStyleFontSize, "font-size=" + dump_length(s.font_size));
  add(kSvgStyleFontStyle, "font-style=" + std::to_string(s.font_style));
  add(kSvgStyleFontWeight, "font-weight=" + std::to_string(s.font_weight));
  add(kSvgStyleOpacity, "opacity=" + std::to_string(s.opacity));
  // Each entry is followed by a comma in std::to_string's fixed format, so {4,2} prints as
  // "dash=[4.000000,2.000000,]". A list that is set but empty, as "none" gives, prints as
  // "dash=[]".
  if (s.has(kSvgStyleDashArray)) {
    out += " dash=[";
    for (double d : s.dash_array) out += std::to_string(d) + ",";
    out += "]";
  }
  add(kSvgStyleDashOffset, "dash-offset=" + dump_length(s.dash_offset));
  add(kSvgStyleLineCap, "cap=" + std::to_string(s.line_cap));
  add(kSvgStyleLineJoin, "join=" + std::to_string(s.line_join));
  add(kSvgStyleMiterLimit, "miter=" + std::to_string(s.miter_limit));
  add(kSvgStyleStrokeOpacity, "stroke-opacity=" + std::to_string(s.stroke_opacity));
  add(kSvgStyleStroke, "stroke=" + dump_paint(s.stroke_paint));
  add(kSvgStyleStrokeWidth, "stroke-width=" + dump_length(s.stroke_width));
  add(kSvgStyleTextAnchor, "anchor=" + std::to_string(s.text_anchor));
  return out + "}";
}

inline std::string dump_path(const SvgPath& path) {
  std::string out = "d=";
  // `used` is the offset into the flat number array where the current command's numbers start. For
  // example, with M and L taking two numbers each, it moves from 0 to 2 to 4.
  uint32_t used = 0;
  for (uint32_t i = 0; i < path.command_count; ++i) {
    auto command = static_cast<SvgPathCommand>(path.commands[i]);
    uint32_t count = static_cast<uint32_t>(svg_path_command_numbers(command));
    out += std::to_string(path.commands[i]);
    // The bound on `number_count` means a number array shorter than the commands need prints fewer
    // numbers instead of reading past its end.
    for (uint32_t k = 0; k < count && used + k < path.number_count; ++k) {
      char text[32];
      std::snprintf(text, sizeof text, ",%g", path.numbers[used + k]);
      out += text;
    }
    // `used` advances by the full count even when the numbers ran short, so every later command
    // also finds nothing to print.
    used += count;
    out += ";";
  }
  return out;
}

// One element's line, without its children.
inline void dump_element_line(const SvgElement& e, std::size_t indent, std::string& out) {
  // One buffer serves every snprintf below, and output longer than 160 bytes is cut short.
  char text[160];
  out.append(indent * 2, ' ');
  out += "kind=" + std::to_string(static_cast<int>(e.kind));
  if (e.id != nullptr) out += " id=" + std::string(e.id_text());
  const SvgMatrix m = e.transform;
  std::snprintf(text, sizeof text, " m=(%g %g %g %g %g %g)", m.a, m.b, m.c, m.d, m.e, m.f);
  out += text;
  out += " " + dump_style(e.style.values());
  // Only the first matching branch prints, in the order group, path, rect, ellipse, line,
  // gradient, pattern, image, then text chunk.
  if (const SvgGroup* g = e.group()) {
    std::snprintf(text, sizeof text, " vb=(%g %g %g %g %08x)", g->view_box.x, g->view_box.y,
                  g->view_box.width, g->view_box.height, g->view_box.codes);
    out += " w=" + dump_length(g->width) + " h=" + dump_length(g->height) +
           " x=" + dump_length(g->x) + " y=" + dump_length(g->y) + text;
  } else if (const auto* p = std::get_if<SvgPath>(&e.data)) {
    out += " " + dump_path(*p);
  } else if (const auto* r = std::get_if<SvgRectShape>(&e.data)) {
    out += " rect=" + dump_length(r->x) + "," + dump_length(r->y) + "," + dump_length(r->width) +
           "," + dump_length(r->height) + "," + dump_length(r->rx) + "," + dump_length(r->ry);
  } else if (const auto* c = std::get_if<SvgEllipseShape>(&e.data)) {
    out += " ellipse=" + dump_length(c->cx) + "," + dump_length(c->cy) + "," + dump_length(c->rx) +
           "," + dump_length(c->ry);
  } else if (const auto* l = std::get_if<SvgLineShape>(&e.data)) {
    out += " line=" + dump_length(l->x1) + "," + dump_length(l->y1) + "," + dump_length(l->x2) +
           "," + dump_length(l->y2);
  } else if (const SvgGradient* g = e.gradient()) {
    const SvgMatrix& t = g->transform;
    std::snprintf(text, sizeof text, " gradient=%d units=%d spread=%d t=(%g %g %g %g %g %g)",
                  g->type, g->units, g->spread, t.a, t.b, t.c, t.d, t.e, t.f);
    out += text;
    out += " geo=" + dump_length(g->x1_cx) + "," + dump_length(g->y1_cy) + "," +
           dump_length(g->x2_r) + "," + dump_length(g->y2_fx) + "," + dump_length(g->fy) +
           " stops=";
    for (const SvgGradientStop& stop : g->stops) {
      std::snprintf(text, sizeof text, "[%06x %g %g]", stop.color.rgb, stop.offset, stop.opacity);
      out += text;
    }
  } else if (const SvgPattern* p = SvgElement::pattern(e)) {
    const SvgMatrix& t = p->transform;
    std::snprintf(text, sizeof text, " pattern units=%d/%d t=(%g %g %g %g %g %g)", p->units,
                  p->content_units, t.a, t.b, t.c, t.d, t.e, t.f);
    out += text;
    out += " box=" + dump_length(p->x) + "," + dump_length(p->y) + "," + dump_length(p->width) +
           "," + dump_length(p->height);
  } else if (const SvgImage* i = e.image()) {
    out += " image=" + i->href.value_or("<none>") + " " + dump_length(i->x) + "," +
           dump_length(i->y) + "," + dump_length(i->width) + "," + dump_length(i->height);
  } else if (const SvgTextChunk* c = e.text_chunk()) {
    // Implicit chunks, the runs directly inside a text element, are marked "(implicit)".
    out += std::string(" chunk") + (c->implicit ? "(implicit)" : "") + "='" + c->text + "'";
  }
  out += "\n";
}

// The element and its subtree in document order, starting `indent` levels in. The walk keeps its
// own stack, so that a tree of any depth (a fuzzer's input) cannot overflow the thread's stack in
// the dump itself.
inline void dump_element(const SvgElement& root, int indent, std::string& out) {
  struct Pending {
    const SvgElement* element;
    std::size_t depth;
  };
  // A negative starting indent is clamped to zero, since the depth is unsigned.
  std::vector<Pending> stack{{&root, static_cast<std::size_t>(std::max(indent, 0))}};
  while (!stack.empty()) {
    const Pending next = stack.back();
    stack.pop_back();
    dump_element_line(*next.element, next.depth, out);
    // A pattern's content group comes right after the pattern's line.
    if (const SvgPattern* p = SvgElement::pattern(*next.element); p && p->content) {
      stack.push_back({p->content.get(), next.depth + 1});
    }
    if (const SvgGroup* g = next.element->group()) {
      // Pushed last child first, so that the first child is dumped next.
      for (auto child = g->children.rbegin(); child != g->children.rend(); ++child) {
        stack.push_back({child->get(), next.depth + 1});
      }
    }
  }
}

// The whole tree of a document ("<no root>" when nothing was built).
inline std::string dump_tree(const SvgDocument& document) {
  if (!document.root) return "<no root>\n";
  std::string out;
  dump_element(*document.root, 0, out);
  return out;
}
