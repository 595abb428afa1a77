/*
 * Answers by id whether a map is unlocked, hidden, enterable or noted, and counts the map records
 * that pass. gIsMapContentUnlocked is the test both counts share. It reads the marks stored in
 * g_ContentMarks, so gUpdateContentMarks must have run after a change of the content level for the
 * answers to follow it.
 */
#include "game/rt560e/game/gamefuncs/map_tests.h"

#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/progress_scaling.h"
#include "game/rt560e/game/gamefuncs/progress_tables.h"

namespace {

bool MapTestHasContentRow(int32_t mapId) {
    for (const stcContentMapRow& row : g_ContentMapTable)
        if (row.mapId == mapId) return true;
    return false;
}

// Value 56 of 5301-5599, which the per-area count leaves out.
bool MapTestInExcludedValues(uint16_t value) { return value >= 5301 && value <= 5599; }

}  // namespace

int32_t gCountMapRecordsOfArea(const stcGameWork* work, int32_t area) {
    int32_t count = 0;
    for (int32_t i = 0; i < kSearchedMapRecordCount; ++i) {
        const stcMapRecord& record = work->mapRecords[i];
        if (record.active == 0 || record.value56 == 0 || MapTestInExcludedValues(record.value56)) continue;
        // The area parameter counts from 0, so area 16 means maps 1700 to 1799.
        if (record.mapId / 100 != area + 1 || !gIsMapContentUnlocked(record.mapId)) continue;
        if (record.value48 != 0) ++count;
    }
    return count;
}

int32_t gCountMapRecordsOutside40And80(const stcGameWork* work) {
    int32_t count = 0;
    for (int32_t i = 0; i < kSearchedMapRecordCount; ++i) {
        const stcMapRecord& record = work->mapRecords[i];
        if (record.active == 0 || record.value56 == 0) continue;
        // Uses the same zero-based area: 40 stands for maps 4100 to 4199 and 80 for 8100 to 8199.
        const int32_t area = record.mapId / 100 - 1;
        if (area == 40 || area == 80 || !gIsMapContentUnlocked(record.mapId)) continue;
        if (record.value48 != 0) ++count;
    }
    return count;
}

bool gIsMapContentUnlocked(int32_t mapId) {
    for (int32_t i = 0; i < kContentMapRowCount; ++i)
        if (g_ContentMapTable[i].mapId == mapId && g_ContentMarks.mMaps[i] != 0) return false;
    if (mapId / 100 != 40 || !MapTestHasContentRow(mapId)) return true;
    return !gIsContentMapUnfinished(mapId);
}

bool gIsMapOpenByExtraChapter(int32_t mapId) { return gIsExtraMapOpen(mapId); }

bool gIsMapHiddenFromAreaList(int32_t mapId) {
    for (int32_t i = 0; i < kOpenMapRowCount; ++i) {
        if (g_ContentMarks.mOpenMaps[i] == 0) continue;
        // Id 0 is an empty place in the row; without this check map id 0 would match it.
        for (uint16_t id : g_OpenMapTable[i].mapIds)
            if (id != 0 && id == mapId) return true;
    }
    return false;
}

bool gCanEnterMap(int32_t mapId) { return gCheckRosterRoomForMap(mapId); }

int32_t gCountAreaMapNotes(int32_t area, int32_t kind) {
    return gCountListedItemsOfArea(&g_GameWork.listedItemList, area, kind);
}

bool gIsMapNoted(int32_t mapId) {
    const stcMapRecord* record = gFindMapRecord(static_cast<uint16_t>(mapId));
    // A map without a record is not noted, and the list is then not searched.
    return record != nullptr && gFindListedItemOfMap(&g_GameWork.listedItemList, record) != nullptr;
}
