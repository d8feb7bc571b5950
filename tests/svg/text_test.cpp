// Text: how character data becomes chunks, and how chunks are drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "svg/svg_document.h"
#include "tests/svg/recording_engine.h"
#include "tests/svg/svg_test_support.h"
#include "tests/svg/svg_tree_dump.h"

namespace {

std::string in_svg(const std::string& body) { return "<svg>" + body + "</svg>"; }

// The chunks of the first text element: text, "*" for implicit ones, and
// the chunk's parent as "t" (the text) or the index of the enclosing chunk.
std::string chunks_of(const ParsedDocument& parsed) {
  const SvgElement* text = child(parsed.document->root.get(), 0);
  std::string out;
  for (size_t i = 0; i < child_count(text); ++i) {
    const SvgElement* chunk = child(text, i);
    const SvgTextChunk* record = chunk->text_chunk();
    std::string owner = "t";
    for (size_t k = 0; k < i; ++k) {
      if (child(text, k) == chunk->parent) owner = std::to_string(k);
    }
    out += "[" + record->text + (record->implicit ? "*" : "") + " " + owner + "]";
  }
  return out;
}

TEST(TextChunks, EveryRunIsKeptInDocumentOrder) {
  struct Case {
    const char* body;
    const char* chunks;
  };
  const Case cases[] = {
      {"<text>Hello</text>", "[Hello* t]"},
      {"<text>Hello <tspan>World</tspan> again</text>", "[Hello * t][World t][ again* t]"},
      {"<text><tspan>A</tspan>B</text>", "[A t][B* t]"},
      // Text after a nested tspan stays inside the outer one.
      {"<text><tspan>A<tspan>B</tspan>C</tspan></text>", "[A t][B 0][C 0]"},
      {"<text><tspan>A<tspan>B<tspan>C</tspan>D</tspan>E</tspan>F</text>",
       "[A t][B 0][C 1][D 1][E 0][F* t]"},
      {"<text><tspan/></text>", "[ t]"},
      // Line feeds dropped, runs of blanks collapsed across expat's pieces.
      {"<text>a \n b\n\n c\t \td</text>", "[a b c d* t]"},
      {"<text>a<!-- x -->b</text>", "[ab* t]"},
  };
  for (const Case& c : cases) {
    std::string text = in_svg(c.body);
    ParsedDocument whole = parse_text(text);
    EXPECT_EQ(chunks_of(whole), c.chunks) << c.body;
    ParsedDocument bytewise = parse_bytewise(text);
    EXPECT_EQ(dump_tree(*bytewise.document), dump_tree(*whole.document)) << c.body;
  }
}

TEST(TextChunks, OutsideTextNothingIsBuilt) {
  ParsedDocument parsed = parse_text(in_svg("<tspan>x</tspan><g>text<tspan/></g>"));
  EXPECT_EQ(dump_tree(*parsed.document), dump_tree(*parse_text(in_svg("<g/>")).document));
  // A tspan's own attributes are read.
  ParsedDocument styled = parse_text(in_svg("<text><tspan id='s' fill='red'>x</tspan></text>"));
  EXPECT_TRUE(find_id(styled, "s")->style.has(kSvgStyleFill));
}

// What the text draws: each run once, in order, inside the states of the
// elements that hold it.
TEST(TextDraw, CallSequences) {
  struct Case {
    const char* body;
    const char* calls;
  };
  const Case cases[] = {
      {"<text x='10' y='20'>Hello</text>",
       "position_resolve 10px 20px|text_anchor_query|element_begin|draw_text Hello 10 20|"
       "text_measure Hello|element_end"},
      {"<text>Hi <tspan fill='red'>you</tspan>!</text>",
       "position_resolve 0px 0px|text_anchor_query|element_begin|draw_text Hi  0 0|"
       "text_measure Hi |element_end|element_begin|style_fill_paint #ff0000|draw_text you 15 0|"
       "text_measure you|element_end|element_begin|draw_text ! 30 0|text_measure !|element_end"},
      // The outer tspan's state encloses the inner chunk and the text after it.
      {"<text><tspan fill='red'>A<tspan fill='blue'>B</tspan>C</tspan></text>",
       "position_resolve 0px 0px|text_anchor_query|element_begin|style_fill_paint #ff0000|"
       "draw_text A 0 0|text_measure A|element_end|element_begin|style_fill_paint #ff0000|"
       "element_begin|style_fill_paint #0000ff|draw_text B 5 0|text_measure B|element_end|"
       "element_begin|draw_text C 10 0|text_measure C|element_end|element_end"},
      // Middle anchor: two chunks advancing 30 and 10 start 20 to the left.
      {"<text x='100' text-anchor='middle'>abcdef<tspan>gh</tspan></text>",
       "position_resolve 100px 0px|text_anchor_query|element_begin|text_measure abcdef|"
       "element_end|element_begin|text_measure gh|element_end|element_begin|"
       "draw_text abcdef 80 0|text_measure abcdef|element_end|element_begin|draw_text gh 110 0|"
       "text_measure gh|element_end"},
  };
  for (const Case& c : cases) {
    ParsedDocument parsed = parse_text(in_svg(c.body));
    RecordingEngine engine;
    EXPECT_EQ(SvgDocument::render(*parsed.document, engine), SvgStatus::Ok);
    // From the text's first own call to its group_end and the root's.
    std::vector<std::string> lines = engine.calls;
    auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.rfind("position_resolve", 0) == 0;
    });
    ASSERT_GE(lines.end() - first, 2) << c.body;
    std::string calls;
    for (const std::string& line : std::vector<std::string>(first, lines.end() - 2)) {
      // Transformations and the default opacity add nothing here.
      if (line.rfind("transform_concat", 0) == 0 || line == "style_opacity 1") continue;
      if (!calls.empty()) calls += "|";
      calls += line;
    }
    EXPECT_EQ(calls, c.calls) << c.body;
  }
}

}  // namespace
