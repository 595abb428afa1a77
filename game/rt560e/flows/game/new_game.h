#pragma once
// The four moments at which the whole game work changes hands: a new game,
// a new cycle after the story's end, the moment after a saved game was
// loaded and the moment before a game is saved; with the small resets the
// script commands and screens call on their own. Main thread only.
//
// What lies above the game rules is reached through the hooks below. The
// game's start-up installs the map cursor and the reset of the version-110
// data and the encyclopedia's rebuild (gInstallGameHooks). The play records
// (game/play_record_levels.h) and the music list's defaults are direct
// calls.

#include <cstdint>

struct stcGameWork;
struct stcMapRecord;
struct stcCharaRecord;

// Work outside the game rules that the four moments ask for.
struct stcNewGameHooks {
    void (*mRebuildEncyclopedia)(int32_t clearCounters);
    // The map cursor: its position (x, height, z), its facing.
    void (*mPlaceCursor)(float x, float y, float z);
    void (*mSetCursorFacing)(int32_t facing);
    int32_t (*mGetCursorFacing)();
    void (*mGetCursorPosition)(float* x, float* y, float* z);
    // The version-110 data with its defaults (savedata/version110.h).
    void (*mResetSaveCounters)();
};
// The hooks in force (never null); null installs the defaults.
const stcNewGameHooks& gNewGameHooks();
void gSetNewGameHooks(const stcNewGameHooks* hooks);

// A new game in the given work (the one game work).
void gInitNewGameWork(void* caller, stcGameWork* work);
// A new game in the game work.
void gNewGame();
// The next cycle after the story's end.
void gStartNewCycle();
// Brings a loaded game's settings into force; the image is checked first.
void gApplyLoadedGameSettings();
// The summary fields a save carries, and the cursor's place.
void gPrepareSaveSummary();

// The pieces the new game is made of, also called on their own.
void gBuildMapRecords(void* caller, stcGameWork* work);
// Copies the fields of a dungeon.dat row (156 bytes) into a map record and
// sets its active byte; the record's other bytes (its play state at 48)
// stay. gBuildMapRecords zeroes each record first, the dungeon list does not.
void gCopyDungeonRowToMapRecord(const uint8_t* row, stcMapRecord* record);
void gGiveStartingItems();
void gUnlockDefaultSaveIcons(void* caller, stcGameWork* work);
void gInitPlacedSeats(void* caller, stcGameWork* work);
// The base layout's defaults: the layout's own new-game set-up, then
// committees 2 and 29 in the available-committee list.
void gInitBaseLayoutDefaults(void* caller, stcGameWork* work);
int32_t gResetRateWords(void* caller, stcGameWork* work);
void gResetGainRateWords();
void gResetGainRateWordsUnless(int32_t flag);
void gResetOptionBytes(void* caller, stcGameWork* work);

// Map states of the first 400 map records whose id lies in the range.
void gResetMapStates7001();
void gResetMapStates1701();
void gResetMapStates6001();

// The route flags 2100-2105.
// While the battle record's watch is on with its flag clear
// (unit/battle_watch.h), a class-10 leader of level 500 or more locks the
// route: flag 2105 set, 2100-2104 cleared.
void gLockRouteFlags();
void gCheckRouteFlags();
void gUpdateRouteFlags(const stcCharaRecord* record);
