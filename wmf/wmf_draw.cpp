/*
 * Plays back drawing records onto the cairo target held in RendererData. Each handler reads its
 * record through read_or_mark, so a record too short for its reader marks the playback partial and
 * draws nothing. A handler then does one of three things: it changes state in data.wmf (current
 * position, background colour and mode, the object table), it changes settings of the cairo target
 * itself (fill rule, line cap, join, miter limit), or it builds a path in drawing space with the
 * wmf_map_* functions and paints it with the selected brush and pen. Clip records pass mapped
 * rectangles to the wmf_clip_* functions.
 */
#include "wmf/wmf_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/cairo_handles.h"
#include "wmf/wmf_clip.h"
#include "wmf/wmf_map.h"
#include "wmf/wmf_object_table.h"
#include "wmf/wmf_paint.h"
#include "wmf/wmf_records.h"

namespace {

WmfColor color_of(const WmfRgb& rgb) { return {rgb.red, rgb.green, rgb.blue}; }

void mark_partial(RendererData& data) { data.wmf.partial = true; }

// Reads a record with `read`; a record too short for its reader marks the
// playback partial and is skipped.
template <typename Read>
bool read_or_mark(RendererData& data, Read&& read) {
  // The readers return nonzero on success and zero when the record is too short, so only zero
  // marks the playback partial.
  if (read() != 0) return true;
  mark_partial(data);
  return false;
}

// Maps each point from logical units and joins the points into one open subpath that starts with a
// move; closing it is left to the caller, and a count of zero adds nothing.
void add_points(cairo_t* target, const WmfPoints& points, std::size_t first, std::size_t count,
                const WmfPlayer& player) {
  for (std::size_t i = 0; i < count; ++i) {
    WmfPointXY p = points.at(first + i);
    double x = wmf_map_x(p.x, player);
    double y = wmf_map_y(p.y, player);
    if (i == 0) {
      cairo_move_to(target, x, y);
    } else {
      cairo_line_to(target, x, y);
    }
  }
}

// Whether a shape of these points, outlined with the pen, lies wholly
// outside what the playback draws into (the target's clip when it began: a
// band of a picture drawn in bands, the part of the view in sight). Drawing
// it would change no pixel; skipping it spares each band the cost of every
// shape of the document. Only where the target's own matrix moves without
// scaling, so that the pen's width is known in device pixels.
bool out_of_sight(cairo_t* target, const WmfPoints& points, std::size_t first, std::size_t count,
                  const WmfPlayer& player) {
  // Returning false means the shape is drawn, so an empty point list, or a device matrix that
  // scales, shears or rotates, always falls back to drawing.
  const cairo_matrix_t& m = player.device_matrix;
  if (count == 0 || m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0) return false;
  // First the bounding box of the mapped points in user space, then its four corners through the
  // target's current matrix, boxed again in device pixels.
  double lx1 = INFINITY, ly1 = INFINITY, lx2 = -INFINITY, ly2 = -INFINITY;
  for (std::size_t i = 0; i < count; ++i) {
    WmfPointXY p = points.at(first + i);
    double x = wmf_map_x(p.x, player), y = wmf_map_y(p.y, player);
    lx1 = std::min(lx1, x);
    lx2 = std::max(lx2, x);
    ly1 = std::min(ly1, y);
    ly2 = std::max(ly2, y);
  }
  double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
  for (auto [cx, cy] : {std::pair{lx1, ly1}, {lx2, ly1}, {lx1, ly2}, {lx2, ly2}}) {
    cairo_user_to_device(target, &cx, &cy);
    x1 = std::min(x1, cx);
    x2 = std::max(x2, cx);
    y1 = std::min(y1, cy);
    y2 = std::max(y2, cy);
  }
  // As far as a stroke can reach: half its width, a miter's length, a pixel.
  double width = player.dc.pen.width * std::fabs(player.scale_x * player.device_scale_x);
  // The negated test also turns a NaN width into 1. With width 2 and miter limit 10 the margin is
  // 2 * 10 + 2 = 22 pixels on each side.
  if (!(width >= 1)) width = 1;
  const double grow = width * std::max(10.0, cairo_get_miter_limit(target)) + 2;
  // True only when the grown box misses the base clip entirely on at least one side; touching it
  // counts as in sight.
  return !(x2 + grow >= player.base_clip_x1 && x1 - grow <= player.base_clip_x2 &&
           y2 + grow >= player.base_clip_y1 && y1 - grow <= player.base_clip_y2);
}

// Fill, then outline on top, then forget the path: every shape stands alone.
void paint_shape(cairo_t* target, const WmfPlayer& player) {
  // The fill comes before the stroke so that the outline covers the edge of the fill.
  wmf_fill_with_brush(target, player);
  wmf_stroke_with_pen(target, player);
  cairo_new_path(target);
}

}  // namespace

