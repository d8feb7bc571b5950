#pragma once
// Dispatch of a document to the renderer of its kind.

#include <string>

#include "app/document_kind.h"
#include "app/render_status.h"
#include "app/renderer_data.h"

// Draws the document of data.bytes (when loaded; otherwise the file named by
// data.path), of kind data.kind, into data.target,
// fitted to data.width x data.height. The caller sets target first and holds
// whatever exclusion its threads need. Kinds that are not drawn leave the
// target untouched and give NotDrawable.
RenderStatus render_document(RendererData& data);

// Parses the record's loaded document once, for every later render of it
// (DR2D: the drawing model; SVG: the element tree; WMF is played from its
// bytes, and gets one bitmap cache for all its playbacks). Gives what parsing reported; a failure
// leaves nothing prepared and the renders report it again.
RenderStatus document_prepare(RendererData& data);

// The document's own extent in its renderer's units (WMF placeable box, DR2D
// header box, SVG document size), for fitting with the aspect kept.
RenderStatus document_size(const std::string& path, DocumentKind kind, double& width,
                           double& height);
// The same for a record: from its loaded bytes when it has them.
RenderStatus document_size(const RendererData& data, double& width, double& height);
