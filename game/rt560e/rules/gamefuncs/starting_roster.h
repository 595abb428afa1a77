#pragma once
// The characters a new game starts with, story overrides of a name and of a
// help row, the free seat of the floor, the working pirate crews, the
// editor marker and the module's small helpers. Main thread only.

#include <cstdint>

struct stcCharaRecord;
struct stcItemWork;
struct stcCharacterHelpDat;

// Creates the 22 starting characters with their equipment and points (the
// party's equipment marked in the encyclopedia), then moves the ones behind
// the eighth to the guest tail.
void gCreateStartingRoster();
// The record flag the starting roster sets on the first two characters and
// clears on some guests.
inline constexpr int32_t kStartingRosterFlagByte = 9060;

// Character 20's name once game flag 1380 is set: text 50193 (at most 62
// bytes into a name of 64).
void gApplyStoryNameOverride(char* name, int32_t charaId);
// The help row a character shows: with flag 1380 character 20 shows 21's
// row and 370 shows 371's; character 80 named as text 50046 shows 5412's.
// Null when the replacement has no row.
const stcCharacterHelpDat* gResolveCharaHelpRow(const stcCharacterHelpDat* row, const stcCharaRecord* record);

// The first used, free and available seat of the current floor; -1 when
// none, or when a used seat is met while the roster has no room.
int32_t gFindFreeFloorSeat();

// The working pirate crews move one place forward.
void gShiftPirateCrews();
// The editor marker the editors and the base field set; battle end clears it.
void gSetEditorMarker(int32_t value);
int32_t gGetEditorMarker();

// Small helpers.
int32_t gIsIntInList(int32_t value, int32_t n, const int32_t* list);  // 1 found, -1 not
int32_t gFindCharaIndexByUid(const stcCharaRecord* records, int32_t uid);
const uint8_t* gGetColourTableEntry(int32_t i);  // 4 bytes; null outside 0-7
bool gTestCharaEither(const stcCharaRecord* record, bool flag);
void gUpdateCharaWrapper(stcCharaRecord* record);
// The game work's mode-point value (held to 19,999) and the bounded counter.
void gAddModePoints(int32_t n);
void gAddBoundedCounter(int32_t n);
void gSpendBoundedCounter(int32_t n);
int32_t gGetModePointValue();
int32_t gGetBoundedCounter();
void gDoNothingRules();

// The value of row (counter - 1) modulo the size of a battle table, or 234
// when that value is 0: the table is the battle statistics' 32 stored values
// and the counter their next-entry index (battle/battle_counters.h), so the
// value stored last (until the index stops at the last entry).
int32_t gGetCycledRowValue();
