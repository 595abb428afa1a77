// The result value of a target position moved into the target's pools, and
// its effect entries written into the status slots.

#include "game/rt560e/game/character/unit/status_effects.h"

#include "anm/anm_play.h"
#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/action_apply.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/damage_numbers.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/magic_reach.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"


namespace {

constexpr int32_t kIgnoreAreaFlag = 4086;
constexpr int32_t kSubstituteText = 20185;
constexpr int32_t kModeByte = 4482 - 4474;   // entry of the per-battle bytes

// Popup kinds.
constexpr int32_t kPopDamage = 0;
constexpr int32_t kPopHeal = 1;
constexpr int32_t kPopSp = 4;
constexpr int32_t kPopSpLoss = 10;

// Returns a reference, so callers change the record directly. Passing !sp selects the opposite
// pool.
int64_t& Pool(stcCharaRecord& r, bool sp) { return sp ? r.sp : r.hp; }
int64_t PoolMax(const stcCharaRecord& r, bool sp) { return sp ? r.stat[1] : r.stat[0]; }

int64_t Percent(int64_t value, int64_t percent) { return value * percent / 100; }

void Pop(const clsCharacter& unit, int32_t kind, int64_t value, int32_t delay = 0) {
    const float position[4] = {unit.mPos[0], unit.mPos[1], unit.mPos[2], 1.0f};
    gPopDamageNumber(kind, value, position, delay, &unit);
}

// The first "|" letter among the row's five effect letters, its parameter
// byte in `param`.
bool FindFollowUpLetter(const stcMagicDatRow* row, int32_t* param) {
    if (row == nullptr) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(row);
    for (int32_t i = 0; i < 5; ++i) {
        // Letters sit at bytes 312 to 316 and their parameters at 317 to 321 in the same order, so
        // this depends on the row's exact layout.
        if (bytes[312 + i] == '|') {
            *param = static_cast<int8_t>(bytes[317 + i]);
            return true;
        }
    }
    return false;
}

int32_t SkillType(const stcMagicDatRow* row) {
    return row != nullptr ? reinterpret_cast<const uint8_t*>(row)[kMagicDatType] : 0;
}

bool SkipsDefeatEffects(const stcBattleAction& a) { return a.mIsChainedApply() || a.mIsIndirect(); }

bool IsFree(const clsCharacter& u) { return u.mCarriedBy < 0 && u.mCarrying < 0; }

// Units that already stood in for someone during the application in
// progress; a fall inside a fall finds none of them again, so two leaders
// in each other's groups cannot hand the fall back and forth.
bool g_StoodIn[kBattleUnitCount];
int32_t g_SubstituteDepth = 0;

void ApplyActorDrains(clsCharacter& A, clsCharacter& T, stcBattleAction& a, int32_t i, int64_t v, bool sp) {
    stcCharaRecord& ra = *A.mRecord;
    stcCharaRecord& rt = *T.mRecord;
    // Passive 426: part of the loss comes back in the other pool.
    const int32_t u = rt.mGetPassiveSkillValue(426);
    if (u > 0) {
        int64_t c = Percent(v, u);
        if (c < 0) c = 0;
        // The gain goes to the pool that was not hit: a loss of 200 hp at 25 percent returns 50
        // sp. A healing result gives a negative share, which is held at 0.
        int64_t& other = Pool(rt, !sp);
        other += c;
        if (other > PoolMax(rt, !sp)) other = PoolMax(rt, !sp);
        if (other < 0) other = 0;
        Pop(T, sp ? kPopHeal : kPopSp, c);
    }
    // Both passives of the actor add up and take a share from the target's other pool: 10 and 5 on
    // a loss of 200 remove up to 30, stopping at 0.
    const int32_t s = ra.mGetPassiveSkillValue(321) + ra.mGetPassiveSkillValue(691);
    if (s > 0) {
        int64_t c = Percent(v, s);
        if (c < 0) c = 0;
        int64_t& other = Pool(rt, !sp);
        other -= c;
        if (other < 0) other = 0;
    }
    const int32_t passive = a.mGetResultPassive(i);
    if (passive == 423 || passive == 424) {
        int64_t gain = Percent(v, ra.mGetPassiveSkillValue(passive));
        if (gain < 1) gain = 1;
        // Passive 423 feeds the actor's pool of the same kind as the one hit, and 424 the opposite
        // one. On an hp hit, 423 gives hp and 424 gives sp, at least 1 either way.
        const bool toSp = passive == 423 ? sp : !sp;
        Pool(ra, toSp) += gain;
        Pop(A, toSp ? kPopSp : kPopHeal, gain);
    }
    if (a.mDrainPercent > 0) {
        const bool drainHp = T.mHasAreaEffect42();
        // Normally this moves sp; under area effect 42 it moves hp. The amount is a share of the
        // target's maximum, limited to what is left: 10 percent of 300 is 30, but only 20 if 20
        // remain.
        int64_t& from = Pool(rt, !drainHp);
        int64_t h = Percent(PoolMax(rt, !drainHp), a.mDrainPercent);
        if (h > from) h = from;
        if (h < 0) h = 0;
        from -= h;
        Pool(ra, !drainHp) += h;
        Pop(T, kPopDamage, h);
        Pop(A, drainHp ? kPopHeal : kPopSp, h);
    }
}

void ApplyFollowUpShare(clsCharacter& A, clsCharacter& T, const stcBattleAction& a) {
    const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(a.mSkillId));
    int32_t p = 0;
    if (a.mGetFollowUpKind() != 2 || !FindFollowUpLetter(row, &p)) return;
    stcCharaRecord& ra = *A.mRecord;
    stcCharaRecord& rt = *T.mRecord;
    const int32_t level = ra.mGetSkillLevel(static_cast<uint16_t>(a.mSkillId));
    const int64_t power = gGetMagicPowerValue(&ra, row, level);
    // The share grows with the losses of the actor's side. Two losses, a power of 10 and a
    // parameter of 5 give 2 * 15 + 5 = 35 percent of each maximum.
    const int64_t g = gGetLosses(A.mSide) * (power + p) + 5;
    int64_t a1 = Percent(rt.stat[0], g);
    int64_t a2 = Percent(rt.stat[1], g);
    // Under area effect 42 the amounts trade places, so hp changes by the share of maximum sp and
    // sp by the share of maximum hp.
    if (T.mHasAreaEffect42()) {
        const int64_t t = a1;
        a1 = a2;
        a2 = t;
    }
    // Area effect 37 turns the gain into a loss, held to what each pool has so that neither goes
    // below zero. The second number is delayed by 20 in both branches.
    if (T.mGetAreaEffect(37) != 0) {
        if (a1 > rt.hp) a1 = rt.hp;
        if (a2 > rt.sp) a2 = rt.sp;
        rt.hp -= a1;
        rt.sp -= a2;
        Pop(T, kPopDamage, a1);
        Pop(T, kPopSpLoss, a2, 20);
    } else {
        rt.hp += a1;
        rt.sp += a2;
        Pop(T, kPopHeal, a1);
        Pop(T, kPopSp, a2, 20);
    }
}

