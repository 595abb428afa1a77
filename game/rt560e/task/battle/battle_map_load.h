#pragma once
// Setting up a battle map: the map pack of a map number (area, sub) is read,
// its "hex" and "obf" entries build g_HexMap, the previous scene's units and
// actors are taken off the board, and the units and actors of the map are
// created from the pack's placement entry "chr". The set-up runs in one call
// or one step per frame; the scene reset clears it all again, and the start
// kind tells the battle task how to begin. Main thread only.
//
// "chr" entry: a 16-byte header {2 unread bytes, s16 record count, the
// header mode and parameter bytes, 10 unread bytes} and then 192-byte
// stcUnitPlacement records; the 16-bit fields of both are big-endian. Packs
// come from outside: the count is held to 0..160 and to the records the
// entry holds, and the pack's bytes are never written.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/game/game/game_work_records.h"
#include "game/rt560e/game/hexmap/floor_backup.h"
#include "game/rt560e/task/entry/battle_entry.h"

class clsHexMap;
struct stcCharaRecord;

// ---------------------------------------------------------------- records

inline constexpr int32_t kUnitPlacementCapacity = 160;

// The entry header and the records: hexmap/floor_backup.h.


// Reverses the byte order of the record's 16-bit fields (every equipment
// entry, every magic id).
void gSwapPlacementRecord(stcUnitPlacement* record);

// The records an entry of `size` bytes holds: its count, held to 0..160 and
// to the bytes after the header; 0 for an entry shorter than its header.
int32_t gChrEntryRecordCount(const uint8_t* entry, uint32_t size);

// ------------------------------------------------------------- map set-up

// The lighting mode the terrain draw reads: 0 normal, 1 and 2 the specially
// lit maps, 3 map (200, 6) (hexmap/cell_markers.cpp).
extern uint8_t g_MapDrawMode;
// The step of gLoadBattleMapAsync, 0 when none is under way.
extern int32_t g_LoadMapAsyncState;

// One step of the same set-up: true while it is under way, false on the
// step that finishes it. A pack that cannot be read, or lacks "hex" or
// "obf", is released and reported, the steps start again from 0 and the
// call answers false with gBattleMapLoadFailed set.
bool gLoadBattleMapAsync(int32_t area, int32_t sub, bool withUnits);
// Whether the last set-up (either form) ended without a map; a caller that
// changes maps abandons the change.
bool gBattleMapLoadFailed();
// Re-reads the terrain of a map without touching the units' records.
void gReloadBattleMapTerrain(int32_t area, int32_t sub);
// The stage's map: the terrain of the battle's map number, or the base (town)
// terrain with the base layout's objects as units of side 2.
void gLoadStageBattleMap();
// The terrain and floor gimmick requests of a random floor.
void gBuildRandomFloorTerrain();
// Random layouts tried before the floor set-up gives up.
inline constexpr int32_t kRandomLayoutTries = 200;
// Runs the layout until it succeeds, at most `tries` times; false (reported)
// when every try failed.
bool gRepeatRandomLayout(int32_t (*build)(), int32_t tries);
// Clears the scene: actors, cursors, units, temporary records, scene flags
// and the popups' counters.
void gResetBattleScene();
// The popups' part of the scene reset: their counters 0 and their notice
// rows free. Installed by the game's start-up (gInstallGameHooks); nothing
// until then.
extern void (*g_ResetScenePopupsHook)();

// ------------------------------------------------------- unit placement

// The unit set-up after the terrain (the loaders' withUnits).
void gPlaceMapUnits();
// Creates the units and actors of entry "chr"; 1 when the pack has none,
// else 0.
int32_t gPlaceChrUnits();
// The same over a "chr" entry of `size` bytes (the bytes the pack holds
// from the entry on); the entry is only read.
void gPlaceChrEntry(const uint8_t* entry, uint32_t size);
// The level a unit record is created at (before gScaleEnemyLevel), with the
// levels past 9999 kept in the game work's enemy level excess: the extra
// modes' level in the special level modes (flags 1380, 1300, 1400, 8611),
// else the level scaled by story progress on a class unlock map.
int32_t gPlacementLevel(int32_t classId, int32_t level);
// The difficulty grade a unit record is created with: scaled by story
// progress in the special level modes, else only on a class unlock map.
int32_t gPlacementGrade(int32_t grade);
// Every magic the character knows takes the placement record's skill level
// (held to 0..99) with the experience of that level.
void gApplyPlacementSkillLevel(stcCharaRecord* record, int32_t skillLevel);

// ------------------------------------------------------------ edited maps

// A stored map of the map editor (game work's editedMaps, the map editor's
// record layout). Saved data: every count is held to its array (64 parts,
// 32 objects, 15 characters, 50 geo symbols, 512 geo panels).
struct stcEditedMapCounts {
    int32_t parts, objects, characters, geoSymbols, geoPanels;
};
stcEditedMapCounts gGetEditedMapCounts(const stcEditedMap* record);

