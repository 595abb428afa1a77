#pragma once
// The survival-attack entry: the player picks a sub-mode, an item from the
// bag or the warehouse and one of the three pirate crews, and the run
// starts (event script 13). It runs as screen task 43, opened by the
// open-facility script command, and as state 34 of the pirate-ship editor.
// Starting a run is all or nothing: when event script 13 cannot start,
// everything the start changed is put back. Main thread only.

#include <cstdint>

#include "game/rt560e/task/entry/menu_entry.h"

class clsPirate;

// Screen modes.
inline constexpr int32_t kSurvivalEntryMenu = 0;
inline constexpr int32_t kSurvivalEntryTalk = 7;
inline constexpr int32_t kSurvivalEntryLeft = 8;
// Steps of a sub-mode.
inline constexpr int32_t kSurvivalEntryItemStep = 2;
inline constexpr int32_t kSurvivalEntryCrewStep = 3;

void gRosterSelectTask(int32_t firstCall);
// The screen mode of the one state.
inline int32_t gGetSurvivalEntryMode() { return gSurvivalEntryGetState()->mMode; }

// The crew is of kind 200 and one of its members in use names a living
// roster character; `text` (may be null) receives the refusal text.
bool gSurvivalCrewUsable(const clsPirate& crew, int32_t* text);
// Marks the roster records of the crew's living members as participants,
// after clearing every mark.
void gMarkCrewParticipants(const clsPirate& crew);
// The dungeon item of sub-mode `mode` (screen mode 1-5) for crew `crew`.
uint16_t gSurvivalEntryItemId(int32_t mode, int32_t crew);

// The hook gResetPirateShipParts calls (task/entry/menu_entry.h).
extern void (*g_ResetPirateShipPartsHook)();

// The 16-bit battle counter and the value after it, which the reset
// clears; the recorded battle name and key, emptied at a run start.
uint16_t* gBattleCounterWords();
char* gBattleRecordedName();
int32_t* gBattleRecordedKey();
