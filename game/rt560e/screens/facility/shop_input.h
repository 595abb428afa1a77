#pragma once
// Input and drawing pieces the shop, the hospital and the music list share:
// buttons newly pressed, the pointer and its buttons, a list window's
// cursor step (keys, pointer rows, wheel page, scroll bar) and the yes/no
// answer line. Main thread only.

#include <cstdint>

namespace shop_ui {

inline constexpr uint32_t kLeftPress = 0x1;
inline constexpr uint32_t kRightPress = 0x400;
inline constexpr uint32_t kLeftHeld = 0x2;
inline constexpr uint32_t kMiddlePress = 0x100000;
inline constexpr uint32_t kWheelUp = 0x200000;
inline constexpr uint32_t kWheelDown = 0x400000;
inline constexpr int32_t kRowHeight = 28;

bool Pressed(int32_t button);
bool Held(int32_t button);
bool Mouse(uint32_t bits);
bool MouseMoved();
bool PointerIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void Pointer(int32_t* x, int32_t* y);
bool Decide();
bool Cancel();
int32_t PopupCount();
const char* Text(uint32_t id);

// A list of `total` rows, `shown` of them visible from y0 in rows of 28 px
// between x0 and x1, with its scroll bar at barX (20 px wide, `barLength`
// long). Moves cursor and first row by the keys, the pointer, the wheel
// (a page of `page`) and the bar. True when a left press landed on a row.
struct stcListArea {
    int32_t x0, x1, y0;
    int32_t shown;
    int32_t page;
    int32_t barX, barLength;
};
bool ListStep(int16_t* row, int16_t* top, int32_t total, const stcListArea& area, bool sound = true);

// The answer line at (x, y): 1 yes (the part as wide as text 10001), 0 no
// (the rest of text 10005), -1 when the left press hit neither.
int32_t AnswerPress(int32_t x, int32_t y);
void DrawAnswerLine(int32_t x, int32_t y, uint32_t depth);

// The side menu's width units by language (kinds 0 and 2 / others).
uint32_t Language();

}  // namespace shop_ui
