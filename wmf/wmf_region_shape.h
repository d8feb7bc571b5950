#pragma once
// The shape of a region: its rectangles merged into bands (rows of equal
// height, each with sorted, disjoint x spans), worked out once per region
// object, and the frames FRAMEREGION draws along its edges, once per size.

#include <cstdint>
#include <vector>

#include "wmf/wmf_player.h"

struct WmfBand {
  std::int32_t top = 0;
  std::int32_t bottom = 0;
  std::vector<std::int32_t> xs;  // left, right, left, right, ... ascending
};
using WmfBands = std::vector<WmfBand>;

// Spans a shape may hold; a region whose shape would need more is not drawn.
inline constexpr std::size_t kWmfMaxRegionSpans = std::size_t{1} << 20;

// A band list's rectangles: left, top, right, bottom in logical units.
struct WmfRegionBox {
  std::int32_t left, top, right, bottom;
};

// The region's rectangles with overlaps merged; false when its shape is too
// complex to work out (nothing should be drawn then).
bool wmf_region_boxes(const WmfRegion& region, const std::vector<WmfRegionBox>*& boxes);
// The frame of `width` by `height` logical units inside the region's edges:
// the parts of the region that its copies moved by that much each way do not
// all cover. False as above.
bool wmf_region_frame_boxes(const WmfRegion& region, std::int32_t width, std::int32_t height,
                            const std::vector<WmfRegionBox>*& boxes);

// Set operations on band lists, for the tests and the shape's own use.
enum class WmfBandOp { Union, Intersect, Subtract };
// False when the result would exceed kWmfMaxRegionSpans.
bool wmf_bands_combine(const WmfBands& a, const WmfBands& b, WmfBandOp op, WmfBands& out);
bool wmf_bands_from_rects(const std::vector<WmfRect>& rects, WmfBands& out);
