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
#include "game/rt560e/task/battle/battle.h"
#include "game/rt560e/task/battle/chara_growth.h"
#include "game/rt560e/task/battle/field_phase.h"
#include "game/rt560e/task/battle/status_phases.h"

stcSquadGrowth g_SquadGrowth;

namespace {

constexpr int32_t kSquadStepInterval = 30;
constexpr int32_t kSquadFastInterval = 10;
constexpr int32_t kSquadStepSound = 23;
constexpr int32_t kSquadStepNotice = 20200;

// The record's three rows of eight 16-bit stat values: the shown values, the
// second bonus counters and the squad bonus counters.
constexpr int32_t kShownRow = 0;
constexpr int32_t kSecondRow = 8;
constexpr int32_t kSquadRow = 16;

int32_t SquadCounter(const stcCharaRecord& r, int32_t k) { return r.classValues[kSquadRow + k]; }

// The stat that takes a step drawn for stat k: k while its two counters
// together stay below the sum limit, else the next such stat after it; k
// again when every stat is at the limit.
int32_t SquadStepTarget(const stcCharaRecord& r, int32_t k) {
    const auto full = [&r](int32_t t) { return r.classValues[kSecondRow + t] + SquadCounter(r, t) >= kGrowthSumCap; };
    if (!full(k)) return k;
    for (int32_t t = (k + 1) % 8; t != k; t = (t + 1) % 8) {
        if (!full(t)) return t;
    }
    return k;
}

void RaiseSquadCounter(stcCharaRecord* r, int32_t t) {
    if (SquadCounter(*r, t) < kGrowthCountCap) ++r->classValues[kSquadRow + t];
    gRecalcCharacter(r, 0, 0);
}

int32_t NoticeWidth() {
    const int32_t language = gGetOption(0);
    if (language == 3) return 116;
    return language == 4 || language == 5 ? 140 : 188;
}

void GiveStep(stcCharaRecord* leader) {
    stcSquadGrowth& g = g_SquadGrowth;
    const int32_t k = gRand(8);
    if (leader != nullptr && SquadCounter(*leader, k) < kGrowthCountCap) {
        const int32_t t = SquadStepTarget(*leader, k);
        // The squad fights with a copy of the leader: the step goes to the
        // copy and to the roster character it was made from.
        RaiseSquadCounter(leader, t);
        if (leader->charaNumber != 0) {
            stcCharaRecord* roster = gFindRosterCharaByUid(leader->charaNumber);
            if (roster != nullptr && roster != leader) RaiseSquadCounter(roster, t);
        }
        stcEffectPlacement at = {};
        at.mX = static_cast<float>(729 - 12 * gCountDigits(leader->classValues[kShownRow + t]));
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
        if (gIsButtonPressed(g_DecideButton, 0) == 2 || gFieldMouse(kMouseLeftPress)) g.interval = kSquadFastInterval;
        g.countdown -= gIsGameRunning();
        if (g.countdown > 0) return false;
        g.countdown = g.interval;
        GiveStep(leader);
        return false;
    }
    if (g.countdown > 0) {
        g.countdown -= gIsGameRunning();
        return false;
    }
    if (gBattleTaskHooks().mEffectPopupCount() > 0 || !gGrowthConfirmPressed()) return false;
    gPlaySe(1);
    g = stcSquadGrowth{};
    return true;
}
