/*
 * Tests the command-line converter in two layers: `convert_parse_args` is checked on its own, row
 * by row, and `convert_main` is run end to end through a `ConvertIo` whose standard output and
 * error are string streams. Each fixture or test writes its inputs into a fresh `TempDir` and
 * reads the results back from it, so the tests do not depend on each other. The tests before the
 * divider use inputs that are never drawn (RTF, XML, missing paths), so their outcome does not
 * depend on any renderer. The tests after it draw a small WMF and check sizes and pixels of the
 * written files.
 */
#include "app/converter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/cairo_handles.h"
#include "tests/app/temp_dir.h"
#include "tests/app/wmf_fixture.h"

namespace {

namespace fs = std::filesystem;

// One row of the parse table: `ok` is whether parsing must succeed; `mode` and `format` are
// compared only for rows that succeed, and `error` only for rows that fail, as a part of the
// message.
struct ArgsCase {
  std::vector<std::string> args;
  bool ok;
  ConvertMode mode = ConvertMode::Single;
  std::optional<ExportFormat> format = std::nullopt;
  std::string error = "";  // a part of the message for a usage error
};

TEST(ConvertArgs, ParseTable) {
  using F = ExportFormat;
  using M = ConvertMode;
  // Rows that fail with no expected text only require some message. `-h` means height, not help,
  // so `{"-h"}` fails for want of a value; `--help` and `-?` give Help even when an option after
  // them is unfinished, as in `{"--help", "-z"}`.
  const ArgsCase cases[] = {
      {{"in.wmf", "out.pdf"}, true, M::Single, F::Pdf},
      {{"in.wmf", "OUT.Png"}, true, M::Single, F::Png},
      {{"in.wmf", "dir.d/out.eps"}, true, M::Single, F::Eps},
      {{"-f", "svg", "in.wmf", "out.bin"}, true, M::Single, F::Svg},
      {{"--format=PDF", "in.wmf", "out.png"}, true, M::Single, F::Pdf},
      {{"-s", "100x50", "in.wmf", "out.png"}, true, M::Single, F::Png},
      {{"-s", "32767X1", "--keep-aspect", "in.wmf", "out.png"}, true, M::Single, F::Png},
      {{"-w", "100", "-h", "50", "--stretch", "in", "out.png"}, true, M::Single, F::Png},
      {{"--width=7", "--zoom", "1"}, false, M::Single, std::nullopt, "-z"},
      {{"-z", "0.5", "-d", "300", "in", "out.png"}, true, M::Single, F::Png},
      {{"--trim", "in", "out.png"}, true, M::Single, F::Png},
      {{"--trim", "2.5", "in", "out.png"}, true, M::Single, F::Png},
      {{"--trim=0", "in", "out.png"}, true, M::Single, F::Png},
      {{"-j", "2", "in", "out.pdf"}, true, M::Single, F::Pdf},
      {{"-s", "9x9", "-d", "300", "in", "out.png"}, false, M::Single, std::nullopt, "-d"},
      {{"-f", "png", "in.wmf", "-"}, true, M::Single, F::Png},
      {{"-", "out.svg"}, true, M::Single, F::Svg},
      {{"--keep-aspect", "-b", "red", "in", "o.svg"}, true, M::Single, F::Svg},
      {{"--", "-in", "out.pdf"}, true, M::Single, F::Pdf},
      {{"-f", "pdf", "-o", "dir", "a", "b"}, true, M::Batch, F::Pdf},
      {{"-o", "dir", "-f", "png", "-j", "3", "-q", "-s", "9x9", "a"}, true, M::Batch, F::Png},
      {{"--pages", "all.pdf", "a", "-", "b"}, true, M::Pages, F::Pdf},
      {{"-f", "pdf", "--pages", "-", "a"}, true, M::Pages, F::Pdf},
      {{"--kind", "a", "b"}, true, M::Kind},
      {{"--kind", "-q", "a"}, true, M::Kind},
      {{"--help", "-z"}, true, M::Help},
      {{"-?"}, true, M::Help},
      {{"a", "--version"}, true, M::Version},
      // Usage errors, each naming what is wrong.
      {{}, false, M::Single, std::nullopt, "INPUT and OUTPUT"},
      {{"in.wmf"}, false},
      {{"a", "b.pdf", "c"}, false},
      {{"in.wmf", "out"}, false, M::Single, std::nullopt, "format"},
      {{"in.wmf", "out.jpg"}, false},
      {{"in.wmf", "-"}, false, M::Single, std::nullopt, "-f"},
      {{"-f", "gif", "in", "out.pdf"}, false},
      {{"-f"}, false},
      {{"-h"}, false, M::Single, std::nullopt, "-h needs a value"},
      {{"-x", "in", "out.pdf"}, false, M::Single, std::nullopt, "unknown option -x"},
      {{"--keep-aspect=1", "in", "out.pdf"}, false},
      {{"-s", "0x480", "in", "out.pdf"}, false, M::Single, std::nullopt, "-s"},
      {{"-s", "640x0", "in", "out.pdf"}, false},
      {{"-s", "-640x480", "in", "out.pdf"}, false},
      {{"-s", "+640x480", "in", "out.pdf"}, false},
      {{"-s", "640x", "in", "out.pdf"}, false},
      {{"-s", "x480", "in", "out.pdf"}, false},
      {{"-s", "640", "in", "out.pdf"}, false},
      {{"-s", "32768x480", "in", "out.pdf"}, false},
      {{"-s", "99999999999x1", "in", "out.pdf"}, false},
      {{"-s", "10x10x10", "in", "out.pdf"}, false},
      {{"-s", " 10x10", "in", "out.pdf"}, false},
      {{"-w", "0", "in", "out.pdf"}, false, M::Single, std::nullopt, "-w"},
      {{"-h", "32768", "in", "out.pdf"}, false, M::Single, std::nullopt, "-h"},
      {{"-w", "ten", "in", "out.pdf"}, false, M::Single, std::nullopt, "-w"},
      {{"-w", "1.5", "in", "out.pdf"}, false, M::Single, std::nullopt, "-w"},
      {{"-z", "0", "in", "out.pdf"}, false, M::Single, std::nullopt, "-z"},
      {{"-z", "-2", "in", "out.pdf"}, false, M::Single, std::nullopt, "-z"},
      {{"-z", "nan", "in", "out.pdf"}, false, M::Single, std::nullopt, "-z"},
      {{"-d", "0", "in", "out.png"}, false, M::Single, std::nullopt, "-d"},
      {{"-d", "96", "in", "out.pdf"}, false, M::Single, std::nullopt, "-d"},
      {{"-s", "9x9", "-w", "9", "in", "out.png"}, false, M::Single, std::nullopt, "-s"},
      {{"-z", "2", "-h", "9", "in", "out.png"}, false, M::Single, std::nullopt, "-z"},
      {{"--stretch", "-w", "9", "in", "out.png"}, false, M::Single, std::nullopt, "--stretch"},
      {{"--stretch", "--keep-aspect", "-w", "9", "-h", "9", "in", "out.png"}, false},
      {{"--trim", "-1", "in", "out.png"}, false},
      {{"-o", "dir", "a"}, false},
      {{"-f", "pdf", "-o", "dir"}, false},
      {{"-f", "pdf", "-o", "dir", "-j", "0", "a"}, false},
      {{"-f", "pdf", "-o", "dir", "-j", "x", "a"}, false},
      {{"-f", "pdf", "-o", "dir", "a", "-"}, false, M::Single, std::nullopt, "batch mode"},
      {{"--pages", "x.pdf", "-o", "dir", "a"}, false, M::Single, std::nullopt, "-o"},
      {{"--pages", "x.pdf", "-f", "png", "a"}, false, M::Single, std::nullopt, "PDF"},
      {{"--pages", "x.pdf"}, false},
      {{"--pages", "x.pdf", "-", "-"}, false, M::Single, std::nullopt, "once"},
      {{"--kind"}, false},
      {{"--kind", "-f", "pdf", "a"}, false},
      {{"--kind", "--trim", "a"}, false},
      {{"-b", "nocolour", "in", "out.png"}, false},
      {{"-b", "#12345", "in", "out.png"}, false},
      {{"-b", "#gg0000", "in", "out.png"}, false},
      {{"-b", "currentColor", "in", "out.png"}, false},
  };
  for (const ArgsCase& c : cases) {
    std::string line;
    // Each argument is quoted in the trace so that a failing row with a leading space (`" 10x10"`)
    // or a `-` operand can be read unambiguously.
    for (const std::string& a : c.args) line += "'" + a + "' ";
    SCOPED_TRACE(line);
    const ConvertArgs parsed = convert_parse_args(c.args);
    // ASSERT ends the test at the first row whose success differs, printing the parser's message
    // for that row.
    ASSERT_EQ(parsed.ok, c.ok) << parsed.error;
    if (!c.ok) {
      EXPECT_FALSE(parsed.error.empty());
      EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
      continue;
    }
    EXPECT_EQ(parsed.options.mode, c.mode);
    // Only the modes that write files carry a format; Kind, Help and Version rows leave `format`
    // unset, so comparing it for them would mean nothing.
    if (c.mode == M::Single || c.mode == M::Batch || c.mode == M::Pages) {
      EXPECT_EQ(parsed.options.format, c.format);
    }
  }
}

// A bare `--trim` parses as a margin of 0.0 and still leaves the next operand as an input, while
// `--trim 3` takes the 3 as its value; `-s` fills `exact_width`/`exact_height`, not
// `width`/`height`.
TEST(ConvertArgs, SizeOptionsLandInTheirFields) {
  const ConvertArgs parsed = convert_parse_args(
      {"-w", "120", "-h", "80", "--stretch", "-d", "150", "--trim", "3", "in", "out.png"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  const ConvertSizeOptions& size = parsed.options.size;
  EXPECT_EQ(size.width, 120);
  EXPECT_EQ(size.height, 80);
  EXPECT_TRUE(size.stretch);
  EXPECT_EQ(size.dpi, 150.0);
  EXPECT_EQ(size.trim, 3.0);
  EXPECT_EQ(parsed.options.inputs, std::vector<std::string>{"in"});

  const ConvertArgs exact = convert_parse_args({"-s", "30x20", "--trim", "in", "out.pdf"});
  ASSERT_TRUE(exact.ok) << exact.error;
  EXPECT_EQ(exact.options.size.exact_width, 30);
  EXPECT_EQ(exact.options.size.exact_height, 20);
  EXPECT_EQ(exact.options.size.trim, 0.0);
  EXPECT_EQ(exact.options.inputs, std::vector<std::string>{"in"});
}

TEST(ConvertArgs, OperandsAndFlagsLandInTheirFields) {
  // `-j` lands as an unsigned job count, and `-o` switches to batch mode with every operand an
  // input.
  const ConvertArgs batch = convert_parse_args(
      {"-f", "png", "-j", "3", "-q", "--keep-aspect", "-o", "out", "a.wmf", "b.wmf"});
  ASSERT_TRUE(batch.ok) << batch.error;
  EXPECT_EQ(batch.options.output_dir, "out");
  EXPECT_EQ(batch.options.jobs, 3u);
  EXPECT_TRUE(batch.options.quiet);
  EXPECT_TRUE(batch.options.size.keep_aspect);
  EXPECT_EQ(batch.options.inputs, (std::vector<std::string>{"a.wmf", "b.wmf"}));

  // After `--` every argument is an operand even when it starts with a dash: the first is the
  // input, the second the output.
  const ConvertArgs single = convert_parse_args({"--", "-a.wmf", "-b.pdf"});
  ASSERT_TRUE(single.ok) << single.error;
  EXPECT_EQ(single.options.inputs, std::vector<std::string>{"-a.wmf"});
  EXPECT_EQ(single.options.output, "-b.pdf");
}

// Names are matched regardless of case ("NavY"), and hex digits give channels divided by 255:
// `#00ff80` has green 255/255 = 1 and blue 128/255; in `#0F0` each digit is doubled to `00FF00`,
// so green is 1. Every parsed colour here is opaque.
TEST(ConvertArgs, Colours) {
  struct Case {
    const char* text;
    double red, green, blue;
  };
  const Case cases[] = {
      {"red", 1, 0, 0},
      {"NavY", 0, 0, 128 / 255.0},
      {"#00ff80", 0, 1, 128 / 255.0},
      {"#0F0", 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExportColor color;
    ASSERT_TRUE(convert_parse_color(c.text, color));
    EXPECT_DOUBLE_EQ(color.red, c.red);
    EXPECT_DOUBLE_EQ(color.green, c.green);
    EXPECT_DOUBLE_EQ(color.blue, c.blue);
    EXPECT_DOUBLE_EQ(color.alpha, 1);
  }
}

// Runs the converter as main would, with its streams captured.
struct ConvertOutput {
  int status;
  std::string out, err;
};

// `err_is_terminal` is passed on as the third field of `ConvertIo`; the progress tests show it
// decides whether "converted N of M" is printed. The status is what `convert_main` returns, as
// main would exit with it.
ConvertOutput convert(const std::vector<std::string>& args, bool err_is_terminal = false) {
  std::ostringstream out, err;
  ConvertIo io{out, err, err_is_terminal};
  const int status = convert_main(args, io);
  return {status, out.str(), err.str()};
}

// Inputs whose outcome does not depend on any renderer.
class ConvertRun : public ::testing::Test {
 protected:
  TempDir dir;
  // Recognised as RTF by content but not drawable.
  std::string rtf = dir.write("letter.rtf", "{\\rtf1\\ansi hello}");
  // XML without an SVG root: reported as Rejected.
  std::string xml = dir.write("notes.xml", "<?xml version=\"1.0\"?><notes/>");
  // A path inside the temporary folder that is never written.
  std::string missing = dir.file("missing.wmf");
};

// `--kind` prints one line per input, in order, as a number, a kind name and the path, and exits 0
// even when every input is rejected: a missing file and plain XML both print as -1 Rejected.
TEST_F(ConvertRun, KindPrintsValueNameAndPath) {
  const ConvertOutput run = convert({"--kind", rtf, missing, xml});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "3 Rtf " + rtf + "\n-1 Rejected " + missing + "\n-1 Rejected " + xml + "\n");
}

TEST_F(ConvertRun, InputsThatCannotBeDrawnWriteNothing) {
  struct Case {
    std::string input;
    std::string message;
  };
  const Case cases[] = {
      {rtf, "detected as Rtf"},
      {xml, "detected as Rejected"},
      {missing, "cannot read " + missing},
      {dir.path().string(), "is a directory"},
  };
  // Each case must exit 1, name the input and the reason in the message, and create no output
  // file, not even an empty one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string output = dir.file("out.pdf");
    const ConvertOutput run = convert({c.input, output});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.input), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(output));
  }
}

