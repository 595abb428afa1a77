#pragma once
// Small rules the table accessors and lookups call: the id list test and
// the passive-value entry of a skill. Each is the least its callers need.

#include <cstdint>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/database/database_tables.h"

// Whether an active entry of the game work's id list holds the id: the id
// list is the listed-item list, whose special treasures (kind 3) name their
// Treasure.dat id, as the treasure roll reads it; entries at or past the
// list's count are not active.
bool gIsIdRegistered(int32_t id);


struct stcPassiveValue;
// Fills a passive-value entry for the passive skill: values and steps A and
// B from its mskill.dat row's two value columns, byte 5 its percent, level 0.
// -1 (entry reset) for id 0 or an id without a row; else 0.
int32_t gMakeSkillInfo(stcPassiveValue* entry, int32_t id);
