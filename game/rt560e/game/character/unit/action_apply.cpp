// The landing of one target position of a battle action, and the defeat
// that may follow. All divisions are 64-bit and truncate toward zero, in
// the order the rewards are written.

#include "game/rt560e/game/character/unit/action_apply.h"

#include <cstring>
#include <initializer_list>

#include "game/rt560e/game/battle/battle_challenge.h"
#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/battle_watch.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/defeat_hooks.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/character/unit/status_effects.h"
#include "game/rt560e/game/character/unit/team_recount.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/play_record_levels.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/damage_numbers.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/group_data.h"
#include "game/rt560e/game/gamefuncs/item_use_caps.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/savedata/version110.h"
#include "game/rt560e/game/character/unit/relation_events.h"
#include "game/rt560e/game/character/unit/unit_refresh.h"

stcDefeatCounts g_DefeatCounts{};
stcUnitDefeatInfo g_UnitDefeatInfo[kBattleUnitCount];

void gClearUnitDefeatInfo() {
    for (stcUnitDefeatInfo& info : g_UnitDefeatInfo) info = stcUnitDefeatInfo{};
}

namespace {

constexpr int32_t kSimulationFlag = 4095;
constexpr int32_t kSecondaryFlag = 4086;
constexpr int32_t kTripleExpFlag = 3310;
constexpr int32_t kModePointsFlag = 3434;
constexpr int32_t kCountCap = 9999;
constexpr int32_t kPartyCountCap = 1000000000;
constexpr size_t kMagicEffectKinds = 312;
constexpr int32_t kMagicEffectKindCount = 5;

void NoValue(int64_t) {}
void NoPair(clsCharacter*, clsCharacter*) {}
void NoUnit(clsCharacter*) {}
int32_t NoScore(clsCharacter*, clsCharacter*) { return 0; }
void NoMessage(uint32_t, const char*, int32_t, int32_t, int32_t) {}

// The geo work above the units installs the cell effect and the count of
// fallen team-1 units, the battle field the committee bookkeeping of skill
// hits; without them (a test of the application alone) they are left out.
const stcActionApplyHooks kDefaults = {
    NoValue, NoPair, nullptr, nullptr, NoUnit, NoScore, NoMessage, nullptr, NoUnit,
};
// Never null: it starts at the defaults, and gSetActionApplyHooks puts them back when given null.
// Callers therefore test only the entries that the defaults leave null.
const stcActionApplyHooks* g_Hooks = &kDefaults;

const stcActionApplyHooks& H() { return *g_Hooks; }

// The kind of the current map (the game work's map type).
int32_t MapKind() { return g_GameWork.g_MapType; }

using passive::Has;
using passive::Val;
int64_t Bonus(const stcCharaRecord* r, int32_t which) { return r->mGetBonusWord(which); }

// Turns a unit pointer into its index in g_BattleUnits by its distance from the array start. Null
// or a unit outside the array gives -1, for which Info returns null, so every use of Info needs a
// null check.
int32_t IndexOf(const clsCharacter* unit) {
    if (unit == nullptr) return -1;
    const auto i = unit - g_BattleUnits;
    return i >= 0 && i < kBattleUnitCount ? static_cast<int32_t>(i) : -1;
}
stcUnitDefeatInfo* Info(const clsCharacter* unit) {
    const int32_t i = IndexOf(unit);
    return i >= 0 ? &g_UnitDefeatInfo[i] : nullptr;
}

bool IsType(int32_t skill, int32_t type) {
    return skill != 0 && g_MagicDat.mHasType(static_cast<uint16_t>(skill), type);
}
// Looks for the letter among the five bytes 312 to 316 of the skill's row. A plain attack (skill
// 0) and an id without a row have no letters.
bool HasLetter(int32_t skill, char letter) {
    if (skill == 0) return false;
    const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(skill));
    if (row == nullptr) return false;
    for (int32_t k = 0; k < kMagicEffectKindCount; ++k)
        if (row->mBytes[kMagicEffectKinds + k] == static_cast<uint8_t>(letter)) return true;
    return false;
}

bool UsesSp(const clsCharacter* unit) { return gCheckGameFlag(kSecondaryFlag) == 0 && unit->mHasAreaEffect42(); }
// Returns a reference to the record's SP or HP, so an assignment to Pool(unit) changes the record
// itself. The choice is made anew on each call.
int64_t& Pool(clsCharacter* unit) { return UsesSp(unit) ? unit->mRecord->sp : unit->mRecord->hp; }

void Position4(clsCharacter* unit, float out[4]) {
    unit->mGetPosition(out);
    out[3] = 1.0f;
}

