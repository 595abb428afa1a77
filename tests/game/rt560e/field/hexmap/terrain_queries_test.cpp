// The terrain queries worked by hand on small maps: heights on the two
// triangles of a cell, the attribute bounds with the stored border, and the
// random free cells with what refuses them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>

#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"

namespace {

// -0.0f compares equal to 0.0f, so the sign bit has to be read as well.
bool IsNegativeZero(float v) { return v == 0.0f && std::signbit(v); }

// The tests share the global map and gimmicks, so both are reset before and after each one. The
// map is 10 x 10 cells of 12 units and so covers 0 up to, but not including, 120 on each axis.
class TerrainQueryTest : public testing::Test {
protected:
    void SetUp() override {
        g_HexMap.mInit();
        terraintest::ResetFlatMap(10, 10);
        std::memset(g_HexMap.m_cellTaken, 0, sizeof g_HexMap.m_cellTaken);
        g_MapGimmicks.mClear();
        // These two values are the x and z of the floor's reserved cell; -5 puts it off the map,
        // so it refuses no cell until a test moves it.
        g_HexMap.m_floorValues[1] = g_HexMap.m_floorValues[2] = -5;
    }
    void TearDown() override {
        g_MapGimmicks.mClear();
        g_HexMap.mInit();
    }
    // Writes the current corner heights only, not the built ones. Corner 0 is at low x and low z,
    // 1 at low x and high z, 2 at high x and low z, 3 at high x and high z; 0, 0, 12, 12 is
    // therefore a slope rising with x.
    static void Corners(int32_t cx, int32_t cz, float h0, float h1, float h2, float h3, uint8_t split) {
        g_HexMap.m_cornerHeights[clsHexMap::mCellIndex(cx, cz)] = {{h0, h1, h2, h3}};
        g_HexMap.m_splitGrid[clsHexMap::mCellIndex(cx, cz)] = split;
    }
};

TEST_F(TerrainQueryTest, HeightsLieOnTheTriangleOfTheCellThatHoldsThePoint) {
    const float x0 = 3 * 12.0f, z0 = 4 * 12.0f;
    Corners(3, 4, 0, 0, 12, 12, 0);
    EXPECT_FLOAT_EQ(g_HexMap.mGetHeightAt(x0 + 6, z0 + 3), 6.0f);
    EXPECT_FLOAT_EQ(g_HexMap.mGetHeightAt(x0 + 9, z0 + 9), 9.0f) << "the far triangle of the same slope";
    Corners(5, 5, -7, -7, -7, -7, 1);
    EXPECT_EQ(g_HexMap.mGetHeightAt(5 * 12 + 0.5f, 5 * 12 + 11.5f), -7.0f) << "a flat cell";
    // Corners 0, 12, 12, 0: the two diagonals fold the cell differently.
    Corners(1, 1, 0, 12, 12, 0, 0);
    // Split 0 cuts from corner 1 to corner 2. The point is 3 along x and 6 along z, on corner 0's
    // side, where the height is x + z = 9.
    const float split0 = g_HexMap.mGetHeightAt(12 + 3, 12 + 6);
    // Split 1 cuts from corner 0 to corner 3, both at 0. The same point lies on corner 1's side,
    // where the height is z - x = 6 - 3 = 3.
    Corners(1, 1, 0, 12, 12, 0, 1);
    const float split1 = g_HexMap.mGetHeightAt(12 + 3, 12 + 6);
    EXPECT_FLOAT_EQ(split0, 9.0f);
    EXPECT_FLOAT_EQ(split1, 3.0f);
}

TEST_F(TerrainQueryTest, PointsOutsideTheMapAnswerNegativeZero) {
    // 120 is the far edge and already outside. NaN fails every ordered comparison, so a check that
    // only rejects x < 0 or x >= width would let it in.
    const struct {
        float x, z;
    } outside[] = {{-0.5f, 10}, {10, -0.5f}, {120.0f, 10}, {10, 120.0f}, {1.0e9f, 0}, {NAN, 0}, {0, INFINITY}};
    for (const auto& p : outside) EXPECT_TRUE(IsNegativeZero(g_HexMap.mGetHeightAt(p.x, p.z))) << p.x << ", " << p.z;
    Corners(9, 9, 4, 4, 4, 4, 0);
    EXPECT_EQ(g_HexMap.mGetHeightAt(119.9f, 119.9f), 4.0f) << "the last cell is inside";
    // An empty floor claims all 80 cells, but the grid has corners for 79.
    g_HexMap.mPrepareEmptyFloor();
    for (const auto& p : {std::pair{79 * 12 + 6.0f, 6.0f}, std::pair{6.0f, 79 * 12 + 6.0f}})
        EXPECT_TRUE(IsNegativeZero(g_HexMap.mGetHeightAt(p.first, p.second))) << p.first << ", " << p.second;
}

TEST_F(TerrainQueryTest, AttributesComeFromTheGridWithinTheStoredBorder) {
    g_HexMap.m_cellAttr[clsHexMap::mCellIndex(-1, 5)] = 7;  // the border as a "hex" entry stores it
    g_HexMap.m_cellAttr[clsHexMap::mCellIndex(9, 0)] = 3;
    const struct {
        // The grid stores columns -1 to 78. Column -1 answers what is stored, while 10 on this
        // 10-wide map and -2 answer 1 without regard to the grid.
        int32_t cx, cz, attr;
    } cases[] = {{-1, 5, 7}, {9, 0, 3}, {10, 0, 1}, {0, 10, 1}, {-2, 0, 1}, {4, 4, 0}};
    for (const auto& c : cases) EXPECT_EQ(g_HexMap.mGetCellAttr(c.cx, c.cz), c.attr) << c.cx << ", " << c.cz;
    terraintest::ResetFlatMap(79, 79);
    EXPECT_EQ(g_HexMap.mGetCellAttr(78, 0), 0);
    EXPECT_EQ(g_HexMap.mGetCellAttr(79, 0), 1) << "beyond the grid even on a 79-wide map";
}

TEST_F(TerrainQueryTest, ClaimsRefuseTakenBlockedReservedAndGimmickCells) {
    g_HexMap.mSetCellAttr(2, 2, 2);
    // Gimmicks are placed in world units: 36 / 12 makes this cell (3, 3). The floor values below
    // are cell numbers already.
    g_MapGimmicks.mStart = {36.0f, 36.0f, 1};
    g_HexMap.m_floorValues[1] = 4;
    g_HexMap.m_floorValues[2] = 4;
    EXPECT_EQ(g_HexMap.mClaimFreeCell(2, 2), 0) << "attribute 2";
    EXPECT_EQ(g_HexMap.mClaimFreeCell(3, 3), 0) << "the start marker";
    EXPECT_EQ(g_HexMap.mClaimFreeCell(4, 4), 0) << "the floor's reserved cell";
    EXPECT_EQ(g_HexMap.mClaimFreeCell(10, 0), 0) << "outside";
    // A successful claim also marks the cell taken, which is why the same call fails the second
    // time.
    EXPECT_EQ(g_HexMap.mClaimFreeCell(5, 5), 1);
    EXPECT_EQ(g_HexMap.m_cellTaken[clsHexMap::mCellIndex(5, 5)], 1);
    EXPECT_EQ(g_HexMap.mClaimFreeCell(5, 5), 0) << "taken";
}

TEST_F(TerrainQueryTest, RandomPicksTakeFreeCellsOnce) {
    // A 2 x 1 map: one cell of attribute 2 (a pick may answer it) beside a
    // free one.
    terraintest::ResetFlatMap(2, 1);
    // Attribute 2 refuses a claim through mClaimFreeCell but not a random pick; attribute 1, set
    // further down, refuses the pick.
    g_HexMap.mSetCellAttr(0, 0, 2);
    gSeedRand(7);
    std::set<std::pair<float, float>> picked;
    float x = -1, z = -1;
    // The order depends on the generator, so the two picks are compared as a set. They come back
    // as cell numbers held in floats, (1, 0) and not (12, 0).
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_EQ(g_HexMap.mPickRandomFreeCell(&x, &z, 0, 0), 1);
        picked.insert({x, z});
    }
    EXPECT_EQ(picked, (std::set<std::pair<float, float>>{{0.0f, 0.0f}, {1.0f, 0.0f}}));
    EXPECT_EQ(g_HexMap.mPickRandomFreeCell(&x, &z, 0, 0), 0) << "both taken";
    // A failed pick leaves (0, 0), which is also a real cell, so callers have to test the return
    // value.
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(z, 0.0f);
    std::memset(g_HexMap.m_cellTaken, 0, sizeof g_HexMap.m_cellTaken);
    g_HexMap.mSetCellAttr(0, 0, 1);
    g_MapGimmicks.mKind12 = {12.0f, 0.0f, 1};
    EXPECT_EQ(g_HexMap.mPickRandomFreeCell(&x, &z, 0, 0), 0) << "attribute 1, and the kind-12 gimmick's cell";
}

