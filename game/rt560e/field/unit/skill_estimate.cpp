// The enemies' quick score of a skill on a target. It follows the skill
// formula with cheaper terms; integer arithmetic, divisions truncate toward
// zero.
//
// Draws, in this order: the hit draw gRand(101) and, when it was not below
// the ratio, a second gRand(101) (only for a target that can evade); one
// gRand(4) per effect slot of kind 119; gRand(100) of the SP-starved defeat
// of passive 359.

#include <cstdint>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_formulas.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/formula_common.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/magic_reach.h"

using namespace battle_formula;

namespace {

int64_t HealingScore(int64_t bonus, const clsCharacter& T, const stcCharaRecord& Ra,
                     const stcCharaRecord& Rt, int64_t h, int64_t pw) {
    int64_t B = Ra.stat[7];
    const bool reversed = Area(T, 37) != 0 || Has(Ra, 301);
    if (Has(Ra, 301)) B /= 5;
    int64_t G = (B * (pw + 100) + bonus) / 100 * (gClampPercentSum(h) + 100) / 100;
    const int64_t room = reversed ? Rt.hp : Rt.stat[0] - Rt.hp;
    // A target without a maximum HP leaves nothing to heal or to score.
    if (Rt.stat[0] <= 0) return 0;
    G = (room < G ? room : G) * 150 / Rt.stat[0];
    if (reversed) G = -G;
    if (!T.mCanBeHealed() && G > 0) return 0;
    return -G;
}

}  // namespace

int64_t gEstimateSkillScore(const stcMagicDatRow* row, int32_t bonus, const clsCharacter* U, const clsCharacter* T) {
    if (row == nullptr || U == nullptr || T == nullptr || U->mRecord == nullptr || T->mRecord == nullptr) return 0;
    const stcCharaRecord& Ra = *U->mRecord;
    const stcCharaRecord& Rt = *T->mRecord;
    const int32_t skill = RowSkillId(row);
    const int32_t type = RowType(row);

    // Step 1: combo.
    int64_t h = gComboBonusOfCount(U->mComboCount);
    int64_t dv = 0, o = 0;

    // Step 2: the hit ratio, kept to its low 32 bits.
    const int64_t dh = Rt.stat[5] * 100;
    int32_t f = static_cast<int32_t>(Ra.stat[6] * 10000 / (dh > 1 ? dh : 1));
    const int32_t e9 = static_cast<int32_t>(Area(*T, 9));
    if (e9 != 0) {
        f /= e9 + 1;
        if (f > 50) f = 50;
    }

    // Step 3: a target that can evade.
    if (!Has(Ra, 323) && !Has(Ra, 630) && Rt.statusValue[30] == 0 && clsMagicDat::mIsEvadable(row)) {
        if (f >= 250) h += 20, dv = -20;
        else if (f >= 150) h += 10, dv = -10;
        else if (f >= 100) h += 5, dv = -5;
        if (static_cast<int32_t>(gRand(101)) >= f) h -= static_cast<int32_t>(gRand(101)) < f ? 25 : 50;
    }

    // Step 4: the effect slots.
    for (int32_t i = 0; i < 5; ++i) {
        int32_t k = RowKind(row, i);
        const int64_t v = RowValue(row, i);
        if (k == 119) {
            static const int32_t kAilments[4] = {21, 22, 23, 25};
            k = kAilments[gRand(4)];
        }
        if (k == 1) {
            h += 10 * v;
            for (int32_t j = 0; j < 5; ++j)
                if (RowKind(row, j) == 79 && RowValue(row, j) != 0)
                    h += static_cast<int64_t>(static_cast<int8_t>(Ra.byte9074)) * v * 40 / 100;
        } else if (k == 2) {
            dv -= 10 * v;
        } else if (k >= 11 && k <= 16) {
            o -= v / 2;
            const int32_t status = Rt.statusValue[k - 3];
            if (skill / 10 == 1094 && !gIsKind1Chara(&Rt)) o = 0;
            else if ((o > 0 && status <= -20) || (o < 0 && status >= 20)) o = 0;
        } else if (k >= 21 && k <= 25) {
            if (!Rt.mIsImmune(k - 21)) o += 5;
        } else if (k >= 31 && k <= 33) {
            o -= v / 2;
        } else if (k >= 41 && k <= 43) {
            o = U == T ? o - 50 : 0;
        } else if (k == 102) {
            o += 10;
        }
    }

    const int64_t pw = gGetMagicPowerValue(&Ra, row, Ra.mGetSkillLevel(static_cast<uint16_t>(skill)));
    const int32_t selector = RowSelector(row);
    int64_t V, W;
    if (type == 2 || type == 3) {
        const int64_t A = type == 2 ? pw + 100 : pw + bonus + 100;
        if (selector != 0) {
            V = A * Ra.mGetStatByType(selector) / 25;
            W = 2 * Rt.mGetDefenceStat(selector);
        } else if (type == 2) {
            V = A * Ra.mGetAttackStat() / 25;
            W = 2 * Rt.stat[3];
        } else {
            V = A * Ra.stat[4] / 25;
            W = 2 * Rt.stat[7];
        }
    } else if (type == 4) {
        return HealingScore(bonus, *T, Ra, Rt, h, pw);
    } else {
        // Step 9: the other skill types.
        const bool sameOrigin = Ra.origin == Rt.origin;
        if (skill == 911) {
            if (sameOrigin && U->mGetClassDisplayType() == 1 && T->mGetClassDisplayType() == 0) {
                const int64_t dx = U->mCellX > T->mCellX ? U->mCellX - T->mCellX : T->mCellX - U->mCellX;
                const int64_t dz = U->mCellZ > T->mCellZ ? U->mCellZ - T->mCellZ : T->mCellZ - U->mCellZ;
                return 10 * (dx + dz) - 100 * (T->mSpawnMark + 10);
            }
            return 0;
        }
        if (skill == 915) return sameOrigin && U->mGetClassDisplayType() == 1 && T->mGetClassDisplayType() == 1 ? -2000 : 0;
        if (skill == 10904) return sameOrigin ? -50 : 0;
        return o;
    }

    // Step 6: the expected damage.
    int64_t N = ((gClampPercentSum(h) + 100) * V / 500 - (gClampPercentSum(dv) + 100) * W / 500) / 2;
    if (T->mIsGuarding()) N /= 2;
    const int32_t element = RowElement(row);
    if (element >= 1 && element <= 3) N = N * HoldFactor(100 - Rt.effectiveElementValue[element - 1]) / 100;
    if (N > 0 && Rt.sp < Rt.stat[1] / 4 && Has(Ra, 359) && !Rt.mIsImmune(5)) {
        if (gRand(100) < 100) N = Rt.hp;
    }
    if (Area(*T, 30) != 0 && skill != 13111 && !Rt.mIsImmune(5)) N = Rt.hp;
    if (Area(*T, 37) != 0) {
        N = -N;
        if (Rt.hp >= 0 && static_cast<int64_t>(static_cast<uint32_t>(Rt.hp)) == Rt.stat[0]) N = 0;
    }
    if (Has(Rt, 379) && Rt.origin == Ra.origin && N > 0) N = 0;
    // A target already down has nothing left to take: the lowest score, and
    // no division by its HP.
    if (Rt.hp <= 0) return 1;
    const int64_t score = o + N * 100 / Rt.hp;
    return score < 1 ? 1 : (score > 200 ? 200 : score);
}
