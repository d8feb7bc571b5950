#pragma once
// Memory a document hands out in small pieces and takes back all at once:
// element records, transformation matrices, id texts. Pieces are carved from
// chunks that grow with the document, so a large tree costs no allocation
// (and no allocator header) per piece.

#include <cstddef>
#include <cstdint>
#include <string_view>

// Under the address sanitizer, marks memory that must not be touched (a
// released piece) and makes it usable again; nothing otherwise.
void svg_memory_poison(const void* memory, size_t bytes);
void svg_memory_unpoison(const void* memory, size_t bytes);

class SvgArena {
 public:
  // Every piece is aligned to this.
  static constexpr size_t kAlignment = 16;

  SvgArena() = default;
  SvgArena(const SvgArena&) = delete;
  SvgArena& operator=(const SvgArena&) = delete;
  ~SvgArena() { clear(); }

  // `bytes` of uninitialised memory, valid until clear(); nullptr when memory
  // runs out.
  void* allocate(size_t bytes);
  // A NUL-terminated copy of `text`; nullptr when memory runs out.
  const char* copy_text(std::string_view text);
  // Releases every piece at once.
  void clear();
  // The bytes of all chunks.
  size_t chunk_bytes() const { return chunk_bytes_; }

 private:
  struct Chunk;
  Chunk* chunks_ = nullptr;  // the newest first
  char* next_ = nullptr;     // free space of the newest chunk
  char* end_ = nullptr;
  size_t chunk_bytes_ = 0;
  size_t growth_ = 0;  // size of the last chunk made for small pieces
};
