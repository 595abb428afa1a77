#pragma once
// The options screen's drawing for one frame: one of three pages in a
// window, the page counter, the cursor arrow on the current row, a fixed
// key-hint box and the bottom help bar. It reads the options, the
// configuration manager and the sound levels, and changes only the
// configuration manager's resolution list, rebuilt for the window mode.

#include <cstdint>

inline constexpr int32_t kOptionPageFirstRow[3] = {0, 11, 21};
inline constexpr int32_t kOptionPageHeight[3] = {348, 320, 264};

// Page 0-2; the help text goes to the bottom bar; with the adjusting flag the
// cursor on page 2 is a still, half-transparent arrow.
void gDrawOptionMenuPc(int32_t x, int32_t y, int32_t page, const char* helpText, int32_t adjusting);

// The text of option 18's value (0, 15, 30, 60, 120 frames); 0 for another.
int32_t gOptionWaitText(int32_t value);
