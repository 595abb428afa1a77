#pragma once
// The retry choice of a lost battle (phase 99 and phase 601): try again, go
// back to the base or the dungeon list, or open the retry menu. Its state
// lives in the party snapshot (game/game_work.h). Main thread only.

#include <cstdint>

struct stcPartySnapshot;

// Restricted: on the random-floor variants (game flags 3430-3432), in squad
// mode or when the battle started with start kind 1.
bool gIsRetryChoiceRestricted();
// The rows the choice shows: 2 restricted with start kind 1, 1 restricted
// otherwise, else 3, or 2 with the middle row hidden (game flag 1402 set and
// 1403 clear).
int32_t gRetryChoiceRowCount();
// One frame of the choice: cursor, pointer and decide. Try again starts
// script 11 (35 on the maps numbered 5301-5599), going back starts script
// 14, or the restricted route's script, and either ends in phase 602 with
// an empty stack; the retry menu row keeps the phase and runs the menu until
// it closes.
void gPartySnapshotChoiceStep(stcPartySnapshot* snapshot);
// The choice window, while the step shows it.
void gDrawPartySnapshotChoice(const stcPartySnapshot* snapshot);

// The window of the current choice: x, top, width and height.
struct stcRetryChoiceBox {
    int32_t mX, mTop, mWidth, mHeight;
};
stcRetryChoiceBox gRetryChoiceBox();
