/*
 * Holds the constant tables that tie classes, chapters, items and maps to game flags, with the
 * searches over them and the updates they drive. gUpdateClassUnlocks works from the current flags
 * and writes its results back as flags, many of them named by the map's dungeon.dat row, and into
 * map records of g_GameWork. It needs g_DungeonDat loaded: with no rows there, the map steps are
 * passed over and only the fixed flags change. gApplyFlag2670Set writes a fixed batch of flags,
 * among them 3702, which the content maps wait for in gUpdateClassUnlocks.
 */
#include "game/rt560e/rules/gamefuncs/progress_tables.h"

#include <initializer_list>

#include "core/byte_order.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"

using Zant::Core::ReadU16;

// gGetClassUnlockRow indexes this table by position, and the first column is not that position:
// class 310 stands at position 7 and class 330 at position 9, with 7 and 6 in their first columns.
// Keep the order when adding rows. Classes 350 and 360 share map 3013, so a map can have more than
// one row.
const stcClassUnlockRow g_ClassUnlockTable[kClassUnlockRowCount] = {
    {0, 260, 3003, 1, 1211, 1212, 1, 1, 0, -1, 0},    {1, 270, 3004, 2, 1213, 1214, 1, 1, 0, -1, 0},
    {2, 160, 3005, 3, 1215, 1216, 0, 0, 0, -1, 0},    {3, 280, 3006, 4, 1217, 1218, 1, 1, 0, -1, 0},
    {4, 290, 3007, 5, 1219, 1220, 1, 1, 0, -1, 0},    {5, 300, 3008, 6, 1221, 1222, 1, 1, 0, -1, 0},
    {5, 2200, 0, 6, -1, -1, 0, 0, 0, -1, 0},          {7, 310, 3009, 8, 1223, 1224, 1, 1, 0, -1, 0},
    {8, 320, 3010, 9, 1225, 1226, 1, 1, 0, -1, 0},    {6, 330, 3011, 7, 1227, 1228, 1, 1, 0, -1, 0},
    {7, 1210, 0, 8, -1, -1, 0, 0, 0, -1, 0},          {8, 1220, 0, 9, -1, -1, 0, 0, 0, -1, 0},
    {9, 340, 3012, 10, 1229, 1230, 1, 1, 0, -1, 0},   {10, 350, 3013, 11, 1231, 1232, 1, 1, 0, -1, 0},
    {10, 360, 3013, 11, 1231, 1232, 1, 1, 0, -1, 0},  {10, 1230, 0, 11, -1, -1, 0, 0, 0, -1, 0},
    {11, 370, 6004, 12, -1, -1, 1, 1, 1, 8651, 0},    {12, 380, 3014, 13, 1235, 1236, 1, 1, 0, -1, 0},
    {13, 390, 3015, 14, 1233, 1234, 1, 1, 0, -1, 0},  {14, 400, 3016, 15, 1241, 1242, 1, 1, 0, -1, 0},
    {15, 1240, 3017, 16, 1237, 1238, 0, 0, 0, -1, 0}, {16, 1250, 3018, 17, 1239, 1240, 0, 0, 0, -1, 0},
    {17, 420, 7008, 18, -1, -1, 1, 1, 1, 8659, 0},    {17, 430, 7016, 18, -1, -1, 1, 1, 1, 8661, 0},
    {17, 410, 7012, 18, -1, -1, 1, 1, 1, 8660, 0},    {18, 440, 3019, 19, 1243, 1244, 1, 1, 0, -1, 0},
    {19, 450, 3020, 20, 1245, 1246, 1, 1, 0, -1, 0},  {21, 460, 3021, 22, 1247, 1248, 1, 1, 0, -1, 0},
    {22, 480, 3022, 23, 1273, 1274, 0, 0, 0, -1, 0},  {20, 470, 9401, 21, 1249, 1250, 1, 1, 1, 8612, 0},
};

