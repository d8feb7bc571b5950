// Images: PNG and JPEG decoding into premultiplied words, damaged and huge
// files, and how image references are resolved, opened and shared.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "svg/svg_document.h"
#include "svg/svg_image_decode.h"
#include "tests/svg/image_fixtures.h"
#include "tests/svg/recording_engine.h"
#include "tests/svg/svg_test_support.h"

namespace {

// Pixel budget for every direct decode: 2^24 = 16,777,216 pixels, far above any fixture.
constexpr uint64_t kBudget = uint64_t{1} << 24;

// Builds the expected 0xAARRGGBB word with each colour scaled by alpha/255 and truncated; for
// example, alpha 128 on red 255 gives 255·128/255 = 128, so 0x80800000.
uint32_t premultiplied(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
}

// Indexes the fixture bytes by file name; the bytes are moved out of the temporary list.
std::map<std::string, std::vector<uint8_t>> fixtures() {
  std::map<std::string, std::vector<uint8_t>> out;
  for (NamedImage& file : image_fixture_files()) out[file.name] = std::move(file.bytes);
  return out;
}

// Compares the four bytes of the two words one at a time, so the tolerance applies per channel,
// not to the word as a number.
bool close_enough(uint32_t got, uint32_t want, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    int a = static_cast<int>((got >> shift) & 255);
    int b = static_cast<int>((want >> shift) & 255);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

TEST(ImageDecode, PixelsArePremultipliedWords) {
  std::vector<uint32_t> rgba;
  // Same formula as the rgba fixture, premultiplied.
  for (uint32_t i = 0; i < 9; ++i)
    rgba.push_back(premultiplied(255 - i * 25, i * 20, 200 - i * 10, i * 5));
  struct Case {
    const char* name;
    uint32_t width;
    uint32_t height;
    std::vector<uint32_t> words;  // one word: every pixel has it
    int tolerance;
  };
  // Only the lossy RGB and CMYK JPEGs get 2 per channel; all other cases must match exactly.
  // grey_alpha's 100 at alpha 128 becomes 100·128/255 = 50 = 0x32.
  const Case cases[] = {
      {"palette.png", 2, 1, {0x80800000, 0xff0000ff}, 0},
      {"grey1.png",
       8,
       1,
       {0xffffffff, 0xff000000, 0xffffffff, 0xffffffff, 0xff000000, 0xff000000, 0xff000000,
        0xff000000},
       0},
      {"grey_alpha.png", 1, 1, {0x80323232}, 0},
      {"rgb16.png", 2, 1, {0xff8000ff, 0xffff0000}, 0},
      {"rgba.png", 3, 3, rgba, 0},
      {"rgba_interlaced.png", 3, 3, rgba, 0},
      {"grey_key.png", 2, 1, {0x00000000, 0xff3c3c3c}, 0},
      {"grey.jpg", 8, 8, {0xff646464}, 0},
      {"rgb.jpg", 16, 16, {0xffc86432}, 2},
      {"progressive.jpg", 16, 16, {0xffc86432}, 2},
      {"cmyk.jpg", 8, 8, {0xffff8000}, 2},
  };
  auto files = fixtures();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t>& bytes = files.at(c.name);
    ASSERT_FALSE(bytes.empty());
    SvgImagePixels pixels;
    ASSERT_EQ(svg_image_decode_bytes(bytes.data(), bytes.size(), kBudget, &pixels), SvgStatus::Ok);
    ASSERT_EQ(pixels.width, c.width);
    ASSERT_EQ(pixels.height, c.height);
    for (uint32_t i = 0; i < c.width * c.height; ++i) {
      // A list of one word stands for every pixel.
      uint32_t want = c.words.size() == 1 ? c.words[0] : c.words[i];
      EXPECT_TRUE(close_enough(pixels.words[i], want, c.tolerance))
          << "pixel " << i << ": " << std::hex << pixels.words[i] << " != " << want;
    }
  }
}

TEST(ImageDecode, DamagedAndHugeFilesGiveAStatus) {
  auto files = fixtures();
  std::vector<uint8_t> png = files.at("rgba.png");
  std::vector<uint8_t> jpeg = files.at("rgb.jpg");
  // Both lambdas take the bytes by value and return a changed copy, so png and jpeg stay intact
  // for later cases.
  auto cut = [](std::vector<uint8_t> bytes, size_t keep) {
    bytes.resize(keep);
    return bytes;
  };
  auto corrupt = [](std::vector<uint8_t> bytes, size_t from) {
    // XOR with 0x5A changes up to 16 bytes, fewer if the file ends sooner.
    for (size_t i = from; i < bytes.size() && i < from + 16; ++i) bytes[i] ^= 0x5A;
    return bytes;
  };
  std::vector<uint8_t> wide_png = files.at("palette.png");
  // 65536 × 65536 is 2^32 pixels, which wraps to 0 in 32-bit arithmetic.
  png_claim_size(wide_png, 65536, 65536);
  std::vector<uint8_t> long_png = files.at("palette.png");
  // 1 × 40000 is only 40000 pixels, under kBudget, so this case expects a refusal on the height
  // alone.
  png_claim_size(long_png, 1, 40000);
  std::vector<uint8_t> huge_jpeg = jpeg;
  jpeg_claim_size(huge_jpeg, 65500, 65500);
  const std::string gif = "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    SvgStatus status;
  };
  // corrupt(png, 12) hits the IHDR type and data and breaks its CRC. corrupt(png, size − 30) ends
  // at size − 15, inside the last image-data chunk and its CRC and short of the 12-byte IEND.
  const Case cases[] = {
      {"truncated png", cut(png, png.size() / 2), SvgStatus::Malformed},
      {"png signature only", cut(png, 8), SvgStatus::Malformed},
      {"corrupt png data", corrupt(png, png.size() - 30), SvgStatus::Malformed},
      {"corrupt png header", corrupt(png, 12), SvgStatus::Malformed},
      {"truncated jpeg", cut(jpeg, jpeg.size() / 2), SvgStatus::Malformed},
      {"jpeg start only", cut(jpeg, 2), SvgStatus::Malformed},
      {"corrupt jpeg", corrupt(jpeg, 20), SvgStatus::Malformed},
      {"gif", std::vector<uint8_t>(gif.begin(), gif.end()), SvgStatus::Malformed},
      {"empty", {}, SvgStatus::Malformed},
      {"png claiming 65536 x 65536", wide_png, SvgStatus::OutOfMemory},
      {"png claiming 40000 rows", long_png, SvgStatus::OutOfMemory},
      {"jpeg claiming 65500 x 65500", huge_jpeg, SvgStatus::OutOfMemory},
  };
  for (const Case& c : cases) {
    SvgImagePixels pixels;
    EXPECT_EQ(svg_image_decode_bytes(c.bytes.data(), c.bytes.size(), kBudget, &pixels), c.status)
        << c.what;
    // A failed decode leaves no pixel buffer behind.
    EXPECT_FALSE(pixels.words) << c.what;
  }
  // Within the side limit but past the pixel budget: refused before decoding.
  SvgImagePixels pixels;
  // rgba.png is 3 × 3 = 9 pixels against a budget of 8, and rgb.jpg is 16 × 16 = 256 against 255.
  EXPECT_EQ(svg_image_decode_bytes(png.data(), png.size(), 8, &pixels), SvgStatus::OutOfMemory);
  EXPECT_EQ(svg_image_decode_bytes(jpeg.data(), jpeg.size(), 255, &pixels), SvgStatus::OutOfMemory);
}

