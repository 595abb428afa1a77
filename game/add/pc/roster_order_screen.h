#pragma once
// The roster order screen of the base menu: a menu of nine entries on the
// left and the roster on the right. The first entry reorders by hand (pick
// and swap, carry with the decide button held, or drag with the mouse); the
// other eight sort the whole roster by one key. One frame; it leaves by
// setting the base menu's mState to 0. Main thread only.

#include <cstdint>

inline constexpr int32_t kRosterOrderRows = 8;
inline constexpr int32_t kRosterOrderMenuRows = 9;

void gRosterOrderScreen();
// The menu window's width for the text language (the list stands right of it).
int32_t gRosterOrderMenuWidth();
