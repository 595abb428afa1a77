/*
 * Compares three walks between two cells over small hand-laid floors. gCellDistanceReach reports
 * through g_HexMap.mReached at a given index, gReachDistance returns the number of steps or 0, and
 * gCellReachFlag sets g_HexMap.mRouteReached. A floor has to be loaded before a walk, and the
 * flags cleared, since a walk that fails can leave an old value standing. The walks of a test
 * share one work object.
 */
#include "game/rt560e/field/randommap/reach_checks.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "tests/game/rt560e/field/randommap/floor_layout.h"

namespace {

constexpr float kGround = -24.0f;

class ReachChecks : public ::testing::Test {
protected:
    void SetUp() override {
        g_MapGimmicks.mClear();
        for (int32_t& r : g_HexMap.mReached) r = 0;
        g_HexMap.mMinReachDistance = 0;
    }
    void TearDown() override {
        g_MapGimmicks.mClear();
        g_HexMap.mMinReachDistance = 0;
        terraintest::ResetFlatMap(0, 0);
    }
    // A corridor along z = 5 from x 1 to x 1 + length, the rest blocked.
    static void Corridor(int32_t length) {
        fixtures::FloorLayout layout(79, 12);
        layout.Corridor(1, 1 + length, 5, kGround);
        floortest::LoadFloorLayout(layout);
    }
    // Clears the flag first, so a 1 afterwards can only come from this walk and not from an
    // earlier one at the same index.
    bool Reached(int32_t ax, int32_t az, int32_t bx, int32_t bz, float climb = 20.0f, int32_t index = 0) {
        g_HexMap.mReached[index] = 0;
        gCellDistanceReach(mWork.get(), ax, az, bx, bz, climb, index);
        return g_HexMap.mReached[index] == 1;
    }
    std::unique_ptr<stcReachWork> mWork = std::make_unique<stcReachWork>();
};

// The corridor runs on to x 71, so the target at x 62 is open ground and only the limit of 60
// steps keeps it from being found.
TEST_F(ReachChecks, PathsOfSixtyStepsAreFoundAndLongerOnesAreNot) {
    Corridor(70);
    const struct {
        const char* name;
        int32_t bx;
        bool reached;
        int32_t distance;  // of gReachDistance
    } cases[] = {
        {"one step", 2, true, 1},
        {"60 steps", 61, true, 60},
        {"61 steps", 62, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Reached(1, 5, c.bx, 5), c.reached);
        EXPECT_EQ(gReachDistance(mWork.get(), 1, 5, c.bx, 5, 20.0f), c.distance);
        g_HexMap.mRouteReached = 0;
        gCellReachFlag(mWork.get(), 1, 5, c.bx, 5);
        EXPECT_EQ(g_HexMap.mRouteReached == 1, c.reached);
    }
}

TEST_F(ReachChecks, BelowTheMinimumNothingIsSearchedAndTheFlagStays) {
    Corridor(30);
    g_HexMap.mMinReachDistance = 10;
    // Both starting values are tried because a walk that wrote either one would pass with the
    // other. The distance from x 1 to x 6 is 5, below the minimum of 10.
    for (int32_t flag : {0, 1}) {
        SCOPED_TRACE(flag);
        g_HexMap.mReached[2] = flag;
        EXPECT_EQ(gCellDistanceReach(mWork.get(), 1, 5, 6, 5, 20.0f, 2), 0);
        EXPECT_EQ(g_HexMap.mReached[2], flag);
    }
    // At the minimum the target counts.
    EXPECT_TRUE(Reached(1, 5, 11, 5, 20.0f, 2));
    EXPECT_EQ(g_HexMap.mReachMatchX[2], 1);
    EXPECT_EQ(g_HexMap.mReachMatchZ[2], 1);
}

TEST_F(ReachChecks, AStepBeyondTheClimbIsCutOneWayOnly) {
    // The stand height changes by 40 between x 5 and x 6.
    fixtures::FloorLayout layout(79, 12);
    layout.Corridor(1, 5, 5, -64.0f).Corridor(6, 12, 5, kGround);
    floortest::LoadFloorLayout(layout);
    // From 10 to 2 the step from x 6 to x 5 goes from -24 to -64, refused at climb 20 and taken at
    // 85. The opposite step rises by 40 and passes at 20.
    const struct {
        const char* name;
        int32_t ax, bx;
        float climb;
        bool reached;
    } cases[] = {
        {"to a height 40 below the last, climb 20", 10, 2, 20.0f, false},
        {"the same with climb 85", 10, 2, 85.0f, true},
        {"the other way, 40 above the last", 2, 10, 20.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Reached(c.ax, 5, c.bx, 5, c.climb), c.reached);
        // The start-marker walk tests no heights.
        EXPECT_EQ(gReachDistance(mWork.get(), c.ax, 5, c.bx, 5, c.climb), 8);
    }
}

TEST_F(ReachChecks, AReinforcementPointOnTheOnlyPassageCutsOnlyTheGimmickWalk) {
    Corridor(20);
    // Positions are given at 12 units a cell, so this is cell (8, 5), in the middle of the
    // one-cell-wide corridor.
    ASSERT_EQ(g_MapGimmicks.mPlaceSub(12 * 8, 12 * 5, 0), 1);
    g_MapGimmicks.mSubCount = 1;
    EXPECT_FALSE(Reached(1, 5, 15, 5));
    EXPECT_EQ(gReachDistance(mWork.get(), 1, 5, 15, 5, 20.0f), 14);
}

TEST_F(ReachChecks, WallsAndTheMapEdgeStopEveryWalk) {
    fixtures::FloorLayout layout(79, 12);
    layout.Corridor(0, 20, 5, kGround).Wall(10, 5);
    floortest::LoadFloorLayout(layout);
    EXPECT_FALSE(Reached(2, 5, 15, 5));
    EXPECT_EQ(gReachDistance(mWork.get(), 2, 5, 15, 5, 20.0f), 0);
    g_HexMap.mRouteReached = 0;
    gCellReachFlag(mWork.get(), 2, 5, 15, 5);
    EXPECT_EQ(g_HexMap.mRouteReached, 0);
    // Round the wall through a second row.
    layout.Corridor(8, 12, 6, kGround);
    floortest::LoadFloorLayout(layout);
    EXPECT_TRUE(Reached(2, 5, 15, 5));
    // Still 13, the plain difference of 15 and 2: changing to row 6 and back adds no steps,
    // because those moves also advance in x.
    EXPECT_EQ(gReachDistance(mWork.get(), 2, 5, 15, 5, 20.0f), 13);
}

TEST_F(ReachChecks, TheStartIsNeverEntered) {
    Corridor(10);
    // A distance of 0 therefore means either no path or a target equal to the start.
    EXPECT_EQ(gReachDistance(mWork.get(), 3, 5, 3, 5, 20.0f), 0);
    EXPECT_FALSE(Reached(3, 5, 3, 5));
}

}  // namespace
