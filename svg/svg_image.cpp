/*
 * Reads an image element's position, size and href, and draws it. Drawing opens the referenced
 * file beneath the document's base directory, reads and decodes it, and hands the pixels to the
 * render engine. Opening rejects hrefs that are absolute or climb out with "..". It then uses
 * openat2 with RESOLVE_BENEATH where the kernel has it, and accepts only regular files. Decoded
 * pixels are cached per document, keyed by device and inode, and each decode is charged to the
 * cache's pixel budget. The cache mutex guards the map and the counter; each entry's own mutex
 * makes concurrent draws of one file wait for a single decode.
 */
#include "svg/svg_image.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string_view>
#include <vector>

#include "svg/render_engine.h"
#include "svg/svg_document.h"
#include "svg/svg_element.h"
#include "svg/svg_image_decode.h"

namespace {

// Image files larger than this are not read.
constexpr uint64_t kMaxImageFileBytes = uint64_t{256} << 20;

// Reset to "0" first, so a missing attribute gives zero rather than an earlier value.
void read_length(SvgLength& length, const SvgAttributes& attributes, std::string_view name) {
  length.parse("0");
  if (const char* text = attributes.find(name)) length.parse(text);
}

// Owns one descriptor and closes it on destruction unless it is released. It cannot be copied, so
// no descriptor is closed twice.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// A relative reference whose ".." components never climb above its start.
bool stays_inside(std::string_view href) {
  // For example, "a/../b" passes (depth 1, 0, 1), while "../x" and "a/./../../b" fail when the
  // depth reaches -1. Empty and "." parts, as in "a//./b", do not change the depth.
  if (href.empty() || href.front() == '/') return false;
  int64_t depth = 0;
  while (!href.empty()) {
    size_t slash = href.find('/');
    std::string_view part = href.substr(0, slash);
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    if (slash == std::string_view::npos) break;
    href.remove_prefix(slash + 1);
  }
  return true;
}

SvgStatus status_from_open_errno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return SvgStatus::NoSuchFile;
    case ENOMEM: return SvgStatus::OutOfMemory;
    case EXDEV:  // the kernel saw the path leave the directory
    // ELOOP also comes from O_NOFOLLOW refusing a link as the last component, so it counts as bad
    // input rather than a read error.
    case ELOOP: return SvgStatus::Malformed;
    default: return SvgStatus::ReadFailed;
  }
}

// Opens beneath `directory`: the kernel refuses symbolic links and ".."
// that lead out of it. Kernels without openat2 get the lexical check only,
// with the last component not followed if it is a link.
int open_beneath(int directory, const char* path, int flags) {
#ifdef SYS_openat2
  open_how how{};
  how.flags = static_cast<uint64_t>(flags);
  // RESOLVE_NO_MAGICLINKS also refuses /proc-style magic links.
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd = syscall(SYS_openat2, directory, path, &how, sizeof how);
  // Only ENOSYS, meaning the kernel lacks openat2, falls back; any other failure is returned as it
  // is.
  if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
#endif
  return openat(directory, path, flags | O_NOFOLLOW);
}

// The whole file, read through `fd` (a regular file of `size` bytes).
SvgStatus read_whole(int fd, uint64_t size, std::vector<uint8_t>* bytes) {
  // Checked before allocating, so an oversized file never reaches resize.
  if (size > kMaxImageFileBytes) return SvgStatus::OutOfMemory;
  try {
    bytes->resize(size);
  } catch (const std::bad_alloc&) {
    return SvgStatus::OutOfMemory;
  }
  size_t done = 0;
  while (done < bytes->size()) {
    // pread uses explicit offsets, so the descriptor's file position is neither used nor moved.
    ssize_t got = pread(fd, bytes->data() + done, bytes->size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return SvgStatus::ReadFailed;
    if (got == 0) break;  // the file shrank while read: decode what is there
    done += static_cast<size_t>(got);
  }
  bytes->resize(done);
  return SvgStatus::Ok;
}

// Decodes the open file into `entry` once, counting its pixels against the
// document's budget.
void decode_entry(SvgImageCache& cache, SvgImageCacheEntry& entry, int fd, uint64_t size) {
  std::vector<uint8_t> bytes;
  entry.status = read_whole(fd, size, &bytes);
  // Marked done before the status is checked, so a failure is cached and not retried.
  entry.done = true;
  if (entry.status != SvgStatus::Ok) return;
  uint64_t budget = 0;
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    // The remaining budget is clamped at zero: a budget of 100 with 120 already used gives 0.
    budget = cache.pixel_budget - std::min(cache.pixel_budget, cache.decoded_pixels);
  }
  // Decoding runs without the cache mutex, so other entries can be looked up meanwhile.
  auto pixels = std::make_shared<SvgImagePixels>();
  entry.status = svg_image_decode_bytes(bytes.data(), bytes.size(), budget, pixels.get());
  if (entry.status != SvgStatus::Ok) return;
  // The pixel count is computed in 64 bits.
  uint64_t count = uint64_t{pixels->width} * pixels->height;
  std::lock_guard<std::mutex> lock(cache.mutex);
  // Another file may have been decoded meanwhile.
  if (count > cache.pixel_budget - std::min(cache.pixel_budget, cache.decoded_pixels)) {
    entry.status = SvgStatus::OutOfMemory;
    return;
  }
  cache.decoded_pixels += count;
  entry.pixels = std::move(pixels);
}

}  // namespace

