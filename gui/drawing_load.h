#pragma once
// A drawing as the view holds it once loaded: its kind, its bytes (read once,
// so that every render and save draws what was loaded) and its own size.
// Loading reads the file and may block (a FIFO, a stalled mount): the view
// calls it off the GUI thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/document_kind.h"
#include "app/renderer_data.h"

struct LoadedDrawing {
  std::string path;
  DocumentKind kind = DocumentKind::Unrecognised;
  bool readable = true;     // the file could be read
  std::string reason;       // why not, when !readable
  double width = 0;         // the document's own size, pixels at 96 per inch
  double height = 0;
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

LoadedDrawing load_drawing(const std::string& path);

// Points a render record at the drawing.
void drawing_to_record(const LoadedDrawing& drawing, RendererData& data);
