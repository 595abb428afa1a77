#include "game/rt560e/game/character/unit/chara_recalc.h"

#include <algorithm>

#include "game/rt560e/game/character/chara_exp.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/chara_relation.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/play_record_levels.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/layout_support.h"
#include "game/rt560e/game/gamefuncs/magic_learning.h"
#include "game/rt560e/game/gamefuncs/rule_standins.h"

namespace {

constexpr int64_t kStatCap = 99999999;
// A stored base stat, and an equipped item's stat, is held to this bound
// before it is used: far above any stat the cap lets through, low enough
// that the growth's hundredths and the equipment's and passives' shares of
// it stay within 64 bits (a damaged save may hold any value).
constexpr int64_t kBaseStatHold = kStatCap * 10000;
constexpr int32_t kHabitCap = 99999;
constexpr size_t kClassRowAttackRange = 424;
constexpr size_t kClassRowCategory = 664;
// Aptitudes as 16-bit percents: computed, base and bonus, eight each.
constexpr int32_t kAptitude = 0;
constexpr int32_t kBaseAptitude = 8;
constexpr int32_t kAptitudeBonus = 16;
// The item effect types of the HP and SP effects.
constexpr int32_t kItemEffectHp = 17;
constexpr int32_t kItemEffectSp = 18;

int64_t v(const stcRecalcWork& w, int32_t id) { return w.record->mGetPassiveSkillValue(id); }
int64_t vAt(const stcRecalcWork& w, int32_t id, int64_t hp) { return w.record->mGetPassiveSkillValue(id, hp); }
bool has(const stcRecalcWork& w, int32_t id) { return gHasPassiveSkill(w.record, id); }

int64_t Raise(int64_t x, int64_t p) { return x * (100 + p) / 100; }
int64_t Scale(int64_t x, int64_t p) { return x * p / 100; }

bool StatusActive(const stcCharaRecord& r, int32_t k) { return r.statusTurns[k] > 0; }
bool HasClassFlag(const stcCharaRecord& r, int32_t k) { return k >= 0 && k < 32 && ((r.classValue >> k) & 1u) != 0; }
int32_t Category(const stcRecalcWork& w) { return w.classRow != nullptr ? w.classRow[kClassRowCategory] : 0; }
bool HasPartner(const stcCharaRecord& r) { return r.linkPartner[1] != -1; }

// The unit in use of a unique class with the team byte; null otherwise.
const clsCharacter* FindUnitByClassId(int32_t classId, int32_t team) {
    if (!gIsUniqueClassId(classId)) return nullptr;
    for (const clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive() && unit.mRecord != nullptr && unit.mRecord->classId == classId &&
            unit.mRecord->origin == team)
            return &unit;
    }
    return nullptr;
}

}  // namespace

int32_t gItemRarityAdjust(const stcItemWork& item) { return static_cast<int8_t>(item.byte229); }
int32_t gItemMoveByte(const stcItemWork& item) { return static_cast<int8_t>(item.byte235); }
int32_t gItemJumpByte(const stcItemWork& item) { return static_cast<int8_t>(item.byte237); }
int32_t gItemRangeByte(const stcItemWork& item) { return item.byte232; }
int32_t gItemCriticalByte(const stcItemWork& item) { return item.byte234; }
int32_t gItemCounterByte(const stcItemWork& item) { return item.byte239; }

// ---- steps 1-17

void gRecalcStepPrepare(stcRecalcWork& w) {
    w.classRow = w.record->mGetClassRow();
    w.overallPercent = 100;
    int64_t hours = g_GameWork.playHours / 10;
    if (hours > 100) hours = 100;
    if (has(w, 75)) {
        w.overallPercent = 50;
    } else {
        const int64_t sum = v(w, 74) + v(w, 856) * hours;
        if (sum > 0) w.overallPercent = 100 + sum;
    }
}

void gRecalcStepGrowthBonuses(stcRecalcWork& w) {
    for (int32_t i = 0; i < 8; ++i) {
        w.growthBonus[i] = 0;
        if (w.record->origin != 0) continue;
        w.growthBonus[i] = static_cast<int32_t>(v(w, 500) / 2 + v(w, 491 + i) / 2 + v(w, 499) / 2 + v(w, 501 + i) / 2 +
                                                v(w, 509) / 2 + v(w, 510) / 2);
    }
    const int64_t shift = v(w, 835);
    if (shift > 0) {
        w.growthBonus[2] += static_cast<int32_t>(shift / 2);
        w.growthBonus[3] -= static_cast<int32_t>(shift / 2);
    }
}

