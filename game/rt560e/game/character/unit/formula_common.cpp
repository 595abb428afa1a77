/*
 * Holds the building blocks shared by the battle formulas: null-tolerant readers for skill rows,
 * bonuses from combo, chain, level and learned skills, and the adjustments to hit chance, element
 * and damage. Most are plain calculations on the records of actor and target. A few also write
 * result flags into the action for one target index, so they belong in the step that settles that
 * hit. Limits are applied inside the single steps, which makes their order part of the result.
 */
#include "game/rt560e/game/character/unit/formula_common.h"

#include "core/byte_order.h"
#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/battle_formulas.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/game/game_flags.h"

namespace {

// The table pointer is never null, but the hooks in it are by default, so each one needs a test
// before it is called.
const stcBattleFormulaHooks kDefaults = {nullptr, nullptr, nullptr};

const stcBattleFormulaHooks* g_Hooks = &kDefaults;

}  // namespace

const stcBattleFormulaHooks& gBattleFormulaHooks() { return *g_Hooks; }
void gSetBattleFormulaHooks(const stcBattleFormulaHooks* hooks) { g_Hooks = hooks != nullptr ? hooks : &kDefaults; }

// Each hit adds less as the count grows: 25 hits give 10 x 10 + 10 x 5 + 5 x 3 = 165. A count of 0
// or less gives 0.
int64_t gComboBonusOfCount(int32_t count) {
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (i < 10) sum += 10;
        else if (i < 20) sum += 5;
        else if (i < 50) sum += 3;
        else if (i < 80) sum += 2;
        else sum += 1;
    }
    return sum;
}