// The acting units that share a combo: the first combo count + 1 actors,
// or the actor alone.
template <class Visit>
void ForActors(clsCharacter* actor, const stcBattleAction* a, Visit visit) {
    const int32_t c = a->mJoinCount;
    if (c < 1) {
        visit(actor);
        return;
    }
    // The bound is inclusive: a join count of 2 visits actors 0, 1 and 2. Indices that give no
    // unit or no record are skipped.
    for (int32_t k = 0; k <= c; ++k) {
        clsCharacter* u = gGetBattleUnit(a->mGetActor(k));
        if (u != nullptr && u->mRecord != nullptr) visit(u);
    }
}

void CountUpTo(int32_t& count, int32_t cap) {
    if (count < cap) ++count;
}

// The first call that finds the flag set also clears it, so one flag triples one amount only. When
// a hit with an actor defeats its target, Defeat makes that call before the support and guard
// experience get their turn.
int64_t TripleOnce(int64_t e) {
    if (gCheckGameFlag(kTripleExpFlag) == 0) return e;
    gPutGameFlag(kTripleExpFlag, 0);
    return e * 3;
}

// The experience bonus of the unit's passives; the combo term is added by
// the caller.
int64_t ExpPassiveBonus(clsCharacter* unit) {
    // Sums percentage points that the callers add to 100. The result can be negative: passive 177
    // alone gives -50, which halves the experience.
    const stcCharaRecord* r = unit->mRecord;
    int64_t n = gSumSidePassiveValue(unit, 205);
    if (r->statusValue[3] != 0) n += Val(r, 294);
    if (Has(r, 672) && !r->mHasAnyEquipment()) n += 100;
    n += Val(r, 704);
    if (Has(r, 177)) n -= 50;
    return n;
}

void HealPopup(clsCharacter* unit, int64_t amount) {
    float at[4];
    Position4(unit, at);
    gPopDamageNumber(1, amount, at, 0, unit);
}

void Refill(clsCharacter* unit) {
    stcCharaRecord* r = unit->mRecord;
    // The old HP is kept because both the popup and the gauge need it: the popup shows the
    // difference, and the gauge is handed the value before the refill.
    const int64_t old = r->hp;
    r->hp = r->stat[0];
    r->sp = r->stat[1];
    HealPopup(unit, r->hp - old);
    unit->mSetHpGauge(old, 60);
}

// Step 11: points for every plain hit to holders of passive 414.
void PointsPerHit(clsCharacter* actor, clsCharacter* target, const stcBattleAction* a) {
    // The area effect raises the base by halves: 0 gives 2 * 50 = 100 percent, 1 gives 150, 2
    // gives 200. The base depends on the target alone, so it is worked out once for all actors.
    const int64_t B = target->mRecord->mCalcPointsForDefeat() * (target->mGetAreaEffect(38) + 2) * 50 / 100;
    ForActors(actor, a, [&](clsCharacter* u) {
        stcCharaRecord* r = u->mRecord;
        if (!Has(r, 414)) return;
        const int64_t percent =
            clsCharacter::mGetRewardBonus(u, 0) + r->statusValue[22] + Bonus(r, kRecordBonusPoints) + 100;
        // Evaluated from left to right, truncating at each division: B 200, percent 150 and a
        // passive value of 10 give 300, then 30.
        const int64_t gain = B * percent / 100 * Val(r, 414) / 100;
        // The sum is made in 64 bits and clamped to 0..kPointCap before it goes back into the
        // unsigned 32-bit field; a negative total would otherwise wrap to a huge one.
        int64_t total = static_cast<int64_t>(r->points) + gain;
        if (total > kPointCap) total = kPointCap;
        if (total < 0) total = 0;
        r->points = static_cast<uint32_t>(total);
    });
}

void StatSteal(clsCharacter* actor, clsCharacter* target) {
    const int64_t v = Val(actor->mRecord, 815);
    for (int32_t s = 2; s <= 7; ++s) {
        // Each of the stats 2 to 7 yields at least 1: a stat of 30 at 3 percent truncates to 0 and
        // is raised to 1. The gain goes to the actor's battle totals; the target's stat is left as
        // it is.
        int64_t gain = target->mRecord->stat[s] * v / 100;
        if (gain < 1) gain = 1;
        actor->mRecord->battleTotals[s] += gain;
    }
}

void SquadHeal(int32_t classId) {
    for (clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || u.mRecord == nullptr || u.mSide != 3) continue;
        stcCharaRecord* r = u.mRecord;
        // Class 5251 restores SP, the other caller's class 5252 restores HP. Either way a unit
        // gets a fifth of its maximum, capped there: with a maximum of 103 and 90 left, 90 + 20 is
        // cut to 103.
        if (classId == 5251) {
            const int64_t old = r->sp;
            r->sp = r->sp + r->stat[1] / 5 > r->stat[1] ? r->stat[1] : r->sp + r->stat[1] / 5;
            float at[4];
            Position4(&u, at);
            gPopDamageNumber(4, r->sp - old, at, 0, &u);
        } else {
            const int64_t old = r->hp;
            r->hp = r->hp + r->stat[0] / 5 > r->stat[0] ? r->stat[0] : r->hp + r->stat[0] / 5;
            HealPopup(&u, r->hp - old);
            u.mSetHpGauge(old, 60);
        }
        gRecalcCharacter(r, u.mBonusLevel, 0);
    }
}