void gRecalcStepLevelUps(stcRecalcWork& w) {
    stcCharaRecord& r = *w.record;
    w.levelsGained = 0;
    // A class without a row or an experience factor needs nothing for any
    // level: it has no levels to climb rather than all of them at once.
    const bool climbs = gGetClassExpFactor(r.classRow) > 0;
    while (climbs && r.level < kMaxCharaLevel) {
        if (r.exp < gGetExpForLevel(r.classRow, r.level + 1)) break;
        ++r.level;
        ++w.levelsGained;
    }
    if (r.level >= kMaxCharaLevel) {
        r.level = kMaxCharaLevel;
        r.exp = gGetExpForLevel(r.classRow, kMaxCharaLevel);
    }
}

void gRecalcStepBaseGrowth(stcRecalcWork& w) {
    stcCharaRecord& r = *w.record;
    for (int32_t i = 0; i < 8; ++i) {
        const int64_t draw = gRand(11);
        // The whole term in signed 64 bits: a negative growth term lowers
        // the stat instead of wrapping into billions of hundredths.
        const int64_t term = static_cast<int64_t>(r.growthRate[i]) * (w.growthBonus[i] + draw + 40) * w.levelsGained;
        const int64_t stored = std::clamp(r.stat[8 + i], -kBaseStatHold, kBaseStatHold);
        const int64_t total = term + r.growthRemainder[i] + 100 * stored;
        // Floor division keeps the remainder within 0..99 for a total
        // below 0.
        int64_t base = total / 100;
        if (total % 100 < 0) --base;
        r.stat[8 + i] = base;
        r.growthRemainder[i] = static_cast<uint8_t>(total - 100 * base);
    }
}

namespace {
// A guest kept in the roster's tail: a character of the story not with the
// party yet (a new game keeps some of level 4000 there).
bool IsRosterTailGuest(const stcCharaRecord* record) {
    const int32_t guests = std::clamp<int32_t>(g_GameWork.tailGuestCount, 0, kRosterCapacity);
    const stcCharaRecord* first = g_GameWork.roster + (kRosterCapacity - guests);
    return record >= first && record < g_GameWork.roster + kRosterCapacity;
}
}  // namespace

void gRecalcStepShareStats(stcRecalcWork& w) {
    // The highest level reached is the player's: a tail guest's level is
    // offered when it joins (the roster's return), not while it waits.
    if (w.record->origin == 0 && !IsRosterTailGuest(w.record)) gRecordHighestLevel(w.record->level);
    gShareStatsWithCommitteeLeaders(w.record, w.bonus, w.battle ? 1 : 0, true);
}

void gRecalcStepMasteries(stcRecalcWork& w) {
    stcCharaRecord& r = *w.record;
    for (int32_t i = 0; i < 8; ++i) {
        r.aptitude[i] = r.baseAptitude[i];
        while (r.masteryLevel[i] < 255 &&
               static_cast<int64_t>(gGetStepTableValue(r.masteryLevel[i] + 1)) <= static_cast<int64_t>(r.masteryExp[i]))
            ++r.masteryLevel[i];
    }
}

void gRecalcStepRawStats(stcRecalcWork& w) {
    stcCharaRecord& r = *w.record;
    const int32_t memberships = r.pairCount > kPairCapacity ? kPairCapacity : r.pairCount;
    for (int32_t i = 0; i < 8; ++i) {
        int64_t value = r.stat[8 + i];
        const int64_t p = v(w, 161 + i);
        if (p > 0) value = Raise(value, p);
        value = Scale(value, i < 2 ? gCalcHpSpLevelFactor(r.level) : w.overallPercent);
        for (int32_t m = 0; m < memberships; ++m) value += r.bonus[m].values[i];
        w.V[i] = std::min<int64_t>(value, kStatCap);
    }
    gAddFallenMemberBonus(w.record, w.V);
}

void gRecalcStepCommitteeCounts(stcRecalcWork& w) {
    w.L = w.S = w.F = w.N = w.M = 0;
    if (w.record->origin != 0) return;
    const stcBaseLayout& layout = g_GameWork.baseLayout;
    w.L = layout.mSumCommitteeLeaderPassive(w.record, 658);
    w.S = v(w, 854) * layout.mCountOccupiedLinkedSeats(w.record);
    w.F = std::min<int64_t>(100, v(w, 857) * layout.mCountCommitteeFellows(w.record));
    gSumSeatNeighbourPassives(w.record, &w.N, &w.M);
}

void gRecalcStepAttributes(stcRecalcWork& w) {
    const stcCharaRecord& r = *w.record;
    w.jump = static_cast<uint8_t>(r.param662Base + r.attributeBonus[0]);
    w.move = static_cast<uint8_t>(r.moveBase + r.attributeBonus[1]);
    w.counter = static_cast<uint8_t>(r.param666Base + r.attributeBonus[2]);
    w.throwRange = static_cast<uint8_t>(r.throwRangeBase + r.attributeBonus[3]);
    w.fifth = static_cast<uint8_t>(r.param678Base + r.attributeBonus[4]);
}

