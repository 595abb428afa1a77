/*
 * Checks several small battle operations: the wait for the opening talk, the turn banner, the link
 * and lift options, joining a tower, and the quad shown under a unit. Each test sets up units or
 * phase state on a small board, calls one operation and compares its answer and the globals it
 * changes. Queued orders, the talk lock, flag 3402 and the battle phase outlast a test, so the
 * fixture puts them back. The banner keeps its own state between calls, which makes the order of
 * its steps part of the test.
 */
#include "game/rt560e/flows/battle/battle_small_ops.h"

#include <gtest/gtest.h>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/action_queue.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "tests/game/rt560e/flows/battle/field_scene.h"
#include "tests/game/rt560e/flows/script/effects/quad_probe.h"

namespace {

using fieldtest::FieldScene;

class SmallOps : public FieldScene {
protected:
    void SetUp() override {
        FieldScene::SetUp();
        Draw({"00000", "00000", "00000"});
        // Orders left in the queue would take their actors out of the link options, so the queue
        // starts empty.
        g_BattleWork.actionCount = 0;
    }
    void TearDown() override {
        g_BattleWork.actionCount = 0;
        script.mSetTalkLock(0);
        gClearGameFlag(3402);
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        FieldScene::TearDown();
    }
    // A fighter of class 1020 (not of kind 1: it may link) on the cell.
    clsCharacter* Linker(int32_t i, int32_t cx, int32_t cz) {
        clsCharacter* u = Unit(i, 0, cx, cz);
        stcCharaRecord* r = Record(i, 1020);
        u = Place(i, r, 1020, cx, cz);
        u->mPos[1] = u->mGroundY = fieldtest::LevelHeight(0);
        return u;
    }
    // The slot handed out by gNextActionSlot is cleared and filled before gAppendActionSlot adds
    // it to the queue.
    static void QueueOrderOf(int32_t unit) {
        stcBattleAction* a = gNextActionSlot();
        a->mClear();
        a->mAddActor(unit);
        gAppendActionSlot();
    }
};

// Two pushes over the turn flow give a depth of 2. While the talk lock holds, the wait answers 1
// and touches nothing. Once it is free, the phase becomes the field phase and not the turn flow
// underneath, so the stack is emptied and not popped.
TEST_F(SmallOps, TheOpeningTalkWaitReturnsToTheFieldOnTheFirstFreeFrame) {
    gSetBattlePhaseClear(BATTLE_PHASE_TURN_FLOW);
    gPushBattlePhase(BATTLE_PHASE_SETUP_10060);
    gPushBattlePhase(BATTLE_PHASE_SETUP_10061);
    script.mSetTalkLock(1);
    for (int32_t frame = 0; frame < 3; ++frame) EXPECT_EQ(gBattlePhaseWaitTalk(), 1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SETUP_10061);
    EXPECT_EQ(g_BattleWork.phaseDepth, 2);
    script.mSetTalkLock(0);
    EXPECT_EQ(gBattlePhaseWaitTalk(), 0);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(g_BattleWork.phaseDepth, 0) << "the stack is emptied";
}

TEST_F(SmallOps, TheTurnBannerMotions) {
    const struct {
        const char* name;
        int32_t command;
        int32_t side;
        int32_t answer;
        int32_t motion;
    } steps[] = {
        {"reset", 0, 0, 1, 0},
        {"side -1 after a reset shows motion 100", 1, -1, 0, 100},
        {"a change from side -1's banner to side 1's", 1, 1, 0, 302},
        {"close", 2, 0, 0, 402},
        {"a negative side counts as -1", 0, 0, 1, 0},
        {"side -7", 1, -7, 0, 100},
        {"an unknown command", 9, 0, -1, 100},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(gTurnBanner(s.command, s.side), s.answer);
        EXPECT_EQ(gTurnBannerMotion(), s.motion);
    }
    // Command 3 comes last because it releases the banner object the steps above rely on.
    gTurnBanner(3, 0);
    EXPECT_FALSE(gTurnBannerObject().mIsActive()) << "released";
}

TEST_F(SmallOps, LinkOptionsLeaveOutUnitsWithQueuedOrders) {
    clsCharacter* u = Linker(0, 1, 1);
    clsCharacter* partner = Linker(1, 2, 1);
    // Without this check, a pair that could never link would also give the 0 expected after the
    // order is queued.
    ASSERT_TRUE(partner->mCanLinkWith(*u)) << "the scene's neighbours may link";
    // Bit 1 of the answer stands for linking and bit 2 for lifting, so each test masks the one it
    // is about.
    EXPECT_EQ(gGetLinkLiftOptions(u) & 1, 1);
    QueueOrderOf(1);
    EXPECT_EQ(gGetLinkLiftOptions(u) & 1, 0) << "the only partner has queued an order";
    EXPECT_EQ(gGetLinkLiftOptions(nullptr), 0);
}

TEST_F(SmallOps, AUnitWithoutSpNeverOffersTheLift) {
    clsCharacter* u = Unit(0, 0, 1, 1);
    // Two neighbours stand next to the unit, so the missing SP and not an empty surrounding is
    // what the test varies.
    Unit(1, 0, 2, 1);
    Unit(2, 0, 1, 2);
    u->mRecord->sp = 0;
    EXPECT_EQ(gGetLinkLiftOptions(u) & 2, 0);
}

// Each refusal is undone before the next is tried, so a 0 has a single cause. The flag must be
// cleared before the unit without a record is asked, because its answer is expected to be 1.
TEST_F(SmallOps, JoiningATower) {
    clsCharacter* u = Unit(0, 0, 1, 1);
    EXPECT_EQ(gCanJoinTower(u), 1);
    u->mRecord->merge.memberCount = 2;
    EXPECT_EQ(gCanJoinTower(u), 0) << "a merged character";
    u->mRecord->merge.memberCount = 0;
    gSetGameFlag(3402);
    EXPECT_EQ(gCanJoinTower(u), 0);
    gClearGameFlag(3402);
    clsCharacter* object = Place(3, nullptr, 0, 2, 2);
    EXPECT_EQ(gCanJoinTower(object), 1) << "a unit without a record";
}

// The quad under a unit: effect 186 three above it (on the cell's standing
// height with either switch), none while suppressed; an area-effect object
// (class family 481) shows effect 240 at its position unless asked for its
// cell, faster and shorter in quick mode, and is not suppressed. The value
// is the delay.
TEST_F(SmallOps, TheFootQuadByClassSwitchesAndQuickMode) {
    // The unit's cell (2, 1) is the one raised to level 3, so the cell's height differs from the
    // 40 the unit is lifted to and shows which of the two was used.
    Draw({"00000", "00300", "00000"});
    const float cellHeight = fieldtest::LevelHeight(3);
    struct Case {
        bool areaObject, suppress, atCell, useCellHeight, quick;
        bool made;
        int32_t effect;
        float y;
        int32_t speed, drawValue, lifetime;
    };
    // Height grows downwards here, so three above 40 is 37. For an area object the cell height
    // switch changes nothing, and quick mode doubles the speed from 135 to 270 and cuts the
    // lifetime from 70 to 30. Asking for its cell makes it behave like an ordinary unit,
    // suppression included.
    const Case cases[] = {
        {false, false, false, false, false, true, 186, 40.0f - 3.0f, 75, 100, 70},
        {false, false, false, true, false, true, 186, cellHeight, 75, 100, 70},
        {false, false, true, false, false, true, 186, cellHeight, 75, 100, 70},
        {false, false, false, false, true, true, 186, 40.0f - 3.0f, 75, 100, 70},
        {false, true, false, false, false, false, 0, 0.0f, 0, 0, 0},
        {true, false, false, false, false, true, 240, 40.0f, 135, 10, 70},
        {true, false, false, true, true, true, 240, 40.0f, 270, 10, 30},
        {true, true, false, false, false, true, 240, 40.0f, 135, 10, 70},
        {true, false, true, false, false, true, 186, cellHeight, 75, 100, 70},
        {true, true, true, false, false, false, 0, 0.0f, 0, 0, 0},
    };
    // Option 14 switches quick mode and is changed in each case, so its value is kept and put back
    // after the loop.
    const int32_t savedOption = gGetOption(14);
    clsCharacter* u = Unit(0, 0, 2, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.areaObject << c.suppress << c.atCell << c.useCellHeight << c.quick);
        u->mRecord->classFamily = c.areaObject ? 481 : 0;
        u->mQuadSuppress = c.suppress ? 1 : 0;
        // These are the centre of cell (2, 1) with cells 12 wide: 2 * 12 + 6 = 30 and 1 * 12 + 6 =
        // 18.
        u->mPos[0] = 30.0f;
        u->mPos[1] = 40.0f;  // lifted off its cell
        u->mPos[2] = 18.0f;
        gSetOption(14, c.quick ? 1 : 0);
        stcEffectQuad q{};
        const bool made = quadprobe::QuadMadeBy([&] { u->mShowFootQuad(4, c.atCell, c.useCellHeight); }, &q);
        ASSERT_EQ(made, c.made);
        // With no quad made there are no values to compare, so the suppressed cases end here.
        if (!made) continue;
        EXPECT_EQ(q.mEffectIndex, c.effect);
        EXPECT_FLOAT_EQ(q.mPosition[0], 30.0f);
        EXPECT_FLOAT_EQ(q.mPosition[1], c.y);
        EXPECT_FLOAT_EQ(q.mPosition[2], 18.0f);
        EXPECT_EQ(q.mSpeed, c.speed);
        EXPECT_EQ(q.mDrawValue, c.drawValue);
        EXPECT_EQ(q.mDelay, 4);
        EXPECT_EQ(q.mLifetime, c.lifetime);
        EXPECT_EQ(q.mRotation[1], 0);
        EXPECT_EQ(q.mColour[0], 100);
        EXPECT_EQ(q.mScale[2], 100);
    }
    gSetOption(14, savedOption);
}

}  // namespace