void PayHpCost(clsCharacter& A, clsCharacter& T, stcBattleAction& a) {
    if (a.mHpCostPercent <= 0) return;
    stcCharaRecord& ra = *A.mRecord;
    int64_t cost = 0;
    // The cost leaves the actor at least 1 hp. With 500 maximum hp and 10 percent it is 50, but an
    // actor with 30 hp pays 29 and one with 1 hp pays nothing.
    if (ra.hp > 1) {
        cost = Percent(ra.stat[0], a.mHpCostPercent);
        if (cost > ra.hp - 1) cost = ra.hp - 1;
    }
    if (T.mHasAreaEffect42()) {
        ra.sp -= cost;
        if (ra.sp < 0) ra.sp = 0;
        Pop(A, kPopSp, cost);
    } else {
        // The old hp is read before the loss because the gauge is given the earlier value.
        const int64_t old = ra.hp;
        ra.hp -= cost;
        Pop(A, kPopDamage, cost);
        A.mSetHpGauge(old, 60);
    }
    // Cleared so that an action applied to several targets charges its actor once, at the first
    // target.
    a.mHpCostPercent = 0;
}

bool MayBeRequested(const clsCharacter& T) {
    const stcCharaRecord& rt = *T.mRecord;
    return rt.objectValue == 0 && !T.mIsRecordlessSpecial() && rt.classId != 5405 && T.mCaptureMark == 0 &&
           T.mShareLinkSet == 0;
}

