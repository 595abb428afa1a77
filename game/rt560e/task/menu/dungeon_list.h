#pragma once
// The dungeon list (task 10): the player picks an area (maps whose ids share
// the hundreds), then a stage of it, and the map's event script starts. The
// map records are refreshed from dungeon.dat each time the list opens.
// Scripts open it; the battle's exits bring it back with entry mode 1.
// Main thread only.

#include <cstdint>

#include "game/rt560e/game/gamefuncs/map_tests.h"
#include "game/rt560e/task/entry/menu_entry.h"

struct stcMapRecord;

// Screen states.
inline constexpr int32_t kDungeonScreenAreas = 1;
inline constexpr int32_t kDungeonScreenStages = 11;
inline constexpr int32_t kDungeonScreenInactive = 111;


void gDungeonListSetKind(stcDungeonListState* state, int32_t kind);
int32_t gDungeonListGetKind(const stcDungeonListState* state);

// The area chosen last (id / 100 - 1) and the low byte of its map count.
extern int32_t g_SelectedArea;
extern uint8_t g_SelectedAreaMapCount;
// The map's focus: 12 x the start cell of the map entered.
extern int32_t g_MapFocusPos[2];

void gDungeonSelectTask(int32_t firstCall);

// Copies every dungeon.dat row (at most 500) into the game work's map
// records, keeping each record's play state.
void gCopyDungeonDataToMapRecords();
// Map record i (of the first 400) passes the listing rule of the kind.
bool gIsMapListable(const stcDungeonListState* state, int32_t i);
void gBuildAreaList(stcDungeonListState* state);
void gBuildStageList(stcDungeonListState* state);
// The game text of an area's name.
uint32_t gAreaNameTextId(int32_t area);


// What the list draws through the PC layer's information windows.
// Installed by the game's start-up (gInstallGameHooks).
struct stcDungeonListHooks {
    // The mark icon after a name, and its width.
    int32_t (*mMarkIconWidth)();
    void (*mDrawMarkIcon)(int32_t x, int32_t y, uint32_t depth);
    // The information panels of an area and of a map record
    // (game/add/pc/dungeon_panels.h); none before the start-up installs
    // them.
    void (*mDrawAreaInfoPanel)(int32_t x, int32_t y, int32_t area);
    void (*mDrawMapInfoPanel)(int32_t x, int32_t y, const stcMapRecord* record);
};
const stcDungeonListHooks& gDungeonListHooks();
// Null puts the defaults back.
void gSetDungeonListHooks(const stcDungeonListHooks* hooks);
