/*
 * Plays a metafile's records in order onto the caller's cairo context. wmf_play resets the
 * playback state in RendererData, reads the headers and fits the placeable box onto the target. It
 * then passes each record to wmf_dispatch_record until that returns 0 or -1 or the playback is
 * cancelled. The dispatcher measures each record first and gives each handler only that record's
 * bytes. After the loop, the caches are checked for refused bitmaps and the per-playback caches
 * are dropped before a status is chosen.
 */
#include "wmf/wmf_play.h"

#include "app/cairo_handles.h"
#include "wmf/wmf_bitmap.h"
#include "wmf/wmf_draw.h"
#include "wmf/wmf_image.h"
#include "wmf/wmf_map.h"
#include "wmf/wmf_objects.h"
#include "wmf/wmf_records.h"
#include "wmf/wmf_region.h"
#include "wmf/wmf_state.h"
#include "wmf/wmf_text.h"

// A zero size covers three cases: a head that does not fit, a record shorter than 6 bytes, or one
// reaching past the buffer. Returning -1 for it stops the loop in wmf_play, which then reports
// Partial.
std::int64_t wmf_dispatch_record(WmfBytes buffer, std::size_t offset, RendererData& data) {
  std::size_t size = wmf_record_size(buffer, offset);
  if (size == 0) return -1;
  WmfBytes record = buffer.subspan(offset, size);
  switch (wmf_record_type(record)) {
    // Returning 0 ends the loop without marking the playback partial.
    case U_WMR_EOF: return 0;
    case U_WMR_SETBKCOLOR: wmf_draw_setbkcolor(record, data); break;
    case U_WMR_SETBKMODE: wmf_draw_setbkmode(record, data); break;
    case U_WMR_SETMAPMODE: wmf_state_setmapmode(record, data); break;
    case U_WMR_SETPOLYFILLMODE: wmf_draw_setpolyfillmode(record, data); break;
    case U_WMR_SETTEXTCOLOR: wmf_text_settextcolor(record, data); break;
    case U_WMR_SETWINDOWORG: wmf_state_setwindoworg(record, data); break;
    case U_WMR_SETWINDOWEXT: wmf_state_setwindowext(record, data); break;
    case U_WMR_OFFSETWINDOWORG: wmf_state_offsetwindoworg(record, data); break;
    case U_WMR_SCALEWINDOWEXT: wmf_state_scalewindowext(record, data); break;
    case U_WMR_SETVIEWPORTORG: wmf_state_setviewportorg(record, data); break;
    case U_WMR_SETVIEWPORTEXT: wmf_state_setviewportext(record, data); break;
    case U_WMR_OFFSETVIEWPORTORG: wmf_state_offsetviewportorg(record, data); break;
    case U_WMR_SCALEVIEWPORTEXT: wmf_state_scaleviewportext(record, data); break;
    case U_WMR_OFFSETCLIPRGN: wmf_region_offsetcliprgn(record, data); break;
    case U_WMR_LINETO: wmf_draw_lineto(record, data); break;
    case U_WMR_MOVETO: wmf_draw_moveto(record, data); break;
    case U_WMR_EXCLUDECLIPRECT: wmf_draw_excludecliprect(record, data); break;
    case U_WMR_INTERSECTCLIPRECT: wmf_draw_intersectcliprect(record, data); break;
    // These three share one handler, which receives the whole record, type included.
    case U_WMR_ARC:
    case U_WMR_PIE:
    case U_WMR_CHORD: wmf_draw_arc(record, data); break;
    case U_WMR_ELLIPSE: wmf_draw_ellipse(record, data); break;
    case U_WMR_RECTANGLE: wmf_draw_rectangle(record, data); break;
    case U_WMR_ROUNDRECT: wmf_draw_roundrect(record, data); break;
    case U_WMR_PATBLT: wmf_draw_patblt(record, data); break;
    case U_WMR_SAVEDC: wmf_state_savedc(record, data); break;
    case U_WMR_SETPIXEL: wmf_draw_setpixel(record, data); break;
    case U_WMR_TEXTOUT: wmf_text_textout(record, data); break;
    case U_WMR_EXTTEXTOUT: wmf_text_exttextout(record, data); break;
    case U_WMR_BITBLT: wmf_bitmap_bitblt(record, data); break;
    case U_WMR_STRETCHBLT: wmf_bitmap_stretchblt(record, data); break;
    case U_WMR_DIBBITBLT:
    case U_WMR_DIBSTRETCHBLT:
    case U_WMR_STRETCHDIB:
    case U_WMR_SETDIBTODEV: wmf_bitmap_dib(record, data); break;
    case U_WMR_DIBCREATEPATTERNBRUSH: wmf_bitmap_dibcreatepatternbrush(record, data); break;
    case U_WMR_POLYGON: wmf_draw_polygon(record, data); break;
    case U_WMR_POLYLINE: wmf_draw_polyline(record, data); break;
    case U_WMR_ESCAPE: wmf_draw_escape(record, data); break;
    case U_WMR_RESTOREDC: wmf_state_restoredc(record, data); break;
    case U_WMR_SELECTOBJECT: wmf_objects_selectobject(record, data); break;
    case U_WMR_SETTEXTALIGN: wmf_text_settextalign(record, data); break;
    case U_WMR_POLYPOLYGON: wmf_draw_polypolygon(record, data); break;
    case U_WMR_DELETEOBJECT: wmf_objects_deleteobject(record, data); break;
    case U_WMR_CREATEPALETTE: wmf_objects_createpalette(record, data); break;
    case U_WMR_SELECTPALETTE: wmf_objects_selectpalette(record, data); break;
    case U_WMR_CREATEBITMAPINDIRECT:
    case U_WMR_CREATEBITMAP: wmf_objects_create_other(record, data); break;
    case U_WMR_CREATEPATTERNBRUSH: wmf_bitmap_createpatternbrush(record, data); break;
    case U_WMR_CREATEREGION: wmf_region_create(record, data); break;
    case U_WMR_FILLREGION: wmf_region_fill(record, data); break;
    case U_WMR_FRAMEREGION: wmf_region_frame(record, data); break;
    case U_WMR_INVERTREGION: wmf_region_invert(record, data); break;
    case U_WMR_PAINTREGION: wmf_region_paint(record, data); break;
    case U_WMR_SELECTCLIPREGION: wmf_region_selectclip(record, data); break;
    case U_WMR_CREATEPENINDIRECT: wmf_draw_createpenindirect(record, data); break;
    case U_WMR_CREATEFONTINDIRECT: wmf_text_createfontindirect(record, data); break;
    case U_WMR_CREATEBRUSHINDIRECT: wmf_draw_createbrushindirect(record, data); break;
    // Records of any other type are skipped by their size, so playback goes on past them.
    default: break;
  }
  // The size is at least 6 here, so the loop always advances.
  return static_cast<std::int64_t>(size);
}

