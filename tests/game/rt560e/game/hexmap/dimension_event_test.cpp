// The background dimension maps and the event areas.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/dimensionmap.h"
#include "game/rt560e/game/hexmap/eventarea.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/hexmap_draw.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

using game_test::ScopedRandScript;

class DimensionMaps : public ::testing::Test {
protected:
    void SetUp() override {
        // mInit leaves no battle map, so ground height queries fall back to the dimension maps
        // unless a test sets a battle map up.
        g_HexMap.mInit();
        for (clsDimensionMap& m : g_DimensionMaps) {
            m.mTextureSet = nullptr;
            gInitDimensionMap(&m);
        }
    }
    void TearDown() override {
        for (clsDimensionMap& m : g_DimensionMaps) gResetDimensionMap(&m);
        g_HexMap.mInit();
    }
};

TEST_F(DimensionMaps, SizesOutsideTheGridsAreRefusedUnchanged) {
    clsDimensionMap& map = g_DimensionMaps[0];
    ASSERT_TRUE(gBuildDimensionMap(&map, 0, 4, 3, 0));
    const struct {
        int32_t width, height;
    } refused[] = {{64, 10}, {-1, 5}, {5, 64}, {5, -1}};
    // 63 is the largest side. A refused size is turned away before the size is written, so the map
    // stays 4 x 3.
    for (const auto& r : refused) {
        EXPECT_FALSE(gBuildDimensionMap(&map, 0, r.width, r.height, 0)) << r.width << " x " << r.height;
        EXPECT_EQ(map.mWidth, 4);
        EXPECT_EQ(map.mHeight, 3);
    }
    // 63 x 63 with a negative base needs more than 65,535 vertices: filled,
    // answered false.
    EXPECT_FALSE(gBuildDimensionMap(&map, 0, 63, 63, -12));
    // Here false does not mean unchanged: the new size is already in place, unlike after the
    // refused sizes above.
    EXPECT_EQ(map.mWidth, 63);
    EXPECT_TRUE(gBuildDimensionMap(&map, 0, 63, 63, 0));
    // The whole 63 x 63 grid moves inside the corner records.
    gMoveDimensionMap(&map, 0.0f, -6.0f, 0.0f);
    // Height 3 of record (63, 63) is the far end of the grid, so a move that stopped one record
    // short would leave 0 here.
    EXPECT_FLOAT_EQ(map.mHeightsB[clsDimensionMap::mGridIndex(63, 63)].h[3], -6.0f);
}

TEST_F(DimensionMaps, HeightsAnswerInsideTheTranslatedMapOnly) {
    clsDimensionMap& map = g_DimensionMaps[1];
    ASSERT_TRUE(gBuildDimensionMap(&map, 0, 3, 2, -24));
    gMoveDimensionMap(&map, 100.0f, 10.0f, 200.0f);
    // A height inside is base plus shift, -24 + 10 = -14. The huge and non-finite points matter
    // because C++ leaves their conversion to a 32-bit integer undefined, so the range has to be
    // settled in floating point before a cell is picked.
    const struct {
        float x, z;
        bool inside;
    } points[] = {{100.0f, 200.0f, true}, {106.0f, 200.0f, true}, {130.0f, 210.0f, true},
                  {93.0f, 200.0f, false}, {100.0f, 193.0f, false}, {142.0f, 200.0f, false}, {100.0f, 230.0f, false},
                  // Points a script may give: far beyond any cell, or not numbers.
                  {7.0e11f, 200.0f, false}, {100.0f, 7.0e11f, false}, {-7.0e11f, 200.0f, false},
                  {std::nanf(""), 200.0f, false}, {100.0f, std::nanf(""), false}, {INFINITY, 200.0f, false}};
    for (const auto& p : points) {
        const float h = gGetDimensionMapHeight(&map, p.x, p.z);
        if (p.inside) {
            EXPECT_FLOAT_EQ(h, -14.0f) << p.x << ", " << p.z;
        } else {
            EXPECT_EQ(h, 0.0f) << p.x << ", " << p.z;
            // Outside the map the answer is -0.0, which compares equal to 0.0; only the sign bit
            // tells it from a real height of 0.
            EXPECT_TRUE(std::signbit(h)) << p.x << ", " << p.z;
        }
    }
    // Without a battle map the ground height falls back to the map.
    EXPECT_FLOAT_EQ(gGetGroundHeight(110.0f, 205.0f), -14.0f);
}

