// The battle's event cells: registration from placed objects, readiness
// once the object is gone and the cell is free, firing in list order, and
// the limits of the list and of the battle units.

#include <gtest/gtest.h>

#include "game/rt560e/field/unit/battle_cell_units.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/event_cells.h"
#include "game/rt560e/records/character/item_work.h"
#include "tests/game/rt560e/field/unit/spawn_scene.h"

namespace {

using unittest::SpawnScene;

// Empties the global list of event cells around each test, so that index 0 is the first cell a
// test registers.
class EventCellTest : public SpawnScene {
protected:
    void SetUp() override {
        SpawnScene::SetUp();
        // Done once the base scene stands; cells left over from another test would shift the
        // indices and counts read below.
        gClearEventCells();
    }
    void TearDown() override {
        gClearEventCells();
        SpawnScene::TearDown();
    }
    // An object of the class on the cell, registered as an event cell.
    clsCharacter* EventObject(int32_t i, uint16_t classId, int32_t cx, int32_t cz) {
        clsCharacter* u = Place(i, Record(i, classId), classId, cx, cz);
        // Registering appends an entry that describes the unit to come, while the object itself
        // stays on its cell.
        u->mAddUnitEventCell();
        return u;
    }
};

TEST_F(EventCellTest, ObjectsRegisterTheirCellWithTheUnitToCome) {
    clsCharacter* a = Place(0, Record(0, 5229), 5229, 4, 5);
    // The level has to be set before registering, because the entry takes the record's level at
    // that moment and not when the cell fires.
    a->mRecord->level = 12;
    a->mAddUnitEventCell();
    clsCharacter* b = Place(1, Record(1, 5201), 5201, 6, 6);
    b->mFacing = 90;
    b->mAddUnitEventCell();
    EventObject(2, 5200, 7, 7);
    ASSERT_EQ(g_EventCellCount, 3);
    // The entry holds the class of the unit to come, not the object's: 5229 gives 2160, 5201 gives
    // 2050 and 5200 gives 2080.
    EXPECT_EQ(g_EventCells[0].classId, 2160);
    EXPECT_EQ(g_EventCells[1].classId, 2050);
    EXPECT_EQ(g_EventCells[2].classId, 2080);
    EXPECT_EQ(g_EventCells[0].x, 4);
    EXPECT_EQ(g_EventCells[0].z, 5);
    EXPECT_EQ(g_EventCells[0].side, 1);
    EXPECT_EQ(g_EventCells[0].kind, 5);
    EXPECT_EQ(g_EventCells[0].script, 550);
    EXPECT_EQ(g_EventCells[0].stateKind, 2);
    // -1 marks a cell without a habit, the kind of cell that gAssignEventCellHabit looks for.
    EXPECT_EQ(g_EventCells[0].habit, -1);
    EXPECT_EQ(g_EventCells[0].level, 12);
    EXPECT_EQ(g_EventCells[0].direction, 0);
    EXPECT_EQ(g_EventCells[1].direction, 1) << "facing 90 degrees";
    b->mFacing = 0;
}

TEST_F(EventCellTest, ACellWaitsWhileItsObjectStandsThereAndFiresOnceItIsGone) {
    clsCharacter* crate = EventObject(0, 5100, 4, 5);
    // The reach counts tell whether a cell is free, so they are built again after each change to
    // who stands where.
    gBuildReachCountGrids();
    EXPECT_EQ(gFindActiveEventCell(), 0) << "the object still stands there";
    EXPECT_EQ(g_EventCellCount, 1);
    // Clearing mActive takes the object off the field but leaves its event cell in the list.
    crate->mActive = 0;
    gBuildReachCountGrids();
    ASSERT_EQ(gFindActiveEventCell(), 1);
    EXPECT_EQ(g_EventCellCount, 0);
    EXPECT_EQ(g_EventCellScript, 550);
    const clsCharacter* spawned = nullptr;
    // The spawned unit may land in any slot, so it is found by its class: object 5100 brings a
    // unit of class 2080.
    for (const clsCharacter& u : g_BattleUnits)
        if (u.mActive != 0 && u.mRecord != nullptr && u.mRecord->classId == 2080) spawned = &u;
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->mCellX, 4);
    EXPECT_EQ(spawned->mCellZ, 5);
    EXPECT_EQ(spawned->mStateKind1, 2);
    // The order of these two checks matters: asking whether the script runs is what sets
    // g_EventCellScript from 550 back to 0 once it does not.
    EXPECT_EQ(gIsEventCellScriptRunning(), 0) << "no such script runs here";
    EXPECT_EQ(g_EventCellScript, 0);
}

