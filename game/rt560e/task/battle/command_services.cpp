#include "game/rt560e/task/battle/command_services.h"

#include <cstdlib>

#include "core/byte_order.h"

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/gamefuncs/magic_reach.h"

namespace {

bool IsObjectUnit(const clsCharacter& unit) { return unit.mObjectKind != 0; }

// The first active unit that stands on the cell, -1 none.
int32_t StandInUnitOnCell(int32_t cx, int32_t cz) {
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& u = g_BattleUnits[i];
        if (u.mIsActive() && u.mCarriedBy < 0 && u.mCellX == cx && u.mCellZ == cz) return i;
    }
    return -1;
}

}  // namespace

bool gCanAttackTarget(const clsCharacter& attacker, const clsCharacter& target, int32_t range, bool, int32_t pass,
                      int32_t) {
    if (&attacker == &target || !target.mIsActive()) return false;
    const bool otherSide = target.mSide != attacker.mSide;
    if (otherSide != (pass < 2)) return false;
    if (IsObjectUnit(target) != (pass == 1 || pass == 3)) return false;
    return std::abs(target.mCellX - attacker.mCellX) + std::abs(target.mCellZ - attacker.mCellZ) <= range;
}

int32_t gFindAreaCellTarget(const stcBattleAction&, const stcMagicDatRow*, const uint8_t cell[3], int32_t,
                            stcAreaCellCounts& counts) {
    const int32_t unit = StandInUnitOnCell(cell[0], cell[1]);
    if (unit < 0) return -1;
    if (cell[2] == 2) {
        if (!IsObjectUnit(g_BattleUnits[unit])) ++counts.mLandingBlocked;
        return -1;
    }
    return unit;
}

int32_t gCheckMapWideTarget(const stcBattleAction&, const stcMagicDatRow*, int32_t unit, stcAreaCellCounts&) {
    const clsCharacter* u = gGetBattleUnit(unit);
    if (u == nullptr || !u->mIsActive() || IsObjectUnit(*u)) return -1;
    return unit;
}

int32_t gCanReturnToStartMarker(const clsCharacter&, int32_t, int32_t) { return static_cast<int32_t>(0x80000001u); }

bool gCannotBeLifted(const clsCharacter& unit) {
    return unit.mRecord != nullptr && unit.mRecord->mIsClassFamily370or523();
}

int32_t gListUsableSkills(const stcCharaRecord* record, int16_t* outSlots, int32_t capacity, int32_t) {
    if (record == nullptr) return 0;
    int32_t n = 0;
    const int32_t count = record->magicCount < 0 ? 0 : (record->magicCount > kMagicCapacity ? kMagicCapacity : record->magicCount);
    for (int32_t slot = 0; slot < count && n < capacity; ++slot) {
        const uint16_t learnId = record->magicId[slot];
        if (learnId == 0 || g_MagicDat.mFindRow(gSkillIdFromLearnId(learnId)) == nullptr) continue;
        outSlots[n++] = static_cast<int16_t>(slot);
    }
    return n;
}

bool gIsSkillBlockedHere(const stcMagicDatRow*) { return false; }

int32_t gGetMagicRangeShapeForUnit(const clsCharacter&, const stcMagicDatRow*) { return 0; }

int32_t gGetFreeSkillRange(const clsCharacter& unit, const stcMagicDatRow* row) {
    return gGetMagicRangeForUnit(unit.mRecord, row);
}

bool gIsTowerThrowEnabled(const clsCharacter& unit) { return unit.mHasCommittee703(); }

bool gIsMagicSeen(int32_t) { return false; }
void gRegisterMagicInEncyclopedia(int32_t) {}

int32_t g_OrdinaryMapFlag = 1;