TEST_F(TerrainQueryTest, InnerPicksKeepTwentyFourCellsOffEverySide) {
    // Keeping 24 cells off each side of 60 leaves 24 to 60 - 24 - 1 = 35 on both axes, 144 cells
    // in all.
    terraintest::ResetFlatMap(60, 60);
    g_MapGimmicks.mKind12 = {30 * 12.0f, 30 * 12.0f, 1};
    gSeedRand(1234);
    for (int32_t i = 0; i < 100; ++i) {
        float x = -1, z = -1;
        if (g_HexMap.mPickRandomFreeCell(&x, &z, 1, 0) == 0) break;
        EXPECT_GE(x, 24.0f);
        EXPECT_LE(x, 35.0f);
        EXPECT_GE(z, 24.0f);
        EXPECT_LE(z, 35.0f);
        // Cell (30, 30) and its four edge neighbours have a distance of 0 or 1 and are refused; a
        // diagonal neighbour has 2 and may be picked.
        EXPECT_GT(std::abs(x - 30) + std::abs(z - 30), 1.0f) << "off the kind-12 gimmick and its neighbours";
    }
}

TEST_F(TerrainQueryTest, ABlockHeightClosesTheCellInBothCornerGrids) {
    // 78 is the last column the grid stores, far outside the 10-wide map, and the height is
    // written all the same.
    g_HexMap.mSetCellBlockHeight(78, 3, -36.0f);
    const int32_t at = clsHexMap::mCellIndex(78, 3);
    EXPECT_EQ(g_HexMap.m_cellAttr[at], 1) << "the map's size is not consulted";
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(g_HexMap.m_cornerHeights[at].h[k], -36.0f);
        EXPECT_EQ(g_HexMap.m_builtCornerHeights[at].h[k], -36.0f);
    }
    g_HexMap.mSetCellBlockHeight(79, 3, -36.0f);
    g_HexMap.mSetCellBlockHeight(-2, 3, -36.0f);
    g_HexMap.mSetBuiltCornerHeight(2, 2, 3, -5);
    EXPECT_EQ(g_HexMap.m_builtCornerHeights[clsHexMap::mCellIndex(2, 2)].h[3], -5.0f);
    g_HexMap.mSetBuiltCornerHeight(2, 2, 4, -5);
    // Unlike the block height, this setter does consult the map's size: column 10 has a slot in
    // the grid but is refused.
    g_HexMap.mSetBuiltCornerHeight(10, 2, 0, -5);
    EXPECT_EQ(g_HexMap.m_builtCornerHeights[clsHexMap::mCellIndex(10, 2)].h[0], 0.0f) << "outside the map";
}

