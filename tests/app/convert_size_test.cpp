// The converter end to end: page sizes by the size rules, standard input and
// FIFOs, --trim, and several inputs as the pages of one PDF. Sizes are read
// back from the written files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/cairo_handles.h"
#include "app/converter.h"
#include "svgcairo/svg_render.h"
#include "tests/app/temp_dir.h"
#include "tests/app/wmf_fixture.h"
#include "tests/dr2d/dr2d_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Size {
  double width = 0, height = 0;
  bool operator==(const Size&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Size& s) {
  return out << s.width << "x" << s.height;
}

std::vector<Size> pdf_pages(const std::string& bytes) {
  std::vector<Size> pages;
  static const std::regex box(R"(/MediaBox \[ *0 0 ([0-9.]+) ([0-9.]+) *\])");
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), box);
       it != std::sregex_iterator(); ++it) {
    pages.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
  }
  return pages;
}

// The page or image size of a written file, in its own units.
Size written_size(const std::string& path, ExportFormat format) {
  const std::string bytes = read_file(path);
  std::smatch m;
  switch (format) {
    case ExportFormat::Png: {
      CairoSurfacePtr image(cairo_image_surface_create_from_png(path.c_str()));
      if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return {};
      return {double(cairo_image_surface_get_width(image.get())),
              double(cairo_image_surface_get_height(image.get()))};
    }
    case ExportFormat::Pdf: {
      const std::vector<Size> pages = pdf_pages(bytes);
      return pages.size() == 1 ? pages.front() : Size{};
    }
    case ExportFormat::Svg:
      if (std::regex_search(bytes, m, std::regex(R"(width="([0-9.]+)pt" height="([0-9.]+)pt")"))) {
        return {std::stod(m[1]), std::stod(m[2])};
      }
      return {};
    case ExportFormat::Eps:
      if (std::regex_search(bytes, m, std::regex(R"(%%BoundingBox: 0 0 ([0-9]+) ([0-9]+))"))) {
        return {std::stod(m[1]), std::stod(m[2])};
      }
      return {};
  }
  return {};
}

struct RunResult {
  int status;
  std::string out, err;
};

RunResult convert(const std::vector<std::string>& args, const LoadLimits* limits = nullptr) {
  std::ostringstream out, err;
  ConvertIo io{out, err, false};
  ConvertArgs parsed = convert_parse_args(args);
  if (!parsed.ok) return {2, "", parsed.error};
  if (limits != nullptr) parsed.options.load_limits = *limits;
  const int status = convert_run(parsed.options, io);
  return {status, out.str(), err.str()};
}

// A rectangle of red somewhere inside a drawing of width x height points.
std::string wmf_with_box(std::int16_t width, std::int16_t height, std::uint16_t units_per_inch,
                         std::int16_t left = 0, std::int16_t top = 0, std::int16_t right = 0,
                         std::int16_t bottom = 0) {
  WmfFixture wmf(width, height, units_per_inch);
  wmf.solid_brush(0x0000FF);
  if (right > left) wmf.rectangle(left, top, right, bottom);
  return wmf.bytes();
}

std::string dr2d_drawing(float width, float height) {
  const dr2dw::Bytes bytes = dr2dw::drawing(width, height, {{255, 0, 0}},
                                            {dr2dw::attr({}), dr2dw::rect(0, 0, width, height)});
  return std::string(bytes.begin(), bytes.end());
}

bool svg_is_drawn() {
  TempDir dir;
  double width = 0, height = 0;
  return svg_document_size(dir.write("probe.svg", "<svg width='10' height='10'/>"), width,
                           height) == RenderStatus::Ok;
}

class ConvertFiles : public ::testing::Test {
 protected:
  TempDir dir;
  // 200 x 100 points: units of 1/72 inch.
  std::string wmf = dir.write("a.wmf", wmf_with_box(200, 100, 72, 0, 0, 100, 100));
  // Units per inch 0: only the proportions (2:1) are known.
  std::string wmf_no_unit = dir.write("nounit.wmf", wmf_with_box(200, 100, 0, 0, 0, 100, 100));
  // 32000 x 100 inches: far beyond any page.
  std::string wmf_huge = dir.write("huge.wmf", wmf_with_box(32000, 100, 1, 0, 0, 100, 100));
  // 10 x 1000 points.
  std::string wmf_tall = dir.write("tall.wmf", wmf_with_box(10, 1000, 72, 0, 0, 5, 5));
  std::string dr2d = dir.write("a.dr2d", dr2d_drawing(400, 300));
  std::string svg = dir.write("a.svg",
                              "<svg xmlns='http://www.w3.org/2000/svg' width='100' "
                              "height='50'><rect width='50' height='50'/></svg>");
};

