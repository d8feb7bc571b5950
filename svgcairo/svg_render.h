#pragma once
// Entry of the SVG renderer on cairo.

#include <string>

#include "app/render_status.h"
#include "app/renderer_data.h"

struct SvgDocument;

// Draws the SVG file into data.target, fitted to data.width x data.height.
RenderStatus render_svg_file(const std::string& path, RendererData& data);
// Parses the record's document (its loaded bytes, else its path) into
// data.svg_document, so that later renders of the record (bands drawn in
// parallel among them) draw the tree without parsing again. The parse's
// status: Ok, Partial (a parse error: what was read is drawn), or the
// failure that left no tree.
RenderStatus svg_prepare(RendererData& data);
// The document's size in user units (pixels at 90 dpi), for fitting with the
// aspect kept.
RenderStatus svg_document_size(const std::string& path, double& width, double& height);
// The same from the record's loaded bytes (or its path when it has none).
RenderStatus svg_document_size(const RendererData& data, double& width, double& height);
// The size of a parsed document: its width and height; relative ones with a
// view box take the view box's size or proportions, else refer to 450 x 450.
void svg_measure_document(const SvgDocument& document, double& width, double& height);
