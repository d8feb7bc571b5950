// Parsing a large generated SVG with SvgDocument::parse_file, plain and gzip,
// against the limit: the same bytes read the same way (zlib's reader, 8 KiB
// chunks) through expat with empty handlers.
//
// The drawing is about PLOTMIRA_SVG_BENCH_MB megabytes (default 50) of
// groups, rectangles and paths. Run with --peak-memory to print the peak
// resident size of one parse of each kind, each measured in a fresh process,
// and for the document parses the peak divided by the element count.

#include <benchmark/benchmark.h>
#include <expat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "svg/svg_document.h"

namespace {

// The two generated inputs and their size. bytes is always the uncompressed length, so gzip runs
// report throughput per uncompressed byte, the same figure as plain runs.
struct Files {
  std::string plain;
  std::string gzip;
  size_t bytes = 0;
};

// strtol gives 0 for text that is not a number, so a missing, non-numeric, zero or negative
// setting falls back to 50. The shift turns megabytes into bytes: "8" gives 8 << 20 = 8388608.
size_t target_bytes() {
  const char* text = std::getenv("PLOTMIRA_SVG_BENCH_MB");
  long megabytes = text != nullptr ? std::strtol(text, nullptr, 10) : 50;
  if (megabytes <= 0) megabytes = 50;
  return static_cast<size_t>(megabytes) << 20;
}

// The size in megabytes is part of the name, so runs of different sizes keep separate files and a
// rerun of the same size reuses them. The default gives plotmira_svg_bench_50mb.svg and
// plotmira_svg_bench_50mb.svgz.
std::string temp_name(const char* suffix) {
  return (std::filesystem::temp_directory_path() /
          ("plotmira_svg_bench_" + std::to_string(target_bytes() >> 20) + "mb" + suffix))
      .string();
}

// Writes the drawing once into both files (kept between runs of the same size).
const Files& bench_files() {
  // This static is built once per process. A --run-one child calls it too, but finds both files
  // already written by the parent.
  static Files files = [] {
    Files f{temp_name(".svg"), temp_name(".svgz"), 0};
    // Files are reused only when both exist; bytes then comes from the plain file's size, not from
    // regenerating.
    if (std::filesystem::exists(f.plain) && std::filesystem::exists(f.gzip)) {
      f.bytes = std::filesystem::file_size(f.plain);
      return f;
    }
    FILE* plain = std::fopen(f.plain.c_str(), "wb");
    gzFile gzip = gzopen(f.gzip.c_str(), "wb6");
    if (plain == nullptr || gzip == nullptr) std::abort();
    // Each piece of text goes to both files and is counted once. The loop below stops on that
    // count.
    auto put = [&](const std::string& text) {
      std::fwrite(text.data(), 1, text.size(), plain);
      gzwrite(gzip, text.data(), static_cast<unsigned>(text.size()));
      f.bytes += text.size();
    };
    put("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" "
        "height=\"1000\" viewBox=\"0 0 1000 1000\">\n");
    const size_t limit = target_bytes();
    char line[512];
    // The limit is tested only between groups, so the output runs past the target by up to one
    // group: its opening line, sixteen shape lines and </g>.
    for (unsigned group = 0; f.bytes < limit; ++group) {
      // The fill colour multiplies the group number in wrapping 32-bit arithmetic and keeps the
      // low 24 bits for six hex digits. Group 1 gives 0x9e3779b1 & 0xffffff = 0x3779b1.
      std::snprintf(line, sizeof line,
                    "<g id=\"g%u\" transform=\"translate(%u %u) rotate(%u)\" "
                    "style=\"fill:#%06x;stroke:black;stroke-width:0.5\">\n",
                    group, group % 997, group % 991, group % 360,
                    (group * 2654435761u) & 0xffffffu);
      put(line);
      for (unsigned shape = 0; shape < 8; ++shape) {
        // v numbers shapes across the whole file, so every shape gets coordinates that differ from
        // its neighbours' through the modulos below.
        unsigned v = group * 8 + shape;
        std::snprintf(line, sizeof line,
                      "  <rect x=\"%u\" y=\"%u.5\" width=\"%u\" height=\"%u\" rx=\"2\" "
                      "fill-opacity=\"0.8\"/>\n",
                      v % 900, v % 877, 5 + v % 40, 5 + v % 30);
        put(line);
        std::snprintf(line, sizeof line,
                      "  <path d=\"M%u %u l%u.25 %u c10 -5 20 5 30 0 s10 10 20 0 "
                      "q5 5 10 0 h-15 v%u L%u,%u z\" stroke-linejoin=\"round\"/>\n",
                      v % 800, v % 700, v % 50, v % 60, v % 20, v % 500, v % 400);
        put(line);
      }
      put("</g>\n");
    }
    put("</svg>\n");
    std::fclose(plain);
    gzclose(gzip);
    return f;
  }();
  return files;
}

// element_count is read whatever the status, so a failed parse still reports how far it got.
SvgStatus parse_with_document(const std::string& path, uint64_t* elements) {
  std::unique_ptr<SvgDocument> document;
  SvgDocument::create(&document);
  SvgStatus status = SvgDocument::parse_file(*document, path);
  *elements = document->element_count;
  return status;
}

void XMLCALL ignore_start(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL ignore_end(void*, const XML_Char*) {}
void XMLCALL ignore_text(void*, const XML_Char*, int) {}

// The same reading as parse_file, with handlers that do nothing.
bool parse_with_expat(const std::string& path) {
  // gzopen also reads a file that is not gzip-compressed, passing its bytes through unchanged, so
  // this one function serves both inputs.
  gzFile file = gzopen(path.c_str(), "r");
  if (file == nullptr) return false;
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetStartElementHandler(parser, ignore_start);
  XML_SetEndElementHandler(parser, ignore_end);
  XML_SetCharacterDataHandler(parser, ignore_text);
  char buffer[8192];
  bool ok = true;
  for (;;) {
    int count = gzread(file, buffer, sizeof buffer);
    if (count < 0) {
      ok = false;
      break;
    }
    // Once gzread reports end of file, a last call with zero bytes and isFinal set lets expat
    // reject a document that ends unclosed. The loop stops only after that call.
    if (XML_Parse(parser, buffer, count, count == 0) != XML_STATUS_OK) {
      ok = false;
      break;
    }
    if (count == 0) break;
  }
  XML_ParserFree(parser);
  gzclose(file);
  return ok;
}

// elements keeps the count from the last iteration, reported as a counter.
void BM_SvgDocument(benchmark::State& state, bool gzip) {
  const Files& files = bench_files();
  uint64_t elements = 0;
  for (auto _ : state) {
    if (parse_with_document(gzip ? files.gzip : files.plain, &elements) != SvgStatus::Ok) {
      state.SkipWithError("parse failed");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.bytes));
  state.counters["elements"] = static_cast<double>(elements);
}

void BM_ExpatOnly(benchmark::State& state, bool gzip) {
  const Files& files = bench_files();
  for (auto _ : state) {
    if (!parse_with_expat(gzip ? files.gzip : files.plain)) state.SkipWithError("parse failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.bytes));
}

BENCHMARK_CAPTURE(BM_SvgDocument, plain, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SvgDocument, gzip, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ExpatOnly, plain, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ExpatOnly, gzip, true)->Unit(benchmark::kMillisecond)->UseRealTime();

// One parse in this (fresh) process; the parent reads its peak resident size.
// A document parse prints its element count.
int run_one(const std::string& mode) {
  const Files& files = bench_files();
  uint64_t elements = 0;
  if (mode == "document-plain" || mode == "document-gzip") {
    SvgStatus status =
        parse_with_document(mode == "document-plain" ? files.plain : files.gzip, &elements);
    std::printf("%llu\n", static_cast<unsigned long long>(elements));
    return status == SvgStatus::Ok ? 0 : 1;
  }
  if (mode == "expat-plain") return parse_with_expat(files.plain) ? 0 : 1;
  if (mode == "expat-gzip") return parse_with_expat(files.gzip) ? 0 : 1;
  // "none" measures a process that only starts and finds the files, the baseline for the other
  // peaks.
  if (mode == "none") return 0;
  return 2;
}

// Each mode runs in a child that execs this binary with --run-one. The child's stdout goes through
// a pipe, and wait4 returns the child's resource usage with its peak resident size.
int report_peak_memory(const char* self) {
  const Files& files = bench_files();
  std::printf("input: %.1f MiB plain, %.1f MiB gzip\n", files.bytes / 1048576.0,
              std::filesystem::file_size(files.gzip) / 1048576.0);
  std::fflush(stdout);
  for (const char* mode :
       {"none", "expat-plain", "expat-gzip", "document-plain", "document-gzip"}) {
    int out[2];
    if (pipe(out) != 0) return 1;
    pid_t child = fork();
    if (child == 0) {
      // The child's stdout becomes the pipe, so the element count printed by run_one reaches the
      // parent.
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execl(self, self, "--run-one", mode, static_cast<char*>(nullptr));
      // _exit avoids running the parent's exit handlers and stdio flushes in the forked copy when
      // exec fails.
      _exit(127);
    }
    // The parent closes its write end so read returns end of file once the child exits.
    close(out[1]);
    char text[64] = {};
    size_t got = 0;
    // At most 63 bytes are read, leaving the zeroed last byte as the string's terminator.
    for (ssize_t n;
         got + 1 < sizeof text && (n = read(out[0], text + got, sizeof text - 1 - got)) > 0;) {
      got += static_cast<size_t>(n);
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double peak = usage.ru_maxrss * 1024.0;  // ru_maxrss is in KiB
    std::printf("%-15s exit %d, peak resident %.1f MiB", mode, WEXITSTATUS(status),
                peak / 1048576.0);
    // Expat and "none" children print nothing; strtoull on the empty buffer gives 0, so no
    // per-element figure is printed for them.
    const unsigned long long elements = std::strtoull(text, nullptr, 10);
    if (elements > 0) {
      std::printf(", %llu elements, %.0f bytes per element", elements, peak / elements);
    }
    std::printf("\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--run-one") == 0) return run_one(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "--peak-memory") == 0) {
    // /proc/self/exe names this running binary on Linux, whatever path started it.
    return report_peak_memory("/proc/self/exe");
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
