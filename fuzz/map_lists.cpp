// MapEditMap.dat rows and the game work's map records as the map editor's
// terrain lists read them: the input gives the records' unlock words and
// reached bytes (a few records spread over the first 400 and past them), a
// byte of game flags to set for every record word, and the rows. Whatever
// the bytes, the area list holds distinct areas of unlocked rows within its
// room, and each area's map list holds unlocked rows of that area within
// its room (the stored maps' area its three slots). The town's whole-map
// choice reads the same rows: its categories are distinct codes of unlocked
// rows (or the two maps that stand alone) within their room, and each
// category's map list holds every reached row of that code and no other.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/mapedit/map_edit.h"
#include "game/rt560e/screens/townedit/town_edit.h"
#include "table_rows_fuzz.h"
#include "game_hooks_fuzz.h"

namespace {

constexpr size_t kRecords = 16;
constexpr size_t kRecordBytes = 4;
constexpr size_t kMaxRows = 300;
constexpr int32_t kRecordAt[kRecords] = {0, 1, 2, 3, 50, 100, 199, 200, 250, 300, 350, 398, 399, 400, 401, 499};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    auto [head, rows] = tablefuzz::SplitHeadAndRows<stcMapEditMapData>(data, size, kRecords * kRecordBytes, kMaxRows);
    static clsMapEdit* editor = new clsMapEdit;
    std::memset(g_GameWork.mapRecords, 0, sizeof g_GameWork.mapRecords);
    std::memset(g_GameWork.GameFlags, 0, sizeof g_GameWork.GameFlags);
    for (size_t i = 0; i < kRecords; ++i) {
        const uint8_t* r = head.data() + kRecordBytes * i;
        stcMapRecord& record = g_GameWork.mapRecords[kRecordAt[i]];
        record.value56 = Zant::Core::ReadU16(r);
        record.reached = r[2];
        if (r[3] & 1) gSetGameFlag(static_cast<int16_t>(record.value56));
    }
    // Every row's own flag set when its last name byte is odd.
    for (const stcMapEditMapData& row : rows) {
        if (row.mBytes[65] & 1) gSetGameFlag(static_cast<int16_t>(Zant::Core::ReadU16(row.mBytes + 68)));
    }
    g_MapEditMapData.mRows = rows.empty() ? nullptr : rows.data();
    g_MapEditMapData.mCount = static_cast<uint16_t>(rows.size());

    editor->mBuildMapAreaList();
    if (editor->mMapAreaCount < 0 || editor->mMapAreaCount > kMapEditAreaCapacity) __builtin_trap();
    for (int32_t a = 0; a < editor->mMapAreaCount; ++a) {
        const int32_t area = editor->mMapAreas[a];
        if (area < 0 || (area > 17 && area != 39 && area != 79)) __builtin_trap();
        for (int32_t b = 0; b < a; ++b)
            if (editor->mMapAreas[b] == area) __builtin_trap();
    }
    for (int32_t area = -1; area <= 80; ++area) {
        const int32_t count = editor->mBuildAreaMapList(area);
        if (count != editor->mAreaMapCount || count < 0 || count > kMapEditAreaMapCapacity) __builtin_trap();
        if (area == kMapEditStoredArea) {
            if (count != 3) __builtin_trap();
            continue;
        }
        for (int32_t m = 0; m < count; ++m) {
            const int32_t row = editor->mAreaMaps[m];
            if (row < 0 || static_cast<size_t>(row) >= rows.size()) __builtin_trap();
            const uint8_t* bytes = rows[static_cast<size_t>(row)].mBytes;
            const int32_t flag = static_cast<int16_t>(Zant::Core::ReadU16(bytes + 68));
            if (Zant::Core::ReadU16(bytes) / 100 != area + 1 || flag == 0 || gCheckGameFlag(flag) == 0)
                __builtin_trap();
        }
    }
    static clsTownEdit* town = new clsTownEdit;
    town->mBuildMapCategories();
    if (town->mCategoryCount < 0 || town->mCategoryCount > kTownMapCategoryCapacity) __builtin_trap();
    for (int32_t c = 0; c < town->mCategoryCount; ++c) {
        const int32_t code = town->mCategories[c];
        if (code > 16 && code != 39 && code != 79 && code != 299 && code != 30041 && code != 30004) __builtin_trap();
        for (int32_t b = 0; b < c; ++b)
            if (town->mCategories[b] == code) __builtin_trap();
        const int32_t count = town->mCollectMaps(code);
        if (count < 0 || static_cast<size_t>(count) != town->mMapRows.size() || static_cast<size_t>(count) > rows.size())
            __builtin_trap();
        for (uint16_t row : town->mMapRows) {
            if (row >= rows.size()) __builtin_trap();
            const uint8_t* bytes = rows[row].mBytes;
            const int32_t flag = static_cast<int16_t>(Zant::Core::ReadU16(bytes + 68));
            if (Zant::Core::ReadU16(bytes) / 100 - 1 != code || flag == 0 || gCheckGameFlag(flag) == 0)
                __builtin_trap();
        }
    }
    g_MapEditMapData.mRows = nullptr;
    g_MapEditMapData.mCount = 0;
    return 0;
}
