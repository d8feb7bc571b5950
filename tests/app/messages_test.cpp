// What the converter says when things go wrong must name the real cause:
// a size limit is not memory exhaustion, memory exhaustion is not a broken
// drawing, and a rejected file says why.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/cairo_handles.h"
#include "app/converter.h"
#include "app/document_load.h"
#include "app/export.h"
#include "app/render_document.h"
#include "tests/app/temp_dir.h"
#include "tests/app/wmf_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define PLOTMIRA_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLOTMIRA_UNDER_ASAN 1
#endif
#endif

namespace {

struct ConvertRunResult {
  int status;
  std::string out, err;
};

ConvertRunResult convert(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  ConvertIo io{out, err, false};
  const int status = convert_main(args, io);
  return {status, out.str(), err.str()};
}

std::string small_wmf() {
  WmfFixture wmf(100, 100);
  wmf.solid_brush(0x0000FF);
  wmf.rectangle(0, 0, 50, 100);
  return wmf.bytes();
}

TEST(Messages, KindOfAnUnreadableFileSaysWhyOnStandardError) {
  TempDir dir;
  const std::string missing = dir.file("missing.wmf");
  const std::string xml = dir.write("notes.xml", "<?xml version=\"1.0\"?><notes/>");
  const ConvertRunResult run = convert({"--kind", missing, dir.path().string(), xml});
  EXPECT_EQ(run.status, 0);
  // Standard output keeps its one line per input; the reasons go to stderr.
  EXPECT_EQ(run.out, "-1 Rejected " + missing + "\n-1 Rejected " + dir.path().string() +
                         "\n-1 Rejected " + xml + "\n");
  EXPECT_EQ(run.err, "plotmira-convert: cannot read " + missing +
                         ": No such file or directory\nplotmira-convert: cannot read " +
                         dir.path().string() + ": is a directory\n");
}

// Recognised as SVG by its first bytes, but it ends before its root element
// is complete: the document has nothing to draw, which is no missing feature.
TEST(Messages, AnSvgWithoutARootIsNotADrawableFile) {
  TempDir dir;
  const std::string input = dir.write("cut.svg", "<?xml version=\"1.0\"?>\n<svg");
  const std::string output = dir.file("out.png");
  const ConvertRunResult run = convert({input, output});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "plotmira-convert: " + input + ": not converted (Svg: not a drawable file)\n");
  EXPECT_FALSE(std::filesystem::exists(output));
}

TEST(Messages, AnInputOverTheSizeLimitIsNotOutOfMemory) {
  TempDir dir;
  // Sparse: a WMF's first bytes, then a hole up to one byte past the limit.
  const std::string input = dir.write("huge.wmf", small_wmf());
  ASSERT_EQ(::truncate(input.c_str(), static_cast<off_t>(kDocumentMaxBytes) + 1), 0);
  const std::string output = dir.file("out.png");
  const ConvertRunResult run = convert({input, output});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "plotmira-convert: cannot read " + input +
                         ": larger than 256 MiB, the limit for a document\n");
  EXPECT_FALSE(std::filesystem::exists(output));
}

// Runs body in a child process whose address space is capped `headroom`
// bytes above what it uses now; returns the child's exit status.
int with_memory_cap(std::size_t headroom, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    const rlimit cap{pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + headroom,
                     RLIM_INFINITY};
    if (pages == 0 || ::setrlimit(RLIMIT_AS, &cap) != 0) ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

TEST(Messages, MemoryExhaustionIsOutOfMemoryNotADrawingFault) {
#ifdef PLOTMIRA_UNDER_ASAN
  GTEST_SKIP() << "the sanitizer's own address space does not fit under a cap";
#endif
  TempDir dir;
  const std::string input = dir.write("drawing.wmf", small_wmf());
  const int status = with_memory_cap(std::size_t{64} << 20, [&] {
    RendererData data;
    renderer_data_set_document(data, input, load_document(input));
    // cairo cannot allocate the picture: the surface is the first to fail.
    data.width = data.height = 20000;
    const ExportResult result = export_document_to_writer(
        data, ExportFormat::Png, [](const unsigned char*, std::size_t) { return true; });
    if (result.written) return 1;
    if (result.message != "cairo: out of memory") return 2;
    // A target that ran out of memory during the drawing.
    CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20000, 20000));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_NO_MEMORY) return 3;
    CairoContextPtr cr(cairo_create(surface.get()));
    data.target = cr.get();
    if (render_document(data) != RenderStatus::NoMemory) return 4;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
