#include "wmf/wmf_fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <memory>
#include <vector>

#include "wmf/wmf_charset.h"

namespace {

struct FontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// Code points of valid UTF-8 (the converter makes only valid text).
std::vector<FcChar32> code_points(std::string_view utf8) {
  std::vector<FcChar32> out;
  for (std::size_t i = 0; i < utf8.size();) {
    auto byte = static_cast<unsigned char>(utf8[i]);
    int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    FcChar32 c = length == 1 ? byte : byte & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < utf8.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    if (c > 0x20) out.push_back(c);  // spaces and controls draw nothing
    i += static_cast<std::size_t>(length);
  }
  return out;
}

std::size_t covered(FcPattern* font, const std::vector<FcChar32>& chars) {
  FcCharSet* set = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &set) != FcResultMatch) return 0;
  std::size_t n = 0;
  for (FcChar32 c : chars) n += FcCharSetHasChar(set, c) ? 1 : 0;
  return n;
}

}  // namespace

// The faces fontconfig offers for each face name, style and weight asked
// for in this playback, best first.
struct WmfFontCache {
  struct Entry {
    std::string face;
    bool bold;
    bool italic;
    FontSetPtr sorted;
  };
  std::vector<Entry> entries;
};

namespace {

// Face names a playback may look up; beyond, text keeps its face name.
constexpr std::size_t kMaxLookups = 64;

FcFontSet* sorted_faces(const WmfPlayer& player, const std::string& face, bool bold, bool italic) {
  if (!player.fonts) player.fonts = std::make_shared<WmfFontCache>();
  WmfFontCache& cache = *player.fonts;
  for (const WmfFontCache::Entry& e : cache.entries) {
    if (e.face == face && e.bold == bold && e.italic == italic) return e.sorted.get();
  }
  if (cache.entries.size() >= kMaxLookups) return nullptr;
  PatternPtr pattern(FcPatternCreate());
  if (!pattern) return nullptr;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  FontSetPtr sorted(FcFontSort(nullptr, pattern.get(), FcTrue, nullptr, &result));
  cache.entries.push_back({face, bold, italic, std::move(sorted)});
  return cache.entries.back().sorted.get();
}

}  // namespace

std::string wmf_font_family_for(const WmfPlayer& player, const WmfFont& font,
                                std::string_view utf8) {
  std::vector<FcChar32> chars = code_points(utf8);
  if (chars.empty()) return font.face;
  // Text of a font with its own encoding was converted to Unicode: the face
  // of that name cannot show it (its map, if any, is for its own code
  // points), so look among the serif faces, whose glyphs such fonts follow.
  bool own_encoding = wmf_font_has_own_encoding(font.charset, font.face);
  FcFontSet* faces = sorted_faces(player, own_encoding ? std::string("serif") : font.face,
                                  font.weight >= 600, font.italic != 0);
  if (faces == nullptr || faces->nfont == 0) return font.face;
  if (!own_encoding && covered(faces->fonts[0], chars) == chars.size()) return font.face;
  int best = 0;
  std::size_t best_count = 0;
  for (int i = 0; i < faces->nfont; ++i) {
    std::size_t n = covered(faces->fonts[i], chars);
    if (n > best_count) {
      best = i;
      best_count = n;
      if (n == chars.size()) break;
    }
  }
  FcChar8* family = nullptr;
  if (best_count == 0 ||
      FcPatternGetString(faces->fonts[best], FC_FAMILY, 0, &family) != FcResultMatch) {
    return font.face;
  }
  return reinterpret_cast<const char*>(family);
}

double wmf_font_average_width(cairo_t* target) {
  cairo_scaled_font_t* scaled = cairo_get_scaled_font(target);
  if (cairo_scaled_font_get_type(scaled) == CAIRO_FONT_TYPE_FT) {
    double ratio = 0;
    if (FT_Face face = cairo_ft_scaled_font_lock_face(scaled)) {
      auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      if (os2 != nullptr && os2->version != 0xFFFF && os2->xAvgCharWidth > 0 &&
          face->units_per_EM > 0) {
        ratio = static_cast<double>(os2->xAvgCharWidth) / face->units_per_EM;
      }
      cairo_ft_scaled_font_unlock_face(scaled);
    }
    if (ratio > 0) return ratio;
  }
  // No table: the mean advance of the lower-case letters, per em.
  cairo_font_extents_t font;
  cairo_font_extents(target, &font);
  cairo_matrix_t m;
  cairo_get_font_matrix(target, &m);
  cairo_text_extents_t letters;
  cairo_text_extents(target, "abcdefghijklmnopqrstuvwxyz", &letters);
  return m.xx > 0 ? letters.x_advance / 26 / m.xx : 0;
}
