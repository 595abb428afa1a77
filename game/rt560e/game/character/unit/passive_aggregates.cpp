/*
 * Answers questions about passive skills that span the whole battle: each aggregate walks
 * g_BattleUnits afresh, filters by life, side and often distance, then sums, counts or takes the
 * maximum. Nothing is cached, so a result holds only until a unit moves, dies or changes its
 * skills. Two notions of side are in play: the ally queries compare the records' origin, while the
 * opposed queries pass mSide to gAreTeamsOpposed. The two HP formulas at the end build on these
 * sums, and the cell lookup is handed to the passive skill code through a hook.
 */
#include "game/rt560e/game/character/unit/passive_aggregates.h"

#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"

namespace {

// The guard passive whose neighbours lend it only while they guard.
constexpr int32_t kGuardAuraPassive = 698;

// An active unit without a record passes as living, so callers must not read mRecord on the
// strength of this test alone. ValueOf gives 0 and SameSide gives false for such a unit. Life
// state 2 rules a unit out even while its hp is above zero.
bool IsLiving(const clsCharacter& unit) {
    if (unit.mActive == 0) return false;
    if (unit.mRecord == nullptr) return true;
    return unit.mRecord->hp > 0 && gGetUnitLifeState(&unit) != 2;
}

int32_t ValueOf(const clsCharacter& unit, int32_t id) {
    return unit.mRecord != nullptr ? unit.mRecord->mGetPassiveSkillValue(id) : 0;
}

bool SameSide(const clsCharacter& a, const clsCharacter& b) {
    return a.mRecord != nullptr && b.mRecord != nullptr && a.mRecord->origin == b.mRecord->origin;
}

// Units that lend nothing to the foes beside them.
bool IsExcludedFoe(const clsCharacter& unit) {
    const stcCharaRecord* r = unit.mRecord;
    if (r == nullptr) return false;
    return gIsObjectUnit(r) || r->mIsClassFamily370or523() || r->classFamily == 4810;
}

// The outputs are written only when true is returned. Cells are 12 units wide, so x = 30 gives
// cell 2, while every negative coordinate gives -1 however far out it lies.
bool FindCell(const stcCharaRecord* record, int32_t* cx, int32_t* cz) {
    const clsCharacter* unit = gFindUnitOfRecord(record);
    if (unit == nullptr) return false;
    // Truncation would put a point just left of the map into cell 0.
    const float x = unit->mPos[0], z = unit->mPos[2];
    *cx = x < 0.0f ? -1 : static_cast<int32_t>(x) / 12;
    *cz = z < 0.0f ? -1 : static_cast<int32_t>(z) / 12;
    return true;
}

}  // namespace

void gInstallPassiveUnitLookup() { g_PassiveUnitCellHook = FindCell; }

// Matches by the record's address, not its contents, so a copy of a record finds nothing. Inactive
// slots are passed over even if they still point at the record.
clsCharacter* gFindUnitOfRecord(const stcCharaRecord* record) {
    if (record == nullptr) return nullptr;
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mActive != 0 && unit.mRecord == record) return &unit;
    }
    return nullptr;
}

int32_t gGetAllyAuraPassiveSkillValue(const clsCharacter* unit, int32_t id) {
    if (unit == nullptr) return 0;
    // The strongest neighbour wins and values do not stack: 10 and 15 beside the unit give 15.
    // Starting from 0 means a negative value is never returned. Carried allies still count here,
    // unlike in gSumAdjacentAllyPassiveValue.
    int32_t best = 0;
    for (const clsCharacter& other : g_BattleUnits) {
        if (&other == unit || !IsLiving(other) || !SameSide(other, *unit)) continue;
        if (!gUnitsWithinDistance(other, *unit, 1)) continue;
        const int32_t v = ValueOf(other, id);
        if (v > best) best = v;
    }
    return best;
}

