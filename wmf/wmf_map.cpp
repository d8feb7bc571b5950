#include "wmf/wmf_map.h"

#include <cmath>

namespace {

// Logical units per inch of the fixed modes; y grows upwards in all but MM_TEXT.
double units_per_inch(std::int32_t mode) {
  switch (mode) {
    case kWmfMapLoMetric: return 254;
    case kWmfMapHiMetric: return 2540;
    case kWmfMapLoEnglish: return 100;
    case kWmfMapHiEnglish: return 1000;
    case kWmfMapTwips: return 1440;
    default: return 0;
  }
}

bool scalable(std::int32_t mode) { return mode == kWmfMapIsotropic || mode == kWmfMapAnisotropic; }

}  // namespace

void wmf_map_reset(WmfPlayer& player) {
  WmfDcState& dc = player.dc;
  dc.map_mode = kWmfMapAnisotropic;
  dc.window_org_x = dc.viewport_org_x = player.bbox_left;
  dc.window_org_y = dc.viewport_org_y = player.bbox_top;
  dc.window_ext_x = dc.viewport_ext_x = static_cast<std::int32_t>(player.bbox_width);
  dc.window_ext_y = dc.viewport_ext_y = static_cast<std::int32_t>(player.bbox_height);
  wmf_map_update(player);
}

void wmf_map_update(WmfPlayer& player) {
  const WmfDcState& dc = player.dc;
  double sx = 1, sy = 1;
  if (scalable(dc.map_mode)) {
    // An extent of zero maps nothing; such a window or viewport is left 1:1.
    if (dc.window_ext_x != 0 && dc.viewport_ext_x != 0) {
      sx = static_cast<double>(dc.viewport_ext_x) / dc.window_ext_x;
    }
    if (dc.window_ext_y != 0 && dc.viewport_ext_y != 0) {
      sy = static_cast<double>(dc.viewport_ext_y) / dc.window_ext_y;
    }
    if (dc.map_mode == kWmfMapIsotropic) {
      // One scale both ways, the smaller: the picture fits the viewport.
      double m = std::min(std::fabs(sx), std::fabs(sy));
      sx = std::copysign(m, sx);
      sy = std::copysign(m, sy);
    }
  } else if (double per_inch = units_per_inch(dc.map_mode); per_inch > 0) {
    // The box's own units are the device's: units_per_inch of them to the inch.
    sx = player.units_per_inch / per_inch;
    sy = -sx;
  }
  player.scale_x = sx;
  player.scale_y = sy;
  player.offset_x = dc.viewport_org_x - dc.window_org_x * sx - player.bbox_left;
  player.offset_y = dc.viewport_org_y - dc.window_org_y * sy - player.bbox_top;
}

void wmf_map_set_mode(WmfPlayer& player, std::int32_t mode) {
  if (mode < kWmfMapText || mode > kWmfMapAnisotropic) return;
  WmfDcState& dc = player.dc;
  if (scalable(mode) && !scalable(dc.map_mode)) {
    // Leaving a fixed mode keeps its scale, as extents of 1000 logical units.
    constexpr std::int32_t kUnits = 1000;
    dc.window_ext_x = dc.window_ext_y = kUnits;
    dc.viewport_ext_x = static_cast<std::int32_t>(std::lround(player.scale_x * kUnits));
    dc.viewport_ext_y = static_cast<std::int32_t>(std::lround(player.scale_y * kUnits));
  }
  dc.map_mode = mode;
  wmf_map_update(player);
}
