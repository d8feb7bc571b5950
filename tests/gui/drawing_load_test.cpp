// The view keeps what it loaded: saves draw those bytes, whatever becomes of
// the file, and 100 % is the document's own size.
#include "gui/drawing_load.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/cairo_handles.h"
#include "app/export.h"
#include "tests/wmf/wmf_writer.h"

namespace fs = std::filesystem;

namespace {

TEST(DrawingLoadTest, SavesDrawTheLoadedBytesEvenWhenTheFileIsGone) {
  fs::path dir = fs::temp_directory_path() / ("plotmira_drawing_load_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // 1440 units a side at 1440 an inch: one inch, 96 pixels.
  std::vector<std::uint8_t> wmf = WmfWriter(0, 0, 1440, 720)
                                      .brush(0, 255, 0, 0)
                                      .pen(5, 0, 0, 0, 0)
                                      .rectangle(0, 0, 1440, 720)
                                      .finish();
  fs::path input = dir / "van.wmf";
  std::ofstream(input, std::ios::binary)
      .write(reinterpret_cast<const char*>(wmf.data()), static_cast<std::streamsize>(wmf.size()));

  LoadedDrawing drawing = load_drawing(input.string());
  EXPECT_TRUE(drawing.readable);
  EXPECT_EQ(drawing.kind, DocumentKind::Wmf);
  EXPECT_DOUBLE_EQ(drawing.width, 96);
  EXPECT_DOUBLE_EQ(drawing.height, 48);

  fs::remove(input);  // deleted after loading, as a user might
  RendererData data;
  drawing_to_record(drawing, data);
  data.width = 96;
  data.height = 48;
  fs::path output = dir / "van.png";
  ExportResult result = export_document(data, ExportFormat::Png, output.string());
  ASSERT_TRUE(result.written) << result.message;
  CairoSurfacePtr png(cairo_image_surface_create_from_png(output.c_str()));
  ASSERT_EQ(cairo_surface_status(png.get()), CAIRO_STATUS_SUCCESS);
  cairo_surface_flush(png.get());
  const unsigned char* pixels = cairo_image_surface_get_data(png.get());
  const std::size_t middle =
      24 * static_cast<std::size_t>(cairo_image_surface_get_stride(png.get())) + 48 * 4;
  std::uint32_t pixel;
  std::memcpy(&pixel, pixels + middle, sizeof pixel);
  // Opaque red (the WMF player's colours come out a shade under full).
  EXPECT_EQ(pixel & 0xFF00FFFFu, 0xFF000000u) << "the saved picture is the loaded drawing";
  EXPECT_GE((pixel >> 16) & 0xFF, 0xF0u);

  // A file that cannot be read says why.
  LoadedDrawing gone = load_drawing(input.string());
  EXPECT_FALSE(gone.readable);
  EXPECT_FALSE(gone.reason.empty());
  fs::remove_all(dir);
}

}  // namespace
