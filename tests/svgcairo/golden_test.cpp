// Reference renderings: every case of ../shared/corpus/svg is drawn at its
// reference's size and compared on white. Cases in
// golden_expected_differences.txt differ for a stated reason; of the others
// at least 92 % must agree, and a listed case that agrees is reported so the
// list stays honest. On disagreement expected | differences | actual is
// written to <build>/svg-golden/.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/cairo_handles.h"
#include "app/renderer_data.h"
#include "svgcairo/svg_render.h"

namespace fs = std::filesystem;

namespace {

// A channel may differ by up to 40 of 255 and still count as close.
constexpr int kTolerance = 40;             // per channel, of 255
// A case agrees when at most 0.5 % of its pixels disagree: 50 of a 100 x 100 image.
constexpr double kMaxDisagreeing = 0.005;  // share of pixels
constexpr double kRequiredPassRate = 0.92;

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB composited on white
};

Image on_white(cairo_surface_t* surface) {
  Image image;
  cairo_surface_flush(surface);
  image.width = cairo_image_surface_get_width(surface);
  image.height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // A reference PNG without alpha loads as RGB24, whose top byte is ignored: its pixels count as
  // opaque.
  const bool has_alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
  image.rgb.resize(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint32_t v;
      std::memcpy(&v, data + y * stride + 4 * x, 4);
      const uint32_t a = has_alpha ? v >> 24 : 255;
      // Premultiplied over white: c + (255 - a).
      const uint32_t r = ((v >> 16) & 0xFF) + 255 - a;
      const uint32_t g = ((v >> 8) & 0xFF) + 255 - a;
      const uint32_t b = (v & 0xFF) + 255 - a;
      image.rgb[static_cast<size_t>(y) * image.width + x] =
          (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
    }
  }
  return image;
}

bool close(uint32_t p, uint32_t q) {
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((p >> shift) & 0xFF), b = static_cast<int>((q >> shift) & 0xFF);
    // Any one channel beyond the tolerance makes the pixels differ.
    if (std::abs(a - b) > kTolerance) return false;
  }
  return true;
}

// A pixel agrees when the other image has a close colour at the same place
// or one pixel off (rasterisers place anti-aliased edges differently).
std::vector<bool> disagreement(const Image& a, const Image& b) {
  // Only a's pixels are checked against b; the caller runs both directions, so a feature present
  // in just one image is caught either way.
  std::vector<bool> off(a.rgb.size(), false);
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const uint32_t p = a.rgb[static_cast<size_t>(y) * a.width + x];
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy) {
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const int xx = x + dx, yy = y + dy;
          // Neighbours outside b are skipped; a pixel near a border has fewer candidates.
          if (xx < 0 || yy < 0 || xx >= b.width || yy >= b.height) continue;
          found = close(p, b.rgb[static_cast<size_t>(yy) * b.width + xx]);
        }
      }
      off[static_cast<size_t>(y) * a.width + x] = !found;
    }
  }
  return off;
}

void write_side_by_side(const Image& expected, const Image& actual, const std::vector<bool>& off,
                        const fs::path& file) {
  const int w = expected.width, h = expected.height;
  // Three panels side by side: expected, a difference map and actual.
  CairoSurfacePtr out(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 3 * w, h));
  // Flushed before the raw data is written, and marked dirty after, so cairo sees the direct
  // writes.
  cairo_surface_flush(out.get());
  unsigned char* data = cairo_image_surface_get_data(out.get());
  const int stride = cairo_image_surface_get_stride(out.get());
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      row[x] = expected.rgb[i];
      // Disagreeing pixels are pure red; the rest show the expected colour faded, each channel
      // mapped from 0..255 to 192..255: black becomes 0xC0, white stays 0xFF.
      row[w + x] = off[i] ? 0xFF0000u : (expected.rgb[i] >> 2 & 0x3F3F3Fu) + 0xC0C0C0u;
      row[2 * w + x] = actual.rgb[i];
    }
  }
  cairo_surface_mark_dirty(out.get());
  // The output folder is made on first use since the test removed it.
  fs::create_directories(file.parent_path());
  cairo_surface_write_to_png(out.get(), file.c_str());
}

std::map<std::string, std::string> expected_differences() {
  std::map<std::string, std::string> listed;
  std::ifstream in(fs::path(PLOTMIRA_SOURCE_DIR) /
                   "tests/svgcairo/golden_expected_differences.txt");
  std::string line;
  // A missing list file reads as no lines, leaving the map empty.
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, reason;
    fields >> name;
    // The reason is the rest of the line after the name, leading space included; a name listed
    // twice keeps its last reason.
    std::getline(fields, reason);
    listed[name] = reason;
  }
  return listed;
}

