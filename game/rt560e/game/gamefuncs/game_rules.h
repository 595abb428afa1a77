#pragma once
// The game rules the saved records call: creating a character from its class
// row, recomputing it, its magic lists, and small roster lookups.
//
// Stand-ins until the game rules are built: each rule that needs the class
// and magic tables is a hook the rules install. Without one, creating only
// clears the record and sets its class and level, recomputing only raises
// the level to what the experience reaches (by gGetExpForLevel), and the
// magic list work does nothing. The experience needs are read from the
// experience table (character/chara_exp.h).

#include <cstdint>

struct stcCharaRecord;

// Stand-in until the game rules' character recalculation, character from a
// class row and magic learning are built: nothing is done.
extern void (*g_CreateCharaFromClassHook)(stcCharaRecord* record, uint16_t classId, int32_t level, int32_t generated);
extern void (*g_RecalcCharacterHook)(stcCharaRecord* record, int32_t withBonus, int32_t flag);
extern void (*g_ForgetMagicHook)(stcCharaRecord* record, uint16_t magicId, int32_t keep);
extern void (*g_LearnMagicByLevelHook)(stcCharaRecord* record, int32_t flag);
extern void (*g_SortMagicListHook)(stcCharaRecord* record);

inline constexpr int32_t kMaxCharaLevel = 9999;
// The experience needed for a level: the class row's experience factor x
// the experience table's entry of the level (held to 0..10000).
int64_t gGetExpForLevel(int32_t classRow, int32_t level);

void gCreateCharaFromClass(stcCharaRecord* record, uint16_t classId, int32_t level, int32_t generated);
void gRecalcCharacter(stcCharaRecord* record, int32_t withBonus, int32_t flag);
void gForgetMagic(stcCharaRecord* record, uint16_t magicId, int32_t keep);
void gLearnMagicByLevel(stcCharaRecord* record, int32_t flag);
void gSortMagicList(stcCharaRecord* record);

// The enemy strength percent of index 0-16 (100 up to 2000); indices outside
// are held to the table.
int32_t gEnemyStrengthPercent(int32_t index);
// The roster index of the character with this number; -1 when none or the
// number is 0 or less.
int32_t gFindRosterIndexByUid(int32_t number);
// The number of the first roster character of the class; 0 when none.
int32_t gGetCharaNumberOfClass(uint16_t classId);
