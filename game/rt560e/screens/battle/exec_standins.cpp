/*
 * Supplies the battle flow with per-unit action fields, the action bytes kept in a character
 * record, and small rule tests. Both lookups by unit index hand out a cleared spare entry when the
 * unit cannot be resolved, so callers get a usable reference without a null test. The line of fire
 * is worked out from the units on the field and the movement end from magic.dat, while several
 * hooks are empty or give a fixed answer.
 */
#include "game/rt560e/screens/battle/exec_standins.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_cell_units.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"

namespace {
stcUnitActionFields g_UnitActionFields[kBattleUnitCount + 1];
}  // namespace

stcUnitActionFields& gUnitActionFields(int32_t unit) {
    // Out-of-range units share a spare entry that is cleared on each use.
    if (unit < 0 || unit >= kBattleUnitCount) {
        g_UnitActionFields[kBattleUnitCount] = {};
        return g_UnitActionFields[kBattleUnitCount];
    }
    return g_UnitActionFields[unit];
}
void gClearUnitActionFields() { std::memset(g_UnitActionFields, 0, sizeof g_UnitActionFields); }

// The struct is laid directly over the reserve bytes, so writes go straight into the record.
stcRecordActionBytes& gRecordActionBytes(stcCharaRecord& record) {
    static_assert(kRecordActionReserveByte + sizeof(stcRecordActionBytes) <= sizeof record.reserve);
    return *reinterpret_cast<stcRecordActionBytes*>(record.reserve + kRecordActionReserveByte);
}

const stcRecordActionBytes& gRecordActionBytes(const stcCharaRecord& record) {
    return *reinterpret_cast<const stcRecordActionBytes*>(record.reserve + kRecordActionReserveByte);
}

// What is written to the spare is lost at the next failed lookup.
stcRecordActionBytes& gUnitRecordActionBytes(int32_t unit) {
    static stcRecordActionBytes spare;
    clsCharacter* u = unit >= 0 && unit < kBattleUnitCount ? &g_BattleUnits[unit] : nullptr;
    if (u == nullptr || u->mRecord == nullptr) {
        spare = {};
        return spare;
    }
    return gRecordActionBytes(*u->mRecord);
}

void gNoteAssistLeader(const clsCharacter&) {}
bool gObjectCellTest(const clsCharacter&) { return false; }
bool gIsPlacedToGuard(const clsCharacter& guard, const clsCharacter& target) {
    return gUnitsWithinDistance(guard, target, 1);
}
bool gCanTeamAttackReach(const clsCharacter&, const clsCharacter&) { return true; }
void gRunEventCellHook(clsCharacter&) {}
void gAdvanceRelationsOnCounter(const stcBattleAction*) {}
bool gHasLineOfFire(const clsCharacter& unit, int32_t cx, int32_t cz) {
    const int32_t dx = cx - unit.mCellX, dz = cz - unit.mCellZ;
    const int32_t steps = std::max(std::abs(dx), std::abs(dz));
    for (int32_t k = 1; k < steps; ++k) {
        // The nearest cell to the line at step k (halves away from zero).
        const auto along = [&](int32_t d) {
            // With 4 steps, d = 2 and k = 1 the offset is 0.5: (4 + 4) / 8 = 1, and for d = -2 it
            // is -1, so both directions round alike.
            const int32_t twice = 2 * d * k;
            return (twice >= 0 ? twice + steps : twice - steps) / (2 * steps);
        };
        if (gFindUnitOnCell(unit.mUnitIndex, unit.mCellX + along(dx), unit.mCellZ + along(dz)) >= 0) return false;
    }
    return true;
}
bool gSkillEndsMovement(int32_t skillId) {
    // Tested before the cast to 16 bits, where 65537 would turn into skill 1.
    if (skillId <= 0 || skillId > 0xFFFF) return false;
    const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(skillId));
    return row != nullptr && reinterpret_cast<const uint8_t*>(row)[kMagicDatMovementEnd] == 1;
}
void gSkillSpecialObjectHook(stcBattleAction*) {}

static_assert(kMagicDatMovementEnd < sizeof(stcMagicDatRow));
