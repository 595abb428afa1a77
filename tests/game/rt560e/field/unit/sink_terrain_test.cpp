/*
 * Checks the sinking terrain: which cells count as sunk, how raising changes their height, and how
 * landings mark cells. The tests write heights into the global hex map and the stand-height grid,
 * call one function or unit method, and read the globals back. Heights move in levels of 12, and a
 * cell is also 12 wide, so the middle of cell 30 lies at 30 * 12 + 6 = 366. The landing tests add
 * fighters, whose candidates must be collected before they are committed as marks.
 */
#include "game/rt560e/field/unit/sink_terrain.h"

#include "game/rt560e/field/unit/chara_unit.h"

#include <gtest/gtest.h>

#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "tests/game/rt560e/field/unit/unit_world.h"

namespace {

// Puts each test on map type 5, which the sinking mode needs, and gives the map type back
// afterwards.
class SinkTerrain : public unittest::UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        // Saved after the base set-up and restored before the base tear-down, so the base class
        // sees its own map type in both.
        mMapType = g_GameWork.g_MapType;
        g_GameWork.g_MapType = 5;
    }
    void TearDown() override {
        g_GameWork.g_MapType = mMapType;
        UnitScene::TearDown();
    }
    // Writes both height stores, because the tests read the ground height and the stand height
    // separately.
    static void Sink(int32_t cx, int32_t cz, float h) {
        g_HexMap.mSetCellHeight(cx, cz, h);
        gSetCellStandHeight(cx, cz, h);
    }
    uint8_t mMapType = 0;
};

TEST_F(SinkTerrain, SunkFromMinus24InSinkingModeOnly) {
    Sink(30, 30, -24.0f);
    Sink(31, 30, -23.0f);
    EXPECT_TRUE(gIsSinkTerrainMode());
    EXPECT_TRUE(gIsCellSunk(366, 366));
    EXPECT_FALSE(gIsCellSunk(378, 366));
    // Flag 4230 turns the mode off even on map type 5. It is cleared again below, so the last
    // check fails on the map type alone.
    gPutGameFlag(4230, 1);
    EXPECT_FALSE(gIsSinkTerrainMode());
    EXPECT_FALSE(gIsCellSunk(366, 366));
    gPutGameFlag(4230, 0);
    g_GameWork.g_MapType = 3;
    EXPECT_FALSE(gIsCellSunk(366, 366));
}

TEST_F(SinkTerrain, RaisingTheAreaByOneLeavesMinus12AndRaisesMinus13) {
    Sink(30, 30, -12.0f);
    Sink(31, 30, -13.0f);
    Sink(32, 30, -30.0f);
    Sink(50, 30, -40.0f);  // outside the region
    gRaiseSinkArea(1);
    // Only ground below -12 rises: -12 stays, while -13 + 12 = -1 and -30 + 12 = -18.
    EXPECT_FLOAT_EQ(g_HexMap.mGetHeightAt(360.0f, 360.0f), -12.0f);
    EXPECT_FLOAT_EQ(g_HexMap.mGetHeightAt(372.0f, 360.0f), -1.0f);
    EXPECT_FLOAT_EQ(gGetCellStandHeight(31, 30), -1.0f);
    EXPECT_FLOAT_EQ(g_HexMap.mGetHeightAt(384.0f, 360.0f), -18.0f);
    EXPECT_FLOAT_EQ(g_HexMap.mGetHeightAt(600.0f, 360.0f), -40.0f);
}

TEST_F(SinkTerrain, RaiseCellAndLiftAll) {
    Sink(30, 30, -36.0f);
    Sink(31, 30, -30.0f);
    gRaiseCell(30 * 12 + 6, 30 * 12 + 6, 2);
    EXPECT_FLOAT_EQ(g_HexMap.mGetHeightAt(360.0f, 360.0f), -12.0f);
    EXPECT_FLOAT_EQ(gGetCellStandHeight(30, 30), -12.0f);
    // Sunk again, so that the lift starts from -36 and -30. The first needs two levels to reach
    // -12; the second stops after one, at -18, which is already above the -24 limit for sunk
    // ground.
    Sink(30, 30, -36.0f);
    gLiftAllSunkCells();
    EXPECT_FLOAT_EQ(g_HexMap.mGetHeightAt(360.0f, 360.0f), -12.0f);
    EXPECT_FLOAT_EQ(g_HexMap.mGetHeightAt(372.0f, 360.0f), -18.0f);
}

