/*
 * Estimates an attack from the present state of two units: a hit percentage, a damage figure and
 * the chance that an ally joins in. The hit rate and the team-up chance are built in layers where
 * a later step can overrule an earlier one, so the order of the steps is part of the rule. The
 * damage has no formula of its own here; it runs the battle action's calculation on a scratch
 * record. A damage forecast also turns the target unit itself, so it is not a pure read.
 */
#include "game/rt560e/flows/battle/forecasts.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/rules/battle/team_relations.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/chara_relation.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/passive_aggregates.h"
#include "game/rt560e/field/unit/unit_facing.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/game_work_records.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/kit/system/convenience/convenience.h"

namespace {

using passive::Has;
using passive::Val;

// Reserve bytes of the record (the computer units' choice uses 0-12, the
// skill targets 13, the passive triggers 14-15).
constexpr int32_t kSureHitByte = 16, kEvasionByte = 17, kTeamUpTypeByte = 18, kTeamUpForceByte = 19,
                  kTeamUpBonusSwitchByte = 20, kTeamUpBonusByte = 21;

constexpr int32_t kForecastEffectKindByte = 312;  // five effect-kind bytes of a magic.dat row
constexpr int32_t kForecastSureHitKind = 108;

// Rows are the attacker's type and columns the partner's, and the table is not symmetric: type 6
// attacking beside type 0 gives 5, type 0 beside type 6 gives 0. Swapping the arguments of
// gTeamUpBase can therefore change the result.
constexpr int8_t kTeamUpTable[10][10] = {
    {5, 5, 5, 0, 5, 0, 0, 0, 5, 0},          {5, 20, 10, 10, 20, 10, 20, 10, 20, 10},
    {5, 10, 10, 0, 10, 0, 0, 0, 10, 0},      {0, 10, 0, 10, 10, 0, 0, 0, 10, 0},
    {5, 20, 10, 10, 20, 10, 20, 10, 20, 10}, {0, 10, 0, 0, 10, 10, 0, 0, 10, 0},
    {5, 20, 10, 10, 20, 10, 20, 10, 20, 10}, {0, 10, 0, 0, 10, 0, 10, 10, 10, 0},
    {5, 20, 10, 10, 20, 10, 20, 10, 20, 10}, {0, 10, 0, 0, 10, 0, 10, 0, 10, 10},
};

struct stcClassPairMinimum {
    int32_t attacker, partner, minimum;
};
// Pairs are directional: class 10 attacking with 20 has a minimum of 100, while 20 with 10 has 80.
// A minimum of 100 still comes out as 99 unless game flag 4000 is set, because of the final clamp
// in gCalcTeamUpChance.
constexpr stcClassPairMinimum kClassPairMinimums[] = {
    {10, 20, 100},   {10, 60, 80},    {20, 10, 80},   {40, 50, 100},  {260, 270, 100}, {270, 260, 100},
    {280, 140, 100}, {140, 280, 100}, {80, 300, 100}, {300, 80, 100}, {370, 20, 100},  {20, 370, 80},
};

int32_t ForecastTruncate(float v) { return static_cast<int32_t>(v); }

int64_t ForecastClamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool ForecastSkillSureHit(int32_t skillId) {
    if (skillId == 13093 || skillId == 10905) return true;
    const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(skillId));
    if (row == nullptr) return false;
    for (int32_t i = 0; i < 5; ++i)
        if (row->mBytes[kForecastEffectKindByte + i] == kForecastSureHitKind) return true;
    return false;
}

// The counter bonus of a count: 10 for each of the first ten, then 5, 3, 2
// and 1 as the count grows.
int64_t ForecastCounterBonus(int32_t count) {
    int64_t sum = 0;
    // A count of 12 gives 10 * 10 + 2 * 5 = 110 and a count of 25 gives 100 + 50 + 5 * 3 = 165;
    // zero or less gives 0.
    for (int32_t k = 0; k < count; ++k) sum += k <= 9 ? 10 : (k < 20 ? 5 : (k < 50 ? 3 : (k < 80 ? 2 : 1)));
    return sum;
}

// The class feeds the hit rate twice: each step takes 20 percent off the target's stat, and
// classes 1 and 2 also bring minimum rates of 40 and 80.
int32_t ForecastFacingClass(const clsCharacter& attacker, const clsCharacter& target) {
    const int32_t angle = gGetFacingAngle(ForecastTruncate(target.mPos[0]), ForecastTruncate(target.mPos[2]),
                                          ForecastTruncate(attacker.mPos[0]), ForecastTruncate(attacker.mPos[2]));
    const int32_t r = std::abs(angle - target.mFacing);
    if (r < 45) return 2;
    if (r < 136 || r > 224) return 1;
    return 0;
}

