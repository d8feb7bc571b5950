// The tests' (and the SVG fuzzer's) tree dump over trees of any depth: the
// dump must never be what crashes on a deep input.

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "svg/svg_document.h"
#include "svg/svg_element.h"
#include "tests/svg/svg_tree_dump.h"

namespace {

// Runs `work` on a thread with a stack of `bytes`.
void run_with_stack(std::size_t bytes, void (*work)(void*), void* argument) {
  struct Call {
    void (*work)(void*);
    void* argument;
  } call{work, argument};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, bytes);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* p) -> void* {
                  auto* c = static_cast<Call*>(p);
                  c->work(c->argument);
                  return nullptr;
                },
                &call),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

TEST(TreeDump, WalksAChainDeeperThanItsStackCouldHoldFrames) {
  // Built by hand, past the parser's depth limit, and dumped on a 256 KiB
  // stack: a recursive dump needs a few hundred bytes per level, over 1 MiB.
  constexpr int kDepth = 5000;
  std::unique_ptr<SvgDocument> document;
  ASSERT_EQ(SvgDocument::create(&document), SvgStatus::Ok);
  ASSERT_EQ(SvgElement::create(*document, SvgElementKind::Svg, nullptr, &document->root),
            SvgStatus::Ok);
  SvgElement* deepest = document->root.get();
  for (int i = 0; i < kDepth; ++i) {
    SvgElementPtr group;
    ASSERT_EQ(SvgElement::create(*document, SvgElementKind::Group, deepest, &group), SvgStatus::Ok);
    SvgElement* next = group.get();
    ASSERT_EQ(SvgElement::append(*deepest, std::move(group)), SvgStatus::Ok);
    deepest = next;
  }
  std::pair<const SvgDocument*, std::string> job{document.get(), ""};
  run_with_stack(
      256 * 1024,
      [](void* p) {
        auto* j = static_cast<std::pair<const SvgDocument*, std::string>*>(p);
        j->second = dump_tree(*j->first);
      },
      &job);
  const std::string& tree = job.second;
  EXPECT_EQ(std::count(tree.begin(), tree.end(), '\n'), kDepth + 1);
  // The last line is the deepest element, indented two spaces per level.
  const std::size_t last = tree.rfind('\n', tree.size() - 2) + 1;
  EXPECT_EQ(tree.find_first_not_of(' ', last) - last, std::size_t{2} * kDepth);
}

TEST(TreeDump, SiblingsComeInDocumentOrderAfterTheirParent) {
  std::unique_ptr<SvgDocument> document;
  ASSERT_EQ(SvgDocument::create(&document), SvgStatus::Ok);
  ASSERT_EQ(SvgElement::create(*document, SvgElementKind::Svg, nullptr, &document->root),
            SvgStatus::Ok);
  // svg > (g > rect), path
  SvgElementPtr group, rect, path;
  ASSERT_EQ(SvgElement::create(*document, SvgElementKind::Group, document->root.get(), &group),
            SvgStatus::Ok);
  ASSERT_EQ(SvgElement::create(*document, SvgElementKind::Rect, group.get(), &rect), SvgStatus::Ok);
  ASSERT_EQ(SvgElement::create(*document, SvgElementKind::Path, document->root.get(), &path),
            SvgStatus::Ok);
  ASSERT_EQ(SvgElement::append(*group, std::move(rect)), SvgStatus::Ok);
  ASSERT_EQ(SvgElement::append(*document->root, std::move(group)), SvgStatus::Ok);
  ASSERT_EQ(SvgElement::append(*document->root, std::move(path)), SvgStatus::Ok);
  std::string kinds;
  const std::string tree = dump_tree(*document);
  for (std::size_t line = 0; line < tree.size(); line = tree.find('\n', line) + 1) {
    const std::size_t at = tree.find("kind=", line);
    kinds += std::to_string(tree.find_first_not_of(' ', line) - line) + ":" +
             tree.substr(at + 5, tree.find(' ', at) - at - 5) + " ";
  }
  EXPECT_EQ(kinds, "0:0 2:1 4:9 2:5 ");
}

}  // namespace