TEST_F(ConvertFiles, SizeRules) {
  using F = ExportFormat;
  struct Case {
    std::string input;
    F format;
    std::vector<std::string> options;
    Size expected;
  };
  const std::vector<Case> cases = {
      // Natural size: points for vector outputs, pixels at 96 per inch for PNG.
      {wmf, F::Pdf, {}, {200, 100}},
      {wmf, F::Svg, {}, {200, 100}},
      {wmf, F::Eps, {}, {200, 100}},
      {wmf, F::Png, {}, {267, 133}},
      {wmf, F::Png, {"-d", "144"}, {400, 200}},
      {wmf, F::Png, {"-d", "72"}, {200, 100}},
      {wmf_no_unit, F::Pdf, {}, {640, 320}},
      {wmf_no_unit, F::Png, {}, {640, 320}},
      {dr2d, F::Pdf, {}, {400, 300}},
      {dr2d, F::Png, {}, {533, 400}},
      // One side given: the other follows the proportions.
      {wmf, F::Pdf, {"-w", "100"}, {100, 50}},
      {wmf, F::Png, {"-h", "50"}, {100, 50}},
      {wmf, F::Svg, {"-w", "333"}, {333, 167}},
      {dr2d, F::Eps, {"-h", "150"}, {200, 150}},
      {wmf_tall, F::Pdf, {"-w", "1"}, {1, 100}},
      // Both: fitted inside with the proportions, or stretched.
      {wmf, F::Png, {"-w", "100", "-h", "100"}, {100, 50}},
      {wmf, F::Pdf, {"-w", "300", "-h", "50"}, {100, 50}},
      {wmf, F::Png, {"-w", "100", "-h", "100", "--stretch"}, {100, 100}},
      // Zoom on the natural size, after the DPI.
      {wmf, F::Pdf, {"-z", "2"}, {400, 200}},
      {wmf, F::Png, {"-z", "0.5"}, {133, 67}},
      {wmf, F::Png, {"-z", "3", "-d", "72"}, {600, 300}},
      // -s as before: exactly that, or fitted inside with --keep-aspect.
      {wmf, F::Pdf, {"-s", "60x60"}, {60, 60}},
      {dr2d, F::Png, {"-s", "60x60", "--keep-aspect"}, {60, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + " " + ::testing::PrintToString(c.options) + " " +
                 std::string(export_format_name(c.format)));
    std::vector<std::string> args = c.options;
    const std::string output = dir.file("out." + std::string(export_format_name(c.format)));
    fs::remove(output);
    args.insert(args.end(), {c.input, output});
    const RunResult run = convert(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(written_size(output, c.format), c.expected);
  }
}

TEST_F(ConvertFiles, SvgSizes) {
  if (!svg_is_drawn()) GTEST_SKIP() << "SVG is not drawn in this build";
  // 100 x 50 CSS pixels: 75 x 37.5 points.
  const std::string pdf = dir.file("svg.pdf"), png = dir.file("svg.png");
  ASSERT_EQ(convert({svg, pdf}).status, 0);
  EXPECT_EQ(written_size(pdf, ExportFormat::Pdf), (Size{75, 38}));
  ASSERT_EQ(convert({svg, png}).status, 0);
  EXPECT_EQ(written_size(png, ExportFormat::Png), (Size{100, 50}));
}

TEST_F(ConvertFiles, SizesOutOfRange) {
  struct Case {
    std::string input;
    std::vector<std::string> options;
    std::string output;
    std::string option;  // the option the message names
  };
  const Case cases[] = {
      {wmf, {"-z", "1000"}, "o.pdf", "-z"},
      {wmf, {"-z", "0.001"}, "o.png", "-z"},
      {wmf, {"-d", "100000"}, "o.png", "-d"},
      {wmf_tall, {"-w", "1000"}, "o.pdf", "-w"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {c.input, dir.file(c.output)});
    const RunResult run = convert(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("with " + c.option), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.file(c.output)));
  }
  // An absurd natural size is scaled down to fit, with a warning.
  const RunResult huge = convert({wmf_huge, dir.file("huge.pdf")});
  EXPECT_EQ(huge.status, 0) << huge.err;
  EXPECT_NE(huge.err.find("warning: " + wmf_huge), std::string::npos) << huge.err;
  EXPECT_EQ(written_size(dir.file("huge.pdf"), ExportFormat::Pdf), (Size{32767, 102}));
}

// Absurd natural sizes without size options: within every side's limit, and
// a PNG within a pixel budget, whatever the header claims; on request the
// user gets the size asked for.
TEST(ConvertPageSize, AbsurdNaturalSizesAreBounded) {
  const NaturalSize square{2000 * 72.0, 2000 * 72.0, true};  // 2000 inches a side
  const PageSize png = convert_page_size({}, ExportFormat::Png, square);
  EXPECT_EQ(png.width, 8192);
  EXPECT_EQ(png.height, 8192);
  EXPECT_NE(png.warning.find("megapixels"), std::string::npos);
  const PageSize pdf = convert_page_size({}, ExportFormat::Pdf, square);
  EXPECT_EQ(pdf.width, 32767);
  EXPECT_EQ(pdf.height, 32767);
  ConvertSizeOptions asked;
  asked.width = 20000;
  const PageSize wide = convert_page_size(asked, ExportFormat::Png, square);
  EXPECT_EQ(wide.width, 20000);
  EXPECT_EQ(wide.height, 20000);
  EXPECT_EQ(wide.warning, "");
  // Nothing known: the view's default size.
  const PageSize unknown = convert_page_size({}, ExportFormat::Png, NaturalSize{});
  EXPECT_EQ(unknown.width, 640);
  EXPECT_EQ(unknown.height, 480);
}

// Feeds `bytes` to the converter's standard input while it runs.
RunResult convert_from_stdin(const std::vector<std::string>& args, const std::string& bytes) {
  int fds[2];
  if (::pipe(fds) != 0) return {-1, "", "pipe"};
  const int saved = ::dup(STDIN_FILENO);
  ::dup2(fds[0], STDIN_FILENO);
  ::close(fds[0]);
  std::thread writer([&bytes, fd = fds[1]] {
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t n =
          ::write(fd, bytes.data() + at, std::min<std::size_t>(1000, bytes.size() - at));
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  const RunResult run = convert(args);
  writer.join();
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  return run;
}

// A drawing larger than any first look at its bytes.
std::string large_wmf() {
  WmfFixture wmf(300, 200, 72);
  wmf.solid_brush(0x00FF00);
  for (std::int16_t i = 0; i < 1500; ++i) {
    wmf.rectangle(static_cast<std::int16_t>(i % 290), static_cast<std::int16_t>(i % 190),
                  static_cast<std::int16_t>(i % 290 + 10), static_cast<std::int16_t>(i % 190 + 10));
  }
  return wmf.bytes();
}

// cairo numbers the surfaces of a process in SVG ids; the rest must match.
std::string without_surface_numbers(const std::string& bytes) {
  return std::regex_replace(bytes, std::regex("surface[0-9]+"), "surface");
}

TEST_F(ConvertFiles, StandardInputAndFifoGiveTheFilesOutput) {
  const std::string content = large_wmf();
  ASSERT_GT(content.size(), 20000u);
  const std::string file = dir.write("large.wmf", content);
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const char* format : {"png", "svg"}) {
    SCOPED_TRACE(format);
    const RunResult from_file = convert({"-f", format, file, "-"});
    ASSERT_EQ(from_file.status, 0) << from_file.err;
    ASSERT_FALSE(from_file.out.empty());

    const RunResult from_stdin = convert_from_stdin({"-f", format, "-", "-"}, content);
    EXPECT_EQ(from_stdin.status, 0) << from_stdin.err;
    EXPECT_TRUE(without_surface_numbers(from_stdin.out) == without_surface_numbers(from_file.out))
        << "standard input differs";

    std::thread writer([&fifo, &content] {
      const int fd = ::open(fifo.c_str(), O_WRONLY);
      if (fd < 0) return;
      if (::write(fd, content.data(), content.size()) < 0) {
        // the reader has gone: the comparison below fails
      }
      ::close(fd);
    });
    const RunResult from_fifo = convert({"-f", format, fifo, "-"});
    writer.join();
    EXPECT_EQ(from_fifo.status, 0) << from_fifo.err;
    EXPECT_TRUE(without_surface_numbers(from_fifo.out) == without_surface_numbers(from_file.out))
        << "FIFO differs";
  }
}

// An SVG from standard input has no folder of its own: its image
// references are resolved against the current directory.
TEST_F(ConvertFiles, StandardInputFindsImagesInTheCurrentDirectory) {
  if (!svg_is_drawn()) GTEST_SKIP() << "SVG is not drawn in this build";
  CairoSurfacePtr red(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2));
  {
    CairoContextPtr cr(cairo_create(red.get()));
    cairo_set_source_rgb(cr.get(), 1, 0, 0);
    cairo_paint(cr.get());
  }
  fs::create_directories(dir.path() / "here");
  ASSERT_EQ(cairo_surface_write_to_png(red.get(), dir.file("here/pic.png").c_str()),
            CAIRO_STATUS_SUCCESS);
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
      "width='20' height='20'><image width='20' height='20' xlink:href='pic.png'/></svg>";
  const fs::path before = fs::current_path();
  fs::current_path(dir.path() / "here");
  const RunResult run = convert_from_stdin({"-f", "png", "-", dir.file("out.png")}, svg);
  fs::current_path(before);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  CairoSurfacePtr image(cairo_image_surface_create_from_png(dir.file("out.png").c_str()));
  ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
  const auto* pixels =
      reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image.get()));
  const int stride = cairo_image_surface_get_stride(image.get()) / 4;
  EXPECT_EQ(pixels[10 * stride + 10], 0xFFFF0000u) << "the image was not drawn";
}

