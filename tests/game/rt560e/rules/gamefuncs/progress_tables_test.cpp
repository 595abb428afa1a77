// The progress tables and the class unlock rules over game flag states and
// dungeon.dat rows the test binds.
#include "game/rt560e/rules/gamefuncs/progress_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fixtures::DungeonMapRow;
using fixtures::MakePlainMember;
using game_test::BoundTable;

// The read-only bytes are the rows as the data holds them.
TEST(ProgressTables, RowsAreLaidOutAsStored) {
    // Rows are viewed as raw bytes so that a moved or resized field fails here even if the struct
    // still compiles. Two-byte values are put together low byte first: 480 is 0x1E0, so byte 2
    // holds 0xE0 and byte 3 holds 0x01.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&g_ClassUnlockTable[28]);
    EXPECT_EQ(bytes[2] | bytes[3] << 8, 480);      // class id
    EXPECT_EQ(bytes[4] | bytes[5] << 8, 3022);     // map id
    EXPECT_EQ(bytes[8] | bytes[9] << 8, 1273);     // gate flag
    const auto* row16 = reinterpret_cast<const uint8_t*>(&g_ClassUnlockTable[16]);
    EXPECT_EQ(row16[20], 1);                       // new-cycle value
    EXPECT_EQ(row16[28] | row16[29] << 8, 8651);   // roster flag
    const auto* row6 = reinterpret_cast<const uint8_t*>(&g_ClassUnlockTable[6]);
    // Four 0xff bytes are -1 as a signed 32-bit number, the value the other tests compare gateFlag
    // with to skip rows that have no gate.
    EXPECT_EQ(std::memcmp(row6 + 8, "\xff\xff\xff\xff", 4), 0);  // no gate flag
    EXPECT_EQ(g_ContentMapTable[6].mapId, 0);
    EXPECT_EQ(g_ContentMapTable[8].contentNumber, 200);
    EXPECT_EQ(g_OpenMapTable[1].mapIds[4], 8007);
    EXPECT_EQ(g_ExtraChapterTable[2].firstMapId, 7005);
    EXPECT_EQ(gGetClassUnlockRowCount(), 30);
}

TEST(ProgressTables, Lookups) {
    EXPECT_EQ(gGetClassUnlockRowByClass(2205), &g_ClassUnlockTable[6]);  // family 2200
    EXPECT_EQ(gGetClassUnlockRowByClass(260), &g_ClassUnlockTable[0]);
    EXPECT_EQ(gGetClassUnlockRowByClass(263), nullptr);  // unique: not rounded
    // With 30 rows the valid indexes are 0 to 29. The first index past the end and a negative one
    // both give null, so a caller can test the result instead of the index.
    EXPECT_EQ(gGetClassUnlockRow(29), &g_ClassUnlockTable[29]);
    EXPECT_EQ(gGetClassUnlockRow(30), nullptr);
    EXPECT_EQ(gGetClassUnlockRow(-1), nullptr);
    EXPECT_TRUE(gIsClassInUnlockTable(260));
    EXPECT_FALSE(gIsClassInUnlockTable(2200));  // not a unique class id
    EXPECT_FALSE(gIsClassInUnlockTable(263));
    // The two searches are not interchangeable: class 263 is found by this one but refused by
    // gIsClassInUnlockTable and by the row lookup above.
    EXPECT_TRUE(gFindClassUnlockEntry(263));
    EXPECT_TRUE(gFindClassUnlockEntry(1010));
    EXPECT_EQ(gGetContentItemRow(7)->itemIds[0], 922);
    EXPECT_EQ(gGetContentItemRow(10), nullptr);
    EXPECT_TRUE(gIsOpenMapTableMap(8003));
    EXPECT_FALSE(gIsOpenMapTableMap(8014));
    // Map id 0 also counts as listed, so a caller for whom 0 means no map has to test for that
    // before asking.
    EXPECT_TRUE(gIsOpenMapTableMap(0));
}

// The rules read and write global flags and g_GameWork, so the state is cleared both before and
// after each test. Clearing afterwards keeps other tests in the same process from seeing leftover
// flags or characters.
class ClassUnlockRules : public ::testing::Test {
protected:
    void SetUp() override {
        gClearGameFlags();
        Reset();
    }
    void TearDown() override {
        gClearGameFlags();
        Reset();
    }
    // Map records are reset whole, but characters lose only their class id and the list counts go
    // to zero. A test that changes another character field has to restore it itself.
    static void Reset() {
        for (stcMapRecord& record : g_GameWork.mapRecords) record = stcMapRecord{};
        g_GameWork.rosterCount = 0;
        g_GameWork.charas2Count = 0;
        g_GameWork.guestCount = 0;
        for (stcCharaRecord& r : g_GameWork.roster) r.classId = 0;
        for (stcCharaRecord& r : g_GameWork.charas2) r.classId = 0;
    }
    // Adds to the flags already set; nothing is cleared first, so several calls in one test build
    // up a state.
    static void Set(std::initializer_list<int32_t> flags) {
        for (int32_t flag : flags) gSetGameFlag(flag);
    }
    static bool Flag(int32_t flag) { return gCheckGameFlag(flag) != 0; }
};

