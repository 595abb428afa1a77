#include "game/rt560e/task/battle/battle_scene.h"

#include <gtest/gtest.h>

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/task/battle/battle.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"

namespace {

class BattleScene : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        mMapType = g_GameWork.g_MapType;
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    }
    void TearDown() override {
        g_GameWork.g_MapType = mMapType;
        g_ScoreSkip = 0;
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        CursorScene::TearDown();
    }
    uint8_t mMapType = 0;
};

TEST_F(BattleScene, UnitHudAlphas) {
    const struct {
        int32_t phase, word;
        float view;
        int32_t first, second;
    } cases[] = {{200, 1900, 2000.0f, 15, 0}, {40, 1300, 1000.0f, 60, 0}, {40, 1300, 1000.5f, 20, 0},
                 {0, 1300, 1000.0f, 120, 80}, {0, 1900, 500.0f, 40, 30},  {0, 1300, 1500.0f, 80, 10}};
    for (const auto& c : cases) {
        int32_t first = -1, second = -1;
        gGetUnitHudAlphas(c.phase, c.word, c.view, &first, &second);
        EXPECT_EQ(first, c.first) << c.phase << " " << c.word << " " << c.view;
        EXPECT_EQ(second, c.second) << c.phase << " " << c.word << " " << c.view;
    }
}

TEST_F(BattleScene, DefeatRoutes) {
    const struct {
        int32_t flag;
        uint8_t mapType;
        int32_t phase;
    } cases[] = {{3437, 0, 30}, {3433, 0, 1104}, {8611, 0, 10131}, {0, 6, 1300}, {0, 7, 1300},
                 {0, 4, 600}};
    for (const auto& c : cases) {
        gClearGameFlags();
        if (c.flag != 0) gSetGameFlag(c.flag);
        g_GameWork.g_MapType = c.mapType;
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        gPushBattlePhase(30);
        gBeginDefeatRoute();
        EXPECT_EQ(gGetBattlePhase(), c.phase) << "flag " << c.flag << " map type " << int(c.mapType);
        if (c.phase != 30) {
            EXPECT_EQ(g_BattleWork.phaseDepth, 0) << "the stack is emptied";
        }
    }
    gClearGameFlags();
}

TEST_F(BattleScene, ScoreWindowWithTheSkipFlagEndsOnItsFirstFrame) {
    g_ScoreSkip = 1;
    gSetBattlePhaseClear(BATTLE_PHASE_SCORE_RESULT);
    gScoreResultPhase();
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SCORE_RESULT2);
    EXPECT_EQ(g_BattleEndTimer, 1);
}

}  // namespace
