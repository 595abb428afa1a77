/*
 * Runs three character lists one frame at a time. Each describes its row geometry in a
 * stcPickerFrame and hands it to a shared input step, which moves the cursor and answers choose,
 * back out or nothing. A choice stores the character, sets the menu state and resets the unit
 * screens' cursors. Choosing and backing out return before any drawing, so a list is drawn only on
 * frames that return 0. The position is a top entry plus a row on screen, and their sum is the
 * entry chosen.
 */
#include "game/add/pc/unit_screens.h"

#include <algorithm>

#include "game/add/pc/chara_status_window.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/unit_screen_input.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/facility_work.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/basefield/base_field.h"

using namespace unit_screens;

namespace {

constexpr int32_t kPickerGaugeColour[4] = {80, 96, 32, 128};
constexpr int32_t kPickerHeaderColour[4] = {32, 16, 12, 32};
constexpr int32_t kPickerWhite[4] = {128, 128, 128, 128};
constexpr int32_t kEmptyMember = 255;

// Clamped so that a count outside the capacity cannot lead a list past the roster.
int32_t PickerRosterCount() { return std::clamp<int32_t>(g_GameWork.rosterCount, 0, kRosterCapacity); }

// A roster character chosen: the field menu's character, and the game
// work's chosen roster index, which the committee and the posts read and a
// save keeps.
void ChooseRosterChara(int32_t index) {
    g_FieldMenuChara = index;
    // Kept as one byte, so an index above 255 would be cut to its low eight bits.
    g_ChosenRosterIndex = static_cast<uint8_t>(index);
}

// The cursors a choice resets for the unit screens.
void ResetCursorsOnChoice() {
    // The picker's own mCharaCursor and mCharaTop are left as they are.
    stcFieldMenuState& m = g_FieldMenuState;
    m.mColumn = m.mMode = 0;
    m.mListTop[0] = m.mListTop[1] = 0;
    m.mListCursor[0] = m.mListCursor[1] = 0;
    m.mSlotCursor = m.mSubCursor = m.mSubTop = 0;
    g_StatusListCursor = 0;
    g_StatusListTop = 0;
}

// The base field's legend box, which chooses in its list modes.
bool BaseFieldLegendClicked() {
    const int32_t mode = gGetBaseFieldMode();
    if (mode != 200 && mode != 205 && mode != 206 && mode != 211) return false;
    const int32_t language = static_cast<int32_t>(gGetLanguageInfo()->mTextLanguage);
    const int32_t u = language == 0 ? 12 : language == 2 ? 3 : language == 3 ? 9 : 8;
    // The box depends on the text language: 0 gives 892 - 288 + 24 = 628 to 936, 2 gives 820 to
    // 912, 3 gives 676 to 912, and the others 700 to 912.
    const int32_t left = 892 - 24 * u + (language == 0 ? 24 : 0);
    const int32_t right = language == 0 ? 936 : 912;
    return MouseClickIn(left, 437, right, 465);
}

// What the three pickers share.
struct stcPickerFrame {
    int32_t visible;     // rows on screen at most
    int32_t count;       // entries
    // Hovering and clicking have separate geometry because they can differ: gRosterPickList hovers
    // at a pitch of 28 and clicks at 29.
    int32_t hoverY0, hoverPitch, hoverHeight;
    int32_t clickY0, clickPitch, clickHeight;
    int32_t barHeight;   // the scroll bar's length (the window's height)
    bool pageBarClicks;  // a click off the thumb moves the top by the pointer's distance
};

// Steps 1-5 of every picker; 1 choose, -1 back out, 0 nothing.
int32_t PickerInput(const stcPickerFrame& f) {
    stcFieldMenuState& m = g_FieldMenuState;
    stcListCursor next{};
    gUpdateListCursor(&next, m.mCharaCursor, m.mCharaTop, f.count, f.visible, 0);
    m.mCharaCursor = next.mRow;
    m.mCharaTop = next.mTop;
    const int32_t rows = std::min(f.count, f.visible);
    // Only a moving pointer takes the cursor, so one resting on a row does not undo movement by
    // the buttons.
    if (MouseMoved()) {
        for (int32_t i = 0; i < rows; ++i) {
            const int32_t y = f.hoverY0 + f.hoverPitch * i;
            if (MouseIn(48, y, 534, y + f.hoverHeight)) {
                // Sounds only when the row changes, not for movement within it.
                if (m.mCharaCursor != i) gPlaySe(2);
                m.mCharaCursor = i;
                break;
            }
        }
    }
    // The step equals the visible rows, so the wheel turns whole pages.
    m.mCharaTop = WheelTop(m.mCharaTop, f.count, f.visible, f.visible, MouseEvent(kMouseWheelUp),
                           MouseEvent(kMouseWheelDown));
    if (f.count > f.visible && MouseIn(534, 27, 554, 27 + f.barHeight)) {
        if (f.pageBarClicks && MouseEvent(kMouseLeftPress)) {
            // Off the thumb: the top moves by the pointer's distance below
            // the bar's start (less the thumb above it); on it nothing.
            const int32_t thumb = f.visible * f.barHeight / f.count;
            // With 16 entries, 8 rows and a bar of 265 the thumb is 132 long, and at top 4 it
            // starts at 27 + 4 x 133 / 8 = 93.
            const int32_t thumbY = 27 + m.mCharaTop * (f.barHeight - thumb) / std::max(f.count - f.visible, 1);
            // This pixel distance is applied to the top as entries, so the top can pass the last
            // page here; KeepInList below brings it back.
            const int32_t distance = MouseY() - 27;
            if (MouseY() < thumbY) m.mCharaTop = std::max(m.mCharaTop - distance, 0);
            else if (MouseY() > thumbY + thumb) m.mCharaTop += distance - thumb;
        } else if (MouseEvent(kMouseLeftPress | kMouseLeftHold)) {
            // When pageBarClicks is set, the frame of the press takes the branch above, and only
            // holding the button afterwards drags the list here.
            m.mCharaTop = BarTop(m.mCharaTop, MouseY(), 27, f.barHeight, f.count, f.visible);
        }
    }
    // The wheel and the bar move the top without regard to the cursor, and the count may have
    // shrunk since the last frame, so both are brought into range before their sum is used as an
    // index.
    KeepInList(&m.mCharaCursor, &m.mCharaTop, f.count, f.visible);
    // Tested before choosing, so a frame with both presses backs out.
    if (CancelPressed()) {
        ConsumeAll();
        gPlaySe(3);
        return -1;
    }
    int32_t clicked = -1;
    if (MouseEvent(kMouseLeftPress)) {
        for (int32_t i = 0; i < rows; ++i) {
            const int32_t y = f.clickY0 + f.clickPitch * i;
            if (MouseIn(48, y, 534, y + f.clickHeight)) clicked = i;
        }
    }
    // An empty list can be left but not chosen from.
    if (f.count <= 0) return 0;
    // The cursor moves to the clicked row first, because the caller works out the chosen entry
    // from it.
    if (clicked >= 0) m.mCharaCursor = clicked;
    return NewPress(g_DecideButton) || clicked >= 0 ? 1 : 0;
}

void PickerChoose() {
    // Consumed so that the deciding press does not also act on the screen that opens next.
    ConsumeAll();
    gPlaySe(1);
    ResetCursorsOnChoice();
}

void DrawPickerFrame(int32_t height, int32_t iconLeft, int32_t iconRight, int32_t count, int32_t visible) {
    const stcFieldMenuState& m = g_FieldMenuState;
    gDrawWindowFrame(48, 27, 35, 486, height, 7);
    gDrawRect(52, 31, 34, 478, 21, kPickerHeaderColour, 7);
    gDrawScrollBar(534, 27, 35, 16, height, m.mCharaTop, std::min(count, visible), count);
    gDrawIcon(iconLeft, 33, 20, 43, kPickerWhite, 120, 7);
    gDrawIcon(iconRight, 33, 20, 44, kPickerWhite, 120, 7);
}

// `i` is the row on screen; callers add mCharaTop to find the record.
void DrawPickerRow(int32_t i, const stcCharaRecord& record, bool numberAfterGauge) {
    const int32_t y = 56 + 29 * i;
    gDrawRosterRow(58, y + 1, 20, &record, i, i == g_FieldMenuState.mCharaCursor ? 1 : 0);
    gDrawGaugeBar(408, y, 20, 108, record.hp, record.stat[0], kPickerGaugeColour);
    if (numberAfterGauge) {
        // The number moves right by 10 for each digit: 250 HP is drawn at 408 + 30 = 438.
        gDrawNumberFont(10027, 408 + 10 * gCountDigits(record.hp), y + 11, 20, kUiColorWhite, record.hp, 7);
    } else {
        gDrawNumberFont(10027, 398, y + 11, 20, kUiColorWhite, record.hp, 7);
    }
}

// The roster list also names the class in the help bar when it leads to the
// unit item screen.
void DrawPickerStatus(const stcCharaRecord* record, bool classHelp) {
    if (record == nullptr) return;
    // On the way to the item screen the window sits 40 higher, and only here does classHelp have
    // an effect.
    if (g_FieldMenuState.mNextState == FIELD_MENU_ITEMS) {
        gCharaStatusWindow(48, 281, record, 0, nullptr);
        if (classHelp) gDrawBottomHelpBar(gGetClassHelpText(record->classRow), g_UiColorBase, 0);
    } else {
        gCharaStatusWindow(48, 321, record, 0, nullptr);
    }
}

const stcCharaRecord* RosterAt(int32_t index) {
    // Bounded by the current count, so a group member value past the roster gives null and its row
    // or window is skipped.
    return index >= 0 && index < PickerRosterCount() ? &g_GameWork.roster[index] : nullptr;
}

}  // namespace

