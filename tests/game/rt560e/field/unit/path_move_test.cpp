#include "game/rt560e/field/unit/path_move.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/rt560e/field/unit/battle_units.h"
#include "game/rt560e/rules/battle/battle_mode_checks.h"
#include "game/rt560e/field/hexmap/reach_overlay.h"
#include "game/rt560e/field/unit/unit_markers.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "tests/game/rt560e/field/unit/unit_world.h"

namespace {

constexpr float kGround = -10.0f;

class PathMove : public unittest::UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        mOption = gGetOption(15);
        gSetOption(15, 0);
        g_BattleFreeTurn = 0;
        // The ground lies above the zero plane (y grows downward), as a
        // battle map's does.
        for (int32_t z = 0; z < 80; ++z)
            for (int32_t x = 0; x < 80; ++x) g_HexMap.mSetCellHeight(x, z, kGround), gSetCellStandHeight(x, z, kGround);
        mUnit = Place(0, Record(0, 1010), 1010, 10, 10);
        mUnit->mMoveTo(10 * 12 + 6.0f, kGround, 10 * 12 + 6.0f, 0.0f);
        mUnit->mSide = 0;
        mUnit->mRecord->param662 = 10;
    }
    void TearDown() override {
        gSetOption(15, mOption);
        UnitScene::TearDown();
    }
    void Route(std::initializer_list<std::pair<int32_t, int32_t>> cells) {
        int32_t n = 0;
        for (const auto& c : cells) {
            mUnit->mRouteX[n] = static_cast<int16_t>(c.first);
            mUnit->mRouteZ[n] = static_cast<int16_t>(c.second);
            ++n;
        }
        mUnit->mRouteLength = static_cast<int16_t>(n - 1);
        mUnit->mRouteStep = 0;
    }
    // Runs frames of the move, stepping the unit's own motion between calls,
    // until the route ends; the number of calls made.
    int32_t WalkToEnd(bool player, int32_t bound = 400) {
        for (int32_t i = 1; i <= bound; ++i) {
            const int32_t done = player ? gMoveUnitAlongPath(0) : gStepUnitAlongPath(0);
            if (done == 1) return i;
            mUnit->mStepMotion();
        }
        return -1;
    }
    int32_t mOption = 0;
    clsCharacter* mUnit = nullptr;
};

TEST_F(PathMove, WalkFramesByOption15) {
    const struct {
        int32_t option, computer, player;
    } cases[] = {{0, 12, 12}, {1, 6, 5}, {2, 4, 3}};
    for (const auto& c : cases) {
        gSetOption(15, c.option);
        EXPECT_EQ(gPathWalkFrames(false), c.computer) << c.option;
        EXPECT_EQ(gPathWalkFrames(true), c.player) << c.option;
    }
}

