#pragma once
// Painting with the drawing state: the pen's outline, the brush's fill
// (solid, hatched or a pattern) and plain colours. Shape, region, bitmap and
// text handlers call these; they call nothing above them.

#include <cairo.h>

#include "wmf/wmf_player.h"

// Colour components reach cairo divided by 256.
void wmf_set_source_color(cairo_t* target, const WmfColor& color);

// Strokes the current path with the current pen and keeps the path. Dashed
// lines far longer than the visible area are cut to it first, keeping the
// dash phase, so their cost follows what can be seen.
void wmf_stroke_with_pen(cairo_t* target, const WmfPlayer& player);
// Strokes the current path with its points moved to device pixel centres
// (for one-pixel lines on image targets) and keeps the path as it was.
void wmf_stroke_on_pixel_centres(cairo_t* target);
// Fills the current path with the current brush and keeps the path.
void wmf_fill_with_brush(cairo_t* target, const WmfPlayer& player);
// Fills the current path with `brush` and keeps the path.
void wmf_fill_with(cairo_t* target, const WmfPlayer& player, const WmfBrush& brush);
// Fills the current path with a solid colour and keeps the path.
void wmf_fill_with_color(cairo_t* target, const WmfColor& color);