void wmf_draw_createpenindirect(WmfBytes record, RendererData& data) {
  WmfPenRecord rec;
  if (!read_or_mark(data, [&] { return wmf_get_createpenindirect(record, rec); })) return;
  WmfObject object;
  object.kind = WmfObjectKind::Pen;
  WmfPen& pen = object.pen;
  // 5 is the null pen. Inside-frame (6), user styles without their entries
  // (7) and any unknown style draw solid; alternate (8) is dotted.
  std::int32_t kind = rec.style & 0x0F;
  pen.visible = kind == 5 ? 0 : 1;
  pen.dash = kind == 5 ? kWmfDashNone : kind <= 4 ? kind : kind == 8 ? 2 : 0;
  std::int32_t cap = rec.style & 0x0F00;
  // Cap bits outside the three known values become -1, and join bits outside the two known values
  // become 0x2000. Only the x width of the record sets the pen width.
  pen.cap = (cap == 0 || cap == 0x100 || cap == 0x200) ? cap : -1;
  std::int32_t join = rec.style & 0xF000;
  pen.join = (join == 0 || join == 0x1000) ? join : 0x2000;
  pen.width = rec.width_x;
  pen.color = color_of(rec.color);
  // When the object table refuses the object, the playback is marked partial, but the record still
  // counts as read.
  if (!wmf_object_create(data.wmf.objects, object)) mark_partial(data);
}

void wmf_draw_createbrushindirect(WmfBytes record, RendererData& data) {
  WmfBrushRecord rec;
  if (!read_or_mark(data, [&] { return wmf_get_createbrushindirect(record, rec); })) return;
  WmfObject object;
  object.kind = WmfObjectKind::Brush;
  WmfBrush& brush = object.brush;
  brush.color = color_of(rec.color);
  // Style 0 is solid, 1 is null and invisible, 2 is hatched with the record's hatch. Any other
  // style falls back to a solid brush in the record's colour.
  switch (rec.style) {
    case 0: brush.style = kWmfBrushSolid; break;
    case 1:
      brush.style = kWmfBrushNull;
      brush.visible = 0;
      break;
    case 2:
      brush.style = kWmfBrushHatched;
      brush.hatch = rec.hatch;
      break;
    default: brush.style = kWmfBrushSolid; break;  // patterns without their image
  }
  if (!wmf_object_create(data.wmf.objects, object)) mark_partial(data);
}

void wmf_draw_setbkcolor(WmfBytes record, RendererData& data) {
  WmfRgb rgb;
  if (!read_or_mark(data, [&] { return wmf_get_setbkcolor(record, rgb); })) return;
  data.wmf.dc.bk_color = color_of(rgb);
}

void wmf_draw_setbkmode(WmfBytes record, RendererData& data) {
  std::uint16_t mode = 0;
  if (!read_or_mark(data, [&] { return wmf_get_mode(record, mode); })) return;
  // A mode that is neither transparent nor opaque is ignored, and the previous mode stays.
  if (mode == kWmfBkTransparent || mode == kWmfBkOpaque) data.wmf.dc.bk_mode = mode;
}

void wmf_draw_setpolyfillmode(WmfBytes record, RendererData& data) {
  std::uint16_t mode = 0;
  if (!read_or_mark(data, [&] { return wmf_get_mode(record, mode); })) return;
  // Mode 1 selects even-odd and mode 2 winding; any other value keeps the rule already set. The
  // rule is set on the cairo target, so it holds for every later fill.
  if (mode == 1) cairo_set_fill_rule(data.target, CAIRO_FILL_RULE_EVEN_ODD);
  if (mode == 2) cairo_set_fill_rule(data.target, CAIRO_FILL_RULE_WINDING);
}

void wmf_draw_moveto(WmfBytes record, RendererData& data) {
  std::int16_t x = 0, y = 0;
  if (!read_or_mark(data, [&] { return wmf_get_point(record, y, x); })) return;
  // Only the current position changes and nothing is drawn; the position stays in logical units
  // and is mapped when a line uses it.
  data.wmf.dc.pos_x = x;
  data.wmf.dc.pos_y = y;
}

