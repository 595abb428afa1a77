#pragma once
// The item-world gate, screen task 15: the base facility of facility type 60.
// Its top menu leads into an item's world (sub-screen 1), a crew raid on a
// cleared 20-floor block (4), moving a habit between items (2), merging an
// item's habits (3), the habit storage (5) with its management (6), and a
// talk (7 waits for it). The screen never switches tasks itself: leaving
// starts event script 10, entering a world or a raid event script 13. One
// state record for the whole run; the open-facility script command resets
// it. Main thread only.

#include <cstdint>

#include "game/rt560e/game/game/game_work_records.h"
#include "game/rt560e/task/itemworld/item_world_shared.h"

struct stcItemWork;
struct stcItemHabit;

// The gate's one state record (stcSubscreenMenuState: itemworld/item_world_shared.h).
extern stcSubscreenMenuState g_SubscreenMenuState;
// The first mover habit (113) of the habit move's source item, -1 none; set
// when the source is chosen.
extern int32_t g_HabitMoverIndex;


// The reset of the facility command (and of the record's first build).
void gResetSubscreenMenu(stcSubscreenMenuState* state);
// Task entry of task 15, and the dispatcher it runs over the record.
void gSubscreenMenuTask(int32_t firstCall);
void gSubscreenMenuDispatch(stcSubscreenMenuState* state);

// The top menu's entries (kinds 0-5, kind 1 only with a crew that has
// members and game flag 4214 set).
void gBuildSubscreenMenuEntries(stcSubscreenMenuState* state);
// 1 when no player crew has members, else 0 with game flag 4214 set and 2
// without.
int32_t gCheckCrewRaidAvailable();

void gSubscreenTopMenuUpdate(stcSubscreenMenuState* state);
void gSubscreenTopMenuDraw(stcSubscreenMenuState* state);
void gItemWorldEntryUpdate(stcSubscreenMenuState* state);
void gItemWorldEntryDraw(stcSubscreenMenuState* state);
void gHabitTransferUpdate(stcSubscreenMenuState* state);
void gHabitTransferDraw(stcSubscreenMenuState* state);
void gHabitMergeUpdate(stcSubscreenMenuState* state);
void gHabitMergeDraw(stcSubscreenMenuState* state);
void gCrewRaidUpdate(stcSubscreenMenuState* state);
void gCrewRaidDraw(stcSubscreenMenuState* state);
void gHabitStorageUpdate(stcSubscreenMenuState* state);
void gHabitStorageDraw(stcSubscreenMenuState* state);
void gHabitStorageManageUpdate(stcSubscreenMenuState* state);
void gHabitStorageManageDraw(stcSubscreenMenuState* state);


// The item fields the gate reads: the floor limit (the item world's last
// floor minus one: 29, 59 or 99), the floors cleared (the byte the run's
// tally writes), and the done flags of the five 20-floor blocks.
int32_t gItemFloorLimit(const stcItemWork& item);
int32_t gItemReachedFloor(const stcItemWork& item);
inline constexpr int32_t kItemBlockCount = 5;
uint8_t* gItemBlockDoneFlags(stcItemWork& item);
const uint8_t* gItemBlockDoneFlags(const stcItemWork& item);
// Block k (floors up to 20 (k + 1)) can be raided.
bool gIsItemBlockOpen(const stcItemWork& item, int32_t block);
// The open blocks in order into `out` (at most kItemBlockCount); their
// number.
int32_t gListOpenItemBlocks(const stcItemWork& item, int16_t* out);
// The raid's item level: base rank + base rank / 3 + (floor counter + 1) / 5
// + roll, four times under game flag 3221, held to 1..70.
int32_t gCrewRaidItemLevel(const stcItemWork& item, int32_t floorCounter, int32_t roll);
// The first ship.dat row of type 11; null when the table holds none.
const uint8_t* gFindRaidShipRow();
// ship.dat fields the raid reads (of our own: the row names them without
// placing them): the type word at 0, the ship part at 7, the byte at 8 and
// the name (at most 62 characters) at 10.
inline constexpr int32_t kShipRowType = 0, kShipRowPart = 7, kShipRowByte8 = 8, kShipRowName = 10;
inline constexpr int32_t kShipRowNameBytes = 63;
inline constexpr uint16_t kRaidShipType = 11;