const stcExtraChapterRow g_ExtraChapterTable[kExtraChapterRowCount] = {
    {0, 1, 8650, -1, -1, 5251, 6001, 6004},     {1, 2, 8652, 1301, 1319, 8656, 7001, 7004},
    {2, 3, 8653, 1321, 1339, -1, 7005, 7008},   {3, 4, 8654, 1341, 1359, -1, 7009, 7012},
    {4, 5, 8655, 1361, 1379, -1, 7013, 7016},
};

const stcContentFlagRow g_ContentFlagTable[kContentFlagRowCount] = {{0, 1, 8900, 140}, {1, 2, 8901, 180}};

const stcContentItemRow g_ContentItemTable[kContentItemRowCount] = {
    {0, 1, {5000, 0, 0, 0}}, {1, 2, {5001, 0, 0, 0}}, {2, 3, {5002, 0, 0, 0}}, {3, 4, {5003, 0, 0, 0}},
    {4, 5, {5004, 0, 0, 0}}, {5, 6, {5005, 0, 0, 0}}, {6, 7, {5006, 0, 0, 0}}, {7, 8, {922, 0, 0, 0}},
    {8, 9, {5101, 0, 0, 0}}, {9, 10, {5102, 0, 0, 0}},
};

// A 0 in the id list is an empty place and may stand between used ones, as in 128, 0, 333, so a
// reader must skip it and not stop there. The row with map 0 has members but no map to open.
const stcContentMapRow g_ContentMapTable[kContentMapRowCount] = {
    {0, 4001, 1, 0, 1280, {122, 239, 329, 438, 538, 639}, 120},
    {1, 4002, 2, 0, 1281, {123, 330, 439, 539, 0, 0}, 130},
    {2, 4003, 3, 0, 1282, {124, 240, 331, 640, 0, 0}, 140},
    {3, 4004, 4, 0, 1283, {125, 440, 540, 641, 0, 0}, 150},
    {4, 4005, 5, 0, 1284, {126, 241, 0, 0, 0, 0}, 160},
    {5, 4006, 6, 0, 1285, {127, 242, 332, 441, 541, 642}, 170},
    {6, 0, 7, 0, 8662, {128, 0, 333, 442, 542, 643}, 100},
    {7, 4007, 8, 0, 1286, {129, 0, 334, 443, 543, 0}, 190},
    {8, 4008, 9, 0, 1287, {130, 243, 335, 0, 0, 644}, 200},
};

const stcOpenMapRow g_OpenMapTable[kOpenMapRowCount] = {
    {0, 1, {8001, 8002, 0, 0, 0, 0, 0, 0}, 120},       {1, 2, {8003, 8004, 8005, 8006, 8007, 0, 0, 0}, 130},
    {2, 3, {8008, 0, 0, 0, 0, 0, 0, 0}, 140},          {3, 4, {8009, 0, 0, 0, 0, 0, 0, 0}, 150},
    {4, 5, {8010, 0, 0, 0, 0, 0, 0, 0}, 160},          {5, 6, {8011, 0, 0, 0, 0, 0, 0, 0}, 170},
    {6, 7, {8012, 0, 0, 0, 0, 0, 0, 0}, 190},          {7, 8, {8013, 0, 0, 0, 0, 0, 0, 0}, 200},
};