// Strokes from the stored current position to the record's point, mapping both ends with the
// current mapping, then makes that point the new position.
void wmf_draw_lineto(WmfBytes record, RendererData& data) {
  std::int16_t x = 0, y = 0;
  if (!read_or_mark(data, [&] { return wmf_get_point(record, y, x); })) return;
  WmfPlayer& player = data.wmf;
  cairo_t* cr = data.target;
  cairo_new_path(cr);
  cairo_move_to(cr, wmf_map_x(player.dc.pos_x, player), wmf_map_y(player.dc.pos_y, player));
  cairo_line_to(cr, wmf_map_x(x, player), wmf_map_y(y, player));
  wmf_stroke_with_pen(cr, player);
  cairo_new_path(cr);
  player.dc.pos_x = x;
  player.dc.pos_y = y;
}

void wmf_draw_polyline(WmfBytes record, RendererData& data) {
  WmfPoints points;
  bool cut = false;
  if (!read_or_mark(data, [&] { return wmf_get_polyline(record, points, cut); })) return;
  if (cut) mark_partial(data);
  // The visibility test runs before any path is built, so a shape far outside the clip costs only
  // one pass over its points.
  if (out_of_sight(data.target, points, 0, points.count, data.wmf)) return;
  cairo_new_path(data.target);
  add_points(data.target, points, 0, points.count, data.wmf);
  wmf_stroke_with_pen(data.target, data.wmf);
  cairo_new_path(data.target);
}

void wmf_draw_polygon(WmfBytes record, RendererData& data) {
  WmfPoints points;
  bool cut = false;
  if (!read_or_mark(data, [&] { return wmf_get_polygon(record, points, cut); })) return;
  if (cut) mark_partial(data);
  if (out_of_sight(data.target, points, 0, points.count, data.wmf)) return;
  cairo_new_path(data.target);
  add_points(data.target, points, 0, points.count, data.wmf);
  // Only a non-empty polygon is closed; an empty one reaches paint_shape with an empty path.
  if (points.count > 0) cairo_close_path(data.target);
  paint_shape(data.target, data.wmf);
}

void wmf_draw_polypolygon(WmfBytes record, RendererData& data) {
  WmfPolyPolygon poly;
  bool cut = false;
  if (!read_or_mark(data, [&] { return wmf_get_polypolygon(record, poly, cut); })) return;
  if (cut) mark_partial(data);
  // One bounding test covers every polygon of the record together.
  if (out_of_sight(data.target, poly.points, 0, poly.points.count, data.wmf)) return;
  cairo_new_path(data.target);
  std::size_t first = 0;
  // Each polygon takes its declared count, cut to the points left. Counts 3 and 5 over 6 points
  // give a triangle and a 3-point ring. Zero counts are skipped, and points beyond the counts are
  // never drawn. All subpaths share one path, so the fill rule decides where overlapping polygons
  // leave holes.
  for (std::size_t i = 0; i < poly.polygon_count && first < poly.points.count; ++i) {
    std::size_t count = poly.count_of(i);
    if (count > poly.points.count - first) count = poly.points.count - first;
    if (count == 0) continue;
    add_points(data.target, poly.points, first, count, data.wmf);
    cairo_close_path(data.target);
    first += count;
  }
  paint_shape(data.target, data.wmf);
}

void wmf_draw_rectangle(WmfBytes record, RendererData& data) {
  WmfRect rect;
  if (!read_or_mark(data, [&] { return wmf_get_rect(record, rect); })) return;
  WmfMappedRect r = wmf_map_rect(rect, data.wmf);
  cairo_new_path(data.target);
  // A reversed axis gives a negative width or height, which cairo_rectangle accepts.
  cairo_rectangle(data.target, r.x1, r.y1, r.w(), r.h());
  paint_shape(data.target, data.wmf);
}

void wmf_draw_ellipse(WmfBytes record, RendererData& data) {
  WmfRect rect;
  if (!read_or_mark(data, [&] { return wmf_get_rect(record, rect); })) return;
  WmfMappedRect r = wmf_map_rect(rect, data.wmf);
  cairo_t* cr = data.target;
  double x = r.x1, y = r.y1, w = r.w(), h = r.h();
  // Control points a quarter of the side from each midpoint, on the box's edges.
  double w34 = (w / 4) * 3, h34 = (h / 4) * 3;
  cairo_new_path(cr);
  // Four Bézier curves, one per quadrant, starting at the left midpoint. For a 100 by 60 box at
  // the origin, the first curve runs from (0,30) through controls (0,15) and (25,0) to (50,0).
  cairo_move_to(cr, x, y + h / 2);
  cairo_curve_to(cr, x, y + h / 4, x + w / 4, y, x + w / 2, y);
  cairo_curve_to(cr, x + w34, y, x + w, y + h / 4, x + w, y + h / 2);
  cairo_curve_to(cr, x + w, y + h34, x + w34, y + h, x + w / 2, y + h);
  cairo_curve_to(cr, x + w / 4, y + h, x, y + h34, x, y + h / 2);
  cairo_close_path(cr);
  paint_shape(cr, data.wmf);
}

