#pragma once
// The coordinate mapping of the playback state: logical units through the
// window and the viewport (or a fixed map mode) into the placeable box, and
// the box moved to the origin as the drawing space that one scale fits onto
// the target. Handlers call these; nothing here calls a handler.

#include <cstdint>

#include "wmf/wmf_player.h"

// Map modes.
inline constexpr std::int32_t kWmfMapText = 1;
inline constexpr std::int32_t kWmfMapLoMetric = 2;
inline constexpr std::int32_t kWmfMapHiMetric = 3;
inline constexpr std::int32_t kWmfMapLoEnglish = 4;
inline constexpr std::int32_t kWmfMapHiEnglish = 5;
inline constexpr std::int32_t kWmfMapTwips = 6;
inline constexpr std::int32_t kWmfMapIsotropic = 7;
inline constexpr std::int32_t kWmfMapAnisotropic = 8;

// Sets the window and the viewport to the placeable box and recomputes the
// mapping: until a file says otherwise, its logical units are the box's.
void wmf_map_reset(WmfPlayer& player);
// Recomputes the logical-to-drawing-space scale and offset after a change of
// the window, the viewport or the map mode.
void wmf_map_update(WmfPlayer& player);
// Changes the map mode; extents set before stay for the scalable modes.
void wmf_map_set_mode(WmfPlayer& player, std::int32_t mode);

// Logical coordinates to the drawing space.
inline double wmf_map_x(std::int32_t x, const WmfPlayer& player) {
  return x * player.scale_x + player.offset_x;
}
inline double wmf_map_y(std::int32_t y, const WmfPlayer& player) {
  return y * player.scale_y + player.offset_y;
}

inline WmfMappedRect wmf_map_rect(const WmfRect& r, const WmfPlayer& player) {
  return {wmf_map_x(r.left, player), wmf_map_y(r.top, player), wmf_map_x(r.right, player),
          wmf_map_y(r.bottom, player)};
}