void gRecalcStepHpLevelMultiplier(stcRecalcWork& w) {
    const int64_t level = w.record->level;
    const int64_t m = level <= 34 ? 3 * level - 3 : level + 65;
    w.V[0] = Scale(w.V[0], std::min<int64_t>(m + 100, 400));
}

void gRecalcStepClassFlagHabits(stcRecalcWork& w) {
    for (int32_t& h : w.H) h = 0;
    for (int32_t k = 0; k < 5; ++k) w.H[41 + k] = HasClassFlag(*w.record, k) ? 99 : 1;
}

void gRecalcStepSetCounts(stcRecalcWork& w) {
    const stcCharaRecord& r = *w.record;
    for (int32_t s = 0; s < 4; ++s) {
        w.setCount[s] = 0;
        if (r.equip[s].itemId == 0) continue;
        const int32_t key = r.equip[s].rarity + gItemRarityAdjust(r.equip[s]);
        int32_t same = 0;
        for (const stcItemWork& other : r.equip) {
            if (other.itemId != 0 && other.rarity + gItemRarityAdjust(other) == key) ++same;
        }
        w.setCount[s] = 9 + same;
    }
}

void gRecalcStepFlagByte(stcRecalcWork& w) {
    w.flag = w.record->classByte422;
    if (has(w, 464) || StatusActive(*w.record, 42)) w.flag = 1;
}

void gRecalcStepAptitudes(stcRecalcWork& w) {
    const stcCharaRecord& r = *w.record;
    struct KindPassive {
        int32_t id, kind;
    };
    static constexpr KindPassive kKinds[] = {{607, 13}, {623, 12}, {671, 11}, {661, 10}, {665, 19}};
    int64_t e = 0;
    for (const KindPassive& k : kKinds) {
        const int64_t value = v(w, k.id);
        if (value > 0 && r.mHasEquippedItemKind(k.kind)) e += value;
    }
    const int64_t status40 = StatusActive(r, 40) ? r.statusValue[40] : 0;
    for (int32_t i = 0; i < 8; ++i)
        w.aptitude[i] = v(w, 61 + i) + status40 + r.classValues[kBaseAptitude + i] + r.classValues[kAptitudeBonus + i] + e;
    const int64_t v71 = v(w, 71);
    if (v71 > 0) {
        w.aptitude[0] += v71;
        w.aptitude[3] += v71;
    }
    if (r.linkActive == 0) {
        const int64_t v72 = v(w, 72);
        if (r.equip[0].itemId != 0 && r.equip[0].kind == 8 && v72 > 0)
            for (int64_t& a : w.aptitude) a += v72;
    } else {
        int64_t link = v(w, 73);
        if (HasPartner(r)) link *= 2;
        link += v(w, 851);
        if (link > 0)
            for (int64_t& a : w.aptitude) a += link;
    }
    const int64_t v851 = v(w, 851);
    if (r.merge.memberCount != 0 && v851 > 0)
        for (int64_t& a : w.aptitude) a += v851;
    if (StatusActive(r, 41))
        for (int64_t& a : w.aptitude) a = r.statusValue[41];
    if (has(w, 74))
        for (int64_t& a : w.aptitude) a = 10;
    if (has(w, 75))
        for (int64_t& a : w.aptitude) a = 200;
    for (int32_t i = 0; i < 8; ++i) {
        w.aptitude[i] = std::clamp<int64_t>(w.aptitude[i], 10, 300);
        w.record->classValues[kAptitude + i] = static_cast<uint16_t>(w.aptitude[i]);
    }
}

void gRecalcStepHabits(stcRecalcWork& w) {
    const stcCharaRecord& r = *w.record;
    for (const stcItemWork& item : r.equip) {
        if (item.itemId == 0) continue;
        const int32_t slots = item.habitSlots > kItemHabitCount ? kItemHabitCount : item.habitSlots;
        for (int32_t h = 0; h < slots; ++h) {
            const int32_t id = item.habit[h].habitId;
            if (id < 21 || id > 66) continue;
            w.H[id] += gGetHabitValue(item.habit[h]);
            if (w.H[id] > kHabitCap) w.H[id] = kHabitCap;
        }
    }
    auto clamp = [&](int32_t first, int32_t last, int32_t hi) {
        for (int32_t id = first; id <= last; ++id) w.H[id] = std::clamp<int64_t>(w.H[id], 0, hi);
    };
    clamp(21, 26, 100);
    clamp(41, 48, 100);
    clamp(51, 59, 500);
    clamp(61, 61, 10000);
    clamp(62, 63, 4900);
    clamp(64, 64, 1900);
    clamp(65, 66, 300);
}

