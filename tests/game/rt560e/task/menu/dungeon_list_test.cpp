// The dungeon list over a fixture dungeon.dat: which maps the area and stage
// lists take under the game flags and the list kind, the fields each row
// copies into its map record (keeping the record's play state), the lists'
// capacities, and task 10 from its entry to a map entered.

#include "game/rt560e/task/menu/dungeon_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/map_tests.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "game/rt560e/task/field/field_screen_hooks.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace dungeon_list_test {

using fixtures::DungeonListFields;
using fixtures::DungeonListRow;
using game_test::BoundTable;

// Checks how dungeon rows become map records, and how those records are filtered into a list of
// areas and a list of one area's maps. The order matters: the rows are copied to the records
// first, then the kind is set and the area list built, and the stage list is built last from
// g_SelectedArea. Some tests call these steps directly, others run the select task, with 0 to
// enter it and 1 for a frame. Flags, map records, list state and roster are globals that the
// fixture resets around a test; what else a test changes, such as the screen hooks or the current
// map, it puts back itself.
constexpr uint16_t kOpen = 3000;
constexpr uint16_t kOpen2 = 3001;
// The fixture leaves this flag unset, so a row carrying it stays out of the lists.
constexpr uint16_t kClosed = 3002;
// Set by the fixture like the open flags, yet its row appears only under kind 1, so the kind
// decides and not just the flag.
constexpr uint16_t kKindOne = 5301;

// Ten maps: record i of the table is row i.
std::vector<uint8_t> TenMaps() {
    // A map's area is its id divided by 100, less one: 101 gives 0, 1501 gives 14 and 10101 gives
    // 100. The stage lists hold row positions in this table, so reordering the rows changes the
    // expected numbers.
    return fixtures::MakePlainMember({
        DungeonListRow({.mapId = 101, .flag = kOpen, .name = "Gate"}),          // 0: area 0
        DungeonListRow({.mapId = 102, .flag = kOpen, .name = "Hall"}),          // 1: area 0
        DungeonListRow({.mapId = 1801, .flag = kOpen, .name = "Online"}),       // 2: no area of its own
        DungeonListRow({.mapId = 1802, .flag = kOpen, .name = "Online 2"}),     // 3: area 17
        DungeonListRow({.mapId = 5001, .flag = kOpen2, .name = "Hidden"}),      // 4: no area of its own
        DungeonListRow({.mapId = 1701, .flag = kOpen, .name = "Band"}),         // 5: area 16, flag 1400 only
        DungeonListRow({.mapId = 301, .flag = kKindOne, .name = "Kind one"}),   // 6: kind 1 only
        DungeonListRow({.mapId = 2501, .flag = kClosed, .name = "Closed"}),     // 7: flag not set
        DungeonListRow({.mapId = 1501, .flag = kOpen, .name = "Played"}),       // 8: area 14, played
        DungeonListRow({.mapId = 10101, .flag = kOpen, .name = "Far"}),         // 9: area 100
    });
}

class DungeonList : public ::testing::Test {
protected:
    void SetUp() override {
        cursortest::InstallFakeServices();
        gClearGameFlags();
        // Must follow the clearing of all flags above, or the three open flags would be lost
        // again.
        for (uint16_t f : {kOpen, kOpen2, kKindOne}) gSetGameFlag(f);
        // A zero value48 counts as unvisited, so a test begins with no map played. The cast to
        // void* tells the compiler that clearing a class object bytewise is intended.
        std::memset(static_cast<void*>(g_GameWork.mapRecords), 0, sizeof g_GameWork.mapRecords);
        *gGetDungeonListState() = stcDungeonListState{};
        gSetSePlayedHook(LogSound);
        sounds().clear();
        // An empty roster means no one can deploy; a test that wants to enter a map has to add a
        // character first.
        for (int32_t r = 0; r < kRosterCapacity; ++r) g_GameWork.roster[r].mClear();
        g_GameWork.rosterCount = 0;
    }
    void TearDown() override {
        gSetSePlayedHook(nullptr);
        *gGetDungeonListState() = stcDungeonListState{};
        std::memset(static_cast<void*>(g_GameWork.mapRecords), 0, sizeof g_GameWork.mapRecords);
        gClearGameFlags();
        cursortest::ReleaseButtons();
        cursortest::RemoveFakeServices();
    }
    // Static, because LogSound is installed as a plain function and has no fixture object to write
    // to.
    static std::vector<int32_t>& sounds() {
        static std::vector<int32_t> log;
        return log;
    }
    static void LogSound(int32_t n) { sounds().push_back(n); }
};

