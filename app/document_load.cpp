#include "app/document_load.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <string_view>

#include "app/detect.h"

namespace {

constexpr std::size_t kReadPiece = std::size_t{1} << 16;

// Closes the descriptor it holds, unless it is standard input.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ > STDIN_FILENO) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

LoadedDocument failure(LoadStatus status, std::string reason) {
  LoadedDocument document;
  document.status = status;
  document.reason = std::move(reason);
  return document;
}

LoadedDocument system_failure(LoadStatus status) { return failure(status, std::strerror(errno)); }

// Waits until fd can be read: 1 ready (data, or the writer's end), 0 timed
// out, -1 failed. A negative wait waits as long as it takes.
int wait_readable(int fd, int wait_ms) {
  for (;;) {
    pollfd entry{fd, POLLIN, 0};
    const int rc = ::poll(&entry, 1, wait_ms);
    if (rc < 0 && errno == EINTR) continue;
    return rc;
  }
}

int milliseconds(std::chrono::milliseconds wait) {
  return static_cast<int>(std::min<std::chrono::milliseconds::rep>(wait.count(), 1 << 30));
}

// Reads fd to its end into bytes. `waiting` is true for descriptors that
// may have nothing to give yet (FIFOs, devices): then each read is preceded
// by a wait of at most `wait_ms` (negative: no limit), and the first wait is
// for a writer to appear.
LoadedDocument read_all(int fd, bool waiting, const LoadLimits& limits, bool named, bool fifo,
                        std::vector<std::uint8_t>& bytes) {
  const int writer_ms = named ? milliseconds(limits.writer_wait) : -1;
  const int idle_ms = named ? milliseconds(limits.idle_wait) : -1;
  bool first = true;
  for (;;) {
    if (waiting) {
      const int ready = wait_readable(fd, first ? writer_ms : idle_ms);
      if (ready < 0) return system_failure(LoadStatus::ReadFailed);
      if (ready == 0) {
        if (first && fifo) return failure(LoadStatus::NoWriter, "no writer opened the FIFO");
        return failure(LoadStatus::Stalled, "nothing came to read for too long");
      }
    }
    const std::size_t used = bytes.size();
    // One byte beyond the limit tells a file of exactly the limit from a larger one.
    std::size_t room = std::min(kReadPiece, limits.max_bytes + 1 - used);
    // Within the room reserved for a regular file, so that it is never copied.
    if (bytes.capacity() > used) room = std::min(room, bytes.capacity() - used);
    try {
      // Grow by doubling, but never past the limit: an endless device would
      // otherwise leave a buffer of twice the limit behind it.
      if (bytes.capacity() < used + room) {
        std::size_t grown = std::max(bytes.capacity() * 2, used + room);
        if (grown >= limits.max_bytes) grown = limits.max_bytes + 1;
        bytes.reserve(grown);
      }
      bytes.resize(used + room);
    } catch (const std::bad_alloc&) {
      return failure(LoadStatus::NoMemory, "no memory for the file's bytes");
    }
    const ssize_t n = ::read(fd, bytes.data() + used, room);
    if (n < 0) {
      bytes.resize(used);
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A FIFO whose writer has not sent anything yet.
        waiting = true;
        continue;
      }
      return system_failure(LoadStatus::ReadFailed);
    }
    bytes.resize(used + static_cast<std::size_t>(n));
    if (bytes.size() > limits.max_bytes) {
      return failure(LoadStatus::TooLarge, "larger than " + std::to_string(limits.max_bytes >> 20) +
                                               " MiB, the limit for a document");
    }
    if (n == 0) break;
    first = false;
  }
  LoadedDocument document;
  document.status = LoadStatus::Ok;
  return document;
}

std::string base_directory_of(const std::string& path) {
  std::error_code ec;
  if (path == "-") {
    const std::filesystem::path current = std::filesystem::current_path(ec);
    return ec ? std::string(".") : current.string();
  }
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) return ".";
  return parent.string();
}

}  // namespace

std::string_view load_status_name(LoadStatus status) {
  switch (status) {
    case LoadStatus::Ok: return "ok";
    case LoadStatus::CannotOpen: return "cannot open";
    case LoadStatus::IsDirectory: return "is a directory";
    case LoadStatus::NoWriter: return "no writer";
    case LoadStatus::Stalled: return "writer stalled";
    case LoadStatus::TooLarge: return "too large";
    case LoadStatus::ReadFailed: return "read failed";
    case LoadStatus::NoMemory: return "out of memory";
  }
  return "unknown status";
}

LoadedDocument load_document(const std::string& path, const LoadLimits& limits) {
  const bool from_stdin = path == "-";
  // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever if none comes.
  const int fd =
      from_stdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return system_failure(LoadStatus::CannotOpen);
  Descriptor descriptor(fd);

  struct stat info {};
  if (::fstat(fd, &info) != 0) return system_failure(LoadStatus::ReadFailed);
  if (S_ISDIR(info.st_mode)) return failure(LoadStatus::IsDirectory, "is a directory");
  const bool regular = S_ISREG(info.st_mode);
  if (regular && static_cast<std::uintmax_t>(info.st_size) > limits.max_bytes) {
    return failure(LoadStatus::TooLarge, "larger than " + std::to_string(limits.max_bytes >> 20) +
                                             " MiB, the limit for a document");
  }

  auto bytes = std::make_shared<std::vector<std::uint8_t>>();
  try {
    // One byte more, for the read that finds the end.
    if (regular) bytes->reserve(static_cast<std::size_t>(info.st_size) + 1);
  } catch (const std::bad_alloc&) {
    return failure(LoadStatus::NoMemory, "no memory for the file's bytes");
  }
  // A FIFO opened without waiting reads as ended until a writer comes, so
  // it is first waited on. Standard input is read as it comes, however slow.
  const bool waiting = !from_stdin && S_ISFIFO(info.st_mode);
  LoadedDocument document =
      read_all(fd, waiting, limits, !from_stdin, S_ISFIFO(info.st_mode), *bytes);
  if (document.status != LoadStatus::Ok) return document;

  if (!regular) bytes->shrink_to_fit();
  document.kind = detect_kind_of_bytes(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  document.bytes = std::move(bytes);
  document.base_directory = base_directory_of(path);
  return document;
}

void renderer_data_set_document(RendererData& data, const std::string& path,
                                const LoadedDocument& document) {
  data.path = path;
  data.bytes = document.bytes;
  data.base_directory = document.base_directory;
  data.kind = document.status == LoadStatus::Ok ? document.kind : DocumentKind::Rejected;
}
