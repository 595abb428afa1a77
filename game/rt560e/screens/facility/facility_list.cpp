/*
 * Gives the facility screens one way to read input, ask a question and run a scrolling list. Small
 * helpers turn buttons and the pointer into decide, cancel and hit tests, and the list and answer
 * functions build on them. Popups and widgets go through a replaceable hook table, which also
 * tells the list when a popup blocks input. The list keeps no state: the caller owns row and top,
 * passes them in each frame and acts on the result.
 */
#include "game/rt560e/screens/facility/facility_list.h"

#include <cstdarg>
#include <cstdio>

#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/facility/facility_frame.h"
#include "platform/os/debug_output.h"

namespace {

// Entries match the struct's members by position, so a member added or moved there needs the same
// change here. The two character screens return 1, closed, because 0 would report a screen that
// stays open.
const stcFacilityWidgetHooks kFacilityWidgetDefaults = {
    [] { return 0; },
    [](int32_t, int32_t, int32_t, const int32_t*, const char*, const char*) {},
    [](int32_t, int32_t, const int32_t*, const char*, const stcItemWork*) {},
    [](const stcItemWork*, int32_t, int32_t, uint32_t, int32_t) {},
    [](const stcItemWork*, int32_t, int32_t, uint32_t) {},
    [](const stcItemWork*) {},
    [](int32_t, int32_t, uint32_t, const stcCharaRecord*, int32_t) {},
    [](int32_t, int32_t, const stcCharaRecord*) {},
    [](int32_t, int32_t, uint32_t, const char*, int32_t, int32_t, int32_t) {},
    [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {},
    [](int32_t, int32_t, uint32_t, int32_t, const char*, const int32_t*) {},
    [](int32_t, int32_t, const stcMagicDatRow*, int32_t) {},
    [](const stcMagicDatRow*, int32_t, const stcCharaRecord*) {},
    [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {},
    [](int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t) {},
    [](int32_t) {},
    [](int32_t, int32_t, const stcCharaRecord*, const stcMagicDatRow*, int32_t) {},
    [](const stcCharaRecord*, int32_t, int32_t, int32_t) {},
    [](stcCharaRecord*) { return 1; },
    [](stcCharaRecord*) { return 1; },
};
stcFacilityWidgetHooks g_FacilityWidgetHooks = kFacilityWidgetDefaults;

constexpr int32_t kFacilityListRowHeight = 28;

}  // namespace

const stcFacilityWidgetHooks& gFacilityWidgetHooks() { return g_FacilityWidgetHooks; }
// The table is copied, so the caller's need not outlive the call. mPopupCount and mMessageWindow
// are called here without a null test and must be filled in.
void gSetFacilityWidgetHooks(const stcFacilityWidgetHooks* hooks) {
    g_FacilityWidgetHooks = hooks != nullptr ? *hooks : kFacilityWidgetDefaults;
}

bool gFacilityPressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
bool gFacilityPressedOrHeld(int32_t button) { return gIsButtonPressed(button, 0) > 0; }
bool gFacilityMouse(uint32_t mask) {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseButtons != nullptr && s.mMouseButtons(mask);
}
// With no position service installed the -1 values remain, which lie outside any rectangle at
// non-negative coordinates.
void gFacilityPointer(int32_t* x, int32_t* y) {
    *x = -1;
    *y = -1;
    const stcCursorServices& s = gCursorServices();
    if (s.mMousePosition != nullptr) s.mMousePosition(x, y);
}
// The right and bottom edges are excluded, so stacked rows never both claim the pointer.
bool gFacilityPointerIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t x, y;
    gFacilityPointer(&x, &y);
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}
bool gFacilityPopupShown() { return g_FacilityWidgetHooks.mPopupCount() != 0; }
bool gFacilityDecided() { return gFacilityPressed(kFacilityDecideButton); }
bool gFacilityCancelled() { return gFacilityPressed(kFacilityCancelButtonId) || gFacilityMouse(kFacilityRightPress); }
const char* gFacilityText(uint32_t id) { return gGetTextOrEmpty(id); }
void gFacilityHelp(const char* text) { gFacilityHooks().mDrawBottomHelpBar(text, g_UiColorBase, 0); }
void gFacilityLog(const char* format, ...) {
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    platform::os::OutputDebugString(line);
}
void gFacilityMessage(int32_t y, int32_t frames, const int32_t colour[4], const char* line1, const char* line2) {
    g_FacilityWidgetHooks.mMessageWindow(y, line2 != nullptr ? 2 : 1, frames, colour, line1, line2);
}

// row counts from top, so the chosen entry is top + row. With 3 entries and 7 visible, visible
// becomes 3, top 0 and row at most 2.
void gFacilityListClamp(int16_t& row, int16_t& top, int32_t total, int32_t visible) {
    if (total <= 0) {
        row = 0;
        top = 0;
        return;
    }
    if (visible > total) visible = total;
    if (visible < 1) visible = 1;
    const int32_t maxTop = total - visible;
    if (top > maxTop) top = static_cast<int16_t>(maxTop);
    if (top < 0) top = 0;
    if (row >= visible) row = static_cast<int16_t>(visible - 1);
    if (row < 0) row = 0;
}

// Cancel is tested before decide and wins if both come in one frame. Deciding comes last, so it
// applies to the row the cursor or pointer has just reached.
int32_t gFacilityListStep(int16_t& row, int16_t& top, int32_t total, int32_t visible,
                          const stcFacilityListArea& area) {
    gFacilityListClamp(row, top, total, visible);
    if (gFacilityPopupShown()) return kFacilityListNone;
    if (gFacilityCancelled()) {
        gDisableInputThisFrame();
        return kFacilityListCancel;
    }
    if (total <= 0) {
        // An empty list still reports a decide, so callers must check their count before reading
        // an entry.
        if (gFacilityDecided()) {
            gDisableInputThisFrame();
            return kFacilityListDecide;
        }
        return kFacilityListNone;
    }
    const int32_t shown = total < visible ? total : visible;
    stcListCursor moved = {};
    gUpdateListCursor(&moved, row, top, total, shown, 1);
    if (moved.mRow != row || moved.mTop != top) gPlaySe(2);
    row = static_cast<int16_t>(moved.mRow);
    top = static_cast<int16_t>(moved.mTop);
    const int32_t maxTop = total - shown;
    // With 20 rows and 7 visible, maxTop is 13: up from 3 stops at 0, down from 10 stops at 13
    // instead of 17.
    if (gFacilityMouse(kFacilityWheelUp)) top = static_cast<int16_t>(top >= visible ? top - visible : 0);
    if (gFacilityMouse(kFacilityWheelDown)) top = static_cast<int16_t>(top + visible <= maxTop ? top + visible : maxTop);
    // The scroll bar: a press or a drag sets the top by the pointer's place.
    const int32_t barHeight = kFacilityListRowHeight * shown;
    if (total > shown && (gFacilityMouse(kFacilityLeftPress) || gFacilityMouse(kFacilityLeftHeld)) &&
        gFacilityPointerIn(area.barX, area.y, area.barX + 20, area.y + barHeight)) {
        int32_t px, py;
        gFacilityPointer(&px, &py);
        // The span leaves out the share of the bar that stands for the visible rows. With 7 of 20
        // shown the bar is 196 high and the span 127.4, so a pointer 63 pixels down gives 13 *
        // 0.494, cut to top 6.
        const float span = static_cast<float>(barHeight) * (1.0f - static_cast<float>(shown) / static_cast<float>(total));
        float f = span > 0.0f ? static_cast<float>(py - area.y) / span : 0.0f;
        f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
        int32_t t = static_cast<int32_t>(static_cast<float>(maxTop) * f);
        top = static_cast<int16_t>(t < 0 ? 0 : (t > maxTop ? maxTop : t));
        return kFacilityListNone;
    }
    bool clicked = false;
    // A resting pointer is ignored; otherwise it would pull the cursor back to its row after each
    // button move.
    const bool moving = gCursorServices().mMouseMoved != nullptr && gCursorServices().mMouseMoved();
    if (moving || gFacilityMouse(kFacilityLeftPress)) {
        for (int32_t i = 0; i < shown; ++i) {
            const int32_t y = area.y + kFacilityListRowHeight * i;
            if (!gFacilityPointerIn(area.x, y, area.x + area.width, y + kFacilityListRowHeight)) continue;
            if (i != row) gPlaySe(2);
            row = static_cast<int16_t>(i);
            clicked = gFacilityMouse(kFacilityLeftPress);
        }
    }
    if (clicked || gFacilityDecided()) {
        gDisableInputThisFrame();
        return kFacilityListDecide;
    }
    return kFacilityListNone;
}

// Both answers can be true in one frame, so the caller's test order decides; EnhConfirmStep looks
// at mNo first.
stcFacilityAnswer gFacilityAnswer(int32_t x) {
    const int32_t yesWidth = gGetTextWidth(gFacilityText(10001), 1.0f);
    const int32_t rowWidth = gGetTextWidth(gFacilityText(10005), 1.0f);
    const bool press = gFacilityMouse(kFacilityLeftPress);
    const bool yes = press && gFacilityPointerIn(x, 238, x + yesWidth, 266);
    const bool no = press && gFacilityPointerIn(x + yesWidth, 238, x + rowWidth, 266);
    return {gFacilityDecided() || yes, gFacilityCancelled() || no};
}