// Copies only the counted entries, so values left behind the count by an earlier build do not
// disturb a comparison.
std::vector<int32_t> Areas(const stcDungeonListState& s) { return {s.mAreas, s.mAreas + s.mAreaCount}; }
std::vector<int32_t> Stages(const stcDungeonListState& s) { return {s.mStages, s.mStages + s.mStageCount}; }

TEST_F(DungeonList, TenRowsToTheAreaAndStageLists) {
    BoundTable table(&g_DungeonDat, TenMaps());
    // In the plain case area 0 comes from rows 0 and 1, area 14 from row 8 and area 17 from row 3.
    // Row 5 waits for flag 1400, row 6 for kind 1, row 7 has its flag unset, and row 9 lies in
    // area 100, which is not listed. Rows 2 and 4 add no area themselves but do appear once their
    // area is selected.
    const struct {
        const char* name;
        std::vector<int32_t> flags;
        int32_t kind;
        std::vector<int32_t> areas;
        int32_t selected;
        std::vector<int32_t> stages;
    } cases[] = {
        {"plain", {}, 0, {0, 14, 17}, 17, {2, 3}},
        {"1801 and 5001 show in their stage lists", {}, 0, {0, 14, 17}, 49, {4}},
        {"flag 1400: only ids 1700-1799", {1400}, 0, {16}, 16, {5}},
        {"flag 3221: below 2000 only played maps", {3221}, 0, {14}, 0, {}},
        {"kind 1: unlock flags 5301-5599", {}, 1, {2}, 2, {6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes back the filter flags of the case before, which would otherwise narrow this one as
        // well.
        for (int32_t f : {1400, 3221}) gClearGameFlag(f);
        for (int32_t f : c.flags) gSetGameFlag(f);
        gCopyDungeonDataToMapRecords();
        // Record 8 is map 1501. Marking it played is what lets it through flag 3221, where the
        // unplayed maps below 2000 drop out.
        g_GameWork.mapRecords[8].value48 = 1;
        stcDungeonListState& s = *gGetDungeonListState();
        // Both builds filter by the kind, so it has to be set before them.
        gDungeonListSetKind(&s, c.kind);
        gBuildAreaList(&s);
        EXPECT_EQ(Areas(s), c.areas);
        // This is an area number, not a row of the area list. Area 49 is selected although the
        // list does not contain it, and its map 5001 is still found.
        g_SelectedArea = c.selected;
        gBuildStageList(&s);
        EXPECT_EQ(Stages(s), c.stages);
        // Holds for the empty list under flag 3221 too: finding no maps does not keep the stage
        // screen from becoming current.
        EXPECT_EQ(s.mScreen, kDungeonScreenStages);
    }
    // Area 0: two maps, both unvisited; area 14 one visited map.
    for (int32_t f : {1400, 3221}) gClearGameFlag(f);
    stcDungeonListState& s = *gGetDungeonListState();
    // The last case left kind 1 behind, under which area 0 would not be listed.
    gDungeonListSetKind(&s, 0);
    gBuildAreaList(&s);
    ASSERT_EQ(s.mAreaCount, 3);
    // The counts run parallel to mAreas: slot 0 is area 0 with rows 0 and 1, and slot 1 is area
    // 14, whose single map was marked played in the loop.
    EXPECT_EQ(s.mAreaUnvisited[0], 2);
    EXPECT_EQ(s.mAreaUnvisited[1], 0);
    EXPECT_EQ(gAreaNameTextId(0), 80633u);
    EXPECT_EQ(gAreaNameTextId(39), 80654u);
    EXPECT_EQ(gAreaNameTextId(18), 10010u);
}

TEST_F(DungeonList, ARowCopiesItsFieldsAndKeepsThePlayState) {
    // The 54 bytes start at row byte 24 and count up from 1, so a value v found in the record came
    // from row byte v + 23. Being distinct and nonzero, they show a swapped or missed copy.
    std::vector<uint8_t> bytes24(54);
    for (size_t k = 0; k < bytes24.size(); ++k) bytes24[k] = static_cast<uint8_t>(k + 1);
    const std::string longName(70, 'n');
    BoundTable table(&g_DungeonDat, fixtures::MakePlainMember({DungeonListRow({.mapId = 204,
                                                                              .icon = 5,
                                                                              .flag = kOpen,
                                                                              .word22 = 77,
                                                                              .values = {11, 22, 33, 44},
                                                                              .bytes24 = bytes24,
                                                                              .startX = 6,
                                                                              .startY = 9,
                                                                              .used = 7,
                                                                              .name = longName})}));
    stcMapRecord& r = g_GameWork.mapRecords[0];
    // Set before the copy, to show that copying a row does not reset it.
    r.value48 = 3;
    gCopyDungeonDataToMapRecords();
    // The record is read by byte offset, so these checks pin its layout; moving a field in the
    // record means changing the offsets here.
    const auto* rec = reinterpret_cast<const uint8_t*>(&r);
    // Puts the value together low byte first, which also works at offsets that are not aligned for
    // a 16-bit read.
    auto u16 = [rec](size_t at) { return static_cast<uint16_t>(rec[at] | (rec[at + 1] << 8)); };
    auto u32 = [u16](size_t at) { return static_cast<uint32_t>(u16(at) | (u16(at + 2) << 16)); };
    EXPECT_EQ(r.value48, 3) << "the play state stays";
    EXPECT_EQ(r.active, 1);
    EXPECT_EQ(r.mapId, 204);
    EXPECT_EQ(r.value56, kOpen);
    EXPECT_EQ(u16(54), 77);
    EXPECT_EQ(rec[0], 6);
    EXPECT_EQ(rec[1], 9);
    EXPECT_EQ(rec[127], 4) << "a count above 4 counts as 4";
    // Four parallel groups of four entries each. For k = 2, record byte 125 must hold 43, which
    // came from row byte 66, and the 32-bit value at offset 40 must be 33.
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(u32(32 + 4 * k), 11u * (k + 1));
        EXPECT_EQ(rec[123 + k], 41 + k) << "row bytes 64-67";
        EXPECT_EQ(rec[131 + k], 25 + k) << "row bytes 48-51";
        // Reading 16 bits also checks that the upper byte is zero, so a neighbouring byte copied
        // along with it would show.
        EXPECT_EQ(u16(140 + 2 * k), 29 + k) << "row bytes 52-55 widened";
        EXPECT_EQ(rec[135 + k], 33 + k);
        EXPECT_EQ(u16(148 + 2 * k), 37 + k);
    }
    EXPECT_EQ(rec[2], 1) << "row bytes 24-31";
    EXPECT_EQ(rec[10], 9) << "row bytes 32-47";
    // The rest of the row does not keep its order in the record: row bytes 70 and 71 go to 128 and
    // 129, byte 72 goes back to 26, and bytes 75 and 76 are widened to 16 bits at 156 and 158.
    EXPECT_EQ(rec[26], 49);
    EXPECT_EQ(rec[128], 47);
    EXPECT_EQ(rec[129], 48);
    EXPECT_EQ(rec[130], 50);
    EXPECT_EQ(rec[27], 51);
    EXPECT_EQ(u16(156), 52);
    EXPECT_EQ(u16(158), 53);
    EXPECT_EQ(rec[160], 54);
    // The 70-letter name keeps 62 bytes, and strlen finding that length shows that a terminator
    // follows them.
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(r.bytes58)), 62u) << "a long name is cut";
}

