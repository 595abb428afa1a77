#pragma once
// The input and drawing conventions the bill screens share: buttons newly
// pressed, the mouse, popups on screen, the text language, scrolling lists
// with pointer rows, and the centred message popup. Main thread only.

#include <cstdint>

#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/assembly/assembly_hooks.h"

inline constexpr int32_t kBillDecideButton = 8;
inline constexpr int32_t kBillCancelButton = 7;
inline constexpr uint32_t kBillLeftPress = 0x1;
inline constexpr uint32_t kBillRightPress = 0x400;
inline constexpr uint32_t kBillMiddlePress = 0x100000;
inline constexpr uint32_t kBillWheelUp = 0x200000;
inline constexpr uint32_t kBillWheelDown = 0x400000;
inline constexpr int32_t kBillNormal[4] = {128, 128, 128, 128};
inline constexpr int32_t kBillDimmed[4] = {64, 64, 64, 128};

inline bool gBillPressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
inline bool gBillHeld(int32_t button) { return gIsButtonPressed(button, 0) > 0; }
inline bool gBillMouse(uint32_t mask) {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseButtons != nullptr && s.mMouseButtons(mask);
}
inline bool gBillPointerIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t x = -1, y = -1;
    const stcCursorServices& s = gCursorServices();
    if (s.mMousePosition != nullptr) s.mMousePosition(&x, &y);
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}
// The pointer moved this frame or a button went down: only then does it
// pick the row under it.
inline bool gBillPointerActive() {
    const stcCursorServices& s = gCursorServices();
    return (s.mMouseMoved != nullptr && s.mMouseMoved()) || gBillMouse(kBillLeftPress);
}
inline bool gBillPopupShown() {
    const stcCursorServices& s = gCursorServices();
    if (s.mOpenPopups != nullptr && s.mOpenPopups() != 0) return true;
    const stcAssemblyHooks& h = gAssemblyHooks();
    return h.mPopupCount != nullptr && h.mPopupCount() != 0;
}
inline uint32_t gBillLanguage() { return gGetLanguageInfo() != nullptr ? gGetLanguageInfo()->mTextLanguage : 0; }
inline bool gBillDecided() { return gBillPressed(kBillDecideButton); }
inline bool gBillCancelled() { return gBillPressed(kBillCancelButton) || gBillMouse(kBillRightPress); }
inline void gBillPopup(int32_t y, int32_t frames, const char* text1, const char* text2 = nullptr,
                       const int32_t* colour = kBillNormal) {
    const stcAssemblyHooks& h = gAssemblyHooks();
    if (h.mMessageWindow != nullptr) h.mMessageWindow(y, text2 != nullptr ? 2 : 1, frames, colour, text1, text2, 0);
}
// One frame of a list's cursor (rows shown, pointer rows x0..x1 from y0,
// `height` high): true when a row was decided (decide button or a click).
inline bool gBillListStep(int32_t& cursor, int32_t& top, int32_t total, int32_t rows, int32_t x0, int32_t x1,
                          int32_t y0, int32_t height) {
    if (total <= 0) return false;
    stcListCursor c = {};
    gUpdateListCursor(&c, cursor, top, total, rows, 0);
    if (c.mRow != cursor || c.mTop != top) gPlaySe(2);
    cursor = c.mRow;
    top = c.mTop;
    const int32_t visible = total < rows ? total : rows;
    for (int32_t i = 0; i < visible; ++i) {
        if (!gBillPointerActive() || !gBillPointerIn(x0, y0 + height * i, x1, y0 + height * (i + 1))) continue;
        if (cursor != i) {
            cursor = i;
            gPlaySe(2);
        }
        if (gBillMouse(kBillLeftPress)) return true;
    }
    if (gBillMouse(kBillWheelUp)) top = top - rows < 0 ? 0 : top - rows;
    if (gBillMouse(kBillWheelDown) && total > rows) {
        top += rows;
        if (top + rows > total) top = total - rows;
    }
    return gBillDecided();
}
