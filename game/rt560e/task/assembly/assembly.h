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

// ---- The menu
// One frame: running 0 (a task's first frame) resets the menu unless the
// keep-state flag is set and sets direction input mode 2; then the result
// is cleared and the state's step runs.
void gAssemblyTask(int32_t running);
// Resets the menu and stands it on the proposer list (state 1).
void gAssemblyOpen();
// The keep-state flag: a task start keeps the menu as it stands.
void gAssemblyKeepState(int32_t flag);
int32_t gAssemblyGetKeepState();
// previous := state, state := `state`; the old state.
int32_t gAssemblySetState(int32_t state);
// 0 nothing yet; -1 leave; -2 back to a list; -3 a stored-item rename
// ended; 1 a character was created; 2 a rebirth or promotion was done; 3 a
// vote was requested. Cleared at the start of every call.
int32_t gAssemblyResult();
int32_t gAssemblyGetState();
// The proposer's roster position (-1 before any proposer was chosen).
int32_t gAssemblyGetProposer();
void gAssemblySetBattleOutcome(int32_t value);
int32_t gAssemblyBattleOutcome();
// 1 when some roster character's level total is 100 or more.
int32_t gAnyCharaHasLevelTotal100();
// The proposer list's choice of roster character `index` (fit, flag 3312
// clear): the bill list for it, the attendees drawn; the bill list's state.
// False when the character cannot propose.
bool gAssemblyChooseProposer(int32_t index);
// Draws up to n attendees (at most 127) out of the senators, in drawn order.
void gPickVoteAttendees(int32_t n);
// One of 1..15, 19, 20, 21 (gRand over 18).
int32_t gRandomTopic();
// A window frame of style 7, 198 high, 308 wide for text languages 0 and
// 2, else 332.
void gDrawTallWindow(int32_t x, int32_t y, uint32_t depth);
// The menu's step of state 11 (the grade choice), which the base field and
// the walkable field run while they wait for the return from the assembly.
void gAssemblyStepState11();
// The vote's return to the menu's state 12 (the variant choice after a
// passed creation bill), which the walkable field runs.
void gAssemblyStepState12();
// What the creation screens read of the menu and hand back to it: the
// proposer list's highlighted roster position (cursor + top), the
// proposer's level when the creation or rebirth bill was chosen, the
// current cost, the proposer position the base field reads, and the vote
// request of a grade 4 or 5 creation (state 100, result 3).
int32_t gAssemblyProposerListRow();
int32_t gAssemblyProposerLevel();
void gAssemblySetCurrentCost(int32_t cost);
void gAssemblySetProposerPosition(int32_t position);
void gAssemblyRequestVote();

// The assembly's marker: the map gimmick set's first actor, shown as 3D
// model 490 (kind 2) by the class choice and hidden by the other screens.
class ChrAnmObj;
ChrAnmObj* gAssemblyMarker();
// Reset, given model 490, its facing words cleared, moved to (0, 0.5, 0) at
// once and hidden.
void gAssemblyResetMarker();
// The marker at a place at once, shown (its model there, its depth and
// shadow stepped), or hidden.
void gAssemblyShowMarkerAt(float x, float y, float z);
void gAssemblyHideMarker();
// The model the marker shows.
inline constexpr int32_t kAssemblyMarkerModel = 490;

// ---- What the menu holds, for the vote and the rules
// The bill under consideration (null before one was chosen), the cost taken
// or to be taken, the proposer's roster record (null none).
const stcWishDat* gAssemblyCurrentBill();
int32_t gAssemblyKeptCost();
stcCharaRecord* gAssemblyProposerRecord();
// The bill's effect dropped the proposer (a class change): no proposer.
void gAssemblyClearProposer();
// The proposer's class is generic (below 1000), as taken when a creation or
// rebirth bill was chosen.
bool gAssemblyProposerIsGeneric();
// The senators listed (presence value not 0).
int32_t gAssemblySenatorListCount();
// The menu's mode (0, 1, 2) and item-entry toggle.
int32_t gAssemblyMode();
int32_t gAssemblyItemToggle();
// Sorts the senator list by the sort key, descending.
void gSortSenatorList();
// The listed bills of the proposer: count and WISH.dat row indices.
int32_t gAssemblyBillCount();
const int16_t* gAssemblyBillRows();
// The proposer's roster index (-1 none).
int32_t gAssemblyProposerIndex();
// The vote request's side of the menu: its result, and the kept cost given
// back to the proposer when the request fails.
void gAssemblySetResult(int32_t result);
// A result that a screen ending outside the menu's own steps (the vote's
// close, the creation and promotion screens) hands to the caller of the next
// frame, with the roster position of the character to place (-1 keeps the
// proposer's).
void gAssemblyPostResult(int32_t result, int32_t proposerPosition);
void gAssemblyRefundCost();
// The state's cursor pair.
int32_t gAssemblyCursor();
int32_t gAssemblyTop();

// The attendee list the menu fills and the vote rewrites.
inline constexpr int32_t kAttendeeCapacity = 128;
struct stcAssemblyAttendees {
    int32_t mCount;
    int16_t mIds[kAttendeeCapacity];
    int32_t mWeightTotal;
    int32_t mThird;
};
extern stcAssemblyAttendees g_AssemblyAttendees;

// The temporary record new or reborn characters are built in.
extern stcCharaRecord g_AssemblyNewChara;

// ---- The vote's task entry (task 9)
void gAssemblySessionTask(int32_t firstCall);
// 0: the next entry sets the hall up; 1: it comes back from the battle
// against the senators and keeps the hall.
void gSetAssemblySessionEntryMode(int32_t mode);
extern int32_t g_AssemblySessionEntryMode;

// The frame of a special defeat window (gDrawTallWindow).
void gDrawSpecialDefeatFrame(int32_t x, int32_t y, uint32_t depth);
