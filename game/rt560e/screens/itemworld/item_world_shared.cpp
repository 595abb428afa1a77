/*
 * Supplies the input, list and drawing helpers shared by the item-world gate's sub-screens. The
 * two-list screens run UpdateListPair each frame, which moves the cursor and scroll position kept
 * in the menu state and reports a decision or a cancel; ChooseFromListPair adds the pending sort
 * and the way out. The drawing functions read that same state and use the same pixel positions as
 * the mouse tests, so a layout change has to be made on both sides. Popups, item rows and the help
 * bar go through the installed gate hooks.
 */
#include "game/rt560e/screens/itemworld/item_world_shared.h"

#include <algorithm>
#include <cstring>

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/gamefuncs/damage_numbers.h"
#include "game/rt560e/rules/gamefuncs/habit_storage.h"
#include "game/rt560e/rules/gamefuncs/item_sort.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/damage_number_draw.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/itemworld/item_world_hooks.h"

namespace ItemWorldGate {

// A state of 2 is taken as a new press, while PressedOrHeld accepts any non-zero state so that a
// held button keeps acting.
bool Pressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
bool PressedOrHeld(int32_t button) { return gIsButtonPressed(button, 0) != 0; }

// The mouse callbacks may be null, in which case there are simply no buttons, no movement and no
// position.
bool Mouse(uint32_t mask) {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseButtons != nullptr && s.mMouseButtons(mask);
}
bool MouseMoved() {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseMoved != nullptr && s.mMouseMoved();
}
// Both outputs are set to -1 first, so they are defined even when there is no mouse and the result
// is false.
bool MouseAt(int32_t* x, int32_t* y) {
    const stcCursorServices& s = gCursorServices();
    *x = *y = -1;
    if (s.mMousePosition == nullptr) return false;
    s.mMousePosition(x, y);
    return true;
}
// The right and bottom edges are excluded, so a pointer on the border of two stacked rows matches
// just one of them.
bool MouseIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t x = 0, y = 0;
    return MouseAt(&x, &y) && x >= x0 && x < x1 && y >= y0 && y < y1;
}
bool ClickIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { return Mouse(kLeftPress) && MouseIn(x0, y0, x1, y1); }
void ClearMouse() {
    const stcCursorServices& s = gCursorServices();
    if (s.mMouseClearEvents != nullptr) s.mMouseClearEvents();
}
bool PopupShown() { return gItemWorldGateHooks().mPopupCount() > 0; }
void Consume() { gDisableInputThisFrame(); }

uint32_t Language() {
    const stcLanguageInfo* info = gGetLanguageInfo();
    return info != nullptr ? info->mTextLanguage : 0;
}
bool LanguageEnOrFr() { return Language() == 0 || Language() == 2; }

const char* Text(int32_t id) { return gGetTextOrEmpty(static_cast<uint32_t>(id)); }

// An empty second text counts as none, so the window gets one line and a null pointer, not a blank
// second line.
void PopupText(int32_t y, int32_t frames, const int32_t colour[4], const char* text1, const char* text2) {
    const int32_t lines = text2 != nullptr && text2[0] != '\0' ? 2 : 1;
    gItemWorldGateHooks().mMessageWindow(y, lines, frames, colour, text1, lines == 2 ? text2 : nullptr);
}
void Popup(int32_t y, int32_t frames, const int32_t colour[4], int32_t text1, int32_t text2) {
    gItemWorldGateHooks().mMessageWindow(y, text2 > 0 ? 2 : 1, frames, colour, Text(text1),
                                         text2 > 0 ? Text(text2) : nullptr);
}

// The cursor follows the pointer only on movement or a left press, so a mouse lying still over a
// row does not undo key movement. True means that a row was pressed, not merely hovered over.
bool HoverRows(int32_t* cursor, int32_t x0, int32_t x1, int32_t y0, int32_t rows) {
    if (!MouseMoved() && !Mouse(kLeftPress)) return false;
    for (int32_t r = 0; r < rows; ++r) {
        if (!MouseIn(x0, y0 + kRow * r, x1, y0 + kRow * (r + 1))) continue;
        if (*cursor != r) gPlaySe(2);
        *cursor = r;
        return Mouse(kLeftPress);
    }
    return false;
}