namespace {

bool ProgressFlag(int32_t flag) { return gCheckGameFlag(flag) != 0; }

// The class family id the lookups fall back to: unique ids stand alone.
int32_t UnlockLookupId(int32_t classId) { return gIsUniqueClassId(classId) ? classId : classId / 10 * 10; }

// A flag written into a dungeon.dat row's flag field.
void PutDungeonFlag(const uint8_t* row, bool open) { gPutGameFlag(ReadU16(row + kDungeonDatFlag), open ? 1 : 0); }

// The second list's search answers with an index, -1 for none, so index 0 counts as held.
bool HeldInRosterOrSecondList(uint16_t classId) {
    return gFindRosterCharacterByClass(classId) != nullptr || g_GameWork.mFindCharas2IndexByClass(classId) != -1;
}

// Flags that must all be set before class 480's map opens.
constexpr int32_t kClass480Flags[] = {1151, 1153, 1155, 1157, 1159, 1161, 1171, 1173, 1175, 1177,
                                      1212, 1214, 1216, 1218, 1220, 1222, 1224, 1226, 1228, 1230,
                                      1232, 1236, 1234, 1242, 1238, 1240, 1244, 1246, 1248};

// Two conditions hold for every row: flag 1099 or 2670 is set, and the row's closing flag is not.
// The class then adds its own.
bool UnlockRowOpen(const stcClassUnlockRow& row) {
    if (!(ProgressFlag(1099) || ProgressFlag(2670)) || ProgressFlag(row.closingFlag)) return false;
    switch (row.classId) {
    case 160:
        return HeldInRosterOrSecondList(150);
    case 300:
    case 310:
        return HeldInRosterOrSecondList(80);
    case 350:
    case 360:
        // Holding either class shuts both rows. They share one map, so the two rows must agree or
        // the later one would overrule the earlier in gUpdateClassUnlocks.
        return !HeldInRosterOrSecondList(350) && !HeldInRosterOrSecondList(360);
    case 400:
        return ProgressFlag(8609);
    case 480:
        // Flag 2670 is enough for the other classes, but this one needs 1099 itself and then each
        // flag of the list; one missing flag keeps the map shut.
        if (!ProgressFlag(1099)) return false;
        for (int32_t flag : kClass480Flags)
            if (!ProgressFlag(flag)) return false;
        return true;
    default:
        return true;
    }
}

}  // namespace

// The position found here also serves gCloseContentMapByMember as the index into the map records,
// so it must stay the row's place in dungeon.dat.
int32_t gFindDungeonRowIndexByMap(uint16_t mapId) {
    if (g_DungeonDat.mRows == nullptr) return -1;
    for (uint32_t i = 0; i < g_DungeonDat.mCount; ++i)
        if (ReadU16(g_DungeonDat.mRows[i].mBytes + kDungeonDatMapId) == mapId) return static_cast<int32_t>(i);
    return -1;
}

const uint8_t* gFindDungeonRowByMap(uint16_t mapId) {
    const int32_t i = gFindDungeonRowIndexByMap(mapId);
    return i < 0 ? nullptr : g_DungeonDat.mRows[i].mBytes;
}

const stcClassUnlockRow* gGetClassUnlockRowByClass(int32_t classId) {
    // A class that is not unique is sought by its family: 263 becomes 263 / 10 x 10 = 260. A
    // unique id is compared as it is.
    const int32_t id = UnlockLookupId(classId);
    for (const stcClassUnlockRow& row : g_ClassUnlockTable)
        if (row.classId == id) return &row;
    return nullptr;
}

const stcClassUnlockRow* gGetClassUnlockRow(int32_t index) {
    // The cast lets one comparison cover both ends: -1 becomes 65535 and gives null.
    const uint16_t i = static_cast<uint16_t>(index);
    return i < kClassUnlockRowCount ? &g_ClassUnlockTable[i] : nullptr;
}

int32_t gGetClassUnlockRowCount() { return kClassUnlockRowCount; }

bool gIsClassInUnlockTable(int32_t classId) {
    // No family fallback here, unlike gGetClassUnlockRowByClass: an id that is not unique answers
    // false even when its family has a row.
    if (!gIsUniqueClassId(classId)) return false;
    for (const stcClassUnlockRow& row : g_ClassUnlockTable)
        if (row.classId == classId) return true;
    return false;
}

bool gFindClassUnlockEntry(int32_t classId) {
    // Callers ask only whether the class takes part; every class does.
    static_cast<void>(gGetClassUnlockRowByClass(classId));
    return true;
}