TEST_F(PathMove, ThePlayersMoveAnswersOneAtTheRoutesEndAndEndsOnItsCell) {
    Route({{10, 10}, {11, 10}, {12, 10}});
    int32_t calls = 0;
    int32_t result = 0;
    for (; calls < 200 && result == 0; ++calls) {
        result = gMoveUnitAlongPath(0);
        if (result == 0) mUnit->mStepMotion();
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(mUnit->mRouteLength, 0);
    EXPECT_EQ(mUnit->mRouteX[0], 12);
    EXPECT_EQ(mUnit->mRouteZ[0], 10);
    while (mUnit->mMoveFramesLeft > 0) mUnit->mStepMotion();
    EXPECT_FLOAT_EQ(mUnit->mPos[0], 12 * 12 + 6.0f);
    EXPECT_FLOAT_EQ(mUnit->mPos[2], 10 * 12 + 6.0f);
    // Called again after the end it still answers 1.
    EXPECT_EQ(gMoveUnitAlongPath(0), 1);
}

TEST_F(PathMove, TurningWaitsForTheComputerOnly) {
    Route({{10, 10}, {11, 10}});
    mUnit->mFacing = 350;
    mUnit->mTurnTarget = 10;
    EXPECT_EQ(gStepUnitAlongPath(0), 0);
    EXPECT_EQ(mUnit->mRouteStep, 0);
    gMoveUnitAlongPath(0);
    EXPECT_EQ(mUnit->mRouteStep, 1);
}

TEST_F(PathMove, MotionForHeightSteps) {
    // y grows downward: a target 7 units higher is a step up.
    const struct {
        float targetHeight;
        uint8_t moveType;
        int16_t motion;
    } cases[] = {{kGround - 7.0f, 1, kPathMotionRise}, {kGround + 7.0f, 1, kPathMotionJump},
                 {kGround - 7.0f, 0, kPathMotionJump}, {kGround + 3.0f, 1, kPathMotionWalk},
                 {kGround - 7.0f, 2, kPathMotionWarpOut}};
    for (const auto& c : cases) {
        g_HexMap.mSetCellHeight(11, 10, c.targetHeight);
        gSetCellStandHeight(11, 10, c.targetHeight);
        gBuildCellHeightGrid(false);
        mUnit->mRecord->flag9060 = c.moveType;
        mUnit->mPathMotion = 0;
        mUnit->mPathSubState = 0;
        mUnit->mMoveTo(10 * 12 + 6.0f, kGround, 10 * 12 + 6.0f, 0.0f);
        Route({{11, 10}, {12, 10}});
        gStepUnitAlongPath(0);
        EXPECT_EQ(mUnit->mPathMotion, c.motion) << c.targetHeight << " type " << int(c.moveType);
    }
}

// The class's jump voice (kind 7 at volume 128) plays on the route's first
// jump and, below speed option 2, on every jump that needs no rise (a jump
// up); a jump down after the first is silent, and at option 2 only the
// first jump speaks. The next route's first jump speaks again.
std::vector<std::pair<int32_t, int32_t>> g_JumpVoices;
void ObserveJumpVoice(int32_t kind, int32_t, int32_t volume) { g_JumpVoices.push_back({kind, volume}); }

TEST_F(PathMove, TheJumpVoiceSpeaksOnTheFirstJumpAndOnJumpsUp) {
    gSetVoicePlayedHook(ObserveJumpVoice);
    // Cells 10..13 of row 10 at heights -60, -40 (down), -20 (down), -40 (up).
    const float heights[] = {-60.0f, -40.0f, -20.0f, -40.0f};
    for (int32_t k = 0; k < 4; ++k) {
        g_HexMap.mSetCellHeight(10 + k, 10, heights[k]);
        gSetCellStandHeight(10 + k, 10, heights[k]);
    }
    gBuildCellHeightGrid(false);
    mUnit->mRecord->flag9060 = 0;  // jumps both ways
    const struct {
        int32_t option;
        size_t voices;
    } cases[] = {{0, 2}, {2, 1}};
    const int16_t facing = mUnit->mFacing;
    const int16_t turnTarget = mUnit->mTurnTarget;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        mUnit->mFacing = facing;
        mUnit->mTurnTarget = turnTarget;
        gSetOption(15, c.option);
        g_JumpVoices.clear();
        mUnit->mPathMotion = 0;
        mUnit->mPathSubState = 0;
        mUnit->mMoveTo(10 * 12 + 6.0f, -60.0f, 10 * 12 + 6.0f, 0.0f);
        Route({{11, 10}, {12, 10}, {13, 10}});
        ASSERT_GT(WalkToEnd(false), 0);
        EXPECT_EQ(g_JumpVoices.size(), c.voices);
        for (const auto& [kind, volume] : g_JumpVoices) {
            EXPECT_EQ(kind, 7);
            EXPECT_EQ(volume, 128);
        }
        // A second route, down from the last cell and on along the level:
        // its first jump speaks.
        g_JumpVoices.clear();
        while (mUnit->mMoveFramesLeft > 0) mUnit->mStepMotion();
        // (The player's move, with the free turn: the unit turns about.)
        Route({{12, 10}, {12, 10}});
        g_BattleFreeTurn = 1;
        ASSERT_GT(WalkToEnd(true), 0);
        g_BattleFreeTurn = 0;
        EXPECT_EQ(g_JumpVoices.size(), 1u) << "the next route";
    }
    gSetVoicePlayedHook(nullptr);
}

TEST_F(PathMove, ClimbValue99ReachesEachCellAtOnce) {
    mUnit->mRecord->param662 = 99;
    Route({{10, 10}, {11, 10}, {12, 10}, {13, 10}});
    for (int32_t x = 10; x <= 12; ++x) {
        EXPECT_EQ(gStepUnitAlongPath(0), 0);
        EXPECT_FLOAT_EQ(mUnit->mPos[0], x * 12 + 6.0f);
    }
    EXPECT_EQ(gStepUnitAlongPath(0), 1);
    EXPECT_FLOAT_EQ(mUnit->mPos[0], 13 * 12 + 6.0f);
}

