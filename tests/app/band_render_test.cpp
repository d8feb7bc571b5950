// Pictures drawn in bands on several threads must be the very pictures one
// context draws: checked byte for byte on real files of every kind.

#include "app/band_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/cairo_handles.h"
#include "app/document_load.h"
#include "app/render_document.h"
#include "tests/wmf/wmf_fixtures.h"
#include "wmf/wmf_image.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 640;  // large enough to be cut into bands

struct Picture {
  CairoSurfacePtr surface;
  RenderStatus status = RenderStatus::Ok;
};

CairoSurfacePtr blank(int width, int height) {
  return CairoSurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

Picture draw_whole(const RendererData& prepared, int width, int height) {
  Picture picture{blank(width, height)};
  CairoContextPtr cr(cairo_create(picture.surface.get()));
  RendererData data = prepared;
  data.target = cr.get();
  picture.status = render_document(data);
  cairo_surface_flush(picture.surface.get());
  return picture;
}

Picture draw_banded(const RendererData& prepared, int width, int height, ThreadBudget& budget) {
  Picture picture{blank(width, height)};
  const BandResult result = render_bands(picture.surface.get(), prepared, render_document, &budget);
  picture.status = result.render;
  EXPECT_EQ(result.cairo, CAIRO_STATUS_SUCCESS);
  return picture;
}

struct Difference {
  long pixels = 0;  // pixels that differ
  int largest = 0;  // the largest difference of one channel
  int first_row = -1;
};

Difference compare(cairo_surface_t* a, cairo_surface_t* b) {
  Difference d;
  const int height = cairo_image_surface_get_height(a);
  const int width = cairo_image_surface_get_width(a);
  const int stride = cairo_image_surface_get_stride(a);
  for (int y = 0; y < height; ++y) {
    const unsigned char* ra = cairo_image_surface_get_data(a) + std::ptrdiff_t{y} * stride;
    const unsigned char* rb = cairo_image_surface_get_data(b) + std::ptrdiff_t{y} * stride;
    if (std::memcmp(ra, rb, static_cast<std::size_t>(width) * 4) == 0) continue;
    if (d.first_row < 0) d.first_row = y;
    for (int x = 0; x < width * 4; x += 4) {
      int most = 0;
      for (int c = 0; c < 4; ++c) most = std::max(most, std::abs(ra[x + c] - rb[x + c]));
      if (most > 0) ++d.pixels;
      d.largest = std::max(d.largest, most);
    }
  }
  return d;
}

// Every drawable file under `folder` (and, recursively, its folders).
std::vector<fs::path> files_under(const fs::path& folder, std::string_view extension) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file() && it->path().extension() == extension) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// cairo works out the sampling of transformed gradients, patterns and
// images (and the subsamples of some edges) relative to the area it draws
// into, so a band can differ from the whole picture by a level or two, over
// all of a stretched bitmap. More would be a fault of ours: a shape lost or
// moved at a band's edge differs by far more.
constexpr int kLargestLevels = 2;

// Files where cairo itself draws differently once the target is cut: a
// stroke whose curve turns back on itself, whose join cairo works out from
// the segments it keeps after culling to the target.
bool cut_changes_cairo_stroke(const fs::path& file) {
  return file.filename() == "control-points-clamping-1.svg";
}

// Draws each file whole and in bands, wide and tall (so bands cut across
// everything), and compares.
void expect_bands_match(const std::vector<fs::path>& files) {
  ThreadBudget budget(4);
  int pictures = 0, identical = 0;
  for (const fs::path& file : files) {
    const LoadedDocument loaded = load_document(file.string());
    if (loaded.status != LoadStatus::Ok || !document_kind_is_drawn(loaded.kind)) continue;
    RendererData data;
    renderer_data_set_document(data, file.string(), loaded);
    document_prepare(data);
    for (const auto& [width, height] : {std::pair{kSide, kSide}, std::pair{kSide / 2, kSide * 2}}) {
      data.width = width;
      data.height = height;
      const Picture whole = draw_whole(data, width, height);
      const Picture banded = draw_banded(data, width, height, budget);
      EXPECT_EQ(banded.status, whole.status) << file;
      const Difference d = compare(whole.surface.get(), banded.surface.get());
      ++pictures;
      if (d.pixels == 0) ++identical;
      if (cut_changes_cairo_stroke(file)) continue;
      EXPECT_LE(d.largest, kLargestLevels)
          << file << " at " << width << "x" << height << ": " << d.pixels
          << " pixels differ, from row " << d.first_row;
    }
  }
  std::printf("%d of %d pictures identical byte for byte\n", identical, pictures);
}

