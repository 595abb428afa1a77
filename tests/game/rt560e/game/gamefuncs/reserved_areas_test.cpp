/*
 * Checks which map cells belong to a reserved rectangle and what creating a reserved area does to
 * the event area block, the hex map and the area's progress. Rectangles, state, block, map and
 * game flags are all globals, so the fixture clears them before and after each test. Lookups need
 * the state enabled and an index within the count. Creation runs on scripted random numbers, so
 * the tests can check both the results and the order and range of the draws.
 */
#include "game/rt560e/game/gamefuncs/reserved_areas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/hexmap/eventarea.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "tests/game/rt560e/game/hexmap/flat_map.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

using game_test::ScopedRandScript;

class ReservedAreas : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        gClearGameFlags();
        std::memset(gGetReservedAreaState(), 0, sizeof(stcReservedAreaState));
        std::memset(g_ReservedRects, 0, sizeof g_ReservedRects);
        gResetEventAreaMesh(&g_EventArea);
        terraintest::ResetFlatMap(0, 0);
    }
    // Two rectangles: (2, 3) 4 wide and 2 deep; (10, 10) 1 x 1.
    static void TwoRects() {
        // The fields are x, z, height, width and depth. The first rectangle therefore covers x 2
        // to 5 and z 3 to 4, which is why (5, 4) is inside while (6, 3) and (2, 5) are not.
        g_ReservedRects[0] = {2, 3, -30, 4, 2};
        g_ReservedRects[1] = {10, 10, 0, 1, 1};
        gGetReservedAreaState()->mCount = 2;
        gGetReservedAreaState()->mEnabled = 1;
    }
};

TEST_F(ReservedAreas, CellsInsideTheRectanglesInUse) {
    TwoRects();
    // A third rectangle past the count: never part of the table.
    g_ReservedRects[2] = {0, 0, 0, 80, 80};
    const struct {
        int32_t x, z, i;
        bool inside;
    } cases[] = {{2, 3, 0, true},    {5, 4, 0, true},   {6, 3, 0, false}, {2, 5, 0, false}, {1, 3, 0, false},
                 {10, 10, 1, true},  {11, 10, 1, false}, {2, 3, 1, false}, {0, 0, 2, false}, {0, 0, -1, false},
                 {0, 0, 4, false},   {0, 0, 1000, false}};
    for (const auto& c : cases) EXPECT_EQ(gIsCellInReservedRect(c.x, c.z, c.i), c.inside) << c.x << "," << c.z << " #" << c.i;
    EXPECT_EQ(gFindReservedRectOfCell(10, 10), 1);
    EXPECT_EQ(gFindReservedRectOfCell(40, 40), -1) << "only within the count";
    gGetReservedAreaState()->mCount = 200;  // a damaged count is held to the table
    EXPECT_EQ(gGetReservedRectCount(), 4);
    // With the count held to 4, the 80 x 80 rectangle at index 2 comes into use and covers (40,
    // 40), which had no match under a count of 2.
    EXPECT_EQ(gFindReservedRectOfCell(40, 40), 2);
    gGetReservedAreaState()->mEnabled = 0;
    EXPECT_FALSE(gIsCellInReservedRect(2, 3, 0));
    EXPECT_EQ(gFindReservedRectOfCell(2, 3), -1);
}

TEST_F(ReservedAreas, CreatingRaisesTheBlockAndSetsARequirement) {
    const struct {
        const char* name;
        std::vector<int32_t> flags;
        std::vector<int32_t> draws;
        std::vector<int32_t> ranges;  // what gRand is asked, in order
        int32_t levels;
        int32_t required;
    } cases[] = {
        // f = |-30| / 12 = 2.
        {"plain: rand(4) + f + 2", {}, {3, 1}, {4, 4}, 7, 4},
        {"flag 3434: rand(2) + f + 2", {3434}, {1, 0}, {2, 4}, 5, 3},
        {"flag 3433: at most 4", {3433}, {1}, {2}, 4, 2},
        {"flag 3433 with 3221: one more", {3433, 3221}, {0}, {2}, 5, 2},
        // The far row (z = 4) is at -36 at its highest: 3 levels + rand(3) + 2, at most 5.
        {"flag 3430: from the terrain", {3430}, {2, 0}, {3, 4}, 5, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        TwoRects();
        // TwoRects switches the state on, so it is switched off again, and progress starts at 9,
        // to show that creation itself writes both.
        gGetReservedAreaState()->mEnabled = 0;
        gGetReservedAreaState()->mProgress[0] = 9;
        terraintest::ResetFlatMap(80, 80);
        // Up is negative, so -36 is the higher of the two cells: 36 / 12 = 3 levels, and 3 + 2 + 2
        // = 7 is cut to 5.
        g_HexMap.mSetCellHeight(3, 4, -36.0f);
        g_HexMap.mSetCellHeight(4, 4, -12.0f);
        for (int32_t flag : c.flags) gPutGameFlag(flag, 1);
        // The block's mesh draws a texture column (3) for each of its 4 x 2
        // cells after the level draw.
        std::vector<int32_t> draws = c.draws, ranges = c.ranges;
        draws.insert(draws.begin() + 1, 8, 0);
        ranges.insert(ranges.begin() + 1, 8, 3);
        ScopedRandScript rand(draws);
        gCreateReservedArea(0);
        EXPECT_EQ(rand.Asked(), ranges);
        EXPECT_EQ(gGetReservedAreaState()->mEnabled, 1);
        EXPECT_EQ(g_EventArea.mBaseHeight, -12 * c.levels);
        EXPECT_EQ(g_EventArea.mWidth, 4);
        EXPECT_EQ(g_EventArea.mDepth, 2);
        // A cell is 12 units wide, so cell (2, 3) puts the mesh at 24 and 36.
        EXPECT_FLOAT_EQ(g_EventArea.mMesh.mPosition[0], 24.0f);
        EXPECT_FLOAT_EQ(g_EventArea.mMesh.mPosition[2], 36.0f);
        // The block is stamped: its cells open, at the block's height.
        EXPECT_EQ(g_HexMap.mGetCellAttr(2, 3), 0);
        EXPECT_FLOAT_EQ(g_HexMap.mCorners(5, 4).h[3], static_cast<float>(-12 * c.levels));
        EXPECT_EQ(gGetReservedAreaState()->mRequired[0], c.required);
        EXPECT_EQ(gGetReservedAreaState()->mProgress[0], 0);
    }
}

TEST_F(ReservedAreas, AnIndexPastTheRectanglesChangesNothing) {
    TwoRects();
    gGetReservedAreaState()->mEnabled = 0;
    // 2 is the first index past the count, 4 the first past the table. No draw may be made for
    // them, as that would shift later random results.
    for (int32_t i : {2, 4, 11, -1}) {
        ScopedRandScript rand;
        gCreateReservedArea(i);
        EXPECT_TRUE(rand.Asked().empty()) << i;
    }
    EXPECT_EQ(gGetReservedAreaState()->mEnabled, 0);
}

}  // namespace