bool ForecastLastQueuedHas448() {
    const int32_t count = g_BattleWork.actionCount;
    if (count < 1 || count > kBattleActionQueueCapacity) return false;
    const clsCharacter* first = gGetBattleUnit(g_BattleActions[count - 1].mGetActor(0));
    return first != nullptr && Has(first->mRecord, 448);
}

// The sum of passive 847 over every other unit (the target left out).
int64_t ForecastOthersPassive847(const clsCharacter& target) {
    int64_t sum = 0;
    for (const clsCharacter& u : g_BattleUnits) {
        if (&u == &target || !u.mIsActive() || u.mRecord == nullptr) continue;
        sum += Val(u.mRecord, 847);
    }
    return sum;
}

int64_t ForecastStatSum(const stcCharaRecord& r) {
    int64_t sum = 0;
    for (int32_t i = 2; i <= 7; ++i) sum += r.stat[i];
    return sum;
}

bool ForecastSeatsNeighbour(const stcCharaRecord& a, const stcCharaRecord& b) {
    const int32_t sa = a.mGetSeatIndex(), sb = b.mGetSeatIndex();
    // A character without a seat in range has no neighbours. The links read are those of a's seat,
    // so the answer can depend on the order of the arguments.
    if (sa < 0 || sa >= kSeatCount || sb < 0 || sb >= kSeatCount) return false;
    const stcPlacedSeat& own = g_GameWork.seats[sa];
    const int32_t links = own.cellCount < 4 ? own.cellCount : 4;
    for (int32_t l = 0; l < links; ++l)
        if (own.cells[l] == g_GameWork.seats[sb].seatType) return true;
    return false;
}

int64_t ForecastRelationBonus(const stcCharaRecord& a, const stcCharaRecord& b) {
    const int32_t slot = a.relation.mFindEstablishedSlotByKind(5);
    if (slot < 0 || a.origin != b.origin || a.relation.mGetPartnerUid(slot) != b.charaNumber) return 0;
    const int32_t row = a.relation.mGetRowId(slot);
    return row != 0 ? gGetRelatedChartValue(row) : 0;
}

// The record name agrees with message 70033 over their common length.
bool ForecastLockedName(const clsCharacter& a, const clsCharacter& b) {
    if (a.mTeamUpLock == 0 || b.mRecord == nullptr) return false;
    const char* text = gGetText(70033);
    return text != nullptr && gStrPrefixEquals(b.mRecord->name, text) == 0;
}

bool ForecastIsKind1(const clsCharacter& u) { return u.mRecord != nullptr && gIsKind1Chara(u.mRecord); }

}  // namespace

uint8_t& gRecordSureHit(stcCharaRecord& r) { return r.reserve[kSureHitByte]; }
uint8_t& gRecordEvasion(stcCharaRecord& r) { return r.reserve[kEvasionByte]; }
// The byte is read as signed, so a stored 128 or more comes out negative and gGetTeamUpType turns
// it into type 0.
int8_t& gRecordTeamUpType(stcCharaRecord& r) { return reinterpret_cast<int8_t&>(r.reserve[kTeamUpTypeByte]); }
uint8_t& gRecordTeamUpForce(stcCharaRecord& r) { return r.reserve[kTeamUpForceByte]; }
uint8_t& gRecordTeamUpBonusSwitch(stcCharaRecord& r) { return r.reserve[kTeamUpBonusSwitchByte]; }
uint8_t& gRecordTeamUpBonus(stcCharaRecord& r) { return r.reserve[kTeamUpBonusByte]; }
int32_t gRecordWeaponWord(const stcCharaRecord& r) { return r.equip[0].itemId; }