// With PLOTMIRA_WRITE_IMAGE_SEEDS=<folder> set, writes the fixtures there as
// seeds for the image decoder fuzz target (fuzz/corpus/fuzz_image).
TEST(ImageFixtures, WriteFuzzSeeds) {
  const char* folder = std::getenv("PLOTMIRA_WRITE_IMAGE_SEEDS");
  if (folder == nullptr) GTEST_SKIP() << "PLOTMIRA_WRITE_IMAGE_SEEDS not set";
  std::vector<NamedImage> files = image_fixture_files();
  // files[0] is palette.png and files.back() is cmyk.jpg, both taken before the truncated copies
  // are appended.
  NamedImage cut_png = files[0];
  cut_png.name = "truncated.png";
  cut_png.bytes.resize(cut_png.bytes.size() / 2);
  NamedImage cut_jpeg = files.back();
  cut_jpeg.name = "truncated.jpg";
  cut_jpeg.bytes.resize(cut_jpeg.bytes.size() / 2);
  files.push_back(cut_png);
  files.push_back(cut_jpeg);
  for (const NamedImage& file : files) {
    // Files with the same names in the folder are overwritten.
    std::ofstream out(std::filesystem::path(folder) / file.name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.bytes.data()),
              static_cast<std::streamsize>(file.bytes.size()));
  }
}

