/*
 * Runs one frame of a two-column item screen in which entries of the 64-place bag and the
 * 999-place warehouse are sorted, swapped, sent across and used. Each frame brings the cursors
 * into range, takes input unless an effect popup is up, and draws only if the input step returned
 * 0. Column, cursors, list tops and the held entry live in g_FieldMenuState, where a nonzero mMode
 * means that an entry is held. The first decide holds an entry; the second swaps it with another
 * or, on the same entry, uses it. The input steps depend on their order, as earlier ones consume
 * events and change the column that later ones read.
 */
#include "game/add/pc/bag_warehouse_screen.h"

#include <algorithm>

#include "game/add/pc/effect_popups.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/info_panels.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/pc_item_layouts.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/roster_use_window.h"
#include "game/add/pc/unit_screen_input.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/rules/gamefuncs/damage_numbers.h"
#include "game/rt560e/rules/gamefuncs/item_sort.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/rules/gamefuncs/treasure.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/facility/menu_preview.h"

using namespace unit_screens;

namespace {

constexpr int32_t kBagCount = 64;
constexpr int32_t kWarehouseCount = 999;
constexpr int32_t kBagHeldColour[4] = {128, 128, 128, 64};
constexpr int32_t kBagRefusalColour[4] = {64, 16, 16, 128};
constexpr int32_t kBagPopupText = 128;

// The side panel's boxes (y ranges).
constexpr int32_t kSendBoxY = 325;
constexpr int32_t kHoldBoxY = 353;
constexpr int32_t kSortBoxY = 381;
constexpr int32_t kHelpBoxY = 409;  // the use box while an item is held
constexpr int32_t kSwitchBoxY = 437;

stcItemWork* ListOf(int32_t column) { return column == 0 ? g_GameWork.bag : g_GameWork.warehouse; }
int32_t CountOf(int32_t column) { return column == 0 ? kBagCount : kWarehouseCount; }
int32_t ListX(int32_t column) { return column == 0 ? 48 : 363; }
int32_t BarX(int32_t column) { return column == 0 ? 338 : 653; }

// Each box is 28 high and reaches from the language-dependent left edge to x 912.
bool BoxClicked(int32_t y) { return MouseClickIn(gBagPanelLeft(), y, 912, y + 28); }

// The used entries of a list into its count field.
void RecountList(int32_t column) {
    // An entry counts as used when its item id is not 0, so holes in the list do not matter.
    const stcItemWork* items = ListOf(column);
    int32_t used = 0;
    for (int32_t i = 0; i < CountOf(column); ++i) used += items[i].itemId != 0 ? 1 : 0;
    g_GameWork.g_ItemListCounts[column] = static_cast<uint16_t>(used);
}

// The item sort orders the entries below the list's count; transfers leave
// holes anywhere in the list, so the count is taken up to the last used
// entry for the sort (the empty records sort last) and recounted after it.
int32_t SortWholeList(int32_t column) {
    const stcItemWork* items = ListOf(column);
    int32_t last = 0;
    for (int32_t i = 0; i < CountOf(column); ++i) {
        if (items[i].itemId != 0) last = i + 1;
    }
    // With used entries at 0, 2 and 5 the count is set to 6, so the sort reaches all three; the
    // recount afterwards brings it back to 3.
    g_GameWork.g_ItemListCounts[column] = static_cast<uint16_t>(last);
    const int32_t done = gSortItemList(column);
    RecountList(column);
    return done;
}

// The index in the whole list: with top 10 and cursor row 3 it is 13. Callers index the list with
// it unchecked, so the cursor must have been brought into range first.
int32_t Position(int32_t column) {
    const stcFieldMenuState& m = g_FieldMenuState;
    return m.mListTop[column] + m.mListCursor[column];
}

// Clears the mode alone; the held column, cursor and top keep their old values and mean something
// only while mMode is nonzero.
void ReleaseHold() { g_FieldMenuState.mMode = 0; }

void RefusalPopup(const char* line1) {
    gEffectMessageWindow(-1, 82, -1, 2, 60, kBagRefusalColour, line1, gUiText(20291), 0);
}

// Moves the cursor item to the other list; false when the entry is empty or
// the other list is full.
bool TransferCursorItem() {
    const int32_t column = g_FieldMenuState.mColumn;
    const int32_t position = Position(column);
    stcItemWork& item = ListOf(column)[position];
    // The item is inserted in the other list before it is removed from this one, so a failed
    // insertion leaves it where it was.
    if (item.itemId == 0 || gInsertItem(1 - column, &item) < 0) return false;
    gRemoveItem(column, position);
    return true;
}

// Using the held item (the same non-empty entry decided twice).
int32_t UseHeldItem() {
    // Returns -1 when the party picker takes over, 1 when a talk has started and 0 when the screen
    // goes on. BagInput calls it only for a held entry that is not empty and lies under the
    // cursor.
    stcFieldMenuState& m = g_FieldMenuState;
    const int32_t column = m.mHeldColumn;
    const int32_t position = m.mHeldTop + m.mHeldCursor;
    stcItemWork& item = ListOf(column)[position];
    if (gIsRosterUseItem(&item)) {
        m.mState = FIELD_MENU_PARTY_PICK;
        // The item is not removed here; the picker is given its column and position along with it.
        gSetRosterUseItem(&item, column, position);
        ReleaseHold();
        gPlaySe(1);
        return -1;
    }
    if (!item.mIsRowKind24Or31()) {
        char line[kBagPopupText];
        gFormatMessageV(line, sizeof line, gUiText(60230), item.name);
        RefusalPopup(line);
        gPlaySe(4);
        return 0;
    }
    if (item.mIsId2700To2702()) {
        // Kinds 1 and 0 are both asked, and a negative answer means no record of that kind. Only
        // when both fail is the item refused; 16 listed items also refuse it.
        const bool noRecord = gPickUnlockedRecord(1) < 0 && gPickUnlockedRecord(0) < 0;
        const bool listFull = g_GameWork.listedItemList.listedItemCount >= 16;
        if (noRecord) RefusalPopup(gUiText(20056));
        if (listFull) RefusalPopup(gUiText(20057));
        if (noRecord || listFull) {
            gPlaySe(4);
            return 0;
        }
    }
    if (item.kind != 31) {
        // The item is spent only when its talk starts; a key without a talk
        // (or a talk already running) keeps the item and the hold.
        if (script.mStartTalk(gBagItemTalkKey(item.itemId), 0, 0, nullptr) < 0) {
            gPlaySe(4);
            return 0;
        }
        gMenuPreviewClose();
        // The talk key was taken from the entry above, so the entry can now be removed; the result
        // 1 makes the caller skip drawing.
        m.mState = 0;
        ReleaseHold();
        gRemoveItem(column, position);
        return 1;
    }
    // Id 2701 rolls with key 61, 2702 with 62, and any other item that gets here with 60.
    const int32_t key = item.itemId == 2701 ? 61 : item.itemId == 2702 ? 62 : 60;
    int32_t range = 0;
    int32_t values[4] = {};
    if (gRollItemReward(key, 9999, &range, values) != 0) {
        int32_t record = -1;
        if (range == 1) {
            record = gPickUnlockedRecord(1);
        } else if (range == 2) {
            record = gPickUnlockedRecord(0);
        } else {
            // For any other range both kinds are tried. If both give a record, a roll of gRand(4)
            // below 3 takes the first; if one does, that one is taken; if neither does, record
            // stays negative and nothing is granted.
            const int32_t first = gPickUnlockedRecord(1);
            const int32_t second = gPickUnlockedRecord(0);
            if (first >= 0 && second >= 0) record = gRand(4) < 3 ? first : second;
            else record = first >= 0 ? first : second;
        }
        if (record >= 0) {
            if (!gGrantReward(record, values)) {
                // The treasure list is full: the item is kept, not spent
                // on a treasure that has nowhere to go.
                RefusalPopup(gUiText(20057));
                gPlaySe(4);
                return 0;
            }
            gShowRewardNotice(record);
        }
    }
    ReleaseHold();
    gRemoveItem(column, position);
    return 0;
}

// The row of a list under the pointer, or -1.
int32_t RowUnderPointer(int32_t column) {
    // Rows are 28 high starting at y 73, so row 2 spans 129 to 157. RowClicked uses the same
    // figures, and the two must stay in step or hover and click would pick different rows.
    const int32_t x = ListX(column);
    for (int32_t i = 0; i < kBagRows; ++i) {
        if (MouseIn(x, 73 + 28 * i, x + 290, 101 + 28 * i)) return i;
    }
    return -1;
}
int32_t RowClicked(int32_t column) {
    const int32_t x = ListX(column);
    for (int32_t i = 0; i < kBagRows; ++i) {
        if (MouseClickIn(x, 73 + 28 * i, x + 290, 101 + 28 * i)) return i;
    }
    return -1;
}

// Steps 1-11; the result of the step (before drawing).
int32_t BagInput() {
    // Returns 0 to stay and draw; any other value makes the caller return without drawing.
    stcFieldMenuState& m = g_FieldMenuState;
    // Read once for the whole frame: when cancel releases a hold below, the later steps still see
    // it as held, so no transfer follows in that frame.
    const bool held = m.mMode != 0;
    // 1. Help mode.
    if (!held && (NewPress(15) || BoxClicked(kHelpBoxY))) {
        ConsumeAll();
        gPlaySe(1);
        gCycleHelpMode(1);
    }
    // 2. Sort.
    if (!held && (NewPress(9) || MouseEvent(kMouseMiddlePress) || BoxClicked(kSortBoxY))) {
        ConsumeAll();
        gPlaySe(1);
        m.mSorting = 1;
    }
    // The sort may need several frames; mSorting stays set, and the sort is called again each
    // frame, until it reports a nonzero result.
    if (m.mSorting != 0 && SortWholeList(m.mColumn) != 0) m.mSorting = 0;
    // 3. Cancel.
    int32_t result = 0;
    // With an entry held, cancel only drops the hold. Otherwise it closes the screen, but the -1
    // is kept in result and returned further down, after the cursors have been brought into range.
    if (CancelPressed()) {
        ConsumeAll();
        RecountList(0);
        RecountList(1);
        gPlaySe(3);
        if (held) {
            ReleaseHold();
        } else {
            m.mState = 0;
            gMenuPreviewClose();
            m.mSubCursor = m.mSubTop = 0;
            m.mHeldCursor = m.mHeldTop = 0;
            result = -1;
        }
    }
    // 4. Switch list.
    if (NewPress(0) || NewPress(2) || NewPress(10) || NewPress(13) || BoxClicked(kSwitchBoxY)) {
        gPlaySe(2);
        const int32_t old = m.mColumn;
        m.mColumn = 1 - old;
        // The new column takes over the old cursor row, so the cursor moves straight across; each
        // list keeps its own top.
        m.mListCursor[m.mColumn] = m.mListCursor[old];
    }
    // 5. Run transfer, else 6. single transfer.
    const bool sendHeld = Held(6) || (MouseEvent(kMouseLeftHold) && MouseIn(gBagPanelLeft(), kSendBoxY, 912, kSendBoxY + 28));
    // While send is held, each press or repeat of 3 or 1 sends the item under the cursor. Being
    // tested first, this branch keeps a fresh press of 6 from sending a second item in the same
    // frame.
    if (sendHeld && (PressOrRepeat(3) || PressOrRepeat(1))) {
        if (!held && TransferCursorItem()) gPlaySe(1);
    } else if (!held && (NewPress(6) || BoxClicked(kSendBoxY))) {
        gPlaySe(TransferCursorItem() ? 1 : 4);
    }
    // 7. Hover.
    if (MouseMoved()) {
        for (int32_t column = 0; column < 2; ++column) {
            const int32_t row = RowUnderPointer(column);
            if (row < 0) continue;
            if (m.mListCursor[column] != row || m.mColumn != column) gPlaySe(2);
            m.mListCursor[column] = row;
            m.mColumn = column;
        }
    }
    const int32_t column = m.mColumn;
    const int32_t count = CountOf(column);
    // 8. Wheel.
    m.mListTop[column] = WheelTop(m.mListTop[column], count, kBagRows, kBagRows, MouseEvent(kMouseWheelUp),
                                  MouseEvent(kMouseWheelDown));
    // 9. Cursor.
    stcListCursor next{};
    gUpdateListCursor(&next, m.mListCursor[column], m.mListTop[column], count, kBagRows, 0);
    m.mListCursor[column] = next.mRow;
    m.mListTop[column] = next.mTop;
    // 10. Scroll bar.
    if (MouseEvent(kMouseLeftPress | kMouseLeftHold) && MouseIn(BarX(column), 55, BarX(column) + 20, 310)) {
        m.mListTop[column] = BarTop(m.mListTop[column], MouseY(), 55, 255, count, kBagRows);
    }
    // Both lists are corrected, not just the active one, because a click below can switch columns
    // and Position is then used as an index without a further check.
    for (int32_t c = 0; c < 2; ++c) KeepInList(&m.mListCursor[c], &m.mListTop[c], CountOf(c), kBagRows);
    // A closing cancel leaves here, so a decide in the same frame cannot act on the closed screen.
    if (result != 0) return result;
    // 11. Decide.
    int32_t clickedRow = -1, clickedColumn = -1;
    for (int32_t c = 0; c < 2 && clickedRow < 0; ++c) {
        const int32_t row = RowClicked(c);
        if (row >= 0) {
            clickedRow = row;
            clickedColumn = c;
        }
    }
    const bool boxDecide = BoxClicked(held ? kHelpBoxY : kHoldBoxY);
    if (!NewPress(g_DecideButton) && !boxDecide && clickedRow < 0) return 0;
    ConsumeAll();
    // A click moves the cursor to its row before the position is read, so a single click both
    // selects and decides.
    if (clickedRow >= 0) {
        m.mColumn = clickedColumn;
        m.mListCursor[clickedColumn] = clickedRow;
    }
    const int32_t at = Position(m.mColumn);
    // The hold remembers column, row and top, not the item itself. An empty entry can be held as
    // well; deciding on a filled one then moves that item into the empty place.
    if (!held) {
        gPlaySe(1);
        m.mHeldColumn = m.mColumn;
        m.mHeldCursor = m.mListCursor[m.mColumn];
        m.mHeldTop = m.mListTop[m.mColumn];
        m.mMode = 1;
        return 0;
    }
    const int32_t heldColumn = std::clamp(m.mHeldColumn, 0, 1);
    // The remembered position is limited to the list before it is used as an index: top 60 with
    // row 5 in the bag would be 65 and becomes 63.
    const int32_t heldAt = std::clamp(m.mHeldTop + m.mHeldCursor, 0, CountOf(heldColumn) - 1);
    stcItemWork& heldItem = ListOf(heldColumn)[heldAt];
    // An empty held entry takes this path even when chosen again; it is then swapped with itself,
    // which changes nothing but the hold.
    if (heldColumn != m.mColumn || heldAt != at || heldItem.itemId == 0) {
        ReleaseHold();
        gPlaySe(1);
        stcItemWork& other = ListOf(m.mColumn)[at];
        static stcItemWork s_SwapRecord;
        s_SwapRecord = heldItem;
        heldItem = other;
        other = s_SwapRecord;
        return 0;
    }
    return UseHeldItem();
}

void BagDraw() {
    const stcFieldMenuState& m = g_FieldMenuState;
    const int32_t tops[2] = {m.mListTop[0], m.mListTop[1]};
    for (int32_t column = 0; column < 2; ++column) {
        gDrawItemListPanel(ListX(column), 27, 292, 279, column, tops, kBagRows, 0, 0, 0);
        gDrawScrollArrowsUD(ListX(column), 61, 292, 245, m.mListTop[column], kBagRows, CountOf(column));
    }
    const int32_t column = std::clamp(m.mColumn, 0, 1);
    gDrawNumberFont(10027, column * 316 + 312, 49, 20, kUiColorWhite, Position(column) + 1, 7);
    gDrawCursorArrow(column * 316 + 58, m.mListCursor[column] * 28 + 69, 10, 1);
    const bool held = m.mMode != 0;
    const int32_t heldColumn = std::clamp(m.mHeldColumn, 0, 1);
    // The held entry's row follows from the list's present top: entry 12 with top 5 is on row 7.
    // Once scrolled out of view it gets no arrow.
    const int32_t heldRow = m.mHeldTop + m.mHeldCursor - m.mListTop[heldColumn];
    if (held && heldRow >= 0 && heldRow < kBagRows) {
        gDrawCursorArrowColor(heldColumn * 316 + 66, heldRow * 28 + 69, 10, kBagHeldColour, 1);
    }
    const stcItemWork* item = &ListOf(column)[Position(column)];
    gDrawItemEntryPages(item, 48, 320, 20);
    if (item->itemId != 0) gDrawItemHelpLine(item, 477);
    // List positions are compared, not screen rows, so the answer stays right after scrolling.
    const bool onHeld = held && heldColumn == column && m.mHeldTop + m.mHeldCursor == Position(column);
    gDrawItemScreenPanelPc(912, 477, item, column == 0 ? 1 : 0, m.mMode, onHeld ? 1 : 0);
    if (g_MenuPreview != nullptr && g_MenuPreview->mPlayer != nullptr) {
        // The preview is cleared every frame, so moving to an empty entry leaves no earlier item
        // showing.
        g_MenuPreview->mClear();
        if (item->itemId != 0) g_MenuPreview->mShowItem(item, 700, 111, 0, 212, 188);
    }
}

}  // namespace

