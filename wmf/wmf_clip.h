#pragma once
// The clip: kept as the records built it (WmfClip) and given to cairo, so
// that it can be built again moved by OFFSETCLIPRGN.

#include <cstdint>
#include <memory>

#include "app/renderer_data.h"

// Cuts the clip to a drawing-space rectangle.
void wmf_clip_intersect(RendererData& data, const WmfMappedRect& rect);
// Takes a drawing-space rectangle out of the clip.
void wmf_clip_exclude(RendererData& data, const WmfMappedRect& rect);
// Makes `region` (logical units, mapped as now) the clip, within the clip the
// playback started with. No region, or an empty one, returns it to that base.
void wmf_clip_select_region(RendererData& data, std::shared_ptr<const WmfRegion> region);
// Moves the clip by (dx, dy) in the drawing space.
void wmf_clip_offset(RendererData& data, double dx, double dy);

// Adds the region's rectangles to the current path, mapped by x * sx + ox
// and y * sy + oy; false when its shape is too complex to draw.
bool wmf_region_add_path(cairo_t* target, const WmfRegion& region, double sx, double sy, double ox,
                         double oy);