// A battle map serves the ground heights only while g_BattleMapLoaded is
// set: an editor taking its scene down clears it, and the queries fall back
// to the dimension maps although the map keeps its size; a terrain read
// sets it again.
TEST_F(DimensionMaps, AClearedMapLoadedByteHandsTheHeightsToTheDimensionMaps) {
    clsDimensionMap& map = g_DimensionMaps[1];
    ASSERT_TRUE(gBuildDimensionMap(&map, 0, 3, 2, -24));
    gMoveDimensionMap(&map, 100.0f, 10.0f, 200.0f);
    g_HexMap.m_width = g_HexMap.m_height = 20;
    // Cell (9, 17) holds the queried point: 110 / 12 and 205 / 12 round down to 9 and 17. Both
    // maps cover that point, so the height shows which one answered.
    g_HexMap.mSetCellHeight(9, 17, -36.0f);
    const uint8_t saved = g_BattleMapLoaded;
    const struct {
        uint8_t loaded;
        float height;
    } cases[] = {{1, -36.0f}, {0, -14.0f}};
    for (const auto& c : cases) {
        g_BattleMapLoaded = c.loaded;
        EXPECT_EQ(gBattleMapServesHeights(), c.loaded != 0);
        EXPECT_FLOAT_EQ(gGetGroundHeight(110.0f, 205.0f), c.height) << int{c.loaded};
    }
    g_BattleMapLoaded = saved;
}

TEST_F(DimensionMaps, ATenFrameFadeAndItsSteps) {
    clsDimensionMap& map = g_DimensionMaps[0];
    gSetDimensionMapColour(&map, 0.0f, 1.0f, 1.0f, 1.0f, 10);
    // The fade from 1 to 0 over ten frames moves 0.1 a step, so one step leaves 0.9 and nine more
    // reach 0.
    gStepDimensionMapColour(&map);
    EXPECT_NEAR(map.mColour[0], 0.9f, 1e-6);
    for (int32_t i = 1; i < 10; ++i) gStepDimensionMapColour(&map);
    EXPECT_NEAR(map.mColour[0], 0.0f, 1e-6);
    EXPECT_EQ(map.mFadeFrames, 0);
    EXPECT_EQ(map.mMesh.mColor[0], 0);
    EXPECT_EQ(map.mMesh.mColor[1], 255);
}

TEST_F(DimensionMaps, AMapIsInitialisedOnItsFirstUse) {
    clsDimensionMap& map = g_DimensionMaps[0];
    // A leftover width counts for nothing while mInitialised is 0; the build initialises the map
    // first and then takes its own size.
    map.mInitialised = 0;
    map.mWidth = 5;
    EXPECT_FALSE(map.mIsLoaded());
    EXPECT_TRUE(gBuildDimensionMap(&map, 0, 2, 2, 0));
    EXPECT_EQ(map.mInitialised, 1);
    EXPECT_EQ(map.mWidth, 2);
}

TEST_F(DimensionMaps, RebuildingTheArrayTakesTheMovedHeightsSixVerticesACellInNeutralColour) {
    clsDimensionMap& map = g_DimensionMaps[0];
    ASSERT_TRUE(gBuildDimensionMap(&map, 0, 3, 2, -24));  // with walls
    gMoveDimensionMap(&map, 0.0f, 10.0f, 0.0f);
    auto* vertices = static_cast<stcTerrainMeshVertex*>(map.mMesh.mGetVertexData());
    ASSERT_NE(vertices, nullptr);
    // Spoils one vertex of the old array, so 128 in it afterwards proves the array was written
    // anew.
    vertices[0].colour[0] = 7;
    gRebuildDimensionMapArray(&map);
    vertices = static_cast<stcTerrainMeshVertex*>(map.mMesh.mGetVertexData());
    ASSERT_EQ(map.mMesh.mDrawCount, 3 * 2 * 6) << "the top faces only";
    for (int32_t i = 0; i < map.mMesh.mDrawCount; ++i) {
        EXPECT_FLOAT_EQ(vertices[i].y, -14.0f) << i;
        for (uint8_t c : vertices[i].colour) EXPECT_EQ(c, 128) << i;
    }
    // An empty map is left alone.
    gResetDimensionMap(&map);
    gRebuildDimensionMapArray(&map);
    gRebuildDimensionMapArray(nullptr);
}

// ---- event areas ------------------------------------------------------------------------

