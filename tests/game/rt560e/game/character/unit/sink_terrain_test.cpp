/*
 * Checks when a map cell counts as sunk and how raising one cell, an area or all sunk cells
 * changes its height. The fixture switches to map type 5, where sinking mode is on while flag 4230
 * is clear, and restores the old type afterwards. Sink writes a height to both the hex map and the
 * stand heights, which must agree.
 */
#include "game/rt560e/game/character/unit/sink_terrain.h"

#include <gtest/gtest.h>

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "tests/game/rt560e/game/character/unit/unit_world.h"

namespace {

class SinkTerrain : public unittest::UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        mMapType = g_GameWork.g_MapType;
        g_GameWork.g_MapType = 5;
    }
    void TearDown() override {
        g_GameWork.g_MapType = mMapType;
        UnitScene::TearDown();
    }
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
    // Position 366 is 30 * 12 + 6, the middle of cell 30, and 378 that of cell 31.
    EXPECT_TRUE(gIsCellSunk(366, 366));
    EXPECT_FALSE(gIsCellSunk(378, 366));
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
    // One step adds 12: -13 becomes -1 and -30 becomes -18, while -12 is high enough to stay.
    gRaiseSinkArea(1);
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
    Sink(30, 30, -36.0f);
    // The cell at -36 rises by two steps to -12, but -30 needs one to leave the sunk range.
    gLiftAllSunkCells();
    EXPECT_FLOAT_EQ(g_HexMap.mGetHeightAt(360.0f, 360.0f), -12.0f);
    EXPECT_FLOAT_EQ(g_HexMap.mGetHeightAt(372.0f, 360.0f), -18.0f);
}

}  // namespace