int32_t gForecastHitRate(int32_t attackerIndex, int32_t targetIndex, int32_t combo, int32_t multiHit,
                         int32_t skillId) {
    const clsCharacter* attacker = gGetBattleUnit(attackerIndex);
    const clsCharacter* target = gGetBattleUnit(targetIndex);
    if (attacker == nullptr || target == nullptr || attacker->mRecord == nullptr || target->mRecord == nullptr)
        return 1;
    const clsCharacter& U = *attacker;
    const clsCharacter& T = *target;
    const stcCharaRecord& ra = *U.mRecord;
    stcCharaRecord& rt = *T.mRecord;

    if (skillId > 0 && ForecastSkillSureHit(skillId)) return 99;
    // Sure hits leave before the evasion steps, so nothing further down can lower them. The
    // sure-hit byte is the target's, while passives 323 and 630 are the attacker's.
    if (Has(&ra, 323) || Has(&ra, 630) || gRecordSureHit(rt) != 0 || ForecastLastQueuedHas448()) return 99;

    const int32_t side = ForecastFacingClass(U, T);
    int64_t d = ForecastTruncate(T.mGroundY - U.mGroundY);
    // Height y grows downward, so a positive difference means that the target stands lower. It is
    // worth 5 per full 12 units, up to 100: 30 units give 10. A negative difference is not scaled
    // and comes off the bonus as it is.
    if (d > 0) {
        d = (d / 12) * 5;
        if (d > 100) d = 100;
    }
    int64_t a = ForecastCounterBonus(U.mComboCount);
    if (!Has(&rt, 386)) a += d;

    // Both sides are kept as stat times percent. With stats 30 against 50, a bonus of 20 and
    // facing class 1, A is 30 * 120 = 3600, B is 50 * 80 = 4000 and H becomes 90.
    int64_t A = ra.stat[6] * (a + 100);
    int64_t B = rt.stat[5] * (100 - 20 * side);
    const int64_t pa = U.mGetAreaHitBonus(), pt = T.mGetAreaHitBonus();
    if (pa != 0) A = A * (pa + 100) / 100;
    if (pt != 0) B = B * (pt + 100) / 100;
    if (B < 1) B = 1;
    int64_t H = A * 100 / B;

    if (!Has(&rt, 385)) {
        if (side == 1 && H < 40) H = 40;
        if (side == 2 && H < 80) H = 80;
    }
    const int64_t e9 = T.mGetAreaEffect(9);
    // This comes after the facing minimums and so weakens them: an effect of 1 halves a minimum of
    // 80 to 40. The cap of 50 does not bind the combo bonus, which is added afterwards.
    if (e9 != 0) {
        H /= e9 + 1;
        if (H > 50) H = 50;
    }
    if (combo > 1) H += static_cast<int64_t>(combo) * Val(ra, 346);

    int64_t M = H + gSumSidePassiveValue(&T, 213) - T.mGetTurnStartEvasion();
    if (rt.classId == 140) M -= ForecastOthersPassive847(T);
    if (rt.classId == 350) {
        const int64_t v = Val(rt, 844);
        if (v > 0 && gGetAllyAuraPassiveSkillValue(&T, 1) > 0) M -= v;
    }
    M -= Val(rt, 680);
    // H can be far above 100, so it is brought into 1..99 before the evasion percentage is taken;
    // otherwise a surplus would swallow the evasion. With 99 and an evasion of 30 the result is 70
    // * 99 / 100 = 69.
    M = ForecastClamp(M, 1, 99);

    const int64_t evasion = gRecordEvasion(rt);
    if (evasion > 0) M = (100 - evasion) * M / 100;

    const float factor = U.mGetEvadeFactor(&T, side, multiHit > 1);
    const int64_t result = static_cast<int64_t>(factor * static_cast<float>(M));
    return static_cast<int32_t>(ForecastClamp(result, 1, 99));
}

int64_t gForecastDamage(const stcBattleAction* action, clsCharacter* attacker, clsCharacter* target,
                        int32_t weaponChoice, bool useAction) {
    if (attacker == nullptr || target == nullptr) return 0;
    // The record is large: it lives on the heap for the forecast's length.
    stcBattleAction* work = new (std::nothrow) stcBattleAction();
    if (work == nullptr) return 0;
    int64_t damage = 0;
    if (useAction) {
        if (action != nullptr) {
            *work = *action;
            int32_t slot = -1;
            for (int32_t i = 0; i < work->mTargetCount && i < kActionTargetCapacity; ++i)
                if (work->mTargets[i] == target->mUnitIndex) {
                    slot = i;
                    break;
                }
            if (slot >= 0) {
                // This turns the real unit, not a copy, and comes before the facing is evaluated,
                // so that the estimate sees the target as the attack would find it.
                target->mTurnToAttacker(*attacker);
                gEvalHeightAndFacing(work, *attacker, *target, 0);
                work->mCalcSkillResult(slot, attacker, target, true);
                damage = work->mGetResult(slot);
            }
        }
    } else {
        work->mClear();
        work->mAddActor(attacker->mUnitIndex);
        work->mSetWeaponSlot(weaponChoice);
        work->mAddTarget(0, target->mUnitIndex);
        work->mSetSkill(0, -1);
        target->mTurnToAttacker(*attacker);
        gEvalHeightAndFacing(work, *attacker, *target, 0);
        work->mTargetX = static_cast<int16_t>(attacker->mPos[0]);
        work->mTargetY = static_cast<int16_t>(attacker->mPos[1]);
        work->mTargetZ = static_cast<int16_t>(attacker->mPos[2]);
        work->mCalcAttackResult(attacker, target, true);
        damage = work->mGetResult(0);
    }
    delete work;
    return damage;
}

