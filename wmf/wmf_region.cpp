/*
 * Plays the region records. CREATEREGION's scans are read into rectangles and stored as a shared
 * region object in the object table; the painting records then look that region up by slot, along
 * with a brush where the record names one. Fill, paint and invert pass the region's rectangles to
 * cairo as one path, mapped through the player's scale and offset. Frame draws the boxes
 * wmf_region_shape works out for the record's frame size. The clip records pass a region, or a
 * scaled offset, to the clip code.
 */
#include "wmf/wmf_region.h"

#include <cmath>
#include <memory>

#include "app/cairo_handles.h"
#include "wmf/wmf_clip.h"
#include "wmf/wmf_map.h"
#include "wmf/wmf_object_table.h"
#include "wmf/wmf_paint.h"
#include "wmf/wmf_records.h"
#include "wmf/wmf_region_shape.h"

namespace {

// The region head fills the first ten bytes after the record head. The count, the largest scan and
// four bound values fill the next twelve, so the scans start 22 bytes in.
constexpr std::size_t kScanCountAt = kWmfRecordHeadSize + 10;
constexpr std::size_t kScansAt = kWmfRecordHeadSize + 22;
constexpr std::size_t kScanHeadSize = 6;  // count, top, bottom

void add_rect(WmfRegion& region, std::int16_t left, std::int16_t top, std::int16_t right,
              std::int16_t bottom) {
  // Empty or inverted rectangles are dropped, so a pair with left >= right adds nothing.
  if (left < right && top < bottom) region.rects.push_back({left, top, right, bottom});
}

// The region's rectangles as one path; false (and the playback partial)
// when its shape is too complex to draw.
bool add_region_path(cairo_t* cr, const WmfRegion& region, RendererData& data) {
  const WmfPlayer& p = data.wmf;
  if (wmf_region_add_path(cr, region, p.scale_x, p.scale_y, p.offset_x, p.offset_y)) return true;
  data.wmf.partial = true;
  return false;
}

// The region in `slot`, or nullptr when the slot holds something else.
const std::shared_ptr<const WmfRegion>* region_at(const RendererData& data, std::uint16_t slot) {
  const WmfObject* object = wmf_object_get(data.wmf.objects, slot);
  if (object == nullptr || object->kind != WmfObjectKind::Region) return nullptr;
  return &object->region;
}

const WmfBrush* brush_at(const RendererData& data, std::uint16_t slot) {
  const WmfObject* object = wmf_object_get(data.wmf.objects, slot);
  if (object == nullptr || object->kind != WmfObjectKind::Brush) return nullptr;
  return &object->brush;
}

// The region of the record's first parameter, for records at least
// `min_size` long; a short record marks the playback partial.
const WmfRegion* region_of(WmfBytes record, std::size_t min_size, RendererData& data) {
  if (record.size() < min_size) {
    data.wmf.partial = true;
    return nullptr;
  }
  const std::shared_ptr<const WmfRegion>* region =
      region_at(data, wmf_u16(record, kWmfRecordHeadSize));
  return region != nullptr ? region->get() : nullptr;
}

// Fills the region with `brush`. Rectangles that overlap are filled once.
void fill_region(const WmfRegion& region, const WmfBrush& brush, RendererData& data) {
  cairo_t* cr = data.target;
  // The guard restores the state set here. Clearing the path before and after keeps any path from
  // earlier drawing out of the fill and leaves none behind.
  CairoSaveGuard guard(cr);
  // Under winding, a point inside several rectangles of one direction is filled, where even-odd
  // would cancel the overlap.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_new_path(cr);
  if (add_region_path(cr, region, data)) wmf_fill_with(cr, data.wmf, brush);
  cairo_new_path(cr);
}

}  // namespace

std::size_t wmf_get_createregion(WmfBytes record, WmfRegion& region, bool& cut) {
  cut = false;
  region.rects.clear();
  // The short form has exactly four values after the head. They are read from the last one back so
  // that left, top, right and bottom come out in order; any other size is read as scans.
  if (record.size() == kWmfRecordHeadSize + 8) {
    add_rect(region, wmf_s16(record, 12), wmf_s16(record, 10), wmf_s16(record, 8),
             wmf_s16(record, 6));
    return record.size();
  }
  // This is the only return of 0: the record cannot hold the region head, the count, the largest
  // scan and the bounds.
  if (record.size() < kScansAt) return 0;
  std::size_t scans = wmf_u16(record, kScanCountAt);
  std::size_t at = kScansAt;
  for (std::size_t i = 0; i < scans; ++i) {
    std::size_t room = record.size() - at;
    if (room < kScanHeadSize) {
      cut = true;
      break;
    }
    std::size_t count = wmf_u16(record, at);
    std::int16_t top = wmf_s16(record, at + 2), bottom = wmf_s16(record, at + 4);
    room -= kScanHeadSize;
    // An odd count leaves its last coordinate unused. Pairs that run past the record are cut to
    // those that fit: with 4 bytes of room, a count of 4 yields one pair.
    std::size_t pairs = count / 2;
    if (pairs > room / 4) {
      pairs = room / 4;
      cut = true;
    }
    for (std::size_t p = 0; p < pairs; ++p) {
      std::size_t x = at + kScanHeadSize + 4 * p;
      add_rect(region, wmf_s16(record, x), top, wmf_s16(record, x + 2), bottom);
    }
    // The x coordinates and the count repeated after them.
    std::size_t scan_size = kScanHeadSize + 2 * count + 2;
    // For a count of 4 a scan takes 6 + 8 + 2 = 16 bytes. A scan already cut, or one whose
    // trailing count does not fit, ends the reading with the rectangles gathered so far.
    if (cut || scan_size > record.size() - at) {
      cut = true;
      break;
    }
    at += scan_size;
  }
  // A cut record still reports its full size, so callers tell a cut only through `cut`.
  return record.size();
}

