/*
 * Applies the results already computed in a battle action to its targets when the script reaches
 * the hit. gScriptBattleHit finds the attacker, then sends one target or all of them through
 * HitTarget, which applies the result and raises the battle counters. Recoil comes before the
 * drain, so drained HP is added to what the recoil left.
 */
#include "game/rt560e/commands/stage/battle_hit.h"

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/action_apply.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/flows/script/script_actors.h"
#include "game/rt560e/flows/script/script_work.h"

namespace {

// The action's fields by the roles the hit gives them: the no-count and
// recoil switches are the formula's rule words A and B, the defeat
// clean-up its rule word D, the landed mark the critical byte.
int16_t& HitNoCountSwitch(stcBattleAction* a) { return a->mRuleWordA; }
int16_t& HitRecoilSwitch(stcBattleAction* a) { return a->mRuleWordB; }
int16_t& HitDefeatCleanup(stcBattleAction* a) { return a->mRuleWordD; }

// Indexed by enmHitCounter. No counter has the value 4, and its cap of 0 would keep that byte from
// rising.
constexpr uint8_t kHitCaps[6] = {20, 20, 255, 20, 0, 255};

void HitRaise(stcCharaRecord* record, enmHitCounter counter) {
    if (record == nullptr) return;
    const int32_t i = static_cast<int32_t>(counter);
    uint8_t& value = record->battleBytes[i];
    if (value < kHitCaps[i]) ++value;
}

// The action is never null here, but the attacker is when the action has no actor or its unit is
// not found.
struct stcHitContext {
    stcBattleAction* action;
    clsCharacter* attacker;
};

void HitRecoil(const stcHitContext& h) {
    if (HitRecoilSwitch(h.action) == 0 || h.attacker == nullptr || h.attacker->mRecord == nullptr) return;
    const int64_t hp = h.attacker->mRecord->hp;
    // At 350 HP the damage is 349. A repeat after the next target finds 1 HP and passes 0.
    gApplyFixedDamage(nullptr, h.attacker, hp <= 1 ? 0 : hp - 1, 1, nullptr, -1);
}

void HitTarget(const stcHitContext& h, clsCharacter* unit, int32_t slot, bool withRecoil) {
    stcBattleAction* a = h.action;
    stcCharaRecord* record = unit->mRecord;
    const uint16_t skill = static_cast<uint16_t>(a->mSkillId);
    if (skill == 0) HitRaise(record, enmHitCounter::kPlain);
    if (skill != 0 && g_MagicDat.mHasElement(skill, 3)) HitRaise(record, enmHitCounter::kKind3);
    if (gApplyActionToTarget(h.attacker, unit, a, slot, 0, false) != 0) a->mDefeated[slot] = 1;
    // A negative result is healing and raises neither counter. A miss with result 0 still raises
    // kDamage, but not kHit.
    if (a->mResult[slot] >= 0) {
        if (a->mHitKind[slot] > 0 && HitNoCountSwitch(a) == 0) HitRaise(record, enmHitCounter::kHit);
        HitRaise(record, enmHitCounter::kDamage);
    }
    if (a->mCritical[slot] == 1 && h.attacker != nullptr) HitRaise(h.attacker->mRecord, enmHitCounter::kLanded);
    unit->LastDamage = a->mResult[slot];
    if (withRecoil) HitRecoil(h);
}

}  // namespace

uint8_t gGetHitCounter(const stcCharaRecord* record, enmHitCounter counter) {
    return record != nullptr ? record->battleBytes[static_cast<int32_t>(counter)] : 0;
}

int32_t gScriptBattleHit(clsScriptWork* work, int32_t actorId, int32_t kind) {
    stcBattleAction* action = work != nullptr ? work->Action : nullptr;
    if (kind == 253 || kind == 254) {
        if (action != nullptr) HitDefeatCleanup(action) = 1;
        return 1;
    }
    if (kind != kScriptHitKind) return 1;
    // Cleared for every kind 30 hit, even when there is no action or the attacker is defeated.
    gClearGameFlag(2211);
    if (action == nullptr) return 1;
    const stcHitContext h{action, action->mGetActorCount() > 0 ? gGetBattleUnit(action->mGetActor(0)) : nullptr};
    clsCharacter* unit = gGetBattleUnit(gResolveScriptUnitIndex(actorId, work));
    const int32_t participant = work->mGetParticipant(actorId);
    // Stays -1 for a participant outside the target list, and HitTarget is then not called.
    const int32_t slot = participant >= 0 && participant < action->mTargetCount ? participant : -1;
    if (h.attacker != nullptr && h.attacker->mRecord != nullptr && gGetCharacterLifeState(h.attacker->mRecord) == 2) {
        return 1;
    }
    if (actorId == kScriptHitAllTargets) {
        for (int32_t i = 0; i < action->mTargetCount && i < kActionTargetCapacity; ++i) {
            clsCharacter* target = gGetBattleUnit(action->mTargets[i]);
            // A target whose PendingHit is 0 or more is left out.
            if (target != nullptr && target->PendingHit < 0) HitTarget(h, target, i, true);
        }
    } else {
        if (unit != nullptr && slot >= 0) HitTarget(h, unit, slot, false);
        // Runs even when no unit was hit, which is why HitTarget is told to leave the recoil out.
        HitRecoil(h);
    }
    const int64_t percent = action->mDrainPercent;
    if (percent != 0 && h.attacker != nullptr && h.attacker->mRecord != nullptr) {
        int64_t total = 0;
        for (int32_t i = 0; i < action->mTargetCount && i < kActionTargetCapacity; ++i) {
            // Each target's part is cut to a whole number by itself: 50 percent of 101 and 33
            // gives 50 + 16 = 66, not 67.
            total += percent * action->mResult[i] / 100;
        }
        // The whole HP before the heal: the gauge starts from it.
        const int64_t before = h.attacker->mRecord->hp;
        // The negated total turns damage into healing.
        gApplyFixedDamage(nullptr, h.attacker, -total, 0, nullptr, -1);
        h.attacker->mSetHpGauge(before, 60);
    }
    return 1;
}
