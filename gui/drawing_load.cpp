#include "gui/drawing_load.h"

#include "app/convert_one.h"
#include "app/render_document.h"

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
  document_prepare(data);
  drawing.parsed = true;
  drawing.dr2d_drawing = data.dr2d_drawing;
  drawing.svg_document = data.svg_document;
  drawing.wmf_images = data.wmf.document_images;
  drawing.parsed_status = data.parsed_status;
  // The converter's natural size, so that 100 % here is its default output:
  // points become pixels at 96 an inch; a size of proportions only is
  // taken as pixels.
  NaturalSize natural = document_natural_size(data);
  double unit = natural.absolute ? 96.0 / 72.0 : 1.0;
  drawing.width = natural.width * unit;
  drawing.height = natural.height * unit;
  return drawing;
}

void drawing_to_record(const LoadedDrawing& drawing, RendererData& data) {
  renderer_data_set_document(data, drawing.path, drawing.document);
  data.dr2d_drawing = drawing.dr2d_drawing;
  data.svg_document = drawing.svg_document;
  data.wmf.document_images = drawing.wmf_images;
  data.parsed_status = drawing.parsed_status;
}
