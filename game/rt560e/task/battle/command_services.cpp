/*
 * Answers the battle commands' questions about units and skills: whether a target can be reached,
 * which skills a record offers, how far a skill goes and what the current map allows. The queries
 * work from the unit, its record or g_GameWork and do not call one another. Listing and blocking
 * are separate tests: gListUsableSkills picks slots by record, team and map, while
 * gIsSkillBlockedHere judges a single table row by map type and a game flag, so a listed skill can
 * still be blocked.
 */
#include "game/rt560e/task/battle/command_services.h"

#include "core/byte_order.h"

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/ai_skill_candidates.h"
#include "game/rt560e/game/battle/field/combat_helpers.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/character/unit/station_unit.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/magic_reach.h"

bool gCanAttackTarget(const clsCharacter& attacker, const clsCharacter& target, int32_t range, bool objectScan,
                      int32_t pass, int32_t slot) {
    // The passes are the battle field's side rules (0/1 another side, 2/3
    // the own side, 1 and 3 object units); a tower's scan leaves the long
    // weapons' window out.
    return gCanActOnUnit(attacker, target, range, objectScan ? 1 : 0, pass, slot);
}

int32_t gCanReturnToStartMarker(const clsCharacter& unit, int32_t cx, int32_t cz) {
    return static_cast<int32_t>(Station::clsStationUnit::mCanPlaceUnit(unit, cx, cz));
}

bool gCannotBeLifted(const clsCharacter& unit) { return unit.mIsUntargetable(); }

namespace {

// The map and team exclusions of the skill list: 10901-10906 only on map
// types 3 and 5, 13091 and 13092 never for team 0, 10904 only for team 0.
bool SkillListExcludes(const stcCharaRecord& record, int32_t skillId) {
    const int32_t mapType = g_GameWork.g_MapType;
    if (skillId >= 10901 && skillId <= 10906 && mapType != 3 && mapType != 5) return true;
    if ((skillId == 13091 || skillId == 13092) && record.origin == 0) return true;
    return skillId == 10904 && record.origin != 0;
}

}  // namespace

int32_t gListUsableSkills(const stcCharaRecord* record, int16_t* outSlots, int32_t capacity, int32_t) {
    if (record == nullptr) return 0;
    int32_t n = 0;
    // The stored count is clamped to 0..kMagicCapacity, so a damaged record cannot make the loop
    // read past magicId.
    const int32_t count = record->magicCount < 0 ? 0 : (record->magicCount > kMagicCapacity ? kMagicCapacity : record->magicCount);
    for (int32_t slot = 0; slot < count && n < capacity; ++slot) {
        const uint16_t learnId = record->magicId[slot];
        const int32_t skillId = gSkillIdFromLearnId(learnId);
        // An empty slot (learn id 0) or a skill without a table row is skipped but does not end
        // the list, as gaps may lie between learned skills.
        if (learnId == 0 || g_MagicDat.mFindRow(static_cast<uint16_t>(skillId)) == nullptr) continue;
        if (SkillListExcludes(*record, skillId)) continue;
        // The slot number is stored, not the skill id. With slots 0 and 2 usable and slot 1 empty,
        // outSlots gets 0, 2 and the result is 2.
        outSlots[n++] = static_cast<int16_t>(slot);
    }
    return n;
}

bool gIsSkillBlockedHere(const stcMagicDatRow* row) {
    if (row == nullptr) return false;
    const int32_t mapType = g_GameWork.g_MapType;
    switch (gMagicRowId(row)) {
    // Stricter than the skill list: 10901 passes SkillListExcludes on map type 5 but is blocked
    // here, and on type 3 it also needs flag 3430 clear.
    case 10901: return mapType != 3 || gCheckGameFlag(3430) != 0;
    case 10903: return mapType != 3;
    case 10905:
    case 10906: return mapType != 3 && mapType != 5;
    case 13081: return mapType != 6 && mapType != 7;
    default: return false;
    }
}

int32_t gGetMagicRangeShapeForUnit(const clsCharacter& unit, const stcMagicDatRow* row) {
    return gGetMagicVerticalReachForUnit(unit.mRecord, row) != 0 ? 1 : 0;
}

int32_t gGetFreeSkillRange(const clsCharacter& unit, const stcMagicDatRow* row) {
    // Summed in 64 bits so that large passive values cannot overflow before the clamp to 1..9.
    int64_t range = 3;
    if (const stcCharaRecord* r = unit.mRecord; r != nullptr) {
        range += static_cast<int64_t>(r->mGetPassiveSkillValue(635)) + r->mGetPassiveSkillValue(48) +
                 r->mGetPassiveSkillValue(413);
        // Integer division gives one cell per three full levels: level 7 adds 2, so the base 3
        // becomes 5 before any passives.
        if (row != nullptr) range += r->mGetSkillLevel(static_cast<uint16_t>(gMagicRowId(row))) / 3;
    }
    range += gSumAdjacentAllyPassiveValue(&unit, 862);
    range += gGetAllyAuraPassiveSkillValue(&unit, 193);
    return static_cast<int32_t>(range < 1 ? 1 : (range > 9 ? 9 : range));
}

bool gIsTowerThrowEnabled(const clsCharacter& unit) { return unit.mHasCommittee703(); }

// The division drops the last two digits, so map ids 30000 to 30099 are the ones that return
// false.
bool gIsOrdinaryMap() { return g_GameWork.currentMap.mapId / 100 != 300; }

bool gIsUnpairedLinkUnit(const clsCharacter& unit) { return unit.mHasFreeLinkSlot(); }
