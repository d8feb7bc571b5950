#include "app/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace {

// ---------------------------------------------------------------------------
// Named temporaries in flight, for the signal handlers. A slot is claimed
// (0 -> 2), filled, then published (1); the handler reads only published
// slots. Lock-free atomics and unlinkat are safe in a signal handler.

constexpr int kSlotCount = 512;  // more than the converter's threads
constexpr std::size_t kMaxTemporaryName = 255;

struct TemporarySlot {
  std::atomic<int> state{0};  // 0 free, 1 published, 2 being filled
  int directory = -1;
  char name[kMaxTemporaryName + 1] = {};
};

TemporarySlot g_slots[kSlotCount];
std::atomic<bool> g_use_unnamed{true};

constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[NSIG];

// Claims a slot for the temporary `name` in `directory`; -1 when every slot
// is taken (the write goes on, only without clean-up on a signal).
int temporary_register(int directory, std::string_view name) {
  if (name.size() > kMaxTemporaryName) return -1;
  for (int i = 0; i < kSlotCount; ++i) {
    int expected = 0;
    if (!g_slots[i].state.compare_exchange_strong(expected, 2)) continue;
    g_slots[i].directory = directory;
    std::memcpy(g_slots[i].name, name.data(), name.size());
    g_slots[i].name[name.size()] = '\0';
    g_slots[i].state.store(1, std::memory_order_release);
    return i;
  }
  return -1;
}

void temporary_unregister(int slot) {
  if (slot >= 0) g_slots[slot].state.store(0, std::memory_order_release);
}

extern "C" void remove_temporaries_and_end(int signal_number) {
  const int saved_errno = errno;
  for (TemporarySlot& slot : g_slots) {
    if (slot.state.load(std::memory_order_acquire) == 1) ::unlinkat(slot.directory, slot.name, 0);
  }
  // The signal is blocked while its handler runs: raised again under the
  // previous action, it takes effect (ends the process) on return.
  ::sigaction(signal_number, &g_previous[signal_number], nullptr);
  ::raise(signal_number);
  errno = saved_errno;
}

// ---------------------------------------------------------------------------

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now; errno of a failed close, or 0.
  int close() {
    const int fd = fd_;
    fd_ = -1;
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
  }

 private:
  int fd_;
};

bool write_all(int fd, const unsigned char* bytes, std::size_t length, int& error) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

OutputWriter descriptor_writer(int fd, int& error) {
  return [fd, &error](const unsigned char* bytes, std::size_t length) {
    return write_all(fd, bytes, length, error);
  };
}

OutputFileResult failure(const std::string& path, const std::string& reason) {
  return OutputFileResult{false, "cannot write " + path + ": " + reason};
}

OutputFileResult system_failure(const std::string& path, int error) {
  return failure(path, std::strerror(error));
}

// The producer's bytes straight into fd (a pipe, a device): nothing there
// could be kept on failure anyway.
OutputFileResult write_directly(const std::string& path, FileDescriptor& fd,
                                const OutputProducer& produce) {
  int error = 0;
  OutputFileResult result;
  result.stored = produce(descriptor_writer(fd.get(), error));
  const int close_error = fd.close();
  if (error == 0 && result.stored) error = close_error;
  if (error != 0) return system_failure(path, error);
  return result;
}

// Bytes of the output's name kept in a temporary's name: with the dot and
// the suffix it stays within the usual 255-byte limit of a name.
constexpr std::size_t kTemporaryNameStem = 200;

std::string temporary_name_for(const std::string& base) {
  static std::atomic<unsigned> counter{0};
  // Appended piece by piece: g++ 12 at -O3 warns falsely on "." + string.
  std::string name(".");
  name += base.substr(0, kTemporaryNameStem);
  name += ".tmp-";
  name += std::to_string(::getpid());
  name += '-';
  name += std::to_string(counter++);
  return name;
}

