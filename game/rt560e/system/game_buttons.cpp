/*
 * Keeps the held buttons of player 0 as one bit per button; 29 buttons fit the 32-bit word, and
 * out-of-range numbers are ignored.
 */
#include "game/rt560e/system/game_buttons.h"

int32_t g_CancelButton = 7;
int32_t g_DecideButton = 8;

namespace {
uint32_t g_HeldButtons = 0;
}

void gPollInput() {}

bool gIsKeyHeld(int32_t button, int32_t player) {
    if (player != 0 || button < 0 || button >= kGameButtonCount) return false;
    return (g_HeldButtons >> button) & 1;
}

void gSetButtonHeld(int32_t button, bool held) {
    if (button < 0 || button >= kGameButtonCount) return;
    const uint32_t bit = 1u << button;
    g_HeldButtons = held ? g_HeldButtons | bit : g_HeldButtons & ~bit;
}