TEST_F(EventCellTest, ACellCoveredByAFighterLetsTheNextReadyCellFire) {
    EventObject(0, 5200, 1, 1)->mActive = 0;
    EventObject(1, 5201, 2, 2)->mActive = 0;
    EventObject(2, 5229, 3, 3)->mActive = 0;
    // A fighter on (1, 1) keeps the first cell from firing although its object is gone, so the
    // search goes on to the cell at (2, 2).
    Place(3, Record(3, 1010), 1010, 1, 1);
    gBuildReachCountGrids();
    ASSERT_EQ(gFindActiveEventCell(), 1);
    ASSERT_EQ(g_EventCellCount, 2);
    EXPECT_EQ(g_EventCells[0].x, 1) << "the first waits";
    EXPECT_EQ(g_EventCells[1].x, 3) << "the former third moved down";
    EXPECT_EQ(g_EventCells[2].classId, 0) << "the freed entry is cleared";
    // A cleared entry is not all zero: its side goes back to 1.
    EXPECT_EQ(g_EventCells[2].side, 1);
}

TEST_F(EventCellTest, WithoutAFreeUnitTheCellStays) {
    EventObject(0, 5200, 4, 4)->mActive = 0;
    gBuildReachCountGrids();
    // With the temporary records taken there is nothing to build the new unit from, so the cell
    // has to stay registered for a later try.
    FillTempRecords(true);
    EXPECT_EQ(gFindActiveEventCell(), 0);
    EXPECT_EQ(g_EventCellCount, 1);
    FillTempRecords(false);
    // The same cell fires as soon as records are free again, without the grids being rebuilt.
    EXPECT_EQ(gFindActiveEventCell(), 1);
}

TEST_F(EventCellTest, TheThirtyThirdRegistrationChangesNothing) {
    clsCharacter* u = Place(0, Record(0, 5200), 5200, 9, 9);
    // One object may register again and again; duplicates are not filtered, which lets a single
    // unit fill the list.
    for (int32_t i = 0; i < kEventCellCapacity; ++i) u->mAddUnitEventCell();
    const stcEventCell last = g_EventCells[kEventCellCapacity - 1];
    // Moving the unit from x 9 to x 1 makes an overwritten last entry visible in the check below.
    u->mCellX = 1;
    u->mAddUnitEventCell();
    EXPECT_EQ(g_EventCellCount, kEventCellCapacity);
    EXPECT_EQ(g_EventCells[kEventCellCapacity - 1].x, last.x);
    gClearUsedEventCells();
    EXPECT_EQ(g_EventCellCount, 0);
    EXPECT_EQ(g_EventCells[0].kind, 0);
}

TEST_F(EventCellTest, AHabitGoesToACellThatHasNone) {
    stcItemWork item{};
    EXPECT_EQ(gAssignEventCellHabit(&item), 0) << "no cells";
    EventObject(0, 5200, 1, 1);
    EventObject(1, 5200, 2, 2);
    // Any value other than -1 counts as a habit, so only the second cell is left open.
    g_EventCells[0].habit = 5;
    // Without habit rows the draw gives habit 0 to the one open cell.
    EXPECT_EQ(gAssignEventCellHabit(&item), 0);
    EXPECT_EQ(g_EventCells[1].habit, 0);
    EXPECT_EQ(gAssignEventCellHabit(&item), 2) << "none left without a habit: the number of cells";
    EXPECT_EQ(g_EventCells[0].habit, 5);
}

}  // namespace
