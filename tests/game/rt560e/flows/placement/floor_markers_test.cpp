/*
 * Checks where the start marker and the gimmicks of a random floor are put. A test sets the floor
 * counter and the requests in g_MapGimmicks, places the marker and then the other gimmicks with
 * the same stcFloorPlaceTry, and reads the positions back as cells. That order matters because a
 * gimmick's place can depend on the marker's. The placing calls answer 1 for placed and 0 for not
 * placed, and the optional object can also answer -1. Cells are drawn at random, so some tests
 * repeat a try or check a range instead of one cell.
 */
#include "game/rt560e/flows/placement/floor_markers.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "tests/game/rt560e/flows/placement/placement_scene.h"

namespace {

using floortest::PlacementScene;

// Counts in cells, not in world units, of which there are 12 to a cell.
struct Cell {
    int32_t x, z;
};

Cell CellOf(const stcGimmickPos& g) { return {clsMapGimmickSet::mCellOf(g.mX), clsMapGimmickSet::mCellOf(g.mZ)}; }
Cell StartCell() {
    Cell c{};
    g_MapGimmicks.mGetStartMarkerCell(&c.x, &c.z);
    return c;
}
// Steps along both axes, the measure of the ring: from (26, 30) to (29, 32) it is 3 + 2 = 5.
int32_t Manhattan(Cell a, Cell b) { return std::abs(a.x - b.x) + std::abs(a.z - b.z); }

using FloorMarkers = PlacementScene;

TEST_F(FloorMarkers, AnOrdinaryFloorPutsTheMarkerAndTheKind11GimmickWithinReach) {
    // None of these ends in 4 or 9, the counters that get a placing of their own in the tests
    // below.
    for (int32_t counter : {1, 13, 27}) {
        SCOPED_TRACE(counter);
        g_MapGimmicks.mClear();
        // Written after mClear() on each pass, so the request stands whatever the clearing resets.
        g_MapGimmicks.mFloorRequests[0] = 1;
        g_GameWork.randomFloorLevel = static_cast<uint16_t>(counter);
        stcFloorPlaceTry t;
        ASSERT_EQ(gPlaceFloorStartMarker(&t), 1);
        ASSERT_EQ(gPlaceFloorExtraGimmick(&t), 1);
        const Cell s = StartCell();
        EXPECT_EQ(g_HexMap.mGetCellAttr(s.x, s.z), 0);
        // The try keeps the marker's corner in world units: 360 for cell 30. The next call gets
        // the same try and so knows where the marker went.
        EXPECT_EQ(t.mMarkerX, 12 * s.x);
        ASSERT_NE(g_MapGimmicks.mKind11.mPresent, 0);
        const Cell k = CellOf(g_MapGimmicks.mKind11);
        EXPECT_EQ(g_HexMap.mGetCellAttr(k.x, k.z), 0);
        EXPECT_GE(k.x, 24);
        EXPECT_LE(k.x, 45);
    }
}

TEST_F(FloorMarkers, ARingPutsTheGimmickExactlyRingCellsAwayAndIsUsedUp) {
    // As the floor command does: up to 16 tries of the marker and gimmicks
    // (a drawn ring cell may be blocked, which fails its try).
    bool placed = false;
    Cell s{};
    for (int32_t n = 0; n < 16 && !placed; ++n) {
        g_MapGimmicks.mClear();
        // Set anew for each try, because placing the gimmick uses the distance up, as the last
        // check shows.
        g_HexMap.mRingDistance = 5;
        g_MapGimmicks.mFloorRequests[0] = 1;
        stcFloorPlaceTry t;
        ASSERT_EQ(gPlaceFloorStartMarker(&t), 1);
        // The ring puts the marker near an edge of the inner area.
        s = StartCell();
        // The inner area is 24 to 45, so this accepts the three outermost cells at each edge: 24
        // to 26 and 43 to 45.
        EXPECT_TRUE(s.x <= 26 || s.x >= 43 || s.z <= 26 || s.z >= 43) << s.x << "," << s.z;
        placed = gPlaceFloorExtraGimmick(&t) == 1;
    }
    ASSERT_TRUE(placed);
    EXPECT_EQ(Manhattan(s, CellOf(g_MapGimmicks.mKind11)), 5);
    EXPECT_EQ(g_HexMap.mRingDistance, 0);
}

TEST_F(FloorMarkers, TheFourthFloorUsesTheFirstAndLastFreeColumns) {
    // Free ground only on x 30..40, z 30..40.
    fixtures::FloorLayout layout(70, 70);
    layout.Floor(30, 30, 40, 40, floortest::kGround);
    Load(layout);
    g_GameWork.randomFloorLevel = 14;
    g_RandomFloorInfo.mLayoutChoiceA = 0;
    // As the floor command does: up to 16 tries of the marker and gimmicks
    // (a marker drawn onto the gimmick's cell fails its try).
    bool placed = false;
    for (int32_t n = 0; n < 16 && !placed; ++n) {
        g_MapGimmicks.mClear();
        // Request 2 ends up in mFloor[0] and request 3 in mFloor[2], the two positions checked
        // after the loop.
        g_MapGimmicks.mFloorRequests[2] = 1;
        g_MapGimmicks.mFloorRequests[3] = 1;
        stcFloorPlaceTry t;
        ASSERT_EQ(gPlaceFloorStartMarker(&t), 1);
        const Cell s = StartCell();
        EXPECT_GE(s.x, 30);
        EXPECT_LE(s.x, 40);
        placed = gPlaceFloorExtraGimmick(&t) == 1;
    }
    ASSERT_TRUE(placed);
    EXPECT_EQ(CellOf(g_MapGimmicks.mFloor[0]).x, 30);
    EXPECT_EQ(CellOf(g_MapGimmicks.mFloor[2]).x, 40);
    // Shape 2: the marker in the middle free column.
    g_MapGimmicks.mClear();
    g_RandomFloorInfo.mLayoutChoiceA = 2;
    stcFloorPlaceTry t2;
    ASSERT_EQ(gPlaceFloorStartMarker(&t2), 1);
    // The middle of the free columns 30 to 40: (30 + 40) / 2 = 35.
    EXPECT_EQ(StartCell().x, 35);
}

TEST_F(FloorMarkers, TheTenthFloorPutsTheGimmicksBesideTheBossAndSlotOneCountsAsPlaced) {
    g_GameWork.randomFloorLevel = 19;
    // The boss's cell, x in value 1 and z in value 2. One cell at most to each side allows x 34 to
    // 36 and z 35 to 37.
    g_HexMap.m_floorValues[1] = 35;
    g_HexMap.m_floorValues[2] = 36;
    // Placed by hand, since on this floor gPlaceFloorStartMarker() finds no place, as the end of
    // the test shows.
    ASSERT_EQ(g_MapGimmicks.mPlaceStartMarker(12 * 26, 12 * 26), 1);
    g_MapGimmicks.mFloorRequests[0] = 1;
    g_MapGimmicks.mFloorRequests[1] = 1;
    g_MapGimmicks.mFloorRequests[3] = 1;
    stcFloorPlaceTry t;
    // Three requests are open but only two positions are checked below: request 1 is taken as done
    // and must not hold the result at 0.
    ASSERT_EQ(gPlaceFloorExtraGimmick(&t), 1);
    for (const stcGimmickPos* g : {&g_MapGimmicks.mKind11, &g_MapGimmicks.mFloor[2]}) {
        ASSERT_NE(g->mPresent, 0);
        const Cell c = CellOf(*g);
        EXPECT_LE(std::abs(c.x - 35), 1);
        EXPECT_LE(std::abs(c.z - 36), 1);
    }
    // The special room's size comes from the layout: without it the marker
    // has no place.
    stcFloorPlaceTry marker;
    EXPECT_EQ(gPlaceFloorStartMarker(&marker), 0);
}

TEST_F(FloorMarkers, OnlyTheBossCellItselfIsRefused) {
    // One free row z = 30 from x 24 to 45; the boss on (40, 30).
    fixtures::FloorLayout layout(70, 70);
    layout.Corridor(24, 45, 30, floortest::kGround);
    Load(layout);
    g_HexMap.m_floorValues[1] = 40;
    g_HexMap.m_floorValues[2] = 30;
    ASSERT_EQ(g_MapGimmicks.mPlaceStartMarker(12 * 24, 12 * 30), 1);
    g_MapGimmicks.mFloorRequests[0] = 1;
    // One draw could miss the boss's cell by luck, so twenty are made; a try that places nothing
    // is passed over.
    for (int32_t n = 0; n < 20; ++n) {
        g_MapGimmicks.mKind11 = stcGimmickPos{};
        stcFloorPlaceTry t;
        if (gPlaceFloorExtraGimmick(&t) != 1) continue;
        const Cell k = CellOf(g_MapGimmicks.mKind11);
        EXPECT_FALSE(k.x == 40 && k.z == 30);
        EXPECT_EQ(k.z, 30) << "the boss's row is allowed";
    }
}

TEST_F(FloorMarkers, EveryLoopEndsOnAFloorWithoutFreeCells) {
    LoadBlocked();
    g_MapGimmicks.mFloorRequests[0] = 1;
    g_MapGimmicks.mFloorRequests[2] = 1;
    // One counter for each way of placing: an ordinary floor, the free-column floor and the boss
    // floor.
    for (int32_t counter : {1, 14, 19}) {
        SCOPED_TRACE(counter);
        g_GameWork.randomFloorLevel = static_cast<uint16_t>(counter);
        stcFloorPlaceTry t;
        EXPECT_EQ(gPlaceFloorStartMarker(&t), 0);
        stcFloorPlaceTry g;
        EXPECT_EQ(gPlaceFloorExtraGimmick(&g), 0);
    }
    // The kind-12 gimmick is due but has no cell: the layout is to be
    // built again.
    g_GameWork.randomFloorLevel = 1;
    // The function returns a reference, so the count is set through it; it outlives the test and
    // is set back below.
    gFloorsSinceKind12() = 4;
    stcFloorPlaceTry t;
    EXPECT_EQ(gPlaceFloorOptionalObject(&t), -1);
    gFloorsSinceKind12() = 0;
}

TEST_F(FloorMarkers, TheKind12GimmickComesAfterThreeFloorsButNeverOnTheTenth) {
    // The last three cases each change one thing against the first, the counter, the floors waited
    // or the flag, so each shows one reason for not placing.
    const struct {
        const char* name;
        int32_t counter, since;
        bool flag3430;
        int32_t result;
    } cases[] = {
        {"four floors without one", 1, 4, false, 1},
        {"a tenth floor", 9, 4, false, 0},
        {"one floor without one", 1, 1, false, 0},
        {"a ship floor", 1, 4, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_MapGimmicks.mClear();
        g_GameWork.randomFloorLevel = static_cast<uint16_t>(c.counter);
        gFloorsSinceKind12() = static_cast<int16_t>(c.since);
        // Writes the flag in both directions, so that no case inherits it from the one before.
        gPutGameFlag(3430, c.flag3430 ? 1 : 0);
        stcFloorPlaceTry t;
        EXPECT_EQ(gPlaceFloorOptionalObject(&t), c.result);
        EXPECT_EQ(g_MapGimmicks.mKind12.mPresent != 0, c.result == 1);
        if (c.result == 1) {
            // Placing starts the wait over; without this the gimmick would be due again on the
            // very next floor.
            EXPECT_EQ(gFloorsSinceKind12(), 0);
        }
    }
    gPutGameFlag(3430, 0);
    gFloorsSinceKind12() = 0;
}

}  // namespace
