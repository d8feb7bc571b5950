// Text bytes of metafile records are in the selected font's character set; cairo wants UTF-8.
// Every byte becomes exactly one code point so that spacing arrays stay aligned with the text.
#include "wmf/wmf_charset.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <span>

#include "wmf/wmf_codepages.h"

namespace {

// Shown for bytes that nothing maps: undefined code-page bytes, bytes of sets without a table,
// picture-font glyphs, and double-byte characters that iconv cannot convert.
constexpr char32_t kReplacement = 0xFFFD;
// Stands for the second byte of a double-byte character: invisible and without width.
constexpr char32_t kZeroWidthSpace = 0x200B;

// Chooses the mapping a byte goes through. CodePage uses the charset's table, and the next three
// each use their font's own table. OtherSymbolFont has no table and shows only spaces.
enum class FontTable { CodePage, Symbol, MtExtra, Wingdings, OtherSymbolFont };

// Case-insensitive comparison of whole names: "wingdings" matches "Wingdings", but "Wingdings 2"
// does not.
bool face_is(std::string_view face, std::string_view name) {
  return face.size() == name.size() &&
         std::equal(face.begin(), face.end(), name.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

bool face_starts_with(std::string_view face, std::string_view prefix) {
  return face.size() >= prefix.size() && face_is(face.substr(0, prefix.size()), prefix);
}

// Face names are checked before the charset, so a Wingdings face recorded with ANSI still uses the
// Wingdings table. The exact Wingdings test comes before the prefix test, so that face is not
// caught as OtherSymbolFont.
FontTable font_table_for(std::uint8_t charset, std::string_view face) {
  if (face_is(face, "MT Extra")) return FontTable::MtExtra;
  if (face_is(face, "Wingdings")) return FontTable::Wingdings;
  // Picture fonts with their own encodings: their glyphs are not letters of any code page.
  if (face_starts_with(face, "Wingdings") || face_is(face, "Webdings") ||
      face_is(face, "Marlett") || face_is(face, "ZapfDingbats") || face_is(face, "Zapf Dingbats")) {
    return FontTable::OtherSymbolFont;
  }
  if (charset == kWmfSymbolCharset || face_is(face, "Symbol") || face_is(face, "Euclid Symbol")) {
    return FontTable::Symbol;
  }
  return FontTable::CodePage;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    // The tables hold only characters of the Basic Multilingual Plane, none of them surrogates.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Control bytes below 0x20 become spaces in every table. The font tables are indexed from 0x20, so
// they cover bytes 0x20 through 0xFF.
char32_t code_point_of(std::uint8_t byte, FontTable table, std::span<const char16_t> upper) {
  if (byte < 0x20) return U' ';
  switch (table) {
    case FontTable::Symbol: return wmf_symbol_font_table()[byte - 0x20];
    case FontTable::MtExtra: return wmf_mt_extra_font_table()[byte - 0x20];
    case FontTable::Wingdings: return wmf_wingdings_font_table()[byte - 0x20];
    case FontTable::OtherSymbolFont: return byte == 0x20 ? U' ' : kReplacement;
    case FontTable::CodePage: break;
  }
  // For code pages, DEL becomes a space, ASCII passes through, and bytes from 0x80 index the upper
  // half; byte 0xE9 reads upper[0x69]. An empty span gives U+FFFD.
  if (byte == 0x7F) return U' ';
  if (byte < 0x80) return byte;
  return upper.empty() ? kReplacement : upper[byte - 0x80];
}

// The double-byte Asian code pages, decoded through the C library's iconv.
struct DoubleByteSet {
  std::uint8_t charset;
  const char* iconv_name;
  // Whether a byte starts a two-byte character in this set. Other bytes at or above 0x80 are
  // converted alone.
  bool (*is_lead)(std::uint8_t);
};

// Keyed by the charset values that kCharsetNames names SHIFTJIS, HANGUL, JOHAB, GB2312 and
// CHINESEBIG5.
constexpr std::array<DoubleByteSet, 5> kDoubleByteSets = {{
    {128, "CP932",
     [](std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }},
    {129, "CP949", [](std::uint8_t b) { return b >= 0x81 && b <= 0xFE; }},
    {130, "JOHAB",
     [](std::uint8_t b) { return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xF9); }},
    {134, "CP936", [](std::uint8_t b) { return b >= 0x81 && b <= 0xFE; }},
    {136, "CP950", [](std::uint8_t b) { return b >= 0x81 && b <= 0xFE; }},
}};

// Null for every single-byte set, which then goes through the code-page tables.
const DoubleByteSet* double_byte_set(std::uint8_t charset) {
  for (const DoubleByteSet& set : kDoubleByteSets) {
    if (set.charset == charset) return &set;
  }
  return nullptr;
}

// Owns one iconv descriptor converting to UTF-8. iconv_open reports failure as (iconv_t)-1, which
// ok() tests and the destructor skips. Copying is deleted so the descriptor is closed only once.
class IconvHandle {
 public:
  explicit IconvHandle(const char* from) : handle_(iconv_open("UTF-8", from)) {}
  ~IconvHandle() {
    if (ok()) iconv_close(handle_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  // Appends the one character `bytes` encode; false when they encode none or several.
  bool append_one(std::string_view bytes, std::string& out) {
    // Callers pass one or two bytes, which is the size of in_buf.
    char in_buf[2];
    std::copy(bytes.begin(), bytes.end(), in_buf);
    char out_buf[8];
    char* in = in_buf;
    char* put = out_buf;
    std::size_t in_left = bytes.size();
    std::size_t out_left = sizeof out_buf;
    // Resets the conversion state, so a shift state left by an earlier character cannot change
    // this one.
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    // Refused when iconv rejects the bytes, leaves some unread (such as an invalid trail byte), or
    // writes nothing.
    if (iconv(handle_, &in, &in_left, &put, &out_left) == static_cast<std::size_t>(-1) ||
        in_left != 0 || put == out_buf) {
      return false;
    }
    const auto lead = static_cast<unsigned char>(out_buf[0]);
    // The first UTF-8 byte gives the first character's length; lead 0xE3 means 3 bytes. Output
    // longer than that holds several characters and is refused, as is a NUL result.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length != static_cast<std::size_t>(put - out_buf) || lead == 0) return false;
    out.append(out_buf, length);
    return true;
  }

 private:
  iconv_t handle_;
};

// Takes a pair when the byte is a lead byte followed by a non-NUL byte; a lead byte at the end is
// converted alone. Each pair adds two code points, keeping one per byte.
std::string double_byte_to_utf8(std::string_view bytes, const DoubleByteSet& set) {
  std::string out;
  out.reserve(bytes.size() * 2);
  // One descriptor per string. When iconv lacks the set, each non-ASCII character becomes U+FFFD.
  IconvHandle converter(set.iconv_name);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte == 0) break;
    if (byte < 0x80) {
      append_utf8(out, byte < 0x20 || byte == 0x7F ? U' ' : byte);
      continue;
    }
    const bool pair = set.is_lead(byte) && i + 1 < bytes.size() && bytes[i + 1] != 0;
    const std::string_view character = bytes.substr(i, pair ? 2 : 1);
    if (!converter.ok() || !converter.append_one(character, out)) append_utf8(out, kReplacement);
    if (pair) {
      append_utf8(out, kZeroWidthSpace);
      ++i;
    }
  }
  return out;
}

struct CharsetName {
  std::uint8_t value;
  std::string_view name;
};

// Sorted by value.
constexpr std::array<CharsetName, 19> kCharsetNames = {{
    {0, "ANSI"},          {1, "DEFAULT"},      {2, "SYMBOL"},    {77, "MAC"},
    {128, "SHIFTJIS"},    {129, "HANGUL"},     {130, "JOHAB"},   {134, "GB2312"},
    {136, "CHINESEBIG5"}, {161, "GREEK"},      {162, "TURKISH"}, {163, "VIETNAMESE"},
    {177, "HEBREW"},      {178, "ARABIC"},     {186, "BALTIC"},  {204, "RUSSIAN"},
    {222, "THAI"},        {238, "EASTEUROPE"}, {255, "OEM"},
}};

}  // namespace

std::string wmf_text_to_utf8(std::string_view bytes, std::uint8_t charset,
                             std::string_view face_name) {
  const FontTable table = font_table_for(charset, face_name);
  // Font tables take precedence over a double-byte charset, so a Wingdings face with charset 128
  // uses the Wingdings table rather than iconv.
  if (const DoubleByteSet* set = double_byte_set(charset); set && table == FontTable::CodePage) {
    return double_byte_to_utf8(bytes, *set);
  }
  // Empty for sets without a table, so every byte from 0x80 gives U+FFFD.
  const std::span<const char16_t> upper = wmf_codepage_upper_half(charset);
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == 0) break;
    append_utf8(out, code_point_of(byte, table, upper));
  }
  return out;
}

std::string_view wmf_charset_name(std::uint8_t charset) {
  // The binary search relies on kCharsetNames staying sorted by value. A value it lacks, such as
  // 3, gives "UNKNOWN".
  const auto it = std::lower_bound(
      kCharsetNames.begin(), kCharsetNames.end(), charset,
      [](const CharsetName& entry, std::uint8_t value) { return entry.value < value; });
  if (it != kCharsetNames.end() && it->value == charset) return it->name;
  return "UNKNOWN";
}

bool wmf_font_has_own_encoding(std::uint8_t charset, std::string_view face_name) {
  // True for every table except CodePage, including the picture fonts that show only spaces.
  return font_table_for(charset, face_name) != FontTable::CodePage;
}