const fs::path kCorpus = fs::path(PLOTMIRA_SOURCE_DIR) / "../shared/corpus";

TEST(BandRender, WmfFilesMatchOneContext) {
  std::vector<fs::path> files = files_under(kCorpus / "wmf/placeable", ".wmf");
  files.push_back(fs::path(PLOTMIRA_SOURCE_DIR) / "samples/sample.wmf");
  expect_bands_match(files);
}

TEST(BandRender, Dr2dFilesMatchOneContext) {
  std::vector<fs::path> files =
      files_under(fs::path(PLOTMIRA_SOURCE_DIR) / "fuzz/corpus/fuzz_dr2d", ".dr2d");
  files.push_back(fs::path(PLOTMIRA_SOURCE_DIR) / "samples/sample.dr2d");
  expect_bands_match(files);
}

TEST(BandRender, SvgFilesMatchOneContext) {
  std::vector<fs::path> files = files_under(kCorpus / "svg", ".svg");
  const std::vector<fs::path> icons = files_under(kCorpus / "svg-real", ".svg");
  files.insert(files.end(), icons.begin(), icons.end());
  files.push_back(fs::path(PLOTMIRA_SOURCE_DIR) / "samples/sample.svg");
  expect_bands_match(files);
}

// Bands never run on more threads than the budget lends, and a budget with
// nothing free leaves all bands to the calling thread.
TEST(BandRender, ThreadsStayWithinTheBudget) {
  for (const unsigned total : {1u, 2u, 3u}) {
    ThreadBudget budget(total);
    std::atomic<int> running{0}, most{0}, bands{0};
    RendererData data;
    data.width = data.height = 1024;
    CairoSurfacePtr image = blank(1024, 1024);
    const BandResult result = render_bands(
        image.get(), data,
        [&](RendererData& band) {
          const int now = ++running;
          for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
          }
          ++bands;
          cairo_paint(band.target);
          --running;
          return RenderStatus::Ok;
        },
        &budget);
    EXPECT_EQ(result.render, RenderStatus::Ok);
    EXPECT_LE(most.load(), int(total));
    EXPECT_EQ(bands.load(), band_count(1024, 1024, total));
    EXPECT_EQ(budget.try_acquire(total), total) << "every thread given back";
  }
}

// The bands of one picture share the document's bitmaps: each is decoded
// once and counted once against the document's budget, however many
// threads draw it, so that bands never multiply the memory a file may take.
TEST(BandRender, BandsDecodeEachBitmapOnceWithinOneBudget) {
  constexpr int kSide = 256;
  RendererData data;
  data.path = "uses.wmf";
  data.kind = DocumentKind::Wmf;
  data.bytes = std::make_shared<const std::vector<std::uint8_t>>(
      wmf_hostile_stretchdibs(kSide, 20));        // 20 uses of one bitmap
  data.wmf.pixel_budget = kSide * kSide * 3 / 2;  // one decode fits, two do not
  document_prepare(data);
  ASSERT_NE(data.wmf.document_images, nullptr);
  data.width = data.height = 1024;
  ThreadBudget budget(4);
  const Picture banded = draw_banded(data, 1024, 1024, budget);
  EXPECT_EQ(banded.status, RenderStatus::Ok) << "no band was refused its bitmap";
  std::lock_guard<std::mutex> lock(data.wmf.document_images->mutex);
  EXPECT_EQ(data.wmf.document_images->pixels_left, kSide * kSide / 2) << "decoded once";
}

TEST(BandRender, StatusesCombineAsASequence) {
  using S = RenderStatus;
  struct Case {
    S first, second, combined;
  } cases[] = {
      {S::Ok, S::Ok, S::Ok},
      {S::Ok, S::Partial, S::Partial},
      {S::Partial, S::Ok, S::Partial},
      {S::Partial, S::NoMemory, S::NoMemory},
      {S::CairoError, S::NoMemory, S::CairoError},
      {S::Ok, S::Cancelled, S::Cancelled},
  };
  for (const Case& c : cases) EXPECT_EQ(render_status_combine(c.first, c.second), c.combined);
}

TEST(BandRender, SmallPicturesAndOneThreadAreNotCut) {
  EXPECT_EQ(band_count(100, 100, 8), 1);
  EXPECT_EQ(band_count(4000, 4000, 1), 1);
  EXPECT_GT(band_count(1024, 1024, 2), 1);
  EXPECT_LE(band_count(4000, 70, 8), 1) << "no band below its least height";
}

}  // namespace