TEST_F(PathMove, PushStepsAndFrames) {
    const struct {
        int32_t dx, dz, sx, sz;
    } steps[] = {{2, 1, 1, 0}, {1, -1, 0, -1}, {0, 0, 0, -1}, {-3, 2, -1, 0}, {1, 1, 0, 1}};
    for (const auto& c : steps) {
        int32_t step[2];
        gGetPushStep(20 + c.dx, 20 + c.dz, 20, 20, step);
        EXPECT_EQ(step[0], c.sx) << c.dx << "," << c.dz;
        EXPECT_EQ(step[1], c.sz) << c.dx << "," << c.dz;
    }
    const struct {
        int32_t option, frames;
    } frames[] = {{0, 24}, {1, 18}, {2, 12}, {3, 24}};
    for (const auto& c : frames) {
        gSetOption(15, c.option);
        EXPECT_EQ(gGetPushFrames(), c.frames);
    }
}

TEST_F(PathMove, CellValue) {
    EXPECT_EQ(gGetBattleCellValue(80, 0), 255);
    EXPECT_EQ(gGetBattleCellValue(-1, 5), 255);
    EXPECT_EQ(gGetBattleCellValue(0, 80), 255);
    gSetCellStandHeight(5, 5, 0.0f);
    EXPECT_EQ(gGetBattleCellValue(5, 5), 255);
    EXPECT_LT(gGetBattleCellValue(6, 6), 256);
}

TEST_F(PathMove, EveryStepMarksTheUnitMoving) {
    // Set while the unit waits to turn, while it walks and once its route
    // has ended: only the battle walk's arrival clears it.
    Route({{10, 10}, {11, 10}});
    mUnit->mFacing = 350;
    mUnit->mTurnTarget = 200;
    EXPECT_EQ(gStepUnitAlongPath(0), 0);
    EXPECT_EQ(mUnit->mMovingFlag, 1);
    mUnit->mMovingFlag = 0;
    mUnit->mFacing = mUnit->mTurnTarget = 0;
    EXPECT_GT(WalkToEnd(true), 0);
    EXPECT_EQ(mUnit->mMovingFlag, 1);
    while (mUnit->mMoveFramesLeft > 0) mUnit->mStepMotion();
    mUnit->mMovingFlag = 0;
    EXPECT_EQ(gMoveUnitAlongPath(0), 1);
    EXPECT_EQ(mUnit->mMovingFlag, 1);
}

TEST_F(PathMove, AnEndedRouteCopiesTheMoveStateOnlyFromItsStart) {
    const struct {
        bool player;
        int16_t position;
        uint8_t copied;
        int16_t moved;
    } cases[] = {{true, 0, 2, 0}, {true, 3, 7, 5}, {false, 0, 2, 0}, {false, 3, 7, 2}};
    for (const auto& c : cases) {
        mUnit->mRouteLength = 0;
        mUnit->mRouteStep = c.position;
        mUnit->mMoveState = 2;
        mUnit->mLastMoveState[0] = mUnit->mLastMoveState[1] = 7;
        mUnit->mMovedCells = 5;
        EXPECT_EQ(c.player ? gMoveUnitAlongPath(0) : gStepUnitAlongPath(0), 1);
        EXPECT_EQ(mUnit->mLastMoveState[0], c.copied) << c.player << " " << c.position;
        EXPECT_EQ(mUnit->mLastMoveState[1], c.copied) << c.player << " " << c.position;
        EXPECT_EQ(mUnit->mMovedCells, c.moved) << c.player << " " << c.position;
    }
}

// At the route's end the walk keeps its move state; a kept unit's own move
// keeps the bytes it had, the computer's walk copies them regardless.
TEST_F(PathMove, AKeptUnitsMoveLeavesItsLastMoveStateAtTheRoutesEnd) {
    const struct {
        bool player;
        uint8_t keep, copied;
    } cases[] = {{true, 0, 2}, {true, 1, 7}, {false, 0, 2}, {false, 1, 2}};
    for (const auto& c : cases) {
        Route({{10, 10}, {11, 10}});
        mUnit->mMoveTo(10 * 12 + 6.0f, kGround, 10 * 12 + 6.0f, 0.0f);
        mUnit->mKeepFlag = c.keep;
        mUnit->mMoveState = 2;
        mUnit->mLastMoveState[0] = mUnit->mLastMoveState[1] = 7;
        ASSERT_GT(WalkToEnd(c.player), 0);
        EXPECT_EQ(mUnit->mLastMoveState[0], c.copied) << c.player << " " << int(c.keep);
        EXPECT_EQ(mUnit->mLastMoveState[1], c.copied) << c.player << " " << int(c.keep);
    }
}

