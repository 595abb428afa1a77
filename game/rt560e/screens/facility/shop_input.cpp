/*
 * Polls the keys and the pointer afresh on each call and keeps no state of its own: the cursor row
 * and first row belong to the caller. Pointer facts come through the cursor services' hooks, each
 * tested for null, so without them the keys still work and the mouse reads as idle. ListStep lets
 * the keys move first, then the wheel, the scroll bar and the row under the pointer adjust that
 * result in turn.
 */
#include "game/rt560e/screens/facility/shop_input.h"

#include <algorithm>

#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/facility/item_shop.h"

namespace shop_ui {

bool Pressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
bool Held(int32_t button) { return gIsButtonPressed(button, 0) != 0; }
bool Mouse(uint32_t bits) {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseButtons != nullptr && s.mMouseButtons(bits);
}
bool MouseMoved() {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseMoved != nullptr && s.mMouseMoved();
}
// The -1 preset stays when no position hook is installed, so PointerIn misses areas whose corners
// are at 0 or above.
void Pointer(int32_t* x, int32_t* y) {
    *x = -1;
    *y = -1;
    const stcCursorServices& s = gCursorServices();
    if (s.mMousePosition != nullptr) s.mMousePosition(x, y);
}
bool PointerIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t x, y;
    Pointer(&x, &y);
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}
bool Decide() { return Pressed(g_DecideButton); }
bool Cancel() { return Pressed(g_CancelButton) || Mouse(kRightPress); }
// Takes the larger count, not the sum: 1 and 2 give 2.
int32_t PopupCount() {
    const int32_t shop = gShopScreenHooks().mPopupCount();
    const stcCursorServices& s = gCursorServices();
    const int32_t open = s.mOpenPopups != nullptr ? s.mOpenPopups() : 0;
    return std::max(shop, open);
}
const char* Text(uint32_t id) { return gGetTextOrEmpty(id); }
uint32_t Language() { return gGetLanguageInfo()->mTextLanguage; }

bool ListStep(int16_t* row, int16_t* top, int32_t total, const stcListArea& area, bool sound) {
    if (total <= 0) {
        *row = *top = 0;
        return false;
    }
    const int32_t shown = std::min(total, area.shown);
    stcListCursor moved = {};
    gUpdateListCursor(&moved, *row, *top, total, shown, 0);
    if (sound && (moved.mRow != *row || moved.mTop != *top)) gPlaySe(2);
    int32_t r = moved.mRow, t = moved.mTop;
    if (Mouse(kWheelUp)) t = std::max(0, t - area.page);
    if (Mouse(kWheelDown)) {
        // Near the end the window snaps to the last full view: with 25 rows, 10 shown and a page
        // of 10, the top goes 0, 10, 15.
        t += area.page;
        if (t + area.page >= total) t = std::max(0, total - shown);
    }
    if (total > shown && Mouse(kLeftPress | kLeftHeld) &&
        PointerIn(area.barX, area.y0, area.barX + 20, area.y0 + area.barLength)) {
        int32_t x, y;
        Pointer(&x, &y);
        // The length is raised to at least 1 to avoid dividing by zero. Halfway down the bar, 30
        // rows with 10 shown give top 10.
        float p = static_cast<float>(y - area.y0) / static_cast<float>(std::max(1, area.barLength));
        p = std::clamp(p, 0.0f, 1.0f);
        t = std::max(0, std::min(total - shown, static_cast<int32_t>((total - shown) * p)));
    }
    bool pressed = false;
    // A resting pointer is ignored; otherwise it would pull the row back after each key step.
    if (MouseMoved() || Mouse(kLeftPress)) {
        for (int32_t i = 0; i < shown; ++i) {
            if (!PointerIn(area.x0, area.y0 + kRowHeight * i, area.x1, area.y0 + kRowHeight * (i + 1))) continue;
            if (i != r && sound) gPlaySe(2);
            r = i;
            pressed = Mouse(kLeftPress);
        }
    }
    if (r >= shown) r = shown - 1;
    *row = static_cast<int16_t>(r);
    *top = static_cast<int16_t>(t);
    return pressed;
}

int32_t AnswerPress(int32_t x, int32_t y) {
    if (!Mouse(kLeftPress)) return -1;
    const int32_t yes = gGetTextWidth(Text(10001), 1.0f);
    const int32_t all = gGetTextWidth(Text(10005), 1.0f);
    if (PointerIn(x, y, x + yes, y + kRowHeight)) return 1;
    // The no part stays at least one pixel wide even if text 10005 measures no wider than text
    // 10001.
    if (PointerIn(x + yes, y, x + std::max(all, yes + 1), y + kRowHeight)) return 0;
    return -1;
}

void DrawAnswerLine(int32_t x, int32_t y, uint32_t depth) { gDrawText(x, y, depth, g_UiColorBase, Text(10005), 7, 0); }

}  // namespace shop_ui
