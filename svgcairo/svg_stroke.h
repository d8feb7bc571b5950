#pragma once
// Stroking for the SVG cairo engine. cairo dashes the whole of a path before
// it clips, so a dashed path reaching far beyond what can be seen (a circle
// with a radius of a million units) would be cut into millions of dashes,
// most of them nowhere near the page. Such a path is stroked through its
// pieces near the visible box instead, each starting in the dash phase the
// whole path has there, so that the dashes that can be seen are where they
// would be.

#include <cairo.h>

// Strokes the current path with the context's line settings and keeps it,
// as cairo_stroke_preserve does. `box` is the path's box in user space
// (x1, y1, x2, y2). A dashed path whose box reaches far beyond the visible
// box (the clip extents grown by what the line's width, joins and caps
// add) is stroked through svg_cairo_stroke_visible_part; every other path
// is handed to cairo as it is.
void svg_cairo_stroke_preserve(cairo_t* context, const double box[4]);

// Strokes the part of the current path that lies near the visible box, with
// the dashes where the whole path has them; the current path is kept. A
// segment longer than the visible box's diagonal keeps only its part inside
// that box, segments wholly outside it are left out and shorter ones stay
// whole with their joins; curves are flattened first. Where a piece was
// cut the line ends in a cap, outside the visible box. One difference can
// show: a closed sub-path that starts near the page and is cut elsewhere
// ends and starts there with caps, where cairo joins its last dash to its
// first when both are on.
void svg_cairo_stroke_visible_part(cairo_t* context);
