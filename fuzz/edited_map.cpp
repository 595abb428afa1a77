// The map editor's stored map records from outside bytes (saved data): the
// input fills a record from its start (the rest zero), whose characters,
// geo symbols, panels, markers and objects are placed on a flat map without
// a database, then every unit is taken off again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rt560e/task/battle/battle_map_load.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/script/script_roster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool initialised = [] {
        g_HexMap.mInit();
        g_HexMap.m_width = 20;
        g_HexMap.m_height = 20;
        return true;
    }();
    (void)initialised;
    static std::vector<uint8_t> record(sizeof(stcEditedMap));
    std::memset(record.data(), 0, record.size());
    if (size != 0) std::memcpy(record.data(), data, size < record.size() ? size : record.size());
    gPlaceEditedMapUnits(reinterpret_cast<const stcEditedMap*>(record.data()));
    for (clsCharacter& unit : g_BattleUnits) {
        unit.mRelease();
        unit.mRecord = nullptr;
    }
    gClearTempCharaRecords();
    return 0;
}
