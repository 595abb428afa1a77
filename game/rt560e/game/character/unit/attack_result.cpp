// The two plain-attack formulas; both write position 0 of the record (every
// attacked target gets a record of its own). Integer arithmetic, divisions
// truncate toward zero; the evasion chance is a single-precision product.
//
// Draws of the plain attack (estimate: only the status rolls and passive 251):
//   1. the critical roll, gRand(100), when nothing decided it before;
//   2. evasion: gRand(100), and again gRand(100) when the first was not
//      below the chance;
//   3. attack and defence rolls: gRand(21) then gRand(16);
//   4. attack types 5 and 6: the level-gap draw gRand(100) of the stat loss;
//   5. the status rolls of statuses 1-5, in order (up to three draws each);
//   6. passive 251: gRand(101);
//   7. the instant defeat, gRand(100), when a chance was found.
// Draws of the trial form:
//   1. the critical roll; 2. status 43: gRand(101); 3. status 35: gRand(101);
//   passive 365: gRand(41) then gRand(81); 4. the hit roll gRand(101) and,
//   when it fails, gRand(100); 5. gRand(21) then gRand(16); 6. types 5 and 6:
//   gRand(100); 7. per status 1-5 not refused, gRand(100); 8. the instant
//   defeat, gRand(100).

#include <cstdint>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/stat_curves.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/battle_formulas.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/formula_common.h"
#include "game/rt560e/game/character/unit/hit_pieces.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/character/unit/passive_damage.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/gamefuncs/magic_reach.h"

using namespace battle_formula;

namespace {

// The stat losses types 5 and 6 carry: the level gap may refuse them.
void StatLoss(stcBattleAction& a, const stcCharaRecord& rt, int32_t attackType, int64_t levelGap) {
    // Types 5 and 6 each pair an immunity index with a status entry and a fixed negative amount.
    // Other attack types leave here before the draw, so they do not move the random sequence.
    int32_t immunity, entry, amount;
    if (attackType == 5) immunity = 10, entry = 12, amount = -20;
    else if (attackType == 6) immunity = 7, entry = 9, amount = -10;
    else return;
    if (rt.mIsImmune(immunity)) return;
    // A gap of 30 refuses the draws 0 to 29 and lets 30 to 99 through; a gap of 0 or less refuses
    // nothing. The draw stands before the target test, so it is used up even when the record has
    // no target.
    if (static_cast<int64_t>(gRand(100)) >= levelGap && a.mTargetCount > 0) a.mSetStatusEntry(0, entry, amount, 3);
}

// A tower input through its installed reader; 0 before the start-up
// installed one.
int32_t TowerInput(int32_t (*reader)()) { return reader != nullptr ? reader() : 0; }

}  // namespace

