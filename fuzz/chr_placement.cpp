// "chr" unit placement entries from outside bytes, placed as units and
// actors on a flat map without a database (units of classes without a row),
// then every unit taken off again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/rt560e/screens/battle/battle_map_load.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/rules/script/script_roster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool initialised = [] {
        g_HexMap.mInit();
        g_HexMap.m_width = 20;
        g_HexMap.m_height = 20;
        return true;
    }();
    (void)initialised;
    // A copy of exactly the input's size, so that a read past it is seen.
    const std::vector<uint8_t> entry(data, data + size);
    gPlaceChrEntry(entry.data(), static_cast<uint32_t>(entry.size()));
    for (clsCharacter& unit : g_BattleUnits) {
        unit.mRelease();
        unit.mRecord = nullptr;
    }
    gClearTempCharaRecords();
    return 0;
}
