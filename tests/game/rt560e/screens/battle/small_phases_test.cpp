/*
 * Checks the short battle phases and helpers: the quick mode and animation skip switches, the
 * ambush, the blow and hand-over at the end of the actions, two formulas and the cell flash. The
 * fixture binds a small table of passive skills, clears the pending actions and saves the options
 * it will change. A phase test then places units, gives them passives, enters the phase and runs
 * one frame before it reads the result. Options, pad bits and map effects are global, so the
 * fixture puts them back after each test, while a test that changes the map type or a flag
 * restores it itself.
 */
#include "game/rt560e/screens/battle/small_phases.h"

#include <gtest/gtest.h>

#include "game/rt560e/flows/battle/geo_chain.h"

#include "game/rt560e/rules/battle/battle_helpers.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cursor/map_effect_pool.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "input/pad.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/screens/battle/command_scene.h"
#include "tests/game/rt560e/flows/script/effects/quad_probe.h"
#include "game/rt560e/field/cells/stand_height.h"

namespace {

using commandtest::CommandScene;

class SmallPhases : public CommandScene {
protected:
    // The base set-up runs first, since the passive table and the cleared actions are laid over
    // the scene it builds.
    void SetUp() override {
        CommandScene::SetUp();
        mSavedOptions[0] = gGetOption(12);
        mSavedOptions[1] = gGetOption(13);
        mSavedOptions[2] = gGetOption(14);
        std::vector<fixtures::RowBytes> passives;
        for (uint16_t id : {115, 664, 802, 867, 876, 881, 883, 887}) passives.push_back(fixtures::SkillRow(id, 1));
        // The table's bytes are kept in mTables, so they live on after SetUp returns. Each vector
        // sits behind its own pointer and therefore stays in place when mTables grows.
        mTables.push_back(std::make_unique<std::vector<uint8_t>>(fixtures::MakePlainMember(passives)));
        ASSERT_TRUE(gBindDataBase(&g_SkillDat, mTables.back()->data(), mTables.back()->size(), "passives"));
        for (stcBattleAction& a : g_BattleSubActions) a.mClear();
        // The end tests would end a battle without a unit on each side.
        cursortest::KeepBattleGoing();
    }
    void TearDown() override {
        gSetOption(12, mSavedOptions[0]);
        gSetOption(13, mSavedOptions[1]);
        gSetOption(14, mSavedOptions[2]);
        cursortest::ReleaseButtons();
        // The quick mode test writes this slot directly, so it has to be zeroed here or the key
        // would count as pressed in the next test.
        Zant::Input::g_InputPadSlots[0].pressed = 0;
        gResetMapEffects();
        CommandScene::TearDown();
    }
    int32_t mSavedOptions[3] = {};
};

// Holding button 14 turns the option round: option 1 with the button held is not quick. A press of
// button 9 gives quick mode in both rows that have it, even in {1, true, true}, where the option
// and button 14 alone would give false.
TEST_F(SmallPhases, QuickModeIsTheOptionInvertedByButton14OrAKeyPressOfButton9) {
    struct Case {
        int32_t option;
        bool hold14;
        bool press9;
        bool quick;
    };
    for (const Case& c : {Case{0, false, false, false}, Case{0, true, false, true}, Case{1, false, false, true},
                          Case{1, true, false, false}, Case{0, false, true, true}, Case{1, true, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.option << c.hold14 << c.press9);
        gSetOption(14, c.option);
        std::set<int32_t> held;
        if (c.hold14) held.insert(14);
        std::map<int32_t, int32_t> pressed;
        if (c.press9) pressed[9] = 2;
        cursortest::SetButtons(held, pressed);
        // The keyboard press reads the pad's newly pressed bits, which the
        // scene's poll leaves to the device update.
        const uint64_t key9 = gPadBitToMask(gPadAssignToBit(9));
        // Written for every case, also with 0, so that a press from one case does not carry over
        // into the next.
        Zant::Input::g_InputPadSlots[0].pressed = c.press9 ? key9 : 0;
        EXPECT_EQ(gIsQuickModeActive(), c.quick);
    }
}

// Argument 0 reads option 12 and argument 1 reads option 13. The two options are set differently
// so that a mix-up would show, and holding button 14 inverts both answers.
TEST_F(SmallPhases, AnimationSkipReadsOption13ForTheKindAnd12Otherwise) {
    gSetOption(12, 1);
    gSetOption(13, 0);
    cursortest::SetButtons({});
    EXPECT_TRUE(gIsAnimSkipActive(0));
    EXPECT_FALSE(gIsAnimSkipActive(1));
    cursortest::SetButtons({14});
    EXPECT_FALSE(gIsAnimSkipActive(0));
    EXPECT_TRUE(gIsAnimSkipActive(1));
}

TEST_F(SmallPhases, AmbushWithoutAPassive887UnitPopsAtOnce) {
    Actor(0, 20, 20, {});
    Enemy(1, 22, 20);
    // The start gimmick is present, so the missing passive is the only thing that keeps the ambush
    // from being ready. The phase then returns to the unit command beneath it.
    g_MapGimmicks.mStart.mPresent = 1;
    EXPECT_FALSE(gIsAmbushReady());
    Enter(BATTLE_PHASE_UNIT_COMMAND, BATTLE_PHASE_EVENT_1630);
    Frames(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_UNIT_COMMAND);
}

// Each enemy before the last fails one condition: slot 1 lacks the passive, slot 2 has it but no
// HP, and slot 3 has it but is on side 2. The search must pass over all of them and return slot 4.
// Readiness also needs the start gimmick, so the same units give false without it.
TEST_F(SmallPhases, TheAmbushUnitIsTheFirstStandingTeam1UnitWithPassive887) {
    Actor(0, 20, 20, {});
    clsCharacter* plain = Enemy(1, 22, 20);
    clsCharacter* down = Enemy(2, 23, 20);
    clsCharacter* ally = Enemy(3, 24, 20);
    clsCharacter* ambusher = Enemy(4, 25, 20);
    (void)plain;
    GivePassive(down->mRecord, 887);
    down->mRecord->hp = 0;
    GivePassive(ally->mRecord, 887);
    ally->mSide = 2;
    GivePassive(ambusher->mRecord, 887);
    EXPECT_EQ(gFindAmbushUnit(), 4);
    g_MapGimmicks.mStart.mPresent = 0;
    EXPECT_FALSE(gIsAmbushReady());
    g_MapGimmicks.mStart.mPresent = 1;
    EXPECT_TRUE(gIsAmbushReady());
}

// The ambush blow is a plain attack of the ambusher on the active unit.
TEST_F(SmallPhases, TheAmbushRecordIsAPlainAttackOnTheActiveUnit) {
    Actor(0, 20, 20, {});
    clsCharacter* ambusher = Enemy(1, 22, 20);
    GivePassive(ambusher->mRecord, 887);
    g_MapGimmicks.mStart.mPresent = 1;
    g_BattleWork.activeUnit = 0;
    // A leftover value other than 1, so that the mode read below must have been written by the
    // phase.
    g_BattleSubActions[0].mAttackMode = 3;
    Enter(BATTLE_PHASE_UNIT_COMMAND, BATTLE_PHASE_EVENT_1630);
    Frames(1);
    const stcBattleAction& a = g_BattleSubActions[0];
    EXPECT_EQ(a.mAttackMode, 1);
    EXPECT_EQ(a.mGetTargetCount(), 1);
}

TEST_F(SmallPhases, AHeldUnitTakesNoPassive802BlowAtTheEndOfTheActions) {
    clsCharacter* free = Actor(0, 20, 20, {});
    clsCharacter* held = Actor(1, 21, 20, {});
    clsCharacter* carrier = Actor(2, 22, 20, {});
    GivePassive(free->mRecord, 802);
    GivePassive(held->mRecord, 802);
    // The carrying is stored on both units, each naming the other's slot, so both sides are set.
    held->mCarriedBy = 2;
    carrier->mCarrying = 1;
    gSetBattlePhaseClear(BATTLE_PHASE_PANEL_EFFECT);
    Frames(1);
    // Both passive holders start alike and only the free one loses its HP, so being held is what
    // spares the other. The carrier has no passive and keeps its 100 as well.
    EXPECT_LE(free->mRecord->hp, 0);
    EXPECT_EQ(held->mRecord->hp, 100);
    EXPECT_EQ(carrier->mRecord->hp, 100);
    EXPECT_EQ(g_BattleWork.effectBusy, 89) << "90, counted down once by the frame's scene update";
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_GAUGE_FILL);
    EXPECT_EQ(g_BattleWork.stepSpeed, 1);
}

// On a character floor's geo mode the end of the actions hands over to the
// geo respawn, which must start from its first step.
TEST_F(SmallPhases, OnACharacterFloorTheActionsEndInTheRespawnFromItsFirstStep) {
    Actor(0, 20, 20, {});
    const uint8_t mapType = g_GameWork.g_MapType;
    g_GameWork.g_MapType = 5;
    gSetGameFlag(3435);
    // Both start away from 0, as if left by an earlier run, so the zeros expected below show a
    // real reset. Without it the respawn would begin in the middle of its steps.
    g_GeoStepState = 1;
    g_GeoEventPos = 3;
    g_BattleWork.effectBusy = 5;  // the respawn waits on the effects; this frame ends in phase 41
    gSetBattlePhaseClear(BATTLE_PHASE_PANEL_EFFECT);
    Frames(1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_PANEL_STEP);
    EXPECT_EQ(g_GeoStepState, 0);
    EXPECT_EQ(g_GeoEventPos, 0);
    // These are global and the fixture does not restore them, so the test does.
    gClearGameFlag(3435);
    g_GameWork.g_MapType = mapType;
}

// The first three results fit a tenth of the first value less the second, held at 0 from below:
// (1000 - 500) / 10 = 50, while 100 against 1000 gives 0 and not -90.
TEST(SmallFormulas, DamageDifferenceAndGrowthLimits) {
    EXPECT_EQ(gCalcDamageDiff(1000, 0, 0, 0), 100);
    EXPECT_EQ(gCalcDamageDiff(1000, 500, 0, 0), 50);
    EXPECT_EQ(gCalcDamageDiff(100, 1000, 0, 0), 0);
    int32_t a = 0, b = 0, c = 0;
    gGetGrowthLimits(&a, &b, &c);
    EXPECT_EQ(a, 9999);
    EXPECT_EQ(b, 300);
    EXPECT_EQ(c, 100);
}

// The cell flash: a grey glow of effect 197 twelve units below the ground's
// height value at the point, for 100 frames, at once.
TEST_F(SmallPhases, TheCellFlashIsAGreyGlowOverTheGround) {
    // The point (18, 30) is the middle of cell (1, 2), as 1 * 12 + 6 = 18 and 2 * 12 + 6 = 30.
    stcEffectQuad q{};
    // An assert, because without a captured quad the checks below would only read the zeros q
    // starts with.
    ASSERT_TRUE(quadprobe::QuadMadeBy([] { gSpawnCellFlash(18.0f, 30.0f); }, &q));
    EXPECT_EQ(q.mEffectIndex, 197);
    EXPECT_FLOAT_EQ(q.mPosition[0], 18.0f);
    EXPECT_FLOAT_EQ(q.mPosition[1], gGetGroundHeight(18.0f, 30.0f) + 12.0f);
    EXPECT_FLOAT_EQ(q.mPosition[2], 30.0f);
    EXPECT_EQ(q.mColour[0], 80);
    EXPECT_EQ(q.mColour[2], 80);
    EXPECT_EQ(q.mColour[3], 100);
    EXPECT_EQ(q.mRotation[0], 0);
    EXPECT_EQ(q.mScale[1], 100);
    EXPECT_EQ(q.mSpeed, 120);
    EXPECT_EQ(q.mDrawValue, 100);
    EXPECT_EQ(q.mDelay, 0);
    EXPECT_EQ(q.mLifetime, 100);
}

}  // namespace