// Gives each recognised kind its own bit so the results can be combined without clashing. Special
// kinds 131 to 138 take bits 0 to 7 (133 gives 4), kind 1000 takes 256, and the listed classes
// take 512 to 8192. The class is tested first; a target that fits nothing gives 0.
int32_t DefeatKindBit(const clsCharacter* target) {
    switch (target->mRecord->classId) {
    case 210: return 4096;
    case 5404: return 1024;
    case 5405: return 8192;
    case 5406: return 2048;
    case 5408: return 512;
    default: break;
    }
    const int32_t k = target->mRecord->mGetSpecialKind();
    if (k >= 131 && k <= 138) return 1 << (k - 131);
    return k == 1000 ? 256 : 0;
}

void UnlockClass(int32_t classId) {
    // The new-class list doubles as the guard against repeats: a class already on it is not
    // unlocked again by the next defeat.
    if (gIsInNewClassList(classId)) return;
    gAddUnlockedClass(classId, 2, 0);
    gAddNewClass(classId);
}

// Steps 13 to 27: the fall of the target and what it brings.
void Defeat(clsCharacter* A, clsCharacter* T, stcBattleAction* a, int32_t i) {
    stcCharaRecord* rt = T->mRecord;
    // Apply turns an actor without a record into no actor, so wherever A is not null below, ra is
    // not null either.
    stcCharaRecord* ra = A != nullptr ? A->mRecord : nullptr;
    const int32_t skill = a->mSkillId;

    if (T->mSide == 1 && H().mCountEnemyDefeated != nullptr) H().mCountEnemyDefeated();
    // A unit that brings about its own fall does not trigger its defeat passives.
    if (T != A) gApplyDefeatPassives(T);

    // The refund is settled once per action, not once per target: the mark is set at the first
    // defeat, whether or not passive 843 gave anything. A cost of 7 at 10 percent truncates to 0
    // and is raised to 1.
    if (skill != 0 && !a->mIsSpRefundDone() && ra != nullptr) {
        const int64_t v = Val(ra, 843);
        if (v > 0) {
            int64_t refund = a->mSpCost * v / 100;
            if (refund < 1 && a->mSpCost > 0) refund = 1;
            ra->sp += refund;
        }
        a->mSetSpRefundDone();
    }

    // The fallen unit leaves its group data's members (its unit index is the
    // key it was enrolled with).
    if (stcGroupData* group = gGetCharaGroupData(rt)) gClearGroupEntryState(group, T->mUnitIndex);
    H().mDefeatTrophies(A, T);
    if (A != nullptr && A->mSide == 0 && rt->classId == 5405 && gCheckGameFlag(1177) == 0) gPutGameFlag(1177, 1);
    gMarkPartnerDefeat(A, T);
    if (T->mSide == 0) CountUpTo(g_DefeatCounts.partyUnitsDefeated, kCountCap);

    const bool squad = gIsSquadModeOn() != 0;
    if (A != nullptr) {
        // Object units stay out of the win and loss counts.
        if (!gIsObjectUnit(rt)) {
            gCountDefeat(A->mSide);
            gCountLoss(T->mSide);
            if (rt->mIsClassFamily207()) gCountFamily207Defeat();
        }
        if ((rt->classId >= 5240 && rt->classId <= 5247) || rt->classId == 5250) H().mSpecialClassDefeat(T);
        if (squad && (rt->classId == 5251 || rt->classId == 5252)) SquadHeal(rt->classId);

        // The unit update hands the fallen unit's rewards to this unit once
        // its defeat animation ends.
        T->mDefeatedBy = static_cast<int16_t>(IndexOf(A));
        stcUnitDefeatInfo* info = Info(T);
        if (info != nullptr) {
            if (info->marker != 0) gPutGameFlag(3796, 1);
            info->killedByActors = a->mActorCount;
            info->killedBySkill = a->mSkillId;
        }

        if (A->mSide == 0) {
            if (rt->objectValue != 0) CountUpTo(g_DefeatCounts.objectValueDefeats, kCountCap);
            if (gCheckGameFlag(3435) != 0 && gCheckGameFlag(3436) != 0 && rt->classGroup == 48)
                CountUpTo(g_DefeatCounts.specialDefeats, kCountCap);
            if (T->mSide != 0) {
                if (rt->mGetSpecialKind() == 132) g_DefeatCounts.defeatRecord[0] = 1;
                if (A->mIsMerged() && rt->level >= 100) g_DefeatCounts.defeatRecord[1] = 1;
                if (ra != nullptr && ra->mIsLinked() && rt->level >= 1000) g_DefeatCounts.defeatRecord[2] = 1;
            }
        }

        if (gIsSinkTerrainMode() && info != nullptr && info->marker != 0) {
            if (info->poseGroup == 0) a->mSetLiftAllSunk();
            if (info->poseGroup == 7) a->mSetRaiseSunkCells();
        }
        if (gCheckGameFlag(3437) != 0) H().mContestScore(A, T);
        // Passive 619 overwrites the actor's first slot with the target's first passive. An empty
        // first slot on the target leaves the actor's as it was.
        if (Has(ra, 619) && rt->equippedPassive[0] != 0) ra->equippedPassive[0] = rt->equippedPassive[0];
        if (gCheckGameFlag(kModePointsFlag) != 0 && A->mSide != 1 && T->mSide != 0) gAddModePoints(T->mGetModePoints());
    }

    // The divisor of experience: a quarter between friends.
    int64_t m = 1;
    if (A != nullptr && A->mSide == 0 && T->mSide == 0) {
        m = 4;
        if (g_DefeatCounts.partyDefeatedByParty < kPartyCountCap) ++g_DefeatCounts.partyDefeatedByParty;
        if (A->mRecord != nullptr) gAdvanceRelationOnKill(A->mRecord);
        gRecordFriendlyDefeats(1);
        if (gCheckGameFlag(kModePointsFlag) != 0) {
            // The battle's bonus condition of type 2, not met yet, is met.
            const int32_t points = g_BattleChallenge.mIsOpen(2) ? g_BattleChallenge.mMeet() : 0;
            if (points > 0) {
                gAddModePoints(points);
                char text[256];
                const char* format = gGetText(60030);
                gFormatMessageV(text, sizeof text, format != nullptr ? format : "", points);
                H().mShowMessage(20128, text, 150, 0, 25);
            }
        }
    }
    // The divisor is assigned, not multiplied, so a target that meets several of these conditions
    // still gives a quarter and not a sixteenth.
    if (A != nullptr && squad && A->mSide == gGetBattleKindCode() && T->mSide == gGetBattleKindCode()) m = 4;
    if (rt->mHasQuarterExpFlag()) m = 4;

    T->mRemoveTimer = 20;
    // A target can get here with HP left, through kind 2 or an emptied SP pool. Setting HP to
    // exactly 0 makes Apply treat it as fallen in the steps after this call.
    rt->hp = 0;

    // Stays true unless a party unit defeats a unit of another side and the mode's target test
    // fails. The money tally, the base points and the experience then start from 0, while the
    // defeat is still counted.
    bool reward = true;
    if (A != nullptr && A->mSide == 0 && T->mSide != 0) {
        reward = gPassesModeTargetTest(A, T, a->mLethal[i]) != 0;
        int64_t M = reward ? rt->mCalcDefeatTally() : 0;
        // Each factor is applied and truncated before the next: a tally of 1000 with area effect 1
        // and a status value of 20 becomes 1000 * 170 / 100 = 1700, and a money bonus of 10 then
        // makes it 1870.
        M = M * (50 * T->mGetAreaEffect(3) + ra->statusValue[21] + 100) / 100;
        M = M * (Bonus(ra, kRecordBonusMoney) + 100) / 100;
        const int64_t extra = Val(ra, 401) + Val(ra, 705);
        // Only a positive sum of the two passives changes the tally; a negative one is ignored.
        if (extra > 0) M = M * (extra + 100) / 100;
        M = M * gGetGameWorkWord(4) / 100;
        gRecordEnemyDefeats(1);
        const int32_t mapKind = MapKind();
        if (mapKind != 6 && mapKind != 7 && !gIsObjectUnit(rt) && rt->classFamily != 500) gCountV110Event1();
        gRecordDefeatedKind(DefeatKindBit(T));
        if (g_DefeatCounts.enemiesDefeatedByParty < kPartyCountCap) ++g_DefeatCounts.enemiesDefeatedByParty;
        // Passive 824 withholds the money only; the counts and unlocks around it go ahead.
        if (!Has(ra, 824)) g_DefeatCounts.battleMoney += M;
        // The unlocked id is ten times the class family: family 21 unlocks class 210.
        if (gIsGenericHighClassId(rt->classId)) UnlockClass(10 * rt->classFamily);
        if (rt->classId == 300) UnlockClass(2200);
        if (Has(ra, 815)) StatSteal(A, T);
    }
    if (A != nullptr && squad && A->mSide == gGetBattleKindCode() && T->mSide != A->mSide && Has(ra, 815))
        StatSteal(A, T);

    if (A != nullptr) {
        const int64_t c = a->mJoinCount;
        const int64_t geo = clsCharacter::mGetGeoExpBonus(T);
        int64_t P = reward ? rt->mCalcPointsForDefeat() * (geo + 100) / 100 : 0;
        P = P * (T->mGetAreaEffect(38) + 2) * 50 / 100;
        P = gRaiseByBonus2(P);
        // Actors of a combo share the points equally, with at least 1 each: 100 points with a join
        // count of 2 give 33 to each of the three. A lone actor keeps the whole amount.
        if (c > 0) P = P / (c + 1) > 1 ? P / (c + 1) : 1;
        // The split comes first, so each actor's own bonuses raise only that actor's share.
        ForActors(A, a, [&](clsCharacter* u) {
            const stcCharaRecord* r = u->mRecord;
            u->mGainPoints(
                P * (clsCharacter::mGetRewardBonus(u, 1) + r->statusValue[22] + Bonus(r, kRecordBonusPoints) + 100) /
                100);
        });

        const stcUnitDefeatInfo* info = Info(T);
        // With a base of 200, a geo bonus of 50 and the divisor 4 this gives 300 / 4 = 75.
        int64_t E = rt->mCalcExpForDefeat() * (geo + 100) / 100 / m;
        // No experience comes from a target marked for it, from a unit defeating itself, or from a
        // target that failed the mode test.
        if ((info != nullptr && info->noExpForDefeat != 0) || rt == ra || !reward) E = 0;
        E = gRaiseByBonus1(TripleOnce(E));
        int64_t N = ExpPassiveBonus(A);
        if (c > 0) {
            // Passive 443 is summed over all actors into the shared N, so one holder raises the
            // experience of the whole combo. The rest of N comes from the leading actor's passives
            // alone.
            ForActors(A, a, [&](clsCharacter* u) { N += Val(u->mRecord, 443); });
            E = E / (c + 1) > 1 ? E / (c + 1) : 1;
        }
        const int64_t valueBonus = Bonus(rt, kRecordBonusExpValue);
        ForActors(A, a, [&](clsCharacter* u) {
            const stcCharaRecord* r = u->mRecord;
            // A nonzero statusValue[5] blocks experience for that actor only; the others keep
            // their shares unchanged.
            if (r->statusValue[5] != 0) return;
            u->mGainExp(E *
                        (r->statusValue[20] + N + valueBonus + Bonus(r, kRecordBonusExp2) + 100 +
                         Bonus(r, kRecordBonusExp)) /
                        100);
        });
    }

    // Each map kind keeps its own books on the defeat. Calls that need to know who won are skipped
    // when there is no actor.
    switch (MapKind()) {
    case 1:
        if (T->mSide == 1) gCountMapRecordDefeat();
        break;
    case 2:
    case 3:
        if (T->mSide != 0 && T->mGetObjectKind() == 0) CountUpTo(g_DefeatCounts.battleDefeatCount, kCountCap);
        if (A != nullptr) {
            gDropCarriedKeyItem(A, T);
            gSubdueItemHabit(&g_GameWork.g_ItemWorldItem, A, T);
            gDefeatHookSpecialEnemy(A, T);
        }
        break;
    case 4:
        if (T->mIsSenator()) H().mSenatorDefeated(T);
        break;
    case 5:
        if (T->mSide != 0 && T->mGetObjectKind() == 0) CountUpTo(g_DefeatCounts.battleDefeatCount, kCountCap);
        if (A != nullptr) gDefeatHookMapKind5(A, T);
        break;
    default: break;
    }
    if (H().mEffectOnUnitCell != nullptr) H().mEffectOnUnitCell(IndexOf(T), T->mDefeatedBy);
}