TEST_F(DungeonList, ListsKeepTheirCapacities) {
    std::vector<fixtures::RowBytes> rows;
    // Ids 601 to 622 all fall in area 5, two more maps than the area's limit of 20.
    for (int32_t i = 0; i < 22; ++i) rows.push_back(DungeonListRow({.mapId = static_cast<uint16_t>(601 + i), .flag = kOpen}));
    // 99 / 100 is 0, less one gives -1, an area that must not reach the list. The next row gives
    // 100 - 1 = 99, which is listed, unlike the area 100 of the ten-map table.
    rows.push_back(DungeonListRow({.mapId = 99, .flag = kOpen}));     // area -1
    rows.push_back(DungeonListRow({.mapId = 10050, .flag = kOpen}));  // area 99
    BoundTable table(&g_DungeonDat, fixtures::MakePlainMember(rows));
    gCopyDungeonDataToMapRecords();
    stcDungeonListState& s = *gGetDungeonListState();
    gBuildAreaList(&s);
    EXPECT_EQ(Areas(s), (std::vector<int32_t>{5, 99}));
    // The count stops at the limit instead of reaching 22.
    EXPECT_EQ(s.mAreaUnvisited[0], kDungeonMapsPerArea) << "a 21st map of an area is left out";
}

TEST_F(DungeonList, TheTaskListsChoosesAndRefusesAnEmptyParty) {
    BoundTable table(&g_DungeonDat, TenMaps());
    std::vector<std::string> popups;
    // A lambda without captures can still use a static local, so this pointer leads the hook to
    // the vector of the current run.
    static std::vector<std::string>* seen;
    seen = &popups;
    // Kept for the end of the test. The replacement writes through a pointer to a local vector, so
    // it must not stay installed once the test returns.
    const stcFieldScreenHooks saved = gFieldScreenHooks();
    stcFieldScreenHooks hooks = saved;
    hooks.mMessageWindow = [](int32_t, int32_t, int32_t, int32_t, int32_t, const int32_t*, const char*, const char*) {
        seen->push_back("popup");
    };
    gSetFieldScreenHooks(&hooks);
    stcDungeonListState& s = *gGetDungeonListState();
    // An argument of 0 enters the task and builds the area list; 1 runs one frame with the buttons
    // set at that moment.
    gDungeonSelectTask(0);
    EXPECT_EQ(s.mScreen, kDungeonScreenAreas);
    ASSERT_EQ(Areas(s), (std::vector<int32_t>{0, 14, 17}));
    cursortest::SetButtons({}, {{8, 2}});
    gDungeonSelectTask(1);
    // Released at once, or the following frames would still see the decide button.
    cursortest::ReleaseButtons();
    EXPECT_EQ(s.mSubState, 1);
    EXPECT_EQ(g_SelectedArea, 0);
    EXPECT_EQ(s.mReturnFlag, 1);
    // The decide only begins the change of screen, at sub-state 1; these frames without buttons
    // let it finish.
    for (int32_t i = 0; i < 30; ++i) gDungeonSelectTask(1);
    EXPECT_EQ(s.mScreen, kDungeonScreenStages);
    EXPECT_EQ(Stages(s), (std::vector<int32_t>{0, 1}));
    // Down to the second map, then decide: no one can deploy, so the popup.
    cursortest::SetButtons({}, {{1, 2}});
    gDungeonSelectTask(1);
    cursortest::SetButtons({}, {{8, 2}});
    // Drops the sounds of the earlier steps, so that the refusal's sound 4 has to be the only one
    // in the log.
    sounds().clear();
    gDungeonSelectTask(1);
    cursortest::ReleaseButtons();
    // The refusal leaves the cursor on the map that was chosen.
    EXPECT_EQ(s.mStageRow, 1);
    EXPECT_EQ(popups.size(), 1u);
    EXPECT_EQ(sounds(), std::vector<int32_t>{4});
    // Cancel goes back to the area list.
    cursortest::SetButtons({}, {{7, 2}});
    gDungeonSelectTask(1);
    cursortest::ReleaseButtons();
    EXPECT_EQ(s.mScreen, kDungeonScreenAreas);
    // Back from a battle (mode 1) the stage list keeps its cursor.
    gDungeonListSetMode(&s, 1);
    // The same entry call opened the area list earlier; with mode 1 it goes straight to the
    // stages, with row 1 still selected.
    gDungeonSelectTask(0);
    EXPECT_EQ(s.mScreen, kDungeonScreenStages);
    EXPECT_EQ(s.mStageRow, 1);
    gSetFieldScreenHooks(&saved);
}

