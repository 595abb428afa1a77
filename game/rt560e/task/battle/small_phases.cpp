/*
 * Holds several short battle phase handlers and a few stand-alone damage formulas. An event attack
 * runs over two of the handlers: gAmbushEventPhase fills g_BattleSubActions[0] and starts a script
 * with it, and gAmbushWaitPhase watches that same action until the script is done, then picks the
 * next phase by whether the target still stands. gEndOfActionsPhase runs frame after frame until
 * gRunActionQueue returns 1, then applies the effect of a passive and chooses where the battle
 * goes on. The handlers share g_BattleWork and move on by setting or popping the phase, so none of
 * them waits in a loop.
 */
#include "game/rt560e/task/battle/small_phases.h"

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/geo_chain.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/action_apply.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/map_effect_pool.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/field_hud.h"
#include "game/rt560e/task/battle/action_run.h"
#include "game/rt560e/task/battle/battle_end_flow.h"
#include "game/rt560e/task/battle/intro_standins.h"

namespace {

constexpr int32_t kAmbushTeam = 1;
constexpr int32_t kAmbushPassive = 887;
constexpr int32_t kAmbushScript = 3600050;
constexpr int32_t kFallPassive = 802;
constexpr int32_t kFallEffect = 2070;
constexpr int32_t kFallEffectKind = 12;
constexpr int32_t kFallSoundA = 414, kFallSoundB = 405;
constexpr int32_t kPanelForm = 2;
constexpr int32_t kZoomFrames = 10;

bool SmallPopupShown() { return gBattleTaskHooks().mEffectPopupCount() > 0; }

bool Standing(const clsCharacter& u) { return gGetUnitLifeState(&u) != 2; }

}  // namespace

// Takes the lowest index that passes, so with several holders of the passive the first one in
// g_BattleUnits is picked. A unit without a record is passed over before the record is read. The
// result is -1 when nobody qualifies, which both callers test for.
int32_t gFindAmbushUnit() {
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& u = g_BattleUnits[i];
        if (!u.mIsActive() || u.mSide != kAmbushTeam || u.mRecord == nullptr || !Standing(u)) continue;
        if (gHasPassiveSkill(u.mRecord, kAmbushPassive)) return i;
    }
    return -1;
}

bool gIsAmbushReady() { return g_MapGimmicks.mStart.mPresent != 0 && gFindAmbushUnit() >= 0; }

void gAmbushEventPhase() {
    stcBattleWork& w = g_BattleWork;
    const int32_t u = gFindAmbushUnit();
    clsCharacter* target = gGetBattleUnit(w.activeUnit);
    if (u < 0 || target == nullptr) {
        gPopBattlePhase();
        return;
    }
    // The sub action is reused, so it is cleared before it is filled, and actor and target are
    // entered before the result is calculated. The wait phase reads target 0 back from this
    // action, not from w.activeUnit.
    stcBattleAction& a = g_BattleSubActions[0];
    a.mClear();
    a.mAddActor(u);
    a.mAddTarget(0, w.activeUnit);
    a.mSetAttackMode(1);  // a plain attack
    a.mCalcAttackResult(&g_BattleUnits[u], target, false);
    a.mFacing = target->mFacing;
    if (gStartScript(kAmbushScript, &a) >= 0) {
        gSetBattlePhase(BATTLE_PHASE_EVENT_1631);
    } else {
        gPopBattlePhase();
    }
}

void gAmbushWaitPhase() {
    stcBattleWork& w = g_BattleWork;
    const stcBattleAction& a = g_BattleSubActions[0];
    // The target is judged only when the script has finished, no unit is rising or moving and no
    // popup is left. Until then the handler returns and tries again on its next call.
    if (a.mScriptDone != 1 || gIsAnyUnitRising() || gIsAnyUnitMoving() || SmallPopupShown()) return;
    const clsCharacter* target = gGetBattleUnit(a.mGetTarget(0));
    if (target != nullptr && Standing(*target)) {
        gPopBattlePhase();
        return;
    }
    // With the target down or gone there is no return to the phase beneath, as the pop above would
    // do; the battle goes to the field phase instead.
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    w.activeUnit = 0;
}

