/*
 * Draws small maps as rows of digits, sets units and gimmicks on them, and checks what the tactics
 * map then says of single cells. A test marks the units or runs a whole range build for one mover,
 * then reads the cell's code, its step count and the recorded unit. In these tests 255 is an
 * unmarked cell, 254 a closed one, 253 and 252 cells that may be passed but not stopped on, and
 * small numbers are steps walked. g_TacticsMap is shared by the tests, and the size check works on
 * marks made before it.
 */
#include "game/rt560e/game/battle/field/tactics_map.h"

#include <gtest/gtest.h>

#include <string>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/battle/field/move_range.h"
#include "game/rt560e/game/battle/planned_area_cells.h"
#include "game/rt560e/game/character/unit/chara_unit_hooks.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/game/battle/field/field_scene.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

using fieldtest::FieldScene;

class TacticsMap : public FieldScene {
protected:
    // The clear comes first because marking adds to what is there. A test that marks twice with
    // other flags would otherwise still see the codes of its first marking.
    static void Mark(const clsCharacter& mover, int32_t flags) {
        g_TacticsMap.mClear();
        g_TacticsMap.mMarkUnits(mover, flags);
    }
    // A present gimmick standing on the cell.
    static void Put(stcGimmickPos& g, int32_t cx, int32_t cz) {
        // A cell is 12 units wide and the gimmick goes to its centre: cell 3 gives 3 * 12 + 6 =
        // 42.
        g.mX = static_cast<float>(cx * 12 + 6);
        g.mZ = static_cast<float>(cz * 12 + 6);
        g.mPresent = 1;
    }
};

struct PassCase {
    const char* name;
    uint8_t passMode;
    int32_t flags;
    int32_t allyCode, foeCode;
};

class PassModes : public TacticsMap, public ::testing::WithParamInterface<PassCase> {};

// Unit 1 shares the mover's side and unit 2 does not. The pass mode and the flags change the cell
// codes alone: the unit grid records both units in every case, even where they are no obstacle,
// and leaves the mover out.
TEST_P(PassModes, MarkTheOtherUnitsCells) {
    const PassCase& c = GetParam();
    Draw({"00000"});
    clsCharacter* mover = Unit(0, 0, 0, 0);
    gRecordPassMode(*mover->mRecord) = c.passMode;
    Unit(1, 0, 1, 0);
    Unit(2, 1, 2, 0);
    Mark(*mover, c.flags);
    EXPECT_EQ(Code(1, 0), c.allyCode);
    EXPECT_EQ(Code(2, 0), c.foeCode);
    EXPECT_EQ(Code(0, 0), 255) << "the mover's own cell is not marked";
    EXPECT_EQ(g_TacticsMap.mGetUnitAt(1, 0), 1);
    EXPECT_EQ(g_TacticsMap.mGetUnitAt(2, 0), 2);
    EXPECT_EQ(g_TacticsMap.mGetUnitAt(0, 0), -1);
}

