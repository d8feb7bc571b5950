/*
 * Object record handlers linking the object table to the drawing state. Select copies a pen, brush
 * or font into the state, or hands a region to the clip code. Delete only frees the slot. Create
 * handlers fill the lowest free slot. A record that cannot be read, or a full table, marks the
 * playback partial; an empty or unknown slot is ignored.
 */
#include "wmf/wmf_objects.h"

#include <memory>

#include "wmf/wmf_clip.h"
#include "wmf/wmf_object_table.h"
#include "wmf/wmf_records.h"

void wmf_objects_selectobject(WmfBytes record, RendererData& data) {
  std::uint16_t slot = 0;
  // A zero return from wmf_get_mode skips the record as partial.
  if (wmf_get_mode(record, slot) == 0) {
    data.wmf.partial = true;
    return;
  }
  const WmfObject* object = wmf_object_get(data.wmf.objects, slot);
  if (object == nullptr) return;
  WmfDcState& dc = data.wmf.dc;
  switch (object->kind) {
    case WmfObjectKind::Pen: dc.pen = object->pen; break;
    case WmfObjectKind::Brush: dc.brush = object->brush; break;
    case WmfObjectKind::Font: dc.font = object->font; break;
    case WmfObjectKind::Region: wmf_clip_select_region(data, object->region); break;
    // Palettes go through SELECTPALETTE, so they and other kinds change nothing here.
    default: break;
  }
}

void wmf_objects_deleteobject(WmfBytes record, RendererData& data) {
  std::uint16_t slot = 0;
  if (wmf_get_mode(record, slot) == 0) {
    data.wmf.partial = true;
    return;
  }
  // What is selected stays selected: the drawing state holds its own copy.
  wmf_object_delete(data.wmf.objects, slot);
}

void wmf_objects_create_other(WmfBytes, RendererData& data) {
  WmfObject object;
  object.kind = WmfObjectKind::Other;
  // The object holds nothing, but it takes a slot so that later slot numbers match the file's.
  if (!wmf_object_create(data.wmf.objects, std::move(object))) data.wmf.partial = true;
}

void wmf_objects_createpalette(WmfBytes record, RendererData& data) {
  // A version word, the entry count, then red, green, blue and flags per entry.
  constexpr std::size_t kEntriesAt = kWmfRecordHeadSize + 4;
  auto palette = std::make_shared<WmfPalette>();
  std::size_t count = wmf_u16(record, kWmfRecordHeadSize + 2);
  // Example: a record of kEntriesAt + 10 bytes that claims 5 entries holds only 2 whole ones, so
  // count becomes 2 and the playback is partial.
  if (record.size() < kEntriesAt || count > (record.size() - kEntriesAt) / 4) {
    data.wmf.partial = true;
    count = record.size() < kEntriesAt ? 0 : (record.size() - kEntriesAt) / 4;
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = kEntriesAt + 4 * i;
    // Each entry becomes opaque 0xAARRGGBB, and its flags byte is dropped.
    palette->push_back(0xFF000000u | (std::uint32_t{wmf_u8(record, at)} << 16) |
                       (std::uint32_t{wmf_u8(record, at + 1)} << 8) | wmf_u8(record, at + 2));
  }
  WmfObject object;
  object.kind = WmfObjectKind::Palette;
  object.palette = std::move(palette);
  if (!wmf_object_create(data.wmf.objects, std::move(object))) data.wmf.partial = true;
}

void wmf_objects_selectpalette(WmfBytes record, RendererData& data) {
  std::uint16_t slot = 0;
  if (wmf_get_mode(record, slot) == 0) {
    data.wmf.partial = true;
    return;
  }
  const WmfObject* object = wmf_object_get(data.wmf.objects, slot);
  if (object != nullptr && object->kind == WmfObjectKind::Palette) {
    data.wmf.dc.palette = object->palette;
  }
}
