/*
 * Applies the mapping records and the SAVEDC/RESTOREDC records to the player's device-context
 * state in data.wmf. Each handler decodes its fields with a wmf_get_* reader. If the record is too
 * short, it sets data.wmf.partial and stops; otherwise it changes data.wmf.dc and calls
 * wmf_map_update so the mapping follows. Every saved dc is paired with one cairo_save and every
 * pop with one cairo_restore, and wmf_state_unwind balances what is left at the playback's end.
 */
#include "wmf/wmf_state.h"

#include "wmf/wmf_map.h"
#include "wmf/wmf_records.h"

namespace {

// Returns false and marks the playback partial when the record lacks its point; the reader fills y
// before x.
bool read_point(WmfBytes record, RendererData& data, std::int16_t& x, std::int16_t& y) {
  if (wmf_get_point(record, y, x) != 0) return true;
  data.wmf.partial = true;
  return false;
}

// Origins stay within 16 bits, as logical coordinates are.
std::int32_t clamp16(std::int32_t v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

// The extents only count in the scalable modes; the fixed ones ignore them.
bool extents_apply(const WmfDcState& dc) { return dc.map_mode >= 7; }

void set_ext(WmfBytes record, RendererData& data, std::int32_t WmfDcState::*ext_x,
             std::int32_t WmfDcState::*ext_y) {
  std::int16_t x = 0, y = 0;
  if (!read_point(record, data, x, y)) return;
  WmfDcState& dc = data.wmf.dc;
  // The point is read first, so a short record marks the playback partial even in a fixed map
  // mode, where valid extents are then dropped.
  if (!extents_apply(dc)) return;
  dc.*ext_x = x;
  dc.*ext_y = y;
  wmf_map_update(data.wmf);
}

void set_org(WmfBytes record, RendererData& data, std::int32_t WmfDcState::*org_x,
             std::int32_t WmfDcState::*org_y, bool relative) {
  std::int16_t x = 0, y = 0;
  if (!read_point(record, data, x, y)) return;
  WmfDcState& dc = data.wmf.dc;
  // Offsets add to the current origin and are clamped: 32000 offset by 1000 gives 32767, not
  // 33000.
  dc.*org_x = clamp16((relative ? dc.*org_x : 0) + x);
  dc.*org_y = clamp16((relative ? dc.*org_y : 0) + y);
  wmf_map_update(data.wmf);
}

// SCALEWINDOWEXT and SCALEVIEWPORTEXT: stored y denominator, y numerator,
// x denominator, x numerator.
void scale_ext(WmfBytes record, RendererData& data, std::int32_t WmfDcState::*ext_x,
               std::int32_t WmfDcState::*ext_y) {
  std::int16_t x_num = 0, x_denom = 0, y_num = 0, y_denom = 0;
  if (wmf_get_scalewindowext(record, x_num, x_denom, y_num, y_denom) == 0) {
    data.wmf.partial = true;
    return;
  }
  WmfDcState& dc = data.wmf.dc;
  if (x_denom == 0 || y_denom == 0 || !extents_apply(dc)) return;
  // The 64-bit product keeps 30000 * 30000 from overflowing. Division truncates, so extent 1
  // scaled by 1/2 gives 0, which the check below rejects.
  std::int64_t x = std::int64_t{dc.*ext_x} * x_num / x_denom;
  std::int64_t y = std::int64_t{dc.*ext_y} * y_num / y_denom;
  if (x == 0 || y == 0 || x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return;
  dc.*ext_x = static_cast<std::int32_t>(x);
  dc.*ext_y = static_cast<std::int32_t>(y);
  wmf_map_update(data.wmf);
}

}  // namespace

void wmf_state_setmapmode(WmfBytes record, RendererData& data) {
  std::uint16_t mode = 0;
  if (wmf_get_mode(record, mode) == 0) {
    data.wmf.partial = true;
    return;
  }
  wmf_map_set_mode(data.wmf, mode);
}

void wmf_state_setwindoworg(WmfBytes record, RendererData& data) {
  set_org(record, data, &WmfDcState::window_org_x, &WmfDcState::window_org_y, false);
}

void wmf_state_setwindowext(WmfBytes record, RendererData& data) {
  set_ext(record, data, &WmfDcState::window_ext_x, &WmfDcState::window_ext_y);
}

void wmf_state_offsetwindoworg(WmfBytes record, RendererData& data) {
  set_org(record, data, &WmfDcState::window_org_x, &WmfDcState::window_org_y, true);
}

void wmf_state_scalewindowext(WmfBytes record, RendererData& data) {
  scale_ext(record, data, &WmfDcState::window_ext_x, &WmfDcState::window_ext_y);
}

void wmf_state_setviewportorg(WmfBytes record, RendererData& data) {
  set_org(record, data, &WmfDcState::viewport_org_x, &WmfDcState::viewport_org_y, false);
}

void wmf_state_setviewportext(WmfBytes record, RendererData& data) {
  set_ext(record, data, &WmfDcState::viewport_ext_x, &WmfDcState::viewport_ext_y);
}

void wmf_state_offsetviewportorg(WmfBytes record, RendererData& data) {
  set_org(record, data, &WmfDcState::viewport_org_x, &WmfDcState::viewport_org_y, true);
}

void wmf_state_scaleviewportext(WmfBytes record, RendererData& data) {
  scale_ext(record, data, &WmfDcState::viewport_ext_x, &WmfDcState::viewport_ext_y);
}

void wmf_state_savedc(WmfBytes, RendererData& data) {
  WmfPlayer& player = data.wmf;
  if (player.saved.size() >= kWmfMaxSavedStates) {
    player.partial = true;
    return;
  }
  // Pushing the dc and saving cairo together keeps the stack depth equal to the cairo save count
  // that RESTOREDC and unwind rely on.
  player.saved.push_back(player.dc);
  cairo_save(data.target);
}

void wmf_state_restoredc(WmfBytes record, RendererData& data) {
  std::uint16_t stored = 0;
  if (wmf_get_mode(record, stored) == 0) {
    data.wmf.partial = true;
    return;
  }
  WmfPlayer& player = data.wmf;
  // Negative: that many states back; positive: the state saved as number n.
  std::int32_t which = static_cast<std::int16_t>(stored);
  std::size_t depth = player.saved.size();
  std::size_t keep = 0;  // states left on the stack afterwards
  // With 3 saved states, -1 keeps 2 (pops the newest), while 1 keeps 0 and pops all three. Zero or
  // out-of-range values are ignored without marking partial.
  if (which < 0 && static_cast<std::size_t>(-which) <= depth) {
    keep = depth - static_cast<std::size_t>(-which);
  } else if (which > 0 && static_cast<std::size_t>(which) <= depth) {
    keep = static_cast<std::size_t>(which) - 1;
  } else {
    return;  // no such state
  }
  // The dc ends as the oldest state popped.
  while (player.saved.size() > keep) {
    player.dc = player.saved.back();
    player.saved.pop_back();
    cairo_restore(data.target);
  }
  wmf_map_update(player);
}

void wmf_state_unwind(RendererData& data) {
  // Only the cairo saves are undone; the dc keeps its current values.
  while (!data.wmf.saved.empty()) {
    data.wmf.saved.pop_back();
    cairo_restore(data.target);
  }
}
