// The field's residents over the cursor tests' world: the town's resident
// list and its 64-entry bound, the snapshot of a floor put back, and the
// combination event of a generated floor.

#include <gtest/gtest.h>

#include <memory>

#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/commands/system/system_commands.h"
#include "game/rt560e/screens/field/field_residents.h"
#include "game/rt560e/screens/townedit/town_edit.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

// The fixture puts the residents' tests on the cursor tests' scene and resets the globals they
// change: the resident count, the cell attributes, the snapshot count, the item world's item and
// flags 4221 and 4222. These outlive a test, so a new test that changes another global has to
// restore it here or in its own body.
class FieldResidents : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so the failure has
        // to be asked for here before going on.
        if (HasFatalFailure()) return;
        gSetTownResidentCount(0);
    }
    void TearDown() override {
        gRemoveGameHooks();  // a test runs through the program's own wiring
        gSetTownResidentCount(0);
        cursortest::ResetHeights();
        for (uint8_t& a : g_HexMap.m_cellAttr) a = 0;
        g_FieldSnapshotCount = 0;
        g_GameWork.g_ItemWorldItem.mClear();
        gClearGameFlag(4222);
        gClearGameFlag(4221);
        CursorScene::TearDown();
    }
    // Closes one cell through its attribute. A test that needs the cell open again sets it back to
    // 0 itself; otherwise TearDown clears the whole map.
    void Block(int32_t cx, int32_t cz) { g_HexMap.m_cellAttr[clsHexMap::mCellIndex(cx, cz)] = 1; }
};

// Each case fills the list up to its bound, stands a unit on a blocked cell and lets the placement
// run. With 63 stored the unit takes index 63, the last of 64, and the count becomes 64; with 64
// stored nothing is appended and the unit is released.
TEST_F(FieldResidents, ABlockedResidentMovesToAFreeSpotUnlessTheListIsFull) {
    struct Case {
        const char* name;
        int32_t stored;
        bool stays;
        int32_t countAfter;
    };
    const Case cases[] = {
        {"63 stored: the resident moves and is appended", 63, true, 64},
        {"64 stored: the 65th is released as without a spot", 64, false, 64},
    };
    cursortest::ResetHeights(-10.0f);  // ground everywhere
    for (const Case& c : cases) {
        // The filler entries have positions of -1, so they use up list entries without standing on
        // a cell.
        for (int32_t i = 0; i < c.stored; ++i) gSetTownResident(i, {4000, -1.0f, 0.0f, -1.0f, 0, 0, 0});
        gSetTownResidentCount(c.stored);
        stcCharaRecord* record = Record(0, 1010);
        clsCharacter* unit = Place(5, record, 1010, 10, 10);
        ASSERT_NE(unit, nullptr);
        Block(10, 10);
        gPlaceTownResidents();
        EXPECT_EQ(unit->mIsActive(), c.stays) << c.name;
        EXPECT_EQ(gGetTownResidentCount(), c.countAfter) << c.name;
        if (c.stays) {
            const stcTownResident e = gGetTownResident(63);
            EXPECT_EQ(e.mClassId, 1010) << c.name;
            EXPECT_EQ(e.mKept, 1) << c.name;
            // A cell is 12 units wide, so an x from 120 up to 132 is column 10. The check asks for
            // another column and leaves z open.
            EXPECT_NE(static_cast<int32_t>(unit->mPos[0] / 12), 10) << c.name;
            unit->mRelease();
        }
        // The next case places its unit on this same cell and blocks it afterwards, so both cases
        // start from the same map.
        g_HexMap.m_cellAttr[clsHexMap::mCellIndex(10, 10)] = 0;
    }
}

