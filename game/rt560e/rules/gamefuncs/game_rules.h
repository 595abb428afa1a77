#pragma once
// The game rules the saved records call: creating a character from its class
// row, recomputing it, its magic lists, and small roster lookups. The
// experience needs are read from the experience table (character/chara_exp.h).

#include <cstdint>

struct stcCharaRecord;

// The character recalculation reads the battle units and lives with them
// (character/unit/chara_recalc.h). Installed by the game's start-up
// (gInstallGameHooks); without it, recomputing only raises the level to
// what the experience reaches.
extern void (*g_RecalcCharacterHook)(stcCharaRecord* record, int32_t withBonus, int32_t flag);

inline constexpr int32_t kMaxCharaLevel = 9999;
// The experience needed for a level: the class row's experience factor x
// the experience table's entry of the level (held to 0..10000).
int64_t gGetExpForLevel(int32_t classRow, int32_t level);

// Fills the record from the class's char.dat row (row 0 for class 0 or a
// class without a row) at the level (held to 1..9999) for the team (0 the
// player's): rolled stats, attributes, resistances, name, slots, granted
// magic, full HP and SP (gamefuncs/chara_creation.cpp).
void gCreateCharaFromClass(stcCharaRecord* record, uint16_t classId, int32_t level, int32_t team);
void gRecalcCharacter(stcCharaRecord* record, int32_t withBonus, int32_t flag);
// The magic list (gamefuncs/magic_lists.cpp). gForgetMagic: 0 done, -1 the
// record does not know the magic, -2 the list is empty, the id is 0 or no
// usable magic.dat row has it; keep puts the entry into the forgotten list.
// gLearnMagicByLevel brings the list up to date (force: the enemy way runs
// whatever the map) and answers the number of entries its clean-up removed.
// gSortMagicList orders the list.
int32_t gForgetMagic(stcCharaRecord* record, uint16_t magicId, int32_t keep);
int32_t gLearnMagicByLevel(stcCharaRecord* record, int32_t force);
void gSortMagicList(stcCharaRecord* record);

// The enemy strength percent of index 0-16 (100 up to 2000); indices outside
// are held to the table.
int32_t gEnemyStrengthPercent(int32_t index);
// The roster index of the character with this number; -1 when none or the
// number is 0 or less.
int32_t gFindRosterIndexByUid(int32_t number);
// The unique id of the first roster character of the class; 0 when none.
int32_t gGetUidByClassId(uint16_t classId);