void wmf_draw_roundrect(WmfBytes record, RendererData& data) {
  WmfRect rect;
  std::int16_t corner_height = 0, corner_width = 0;
  if (!read_or_mark(data,
                    [&] { return wmf_get_roundrect(record, corner_height, corner_width, rect); })) {
    return;
  }
  WmfMappedRect m = wmf_map_rect(rect, data.wmf);
  cairo_t* cr = data.target;
  // The corner width is logical: integer halving (7 gives 3), then the mapping.
  double r = std::fabs((corner_width / 2) * data.wmf.scale_x);
  // The record's corner height is read but unused: the width alone sets a circular radius, capped
  // at half of either side. A corner width of 200 on a 100 by 40 box at scale 1 gives r = min(100,
  // 50, 20) = 20.
  r = std::min({r, std::fabs(m.w()) / 2, std::fabs(m.h()) / 2});
  // Work on the normalised rectangle, so that a reversed axis keeps the arcs outside-in.
  double x1 = std::min(m.x1, m.x2), x2 = std::max(m.x1, m.x2);
  double y1 = std::min(m.y1, m.y2), y2 = std::max(m.y1, m.y2);
  constexpr double kPi = 3.1415922, kPi32 = 4.7123883, kPi2 = 6.2831844, kPi12 = 1.5707961;
  cairo_new_path(cr);
  // The path runs clockwise on the y-down drawing space: top-left arc, top edge, top-right arc,
  // right edge, bottom-right arc, bottom edge, bottom-left arc, and the close gives the left edge.
  cairo_move_to(cr, x1, y1 + r);
  cairo_arc(cr, x1 + r, y1 + r, r, kPi, kPi32);
  cairo_line_to(cr, x2 - r, y1);
  cairo_arc(cr, x2 - r, y1 + r, r, kPi32, kPi2);
  cairo_line_to(cr, x2, y2 - r);
  cairo_arc(cr, x2 - r, y2 - r, r, 0, kPi12);
  cairo_line_to(cr, x1 + r, y2);
  cairo_arc(cr, x1 + r, y2 - r, r, kPi12, kPi);
  cairo_close_path(cr);
  paint_shape(cr, data.wmf);
}

// Shared by the arc record types. U_WMR_ARC strokes the open curve. U_WMR_PIE starts at the
// centre, so the close adds both radii. Any other type closes the curve with a straight line
// before filling and stroking.
void wmf_draw_arc(WmfBytes record, RendererData& data) {
  WmfRect rect;
  WmfPointXY start, end;
  if (!read_or_mark(data, [&] { return wmf_get_arc(record, rect, start, end); })) return;
  const WmfPlayer& player = data.wmf;
  WmfMappedRect m = wmf_map_rect(rect, player);
  double cx = (m.x1 + m.x2) / 2, cy = (m.y1 + m.y2) / 2;
  double rx = std::fabs(m.w()) / 2, ry = std::fabs(m.h()) / 2;
  if (rx == 0 || ry == 0) return;
  // Angles on the unit circle that the ellipse is stretched from.
  double a1 =
      std::atan2((wmf_map_y(start.y, player) - cy) / ry, (wmf_map_x(start.x, player) - cx) / rx);
  double a2 =
      std::atan2((wmf_map_y(end.y, player) - cy) / ry, (wmf_map_x(end.x, player) - cx) / rx);
  if (a2 == a1) a2 = a1 - 2 * M_PI;  // the same point: the whole ellipse
  // Counter-clockwise in logical space: on the y-down drawing space that is
  // decreasing angles, unless the window reverses exactly one axis.
  bool reversed = (player.scale_x < 0) != (player.scale_y < 0);
  cairo_t* cr = data.target;
  std::uint8_t type = wmf_record_type(record);
  cairo_new_path(cr);
  if (type == U_WMR_PIE) cairo_move_to(cr, cx, cy);
  // The curve is drawn as a unit circle under a translate and scale. The matrix is restored before
  // stroking, so the pen width is not stretched by rx and ry.
  cairo_matrix_t saved;
  cairo_get_matrix(cr, &saved);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  // A single reversed axis flips the turning direction, so cairo_arc's increasing angles stand for
  // counter-clockwise here.
  if (reversed) {
    cairo_arc(cr, 0, 0, 1, a1, a2);
  } else {
    cairo_arc_negative(cr, 0, 0, 1, a1, a2);
  }
  cairo_set_matrix(cr, &saved);
  if (type == U_WMR_ARC) {
    wmf_stroke_with_pen(cr, player);
    cairo_new_path(cr);
    return;
  }
  cairo_close_path(cr);
  paint_shape(cr, player);
}

