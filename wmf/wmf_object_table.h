#pragma once
// The object table: create records put an object into the lowest free slot;
// handlers look objects up by slot.

#include <cstddef>
#include <cstdint>

#include "wmf/wmf_player.h"

// Slots beyond this are refused (a slot index is 16 bits).
inline constexpr std::size_t kWmfMaxObjects = 65535;

// Puts `object` into the lowest free slot; false when the table is full.
bool wmf_object_create(WmfObjectTable& table, WmfObject object);
// The object in `slot`, or nullptr for a free or unknown slot.
const WmfObject* wmf_object_get(const WmfObjectTable& table, std::uint16_t slot);
void wmf_object_delete(WmfObjectTable& table, std::uint16_t slot);
