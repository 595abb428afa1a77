#pragma once
// The roster operations of the event scripts that the saved records call:
// temporary character records, appending to and moving within the roster,
// character numbers and small script answers.
//
// The parts that belong to subsystems not built yet (the base field's free
// seat and group re-marking, the stat recalculation) and the animation file
// requests of the layers above go through their hooks.

#include <cstdint>

struct stcCharaRecord;

inline constexpr int32_t kTempCharaRecordCount = 160;

// Records for enemies and other temporary characters.
extern stcCharaRecord g_TempCharaRecords[kTempCharaRecordCount];

// Roster record index (0-63) when flag is 0, temporary record index (0-159)
// otherwise; null out of range.
stcCharaRecord* gGetRosterCharacter(int32_t index, int32_t flag);
// The first temporary record holding no character, cleared; -1 when none.
int32_t gTakeTempCharaRecord();
// Temporary record i (0-159), null outside; every temporary record cleared.
stcCharaRecord* gGetTempCharaRecord(int32_t index);
void gClearTempCharaRecords();
// Gives the record its character number: class id / 10 for a story class,
// else the running counter moved past the numbers the roster and the second
// list hold, plus 100.
void gAssignCharacterNumber(stcCharaRecord* record);
// Copies the record into the roster's next entry (roster slot, free seat of
// the floor, groups re-marked, recomputed); its index, or -1 when the roster
// and the tail guests fill 64 places.
int32_t gAppendRosterCharacter(const stcCharaRecord* record);
// Creates a character of the class and level and appends it; null when the
// roster is full.
stcCharaRecord* gAddRosterCharacterFromClass(uint16_t classId, int32_t level);
// Moves the character at a roster place (with secondList: of the second
// list) to the roster's tail guests; those behind it move up one place.
// Nothing for a place not in use or when no place is left at the tail.
void gMoveCharacterToTail(int32_t place, int32_t secondList);
// Removes the roster character at a slot: its equipment released, later
// characters moved down one place, the count lowered.
void gRemoveRosterCharacter(int32_t slot);
// The animation file number for display type 0 characters: above 9, 1 when
// option 31 is 1, else 2.
int32_t gResolveAnmBank(int32_t number);
// Codes 0 and 1 give the code and frame -1; others leave the outputs.
void gGetClassMotion(uint16_t classId, int32_t code, int32_t* motion, int32_t* frame);

// Requests the character's animation file into the third anime table bank
// (nothing on screen task 47). Installed by the game's start-up, which owns
// the animation tables; nothing is requested before.
extern void (*g_RequestCharaAnimeFileHook)(const stcCharaRecord* record);
void gRequestCharaAnimeFile(const stcCharaRecord* record);
