// Sub-screens 2 and 3 of the item-world gate: one habit moved from an item
// to another, and the merge of an item's own habits.

#include <algorithm>
#include <cstring>

#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/gamefuncs/habit_storage.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/itemworld/item_world_gate.h"
#include "game/rt560e/task/itemworld/item_world_hooks.h"
#include "game/rt560e/task/itemworld/item_world_shared.h"

using namespace ItemWorldGate;

// Holds a slot number inside the source item, so it is valid only for the source picked last and
// only until that item's habits are rearranged. After a move the phase goes back to the source
// choice, which sets it again.
int32_t g_HabitMoverIndex = -1;

namespace {

// Values of transferPhase. Deciding steps from source to target to habit, cancelling steps back by
// one, and a finished move returns to the source choice.
constexpr int32_t kTransferSource = 0, kTransferTarget = 1, kTransferHabit = 2;
constexpr int32_t kHabitRows = 4;

// Any listIndex other than 1 counts as list 0, so the result can index the per-list views without
// a further check.
int32_t SourceList(const stcSubscreenMenuState* s) { return s->listIndex == 1 ? 1 : 0; }
// The entry within the whole list is the first visible entry plus the cursor row: top 10 and
// cursor 3 give entry 13.
int32_t SourceEntry(const stcSubscreenMenuState* s) { return s->top[SourceList(s)] + s->cursor[SourceList(s)]; }
stcItemWork* SourceItem(const stcSubscreenMenuState* s) { return gGateListItem(SourceList(s), SourceEntry(s)); }
int32_t TargetList(const stcSubscreenMenuState* s) { return s->targetListIndex == 1 ? 1 : 0; }
int32_t TargetEntry(const stcSubscreenMenuState* s) {
    return s->targetTop[TargetList(s)] + s->targetCursor[TargetList(s)];
}
stcItemWork* TargetItem(const stcSubscreenMenuState* s) { return gGateListItem(TargetList(s), TargetEntry(s)); }

bool HasMovableHabit(const stcItemWork& item) {
    const int32_t slots = gItemHabitCapacity(item);
    for (int32_t i = 0; i < slots; ++i) {
        if (gHabitMayLeaveItem(item.habit[i])) return true;
    }
    return false;
}

// Scans in slot order, so of several movers in one item the first is spent first.
int32_t FindMover(const stcItemWork& item) {
    const int32_t slots = gItemHabitCapacity(item);
    for (int32_t i = 0; i < slots; ++i) {
        if (item.habit[i].habitId == kMoverHabitId) return i;
    }
    return -1;
}

void TwoLinePopup(const int32_t colour[4], int32_t text1, int32_t text2) {
    Popup(kPopupY, 120, colour, text1, text2);
    gPlaySe(4);
}

// Accepts the item under the cursor as the source and opens the target choice. An entry outside
// the list gives null and an unused slot has itemId 0; both are refused with the error sound
// alone.
void ChooseSource(stcSubscreenMenuState* s) {
    const stcItemWork* item = SourceItem(s);
    if (item == nullptr || item->itemId == 0) {
        gPlaySe(4);
        return;
    }
    g_HabitMoverIndex = FindMover(*item);
    // A mover lets MoveHabit take habits whose flag is 0, so an item holding one passes even when
    // no habit may leave it otherwise. The mover must therefore be looked up before this test.
    if (!HasMovableHabit(*item) && g_HabitMoverIndex < 0) {
        TwoLinePopup(g_UiColorRed, 20140, 20212);
        return;
    }
    gPlaySe(1);
    s->transferPhase = kTransferTarget;
    // The target choice starts on the source's own row. It works on copies of both views, so
    // scrolling for a target leaves the source selection in place.
    s->targetListIndex = s->listIndex;
    for (int32_t i = 0; i < 2; ++i) {
        s->targetCursor[i] = s->cursor[i];
        s->targetTop[i] = s->top[i];
    }
}

// Handles one frame of the target choice: keys, mouse and wheel first move the target view, then
// cancel, decide and list change are tested in that order. The first of them that applies ends the
// frame's work.
void UpdateTarget(stcSubscreenMenuState* s) {
    // This is a reference, so each write to t changes targetListIndex at once, and TargetItem
    // below already sees the list the mouse picked.
    int32_t& t = s->targetListIndex;
    t = t == 1 ? 1 : 0;
    stcListCursor out{};
    gUpdateListCursor(&out, s->targetCursor[t], s->targetTop[t], s->listCapacity[t], kListRows, 0);
    s->targetCursor[t] = out.mRow;
    s->targetTop[t] = out.mTop;
    bool decide = Pressed(g_DecideButton);
    if (MouseMoved() || Mouse(kLeftPress)) {
        for (int32_t i = 0; i < 2; ++i) {
            for (int32_t r = 0; r < kListRows; ++r) {
                // The two columns span x 48 to 342 and 368 to 662. A hit may lie on a row without
                // an item, which is why the decide step tests for null and for itemId 0.
                if (!MouseIn(48 + 320 * i, 69 + kRow * r, 342 + 320 * i, 97 + kRow * r)) continue;
                if (t != i) gPlaySe(2);
                t = i;
                s->targetCursor[i] = r;
                decide = decide || Mouse(kLeftPress);
            }
        }
    }
    WheelList(&s->targetTop[t], s->listCapacity[t], kListRows);
    if (Pressed(g_CancelButton) || Mouse(kRightPress)) {
        Consume();
        gPlaySe(3);
        s->transferPhase = kTransferSource;
        // The list without the source keeps the position reached while looking for a target, while
        // the source's own list keeps its old view, so the cursor is back on the source item. With
        // the source in list 0, list 1 is copied.
        const int32_t other = SourceList(s) ^ 1;
        s->cursor[other] = s->targetCursor[other];
        s->top[other] = s->targetTop[other];
        return;
    }
    if (decide) {
        Consume();
        const stcItemWork* target = TargetItem(s);
        // List and entry must both match: the same entry number in the other list is a different
        // item and a valid target.
        const bool self = TargetList(s) == SourceList(s) && TargetEntry(s) == SourceEntry(s);
        const stcItemWork* source = SourceItem(s);
        if (target == nullptr || target->itemId == 0 || self || source == nullptr) {
            gPlaySe(4);
            return;
        }
        // Maps the rows of the habit list to slots, skipping empty ones: with slots 0 and 2 filled
        // the map is 0, 2 and the count is 2. Habits that cannot be moved are listed too and
        // refused only in MoveHabit.
        s->habitIndexCount = 0;
        const int32_t slots = gItemHabitCapacity(*source);
        for (int32_t i = 0; i < slots; ++i) {
            if (source->habit[i].habitId != 0) s->habitIndex[s->habitIndexCount++] = static_cast<int16_t>(i);
        }
        if (s->habitIndexCount == 0) {
            gPlaySe(4);
            return;
        }
        gPlaySe(1);
        s->transferPhase = kTransferHabit;
        return;
    }
    if (PressedOrHeld(0) || PressedOrHeld(2)) {
        Consume();
        gPlaySe(2);
        const int32_t old = t;
        t ^= 1;
        // The cursor crosses to the same screen row of the other list, which keeps its own scroll
        // position.
        s->targetCursor[t] = s->targetCursor[old];
    }
}

// Moves the chosen habit from source to target. All refusals come before the first write, so a
// refused move leaves both items and the mover's charges as they were.
void MoveHabit(stcSubscreenMenuState* s) {
    stcItemWork* source = SourceItem(s);
    stcItemWork* target = TargetItem(s);
    const int32_t i = s->subTop + s->subCursor;
    if (source == nullptr || target == nullptr || i < 0 || i >= s->habitIndexCount) {
        gPlaySe(4);
        return;
    }
    // The row is translated to a habit slot through the map built in UpdateTarget, and the clamp
    // keeps the index inside the habit array.
    const int32_t k = std::clamp<int32_t>(s->habitIndex[i], 0, kItemHabitCount - 1);
    stcItemHabit& entry = source->habit[k];
    char name[128];
    // The name is composed now because the success popup needs it after the entry's id has been
    // zeroed.
    HabitDisplayName(entry, nullptr, name, sizeof name);
    // Tested before the mover, so a mover cannot carry a fixed habit either.
    if (gIsFixedHabit(entry.habitId)) {
        TwoLinePopup(g_UiColorRed, 20029, 20211);
        return;
    }
    const int32_t mover = g_HabitMoverIndex >= 0 && g_HabitMoverIndex < kItemHabitCount ? g_HabitMoverIndex : -1;
    if (gHabitFlag(entry) == 0 && mover < 0) {
        TwoLinePopup(g_UiColorRed, 20428, 20211);
        return;
    }
    const int32_t j = target->mFindFreeHabitSlot();
    if (j < 0) {
        if (target->itemId != 0)
            TwoLinePopup(kDarkRed, 20025, 20211);
        else
            TwoLinePopup(kDarkRed, 20213, 20331);
        return;
    }
    // Only a habit whose flag is 0 costs a charge. This is read before the entry is changed, and
    // the copy to the target must also come before the id is zeroed, since entry refers to the
    // source's own slot.
    const bool paid = gHabitFlag(entry) == 0;
    target->habit[j] = entry;
    entry.habitId = 0;
    if (paid) {
        stcItemHabit& m = source->habit[mover];
        // The charges as a save may hold them: below 1 they count as the
        // last one, so the step down never wraps.
        const int32_t charges = std::max<int32_t>(m.habitLevel, 1);
        // The last charge empties the mover's whole slot; otherwise a level of 3 becomes 2.
        if (charges == 1) m = stcItemHabit{};
        else m.habitLevel = charges - 1;
    }
    // Runs after both the moved habit and a spent mover are cleared, so one pass covers both.
    // habitIndex and g_HabitMoverIndex date from before it, which is why the phase returns to the
    // source choice, where they are built anew on the way to the next move.
    source->mCompactHabits();
    source->mRecalc();
    target->mRecalc();
    s->transferPhase = kTransferSource;
    s->subCursor = s->subTop = 0;
    PopupText(kPopupY, 120, kDarkBlue, name, Text(20206));
    gPlaySeRate(50, 0);
}

// Handles one frame of the habit list, which shows up to four rows of the map built in
// UpdateTarget. Deciding hands the current row to MoveHabit.
void UpdateHabits(stcSubscreenMenuState* s) {
    stcListCursor out{};
    gUpdateListCursor(&out, s->subCursor, s->subTop, s->habitIndexCount, kHabitRows, 0);
    s->subCursor = out.mRow;
    s->subTop = out.mTop;
    bool decide = Pressed(g_DecideButton);
    const int32_t visible = std::min<int32_t>(s->habitIndexCount, kHabitRows);
    for (int32_t r = 0; r < visible; ++r) {
        if (!MouseIn(636, 161 + kRow * r, 896, 189 + kRow * r) || !(MouseMoved() || Mouse(kLeftPress))) continue;
        if (s->subCursor != r) gPlaySe(2);
        s->subCursor = r;
        decide = decide || Mouse(kLeftPress);
    }
    if (Mouse(kWheelUp)) s->subTop = std::max(0, s->subTop - kHabitRows);
    if (Mouse(kWheelDown)) {
        // The wheel pages by four rows but stops with the last page full: with 6 habits, top 0
        // becomes 4 and is then pulled back to 2. With 3 habits it stays 0.
        s->subTop += kHabitRows;
        if (s->subTop + kHabitRows >= s->habitIndexCount)
            s->subTop = std::max(0, s->habitIndexCount - std::min<int32_t>(s->habitIndexCount, kHabitRows));
    }
    if (Pressed(g_CancelButton) || Mouse(kRightPress)) {
        Consume();
        gPlaySe(3);
        s->transferPhase = kTransferTarget;
        // Reset on leaving, because UpdateTarget opens the habit list without setting the cursor
        // itself.
        s->subCursor = s->subTop = 0;
        return;
    }
    if (!decide) return;
    Consume();
    MoveHabit(s);
}

bool NotTransferable(const stcItemWork& item) { return !HasMovableHabit(item); }

}  // namespace

