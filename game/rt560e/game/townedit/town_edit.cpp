/*
 * Reads the stored town in place from the bytes of g_GameWork and prepares an empty map for it.
 * The getters share TownBytes and keep no copy, so each call sees the record as it is at that
 * moment. gBuildTownMap writes to the global map and does not look at the record.
 */
#include "game/rt560e/game/townedit/town_edit.h"

void (*g_ResetBgColoursHook)() = nullptr;

void gResetBgColours() {
    if (g_ResetBgColoursHook != nullptr) g_ResetBgColoursHook();
}

#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_colour.h"

namespace {

constexpr size_t kTownRecord = 3203408;
// 32 placements of 12 bytes from 2248 end at 2632, where the count begins.
constexpr size_t kTownObjects = 2248, kTownObjectSize = 12, kTownObjectCount = 2632, kTownMapId = 2636;
constexpr int32_t kTownMapCells = 20;

const uint8_t* TownBytes(size_t offset) {
    return reinterpret_cast<const uint8_t*>(&g_GameWork) + kTownRecord + offset;
}

int16_t TownWord(const uint8_t* p) { return static_cast<int16_t>(Zant::Core::ReadU16(p)); }

}  // namespace

int32_t gGetTownMapId() { return static_cast<int32_t>(Zant::Core::ReadU32(TownBytes(kTownMapId))); }

int32_t gGetTownPlacementCount() {
    const int32_t count = TownWord(TownBytes(kTownObjectCount));
    return count < 0 ? 0 : count > kTownPlacementCapacity ? kTownPlacementCapacity : count;
}

stcTownPlacement gGetTownPlacement(int32_t i) {
    if (i < 0 || i >= kTownPlacementCapacity) return {};
    const uint8_t* p = TownBytes(kTownObjects + static_cast<size_t>(i) * kTownObjectSize);
    // Byte 9 is skipped; the facing starts at byte 10.
    return {TownWord(p), TownWord(p + 2), TownWord(p + 4), TownWord(p + 6), p[8], TownWord(p + 10)};
}

void gBuildTownMap() {
    g_HexMap.m_width = kTownMapCells;
    g_HexMap.m_height = kTownMapCells;
    for (int32_t cx = 0; cx < kTownMapCells; ++cx) {
        for (int32_t cz = 0; cz < kTownMapCells; ++cz) {
            const int32_t i = clsHexMap::mCellIndex(cx, cz);
            g_HexMap.m_cellAttr[i] = 0;
            g_HexMap.m_cellClosed[i] = 0;
        }
    }
    g_MapColour.mApply = 1;
}