// Every map of a row with a gate flag, its own open flag in its dungeon.dat row.
std::vector<fixtures::RowBytes> GatedMapRows() {
    // The open flag is the map id plus 10000, so map 3022 gets flag 13022, which still fits the
    // 16-bit field. Rows without a gate or a map are left out, and a map named by two unlock rows
    // is added twice.
    std::vector<fixtures::RowBytes> rows;
    for (const stcClassUnlockRow& row : g_ClassUnlockTable)
        if (row.gateFlag != -1 && row.mapId != 0)
            rows.push_back(DungeonMapRow(static_cast<uint16_t>(row.mapId), static_cast<uint16_t>(10000 + row.mapId)));
    return rows;
}

TEST_F(ClassUnlockRules, WithoutTheStoryEndEveryGatedMapCloses) {
    BoundTable<clsDataBase<stcDungeonDat>> dungeons(&g_DungeonDat, MakePlainMember(GatedMapRows()));
    // The open flags are set beforehand so that finding them clear afterwards proves the update
    // closed the maps, not merely that it left them alone.
    for (const stcClassUnlockRow& row : g_ClassUnlockTable)
        if (row.gateFlag != -1) gSetGameFlag(10000 + row.mapId);
    gUpdateClassUnlocks();
    for (const stcClassUnlockRow& row : g_ClassUnlockTable) {
        if (row.gateFlag == -1) continue;
        EXPECT_FALSE(Flag(10000 + row.mapId)) << row.mapId;
    }
    EXPECT_FALSE(Flag(3140));
}