// Gives the temporary a free name in directory: by creating it (fd < 0) or
// by linking the unnamed file fd there. The name is registered for the
// signal handlers before it can exist. Returns the errno of the last try.
int name_temporary(int directory, const std::string& base, int& fd, std::string& name, int& slot) {
  const bool create = fd < 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = temporary_name_for(base);
    slot = temporary_register(directory, name);
    int rc;
    if (create) {
      fd = ::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      rc = fd;
    } else {
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      rc = ::linkat(AT_FDCWD, self.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW);
    }
    if (rc >= 0) return 0;
    const int error = errno;
    temporary_unregister(slot);
    slot = -1;
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

// A new file at directory/base, made beside it and renamed into place.
OutputFileResult replace_through_temporary(const std::string& path, const std::string& directory,
                                           const std::string& base, const struct stat* existing,
                                           const OutputProducer& produce) {
  FileDescriptor dir(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return system_failure(path, errno);

  // An unnamed file is linked in by its /proc name, so both must be there.
  int fd = -1;
  if (g_use_unnamed.load() && ::access("/proc/self/fd", X_OK) == 0) {
    fd = ::openat(dir.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  }
  const bool unnamed = fd >= 0;
  std::string name;
  int slot = -1;
  if (!unnamed) {
    if (const int error = name_temporary(dir.get(), base, fd, name, slot); error != 0) {
      return system_failure(path, error);
    }
  }
  FileDescriptor file(fd);
  // Replacing a file keeps its permissions.
  if (existing != nullptr) ::fchmod(file.get(), existing->st_mode & 07777);

  int error = 0;
  OutputFileResult result;
  result.stored = produce(descriptor_writer(file.get(), error));
  if (result.stored && error == 0 && unnamed) {
    error = name_temporary(dir.get(), base, fd, name, slot);
  }
  if (const int close_error = file.close(); error == 0 && result.stored) error = close_error;
  if (result.stored && error == 0 &&
      ::renameat(dir.get(), name.c_str(), dir.get(), base.c_str()) != 0) {
    error = errno;
  }
  if (error != 0 || !result.stored) {
    if (!name.empty()) ::unlinkat(dir.get(), name.c_str(), 0);
  }
  temporary_unregister(slot);
  if (error != 0) return system_failure(path, error);
  return result;
}

// The kernel's protected-symlinks rule: in a sticky directory that everyone
// may write, a link is followed only by its owner or when the directory's
// owner also owns the link.
bool link_is_protected(const struct stat& link, const std::string& directory) {
  struct stat dir {};
  if (::stat(directory.c_str(), &dir) != 0) return false;
  const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
  return shared && link.st_uid != ::geteuid() && link.st_uid != dir.st_uid;
}

// A link's file is written through the link, with an ordinary open that the
// kernel checks, and only once the new content is complete in memory.
OutputFileResult write_through_link(const std::string& path, const std::string& directory,
                                    const struct stat& link, const OutputProducer& produce) {
  if (link_is_protected(link, directory)) {
    return failure(path,
                   "not following a symbolic link that another user owns in a shared directory");
  }
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return failure(path, "not writing through a dangling symbolic link");
    return system_failure(path, errno);
  }
  struct stat target {};
  if (::fstat(fd.get(), &target) != 0) return system_failure(path, errno);
  if (!S_ISREG(target.st_mode)) return write_directly(path, fd, produce);

  std::string content;
  OutputFileResult result;
  result.stored = produce([&content](const unsigned char* bytes, std::size_t length) {
    content.append(reinterpret_cast<const char*>(bytes), length);
    return true;
  });
  if (!result.stored) return result;
  int error = 0;
  if (::ftruncate(fd.get(), 0) != 0) {
    error = errno;
  } else {
    write_all(fd.get(), reinterpret_cast<const unsigned char*>(content.data()), content.size(),
              error);
  }
  if (const int close_error = fd.close(); error == 0) error = close_error;
  if (error != 0) return system_failure(path, error);
  return result;
}

}  // namespace

OutputFileResult output_file_write(const std::string& path, const OutputProducer& produce) {
  const std::filesystem::path output(path);
  const std::string base = output.filename().string();
  if (base.empty() || base == "." || base == "..") return failure(path, "not a file name");
  const std::string directory =
      output.parent_path().empty() ? std::string(".") : output.parent_path().string();

  struct stat existing {};
  if (::lstat(path.c_str(), &existing) != 0) {
    if (errno != ENOENT) return system_failure(path, errno);
    return replace_through_temporary(path, directory, base, nullptr, produce);
  }
  if (S_ISLNK(existing.st_mode)) return write_through_link(path, directory, existing, produce);
  if (S_ISDIR(existing.st_mode)) return system_failure(path, EISDIR);
  if (!S_ISREG(existing.st_mode)) {
    // A pipe or a device holds no file to keep, and renaming over it would
    // replace it: it is written in place.
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return system_failure(path, errno);
    return write_directly(path, fd, produce);
  }
  // A rename needs only the directory's permission; replacing a file also
  // needs the file's, as for cp.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    return system_failure(path, errno);
  }
  return replace_through_temporary(path, directory, base, &existing, produce);
}

void output_files_remove_temporaries_on_signals() {
  for (const int signal_number : kCleanedSignals) {
    struct sigaction previous {};
    if (::sigaction(signal_number, nullptr, &previous) != 0) continue;
    if (previous.sa_handler == SIG_IGN) continue;  // nohup and the like: stays ignored
    g_previous[signal_number] = previous;
    struct sigaction action {};
    action.sa_handler = remove_temporaries_and_end;
    sigemptyset(&action.sa_mask);
    for (const int other : kCleanedSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal_number, &action, nullptr);
  }
}

void output_files_use_unnamed_temporaries(bool use) { g_use_unnamed.store(use); }
