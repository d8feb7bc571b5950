#pragma once
// Object records: SELECTOBJECT copies an object into the drawing state,
// DELETEOBJECT frees its slot; palettes and bitmaps take theirs.

#include <cstdint>

#include "app/renderer_data.h"
#include "wmf/wmf_read.h"

void wmf_objects_selectobject(WmfBytes record, RendererData& data);
void wmf_objects_deleteobject(WmfBytes record, RendererData& data);
// Bitmaps are not drawn, but they take their slots.
void wmf_objects_create_other(WmfBytes record, RendererData& data);
// CREATEPALETTE keeps its colours for SELECTPALETTE; palette-indexed bitmaps
// of the brushes created later take their colours from the selected one.
void wmf_objects_createpalette(WmfBytes record, RendererData& data);
void wmf_objects_selectpalette(WmfBytes record, RendererData& data);