// Returns the sum over living units of all sides, not a flag; gGetHalvedHp only compares it with
// zero.
int32_t gAnyUnitHasPassiveSkill(int32_t id) {
    int32_t sum = 0;
    for (const clsCharacter& unit : g_BattleUnits) {
        if (IsLiving(unit)) sum += ValueOf(unit, id);
    }
    return sum;
}

int32_t gSumSidePassiveValue(const clsCharacter* unit, int32_t id) {
    if (unit == nullptr) return 0;
    int32_t sum = 0;
    // The unit itself is not skipped, so its own value is part of the sum while it lives.
    for (const clsCharacter& other : g_BattleUnits) {
        if (IsLiving(other) && SameSide(other, *unit)) sum += ValueOf(other, id);
    }
    return sum;
}

int32_t gSumOpposedPassiveValue(int32_t side, int32_t id) {
    int32_t sum = 0;
    for (const clsCharacter& unit : g_BattleUnits) {
        if (IsLiving(unit) && gAreTeamsOpposed(side, unit.mSide)) sum += ValueOf(unit, id);
    }
    return sum;
}

int32_t gMaxOpposedPassiveValue(int32_t side, int32_t id) {
    int32_t best = 0;
    for (const clsCharacter& unit : g_BattleUnits) {
        if (!IsLiving(unit) || !gAreTeamsOpposed(side, unit.mSide)) continue;
        const int32_t v = ValueOf(unit, id);
        if (v > best) best = v;
    }
    return best;
}

int32_t gSumAdjacentAllyPassiveValue(const clsCharacter* unit, int32_t id) {
    if (unit == nullptr) return 0;
    int32_t sum = 0;
    for (const clsCharacter& other : g_BattleUnits) {
        // A carried ally lends nothing here, even though it may stand within distance 1.
        if (&other == unit || !IsLiving(other) || other.mCarriedBy >= 0 || !SameSide(other, *unit)) continue;
        if (!gUnitsWithinDistance(other, *unit, 1)) continue;
        if (id == kGuardAuraPassive && !other.mIsGuarding()) continue;
        sum += ValueOf(other, id);
    }
    return sum;
}

int32_t gSumAdjacentOpposedPassiveValue(const clsCharacter* unit, int32_t id) {
    if (unit == nullptr) return 0;
    int32_t sum = 0;
    for (const clsCharacter& other : g_BattleUnits) {
        if (!IsLiving(other) || !gAreTeamsOpposed(unit->mSide, other.mSide) || IsExcludedFoe(other)) continue;
        if (gUnitsWithinDistance(other, *unit, 1)) sum += ValueOf(other, id);
    }
    return sum;
}

int32_t gCountAdjacentAllies(const clsCharacter* unit) {
    if (unit == nullptr) return 0;
    int32_t count = 0;
    for (const clsCharacter& other : g_BattleUnits) {
        if (&other == unit || !IsLiving(other) || !SameSide(other, *unit)) continue;
        if (gUnitsWithinDistance(other, *unit, 1)) ++count;
    }
    return count;
}

int64_t gGetHalvedHp(const stcCharaRecord* record) {
    if (record == nullptr) return 0;
    const stcCharaRecord& r = *record;
    if (r.mIsClass190Group() && gAnyUnitHasPassiveSkill(999) != 0) return r.hp;
    if ((r.classId == 5211 || r.classId == 5215) && gAnyUnitHasPassiveSkill(652) != 0) return r.hp;
    // The added 1 keeps the result above zero: hp 1 gives 1 and hp 101 gives 51. The two cases
    // before this one return the full hp while any living unit, friend or foe, has the matching
    // passive.
    return r.hp / 2 + 1;
}

int64_t clsCharacter::mGetTurnHpAmount() const {
    // Evaluated left to right in whole numbers, so the fifth is cut before the percentage applies:
    // max HP 1003 gives 200, and a foe sum of 25 makes it 250. The result is then 251, or 126
    // while guarding.
    const int64_t b = mGetMaxHp() / 5 * (100 + gSumAdjacentOpposedPassiveValue(this, 276)) / 100;
    return mIsGuarding() ? b / 2 + 1 : b + 1;
}