// Gathers an attacker percentage P and a target percentage D, settles critical and evasion, then
// turns attack G and defence O into damage that later rules may replace. mFacingClass[0] and
// mHeightBonus[0] must be filled beforehand, and the hit kind must be cleared, because a leftover
// 2 would survive as a glancing hit.
void stcBattleAction::mCalcAttackResult(clsCharacter* U, clsCharacter* T, bool estimate) {
    if (U == nullptr || T == nullptr || U->mRecord == nullptr || T->mRecord == nullptr) return;
    stcCharaRecord& Ra = *U->mRecord;
    stcCharaRecord& Rt = *T->mRecord;
    const stcBattleFormulaHooks& hooks = gBattleFormulaHooks();
    const int64_t side = mFacingClass[0];

    const int64_t chainBonus = ChainBonus(*this, *U);
    if (T->DamageRule == 1) {
        // A divisor below 1 would divide by zero or turn the damage round;
        // it counts as 1.
        int64_t d = T->DamageRuleValue;
        if (d < 1) d = 1;
        // Fixed damage as a share of stat[0], with no draws or status entries: 1000 with a divisor
        // of 4 gives 251. The added 1 keeps the result above zero when the division truncates to
        // 0.
        mResult[0] = Rt.stat[0] / d + 1;
        mHitKind[0] = 1;
        return;
    }
    const int64_t levelGap = LevelGap(Ra, Rt);
    // The height bonus is negated because it goes into the target's percentage D: a bonus of 10
    // lowers D by 10. Passive 386 on the target cancels it.
    const int64_t W = Has(Rt, 386) ? 0 : -static_cast<int64_t>(mHeightBonus[0]);
    // This flag takes combo and boost from the battle-wide readers instead of the attacker's own
    // counters. Both sources give 20 percent per boost.
    const bool battleWide = gCheckGameFlag(3610) != 0;
    const int64_t Cb = battleWide ? gComboBonusOfCount(TowerInput(hooks.mBattleComboCount)) : U->mGetComboBonus();
    const int64_t Bs = battleWide ? 20 * static_cast<int64_t>(TowerInput(hooks.mBattleBoostCount))
                                  : (U->mBoostCount > 0 ? 20 * U->mBoostCount : 0);
    const int64_t X = U->mGetHitBonus(T, 0, this, 0);
    const int64_t Y = Val(Rt, 633);
    // Two, three or four actors add 10, 20 or 30; other counts add nothing. Z enters only the hit
    // chance below, not the damage percentage.
    const int64_t Z = mActorCount == 2 ? 10 : mActorCount == 3 ? 20 : mActorCount == 4 ? 30 : 0;

    const bool crit = U->mRollCritical(T, nullptr, static_cast<int32_t>(side), mNextBonusB, mCounterDepth, estimate);
    int64_t P = U->mHitBonus + Cb + Bs + X + chainBonus;
    // K remembers how much of P came from the critical, so that a glancing hit can take exactly
    // that part back. With h = 15, P rises by 65 and K is 65.
    int64_t K = 0;
    bool hadStatus2 = false;
    if (crit) {
        // Noted only on a critical: the removal of status 2 is written after the status rolls, so
        // that it replaces a fresh infliction of the same status.
        hadStatus2 = Rt.statusValue[2] != 0;
        mCritical[0] = 1;
        const int64_t h = U->mGetCriticalBonus(&Rt) + U->mGetStandStillBonus() + U->mGetUnflankedBonus();
        P += 50;
        K = 50;
        // A sum below 1 is ignored, so penalties cannot eat into the basic 50.
        if (h >= 1) {
            P += h;
            K = h + 50;
        }
    }
    // Scales area effect k of a unit by its table row, passing a null row when the table is not
    // loaded or is too short.
    const auto g = [](int32_t k, const clsCharacter& x) {
        const stcGeoEffectDat* geo =
            g_GeoEffectDat.mRows != nullptr && k < g_GeoEffectDat.mCount ? &g_GeoEffectDat.mRows[k] : nullptr;
        return gScaleGeoEffectValue(geo, Area(x, k));
    };
    const int64_t aU = U->mGetAreaHitBonus();
    const int64_t aT = T->mGetAreaHitBonus();
    P += g(4, *U) + g(68, *U) + aU - g(5, *U) - g(69, *U);
    int64_t D = W + Y + g(6, *T) + g(70, *T) + aT - chainBonus - g(7, *T) - g(71, *T);

    // The hit chance compares the attacker's stat[6] with the target's stat[5], which loses 20
    // percent per facing step. With 50 against 60, side 1 and no bonuses: 5000 * 100 / 4800 = 104.
    int64_t Ah = Ra.stat[6] * (Z + chainBonus + Cb + 100);
    if (aU != 0) Ah = Ah * (aU + 100) / 100;
    int64_t Dh = Rt.stat[5] * (100 - chainBonus - 20 * side);
    if (aT != 0) Dh = Dh * (aT + 100) / 100;
    // A zero stat, or a factor brought to zero or below by facing and chain bonus, would make the
    // divisor unusable, so it is held at 1.
    int64_t H = Ah * 100 / (Dh > 1 ? Dh : 1);
    H = AdjustHitChance(*this, *U, *T, H, side);

    if (gCanEvade(&Ra, &Rt, this) && !estimate) {
        // The chance is capped at 100 before status 35 is taken off, so surplus accuracy cannot
        // offset that status. H = 120 with a status value of 30 leaves 70.
        int64_t room = (H < 100 ? H : 100) - Rt.statusValue[35];
        if (room < 0) room = 0;
        const float factor = U->mGetEvadeFactor(T, static_cast<int32_t>(side), mMultiCellArea != 0);
        const int64_t chance = static_cast<int64_t>(factor * static_cast<float>(room));
        // Two failed draws are a miss, one is a glancing hit. With a chance of 35, that is 35
        // percent full hits, about 23 percent glancing and about 42 percent misses.
        if (static_cast<int64_t>(gRand(100)) >= chance) {
            if (static_cast<int64_t>(gRand(100)) >= chance) {
                // A miss leaves before the status rolls, the instant defeat and the protections.
                mResult[0] = 0;
                mHitKind[0] = 0;
                return;
            }
            mHitKind[0] = 2;
            // A glancing hit costs 50 points and also the critical gain; mCritical stays set.
            P = P - 50 - K;
        }
    }
    if (mHitKind[0] != 2) mHitKind[0] = 1;

    const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(mSkillId));
    int64_t E = 0;
    if (gCheckGameFlag(3621) != 0)
        E = gGetMagicPowerValue(&Ra, row, TowerInput(hooks.mBattleAttackPowerLevel)) +
            LearnedBonus(Ra, static_cast<uint16_t>(mSkillId));

    const int32_t type = U->mAttackType;
    int64_t G, O;
    {
        const int64_t s2 = Ra.stat[2], s5 = Ra.stat[5], s6 = Ra.stat[6];
        int64_t S = s2, Sd = Rt.stat[3];
        // Only type 7 with passive 695 changes the pair of stats, to stat[4] against stat[7].
        // Otherwise defence comes from stat[3].
        if (type == 7 && Val(Ra, 695) != 0) S = Ra.stat[4], Sd = Rt.stat[7];
        int64_t r1 = 10, r2 = 8;
        if (!estimate) {
            r1 = gRand(21);
            r2 = gRand(16);
        }
        const int64_t roll = estimate ? 110 : r1 + 100;
        // Types built on two stats divide by 60 instead of 30, which averages the pair. Stats of
        // 100 and 80 with roll 110 and E = 0 give 180 * 110 / 60 = 330.
        switch (type) {
        case 1: G = (s2 + s5) * (E + roll) / 60; break;
        case 4: G = (s2 + s6) * (E + roll) / 60; break;
        case 5: G = (s6 + s5) * (E + roll) / 60; break;
        case 6: G = s2 * (E + (estimate ? 100 : r1 + 100)) / 30; break;
        case 7: G = S * (E + roll) / 30; break;
        default: G = s2 * (E + roll) / 30; break;
        }
        // For type 6 the estimate is pessimistic: attack uses 100, the lowest roll, and defence
        // uses 61, one above the highest real value of 60.
        if (estimate) O = (type == 6 ? Rt.stat[3] * 61 : Sd * 53) / 30;
        else O = Sd * (r2 + 45) / 30;
    }
    StatLoss(*this, Rt, type, levelGap);

    // Passive 384 or the ally aura 106 skips the five rolls together with their draws.
    if (!Has(Rt, 384) && gGetAllyAuraPassiveSkillValue(T, 106) == 0) {
        const int64_t a = gSumOpposedPassiveValue(Rt.origin, 212);
        for (int32_t i = 0; i < 5; ++i)
            if (gRollStatusInfliction(i, &Ra, &Rt, a, static_cast<int32_t>(side)) && mTargetCount > 0)
                mSetStatusEntry(0, i + 1, 1, 3);
    }
    const int64_t v251 = Val(Ra, 251);
    // Runs after the status rolls on purpose: the removals overwrite whatever was just inflicted
    // in entries 1 to 5.
    if (v251 > 0 && static_cast<int64_t>(gRand(101)) < v251)
        for (int32_t e = 1; e <= 5; ++e) mSetStatusEntry(0, e, -120, 0);
    if (hadStatus2) mSetStatusEntry(0, 2, -120, 0);

    // Each facing step adds a tenth. If the clamps leave P = 50 and D = 0 unchanged, G = 330, O =
    // 176 and side 1 give 99 - 35 = 64, halved to 32, then 11 * 32 / 10 = 35.
    int64_t N = (side + 10) *
                (((gClampPercentSum(P) + 100) * G / 500 - (gClampPercentSum(D) + 100) * O / 500) / 2) / 10;
    if (mTeamMember != 0) N = N * 75 / 100;
    // Guarding takes off half, or the value of passive 391 held at 99 so that a hundredth of the
    // damage remains before truncation. Passive 393 gives the same reduction to an unguarded
    // target, but only at facing class 0.
    int64_t r = 0;
    if (T->mIsGuarding()) {
        r = Has(Rt, 391) ? (Val(Rt, 391) < 99 ? Val(Rt, 391) : 99) : 50;
    } else if (side == 0 && Val(Rt, 393) != 0) {
        TakeGuardStance(*T);
        r = Has(Rt, 391) ? (Val(Rt, 391) < 99 ? Val(Rt, 391) : 99) : 50;
    }
    if (r > 0) N = N * (100 - r) / 100;

    // The damage modifiers receive this record, so the skill id is zeroed to make them see an
    // attack without a skill. mSetSkill then restores the id and works out mMultiCellArea again
    // for a nonzero skill.
    const int32_t oldSkill = static_cast<uint16_t>(mSkillId);
    mSkillId = 0;
    int64_t R = gApplyPassiveSkillDamageModifiers(U, T, this, N > 0 ? N : 0);
    mSetSkill(oldSkill, -1);

    if (R > 0) {
        // Passive 348 adds to the chance only on counters. Passives 358 and 359 replace the sum
        // with 100 when the target's hp or sp is under a quarter: with stat[0] = 1000, from 249
        // down.
        int64_t c = Val(Ra, 364);
        if (mCounterDepth != 0) c += Val(Ra, 348);
        if (Rt.hp < Rt.stat[0] / 4 && Has(Ra, 358)) c = 100;
        if (Rt.sp < Rt.stat[1] / 4 && Has(Ra, 359)) c = 100;
        if (c > 0 && gSumSidePassiveValue(T, 387) == 0 && !Rt.mIsImmune(5)) {
            // An estimate draws nothing here and shows a defeat only when it is certain.
            const bool falls = estimate ? c >= 100 : static_cast<int64_t>(gRand(100)) < c;
            if (falls) {
                R = Rt.stat[0];
                mLethal[0] = 1;
                mSpecialSkill[0] = 364;
            }
        }
        // The last matching passive wins, so these may replace the 364 set above while mLethal
        // stays 1.
        if (Has(Ra, 321) || Has(Ra, 691)) mSpecialSkill[0] = 321;
        if (Has(Ra, 322)) mSpecialSkill[0] = 322;
        if (Val(Ra, 423) > 0) mSpecialSkill[0] = 423;
        if (Val(Ra, 424) > 0) mSpecialSkill[0] = 424;
    }
    // Replaces the damage whatever it was, even 0: stat[2] = 300 with a value of 50 gives 150.
    if (Has(Ra, 248)) R = Ra.stat[2] * Val(Ra, 248) / 100;
    // Halving replaces an instant defeat, which is why mLethal is cleared again.
    if (side == 2 && Has(Ra, 400) && !Rt.mIsImmune(5) && Rt.defeatFactor == 0) {
        mHalfHp[0] = 1;
        mLethal[0] = 0;
        const int64_t pool = Pool(*T);
        R = pool > 0 ? pool / 2 : 0;
    }
    const int64_t pool = Pool(*T);
    // Both guards act only when the damage would use up the pool. Area effect 30 comes after them
    // and therefore overrides them.
    if (Has(Ra, 601) && Ra.level > Rt.level && R >= pool) R = LeaveOne(*this, 0, pool);
    if (Has(Rt, 617) && Rt.stat[0] == Rt.hp && Rt.hp != 1 && R >= pool) R = LeaveOne(*this, 0, pool);
    if (Area(*T, 30) != 0 && !Rt.mIsImmune(5)) {
        R = Rt.hp;
        mLethal[0] = 1;
    }
    // The two sign changes cancel each other when both apply. Passive 379 then zeroes positive
    // damage only, so a negated result passes through.
    if (Area(*T, 37) != 0) R = -R;
    if (Has(Ra, 891)) R = -R;
    if (Has(Rt, 379) && Rt.origin == Ra.origin && R > 0) R = 0;
    if (Has(Rt, 378) && mHitKind[0] == 2) R = 0;
    if (U->DamageRule == 2) {
        // This attacker cannot bring the target to zero: hp 80 and damage 200 give 79. The loop
        // also wipes entries 1 to 5, removals included, but not the stat losses in entries 9 and
        // 12.
        if (R >= Rt.hp && Rt.hp >= 2) R = Rt.hp - 1;
        for (int32_t e = 1; e <= 5; ++e) mSetStatusEntry(0, e, 0, 0);
    }
    // These two come last so that they work on the final amount, after the replacements and sign
    // changes.
    R = Protections(*T, R, estimate);
    R = HitCounterRule(*this, 0, *T, R);
    mResult[0] = R;
}