void Requests(clsCharacter* A, clsCharacter& T, const stcBattleAction& a, bool down) {
    const stcCharaRecord& rt = *T.mRecord;
    const bool skip = SkipsDefeatEffects(a);
    if (A != nullptr && A->mRecord != nullptr) {
        const stcCharaRecord& ra = *A->mRecord;
        // This test comes first on purpose of order: once mCaptureMark is set, both later
        // share-link requests for this target are refused.
        if ((A->mSide == 0 || A->mIsSide3SpecialClass()) && gHasPassiveSkill(&ra, 855) && T.mSide == 1 &&
            MayBeRequested(T) && down && gIsReviveAllowed() && !skip)
            T.mCaptureMark = 1;
        if (gHasPassiveSkill(&ra, 868) && A->mSide != 2 && A->mSide != 3 && T.mSide != A->mSide && T.mSide != 2 &&
            T.mSide != 3 && MayBeRequested(T) && IsFree(T) && !g_MapGimmicks.mIsAnyOnCell(T.mCellX, T.mCellZ) &&
            down && !skip) {
            if (A->mSide == 0) {
                // On side 0 the link takes the actor's first pair key, or 0 when it has no pair.
                // Other sides pass -1 and raise the notice instead.
                if (gIsReviveAllowed()) T.mSetShareLink(ra.pairCount > 0 ? ra.pairKey[0] : 0);
            } else {
                T.mSetShareLink(-1);
                T.mReviveNotice = 1;
            }
        }
    }
    // Unlike the two requests above, this one rests on the target's own passive, so it also works
    // without an actor. It needs a target that is not carried or carrying, not already revived and
    // not on the start marker.
    if (T.mSide != 2 && T.mSide != 3 && T.mCaptureMark == 0 && T.mShareLinkSet == 0 && IsFree(T) &&
        T.mRevived == 0 && !g_MapGimmicks.mIsStartMarkerOnCell(T.mCellX, T.mCellZ) && gHasPassiveSkill(&rt, 869)) {
        if (!down || skip) return;
        if (T.mSide == 0) {
            if (gIsReviveAllowed()) T.mSetShareLink(-1);
        } else {
            T.mSetShareLink(-1);
            T.mReviveNotice = 1;
        }
    }
}

void FallOfSubstitute(clsCharacter* A, clsCharacter& T, const stcBattleAction& a, bool sp, bool quiet) {
    // A new application starts with nobody having stood in.
    if (g_SubstituteDepth == 0)
        for (bool& b : g_StoodIn) b = false;
    const int32_t w = a.mFindSubstitute(T.mRecord, g_StoodIn);
    if (w < 0) return;
    // A unit that brought itself down gets no substitute.
    if (A != nullptr && A->mRecord == T.mRecord) return;
    clsCharacter& sub = g_BattleUnits[w];
    if (sub.mRecord == nullptr) return;
    // Marked before the nested application, so a fall inside it cannot pick this unit again.
    g_StoodIn[w] = true;
    // Copied before the substitute falls, while its pool is still intact. If the substitute has
    // 120 hp, the target goes on with 120 and the substitute then receives a result of 120.
    Pool(*T.mRecord, sp) = Pool(*sub.mRecord, sp);
    T.mClearShareLink();
    stcBattleAction local;
    local.mClear();
    local.mAddTarget(0, w);
    local.mSetResult(0, sub.mRecord->hp);
    // The chained mark makes SkipsDefeatEffects true, so the substitute cannot survive through
    // passive 838 or raise a revive request.
    local.mSetChainedApply();
    // Saved and put back afterwards, so returning from an inner fall leaves the flag as the outer
    // one had set it.
    const int32_t saved = gCheckGameFlag(kIgnoreAreaFlag);
    gPutGameFlag(kIgnoreAreaFlag, 1);
    ++g_SubstituteDepth;
    // The fall runs through the whole application again.
    gApplyActionToTarget(nullptr, &sub, &local, 0, 1, false);
    --g_SubstituteDepth;
    gPutGameFlag(kIgnoreAreaFlag, saved);
    if (!quiet) gShowBattleNotice(gGetText(kSubstituteText), nullptr, -1, 246, -1, 60, kNoticeBlue, 0);
}

}  // namespace

