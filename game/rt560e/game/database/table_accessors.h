#pragma once
// The small accessors the rules read the data tables through, besides the
// table classes' own (database_tables.h): the two id forms of a skill, item
// id ranges, item habit values and the life state of a character record.

#include <cstdint>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/database/database_tables.h"

// Skill ids key the skill rows; learned and forgotten lists hold learn ids.
// The two conversions are not exact inverses outside the ids the tables use.
uint16_t gLearnIdFromSkillId(uint16_t id);
uint16_t gSkillIdFromLearnId(uint16_t id);


// The name of a weapon kind from WeaponKind.dat; none when no row has the
// kind or its name is not terminated within its field.
const char* gFindWeaponKindName(int32_t kind);

bool gIsSkillGroup95(uint16_t id);
bool gIsWeaponGroupSkillId(uint16_t id);
// A weapon-group skill (20000 and above) of family f (42 counts as 212, 30 as 220).
bool gIsMagicOfFamily(uint16_t id, int32_t family);
int32_t gGetIdFamily(uint16_t id);
bool gIsSkillId701To899(int32_t id);

bool gIsItemId5000To5006(int32_t id);
bool gIsItemId3800To3806(int32_t id);
bool gIsItemId5501To5599(int32_t id);
// 7001-7005, 7011-7015, 7021-7025; with 7101-7104 the special items, which no
// random pick chooses.
bool gIsSpecialItemSeries(int32_t id);
bool gIsSpecialItemId(int32_t id);
// Encyclopedia numbers 800-814, which the item book's fullness leaves out.
bool gIsReservedEncyclopediaNumber(int32_t number);

// The value of an item habit: its level (times multiplier + 1 except for
// habits 31-34, 71, 72 and 113), at least 1, at most the habit row's cap
// (uncapped for a habit without a row).
int32_t gGetHabitValue(const stcItemHabit& entry);
// gRand(2816) / 11: 0 .. 255.
int32_t gRandomByte();

// Life states: 0 standing, 1 standing with status 2 set, 2 down; 0 for no record.
int32_t gGetCharacterLifeState(const stcCharaRecord* record);
