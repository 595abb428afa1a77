/*
 * Steps and draws two character pickers and two status viewers over the state in g_FieldMenuState.
 * A picker runs the shared selection step before drawing and returns at once if that step chose or
 * cancelled. A choice switches the menu to mNextState, which has to be set beforehand, and leaves
 * the record's index in g_FieldMenuChara. The viewers page through their list from that index,
 * keep the menu preview open meanwhile, and hand the index back to the list's cursor on cancel.
 */
#include "game/add/pc/chara_lists.h"

#include <algorithm>

#include "game/add/pc/chara_status_window.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/unit_screen_input.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/facility/menu_preview.h"

using namespace unit_screens;

namespace {

constexpr int32_t kCharaListHeader[4] = {32, 16, 12, 32};
constexpr int32_t kCharaListGauge[4] = {80, 96, 32, 128};
constexpr int32_t kCharaListWhite[4] = {128, 128, 128, 128};

// The stored counts are limited to the array sizes because they bound the indexing below; a
// negative count acts as an empty list.
int32_t SecondListCount() { return std::clamp<int32_t>(g_GameWork.charas2Count, 0, kCharas2Capacity); }
int32_t GuestCount() { return std::clamp<int32_t>(g_GameWork.guestCount, 0, kGuestCapacity); }
int32_t ViewerRosterCount() { return std::clamp<int32_t>(g_GameWork.rosterCount, 0, kRosterCapacity); }

// The selection list step shared by both lists, the window at y `top`.
// 1 chosen, -1 cancelled, 0 nothing.
int32_t SelectionStep(int32_t count, int32_t top) {
    stcFieldMenuState& m = g_FieldMenuState;
    stcListCursor next{};
    gUpdateListCursor(&next, m.mCharaCursor, m.mCharaTop, count, kCharaListRows, 0);
    m.mCharaCursor = next.mRow;
    m.mCharaTop = next.mTop;
    const int32_t rows = std::min(count, kCharaListRows);
    const bool leftDown = MouseEvent(kMouseLeftPress);
    int32_t clicked = -1;
    // Hovering counts when the pointer moves or clicks, so a resting pointer doesn't pull the
    // cursor back from where the buttons put it.
    if (MouseMoved() || leftDown) {
        for (int32_t i = 0; i < rows; ++i) {
            const int32_t y = top + 30 + 29 * i;
            if (!MouseIn(48, y, 534, y + 28)) continue;
            if (m.mCharaCursor != i) gPlaySe(2);
            m.mCharaCursor = i;
            if (leftDown) clicked = i;
            break;
        }
    }
    m.mCharaTop = WheelTop(m.mCharaTop, count, kCharaListRows, kCharaListRows, MouseEvent(kMouseWheelUp),
                           MouseEvent(kMouseWheelDown));
    const int32_t length = 29 * rows + 33;
    // A click on a row takes precedence over the bar. With seven rows the bar is 29 x 7 + 33 = 236
    // pixels long.
    if (clicked < 0 && MouseEvent(kMouseLeftPress | kMouseLeftHold) && MouseIn(534, top, 554, top + length)) {
        m.mCharaTop = BarTop(m.mCharaTop, MouseY(), top, length, count, kCharaListRows);
    }
    // Comes after the wheel and the bar, which change the top row without touching the cursor.
    KeepInList(&m.mCharaCursor, &m.mCharaTop, count, kCharaListRows);
    // Tested before the decide, so cancel wins when both arrive in one frame; it also works on an
    // empty list, which can't be chosen from.
    if (CancelPressed()) {
        ConsumeAll();
        gPlaySe(3);
        m.mState = 0;
        return -1;
    }
    if (count <= 0 || (!NewPress(g_DecideButton) && clicked < 0)) return 0;
    gDisableInputThisFrame();
    gPlaySe(1);
    m.mState = m.mNextState;
    // The index within the whole list: top 3 and cursor 2 choose record 5.
    g_FieldMenuChara = m.mCharaTop + m.mCharaCursor;
    // The next screen starts at its first column and entries instead of the positions left by the
    // previous character.
    m.mColumn = m.mMode = 0;
    m.mListCursor[0] = m.mListCursor[1] = 0;
    m.mListTop[0] = m.mListTop[1] = 0;
    m.mSlotCursor = m.mSubCursor = m.mSubTop = 0;
    g_StatusListCursor = 0;
    g_StatusListTop = 0;
    return 1;
}

void DrawSelectionFrame(int32_t count, int32_t top, int32_t rightIcon) {
    const stcFieldMenuState& m = g_FieldMenuState;
    const int32_t rows = std::min(count, kCharaListRows);
    const int32_t height = 29 * rows + 33;
    gDrawWindowFrame(48, top, 35, 486, height, 7);
    gDrawRect(52, top + 4, 34, 478, 21, kCharaListHeader, 7);
    gDrawScrollBar(534, top, 35, 16, height, m.mCharaTop, rows, count);
    gDrawIcon(351, top + 6, 20, 43, kCharaListWhite, 120, 7);
    gDrawIcon(405, top + 6, 20, rightIcon, kCharaListWhite, 120, 7);
    if (count > 0) gDrawCursorArrow(58, top + 30 + 29 * m.mCharaCursor, 10, 1);
    gDrawScrollArrowsUD(58, top, 486, height, m.mCharaTop, kCharaListRows, count);
}

// The viewer step over a list of `count` records; `preview` its mark and
// `relationChart` whether cancel first turns the relation chart off.
int32_t ViewerStep(int32_t count, uint8_t* preview, bool relationChart, stcCharaRecord* records) {
    stcFieldMenuState& m = g_FieldMenuState;
    // The mark keeps the preview from being opened again on each frame; it is cleared together
    // with the close on cancel.
    if (*preview == 0) {
        gMenuPreviewOpen();
        *preview = 1;
    }
    int32_t delta = 0;
    if (PressOrRepeat(13)) delta = 1;
    else if (PressOrRepeat(10)) delta = -1;
    // Stepping wraps at both ends: with 5 records, going back from 0 gives (-1 % 5 + 5) % 5 = 4.
    // The page lists restart at the top, as their old position belongs to another character.
    if (delta != 0) {
        gDisableInputThisFrame();
        gPlaySe(9);
        // An empty list has nothing to step through.
        if (count > 0) g_FieldMenuChara = ((g_FieldMenuChara + delta) % count + count) % count;
        g_StatusListCursor = 0;
        g_StatusListTop = 0;
    }
    if (CancelPressed()) {
        ConsumeAll();
        // With the chart open the first cancel just closes it, and the viewer goes on; a second
        // one leaves.
        if (relationChart && gGetStatusRelationView() == 1) {
            gSetStatusRelationView(0);
        } else {
            // With the top at 0 the whole index goes into the cursor, so top + cursor still names
            // the viewed character when the selection step takes over.
            m.mCharaCursor = g_FieldMenuChara;
            m.mCharaTop = 0;
            gPlaySe(3);
            m.mState = FIELD_MENU_CHARA_SELECT;
            gMenuPreviewClose();
            *preview = 0;
            return -1;
        }
    }
    // The index is left over from an earlier choice and may lie outside this list, for instance
    // when it is empty.
    if (g_FieldMenuChara >= 0 && g_FieldMenuChara < count) {
        gCharaStatusWindow(48, 27, &records[g_FieldMenuChara], 10, nullptr);
    }
    return 0;
}

}  // namespace

