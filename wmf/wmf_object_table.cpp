/*
 * Create scans upward from the lowest_free hint for the first slot of kind Free, appending a slot
 * when the scan reaches the end. Delete resets a slot to a default object and lowers the hint to
 * it, so freed slots are reused first.
 */
#include "wmf/wmf_object_table.h"

#include <utility>

bool wmf_object_create(WmfObjectTable& table, WmfObject object) {
  std::size_t slot = table.lowest_free;
  while (slot < table.slots.size() && table.slots[slot].kind != WmfObjectKind::Free) ++slot;
  // The highest usable slot index is 65534.
  if (slot >= kWmfMaxObjects) return false;
  if (slot == table.slots.size()) table.slots.emplace_back();
  table.slots[slot] = std::move(object);
  table.lowest_free = slot + 1;
  return true;
}

const WmfObject* wmf_object_get(const WmfObjectTable& table, std::uint16_t slot) {
  if (slot >= table.slots.size() || table.slots[slot].kind == WmfObjectKind::Free) return nullptr;
  return &table.slots[slot];
}

void wmf_object_delete(WmfObjectTable& table, std::uint16_t slot) {
  if (slot >= table.slots.size()) return;
  table.slots[slot] = WmfObject{};
  if (slot < table.lowest_free) table.lowest_free = slot;
}
