#pragma once
// The assembly menu: the proposer list, the bill list of WISH.dat with costs,
// refusals and approval estimates, the senator list, the name entries and
// the routing of a chosen bill to its screen or to the vote. It runs as
// screen task 8 (TASK_ASSEMBLY) and as a sub-screen of the base field and
// the walkable field, which open it with gAssemblyOpen and call
// gAssemblyTask(1) once a frame, reading gAssemblyResult, gAssemblyGetState
// and gAssemblyGetProposer after each call. Main thread only.

#include <cstdint>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/task/entry/assembly_entry.h"
#include "game/rt560e/task/assembly/assembly_state.h"

// ---- The menu
// The keep-state flag: a task start keeps the menu as it stands.
void gAssemblyKeepState(int32_t flag);
int32_t gAssemblyGetKeepState();
// 1 when some roster character's level total is 100 or more.
int32_t gAnyCharaHasLevelTotal100();
// The proposer list's choice of roster character `index` (fit, flag 3312
// clear): the bill list for it, the attendees drawn; the bill list's state.
// False when the character cannot propose.
bool gAssemblyChooseProposer(int32_t index);
// Draws up to n attendees (at most 127) out of the senators, in drawn order.
void gPickVoteAttendees(int32_t n);
// A window frame of style 7, 198 high, 308 wide for text languages 0 and
// 2, else 332.
void gDrawTallWindow(int32_t x, int32_t y, uint32_t depth);

// ---- What the menu holds, for the vote and the rules (the bill, the
// proposer and the senators: assembly/assembly_state.h)
// The cost taken or to be taken.
int32_t gAssemblyKeptCost();
// The menu's mode (0, 1, 2) and item-entry toggle.
int32_t gAssemblyMode();
int32_t gAssemblyItemToggle();
// Sorts the senator list by the sort key, descending.
void gSortSenatorList();
// The listed bills of the proposer: count and WISH.dat row indices.
int32_t gAssemblyBillCount();
const int16_t* gAssemblyBillRows();
// A result that a screen ending outside the menu's own steps (the vote's
// close, the creation and promotion screens) hands to the caller of the next
// frame, with the roster position of the character to place (-1 keeps the
// proposer's).
void gAssemblyPostResult(int32_t result, int32_t proposerPosition);
// The state's cursor pair.
int32_t gAssemblyCursor();
int32_t gAssemblyTop();

// ---- The vote's task entry (task 9)
void gAssemblySessionTask(int32_t firstCall);

