#pragma once
// Raster pictures drawn as horizontal bands in parallel: one cairo context
// per band, each on its own rows of the one image, all reading the same
// loaded document. A band's device space is the whole picture's (its surface
// is offset by whole rows), so every band draws exactly the pixels one
// context drawing the whole picture would.

#include <cairo.h>

#include <functional>

#include "app/render_status.h"
#include "app/renderer_data.h"
#include "app/thread_budget.h"

// Below this many pixels a picture is drawn by one context: starting threads
// would cost more than they save.
inline constexpr long kBandMinPixels = 512L * 512L;

// Draws one band: `band.target` is the band's context, its matrix the
// identity of the whole picture's device space; everything else is a copy of
// the record given to render_bands. Called from several threads at once.
using BandDraw = std::function<RenderStatus(RendererData& band)>;

struct BandResult {
  RenderStatus render = RenderStatus::Ok;       // the bands' statuses combined
  cairo_status_t cairo = CAIRO_STATUS_SUCCESS;  // the first band context's error
};

// How many bands a picture of `height` rows is cut into for `threads`
// threads: 1 when it is not worth it.
int band_count(int width, int height, unsigned threads);

// Draws `draw` into `image` (an ARGB32 image surface) band by band, on the
// calling thread and on as many more as `budget` lends (none when null).
// The statuses combine as a sequence's do: the first failure of the bands
// in order, else Partial when any band was partial. Cancelled when
// data.cancel was set.
BandResult render_bands(cairo_surface_t* image, const RendererData& data, const BandDraw& draw,
                        ThreadBudget* budget);

// The status of several renders of one document: the first failure, else
// Partial when any was partial, else Ok.
RenderStatus render_status_combine(RenderStatus first, RenderStatus second);
