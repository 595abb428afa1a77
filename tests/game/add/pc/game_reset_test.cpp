// The game reset: its 28 steps in order, the options it keeps, the flags of
// a new game, the sound levels, the animations it stops, and the popups still
// running when it comes.

#include "game/add/pc/game_reset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/add/pc/effect_popups.h"
#include "game/add/task/savetask/savetask.h"
#include "game/rt560e/field/bg/bg.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/flows/game/new_game.h"
#include "game/rt560e/field/unit/thrown_objects.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/field/traceobj/event_actors.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/screens/battle/battle_map_load.h"
#include "game/rt560e/screens/field/field_walk.h"
#include "tests/game/add/pc/pc_screen_fixture.h"

namespace {

std::vector<int32_t> g_Steps;

class GameReset : public pc_test::PcScreenTest {
protected:
    void SetUp() override {
        PcScreenTest::SetUp();
        for (int32_t i = 0; i < 64; ++i) saved[i] = gGetOption(i);
        g_Steps.clear();
    }
    void TearDown() override {
        gSetGameResetObserver(nullptr);
        for (int32_t i = 0; i < 64; ++i) gSetOption(i, saved[i]);
        PcScreenTest::TearDown();
    }
    int32_t saved[64] = {};
};

TEST_F(GameReset, TheStepsRunOnceEachInTheirOrder) {
    gSetGameResetObserver([](int32_t step) { g_Steps.push_back(step); });
    gGameReset();
    std::vector<int32_t> expected;
    for (int32_t i = 1; i <= kGameResetStepCount; ++i) expected.push_back(i);
    EXPECT_EQ(g_Steps, expected);
}

// A save asked for after the last battle is dropped with the game it
// belonged to.
TEST_F(GameReset, AnAutosaveStillAskedForIsDropped) {
    stcAutoSave save;
    stcAutoSave* const savedController = g_AutoSave;
    g_AutoSave = &save;
    save.pending = 1;
    save.request = 1;
    gGameReset();
    EXPECT_EQ(save.pending, 0);
    EXPECT_EQ(save.request, 0);
    g_AutoSave = savedController;
}

TEST_F(GameReset, OptionsAreKeptButOption21AndTheFlagsAreThoseOfANewGame) {
    gNewGame();
    std::vector<uint8_t> newGameFlags(std::begin(g_GameWork.GameFlags), std::end(g_GameWork.GameFlags));

    gSetOption(1, 1);
    gSetOption(18, 60);
    gSetOption(21, 4);
    gSetOption(25, 3);
    gSetOption(26, 5);
    gSetOption(27, 6);
    gSetOption(28, 2);
    std::vector<int32_t> before;
    for (int32_t i = 0; i < 64; ++i) before.push_back(gGetOption(i));
    for (int32_t flag : {3413, 2246, 1300, 9600}) gSetGameFlag(flag);
    gSetFieldMode(40);
    gSetHeldValue(7);  // a pending trophy argument
    g_PirateShipShown = 1;

    gGameReset();

    EXPECT_EQ(gGetHeldValue(), -1) << "the pending trophy argument is cleared";

    for (int32_t i = 0; i < 64; ++i) {
        if (i == 21) continue;
        EXPECT_EQ(gGetOption(i), before[static_cast<size_t>(i)]) << "option " << i;
    }
    EXPECT_EQ(gGetOption(21), 0);
    EXPECT_EQ(std::vector<uint8_t>(std::begin(g_GameWork.GameFlags), std::end(g_GameWork.GameFlags)), newGameFlags);
    EXPECT_EQ(gGetBgmLevel(), 3);
    EXPECT_EQ(gGetSeLevel(), 5);
    EXPECT_EQ(gGetMsgLevel(), 6);
    EXPECT_EQ(gGetVoiceLevel(), 2);
    EXPECT_EQ(g_FieldMode, 0);
    EXPECT_EQ(g_PirateShipShown, 0) << "the ship display switch is off";
    EXPECT_FALSE(script.mIsAnyScriptRunning());
    EXPECT_FALSE(gIsGamePaused());
}

// The state bytes of the old game go: a kept-units start that the battle
// field's reset keeps would otherwise open the new game's first battle with
// the old game's units; the background's second enable value, the title
// menu's two values and the script manager's event mode are cleared too.
TEST_F(GameReset, TheOldGamesStateBytesAreCleared) {
    gSetBattleStartKind(3);
    g_Bg.mEnabled = 0;
    g_Bg.mEnabled2 = 1;
    for (int32_t& image : g_Bg.mLayerImage) image = 2;
    g_ScriptEventMode = 1;
    gGameReset();
    gSetTitleMenuState(-2, 9);  // as a title menu would leave them
    gGameReset();
    EXPECT_EQ(gGetBattleStartKind(), 0);
    EXPECT_EQ(g_Bg.mEnabled, 1);
    EXPECT_EQ(g_Bg.mEnabled2, 0);
    for (int32_t image : g_Bg.mLayerImage) EXPECT_EQ(image, -1);
    EXPECT_EQ(gGetTitleMenuWord(), 0);
    EXPECT_EQ(gGetTitleMenuByte(), 0);
    EXPECT_EQ(g_ScriptEventMode, 0);
}

// The reset stops every 2D animation, but the cursor, the popups and the
// field objects keep their play managers and start them again later.
TEST_F(GameReset, AnimationsStopWhileTheirManagersStayHeld) {
    // The pools live for the whole run once made.
    if (g_AnmTableControl.managers.mCapacity == 0) {
        ASSERT_TRUE(g_AnmTableControl.mInit());
    }
    clsAnimPlayManager* manager = anmCreatePlayManager();
    ASSERT_NE(manager, nullptr);
    manager->mSetAnimation(4321, 1, 255, 255);
    manager->mPlay(0);
    ASSERT_NE(manager->item, nullptr);
    gGameReset();
    EXPECT_EQ(manager->item, nullptr);
    bool held = false;
    for (clsAnimPlayManager* m = g_AnmTableControl.mFirstManager(); m != nullptr; m = m->mGetNext()) {
        if (m == manager) held = true;
    }
    EXPECT_TRUE(held) << "the reset took the manager from its holder";
    manager->mPlay(0);
    EXPECT_NE(manager->item, nullptr) << "a stopped manager plays again";
    anmReleasePlayManager(manager);
}

// The battle field of the old game goes with it: objects still flying, the
// map objects with their records and the battle flags.
TEST_F(GameReset, TheOldGamesBattleFieldIsCleared) {
    stcCharaRecord record{};
    g_ThrownObjects[0].mActive = 1;
    g_ThrownObjects[127].mActive = 1;
    g_EventActors[0].mRecord = &record;
    g_EventActors[95].mRecord = &record;
    gGameReset();
    EXPECT_EQ(g_ThrownObjects[0].mActive, 0);
    EXPECT_EQ(g_ThrownObjects[127].mActive, 0);
    EXPECT_EQ(g_EventActors[0].mRecord, nullptr);
    EXPECT_EQ(g_EventActors[95].mRecord, nullptr);
    for (int32_t flag : {2550, 2551, 2552, 3430, 3796, 3600, 2360}) EXPECT_EQ(gCheckGameFlag(flag), 0) << flag;
}

TEST_F(GameReset, PopupsStillRunningKeepTheirHandsOffTheCountersOfTheNewGame) {
    static constexpr int32_t kWhite[4] = {128, 128, 128, 128};
    gEffectMessageWindow(-1, 200, -1, 1, 20, kWhite, "old", "", 0);
    gEffectNoticeRow(31, 0, "old notice", 0);
    ASSERT_GT(g_EffectPopupCount, 0);
    ASSERT_GT(g_EffectMessageCount, 0);
    gGameReset();
    EXPECT_EQ(g_EffectPopupCount, 0);
    EXPECT_EQ(g_EffectMessageCount, 0);
    // A popup of the new game, still up when the old ones end.
    gEffectMessageWindow(-1, 200, -1, 1, 600, kWhite, "new", "", 0);
    ASSERT_EQ(g_EffectMessageCount, 1);
    for (int32_t i = 0; i < 200; ++i) gRunDrawCallbacks();
    EXPECT_EQ(g_EffectMessageCount, 1) << "an old popup's end lowered the new one's count";
    EXPECT_EQ(g_EffectPopupCount, 1);
    EXPECT_EQ(g_EffectCharaPopupCount, 0);
}

}  // namespace
