/*
 * Provides the table of callbacks a battle unit uses to reach merge records, ally passives, stand
 * heights and map areas, and holds the pointer to the table in force. Callers go through
 * gUnitHooks(), and gSetUnitHooks() swaps the whole table at once. The defaults either forward to
 * the record, grid and passive functions or do nothing. The installed table is kept by pointer and
 * not copied, so it must outlive its use.
 */
#include "game/rt560e/game/character/unit/chara_unit_hooks.h"

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/field_rules.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"

namespace {

void AddMergeMember(stcMergeInfo* merge, const stcCharaRecord* member, int32_t amount) {
    if (merge != nullptr) merge->mAddMember(member, amount);
}

void MarkRecordFree(stcCharaRecord* record) {
    if (record != nullptr) record->mMarkFree();
}

void EndLinksAndSplit(clsCharacter* unit) {
    // Both links end before the split. The split's member list is a required output that goes
    // unused here.
    if (unit == nullptr || unit->mRecord == nullptr) return;
    unit->mRecord->mEndLink(0);
    unit->mRecord->mEndLink(1);
    int32_t count = 0;
    int16_t members[kMergeMemberCapacity];
    unit->mRecord->mSplitMerged(&count, members, kMergeMemberCapacity);
}

void NoUnit(clsCharacter*) {}
void NoScore(int32_t, int32_t) {}
// The magic joins the class magic list.
void AddClassMagic(stcCharaRecord* record, int32_t id) { gAddSkillId(1, 0, record, id); }
// A unit outside the battle's array (a copy, a station unit) excludes none.
int32_t OwnIndex(const clsCharacter* unit) {
    // The index alone proves nothing, since a copy can carry the index of a unit in the array;
    // only the matching address does.
    return unit != nullptr && gGetBattleUnit(unit->mUnitIndex) == unit ? unit->mUnitIndex : -1;
}
float HeightExcept(const clsCharacter* unit, float x, float z) { return gGetStandHeightExcept(x, z, OwnIndex(unit)); }
float HeightWithUnits(const clsCharacter* unit, float x, float z, int32_t maxHeight) {
    return gGetStandHeightWithUnits(x, z, OwnIndex(unit), maxHeight);
}
int32_t WalkableCell(int32_t x, int32_t z) { return x >= 0 && z >= 0 && x < 80 && z < 80 ? 0 : 254; }
// Cell (79, 0) gives code 0 and is open; (80, 0) gives 254 and is not.
bool EveryCellOpen(const clsCharacter*, int32_t x, int32_t z) { return WalkableCell(x, z) < 64; }
int32_t CellArea(int32_t x, int32_t z) { return gGetCellIndex(x, z); }
int32_t AreaEffect(int32_t area, int32_t kind) { return gGetCellRecordByte(area, kind); }
bool IsRandomFloor() { return g_HexMap.mRandomFloor != 0; }
int32_t FirstFreeArea() { return g_AreaSummary.mFirstFreeArea; }

// Filled by position, so the order here must follow the fields of stcUnitHooks.
const stcUnitHooks kDefaults = {
    AddMergeMember, MarkRecordFree, EndLinksAndSplit, NoUnit,         NoScore,
    gSumAdjacentAllyPassiveValue, gGetAllyAuraPassiveSkillValue, gCountAdjacentAllies, gGetUnitClassFormParam,    AddClassMagic, HeightExcept,
    HeightWithUnits, WalkableCell,  EveryCellOpen,   CellArea,       AreaEffect,   IsRandomFloor,
    FirstFreeArea,
};

const stcUnitHooks* g_Hooks = &kDefaults;

}  // namespace

const stcUnitHooks& gUnitHooks() { return *g_Hooks; }

void gSetUnitHooks(const stcUnitHooks* hooks) { g_Hooks = hooks != nullptr ? hooks : &kDefaults; }