void gRecalcStepEquipment(stcRecalcWork& w) {
    stcCharaRecord& r = *w.record;
    int64_t P = v(w, 853);
    int64_t Q = 0;
    if (w.battle) {
        for (const clsCharacter& unit : g_BattleUnits) {
            const stcCharaRecord* z = unit.mRecord;
            if (z == nullptr || z == w.record || !unit.mIsActive() || gGetUnitLifeState(&unit) == 2) continue;
            if (z->classGroup == 51 || z->classGroup == 52 || z->classFamily == 481 || z->mIsClass5000Group()) continue;
            if (unit.mCarriedBy >= 0 || z->origin != r.origin) continue;
            P += z->mGetPassiveSkillValue(892);
            Q += z->mGetPassiveSkillValue(893);
        }
    }
    P = std::min<int64_t>(P, 100);
    Q = std::min<int64_t>(Q, 100);
    w.hpEffect = 0;
    w.spEffect = 0;
    for (const stcItemWork& item : r.equip) {
        if (item.itemId == 0) continue;
        for (int32_t pair = 0; pair < 2; ++pair) {
            const int32_t type = item.rowBytes[2 + pair];
            const int32_t value = static_cast<int8_t>(item.rowBytes[pair]);
            if (type == kItemEffectHp && value < w.hpEffect) w.hpEffect = value;
            if (type == kItemEffectSp && value != 0) w.spEffect = value;
        }
    }
    const bool fullKindPercent = r.origin == 0 || g_GameWork.g_MapType == 6 || gCheckGameFlag(3437) != 0 ||
                                 gIsSquadModeOn() != 0;
    for (int32_t s = 0; s < 4; ++s) {
        const stcItemWork& item = r.equip[s];
        if (item.itemId == 0) continue;
        const int32_t k = item.kind;
        int64_t kindPercent;
        if (fullKindPercent) {
            kindPercent = std::min<int64_t>(600, 100 + (k >= 1 && k <= 8 ? w.H[50 + k] : w.H[59]));
        } else {
            kindPercent = gCheckGameFlag(3221) != 0 || r.defeatFactor != 0 ? gCalcLevelGearFactor(r.level) : 100;
        }
        const int64_t factor = kindPercent * w.setCount[s];
        for (int32_t j = 0; j < 8; ++j) {
            const int64_t e = j == 6 ? P + Q : P;
            // An equipped item's stat is held as a base stat is.
            const int64_t stat = std::clamp(item.stat[j], -kBaseStatHold, kBaseStatHold);
            int64_t t;
            if (e >= 1 && (s == 0 || (s == 1 && HasPartner(r))))
                t = (stat * (e + 100) / 100) * w.aptitude[j];
            else
                t = w.aptitude[j] * stat;
            w.V[j] += (t / 100) * factor / 1000;
        }
        w.move += gItemMoveByte(item);
        w.jump += gItemJumpByte(item);
    }
    if (r.merge.memberCount > 0)
        for (int32_t j = 0; j < 8; ++j) w.V[j] += r.merge.memberStat[j];
    // Totals beyond 16 bits are held at 65,535 rather than wrapping.
    for (int32_t id = 21; id <= 84; ++id)
        r.derived[id - 21] = static_cast<int16_t>(static_cast<uint16_t>(std::clamp<int64_t>(w.H[id], 0, 65535)));
}

