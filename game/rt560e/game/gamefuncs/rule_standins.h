#pragma once
// Rules the table accessors and lookups call whose own data is not laid out.
// Each is the least its callers need.

#include <cstdint>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"

// Whether an active entry of the game work's id list holds the id. Stand-in
// until the game work's id list is laid out (the game work's layout gives it no
// place): no id is registered.
bool gIsIdRegistered(int32_t id);


struct stcPassiveValue;
// Fills a passive-value entry for the passive skill: values and steps A and
// B from its mskill.dat row's two value columns, byte 5 its percent, level 0.
// -1 (entry reset) for id 0 or an id without a row; else 0.
int32_t gMakeSkillInfo(stcPassiveValue* entry, int32_t id);
