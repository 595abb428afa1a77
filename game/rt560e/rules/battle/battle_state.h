#pragma once
// What the saved records and game rules read of the battle state and the
// battle flow.
// The team relations and facings are battle/team_relations.h.

#include <cstddef>
#include <cstdint>

struct stcGameWork;
struct stcListedItemList;
struct stcPartySnapshot;

// The battle kind code lives with the other mode checks.
#include "game/rt560e/rules/battle/battle_mode_checks.h"
#include "game/rt560e/rules/battle/team_relations.h"

// True in a pirate battle: while game flag 3439 is set.
bool gIsPirateBattle();
// False in map kinds 4, 6 and 7 and while game flag 3437 or 3416 is set; on
// the story maps that ask for it, only while the battle's permission count
// is not 0. That count is the current map record's capture value
// (gGetMapRecordCaptureValue, battle_mode_checks.h): the same story maps
// ask the capture rule for it, and both permissions gate the same capture
// marks, so one value saved with the map's record holds both.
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

// The points of a pirate battle's ships, as the script position targets
// read them. The ship point table holds 15 offsets (x, y, z) from a ship
// side's base part: the stored deck places of the members of the player's
// own crew (its rows of x, y and z, clsPirate::mMemberX..Z), copied from
// that crew (gGetOwnShipCrew) at every battle entry.
class clsPirate;
extern int32_t g_ShipPointTable[15][3];
void gFillShipPointTable(const clsPirate* crew);
// The crew the player designed: the selected crew of the game work on the
// random floors, else the first floor crew (g_FloorPirateCrewA).
const clsPirate* gGetOwnShipCrew();
// Boarding cell 0 or 1: the pirate battle's goal cell of that side, one word
// with x in the low and z in the high signed 16 bits; 0 for another index
// or without the reader. Installed by the game's start-up
// (gInstallGameHooks): the battle task's goal cell of a side, null for none.
extern const int16_t* (*g_PirateGoalCellHook)(int32_t side);
int32_t gGetPirateBattleCell(int32_t i);
// The side the player's ship takes (2: mirrored): the game-work byte at
// 1,505,519, the crew byte the system value 64802 tests for 2.
inline constexpr size_t kShipBattleSideByte = 1505519;
uint8_t& gShipBattleSide();
// The ship kind of side 0 or 1: the side's pirate id (gGetSlotPirateId;
// 200 the player's own crew); 0 for another side.
int32_t gGetSideShipKind(int32_t side);

// The battle's unit placement list: up to 15 entries of three coordinates, and
// the number of entries in use, read by the system values. The survival
// run's opening, which places the player's own crew on its ship, copies the
// crew's coordinate rows into it (gFillUnitPlacementList: the members'
// stored x, y and z; the count is the crew's member count, at most 15).
inline constexpr int32_t kUnitPlacementListSize = 15;
struct stcUnitPlacementList {
    int32_t mCoords[kUnitPlacementListSize][3];
    uint8_t mCount;
};
extern stcUnitPlacementList g_UnitPlacementList;
void gFillUnitPlacementList(const clsPirate* crew);

// The battle bonus counter: outside the game work, not saved; the battle-end
// bookkeeping raises it by 2 (battle/field/battle_results.h).
extern int32_t g_BattleBonusCounter;
// The stage name the battle set-up keeps: the name of the map record it
// made current (g_GameWork.currentMap, at most 62 bytes), as text that stays
// until the next call.
const char* gGetBattleStageName();
