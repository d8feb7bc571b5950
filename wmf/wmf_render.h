#pragma once
// Entry of the WMF renderer.

#include <string>

#include "app/render_status.h"
#include "app/renderer_data.h"
#include "wmf/wmf_read.h"

// Plays data.bytes when the document is loaded, otherwise reads `path`.
RenderStatus render_wmf_file(const std::string& path, RendererData& data);
// The placeable bounding box's width and height in logical units.
RenderStatus wmf_document_size(const std::string& path, double& width, double& height);
RenderStatus wmf_document_size(WmfBytes buffer, double& width, double& height);
