// dungeon.dat rows as the dungeon list reads them: the input fills up to 24
// rows of 156 bytes and a few game flags, the rows are copied into the map
// records and the area and stage lists are built. Whatever the rows hold,
// the lists stay within their capacities and name only records that exist.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/menu/dungeon_list.h"
#include "game_hooks_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    if (size < 4) return 0;
    const uint8_t control = data[0];
    const size_t count = (size - 4) / stcDungeonDat::kRowSize;
    std::vector<stcDungeonDat> rows(count > 24 ? 24 : count);
    for (size_t i = 0; i < rows.size(); ++i) std::memcpy(rows[i].mBytes, data + 4 + i * stcDungeonDat::kRowSize, stcDungeonDat::kRowSize);
    g_DungeonDat.mRows = rows.data();
    g_DungeonDat.mCount = static_cast<uint32_t>(rows.size());
    gClearGameFlags();
    for (size_t i = 0; i < rows.size(); ++i) {
        // Every unlock flag the rows name is set when asked, so they list.
        const uint16_t flag = static_cast<uint16_t>(rows[i].mBytes[20] | rows[i].mBytes[21] << 8);
        if ((control & 1) != 0) gSetGameFlag(flag);
    }
    if ((control & 2) != 0) gSetGameFlag(1400);
    if ((control & 4) != 0) gSetGameFlag(3221);
    stcDungeonListState& s = *gGetDungeonListState();
    s = stcDungeonListState{};
    gDungeonListSetKind(&s, (control >> 3) & 1);
    gCopyDungeonDataToMapRecords();
    gBuildAreaList(&s);
    if (s.mAreaCount < 0 || s.mAreaCount > kDungeonAreaCount) __builtin_trap();
    for (int32_t k = 0; k < s.mAreaCount; ++k) {
        if (s.mAreas[k] < 0 || s.mAreas[k] >= kDungeonAreaCount) __builtin_trap();
        if (s.mAreaUnvisited[k] > kDungeonMapsPerArea) __builtin_trap();
        g_SelectedArea = s.mAreas[k];
        gBuildStageList(&s);
        for (int32_t i = 0; i < s.mStageCount; ++i) {
            if (s.mStages[i] < 0 || s.mStages[i] >= static_cast<int32_t>(rows.size())) __builtin_trap();
        }
        if (s.mStageCount > 0 && s.mStageTop + s.mStageRow >= s.mStageCount) __builtin_trap();
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (std::memchr(g_GameWork.mapRecords[i].bytes58, 0, sizeof g_GameWork.mapRecords[i].bytes58) == nullptr)
            __builtin_trap();
    }
    g_DungeonDat.mRows = nullptr;
    g_DungeonDat.mCount = 0;
    std::memset(static_cast<void*>(g_GameWork.mapRecords), 0, sizeof g_GameWork.mapRecords);
    return 0;
}
