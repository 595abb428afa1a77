#pragma once
// The magic a character knows and the magic it forgot: adding, restoring,
// levels from use experience, a link partner's class magic, and the level
// of magic an enemy learns. Both lists are parallel arrays of the character
// record, used from entry 0 to the count. Main thread only.

#include <cstdint>

#include "game/rt560e/game/character/chara_record.h"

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
