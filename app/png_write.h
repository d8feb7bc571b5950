#pragma once
// PNG output of a picture: an ARGB32 image surface written as 8-bit RGBA,
// un-premultiplied as cairo's own writer does, through libpng with settings
// that favour speed (the encoding runs after the parallel drawing, on one
// thread, and was a seventh of a large conversion's time).

#include <cairo.h>

#include <cstddef>

// Receives the file's bytes in order; false stops the writing.
using PngWriteFunction = bool (*)(void* closure, const unsigned char* bytes, std::size_t length);

// CAIRO_STATUS_SUCCESS once every byte went to `write`; CAIRO_STATUS_WRITE_ERROR
// when `write` refused some; CAIRO_STATUS_NO_MEMORY or
// CAIRO_STATUS_INVALID_FORMAT when libpng or the surface cannot be used.
cairo_status_t png_write_surface(cairo_surface_t* image, PngWriteFunction write, void* closure);
