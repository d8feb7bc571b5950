/*
 * Keeps the device context's clip as stored state (an optional region, one intersected rectangle
 * and a list of excluded rectangles) and mirrors each change onto the cairo target. Intersecting
 * and excluding narrow cairo's current clip directly. Selecting a region or offsetting the clip
 * rebuilds everything through apply: first the player's base clip, then the region, then the
 * rectangle, then each exclude. The stored state is what lets apply replay a clip after it moves.
 */
#include "wmf/wmf_clip.h"

#include <algorithm>

#include "wmf/wmf_map.h"
#include "wmf/wmf_region_shape.h"

// Adds one rectangle per box, mapping each edge as coordinate * scale + offset; for example, left
// 10 with sx 2 and ox 5 gives x 25. Returns false before adding anything when the region's boxes
// cannot be had.
bool wmf_region_add_path(cairo_t* target, const WmfRegion& region, double sx, double sy, double ox,
                         double oy) {
  const std::vector<WmfRegionBox>* boxes = nullptr;
  if (!wmf_region_boxes(region, boxes)) return false;
  for (const WmfRegionBox& b : *boxes) {
    double x1 = b.left * sx + ox, y1 = b.top * sy + oy;
    cairo_rectangle(target, x1, y1, b.right * sx + ox - x1, b.bottom * sy + oy - y1);
  }
  return true;
}

namespace {

void clip_to_rect(cairo_t* cr, const WmfMappedRect& r) {
  cairo_new_path(cr);
  cairo_rectangle(cr, r.x1, r.y1, r.w(), r.h());
  cairo_clip(cr);
}

void clip_out_rect(cairo_t* cr, const WmfMappedRect& r) {
  // The clip keeps everything but the rectangle: a frame around the whole
  // drawing with the rectangle as its hole.
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  cairo_fill_rule_t rule = cairo_get_fill_rule(cr);
  cairo_new_path(cr);
  // The frame is one unit wider on each side than the current clip extents, so its edge stays
  // outside what is visible; under the even-odd rule the inner rectangle becomes the hole.
  cairo_rectangle(cr, x1 - 1, y1 - 1, x2 - x1 + 2, y2 - y1 + 2);
  cairo_rectangle(cr, r.x1, r.y1, r.w(), r.h());
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(cr);
  // cairo_clip reads the fill rule when it is called, so the caller's rule can be restored right
  // after.
  cairo_set_fill_rule(cr, rule);
}

// Gives cairo the clip again from the start.
void apply(RendererData& data) {
  cairo_t* cr = data.target;
  const WmfPlayer& player = data.wmf;
  const WmfClip& clip = player.dc.clip;
  cairo_new_path(cr);
  cairo_reset_clip(cr);
  cairo_matrix_t matrix;
  // The base clip is stored in device coordinates, so the user matrix is set aside for it and
  // restored before the mapped region and rectangles are added.
  cairo_get_matrix(cr, &matrix);
  cairo_identity_matrix(cr);
  cairo_rectangle(cr, player.base_clip_x1, player.base_clip_y1,
                  player.base_clip_x2 - player.base_clip_x1,
                  player.base_clip_y2 - player.base_clip_y1);
  cairo_clip(cr);
  cairo_set_matrix(cr, &matrix);
  if (clip.region && !clip.region->rects.empty()) {
    cairo_fill_rule_t rule = cairo_get_fill_rule(cr);
    // Winding, so that overlapping boxes of a region add up instead of cancelling each other.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    if (wmf_region_add_path(cr, *clip.region, clip.region_scale_x, clip.region_scale_y,
                            clip.region_offset_x, clip.region_offset_y)) {
      cairo_clip(cr);
    } else {
      data.wmf.partial = true;
      cairo_new_path(cr);
    }
    cairo_set_fill_rule(cr, rule);
  }
  if (clip.has_rect) clip_to_rect(cr, clip.rect);
  for (const WmfMappedRect& r : clip.excludes) clip_out_rect(cr, r);
}

}  // namespace

void wmf_clip_intersect(RendererData& data, const WmfMappedRect& rect) {
  WmfClip& clip = data.wmf.dc.clip;
  double x1 = std::min(rect.x1, rect.x2), x2 = std::max(rect.x1, rect.x2);
  double y1 = std::min(rect.y1, rect.y2), y2 = std::max(rect.y1, rect.y2);
  // When the rectangles do not overlap, x2 and y2 are pulled up to x1 and y1, which gives an empty
  // rectangle rather than a negative one: a stored 0..10 and a new 20..30 give 20..20. cairo gets
  // the new rectangle as given, because its clip already holds the old one.
  if (clip.has_rect) {
    // Clip rectangles meet in one rectangle (empty when they do not overlap).
    x1 = std::max(x1, clip.rect.x1);
    y1 = std::max(y1, clip.rect.y1);
    x2 = std::max(x1, std::min(x2, clip.rect.x2));
    y2 = std::max(y1, std::min(y2, clip.rect.y2));
  }
  clip.has_rect = true;
  clip.rect = {x1, y1, x2, y2};
  clip_to_rect(data.target, rect);
}

void wmf_clip_exclude(RendererData& data, const WmfMappedRect& rect) {
  WmfClip& clip = data.wmf.dc.clip;
  // Beyond so many the clip still takes them, but a move loses them.
  if (clip.excludes.size() < kWmfMaxClipExcludes) {
    clip.excludes.push_back(rect);
  } else {
    data.wmf.partial = true;
  }
  clip_out_rect(data.target, rect);
}

void wmf_clip_select_region(RendererData& data, std::shared_ptr<const WmfRegion> region) {
  // A selected region replaces the whole clip.
  WmfClip& clip = data.wmf.dc.clip;
  clip = WmfClip{};
  clip.region = std::move(region);
  // Captures the mapping in force now, because the region's boxes are in logical units; later
  // mapping changes do not move this clip.
  clip.region_scale_x = data.wmf.scale_x;
  clip.region_scale_y = data.wmf.scale_y;
  clip.region_offset_x = data.wmf.offset_x;
  clip.region_offset_y = data.wmf.offset_y;
  apply(data);
}

// Shifts the region's offset, the rectangle and every exclude by the same mapped distance, then
// rebuilds the clip from the stored state.
void wmf_clip_offset(RendererData& data, double dx, double dy) {
  WmfClip& clip = data.wmf.dc.clip;
  clip.region_offset_x += dx;
  clip.region_offset_y += dy;
  auto move = [dx, dy](WmfMappedRect& r) {
    r.x1 += dx;
    r.x2 += dx;
    r.y1 += dy;
    r.y2 += dy;
  };
  if (clip.has_rect) move(clip.rect);
  for (WmfMappedRect& r : clip.excludes) move(r);
  apply(data);
}
