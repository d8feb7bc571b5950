/*
 * Maps the attribute names the model reads to their codes through an open-addressed hash table
 * built at compile time. It also fills a per-code value table for each start tag's list. The index
 * clears only the entries the previous list set, so preparing a tag costs the length of its list
 * rather than the number of codes.
 */
#include "svg/svg_attributes.h"

#include <array>

namespace {

// Indexed by code.
constexpr std::string_view kNames[kSvgAttributeNameCount] = {
    "color",
    "display",
    "fill-opacity",
    "fill",
    "fill-rule",
    "font-family",
    "font-size",
    "font-style",
    "font-weight",
    "opacity",
    "stroke-dasharray",
    "stroke-dashoffset",
    "stroke-linecap",
    "stroke-linejoin",
    "stroke-miterlimit",
    "stroke-opacity",
    "stroke",
    "stroke-width",
    "text-anchor",
    "visibility",
    "stop-opacity",
    "stop-color",
    "style",
    "transform",
    "id",
    "x",
    "y",
    "width",
    "height",
    "rx",
    "ry",
    "cx",
    "cy",
    "r",
    "fx",
    "fy",
    "x1",
    "y1",
    "x2",
    "y2",
    "d",
    "points",
    "viewBox",
    "preserveAspectRatio",
    "xlink:href",
    "href",
    "gradientUnits",
    "gradientTransform",
    "spreadMethod",
    "offset",
    "patternUnits",
    "patternContentUnits",
    "patternTransform",
};

// The mask kSlots - 1 wraps probing only because kSlots is a power of two. Having more slots than
// names means some slot stays empty, so a search for an unknown name ends.
constexpr uint32_t kSlots = 256;  // a power of two, well above the name count
constexpr uint8_t kEmpty = 0xFF;

constexpr uint32_t kHashStart = 2166136261u;

// Each character is xor-ed in and then multiplied, and hash and the NUL-terminated find_name share
// this step, so the constexpr table and the lookups at run time always agree.
constexpr uint32_t hash_step(uint32_t h, char c) {
  return (h ^ static_cast<unsigned char>(c)) * 16777619u;
}

constexpr uint32_t hash(std::string_view name) {
  uint32_t h = kHashStart;
  for (char c : name) h = hash_step(h, c);
  return h;
}

// Open addressing with linear probing; each slot holds a code or kEmpty.
constexpr std::array<uint8_t, kSlots> build_slots() {
  std::array<uint8_t, kSlots> slots{};
  for (uint8_t& slot : slots) slot = kEmpty;
  for (int code = 0; code < kSvgAttributeNameCount; ++code) {
    uint32_t slot = hash(kNames[code]) & (kSlots - 1);
    while (slots[slot] != kEmpty) slot = (slot + 1) & (kSlots - 1);
    slots[slot] = static_cast<uint8_t>(code);
  }
  return slots;
}

constexpr std::array<uint8_t, kSlots> kSlotTable = build_slots();

static_assert(kSvgAttributeNameCount < kEmpty);

}  // namespace

namespace {

bool find_name(std::string_view name, uint32_t name_hash, SvgAttributeName* code) {
  for (uint32_t slot = name_hash & (kSlots - 1);; slot = (slot + 1) & (kSlots - 1)) {
    uint8_t found = kSlotTable[slot];
    if (found == kEmpty) return false;
    // Names whose hashes collide share a probe run, so a slot is accepted only when the full name
    // matches.
    if (kNames[found] == name) {
      *code = static_cast<SvgAttributeName>(found);
      return true;
    }
  }
}

// The same for a NUL-terminated name, hashed while its end is found.
bool find_name(const char* name, SvgAttributeName* code) {
  uint32_t h = kHashStart;
  const char* end = name;
  for (; *end != '\0'; ++end) h = hash_step(h, *end);
  return find_name(std::string_view(name, static_cast<size_t>(end - name)), h, code);
}

}  // namespace

bool svg_attribute_name(std::string_view name, SvgAttributeName* code) {
  return find_name(name, hash(name), code);
}

// Indexes kNames directly, so the code must be below kSvgAttributeNameCount.
std::string_view svg_attribute_name_text(SvgAttributeName code) {
  return kNames[static_cast<int>(code)];
}

SvgAttributes SvgAttributeIndex::index(const char* const* pairs) {
  clear();
  if (pairs != nullptr) {
    for (const char* const* p = pairs; p[0] != nullptr; p += 2) {
      SvgAttributeName code;
      if (!find_name(p[0], &code)) continue;
      const char*& value = values_[static_cast<int>(code)];
      // A repeated name keeps its first value, as find() does. This also keeps a code out of set_
      // twice, so set_count_ never exceeds the number of codes.
      if (value != nullptr) continue;
      value = p[1];
      set_[set_count_++] = static_cast<uint8_t>(code);
      // One bit per code lets may_style() test all style names with a single mask.
      present_ |= uint64_t{1} << static_cast<int>(code);
    }
  }
  return SvgAttributes{pairs, values_, present_};
}

void SvgAttributeIndex::clear() {
  // Resets only the codes recorded in set_. index() calls this first, because values left over
  // from the previous tag would otherwise be read as this tag's.
  for (int i = 0; i < set_count_; ++i) values_[set_[i]] = nullptr;
  set_count_ = 0;
  present_ = 0;
}
