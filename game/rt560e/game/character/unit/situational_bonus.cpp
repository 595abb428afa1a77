/*
 * Works out what a unit gains or loses from the battle around it: a clamped total that is
 * returned, and modifiers written into the unit's own record. The calculation starts by clearing
 * those fields, then one pass over g_BattleUnits fills a Tallies and adjusts some modifiers
 * directly. After the pass the tallies are weighed with the unit's own passive values to form the
 * total. Other units are only read, and a repeated call starts afresh instead of piling up.
 */
#include "game/rt560e/game/character/unit/situational_bonus.h"

#include <initializer_list>

#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/chara_relation.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/item_world_units.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"

namespace {

// Scratch sums for one calculation. The arrays of four are indexed by team, and equip by item kind
// first. Only team counts the unit itself; the other tallies cover other units.
struct Tallies {
    int32_t team[4] = {};
    int32_t kindA[4] = {}, kindB[4] = {};
    int32_t category1[4] = {}, family208[4] = {}, family205[4] = {};
    int32_t equip[8][4] = {};  // item kinds 1-5 and 7
    int32_t linked[4] = {};
    int32_t p841[4] = {};
    int32_t group206[4] = {};
    int32_t group206Total = 0;
    int16_t poses[kSituationalPoseCapacity] = {};
    int32_t poseCount = 0;
    int32_t sameFamilyGeneric = 0, class5330 = 0;
    int64_t ally201 = 0, ally202 = 0, ally207 = 0, ally825 = 0, ally233 = 0, ally234 = 0;
    int64_t ally209[4] = {};
    int32_t committeeAllies = 0;
    int64_t opponent = 0, enemy128 = 0;
    int64_t worst10 = 0, worst370 = 0, bond = 0;
    int32_t adjAlly = 0, adjEnemy = 0, adjKindB = 0, adjCommittee = 0;
    int64_t drain = 0;
    int64_t near101 = 0, near102 = 0, near103 = 0, near104 = 0, near105 = 0, near110 = 0, near654 = 0, near655 = 0;
    int64_t pen111 = 0, pen112 = 0, pen113 = 0;
    // Stands for no match: only distances 1 to 5 are ever stored, and the later test accepts only
    // those.
    int32_t nearest = 99;
    int64_t adjust[3] = {};
};

bool KindA(int32_t k) { return k == 1 || k == 11; }
bool KindB(int32_t k) { return k == 2 || k == 12; }
// Masking keeps the index within the four-entry arrays for any origin: 5 becomes 1 and -1 becomes
// 3.
int32_t Team(int32_t t) { return t & 3; }
int64_t ClampI(int64_t x, int64_t lo, int64_t hi) { return x < lo ? lo : x > hi ? hi : x; }
int64_t MinI(int64_t a, int64_t b) { return a < b ? a : b; }

int32_t Category(const stcCharaRecord& r) {
    const uint8_t* row = r.mGetClassRow();
    // A missing class row gives category 0, which sends the unit down the same path as any
    // category other than 1.
    return row != nullptr ? row[kCharDatCategory] : 0;
}
bool Opposed(const stcCharaRecord& z, int32_t t) { return gAreTeamsOpposed(z.origin, t); }
bool IsObject(const stcCharaRecord& r) { return gIsObjectUnit(&r) || r.mIsClass5000Group(); }

// A relation slot of the kind that counts: active with a non-zero state.
int32_t CountingSlot(const stcCharaRecord& r, int32_t kind) {
    const int32_t slot = r.relation.mFindSlotByKind(kind);
    return slot >= 0 && r.relation.mIsSlotActive(slot) && r.relation.mGetSlotState(slot) != 0 ? slot : -1;
}

// Index 8 is kept in word6148, apart from the situational array, so modifiers should go through
// these helpers. Values are narrowed to 16 bits without a limit; ClampModifier is the separate
// step that bounds them.
void SetModifier(stcCharaRecord& r, int32_t i, int64_t value) {
    if (i == 8)
        r.word6148 = static_cast<int16_t>(value);
    else
        r.situational[i] = static_cast<int16_t>(value);
}
int64_t Modifier(const stcCharaRecord& r, int32_t i) { return i == 8 ? r.word6148 : r.situational[i]; }
void AddModifier(stcCharaRecord& r, int32_t i, int64_t value) { SetModifier(r, i, Modifier(r, i) + value); }
void ClampModifier(stcCharaRecord& r, int32_t i, int64_t lo, int64_t hi) {
    SetModifier(r, i, ClampI(Modifier(r, i), lo, hi));
}

// Units linked to the unit through a run of adjacent units (any team),
// the unit itself left out.
int32_t CountChainOthers(const clsCharacter* unit) {
    // A breadth-first search over adjacency. A unit is marked when it is queued, so it enters at
    // most once and the queue cannot outgrow the unit array. With A, B and C in a row, each next
    // to the following one, the count from A is 2.
    bool inChain[kBattleUnitCount] = {};
    int32_t queue[kBattleUnitCount];
    int32_t head = 0, tail = 0, others = 0;
    const int32_t self = gUnitOwnIndex(unit);
    if (self < 0) return 0;
    inChain[self] = true;
    queue[tail++] = self;
    while (head < tail) {
        const clsCharacter& at = g_BattleUnits[queue[head++]];
        for (int32_t i = 0; i < kBattleUnitCount; ++i) {
            const clsCharacter& other = g_BattleUnits[i];
            if (inChain[i] || !other.mIsActive() || other.mRecord == nullptr || gGetUnitLifeState(&other) == 2) continue;
            if (!gUnitsWithinDistance(at, other, 1)) continue;
            inChain[i] = true;
            queue[tail++] = i;
            ++others;
        }
    }
    return others;
}

// Has to run before any modifier is set, because most later steps add to what is already there.
void ClearFields(stcCharaRecord& r) {
    for (int16_t& m : r.situational) m = 0;
    r.word6148 = 0;
    r.word4492 = r.word4494 = r.word4496 = 0;
    r.byte6131 = 0;
}

}  // namespace

