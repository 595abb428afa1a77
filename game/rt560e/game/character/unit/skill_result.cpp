// The result of one skill on one target. Integer arithmetic throughout:
// every stage is signed 64-bit and every division truncates toward zero, so
// the order of the steps is part of the result.
//
// Draws of a real evaluation, in this order (an estimate draws only where an
// effect slot asks):
//   1. the critical roll, gRand(100), when nothing decided it before;
//   2. evasion, evadable skills only: gRand(101), and gRand(100) when the
//      first was not below the chance;
//   3. the effect slots' level-gap and chance draws, slot by slot;
//   4. damage: weapon-stat skills gRand(21) then gRand(16); magic skills two
//      draws of 21 (attack roll first), from gRandClock with selector 0,
//      else from gRand;
//   5. the instant defeat, gRand(100), when a chance was found;
//   6. skill 13202's leave-one draw, gRand(100).

#include <cstdint>

#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/battle_formulas.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/formula_common.h"
#include "game/rt560e/game/character/unit/hit_pieces.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/character/unit/passive_damage.h"
#include "game/rt560e/game/character/unit/skill_effect.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/gamefuncs/magic_reach.h"

using namespace battle_formula;

// Fills slot s of the action with the outcome of one skill on one target: hit kind, signed result
// and the critical and lethal marks. A positive result is a loss and a negative one a gain. Two
// percent sums, P for the attacker and D for the defender, collect bonuses through the critical,
// evasion and effect-slot steps. They then weight the base values L and O, and the difference
// passes through guard, element, passive and survival rules in a fixed order. Two special skills,
// misses, healing and skills that deal no damage leave early with their own result.
void stcBattleAction::mCalcSkillResult(int32_t s, clsCharacter* U, clsCharacter* T, bool estimate) {
    if (U == nullptr || T == nullptr || U->mRecord == nullptr || T->mRecord == nullptr) return;
    if (s < 0 || s >= kActionTargetCapacity) return;
    stcCharaRecord& Ra = *U->mRecord;
    stcCharaRecord& Rt = *T->mRecord;

    // Step 1: set-up.
    const int64_t chainBonus = ChainBonus(*this, *U);
    const uint16_t skill = static_cast<uint16_t>(mSkillId);
    const stcMagicDatRow* row = g_MagicDat.mFindRow(skill);
    const int64_t ae = LearnedBonus(Ra, skill);
    const int32_t type = RowType(row);
    const int32_t element = RowElement(row);
    if (type == 5 || type == 6) mStatusSkill = 1;

    // Step 2: the two special skills.
    if (skill == 10905) {
        // Only class group 48 can be hit, for its whole hp. With both flags set and mAiParam1
        // above 0, the hit still lands, but only a value of 1 takes the hp; 2 or more gives a
        // result of 0.
        if (Rt.classGroup == 48) {
            mHitKind[s] = 1;
            mResult[s] = Rt.hp;
            if (gCheckGameFlag(3435) != 0 && gCheckGameFlag(3436) != 0 && T->mAiParam1 > 0) {
                mResultFlagB[s] = 1;
                mResult[s] = T->mAiParam1 == 1 ? Rt.hp : 0;
            }
        } else {
            mHitKind[s] = 0;
            mResult[s] = 0;
        }
        return;
    }
    if (skill == 13093) {
        const bool hit = Rt.classFamily == 500;
        mHitKind[s] = hit ? 1 : 0;
        mResult[s] = hit ? Rt.hp : 0;
        return;
    }

    // Step 3: attack and defence sums.
    int64_t P = (mChainCount > 0 ? chainBonus : 0) + U->mHitBonus;
    int64_t D = mChainCount > 0 ? -chainBonus : 0;
    const bool noHeight = Has(Rt, 386);
    // The height bonus lowers D here and raises Cb further down, so it helps both damage and hit
    // chance. Passive 386 on the target cancels both uses.
    if (!noHeight) D -= mHeightBonus[s];
    int64_t Cb = U->mGetComboBonus();
    // P takes Cb before the height bonus joins it. Moving this line below that addition would
    // count height in P as well as in D.
    P += Cb;
    P += (U->mBoostCount > 0 ? 20 * U->mBoostCount : 0) + U->mGetHitBonus(T, 0, this, s);
    D += Val(Rt, 633);
    if (!noHeight) Cb += mHeightBonus[s];
    int64_t K = 0;
    bool hadStatus2 = false;
    if (U->mRollCritical(T, row, mFacingClass[s], mNextBonusB, 0, estimate)) {
        mCritical[s] = 1;
        // Remembered now and used in step 8, where a critical on a target holding status 2 writes
        // the entry that ends that status.
        hadStatus2 = Rt.statusValue[2] != 0;
        // K holds exactly what the critical added to P, so that step 5 can take it back. With k =
        // 20, P gains 70 and K is 70.
        K = 50;
        P += 50;
        int64_t k = U->mGetCriticalBonus(&Rt);
        if (U->mIsOnTurnStartCell()) k += U->mLinkCount * Val(Ra, 349);
        if (k > 0) {
            P += k;
            K = k + 50;
        }
    }
    P += 50 * Area(*U, 4) - 50 * Area(*U, 5);
    D += 50 * Area(*T, 6) - 50 * Area(*T, 7);

    // Step 4: hit chance.
    const int64_t side = mFacingClass[s];
    // Each step of facing class takes 20 points off the defender's percentage. With no bonuses,
    // stat[6] = 120, stat[5] = 100 and side = 1, Ah is 12000, Dh is 8000 and H becomes 150.
    int64_t Ah = (100 + chainBonus + Cb) * Ra.stat[6];
    int64_t Dh = (100 - chainBonus - 20 * side) * Rt.stat[5];
    const int64_t aU = U->mGetAreaHitBonus();
    // An area hit bonus counts twice, as points in the damage sum and as a percentage on the hit
    // value. The target's bonus below works the same way on D and Dh.
    if (aU != 0) {
        P += aU;
        Ah = (aU + 100) * Ah / 100;
    }
    const int64_t aT = T->mGetAreaHitBonus();
    if (aT != 0) {
        D += aT;
        Dh = (aT + 100) * Dh / 100;
    }
    // The floor of 1 keeps the divisor positive when the defence side falls to zero or below.
    int64_t H = Ah * 100 / (Dh > 1 ? Dh : 1);
    H = AdjustHitChance(*this, *U, *T, H, side);

    // Step 5: evasion.
    if (gCanEvade(&Ra, &Rt, this) && !estimate) {
        // The cap comes before status 35 is subtracted, so that status bites even on a very high
        // chance: 150 with a status of 30 gives 70, not 120.
        if (H > 100) H = 100;
        if (Rt.statusValue[35] != 0) H -= Rt.statusValue[35];
        const float factor = U->mGetEvadeFactor(T, static_cast<int32_t>(side), mMultiCellArea != 0);
        const int64_t chance = static_cast<int64_t>(factor * static_cast<float>(H > 0 ? H : 0));
        if (clsMagicDat::mIsEvadable(row)) {
            // With a chance of 60, a first draw below 60 is a full hit. Otherwise a second draw
            // below 60 makes hit kind 2, and one of 60 or more is a miss that returns before any
            // effect slot runs.
            if (static_cast<int64_t>(gRand(101)) >= chance) {
                if (static_cast<int64_t>(gRand(100)) >= chance) {
                    mResult[s] = 0;
                    mHitKind[s] = 0;
                    return;
                }
                mHitKind[s] = 2;
                // Removes the critical's share and another 50, so a hit of kind 2 ends 50 points
                // below a plain hit whether or not it was critical.
                P = P - 50 - K;
            }
        }
    }
    if (mHitKind[s] != 2) mHitKind[s] = 1;

    // Step 6: effect slots and power values.
    const int32_t dur = Val(Ra, 810) + 3;
    stcSkillEffectArgs slots{this, s, U, T, row, dur, P, D};
    gApplySkillEffects(slots);
    // The effect slots work on their own copies of the sums, so their changes count only once they
    // are read back here.
    P = slots.mAttackSum;
    D = slots.mDefenceSum;
    int64_t u = 0;
    if (Has(Ra, 897) && element != 0) u = Ra.stat[4] * Val(Ra, 897) / 100;
    // Other types have done their work in the effect slots. They report a plain hit with no value,
    // even if evasion had set hit kind 2.
    if (type != 2 && type != 3 && type != 4) {
        mHitKind[s] = 1;
        mResult[s] = 0;
        return;
    }
    const int64_t pw = gGetMagicPowerValue(&Ra, row, Ra.mGetSkillLevel(skill));

    if (type == 4) {
        // Step 7c: healing.
        const int64_t Pc = gClampPercentSum(P);
        int64_t B = Ra.stat[7];
        if (Has(Ra, 301)) B /= 5;
        // The inner division truncates before the percentage applies. With B = 19, pw = 10, ae = 0
        // and Pc = 100, 190 / 100 gives 1 and the result is 2; a single division at the end would
        // give 3.
        int64_t N = ((B * pw + ae) / 100) * (Pc + 100) / 100;
        const int64_t bonus = Val(Ra, 10) + Val(Rt, 30) + gSumSidePassiveValue(T, 206) -
                              gSumOpposedPassiveValue(Ra.origin, 215) +
                              (U->mLinkCount != 0 ? U->mLinkCount * Val(Ra, 628) : 0);
        int64_t b2 = static_cast<int64_t>(Val(Ra, 689)) * gCountAdjacentAllies(U);
        if (b2 >= 100) b2 = 100;
        if (bonus + b2 != 0) N = N * (bonus + b2 + 100) / 100;
        // Area effect 37 or passive 301 turns healing into loss, and having both still flips it
        // only once. The next line stops only positive N, so a target that cannot be healed still
        // takes the reversed amount.
        if (Area(*T, 37) != 0 || Has(Ra, 301)) N = -N;
        if (!T->mCanBeHealed() && N > 0) N = 0;
        int64_t value = -N;
        // Kind 114 replaces everything computed above with a share of the target's stat[0]. With
        // pw = 10 and stat[0] = 500 the gain is 300.
        if (RowHasKind(row, 114)) value = -(Rt.stat[0] * (pw + 50) / 100);
        // A reversed heal cannot fell a target with passive 617 that stands at full hp above 1:
        // with hp 300 and a value of 350, the result is 299.
        if (value > 0 && Has(Rt, 617) && Rt.stat[0] == Rt.hp && Rt.hp != 1 && Rt.hp <= value) {
            value = Rt.hp - 1 > 0 ? Rt.hp - 1 : 0;
            mHalfHp[s] = 0;
            mLethal[s] = 0;
            mResultFlagA[s] = 1;
        }
        // A negative amount in entries 1 to 5 clamps the status to 0 and zeroes its turns when the
        // entries are applied.
        if (Has(Ra, 627))
            for (int32_t e = 1; e <= 5; ++e) mSetStatusEntry(s, e, -120, 0);
        if (value >= 0) value = HitCounterRule(*this, s, *T, value);
        mResult[s] = value;
        return;
    }

    int64_t L = 0, O = 0;
    const int32_t selector = RowSelector(row);
    const bool highest = Has(Ra, 817);
    if (type == 2) {
        // Step 7a: weapon-stat damage.
        const int64_t M = (skill >= 13061 && skill <= 13065) ? ae : ae + pw;
        int64_t S;
        if (highest) S = Ra.mGetHighestStat();
        else if (selector != 0) S = Ra.mGetStatByType(selector);
        else S = Ra.mGetAttackStat();
        S += u;
        int64_t Sd;
        if (selector != 0) Sd = (selector == 2 || selector == 7) ? Rt.stat[7] : Rt.stat[3];
        else Sd = Rt.stat[3];
        if (!estimate) {
            const int64_t r1 = gRand(21);
            const int64_t r2 = gRand(16);
            L = S * (M + r1 + 100) / 25;
            O = Sd * (r2 + 45) / 25;
        } else {
            // The estimate uses the values that r1 = 10 and r2 = 8 would give, so it is repeatable
            // and takes no draws.
            L = S * (M + 110) / 25;
            O = Sd * 53 / 25;
        }
        if (Has(Ra, 343)) {
            int64_t F = gGetElementAreaFactor(element, U) + 100;
            if (element >= 1 && element <= 3 && Ra.effectiveElementValue[element - 1] >= 1)
                F += Ra.effectiveElementValue[element - 1];
            L = L * HoldFactor(F) / 100;
        }
    } else {
        // Step 7b: magic damage.
        const int64_t M = ae + pw;
        // These selectors use no stat and no defence. L still goes through step 8: with P = 0 and
        // M = 200, 200 * 100 / 500 is 40, halved to 20.
        if (selector > 7) {
            L = M;
            O = 0;
        } else {
            // Each row gives the stat indices for one selector, with -1 for no second stat. A pair
            // is summed, so its divisor doubles from 25 to 50.
            static const int8_t kAttack[8][2] = {{4, -1}, {2, -1}, {4, -1}, {6, -1},
                                                 {2, 6},  {2, 5},  {6, 5},  {7, -1}};
            const bool pair = kAttack[selector][1] >= 0;
            int64_t S = highest ? Ra.mGetHighestStat()
                                : Ra.stat[kAttack[selector][0]] + (pair ? Ra.stat[kAttack[selector][1]] : 0);
            S += u;
            const bool seventh = selector == 0 || selector == 2 || selector == 7;
            const int64_t Sd = seventh ? Rt.stat[7] : Rt.stat[3];
            const int64_t div = pair ? 50 : 25;
            if (!estimate) {
                const int64_t r1 = selector == 0 ? gRandClock(21) : gRand(21);
                const int64_t r2 = selector == 0 ? gRandClock(21) : gRand(21);
                L = S * (M + r1 + 100) / div;
                O = Sd * (r2 + 45) / 30;
            } else {
                L = S * (M + 110) / div;
                O = Sd * 55 / 30;
            }
        }
        if (Has(Ra, 343) && element >= 1 && element <= 3) {
            // Each element reads two neighbouring area effects, one raising and one lowering the
            // factor. Element 2 reads 26 and 27; one point of 26 and an element value of 10 make F
            // 160.
            int64_t F = 100 + 50 * (Area(*U, 2 * element + 22) - Area(*U, 2 * element + 23));
            if (Ra.effectiveElementValue[element - 1] >= 1) F += Ra.effectiveElementValue[element - 1];
            L = L * HoldFactor(F) / 100;
        }
    }

    // Step 8: attack and defence values to the result.
    if (hadStatus2) mSetStatusEntry(s, 2, -120, 0);
    // Each side is divided by 500 on its own before the subtraction. With P = 50, D = 0, L = 1000
    // and O = 400, that is 300 - 80 = 220, halved to 110.
    int64_t N = ((gClampPercentSum(P) + 100) * L / 500 - (gClampPercentSum(D) + 100) * O / 500) / 2;
    int64_t r = 0;
    if (T->mIsGuarding()) {
        r = 50;
    } else if ((Has(Rt, 653) && type == 2) || (Has(Rt, 662) && type == 3) ||
               (mFacingClass[s] == 0 && Val(Rt, 393) != 0)) {
        TakeGuardStance(*T);
        r = 50;
    }
    // Passive 391 replaces the standard 50 percent cut. The cap of 99 lets at least one percent
    // through before truncation.
    if (r == 50 && Has(Rt, 391)) r = Val(Rt, 391);
    if (r > 99) r = 99;
    if (r > 0) N = N * (100 - r) / 100;
    if (element >= 1 && element <= 3) N = N * HoldFactor(ElementFactor(*U, *T, element)) / 100;
    int64_t R = gApplyPassiveSkillDamageModifiers(U, T, this, N > 0 ? N : 0);

    // Step 9: special outcomes.
    if (R > 0) {
        if (!estimate) {
            int64_t c = (skill >= 701 && skill <= 799 && type == 3) ? Val(Ra, 873) : 0;
            if (RowHasKind(row, 117)) c += 50;
            // Immunity is tested before the draw, so an immune target uses up no random number.
            if (c > 0 && !Rt.mIsImmune(5) && static_cast<int64_t>(gRand(100)) < c) {
                R = Rt.hp;
                mLethal[s] = 1;
                mSpecialSkill[s] = 364;
            }
        }
        // This runs after the instant defeat and overwrites its 364 mark, while mLethal stays set.
        if (Val(Ra, 321) != 0 || Has(Ra, 691)) mSpecialSkill[s] = 321;
    }
    const int64_t pool = Pool(*T);
    if (Has(Ra, 601) && Ra.level > Rt.level && R >= pool) R = LeaveOne(*this, s, pool);
    if (skill == 13111 && R >= pool) R = LeaveOne(*this, s, pool);
    // The draw comes before the pool test, so a real evaluation of this skill takes it even when
    // the hit would not be fatal. Swapping the two would shift later draws.
    if (skill == 13202 && !estimate && gRand(100) > 50 && R >= pool) R = LeaveOne(*this, s, pool);
    if (Has(Rt, 617) && Rt.stat[0] == Rt.hp && Rt.hp != 1 && R >= pool) R = LeaveOne(*this, s, pool);
    // Placed after the leave-one rules so that it overrides them: the target loses its whole hp
    // unless the skill is 13111 or it is immune.
    if (Area(*T, 30) != 0 && skill != 13111 && !Rt.mIsImmune(5)) {
        R = Rt.hp;
        mLethal[s] = 1;
    }
    // From here a loss may be a gain. The same-origin rule below tests R > 0, so it cancels losses
    // and lets reversed values through.
    if (Area(*T, 37) != 0) R = -R;
    if (Has(Rt, 379) && Rt.origin == Ra.origin && R > 0) R = 0;
    if (Has(Rt, 378) && mHitKind[s] == 2) R = 0;
    R = Protections(*T, R, estimate);
    R = HitCounterRule(*this, s, *T, R);
    mResult[s] = R;
}