void wmf_draw_patblt(WmfBytes record, RendererData& data) {
  std::uint32_t raster_op = 0;
  std::int16_t height = 0, width = 0, y = 0, x = 0;
  if (!read_or_mark(data, [&] { return wmf_get_patblt(record, raster_op, height, width, y, x); })) {
    return;
  }
  const WmfPlayer& player = data.wmf;
  double x1 = wmf_map_x(x, player), y1 = wmf_map_y(y, player);
  // The far corner is summed in 32 bits, so x + width beyond the 16-bit range does not wrap before
  // it is mapped.
  double x2 = wmf_map_x(std::int32_t{x} + width, player);
  double y2 = wmf_map_y(std::int32_t{y} + height, player);
  cairo_t* cr = data.target;
  cairo_new_path(cr);
  cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
  // A block of the brush, no outline; BLACKNESS and WHITENESS need no brush.
  switch (raster_op) {
    case 0x00000042: wmf_fill_with_color(cr, WmfColor{}); break;
    case 0x00FF0062: wmf_fill_with_color(cr, kWmfWhite); break;
    case 0x00550009: break;  // DSTINVERT: not drawn
    default: wmf_fill_with_brush(cr, player); break;
  }
  cairo_new_path(cr);
}

void wmf_draw_setpixel(WmfBytes record, RendererData& data) {
  WmfRgb rgb;
  std::int16_t y = 0, x = 0;
  if (!read_or_mark(data, [&] { return wmf_get_setpixel(record, rgb, y, x); })) return;
  cairo_t* cr = data.target;
  // The point is taken to device space and the one device pixel that contains it is filled under
  // the identity matrix, so the dot stays one pixel at any scale. The matrix is reset only while
  // the CairoSaveGuard is alive.
  double dx = wmf_map_x(x, data.wmf), dy = wmf_map_y(y, data.wmf);
  cairo_user_to_device(cr, &dx, &dy);
  CairoSaveGuard guard(cr);
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, std::floor(dx), std::floor(dy), 1, 1);
  wmf_fill_with_color(cr, color_of(rgb));
  cairo_new_path(cr);
}

void wmf_draw_intersectcliprect(WmfBytes record, RendererData& data) {
  WmfRect rect;
  if (!read_or_mark(data, [&] { return wmf_get_rect(record, rect); })) return;
  // The logical rectangle is mapped with the mapping in force now; a later change of mapping does
  // not move it.
  wmf_clip_intersect(data, wmf_map_rect(rect, data.wmf));
}

void wmf_draw_excludecliprect(WmfBytes record, RendererData& data) {
  WmfRect rect;
  if (!read_or_mark(data, [&] { return wmf_get_rect(record, rect); })) return;
  wmf_clip_exclude(data, wmf_map_rect(rect, data.wmf));
}

void wmf_draw_escape(WmfBytes record, RendererData& data) {
  WmfEscape escape;
  bool cut = false;
  if (!read_or_mark(data, [&] { return wmf_get_escape(record, escape, cut); })) return;
  if (cut) mark_partial(data);
  // Every handled escape reads its value from the first four bytes, so shorter data does nothing.
  // Unknown functions are ignored, and the settings go straight onto the cairo target.
  if (escape.data.size() < 4) return;
  std::uint32_t value = wmf_u32(escape.data, 0);
  cairo_t* cr = data.target;
  switch (escape.function) {
    case 21:  // SETLINECAP
      // The bits are masked the same way as a pen style's cap and join in
      // wmf_draw_createpenindirect; unknown values leave the target unchanged.
      switch (value & 0x0F00) {
        case 0: cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND); break;
        case 0x100: cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE); break;
        case 0x200: cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT); break;
        default: break;
      }
      break;
    case 22:  // SETLINEJOIN
      switch (value & 0xF000) {
        case 0: cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND); break;
        case 0x1000: cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL); break;
        case 0x2000: cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER); break;
        default: break;
      }
      break;
    case 23:  // SETMITERLIMIT
      cairo_set_miter_limit(cr, static_cast<float>(value));
      break;
    default: break;
  }
}