void gEndOfActionsPhase() {
    stcBattleWork& w = g_BattleWork;
    gDrawFieldHud(kPanelForm);
    // Everything below runs once, on the frame the queue reports 1, because both branches at the
    // end set another phase.
    if (gRunActionQueue(0) != 1) return;
    bool hit = false;
    for (clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || u.mRecord == nullptr) continue;
        stcCharaRecord* r = u.mRecord;
        if (r->mIsClassFamily370or523() || gIsObjectUnit(r) || u.mCarriedBy >= 0) continue;
        if (r->mGetPassiveSkillValue(kFallPassive, r->mGetModifiedMaxHp()) == 0) continue;
        const float y = gGetCellStandHeight(u.mCellX, u.mCellZ) - 3.0f;
        gEffectSpawnMapEffect(kFallEffect, kFallEffectKind, gGetHalvedHp(r), u.mPos[0], y, u.mPos[2], 0.0f, 0.0f, 0.0f, 0, 0);
        gApplyFixedDamage(nullptr, &u, r->hp, 1, nullptr, -1);
        w.effectBusy = 90;
        hit = true;
    }
    // The sounds come after the loop so that they play once, however many units were hit.
    if (hit) {
        gPlaySeRate(kFallSoundA, 30000);
        gPlaySeRate(kFallSoundA, 22050);
        gPlaySeRate(kFallSoundB, 30000);
    }
    gSetCameraZoomBand(w.mSavedZoomBand, kZoomFrames);
    w.holdLatchRequest = 1;
    if (g_GameWork.g_MapType == 5 && gCheckGameFlag(3435) != 0) {
        // The respawn of phase 41 starts from its first step, as the geo
        // chain does when phase 0 starts it.
        g_GeoStepState = 0;
        g_GeoEventPos = 0;
        gSetBattlePhase(BATTLE_PHASE_PANEL_STEP);
    } else {
        w.stepSpeed = 1;
        gSetBattlePhase(BATTLE_PHASE_GAUGE_FILL);
        gSetDirectionInputMode(1);
    }
}

void gIdlePhase80() {}

void gSpawnCellFlash(float x, float z) {
    // A grey glow: colour 80 % with full alpha, speed 120 %, draw value 100,
    // no delay, 100 frames (the argument order of the foot quad).
    const float at[3] = {x, gGetGroundHeight(x, z) + 12.0f, z};
    static constexpr int32_t kNoTurn[3] = {0, 0, 0};
    static constexpr int32_t kColour[4] = {80, 80, 80, 100};
    static constexpr int32_t kScale[3] = {100, 100, 100};
    gEffectQuad(197, at, kNoTurn, kColour, 0, kScale, 120, 100, 0, 100, 0);
}

// Each product is cut to a whole number before the subtraction, and a negative difference becomes
// 0. With a 1000, b 500, c 50 and d 0 the terms are 300 and 100, so the result is 100.
int64_t gCalcDamageDiff(int64_t a, int64_t b, int32_t c, int32_t d) {
    const int64_t v = (a * (c + 100) / 500 - b * (d + 100) / 500) / 2;
    return v < 0 ? 0 : v;
}

// Both random numbers are drawn before the units are looked at, so a call uses two draws even with
// a null unit, whose stat counts as 0. With r 10, s 5 and both stats 300 the terms are 220 and
// 100, which gives 60.
int64_t gCalcContestDamage(const clsCharacter* attacker, const clsCharacter* defender) {
    const int64_t r = gRand(21);
    const int64_t s = gRand(16);
    const int64_t A = attacker != nullptr && attacker->mRecord != nullptr ? attacker->mRecord->mGetAttackStat() : 0;
    const int64_t D = defender != nullptr && defender->mRecord != nullptr ? defender->mRecord->mGetStat3() : 0;
    const int64_t v = ((r + 100) * A / 30 * 100 / 500 - D * (s + 45) / 30 * 100 / 500) / 2;
    return v < 0 ? 0 : v;
}

void gSetBattlePhaseClearTo(int32_t phase) { gSetBattlePhaseClear(phase); }

void gEndNameResetTo(int32_t phase) {
    gEndNameEntryReset();
    gSetBattlePhase(phase);
}

// Each pointer may be null when the caller does not need that limit.
void gGetGrowthLimits(int32_t* a, int32_t* b, int32_t* c) {
    if (a != nullptr) *a = 9999;
    if (b != nullptr) *b = 300;
    if (c != nullptr) *c = 100;
}
