// Gradients, their stops and references, and patterns, as parsed.

#include <gtest/gtest.h>

#include <string>

#include "svg/svg_document.h"
#include "tests/svg/svg_test_support.h"
#include "tests/svg/svg_tree_dump.h"

namespace {

std::string in_svg(const std::string& body) {
  return "<svg xmlns:xlink='http://www.w3.org/1999/xlink'>" + body + "</svg>";
}

std::string geometry(const SvgGradient& g) {
  return dump_length(g.x1_cx) + " " + dump_length(g.y1_cy) + " " + dump_length(g.x2_r) + " " +
         dump_length(g.y2_fx) + " " + dump_length(g.fy);
}

std::string stops(const SvgGradient& g) {
  std::string out;
  for (const SvgGradientStop& stop : g.stops) {
    char text[64];
    std::snprintf(text, sizeof text, "[%06x %g %g]", stop.color.rgb, stop.offset, stop.opacity);
    out += text;
  }
  return out;
}

TEST(Gradient, AttributesDefaultsAndReferences) {
  struct Case {
    const char* body;  // the gradient under test has id "t"
    const char* geometry;
    int units;
    int spread;
    const char* stops;
  };
  const Case cases[] = {
      {"<linearGradient id='t'/>", "0/6/0 0/6/1 100/6/0 0/6/1 50/6/1", 1, 0, ""},
      {"<radialGradient id='t' cx='10' cy='20%'/>", "10/8/0 20/6/1 50/6/0 10/8/0 20/6/1", 1, 0, ""},
      {"<radialGradient id='t' fx='1' fy='2' r='3mm'/>", "50/6/0 50/6/1 3/4/0 1/8/0 2/8/1", 1, 0,
       ""},
      {"<linearGradient id='t' x1='1' y1='2' x2='3' y2='4' gradientUnits='userSpaceOnUse' "
       "spreadMethod='repeat'/>",
       "1/8/0 2/8/1 3/8/0 4/8/1 50/6/1", 0, 1, ""},
      // A radial gradient naming a linear one takes stops, units, spread and
      // transform, and keeps its own geometry.
      {"<linearGradient id='l' x1='7' spreadMethod='reflect' gradientUnits='userSpaceOnUse'>"
       "<stop stop-color='red'/><stop offset='1' stop-color='blue'/></linearGradient>"
       "<radialGradient id='t' xlink:href='#l'/>",
       "50/6/0 50/6/1 50/6/0 50/6/0 50/6/1", 0, 2, "[ff0000 0 1][0000ff 1 1]"},
      // Of the same type the geometry comes too, and the own stops follow.
      {"<linearGradient id='l' x1='7' y2='3'><stop stop-color='red'/></linearGradient>"
       "<linearGradient id='t' href='#l' y2='9'><stop offset='1' stop-color='lime'/>"
       "</linearGradient>",
       "7/8/0 0/6/1 100/6/0 9/8/1 50/6/1", 1, 0, "[ff0000 0 1][00ff00 1 1]"},
      // A radial reference's focus is never taken.
      {"<radialGradient id='r' cx='1' fx='5'/><radialGradient id='t' xlink:href='#r'/>",
       "1/8/0 50/6/1 50/6/0 1/8/0 50/6/1", 1, 0, ""},
      // Defined later: resolved when the parse ends, with the same result.
      {"<linearGradient id='t' xlink:href='#l' x2='5'/><linearGradient id='l' x1='7' "
       "spreadMethod='reflect'><stop/></linearGradient>",
       "7/8/0 0/6/1 5/8/0 0/6/1 50/6/1", 1, 2, "[000000 0 1]"},
      // An unlisted keyword stops the reading: x1 stays at its default.
      {"<linearGradient id='t' gradientUnits='inches' x1='5'/>", "0/6/0 0/6/1 100/6/0 0/6/1 50/6/1",
       1, 0, ""},
      {"<linearGradient id='t' spreadMethod='mirror' x1='5'/>", "0/6/0 0/6/1 100/6/0 0/6/1 50/6/1",
       1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    ParsedDocument parsed = parse_text(in_svg(c.body));
    // A failed gradient is not registered under its id: then the last one.
    const SvgElement* root = parsed.document->root.get();
    const SvgElement* element = find_id(parsed, "t");
    if (element == nullptr) element = child(root, child_count(root) - 1);
    ASSERT_NE(element, nullptr);
    const SvgGradient& g = *element->gradient();
    EXPECT_EQ(geometry(g), c.geometry);
    EXPECT_EQ(g.units, c.units);
    EXPECT_EQ(g.spread, c.spread);
    EXPECT_EQ(stops(g), c.stops);
  }
}

// References resolve in dependency order, whichever way they point; cycles
// and names of no gradient leave each gradient as it wrote itself.
TEST(Gradient, ForwardReferencesChainsAndCycles) {
  const std::string text = in_svg(
      "<linearGradient id='c' xlink:href='#b'/>"
      "<linearGradient id='b' xlink:href='#a'><stop offset='1'/></linearGradient>"
      "<linearGradient id='a' spreadMethod='repeat'><stop stop-color='red'/></linearGradient>"
      "<linearGradient id='x' xlink:href='#y' spreadMethod='reflect'><stop/></linearGradient>"
      "<linearGradient id='y' xlink:href='#x'/>"
      "<linearGradient id='z' xlink:href='#x'/>"
      "<linearGradient id='self' xlink:href='#self' x1='3'/>"
      "<linearGradient id='none' xlink:href='#nothing' x1='4'/>"
      "<rect id='shape'/><linearGradient id='notgradient' xlink:href='#shape'/>");
  ParsedDocument parsed = parse_text(text);
  EXPECT_EQ(parsed.status, SvgStatus::Ok);
  struct Expect {
    const char* id;
    int spread;
    const char* stops;
  };
  const Expect expects[] = {
      {"a", 1, "[ff0000 0 1]"},
      {"b", 1, "[ff0000 0 1][000000 1 1]"},
      {"c", 1, "[ff0000 0 1][000000 1 1]"},
      {"x", 2, "[000000 0 1]"},  // in a cycle: its own
      {"y", 0, ""},
      {"z", 0, ""},  // hangs off the cycle
      {"self", 0, ""},
      {"none", 0, ""},
      {"notgradient", 0, ""},
  };
  for (const Expect& e : expects) {
    const SvgGradient* g = find_id(parsed, e.id)->gradient();
    EXPECT_EQ(g->spread, e.spread) << e.id;
    EXPECT_EQ(stops(*g), e.stops) << e.id;
  }
  EXPECT_EQ(find_id(parsed, "self")->gradient()->x1_cx.value, 3);
  EXPECT_EQ(dump_tree(*parse_bytewise(text).document), dump_tree(*parsed.document));
  // A use of a gradient that waits copies it resolved.
  ParsedDocument used =
      parse_text(in_svg("<use id='u' xlink:href='#c'/><linearGradient id='c' xlink:href='#a'/>"
                        "<linearGradient id='a'><stop stop-color='blue'/></linearGradient>"));
  EXPECT_EQ(stops(*child(find_id(used, "u"), 0)->gradient()), "[0000ff 0 1]");
}

TEST(Gradient, GradientTransformAndCopiedTransform) {
  ParsedDocument parsed =
      parse_text(in_svg("<linearGradient id='a' gradientTransform='translate(3 4)'/>"
                        "<linearGradient id='b' xlink:href='#a'/>"
                        "<linearGradient id='c' xlink:href='#a' gradientTransform='scale(2)'/>"));
  EXPECT_EQ(find_id(parsed, "b")->gradient()->transform.e, 3);
  EXPECT_EQ(find_id(parsed, "c")->gradient()->transform.a, 2);
  EXPECT_EQ(find_id(parsed, "c")->gradient()->transform.e, 0);
}

TEST(Gradient, Stops) {
  struct Case {
    const char* stop;
    const char* expected;
  };
  const Case cases[] = {
      {"<stop offset='50%' stop-color='#123456'/>", "[123456 0.5 1]"},
      {"<stop offset='0.25'/>", "[000000 0.25 1]"},
      {"<stop/>", "[000000 0 1]"},
      {"<stop offset='x' style='stop-color:lime;stop-opacity:0.5'/>", "[00ff00 0 0.5]"},
      {"<stop stop-opacity='30%' stop-color='red' offset='1.5'/>", "[ff0000 1.5 0.3]"},
      {"<stop style='stop-opacity:0.5' stop-opacity='0.25'/>", "[000000 0 0.25]"},
      {"<stop stop-color='currentColor'/>", "[0000ff 0 1]"},  // the gradient's colour
  };
  for (const Case& c : cases) {
    ParsedDocument parsed = parse_text(
        in_svg(std::string("<linearGradient id='t' color='blue'>") + c.stop + "</linearGradient>"));
    EXPECT_EQ(stops(*find_id(parsed, "t")->gradient()), c.expected) << c.stop;
  }
  // currentColor where the gradient sets no colour: black.
  ParsedDocument plain = parse_text(
      in_svg("<linearGradient id='t'><stop stop-color='currentColor'/></linearGradient>"));
  EXPECT_EQ(stops(*find_id(plain, "t")->gradient()), "[000000 0 1]");
  // Outside a gradient: Malformed, nothing built.
  ParsedDocument outside = parse_text(in_svg("<g><stop/></g>"));
  EXPECT_EQ(dump_tree(*outside.document), dump_tree(*parse_text(in_svg("<g/>")).document));
}

TEST(Gradient, PaintingOffsetsAreClampedAndNeverDecrease) {
  SvgGradient g;
  for (double offset : {-1.0, 0.5, 0.25, 2.0, 0.75}) g.stops.push_back({SvgColor{}, offset, 1});
  const double expected[] = {0.0, 0.5, 0.5, 1.0, 1.0};
  for (size_t i = 0; i < g.stop_count(); ++i) EXPECT_EQ(g.stop_offset(i), expected[i]) << i;
}

TEST(Gradient, FillsReferToGradientsEitherWay) {
  ParsedDocument parsed = parse_text(
      in_svg("<rect id='before' fill='url(#g)'/><linearGradient id='g'><stop/></linearGradient>"
             "<rect id='after' stroke='url(#g) red'/>"));
  const SvgGradient* g = find_id(parsed, "g")->gradient();
  EXPECT_EQ(find_id(parsed, "before")->style.values().fill_paint.type, SvgPaintType::Gradient);
  EXPECT_EQ(find_id(parsed, "before")->style.values().fill_paint.gradient, g);
  EXPECT_EQ(find_id(parsed, "after")->style.values().stroke_paint.gradient, g);
}

// A chain of gradients each naming the one before copies all earlier stops:
// the copies count against the copy limit.
TEST(Gradient, ReferenceCopiesCountAgainstTheCopyLimit) {
  std::string body = "<linearGradient id='g0'>";
  for (int i = 0; i < 100; ++i) body += "<stop/>";
  body += "</linearGradient>";
  for (int i = 1; i < 200; ++i) {
    body += "<linearGradient id='g" + std::to_string(i) + "' xlink:href='#g" +
            std::to_string(i - 1) + "'><stop/></linearGradient>";
  }
  std::unique_ptr<SvgDocument> document;
  SvgDocument::create(&document);
  document->copy_byte_limit = 64 * 1024;
  std::string text = in_svg(body);
  EXPECT_EQ(SvgDocument::parse_buffer(*document, text.data(), text.size()), SvgStatus::OutOfMemory);
  EXPECT_LE(document->copy_bytes, document->copy_byte_limit);
}

TEST(Pattern, AttributesAndContent) {
  ParsedDocument parsed = parse_text(
      in_svg("<pattern id='p' x='1' y='2' width='30%' height='4' patternUnits='userSpaceOnUse' "
             "patternContentUnits='objectBoundingBox' patternTransform='scale(3)'>"
             "<rect id='r'/><circle r='1'/></pattern>"
             "<pattern id='q'/><pattern id='bad' patternUnits='x' width='5'/>"));
  const SvgElement* p = find_id(parsed, "p");
  const SvgPattern* pattern = SvgElement::pattern(*p);
  ASSERT_NE(pattern, nullptr);
  EXPECT_EQ(pattern->units, 0);
  EXPECT_EQ(pattern->content_units, 1);
  EXPECT_EQ(dump_length(pattern->x) + " " + dump_length(pattern->y) + " " +
                dump_length(pattern->width) + " " + dump_length(pattern->height),
            "1/8/0 2/8/0 30/6/0 4/8/0");
  EXPECT_EQ(pattern->transform.a, 3);
  ASSERT_TRUE(pattern->content);
  EXPECT_EQ(pattern->content->parent, p);
  EXPECT_EQ(child_count(pattern->content.get()), 2u);
  EXPECT_EQ(find_id(parsed, "r")->parent, pattern->content.get());
  EXPECT_EQ(child_count(p->parent), 3u);  // the content is in no child list
  const SvgPattern* q = SvgElement::pattern(*find_id(parsed, "q"));
  EXPECT_EQ(q->units, 1);
  EXPECT_EQ(q->content_units, 0);
  // An unlisted units keyword stops the reading (and the id is not registered).
  const SvgElement* bad = child(p->parent, 2);
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(SvgElement::pattern(*bad)->width.value, 0);
  EXPECT_EQ(SvgElement::pattern(*find_id(parsed, "r")), nullptr);
}

// A reference waiting inside a pattern keeps the pattern unfinished, so a
// use of the pattern copies it only once everything inside is resolved.
TEST(Pattern, WaitingReferencesInsideDelayTheirCopies) {
  std::string forward = in_svg(
      "<use id='u' xlink:href='#p'/><pattern id='p'><use xlink:href='#later'/></pattern>"
      "<rect id='later' width='7'/>");
  ParsedDocument parsed = parse_text(forward);
  const SvgElement* copy = child(find_id(parsed, "u"), 0);
  ASSERT_NE(copy, nullptr);
  const SvgPattern* pattern = SvgElement::pattern(*copy);
  ASSERT_NE(pattern, nullptr);
  const SvgElement* inner_use = child(pattern->content.get(), 0);
  ASSERT_NE(child(inner_use, 0), nullptr);
  EXPECT_EQ(std::get<SvgRectShape>(child(inner_use, 0)->data).width.value, 7);
  EXPECT_EQ(pattern->content->parent, copy);  // the copy's content belongs to the copy
  EXPECT_EQ(dump_tree(*parse_bytewise(forward).document), dump_tree(*parsed.document));
}

}  // namespace
