#pragma once
// The per-view record that every renderer entry receives: where to draw, at
// what size, and the state the WMF player keeps between records.

#include <cairo.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/document_kind.h"
#include "app/render_status.h"
#include "wmf/wmf_player.h"

// A document's whole content, read once (see app/document_load.h) and shared
// by every render of it: the view's, the exports', the render thread's.
using DocumentBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

struct Dr2dDrawing;
struct SvgDocument;

struct RendererData {
  std::string drawer = "Vector";  // last drawer shown or chosen in a file dialog
  std::string file_name;          // last file name chosen in a file dialog
  std::string path;               // the current document ("-" for standard input)
  // The document's bytes when loaded: renderers draw from these and do not
  // open `path` again. Without them, a renderer reads `path` itself.
  DocumentBytes bytes;
  // Where references inside the document (SVG images) are resolved from: the
  // document's folder, or the current directory for standard input.
  std::string base_directory;
  // The document parsed once from `bytes` (document_prepare in
  // app/render_document.h), so that a render does not parse it again. Never
  // changed once made: the bands of one picture read it from several threads.
  std::shared_ptr<const Dr2dDrawing> dr2d_drawing;
  std::shared_ptr<const SvgDocument> svg_document;
  RenderStatus parsed_status = RenderStatus::Ok;  // what parsing reported (Partial: a bad record)
  cairo_t* target = nullptr;                      // not owned; valid only during a renderer call
  cairo_t* display = nullptr;        // owned by the view: the 1280 x 1024 display surface
  cairo_t* export_target = nullptr;  // owned during an export
  std::int32_t width = 0;            // drawing size in device units
  std::int32_t height = 0;
  WmfPlayer wmf;
  DocumentKind kind = DocumentKind::Unrecognised;
  // Set by a caller that may want a render stopped early (a newer request in
  // the viewer, quitting). Renderers poll it between records, objects or
  // elements and return RenderStatus::Cancelled once it is true.
  const std::atomic<bool>* cancel = nullptr;
};

inline bool render_cancelled(const RendererData& data) {
  return data.cancel != nullptr && data.cancel->load(std::memory_order_relaxed);
}