RenderStatus wmf_play(WmfBytes buffer, RendererData& data) {
  // Only the pixel budget and the document image cache outlive the reset. Everything else,
  // including the partial flag and the per-playback caches, starts fresh.
  std::int64_t budget = data.wmf.pixel_budget;
  std::shared_ptr<WmfImageCache> document_images = std::move(data.wmf.document_images);
  data.wmf = WmfPlayer{};
  data.wmf.pixel_budget = budget;
  data.wmf.document_images = std::move(document_images);
  WmfPlaceableHeader placeable;
  WmfHeader header;
  std::size_t offset = wmf_read_headers(buffer, placeable, header);
  // Without the key the placeable header reads as all zero, so there is no box to fit onto the
  // target.
  if (offset == 0 || placeable.key != kWmfPlaceableKey) return RenderStatus::Malformed;
  WmfPlayer& player = data.wmf;
  player.bbox_left = placeable.left;
  player.bbox_top = placeable.top;
  // Widened before subtracting: with left -32768 and right 32767 the width is 65535, which does
  // not fit in 16 bits.
  player.bbox_width = std::int32_t{placeable.right} - placeable.left;
  player.bbox_height = std::int32_t{placeable.bottom} - placeable.top;
  // A zero here keeps the default of 1440.
  if (placeable.units_per_inch != 0) player.units_per_inch = placeable.units_per_inch;
  // An empty box has no scale onto the target: nothing can be drawn.
  if (player.bbox_width == 0 || player.bbox_height == 0) return RenderStatus::Malformed;
  cairo_t* cr = data.target;
  if (cr == nullptr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return RenderStatus::CairoError;
  // This check runs after the context status check, so an empty target with a failed context still
  // reports CairoError.
  if (data.width <= 0 || data.height <= 0) return RenderStatus::Ok;  // an empty target

  // Until the file sets its own, the window and the viewport are the box.
  wmf_map_reset(player);
  // bbox_width is a double, so the division is in floating point. For example, an 800-pixel target
  // over a 1600-unit box gives 0.5 device units per drawing unit.
  player.device_scale_x = data.width / player.bbox_width;
  player.device_scale_y = data.height / player.bbox_height;

  std::int64_t step = 0;
  bool cancelled = false;
  {
    // The guard restores the caller's matrix, clip and fill rule when this block ends.
    CairoSaveGuard guard(cr);
    cairo_get_matrix(cr, &player.device_matrix);
    // With the identity matrix, the clip extents come back in device units.
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &player.base_clip_x1, &player.base_clip_y1, &player.base_clip_x2,
                       &player.base_clip_y2);
    cairo_set_matrix(cr, &player.device_matrix);
    // Drawing space now maps onto the target on top of the caller's own matrix.
    cairo_scale(cr, player.device_scale_x, player.device_scale_y);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);  // the format's default, alternate
    // The last step is kept: -1 later turns the result into Partial.
    while ((step = wmf_dispatch_record(buffer, offset, data)) > 0) {
      offset += static_cast<std::size_t>(step);
      // Cancellation is checked after each record, never in the middle of one.
      if ((cancelled = render_cancelled(data))) break;
    }
    // This runs while the playback's cairo state is still in place.
    wmf_state_unwind(data);
    // Leave no path of ours behind in the caller's context.
    cairo_new_path(cr);
  }
  for (WmfImageCache* cache : {player.images.get(), player.document_images.get()}) {
    if (cache == nullptr) continue;
    // The document cache may be shared with playbacks on other threads, so it is read under its
    // lock.
    std::lock_guard<std::mutex> lock(cache->mutex);
    // A refused bitmap was not drawn, so the drawing is incomplete.
    if (cache->refused) player.partial = true;
  }
  // Targets keep their own references to the images they still need.
  player.images.reset();
  player.fonts.reset();
  // Cancellation takes precedence over a cairo error, and a cairo error takes precedence over
  // Partial.
  if (cancelled) return RenderStatus::Cancelled;
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return RenderStatus::CairoError;
  if (step < 0 || player.partial) return RenderStatus::Partial;
  return RenderStatus::Ok;
}