int32_t gGetRosterSelectIndex() { return g_FieldMenuState.mCharaTop + g_FieldMenuState.mCharaCursor; }

// Ten characters give 7 x 29 + 33 = 236; the frame gRosterSelectList draws adds 35 and is 238
// high.
int32_t gGetRosterSelectHeight() { return std::min(PickerRosterCount(), kRosterSelectRows) * 29 + 33; }

void gResetUnitMenuCursors(int32_t column) {
    // Unlike ResetCursorsOnChoice this leaves mMode, mSlotCursor and the sub-list as they are.
    stcFieldMenuState& m = g_FieldMenuState;
    m.mColumn = column;
    m.mListCursor[0] = m.mListCursor[1] = 0;
    m.mListTop[0] = m.mListTop[1] = 0;
    g_ListCursorResult = {};
}

int32_t gRosterSelectList() {
    stcFieldMenuState& m = g_FieldMenuState;
    const int32_t count = PickerRosterCount();
    const int32_t rows = std::min(count, kRosterSelectRows);
    const int32_t height = 29 * rows + 35;
    const stcPickerFrame frame{kRosterSelectRows, count, 57, 28, 28, 57, 28, 28, height, false};
    int32_t result = 0;
    // While flag 3415 is 0 the legend box leads to the squad screen; otherwise the base field's
    // legend box chooses the character under the cursor.
    const bool squadsOpen = gCheckGameFlag(3415) == 0;
    const int32_t legendWidth = gGetTextWidth(gUiText(80085), 1.0f);
    // Tested ahead of PickerInput, which is skipped when this succeeds, so one press cannot open
    // the squads and also choose or back out.
    if (squadsOpen && count > 0 &&
        (NewPress(6) || MouseClickIn(892 - legendWidth, 443, 912, 471))) {
        ConsumeAll();
        // PickerInput would normally bring the cursor into range; as it did not run, this must
        // happen before the index is taken.
        KeepInList(&m.mCharaCursor, &m.mCharaTop, count, kRosterSelectRows);
        ChooseRosterChara(gGetRosterSelectIndex());
        m.mGroup = 0;
        m.mColumn = m.mMode = 0;
        m.mListTop[0] = m.mListTop[1] = 0;
        m.mListCursor[0] = m.mListCursor[1] = 0;
        m.mSlotCursor = 0;
        // The switch shows only in mState: the function still returns 0 and draws the list once
        // more this frame.
        m.mState = FIELD_MENU_SQUADS;
        gPlaySe(1);
    } else {
        int32_t step = PickerInput(frame);
        // A legend click counts only when the input step found nothing, so backing out wins over
        // it.
        if (step == 0 && count > 0 && !squadsOpen && BaseFieldLegendClicked()) step = 1;
        if (step < 0) {
            m.mState = 0;
            m.mNextState = 0;
            result = -1;
        } else if (step > 0) {
            ChooseRosterChara(gGetRosterSelectIndex());
            // mNextState was set before the picker opened and names the screen the choice leads
            // to.
            m.mState = m.mNextState;
            PickerChoose();
            result = 1;
        }
    }
    if (result != 0) return result;
    DrawPickerFrame(height, 352, 406, count, kRosterSelectRows);
    for (int32_t i = 0; i < rows && m.mCharaTop + i < count; ++i) {
        DrawPickerRow(i, g_GameWork.roster[m.mCharaTop + i], true);
    }
    if (count > 0) gDrawCursorArrow(48, 57 + 29 * m.mCharaCursor, 10, 1);
    gDrawScrollArrowsUD(48, 39, 486, height - 12, m.mCharaTop, kRosterSelectRows, count);
    if (squadsOpen) {
        gDrawWindowFrame(892 - legendWidth, 437, 35, legendWidth + 20, 40, 7);
        gDrawText(902 - legendWidth, 443, 20, g_UiColorBase, gUiText(80085), 7, 0);
    }
    DrawPickerStatus(RosterAt(gGetRosterSelectIndex()), true);
    return 0;
}