void wmf_region_create(WmfBytes record, RendererData& data) {
  auto region = std::make_shared<WmfRegion>();
  bool cut = false;
  // A region too short to read still takes its slot, so later slots stay right.
  if (wmf_get_createregion(record, *region, cut) == 0 || cut) data.wmf.partial = true;
  WmfObject object;
  object.kind = WmfObjectKind::Region;
  object.region = std::move(region);
  if (!wmf_object_create(data.wmf.objects, object)) data.wmf.partial = true;
}

void wmf_region_fill(WmfBytes record, RendererData& data) {
  // FILLREGION holds the region slot, then the brush slot. A slot that is empty or of another kind
  // draws nothing and does not mark the playback partial.
  const WmfRegion* region = region_of(record, kWmfRecordHeadSize + 4, data);
  const WmfBrush* brush = brush_at(data, wmf_u16(record, kWmfRecordHeadSize + 2));
  if (region != nullptr && brush != nullptr) fill_region(*region, *brush, data);
}

void wmf_region_frame(WmfBytes record, RendererData& data) {
  const WmfRegion* region = region_of(record, kWmfRecordHeadSize + 8, data);
  const WmfBrush* brush = brush_at(data, wmf_u16(record, kWmfRecordHeadSize + 2));
  // An empty region returns before any shape is worked out.
  if (region == nullptr || brush == nullptr || region->rects.empty()) return;
  // The frame's logical height and width; its shape is worked out once per
  // region and size, so a record costs what its frame covers.
  std::int32_t height = std::abs(std::int32_t{wmf_s16(record, kWmfRecordHeadSize + 4)});
  // Both values are widened before abs, so -32768 gives 32768 instead of overflowing 16 bits.
  std::int32_t width = std::abs(std::int32_t{wmf_s16(record, kWmfRecordHeadSize + 6)});
  const std::vector<WmfRegionBox>* boxes = nullptr;
  if (!wmf_region_frame_boxes(*region, width, height, boxes)) {
    data.wmf.partial = true;
    return;
  }
  const WmfPlayer& p = data.wmf;
  cairo_t* cr = data.target;
  CairoSaveGuard guard(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_new_path(cr);
  for (const WmfRegionBox& b : *boxes) {
    // Each corner is mapped and the size is taken as the difference, so a negative scale gives a
    // negative size over the same area.
    double x1 = b.left * p.scale_x + p.offset_x, y1 = b.top * p.scale_y + p.offset_y;
    cairo_rectangle(cr, x1, y1, b.right * p.scale_x + p.offset_x - x1,
                    b.bottom * p.scale_y + p.offset_y - y1);
  }
  wmf_fill_with(cr, p, *brush);
  cairo_new_path(cr);
}

void wmf_region_invert(WmfBytes record, RendererData& data) {
  const WmfRegion* region = region_of(record, kWmfRecordHeadSize + 2, data);
  if (region == nullptr) return;
  cairo_t* cr = data.target;
  CairoSaveGuard guard(cr);
  // DIFFERENCE with a white source gives one minus each channel, which inverts it; the guard
  // restores the operator afterwards.
  cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_new_path(cr);
  if (add_region_path(cr, *region, data)) cairo_fill(cr);
  cairo_new_path(cr);
}

void wmf_region_paint(WmfBytes record, RendererData& data) {
  const WmfRegion* region = region_of(record, kWmfRecordHeadSize + 2, data);
  // PAINTREGION names no brush, so the device context's current brush is used.
  if (region != nullptr) fill_region(*region, data.wmf.dc.brush, data);
}

void wmf_region_selectclip(WmfBytes record, RendererData& data) {
  if (record.size() < kWmfRecordHeadSize + 2) {
    data.wmf.partial = true;
    return;
  }
  const std::shared_ptr<const WmfRegion>* region =
      region_at(data, wmf_u16(record, kWmfRecordHeadSize));
  wmf_clip_select_region(data, region != nullptr ? *region : nullptr);
}

void wmf_region_offsetcliprgn(WmfBytes record, RendererData& data) {
  std::int16_t x = 0, y = 0;
  if (wmf_get_point(record, y, x) == 0) {
    data.wmf.partial = true;
    return;
  }
  // Logical units: moved as far as the mapping scales them.
  wmf_clip_offset(data, x * data.wmf.scale_x, y * data.wmf.scale_y);
}