// Steps the cursor and wraps at both ends: with 5 rows, up from 0 goes to 4 and down from 4 goes
// to 0. The button states are reset on arriving at row 0 going up or at the last row going down.
// count must be at least 1, since the last row is count - 1.
void WrapCursor(int32_t* cursor, int32_t count) {
    const int32_t last = count - 1;
    int32_t& c = *cursor;
    if (PressedOrHeld(3)) {
        c = c <= 0 ? last : c - 1;
        gPlaySe(2);
        if (c == 0) gResetButtonStates();
    } else if (PressedOrHeld(1)) {
        c = c >= last ? 0 : c + 1;
        gPlaySe(2);
        if (c == last) gResetButtonStates();
    }
}

int32_t ListCapacity(int32_t list) { return list == 0 ? kBagCapacity : kWarehouseCapacity; }
bool BothListsEmpty() { return g_GameWork.g_ItemListCounts[0] == 0 && g_GameWork.g_ItemListCounts[1] == 0; }

// Scrolls by a whole page and leaves the cursor on its window row. With 20 entries and 8 rows,
// down from 8 gives 16, which runs past the end and is pulled back to 12; up from 3 stops at 0.
void WheelList(int32_t* top, int32_t total, int32_t rows) {
    if (Mouse(kWheelUp)) *top = std::max(0, *top - rows);
    if (Mouse(kWheelDown)) {
        *top += rows;
        if (*top + rows >= total) *top = std::max(0, total - rows);
    }
}

bool ScrollTrack(int32_t x0, int32_t x1, int32_t y0, int32_t length, int32_t rows, int32_t total, int32_t* top) {
    // A list that fits its window has nothing to scroll, and this also keeps a total of 0 away
    // from the division below.
    if (total <= rows) return false;
    const bool drag = Mouse(kLeftHold) && MouseMoved();
    if (!(drag || Mouse(kLeftPress)) || !MouseIn(x0, y0, x1, y0 + length)) return false;
    int32_t x = 0, y = 0;
    // The position is read before the mouse events are cleared, so that clearing cannot affect it.
    MouseAt(&x, &y);
    ClearMouse();
    // The thumb takes a share of the track equal to rows / total, and the rest is its travel. With
    // length 234, 8 rows and 40 entries the thumb is 46 and the travel 188; a pointer 94 down
    // gives ratio 0.5 and top 16.
    const int32_t travel = length - rows * length / total;
    float ratio = travel > 0 ? static_cast<float>(y - y0) / static_cast<float>(travel) : 0.0f;
    // The pointer may be below the travel but still on the track, as at 220 of 188, which would
    // scroll past the last page without the clamp.
    ratio = std::clamp(ratio, 0.0f, 1.0f);
    *top = std::clamp(static_cast<int32_t>(static_cast<float>(total - rows) * ratio), 0, total);
    return true;
}

namespace {

// Width of the key guide in units of 24 pixels, used for both drawing and hit tests.
int32_t HelpUnits() { return LanguageEnOrFr() ? 8 : 5; }

void StepListCursor(int32_t* cursor, int32_t* top, int32_t total, int32_t rows) {
    stcListCursor out{};
    gUpdateListCursor(&out, *cursor, *top, total, rows, 0);
    *cursor = out.mRow;
    *top = out.mTop;
}

}  // namespace

