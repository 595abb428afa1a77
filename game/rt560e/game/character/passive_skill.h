#pragma once
// Passive skills of a character record: has(R, n) and the summed value.
//
// A character holds a passive skill from its own equipped list, its
// equipped items, the map objects it stands for (on their cell code), the
// special-floor rules, its placed seat, the ministry posts and the army
// skills. The battle unit of a record belongs to the battle units above this
// library: they install its reader; without it a record has no battle unit.

#include <cstdint>

#include "game/rt560e/game/character/chara_record.h"

// Byte 13 + k of the mskill.dat row with the passive skill id; 0 when none.
int32_t gFindSkillRowValue(int32_t id, int32_t k);
// The HP threshold percent of the id's row (signed byte 207); 100 for an
// id without a row, so that a passive skill the table does not know never
// hides behind an HP condition.
int32_t gFindSkillRowThreshold(int32_t id);

// The cell (x / 12, z / 12 of its position) of the active battle unit bound
// to the record; false when the record has none. Installed by the battle
// units (gInstallPassiveUnitLookup); none until then.
extern bool (*g_PassiveUnitCellHook)(const stcCharaRecord* record, int32_t* cx, int32_t* cz);
// The cell code under the record's battle unit: 255 for a cell outside
// 0..78 on either axis, -1 when the record has no battle unit. The map's
// cell code is its deck side grid (randommap/pirate_ship.h): the side (0 or
// 1) whose ship deck covers the cell, 255 on no deck. An object record's
// kind is its crew's side, so a crew member holds its ship's passives while
// it stands on its own deck, and the survival run's floor rules hold on the
// run's own deck (side 0).
int32_t gGetRecordCellCode(const stcCharaRecord* record);

// Whether the record holds the passive skill from any source. False for no
// record and for id 0 (an empty slot is no skill).
bool gHasPassiveSkill(const stcCharaRecord* record, int32_t id);

// The short forms the rules read passives with: whether the record (none:
// no) holds the skill, and its value (none: 0).
namespace passive {
inline bool Has(const stcCharaRecord* r, int32_t id) { return r != nullptr && gHasPassiveSkill(r, id); }
inline bool Has(const stcCharaRecord& r, int32_t id) { return gHasPassiveSkill(&r, id); }
inline int64_t Val(const stcCharaRecord* r, int32_t id) { return r != nullptr ? r->mGetPassiveSkillValue(id) : 0; }
inline int64_t Val(const stcCharaRecord& r, int32_t id) { return r.mGetPassiveSkillValue(id); }
}  // namespace passive

// The survival run's six crew-skill entries holding a passive skill (the
// special-floor rules): their two values added to `values` and the entry's
// level byte stored in `percent`; true when one matched. Never outside game
// flag 3433 (gSurvivalSkillValue, survival_mode.h). Defined by the random
// floor (randommap/random_floor.cpp).
bool gFindFloorRulePassive(int32_t passiveId, int32_t values[2], int32_t* percent);