// A popup on screen holds back all input, so a message is gone before the next choice is read. An
// unknown phase falls back to the source choice.
void gHabitTransferUpdate(stcSubscreenMenuState* s) {
    if (PopupShown()) return;
    switch (s->transferPhase) {
        case kTransferSource:
            if (ChooseFromListPair(s, 315)) ChooseSource(s);
            break;
        case kTransferTarget: UpdateTarget(s); break;
        case kTransferHabit: UpdateHabits(s); break;
        default: s->transferPhase = kTransferSource; break;
    }
}

void gHabitTransferDraw(stcSubscreenMenuState* s) {
    const bool choosing = s->transferPhase == kTransferSource;
    // Rows are marked by NotTransferable only while the source is chosen; an item without movable
    // habits can still be a target.
    DrawListWindows(315, choosing ? s->top : s->targetTop, choosing ? NotTransferable : nullptr, 20, 20);
    const int32_t l = SourceList(s);
    if (choosing) {
        DrawListCursor(315, l, s->top[l], s->cursor[l], false);
        const stcItemWork* source = SourceItem(s);
        DrawItemPages(source, 20);
        DrawHelpBar(Text(40144), 0);
        DrawPairHelpWindow(s);
        return;
    }
    // The source keeps a grey arrow while the target list scrolls, so its row is counted from the
    // target view's top: entry 12 with top 10 is row 2, while with top 13 it is row -1 and no
    // arrow is drawn.
    const int32_t row = SourceEntry(s) - s->targetTop[l];
    if (row >= 0 && row < kListRows) gDrawCursorArrowColor(58 + 315 * l, 69 + kRow * row, 17, kGreyArrow, 0);
    const int32_t t = TargetList(s);
    gDrawNumber(320 + 315 * t, 43, 35, g_UiColorBase, TargetEntry(s) + 1, 7);
    gDrawCursorArrow(58 + 315 * t, 69 + kRow * s->targetCursor[t], 17, 1);
    const stcItemWork* target = TargetItem(s);
    if (s->transferPhase == kTransferTarget) {
        DrawItemPages(target, 20);
        DrawHelpBar(Text(40146), 0);
        return;
    }
    const stcItemWork* source = SourceItem(s);
    if (source == nullptr) return;
    const bool mover = g_HabitMoverIndex >= 0;
    const int32_t i = s->subTop + s->subCursor;
    if (i >= 0 && i < s->habitIndexCount) {
        const stcItemHabit& e = source->habit[std::clamp<int32_t>(s->habitIndex[i], 0, kItemHabitCount - 1)];
        gItemWorldGateHooks().mDrawHabitInfoWindow(636, 27, &e, mover ? 1 : 0);
    }
    const int32_t visible = std::min<int32_t>(s->habitIndexCount, kHabitRows);
    DrawWindow(636, 155, 34, 260, kRow * visible + 12);
    gDrawScrollBar(896, 155, 34, 16, kRow * visible + 12, s->subTop, visible, s->habitIndexCount);
    char name[128];
    for (int32_t r = 0; r < visible && s->subTop + r < s->habitIndexCount; ++r) {
        const stcItemHabit& e = source->habit[std::clamp<int32_t>(s->habitIndex[s->subTop + r], 0, kItemHabitCount - 1)];
        // Without a mover, the rows shaded are those MoveHabit would refuse as fixed or for a flag
        // of 0.
        const bool shaded = !mover && (gIsFixedHabit(e.habitId) || gHabitFlag(e) == 0);
        DrawTextAt(646, 161 + kRow * r, 20, shaded ? g_UiColorShade : g_UiColorBase,
                   HabitDisplayName(e, nullptr, name, sizeof name));
    }
    gDrawCursorArrow(646, 161 + kRow * s->subCursor, 10, 1);
    DrawScrollArrows(636, 155, 244, kRow * visible + 6, s->subTop, visible, s->habitIndexCount);
    DrawHelpBar(Text(40145), 0);
    if (TargetEntry(s) < s->itemCountAtEntry[t]) DrawItemPages(target, 20);
}