int32_t gBaseCharaListHeight() { return 29 * std::min(SecondListCount(), kCharaListRows) + 33; }

int32_t gBaseCharaList() {
    const int32_t count = SecondListCount();
    const int32_t step = SelectionStep(count, 27);
    // The menu state has already changed at this point, so the list is not drawn for this frame.
    if (step != 0) return step;
    const stcFieldMenuState& m = g_FieldMenuState;
    DrawSelectionFrame(count, 27, 44);
    for (int32_t i = 0; i < kCharaListRows && m.mCharaTop + i < count; ++i) {
        const stcCharaRecord& record = g_GameWork.charas2[m.mCharaTop + i];
        const int32_t y = 56 + 29 * i;
        gDrawRosterRow(58, y + 1, 20, &record, i, i == m.mCharaCursor ? 1 : 0);
        gDrawGaugeBar(407, y, 20, 108, record.hp, record.stat[0], kCharaListGauge);
        gDrawNumberFont(10027, 407 + 10 * gCountDigits(record.hp), y + 11, 20, kUiColorWhite, record.hp, 7);
    }
    const int32_t index = m.mCharaTop + m.mCharaCursor;
    if (index >= 0 && index < count) {
        const stcCharaRecord& record = g_GameWork.charas2[index];
        // Mode 100 draws the summary without the status pages. On the way to the item screen the
        // window sits 40 pixels higher, and the class help bar is drawn too.
        gCharaStatusWindow(48, m.mNextState == FIELD_MENU_ITEMS ? 281 : 321, &record, 100, nullptr);
        if (m.mNextState == FIELD_MENU_ITEMS) gDrawBottomHelpBar(gGetClassHelpText(record.classRow), g_UiColorBase, 0);
    }
    return 0;
}

int32_t gGuestListPicker() {
    const int32_t count = GuestCount();
    const int32_t step = SelectionStep(count, 77);
    if (step != 0) return step;
    const stcFieldMenuState& m = g_FieldMenuState;
    DrawSelectionFrame(count, 77, 45);
    for (int32_t i = 0; i < kCharaListRows && m.mCharaTop + i < count; ++i) {
        const stcCharaRecord& record = g_GameWork.guests[m.mCharaTop + i].chara;
        const int32_t y = 106 + 29 * i;
        gDrawRosterRow(58, y + 1, 20, &record, i, i == m.mCharaCursor ? 1 : 0);
        // Guests show SP against stat[1], where the other list shows HP against stat[0].
        gDrawGaugeBarB(408, y, 20, 104, record.sp, record.stat[1], kCharaListGauge);
        gDrawNumberFont(10027, 398, y + 11, 20, kUiColorWhite, record.sp, 7);
    }
    const int32_t index = m.mCharaTop + m.mCharaCursor;
    if (index >= 0 && index < count) gCharaStatusWindow(48, 321, &g_GameWork.guests[index].chara, 100, nullptr);
    return 0;
}

int32_t gStatusViewer() {
    return ViewerStep(ViewerRosterCount(), &g_FieldMenuState.mPreviewOpen, true, g_GameWork.roster);
}

int32_t gBaseStatusViewer() {
    // Has its own preview mark and no relation chart step, so the first cancel leaves the viewer.
    return ViewerStep(SecondListCount(), &g_FieldMenuState.mPreviewOpen2, false, g_GameWork.charas2);
}
