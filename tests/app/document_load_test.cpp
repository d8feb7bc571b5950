/*
 * Checks load_document, which reads a path into a byte buffer and reports status, reason, detected
 * kind and base directory, under LoadLimits for size and for how long to wait on a writer. Regular
 * files and the failure cases run first. A FIFO fixture then covers a missing writer, a slow
 * writer that sends its data in pieces, and a writer that stalls. The loaded result is also passed
 * to renderer_data_set_document to check that the renderer shares the same buffer.
 */
#include "app/document_load.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/app/temp_dir.h"
#include "tests/app/wmf_fixture.h"

namespace {

using namespace std::chrono_literals;

std::string bytes_of(const LoadedDocument& document) {
  // bytes is null when nothing was read, for example when a file is TooLarge, so the helper
  // returns empty instead of dereferencing it.
  if (!document.bytes) return "";
  return std::string(document.bytes->begin(), document.bytes->end());
}

// Short waits, so that the cases that time out stay quick.
LoadLimits quick_limits() {
  LoadLimits limits;
  limits.writer_wait = 300ms;
  limits.idle_wait = 300ms;
  return limits;
}

// A WMF larger than the detector's first look, so that a reader that lost
// the bytes detection took would show it.
std::string large_wmf() {
  WmfFixture wmf(100, 80);
  wmf.solid_brush(0x0000FF);
  // The 2000 records also push the file well past the 1000-byte limit that FailuresSayWhy sets.
  for (int i = 0; i < 2000; ++i) wmf.rectangle(0, 0, 10, 10);
  return wmf.bytes();
}

TEST(DocumentLoad, RegularFileWhole) {
  TempDir dir;
  const std::string content = large_wmf();
  const std::string path = dir.write("a.wmf", content);
  const LoadedDocument document = load_document(path);
  ASSERT_EQ(document.status, LoadStatus::Ok) << document.reason;
  EXPECT_EQ(bytes_of(document), content);
  EXPECT_EQ(document.kind, DocumentKind::Wmf);
  // base_directory is the directory that holds the file, not the file path.
  EXPECT_EQ(document.base_directory, dir.path().string());

  RendererData data;
  renderer_data_set_document(data, path, document);
  EXPECT_EQ(data.kind, DocumentKind::Wmf);
  // Comparing the pointers shows the renderer holds the very buffer that was loaded.
  EXPECT_EQ(data.bytes, document.bytes);
}

TEST(DocumentLoad, FailuresSayWhy) {
  TempDir dir;
  const LoadedDocument missing = load_document(dir.file("missing.wmf"));
  EXPECT_EQ(missing.status, LoadStatus::CannotOpen);
  EXPECT_EQ(missing.reason, "No such file or directory");
  EXPECT_EQ(missing.kind, DocumentKind::Rejected);

  EXPECT_EQ(load_document(dir.path().string()).status, LoadStatus::IsDirectory);

  LoadLimits small;
  // The 1000-byte cap makes large_wmf too big, while a file of exactly 1000 bytes still passes.
  small.max_bytes = 1000;
  const LoadedDocument large = load_document(dir.write("big.wmf", large_wmf()), small);
  EXPECT_EQ(large.status, LoadStatus::TooLarge);
  EXPECT_EQ(large.bytes, nullptr);
  // Exactly at the limit is still read.
  EXPECT_EQ(load_document(dir.write("fits", std::string(1000, 'x')), small).status, LoadStatus::Ok);
}

class FifoLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    fifo_ = dir_.file("fifo");
    // Each test gets a fresh FIFO, so a writer left over from one test cannot feed another.
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
  }
  TempDir dir_;
  std::string fifo_;
};

TEST_F(FifoLoad, WithoutWriterReportedNotWaitedOn) {
  const auto start = std::chrono::steady_clock::now();
  // With no writer ever opening the FIFO, the load must give up after writer_wait. The 5 s bound
  // catches a load that blocks forever instead.
  const LoadedDocument document = load_document(fifo_, quick_limits());
  EXPECT_EQ(document.status, LoadStatus::NoWriter);
  EXPECT_EQ(document.reason, "no writer opened the FIFO");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(FifoLoad, SlowWriterReadWholeOnce) {
  const std::string content = large_wmf();
  std::thread writer([this, &content] {
    std::this_thread::sleep_for(50ms);  // the reader is already waiting
    const int fd = ::open(fifo_.c_str(), O_WRONLY);
    if (fd < 0) return;
    // In pieces with pauses: the reader must wait for each, not take a
    // pause for the end.
    for (std::size_t at = 0; at < content.size(); at += 3000) {
      // Each 20 ms pause is far shorter than the 300 ms idle_wait, so a correct reader keeps
      // waiting and gets every piece.
      const std::size_t n = std::min<std::size_t>(3000, content.size() - at);
      if (::write(fd, content.data() + at, n) != static_cast<ssize_t>(n)) break;
      std::this_thread::sleep_for(20ms);
    }
    ::close(fd);
  });
  // The load runs while the writer thread sends, and the thread is joined only after load_document
  // returns.
  const LoadedDocument document = load_document(fifo_, quick_limits());
  writer.join();
  ASSERT_EQ(document.status, LoadStatus::Ok) << document.reason;
  EXPECT_EQ(bytes_of(document), content);
  EXPECT_EQ(document.kind, DocumentKind::Wmf);
}

TEST_F(FifoLoad, WriterThatStallsIsGivenUp) {
  std::thread writer([this] {
    const int fd = ::open(fifo_.c_str(), O_WRONLY);
    if (fd < 0) return;
    // After 3 bytes the writer stays silent for 1500 ms, well past idle_wait, so the load must end
    // as Stalled rather than treat the silence as the end of data.
    if (::write(fd, "abc", 3) == 3) std::this_thread::sleep_for(1500ms);
    ::close(fd);
  });
  const LoadedDocument document = load_document(fifo_, quick_limits());
  EXPECT_EQ(document.status, LoadStatus::Stalled);
  writer.join();
}

}  // namespace