void gApplyDamageToStats(clsCharacter* actor, clsCharacter* target, stcBattleAction* action, int32_t position,
                         bool quiet) {
    if (target == nullptr || target->mRecord == nullptr || action == nullptr) return;
    // An actor without a record counts as no actor, which lets the helpers below use its record
    // unchecked.
    clsCharacter* A = actor != nullptr && actor->mRecord != nullptr ? actor : nullptr;
    clsCharacter& T = *target;
    stcBattleAction& a = *action;
    stcCharaRecord& rt = *T.mRecord;
    const int64_t v = a.mGetResult(position);
    const bool sp = T.mHasAreaEffect42();

    // A healing result is negative, so -v hands over a positive amount. This applies to hp only,
    // for skills of type 4 with follow-up kind 2.
    if (a.mGetFollowUpKind() == 2 && v < 0 && !sp &&
        SkillType(g_MagicDat.mFindRow(static_cast<uint16_t>(a.mSkillId))) == 4)
        T.mSetRecoverPercent(-v);

    int64_t& pool = Pool(rt, sp);
    // Losses are positive and gains negative, so one subtraction serves both. Only sp is floored
    // at once; hp may stay below zero until the fall is settled.
    pool -= v;
    if (sp && pool < 0) pool = 0;

    if (A != nullptr) {
        ApplyActorDrains(*A, T, a, position, v, sp);
        ApplyFollowUpShare(*A, T, a);
        PayHpCost(*A, T, a);
    }

    // The pool is read again because the drains and the follow-up share may have changed it since
    // the result was applied.
    if (Pool(rt, sp) > 0) return;
    bool down = true;
    // While the count in byte9066 is below passive 888, the function returns here, before any
    // request or substitute is considered.
    if (rt.byte9066 < rt.mGetPassiveSkillValue(888)) {
        if (!quiet) T.mReviveMark = 1;
        return;
    }
    // The target survives with 1 point and status 2 instead of falling. Clearing down keeps the
    // steps below from treating it as defeated.
    if (!SkipsDefeatEffects(a) && gHasPassiveSkill(&rt, 838) && rt.statusValue[49] != 99 &&
        gCheckGameFlag(2070) == 0 && T.mIsFreeOfStatus2()) {
        T.mApplyStatus2();
        Pool(rt, sp) = 1;
        down = false;
    }
    if (!quiet) Requests(A, T, a, down);
    if (down) FallOfSubstitute(A, T, a, sp, quiet);
}

