#pragma once
// Bitmap records: the block transfers with a device-dependent or a
// device-independent bitmap, and the pattern brushes made from bitmaps. Every
// bitmap is decoded once per playback and counted against its pixel budget.

#include "app/renderer_data.h"
#include "wmf/wmf_read.h"

void wmf_bitmap_bitblt(WmfBytes record, RendererData& data);
void wmf_bitmap_stretchblt(WmfBytes record, RendererData& data);
// DIBBITBLT, DIBSTRETCHBLT, STRETCHDIB and SETDIBTODEV.
void wmf_bitmap_dib(WmfBytes record, RendererData& data);
void wmf_bitmap_dibcreatepatternbrush(WmfBytes record, RendererData& data);
// CREATEPATTERNBRUSH with a device-dependent bitmap.
void wmf_bitmap_createpatternbrush(WmfBytes record, RendererData& data);