class EventAreas : public DimensionMaps {
protected:
    void SetUp() override {
        // The base set-up comes first: its mInit would wipe the empty floor prepared below.
        DimensionMaps::SetUp();
        gClearGameFlags();
        g_GameWork.g_MapType = 0;
        g_HexMap.mPrepareEmptyFloor();
    }
};

TEST_F(EventAreas, CountsAndLookups) {
    gSetEventAreaCount(2);
    EXPECT_EQ(g_HexMap.m_eventAreaCount, 2);
    // A count out of range is ignored and not cut to the limit, so 2 stays after both 4 and -1.
    gSetEventAreaCount(4);
    EXPECT_EQ(g_HexMap.m_eventAreaCount, 2);
    gSetEventAreaCount(-1);
    EXPECT_EQ(g_HexMap.m_eventAreaCount, 2);
    // Area 0 spans cells 30 to 32 and area 1 cells 31 to 33 on both axes: (31, 31) is in both,
    // (33, 33) in area 1 alone and (34, 34) in neither.
    g_HexMap.m_eventAreas[0] = {30, 30, -24, 3, 3};
    g_HexMap.m_eventAreas[1] = {31, 31, -36, 3, 3};
    int32_t height = 0;
    EXPECT_TRUE(gGetEventAreaAt(31, 31, &height));
    EXPECT_EQ(height, -24) << "the first area of two answers";
    EXPECT_TRUE(gGetEventAreaAt(33, 33, &height));
    EXPECT_EQ(height, -36);
    EXPECT_FALSE(gGetEventAreaAt(34, 34, &height));
    gSetEventAreaCount(1);
    EXPECT_FALSE(gGetEventAreaAt(33, 33, &height)) << "areas past the count";
}

TEST_F(EventAreas, ARollGivesUpAfterThirtyTwoOverlaps) {
    gPutGameFlag(3430, 1);
    gSetEventAreaMode(1);
    g_HexMap.m_eventAreaCount = 2;
    // Area 0 covers the whole inner floor: every position of area 1 overlaps.
    g_HexMap.m_eventAreas[0] = {24, 24, -24, 32, 32};
    ScopedRandScript rand(std::vector<int32_t>(80, 0));
    EXPECT_FALSE(gRollEventArea(1, 0, 0));
    // The size is stored before a place is found, so it stays although the roll fails; a draw of 0
    // gives 3.
    EXPECT_EQ(g_HexMap.m_eventAreas[1].width, 3);
    // The size draw, then 32 tries of x and z.
    EXPECT_EQ(rand.Used(), 1 + 64);
    g_HexMap.m_eventAreas[0] = {};
    EXPECT_TRUE(gRollEventArea(1, 6, 0));
    EXPECT_EQ(g_HexMap.m_eventAreas[1].height, -36);
    const stcEventArea& a = g_HexMap.m_eventAreas[1];
    EXPECT_GE(a.depth, 3);
    EXPECT_LE(a.depth, 4);
}

TEST_F(EventAreas, AStampedBlockOpensItsCellsAtItsHeight) {
    gBuildEventAreaMesh(&g_EventArea, 0, 2, 3, -24);
    // The 2 x 3 block has 6 top faces and 3 * 3 + 2 * 4 = 17 cell edges; the edges count twice at
    // six vertices, giving 36 + 204 = 240.
    EXPECT_EQ(g_EventArea.mMesh.mCapacity, 2 * 3 * 6 + 2 * (3 * 3 + 2 * 4) * 6);
    // 36 / 12 = 3 and 48 / 12 = 4 place the block on cells x 3 to 4 and z 4 to 6, which open with
    // attribute 0; cell (5, 4) keeps its 1. The stamped height is the base plus the shift, -24 -
    // 12 = -36.
    gStampEventArea(&g_EventArea, 36.0f, -12.0f, 48.0f);
    EXPECT_EQ(g_HexMap.mGetCellAttr(3, 4), 0);
    EXPECT_EQ(g_HexMap.mGetCellAttr(4, 6), 0);
    EXPECT_EQ(g_HexMap.mGetCellAttr(5, 4), 1);
    EXPECT_FLOAT_EQ(g_HexMap.mCorners(4, 6).h[3], -36.0f);
    // A block larger than the grids builds nothing.
    gBuildEventAreaMesh(&g_EventArea, 0, 64, 1, -12);
    EXPECT_EQ(g_EventArea.mWidth, 2);
}

}  // namespace