void gApplyActionStatusEffects(clsCharacter* actor, clsCharacter* target, const stcBattleAction* action,
                               int32_t position) {
    if (target == nullptr || target->mRecord == nullptr || action == nullptr) return;
    clsCharacter& T = *target;
    stcCharaRecord& rt = *T.mRecord;
    const stcCharaRecord* source = actor != nullptr ? actor->mRecord : nullptr;
    const int32_t i = position;
    auto amount = [&](int32_t k) { return action->mGetStatusAmount(i, k); };
    auto param = [&](int32_t k) { return action->mGetStatusParam(i, k); };

    const bool isProtected = T.mAvoidsAreaEffects();
    for (int32_t k = 0; k <= 16; ++k) {
        const int32_t x = amount(k);
        const int32_t c = rt.statusValue[k];
        // For slots 0 to 5 a positive amount is the harmful direction, for 6 to 16 a negative one.
        // A protected target skips harmful changes and still takes the helpful ones.
        const bool harmful = k <= 5 ? x > 0 : x < 0;
        if (isProtected && harmful) continue;
        int32_t n = c;
        // With equal signs the stronger value stays, and with opposite signs the new one replaces
        // the old. Holding 20, an amount of 30 gives 30, 10 leaves 20 and -10 gives -10.
        if (x > 0) n = c >= 0 ? (x > c ? x : c) : x;
        if (x < 0) n = c > 0 ? x : (x < c ? x : c);
        // Slots 0 to 5 hold 0 to 3, slots 6 to 13 hold -50 to 100 and slots 14 to 16 hold -100 to
        // 100. An amount of -120 therefore always brings slots 1 to 5 to 0.
        const int32_t lo = k <= 5 ? 0 : k <= 13 ? -50 : -100;
        const int32_t hi = k <= 5 ? 3 : 100;
        if (n < lo) n = lo;
        if (n > hi) n = hi;
        rt.statusValue[k] = static_cast<int8_t>(n);
        if (x == 0) continue;
        if (k >= 1 && k <= 5) {
            if (x < 0) {
                rt.statusTurns[k] = 0;
                continue;
            }
            // The old statuses are cleared before mSetStatus writes n, so the value stored above
            // has to be written again. Clearing afterwards would wipe the new status.
            rt.mClearStatus1To7();
        }
        rt.mSetStatus(source, k, n, param(k));
    }

    for (int32_t k = 17; k <= 19; ++k) {
        if (amount(k) > 0) {
            // The tens digit tells the slot and the rest is the amount: slot 18 with amount 3
            // stores 23. The first positive slot wins.
            rt.battleBytes[kModeByte] = static_cast<uint8_t>(amount(k) + (k - 16) * 10);
            break;
        }
    }

    static constexpr int32_t kPlain[] = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 32, 34, 35, 36, 39};
    for (int32_t k : kPlain)
        if (amount(k) > 0) rt.mSetStatus(source, k, amount(k), param(k));

    auto put = [&](int32_t k, int32_t value, int32_t turns) {
        rt.statusValue[k] = static_cast<int8_t>(value);
        // Turns are stored in a signed byte, so the cap of 127 keeps a repeatedly extended status
        // from wrapping to a negative count.
        rt.statusTurns[k] = static_cast<int8_t>(turns > 127 ? 127 : turns);
    };
    if (amount(33) > 0) put(33, amount(33), 1);
    // Statuses 40 and 41 exclude each other. When one action carries both, 41 remains because it
    // is handled last.
    if (amount(40) > 0) {
        rt.mSetStatus(source, 40, amount(40), param(40));
        put(41, 0, 0);
    }
    if (amount(41) > 0) {
        rt.mSetStatus(source, 41, amount(41), param(41));
        put(40, 0, 0);
    }
    // Repeated use extends the status: with 2 turns left it runs for 5. Status 47 works the same
    // way.
    if (amount(42) > 0) put(42, amount(42), rt.statusTurns[42] + 3);
    if (amount(45) > 0) put(45, 100, 1);
    if (amount(46) > 0) put(46, 100, 99);
    if (amount(47) > 0) put(47, amount(47), rt.statusTurns[47] + 3);
    if (amount(48) > 0) put(48, 100, 99);

    if (amount(49) > 0) {
        T.mForceAiType(2);
        // Sides 0 and 3 go to 3 and the others to 2. The record's origin has to follow, since
        // other rules read the side from there.
        const uint8_t side = T.mSide == 0 || T.mSide == 3 ? 3 : 2;
        T.mSide = side;
        rt.origin = side;
        put(49, amount(49), 3);
        // The stats are recalculated before hp and sp are refilled, so the refill uses the new
        // maxima. The gauge is given the hp from before the refill.
        gRecalcCharacter(&rt, 0, 1);
        T.mSetHpGauge(rt.hp, 0);
        rt.hp = rt.stat[0];
        rt.sp = rt.stat[1];
    }

    // Checked after all slots are written, so the marker goes only when no status still needs it.
    // Zeroing the motion keeps later calls from stopping it again.
    if (!T.mHasStatusIcon() && T.mStatusMarker != nullptr && T.mStatusMarkerMotion != 0) {
        T.mStatusMarkerMotion = 0;
        T.mStatusMarker->mStop();
        T.mStatusMarker->mSetVisible(0);
        T.mStatusMarker->mApplyVisible();
    }
}