TEST_F(ClassUnlockRules, StoryFlagsOpenTheMapsTheirRulesAllow) {
    BoundTable<clsDataBase<stcDungeonDat>> dungeons(&g_DungeonDat, MakePlainMember(GatedMapRows()));
    // Each case lists the complete set of flags before the update. Flags 1099 and 2670 can each
    // open a plain row, while the class 400 and 480 cases show rows that ask for more than either
    // one alone.
    const struct {
        const char* name;
        std::vector<int32_t> flags;
        int32_t mapId;
        bool open;
    } cases[] = {
        {"story end opens a plain row", {1099}, 3003, true},
        {"post-story state opens it too", {2670}, 3003, true},
        {"its closing flag keeps it shut", {1099, 1212}, 3003, false},
        {"class 160 needs class 150 held", {1099}, 3005, false},
        {"class 400 needs flag 8609", {2670}, 3016, false},
        {"class 400 with flag 8609", {2670, 8609}, 3016, true},
        {"class 480 needs flag 1099", {2670}, 3022, false},
        {"class 350 and 360 open while neither is held", {2670}, 3013, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for every case, since an open flag left by the previous one could make a closed
        // map look open. The roster stays empty throughout, which is why class 160's map remains
        // shut.
        gClearGameFlags();
        for (int32_t flag : c.flags) gSetGameFlag(flag);
        gUpdateClassUnlocks();
        EXPECT_EQ(Flag(10000 + c.mapId), c.open);
    }
}

TEST_F(ClassUnlockRules, Class480OpensOnlyWithEveryRequiredFlag) {
    BoundTable<clsDataBase<stcDungeonDat>> dungeons(&g_DungeonDat, MakePlainMember(GatedMapRows()));
    const std::vector<int32_t> required = {1151, 1153, 1155, 1157, 1159, 1161, 1171, 1173, 1175, 1177,
                                           1212, 1214, 1216, 1218, 1220, 1222, 1224, 1226, 1228, 1230,
                                           1232, 1236, 1234, 1242, 1238, 1240, 1244, 1246, 1248};
    // Starts with 2670 and the whole list but without 1099, so the first check isolates 1099 as
    // the one condition still lacking.
    Set({2670});
    for (int32_t flag : required) gSetGameFlag(flag);
    gUpdateClassUnlocks();
    EXPECT_FALSE(Flag(13022));  // flag 2670 alone keeps it closed
    gSetGameFlag(1099);
    gUpdateClassUnlocks();
    EXPECT_TRUE(Flag(13022));
    // Taking away one required flag makes the row's condition fail again, yet the open flag
    // survives while 1099 is set. An update can therefore give different results for equal story
    // flags, depending on whether the map was open before.
    gClearGameFlag(1248);
    gUpdateClassUnlocks();
    EXPECT_TRUE(Flag(13022));  // with 1099 set, map 3022 keeps its flag when not open
    gClearGameFlag(1099);
    gSetGameFlag(2670);
    gUpdateClassUnlocks();
    EXPECT_FALSE(Flag(13022));
}

TEST_F(ClassUnlockRules, HeldClassesDecideTheirMaps) {
    BoundTable<clsDataBase<stcDungeonDat>> dungeons(&g_DungeonDat, MakePlainMember(GatedMapRows()));
    Set({1099});
    // Count and class id are set together for both lists. Class 150 stands in the roster and class
    // 360 in charas2, so the checks show that held classes are looked up in both.
    g_GameWork.rosterCount = 1;
    g_GameWork.roster[0].classId = 150;
    g_GameWork.charas2Count = 1;
    g_GameWork.charas2[0].classId = 360;
    gUpdateClassUnlocks();
    EXPECT_TRUE(Flag(13005));   // class 160's map: class 150 is held
    EXPECT_FALSE(Flag(13013));  // rows 13 and 14: class 360 is held
    EXPECT_FALSE(Flag(13008));  // class 300 needs class 80
    EXPECT_TRUE(Flag(3140));    // an open map with flag 1202 clear
}

TEST_F(ClassUnlockRules, ContentOpenAndChapterMaps) {
    std::vector<fixtures::RowBytes> rows = {DungeonMapRow(4001, 14001), DungeonMapRow(8003, 18003),
                                            DungeonMapRow(8013, 18013)};
    BoundTable<clsDataBase<stcDungeonDat>> dungeons(&g_DungeonDat, MakePlainMember(rows));
    // The record sits at index 7 although map 8003 is the second dungeon row, so its place in
    // mapRecords need not follow the row order.
    g_GameWork.mapRecords[7].mapId = 8003;
    Set({3702, 2670, 8700, 8602});
    gUpdateClassUnlocks();
    EXPECT_TRUE(Flag(14001));
    EXPECT_TRUE(Flag(18003));
    EXPECT_TRUE(Flag(18013));
    EXPECT_EQ(g_GameWork.mapRecords[7].value48, 1);
    EXPECT_EQ(g_GameWork.mapRecords[7].bytes50[0], 1);
    // Flags 8700 and 8602 went in set and come out clear: the update uses them up, so a second run
    // does not start from the same state.
    EXPECT_FALSE(Flag(8700));
    EXPECT_FALSE(Flag(8602));
    EXPECT_TRUE(Flag(8900) && Flag(8901));
    EXPECT_TRUE(Flag(8650) && Flag(8655));
    EXPECT_TRUE(Flag(5251) && Flag(8656));
    gClearGameFlag(2670);
    gSetGameFlag(1280);  // the content row's own flag closes it
    gUpdateClassUnlocks();
    EXPECT_FALSE(Flag(14001));
    // Flag 5251 falls together with the content map's flag, so it follows the current state and is
    // not a lasting record of an earlier opening.
    EXPECT_FALSE(Flag(5251));
}

TEST_F(ClassUnlockRules, ClosingAContentMapByMember) {
    BoundTable<clsDataBase<stcDungeonDat>> dungeons(
        &g_DungeonDat, MakePlainMember({DungeonMapRow(3003, 1), DungeonMapRow(4002, 14002)}));
    g_GameWork.mapRecords[1].mapId = 4002;
    g_GameWork.mapRecords[1].value48 = 5;
    g_GameWork.mapRecords[1].bytes50[0] = 1;
    // Both flags are set so that the checks can tell clearing one row's flag from clearing a
    // neighbour's too.
    Set({1281, 1282});
    gCloseContentMapByMember(439);  // a member of row 1 (map 4002)
    EXPECT_FALSE(Flag(1281));
    EXPECT_TRUE(Flag(1282));
    EXPECT_EQ(g_GameWork.mapRecords[1].value48, 0);  // the record of map 4002's dungeon.dat row
    EXPECT_EQ(g_GameWork.mapRecords[1].bytes50[0], 0);
    gCloseContentMapByMember(0);  // empty slots list nothing
    EXPECT_TRUE(Flag(1282));
}

TEST_F(ClassUnlockRules, RosterRoomForAMap) {
    EXPECT_TRUE(gCheckRosterRoomForMap(1234));  // no unlock rows
    // Only the count is raised while the entries keep class id 0, so the change from room to no
    // room comes from rosterCount alone.
    g_GameWork.rosterCount = 64;
    EXPECT_FALSE(gCheckRosterRoomForMap(3003));
    EXPECT_TRUE(gCheckRosterRoomForMap(3005));  // class 160 does not count
    Set({8651});
    EXPECT_TRUE(gCheckRosterRoomForMap(6004));  // its roster flag is set
    g_GameWork.rosterCount = 0;
}

TEST_F(ClassUnlockRules, PostStoryRewrite) {
    g_GameWork.mapRecords[3].mapId = 104;
    g_GameWork.mapRecords[3].active = 1;
    Set({2502, 5011});
    gApplyFlag2670Set();
    for (int32_t flag : {3704, 3702, 150, 373, 1513, 5019, 8625, 2237}) EXPECT_TRUE(Flag(flag)) << flag;
    for (int32_t flag : {2502, 5011}) EXPECT_FALSE(Flag(flag)) << flag;
    gClearGameFlags();
    // The map id stays 104 and only active changes. The flags were cleared just before, so flag
    // 5019 from the first call cannot carry over into this check.
    g_GameWork.mapRecords[3].active = 0;
    gApplyFlag2670Set();  // no active record for map 104: its test is left out
    EXPECT_FALSE(Flag(5019));
}

}  // namespace
