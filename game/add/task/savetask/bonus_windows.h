#pragma once
// The windows of the two active bonus entries (savedata/version110.h),
// stacked below the battle menu: each 104 high, right-aligned to `right`;
// an entry with no use left draws nothing and takes no room. Main thread
// only.

#include <cstdint>

inline constexpr int32_t kBonusWindowHeight = 104;

// Draws the entry's window when it is active; its height, else 0.
int32_t gDrawBonus1Window(int32_t right, int32_t y, int32_t depth);
int32_t gDrawBonus2Window(int32_t right, int32_t y, int32_t depth);
// Entry 1's window, then entry 2's below the room the first took.
void gDrawBonusWindows(int32_t right, int32_t y, int32_t depth);
