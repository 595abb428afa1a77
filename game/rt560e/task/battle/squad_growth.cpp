/*
 * Gives a squad leader a number of random growth steps, one at a time, while the leader's status
 * is on show. gSquadGrowthStep is called once a frame and returns true only when all steps are
 * given, the last pause is over and the player has confirmed. Between calls the progress lives in
 * g_SquadGrowth, which is reset at the end so that the next squad starts afresh.
 */
#include "game/rt560e/task/battle/squad_growth.h"

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/chara_relation.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/squad.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/chara_growth.h"
#include "game/rt560e/task/battle/field_phase.h"
#include "game/rt560e/task/battle/status_phases.h"

stcSquadGrowth g_SquadGrowth;

namespace {

constexpr int32_t kSquadStepInterval = 30;
constexpr int32_t kSquadFastInterval = 10;
constexpr int32_t kSquadStepSound = 23;
constexpr int32_t kSquadStepNotice = 20200;

int32_t NoticeWidth() {
    const int32_t language = gGetOption(0);
    if (language == 3) return 116;
    return language == 4 || language == 5 ? 140 : 188;
}

void GiveStep(stcCharaRecord* leader) {
    stcSquadGrowth& g = g_SquadGrowth;
    const int32_t k = gRand(8);
    const int32_t t = gGiveGrowthStep(leader, k);
    // A negative result means no stat was raised, so nothing is copied or shown. The step still
    // counts in g.given below, otherwise the caller would never reach its number of steps.
    if (t >= 0) {
        // The squad fights with a copy of the leader: the step goes to the
        // copy and to the roster character it was made from.
        if (leader->charaNumber != 0) {
            stcCharaRecord* roster = gFindRosterCharaByUid(leader->charaNumber);
            // When the lookup returns the leader itself the step is already in place, and adding
            // it again would count it twice.
            if (roster != nullptr && roster != leader) {
                if (gGrowthCount(*roster, t) < kGrowthCountCap) ++roster->classValues[kGrowthCountRow + t];
                gRecalcCharacter(roster, 0, 0);
            }
        }
        stcEffectPlacement at = {};
        at.mX = static_cast<float>(729 - 12 * gCountDigits(gGrowthShown(*leader, t)));
        at.mY = static_cast<float>(355 + 17 * gGrowthStatLine(t));
        at.mDepth = 20.0f;
        gEffectAnime(9010, 17, g.interval, 130.0f, 100.0f, &at, nullptr, 0);
        if (g.interval == kSquadStepInterval)
            gShowBattleNotice(gGetText(kSquadStepNotice), nullptr, 629, 320, NoticeWidth(), g.interval - 4, kNoticeBlue,
                              0);
    }
    gPlaySe(kSquadStepSound);
    ++g.given;
}

}  // namespace

int32_t gGrowthStatLine(int32_t stat) {
    static constexpr int32_t kLines[8] = {0, 1, 2, 3, 4, 7, 6, 5};
    return stat >= 0 && stat < 8 ? kLines[stat] : 0;
}

bool gSquadGrowthStep(stcSquad* squad, int32_t steps) {
    stcSquadGrowth& g = g_SquadGrowth;
    stcCharaRecord* leader = nullptr;
    if (squad != nullptr) squad->mGetLeaders(&leader, 1);
    if (leader != nullptr) {
        gStatusPhaseHooks().mStatusWindow(48, 321, 0, leader, nullptr);
        gStatusPhaseHooks().mStatsBox(649, 321, leader);
    }
    if (g.given < steps) {
        // The press shortens the interval, not the countdown already running, so the faster pace
        // starts after the next step and holds for the rest of this squad.
        if (gIsButtonPressed(g_DecideButton, 0) == 2 || gFieldMouse(kMouseLeftPress)) g.interval = kSquadFastInterval;
        g.countdown -= gIsGameRunning();
        if (g.countdown > 0) return false;
        g.countdown = g.interval;
        GiveStep(leader);
        return false;
    }
    // The pause after the last step is run down before a confirmation is accepted.
    if (g.countdown > 0) {
        g.countdown -= gIsGameRunning();
        return false;
    }
    if (gBattleTaskHooks().mEffectPopupCount() > 0 || !gGrowthConfirmPressed()) return false;
    gPlaySe(1);
    g = stcSquadGrowth{};
    return true;
}
