/*
 * Checks the flood fill that finds where a unit can walk and the route then traced through it. A
 * test draws a map of height digits, places units and builds the range, which leaves a step count
 * and a code for a cell, with 255 for one not reached. The trace reads those results, so the range
 * must be built first and again after units move. It leaves the route in the unit itself.
 */
#include "game/rt560e/flows/battle/move_range.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game/rt560e/flows/battle/tactics_map.h"
#include "game/rt560e/field/cells/battle_cell_grids.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "tests/game/rt560e/flows/battle/field_scene.h"

namespace {

using fieldtest::FieldScene;

// Maps are drawn as rows of z with one character for each x, so Steps(2, 0) belongs to the third
// character of the first string.
class MoveRange : public FieldScene {
protected:
    // The route after a trace, cells 0..route length.
    static std::vector<std::pair<int32_t, int32_t>> Route(const clsCharacter& u) {
        std::vector<std::pair<int32_t, int32_t>> cells;
        for (int32_t i = 0; i <= u.mRouteLength && i < kRouteCapacity; ++i) cells.emplace_back(u.mRouteX[i], u.mRouteZ[i]);
        return cells;
    }
    // mRouteLength goes in as the number of steps the unit may walk and comes out as the length of
    // the route, so it has to be set again before a trace. The result is 0 for a route and -1 for
    // a refusal.
    static int32_t Trace(clsCharacter* u, int32_t x, int32_t z, int16_t walk) {
        u->mRouteLength = walk;
        return gFindUnitRoute(*u, x, z);
    }
};

using Cells = std::vector<std::pair<int32_t, int32_t>>;

// The ring stands three levels above the unit, more than the one level a step can climb. The
// unit's own cell counts as reached in 0 steps but is not put on the frontier, which stays empty.
TEST_F(MoveRange, AUnitInACliffRingReachesNothing) {
    Draw({"00000",
          "03330",
          "03030",
          "03330",
          "00000"});
    clsCharacter* u = Unit(0, 0, 2, 2);
    gBuildUnitMoveRange(&g_HexMap, *u, 0);
    for (int32_t z = 0; z < 5; ++z)
        for (int32_t x = 0; x < 5; ++x) {
            if (x == 2 && z == 2) continue;
            EXPECT_EQ(Steps(x, z), 255) << x << "," << z;
            EXPECT_EQ(Code(x, z), 255) << x << "," << z;
        }
    EXPECT_EQ(Steps(2, 2), 0);
    EXPECT_EQ(Code(2, 2), 0);
    EXPECT_EQ(g_TacticsMap.mFrontierCount, 0);
    EXPECT_EQ(Trace(u, 0, 0, 5), -1);
    EXPECT_EQ(Trace(u, 1, 2, 5), -1);
}

// (0, 1) lies two levels up and stays closed, while (2, 0), just as high, is reached by way of the
// level 1 cell between.
TEST_F(MoveRange, OneLevelUpIsAStepTwoAreNot) {
    Draw({"0120",
          "2"});
    clsCharacter* u = Unit(0, 0, 0, 0);
    gBuildUnitMoveRange(&g_HexMap, *u, 0);
    EXPECT_EQ(Steps(0, 1), 255);
    EXPECT_EQ(Steps(1, 0), 1);
    EXPECT_EQ(Steps(2, 0), 2);
    EXPECT_EQ(Steps(3, 0), 3) << "any drop is allowed";
}

TEST_F(MoveRange, AUnitThatHasMovedClimbsWhereTheClimbFillArrivesWithinItsMove) {
    // (1, 0) stands two levels above (0, 0); the climb fill reaches it in 5
    // steps round the lower row and up the ramp (2, 0).
    Draw({"0210",
          "0000"});
    // The direct climb to (1, 0) needs both a move state of 1 and a climb count within the move: 5
    // <= 5 gives one step. With a move of 4, or a move state of 0, the cell is reached by walking
    // round in 5.
    struct {
        uint8_t moveState, move;
        int32_t steps;
    } const cases[] = {{1, 5, 1}, {1, 4, 5}, {0, 5, 5}};
    for (const auto& c : cases) {
        clsCharacter* u = Unit(0, 0, 0, 0);
        u->mRecord->move = c.move;
        u->mMoveState = c.moveState;
        // The climb fill runs before the move fill, which takes its climb counts into account.
        gBuildUnitClimbRange(&g_HexMap, *u, 0);
        EXPECT_EQ(g_ClimbReachSteps[gBattleCellIndex(1, 0)], 5);
        gBuildUnitMoveRange(&g_HexMap, *u, 0);
        EXPECT_EQ(Steps(1, 0), c.steps) << int32_t{c.moveState} << " " << int32_t{c.move};
    }
}

TEST_F(MoveRange, ACellKeepsTheLowestLevelThatReachesIt) {
    // (0, 2) lies 3 steps away down the left side and 7 round the right.
    Draw({"0000",
          "0##0",
          "0000"});
    clsCharacter* u = Unit(0, 0, 1, 0);
    gBuildUnitMoveRange(&g_HexMap, *u, 0);
    EXPECT_EQ(Steps(0, 2), 3);
    EXPECT_EQ(Code(0, 2), 3);
    EXPECT_EQ(Steps(3, 2), 4);
    EXPECT_EQ(Steps(1, 1), 255) << "closed terrain is never reached";
    ASSERT_EQ(Trace(u, 0, 2, 5), 0);
    EXPECT_EQ(Route(*u), (Cells{{1, 0}, {0, 0}, {0, 1}, {0, 2}}));
}

// The trace walks back from the target and takes the first neighbour one step nearer, looking in
// the order the fill uses. From (2, 2) that is (2, 1), then (2, 0); there no nearer cell lies
// above, so it turns to (1, 0).
TEST_F(MoveRange, TiesGoToTheFirstNeighbourLookingBackFromTheTarget) {
    Draw({"000",
          "000",
          "000"});
    clsCharacter* u = Unit(0, 0, 0, 0);
    gBuildUnitMoveRange(&g_HexMap, *u, 0);
    ASSERT_EQ(Trace(u, 1, 1, 5), 0);
    EXPECT_EQ(Route(*u), (Cells{{0, 0}, {1, 0}, {1, 1}}));
    ASSERT_EQ(Trace(u, 2, 2, 5), 0);
    EXPECT_EQ(Route(*u), (Cells{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}));
    // The fill visits (0, -1), (+1, 0), (0, +1), (-1, 0): the frontier shows it.
    ASSERT_GE(g_TacticsMap.mFrontierCount, 2);
    EXPECT_EQ(std::make_pair(int32_t{g_TacticsMap.mFrontierX[0]}, int32_t{g_TacticsMap.mFrontierZ[0]}),
              std::make_pair(1, 0));
    EXPECT_EQ(std::make_pair(int32_t{g_TacticsMap.mFrontierX[1]}, int32_t{g_TacticsMap.mFrontierZ[1]}),
              std::make_pair(0, 1));
}

TEST_F(MoveRange, AnAllysCellIsPassedButNoPlaceToStopUnlessItCanBeClimbed) {
    Draw({"00000"});
    clsCharacter* u = Unit(0, 0, 0, 0);
    Unit(1, 0, 2, 0);
    gBuildUnitMoveRange(&g_HexMap, *u, 0);
    EXPECT_EQ(Steps(2, 0), 2);
    // 253 marks a cell that can be crossed but not chosen as an end; its step count stays the true
    // distance.
    EXPECT_EQ(Code(2, 0), 253);
    EXPECT_EQ(Code(3, 0), 3) << "the cells beyond are reached through it";
    // Nothing stacked on the ally: the mover ends on top of it.
    ASSERT_EQ(Trace(u, 2, 0, 5), 0);
    EXPECT_EQ(u->mRouteLength, 2);
}

// With a foe already on the ally's back the mover cannot end there, so the route of 2 steps is cut
// to 1.
TEST_F(MoveRange, ARouteEndingOnAForeignTowerBacksOff) {
    Draw({"00000"});
    clsCharacter* u = Unit(0, 0, 0, 0);
    clsCharacter* ally = Unit(1, 0, 2, 0);
    Stack(ally, Unit(2, 1, 2, 0));
    gBuildUnitMoveRange(&g_HexMap, *u, 0);
    ASSERT_EQ(Trace(u, 2, 0, 5), 0);
    EXPECT_EQ(u->mRouteLength, 1);
    EXPECT_EQ(Route(*u), (Cells{{0, 0}, {1, 0}}));
}

// Backing off from a route of one step would leave the unit on its own cell, and the trace reports
// that as a refusal, not as a route of length 0.
TEST_F(MoveRange, AnAllyNextToTheMoverLeavesNoCellToBackOffTo) {
    Draw({"000"});
    clsCharacter* u = Unit(0, 0, 0, 0);
    clsCharacter* ally = Unit(1, 0, 1, 0);
    Stack(ally, Unit(2, 1, 1, 0));
    gBuildUnitMoveRange(&g_HexMap, *u, 0);
    EXPECT_EQ(Trace(u, 1, 0, 5), -1);
}

TEST_F(MoveRange, WithTheFreeAlliesFlagAnAllysCellIsAnEnd) {
    Draw({"00000"});
    clsCharacter* u = Unit(0, 0, 0, 0);
    Unit(1, 0, 2, 0);
    gBuildUnitMoveRange(&g_HexMap, *u, kTacticsFreeAllies);
    EXPECT_EQ(Code(2, 0), 2);
    ASSERT_EQ(Trace(u, 2, 0, 5), 0);
    EXPECT_EQ(u->mRouteLength, 2);
}

// A limit of 0 means none, so the drop of three levels is one step. With a limit of 1 the drop is
// closed, and (3, 0) behind it cannot be reached either.
TEST_F(MoveRange, TheDropLimitHoldsStepsDownToTheJump) {
    Draw({"3300"});
    for (const uint8_t limit : {uint8_t{0}, uint8_t{1}}) {
        clsCharacter* u = Unit(0, 0, 1, 0);
        u->mDropLimit = limit;
        gBuildUnitMoveRange(&g_HexMap, *u, 0);
        EXPECT_EQ(Steps(2, 0), limit != 0 ? 255 : 1) << int32_t{limit};
        EXPECT_EQ(Trace(u, 3, 0, 5), limit != 0 ? -1 : 0) << int32_t{limit};
    }
}

TEST_F(MoveRange, ARouteToTheOwnCellStaysThere) {
    Draw({"000",
          "000"});
    clsCharacter* u = Unit(0, 0, 1, 1);
    gBuildUnitMoveRange(&g_HexMap, *u, 0);
    // The 9s are leftovers planted to show that the trace writes cell 0 itself.
    u->mRouteX[0] = u->mRouteZ[0] = 9;
    ASSERT_EQ(Trace(u, 1, 1, 5), 0);
    EXPECT_EQ(u->mRouteLength, 0);
    EXPECT_EQ(Route(*u), (Cells{{1, 1}}));
    // A unit that may not move stays too.
    ASSERT_EQ(Trace(u, 2, 0, 0), 0);
    EXPECT_EQ(u->mRouteLength, 0);
}

// Neither the 8 steps nor the walk of 3 counts for a direct mover: the length is 1, and both route
// cells, the first included, hold the target.
TEST_F(MoveRange, ADirectMoverGoesStraightToItsTarget) {
    Draw({"000000000"});
    for (int32_t kind = 0; kind < 2; ++kind) {
        clsCharacter* u = Unit(0, 0, 0, 0);
        if (kind == 0) u->mDirectMove = 2;
        else gRecordTeleport(*u->mRecord) = 99;
        gBuildUnitMoveRange(&g_HexMap, *u, 0);
        ASSERT_EQ(Trace(u, 8, 0, 3), 0) << kind;
        EXPECT_EQ(u->mRouteLength, 1);
        EXPECT_EQ(Route(*u), (Cells{{8, 0}, {8, 0}}));
    }
    clsCharacter* u = Unit(0, 0, 0, 0);
    u->mDirectMove = 2;
    gBuildUnitMoveRange(&g_HexMap, *u, 0);
    // The reach entry is overwritten by hand after the fill, to show that the direct move still
    // depends on it.
    g_ReachSteps[gBattleCellIndex(8, 0)] = 255;
    EXPECT_EQ(Trace(u, 8, 0, 3), -1) << "an unreached target is refused first";
}

// The walk shortens mRouteLength but not the stored cells, so entries 5 to 10 hold the rest of the
// way.
TEST_F(MoveRange, AUnitWithMoveFourWalksFourStepsOfATenStepRoute) {
    Draw({"00000000000"});
    clsCharacter* u = Unit(0, 0, 0, 0);
    gBuildUnitMoveRange(&g_HexMap, *u, 0);
    ASSERT_EQ(Trace(u, 10, 0, 4), 0);
    EXPECT_EQ(u->mRouteLength, 4);
    for (int32_t i = 0; i <= 10; ++i) EXPECT_EQ(u->mRouteX[i], i) << "the whole route is traced";
    // The fourth cell held by an ally with a foe on its back: one step less.
    clsCharacter* ally = Unit(1, 0, 4, 0);
    Stack(ally, Unit(2, 1, 4, 0));
    gBuildUnitMoveRange(&g_HexMap, *u, 0);
    ASSERT_EQ(Trace(u, 10, 0, 4), 0);
    EXPECT_EQ(u->mRouteLength, 3);
}

// Of the 4900 cells, 61 in the corners lie more than 64 steps away. Without the start that leaves
// 4838 on the frontier, and a fill that dropped cells would fall short of it.
TEST_F(MoveRange, AnOpenFieldIsFilledToSixtyFourStepsWithoutLosingCells) {
    DrawRows(std::vector<std::string>(70, std::string(70, '0')));
    clsCharacter* u = Unit(0, 0, 35, 35);
    gBuildUnitMoveRange(&g_HexMap, *u, 0);
    int32_t reached = 0;
    for (int32_t z = 0; z < 70; ++z) {
        for (int32_t x = 0; x < 70; ++x) {
            const int32_t d = std::abs(x - 35) + std::abs(z - 35);
            EXPECT_EQ(Steps(x, z), d <= 64 ? d : 255) << x << "," << z;
            if (d >= 1 && d <= 64) ++reached;
        }
    }
    EXPECT_GT(reached, 4096) << "more cells than the lists of the first design held";
    EXPECT_EQ(g_TacticsMap.mFrontierCount, reached);
    EXPECT_EQ(Code(69, 69), 255) << "68 steps away: beyond the fill";
    EXPECT_EQ(Code(3, 5), 62);
}

}  // namespace
