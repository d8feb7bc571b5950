// The render traversal: call sequences per element kind, statuses, failing
// slots, deep trees and patterns that contain themselves.

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <vector>

#include "svg/svg_document.h"
#include "tests/svg/recording_engine.h"
#include "tests/svg/svg_test_support.h"

namespace {

std::string in_svg(const std::string& body) {
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>" +
         body + "</svg>";
}

// The calls of one render without the root's own calls and without style
// setters, which other tests cover; one line each, joined by "|".
struct Rendered {
  SvgStatus status = SvgStatus::Ok;
  std::string calls;
  std::vector<std::string> all;
};

Rendered render(const std::string& text, RecordingEngine& engine, bool keep_styles = false) {
  ParsedDocument parsed = parse_text(text);
  Rendered out;
  out.status = SvgDocument::render(*parsed.document, engine);
  out.all = engine.calls;
  for (const std::string& line : engine.calls) {
    if (!keep_styles && line.rfind("style_", 0) == 0) continue;
    if (!out.calls.empty()) out.calls += "|";
    out.calls += line;
  }
  return out;
}

Rendered render(const std::string& text, bool keep_styles = false) {
  RecordingEngine engine;
  return render(text, engine, keep_styles);
}

// Every begin closed by its end, innermost first.
bool balanced(const std::vector<std::string>& calls) {
  std::vector<std::string> open;
  for (const std::string& line : calls) {
    std::string slot = line.substr(0, line.find(' '));
    if (slot == "group_begin" || slot == "element_begin") open.push_back(slot);
    if (slot == "group_end" || slot == "element_end") {
      std::string expected = slot == "group_end" ? "group_begin" : "element_begin";
      if (open.empty() || open.back() != expected) return false;
      open.pop_back();
    }
  }
  return open.empty();
}

constexpr const char* kRoot = "group_begin 1|viewport_size 100% 100%|transform_concat 1 0 0 1 0 0";

TEST(Render, CallSequencesPerKind) {
  struct Case {
    const char* body;
    const char* calls;  // after the root's opening calls, before its group_end
    SvgStatus status;
  };
  const Case cases[] = {
      {"<g><rect width='5' height='6'/></g>",
       "group_begin 1|transform_concat 1 0 0 1 0 0|element_begin|transform_concat 1 0 0 1 0 0|"
       "draw_rect 0px 0px 5px 6px 0px 0px|element_end|group_end 1",
       SvgStatus::Ok},
      // Hidden leaves are opened and closed but not drawn; the siblings are.
      {"<g><rect width='1' height='1'/><rect visibility='hidden' width='2' height='2'/></g>",
       "group_begin 1|transform_concat 1 0 0 1 0 0|element_begin|transform_concat 1 0 0 1 0 0|"
       "draw_rect 0px 0px 1px 1px 0px 0px|element_end|element_begin|transform_concat 1 0 0 1 0 "
       "0|element_end|group_end 1",
       SvgStatus::BadValue},
      // Not displayed: no call at all for the element and its subtree.
      {"<g display='none'><rect/></g><line x2='3'/>",
       "element_begin|transform_concat 1 0 0 1 0 0|draw_line 0px 0px 3px 0px|element_end",
       SvgStatus::BadValue},
      // Zero radii draw nothing; the circle passes its radius twice.
      {"<circle r='0'/><ellipse rx='2' ry='0'/><circle cx='1' r='4'/>",
       "element_begin|transform_concat 1 0 0 1 0 0|element_end|"
       "element_begin|transform_concat 1 0 0 1 0 0|element_end|"
       "element_begin|transform_concat 1 0 0 1 0 0|draw_ellipse 1px 0px 4px 4px|element_end",
       SvgStatus::Ok},
      // The use's offset acts before its own transformation, units not applied.
      {"<defs><rect id='r' width='1' height='1'/></defs>"
       "<use xlink:href='#r' x='10' y='20' transform='scale(2)'/><use xlink:href='#r' x='1in'/>",
       "element_begin|transform_concat 1 0 0 1 0 0|element_end|"
       "element_begin|transform_concat 2 0 0 2 20 40|element_begin|transform_concat 1 0 0 1 0 "
       "0|draw_rect 0px 0px 1px 1px 0px 0px|element_end|element_end|"
       "element_begin|transform_concat 1 0 0 1 1 0|element_begin|transform_concat 1 0 0 1 0 0|"
       "draw_rect 0px 0px 1px 1px 0px 0px|element_end|element_end",
       SvgStatus::Ok},
      // A nested svg: viewport, viewBox, then its offset.
      {"<svg x='5' width='10' height='20' viewBox='0 0 1 1'/>",
       "group_begin 1|viewport_size 10px 20px|viewbox_apply viewbox 10px 20px|"
       "transform_concat 1 0 0 1 5 0|group_end 1",
       SvgStatus::Ok},
      // Paint servers and definitions draw nothing.
      {"<linearGradient id='g'><stop/></linearGradient><pattern id='p'><rect/></pattern>"
       "<symbol id='s'><rect/></symbol>",
       "element_begin|transform_concat 1 0 0 1 0 0|element_end|"
       "element_begin|transform_concat 1 0 0 1 0 0|element_end|"
       "element_begin|transform_concat 1 0 0 1 0 0|element_end",
       SvgStatus::Ok},
      {"<text x='10' y='20' opacity='0.5'>Hello</text>",
       "group_begin 0.5|transform_concat 1 0 0 1 0 0|position_resolve 10px 20px|"
       "text_anchor_query|element_begin|transform_concat 1 0 0 1 0 0|draw_text Hello 10 20|"
       "text_measure Hello|element_end|group_end 0.5",
       SvgStatus::Ok},
  };
  for (const Case& c : cases) {
    Rendered r = render(in_svg(c.body));
    EXPECT_EQ(r.calls, std::string(kRoot) + "|" + c.calls + "|group_end 1") << c.body;
    EXPECT_EQ(r.status, c.status) << c.body;
    EXPECT_TRUE(balanced(r.all)) << c.body;
  }
}

TEST(Render, RootNotDisplayedCallsNothing) {
  Rendered r = render("<svg display='none'><rect/></svg>");
  EXPECT_EQ(r.calls, "");
  EXPECT_EQ(r.status, SvgStatus::BadValue);
  ParsedDocument empty = parse_text("<notsvg/>");
  RecordingEngine engine;
  EXPECT_EQ(SvgDocument::render(*empty.document, engine), SvgStatus::Ok);
  EXPECT_TRUE(engine.calls.empty());
}

TEST(Render, StyleSettersComeAfterTheTransformation) {
  Rendered r = render(in_svg("<rect fill='red' stroke-width='2'/>"), true);
  std::string rect = r.calls.substr(r.calls.rfind("element_begin"));
  EXPECT_EQ(rect,
            "element_begin|transform_concat 1 0 0 1 0 0|style_fill_paint #ff0000|style_opacity 1|"
            "style_stroke_width 2px|draw_rect 0px 0px 0px 0px 0px 0px|element_end|group_end 1");
}

// A slot that fails stops the walk at once; every state opened so far is
// closed, innermost first, and the slot's status comes back.
TEST(Render, FailingSlotStopsTheWalkAndClosesEveryState) {
  const std::string document = in_svg(
      "<g opacity='0.5'><rect width='1' height='1'/><text>T<tspan fill='red'>U</tspan></text>"
      "<path d='M0 0L1 1'/><circle r='2'/></g><line x2='1'/>");
  const char* slots[] = {"group_begin",   "element_begin",    "viewport_size",   "transform_concat",
                         "style_opacity", "style_fill_paint", "draw_rect",       "draw_text",
                         "text_measure",  "path_line_to",     "draw_path",       "draw_ellipse",
                         "element_end",   "group_end",        "position_resolve"};
  for (const char* slot : slots) {
    RecordingEngine engine;
    engine.fail_slot(slot, SvgStatus::Cancelled);
    Rendered r = render(document, engine, true);
    EXPECT_EQ(r.status, SvgStatus::Cancelled) << slot;
    EXPECT_TRUE(balanced(r.all)) << slot << "\n" << engine.joined();
    // Nothing but closing calls after the first failure.
    bool failed = false;
    for (const std::string& line : r.all) {
      std::string name = line.substr(0, line.find(' '));
      if (failed) {
        EXPECT_TRUE(name == "group_end" || name == "element_end") << slot << ": " << line;
      }
      if (name == slot) failed = true;
    }
    EXPECT_EQ(r.all.back(), "group_end 1") << slot;
  }
}

// Deep trees are walked without recursion: a thread with a small stack
// renders the deepest tree the parser builds.
struct DeepRender {
  std::string text;
  SvgStatus status = SvgStatus::Ok;
  size_t draws = 0;
  bool balanced = false;
};

void* render_deep(void* argument) {
  auto* job = static_cast<DeepRender*>(argument);
  ParsedDocument parsed = parse_text(job->text);
  RecordingEngine engine;
  job->status = SvgDocument::render(*parsed.document, engine);
  for (const std::string& line : engine.calls) {
    if (line.rfind("draw_", 0) == 0) ++job->draws;
  }
  job->balanced = balanced(engine.calls);
  return nullptr;
}

TEST(Render, DeepTreesNeedNoDeepStack) {
  std::string text;
  for (uint32_t i = 0; i < kSvgMaxDepth + 10; ++i) text += "<g>";
  text += "<rect/>";
  for (uint32_t i = 0; i < kSvgMaxDepth + 10; ++i) text += "</g>";
  std::string nested_spans = "<text>";
  for (int i = 0; i < 2000; ++i) nested_spans += "<tspan>a";
  for (int i = 0; i < 2000; ++i) nested_spans += "</tspan>";
  nested_spans += "</text>";
  DeepRender jobs[] = {{in_svg(text)}, {in_svg(nested_spans)}};
  for (DeepRender& job : jobs) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, render_deep, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(job.status, SvgStatus::Ok);
    EXPECT_TRUE(job.balanced);
  }
  EXPECT_EQ(jobs[0].draws, 0u);  // the rect lies below the depth limit
  EXPECT_GT(jobs[1].draws, 1000u);
}