TEST_F(PathMove, TerrainOnTheRouteHurtsToOneHpOrHealsToTheMaximum) {
    // Area effect 57 of value v takes 5v % of max HP (100) on each cell the
    // player's unit reaches; under area effect 37 it heals instead.
    const struct {
        int64_t hp;
        int32_t effect57;
        bool heal;
        int64_t hpAfter;
        int64_t damageTotal;
    } cases[] = {{100, 4, false, 80, 20}, {10, 4, false, 1, 9}, {1, 4, false, 1, 0},
                 {50, 2, true, 60, -10},  {95, 2, true, 100, -5}, {50, 0, false, 50, 0}};
    for (const auto& c : cases) {
        gClearAreaEffects();
        unittest::SetAreaEffect(unittest::AreaOfCell(11, 10), 57, c.effect57);
        if (c.heal) unittest::SetAreaEffect(unittest::AreaOfCell(11, 10), 37, 1);
        mUnit->mMoveTo(10 * 12 + 6.0f, kGround, 10 * 12 + 6.0f, 0.0f);
        mUnit->mRecord->hp = c.hp;
        mUnit->mSetDamageTotal(0);
        Route({{10, 10}, {11, 10}});
        ASSERT_GT(WalkToEnd(true), 0);
        EXPECT_EQ(mUnit->mRecord->hp, c.hpAfter) << c.hp << " " << c.effect57;
        EXPECT_EQ(mUnit->mGetDamageTotal(), c.damageTotal) << c.hp << " " << c.effect57;
    }
    // The computer units' walk crosses the same terrain unharmed.
    mUnit->mMoveTo(10 * 12 + 6.0f, kGround, 10 * 12 + 6.0f, 0.0f);
    gClearAreaEffects();
    unittest::SetAreaEffect(unittest::AreaOfCell(11, 10), 57, 4);
    mUnit->mRecord->hp = 100;
    Route({{10, 10}, {11, 10}});
    ASSERT_GT(WalkToEnd(false), 0);
    EXPECT_EQ(mUnit->mRecord->hp, 100);
}

// The landing dust of pushed units, observed through the marker hooks.
struct PushDust {
    float at[3];
    int32_t frames;
};
std::vector<PushDust> g_PushDust;
void NoPushEffect(int32_t, const float*, int32_t, int32_t) {}
void RecordPushDust(const float at[3], int32_t frames) { g_PushDust.push_back({{at[0], at[1], at[2]}, frames}); }

TEST_F(PathMove, APushedUnitJumpsOffTheCellAndLandsInDust) {
    const stcMarkerHooks hooks = {NoPushEffect, RecordPushDust};
    gSetMarkerHooks(&hooks);
    bool (*const keptMark)(int32_t, int32_t) = g_PushStandCellHook;
    g_PushStandCellHook = [](int32_t, int32_t) { return true; };
    g_PushDust.clear();
    // A two-cell mover on (10, 10) whose second cell (11, 10) holds a unit.
    mUnit->mSide = static_cast<uint8_t>(gGetBattleKindCode());
    mUnit->mFootprintCount = 2;
    mUnit->mFootprint[1] = {1, 0};
    clsCharacter* other = Place(1, Record(1, 1010), 1010, 11, 10);
    other->mMoveTo(11 * 12 + 6.0f, kGround, 10 * 12 + 6.0f, 0.0f);
    other->mGroundY = kGround;
    gSetOption(15, 1);
    gPushUnitsFromCell(mUnit, 10, 10);
    ASSERT_EQ(g_PushDust.size(), 1u);
    EXPECT_FLOAT_EQ(g_PushDust[0].at[0], 12 * 12 + 6.0f) << "one cell on, away from the mover";
    EXPECT_FLOAT_EQ(g_PushDust[0].at[1], kGround);
    EXPECT_FLOAT_EQ(g_PushDust[0].at[2], 10 * 12 + 6.0f);
    EXPECT_EQ(g_PushDust[0].frames, 18);
    EXPECT_EQ(other->mMotionTimer, 18);
    EXPECT_EQ(mUnit->mTurnState, 2);
    g_PushStandCellHook = keptMark;
    gSetMarkerHooks(nullptr);
}

}  // namespace