// One frame of input for the two lists. Keys move the cursor first, then the mouse may override it
// and change list, then wheel and scroll track move the window. Help mode and sort requests
// follow, and cancel, decide and list switch come last, in that order of priority.
stcPairInput UpdateListPair(stcSubscreenMenuState* s, int32_t step) {
    stcPairInput in;
    (void)step;
    int32_t& l = s->listIndex;
    // l is a reference, so this also corrects the stored listIndex before it is used to index the
    // two-element arrays.
    l = l == 1 ? 1 : 0;
    // A listCapacity of 0 or less means none was given, and the standard size of the list is used.
    const int32_t capacity = s->listCapacity[l] > 0 ? s->listCapacity[l] : ListCapacity(l);
    StepListCursor(&s->cursor[l], &s->top[l], capacity, kListRows);
    bool helpSort = false, helpKey = false, helpSwitch = false;
    if (MouseMoved() || Mouse(kLeftPress)) {
        for (int32_t i = 0; i < 2 && !in.mDecide; ++i) {
            bool found = false;
            for (int32_t r = 0; r < kListRows; ++r) {
                if (!MouseIn(48 + 320 * i, 69 + kRow * r, 342 + 320 * i, 97 + kRow * r)) continue;
                // Compared before the assignments below overwrite the old position, so the sound
                // plays just once when the pointer enters another row.
                const bool changed = l != i || s->cursor[i] != r;
                l = i;
                s->cursor[i] = r;
                if (Mouse(kLeftPress)) in.mDecide = true;
                if (changed) gPlaySe(2);
                found = true;
                break;
            }
            if (found) break;
        }
        // Left edge of the window that DrawPairHelpWindow draws: 892 - 24 * 8 = 700, the same as
        // 912 - (24 * 8 + 20). Its three rows are 28 high, starting at 381.
        const int32_t hx = 892 - 24 * HelpUnits();
        helpSort = ClickIn(hx, 381, 912, 409);
        helpKey = ClickIn(hx, 409, 912, 437);
        helpSwitch = ClickIn(hx, 437, 912, 465);
    }
    // Read again because hovering may have switched l to the other list since the capacity above
    // was taken.
    const int32_t cap = s->listCapacity[l] > 0 ? s->listCapacity[l] : ListCapacity(l);
    WheelList(&s->top[l], cap, kListRows);
    ScrollTrack(l == 1 ? 657 : 342, l == 1 ? 677 : 362, 65, 234, kListRows, cap, &s->top[l]);
    if (s->sortRequest == 0 && (Pressed(15) || helpKey)) {
        Consume();
        gPlaySe(1);
        gCycleHelpMode(1);
    }
    // Only files the request; RunPendingSort carries it out. While a request is open, neither a
    // new sort nor a help mode change is accepted.
    if (s->sortRequest == 0 && (Pressed(9) || helpSort || Mouse(kMiddlePress))) {
        Consume();
        gPlaySe(1);
        s->sortRequest = 1;
    }
    // Cancel is tested before the decide button. A click on a row may already have set mDecide, so
    // callers have to look at mCancel first, as ChooseFromListPair does.
    if (Pressed(g_CancelButton) || Mouse(kRightPress)) {
        Consume();
        in.mCancel = true;
        return in;
    }
    if (Pressed(g_DecideButton)) in.mDecide = true;
    if (in.mDecide) {
        Consume();
        return in;
    }
    if (PressedOrHeld(0) || PressedOrHeld(2) || helpSwitch || Pressed(10) || Pressed(13)) {
        Consume();
        gPlaySe(2);
        const int32_t old = l;
        l ^= 1;
        // The cursor keeps its window row across the switch, while the other list keeps its own
        // scroll position. The selected entry number can therefore differ.
        s->cursor[l] = s->cursor[old];
    }
    return in;
}

// True means the entry under the cursor was chosen. A cancel closes the sub-screen here, so the
// caller just returns on false.
bool ChooseFromListPair(stcSubscreenMenuState* s, int32_t step) {
    const stcPairInput in = UpdateListPair(s, step);
    RunPendingSort(s);
    if (in.mCancel) {
        gPlaySe(3);
        s->subscreen = 0;
        return false;
    }
    return in.mDecide;
}

void RunPendingSort(stcSubscreenMenuState* s) {
    // A sort that returns 0 leaves the request set, so it is tried again on the next call.
    if (s->sortRequest == 1 && gSortItemList(s->listIndex == 1 ? 1 : 0) != 0) s->sortRequest = 0;
}