// A folder with the fixtures, removed at the end.
class ImageFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs and tests apart; remove_all first clears
    // anything an earlier run left.
    root_ = std::filesystem::temp_directory_path() /
            ("plotmira_images_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    // doc holds the fixtures and the documents, sub is a folder inside it, and root_ itself lies
    // outside it.
    std::filesystem::create_directories(root_ / "doc" / "sub");
    for (const NamedImage& file : image_fixture_files())
      write(root_ / "doc" / file.name, file.bytes);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  static void write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  static void write(const std::filesystem::path& path, const std::string& text) {
    write(path, std::vector<uint8_t>(text.begin(), text.end()));
  }

  // Parses `body` as the document root/doc/name.svg.
  std::unique_ptr<SvgDocument> document(const std::string& body,
                                        const std::string& name = "a.svg") {
    std::filesystem::path path = root_ / "doc" / name;
    // The xlink prefix is declared so bodies can use xlink:href. The document is parsed from disk
    // so relative references resolve against root_/doc.
    write(path, "<svg xmlns:xlink='http://www.w3.org/1999/xlink'>" + body + "</svg>");
    std::unique_ptr<SvgDocument> doc;
    SvgDocument::create(&doc);
    SvgDocument::parse_file(*doc, path.string());
    return doc;
  }

  std::filesystem::path root_;
};