// One operand, an unknown `.gif` extension and a zero size are all usage errors: status 2 with the
// usage text on standard error and nothing on standard output. Help and version go to standard
// output with status 0.
TEST_F(ConvertRun, UsageErrorsExitTwoWithTheUsageText) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {rtf}, {rtf, dir.file("out.gif")}, {"-s", "0x0", rtf, dir.file("o.pdf")}}) {
    const ConvertOutput run = convert(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("Usage: plotmira-convert"), std::string::npos);
    EXPECT_TRUE(run.out.empty());
  }
  const ConvertOutput help = convert({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: plotmira-convert"), std::string::npos);
  const ConvertOutput version = convert({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "plotmira-convert 1.35\n");
}

// Text that cannot reach standard output (a full disk, a closed pipe) is a
// failure, not a success with nothing printed.
TEST_F(ConvertRun, TextThatCannotBeWrittenFails) {
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"--kind", rtf}, {"--help"}, {"--version"}}) {
    SCOPED_TRACE(args.front());
    // A stream built on a null buffer sets badbit on every write, so this passes only if
    // `convert_main` checks the stream after writing and returns 1.
    std::ostream broken(nullptr);  // every write fails
    std::ostringstream err;
    ConvertIo io{broken, err, false};
    EXPECT_EQ(convert_main(args, io), 1);
    EXPECT_NE(err.str().find("cannot write to standard output"), std::string::npos);
  }
}

