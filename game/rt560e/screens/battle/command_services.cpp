#include "game/rt560e/screens/battle/command_services.h"

#include "core/byte_order.h"

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/ai_skill_candidates.h"
#include "game/rt560e/flows/battle/combat_helpers.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/passive_aggregates.h"
#include "game/rt560e/field/unit/station_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/chara_creation.h"
#include "game/rt560e/rules/gamefuncs/magic_reach.h"
#include "game/rt560e/field/unit/weapon_links.h"
#include "game/rt560e/kit/system/window_kit.h"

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

// The flag byte of a learned slot whose bit 7 hides the slot from the list.
constexpr uint8_t kHiddenSlotBit = 0x80;

// The skill list's exclusions: a hidden slot (level below 0, or bit 7 of its
// flag byte); a weapon row (its weapon kind byte not 0) whose kind is
// neither the record's weapon kind nor, while linked to a partner, the kind
// of equipment slot 1; any weapon row for a class of category 1; 10901-10906
// outside map types 3 and 5; 13091 and 13092 for team 0; 10904 for other
// teams. (A row's element byte adds no exclusion of its own.)
bool SkillListExcludes(const stcCharaRecord& record, int32_t slot, const stcMagicDatRow& row, int32_t skillId) {
    if (record.magicLevel[slot] < 0 || (record.magicGrowFlag[slot] & kHiddenSlotBit) != 0) return true;
    const int32_t weapon = row.mBytes[kMagicDatWeaponKind];
    if (weapon != 0) {
        if (weapon != record.attackType && (!record.mIsLinkedToPartner() || weapon != record.equip[1].kind)) return true;
        const uint8_t* classRow = record.mGetClassRow();
        if (classRow != nullptr && classRow[kClassRowCategoryByte] == 1) return true;
    }
    const int32_t mapType = g_GameWork.g_MapType;
    if (skillId >= 10901 && skillId <= 10906 && mapType != 3 && mapType != 5) return true;
    if ((skillId == 13091 || skillId == 13092) && record.origin == 0) return true;
    return skillId == 10904 && record.origin != 0;
}

// The active units of team 2 on the map.
int32_t CountTeam2Units() {
    int32_t n = 0;
    for (const clsCharacter& u : g_BattleUnits) n += u.mIsActive() && u.mSide == 2 ? 1 : 0;
    return n;
}

}  // namespace

int32_t gListUsableSkills(const stcCharaRecord* record, int16_t* outSlots, int32_t capacity, int32_t) {
    if (record == nullptr) return 0;
    int32_t n = 0;
    const int32_t count = record->magicCount < 0 ? 0 : (record->magicCount > kMagicCapacity ? kMagicCapacity : record->magicCount);
    for (int32_t slot = 0; slot < count && n < capacity; ++slot) {
        const uint16_t learnId = record->magicId[slot];
        const int32_t skillId = gSkillIdFromLearnId(learnId);
        const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(skillId));
        if (learnId == 0 || row == nullptr) continue;
        if (SkillListExcludes(*record, slot, *row, skillId)) continue;
        outSlots[n++] = static_cast<int16_t>(slot);
    }
    return n;
}

bool gIsSkillBlockedHere(const stcMagicDatRow* row) {
    if (row == nullptr) return false;
    const int32_t mapType = g_GameWork.g_MapType;
    const bool skinned = gGetWindowSkin() != 0;
    if (gCheckGameFlag(3434) != 0 && row->mBytes[kMagicDatType] == kHealingSkillType) return true;
    switch (gMagicRowId(row)) {
    case 10901: return mapType != 3 || gCheckGameFlag(3430) != 0 || g_BattleCommandSwitch != 0;
    case 10903: return mapType != 3;
    case 10905:
    case 10906: return mapType != 3 && mapType != 5;
    case 13081: return mapType != 6 && mapType != 7;
    case 13091:
    case 13092: return skinned || CountTeam2Units() == 0;
    case 13132:
    case 13202: return skinned || gCheckGameFlag(3433) == 0;
    case 13191:
    case 13212: return gGetDeployableCount() <= 0;
    default: return false;
    }
}

int32_t gGetMagicRangeShapeForUnit(const clsCharacter& unit, const stcMagicDatRow* row) {
    return gGetMagicVerticalReachForUnit(unit.mRecord, row) != 0 ? 1 : 0;
}

int32_t gGetFreeSkillRange(const clsCharacter& unit, const stcMagicDatRow* row) {
    int64_t range = 3;
    if (const stcCharaRecord* r = unit.mRecord; r != nullptr) {
        range += static_cast<int64_t>(r->mGetPassiveSkillValue(635)) + r->mGetPassiveSkillValue(48) +
                 r->mGetPassiveSkillValue(413);
        if (row != nullptr) range += r->mGetSkillLevel(static_cast<uint16_t>(gMagicRowId(row))) / 3;
    }
    range += gSumAdjacentAllyPassiveValue(&unit, 862);
    range += gGetAllyAuraPassiveSkillValue(&unit, 193);
    return static_cast<int32_t>(range < 1 ? 1 : (range > 9 ? 9 : range));
}

bool gIsTowerThrowEnabled(const clsCharacter& unit) { return unit.mHasCommittee703(); }

bool gIsOrdinaryMap() { return g_GameWork.currentMap.mapId / 100 != 300; }

bool gIsUnpairedLinkUnit(const clsCharacter& unit) { return unit.mHasFreeLinkSlot(); }
