#pragma once
// What the saved records and game rules read of the battle state and the
// battle flow.
// The team relations and facings are battle/team_relations.h.

#include <cstdint>

struct stcGameWork;
struct stcListedItemList;
struct stcPartySnapshot;

// The battle kind code lives with the other mode checks.
#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/battle/team_relations.h"

// True in a pirate battle: while game flag 3439 is set.
bool gIsPirateBattle();
// The battle's revive permission count, read on the maps that ask for it.
// Stand-in until what sets the count is laid out (only its reading is known): 0.
extern int32_t g_RevivePermissionCount;
// False in map kinds 4, 6 and 7 and while game flag 3437 or 3416 is set; on
// the story maps that ask for it, only while the permission count is not 0.
bool gIsReviveAllowed();

// The party snapshot (game/game_work.h): the roster with its count, the
// stored characters, the items, the money, the base-reserve count, the ship
// parts obtained on the current map and the save records' blocks, taken out
// of the game work and given back. Both do nothing in squad mode (game flag
// 8611). A restore removes the noted ship parts again.
void gSavePartySnapshot(stcPartySnapshot* snapshot, stcGameWork* work);
void gRestorePartySnapshot(stcPartySnapshot* snapshot, stcGameWork* work);
// The count byte and the 16 entries of an obtained-item list.
void gCopyObtainedList(stcListedItemList* destination, const stcListedItemList* source);
// Entry kind of an obtained ship part in the obtained-item list.
inline constexpr uint32_t kObtainedShipPart = 3;
// Game flag 2061: a snapshot was taken for the coming battle.
inline constexpr int32_t kSnapshotFlag = 2061;
void gSetSnapshotFlag(stcPartySnapshot* snapshot, int32_t on);
// The retry choice back to its first row, closed (at every battle start).
void gResetRetryChoice(stcPartySnapshot* snapshot);

// The tactics map's cell list: up to 128 cells, none twice.
inline constexpr int32_t kTacticsCellListCapacity = 128;
// Appends the cell unless it is listed or the list is full; true when added.
bool gAddTacticsCell(int32_t cx, int32_t cz);
void gClearTacticsCells();
int32_t gGetTacticsCellCount();
// Cell i as (x, z); false past the list.
bool gGetTacticsCell(int32_t i, int32_t out[2]);

// The quadrant of an angle in degrees: 0 for -45..44, 1 for 45..134, 3 for
// -135..-46, 2 otherwise.
int32_t gAngleQuadrant(int32_t angle);

// The points of a pirate battle's ships: 15 offsets (x, y, z) from a ship
// side's base part, the boarding cells 0 and 1 (x in the low and z in the
// high signed 16 bits), the side the player's ship takes (2: mirrored) and
// the ship kind of each side (200: the player's own).
// Stand-in until the pirate battle's set-up of these values is laid out
// (only how they are read is known): all 0.
extern int32_t g_ShipPointTable[15][3];
extern int32_t g_PirateBattleCells[2];
int32_t gGetPirateBattleCell(int32_t i);
extern int32_t g_ShipBattleSide;
extern int32_t g_SideShipKind[2];

// The battle's unit placement list: up to 15 entries of three coordinates, and
// the number of entries in use. Stand-in until the battle set-up's fill of the
// list is laid out (only its reading by the system values is known): empty.
inline constexpr int32_t kUnitPlacementListSize = 15;
struct stcUnitPlacementList {
    int32_t mCoords[kUnitPlacementListSize][3];
    uint8_t mCount;
};
extern stcUnitPlacementList g_UnitPlacementList;

// The battle bonus counter: outside the game work, not saved; the battle-end
// bookkeeping raises it by 2 (battle/field/battle_results.h).
extern int32_t g_BattleBonusCounter;
// The stage name the battle set-up keeps. Stand-in until where the set-up
// takes it from is laid out (only its name is known): the empty text.
const char* gGetBattleStageName();
