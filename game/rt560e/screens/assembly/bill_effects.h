#pragma once
// A passed bill: the vote's result window (state 102), the bill's effect on
// the game state, the closing talk and the closing (state 1300) with its
// one-time notices and end scripts. Main thread only.

#include <cstdint>

struct stcAssemblySession;
struct stcWishDat;
struct stcItemWork;

// The vote's state after the closing: idle until the end script changes the
// task.
inline constexpr int32_t kVoteStateIdle = 10000;
inline constexpr int32_t kVoteStateResult = 102;
inline constexpr int32_t kVoteStateClosing = 1300;

// The effect of the current bill (the assembly menu's), by its type.
void gApplyBillEffect();
// The same for a given row (null: nothing).
void gApplyBillEffectFor(const stcWishDat* row);
// The unlock pass of the base layout's committees: every committee.dat row
// whose unlock flag is set and whose id the layout lacks is added.
void gUnlockBaseLayoutCommittees();
// One frame of the result window (state 102).
void gAssemblyResultWindowStep(stcAssemblySession* session);
// The closing talk of the bill type, then state 1300.
void gStartBillClosingTalk(stcAssemblySession* session, const stcWishDat* row);
// The talk number of a bill type's closing (0 none).
int32_t gBillClosingTalk(int32_t type);
// One frame of the closing (state 1300).
void gAssemblyClosingStep(stcAssemblySession* session);

// The per-stat and single item bytes the item bills raise (types 311-336),
// held to their tops.
void gRaiseItemBillByte(stcItemWork* item, int32_t type);