int32_t gCalcSituationalBonus(const clsCharacter* unit) {
    // Gate and reset.
    if (unit == nullptr || !unit->mIsActive() || unit->mRecord == nullptr || unit->mCarriedBy >= 0) return 0;
    stcCharaRecord& R = *unit->mRecord;
    // Units turned away up to this point return before ClearFields, so their record keeps the
    // values it had.
    if (R.classGroup == 51 || R.classGroup == 52 || R.classFamily == 481) return 0;
    ClearFields(R);
    auto v = [&](int32_t id) -> int64_t { return R.mGetPassiveSkillValue(id); };
    auto has = [&](int32_t id) { return gHasPassiveSkill(&R, id); };
    if (unit->mCountdown != 0 && v(613) > 0) {
        SetModifier(R, 2, v(613));
        SetModifier(R, 6, v(613));
    }
    // These calls replace and do not add. On odd turns passive 818 therefore overwrites what 613
    // put in modifier 2, and on even turns it overwrites what 641 put in modifier 4.
    const bool odd = (g_GameWork.battleTurn & 1) != 0;
    if (odd) {
        if (has(641)) SetModifier(R, 7, -v(641));
        if (has(818)) SetModifier(R, 2, v(818));
        if (has(819)) SetModifier(R, 3, v(819));
    } else {
        if (has(641)) SetModifier(R, 4, v(641));
        if (has(818)) SetModifier(R, 4, v(818));
        if (has(819)) SetModifier(R, 7, v(819));
    }
    const int32_t T = Team(R.origin);
    Tallies t;
    // The pass below skips the unit itself, so it is counted here; a tally of 1 later means it has
    // no other team member in the battle.
    t.team[T] = 1;
    int64_t result = 0;
    // Objects skip the whole block: they keep only the modifiers set above and return 0.
    if (!IsObject(R)) {
        // Relations of kinds 2 and 6 count only for units of side 0; -1 switches the matching step
        // in the pass off.
        const int32_t slot2 = unit->mSide == 0 ? CountingSlot(R, 2) : -1;
        const int32_t slot6 = unit->mSide == 0 ? CountingSlot(R, 6) : -1;
        const bool flagAllies = gCheckGameFlag(1400) != 0 || gCheckGameFlag(1380) != 0;
        for (const clsCharacter& X : g_BattleUnits) {
            if (&X == unit || !X.mIsActive() || gGetUnitLifeState(&X) == 2 || X.mRecord == nullptr) continue;
            const stcCharaRecord& Z = *X.mRecord;
            auto vX = [&](int32_t id) -> int64_t { return Z.mGetPassiveSkillValue(id); };
            const int32_t zt = Team(Z.origin);
            // 1. Distinct poses of family-481 units, while the list has room.
            if (Z.classFamily == 481) {
                // Done before the object filter below, so a family-481 unit adds its pose even if
                // it is an object.
                bool known = false;
                for (int32_t k = 0; k < t.poseCount; ++k) known = known || t.poses[k] == X.mPose;
                if (!known && t.poseCount < kSituationalPoseCapacity) t.poses[t.poseCount++] = X.mPose;
            }
            if (IsObject(Z)) continue;
            ++t.team[zt];
            if (Z.classId >= 5330 && Z.classId <= 5368) ++t.class5330;
            if (vX(841) != 0) ++t.p841[zt];
            if (gIsGenericClassId(Z.classId) && Z.classFamily == R.classFamily) ++t.sameFamilyGeneric;
            if (KindA(Z.classKind)) ++t.kindA[zt];
            if (KindB(Z.classKind)) ++t.kindB[zt];
            if (Z.mIsFamily30Group()) {
                ++t.group206[zt];
                ++t.group206Total;
            }
            // Equipment and link tallies cover only units outside category 1, and the family 208
            // and 205 tallies only those inside it.
            if (Category(Z) == 1) {
                ++t.category1[zt];
                if (Z.classFamily == 208) ++t.family208[zt];
                if (Z.classFamily == 205) ++t.family205[zt];
            } else {
                for (int32_t k : {1, 2, 3, 4, 5, 7})
                    if (Z.mHasEquippedItemKind(k)) ++t.equip[k][zt];
                if (X.mLinked != 0) ++t.linked[zt];
            }
            const bool opposed = Opposed(Z, T);
            if (opposed) {
                // The unit's own value, added once per opposed unit up to 100: a value of 30
                // against four foes runs 30, 60, 90, 100.
                t.enemy128 = MinI(t.enemy128 + v(128), 100);
                AddModifier(R, 1, -vX(216));
                // Clamped after each unit, not once at the end, so the order of g_BattleUnits can
                // affect the outcome. At -100, a further foe changes nothing, and an ally worth 10
                // then brings it to -90.
                ClampModifier(R, 1, -100, 50);
            }
            bool ally;
            bool opponent;
            if (flagAllies) {
                // While either flag is set, teams 0 and 3 can be allies, but not evenly: a team 0
                // unit counts all of team 3, whereas a team 3 unit counts team 0 only if its class
                // is 370 or 500.
                ally = zt == T || (zt == 3 && T == 0) || (zt == 0 && T == 3 && (R.classId == 370 || R.classId == 500));
                opponent = opposed;
            } else {
                ally = zt == T;
                // Without the flags every other team is an opponent here, whether or not
                // gAreTeamsOpposed agrees.
                opponent = !ally;
            }
            if (ally) {
                t.ally201 += vX(201) + vX(889);
                t.ally202 += vX(202);
                t.ally207 += vX(207);
                t.ally825 += vX(825);
                t.ally233 += vX(233);
                t.ally234 += vX(234);
                t.ally209[T] += vX(209);
                if (gCharasShareCommittee(&R, &Z)) ++t.committeeAllies;
            } else if (opponent) {
                t.opponent += vX(211) + vX(889);
            }
            if (X.mSide == unit->mSide && Z.stat[0] > 0) {
                // The missing share of HP in percent: 150 left of 200 gives 25. The check on
                // stat[0] above prevents a division by zero. For each of the two classes the
                // largest share is kept.
                const int64_t missing = (Z.stat[0] - Z.hp) * 100 / Z.stat[0];
                if (Z.classId == 10 && (t.worst10 == 0 || t.worst10 < missing)) t.worst10 = missing;
                if (Z.classId == 370 && (t.worst370 == 0 || t.worst370 < missing)) t.worst370 = missing;
            }
            if (slot2 >= 0 && X.mSide == unit->mSide && R.relation.mGetPartnerUid(slot2) == Z.charaNumber)
                t.bond += gGetRelatedChartValue(R.relation.mGetRowId(slot2));
            if (slot6 >= 0 && X.mSide == unit->mSide && R.relation.mGetPartnerUid(slot6) == Z.charaNumber) {
                // The chart value is multiplied by the number of matching equipment pieces, so 2
                // with three matches adds 6 to modifiers 3 and 7.
                const int64_t w = gGetRelatedChartValue(R.relation.mGetRowId(slot6));
                const int64_t n = R.mCountSameEquipment(&Z);
                AddModifier(R, 3, w * n);
                AddModifier(R, 7, w * n);
            }
            // Carried units have counted for the battle-wide tallies so far, but not for anything
            // below that depends on position.
            if (X.mCarriedBy >= 0) continue;
            // Taken from every other character on the field, whatever its team or distance.
            if (Z.charaNumber != R.charaNumber) t.adjust[0] -= vX(896);
            if (zt == T && (Z.classId == 10 || Z.classId == 370 || Z.classId == 5466)) {
                // Tries distances outward and stops at the first that fits, which is the smallest
                // one. A unit farther than 5 leaves nearest unchanged.
                for (int32_t d = 1; d <= 5; ++d) {
                    if (gUnitsWithinDistance(*unit, X, d)) {
                        if (d < t.nearest) t.nearest = d;
                        break;
                    }
                }
            }
            if (!gUnitsWithinDistance(*unit, X, 1)) continue;
            if (zt == T) {
                t.drain += vX(895);
                ++t.adjAlly;
                t.near110 += vX(110);
                t.near101 += vX(101);
                t.near102 += vX(102);
                t.near103 += vX(103);
                if (KindB(Z.classKind)) ++t.adjKindB;
                t.near104 += vX(104);
                t.near105 += vX(105);
                t.near654 += vX(654);
                t.near655 += vX(655);
                AddModifier(R, 2, vX(181));
                // This uses the unit's own value, once per adjacent ally, while the lines around
                // it take the neighbour's.
                AddModifier(R, 2, v(109));
                AddModifier(R, 3, vX(697) + vX(182));
                AddModifier(R, 4, vX(183));
                AddModifier(R, 5, vX(184));
                AddModifier(R, 6, vX(185));
                AddModifier(R, 7, vX(697) + vX(186));
                for (int64_t& a : t.adjust) a += vX(187);
                AddModifier(R, 1, vX(191));
                ClampModifier(R, 1, -100, 50);
                if (Z.classId == 40 || Z.classId == 50 || Z.classId == 5456) AddModifier(R, 2, v(874));
                // Bounds the running values after each adjacent ally, including what was set
                // before the pass. A modifier at 95 that gains 10 is held at 100, so a later loss
                // of 20 leaves 80 and not 85.
                for (int32_t m = 2; m <= 7; ++m) ClampModifier(R, m, -50, 100);
                if (gCharasShareCommittee(&R, &Z)) ++t.adjCommittee;
            } else if (opposed) {
                t.drain += vX(895);
                AddModifier(R, 8, vX(117));
                // Only the upper end is limited here.
                if (Modifier(R, 8) > 20) SetModifier(R, 8, 20);
                t.pen112 = MinI(t.pen112 + vX(112), 100);
                if (KindA(R.classKind)) t.pen113 = MinI(t.pen113 + vX(113), 100);
                ++t.adjEnemy;
                if (!R.mIsFlaggedInMode6())
                    for (int64_t& a : t.adjust) a -= vX(114);
                // Replaces whatever modifier 5 held; allies met later in the pass can still raise
                // it again.
                if (vX(118) != 0 && R.defeatFactor == 0) SetModifier(R, 5, -50);
                AddModifier(R, 7, -vX(859));
                if (Modifier(R, 7) < -50) SetModifier(R, 7, -50);
            }
            // Tests for a different team, not an opposed one, so adjacent neutral units count too.
            if (zt != T && KindB(R.classKind)) t.pen111 = MinI(t.pen111 + vX(111), 100);
        }
        R.word4492 = static_cast<int16_t>(t.adjust[0]);
        R.word4494 = static_cast<int16_t>(t.adjust[1]);
        R.word4496 = static_cast<int16_t>(t.adjust[2]);

        int64_t s = t.bond;
        if (v(133) > 0) s += v(133) * R.battleBytes[2];
        // Only full tens of missing HP count: 37 percent missing gives 3 steps of the value.
        if (has(812)) s += v(812) * (t.worst10 / 10) + v(812) * (t.worst370 / 10);
        if (has(816)) s += v(816) * gGetFamily207Defeats();
        const int32_t charge = R.battleBytes[3];
        if (has(803) && charge > 0) s += v(803);
        if (has(999)) s += MinI(charge, 5) * v(803);
        const stcGimmickPos& marker = g_MapGimmicks.mStart;
        if (T == 0 && v(808) > 0 && marker.mPresent != 0) {
            const int32_t cx = static_cast<int32_t>(marker.mX + 6.0f) / 12;
            const int32_t cz = static_cast<int32_t>(marker.mZ + 6.0f) / 12;
            const int32_t ux = static_cast<int32_t>(unit->mPos[0] / 12.0f), uz = static_cast<int32_t>(unit->mPos[2] / 12.0f);
            // Adding 6 before dividing rounds the marker to its nearest cell. The weight is 10
            // less the steps along x and z: 3 and 4 cells away leave 3 times the value, and 10 or
            // more steps leave nothing.
            const int32_t k = 10 - ((cx > ux ? cx - ux : ux - cx) + (cz > uz ? cz - uz : uz - cz));
            if (k > 0) s += k * v(808);
        }
        if (v(849) > 0) s += v(849) * unit->mGetRecordCounter2();
        s += v(701) * t.adjCommittee + v(840) * t.committeeAllies;
        if (unit->mReviveMark == 1) s += v(879);
        if (t.near110 > 0) s += t.near110;
        if (KindA(R.classKind) && t.near101 > 0) s += t.near101;
        if (KindB(R.classKind) && t.near102 > 0) s += t.near102;
        if (unit->mGetClassDisplayType() == 1) {
            if (t.near103 > 0) s += t.near103;
            if (t.ally209[T] > 0) AddModifier(R, 2, t.ally209[T]);
        }
        if (t.pen112 > 0) s -= t.pen112;
        if (t.enemy128 > 0) s += t.enemy128;
        if (t.pen113 > 0) s -= t.pen113;
        if (t.drain > 0) s -= t.drain;
        if (t.pen111 > 0) s -= t.pen111;
        if (t.ally201 > 0) s += t.ally201;
        if (t.opponent > 0) s -= t.opponent;
        if (unit->mIsClassFamily207()) s += t.ally202 + t.near104;
        if (R.classFamily == 205)
            s += t.ally207 + t.near105;
        else if (R.classFamily == 208)
            s += t.near654;
        if (R.classFamily == 114) s += t.ally825;
        if (R.classFamily == 126) s += t.ally233;
        if (R.classFamily == 127) s += t.ally234;
        if (t.near655 > 0 && unit->mIsClass100Group()) s += t.near655;
        // Each step beyond the first costs 10: a value of 50 with the nearest such unit at
        // distance 3 adds 30.
        if (t.nearest >= 1 && t.nearest <= 5 && v(694) > 0) s += v(694) - 10 * (t.nearest - 1);
        if (v(107) > 0 && t.adjKindB > 0) s += t.adjKindB * v(107);
        if (v(108) > 0 && t.adjEnemy > 0) s += t.adjEnemy * v(108);
        // For team 0, being the only unit is not enough: the deploy count must be zero as well.
        if (v(121) > 0 && t.team[T] == 1 && (T != 0 || gGetDeployCount() == 0)) s += v(121);
        if (v(677) > 0 && t.team[T] == 1) s += v(677);
        // Passives with a zero or negative value add nothing, whatever the tally.
        auto addTimes = [&](int32_t id, int64_t tally) {
            if (v(id) > 0) s += v(id) * tally;
        };
        addTimes(122, t.kindA[T]);
        addTimes(123, t.kindB[T]);
        addTimes(131, t.category1[T]);
        addTimes(999, t.family208[T]);
        addTimes(656, t.family208[0] + t.family208[1] + t.family208[2] + t.family208[3]);
        addTimes(875, t.family205[T]);
        addTimes(837, t.group206Total);
        // The tally leaves out the unit itself, so six others on its team must have the passive.
        if (v(841) > 0 && t.p841[T] >= 6) s += v(841);
        addTimes(602, t.equip[1][T]);
        addTimes(621, t.equip[2][T]);
        addTimes(650, t.equip[3][T]);
        addTimes(639, t.equip[4][T]);
        addTimes(647, t.equip[5][T]);
        addTimes(678, t.equip[7][T]);
        addTimes(616, gGetHits(T));
        // The unit's own kind is not in these tallies, so it does not stop the bonus.
        if (v(670) > 0 && t.kindA[T] == 0 && t.kindB[T] > 0) s += v(670) * t.kindB[T];
        if (v(860) > 0 && t.kindB[T] == 0 && t.kindA[T] > 0) s += v(860) * t.kindA[T];
        // The passive acts only as a switch here; the amount comes from mRecoverPercent.
        if (v(858) > 0) s += unit->mRecoverPercent;
        if (v(659) > 0) s += v(659) * unit->mGetLinkCount();
        if (R.count9067 > 0 && v(877) > 0) s += v(877) * R.count9067;
        if (unit->mLinked == 1 && v(878) > 0) s += v(878);
        if (R.mHasTimedState() && v(881) > 0) s += v(881);
        // Only the low byte is used, and it is read as signed.
        const int32_t ailments = static_cast<int8_t>(R.word9069.mGet() & 0xFF);
        if (ailments != 0 && v(885) > 0) s += v(885) * ailments;
        addTimes(675, g_GameWork.throwValue.mBytes[T]);
        addTimes(685, t.linked[T]);
        addTimes(125, gGetLosses(T));
        addTimes(124, gGetDefeats(T));
        // Modifiers changed from here on come after the clamps of the pass, so those bounds no
        // longer hold them.
        if (v(126) > 0) AddModifier(R, 4, v(126) * gGetLosses(T));
        if (v(127) > 0 && t.sameFamilyGeneric > 0) s += t.sameFamilyGeneric * v(127);
        // Four distinct poses at a value of 30 would make 120 and are cut to 100.
        if (v(129) > 0) s += MinI(t.poseCount * v(129), 100);
        if (v(821) > 0) s += MinI(t.class5330 * v(821), 100);
        if (t.adjEnemy == 0) {
            if (v(141) > 0) AddModifier(R, 2, v(141));
            if (v(142) > 0) AddModifier(R, 6, v(142));
        }
        // ClearFields zeroed the byte, so it ends up holding the passive's value cut to 8 bits.
        if (v(676) > 0 && unit->mTurnState >= 2) R.byte6131 = static_cast<uint8_t>(R.byte6131 + v(676));
        if (v(690) > 0) AddModifier(R, 5, v(690) * unit->mMoveCount);
        // The chain search scans all units for each member, so it runs only when the passive is
        // present.
        if (v(898) > 0) s += v(898) * CountChainOthers(unit);
        if (v(900) > 0 && R.statusTurns[44] > 0) s += v(900);
        if (v(895) > 0 && t.adjAlly + t.adjEnemy > 0) s += v(895) * (t.adjAlly + t.adjEnemy);
        // The total is bounded once, at the end, so large gains can offset large losses: 180 less
        // 100 gives 80.
        result = ClampI(s, -50, 100);
    }
    bool allFlags = true;
    // Only a unit with all six class flags, 6 to 11, is spared a negative total; its modifiers
    // stay as computed.
    for (int32_t k = 6; k <= 11; ++k) allFlags = allFlags && R.mHasClassFlag(k);
    if (allFlags && result < 0) result = 0;
    return static_cast<int32_t>(result);
}
