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
// them all (or the most). Symbol and picture fonts, whose text is converted
// to Unicode, so find faces with Greek, mathematical and dingbat glyphs even
// where the installed "Symbol" has only its own 8-bit code points. Looks are
// kept per playback.
std::string wmf_font_family_for(const WmfPlayer& player, const WmfFont& font,
                                std::string_view utf8);

// The average character width of the font set on `target`, as a share of
// its em: the face's own value (its OS/2 table), or the mean advance of a
// to z when it has none. 0 when nothing can be measured.
double wmf_font_average_width(cairo_t* target);