// Step 28 and 29: a small share of experience for support skills and for
// guarding against a hit.
int64_t SupportExp(const stcCharaRecord* r) {
    // A fifth of the record's own defeat experience, held to 1..100: 4 gives 1, 250 gives 50 and
    // 1000 gives 100.
    int64_t e = r->mCalcExpForDefeat() / 5;
    return e < 1 ? 1 : e > 100 ? 100 : e;
}

void SupportExpForActor(clsCharacter* A, clsCharacter* T) {
    stcCharaRecord* ra = A->mRecord;
    int64_t E = SupportExp(ra) *
                (Bonus(ra, kRecordBonusExp2) + clsCharacter::mGetGeoExpBonus(T) + ra->statusValue[20] + 100) / 100;
    E = TripleOnce(E);
    const int64_t N = ExpPassiveBonus(A);
    if (ra->statusValue[5] == 0)
        ra->mAddExp(E * (Bonus(ra, kRecordBonusExpValue) + 100 + N + Bonus(ra, kRecordBonusExp)) / 100, 0.5f);
}

void GuardExp(clsCharacter* T) {
    stcCharaRecord* rt = T->mRecord;
    // Unlike the actor's support experience, this takes the guarding unit's own value and leaves
    // out the geo bonus.
    int64_t E = SupportExp(rt) * (rt->statusValue[20] + 100) / 100;
    E = TripleOnce(E);
    const int64_t N = ExpPassiveBonus(T);
    if (rt->statusValue[5] == 0)
        rt->mAddExp(E * (Bonus(rt, kRecordBonusExpValue) + 100 + N + Bonus(rt, kRecordBonusExp)) / 100, 0.5f);
}