// The image cases name their pictures in the corpus's shared folder as
// "../../resources/NAME". References that leave the document's folder are
// refused by design (image_test.cpp), so such a case is drawn from its text
// with the reference made "resources/NAME" and resolved against the corpus
// folder: its decoding and drawing are compared like any other case. Null
// for the other cases, which are read from their files.
DocumentBytes with_shared_resources(const fs::path& svg, const fs::path& corpus,
                                    std::string* base_directory) {
  static const std::string kShared = "../../resources/";
  std::ifstream in(svg, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.find(kShared) == std::string::npos) return nullptr;
  // The search resumes at the replaced spot; "resources/" cannot form kShared again, so the loop
  // ends.
  for (size_t at = text.find(kShared); at != std::string::npos; at = text.find(kShared, at)) {
    text.replace(at, kShared.size(), "resources/");
  }
  *base_directory = corpus.string();
  return std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
}

TEST(SvgGolden, ReferenceRenderings) {
  const fs::path corpus = fs::path(PLOTMIRA_SOURCE_DIR) / "../shared/corpus/svg";
  // Without the shared corpus the test is skipped, not failed.
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no " << corpus;
  std::vector<fs::path> cases;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() == ".svg") cases.push_back(entry.path());
  }
  // Sorting fixes the order of cases and reports across runs.
  std::sort(cases.begin(), cases.end());
  const std::map<std::string, std::string> listed = expected_differences();
  const fs::path out_dir = fs::path(PLOTMIRA_BUILD_DIR) / "svg-golden";
  // Old side-by-side images are removed so the folder holds only this run's disagreements.
  fs::remove_all(out_dir);

  int counted = 0, passed = 0;
  std::vector<std::string> failures, stale;
  for (const fs::path& svg : cases) {
    fs::path reference = svg;
    reference.replace_extension(".png");
    // Cases without a PNG reference, or whose PNG fails to load, are skipped and counted nowhere.
    if (!fs::exists(reference)) continue;
    // The name is the path below the corpus without extension, e.g. "a/b.svg" gives "a/b",
    // matching the names in the list file.
    const std::string name = fs::relative(svg, corpus).replace_extension("").string();
    CairoSurfacePtr expected_surface(cairo_image_surface_create_from_png(reference.c_str()));
    if (cairo_surface_status(expected_surface.get()) != CAIRO_STATUS_SUCCESS) continue;
    const Image expected = on_white(expected_surface.get());

    CairoSurfacePtr surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, expected.width, expected.height));
    CairoContextPtr cr(cairo_create(surface.get()));
    RendererData data;
    data.path = svg.string();
    data.bytes = with_shared_resources(svg, corpus, &data.base_directory);
    data.target = cr.get();
    data.width = expected.width;
    data.height = expected.height;
    render_svg_file(data.path, data);
    EXPECT_EQ(cairo_status(cr.get()), CAIRO_STATUS_SUCCESS) << name;
    const Image actual = on_white(surface.get());

    const std::vector<bool> off = disagreement(expected, actual);
    const std::vector<bool> back = disagreement(actual, expected);
    size_t count = 0;
    // A pixel counts once if it disagrees in either direction.
    for (size_t i = 0; i < off.size(); ++i) count += (off[i] || back[i]) ? 1 : 0;
    const double share = static_cast<double>(count) / static_cast<double>(off.size());
    const bool agrees = share <= kMaxDisagreeing;
    std::vector<bool> both(off.size());
    for (size_t i = 0; i < off.size(); ++i) both[i] = off[i] || back[i];
    const bool is_listed = listed.count(name) != 0;
    if (!agrees) {
      std::string file = name;
      // Slashes become underscores so nested cases write flat file names.
      std::replace(file.begin(), file.end(), '/', '_');
      write_side_by_side(expected, actual, both, out_dir / (file + ".png"));
    }
    // Listed cases are written out when they disagree but stay outside the pass rate; agreeing
    // ones are reported as stale.
    if (is_listed) {
      if (agrees) stale.push_back(name);
      continue;
    }
    ++counted;
    if (agrees) {
      ++passed;
    } else {
      char percent[32];
      std::snprintf(percent, sizeof percent, "%.2f %%", share * 100.0);
      failures.push_back(name + " (" + percent + " of pixels differ)");
    }
  }
  for (const std::string& f : failures) std::printf("differs: %s\n", f.c_str());
  for (const std::string& s : stale) std::printf("listed but agrees: %s\n", s.c_str());
  // With no counted case the rate is 1, so an empty corpus passes.
  const double rate = counted > 0 ? static_cast<double>(passed) / counted : 1.0;
  std::printf(
      "golden: %d of %d unlisted cases agree (%.1f %%); %zu listed as expected differences\n",
      passed, counted, rate * 100.0, listed.size());
  EXPECT_GE(rate, kRequiredPassRate);
  EXPECT_TRUE(stale.empty()) << "remove the cases that agree from the expected differences";
}

}  // namespace
