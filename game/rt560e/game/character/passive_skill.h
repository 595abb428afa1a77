#pragma once
// Passive skills of a character record: has(R, n) and the summed value.
//
// Stand-in until the passive-skill lookup is built: only the character's own
// equipped list and its equipped items count (seats, posts, map objects,
// floor rules and army skills do not yet), without the HP condition.

#include <cstdint>

#include "game/rt560e/game/character/chara_record.h"

// Byte 13 + k of the mskill.dat row with the passive skill id; 0 when none.
int32_t gFindSkillRowValue(int32_t id, int32_t k);
// One of the first `equippedPassiveSlots` own entries, or a present
// equipped item's passive skill (item byte 390), is id. False for no record.
bool gHasPassiveSkill(const stcCharaRecord* record, int32_t id);