void LevelUp(clsCharacter* u) {
    stcCharaRecord* r = u->mRecord;
    // The refresh may raise the level, so the old level is read first and the difference is added
    // to the unit's tally: going from 5 to 7 adds 2. Passive 431 fills HP and SP after the
    // refresh, so they reach the new maximums.
    const int32_t before = r->level;
    gRefreshUnitParams(u);
    if (r->level <= before) return;
    if (stcUnitDefeatInfo* info = Info(u)) info->levelUps = static_cast<int16_t>(info->levelUps + r->level - before);
    if (Has(r, 431)) {
        r->hp = r->stat[0];
        r->sp = r->stat[1];
    }
}

// Runs one hit from start to end; the order matters, as each step reads what the earlier ones left
// in the records. Returns 1 when the target has fallen, had already fallen, or would fall in a
// preview, otherwise 0. With quiet set, the watchers, trophies, points per hit, guard experience
// and the shown result are left out.
int32_t Apply(clsCharacter* A, clsCharacter* T, stcBattleAction* a, int32_t i, int32_t kind, bool quiet) {
    if (A != nullptr && A->mRecord == nullptr) A = nullptr;
    stcCharaRecord* rt = T->mRecord;
    const int64_t hpAtEntry = rt->hp;
    // A target that is already down is only marked. Leaving here keeps a second hit from bringing
    // the defeat's rewards and counts again.
    if (hpAtEntry < 1) {
        a->mDefeated[i] = 1;
        return 1;
    }
    if (!quiet) {
        gWatchActionForRecord(a);
        gNotePlayerHit(a);
    }

    const bool simulating = gCheckGameFlag(kSimulationFlag) != 0;
    // A preview must not use up the counter, so it is lowered by real hits only.
    if (!simulating && a->mResultFlagB[i] != 0 && !a->mIsPartnerStrike() && T->mAiParam1 > 0) {
        --T->mAiParam1;
        const stcUnitDefeatInfo* info = Info(T);
        // The pose follows the count after the decrement: pose group 3 with 2 left gives 30 + 400
        // + 2 = 432.
        T->mSetPose(10 * (info != nullptr ? info->poseGroup : 0) + 400 + T->mAiParam1);
    }

    // R refers to the action's stored result, so the replacements below are also what
    // gApplyDamageToStats and the other steps find in the action.
    int64_t& R = a->mResult[i];
    if (a->mIsHalved(i)) {
        // The result is replaced by half of the target's current pool, keeping only its sign: with
        // 101 left, damage becomes 50 and healing -50.
        const int64_t h = Pool(T) / 2;
        R = R >= 0 ? (h > 0 ? h : 0) : (-h < 0 ? -h : 0);
    }
    if (a->mResultFlagA[i] != 0) {
        // The result becomes the pool less 1, so damage leaves one point: 80 gives 79, and 1 gives
        // 0. It comes after the halving and overrides it when both are set.
        const int64_t H1 = Pool(T);
        R = R >= 0 ? (H1 - 1 > 0 ? H1 - 1 : 0) : (1 - H1 < 0 ? 1 - H1 : 0);
    }
    const int32_t skill = a->mSkillId;
    if (!quiet && A != nullptr && A->mSide == 0 && skill != 13093 && skill != 13212) H().mDamageTrophies(R);

    int32_t result = 0;
    const bool protectedTarget = T->mAvoidsAreaEffects() || (g_BattleWork.mPartyProtection > 0 && rt->origin == 0);
    if (A != nullptr && skill != 0 && R > 0 && H().mReportSkillHit != nullptr) H().mReportSkillHit(skill, T);

    // Protection stops only results of 0 or more. Healing (a negative result), kind 1 and skill
    // 13212 still reach a protected target.
    if (!(protectedTarget && R >= 0 && kind != 1 && skill != 13212)) {
        gApplyDamageToStats(A, T, a, i, quiet);
        // A preview keeps the target standing in the pool the hit took from;
        // the result value stays what the hit does, the application's
        // result tells that it would have fallen.
        if (gCheckGameFlag(kSimulationFlag) != 0 && Pool(T) < 1) {
            // Raising the pool to 1 also keeps the emptied pool from counting as a defeat further
            // down, where Defeat would hand out real rewards.
            Pool(T) = 1;
            result = 1;
        }
    }

    if (a->mHitKind[i] != 0) {
        gApplyActionStatusEffects(A, T, a, i);
        if (R > 0) rt->mIncCounter9069();
    }
    // Must come before the defeat test: on map kinds 2 and 4 this can move a side-2 target to side
    // 1, and Defeat then counts and rewards it by its new side.
    gProvokeTarget(A, T, a, i);
    if (!quiet && A != nullptr && skill == 0) PointsPerHit(A, T, a);

    // Besides lost HP, kind 2 defeats the target whatever the damage, and a unit with area effect
    // 42 also falls when its SP runs out.
    const bool defeated = rt->hp <= 0 || kind == 2 || (T->mHasAreaEffect42() && rt->sp <= 0);
    if (defeated) {
        Defeat(A, T, a, i);
        result = 1;
    }

    if (A != nullptr && (IsType(skill, 4) || IsType(skill, 5) || IsType(skill, 6))) SupportExpForActor(A, T);
    if (!quiet && R > 0 && T->mIsGuarding()) GuardExp(T);

    if (A != nullptr) {
        // Levels are refreshed only after the experience from the defeat and from support has been
        // given, so one refresh covers both.
        if (a->mJoinCount > 0) {
            ForActors(A, a, [](clsCharacter* u) {
                if (gGetUnitLifeState(u) != 2) LevelUp(u);
            });
        } else if (A->mRecord->hp > 0) {
            LevelUp(A);
        }
    }

    if (rt->hp > rt->stat[0]) rt->hp = rt->stat[0];
    if (rt->hp > 0) {
        gRefreshUnitParams(T);
        if (T->mSide != 0 && T->mAiType == 10 && !IsType(skill, 4) && !IsType(skill, 5)) T->mAiType = 2;
    } else if (A != nullptr && skill != 0) {
        stcCharaRecord* ra = A->mRecord;
        if (HasLetter(skill, 'H')) ++ra->statusValue[31];
        // The actor's position is stored as its home only while statusTurns[37] is 0. Setting it
        // to 1 afterwards keeps a further defeat from replacing the first home position.
        if (HasLetter(skill, 'N') && ra->statusTurns[37] == 0) {
            if (stcUnitDefeatInfo* info = Info(A)) {
                float at[3];
                A->mGetPosition(at);
                info->homeX = at[0];
                info->homeZ = at[2];
                info->returnFields[0] = info->returnFields[1] = 0;
            }
            ra->statusTurns[37] = 1;
        }
        if (HasLetter(skill, 'O')) {
            if (stcUnitDefeatInfo* info = Info(A); info != nullptr && info->letterO < 100) ++info->letterO;
        }
    } else if (A != nullptr && Has(A->mRecord, 425)) {
        // Reached only when the target fell to a plain attack, since defeats by a skill take the
        // branch above; passive 425 therefore does not refill after a skill.
        Refill(A);
    }

    // Status 46 of the actor ends with each application, except for that of a skill with the
    // letter W.
    if (A != nullptr && (skill == 0 || !HasLetter(skill, 'W'))) {
        A->mRecord->statusValue[46] = 0;
        A->mRecord->statusTurns[46] = 0;
    }
    if (R != 0) T->mSetHpGauge(hpAtEntry, 60);
    // What the hit did is what the unit shows; a preview shows nothing.
    if (!quiet && gCheckGameFlag(kSimulationFlag) == 0) T->mLastResultValue = R;
    // A preview reports the fall through the return value only and leaves the action's own mark
    // unset.
    if (result == 1 && gCheckGameFlag(kSimulationFlag) == 0) a->mDefeated[i] = 1;
    return result;
}

}  // namespace