SvgStatus SvgImage::read_attributes(SvgImage& image, SvgDocument& document,
                                    const SvgAttributes& attributes) {
  read_length(image.x, attributes, "x");
  read_length(image.y, attributes, "y");
  read_length(image.width, attributes, "width");
  read_length(image.height, attributes, "height");
  // Cleared first, so any error below leaves no href.
  image.href.reset();
  // Negative sizes are Malformed; so is a NaN height, which fails the >= test.
  if (image.width.value < 0 || !(image.height.value >= 0)) return SvgStatus::Malformed;
  const char* href = attributes.find_href();
  if (href == nullptr || href[0] == '\0') return SvgStatus::Malformed;
  if (!svg_document_may_allocate(document)) return SvgStatus::OutOfMemory;
  try {
    image.href.emplace(href);
  } catch (const std::bad_alloc&) {
    return SvgStatus::OutOfMemory;
  }
  return SvgStatus::Ok;
}

SvgStatus svg_image_open(const std::string& base_directory, const std::string& href,
                         int* descriptor) {
  *descriptor = -1;
  // An embedded NUL is rejected because c_str() would cut the path short there.
  if (!stays_inside(href) || href.find('\0') != std::string::npos) return SvgStatus::Malformed;
  // An empty base directory means the current working directory.
  const char* directory = base_directory.empty() ? "." : base_directory.c_str();
  // The O_PATH descriptor only anchors the lookup; nothing is read through it.
  Descriptor base(open(directory, O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (base.get() < 0) return status_from_open_errno(errno);
  // Without O_NONBLOCK, opening a FIFO would wait for a writer for ever.
  Descriptor file(
      open_beneath(base.get(), href.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return status_from_open_errno(errno);
  struct stat info {};
  if (fstat(file.get(), &info) != 0) return SvgStatus::ReadFailed;
  // Directories, devices and FIFOs are rejected, leaving only regular files.
  if (!S_ISREG(info.st_mode)) return SvgStatus::Malformed;
  *descriptor = file.release();
  return SvgStatus::Ok;
}

SvgStatus SvgImage::decode(const SvgElement& element, std::shared_ptr<const SvgImagePixels>* out) {
  out->reset();
  const SvgImage* image = element.image();
  if (image == nullptr || !image->href || element.document == nullptr) {
    return SvgStatus::Malformed;
  }
  SvgDocument& document = *element.document;
  int fd = -1;
  SvgStatus status = svg_image_open(document.base_directory, *image->href, &fd);
  if (status != SvgStatus::Ok) return status;
  Descriptor file(fd);
  struct stat info {};
  // Provides the device, inode and size that key the cache and size the read.
  if (fstat(fd, &info) != 0) return SvgStatus::ReadFailed;
  SvgImageCache& cache = document.images;
  std::shared_ptr<SvgImageCacheEntry> entry;
  try {
    std::lock_guard<std::mutex> lock(cache.mutex);
    std::shared_ptr<SvgImageCacheEntry>& slot =
        cache.entries[{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)}];
    if (!slot) slot = std::make_shared<SvgImageCacheEntry>();
    // The shared_ptr copy keeps the entry alive after the cache lock is released.
    entry = slot;
  } catch (const std::bad_alloc&) {
    return SvgStatus::OutOfMemory;
  }
  // A second caller blocks here until the first decode ends, then finds done set and reuses the
  // result.
  std::lock_guard<std::mutex> lock(entry->mutex);
  if (!entry->done) decode_entry(cache, *entry, fd, static_cast<uint64_t>(info.st_size));
  if (entry->status != SvgStatus::Ok) return entry->status;
  *out = entry->pixels;
  return SvgStatus::Ok;
}

SvgStatus svg_image_draw(const SvgElement& element, RenderEngine& engine, bool* engine_failed) {
  *engine_failed = false;
  const SvgImage* image = element.image();
  if (image == nullptr) return SvgStatus::Malformed;
  // A zero width or height draws nothing and returns before the file is opened.
  if (image->width.value == 0 || image->height.value == 0) return SvgStatus::Ok;
  std::shared_ptr<const SvgImagePixels> pixels;
  SvgStatus status = SvgImage::decode(element, &pixels);
  if (status != SvgStatus::Ok) return status;
  status = engine.draw_image(pixels->words.get(), pixels->width, pixels->height, &image->x,
                             &image->y, &image->width, &image->height);
  *engine_failed = status != SvgStatus::Ok;
  return status;
}

// Drops the engine_failed distinction and returns only the status.
SvgStatus SvgImage::draw(const SvgElement& image, RenderEngine& engine) {
  bool engine_failed = false;
  return svg_image_draw(image, engine, &engine_failed);
}
