#pragma once
// The game buttons as the frame step polls and asks them: 29 logical
// buttons, each a pad slot and two keys, for player 0.
//
// Stand-in until the game buttons are built: no device is read; a button is
// held while it is marked held.

#include <cstdint>

inline constexpr int32_t kGameButtonCount = 29;

extern int32_t g_CancelButton;  // 7
extern int32_t g_DecideButton;  // 8

// The per-frame poll; only the frame step calls it.
void gPollInput();
// Whether the button is down now for the player.
bool gIsKeyHeld(int32_t button, int32_t player);
// Marks a button of player 0 held or released (the stand-in's devices).
void gSetButtonHeld(int32_t button, bool held);
