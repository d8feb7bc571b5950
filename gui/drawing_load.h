#pragma once
// A drawing as the view holds it once loaded: its kind, its bytes (read once,
// so that every render, save, copy and print draws what was loaded, whatever
// happens to the file afterwards), the document parsed once from those bytes
// (so that no render, save, copy or print parses it again) and its own size.
// Loading may wait (a FIFO, a stalled mount) or take a while (a large SVG):
// the view calls it off the GUI thread.

#include <memory>
#include <string>

#include "app/document_kind.h"
#include "app/document_load.h"
#include "app/renderer_data.h"

struct LoadedDrawing {
  std::string path;
  DocumentKind kind = DocumentKind::Unrecognised;
  bool readable = true;  // the file could be read
  std::string reason;    // why not, when !readable
  double width = 0;      // the document's own size, pixels at 96 per inch
  double height = 0;
  LoadedDocument document;
  // The parsed document (DR2D model, SVG tree), shared by every record made
  // from this drawing; see RendererData.
  bool parsed = false;
  std::shared_ptr<const Dr2dDrawing> dr2d_drawing;
  std::shared_ptr<const SvgDocument> svg_document;
  std::shared_ptr<WmfImageCache> wmf_images;  // a WMF's bitmaps, decoded once
  RenderStatus parsed_status = RenderStatus::Ok;
};

LoadedDrawing load_drawing(const std::string& path);

// Points a render record at the drawing's bytes and its parsed document.
void drawing_to_record(const LoadedDrawing& drawing, RendererData& data);