void gRecalcStepByteAttributes(stcRecalcWork& w) {
    const stcCharaRecord& r = *w.record;
    // 1.
    const int64_t v730 = v(w, 730);
    w.move = std::clamp<int64_t>(w.move + (v730 > 0 ? v730 : 0), 1, 31);
    w.jump = std::clamp<int64_t>(w.jump, 10, 99);
    // 2.
    const stcItemWork& main = r.equip[0];
    const bool category1 = Category(w) == 1;
    if (main.itemId == 0) {
        w.attackRange = 1;
        w.weaponKind = 0;
        w.critical = r.criticalRateBase + 5;
        if (category1) w.attackRange = w.classRow[kClassRowAttackRange];
    } else {
        w.weaponKind = main.mIsKind1To7() ? main.kind : 0;
        w.attackRange = gItemRangeByte(main);
        if (HasPartner(r) && r.equip[1].itemId != 0 && gItemRangeByte(r.equip[1]) > w.attackRange)
            w.attackRange = gItemRangeByte(r.equip[1]);
        if (main.kind >= 1 && main.kind <= 7) w.attackRange += static_cast<int32_t>(v(w, 40 + main.kind));
        if (category1) w.attackRange = w.classRow[kClassRowAttackRange];
        w.attackRange += static_cast<int32_t>(v(w, 1033) + v(w, 1034) + v(w, 1035));
        w.critical = r.criticalRateBase + gItemCriticalByte(main);
        bool kind1 = false;
        for (const stcItemWork& item : r.equip) kind1 = kind1 || (item.itemId != 0 && item.kind == 1);
        if (kind1) w.counter += 2;
        if (main.kind >= 1 && main.kind <= 8) w.counter += gItemCounterByte(main);
    }
    // 3.
    w.critical += static_cast<int32_t>(v(w, 350) + v(w, 1042) + v(w, 1043) + v(w, 1044) + w.M);
    // 4.
    const int64_t c = v(w, 329) + v(w, 319) + v(w, 1039) + v(w, 1040) + v(w, 1041);
    if (c > 0) w.counter += static_cast<int32_t>(c);
    // 5.
    for (int32_t e = 0; e < 3; ++e) w.R[e] = w.H[46 + e] + r.elementValue[e];
    // 6.
    int64_t x = v(w, 49) + v(w, 176);
    if (r.statusValue[31] > 0) x += r.statusValue[31];
    if (x > 0) w.move = std::clamp<int64_t>(w.move + x, 1, 31);
    // 7.
    if (has(w, 809)) w.move = static_cast<int32_t>(std::max<int64_t>(1, w.move - 2));
    // 8.
    const int64_t v457 = v(w, 457);
    if (v457 > 0) w.jump = std::clamp<int64_t>(w.jump + v457, 10, 99);
    // 9.
    const int64_t t = v(w, 456) + v(w, 1036) + v(w, 1037) + v(w, 1038);
    if (t > 0) w.throwRange = std::clamp<int64_t>(w.throwRange + t, 1, 9);
    // 10.
    const int64_t v362 = vAt(w, 362, w.V[0]);
    if (w.battle && v362 > 0) w.critical = static_cast<int32_t>(Raise(w.critical, v362));
}

// ---- steps 18-31

void gRecalcStepPercentages(stcRecalcWork& w) {
    const stcCharaRecord& r = *w.record;
    const int64_t common = v(w, 172) + v(w, 177) + v(w, 135) + v(w, 664) + w.L + w.F + w.S;
    const int64_t H173 = v(w, 173);
    const int64_t H174 = v(w, 174);
    const int64_t C176 = has(w, 176) ? 30 : 0;
    const int64_t B130 = v(w, 130) * g_GameWork.bonusGaugeLevel;
    const bool hpFull = r.hp >= w.V[0];
    const bool spFull = r.sp >= w.V[1];
    auto sum5 = [&](int32_t first) {
        int64_t total = 0;
        for (int32_t id = first; id < first + 5; ++id) total += v(w, id);
        return total;
    };
    for (int32_t s = 2; s <= 7; ++s) {
        int64_t own = 0, hpTerm = 0, battleTerms = 0;
        switch (s) {
            case 2:
                own = sum5(1000) + w.N;
                hpTerm = v(w, 178);
                battleTerms = v(w, 132) * r.battleBytes[0] + v(w, 134) * r.battleBytes[1];
                break;
            case 3: own = sum5(1005) + v(w, 807) * r.bytes8924[2] + v(w, 809) + w.N; break;
            case 4:
                own = sum5(1010) + w.N;
                hpTerm = v(w, 175);
                battleTerms = v(w, 638) * static_cast<int8_t>(r.word8404 & 0xFF);
                break;
            case 5:
                own = sum5(1025) + v(w, 171) + w.N;
                hpTerm = v(w, 179);
                break;
            case 6: own = sum5(1020) + w.N; break;
            default: own = sum5(1015) + v(w, 809) + w.N; break;
        }
        int64_t p = common + own;
        if (hpFull) p += H173 + hpTerm;
        if (spFull) p += H174;
        p -= v(w, 430) + C176 + v(w, 301);
        if (s == 2 && has(w, 171)) p -= 30;
        if (w.battle) {
            const int64_t modifier = r.situational[s];
            p += vAt(w, 221 + s - 2, w.V[0]) + r.mGetLowHpBonus(r.hp) + battleTerms + B130 + modifier;
            if (modifier < 0 && p < -100) p = -100;
        }
        if (p != 0) w.V[s] = Raise(w.V[s], p);
    }
}