void DrawWindow(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h) { gDrawWindowFrame(x, y, depth, w, h, 7); }
void DrawTextAt(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], const char* text) {
    gDrawText(x, y, depth, colour, text, 7, 0);
}
void DrawScrollArrows(int32_t x, int32_t y, int32_t w, int32_t h, int32_t top, int32_t visible, int32_t total) {
    gItemWorldGateHooks().mDrawScrollArrows(x, y, w, h, top, visible, total);
}

void DrawListWindows(int32_t step, const int32_t tops[2], DimRule dim, uint32_t titleDepth, uint32_t rowDepth) {
    static constexpr int32_t kWhite[4] = {128, 128, 128, 128};
    for (int32_t i = 0; i < 2; ++i) {
        // With a step of 320 the windows start at x 48 and 368, which matches the row areas tested
        // in UpdateListPair.
        const int32_t x0 = 48 + step * i;
        const int32_t capacity = ListCapacity(i);
        DrawWindow(x0, 27, 35, 294, 272);
        gDrawWindowPanel(x0, 61, 35, 294, 7);
        gDrawScrollBar(x0 + 294, 65, 35, 16, 234, tops[i], kListRows, capacity);
        const char* title = Text(i == 0 ? 10044 : 10045);
        const int32_t w = gGetTextWidth(title, 1.0f);
        // 147 is half the window width of 294, so the title is centred and its icon sits 31 pixels
        // to the left of the text.
        gDrawText(x0 + 147 - w / 2, 33, titleDepth, kDarkRed, title, 7, 0);
        gDrawIconById(x0 + 147 - w / 2 - 31, 33, titleDepth, i == 0 ? 41 : 126, 29, 29, kWhite, 7);
        for (int32_t r = 0; r < kListRows; ++r) {
            const stcItemWork* item = gGateListItem(i, tops[i] + r);
            // The rule is asked about real items only, so it need not handle empty slots, and a
            // null rule dims nothing.
            const bool dimmed = item != nullptr && item->itemId != 0 && dim != nullptr && dim(*item);
            gItemWorldGateHooks().mDrawItemName(item, x0 + 15, 69 + kRow * r, rowDepth, dimmed ? 1 : 0);
        }
        DrawScrollArrows(x0, 65, 294, 234, tops[i], kListRows, capacity);
    }
}

void DrawListCursor(int32_t step, int32_t list, int32_t top, int32_t cursor, bool translucent) {
    // Shows the position counted from 1: top 8 and cursor 3 appear as 12.
    gDrawNumber(320 + step * list, 43, 20, g_UiColorBase, top + cursor + 1, 7);
    if (translucent)
        gDrawCursorArrowColor(66 + step * list, 69 + kRow * cursor, 17, kGreyArrow, 0);
    else
        gDrawCursorArrow(58 + step * list, 69 + kRow * cursor, 17, 1);
}

void DrawPairHelpWindow(const stcSubscreenMenuState* s) {
    static constexpr int32_t kWhite[4] = {128, 128, 128, 128};
    const int32_t v = HelpUnits();
    const int32_t w = 24 * v + 20;
    const int32_t x = 912 - w;
    DrawWindow(x, 381, 45, w, 96);
    DrawTextAt(x + 10, 387, 44, g_UiColorBase, Text(10051));
    gDrawHelpModeIcon(x + (v == 8 ? 97 : 82), 387, 44);
    DrawTextAt(x + 10, 415, 44, g_UiColorBase, Text(10052));
    // The last row shows where a switch would lead, so it takes the icon and title of the list
    // that is not active.
    const bool bag = s->listIndex != 1;
    gDrawIconById(x + 10, 443, 44, 12, 24, 24, kWhite, 7);
    gDrawIconById(x + 38, 443, 44, bag ? 126 : 41, 24, 24, kWhite, 7);
    DrawTextAt(x + 66, 443, 44, g_UiColorBase, Text(bag ? 10045 : 10044));
}

void DrawHelpBar(const char* text, int32_t halfWidth) { gItemWorldGateHooks().mDrawBottomHelpBar(text, halfWidth); }

