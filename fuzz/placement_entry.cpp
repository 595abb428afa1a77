// A reserve placement entry ("chr2".."chr5") as the battle map set-up
// stores it in the terrain's tables: the input is the entry, its first
// byte chooses the kind (0-7). The count at offset 2 comes from the input:
// no record may be read past the entry nor written past the 160 a table
// holds, and the count kept must match the records copied.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/rt560e/field/hexmap/hexmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 16 + 192 * 200) return 0;
    const int32_t kind = data[0] % 8;
    // A copy of exactly the entry's bytes, so a read past them is seen.
    std::vector<uint8_t> entry(data + 1, data + size);
    g_HexMap.mClearPlacementTables();
    g_HexMap.mStorePlacementEntry(entry.empty() ? nullptr : entry.data(), uint32_t(entry.size()), kind);
    for (uint8_t count : g_HexMap.m_placementCounts)
        if (count > kPlacementTableRows) __builtin_trap();
    return 0;
}