// kTacticsFreeAllies turns a cell that would be 253 into an unmarked 255, so the mover may also
// stop there. In mode 1 foes count as passed too, so the flag frees their cells as well; in mode 0
// the foe stays 254.
const PassCase kPassCases[] = {
    {"OwnSidePassedOthersClosed", 0, 0, 253, 254},
    {"EveryonePassed", 1, 0, 253, 253},
    {"NoObstacle", 2, 0, 0, 0},
    {"FreeAlliesFlag", 0, kTacticsFreeAllies, 255, 254},
    {"FreeAlliesFlagPassingFoes", 1, kTacticsFreeAllies, 255, 255},
};
INSTANTIATE_TEST_SUITE_P(Modes, PassModes, ::testing::ValuesIn(kPassCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The cell beside the raised corner is still reached in 2 steps with a plain step code. A merged
// unit standing there would cover the raised cell and get 252 instead.
TEST_F(TacticsMap, AnUnmergedUnitGetsNoSizeCheck) {
    Draw({"000",
          "002"});
    clsCharacter* mover = Unit(0, 0, 0, 0);
    gBuildUnitMoveRange(&g_HexMap, *mover, 0);
    for (int32_t x = 0; x < 3; ++x)
        for (int32_t z = 0; z < 2; ++z) EXPECT_FALSE(g_TacticsMap.mIsPushStand(x, z));
    EXPECT_EQ(Code(2, 0), 2);
}

// A merged unit covers its cell and the next one in x and z. At (2, 0) it would cover column 3,
// which is raised; at (0, 2) it would need row 3, which does not exist. At (1, 1) it covers
// columns 1 and 2 and rows 1 and 2, which fit.
TEST_F(TacticsMap, AMergedUnitByAWallOrTheEdgeMayPassButNotStop) {
    Draw({"0002",
          "0002",
          "0000"});
    clsCharacter* mover = Unit(0, 0, 0, 0);
    MakeMerged2x2(mover);
    gBuildUnitMoveRange(&g_HexMap, *mover, 0);
    EXPECT_EQ(Code(1, 0), 1) << "the square fits";
    EXPECT_EQ(Code(2, 0), 252) << "its far column would stand two levels higher";
    EXPECT_EQ(Steps(2, 0), 2) << "the cell is still passed";
    EXPECT_EQ(Code(0, 2), 252) << "its far row would lie off the ground";
    EXPECT_EQ(Code(2, 2), 252);
    EXPECT_EQ(Code(1, 1), 2);
}

// The foe on (3, 1) lies inside the square from (2, 1), which covers x 2 to 3 and z 1 to 2, and
// inside the one from (2, 0). Such a cell keeps 255 instead of 252 and is noted as a push stand.
TEST_F(TacticsMap, AMergedUnitMayStandWherePushableFoesGiveWay) {
    Draw({"000000",
          "000000",
          "000000"});
    clsCharacter* mover = Unit(0, 0, 0, 0);
    MakeMerged2x2(mover);
    clsCharacter* foe = Unit(1, 1, 3, 1);
    Mark(*mover, 0);
    g_TacticsMap.mSetUnitSizeCheck(*mover, 0);
    EXPECT_EQ(Code(2, 1), 255);
    EXPECT_TRUE(g_TacticsMap.mIsPushStand(2, 1));
    EXPECT_TRUE(g_TacticsMap.mIsPushStand(2, 0)) << "its lower row covers the foe too";
    EXPECT_FALSE(g_TacticsMap.mIsPushStand(0, 0));
    int32_t pushed[kPushListCapacity] = {};
    ASSERT_EQ(gListPushedUnits(&g_TacticsMap, *mover, 2, 1, pushed, kPushListCapacity), 1);
    EXPECT_EQ(pushed[0], foe->mUnitIndex);
    // The fill then writes its step count over the 255.
    gBuildUnitMoveRange(&g_HexMap, *mover, 0);
    EXPECT_EQ(Code(2, 1), 3);
    EXPECT_TRUE(g_TacticsMap.mIsPushStand(2, 1));
}

// The first half leaves no room: the mover on (3, 1) would push the foe on (4, 1) to column 5 of a
// map five wide. The second half has room, with the foe on (3, 1), so there the refusal comes from
// the mover's side 2.
TEST_F(TacticsMap, AFoeAgainstTheEdgeOrAMoverOfAnotherSideCannotPush) {
    Draw({"00000",
          "00000",
          "00000"});
    clsCharacter* mover = Unit(0, 0, 0, 0);
    MakeMerged2x2(mover);
    Unit(1, 1, 4, 1);
    Mark(*mover, 0);
    g_TacticsMap.mSetUnitSizeCheck(*mover, 0);
    EXPECT_EQ(Code(3, 1), 252) << "the foe would be pushed off the map";
    EXPECT_FALSE(g_TacticsMap.mIsPushStand(3, 1));

    clsCharacter* other = Unit(0, 2, 0, 0);
    MakeMerged2x2(other);
    Unit(1, 1, 3, 1);
    Mark(*other, 0);
    g_TacticsMap.mSetUnitSizeCheck(*other, 0);
    EXPECT_EQ(Code(2, 1), 252) << "only the side of the battle kind pushes";
}

// The party passes the gimmicks freely, and the marker flag in its record closes the start marker
// alone. For side 2 the start marker and the three others are closed.
TEST_F(TacticsMap, GimmicksCloseTheirCellsBySide) {
    Draw({"0000000",
          "0000000",
          "0000000"});
    Put(g_MapGimmicks.mStart, 1, 0);
    Put(g_MapGimmicks.mKind11, 3, 0);
    Put(g_MapGimmicks.mKind12, 4, 0);
    Put(g_MapGimmicks.mSub[0], 5, 0);
    g_MapGimmicks.mSubCount = 1;
    struct {
        const char* name;
        int32_t side;
        uint8_t markerFlag;
        int32_t start, others;
    } const cases[] = {{"party", 0, 0, 255, 255}, {"party with the marker flag", 0, 1, 254, 255},
                       {"side 2", 2, 0, 254, 254}};
    for (const auto& c : cases) {
        clsCharacter* mover = Unit(0, c.side, 0, 2);
        gRecordStartMarkerFlag(*mover->mRecord) = c.markerFlag;
        Mark(*mover, 0);
        EXPECT_EQ(Code(1, 0), c.start) << c.name;
        EXPECT_EQ(Code(3, 0), c.others) << c.name;
        EXPECT_EQ(Code(4, 0), c.others) << c.name;
        EXPECT_EQ(Code(5, 0), c.others) << c.name;
    }
}

// Both builds run on the same scene, so the change from 255 to 252 comes from mBuildBasic alone.
TEST_F(TacticsMap, AMergedPartyUnitMayPassTheStartMarkerButNotStopOnIt) {
    Draw({"0000000",
          "0000000",
          "0000000"});
    Put(g_MapGimmicks.mStart, 1, 0);
    clsCharacter* mover = Unit(0, 0, 4, 1);
    MakeMerged2x2(mover);
    g_TacticsMap.mBuildOccupancy(*mover, 0);
    EXPECT_EQ(Code(1, 0), 255) << "without the start-marker argument";
    g_TacticsMap.mBuildBasic(*mover, 0);
    EXPECT_EQ(Code(1, 0), 252);
}

// The planned cell is the route entry at the route length: with length 2 it is entry 2, cell (4,
// 0). Under the flag that cell gets the ally's 253 and the planner's own cell is free; without the
// flag it is the other way round.
TEST_F(TacticsMap, PlannedMovesMarkThePlannedCellUnderFlagFour) {
    Draw({"000000"});
    clsCharacter* mover = Unit(0, 1, 0, 0);
    clsCharacter* planner = Unit(1, 1, 1, 0);
    planner->mRouteLength = 2;
    planner->mRouteX[2] = 4;
    planner->mRouteZ[2] = 0;
    Mark(*mover, kTacticsPlannedCells);
    EXPECT_EQ(Code(4, 0), 253);
    EXPECT_EQ(Code(1, 0), 255);
    EXPECT_EQ(g_TacticsMap.mGetUnitAt(1, 0), 1) << "the unit is still where it stands";
    Mark(*mover, 0);
    EXPECT_EQ(Code(1, 0), 253);
    EXPECT_EQ(Code(4, 0), 255);
}

// The two builds differ in flag 3439 alone. With it the listed cell trades its step code 3 for
// 253, while its step count stays 3 and the cell behind it is still reached in 4.
TEST_F(TacticsMap, PlannedAreaCellsAreNoPlaceToStopInAPirateBattle) {
    Draw({"000000"});
    clsCharacter* mover = Unit(0, 1, 0, 0);
    gClearPlannedAreaCells();
    g_PlannedAreaCells[0][0] = 3;
    g_PlannedAreaCells[0][1] = 0;
    g_PlannedAreaCellCount = 1;
    g_TacticsMap.mBuildPlanRange(&g_HexMap, *mover, 0);
    EXPECT_EQ(Code(3, 0), 3) << "outside a pirate battle the list is not read";
    gPutGameFlag(3439, 1);
    g_TacticsMap.mBuildPlanRange(&g_HexMap, *mover, 0);
    EXPECT_EQ(Code(3, 0), 253);
    EXPECT_EQ(Steps(3, 0), 3);
    EXPECT_EQ(Code(4, 0), 4) << "the cells stay passable";
    gClearPlannedAreaCells();
}

// ---------------------------------------------------------------- the battle's cell grid as the units read it

// With the program's hooks: the units below the tactics map read its unit
// grid through gGetCellUnit.
class CellUnitGrid : public TacticsMap {
protected:
    // The hooks go in once the base scene stands and come out before it is taken down, so they are
    // not left installed for tests outside this fixture.
    void SetUp() override {
        TacticsMap::SetUp();
        gInstallGameHooks();
    }
    void TearDown() override {
        gClearCellMarkers();
        gRemoveGameHooks();
        TacticsMap::TearDown();
    }
};

// Cells outside the grid answer -1 instead of being used as an index: 79 is the last column and
// row, so 80 is already outside, and the large values of both signs must be caught as well.
TEST_F(CellUnitGrid, TheUnitOnACellIsTheOneTheLastMarkingRecorded) {
    Draw({"00000", "00000", "00000"});
    clsCharacter* mover = Unit(0, 0, 0, 0);
    Unit(3, 1, 2, 1);
    g_TacticsMap.mBuildBasic(*mover, 0);
    const struct {
        int32_t cx, cz, unit;
    } cases[] = {{2, 1, 3},   {0, 0, -1} /* the mover is not recorded */,
                 {4, 2, -1},  {-1, 1, -1},
                 {2, -1, -1}, {80, 1, -1},
                 {2, 80, -1}, {100000, -100000, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(gGetCellUnit(c.cx, c.cz), c.unit) << c.cx << "," << c.cz;
        EXPECT_EQ(gUnitHooks().mGetCellUnit(c.cx, c.cz), c.unit) << "the units' hook, " << c.cx << "," << c.cz;
    }
}

// A static object's storage starts out zeroed and 0 is a valid unit index, so an unmarked grid
// must still answer -1, not unit 0.
TEST_F(CellUnitGrid, AFreshTacticsMapRecordsNobody) {
    static clsTacticsMap fresh;
    for (int32_t cx : {0, 1, 40, 79})
        for (int32_t cz : {0, 7, 79}) EXPECT_EQ(fresh.mGetUnitAt(cx, cz), -1) << cx << "," << cz;
}

TEST_F(CellUnitGrid, TheAttackOverlayMarksACellTheGridStillRecords) {
    // Area 4 at (2, 1): the origin and the cell beside it, both kind 0.
    game_test::BoundTable<clsAttackMapDataBase> areas{
        &g_AttackMapDataBase,
        fixtures::MakeAttackMapMember({fixtures::AttackAreaEntry(4, 0, 2)},
                                      {fixtures::AttackCell(0, 0, 0), fixtures::AttackCell(1, 0, 0)})};
    Draw({"00000", "00000", "00000"});
    clsCharacter* mover = Unit(0, 0, 0, 0);
    clsCharacter* other = Unit(3, 1, 2, 1);
    g_TacticsMap.mBuildBasic(*mover, 0);
    // The unit walks on to (4, 2) after the marking: only the grid still
    // has it on (2, 1).
    other->mCellX = 4;
    other->mCellZ = 2;
    other->mPos[0] = 4 * 12 + 6;
    other->mPos[2] = 2 * 12 + 6;
    gMarkAttackAreaTargets(4, 0, 2, 1);
    // 9 is neither of the two expected answers, so a call that returned true without writing the
    // value would be noticed.
    uint8_t value = 9;
    ASSERT_TRUE(gGetOverlayMarker(2, 1, nullptr, &value));
    EXPECT_EQ(value, 1) << "the battle's cell grid records a unit";
    ASSERT_TRUE(gGetOverlayMarker(3, 1, nullptr, &value));
    EXPECT_EQ(value, 0) << "nobody on the cell";
}

}  // namespace