const stcContentItemRow* gGetContentItemRow(int32_t index) {
    // Matches the row's own index field, not its position in the table.
    for (const stcContentItemRow& row : g_ContentItemTable)
        if (row.index == static_cast<uint16_t>(index)) return &row;
    return nullptr;
}

bool gIsOpenMapTableMap(int32_t mapId) {
    for (const stcOpenMapRow& row : g_OpenMapTable)
        for (uint16_t id : row.mapIds)
            if (id == static_cast<uint16_t>(mapId)) return true;
    return false;
}

// Finds the one row listing the id, clears its flag and resets the map's record; id 330, for
// example, leads to map 4002. An id in no row changes nothing.
void gCloseContentMapByMember(int32_t id) {
    for (const stcContentMapRow& row : g_ContentMapTable) {
        bool listed = false;
        // Empty places hold 0, so without the first test an id of 0 would match the first row that
        // has one.
        for (uint16_t member : row.ids) listed = listed || (member != 0 && member == static_cast<uint16_t>(id));
        if (!listed) continue;
        // While this flag is set, gUpdateClassUnlocks keeps the map's dungeon flag off. Clearing
        // it lets the next update put that flag on again, if its other conditions hold.
        gClearGameFlag(row.flag);
        const int32_t dungeon = row.mapId != 0 ? gFindDungeonRowIndexByMap(row.mapId) : -1;
        // dungeon.dat may have more rows than there are map records, and -1 means no row; neither
        // may reach the array.
        if (dungeon >= 0 && dungeon < kMapRecordCount) {
            stcMapRecord& record = g_GameWork.mapRecords[dungeon];
            record.value48 = 0;
            record.bytes50[0] = record.bytes50[1] = 0;
        }
        return;
    }
}

bool gIsClassHeldAsGuest(int32_t classId) {
    const stcGameWork& work = g_GameWork;
    // The count is held between 0 and kGuestCapacity, so a bad value cannot take the loop outside
    // the guest array.
    const int32_t guests = work.guestCount < 0 ? 0 : (work.guestCount > kGuestCapacity ? kGuestCapacity : work.guestCount);
    for (int32_t i = 0; i < guests; ++i)
        if (work.guests[i].chara.classId == static_cast<uint16_t>(classId)) return true;
    return work.mFindCharas2IndexByClass(static_cast<uint16_t>(classId)) != -1;
}

// Counts in n the characters the map's rows would still add to the roster, and in u those of them
// with a unique class already held as a guest or in the second list. Both room checks must then
// pass for n.
bool gCheckRosterRoomForMap(int32_t mapId) {
    int32_t n = 0;
    int32_t u = 0;
    for (const stcClassUnlockRow& row : g_ClassUnlockTable) {
        if (row.mapId != static_cast<int16_t>(mapId) || row.rosterCount != 1) continue;
        // Values of 0 or less name no flag; a set flag means the row no longer needs a place.
        if (row.rosterFlag > 0 && ProgressFlag(row.rosterFlag)) continue;
        if ((row.classId == 420 && ProgressFlag(1339)) || (row.classId == 410 && ProgressFlag(1359)) ||
            (row.classId == 430 && ProgressFlag(1379)))
            continue;
        ++n;
        if (gIsUniqueClassId(row.classId) && gIsClassHeldAsGuest(row.classId)) ++u;
    }
    // A map that adds nobody passes even with a full roster.
    if (n == 0) return true;
    return gGetFreeRosterSlots(&g_GameWork) >= n && g_GameWork.mHasRoomFor(n, u);
}