// A FIFO nobody writes is reported and does not hold up the inputs after it.
TEST_F(ConvertFiles, FifoWithoutWriterInABatch) {
  const std::string fifo = dir.file("silent");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  LoadLimits quick;
  quick.writer_wait = 200ms;
  const auto start = std::chrono::steady_clock::now();
  const RunResult run = convert({"-f", "pdf", "-j", "1", "-o", dir.file("out"), fifo, wmf}, &quick);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot read " + fifo + ": no writer"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::exists(dir.file("out/a.pdf")));
}

TEST_F(ConvertFiles, TrimToTheInk) {
  // A 40 x 40 point square at (50, 20) in a 200 x 100 point drawing.
  const std::string boxed = dir.write("boxed.wmf", wmf_with_box(200, 100, 72, 50, 20, 90, 60));
  struct Case {
    std::vector<std::string> options;
    ExportFormat format;
    Size expected;
  };
  const Case cases[] = {
      {{"--trim"}, ExportFormat::Pdf, {40, 40}},
      {{"--trim", "5"}, ExportFormat::Pdf, {50, 50}},
      {{"--trim=2.5", "-z", "2"}, ExportFormat::Svg, {85, 85}},
      {{"--trim", "-d", "72"}, ExportFormat::Png, {40, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    std::vector<std::string> args = c.options;
    const std::string output = dir.file("trim." + std::string(export_format_name(c.format)));
    args.insert(args.end(), {boxed, output});
    const RunResult run = convert(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(written_size(output, c.format), c.expected);
  }
  // The trimmed image holds the square: red to its edges.
  CairoSurfacePtr image(cairo_image_surface_create_from_png(dir.file("trim.png").c_str()));
  ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
  const auto* pixels =
      reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image.get()));
  EXPECT_EQ(pixels[0] & 0xFFFE0000u, 0xFFFE0000u);

  // No ink: an error, nothing written.
  const std::string empty = dir.write("empty.wmf", wmf_with_box(200, 100, 72));
  const RunResult run = convert({"--trim", empty, dir.file("empty.png")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("nothing is drawn"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir.file("empty.png")));
}

TEST_F(ConvertFiles, PagesOfOnePdf) {
  const std::string output = dir.file("all.pdf");
  const RunResult run = convert({"--pages", output, wmf, dr2d, wmf_no_unit, wmf});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(pdf_pages(read_file(output)),
            (std::vector<Size>{{200, 100}, {400, 300}, {640, 320}, {200, 100}}));

  // With size options every page follows them.
  const RunResult scaled = convert({"-w", "100", "--pages", "-", dr2d, wmf});
  ASSERT_EQ(scaled.status, 0) << scaled.err;
  EXPECT_EQ(pdf_pages(scaled.out), (std::vector<Size>{{100, 75}, {100, 50}}));

  // One input that cannot be drawn: nothing written, the old file kept.
  const std::string rtf = dir.write("note.rtf", "{\\rtf1 hello}");
  const std::string before = read_file(output);
  const RunResult failed = convert({"--pages", output, wmf, rtf});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find(rtf), std::string::npos) << failed.err;
  EXPECT_EQ(read_file(output), before);

  // The output may not be one of the inputs.
  EXPECT_EQ(convert({"--pages", wmf, dr2d, wmf}).status, 2);
  EXPECT_EQ(read_file(wmf), wmf_with_box(200, 100, 72, 0, 0, 100, 100));
}

// Two outputs that are one file under two spellings, as on a file system
// that ignores case (here a link stands in for it): the second is refused.
TEST_F(ConvertFiles, BatchOutputsThatAreOneFile) {
  fs::create_directories(dir.path() / "in1");
  fs::create_directories(dir.path() / "out");
  const std::string upper = dir.write("in1/Pic.wmf", wmf_with_box(20, 10, 72, 0, 0, 10, 10));
  const std::string lower = dir.write("pic.wmf", wmf_with_box(40, 10, 72, 0, 0, 10, 10));
  fs::create_symlink("Pic.pdf", dir.path() / "out" / "pic.pdf");
  const RunResult run = convert({"-f", "pdf", "-o", dir.file("out"), upper, lower});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(lower + ": not converted"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("same file as the output of " + upper), std::string::npos) << run.err;
  EXPECT_EQ(written_size(dir.file("out/Pic.pdf"), ExportFormat::Pdf), (Size{20, 10}));
}

}  // namespace