void gRecalcStepBattleMultipliers(stcRecalcWork& w) {
    if (!w.battle) return;
    const stcCharaRecord& r = *w.record;
    float f = 0.0f;
    if (r.stat[0] != 0) {
        f = 1.0f - static_cast<float>(r.hp) / static_cast<float>(r.stat[0]);
        if (f < 0.0f) f = 0.0f;
    }
    const int64_t v227 = vAt(w, 227, w.V[0]);
    if (v227 > 0) {
        w.V[2] = Raise(w.V[2], v227);
        w.V[4] = Raise(w.V[4], v227);
    }
    int64_t m = static_cast<int64_t>(f * static_cast<float>(v(w, 232)));
    if (m > 0) {
        w.V[2] = Raise(w.V[2], m);
        w.V[5] = Raise(w.V[5], m);
    }
    const int64_t v228 = vAt(w, 228, w.V[0]);
    if (v228 > 0) {
        w.V[3] = Raise(w.V[3], v228);
        w.V[7] = Raise(w.V[7], v228);
    }
    m = static_cast<int64_t>(f * static_cast<float>(v(w, 231)));
    if (m > 0) {
        w.V[3] = Raise(w.V[3], m);
        w.V[7] = Raise(w.V[7], m);
    }
    const int64_t v229 = vAt(w, 229, w.V[0]);
    if (v229 > 0) w.move = std::clamp<int64_t>(w.move + v229, 1, 31);
    w.move = std::clamp<int64_t>(w.move + r.byte6131, 1, 31);
}

void gRecalcStepFullSpMove(stcRecalcWork& w) {
    const int64_t v180 = v(w, 180);
    if (w.record->sp >= w.V[1] && v180 > 0) w.move = std::clamp<int64_t>(w.move + v180, 1, 31);
}

void gRecalcStepBattleResistances(stcRecalcWork& w) {
    if (!w.battle) return;
    const stcCharaRecord& r = *w.record;
    const int16_t adjustment[3] = {r.word4492, r.word4494, r.word4496};
    for (int32_t e = 0; e < 3; ++e)
        w.R[e] += adjustment[e] + v(w, 230) + v(w, 1045 + 3 * e) + v(w, 1046 + 3 * e) + v(w, 1047 + 3 * e);
    if (w.bonus != 0)
        for (int32_t s = 2; s <= 7; ++s) w.V[s] = Raise(w.V[s], w.bonus);
}

void gRecalcStepRelation(stcRecalcWork& w) {
    const stcCharaRecord& r = *w.record;
    if (r.relationBoost == 0) return;
    const int32_t slot = r.relation.mFindEstablishedSlotByKind(4);
    if (slot < 0) return;
    const stcRelatedChartView row = gReadRelatedChartRow(r.relation.mGetRowId(slot));
    if (!row.found) return;
    for (int32_t s = 2; s <= 7; ++s) w.V[s] = Raise(w.V[s], row.value);
}

void gRecalcStepMinistry(stcRecalcWork& w) {
    if (w.record->origin != 0) return;
    const int64_t v726 = v(w, 726);
    if (v726 <= 0 || g_GameWork.worldBlock.mFindPostOf(w.record) == -1) return;
    for (int32_t s = 2; s <= 7; ++s) w.V[s] = Raise(w.V[s], v726);
}

void gRecalcStepSpTerms(stcRecalcWork& w) {
    const stcCharaRecord& r = *w.record;
    const int64_t v98 = v(w, 98);
    if (v98 > 0) w.V[4] += v98 * r.sp / 100;
    const int64_t v882 = v(w, 882);
    if (v882 > 0) {
        w.V[2] += r.stat[8 + 3] * v882 / 100;
        w.V[4] += r.stat[8 + 7] * v882 / 100;
    }
}

void gRecalcStepStoredBonuses(stcRecalcWork& w) {
    if (!w.battle) return;
    const stcCharaRecord& r = *w.record;
    if (has(w, 815))
        for (int32_t s = 2; s <= 7; ++s) w.V[s] += r.battleTotals[s];
    const int64_t v852 = v(w, 852);
    if (r.classId == 340 || v852 <= 0) return;
    const clsCharacter* unit = FindUnitByClassId(340, r.origin);
    if (unit == nullptr) return;
    for (int32_t s = 2; s <= 7; ++s) w.V[s] += unit->mRecord->stat[8 + s] * v852 / 100;
}

void gRecalcStepWeaponKinds(stcRecalcWork& w) {
    const stcCharaRecord& r = *w.record;
    auto b = [&](int32_t k) { return r.stat[8 + k]; };
    const int64_t sp = r.sp;
    auto add = [&](int32_t target, int64_t amount, int32_t id) {
        const int64_t value = v(w, id);
        if (value > 0) w.V[target] += amount * value / 100;
    };
    for (int32_t s = 0; s < 2; ++s) {
        if (s == 1 && !HasPartner(r)) break;
        const stcItemWork& item = r.equip[s];
        if (item.itemId == 0) continue;
        switch (item.kind) {
            case 1: add(6, b(5), 81); break;
            case 2:
                add(5, b(2), 82);
                add(4, b(2), 83);
                add(2, sp, 84);
                break;
            case 3:
                add(3, b(2), 85);
                add(2, b(6), 86);
                break;
            case 4:
                add(2, b(6), 87);
                add(6, b(2), 88);
                break;
            case 5: add(5, b(6), 89); break;
            case 6:
                add(2, b(3), 90);
                if (v(w, 328) > 0) w.V[6] -= b(6) * 30 / 100;
                break;
            case 7:
                add(6, b(4), 91);
                add(5, b(4), 92);
                break;
            case 8:
                add(3, sp, 93);
                add(2, b(5), 94);
                add(2, b(7), 95);
                add(4, b(7), 96);
                add(4, sp, 97);
                break;
            default: break;
        }
    }
}

