/*
 * Checks how landings raise sunk ground in the sinking mode and what that costs the units there. A
 * landing is either marked at once by the unit, or collected as a candidate and then committed;
 * gSinkApplyFill turns the marks into new heights, which the tests read back from the hex map.
 * Ground heights here rise towards -12, and each raise adds 12.
 */
#include "game/rt560e/flows/battle/geo_sink.h"

#include <gtest/gtest.h>

#include "game/rt560e/rules/character/chara_record_ops.h"
#include "game/rt560e/field/unit/sink_terrain.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "tests/game/rt560e/flows/battle/geo_scene.h"

namespace {

using geotest::GeoScene;

// The fixture's sunk columns: (30..32, 40) at -36 and (34, 40) at -48.
class GeoSink : public GeoScene {
protected:
    void SetUp() override {
        GeoScene::SetUp();
        // This has to follow the base set-up, which puts the map type at 0; its tear-down does so
        // again.
        g_GameWork.g_MapType = 5;
    }
    void TearDown() override {
        GeoScene::TearDown();
    }
    // Samples the live map at the cell's centre, so a fill shows in the next call. Cells are 12
    // wide: cell 30 is read at 366.
    static float Ground(int32_t cx, int32_t cz) {
        return g_HexMap.mGetHeightAt(static_cast<float>(cx * 12 + 6), static_cast<float>(cz * 12 + 6));
    }
    clsCharacter* Lander(int32_t index, int32_t cx, int32_t cz, int64_t hp = 100) {
        clsCharacter* u = Fighter(index, 1, cx, cz, hp, 100);
        // Fighter stands its unit at -12, so the height is replaced by that of the sunk floor, -36
        // on (30, 40).
        u->mPos[1] = u->mGroundY = Ground(cx, cz);
        return u;
    }
};

TEST_F(GeoSink, OneLandingRaisesASunkCellOnceTwoRaiseItTwiceAndStop) {
    ASSERT_FLOAT_EQ(Ground(30, 40), -36.0f);
    Lander(0, 30, 40)->mSinkMarkLanding();
    EXPECT_TRUE(gSinkApplyFill(0));
    EXPECT_FLOAT_EQ(Ground(30, 40), -24.0f);
    // Still sunk, but nothing more without another landing.
    gSinkClearLandingMarks();
    EXPECT_FALSE(gSinkApplyFill(0));
    EXPECT_FLOAT_EQ(Ground(30, 40), -24.0f);

    // Two landings on (32, 40), committed as candidates: -36, -24, then -12
    // is no longer sunk and stays.
    ASSERT_FLOAT_EQ(Ground(32, 40), -36.0f);
    gSinkClearCandidates();
    Lander(1, 32, 40)->mSinkCollectCandidates(0);
    Lander(2, 32, 40)->mSinkCollectCandidates(0);
    gSinkCommitCandidates(0);
    // The counts are indexed by z first, then x.
    EXPECT_EQ(g_SinkLandingCount[40][32], 2);
    EXPECT_TRUE(gSinkApplyFill(0));
    EXPECT_FLOAT_EQ(Ground(32, 40), -12.0f);
}

TEST_F(GeoSink, UnitsOnATwiceMarkedCellLoseTwoFifthsButKeepAPoint) {
    gSinkClearCandidates();
    clsCharacter* a = Lander(0, 30, 40);
    clsCharacter* b = Lander(1, 30, 40, 30);
    a->mSinkCollectCandidates(0);
    b->mSinkCollectCandidates(0);
    gSinkCommitCandidates(0);
    gSinkApplyFill(1);
    // Two landings cost two fifths of the maximum of 100, so this unit ends at 60.
    EXPECT_EQ(a->mRecord->hp, 100 - 2 * 100 / 5);
    // The loss is taken from the maximum, not from the HP left: 30 - 40 would be below zero, so
    // the unit is held at 1. Two fifths of its 30 would have left 18.
    EXPECT_EQ(b->mRecord->hp, 1);
    // Without the damage argument nobody is hurt.
    gSinkClearCandidates();
    clsCharacter* c = Lander(2, 34, 40);
    c->mSinkCollectCandidates(0);
    gSinkCommitCandidates(0);
    gSinkApplyFill(0);
    EXPECT_EQ(c->mRecord->hp, 100);
}

TEST_F(GeoSink, ASpecialObjectAboveALandingRaisesTheWholeArea) {
    clsCharacter* lander = Lander(0, 31, 40);
    // Nobody lands on this unit's cell, so a change there can come only from the raise of the
    // whole area.
    clsCharacter* deep = Lander(1, 34, 40);
    clsCharacter* special = Symbol(100, 31, 40, 7, 6);
    special->mRecord->objectValue = 1;  // kind 0: the first group record's
    special->mPos[1] = lander->mPos[1] + 12.0f;
    lander->mSinkMarkLanding();
    EXPECT_EQ(g_SinkOnRaisedCount, 1);
    EXPECT_TRUE(gSinkApplyFill(0));
    // No frame runs in this test, so the timer still shows its starting value.
    EXPECT_EQ(special->mRemoveTimer, 20);
    // The whole area rose a level: -48 to -36 on (34, 40).
    EXPECT_FLOAT_EQ(Ground(34, 40), -36.0f);
    // The unit on the cell that lay below -12 took a fifth.
    EXPECT_EQ(deep->mRecord->hp, 80);
}

TEST_F(GeoSink, NothingOutsideTheSinkingMode) {
    g_GameWork.g_MapType = 3;
    // The landing is marked after the mode changed, and the fill is asked for damage as well;
    // neither may touch the cell.
    Lander(0, 30, 40)->mSinkMarkLanding();
    EXPECT_FALSE(gSinkApplyFill(1));
    EXPECT_FLOAT_EQ(Ground(30, 40), -36.0f);
}

}  // namespace