int32_t gGroupMemberSelectList(int32_t entryId) {
    stcFieldMenuState& m = g_FieldMenuState;
    // The range is checked before the cast because a key has 16 bits: 65537 would be cut to 1 and
    // find another group. An id out of range or without a key gives an empty list, which can only
    // be left.
    const uint16_t* keySlot =
        entryId > 0 && entryId <= 0xFFFF ? gFindLayoutKey(&g_GameWork.baseLayout, static_cast<uint16_t>(entryId))
                                         : nullptr;
    const int32_t count = keySlot != nullptr ? std::max(gGetLayoutGroupCount(keySlot), 0) : 0;
    const int32_t rows = std::min(count, kGroupMemberRows);
    const int32_t height = 29 * rows + 33;
    const stcPickerFrame frame{kGroupMemberRows, count, 57, 29, 29, 57, 29, 29, height, false};
    const int32_t step = PickerInput(frame);
    if (step < 0) {
        m.mState = 0;
        return -1;
    }
    // What is stored is a position in the group, not a roster index, so ChooseRosterChara is not
    // used and g_ChosenRosterIndex keeps its value.
    if (step > 0) {
        // The list position; an empty member slot answers 255.
        const int32_t position = gGetRosterSelectIndex();
        g_FieldMenuChara = gGetLayoutGroupMember(keySlot, position) == kEmptyMember ? kEmptyMember : position;
        m.mState = m.mNextState;
        PickerChoose();
        return 1;
    }
    DrawPickerFrame(height, 350, 408, count, kGroupMemberRows);
    for (int32_t i = 0; i < rows && m.mCharaTop + i < count; ++i) {
        // A member without a roster record leaves its row blank, but the row still counts and the
        // cursor can stand on it.
        const stcCharaRecord* record = RosterAt(gGetLayoutGroupMember(keySlot, m.mCharaTop + i));
        if (record != nullptr) DrawPickerRow(i, *record, false);
    }
    if (count > 0) gDrawCursorArrow(58, 57 + 29 * m.mCharaCursor, 10, 1);
    gDrawScrollArrowsUD(58, 27, 486, height, m.mCharaTop, kGroupMemberRows, count);
    if (count > 0) DrawPickerStatus(RosterAt(gGetLayoutGroupMember(keySlot, gGetRosterSelectIndex())), false);
    return 0;
}