TEST_F(TerrainQueryTest, ShiftedHeightsChooseTheCellHalfACellBackFromTheArray) {
    const float x0 = 3 * 12.0f, z0 = 4 * 12.0f;
    Corners(3, 4, 0, 0, 12, 12, 0);  // the height rises with x across the cell
    EXPECT_FLOAT_EQ(g_HexMap.mGetHeightAt(x0 + 3, z0 + 3), 3.0f);
    // The cell is chosen from the point less 6 on both axes: x 39 - 6 = 33 gives column 2, z 51 -
    // 6 = 45 gives row 3.
    EXPECT_EQ(g_HexMap.mGetHeightAtShifted(x0 + 3, z0 + 3), 0.0f) << "half a cell back: the flat cell (2, 3)";
    EXPECT_FLOAT_EQ(g_HexMap.mGetHeightAtShifted(x0 + 9, z0 + 9), 9.0f) << "cell (3, 4) itself";
    EXPECT_TRUE(IsNegativeZero(g_HexMap.mGetHeightAtShifted(5, 30))) << "before the first cell";
    // With the array a cell further on, the same cell answers for points a
    // cell further on, on its plane carried beyond its edge.
    g_HexMap.mRaiseTerrain(12, 0, 12);
    // Less the array's 12 and the half cell of 6, x 57 gives 39 and z 69 gives 51, so cell (3, 4)
    // is chosen. The height still comes from the unshifted offset of 21 on its slope, hence 21 and
    // not 9.
    EXPECT_FLOAT_EQ(g_HexMap.mGetHeightAtShifted(x0 + 21, z0 + 21), 21.0f);
    EXPECT_TRUE(IsNegativeZero(g_HexMap.mGetHeightAtShifted(14, 30)));
}