// ---- the merge of an item's habits

namespace {

stcItemWork* MergeItem(const stcSubscreenMenuState* s) {
    const int32_t l = s->listIndex == 1 ? 1 : 0;
    return gGateListItem(l, s->top[l] + s->cursor[l]);
}

bool NothingToMerge(const stcItemWork& item) { return gCountItemMergePairs(item) == 0; }

}  // namespace

// Works in two steps told apart by confirmFlag: the first decide on an item with mergeable pairs
// opens the confirm window, the second one merges.
void gHabitMergeUpdate(stcSubscreenMenuState* s) {
    if (PopupShown()) return;
    bool decide = false, cancel = false;
    if (s->confirmFlag == 0) {
        const stcPairInput in = UpdateListPair(s, 320);
        RunPendingSort(s);
        decide = in.mDecide;
        cancel = in.mCancel;
    } else {
        const int32_t w = MergeConfirmWidth();
        // Centres the window on a width of 940: w 300 gives x 320. The upper click band confirms
        // and the lower one cancels.
        const int32_t x = (940 - w) / 2;
        decide = Pressed(g_DecideButton) || ClickIn(x, 204, x + w + 20, 232);
        cancel = Pressed(g_CancelButton) || Mouse(kRightPress) || ClickIn(x, 232, x + w + 20, 260);
        if (decide || cancel) Consume();
    }
    // Looked up after the list input and the pending sort, so it is the item now under the cursor
    // and not the one from before.
    stcItemWork* item = MergeItem(s);
    const int32_t mergeable = item != nullptr ? gCountItemMergePairs(*item) : 0;
    const int32_t blocked = item != nullptr ? gCountUnmergedPairs(*item) : 0;
    if (cancel) {
        gPlaySe(3);
        // Cancel goes back one level: from the confirm window to the list, from the list to the
        // top menu.
        if (s->confirmFlag != 0)
            s->confirmFlag = 0;
        else
            s->subscreen = 0;
        return;
    }
    if (!decide) return;
    if (item == nullptr || item->itemId == 0) {
        gPlaySe(4);
        return;
    }
    if (s->confirmFlag != 0) {
        gPlaySeById(913, 200, 0, 0);
        s->confirmFlag = 0;
        gMergeItemHabitsOnItem(*item);
        item->mCompactHabits();
        item->mRecalc();
        Popup(kPopupY, 120, kDarkBlue, 20375, 0);
        gPlaySe(23);
        return;
    }
    if (mergeable >= 1) {
        gPlaySe(1);
        s->confirmFlag = 1;
    } else {
        gPlaySe(4);
        Popup(kPopupY, 120, kDarkRed, 20374, 20273);
    }
    // Tested apart from mergeable, so an item with both kinds of pairs opens the confirm window
    // and also shows this popup. The window then reads no input until the popup is gone.
    if (blocked > 0) Popup(kPopupY, 120, kDarkRed, 20279, 20273);
}

void gHabitMergeDraw(stcSubscreenMenuState* s) {
    DrawListWindows(320, s->top, NothingToMerge, 20, 20);
    const int32_t l = s->listIndex == 1 ? 1 : 0;
    DrawListCursor(320, l, s->top[l], s->cursor[l], false);
    DrawItemPages(MergeItem(s), 20);
    DrawHelpBar(Text(40111), 0);
    if (s->confirmFlag != 0) {
        // Position and width must match those in gHabitMergeUpdate, whose click areas are computed
        // from the same formula.
        const int32_t w = MergeConfirmWidth();
        DrawMergeConfirm((940 - w) / 2, w);
    }
    DrawPairHelpWindow(s);
}