// The output is the input, however it is spelled: refused, input unchanged.
TEST_F(ConvertRun, RefusesToOverwriteTheInput) {
  const std::string input = dir.write("drawing.svg", "<svg/>");
  fs::create_directory(dir.path() / "sub");
  fs::create_symlink(input, dir.path() / "link.svg");
  // Three spellings of one file: the path itself, a path through `sub/..`, and a symbolic link.
  // Each is refused as a usage error (status 2) before anything is written.
  for (const std::string& output : {input, dir.file("sub/../drawing.svg"), dir.file("link.svg")}) {
    SCOPED_TRACE(output);
    const ConvertOutput run = convert({input, output});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("is the INPUT"), std::string::npos) << run.err;
    EXPECT_EQ(read_file(input), "<svg/>");
  }
}

TEST_F(ConvertRun, BatchReportsEachFailureAndExitsOne) {
  const std::string out_dir = dir.file("out");
  // All three inputs fail with two jobs: each failure is reported, the output directory is still
  // created, and it stays empty.
  const ConvertOutput run = convert({"-f", "png", "-j", "2", "-o", out_dir, rtf, missing, xml});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(rtf), std::string::npos);
  EXPECT_NE(run.err.find(missing), std::string::npos);
  EXPECT_NE(run.err.find(xml), std::string::npos);
  EXPECT_TRUE(fs::is_directory(out_dir));
  EXPECT_TRUE(fs::is_empty(out_dir));
  EXPECT_EQ(run.err.find("converted 1 of"), std::string::npos);  // not a terminal: no progress
}

