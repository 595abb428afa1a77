/*
 * Wraps the button and mouse queries and works out the top and cursor of a scrolling list. The
 * list functions keep no state: callers pass the position in, and MaxTop gives the bound that
 * WheelTop and KeepInList clamp to.
 */
#include "game/add/pc/unit_screen_input.h"

#include <algorithm>

#include "game/add/pc/pc_mouse.h"
#include "game/rt560e/kit/system/game_buttons.h"

namespace unit_screens {

bool NewPress(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
bool PressOrRepeat(int32_t button) { return gIsButtonPressed(button, 0) > 0; }
bool Held(int32_t button) { return gIsKeyHeld(button, 0); }
bool CancelPressed() { return NewPress(g_CancelButton) || MouseEvent(kMouseRightPress); }
bool MouseEvent(uint32_t mask) { return g_PcMouse != nullptr && g_PcMouse->mTestButtons(mask); }
bool MouseMoved() { return g_PcMouse != nullptr && g_PcMouse->mHasMoved(); }
bool MouseIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return g_PcMouse != nullptr && g_PcMouse->mIsInRect(x1, y1, x2, y2);
}
bool MouseClickIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return g_PcMouse != nullptr && g_PcMouse->mIsClickInRect(x1, y1, x2, y2, 0);
}
int32_t MouseY() { return g_PcMouse != nullptr ? g_PcMouse->mGetY() : 0; }
void ClearMouse() {
    if (g_PcMouse != nullptr) g_PcMouse->mClearEvents();
}
void ConsumeAll() {
    gDisableInputThisFrame();
    ClearMouse();
}

int32_t MaxTop(int32_t count, int32_t visible) { return std::max(count - std::max(visible, 1), 0); }

int32_t WheelTop(int32_t top, int32_t count, int32_t visible, int32_t step, bool up, bool down) {
    const int32_t maxTop = MaxTop(count, visible);
    if (up) top = std::max(top - step, 0);
    if (down) {
        // With 20 entries, 7 rows and a step of 7, top 0 goes to 7 (14 is below 20), and top 7
        // goes to 13, because 21 reaches the count.
        const int32_t old = top;
        top = old + step;
        if (old + 2 * step >= count) top = maxTop;
    }
    return std::clamp(top, 0, maxTop);
}

int32_t BarTop(int32_t top, int32_t pointerY, int32_t barY, int32_t length, int32_t count, int32_t visible) {
    if (count <= 0 || visible <= 0 || count <= visible) return top;
    // With 20 entries, 5 rows and a length of 200 the thumb is 50 and the track 150; a pointer 75
    // below barY gives 15 x 0.5, cut to 7.
    const double track = length - static_cast<double>(visible) * length / count;
    if (track <= 0.0) return top;
    const double share = std::clamp((pointerY - barY) / track, 0.0, 1.0);
    const int32_t picked = static_cast<int32_t>((count - visible) * share);
    return std::clamp(picked, 0, count);
}

void KeepInList(int32_t* cursor, int32_t* top, int32_t count, int32_t visible) {
    if (count <= 0) {
        *cursor = 0;
        *top = 0;
        return;
    }
    // The cursor is a row on screen, not an entry. With 7 rows, top 13 and cursor 6, a count
    // falling from 20 to 10 gives top 3 and cursor 6, the last entry.
    const int32_t rows = std::min(count, std::max(visible, 1));
    *top = std::clamp(*top, 0, MaxTop(count, visible));
    *cursor = std::clamp(*cursor, 0, rows - 1);
    if (*top + *cursor >= count) *cursor = count - 1 - *top;
}

}  // namespace unit_screens