int32_t gRosterPickList() {
    stcFieldMenuState& m = g_FieldMenuState;
    const int32_t count = PickerRosterCount();
    const int32_t rows = std::min(count, kRosterPickRows);
    const int32_t height = 29 * rows + 33;
    const stcPickerFrame frame{kRosterPickRows, count, 57, 28, 28, 57, 29, 29, height, true};
    int32_t step = PickerInput(frame);
    // Unlike in gRosterSelectList, the legend box chooses here whatever flag 3415 holds.
    if (step == 0 && count > 0 && BaseFieldLegendClicked()) step = 1;
    if (step < 0) {
        m.mState = 0;
        return -1;
    }
    if (step > 0) {
        ChooseRosterChara(gGetRosterSelectIndex());
        // The picker closes to state 0 and does not go on to mNextState, which it leaves
        // untouched.
        m.mState = 0;
        PickerChoose();
        return 1;
    }
    DrawPickerFrame(height, 352, 406, count, kRosterPickRows);
    for (int32_t i = 0; i < rows && m.mCharaTop + i < count; ++i) {
        DrawPickerRow(i, g_GameWork.roster[m.mCharaTop + i], false);
    }
    if (count > 0) gDrawCursorArrow(58, 57 + 29 * m.mCharaCursor, 10, 1);
    gDrawScrollArrowsUD(58, 27, 486, height, m.mCharaTop, kRosterPickRows, count);
    // In state 1 the list is drawn without the status window.
    if (m.mState != 1) {
        const stcCharaRecord* record = RosterAt(gGetRosterSelectIndex());
        if (record != nullptr) gCharaStatusWindow(48, 321, record, 0, nullptr);
    }
    return 0;
}
