// The document's arena and the reuse of released element records.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "svg/svg_arena.h"
#include "svg/svg_document.h"
#include "svg/svg_element.h"

namespace {

TEST(Arena, PiecesAreAlignedDistinctAndLiveUntilCleared) {
  SvgArena arena;
  std::set<uintptr_t> starts;
  char* previous = nullptr;
  const size_t sizes[] = {1, 7, 16, 200, 5000, size_t{1} << 20, 3, size_t{300} << 10, 24};
  for (size_t bytes : sizes) {
    char* piece = static_cast<char*>(arena.allocate(bytes));
    ASSERT_NE(piece, nullptr) << bytes;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(piece) % SvgArena::kAlignment, 0u) << bytes;
    EXPECT_TRUE(starts.insert(reinterpret_cast<uintptr_t>(piece)).second) << bytes;
    std::memset(piece, 0x5a, bytes);  // the whole piece is usable
    if (previous != nullptr) {
      EXPECT_EQ(previous[0], 0x5a);  // and the one before stays
    }
    previous = piece;
  }
  // A large piece gets a chunk of its own; the small ones after it still go
  // into the room left in the current chunk.
  arena.allocate(16);
  const size_t before = arena.chunk_bytes();
  ASSERT_NE(arena.allocate(size_t{512} << 10), nullptr);
  const size_t after = arena.chunk_bytes();
  EXPECT_GE(after - before, size_t{512} << 10);
  EXPECT_LT(after - before, (size_t{512} << 10) + 64);
  arena.allocate(16);
  EXPECT_EQ(arena.chunk_bytes(), after);
  const char* text = arena.copy_text(std::string_view("id\0x", 4));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::memcmp(text, "id\0x\0", 5), 0);
  arena.clear();
  EXPECT_EQ(arena.chunk_bytes(), 0u);
  EXPECT_NE(arena.allocate(8), nullptr);
}

// Elements made and released again (failed copies, for instance) take no
// new memory: their records are used again.
TEST(Arena, ReleasedElementRecordsAreUsedAgain) {
  std::unique_ptr<SvgDocument> document;
  ASSERT_EQ(SvgDocument::create(&document), SvgStatus::Ok);
  size_t grown = 0;
  for (int round = 0; round < 20000; ++round) {
    SvgElementPtr a, b;
    ASSERT_EQ(SvgElement::create(*document, SvgElementKind::Path, nullptr, &a), SvgStatus::Ok);
    ASSERT_EQ(SvgElement::create(*document, SvgElementKind::Group, nullptr, &b), SvgStatus::Ok);
    ASSERT_EQ(SvgElement::append(*b, std::move(a)), SvgStatus::Ok);
    if (round == 0) grown = document->arena.chunk_bytes();
  }
  EXPECT_EQ(document->arena.chunk_bytes(), grown);
  EXPECT_EQ(document->element_count, 0u);
}

}  // namespace
