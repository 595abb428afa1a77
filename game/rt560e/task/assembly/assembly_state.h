#pragma once
// What the assembly's screens (the hall, the vote, the bills, the creation
// and class screens, the senators' rules) share of its menu: the state, the
// bill under consideration and its cost, the proposer, the marker, the
// attendees of the vote, the record new characters are built in and the
// vote's entry mode. Defined by the assembly menu (assembly.cpp). Main
// thread only.

#include <cstdint>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/task/entry/assembly_entry.h"

class ChrAnmObj;

// ---- The menu
// previous := state, state := `state`; the old state.
int32_t gAssemblySetState(int32_t state);
int32_t gAssemblyBattleOutcome();
// One of 1..15, 19, 20, 21 (gRand over 18).
int32_t gRandomTopic();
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
stcCharaRecord* gAssemblyProposerRecord();
// The bill's effect dropped the proposer (a class change): no proposer.
void gAssemblyClearProposer();
// The proposer's class is generic (below 1000), as taken when a creation or
// rebirth bill was chosen.
bool gAssemblyProposerIsGeneric();
// The senators listed (presence value not 0).
int32_t gAssemblySenatorListCount();
// The proposer's roster index (-1 none).
int32_t gAssemblyProposerIndex();
// The vote request's side of the menu: its result, and the kept cost given
// back to the proposer when the request fails (gAssemblyRefundCost).
void gAssemblySetResult(int32_t result);
void gAssemblyRefundCost();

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

// ---- The vote's task entry (task 9): how the next entry begins
// (gSetAssemblySessionEntryMode).
extern int32_t g_AssemblySessionEntryMode;
