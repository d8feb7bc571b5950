#include "svg/svg_arena.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define PLOTMIRA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLOTMIRA_ASAN 1
#endif
#endif

#ifdef PLOTMIRA_ASAN
#include <sanitizer/asan_interface.h>

void svg_memory_poison(const void* memory, size_t bytes) {
  ASAN_POISON_MEMORY_REGION(memory, bytes);
}
void svg_memory_unpoison(const void* memory, size_t bytes) {
  ASAN_UNPOISON_MEMORY_REGION(memory, bytes);
}
#else
void svg_memory_poison(const void*, size_t) {}
void svg_memory_unpoison(const void*, size_t) {}
#endif

namespace {

// Chunks start small, so that an icon costs little, and double up to a size
// where the allocator maps them directly (and gives them back on release).
constexpr size_t kFirstChunk = size_t{4} << 10;
constexpr size_t kLargestChunk = size_t{1} << 20;

size_t round_up(size_t bytes) {
  return (bytes + SvgArena::kAlignment - 1) & ~(SvgArena::kAlignment - 1);
}

}  // namespace

struct SvgArena::Chunk {
  Chunk* next;
  size_t bytes;  // of the whole chunk, this header included
};

void* SvgArena::allocate(size_t bytes) {
  const size_t header = round_up(sizeof(Chunk));
  if (bytes > SIZE_MAX / 2) return nullptr;
  bytes = round_up(bytes == 0 ? 1 : bytes);
  if (static_cast<size_t>(end_ - next_) >= bytes) {
    void* piece = next_;
    next_ += bytes;
    return piece;
  }
  if (bytes > kLargestChunk / 4) {
    // A large piece gets a chunk of its own, behind the newest one, whose
    // free space stays in use.
    void* memory = std::malloc(header + bytes);
    if (memory == nullptr) return nullptr;
    Chunk* chunk = new (memory) Chunk{nullptr, header + bytes};
    if (chunks_ != nullptr) {
      chunk->next = chunks_->next;
      chunks_->next = chunk;
    } else {
      chunks_ = chunk;
    }
    chunk_bytes_ += header + bytes;
    return static_cast<char*>(memory) + header;
  }
  size_t size = growth_ == 0 ? kFirstChunk : growth_ * 2;
  if (size > kLargestChunk) size = kLargestChunk;
  if (size < header + bytes) size = header + bytes;
  void* memory = std::malloc(size);
  if (memory == nullptr) return nullptr;
  growth_ = size;
  chunks_ = new (memory) Chunk{chunks_, size};
  chunk_bytes_ += size;
  next_ = static_cast<char*>(memory) + header;
  end_ = static_cast<char*>(memory) + size;
  void* piece = next_;
  next_ += bytes;
  return piece;
}

const char* SvgArena::copy_text(std::string_view text) {
  char* copy = static_cast<char*>(allocate(text.size() + 1));
  if (copy == nullptr) return nullptr;
  if (!text.empty()) std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

void SvgArena::clear() {
  while (chunks_ != nullptr) {
    Chunk* next = chunks_->next;
    std::free(chunks_);
    chunks_ = next;
  }
  next_ = end_ = nullptr;
  chunk_bytes_ = 0;
  growth_ = 0;
}
