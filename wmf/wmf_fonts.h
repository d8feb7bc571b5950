#pragma once
// Faces for text: which installed face to ask cairo for so that a text's
// glyphs are there, and a face's own average character width.

#include <cairo.h>

#include <string>
#include <string_view>

#include "wmf/wmf_player.h"

// The family to select for drawing `utf8` in `font`: its own face name when
// the face fontconfig finds for it holds every character, otherwise the
// family of the first face in fontconfig's order for that name that holds
// them all (or the most). Text of Symbol and the picture fonts, converted to
// Unicode, is drawn in the first serif face that holds its characters, so
// that Greek, mathematical and dingbat glyphs show even where the installed
// "Symbol" maps only its own 8-bit code points. Look-ups are kept per
// playback.
std::string wmf_font_family_for(const WmfPlayer& player, const WmfFont& font,
                                std::string_view utf8);

// The average character width of the font set on `target`, as a share of
// its em: the face's own value (its OS/2 table), or the mean advance of a
// to z when it has none. 0 when nothing can be measured.
double wmf_font_average_width(cairo_t* target);