bool gOutclasses(const stcCharaRecord* a, const stcCharaRecord* b) {
    if (a == nullptr || b == nullptr) return false;
    // The division drops the remainder: a sum of 250 becomes 300 and reaches 300, while 249
    // becomes 298 and does not. Two units with equal positive sums outclass each other.
    return ForecastStatSum(*a) * 120 / 100 >= ForecastStatSum(*b);
}

int32_t gGetTeamUpType(const clsCharacter& unit) {
    if (unit.mRecord == nullptr) return 0;
    stcCharaRecord& r = *unit.mRecord;
    if (gIsKind1Chara(&r)) {
        const int32_t word = gRecordWeaponWord(r);
        if (word >= 801 && word <= 849) return 8;
        if (word >= 851 && word <= 899) return 9;
        return 0;
    }
    const int32_t type = gRecordTeamUpType(r);
    return type < 0 ? 0 : (type > 9 ? 9 : type);
}

int32_t gTeamUpBase(int32_t attackerType, int32_t partnerType) {
    if (attackerType < 0 || attackerType > 9 || partnerType < 0 || partnerType > 9) return 0;
    return kTeamUpTable[attackerType][partnerType];
}

int32_t gCalcTeamUpChance(int32_t attackerIndex, int32_t partnerIndex) {
    const clsCharacter* pa = gGetBattleUnit(attackerIndex);
    const clsCharacter* pb = gGetBattleUnit(partnerIndex);
    if (pa == nullptr || pb == nullptr || pa->mRecord == nullptr || pb->mRecord == nullptr) return 0;
    const clsCharacter& a = *pa;
    const clsCharacter& b = *pb;
    stcCharaRecord& ra = *a.mRecord;
    stcCharaRecord& rb = *b.mRecord;
    const int32_t classA = ra.classId, classB = rb.classId;

    int64_t chance;
    if (classB >= 3700 && classB <= 3704) {
        chance = 99;
    } else if (std::abs(ForecastTruncate(a.mPos[1] - b.mPos[1])) > 12) {
        chance = 0;
    } else {
        // The sum starts from the table value plus 30: types 1 and 4 give 20 + 30 = 50, and a
        // partner with both states at 0 brings it to 70, before passives and ties are counted.
        chance = gTeamUpBase(gGetTeamUpType(a), gGetTeamUpType(b)) + gSumSidePassiveValue(&a, 203) + 30;
        if (b.mTurnState == 0) chance += 10;
        if (b.mMoveState == 0) chance += 10;
        if (gCharasShareCommittee(&ra, &rb)) chance += 10;
        if (ForecastSeatsNeighbour(ra, rb)) chance += 10;
        chance += ForecastRelationBonus(ra, rb);
        const int64_t v444 = Val(ra, 444) + Val(rb, 444);
        if (v444 >= 1) chance += v444;
        if (gRecordTeamUpBonusSwitch(ra) > 0) chance += gRecordTeamUpBonus(ra);
        if ((Has(&ra, 445) && ForecastIsKind1(b)) || (Has(&rb, 445) && ForecastIsKind1(a)) || Has(&ra, 440) ||
            Has(&rb, 440))
            chance = 100;
        // The minimums come after the passives have had the chance to set 100, so they can raise a
        // chance and never lower it. The first matching row ends the search.
        for (const stcClassPairMinimum& row : kClassPairMinimums) {
            if (row.attacker != classA || row.partner != classB) continue;
            if (chance < row.minimum) chance = row.minimum;
            break;
        }
        if (ForecastLockedName(a, b) || ForecastLockedName(b, a)) chance = 99;
    }
    // It stands outside the branches so that the force byte also overrules the 0 of a height gap.
    if (gRecordTeamUpForce(ra) != 0) chance = 99;

    int32_t result = 0;
    // The result stays 0 unless both units can team-attack and flag 4089 is clear. Flag 4000 is
    // the one way to 100, since the ordinary chance is cut to 99.
    if (gCheckGameFlag(4089) == 0 && a.mCanTeamAttack() && b.mCanTeamAttack())
        result = gCheckGameFlag(4000) != 0 ? 100 : static_cast<int32_t>(ForecastClamp(chance, 0, 99));
    // Classes 1260-1269 and 1270-1279 form two sets by their tens: 1261 with 1268 is allowed, 1265
    // with 1270 gives 0. Being last, this overrules flag 4000 as well.
    const bool aGroup = (classA >= 1260 && classA <= 1279), bGroup = (classB >= 1260 && classB <= 1279);
    if (aGroup && bGroup && (classA / 10) != (classB / 10)) result = 0;
    return result;
}
