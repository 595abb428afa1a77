#include "game/rt560e/task/battle/chara_growth.h"

#include <algorithm>
#include <cstdio>

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/battle_results.h"
#include "game/rt560e/game/battle/field/bonus_gauge.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/battle.h"
#include "game/rt560e/task/battle/exit_standins.h"
#include "game/rt560e/task/battle/intro_standins.h"
#include "game/rt560e/task/battle/field_phase.h"

stcGrowthSteps g_GrowthSteps = {};

namespace {

constexpr int32_t kBonusCountCap = 500;
constexpr int32_t kBonusSumCap = 300;
constexpr int32_t kGrowthEndScript = 16;

int32_t Explored() { return g_ExploredCharacter; }

stcCharaRecord* ExploredRecord() {
    const int32_t i = Explored();
    return i < 64 ? &g_GameWork.roster[i] : nullptr;
}

void AddRandomSteps(int32_t n) {
    for (int32_t i = 0; i < n; ++i) gAddGrowthStep(gRand(8));
}

void DrawGrowthLines() {
    char value[32];
    std::snprintf(value, sizeof value, "%2d", gCharaFloorValue() / 5);
    gDrawText(96, 117, 15, g_UiColorBase, gGetText(60237), 0, 0);
    gDrawText(551 - gGetTextWidth(value, 1.0f), 117, 15, g_UiColorBase, value, 0, 0);
    std::snprintf(value, sizeof value, "%3d %s", g_GrowthSteps.step, gGetText(80882));
    gDrawText(96, 203, 15, g_UiColorBlue, gGetText(60406), 0, 0);
    gDrawText(551 - gGetTextWidth(value, 1.0f), 203, 15, g_UiColorBlue, value, 0, 0);
}

bool AnyGrowthButton() {
    return gIsButtonPressed(g_DecideButton, 0) == 2 || gIsButtonPressed(g_CancelButton, 0) == 2 ||
           gFieldMouse(kMouseLeftPress) || gFieldMouse(kMouseRightPress);
}

// The stat that takes the step of s: s itself below the sum cap, else the
// next below it in cyclic order, else s.
int32_t GrowthTarget(int32_t chara, int32_t s) {
    const auto full = [chara](int32_t t) {
        return gCharaGrowthBase(chara, t) + gCharaGrowthCount(chara, t) >= kBonusSumCap;
    };
    if (!full(s)) return s;
    for (int32_t t = (s + 1) % 8; t != s; t = (t + 1) % 8) {
        if (!full(t)) return t;
    }
    return s;
}

void AddPassiveSkills(stcCharaRecord* record) {
    int32_t u = 90;
    for (int32_t i = 0; i < 32; ++i) {
        const int32_t id = gCharaFloorPassiveId(i);
        if (id == 0) continue;
        int32_t added = gAddSkillId(0, 0, record, id);
        if (added == -2) added = gAddSkillId(0, 1, record, id);
        if (added < 0 || gFindSkillRow(id) == nullptr) continue;
        char name[64];
        char line[192];
        gFormatMessageV(line, sizeof line, gGetText(60131), gGetSkillRowName(id, name, sizeof name));
        gShowBattleNotice(line, nullptr, -1, 246, -1, 90, kNoticeBlue, u);
        gPlayBattleSound(23, u);
        u += 90;
    }
}

}  // namespace

void gAddGrowthStep(int32_t stat) {
    stcGrowthSteps& g = g_GrowthSteps;
    if (g.total >= kGrowthStepCapacity || stat < 0 || stat >= 8) return;
    g.order[g.total++] = stat;
    ++g.counts[stat];
}

void gGrowthStartPhase() {
    gSetBgmVolume(40, 30, 0);
    gPlaySe(25);
    g_GrowthSteps = {};
    g_StepDelay = 30;
    const stcCharaRecord* record = ExploredRecord();
    const int32_t level = record != nullptr ? record->level : 0;
    AddRandomSteps(std::clamp(level / 10, 1, 8));
    AddRandomSteps(g_SpecialDefeats[3]);
    if (g_SpecialDefeats[0] != 0) AddRandomSteps(2);
    if (g_SpecialDefeats[1] != 0) AddRandomSteps(3);
    if (g_SpecialDefeats[2] != 0) AddRandomSteps(4);
    for (int32_t s = 0; s < 8; ++s) {
        const int32_t b = gCharaFloorExtraSteps(s);
        for (int32_t i = 0; i < b; ++i) gAddGrowthStep(s);
    }
    gBattleEnd();
    gEffectAnimeStopAllOff();
    g_BattleWork.endTimer = 90;
    gSetBattlePhase(gCheckGameFlag(3435) != 0 ? BATTLE_PHASE_VICTORY_NOP1 : BATTLE_PHASE_VICTORY_GROWTH);
}

void gGrowthStepPhase() {
    stcBattleWork& w = g_BattleWork;
    stcGrowthSteps& g = g_GrowthSteps;
    DrawGrowthLines();
    if (g.step >= g.total) {
        if (w.endTimer >= 1) {
            --w.endTimer;
            return;
        }
        if (gBattleTaskHooks().mEffectPopupCount() > 0 || !AnyGrowthButton()) return;
        gDisableInputThisFrame();
        gPlaySe(1);
        gClearGameFlag(3432);
        gClearGameFlag(2061);
        gStartScript(kGrowthEndScript, nullptr);
        gSetBattlePhase(BATTLE_PHASE_END_1002);
        gCountBaseVisitKind5();
        return;
    }
    if (gIsButtonPressed(g_DecideButton, 0) == 2 || gFieldMouse(kMouseLeftClick)) g_StepDelay = 10;
    w.endTimer -= gIsGameRunning();
    if (w.endTimer > 0) return;
    w.endTimer = g_StepDelay;
    const int32_t chara = Explored();
    const int32_t s = g.order[g.step++];
    if (gCharaGrowthCount(chara, s) < kBonusCountCap) {
        const int32_t t = GrowthTarget(chara, s);
        gSetCharaGrowthCount(chara, t, gCharaGrowthCount(chara, t) + 1);
        if (stcCharaRecord* record = ExploredRecord()) gRecalcCharacter(record, 0, 0);
        if (g_StepDelay >= 30) gShowBattleNotice(gGetText(20200), nullptr, 629, 320, 188, g_StepDelay - 4, kNoticeBlue, 0);
    }
    gPlaySe(23);
    if (g.step == g.total) {
        if (stcCharaRecord* record = ExploredRecord()) AddPassiveSkills(record);
    }
}
