#pragma once
// Entry of the WMF renderer.

#include <string>

#include "app/render_status.h"
#include "app/renderer_data.h"
#include "wmf/wmf_read.h"

// Plays data.bytes when the document is loaded, otherwise reads `path`.
RenderStatus render_wmf_file(const std::string& path, RendererData& data);
// Gives the record's loaded document one bitmap cache for all its
// playbacks (data.wmf.document_images): each bitmap is decoded once, within
// one budget, however many playbacks or bands draw it.
RenderStatus wmf_prepare(RendererData& data);
// The placeable bounding box's width and height in logical units.
RenderStatus wmf_document_size(const std::string& path, double& width, double& height);
RenderStatus wmf_document_size(WmfBytes buffer, double& width, double& height);