const stcActionApplyHooks& gActionApplyHooks() { return *g_Hooks; }
int32_t gMapRecordDefeatCount(const stcMapRecord* record) {
    static_assert(kMapRecordDefeatCountAt + sizeof(uint16_t) <= sizeof(stcMapRecord));
    if (record == nullptr) return 0;
    uint16_t count = 0;
    // Copied as bytes because the count sits at a byte offset inside the record, which need not
    // suit a direct 16-bit read.
    std::memcpy(&count, reinterpret_cast<const uint8_t*>(record) + kMapRecordDefeatCountAt, sizeof count);
    return count;
}

void gCountMapRecordDefeat() {
    // Stopping at 65000 keeps the 16-bit count from ever wrapping back to 0.
    constexpr uint16_t kMapDefeatCap = 65000;
    stcMapRecord* current = &g_GameWork.currentMap;
    stcMapRecord* listed = gFindActiveMapRecord(current->mapId);
    // The current map exists as a working copy and perhaps as a listed record, and both must
    // advance. When the lookup returns the current record itself, it is entered once, so one
    // defeat is not counted twice.
    for (stcMapRecord* record : {current, listed != current ? listed : nullptr}) {
        if (record == nullptr) continue;
        const int32_t count = gMapRecordDefeatCount(record);
        if (count >= kMapDefeatCap) continue;
        const uint16_t next = static_cast<uint16_t>(count + 1);
        std::memcpy(reinterpret_cast<uint8_t*>(record) + kMapRecordDefeatCountAt, &next, sizeof next);
    }
}

