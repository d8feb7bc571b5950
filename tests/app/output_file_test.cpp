// Writing outputs: other people's links, read-only files and signals never
// cost the user a file or leave one behind.

#include "app/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // nobody

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A producer that writes `content` and counts its calls.
OutputProducer producing(const std::string& content, int& calls) {
  return [&content, &calls](const OutputWriter& write) {
    ++calls;
    return write(reinterpret_cast<const unsigned char*>(content.data()), content.size());
  };
}

ino_t inode_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Runs body in a child process: its return value is the exit status; a
// signal gives minus its number.
int in_child(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// A symbolic link keeps being a link and its file is written in place (the
// same inode), never replaced by a rename.
TEST(OutputFile, ALinksFileIsWrittenInPlaceThroughIt) {
  TempDir dir;
  fs::create_directory(dir.path() / "elsewhere");
  const std::string target = dir.write("elsewhere/target.png", "old");
  fs::create_symlink("elsewhere/target.png", dir.path() / "link.png");
  const ino_t before = inode_of(target);
  int calls = 0;
  const std::string content = "new content";
  const OutputFileResult result =
      output_file_write(dir.file("link.png"), producing(content, calls));
  EXPECT_TRUE(result.stored) << result.message;
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.png"));
  EXPECT_EQ(read_file(target), content);
  EXPECT_EQ(inode_of(target), before);
  EXPECT_EQ(names_in(dir.path() / "elsewhere"), std::vector<std::string>{"target.png"});
}

// Refusals come before anything is produced and leave every file as it was.
TEST(OutputFile, RefusedLinksLeaveEverythingAsItWas) {
  TempDir dir;
  const std::string victim = dir.write("victim.conf", "important");
  fs::create_directory(dir.path() / "shared");
  ASSERT_EQ(::chmod((dir.path() / "shared").c_str(), 01777), 0);  // like /tmp
  fs::create_symlink(victim, dir.path() / "shared" / "planted.png");
  fs::create_symlink(dir.file("nowhere/none.conf"), dir.path() / "dangling.png");
  const bool root = ::geteuid() == 0;
  if (root) {
    // Planted by another user: the kernel's protected-symlinks rule.
    ASSERT_EQ(::lchown((dir.path() / "shared" / "planted.png").c_str(), kOtherUser, kOtherUser), 0);
  }

  struct Case {
    const char* name;
    std::string output;
    const char* reason;
  };
  std::vector<Case> cases = {
      {"dangling link", dir.file("dangling.png"), "dangling symbolic link"},
  };
  if (root) {
    cases.push_back({"another user's link in a sticky directory", dir.file("shared/planted.png"),
                     "another user owns in a shared directory"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    const std::string content = "attacker's wish";
    const OutputFileResult result = output_file_write(c.output, producing(content, calls));
    EXPECT_FALSE(result.stored);
    EXPECT_NE(result.message.find(c.reason), std::string::npos) << result.message;
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(read_file(victim), "important");
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
    EXPECT_TRUE(fs::is_symlink(c.output));
  }
  if (!root) GTEST_SKIP() << "the planted link needs root to be owned by another user";
}

// A file the user may not write is not replaced, although the directory
// would allow a rename over it. As root the write is tried as another user.
TEST(OutputFile, AFileTheUserCannotWriteIsRefused) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string output = dir.write("report.png", "owner's file");
  ASSERT_EQ(::chmod(output.c_str(), ::geteuid() == 0 ? 0644 : 0444), 0);
  const int status = in_child([&output] {
    if (::geteuid() == 0 && (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)) return 10;
    int calls = 0;
    const std::string content = "replacement";
    const OutputFileResult result = output_file_write(output, producing(content, calls));
    if (result.stored) return 1;
    if (calls != 0) return 2;
    if (result.message != "cannot write " + output + ": " + std::strerror(EACCES)) return 3;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(output), "owner's file");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"report.png"});
}

// A write in progress, stopped by a signal: the producer tells the parent
// through a pipe that it is writing, then waits to be killed.
struct InterruptedWrite {
  std::vector<std::string> names_while_writing;
  int status = 0;
};

InterruptedWrite interrupt_write(const TempDir& dir, const std::string& output, int signal_number,
                                 bool unnamed) {
  int notify[2];
  InterruptedWrite outcome;
  if (::pipe(notify) != 0) return outcome;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(notify[0]);
    output_files_use_unnamed_temporaries(unnamed);
    output_files_remove_temporaries_on_signals();
    output_file_write(output, [&notify](const OutputWriter& write) {
      const unsigned char part[] = "partial";
      write(part, sizeof part);
      const char ready = 'w';
      if (::write(notify[1], &ready, 1) != 1) ::_exit(20);
      for (;;) ::pause();
      return true;
    });
    ::_exit(21);
  }
  ::close(notify[1]);
  char ready = 0;
  if (::read(notify[0], &ready, 1) == 1) outcome.names_while_writing = names_in(dir.path());
  ::close(notify[0]);
  ::kill(pid, signal_number);
  int status = 0;
  ::waitpid(pid, &status, 0);
  outcome.status = WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
  return outcome;
}

TEST(OutputFile, NamedTemporariesAreRemovedOnInterruptingSignals) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    TempDir dir;
    const std::string output = dir.write("out.png", "old output");
    const InterruptedWrite outcome = interrupt_write(dir, output, signal_number, false);
    // The temporary existed by name, and the signal still ended the process.
    ASSERT_EQ(outcome.names_while_writing.size(), 2u);
    EXPECT_TRUE(outcome.names_while_writing[0].starts_with(".out.png.tmp-"));
    EXPECT_EQ(outcome.status, -signal_number);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.png"});
    EXPECT_EQ(read_file(output), "old output");
  }
}

TEST(OutputFile, UnnamedTemporariesLeaveNothingEvenOnSigkill) {
  TempDir dir;
  const int probe = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "no unnamed files here: " << std::strerror(errno);
  ::close(probe);
  const std::string output = dir.write("out.png", "old output");
  const InterruptedWrite outcome = interrupt_write(dir, output, SIGKILL, true);
  EXPECT_EQ(outcome.names_while_writing, std::vector<std::string>{"out.png"});
  EXPECT_EQ(outcome.status, -SIGKILL);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.png"});
  EXPECT_EQ(read_file(output), "old output");
}

// Both kinds of temporary end as the output, with the old file's permissions.
TEST(OutputFile, CompleteWritesReplaceTheFile) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
    TempDir dir;
    const std::string output = dir.write("out.png", "old");
    ASSERT_EQ(::chmod(output.c_str(), 0604), 0);
    output_files_use_unnamed_temporaries(unnamed);
    int calls = 0;
    const std::string content = "new";
    const OutputFileResult result = output_file_write(output, producing(content, calls));
    output_files_use_unnamed_temporaries(true);
    EXPECT_TRUE(result.stored) << result.message;
    EXPECT_EQ(read_file(output), "new");
    EXPECT_EQ(fs::status(output).permissions(), static_cast<fs::perms>(0604));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.png"});
  }
}

}  // namespace