// The town editor's free cell: the first cell in x-outer, z-inner order that
// is open, has ground, holds at most 8 units and is not the cell of an
// earlier stored unit slot (an empty slot stands nowhere); the units
// counted are object units.
TEST_F(FieldResidents, TheFreeCellIsTheFirstOpenGroundedUncrowdedCellNoStoredSlotHolds) {
    cursortest::ResetHeights(-10.0f);
    Block(0, 0);
    gSetTownResident(0, {4000, 6.0f, 0.0f, 18.0f, 0, 0, 0});   // cell (0, 1)
    gSetTownResident(1, {4001, -1.0f, 0.0f, -1.0f, 0, 0, 0});  // empty
    gSetTownResidentCount(2);
    stcCharaRecord* record = Record(0, 1010);
    record->classFamily = 481;  // the cell count takes object units
    // Nine units on cell (0, 2) are one more than a free cell may hold; they take unit slots 10 to
    // 18, which the cases below release and refill.
    for (int32_t i = 0; i < 9; ++i) ASSERT_NE(Place(10 + i, record, 1010, 0, 2), nullptr);
    struct Case {
        const char* name;
        int32_t slots;
        int32_t unitsOnCell2;
        float groundOfColumn0;
        float x, z;
    };
    // The expected values are cell centres, cell * 12 + 6. In the first case (0, 0) is blocked,
    // (0, 1) belongs to slot 0 and (0, 2) is crowded, so (0, 3) is found: x 6, z 3 * 12 + 6 = 42.
    // Without ground in column 0 the search goes on to (1, 0): x 18, z 6.
    const Case cases[] = {
        {"the stored slot's cell and the nine units' cell are passed", 2, 9, -10.0f, 6.0f, 42.0f},
        {"eight units leave the cell free", 2, 8, -10.0f, 6.0f, 30.0f},
        {"with no slot to avoid, the slot's cell is free", 0, 9, -10.0f, 6.0f, 18.0f},
        {"a column without ground is passed", 2, 9, 10.0f, 18.0f, 6.0f},
    };
    for (const Case& c : cases) {
        for (int32_t i = 0; i < 9; ++i) {
            // Brings the cell down to the case's number: for eight units, only slot 18 is
            // released.
            if (i >= c.unitsOnCell2 && g_BattleUnits[10 + i].mIsActive()) g_BattleUnits[10 + i].mRelease();
        }
        for (int32_t cz = 0; cz < 80; ++cz) cursortest::SetCellHeight(0, cz, c.groundOfColumn0);
        // The start values match no expected result, so a search that writes nothing fails the
        // case.
        float x = 500.0f, z = 500.0f;
        clsTownEdit::mFindFreeCell(&x, &z, c.slots);
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(z, c.z) << c.name;
        // Puts released units back, so that the next case starts from nine again.
        for (int32_t i = 0; i < 9; ++i) {
            if (!g_BattleUnits[10 + i].mIsActive()) Place(10 + i, record, 1010, 0, 2);
        }
    }
    cursortest::ResetHeights(10.0f);
    float x = 0.0f, z = 0.0f;
    clsTownEdit::mFindFreeCell(&x, &z, 0);
    EXPECT_EQ(x, -1.0f) << "no ground anywhere";
    EXPECT_EQ(z, -1.0f);
}

// Both entries copy the same record and differ in cell and talk script. The first aims at (5, 5),
// where a unit already stands, the second at the free cell (8, 9); the talk script tells which of
// them came back.
TEST_F(FieldResidents, TheSnapshotSkipsAnEntryWhoseCellIsTaken) {
    stcCharaRecord* standing = Record(0, 1010);
    ASSERT_NE(Place(3, standing, 1010, 5, 5), nullptr);
    stcCharaRecord* copy = Record(1, 1020);
    g_FieldSnapshotCount = 2;
    g_FieldSnapshot[0].mRecord = *copy;
    g_FieldSnapshot[0].mCellX = 5;
    g_FieldSnapshot[0].mCellZ = 5;
    g_FieldSnapshot[0].mTalkScript = 111;
    g_FieldSnapshot[1].mRecord = *copy;
    g_FieldSnapshot[1].mCellX = 8;
    g_FieldSnapshot[1].mCellZ = 9;
    g_FieldSnapshot[1].mTalkScript = 222;
    // Counting before and after keeps the check independent of units the scene itself may have
    // placed.
    int32_t before = 0;
    for (const clsCharacter& u : g_BattleUnits) before += u.mIsActive() ? 1 : 0;
    gRestoreFieldSnapshot();
    int32_t after = 0;
    int32_t talk111 = 0, talk222 = 0;
    for (const clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive()) continue;
        ++after;
        talk111 += u.mTalkScript == 111 ? 1 : 0;
        if (u.mTalkScript == 222) {
            ++talk222;
            EXPECT_EQ(static_cast<int32_t>(u.mPos[0] / 12), 8);
            EXPECT_EQ(static_cast<int32_t>(u.mPos[2] / 12), 9);
        }
    }
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(talk111, 0);
    EXPECT_EQ(talk222, 1);
}