namespace battle_formula {

int32_t RowType(const stcMagicDatRow* row) { return row != nullptr ? row->mBytes[kMagicDatType] : 0; }
int32_t RowElement(const stcMagicDatRow* row) { return row != nullptr ? row->mBytes[kRowElement] : 0; }
int32_t RowSelector(const stcMagicDatRow* row) { return row != nullptr ? Zant::Core::ReadU16(row->mBytes + kRowSelector) : 0; }
int32_t RowSkillId(const stcMagicDatRow* row) { return row != nullptr ? Zant::Core::ReadU16(row->mBytes + kRowSkillId) : 0; }
// A slot outside 0 to 4 reads as 0, the same as a null row.
int32_t RowKind(const stcMagicDatRow* row, int32_t slot) {
    return row != nullptr && slot >= 0 && slot < 5 ? row->mBytes[kRowEffectKind + slot] : 0;
}
// The byte is signed, so a stored 0xFB reads as -5.
int32_t RowValue(const stcMagicDatRow* row, int32_t slot) {
    return row != nullptr && slot >= 0 && slot < 5 ? static_cast<int8_t>(row->mBytes[kRowEffectValue + slot]) : 0;
}
// A null row reads as kind 0 in every slot, so asking it for kind 0 answers true.
bool RowHasKind(const stcMagicDatRow* row, int32_t kind) {
    for (int32_t i = 0; i < 5; ++i)
        if (RowKind(row, i) == kind) return true;
    return false;
}

// A chain of 3 gives 30 when the actor's side equals the battle kind code and 45 otherwise.
int64_t ChainBonus(const stcBattleAction& action, const clsCharacter& actor) {
    return static_cast<int64_t>(action.mChainCount) * (actor.mSide == gGetBattleKindCode() ? 10 : 15);
}

// One point per full ten levels the target is ahead: 250 against 95 gives 15. A weaker target
// gives 0, and from 500 levels on the value stays at 50.
int64_t LevelGap(const stcCharaRecord& ra, const stcCharaRecord& rt) {
    const int64_t gap = (static_cast<int64_t>(rt.level) - ra.level) / 10;
    return gap < 0 ? 0 : (gap > 50 ? 50 : gap);
}

int64_t LearnedBonus(const stcCharaRecord& ra, uint16_t skillId) {
    // The stored count is clamped to the array, so a bad value cannot read past it.
    const int32_t count = ra.magicCount < 0 ? 0 : (ra.magicCount > kMagicCapacity ? kMagicCapacity : ra.magicCount);
    for (int32_t i = 0; i < count; ++i)
        if (ra.magicId[i] == skillId) return ra.magicLevel[i];
    return 0;
}

int64_t AdjustHitChance(const stcBattleAction& action, const clsCharacter& actor, const clsCharacter& target,
                        int64_t H, int64_t side) {
    const stcCharaRecord& ra = *actor.mRecord;
    const stcCharaRecord& rt = *target.mRecord;
    // These minimums come before the later reductions, so the final chance can still fall below 40
    // or 80.
    if (!Has(rt, 385)) {
        if (side == 1 && H < 40) H = 40;
        if (side == 2 && H < 80) H = 80;
    }
    const int64_t e = Area(target, 9);
    if (e != 0) {
        // Divides first and caps second: 180 with a value of 1 becomes 90 and then 50, while 80
        // becomes 40.
        H /= e + 1;
        if (H > 50) H = 50;
    }
    // The bonus grows with the number of targets: a value of 5 with 3 targets adds 15, with a
    // single target nothing.
    if (action.mTargetCount >= 2) H += Val(ra, 346) * action.mTargetCount;
    H += gMaxOpposedPassiveValue(rt.origin, 213) - target.mGetTurnStartEvasion();
    if (rt.classId == 140) H -= gSumAdjacentAllyPassiveValue(&target, 847);
    if (rt.classId == 350) {
        const int64_t v = Val(rt, 844);
        if (v > 0 && gGetAllyAuraPassiveSkillValue(&target, 1) > 0) H -= v;
    }
    // The result is not clamped and may be below 0 or above 100.
    return H - Val(rt, 680);
}

int64_t ElementFactor(const clsCharacter& actor, const clsCharacter& target, int32_t e) {
    const stcCharaRecord& ra = *actor.mRecord;
    // Elements count from 1 while the array starts at 0, so e must be at least 1.
    const int64_t v = target.mRecord->effectiveElementValue[e - 1];
    const int64_t weak = v < 0 ? (Val(ra, 832) + 100) * v / 100 : 0;
    if (Has(ra, 388)) return 50 * (Area(actor, 2 * e + 24) + 2) - Area(actor, 2 * e + 22) + weak;
    // Starts from 100 and uses a pair of area ids per element, 24 and 25 for element 1, 26 and 27
    // for element 2. A value of 1 in area 24 alone makes 150.
    int64_t F = 100 + 50 * (Area(actor, 2 * e + 22) - Area(actor, 2 * e + 23)) +
                10 * (Area(actor, 2 * e + 70) - Area(actor, 2 * e + 71));
    F = v < 0 ? F + weak : F - v;
    // The target's areas count with the opposite sign, so what raises the factor on the actor
    // lowers it on the target.
    return F + 10 * (Area(target, 2 * e + 71) - Area(target, 2 * e + 70)) -
           50 * (Area(target, 2 * e + 22) - Area(target, 2 * e + 23));
}

void TakeGuardStance(clsCharacter& target) {
    target.mTakeGuardStance(!Has(*target.mRecord, 615));
}

// Under area effect 42 the sp takes the place of the hp as the pool.
int64_t Pool(const clsCharacter& target) {
    return target.mHasAreaEffect42() ? target.mRecord->sp : target.mRecord->hp;
}

// Returns the amount that brings the pool down to 1: 30 gives 29, and a pool of 1 or less gives 0.
// The lethal and half-hp marks are cleared to agree with that.
int64_t LeaveOne(stcBattleAction& action, int32_t s, int64_t pool) {
    action.mHalfHp[s] = 0;
    action.mLethal[s] = 0;
    action.mResultFlagA[s] = 1;
    return pool - 1 > 0 ? pool - 1 : 0;
}

int64_t Protections(const clsCharacter& target, int64_t R, bool estimate) {
    const stcCharaRecord& rt = *target.mRecord;
    // Drops any value, negative ones included; the later tests act on positive values alone.
    if (rt.mIsInvulnerable()) R = 0;
    if (estimate && R > 0) {
        if (Area(target, 19) != 0) R = 0;
        // The origin that area 53 does not protect is 3 in squad mode and 0 otherwise.
        const int32_t exempt = gIsSquadModeOn() != 0 ? 3 : 0;
        if (Area(target, 53) != 0 && rt.origin != exempt) R = 0;
    }
    // Small hits vanish: with a stat of 950 a value of 95 becomes 0 and 96 passes.
    if (Has(rt, 805) && R > 0 && R <= rt.stat[0] / 10) R = 0;
    if (Has(rt, 667) && R > 0) {
        const int32_t rank = rt.battleBytes[9];
        // With a team count of 2, ranks 0 and 1 are protected and rank 2 is not.
        if (rank == 0 || rank < gGetTeamPassive669Count(rt.origin)) R = 0;
    }
    return R;
}

// Replaces the value only when both flags are set and the target of family 481 still has a
// positive counter. At 1 the hit takes all remaining hp, above 1 it does nothing. The counter is
// only read here; lowering it is left to the caller's side.
int64_t HitCounterRule(stcBattleAction& action, int32_t s, const clsCharacter& target, int64_t value) {
    if (gCheckGameFlag(3435) == 0 || gCheckGameFlag(3436) == 0) return value;
    if (target.mRecord->classFamily != 481 || target.mAiParam1 <= 0) return value;
    action.mHalfHp[s] = 0;
    action.mResultFlagA[s] = 0;
    action.mResultFlagB[s] = 1;
    return target.mAiParam1 == 1 ? target.mRecord->hp : 0;
}

}  // namespace battle_formula