void gRecalcStepStatuses(stcRecalcWork& w) {
    if (!w.battle) return;
    const stcCharaRecord& r = *w.record;
    for (int32_t k = 1; k <= 16; ++k) {
        const int64_t x = r.statusValue[k];
        if (r.statusTurns[k] == 0 || x == 0) continue;
        switch (k) {
            case 1:
                if (v(w, 291) > 0) w.V[2] = Raise(w.V[2], v(w, 291));
                break;
            case 3:
                if (v(w, 293) > 0) w.V[4] = Raise(w.V[4], v(w, 293));
                if (x > 0) w.V[5] = 0;
                break;
            case 4:
                if (v(w, 295) > 0) w.V[2] = Raise(w.V[2], v(w, 295));
                break;
            case 5:
                if (x > 0)
                    for (int32_t s = 2; s <= 7; ++s) w.V[s] -= w.V[s] * (r.word6148 + 20) / 100;
                break;
            case 8: w.V[2] = Raise(w.V[2], x); break;
            case 9: w.V[3] = Raise(w.V[3], x); break;
            case 10: w.V[7] = Raise(w.V[7], x); break;
            case 11: w.V[4] = Raise(w.V[4], x); break;
            case 12: w.V[5] = Raise(w.V[5], x); break;
            case 13: w.V[6] = Raise(w.V[6], x); break;
            case 14:
            case 15:
            case 16: w.R[k - 14] = std::clamp<int64_t>(w.R[k - 14] + x, -99, 99); break;
            default: break;
        }
    }
    for (int32_t k = 23; k <= 31; ++k) {
        const int64_t x = r.statusValue[k];
        if (r.statusTurns[k] == 0 || x == 0) continue;
        switch (k) {
            case 23:
            case 31: w.move = std::clamp<int64_t>(w.move + x, 1, 31); break;
            case 24: w.jump = std::clamp<int64_t>(w.jump + x, 10, 99); break;
            case 25: w.counter = std::clamp<int64_t>(w.counter + x, 0, 9); break;
            case 26: w.throwRange = std::clamp<int64_t>(w.throwRange + x, 1, 9); break;
            case 28: w.critical = std::clamp<int64_t>(w.critical + x, 0, 99); break;
            default: break;
        }
    }
    if (StatusActive(r, 45)) w.V[4] *= 2;
    if (StatusActive(r, 49))
        for (int64_t& value : w.V) value *= 2;
    const int64_t d = gMaxOpposedPassiveValue(r.origin, 214);
    for (int64_t& resist : w.R) resist -= d;
}

void gRecalcStepResistanceSign(stcRecalcWork& w) {
    if (has(w, 302))
        for (int64_t& resist : w.R) resist = -resist;
}

void gRecalcStepMagicLevels(stcRecalcWork& w) {
    stcCharaRecord& r = *w.record;
    const int32_t count = r.magicCount < 0 ? 0 : r.magicCount > kMagicCapacity ? kMagicCapacity : r.magicCount;
    for (int32_t i = 0; i < count; ++i) {
        if (r.magicLevel[i] == -1) continue;
        while (r.magicLevel[i] < 99) {
            const int64_t need = 25LL * (r.magicLevel[i] + 1) * (r.magicLevel[i] + 2);
            if (static_cast<int64_t>(r.magicExp[i]) < need) {
                if (r.magicSkillLevel[i] > 9) r.magicSkillLevel[i] = 9;
                break;
            }
            ++r.magicLevel[i];
        }
        if (r.magicLevel[i] >= 99) {
            r.magicLevel[i] = 99;
            r.magicExp[i] = 25u * 99u * 100u;
        }
    }
    gLearnMagicByLevel(w.record, 0);
    gSortMagicList(w.record);
}

void gRecalcStepItemHpSp(stcRecalcWork& w) {
    stcCharaRecord& r = *w.record;
    if (w.hpEffect != 0) {
        const int64_t q = std::max<int64_t>(1, 100 + w.hpEffect);
        const int64_t limit = Scale(w.V[0], q);
        if (r.hp > limit) r.hp = limit;
        if (r.hp < 1) r.hp = 1;
    }
    if (w.spEffect != 0) {
        const int64_t q = std::max<int64_t>(1, 100 + w.spEffect);
        w.V[1] = Scale(w.V[1], q);
        if (r.sp > w.V[1]) r.sp = w.V[1];
        if (r.sp < 1) r.sp = 1;
    }
}