// Only the pointer is kept, so the table passed in must outlive its use here.
void gSetActionApplyHooks(const stcActionApplyHooks* hooks) { g_Hooks = hooks != nullptr ? hooks : &kDefaults; }

int32_t gApplyActionToTarget(clsCharacter* actor, clsCharacter* target, stcBattleAction* action, int32_t position,
                             int32_t kind, bool quiet) {
    // The position indexes the action's per-target arrays, so it is checked before anything is
    // read. A refused call returns 0, the same as a target that stands.
    if (target == nullptr || target->mRecord == nullptr || action == nullptr || position < 0 ||
        position >= kActionTargetCapacity)
        return 0;
    return Apply(actor, target, action, position, kind, quiet);
}

void gApplyFixedDamage(clsCharacter* actor, clsCharacter* target, int64_t amount, int32_t kind,
                       const int32_t* indirect, int32_t popupKind) {
    if (target == nullptr || target->mRecord == nullptr || target->mRecord->hp <= 0) return;
    // Damage without a battle action is wrapped in a temporary one with the target at position 0,
    // so that it passes through the same steps as a normal hit, including defeat and rewards.
    stcBattleAction record;
    record.mClear();
    if (IndexOf(actor) >= 0) record.mAddActor(IndexOf(actor));
    if (IndexOf(target) >= 0) record.mAddTarget(0, IndexOf(target));
    if (indirect != nullptr && *indirect != 0) record.mSetIndirect();
    record.mSetResult(0, amount);
    gApplyActionToTarget(actor, target, &record, 0, kind, false);
    float at[4];
    Position4(target, at);
    // A popup kind of -1 lets the sign choose: a negative amount is healing and gives 1, anything
    // else 0.
    const int32_t code = popupKind != -1 ? popupKind : amount < 0 ? 1 : 0;
    // The number is read back from the record, because the application may have replaced the
    // amount.
    gPopDamageNumber(code, record.mGetResult(0), at, 0, target);
}

