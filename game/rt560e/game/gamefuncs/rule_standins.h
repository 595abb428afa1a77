#pragma once
// Rules the table accessors and lookups call whose own work is not built yet.
// Each is the least its callers need, a plain stand-in until it is replaced.

#include <cstdint>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/database/database_tables.h"

// The item rank cap of enemies: at most 39 while game flag 3221 is set, else 34.
int32_t gCapEnemyItemRank(int32_t rank);

// The class unlock lookup: every class passes.
bool gFindClassUnlockEntry(int32_t classId);
// Membership of the class unlock table, installed by the game flow; the
// stand-in answers false for every class.
extern bool (*g_ClassInUnlockTable)(int32_t classId);
bool gIsClassInUnlockTable(int32_t classId);
// Whether the class id is in the new-class list of the game work.
bool gIsInNewClassList(int32_t classId);

// The base layout's member count of the group with a key: no groups yet (0).
int32_t gGetLayoutGroupCount(int32_t key);
// Two records share a committee key (game/base_layout.cpp).
bool gCharasShareCommittee(const stcCharaRecord* a, const stcCharaRecord* b);

struct stcPassiveValue;
// Fills a passive-value entry for the passive skill: values and steps A and
// B from its mskill.dat row's two value columns, byte 5 its percent, level 0.
// -1 (entry reset) for id 0 or an id without a row; else 0.
int32_t gMakeSkillInfo(stcPassiveValue* entry, int32_t id);