// System call 163 reaches the field's party steps through the start-up's
// wiring: 1 keeps the characters standing on the field, 2 puts them back.
TEST_F(FieldResidents, SystemCall163KeepsTheFieldsCharactersAndPutsThemBack) {
    gInstallGameHooks();
    clsCharacter* unit = Place(3, Record(0, 1010), 1010, 5, 5);
    ASSERT_NE(unit, nullptr);
    unit->mTalkScript = 333;
    Script::gScriptSystemCall(163, 1, nullptr);
    // The entry is looked for by script and cell, so its index in the snapshot does not matter.
    int32_t kept = 0;
    for (int32_t i = 0; i < g_FieldSnapshotCount; ++i) {
        const stcFieldSnapshotEntry& e = g_FieldSnapshot[i];
        if (e.mTalkScript == 333 && e.mCellX == 5 && e.mCellZ == 5) ++kept;
    }
    EXPECT_EQ(kept, 1);

    // The unit must go before the restore: it would still hold cell (5, 5), whose entry would then
    // be skipped, and it would itself be counted as the one put back.
    unit->mRelease();
    ASSERT_FALSE(unit->mIsActive());
    Script::gScriptSystemCall(163, 2, nullptr);
    int32_t back = 0;
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mIsActive() && u.mTalkScript == 333) {
            ++back;
            EXPECT_EQ(static_cast<int32_t>(u.mPos[0] / 12), 5);
            EXPECT_EQ(static_cast<int32_t>(u.mPos[2] / 12), 5);
        }
    }
    EXPECT_EQ(back, 1) << "the kept character stands on the field again";
    gRemoveGameHooks();
}

// System call 163 with 0 populates the generated floor through the
// start-up's wiring: the floor item's combination is staged.
TEST_F(FieldResidents, SystemCall163PopulatesTheFloor) {
    // Both tables cover habits 5 and 6 with one entry for the pair: 100 as the chance here, and 40
    // as the child below, the id expected in the item's fourth slot.
    const game_test::BoundTable<clsHabitComb<unsigned char, 128>> chances(
        &g_HabitComb, fixtures::MakeHabitCombMember({5, 6}, {{0, 1, 100}}));
    const game_test::BoundTable<clsHabitCombChild<unsigned char, 128>> children(
        &g_HabitCombChild, fixtures::MakeHabitCombMember({5, 6}, {{0, 1, 40}}));
    gInstallGameHooks();
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    item.mClear();
    // Three habits are filled in below, which leaves one slot for the child.
    item.habitSlots = 4;
    const uint16_t kinds[3] = {111, 5, 6};
    for (int32_t i = 0; i < 3; ++i) {
        item.habit[i].habitId = kinds[i];
        item.habit[i].habitLevel = 100;
        item.habit[i].multiplier = 1;
    }
    game_test::ScopedRandScript rolls({0, 0, 0, 0, 0});
    Script::gScriptSystemCall(163, 0, nullptr);
    EXPECT_EQ(gCheckGameFlag(4222), 1);
    EXPECT_EQ(item.habit[3].habitId, 40);
}