TEST_F(ConvertRun, ProgressOnlyOnATerminalAndNotWithQuiet) {
  const std::string out_dir = dir.file("out");
  // Progress is printed on a terminal even when every input fails (both rtf and xml fail here);
  // `-q` suppresses it entirely.
  const ConvertOutput shown = convert({"-f", "pdf", "-o", out_dir, rtf, xml}, true);
  EXPECT_NE(shown.err.find("converted 2 of 2"), std::string::npos) << shown.err;
  const ConvertOutput quiet = convert({"-q", "-f", "pdf", "-o", out_dir, rtf, xml}, true);
  EXPECT_EQ(quiet.err.find("converted 1 of"), std::string::npos) << quiet.err;
}

// An output directory that cannot be used ends the batch with a message,
// whatever the file system's complaint (a file, a name beyond its limit).
TEST_F(ConvertRun, BatchOutputDirectoryThatCannotBeUsedFails) {
  // The fixture's RTF file is a regular file, not a directory; a 300-character name is longer than
  // the 255-byte name limit of common file systems. Both must end with a message naming the output
  // directory and status 1.
  for (const std::string& out_dir : {rtf, dir.file(std::string(300, 'd'))}) {
    SCOPED_TRACE(out_dir);
    const ConvertOutput run = convert({"-f", "pdf", "-o", out_dir, xml});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("output directory"), std::string::npos) << run.err;
  }
}

