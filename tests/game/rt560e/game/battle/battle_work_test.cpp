// The battle state's phase machine and its two resets, and the list of
// characters already given a support attack this turn.

#include <gtest/gtest.h>

#include <cstdint>

#include "game/rt560e/game/battle/battle_entry.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"

namespace {

// g_BattleWork and the game flags are globals that outlive a test, so SetUp and TearDown both
// bring the phase machine and the supported list back to one known start.
class BattleWorkTest : public testing::Test {
protected:
    void SetUp() override {
        // The clearing setter is needed here: gSetBattlePhase keeps the saved phases, and a
        // leftover depth would shift the depth checks below.
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        gClearSupportedList();
    }
    void TearDown() override {
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        gClearSupportedList();
        // No test puts 3437 and 3438 itself. gResetBattleOnEntry turns them on when 3439 is set,
        // so they are cleared here too.
        for (int32_t flag : {3315, 3316, 3439, 3437, 3438, 3431}) gPutGameFlag(flag, 0);
    }
};

// The steps form one chain, so their order matters. A push answers the phase it saves: pushing 11
// over 10 gives 10. Setting 71 over 70 replaces just the current phase, so the next pop goes to
// the saved 0, not to 70.
TEST_F(BattleWorkTest, PushPopAndClearMoveThePhaseAndTheDepth) {
    struct Step {
        const char* what;
        void (*run)();
        int32_t phase;
        int32_t depth;
    } steps[] = {
        {"push 10", [] { EXPECT_EQ(gPushBattlePhase(10), 0); }, 10, 1},
        {"push 11", [] { EXPECT_EQ(gPushBattlePhase(11), 10); }, 11, 2},
        {"pop", [] { gPopBattlePhase(); }, 10, 1},
        {"pop", [] { gPopBattlePhase(); }, 0, 0},
        {"pop on an empty stack", [] { gPopBattlePhase(); }, 0, 0},
        {"push 70", [] { gPushBattlePhase(BATTLE_PHASE_UNIT_PANEL); }, 70, 1},
        {"set 71 keeps the depth", [] { gSetBattlePhase(BATTLE_PHASE_STEAL_TARGET); }, 71, 1},
        {"pop returns to the phase saved before", [] { gPopBattlePhase(); }, 0, 0},
        {"push 70", [] { gPushBattlePhase(70); }, 70, 1},
        {"push 73", [] { gPushBattlePhase(73); }, 73, 2},
        {"set-clear drops every saved phase", [] { gSetBattlePhaseClear(160); }, 160, 0},
        {"pop after set-clear", [] { gPopBattlePhase(); }, 160, 0},
    };
    for (const Step& s : steps) {
        s.run();
        EXPECT_EQ(gGetBattlePhase(), s.phase) << s.what;
        EXPECT_EQ(g_BattleWork.phaseDepth, s.depth) << s.what;
    }
}

// The stack holds the phases below the current one: pushing 1 to 32 saves 0 to 31 and makes 32
// current. The last pop must give 31, which shows that the refused push left the saved entries
// alone.
TEST_F(BattleWorkTest, APushOntoAFullStackIsRefused) {
    for (int32_t i = 1; i <= kBattlePhaseStackDepth; ++i) gPushBattlePhase(i);
    ASSERT_EQ(g_BattleWork.phaseDepth, 32);
    EXPECT_EQ(gPushBattlePhase(999), 32) << "answers the current phase";
    EXPECT_EQ(gGetBattlePhase(), 32);
    EXPECT_EQ(g_BattleWork.phaseDepth, 32);
    gPopBattlePhase();
    EXPECT_EQ(gGetBattlePhase(), 31);
}

// The fields get nonzero values first, so that what the reset clears can be told from what it
// keeps. cameraZoomFrames goes to 10, not to 0.
TEST_F(BattleWorkTest, ResetBattleWorkClearsTheBlockButThePhaseMachineAndTheLists) {
    gPushBattlePhase(170);
    g_BattleWork.cursorUnit = 5;
    g_BattleWork.actionCount = 3;
    g_BattleWork.captionText[0] = 'x';
    g_BattleWork.cameraZoomFrames = 2;
    g_BattleWork.unitListCursor = 4;
    g_BattleWork.mapArea = 12;
    gAddSupportedChara(&g_GameWork.roster[1]);
    gResetBattleWork();
    EXPECT_EQ(g_BattleWork.cursorUnit, 0) << "0, not -1";
    EXPECT_EQ(g_BattleWork.actionCount, 0);
    EXPECT_EQ(g_BattleWork.captionText[0], '\0');
    EXPECT_EQ(g_BattleWork.cameraZoomFrames, 10);
    EXPECT_EQ(gGetBattlePhase(), 170);
    EXPECT_EQ(g_BattleWork.phaseDepth, 1);
    EXPECT_EQ(g_BattleWork.unitListCursor, 4);
    EXPECT_EQ(g_BattleWork.mapArea, 12);
    EXPECT_EQ(g_BattleWork.supportedCount, 1);
}

// Flag 3315 wins over 3316: with both set the level is 3, not 9. The level 7 put in before is none
// of the expected results, so a gauge left untouched fails.
TEST_F(BattleWorkTest, EntryStartsTheBonusGaugeByTheFlagsAndClearsThem) {
    struct Case {
        bool flag3315, flag3316;
        uint16_t level;
    } cases[] = {{false, false, 0}, {true, false, 3}, {false, true, 9}, {true, true, 3}};
    for (const Case& c : cases) {
        g_GameWork.bonusGaugeLevel = 7;
        g_GameWork.bonusGaugeFraction = 50;
        g_GameWork.battleTurn = 12;
        g_GameWork.battleMoney = 900;
        gPutGameFlag(3315, c.flag3315);
        gPutGameFlag(3316, c.flag3316);
        gResetBattleOnEntry();
        EXPECT_EQ(g_GameWork.bonusGaugeLevel, c.level) << c.flag3315 << c.flag3316;
        EXPECT_EQ(g_GameWork.bonusGaugeFraction, 0);
        EXPECT_EQ(gCheckGameFlag(3315), 0);
        EXPECT_EQ(gCheckGameFlag(3316), 0);
        EXPECT_EQ(g_GameWork.battleTurn, 1);
        EXPECT_EQ(g_GameWork.battleMoney, 0);
    }
}

TEST_F(BattleWorkTest, EntryClearsTheSupportedListAndSetsUpAPirateBattle) {
    gAddSupportedChara(&g_GameWork.roster[0]);
    g_BattleWork.actionCount = 4;
    gPutGameFlag(3439, 1);
    gResetBattleOnEntry();
    EXPECT_EQ(g_BattleWork.supportedCount, 0);
    EXPECT_EQ(g_BattleWork.supportedList[0], -1);
    EXPECT_EQ(g_BattleWork.actionCount, 0);
    EXPECT_EQ(g_GameWork.g_MapType, 3);
    EXPECT_EQ(gCheckGameFlag(3437), 1);
    EXPECT_EQ(gCheckGameFlag(3438), 1);
    EXPECT_EQ(g_BattleWork.g_ChrHeaderMode, 1);
    EXPECT_EQ(g_BattleWork.g_ChrHeaderParam, 9);
}

// An add answers the new count, -1 for a character listed already, and the unchanged count once
// the list is full. Roster 4 and roster 5 to 34 make 31 entries, and the entry behind them stays
// -1.
TEST_F(BattleWorkTest, TheSupportedListTakes31AndRefusesTwice) {
    EXPECT_EQ(gAddSupportedChara(&g_GameWork.roster[4]), 1);
    EXPECT_EQ(gAddSupportedChara(&g_GameWork.roster[4]), -1) << "listed already";
    EXPECT_EQ(gFindSupportedChara(&g_GameWork.roster[4]), 0);
    EXPECT_EQ(gFindSupportedChara(&g_GameWork.roster[5]), -1);
    for (int32_t i = 5; i < 35; ++i) gAddSupportedChara(&g_GameWork.roster[i]);
    EXPECT_EQ(g_BattleWork.supportedCount, 31);
    EXPECT_EQ(gAddSupportedChara(&g_GameWork.roster[40]), 31) << "the 32nd is dropped";
    EXPECT_EQ(gFindSupportedChara(&g_GameWork.roster[40]), -1);
    EXPECT_EQ(g_BattleWork.supportedList[31], -1);
}

}  // namespace