// The same item and rolls run with two capacities. Three habits in four slots leave index 3 for
// child 40; with three slots there is no room, so the flag, the combination and the fourth habit
// all stay at 0.
TEST_F(FieldResidents, AFullHabitCapacityNeverStagesACombination) {
    const game_test::BoundTable<clsHabitComb<unsigned char, 128>> chances(
        &g_HabitComb, fixtures::MakeHabitCombMember({5, 6}, {{0, 1, 100}}));
    const game_test::BoundTable<clsHabitCombChild<unsigned char, 128>> children(
        &g_HabitCombChild, fixtures::MakeHabitCombMember({5, 6}, {{0, 1, 40}}));
    struct Case {
        const char* name;
        uint8_t capacity;
        bool staged;
    };
    for (const Case& c : {Case{"room for a child", 4, true}, Case{"capacity full", 3, false}}) {
        // The first case leaves the flag set, which would make the second look staged.
        gClearGameFlag(4222);
        stcItemWork& item = g_GameWork.g_ItemWorldItem;
        item.mClear();
        item.habitSlots = c.capacity;
        const uint16_t kinds[3] = {111, 5, 6};
        for (int32_t i = 0; i < 3; ++i) {
            item.habit[i].habitId = kinds[i];
            item.habit[i].habitLevel = 100;
            item.habit[i].multiplier = 1;  // subdued
        }
        // b, d1, d2; the base habit's roll; the combination's chance.
        game_test::ScopedRandScript rolls({0, 0, 0, 0, 0});
        gPopulateRunFloor();
        EXPECT_EQ(gCheckGameFlag(4222) != 0, c.staged) << c.name;
        EXPECT_EQ(g_FloorPopulation.mCombination != 0, c.staged) << c.name;
        if (c.staged) {
            EXPECT_EQ(item.habit[3].habitId, 40) << c.name;
        } else {
            EXPECT_EQ(item.habit[3].habitId, 0) << c.name;
        }
    }
}

TEST_F(FieldResidents, ReservedCellsOccupiedCellsAndTheCornerAreNeverCandidates) {
    stcCharaRecord* standing = Record(0, 1010);
    ASSERT_NE(Place(3, standing, 1010, 20, 20), nullptr);
    Block(30, 30);
    gCollectFloorCandidates();
    // The candidates are marked on a grid of the map's 80 by 80 cells, so the checks do not depend
    // on the order they were collected in.
    bool seen[80][80] = {};
    for (int32_t i = 0; i < g_FloorPopulation.mCandidateCount; ++i) {
        seen[static_cast<int32_t>(g_FloorPopulation.mCandidates[i][0])]
            [static_cast<int32_t>(g_FloorPopulation.mCandidates[i][1])] = true;
    }
    // This test neither blocks nor occupies these three cells; their position alone rules them
    // out.
    EXPECT_FALSE(seen[41][42]);
    EXPECT_FALSE(seen[39][40]);
    EXPECT_FALSE(seen[17][17]);
    EXPECT_FALSE(seen[20][20]);
    EXPECT_FALSE(seen[31][30]) << "a neighbour of a blocked cell";
    EXPECT_FALSE(seen[0][5]) << "the map's edge has no neighbour outside";
    EXPECT_TRUE(seen[10][10]);
    // Two cells from the blocked (30, 30) is far enough, while the direct neighbour (31, 30) is
    // not.
    EXPECT_TRUE(seen[32][30]);
}

}  // namespace

namespace {

// Releasing the town's scene releases the units the town editor holds
// (their records no longer placed) and leaves the others standing.
TEST_F(FieldResidents, ReleasingTheTownSceneReleasesItsOwnUnits) {
    // Unit 0 is the bystander that must survive; 95 and 96 are handed to the editor below.
    for (int32_t i : {0, 95, 96}) g_BattleUnits[i].mActive = 1;
    auto edit = std::make_unique<clsTownEdit>();
    stcCharaRecord record{};
    gSetTownPlacedFlag(record, 1);
    g_BattleUnits[95].mRecord = &record;
    edit->mUnits[0] = &g_BattleUnits[95];
    // This index lies past the first kTownPersons entries, so the release has to cover the later
    // part of the array too.
    edit->mUnits[kTownPersons] = &g_BattleUnits[96];
    edit->mReleaseScene();
    EXPECT_TRUE(g_BattleUnits[0].mIsActive());
    EXPECT_FALSE(g_BattleUnits[95].mIsActive());
    EXPECT_FALSE(g_BattleUnits[96].mIsActive());
    EXPECT_EQ(gTownPlacedFlag(record), 0);
    EXPECT_EQ(edit->mUnits[0], nullptr);
    // The record is a local of this test, and the global unit must not keep a pointer to it.
    g_BattleUnits[95].mRecord = nullptr;
    g_BattleUnits[0].mRelease();
}

}  // namespace
