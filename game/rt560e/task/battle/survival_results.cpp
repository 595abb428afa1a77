#include "game/rt560e/task/battle/survival_results.h"

#include <algorithm>

#include "game/rt560e/game/character/unit/survival_units.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/battle_results.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/battle.h"
#include "game/rt560e/task/battle/battle_standins.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/task/battle/exit_standins.h"
#include "game/rt560e/task/battle/field_phase.h"
#include "game/rt560e/task/battle/item_growth.h"

stcSurvivalResults g_SurvivalResults = {};

namespace {

constexpr int32_t kSurvivalMaxLevel = 300;
constexpr int32_t kRunEndScript = 27;

bool SurvivalPopupShown() { return gBattleTaskHooks().mEffectPopupCount() > 0; }

bool SurvivalButton() {
    return gIsButtonPressed(g_DecideButton, 0) == 2 || gIsButtonPressed(g_CancelButton, 0) == 2 ||
           gFieldMouse(kMouseLeftPress) || gFieldMouse(kMouseRightPress);
}

void DrawSummaryTitle() {
    const char* name = gSurvivalCurrentModeName();
    if (name != nullptr) gDrawText(204, 77, 17, g_UiColorBase, name, 0, 0);
    if (g_SurvivalResults.newRecord != 0) gDrawText(300, 168, 15, g_UiColorRed, gGetText(50210), 0, 0);
}

// The prize over its text, with its sound (the sound alone without popups).
void PrizePopup(const stcItemWork& prize, uint32_t text, int32_t colour, int32_t sound) {
    if (gBattleNoticeHooks().mItemPopup != nullptr) {
        gBattleNoticeHooks().mItemPopup(&prize, gGetText(text), -1, 164, 120, colour, sound);
    } else {
        gPlaySe(sound);
    }
}

}  // namespace

void gSurvivalTallyResults() {
    stcSurvivalResults& s = g_SurvivalResults;
    s.milestone = 0;
    if (gGetRandomFloorLevel() - gItemLastFloor(&g_GameWork.floorItem) >= 10 && gCheckGameFlag(8609) == 0) {
        gSetGameFlag(8609);
        s.milestone = 1;
    }
    s.newRecord = gSurvivalRecordBest() ? 1 : 0;
    s.stored = 0;
    s.points = gSurvivalFloorScore();
    g_GameWork.mAddPoints(s.points);
    const int32_t floors = gSurvivalFloorsCleared();
    s.crewRaise = gSurvivalDecade(floors);
    // The members of the crew the run was made with, by their ids.
    const clsPirate* crew = gGetSelectedCrew();
    const int32_t count = std::min<int32_t>(crew->mMemberCount, kPirateMemberCount);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = g_GameWork.mFindRosterIndexById(crew->mMembers[i].charaNumber);
        if (index >= 0) g_GameWork.roster[index].mAddSurvivalValue(static_cast<int8_t>(s.crewRaise));
    }
}

void gSurvivalResultPhase() {
    gSurvivalTallyResults();
    gSetBattlePhase(BATTLE_PHASE_REWARD_SUMMARY);
}

void gSurvivalResultResetPhase() {
    stcSurvivalResults& s = g_SurvivalResults;
    s.kind = s.a = s.b = s.c = s.d = 0;
    gSurvivalTallyResults();
    s.sentFlag = 0;
    s.firstFlag = 1;
    s.levels = 0;
    gPlaySe(25);
    gSetBattlePhase(BATTLE_PHASE_REWARD_SUMMARY);
}

void gSurvivalSummaryPhase() {
    DrawSummaryTitle();
    if (SurvivalPopupShown() || !SurvivalButton()) return;
    gDisableInputThisFrame();
    gPlaySe(1);
    const int32_t gain = gSurvivalRewardLimit(gSurvivalFloorsCleared());
    g_SurvivalResults.levels = static_cast<int16_t>(std::min(gain, 32767));
    g_PendingLevelGain = gain;
    g_BattleWork.endTimer = 30;
    g_StepDelay = 30;
    gSetBattlePhase(BATTLE_PHASE_BONUS_ITEMS);
}

void gBonusItemGrowthPhase() {
    stcBattleWork& w = g_BattleWork;
    stcItemWork* item = gSurvivalReward();
    DrawSummaryTitle();
    if (w.endTimer > 0) {
        w.endTimer -= gIsGameRunning();
        return;
    }
    if (g_PendingLevelGain > 0) {
        if (gIsButtonHeldRaw(g_DecideButton, 0)) {
            gDisableInputThisFrame();
            g_StepDelay = 10;
        }
        w.endTimer = g_StepDelay;
        --g_PendingLevelGain;
        if (item->level >= kSurvivalMaxLevel - 1) g_PendingLevelGain = 0;
        const bool raised = item->level < kSurvivalMaxLevel;
        if (raised) ++item->level;
        item->mRecalc();
        gGrowthStepEffects(raised);
        return;
    }
    if (gItemListsFull()) {
        gDrawWindowFrame(182, 176, 10, 596, 96, 7);
        for (int32_t i = 0; i < 3; ++i) gDrawText(192, 182 + 28 * i, 9, g_UiColorRed, gGetText(10292 + i), 0, 0);
    }
    if (!SurvivalButton()) return;
    gPlaySe(1);
    item->mRecalc();
    if (item->level >= kSurvivalMaxLevel && g_AchievementHook != nullptr) g_AchievementHook(47);
    g_ItemDestination = gStoreGrownItem(item);
    gSetBattlePhase(BATTLE_PHASE_BONUS_SCRIPT);
}

void gBonusItemStorePhase() {
    stcSurvivalResults& s = g_SurvivalResults;
    if (s.stored == 0) {
        s.stored = 1;
        stcItemWork prize;
        if (!gSurvivalGrade(&prize)) return;
        if (gInsertItem(kItemListBag, &prize) >= 0) {
            PrizePopup(prize, 10261, kNoticeBlue, 15);
        } else if (gInsertItem(kItemListWarehouse, &prize) >= 0) {
            PrizePopup(prize, 10262, kNoticeBlue, 15);
        } else {
            // Neither list has room: the prize is lost.
            PrizePopup(prize, 50163, kNoticeRed, 4);
        }
        return;
    }
    if (SurvivalPopupShown()) return;
    for (int32_t flag : {3413, 3431, 3433, 3434}) gClearGameFlag(flag);
    gSurvivalEnd();
    const int32_t count = std::clamp<int32_t>(g_GameWork.rosterCount, 0, 64);
    for (int32_t i = 0; i < count; ++i) {
        g_GameWork.roster[i].mSetSurvivalRun(false);
        gRecalcCharacter(&g_GameWork.roster[i], 0, 0);
    }
    gStartScript(kRunEndScript, nullptr);
    gSetBattlePhase(BATTLE_PHASE_END_1002);
}