// The right edge is fixed at 912, so the left edge sets the width: 212 at 700 but 140 at 772. The
// click boxes use it too and follow the language.
int32_t gBagPanelLeft() {
    switch (gGetLanguageInfo()->mTextLanguage) {
        case 0:
        case 2: return 700;
        case 3: return 724;
        case 4:
        case 5: return 748;
        default: return 772;
    }
}

int32_t gBagItemTalkKey(uint16_t itemId) {
    // Item 2321 gets by roll either its own key from the formula below, 2721000, or the one for
    // 2322, so two calls may give different keys.
    if (itemId == 2321) return gRand(101) < 75 ? 2722000 : 2721000;
    const int32_t b = static_cast<int32_t>(itemId) - 2300;
    // The tens above 2300 count 10000 each and the last digit 1000: 2314 gives 10000 + 4000 +
    // 2700000 = 2714000.
    return b / 10 * 10000 + (b % 10) * 1000 + 2700000;
}

int32_t gBagWarehouseScreen() {
    stcFieldMenuState& m = g_FieldMenuState;
    m.mListCount[0] = kBagCount;
    m.mListCount[1] = kWarehouseCount;
    m.mListVisible[0] = m.mListVisible[1] = kBagRows;
    m.mColumn = std::clamp(m.mColumn, 0, 1);
    // This comes before input and drawing because the stored cursors may be out of range, and both
    // use them to index the lists.
    for (int32_t c = 0; c < 2; ++c) KeepInList(&m.mListCursor[c], &m.mListTop[c], CountOf(c), kBagRows);
    int32_t result = 0;
    // A popup blocks input only; the screen is still drawn beneath it.
    if (g_EffectPopupCount == 0) result = BagInput();
    if (result != 0) return result;
    BagDraw();
    return 0;
}