// A raised cell's map part moves its mesh to the ground now found there; a
// cell no part covers moves no mesh.
TEST_F(SinkTerrain, RaisingACellMovesThePartMeshOnIt) {
    // Slot 0 covers cells 30 to 31 and slot 1 cells 33 to 34, so raising cell 30 or 31 may move
    // mesh 0 only.
    g_HexMap.m_partSlots[0] = stcMapPartSlot{30, 30, 31, 31, -24, 12, 0, 0};
    g_HexMap.m_partSlots[1] = stcMapPartSlot{33, 30, 34, 31, -24, 12, 0, 0};
    g_HexMap.m_partMeshCount = 2;
    g_HexMap.mPlacePartMeshes();
    EXPECT_FLOAT_EQ(g_HexMap.m_partMeshes[0].mPosition[1], -36.0f);
    Sink(30, 30, -36.0f);
    Sink(31, 30, -36.0f);
    gRaiseCell(30 * 12 + 6, 30 * 12 + 6, 2);
    EXPECT_FLOAT_EQ(g_HexMap.m_partMeshes[0].mPosition[1], -12.0f);
    EXPECT_EQ(g_HexMap.m_partSlots[0].base, -24) << "the slot keeps its stamped base";
    gRaiseCell(31 * 12 + 6, 30 * 12 + 6, 1);
    // Cell 31 is now at -24, yet the mesh keeps the height it got from cell 30.
    EXPECT_FLOAT_EQ(g_HexMap.m_partMeshes[0].mPosition[1], -12.0f);
    EXPECT_FLOAT_EQ(g_HexMap.m_partMeshes[1].mPosition[1], -36.0f);
    // The part slots are global, so they are emptied for later tests.
    g_HexMap.m_partMeshCount = 0;
    g_HexMap.mResetPartSlots();
}

class SinkLandings : public SinkTerrain {
protected:
    void SetUp() override {
        SinkTerrain::SetUp();
        gSinkClearLandingMarks();
        gSinkClearCandidates();
    }
    // A fighter standing on the ground of its cell.
    clsCharacter* Lander(int32_t index, int32_t cx, int32_t cz) {
        // Records are shared by every eighth fighter, since index % 8 picks them.
        clsCharacter* u = Place(index, Record(index % 8, 1010), 1010, cx, cz);
        u->mPos[1] = gGetGroundHeight(u->mPos[0], u->mPos[2]);
        return u;
    }
};

TEST_F(SinkLandings, ALandingMarksItsCellAndTheCellsOneLevelBelow) {
    Sink(30, 30, -24.0f);
    Sink(31, 30, -36.0f);  // one level below: marked
    Sink(29, 30, -48.0f);  // two levels below: not
    Lander(0, 30, 30)->mSinkMarkLanding();
    EXPECT_EQ(g_SinkLandingMarks[30][30], 1);
    EXPECT_EQ(g_SinkLandingCount[30][30], 1);
    EXPECT_EQ(g_SinkLandingHeights[30][30][0], -24);
    // The arrays are indexed by z first and x second, so [30][31] is the cell at x 31, z 30.
    EXPECT_EQ(g_SinkLandingMarks[30][31], 1);
    EXPECT_EQ(g_SinkLandingHeights[30][31][0], -36);
    EXPECT_EQ(g_SinkLandingMarks[30][29], 0);
    EXPECT_EQ(g_GeoCellHits[30][30], 1);
    // Outside the sinking mode nothing is marked.
    gSinkClearLandingMarks();
    g_GameWork.g_MapType = 3;
    Lander(0, 30, 30)->mSinkMarkLanding();
    EXPECT_EQ(g_SinkLandingMarks[30][30], 0);
}

TEST_F(SinkLandings, ACellKeepsEightHeightsAndTheCandidatesFitEveryUnit) {
    Sink(30, 30, -36.0f);
    for (int32_t i = 0; i < 12; ++i) {
        gSinkClearCandidates();
        Lander(0, 30, 30)->mSinkCollectCandidates(0);
        gSinkCommitCandidates(1);
    }
    // The mark goes on counting all twelve landings, while the list of heights stops at its
    // capacity.
    EXPECT_EQ(g_SinkLandingMarks[30][30], 12);
    EXPECT_EQ(g_SinkLandingCount[30][30], kSinkHeightsPerCell);
    EXPECT_EQ(g_SinkLandingCount[30][31], 0);
    // Every battle unit on a cell whose twelve neighbours lie at its level:
    // 37 candidates each, all kept.
    gSinkClearCandidates();
    // The level ground reaches two cells beyond the first and last columns used, 10 and 49, so
    // neighbours there are level too.
    for (int32_t z = 8; z <= 16; ++z)
        for (int32_t x = 8; x <= 51; ++x) Sink(x, z, -12.0f);
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        clsCharacter* u = Lander(i, 10 + i % 40, 10 + i / 40);
        u->mSinkCollectCandidates(0);
    }
    // One candidate for the unit's own cell and one for each of twelve neighbours make 13.
    EXPECT_EQ(g_SinkCandidateCount, 13 * kBattleUnitCount);
    gSinkClearCandidates();
    // The worst case: each neighbour offers three levels.
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        // The list keeps growing from unit to unit, so each unit's share is measured as a
        // difference.
        const int32_t before = g_SinkCandidateCount;
        clsCharacter* u = Lander(i, 20, 20);
        u->mSinkCollectCandidates(0);
        EXPECT_LE(g_SinkCandidateCount - before, kSinkCandidatesPerUnit);
    }
    EXPECT_LE(g_SinkCandidateCount, kSinkCandidateCapacity);
}

}  // namespace
