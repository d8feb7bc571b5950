#include "gui/drawing_load.h"

#include "app/detect.h"
#include "app/render_document.h"
#include "wmf/wmf_read.h"

namespace {

// A placeable metafile's box is in its own units per inch.
void wmf_natural_size(const std::string& path, double& width, double& height) {
  std::vector<std::uint8_t> buffer;
  if (wmf_read_file(path, buffer) != WmfReadStatus::Ok) return;
  WmfPlaceableHeader placeable;
  WmfHeader header;
  if (wmf_read_headers(buffer, placeable, header) == 0 || placeable.units_per_inch == 0) return;
  width = width * 96 / placeable.units_per_inch;
  height = height * 96 / placeable.units_per_inch;
}

}  // namespace

LoadedDrawing load_drawing(const std::string& path) {
  LoadedDrawing drawing;
  drawing.path = path;
  drawing.kind = detect_document_kind(path);
  if (drawing.kind == DocumentKind::Rejected) {
    drawing.reason = file_unreadable_reason(path);
    drawing.readable = drawing.reason.empty();
  }
  if (!document_kind_is_drawn(drawing.kind)) return drawing;
  double width = 0, height = 0;
  if (document_size(path, drawing.kind, width, height) != RenderStatus::Ok) return drawing;
  if (drawing.kind == DocumentKind::Wmf) wmf_natural_size(path, width, height);
  drawing.width = width;
  drawing.height = height;
  return drawing;
}

void drawing_to_record(const LoadedDrawing& drawing, RendererData& data) {
  data.path = drawing.path;
  data.kind = drawing.kind;
}
