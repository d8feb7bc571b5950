#pragma once
// PNG (libpng) and JPEG (libjpeg) decoding of bytes in memory into the
// premultiplied pixel words of SvgImagePixels. Every decoder failure is a
// status; nothing is thrown and nothing jumps across C++ frames.

#include <cstddef>
#include <cstdint>

#include "svg/svg_image.h"
#include "svg/svg_status.h"

// NoPngSignature when the bytes do not start with the PNG signature;
// Malformed for a corrupt or truncated file; OutOfMemory when a side passes
// kSvgImageMaxSide, the pixel count passes `max_pixels`, or memory runs out.
SvgStatus svg_png_decode(const uint8_t* bytes, size_t size, uint64_t max_pixels,
                         SvgImagePixels* out);
// NoJpegSignature when the bytes do not start like a JPEG file; otherwise
// as svg_png_decode.
SvgStatus svg_jpeg_decode(const uint8_t* bytes, size_t size, uint64_t max_pixels,
                          SvgImagePixels* out);
// PNG, else JPEG; neither: Malformed.
SvgStatus svg_image_decode_bytes(const uint8_t* bytes, size_t size, uint64_t max_pixels,
                                 SvgImagePixels* out);
