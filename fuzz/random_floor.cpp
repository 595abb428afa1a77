// Random floors from outside table rows. The input is the item world's
// table (82-byte rows: key and 40 values, as many whole rows as the input
// holds after an 8-byte head) and a head that picks the floor counter, the
// item's current cell and size class, the mode flags and a map of blocked
// and free cells. The floor values are rolled, every pyramid cell of every
// block is read, the start marker, the gimmicks and the kind-12 gimmick are
// placed and the floor is set up (without enemies), and the reach checks
// walk the map: whatever the rows and the map hold, nothing may read past
// the table or loop without end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/flows/placement/floor_markers.h"
#include "game/rt560e/flows/placement/floor_setup.h"
#include "game/rt560e/flows/placement/floor_work.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/field/randommap/reach_checks.h"

namespace {

volatile uint32_t g_Sink = 0;  // wraps: only keeps the calls from being dropped
constexpr size_t kHead = 8;
constexpr int32_t kMapSize = 70;

void LoadMap(uint32_t seed) {
    g_HexMap.mReset();
    g_HexMap.m_width = g_HexMap.m_height = kMapSize;
    for (int32_t x = 0; x < kMapSize; ++x) {
        for (int32_t z = 0; z < kMapSize; ++z) {
            seed = seed * 1103515245u + 12345u;
            const bool open = x >= 24 && z >= 24 && x < 46 && z < 46 && (seed >> 16) % 5 != 0;
            g_HexMap.mSetCellAttr(x, z, open ? 0 : 1);
            g_HexMap.mSetCellHeight(x, z, open ? -24.0f - static_cast<float>((seed >> 20) % 3) * 24.0f : 0.0f);
        }
    }
    gBuildCellHeightGrid(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHead) return 0;
    const size_t rowsBytes = (size - kHead) / 82 * 82;
    // The member: u16 count, 2 bytes, the rows; an exact-size copy.
    const size_t memberSize = 4 + rowsBytes;
    auto* member = static_cast<uint8_t*>(std::malloc(memberSize));
    if (member == nullptr) return 0;
    const uint16_t count = static_cast<uint16_t>(rowsBytes / 82);
    member[0] = static_cast<uint8_t>(count & 0xFF);
    member[1] = static_cast<uint8_t>(count >> 8);
    member[2] = member[3] = 0;
    if (rowsBytes != 0) std::memcpy(member + 4, data + kHead, rowsBytes);
    if (!gBindDataBase(&g_ItemWorldInfo, member, memberSize, "ItemWorldInfo.dat")) {
        std::free(member);
        return 0;
    }

    gClearGameFlags();
    const uint8_t flags = data[3];
    if (flags & 1) gSetGameFlag(3431);
    if (flags & 2) gSetGameFlag(3432);
    if (flags & 4) gSetGameFlag(3430);
    if (flags & 8) gSetGameFlag(4160);
    for (int32_t f = 4603; f <= 4608; ++f)
        if (flags & 16) gSetGameFlag(f);
    g_GameWork.randomFloorLevel = static_cast<uint16_t>(data[0] | data[1] << 8);
    stcItemWork item;
    item.word400 = static_cast<uint16_t>(static_cast<int8_t>(data[2]) * 2);
    item.rarityClass = static_cast<uint8_t>(data[4] % 4);
    g_RandomFloorInfo.mInit();
    for (int32_t n = 0; n < 3; ++n) gRollFloorProperties(&g_RandomFloorInfo, &item);
    for (int32_t base = 1; base <= 541; base += 20)
        for (int32_t cell = -1; cell <= 211; ++cell) g_Sink = g_Sink + gPickByLevelColumn(&g_RandomFloorInfo, &g_ItemWorldInfo, cell, base);

    LoadMap(static_cast<uint32_t>(data[5] | data[6] << 8));
    g_MapGimmicks.mClear();
    for (int32_t j = 0; j < 4; ++j) g_MapGimmicks.mFloorRequests[j] = (data[7] >> j) & 1;
    g_HexMap.mRingDistance = data[7] >> 4;
    g_HexMap.m_floorValues[1] = static_cast<int16_t>(24 + data[5] % 22);
    g_HexMap.m_floorValues[2] = static_cast<int16_t>(24 + data[6] % 22);
    g_GameWork.g_MapType = static_cast<uint8_t>(flags & 32 ? 5 : 3);
    stcFloorPlaceTry t;
    g_Sink = g_Sink + gPlaceFloorStartMarker(&t);
    g_Sink = g_Sink + gPlaceFloorExtraGimmick(&t);
    stcFloorPlaceTry o;
    g_Sink = g_Sink + gPlaceFloorOptionalObject(&o);
    stcReachWork work;
    g_Sink = g_Sink + gReachDistance(&work, 30, 30, 40, 40, 20.0f);
    g_Sink = g_Sink + gCellDistanceReach(&work, 30, 30, 40, 40, 20.0f, 0);

    // The set-up without enemies, on a map type without geo layouts.
    gSetGameFlag(3437);
    g_GameWork.g_MapType = 0;
    g_Sink = g_Sink + gSetupRandomFloor(&item, g_GameWork.randomFloorLevel);

    g_ItemWorldInfo.mClear();
    g_HexMap.mReset();
    g_MapGimmicks.mClear();
    gClearGameFlags();
    std::free(member);
    return 0;
}