// Every pass reads the flags afresh, so it can be repeated after any change of progress. Class
// maps and content maps are switched on or off, while the open maps and the content flags are only
// ever switched on.
void gUpdateClassUnlocks() {
    for (const stcClassUnlockRow& row : g_ClassUnlockTable) {
        if (row.gateFlag == -1) continue;
        const bool open = UnlockRowOpen(row);
        if (row.mapId == 0) continue;
        const uint8_t* dungeon = gFindDungeonRowByMap(static_cast<uint16_t>(row.mapId));
        if (dungeon == nullptr) continue;
        if (open) {
            PutDungeonFlag(dungeon, true);
            // Raised by any open class map while 1202 is clear; this function never clears it.
            if (!ProgressFlag(1202)) gSetGameFlag(3140);
        } else if (!(ProgressFlag(1099) && row.mapId == 3022)) {
            // Map 3022 is the exception: once 1099 is set its dungeon flag is left as it stands,
            // so a map already opened stays open when its row no longer qualifies.
            PutDungeonFlag(dungeon, false);
        }
    }
    for (int32_t flag : {8700, 8602, 8701, 8603}) gClearGameFlag(flag);
    for (const stcContentMapRow& row : g_ContentMapTable) {
        if (row.flag == -1) continue;
        // The row's own flag works in reverse: set, it shuts the map.
        const bool open =
            ProgressFlag(3702) && (ProgressFlag(1099) || ProgressFlag(2670)) && !ProgressFlag(row.flag);
        if (row.mapId == 0) continue;
        if (const uint8_t* dungeon = gFindDungeonRowByMap(row.mapId)) PutDungeonFlag(dungeon, open);
    }
    for (const stcOpenMapRow& row : g_OpenMapTable) {
        for (uint16_t mapId : row.mapIds) {
            if (mapId == 0) continue;
            const uint8_t* dungeon = gFindDungeonRowByMap(mapId);
            if (dungeon == nullptr) continue;
            // No progress condition here: each listed map with a dungeon.dat row is opened, and
            // its map record, where there is one, is marked as well.
            PutDungeonFlag(dungeon, true);
            if (stcMapRecord* record = gFindMapRecord(mapId)) {
                record->value48 = 1;
                record->bytes50[0] = 1;
            }
        }
    }
    for (const stcContentFlagRow& row : g_ContentFlagTable) gSetGameFlag(row.flag);
    for (const stcExtraChapterRow& row : g_ExtraChapterTable) {
        gSetGameFlag(row.alwaysSetFlag);
        // Follows progress both ways: with neither 1099 nor 2670 set, the flag is cleared again.
        if (row.progressFlag != -1) gPutGameFlag(row.progressFlag, ProgressFlag(1099) || ProgressFlag(2670));
    }
}

// No flag is both set and cleared in these lists, so the end state does not hang on their order.
// Flag 2670 itself is not among those written.
void gApplyFlag2670Set() {
    for (int32_t flag : {3704, 3702, 3703, 3710, 3713, 3714, 4214, 2245, 4083, 3702}) gSetGameFlag(flag);
    for (int32_t flag : {2502, 3401, 3402, 3403, 3404, 3406, 3407, 2511, 2512, 2513}) gClearGameFlag(flag);
    for (int32_t flag : {150, 151, 152, 153, 154, 160, 161, 162, 170, 250, 251, 252, 260, 270, 280, 360, 370, 371,
                         372, 373, 1482, 1483, 1513})
        gSetGameFlag(flag);
    const stcMapRecord* record = gFindActiveMapRecord(104);
    // Set only when map 104 has an active record whose value48 is still 0 and flag 2000 is clear;
    // without a record the flag is left alone.
    if (record != nullptr && record->value48 == 0 && !ProgressFlag(2000)) gSetGameFlag(5019);
    for (int32_t flag : {5011, 5012, 5013}) gClearGameFlag(flag);
    for (int32_t flag : {2222, 2223, 8624, 8625, 8625, 8902, 8903, 8904, 3690, 3691, 3700, 3701, 3716, 3711, 3712,
                         3717, 2230, 2237})
        gSetGameFlag(flag);
}
