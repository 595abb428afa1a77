#pragma once
// Keeping a character's magic list right: the magic its class grants at its
// level, the magic granted through its grant lists, generated magic with
// rolled levels for enemies, forgetting into the forgotten list, the order
// of the list and the tidying of the forgotten list after a load. The magic
// list's six arrays (learn id, experience, level, rank byte, flag, source
// kind) always move together. Main thread only.
//
// magic.dat fields read: the grant kind, the required mastery, the upgrade
// byte and the validity word (database/database_tables.h); the class row's
// magic ids with their required levels and its category byte.

#include <cstdint>

struct stcCharaRecord;
struct stcMagicDatRow;

// gLearnMagicByLevel, gForgetMagic and gSortMagicList are declared with the
// game rules (gamefuncs/game_rules.h) and defined here.
// Removes duplicate learn ids from the forgotten list, keeping the one with
// more experience, and recounts it.
void gDedupeForgottenMagic(stcCharaRecord* record);

// Removes magic-list entry i (the following entries move down, the last is
// cleared, the count falls).
void gRemoveMagicEntry(stcCharaRecord* record, int32_t i);
// The learn id sits in one of the record's equipped-skill slots that keep
// their place, or is a magic the list keeps at its end.
bool gIsMagicSortedLast(const stcCharaRecord* record, uint16_t learnId);
// The row's upgrade byte is non-zero.
bool gMagicRowCanUpgrade(const stcMagicDatRow* row);