TEST_F(ImageFolder, ReferencesResolveInsideTheDocumentFolderOnly) {
  write(root_ / "outside.png", fixtures().at("palette.png"));
  std::filesystem::copy_file(root_ / "doc" / "palette.png", root_ / "doc" / "sub" / "inner.png");
  // link.png is an absolute link from inside doc to a file outside it. up.png is a relative link
  // from sub that lands on doc/palette.png.
  std::filesystem::create_symlink(root_ / "outside.png", root_ / "doc" / "link.png");
  std::filesystem::create_symlink("../palette.png", root_ / "doc" / "sub" / "up.png");
  // Opening a FIFO for reading blocks until a writer appears, so a decoder that did so would hang
  // this test instead of failing it.
  ASSERT_EQ(mkfifo((root_ / "doc" / "fifo.png").c_str(), 0600), 0);
  write(root_ / "doc" / "picture.gif", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;"));
  struct Case {
    const char* href;
    SvgStatus status;
  };
  const Case cases[] = {
      {"palette.png", SvgStatus::Ok},
      {"./sub/../palette.png", SvgStatus::Ok},
      {"sub/inner.png", SvgStatus::Ok},
      {"sub/up.png", SvgStatus::Ok},  // a link that stays inside
      {"missing.png", SvgStatus::NoSuchFile},
      {"picture.gif", SvgStatus::Malformed},
      {"/etc/passwd", SvgStatus::Malformed},
      {"../outside.png", SvgStatus::Malformed},
      {"sub/../../outside.png", SvgStatus::Malformed},
      {"link.png", SvgStatus::Malformed},  // a link that leads out
      {"fifo.png", SvgStatus::Malformed},  // not waited for, nothing read
      {"sub", SvgStatus::Malformed},
      {"file:///etc/passwd", SvgStatus::NoSuchFile},
  };
  for (const Case& c : cases) {
    auto doc =
        document(std::string("<image id='i' width='1' height='1' xlink:href='") + c.href + "'/>");
    const SvgElement* image = SvgIdTable::find(doc->ids, "i");
    ASSERT_NE(image, nullptr) << c.href;
    std::shared_ptr<const SvgImagePixels> pixels;
    EXPECT_EQ(SvgImage::decode(*image, &pixels), c.status) << c.href;
    // Pixels come back exactly when the status is Ok.
    EXPECT_EQ(pixels != nullptr, c.status == SvgStatus::Ok) << c.href;
  }
}

TEST_F(ImageFolder, DrawingNeedsAnHrefAndASize) {
  struct Case {
    const char* body;
    const char* draw;  // the draw_image call, or "" for none
    SvgStatus status;
  };
  // The recorded line gives the decoded size and first pixel word, then x, y, width and height
  // from the element.
  const Case cases[] = {
      {"<image x='1' y='2' width='3' height='4' xlink:href='palette.png'/>",
       "draw_image 2x1 80800000 1px 2px 3px 4px", SvgStatus::Ok},
      {"<image width='3' height='4'/>", "", SvgStatus::Malformed},
      {"<image width='3' height='4' xlink:href=''/>", "", SvgStatus::Malformed},
      {"<image width='0' height='4' xlink:href='palette.png'/>", "", SvgStatus::Ok},
      {"<image width='3' height='4' xlink:href='missing.png'/><rect/>", "", SvgStatus::NoSuchFile},
  };
  for (const Case& c : cases) {
    auto doc = document(c.body);
    RecordingEngine engine;
    EXPECT_EQ(SvgDocument::render(*doc, engine), c.status) << c.body;
    std::string draw;
    for (const std::string& line : engine.calls) {
      // Keeps the last draw_image call, or the empty string if there was none.
      if (line.rfind("draw_image", 0) == 0) draw = line;
    }
    EXPECT_EQ(draw, c.draw) << c.body;
    if (std::string(c.draw).empty()) {
      // Checked for every case without a draw, including width 0 and missing.png, so no image
      // entry remains for files that are absent or not needed.
      EXPECT_TRUE(doc->images.entries.empty()) << c.body;  // nothing opened
    }
  }
}

TEST_F(ImageFolder, OneDecodePerFileAndDocumentWithinTheBudget) {
  std::string body = "<defs><image id='i' width='5' height='5' xlink:href='rgba.png'/></defs>";
  // A thousand uses of the same image plus a direct reference spelled ./rgba.png, rendered twice.
  for (int i = 0; i < 1000; ++i) body += "<use xlink:href='#i'/>";
  body += "<image width='1' height='1' xlink:href='./rgba.png'/>";
  auto doc = document(body);
  RecordingEngine engine;
  EXPECT_EQ(SvgDocument::render(*doc, engine), SvgStatus::Ok);
  EXPECT_EQ(SvgDocument::render(*doc, engine), SvgStatus::Ok);
  // All of them share one entry and one decode of 3 × 3 = 9 pixels.
  EXPECT_EQ(doc->images.entries.size(), 1u);
  EXPECT_EQ(doc->images.decoded_pixels, 9u);

  // Past the document's budget further files are not decoded.
  auto small = document(
      "<image width='1' height='1' xlink:href='rgba.png'/>"
      "<image width='1' height='1' xlink:href='rgb.jpg'/>",
      "b.svg");
  // rgba.png's 9 pixels fit, but rgb.jpg would add 16 × 16 = 256 for 265 in all, past 100, so it
  // is refused and the count stays at 9.
  small->images.pixel_budget = 100;
  RecordingEngine second;
  EXPECT_EQ(SvgDocument::render(*small, second), SvgStatus::OutOfMemory);
  EXPECT_EQ(small->images.decoded_pixels, 9u);
}

// Renders never touch the current directory, so documents in different
// folders render side by side in threads, each with its own images.
TEST_F(ImageFolder, RendersInThreadsResolveAgainstTheirOwnFolder) {
  std::filesystem::create_directories(root_ / "other");
  // Each folder gets a same.png with different contents: palette.png in doc, whose first word is
  // 0x80800000, and grey_key.png in other, whose first word is 0x00000000.
  write(root_ / "other" / "same.png", fixtures().at("grey_key.png"));
  std::filesystem::copy_file(root_ / "doc" / "palette.png", root_ / "doc" / "same.png");
  auto first = document("<image width='1' height='1' xlink:href='same.png'/>");
  std::unique_ptr<SvgDocument> second;
  SvgDocument::create(&second);
  write(root_ / "other" / "b.svg",
        std::string("<svg><image width='1' height='1' href='same.png'/></svg>"));
  SvgDocument::parse_file(*second, (root_ / "other" / "b.svg").string());
  std::string before = std::filesystem::current_path().string();
  std::string draws[2];
  // The render status is not checked. Only the last draw_image seen is kept, cut to 20 characters:
  // the size and the first five hex digits of the first word.
  auto run = [](const SvgDocument* doc, std::string* draw) {
    for (int i = 0; i < 50; ++i) {
      RecordingEngine engine;
      SvgDocument::render(*doc, engine);
      for (const std::string& line : engine.calls) {
        if (line.rfind("draw_image", 0) == 0) *draw = line.substr(0, 20);
      }
    }
  };
  // Each thread writes only to its own element of draws.
  std::thread a(run, first.get(), &draws[0]);
  std::thread b(run, second.get(), &draws[1]);
  a.join();
  b.join();
  EXPECT_EQ(draws[0], "draw_image 2x1 80800");
  EXPECT_EQ(draws[1], "draw_image 2x1 00000");
  // Rendering left the working directory unchanged.
  EXPECT_EQ(std::filesystem::current_path().string(), before);
}

}  // namespace