// The game flow's map tests shape both lists: an area-40 map whose content
// row's ids are not registered stays out (and out of its area's count),
// one without a row is listed; flag 1300 opens area 70 and closes the
// rest; the listed-item list notes a map; a map whose class unlock row
// needs a roster place cannot be entered with a full roster.
TEST_F(DungeonList, TheGameFlowsMapTestsShapeTheLists) {
    BoundTable table(&g_DungeonDat, fixtures::MakePlainMember({
        DungeonListRow({.mapId = 101, .flag = kOpen, .name = "Gate"}),          // 0: area 0
        DungeonListRow({.mapId = 4001, .flag = kOpen, .name = "Content"}),      // 1: area 39, content row
        DungeonListRow({.mapId = 4009, .flag = kOpen, .name = "No row"}),       // 2: area 39
        DungeonListRow({.mapId = 7001, .flag = kOpen, .name = "Chapter"}),      // 3: area 69
        DungeonListRow({.mapId = 301, .flag = kKindOne, .name = "Kind one"}),   // 4: kind 1, area 2
        DungeonListRow({.mapId = 3003, .flag = kOpen, .name = "Unlock"}),       // 5: area 29
    }));
    // The case names count areas from one, the lists from zero: area 40 is 39 here and area 70 is
    // 69. Map 4001 is held back by its content row, so area 39 is present only because of map
    // 4009.
    const struct {
        const char* name;
        std::vector<int32_t> flags;
        int32_t kind;
        std::vector<int32_t> areas;
    } cases[] = {
        {"area 40 needs its row's ids; area 70 needs flag 1300", {}, 0, {0, 29, 39}},
        {"flag 1300: area 70 only", {1300}, 0, {69}},
        {"kind 1", {}, 1, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gClearGameFlag(1300);
        for (int32_t f : c.flags) gSetGameFlag(f);
        // Copies the rows again for each case, before the lists are rebuilt under its flags.
        gCopyDungeonDataToMapRecords();
        for (int32_t i = 0; i < 6; ++i) g_GameWork.mapRecords[i].value48 = 1;
        stcDungeonListState& s = *gGetDungeonListState();
        gDungeonListSetKind(&s, c.kind);
        gBuildAreaList(&s);
        EXPECT_EQ(Areas(s), c.areas);
    }
    gClearGameFlag(1300);
    EXPECT_EQ(gCountMapRecordsOfArea(&g_GameWork, 39), 1) << "only the map without a content row counts";

    // A note of map 301 in the listed-item list: its area shows the mark.
    stcListedItemList& notes = g_GameWork.listedItemList;
    // The fixture does not reset the listed-item list, so the test keeps its count and restores it
    // below.
    const uint8_t savedCount = notes.listedItemCount;
    notes.listedItemCount = 1;
    notes.listedItems[0].mapId = 301;
    stcDungeonListState& s = *gGetDungeonListState();
    // Map 301 is listed only under kind 1, where area 2 is the single area, so its note must
    // appear in slot 0.
    gDungeonListSetKind(&s, 1);
    gBuildAreaList(&s);
    ASSERT_EQ(s.mAreaCount, 1);
    EXPECT_EQ(s.mAreaNotes[0], 1);
    EXPECT_TRUE(gIsMapNoted(301));
    EXPECT_FALSE(gIsMapNoted(101));
    notes.listedItemCount = savedCount;
    notes.listedItems[0].mapId = 0;

    // Map 3003's unlock row adds a character to the roster: a full roster
    // refuses it; a map without an unlock row is entered all the same.
    g_GameWork.rosterCount = kRosterCapacity;
    EXPECT_FALSE(gCanEnterMap(3003));
    EXPECT_TRUE(gCanEnterMap(101)) << "no unlock row";
    g_GameWork.rosterCount = 0;
}

// A map entered from the list counts as reached from then on: its record's
// reached byte is set (and the current map's copy), no other record's, and
// the map editor, which offers only maps reached, now lists it as terrain.
TEST_F(DungeonList, AMapEnteredIsReachedAndTheMapEditorOffersIt) {
    BoundTable table(&g_DungeonDat, fixtures::MakePlainMember({DungeonListRow({.mapId = 101, .flag = kOpen, .name = "Gate"}),
                                                              DungeonListRow({.mapId = 102, .flag = kOpen2, .name = "Hall"})}));
    // The editor has its own map table. Its rows carry the same ids and flags as the dungeon rows,
    // so the reached byte is what separates the two maps.
    BoundTable editorMaps(&g_MapEditMapData, fixtures::MakePlainMember({fixtures::MapEditMapRow({101, "Gate", 0, kOpen}),
                                                                      fixtures::MapEditMapRow({102, "Hall", 0, kOpen2})}));
    stcCharaRecord& leader = g_GameWork.roster[0];
    // A character in use with hit points left can deploy; with an empty roster the decide would
    // end in the popup, as in the test of the empty party.
    leader.inUse = 1;
    leader.hp = leader.stat[0] = 40;
    g_GameWork.rosterCount = 1;
    // Entering a map overwrites the current map and its index, which the fixture does not reset,
    // so both are saved here.
    const stcMapRecord savedCurrent = g_GameWork.currentMap;
    const int16_t savedIndex = g_GameWork.currentMapIndex;
    const auto editor = std::make_unique<clsMapEdit>();
    gCopyDungeonDataToMapRecords();
    // Both maps' flags are set already, so an empty list shows that an open map is not offered
    // until it has been reached.
    EXPECT_EQ(editor->mBuildAreaMapList(0), 0) << "nothing reached yet";

    stcDungeonListState& s = *gGetDungeonListState();
    gDungeonSelectTask(0);
    ASSERT_EQ(Areas(s), (std::vector<int32_t>{0}));
    cursortest::SetButtons({}, {{8, 2}});
    gDungeonSelectTask(1);
    cursortest::ReleaseButtons();
    // Stops as soon as the stage list is up, and the bound of 30 makes a change that never comes
    // fail the check below instead of hanging.
    for (int32_t i = 0; i < 30 && s.mScreen != kDungeonScreenStages; ++i) gDungeonSelectTask(1);
    ASSERT_EQ(s.mScreen, kDungeonScreenStages);
    ASSERT_EQ(Stages(s), (std::vector<int32_t>{0, 1}));
    cursortest::SetButtons({}, {{8, 2}});
    // The cursor was not moved, so this decide enters the first row, which is map record 0.
    gDungeonSelectTask(1);
    cursortest::ReleaseButtons();
    ASSERT_EQ(g_GameWork.currentMapIndex, 0) << "the first map entered";
    EXPECT_EQ(g_GameWork.mapRecords[0].reached, 1);
    EXPECT_EQ(g_GameWork.currentMap.reached, 1);
    EXPECT_EQ(g_GameWork.mapRecords[1].reached, 0) << "the map not entered";

    // Fatal on a wrong count, because the next line reads the first entry.
    ASSERT_EQ(editor->mBuildAreaMapList(0), 1);
    EXPECT_EQ(editor->mAreaMaps[0], 0) << "the entered map's row";
    // Copying the rows again, as happens when the lists are prepared, must not wipe what the
    // player has reached.
    gCopyDungeonDataToMapRecords();
    EXPECT_EQ(g_GameWork.mapRecords[0].reached, 1) << "the list's copy of its rows keeps it";
    g_GameWork.currentMap = savedCurrent;
    g_GameWork.currentMapIndex = savedIndex;
    leader.mClear();
    g_GameWork.rosterCount = 0;
}

}  // namespace dungeon_list_test
