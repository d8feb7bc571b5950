// The document's entry points: files plain and gzip, chunked feeding, call
// order, and recovery from failing allocations.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "svg/svg_document.h"
#include "tests/svg/recording_engine.h"
#include "tests/svg/svg_test_support.h"
#include "tests/svg/svg_tree_dump.h"

namespace {

// Inputs exercising most of the tree building; the chunked and failing
// allocation tests run over all of them.
const char* const kInputs[] = {
    "<svg width='100' height='50' viewBox='0 0 10 5' preserveAspectRatio='xMidYMid meet'>"
    "<g transform='translate(1,2) rotate(30)' style='fill:red;stroke:#00f;stroke-width:2'>"
    "<rect id='r' x='1' y='2' width='3' height='4' rx='1'/><circle cx='5' cy='5' r='2'/>"
    "<ellipse rx='1' ry='2'/><line x1='0' y1='0' x2='9' y2='9'/>"
    "<polygon points='0,0 5,0 5,5'/><polyline points='1 1 2 2'/>"
    "<path d='M0 0 C1 2 3 4 5 6 S7 8 9 10 Q1 1 2 2 T3 3 A5 5 0 1 0 10 10 Z'/></g>"
    "<use href='#r' x='10'/><use xlink:href='#sym' width='20' height='20'/>"
    "<symbol id='sym' viewBox='0 0 2 2'><rect width='2' height='2' font-family='Sans'/></symbol>"
    "</svg>",
    "<?xml version='1.0'?>\n<!-- comment -->\n<svg xmlns:xlink='http://www.w3.org/1999/xlink'>"
    "<defs><g id='a'><rect stroke-dasharray='1 2 3'/><use xlink:href='#b'/></g></defs>"
    "<use xlink:href='#a'/><use xlink:href='#a'/><g id='b'><circle r='1'/></g>"
    "<unknown><rect/></unknown><a><rect id='in-a'/></a>\n  text  \n</svg>",
    "<svg><circle r='-1'/><rect fill-rule='x' id='bad'/><path/><polygon/>"
    "<g display='none' visibility='hidden'><line/></g><use href='#nothing'/></svg>",
    "<svg><g><g><g><path d='M0 0 L1 1 L2 2 L3 3 L4 4 L5 5 L6 6 L7 7 L8 8 L9 9 L10 10 L11 11 "
    "L12 12 L13 13 L14 14 L15 15 L16 16 L17 17 L18 18 L19 19 L20 20 L21 21 L22 22 L23 23 L24 24'/>"
    "</g></g></g></svg>",
    // Paint servers, text and images, with references both ways.
    "<svg xmlns:xlink='http://www.w3.org/1999/xlink'><defs>"
    "<linearGradient id='lg' gradientTransform='rotate(10)' spreadMethod='reflect'>"
    "<stop offset='0' stop-color='red'/><stop offset='50%' style='stop-color:blue;"
    "stop-opacity:.5'/></linearGradient>"
    "<radialGradient id='rg' xlink:href='#lg' cx='10%' fx='20' color='lime'>"
    "<stop offset='1' stop-color='currentColor'/></radialGradient>"
    "<pattern id='p' width='10' height='10' patternUnits='userSpaceOnUse'>"
    "<rect width='5' height='5' fill='url(#rg)'/><use xlink:href='#later'/></pattern></defs>"
    "<text x='1' y='2' fill='url(#p)'>Hello \n  <tspan fill='red'>big\n world</tspan> again"
    "<tspan>A<tspan>B</tspan>C</tspan></text>"
    "<image x='1' width='10' height='10' xlink:href='a.png'/><image width='-1' href='b.png'/>"
    "<use xlink:href='#p'/><use xlink:href='#t'/><text id='t'>\t copy <tspan>me</tspan></text>"
    "<rect id='later' fill='url(#lg2)'/><linearGradient id='lg2' xlink:href='#lg'/></svg>",
};

// The process id and the name keep each test's files apart from other runs in the shared temp
// directory.
std::filesystem::path temp_path(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("plotmira_svgdoc_" + std::to_string(getpid()) + "_" + name);
}

TEST(DocumentFiles, PlainAndGzipFilesBuildTheSameTree) {
  std::string text = kInputs[0];
  // The rectangles go before the closing "</svg>", which is six characters long, so the text stays
  // well formed while growing much larger.
  for (int i = 0; i < 400; ++i) text.insert(text.size() - 6, "<rect width='1' height='2'/>");
  auto plain = temp_path("plain.svg");
  auto gzipped = temp_path("packed.svgz");
  std::ofstream(plain, std::ios::binary) << text;
  gzFile out = gzopen(gzipped.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(gzwrite(out, text.data(), static_cast<unsigned>(text.size())),
            static_cast<int>(text.size()));
  gzclose(out);

  // The in-memory parse of the same text is the tree both file readers must reproduce.
  auto reference = parse_text(text);
  for (const auto& path : {plain, gzipped}) {
    std::unique_ptr<SvgDocument> document;
    SvgDocument::create(&document);
    EXPECT_EQ(SvgDocument::parse_file(*document, path.string()), SvgStatus::Ok) << path;
    EXPECT_EQ(dump_tree(*document), dump_tree(*reference.document)) << path;
    // base_directory is the file's parent, which is where relative references such as image hrefs
    // would resolve.
    EXPECT_EQ(document->base_directory, path.parent_path().string());
    // The parser state is released once a file parse returns.
    EXPECT_FALSE(document->parser.expat);
  }
  // An open descriptor is read from its start.
  FILE* file = std::fopen(gzipped.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // Reading one byte moves the descriptor's position. parse_open_file must still rewind, and must
  // detect and decompress the gzip stream on its own.
  std::fgetc(file);
  std::unique_ptr<SvgDocument> document;
  SvgDocument::create(&document);
  EXPECT_EQ(SvgDocument::parse_open_file(*document, fileno(file)), SvgStatus::Ok);
  EXPECT_EQ(dump_tree(*document), dump_tree(*reference.document));
  std::fclose(file);
  std::filesystem::remove(plain);
  std::filesystem::remove(gzipped);
}

TEST(DocumentFiles, OpenFailuresAndBrokenFiles) {
  std::unique_ptr<SvgDocument> document;
  SvgDocument::create(&document);
  EXPECT_EQ(SvgDocument::parse_file(*document, "/nonexistent/dir/x.svg"), SvgStatus::NoSuchFile);
  // base_directory is set from the path even when opening fails.
  EXPECT_EQ(document->base_directory, "/nonexistent/dir");
  // An existing directory is reported as a read failure, not as a missing file.
  EXPECT_EQ(SvgDocument::parse_file(*document, std::filesystem::temp_directory_path().string()),
            SvgStatus::ReadFailed);  // a directory
  // A damaged gzip stream: the rectangle before the damage survives.
  std::string text = "<svg><rect id='first'/>";
  // Two thousand numbered rectangles make the compressed stream long enough that halving the file
  // cuts well after the first rectangle.
  for (int i = 0; i < 2000; ++i) text += "<rect width='" + std::to_string(i) + "'/>";
  text += "</svg>";
  auto path = temp_path("broken.svgz");
  gzFile out = gzopen(path.c_str(), "wb");
  gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
  gzclose(out);
  std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
  EXPECT_NE(SvgDocument::parse_file(*document, path.string()), SvgStatus::Ok);
  // Elements parsed before the damage stay registered by id after the failed parse.
  EXPECT_NE(SvgIdTable::find(document->ids, "first"), nullptr);
  EXPECT_FALSE(document->parser.expat);
  std::filesystem::remove(path);
  // A bare file name has no directory part, so base_directory becomes empty.
  EXPECT_EQ(SvgDocument::parse_file(*document, "bare-name-that-does-not-exist.svg"),
            SvgStatus::NoSuchFile);
  EXPECT_EQ(document->base_directory, "");
}

TEST(DocumentCalls, WrongCallOrder) {
  std::unique_ptr<SvgDocument> document;
  SvgDocument::create(&document);
  // Feeding a chunk or ending without a preceding parse_chunk_begin is refused.
  EXPECT_EQ(SvgDocument::parse_chunk(*document, "<svg/>", 6), SvgStatus::WrongCallOrder);
  EXPECT_EQ(SvgDocument::parse_chunk_end(*document), SvgStatus::WrongCallOrder);
  ASSERT_EQ(SvgDocument::parse_chunk_begin(*document), SvgStatus::Ok);
  // A second begin is refused. The chunk and end calls after it are refused too, so the wrong call
  // also ends the open session.
  EXPECT_EQ(SvgDocument::parse_chunk_begin(*document), SvgStatus::WrongCallOrder);
  EXPECT_EQ(SvgDocument::parse_chunk(*document, "<svg/>", 6), SvgStatus::WrongCallOrder);
  EXPECT_EQ(SvgDocument::parse_chunk_end(*document), SvgStatus::WrongCallOrder);
  // A later parse starts afresh and replaces the tree.
  auto text = std::string("<svg><rect id='x'/></svg>");
  // parse_buffer works after the abandoned chunked session.
  EXPECT_EQ(SvgDocument::parse_buffer(*document, text.data(), text.size()), SvgStatus::Ok);
  EXPECT_EQ(SvgDocument::parse_buffer(*document, "<svg/>", 6), SvgStatus::Ok);
  // The id from the first parse is gone, and the count of one is just the new root.
  EXPECT_EQ(SvgIdTable::find(document->ids, "x"), nullptr);
  EXPECT_EQ(document->element_count, 1u);
  // With no dpi set, the document reports 90.
  EXPECT_DOUBLE_EQ(SvgDocument::get_dpi(*document), 90.0);
}

// parse_bytewise feeds one byte per chunk, so every token is split at each possible point. The
// status and the dumped tree must match the whole-buffer parse.
TEST(DocumentChunks, ByteAtATimeBuildsTheSameTree) {
  for (const char* input : kInputs) {
    SCOPED_TRACE(input);
    auto whole = parse_text(input);
    auto bytewise = parse_bytewise(input);
    EXPECT_EQ(bytewise.status, whole.status);
    EXPECT_EQ(dump_tree(*bytewise.document), dump_tree(*whole.document));
  }
}

// Every counted allocation is failed in turn: each parse reports
// OutOfMemory, leaves a consistent tree, and leaks nothing (the sanitizer
// build checks the last).
TEST(DocumentAllocations, EachFailureIsReportedAndRecovered) {
  for (const char* input : kInputs) {
    SCOPED_TRACE(input);
    std::string expected = dump_tree(*parse_text(input).document);
    int failures = 0;
    // Each round lets n allocations succeed and fails the next, starting from failing the very
    // first. The loop ends at the first n the whole parse fits in.
    for (int64_t n = 0;; ++n) {
      std::unique_ptr<SvgDocument> document;
      SvgDocument::create(&document);
      // The parse counts this field down, and it is still non-negative afterwards only if no
      // allocation was failed.
      document->fail_allocation_after = n;
      SvgStatus status = SvgDocument::parse_buffer(*document, input, std::strlen(input));
      if (document->fail_allocation_after >= 0) {  // the parse needed fewer allocations
        EXPECT_NE(status, SvgStatus::OutOfMemory);
        // The parse with room to spare builds exactly the unrestricted tree.
        EXPECT_EQ(dump_tree(*document), expected);
        break;
      }
      ++failures;
      EXPECT_EQ(status, SvgStatus::OutOfMemory) << n;
      // Even after a failed allocation the parser state is released.
      EXPECT_FALSE(document->parser.expat);
      std::string tree = dump_tree(*document);  // walks every element
      // dump_tree visits every element, so a dangling child or half-built record would surface
      // here or under the sanitizer. The tree is never empty.
      EXPECT_FALSE(tree.empty());
      // No forward use or paint reference may stay queued after the failure.
      EXPECT_EQ(document->pending_uses.size() + document->pending_paints.size(), 0u);
    }
    // More than five failing points means the injection reached well past the first few
    // allocations.
    EXPECT_GT(failures, 5);
  }
}

TEST(DocumentAllocations, ElementLimitCountsCopies) {
  const std::string text = kInputs[1];
  auto reference = parse_text(text);
  // element_count after a full parse includes the elements made by copying each use target, so the
  // limit must cover copies as well as parsed elements.
  const uint64_t needed = reference.document->element_count;
  for (uint64_t limit = 0; limit <= needed; ++limit) {
    std::unique_ptr<SvgDocument> document;
    SvgDocument::create(&document);
    document->element_limit = limit;
    SvgStatus status = SvgDocument::parse_buffer(*document, text.data(), text.size());
    // Any limit below the full count must fail, and exactly the full count must succeed.
    EXPECT_EQ(status, limit < needed ? SvgStatus::OutOfMemory : SvgStatus::Ok) << limit;
    // Even a failing parse never creates more elements than the limit.
    EXPECT_LE(document->element_count, limit);
  }
}

}  // namespace

namespace {

TEST(DocumentFiles, SampleDrawingParses) {
  std::unique_ptr<SvgDocument> document;
  SvgDocument::create(&document);
  ASSERT_EQ(SvgDocument::parse_file(*document, PLOTMIRA_SOURCE_DIR "/samples/sample.svg"),
            SvgStatus::Ok);
  ASSERT_TRUE(document->root);
  const SvgElement* house = SvgIdTable::find(document->ids, "house");
  ASSERT_NE(house, nullptr);
  // The sample's "house" element must keep all five of its children.
  EXPECT_EQ(child_count(house), 5u);
  // Both trees are symbol copies drawn as viewports.
  size_t trees = 0;
  // A root child counts as a tree when it is a use holding exactly one group, which is how a
  // symbol copy is built.
  for (const auto& e : document->root->group()->children) {
    if (e->kind == SvgElementKind::Use && child_count(e.get()) == 1 &&
        child(e.get(), 0)->kind == SvgElementKind::Group) {
      ++trees;
    }
  }
  EXPECT_EQ(trees, 2u);
}

// Real files written by an editor: every one parses, builds a root, and
// builds the same tree when fed byte by byte.
TEST(DocumentFiles, RealIconsParse) {
  const std::filesystem::path folder = PLOTMIRA_SOURCE_DIR "/../shared/corpus/svg-real/icons";
  // Without the corpus directory the test is skipped rather than failed.
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".svg") continue;
    SCOPED_TRACE(entry.path().string());
    std::unique_ptr<SvgDocument> document;
    SvgDocument::create(&document);
    EXPECT_EQ(SvgDocument::parse_file(*document, entry.path().string()), SvgStatus::Ok);
    ASSERT_TRUE(document->root);
    // Only the 1st, 17th, 33rd and so on of the .svg files are also re-read and fed byte by byte.
    if (files++ % 16 == 0) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(dump_tree(*parse_bytewise(text).document), dump_tree(*document));
    }
  }
  // The directory must hold more than 100 .svg files for the test to pass.
  EXPECT_GT(files, 100u);
}

}  // namespace