// ---------------------------------------------------------------------------
// Drawn end to end: these need the WMF renderer.

// A 200 x 100 point drawing with its left half red.
std::string half_red_wmf() {
  // 72 units per inch makes one unit one point. In a WMF colour the low byte is red, so 0x0000FF
  // is red, and the rectangle from 0 to 100 covers the left half of the 200-wide drawing.
  WmfFixture wmf(200, 100, 72);
  wmf.solid_brush(0x0000FF);
  wmf.rectangle(0, 0, 100, 100);
  return wmf.bytes();
}

struct Pixels {
  int width = 0, height = 0;
  CairoSurfacePtr image;
  // Reads one pixel as cairo's native-endian ARGB32 word; the row is offset by `stride` in bytes
  // before indexing by `x` in pixels, since rows can be padded.
  std::uint32_t at(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
  }
};

// When the PNG cannot be read, `width` and `height` stay 0, so the size assertions fail before any
// pixel is read.
Pixels load_png(const std::string& path) {
  Pixels p;
  p.image.reset(cairo_image_surface_create_from_png(path.c_str()));
  if (cairo_surface_status(p.image.get()) == CAIRO_STATUS_SUCCESS) {
    p.width = cairo_image_surface_get_width(p.image.get());
    p.height = cairo_image_surface_get_height(p.image.get());
  }
  return p;
}