TEST_F(TerrainQueryTest, RaisingLiftsTheMapWithItsBorderAndMovesTheArray) {
    // Only the y part goes into the corner heights; x and z move the array's position alone, so
    // the cells keep their numbers.
    g_HexMap.mRaiseTerrain(1, 5, 2);
    EXPECT_EQ(g_HexMap.m_terrainArray.mPosition[0], 1.0f);
    EXPECT_EQ(g_HexMap.m_terrainArray.mPosition[1], 5.0f);
    EXPECT_EQ(g_HexMap.m_terrainArray.mPosition[2], 2.0f);
    const struct {
        int32_t cx, cz;
        float h;
    } cells[] = {{-1, -1, 5}, {0, 0, 5}, {9, 9, 5}, {9, -1, 5}, {10, 0, 0}, {0, 10, 0}, {40, 40, 0}};
    for (const auto& c : cells) {
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(g_HexMap.mCorners(c.cx, c.cz).h[k], c.h) << c.cx << ", " << c.cz;
        EXPECT_EQ(g_HexMap.m_builtCornerHeights[clsHexMap::mCellIndex(c.cx, c.cz)].h[0], 0.0f) << "built heights stay";
    }
    EXPECT_EQ(g_HexMap.mGetHeightAt(50, 50), 5.0f);
    g_HexMap.mRaiseTerrain(0, -2, 0);
    EXPECT_EQ(g_HexMap.mCorners(4, 4).h[2], 3.0f) << "raises add up";
}

TEST_F(TerrainQueryTest, DeformingShapesTheCornersWithinTheRadius) {
    EXPECT_EQ(g_HexMap.mDeformTerrain(36, 36, 0, 0, 10, 0, 4, 0), 0) << "radius 0 changes nothing";
    EXPECT_EQ(g_HexMap.mDeformTerrain(36, 36, 0, 0, 10, -12, 4, 0), 0) << "nor does a negative one";
    EXPECT_EQ(g_HexMap.mDeformTerrain(NAN, 36, 0, 0, 10, 12, 4, 0), 0) << "nor a centre that is not a number";
    EXPECT_EQ(g_HexMap.mCorners(3, 3).h[0], 0.0f);
    // Peak 10, slope 4 over a radius of one cell about the corner point
    // (36, 36): the four cells meeting there take 10 on it, the corners a
    // cell away 6, the diagonal ones (d = 17) nothing.
    EXPECT_EQ(g_HexMap.mDeformTerrain(36, 36, 0, 0, 10, 12, 4, 0), 4 + 4 * 4);
    const struct {
        int32_t cx, cz, k;
        float h;
    } corners[] = {{3, 3, 0, 10}, {2, 2, 3, 10}, {3, 2, 1, 10}, {3, 3, 2, 6}, {3, 3, 1, 6}, {3, 3, 3, 0}, {1, 3, 0, 0}};
    for (const auto& c : corners) {
        EXPECT_FLOAT_EQ(g_HexMap.mCorners(c.cx, c.cz).h[c.k], c.h) << c.cx << ", " << c.cz << " corner " << c.k;
        EXPECT_FLOAT_EQ(g_HexMap.m_builtCornerHeights[clsHexMap::mCellIndex(c.cx, c.cz)].h[c.k], c.h);
    }
    // A curve term of 8 at half the radius: 10 - 0.5 x 4 - 0.25 x 8 = 6,
    // added to what stands.
    g_HexMap.mDeformTerrain(36, 42, 0, 0, 10, 12, 4, 8);
    EXPECT_FLOAT_EQ(g_HexMap.mCorners(3, 3).h[0], 16.0f);
    // A replacing deformation takes the array's height less the base as
    // its reference.
    g_HexMap.mRaiseTerrain(0, 20, 0);
    // The reference is 20 - 5 = 15, so the centre becomes 15 + 10 = 25 and the corners at the
    // radius 15 + 6 = 21. The 16 + 20 = 36 that stood at the centre is replaced, not added to.
    g_HexMap.mDeformTerrain(36, 36, 5, 1, 10, 12, 4, 0);
    EXPECT_FLOAT_EQ(g_HexMap.mCorners(3, 3).h[0], 25.0f);
    EXPECT_FLOAT_EQ(g_HexMap.mCorners(3, 3).h[2], 21.0f);
    EXPECT_FLOAT_EQ(g_HexMap.mCorners(3, 3).h[3], 20.0f) << "beyond the radius: raised only";
    // Cells outside the map are never touched.
    EXPECT_EQ(g_HexMap.mDeformTerrain(0, 0, 0, 0, 10, 12, 0, 0), 5)
        << "three corners of cell (0, 0), one each of (1, 0) and (0, 1)";
    // This border corner is the very point the deformation is centred on, yet it keeps the 20 of
    // the raise.
    EXPECT_EQ(g_HexMap.mCorners(-1, -1).h[3], 20.0f);
}

}  // namespace
