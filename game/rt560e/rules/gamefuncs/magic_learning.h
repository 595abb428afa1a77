#pragma once
// The magic a character knows and the magic it forgot: adding, restoring,
// levels from use experience, a link partner's class magic, and the level
// of magic an enemy learns. Both lists are parallel arrays of the character
// record, used from entry 0 to the count. Main thread only.

#include <cstdint>

#include "game/rt560e/records/character/chara_record.h"

// Experience a magic needs for level L: 25 x L x (L + 1).
uint32_t gMagicExpForLevel(int32_t level);

// -2 (nothing changed) when the list is full, magicId is 0 or names no
// magic row. A known magic: a level of -1 becomes 0 (skill level 0), the
// skill level rises to skillLevel, result its index. With restore set, a
// forgotten magic comes back at the end with its level, skill level and
// experience (-1). Otherwise a new entry at the end (-1).
int32_t gAddMagic(stcCharaRecord* record, int32_t magicId, int32_t level, int32_t skillLevel, int32_t restore,
                  int32_t source);
// The same on the forgotten list (160 entries); with checkDuplicate, a
// forgotten entry of the magic answers -1 and nothing is added.
// Removes forgotten entry `at` from the first `end` entries: the ones after
// it move up one and entry end - 1 is cleared. The count is the caller's.
void gShiftOutForgottenMagic(stcCharaRecord* record, int32_t at, int32_t end);

int32_t gAddForgottenMagic(stcCharaRecord* record, int32_t magicId, int32_t level, int32_t skillLevel,
                           int32_t checkDuplicate);
// Raises every level its experience allows (99 at most, -1 never); the
// learn id of the last entry that rose from 0, or -1.
int32_t gLevelUpMagic(stcCharaRecord* record);
// The class magic of the character linked in partner slot 0 or 1: from the
// temporary records for a generated character unless fromRoster is 1, else
// from the roster.
void gCopyPartnerClassMagic(stcCharaRecord* record, int32_t slot, int32_t fromRoster);
// The level of a magic a generated character learns by level (1 outside
// map types 3 and 5, at most 80); six or four draws of gRand.
int32_t gRollEnemyMagicLevel(const stcCharaRecord* record);

// Orderings of the magic list for a sort: one of ten modes and a direction,
// kept in globals (mode 0, direction 1 until changed). Mode 0 puts ids the
// screens may not move (gIsSkillIdFixed) first, then orders by position in
// `classMagic` (ids not in it after those that are); modes 1-7 order by the
// magic's element through a ring of ten places turned a step further for
// each mode; mode 8 by the listed skill level; mode 9 by the SP cost at that
// level. The result is negative, 0 or positive, times the direction.
inline constexpr int32_t kMagicOrderModeCount = 10;
extern int32_t g_MagicOrderMode;
extern int32_t g_MagicOrderDirection;
void gResetMagicOrder();
// Entries i and j of the record's magic list; an index outside the used
// entries counts as an empty entry (after every magic).
int32_t gCompareMagicEntries(const stcCharaRecord* record, int32_t i, int32_t j);
// The same for two learn ids of `classMagic` or `extraMagic`; 0 is an empty
// entry, after every magic.
int32_t gCompareMagicListIds(const stcCharaRecord* record, uint16_t a, uint16_t b);