TEST(ConvertWmf, DrawsStretchedFittedAndOnABackground) {
  TempDir dir;
  const std::string input = dir.write("drawing.wmf", half_red_wmf());
  struct Case {
    std::vector<std::string> options;
    int width, height;
    std::uint32_t right_half;  // ARGB of the undrawn half
  };
  // 200 x 100 points at 96 pixels per inch are 266.67 x 133.33, written as 267 x 133.
  // `--keep-aspect` fits the 2:1 drawing inside 60 x 60 as 60 x 30. `right_half` 0 is fully
  // transparent, while `-b blue` makes it opaque blue 0xFF0000FF.
  const Case cases[] = {
      {{}, 267, 133, 0},  // 200 x 100 points at 96 pixels per inch
      {{"-s", "60x60"}, 60, 60, 0},
      {{"-s", "60x60", "--keep-aspect"}, 60, 30, 0},
      {{"-s", "60x60", "-b", "blue"}, 60, 60, 0xFF0000FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    std::vector<std::string> args = c.options;
    const std::string output = dir.file("out.png");
    args.push_back(input);
    args.push_back(output);
    const ConvertOutput run = convert(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    const Pixels png = load_png(output);
    ASSERT_EQ(png.width, c.width);
    ASSERT_EQ(png.height, c.height);
    // Opaque red; the player may map 255 to 254.
    EXPECT_EQ(png.at(c.width / 4, c.height / 2) & 0xFFFEFFFFu, 0xFFFE0000u);
    // Three quarters across lies inside the half the rectangle does not cover, so only the
    // background shows there.
    EXPECT_EQ(png.at(c.width * 3 / 4, c.height / 2), c.right_half);
  }
}

TEST(ConvertWmf, BatchAndStandardOutput) {
  TempDir dir;
  const std::string a = dir.write("a.wmf", half_red_wmf());
  fs::create_directory(dir.path() / "other");
  const std::string b = dir.write("other/b.wmf", half_red_wmf());
  const std::string a_again = dir.write("other/a.wmf", half_red_wmf());
  const std::string out_dir = dir.file("out");

  // Batch outputs are named after each input's base name with the format's extension, and are
  // checked by the EPS header line.
  const ConvertOutput batch = convert({"-f", "eps", "-o", out_dir, a, b});
  EXPECT_EQ(batch.status, 0) << batch.err;
  EXPECT_TRUE(read_file(out_dir + "/a.eps").starts_with("%!PS-Adobe-3.0 EPSF-3.0"));
  EXPECT_TRUE(read_file(out_dir + "/b.eps").starts_with("%!PS-Adobe-3.0 EPSF-3.0"));

  // Two inputs named a.wmf: the second must not overwrite the first's output.
  const ConvertOutput clash = convert({"-f", "pdf", "-j", "1", "-o", out_dir, a, a_again});
  EXPECT_EQ(clash.status, 1);
  EXPECT_NE(clash.err.find(a_again), std::string::npos) << clash.err;
  EXPECT_TRUE(fs::exists(out_dir + "/a.pdf"));

  // An output of `-` sends the PNG bytes to standard output, recognised here by the PNG signature.
  const ConvertOutput piped = convert({"-f", "png", a, "-"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(piped.out.starts_with("\x89PNG\r\n\x1a\n"));
}

// An output that would land on another input is refused, whichever comes
// first on the line: the input stays as it was.
TEST(ConvertWmf, BatchNeverWritesOverAnotherInput) {
  TempDir dir;
  const std::string drawing = dir.write("a.wmf", half_red_wmf());
  fs::create_directory(dir.path() / "out");
  const std::string other_input = dir.write("out/a.pdf", "precious");
  // `out/a.pdf` is both an input and the name `a.wmf` would be converted to. In either order the
  // drawing is the one refused, and the other input's bytes stay "precious".
  for (const auto& inputs : {std::vector<std::string>{other_input, drawing},
                             std::vector<std::string>{drawing, other_input}}) {
    std::vector<std::string> args = {"-f", "pdf", "-j", "1", "-o", dir.file("out")};
    args.insert(args.end(), inputs.begin(), inputs.end());
    const ConvertOutput run = convert(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(drawing + ": not converted"), std::string::npos) << run.err;
    EXPECT_EQ(read_file(other_input), "precious");
  }
}

// A file cut inside its last record is drawn as far as it goes and written
// with a warning; one whose headers are broken is not written at all.
TEST(ConvertWmf, IncompleteAndBrokenFiles) {
  TempDir dir;
  const std::string whole = half_red_wmf();
  // Dropping the last 12 bytes cuts into the final record; keeping only the first 30 bytes breaks
  // the headers.
  const std::string truncated = dir.write("truncated.wmf", whole.substr(0, whole.size() - 12));
  const std::string broken = dir.write("broken.wmf", whole.substr(0, 30));

  // A partial drawing counts as a success: status 0 with a warning naming the file, and the PNG is
  // written.
  const ConvertOutput partial = convert({truncated, dir.file("truncated.png")});
  EXPECT_EQ(partial.status, 0);
  EXPECT_NE(partial.err.find("warning: " + truncated), std::string::npos) << partial.err;
  EXPECT_TRUE(fs::exists(dir.file("truncated.png")));

  // Broken headers are a failure: status 1, the file is named in the message, and no PNG is left
  // behind.
  const ConvertOutput failed = convert({broken, dir.file("broken.png")});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find(broken), std::string::npos) << failed.err;
  EXPECT_FALSE(fs::exists(dir.file("broken.png")));
}

}  // namespace