// An engine that draws a pattern's content whenever a pattern paint is set,
// as the cairo engine does when it paints.
class PatternEngine : public RecordingEngine {
 public:
  size_t content_renders = 0;
  SvgStatus style_fill_paint(const SvgPaint* paint) override {
    SvgStatus status = RecordingEngine::style_fill_paint(paint);
    if (paint->type == SvgPaintType::Pattern) {
      const SvgPattern* pattern = SvgElement::pattern(*paint->pattern);
      ++content_renders;
      SvgElement::render(*pattern->content, *this);
    }
    return status;
  }
};

TEST(Render, PatternsThatContainThemselvesStop) {
  struct Case {
    std::string body;
    size_t max_content_renders;
  };
  std::string chain;  // p0 -> p1 -> ... -> p19
  for (int i = 0; i < 20; ++i) {
    chain += "<pattern id='p" + std::to_string(i) + "'><rect fill='url(#p" + std::to_string(i + 1) +
             ")'/></pattern>";
  }
  std::string fan;  // every level uses the next one ten times
  for (int i = 0; i < 8; ++i) {
    fan += "<pattern id='f" + std::to_string(i) + "'>";
    for (int k = 0; k < 10; ++k) fan += "<rect fill='url(#f" + std::to_string(i + 1) + ")'/>";
    fan += "</pattern>";
  }
  const Case cases[] = {
      {"<pattern id='a'><rect fill='url(#a)'/></pattern><rect fill='url(#a)'/>", 2},
      {"<pattern id='a'><rect fill='url(#b)'/></pattern>"
       "<pattern id='b'><rect fill='url(#a)'/></pattern><rect fill='url(#a)'/>",
       3},
      {chain + "<rect fill='url(#p0)'/>", 10},
      {fan + "<rect fill='url(#f0)'/>", 2'000'000},
  };
  for (const Case& c : cases) {
    PatternEngine engine;
    Rendered r = render(in_svg(c.body), engine, true);
    EXPECT_EQ(r.status, SvgStatus::Ok);
    EXPECT_LE(engine.content_renders, c.max_content_renders) << c.body.substr(0, 80);
    EXPECT_TRUE(balanced(r.all));
  }
}

TEST(Render, DocumentSize) {
  struct Case {
    const char* text;
    double width;
    double height;
  };
  const Case cases[] = {
      {"<svg width='20' height='1in'/>", 20, 90},
      {"<svg/>", 450, 450},
      {"<svg width='50%' height='10mm'/>", 225, 90 / 25.4 * 10},
      {"<nothing/>", 0, 0},
  };
  for (const Case& c : cases) {
    ParsedDocument parsed = parse_text(c.text);
    double width = -1;
    double height = -1;
    SvgDocument::measure_size(*parsed.document, &width, &height);
    EXPECT_NEAR(width, c.width, 1e-9) << c.text;
    EXPECT_NEAR(height, c.height, 1e-9) << c.text;
  }
}

}  // namespace