// The trial form settles misses first, from the target's statuses and passive 365; a failed hit
// roll afterwards only makes the hit glancing. It has no estimate mode, so each call may draw and
// may use up status 43.
void stcBattleAction::mCalcThirdFormResult(clsCharacter* U, clsCharacter* T) {
    if (U == nullptr || T == nullptr || U->mRecord == nullptr || T->mRecord == nullptr) return;
    stcCharaRecord& Ra = *U->mRecord;
    stcCharaRecord& Rt = *T->mRecord;
    const int64_t side = mFacingClass[0];
    const int64_t chainBonus = ChainBonus(*this, *U);
    const int64_t levelGap = LevelGap(Ra, Rt);
    const int64_t Cb = U->mGetComboBonus();
    int64_t P = U->mHitBonus + Cb + (side == 0 ? Val(Ra, 325) : 0) + chainBonus;
    const int64_t t = Has(Rt, 386) ? 0 : mHeightBonus[0];
    int64_t D = -t - chainBonus;

    int64_t K = 0;
    bool hadStatus2 = false;
    if (U->mRollCritical(T, nullptr, static_cast<int32_t>(side), mNextBonusB, mCounterDepth, false)) {
        hadStatus2 = Rt.statusValue[2] != 0;
        mCritical[0] = 1;
        P += 100;
        K = 100;
        const int64_t v = Val(Ra, 361);
        if (v >= 1) {
            P += v;
            K = v + 100;
        }
    }
    P += 50 * Area(*U, 4) - 50 * Area(*U, 5);
    D += 50 * Area(*T, 6) - 50 * Area(*T, 7);

    int64_t Bh = Rt.stat[5];
    int64_t Ch = Ra.stat[6];
    // Only an attacker whose scaled stat falls short of the target's gets a ratio; otherwise 1
    // against 1 stands for 100 percent. Height counts in this test but not in the ratio.
    if (Ch * (chainBonus + 100 + t + Cb) / 100 < Bh) {
        Ch = Ch * (chainBonus + 100 + Cb);
        Bh = Bh * (100 - chainBonus - 20 * side);
    } else {
        Ch = Bh = 1;
    }
    const int64_t aU = U->mGetAreaHitBonus();
    if (aU != 0) {
        P += aU;
        Ch = (aU + 100) * Ch / 100;
    }
    const int64_t aT = T->mGetAreaHitBonus();
    if (aT != 0) {
        D += aT;
        Bh = (aT + 100) * Bh / 100;
    }

    bool missed = false;
    // A failed check falls through to the next one. Status 43 is used up when it causes the miss,
    // while status 35 stays.
    if (Rt.statusValue[43] != 0 && static_cast<int64_t>(gRand(101)) < Rt.statusValue[43]) {
        Rt.statusValue[43] = 0;
        missed = true;
    } else if (Rt.statusValue[35] != 0 && static_cast<int64_t>(gRand(101)) < Rt.statusValue[35]) {
        missed = true;
    } else {
        const int64_t f = Val(Rt, 365);
        if (f >= 1) {
            const int64_t ra = gRand(41);
            const int64_t rb = gRand(81);
            // With f = 50, ra = 20 and rb = 40, equal stats of 100 compare 8000 with 9000, so the
            // attack misses.
            if ((ra + 60) * Ra.stat[6] < (f + rb) * Rt.stat[5]) missed = true;
        }
    }
    if (missed) {
        mResult[0] = 0;
        mHitKind[0] = 0;
        return;
    }

    // Stats of 50 against 100 at side 1 without bonuses give 5000 * 100 / 8000 = 62. The floors of
    // 40 and 80 then apply to sides 1 and 2, before area effect 9 divides and caps the chance.
    int64_t H = Ch * 100 / (Bh > 1 ? Bh : 1);
    if (side == 1 && H < 40) H = 40;
    if (side == 2 && H < 80) H = 80;
    const int64_t e = Area(*T, 9);
    if (e != 0) {
        H /= e + 1;
        if (H > 50) H = 50;
    }
    if (gCanEvade(&Ra, &Rt, this) && static_cast<int64_t>(gRand(101)) >= H) {
        mHitKind[0] = 2;
        // The second draw decides the cost of a glancing hit, 25 or 50 points, on top of the
        // critical gain held in K.
        P = P - K - (static_cast<int64_t>(gRand(100)) < H ? 25 : 50);
    }
    if (mHitKind[0] != 2) mHitKind[0] = 1;

    const int32_t type = U->mAttackType;
    const int64_t K1 = gRand(21) + 100;
    int64_t G;
    switch (type) {
    case 1: G = K1 * (Ra.stat[5] + Ra.stat[2]) / 60; break;
    case 4: G = K1 * (Ra.stat[2] + Ra.stat[6]) / 60; break;
    // Type 5 rests on stat[6] alone here, unlike the plain formula, and types 6 and 7 fall to the
    // default.
    case 5: G = K1 * Ra.stat[6] / 30; break;
    default: G = K1 * Ra.stat[2] / 30; break;
    }
    const int64_t O = Rt.stat[3] * (static_cast<int64_t>(gRand(16)) + 45) / 30;
    StatLoss(*this, Rt, type, levelGap);

    const bool refused = Has(Rt, 384) || gGetAllyAuraPassiveSkillValue(T, 106) != 0;
    for (int32_t i = 0; i < 5 && !refused; ++i) {
        if (Rt.mIsImmune(i)) continue;
        int64_t m = Val(Ra, i + 261) + Rt.derived[i] + gSumOpposedPassiveValue(Rt.origin, 212) + Val(Ra, 266) -
                    gStatResistPercent(Rt.stat[7]) - 2 * Val(Rt, i + 281) - Rt.derived[i + 20] - Val(Rt, 286);
        // Sums over 100 count as 100 and negative ones as 5. The chance itself is stored as the
        // amount, where the plain formula stores 1.
        if (m > 100) m = 100;
        if (m < 0) m = 5;
        if (static_cast<int64_t>(gRand(100)) < m && mTargetCount > 0)
            mSetStatusEntry(0, i + 1, static_cast<int32_t>(m), 3);
    }
    if (hadStatus2) mSetStatusEntry(0, 2, -120, 0);

    const int64_t N = (gClampPercentSum(P) + 100) * G / 500 - (gClampPercentSum(D) + 100) * O / 500;
    // Guarding takes a quarter instead of half, each facing step adds a fifth, and a team member's
    // hit is halved. N = 64 at side 1 gives 12 * 32 / 10 = 38, or 19 when guarding.
    const int64_t S = (2 * side + 10) * (T->mIsGuarding() ? N / 4 : N / 2) / (mTeamMember != 0 ? 20 : 10);
    int64_t R = gApplyPassiveSkillDamageModifiers(U, T, this, S > 0 ? S : 0);

    const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(mSkillId));
    if (R > 0) {
        int64_t c = Val(Ra, 364);
        if (Rt.hp < Rt.stat[0] / 4 && Has(Ra, 358)) c = 100;
        if (Rt.sp < Rt.stat[1] / 4 && Has(Ra, 359)) c = 100;
        // Overrides the chances found above, even a certain one: level 30 against 20 gives 60, and
        // a lower-level attacker has 50.
        if (RowHasKind(row, 117)) c = Ra.level < Rt.level ? 50 : Ra.level - Rt.level + 50;
        if (c > 0 && !Rt.mIsImmune(5) && static_cast<int64_t>(gRand(100)) < c) {
            R = Rt.hp;
            mLethal[0] = 1;
            mSpecialSkill[0] = 364;
        }
        if (Val(Ra, 321) != 0 || Has(Ra, 691)) mSpecialSkill[0] = 321;
    }
    if (Area(*T, 30) != 0 && mSkillId != 13111 && !Rt.mIsImmune(5)) {
        R = Rt.hp;
        mLethal[0] = 1;
    }
    // Here passive 248 comes after the defeats, so it replaces their damage while mLethal stays
    // set; in the plain formula area effect 30 has the later word.
    if (Has(Ra, 248)) R = Ra.stat[2] * Val(Ra, 248) / 100;
    if (Area(*T, 37) != 0) R = -R;
    if (Has(Ra, 891)) R = -R;
    if (Has(Rt, 379) && Rt.origin == Ra.origin && R > 0) R = 0;
    mResult[0] = R;
}
