#include "gui/drawing_load.h"

#include "app/render_document.h"
#include "wmf/wmf_read.h"

namespace {

// A placeable metafile's box is in its own units per inch.
void wmf_natural_size(const DocumentBytes& bytes, double& width, double& height) {
  if (!bytes) return;
  WmfPlaceableHeader placeable;
  WmfHeader header;
  if (wmf_read_headers(*bytes, placeable, header) == 0 || placeable.units_per_inch == 0) return;
  width = width * 96 / placeable.units_per_inch;
  height = height * 96 / placeable.units_per_inch;
}

}  // namespace

LoadedDrawing load_drawing(const std::string& path) {
  LoadedDrawing drawing;
  drawing.path = path;
  drawing.document = load_document(path);
  drawing.kind = drawing.document.kind;
  drawing.readable = drawing.document.status == LoadStatus::Ok;
  drawing.reason = drawing.document.reason;
  if (!document_kind_is_drawn(drawing.kind)) return drawing;
  RendererData data;
  drawing_to_record(drawing, data);
  double width = 0, height = 0;
  if (document_size(data, width, height) != RenderStatus::Ok) return drawing;
  if (drawing.kind == DocumentKind::Wmf) wmf_natural_size(data.bytes, width, height);
  drawing.width = width;
  drawing.height = height;
  return drawing;
}

void drawing_to_record(const LoadedDrawing& drawing, RendererData& data) {
  renderer_data_set_document(data, drawing.path, drawing.document);
}
