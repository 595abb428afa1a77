#pragma once
// Dismissal and recall of roster characters: a character list followed by a
// yes/no confirmation, run as the assembly's states 22 and 23 (bill types
// 401 and 402) and as the base field's modes 251 and 261. The dismissed
// characters are the roster's departed area (its tail, count
// tailGuestCount): dismissed character i (0 the earliest) stands in roster
// slot 63 - i. Both screens end by putting the base field in mode 50. Main
// thread only.

#include <cstdint>

#include "game/rt560e/task/entry/assembly_entry.h"

struct stcCharaRecord;

struct stcDismissRecallScreen {
    // 0 list, 1 confirmation, 10 and up the closing count, 120 close now.
    int32_t mSubState = 0;
    // 0 yes, 1 no.
    int32_t mConfirmCursor = 0;
    int32_t mCursor = 0;
    int32_t mTop = 0;
    // The roster index of the last recalled character (-1 none).
    int32_t mRecalledIndex = -1;
    // The character named as the one who asks (the proposer, or the lead
    // character on the base field); null none.
    const stcCharaRecord* mProposer = nullptr;
};
extern stcDismissRecallScreen g_DismissRecallScreen;

// Record i of the dismissed characters (the departed area).
stcCharaRecord* gDismissedChara(int32_t i);
// The roster slot of dismissed character i (63 - i).
inline constexpr int32_t gDismissedSlot(int32_t i) { return 63 - i; }

// The cell a dismissed character i stands on as a guest unit when the base
// shows no layout: ((i mod 8) x 2 + 1, 15 - (i / 8) x 2).
void gDismissedGuestCell(int32_t i, int32_t* cx, int32_t* cz);

// Brings dismissed character i back into the roster: its new roster index,
// or -1 (nothing changed) when i is not dismissed or the roster is full.
int32_t gRecallDismissedChara(int32_t i);

// Cursor and top row := 0; the sub-state 0.
void gResetDismissListCursor();
// One frame of the character list: 1 chosen, -1 cancelled, 0 otherwise.
// rosterFlag 1 lists the roster, 0 the dismissed characters.
int32_t gDismissRecallList(int32_t rosterFlag);