void gRecalcStepFinal(stcRecalcWork& w) {
    stcCharaRecord& r = *w.record;
    if (has(w, 99)) {
        const int64_t hp = w.V[0];
        w.V[0] = w.V[1];
        w.V[1] = hp;
        const int64_t two = w.V[2];
        w.V[2] = w.V[4];
        w.V[4] = two;
    }
    r.stat[0] = std::max<int64_t>(1, w.V[0]);
    r.stat[1] = std::max<int64_t>(1, w.V[1]);
    for (int32_t s = 2; s <= 7; ++s) r.stat[s] = w.V[s] < 1 ? 1 : std::min<int64_t>(w.V[s], kStatCap);
    for (int32_t e = 0; e < 3; ++e) r.effectiveElementValue[e] = static_cast<int8_t>(std::clamp<int64_t>(w.R[e], -99, 99));
    r.param666 = static_cast<uint8_t>(std::clamp<int64_t>(w.counter, 0, 9));
    r.throwRange = static_cast<uint8_t>(std::clamp<int64_t>(w.throwRange, 1, 9));
    r.move = static_cast<uint8_t>(std::clamp<int64_t>(w.move, 1, 31));
    r.attackRange = static_cast<uint8_t>(std::clamp<int64_t>(w.attackRange, 1, 9));
    r.battleBytes[7] = static_cast<uint8_t>(std::clamp<int64_t>(w.critical, 0, 99));
    r.param662 = static_cast<uint8_t>(w.jump);
    r.param678 = static_cast<uint8_t>(w.fifth);
    r.attackType = static_cast<uint8_t>(w.weaponKind);
    r.byte4441 = static_cast<uint8_t>(w.flag);
    if (r.hp > r.stat[0]) r.hp = r.stat[0];
    if (r.sp > r.stat[1]) r.sp = r.stat[1];
}

// ---- the whole

void gRecalcCharacterSteps(stcCharaRecord* record, int32_t bonus, int32_t battle) {
    if (record == nullptr) return;
    stcRecalcWork w;
    w.record = record;
    w.bonus = bonus;
    w.battle = battle != 0;
    using Step = void (*)(stcRecalcWork&);
    static constexpr Step kSteps[] = {
        gRecalcStepPrepare,         gRecalcStepGrowthBonuses,   gRecalcStepLevelUps,        gRecalcStepBaseGrowth,
        gRecalcStepShareStats,      gRecalcStepMasteries,       gRecalcStepRawStats,        gRecalcStepCommitteeCounts,
        gRecalcStepAttributes,      gRecalcStepHpLevelMultiplier, gRecalcStepClassFlagHabits, gRecalcStepSetCounts,
        gRecalcStepFlagByte,        gRecalcStepAptitudes,       gRecalcStepHabits,          gRecalcStepEquipment,
        gRecalcStepByteAttributes,  gRecalcStepPercentages,     gRecalcStepBattleMultipliers, gRecalcStepFullSpMove,
        gRecalcStepBattleResistances, gRecalcStepRelation,      gRecalcStepMinistry,        gRecalcStepSpTerms,
        gRecalcStepStoredBonuses,   gRecalcStepWeaponKinds,     gRecalcStepStatuses,        gRecalcStepResistanceSign,
        gRecalcStepMagicLevels,     gRecalcStepItemHpSp,        gRecalcStepFinal,
    };
    static_assert(sizeof kSteps / sizeof kSteps[0] == 31);
    for (Step step : kSteps) step(w);
}

void gShareStatsWithCommitteeLeaders(stcCharaRecord* record, int32_t bonus, int32_t battle, bool recalculate) {
    if (record == nullptr || record->origin != 0) return;
    const int32_t memberships = record->pairCount > kPairCapacity ? kPairCapacity : record->pairCount;
    const int32_t roster = g_GameWork.rosterCount < 0 ? 0 : g_GameWork.rosterCount > 64 ? 64 : g_GameWork.rosterCount;
    for (int32_t i = 0; i < memberships; ++i) {
        const int32_t leaderIndex = record->pairPartner[i];
        if (leaderIndex == 255 || leaderIndex >= roster) continue;
        stcCharaRecord* leader = g_GameWork.mGetCharacter(leaderIndex);
        const int32_t m = leader->mFindPairKey(record->pairKey[i]);
        if (m < 0 || m >= kPairCapacity) continue;
        bool grew = false;
        for (int32_t j = 0; j < 8; ++j) {
            const int64_t share = std::clamp<int64_t>(record->stat[8 + j] / 10, 0, 65000);
            if (share > leader->bonus[m].values[j]) {
                leader->bonus[m].values[j] = static_cast<uint16_t>(share);
                grew = true;
            }
        }
        if (grew && recalculate) gRecalcCharacter(leader, bonus, battle);
    }
}