void gProvokeTarget(clsCharacter* actor, clsCharacter* target, const stcBattleAction* action, int32_t position) {
    (void)actor;
    stcCharaRecord* rt = target->mRecord;
    // Damage provokes, and so does a skill of type 6 even when its result is 0.
    const bool provoked = action->mResult[position] > 0 || IsType(action->mSkillId, 6);
    switch (MapKind()) {
    case 2:
    case 4:
        if (target->mSide == 2 && !gIsObjectUnit(rt) && !rt->mIsClass5000Group() && provoked) {
            // The unit's side and the record's origin change together, since other code here reads
            // one or the other.
            target->mSide = 1;
            rt->origin = 1;
            if (stcUnitDefeatInfo* info = Info(target)) info->returnFields[0] = 0;
            target->mAiType = 2;
            if (rt->hp < 0) rt->hp = 0;
            target->mSetHpGauge(rt->hp, 0);
        }
        break;
    case 3:
    case 5: break;
    default:
        // On the remaining map kinds the side stays as it is; only a unit with a defeat factor
        // that is still in AI type 1 changes to type 2.
        if (rt->defeatFactor != 0 && provoked && target->mAiType == 1) target->mAiType = 2;
        break;
    }
}

void gApplyDefeatPassives(clsCharacter* target) {
    const stcCharaRecord* rt = target->mRecord;
    const bool p700 = Has(rt, 700), p890 = Has(rt, 890);
    if (!p700 && !p890) return;
    // Both values are read once, before the loop starts changing records.
    const int64_t v700 = Val(rt, 700), v890 = Val(rt, 890);
    for (clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || u.mRecord == nullptr || u.mCarriedBy >= 0 || gGetUnitLifeState(&u) == 2) continue;
        if (u.mHas3DModel() || u.mSide != target->mSide) continue;
        if (p700) {
            if (!u.mIsWithinCells(*target, 1)) continue;
            for (int32_t s = 8; s <= 13; ++s) {
                // The passive's value is stored as a signed byte in statuses 8 to 13, each lasting
                // 3 turns.
                u.mRecord->statusValue[s] = static_cast<int8_t>(v700);
                u.mRecord->statusTurns[s] = 3;
            }
        }
        if (p890) {
            Refill(&u);
            for (int32_t s = 8; s <= 13; ++s) {
                // Written after the statuses of passive 700, so a unit that receives both ends up
                // with the values of 890.
                u.mRecord->statusValue[s] = static_cast<int8_t>(v890);
                u.mRecord->statusTurns[s] = 3;
            }
        }
    }
}
