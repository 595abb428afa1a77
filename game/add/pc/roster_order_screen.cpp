/*
 * Runs the roster order screen, one call a frame: a menu beside the character list, a mode for
 * arranging by hand, and a mode that waits for a sort. gRosterOrderScreen first brings the list
 * cursor into range, then steps the current mode, and goes on to the scroll bar and the drawing if
 * the screen is still open. Cursor, scroll, pick and drag state live in g_FieldMenuState, shared
 * by the modes, while the roster itself is changed through swaps and gSortRoster. A picked
 * character is remembered by position, so code that moves characters has to drop the pick.
 */
#include "game/add/pc/roster_order_screen.h"

#include <algorithm>

#include "game/add/pc/chara_status_window.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/unit_screen_input.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/script/script_roster.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"

using namespace unit_screens;

namespace {

constexpr int32_t kOrderShaded[4] = {128, 128, 128, 64};
constexpr int32_t kOrderStripe[4] = {32, 16, 12, 32};
constexpr int32_t kOrderWhite[4] = {128, 128, 128, 128};
// Row 0 starts arranging by hand and rows 1 to 8 are the sorts, so the order of the texts is tied
// to the row numbers tested in MenuMode.
constexpr int32_t kOrderMenuTexts[kRosterOrderMenuRows] = {10034, 10035, 10036, 10037, 10038,
                                                             10039, 10040, 10041, 10876};

// The clamp keeps later roster indices inside the array even if the stored count is out of range.
int32_t OrderCount() { return std::clamp<int32_t>(g_GameWork.rosterCount, 0, kRosterCapacity); }
int32_t OrderVisible() { return std::min(OrderCount(), kRosterOrderRows); }
int32_t OrderLanguage() { return static_cast<int32_t>(gGetLanguageInfo()->mTextLanguage); }

// The help box's width.
int32_t HelpWidth() {
    const int32_t language = OrderLanguage();
    return language == 0 ? 236 : language == 2 ? 274 : 164;
}

// Moves the character at `from` to `to` by adjacent swaps.
void CarryCharacter(int32_t from, int32_t to) {
    // Neighbour swaps keep the others in their order: carrying 1 to 3 turns A B C D into A C D B,
    // where one direct swap would give A D C B. An index outside the roster changes nothing.
    const int32_t count = OrderCount();
    if (from < 0 || to < 0 || from >= count || to >= count) return;
    while (from < to) {
        gSwapRosterCharacters(from, from + 1);
        ++from;
    }
    while (from > to) {
        gSwapRosterCharacters(from, from - 1);
        --from;
    }
}

void DropPick() {
    // Clears the flag and leaves mOrderPickedIndex as it was; HandMode still reads the index after
    // this call.
    g_FieldMenuState.mOrderPicked = 0;
}

void MenuMode() {
    stcFieldMenuState& m = g_FieldMenuState;
    const int32_t a = gRosterOrderMenuWidth();
    const int32_t count = OrderCount();
    // The pointer selects a row only in a frame where it moved, so a resting mouse does not undo a
    // move made with the keys.
    if (MouseMoved()) {
        for (int32_t i = 0; i < kRosterOrderMenuRows; ++i) {
            if (!MouseIn(72, 49 + 28 * i, a + 72, 77 + 28 * i)) continue;
            if (m.mOrderCursor != i) gPlaySe(2);
            m.mOrderCursor = i;
            break;
        }
    }
    if (count > kRosterOrderRows) {
        const int32_t maxTop = count - kRosterOrderRows;
        if (PressOrRepeat(13)) {
            // Single steps wrap around: one past maxTop goes to 0, and one before 0 goes to
            // maxTop.
            m.mOrderTop = m.mOrderTop + 1 > maxTop ? 0 : m.mOrderTop + 1;
            gPlaySe(2);
            if (m.mOrderTop == 0 || m.mOrderTop == maxTop) gResetButtonStates();
        } else if (PressOrRepeat(10)) {
            m.mOrderTop = m.mOrderTop - 1 < 0 ? maxTop : m.mOrderTop - 1;
            gPlaySe(2);
            if (m.mOrderTop == 0 || m.mOrderTop == maxTop) gResetButtonStates();
        } else if (PressOrRepeat(14)) {
            // Page steps stop at the end of the list, unlike the single steps above.
            m.mOrderTop = std::min(m.mOrderTop + kRosterOrderRows, maxTop);
            gPlaySe(9);
            if (m.mOrderTop == maxTop) gResetButtonStates();
        } else if (PressOrRepeat(11)) {
            m.mOrderTop = std::max(m.mOrderTop - kRosterOrderRows, 0);
            gPlaySe(9);
            if (m.mOrderTop == 0) gResetButtonStates();
        }
        // Also brings back an offset left over from a longer roster.
        m.mOrderTop = std::clamp(m.mOrderTop, 0, maxTop);
    } else {
        m.mOrderTop = 0;
    }
    if (PressOrRepeat(3)) {
        m.mOrderCursor = m.mOrderCursor <= 0 ? kRosterOrderMenuRows - 1 : m.mOrderCursor - 1;
        gPlaySe(2);
        if (m.mOrderCursor == 0) gResetButtonStates();
    } else if (PressOrRepeat(1)) {
        m.mOrderCursor = m.mOrderCursor >= kRosterOrderMenuRows - 1 ? 0 : m.mOrderCursor + 1;
        gPlaySe(2);
        if (m.mOrderCursor == kRosterOrderMenuRows - 1) gResetButtonStates();
    }
    m.mOrderCursor = std::clamp(m.mOrderCursor, 0, kRosterOrderMenuRows - 1);
    // Cancel is tested before decide, so it wins when both come in one frame.
    if (CancelPressed()) {
        ConsumeAll();
        gPlaySe(3);
        m.mState = 0;
        return;
    }
    // A click counts as decide on the row under the pointer. The row is kept apart from the cursor
    // because a click without movement would not have selected it.
    int32_t clicked = -1;
    for (int32_t i = 0; i < kRosterOrderMenuRows; ++i) {
        if (MouseClickIn(72, 49 + 28 * i, a + 72, 77 + 28 * i)) clicked = i;
    }
    if (!NewPress(g_DecideButton) && clicked < 0) return;
    ConsumeAll();
    if (clicked >= 0) m.mOrderCursor = clicked;
    if (m.mOrderCursor == 0) {
        gPlaySe(1);
        // The list offset moves over to the hand mode's own field before mOrderTop is cleared.
        m.mCharaTop = m.mOrderTop;
        m.mMode = 1;
        m.mOrderTop = 0;
    } else if (m.mOrderCursor == 7 && gCheckGameFlag(2512) != 0) {
        gPlaySe(4);
    } else {
        gPlaySe(1);
        // The sort begins with the next call of gRosterOrderScreen, which takes its kind from
        // mOrderCursor, so the cursor must keep its row until then.
        m.mMode = 3;
        m.mOrderTop = 0;
    }
}

// Dragging past the list's lower or upper edge carries the character a row
// further and scrolls the list by one.
void DragPastEdge(int32_t a) {
    stcFieldMenuState& m = g_FieldMenuState;
    const int32_t count = OrderCount();
    const int32_t visible = OrderVisible();
    // Each zone is 112 pixels high and begins at the edge of the row area, at y 295 below and y 71
    // above.
    const bool below = MouseIn(a + 72, 295, a + 558, 407);
    const bool above = MouseIn(a + 72, -41, a + 558, 71);
    if (!below && !above) {
        m.mOrderDragTicks = 0;
        return;
    }
    // Acts on every fourth frame spent in a zone, which sets the scrolling speed. Leaving both
    // zones restarts the count.
    if (++m.mOrderDragTicks <= 3) return;
    m.mOrderDragTicks = 0;
    if (count <= visible) return;
    const int32_t at = m.mCharaTop + m.mCharaCursor;
    if (below && m.mCharaTop < count - visible) {
        // The character goes to the last visible row first, then one further once the list has
        // scrolled. With top 0, 8 visible rows and the character at 6: 6 to 7, top becomes 1, then
        // 7 to 8, leaving the cursor on row 7.
        CarryCharacter(at, m.mCharaTop + visible - 1);
        ++m.mCharaTop;
        CarryCharacter(m.mCharaTop + visible - 2, m.mCharaTop + visible - 1);
        m.mCharaCursor = visible - 1;
        gPlaySe(2);
        DropPick();
    } else if (above && m.mCharaTop > 0) {
        // The mirror case: with top 3 and the character at 5, it moves 5 to 3, top becomes 2, then
        // 3 to 2, and the cursor is on row 0.
        CarryCharacter(at, m.mCharaTop);
        --m.mCharaTop;
        CarryCharacter(m.mCharaTop + 1, m.mCharaTop);
        m.mCharaCursor = 0;
        gPlaySe(2);
        DropPick();
    }
}

void HandMode() {
    stcFieldMenuState& m = g_FieldMenuState;
    const int32_t a = gRosterOrderMenuWidth();
    const int32_t count = OrderCount();
    const int32_t visible = OrderVisible();
    // Must be taken before gUpdateListCursor moves the selection, as the carry below compares both
    // positions.
    const int32_t before = m.mCharaTop + m.mCharaCursor;
    const bool upStep = PressOrRepeat(3);
    const bool downStep = PressOrRepeat(1);
    stcListCursor next{};
    gUpdateListCursor(&next, m.mCharaCursor, m.mCharaTop, count, kRosterOrderRows, 0);
    m.mCharaCursor = next.mRow;
    m.mCharaTop = next.mTop;
    const int32_t afterKeys = m.mCharaTop + m.mCharaCursor;
    // Carrying with the keys while decide is held.
    if (Held(g_DecideButton) && count > 0 && afterKeys != before && (upStep || downStep)) {
        // A step that wraps carries the character through the whole list, so A B C D becomes B C D
        // A. A plain swap of the two ends would also move D to the front.
        if (upStep && before == 0 && afterKeys == count - 1) {
            CarryCharacter(0, count - 1);  // the first becomes the last
        } else if (downStep && before == count - 1 && afterKeys == 0) {
            CarryCharacter(count - 1, 0);  // the last becomes the first
        } else {
            gSwapRosterCharacters(before, afterKeys);
        }
        DropPick();
    }
    // Taken after the keys and before the pointer and the wheel, so a drag does not repeat a carry
    // already made with the keys.
    const int32_t dragFrom = m.mCharaTop + m.mCharaCursor;
    if (MouseMoved()) {
        for (int32_t i = 0; i < visible; ++i) {
            const int32_t y = 71 + 28 * i;
            // Rows starting at y 295 or lower are not tested, which leaves at most eight, the last
            // at 71 + 28 * 7 = 267.
            if (y >= 295 || !MouseIn(a + 72, y, a + 558, y + 28)) continue;
            if (m.mCharaCursor != i) gPlaySe(2);
            m.mCharaCursor = i;
            break;
        }
    }
    m.mCharaTop = WheelTop(m.mCharaTop, count, kRosterOrderRows, kRosterOrderRows, MouseEvent(kMouseWheelUp),
                           MouseEvent(kMouseWheelDown));
    // The wheel moves the top without regard to the cursor, so the pair is put back in range
    // before it is used as an index.
    KeepInList(&m.mCharaCursor, &m.mCharaTop, count, kRosterOrderRows);
    int32_t pressedRow = -1;
    // The press counts here, not the finished click, because a drag has to start while the button
    // is still down.
    if (MouseEvent(kMouseLeftPress)) {
        for (int32_t i = 0; i < visible; ++i) {
            const int32_t y = 71 + 28 * i;
            if (y < 295 && MouseIn(a + 72, y, a + 558, y + 28)) pressedRow = i;
        }
    }
    const int32_t w = HelpWidth();
    const bool decide = NewPress(g_DecideButton) || MouseClickIn(912 - w, 449, 912, 477) || pressedRow >= 0;
    if (CancelPressed()) {
        ConsumeAll();
        gPlaySe(3);
        // Cancel works in two stages: with a character picked it just drops the pick, and without
        // one it returns to the menu, handing the list offset back to mOrderTop.
        if (m.mOrderPicked != 0) {
            DropPick();
        } else {
            m.mOrderTop = m.mCharaTop;
            m.mCharaTop = m.mCharaCursor = 0;
            m.mOrderPickedIndex = 0;
            m.mOrderPicked = 0;
            m.mMode = 0;
        }
        return;
    }
    // The mouse drag.
    if (m.mOrderDragging != 0 && !MouseEvent(kMouseLeftHold | kMouseLeftPress)) {
        m.mOrderDragging = 0;
        m.mOrderDragTicks = 0;
    }
    if (m.mOrderDragging != 0) {
        // The dragged character follows the cursor to its new position, then
        // past the list's edges.
        const int32_t to = m.mCharaTop + m.mCharaCursor;
        // The pointer can cross several rows in one frame, so the character is carried rather than
        // swapped. Dropping the pick also cancels the one made by the press that began the drag.
        if (to != dragFrom) {
            CarryCharacter(dragFrom, to);
            DropPick();
        }
        DragPastEdge(a);
    }
    if (!decide) return;
    ConsumeAll();
    // The drag flag is set after the drag block has run, so carrying starts in the next frame at
    // the earliest.
    if (pressedRow >= 0) {
        m.mCharaCursor = pressedRow;
        m.mOrderDragging = 1;
        m.mOrderDragTicks = 0;
    }
    if (count <= 0) return;
    gPlaySe(1);
    const int32_t at = m.mCharaTop + m.mCharaCursor;
    // The first decide remembers a position and the second swaps it with the row then selected:
    // picking 2 and then 5 exchanges those two.
    if (m.mOrderPicked == 0) {
        m.mOrderPickedIndex = at;
        m.mOrderPicked = 1;
    } else {
        DropPick();
        // The index is checked again because the roster may have become shorter since the pick.
        if (m.mOrderPickedIndex >= 0 && m.mOrderPickedIndex < count) gSwapRosterCharacters(at, m.mOrderPickedIndex);
    }
}

void OrderScrollBar() {
    stcFieldMenuState& m = g_FieldMenuState;
    const int32_t a = gRosterOrderMenuWidth();
    const int32_t count = OrderCount();
    const int32_t visible = OrderVisible();
    // The same height that OrderDraw gives the bar: 8 visible rows make 264, from y 43 to 307.
    const int32_t length = 29 * visible + 32;
    const bool inside = MouseIn(a + 558, 43, a + 578, 29 * visible + 75);
    const bool click = MouseEvent(kMouseLeftPress) && inside;
    if (click) m.mOrderBarDragging = 1;
    if (!MouseEvent(kMouseLeftHold | kMouseLeftPress)) m.mOrderBarDragging = 0;
    // A press on the bar jumps at once. After that the list follows the pointer only while it
    // moves inside the bar's strip, though the drag itself lasts until the button is released.
    if (click || (m.mOrderBarDragging != 0 && inside && MouseMoved())) {
        m.mCharaTop = BarTop(m.mCharaTop, MouseY(), 43, length, count, visible);
        KeepInList(&m.mCharaCursor, &m.mCharaTop, count, kRosterOrderRows);
    }
}

void OrderDraw() {
    const stcFieldMenuState& m = g_FieldMenuState;
    const int32_t a = gRosterOrderMenuWidth();
    const int32_t count = OrderCount();
    const int32_t visible = OrderVisible();
    gDrawWindowFrame(72, 43, 35, a, 264, 7);
    const bool flag2512 = gCheckGameFlag(2512) != 0;
    for (int32_t i = 0; i < kRosterOrderMenuRows; ++i) {
        const bool shaded = i == 7 && flag2512;
        gDrawText(82, 49 + 28 * i, 20, shaded ? g_UiColorShade : g_UiColorBase, gUiText(shaded ? 10008 : kOrderMenuTexts[i]),
                  7, 0);
    }
    if (m.mMode == 0) gDrawCursorArrow(82, 49 + 28 * m.mOrderCursor, 10, 1);
    else gDrawCursorArrowColor(82, 49 + 28 * m.mOrderCursor, 10, kOrderShaded, 1);
    const int32_t height = 29 * visible + 32;
    gDrawWindowFrame(a + 72, 43, 35, 486, height, 7);
    gDrawRect(a + 76, 47, 34, 478, 21, kOrderStripe, 7);
    gDrawIcon(a + 376, 49, 20, 43, kOrderWhite, 120, 7);
    gDrawIcon(a + 441, 49, 20, 44, kOrderWhite, 120, 7);
    // The second test stops the roster from being read past its count when the top is near the
    // end.
    for (int32_t i = 0; i < visible && m.mCharaTop + i < count; ++i) {
        const stcCharaRecord& record = g_GameWork.roster[m.mCharaTop + i];
        const int32_t y = 78 + 29 * i;
        gDrawRosterRow(a + 82, y - 5, 20, &record, i, m.mMode == 1 && i == m.mCharaCursor ? 1 : 0);
        gDrawNumberFont(10027, a + 432, y, 20, kUiColorWhite, record.hp, 7);
    }
    gDrawScrollBar(a + 558, 43, 35, 16, height, m.mCharaTop, visible, count);
    gDrawScrollArrowsUD(a + 82, 55, 486, 29 * visible + 20, m.mMode == 0 ? m.mOrderTop : m.mCharaTop, kRosterOrderRows,
                        count);
    if (m.mMode != 1) return;
    // The pick is stored as a roster index, so it is turned into a row here: index 12 with top 5
    // is row 7. Scrolled out of view, it gets no arrow.
    const int32_t pickedRow = m.mOrderPickedIndex - m.mCharaTop;
    if (m.mOrderPicked != 0 && pickedRow >= 0 && pickedRow < visible) {
        gDrawCursorArrowColor(a + 92, 73 + 29 * pickedRow, 10, kOrderShaded, 1);
    }
    if (count > 0) gDrawCursorArrow(a + 82, 73 + 29 * m.mCharaCursor, 10, 1);
    const int32_t at = m.mCharaTop + m.mCharaCursor;
    // With an empty roster the index fails this test and no status window is drawn.
    if (at >= 0 && at < count) gCharaStatusWindow(48, 321, &g_GameWork.roster[at], 0, nullptr);
    const int32_t w = HelpWidth();
    // Language 2 has its help text scaled to 0.95 in a wider, slightly lower box.
    if (OrderLanguage() == 2) {
        gDrawWindowFrame(912 - w, 453, 35, w, 64, 7);
        gDrawTextScaled(922 - w, 459, 35, g_UiColorBase, gUiText(10042), 0.95f, 0.95f, 7, 0);
        gDrawTextScaled(922 - w, 487, 35, g_UiColorBase, gUiText(10043), 0.95f, 0.95f, 7, 0);
    } else {
        gDrawWindowFrame(912 - w, 449, 35, w, 68, 7);
        gDrawText(922 - w, 455, 35, g_UiColorBase, gUiText(10042), 7, 0);
        gDrawText(922 - w, 483, 35, g_UiColorBase, gUiText(10043), 7, 0);
    }
}

}  // namespace

// Input and drawing both take the list's left edge from this width, so a new language width moves
// the two together.
int32_t gRosterOrderMenuWidth() {
    switch (OrderLanguage()) {
        case 2:
        case 3:
        case 4: return 188;
        case 5: return 212;
        default: return 164;
    }
}

void gRosterOrderScreen() {
    stcFieldMenuState& m = g_FieldMenuState;
    KeepInList(&m.mCharaCursor, &m.mCharaTop, OrderCount(), kRosterOrderRows);
    switch (m.mMode) {
        case 0: MenuMode(); break;
        case 1: HandMode(); break;
        case 3:
            // Rows 1 to 8 become sort numbers 0 to 7, so row 3 runs sort 2. The call is repeated
            // each frame until it returns nonzero, and then the menu takes over again.
            if (gSortRoster(std::clamp(m.mOrderCursor, 1, 8) - 1) != 0) m.mMode = 0;
            break;
        default: m.mMode = 0; break;
    }
    // The mode step may have left the screen through cancel, so the state is tested again before
    // the bar and the drawing.
    if (m.mState != FIELD_MENU_ROSTER_ORDER) return;
    OrderScrollBar();
    OrderDraw();
}