void DrawItemPages(const stcItemWork* item, uint32_t depth) {
    if (item != nullptr && item->itemId != 0) gItemWorldGateHooks().mDrawItemEntryPages(item, 48, 320, depth);
}

namespace {

struct stcYesNoBox {
    int32_t x, w, a;
};

// Measures the question and the wider of the two answers. The frame is 20 wider than the question
// and centred on x 480: a width of 200 gives x 370 and a frame from 370 to 590.
stcYesNoBox YesNoBox(int32_t title) {
    const int32_t w = gGetTextWidth(Text(title), 1.0f);
    const int32_t a = std::max(gGetTextWidth(Text(10203), 1.0f), gGetTextWidth(Text(10204), 1.0f));
    return {(940 - w) / 2, w, a};
}

}  // namespace

// Returns 1 for yes, -1 for no and 0 while undecided. There is no cursor: the decide button means
// yes and the cancel button means no, while a click is judged by the answer row it hits.
int32_t UpdateYesNo(int32_t title) {
    const stcYesNoBox b = YesNoBox(title);
    if (Pressed(g_DecideButton) || ClickIn(b.x, 252, b.x + b.w + 20, 280)) {
        Consume();
        return 1;
    }
    if (Pressed(g_CancelButton) || Mouse(kRightPress) || ClickIn(b.x, 280, b.x + b.w + 20, 308)) {
        Consume();
        return -1;
    }
    return 0;
}

void DrawYesNo(int32_t title) {
    const stcYesNoBox b = YesNoBox(title);
    DrawWindow(b.x, 224, 6, b.w + 20, 96);
    DrawTextAt(b.x + 10, 230, 5, g_UiColorRed, Text(title));
    // Both answers start at the same x, placed so that the wider one is centred in the frame.
    const int32_t ax = b.x + (b.w + 20) / 2 - b.a / 2;
    DrawTextAt(ax, 258, 5, g_UiColorBase, Text(10203));
    DrawTextAt(ax, 286, 5, g_UiColorBase, Text(10204));
}

// The widest of the three lines that DrawMergeConfirm prints. It is the bare text width; the frame
// adds 20 itself.
int32_t MergeConfirmWidth() {
    int32_t w = 0;
    for (const int32_t id : {10233, 10234, 10017}) w = std::max(w, gGetTextWidth(Text(id), 1.0f));
    return w;
}

void DrawMergeConfirm(int32_t x, int32_t w) {
    DrawWindow(x, 120, 6, w + 20, 152);
    DrawTextAt(x + 10, 126, 5, g_UiColorRed, Text(10233));
    DrawTextAt(x + 10, 154, 5, g_UiColorRed, Text(10234));
    DrawTextAt(x + 10, 182, 5, g_UiColorRed, Text(10017));
    const int32_t a = std::max(gGetTextWidth(Text(10203), 1.0f), gGetTextWidth(Text(10204), 1.0f));
    const int32_t ax = x + (w + 20) / 2 - a / 2;
    DrawTextAt(ax, 210, 5, g_UiColorBase, Text(10203));
    DrawTextAt(ax, 238, 5, g_UiColorBase, Text(10204));
}

// Prefers the name picked for this entry and falls back to the habit's row name when that is null
// or empty. classId may be null. size must be at least 1, as the last byte is reserved for the
// terminator.
const char* HabitDisplayName(const stcItemHabit& entry, int32_t* classId, char* out, int32_t size) {
    const char* name = nullptr;
    int32_t cls = 0;
    g_MultiInplicativeUnitedData.mPickRandomName(entry, &cls, &name);
    if (classId != nullptr) *classId = cls;
    if (name != nullptr && name[0] != '\0') {
        std::strncpy(out, name, static_cast<size_t>(size - 1));
        // strncpy writes no terminator when the name fills the space, so it is set by hand.
        out[size - 1] = '\0';
        return out;
    }
    return gHabitRowName(entry.habitId, out, size);
}

}  // namespace ItemWorldGate
