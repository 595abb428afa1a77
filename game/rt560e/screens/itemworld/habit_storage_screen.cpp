// Sub-screens 5 and 6 of the item-world gate: habits exchanged between an
// item and the 256-entry habit storage, and the storage's own sort,
// exchange, merge and discard.

#include <algorithm>
#include <utility>

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/rules/gamefuncs/damage_numbers.h"
#include "game/rt560e/rules/gamefuncs/habit_storage.h"
#include "game/rt560e/rules/gamefuncs/item_sort.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/field/cells/damage_number_draw.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/itemworld/item_world_gate.h"
#include "game/rt560e/screens/itemworld/item_world_hooks.h"
#include "game/rt560e/screens/itemworld/item_world_shared.h"

using namespace ItemWorldGate;

namespace {

// Runs two related screens over one habit array: the first trades habits between a chosen item and
// the storage, the second rearranges the storage itself. Each update advances a running sort,
// stops if a popup is up, gathers keys and clicks, and then acts according to storagePhase. A
// habit moves by swapping two entries, with habitId 0 marking an empty one, so a swap with an
// empty entry is a plain move. After an item's habits change, the item is compacted and
// recalculated. Both screens share storagePhase, entryPhase and targetListIndex, but give some of
// their values different meanings.
constexpr int32_t kStorageChoose = 0, kStorageHabits = 1, kStorageEntry = 2, kStorageMerge = 3;
// The cursor, top and capacity arrays have three views: 0 and 2 are the two item lists, and 1 is
// the storage between them.
constexpr int32_t kStorageView = 1;
constexpr int32_t kManageRows = 12;

stcItemHabit* Storage() { return g_GameWork.g_HabitStorage; }

// View and list numbers differ for the second item list: it is view 2 in the cursor arrays but
// list 1 when fetching items. Mixing them up would read the storage's cursor.
int32_t LeftView(const stcSubscreenMenuState* s) { return s->listIndex == 1 ? 2 : 0; }
int32_t LeftList(const stcSubscreenMenuState* s) { return s->listIndex == 1 ? 1 : 0; }
// Prefers the capacity saved in the menu state and works one out only when that is zero or
// negative. The clamp covers the array lookup alone.
int32_t ViewCapacity(const stcSubscreenMenuState* s, int32_t view) {
    const int32_t c = s->storageListCapacity[std::clamp(view, 0, 2)];
    return c > 0 ? c : (view == 1 ? kHabitStorageSize : ListCapacity(view == 2 ? 1 : 0));
}
// Can return null or an entry with itemId 0, since the cursor may rest on an empty row.
stcItemWork* StorageItem(const stcSubscreenMenuState* s) {
    const int32_t v = LeftView(s);
    return gGateListItem(LeftList(s), s->top[v] + s->cursor[v]);
}
// The clamp keeps the index inside the array whatever the cursor and scroll position add up to, so
// callers use it without a check.
int32_t StorageEntryIndex(const stcSubscreenMenuState* s) {
    return std::clamp(s->top[kStorageView] + s->cursor[kStorageView], 0, kHabitStorageSize - 1);
}
// The item can change while habitCursor stays put, so the cursor is fitted to the current item:
// cursor 5 on an item with 3 slots gives slot 2. An item without slots gives 0.
int32_t HabitSlot(const stcSubscreenMenuState* s, const stcItemWork& item) {
    const int32_t slots = gItemHabitCapacity(item);
    return slots > 0 ? std::clamp(s->habitCursor, 0, slots - 1) : 0;
}

// cursor is a row inside the visible window and top is the entry shown in its first row, so the
// selected entry is their sum. Both are updated in place.
void StepCursor(int32_t* cursor, int32_t* top, int32_t total, int32_t rows) {
    stcListCursor out{};
    gUpdateListCursor(&out, *cursor, *top, total, rows, 0);
    *cursor = out.mRow;
    *top = out.mTop;
}

// Refuses a habit that may not leave its item (popup and sound 4); true
// when it may.
bool HabitMayLeave(const stcItemHabit& e) {
    // Only the first failing test is reported. A habit with flag 0 gets its popup before the fixed
    // test is reached.
    if (gHabitFlag(e) == 0) {
        Popup(kPopupY, 120, g_UiColorRed, 80666, 0);
        gPlaySe(4);
        return false;
    }
    if (gIsFixedHabit(e.habitId)) {
        Popup(kPopupY, 120, g_UiColorRed, 20029, 80667);
        gPlaySe(4);
        return false;
    }
    return true;
}

// Finishes a quick move in either direction. Call it after the swap, so that compacting and
// recalculating work on the new set of habits.
void Exchanged(stcItemWork& item) {
    item.mCompactHabits();
    item.mRecalc();
    gPlaySeById(50, 128, 0, 0);
}

// Steps the left list back (-1) or forward (+1) to the next entry holding an
// item, wrapping at either end.
void StepToItem(stcSubscreenMenuState* s, int32_t dir) {
    const int32_t v = LeftView(s);
    const int32_t cap = ViewCapacity(s, v);
    // At most cap steps are tried, which ends the search in a list without items. If the current
    // entry holds the only item, the last step comes back to it.
    for (int32_t n = 0; n < cap; ++n) {
        // These are references into the menu state, so each step moves the visible cursor as well.
        int32_t& c = s->cursor[v];
        int32_t& t = s->top[v];
        if (dir < 0) {
            if (t + c <= 0) {
                // Places the cursor on the last entry: with a full window, (kListRows - 1) + (cap
                // - kListRows) = cap - 1. A list shorter than the window keeps top at 0 and uses a
                // smaller row.
                c = std::min(kListRows, cap) - 1;
                t = std::max(0, cap - kListRows);
            } else if (c > 0) {
                --c;
            } else {
                --t;
            }
        } else {
            if (t + c >= cap - 1) {
                // Going past the last entry returns both the row and the scroll position to the
                // first one.
                c = t = 0;
            } else if (c < kListRows - 1) {
                ++c;
            } else {
                ++t;
            }
        }
        const stcItemWork* item = gGateListItem(LeftList(s), t + c);
        if (item != nullptr && item->itemId != 0) return;
    }
}

// One frame's requests, with keys and clicks already merged. What quick and sort do depends on the
// phase; nextKey and listSwitch are set only by clicks while choosing an item.
struct stcStorageInput {
    bool decide = false, quick = false, sort = false, nextKey = false, listSwitch = false;
};

// Does more than read: it also moves cursors, scrolls lists and can step to another item. Call it
// once per update, before acting on the result, so that the action applies to the row the player
// now sees.
stcStorageInput ReadStorageInput(stcSubscreenMenuState* s) {
    stcStorageInput in;
    const int32_t phase = s->storagePhase;
    in.decide = Pressed(g_DecideButton);
    in.quick = Pressed(6);
    in.sort = Pressed(9) || Mouse(kMiddlePress);
    if (phase == kStorageChoose || phase == kStorageEntry) {
        // targetListIndex names the view that takes the cursor input: 0 or 2 while an item is
        // chosen, 1 while a storage entry is.
        const int32_t f = std::clamp(s->targetListIndex, 0, 2);
        StepCursor(&s->cursor[f], &s->top[f], ViewCapacity(s, f), kListRows);
        // The two phases share the row loop and differ only in columns: the item list on the left
        // or the storage on the right.
        const int32_t x0 = phase == kStorageChoose ? 48 : 565, x1 = phase == kStorageChoose ? 342 : 896;
        if (MouseMoved() || Mouse(kLeftPress)) {
            for (int32_t r = 0; r < kListRows; ++r) {
                if (!MouseIn(x0, 69 + kRow * r, x1, 97 + kRow * r)) continue;
                if (s->cursor[f] != r) gPlaySe(2);
                s->cursor[f] = r;
                in.decide = in.decide || Mouse(kLeftPress);
            }
        }
        // Rows of the help window can be clicked in place of the keys. These rectangles repeat the
        // positions used in gHabitStorageDraw and must move together with them.
        if (phase == kStorageEntry) {
            in.quick = in.quick || ClickIn(748, 381, 912, 409);
            in.decide = in.decide || ClickIn(748, 409, 912, 437);
            in.sort = in.sort || ClickIn(748, 437, 912, 465);
        } else {
            // This is the left edge of the help window, 912 - (24 * u + 20) in the draw code: 700
            // with 8 units and 748 with 6.
            const int32_t hx = 892 - 24 * (LanguageEnOrFr() ? 8 : 6);
            in.quick = in.quick || ClickIn(hx, 325, 912, 353);
            in.decide = in.decide || ClickIn(hx, 353, 912, 381);
            in.sort = in.sort || ClickIn(hx, 381, 912, 409);
            in.nextKey = ClickIn(hx, 409, 912, 437);
            in.listSwitch = ClickIn(hx, 437, 912, 465);
        }
        WheelList(&s->top[f], ViewCapacity(s, f), kListRows);
        // This track belongs to the item list. It is skipped for the storage view, which would
        // otherwise be scrolled from the wrong bar.
        if (f != kStorageView) ScrollTrack(342, 362, 65, 234, kListRows, ViewCapacity(s, f), &s->top[f]);
    } else if (phase == kStorageHabits) {
        if (Pressed(10) || Pressed(13)) {
            Consume();
            gPlaySe(2);
            StepToItem(s, Pressed(10) ? -1 : 1);
        }
        // Fetched after the stepping above, so the slot count belongs to the item now selected.
        const stcItemWork* item = StorageItem(s);
        const int32_t slots = item != nullptr ? gItemHabitCapacity(*item) : 0;
        if (slots > 0) {
            // Every slot is visible at once, so the window is as tall as the list and the scroll
            // position is only a throwaway zero.
            int32_t top = 0;
            StepCursor(&s->habitCursor, &top, slots, slots);
            if (MouseMoved() || Mouse(kLeftPress)) {
                for (int32_t i = 0; i < slots; ++i) {
                    if (!MouseIn(251, 75 + kRow * i, 559, 103 + kRow * i)) continue;
                    if (s->habitCursor != i) gPlaySe(2);
                    s->habitCursor = i;
                    in.decide = in.decide || Mouse(kLeftPress);
                }
            }
        }
        const uint32_t lang = Language();
        // The same width choice appears in gHabitStorageDraw. Changing one without the other would
        // shift the click areas away from the drawn help rows.
        const int32_t w = lang == 0 || lang == 2 ? 212 : (lang == 1 || lang == 3 ? 116 : 140);
        in.quick = in.quick || ClickIn(912 - w, 381, 912, 409);
        in.decide = in.decide || ClickIn(912 - w, 409, 912, 437);
        in.sort = in.sort || ClickIn(912 - w, 437, 912, 465);
    } else {
        // Only the accepting row of the merge prompt is read here. The row below it is tested as
        // part of cancel in gHabitStorageUpdate.
        in.decide = in.decide || ClickIn(314, 204, 646, 232);
    }
    return in;
}

// Carries out the shortcut for the phase: open storage management, send a habit to the storage, or
// bring one to the item. The last two pick the destination themselves and leave the phase as it
// is, so several habits can be moved in a row.
void QuickAction(stcSubscreenMenuState* s) {
    stcItemWork* item = StorageItem(s);
    if (s->storagePhase == kStorageChoose) {
        // Both management cursors start at the top. storagePhase needs no change, because the
        // first phase of either screen is 0.
        s->targetCursor[0] = s->targetCursor[1] = s->targetTop[0] = s->targetTop[1] = 0;
        s->targetListIndex = 0;
        s->pairRelation = 0;
        s->subscreen = 6;
        gPlaySe(1);
        return;
    }
    if (item == nullptr) return;
    if (s->storagePhase == kStorageHabits) {
        stcItemHabit& e = item->habit[HabitSlot(s, *item)];
        if (e.habitId == 0 || !HabitMayLeave(e)) return;
        // The search comes after the habit has passed its own tests, so a full storage is reported
        // only for a habit that could have moved.
        const int32_t free = gFindFreeStorageEntry();
        if (free < 0) {
            Popup(kPopupY, 120, g_UiColorRed, 80668, 0);
            gPlaySe(4);
            return;
        }
        // The free entry holds no habit, so the swap fills it and empties the item's slot in one
        // go.
        std::swap(e, Storage()[free]);
        Exchanged(*item);
        return;
    }
    if (s->storagePhase == kStorageEntry) {
        stcItemHabit& e = Storage()[StorageEntryIndex(s)];
        if (e.habitId == 0) return;
        // Habits coming from the storage are not put through HabitMayLeave. The only limit is a
        // free slot on the item, and a negative result means there is none.
        const int32_t slot = item->mFindFreeHabitSlot();
        if (slot < 0) {
            Popup(kPopupY, 120, g_UiColorRed, 20025, 20211);
            gPlaySe(4);
            return;
        }
        std::swap(e, item->habit[slot]);
        Exchanged(*item);
    }
}

void Decide(stcSubscreenMenuState* s) {
    stcItemWork* item = StorageItem(s);
    switch (s->storagePhase) {
        case kStorageChoose:
            if (item == nullptr || item->itemId == 0) {
                gPlaySe(4);
            } else if (gItemHabitCapacity(*item) == 0) {
                Popup(kPopupY, 120, g_UiColorRed, 20025, 20211);
                gPlaySe(4);
            } else {
                gPlaySe(1);
                s->storagePhase = kStorageHabits;
                s->habitCursor = 0;
            }
            break;
        case kStorageHabits: {
            if (item == nullptr) return;
            const stcItemHabit& e = item->habit[HabitSlot(s, *item)];
            // An empty slot may be picked, and the exchange then only brings a habit in. A filled
            // one has to be allowed to leave before the storage list opens.
            if (e.habitId != 0 && !HabitMayLeave(e)) return;
            gPlaySe(1);
            s->targetListIndex = kStorageView;
            s->storagePhase = kStorageEntry;
            break;
        }
        case kStorageEntry:
            if (item == nullptr) return;
            // The item's habit was tested on the way into this phase. Either side may be empty,
            // which makes this a one-way move.
            std::swap(item->habit[HabitSlot(s, *item)], Storage()[StorageEntryIndex(s)]);
            item->mRecalc();
            gPlaySeById(50, 128, 0, 0);
            item->mCompactHabits();
            s->storagePhase = kStorageHabits;
            // The slot phase does not use this value. Cancelling from there to the item list sets
            // it to 0 or 2 again.
            s->targetListIndex = 0;
            break;
        case kStorageMerge:
            // The phase changes before the null test, so the prompt closes even if there is no
            // item to merge on.
            s->storagePhase = kStorageHabits;
            if (item == nullptr) return;
            gMergeItemHabits(*item);
            item->mCompactHabits();
            item->mRecalc();
            Popup(kPopupY, 120, g_UiColorBlue, 20375, 0);
            gPlaySe(23);
            break;
        default: break;
    }
}

}  // namespace

// Acts on at most one of cancel, quick and decide per call, in that order of preference. List
// switching and the sort button are handled before them.
void gHabitStorageUpdate(stcSubscreenMenuState* s) {
    // Sorts are spread over several updates: one step runs per call until it returns nonzero. They
    // stand before the popup test, so an open popup does not stall them.
    if (s->entryPhase == 1 && gSortItemList(LeftList(s)) != 0) s->entryPhase = 0;
    if (s->entryPhase == 2 && gSortHabitStorageStep() != 0) s->entryPhase = 0;
    if (PopupShown()) return;
    const stcStorageInput in = ReadStorageInput(s);
    // A copy of the phase from the start of the frame. Later tests use it, so a phase change made
    // by the sort button does not alter how the rest of this call reads the input.
    const int32_t phase = s->storagePhase;
    if (phase == kStorageChoose &&
        (PressedOrHeld(0) || PressedOrHeld(2) || in.listSwitch || Pressed(10) || Pressed(13))) {
        Consume();
        // Switches between lists 0 and 1. The active view has to follow as 0 or 2, and the
        // capacity is saved again because the two lists can differ in size.
        s->listIndex = 1 - LeftList(s);
        s->targetListIndex = s->listIndex == 1 ? 2 : 0;
        s->storageListCapacity[s->targetListIndex] = static_cast<int16_t>(ListCapacity(s->listIndex));
        gPlaySe(2);
    }
    // The storage bar can be used while the cursor is still in the item list, which lets the
    // player look through the storage before picking an item.
    if (phase == kStorageChoose)
        ScrollTrack(896, 916, 65, 234, kListRows, kHabitStorageSize, &s->top[kStorageView]);
    // One button has three uses: sort the items, ask about merging the item's habits, or sort the
    // storage. Waiting for entryPhase 0 keeps a new sort from replacing one that is still running.
    if (in.sort && s->entryPhase == 0) {
        Consume();
        if (phase == kStorageChoose) {
            gPlaySe(1);
            s->entryPhase = 1;
        } else if (phase == kStorageHabits) {
            const stcItemWork* item = StorageItem(s);
            // The prompt opens only if the item has at least one pair to merge, so accepting it
            // has something to work on.
            if (item != nullptr && gCountStorageMergePairs(*item) >= 1) {
                gPlaySe(1);
                s->storagePhase = kStorageMerge;
            } else {
                Popup(kPopupY, 120, g_UiColorRed, 20374, 20273);
                gPlaySe(4);
            }
        } else if (phase == kStorageEntry) {
            gPlaySe(1);
            s->entryPhase = 2;
        }
    } else if ((Pressed(15) && s->entryPhase == 0) || in.nextKey) {
        Consume();
        gPlaySe(1);
        gCycleHelpMode(1);
    }
    // The merge prompt's lower row counts as cancel, which is why the phase is part of this test.
    const bool cancel = Pressed(g_CancelButton) || Mouse(kRightPress) ||
                        (phase == kStorageMerge && ClickIn(314, 232, 646, 260));
    if (cancel) {
        Consume();
        gPlaySe(3);
        switch (phase) {
            case kStorageChoose: s->subscreen = 0; break;
            case kStorageHabits:
                s->storagePhase = kStorageChoose;
                // Gives the cursor back to the list the item came from: view 2 for list 1,
                // otherwise view 0.
                s->targetListIndex = s->listIndex == 1 ? 2 : 0;
                break;
            case kStorageEntry:
                s->storagePhase = kStorageHabits;
                s->targetListIndex = 0;
                break;
            default: s->storagePhase = kStorageHabits; break;
        }
        return;
    }
    // The merge prompt takes only accept or cancel, so the shortcut is left out there.
    if (in.quick && phase != kStorageMerge) {
        Consume();
        QuickAction(s);
        return;
    }
    if (in.decide) {
        Consume();
        Decide(s);
    }
}

// Draws the item list and the storage in every phase, then adds the slot window, cursors, merge
// prompt and help rows the phase calls for. It leaves the menu state unchanged, so the positions
// come from the preceding update.
void gHabitStorageDraw(stcSubscreenMenuState* s) {
    static constexpr int32_t kWhite[4] = {128, 128, 128, 128};
    const int32_t v = LeftView(s);
    const int32_t l = LeftList(s);
    const stcItemWork* item = StorageItem(s);
    DrawItemPages(item, 20);
    // The item list.
    DrawWindow(48, 27, 35, 294, 272);
    gDrawWindowPanel(48, 61, 35, 294, 7);
    gDrawScrollBar(342, 65, 35, 16, 234, s->top[v], kListRows, ViewCapacity(s, v));
    const char* title = Text(l == 0 ? 10044 : 10045);
    const int32_t tw = gGetTextWidth(title, 1.0f);
    // The title is centred on the list window: 48 + 294 / 2 = 195. The icon sits 31 pixels to the
    // left of wherever the text begins.
    gDrawText(195 - tw / 2, 33, 20, g_UiColorRed, title, 7, 0);
    gDrawIconById(195 - tw / 2 - 31, 33, 20, l == 0 ? 41 : 126, 29, 29, kWhite, 7);
    for (int32_t r = 0; r < kListRows; ++r)
        gItemWorldGateHooks().mDrawItemName(gGateListItem(l, s->top[v] + r), 63, 69 + kRow * r, 34, 0);
    // The storage.
    DrawWindow(560, 27, 35, 336, 272);
    gDrawWindowPanel(560, 61, 35, 336, 7);
    gDrawScrollBar(896, 65, 35, 16, 234, s->top[kStorageView], kListRows, kHabitStorageSize);
    gDrawIconById(LanguageEnOrFr() ? 594 : 618, 33, 20, 118, 29, 29, kWhite, 7);
    DrawTextAt((LanguageEnOrFr() ? 594 : 618) + 29, 33, 20, g_UiColorRed, Text(80669));
    char name[128];
    for (int32_t r = 0; r < kListRows; ++r) {
        const int32_t i = s->top[kStorageView] + r;
        if (i >= kHabitStorageSize) break;
        const stcItemHabit& e = Storage()[i];
        if (e.habitId == 0) {
            DrawTextAt(654, 69 + kRow * r, 34, g_UiColorShade, Text(10010));
            continue;
        }
        gHabitRowName(e.habitId, name, sizeof name);
        // A storage row is highlighted only while an entry is being picked. In other phases the
        // storage keeps its position but has no active row.
        const bool highlight = s->storagePhase == kStorageEntry && r == s->cursor[kStorageView];
        gItemWorldGateHooks().mDrawNameWithPortrait(570, 69 + kRow * r, 34, name, 0, highlight ? 1 : 0);
        gDrawNumber(860, 77 + kRow * r, 34, g_UiColorBase, gGetHabitValue(e), 7);
    }
    const int32_t phase = s->storagePhase;
    if (phase != kStorageChoose && item != nullptr) {
        const int32_t slots = gItemHabitCapacity(*item);
        DrawWindow(251, 69, 33, 308, kRow * slots + 12);
        for (int32_t i = 0; i < slots; ++i) {
            const stcItemHabit& e = item->habit[i];
            const int32_t y = 75 + kRow * i;
            if (e.habitId == 0) {
                DrawTextAt(345, y, 32, g_UiColorShade, Text(10010));
                continue;
            }
            // Fixed habits get the shade colour whatever their flag. For the rest, flag 0 is red,
            // and blue marks a flag other than 0 and 2.
            const int32_t state = gIsFixedHabit(e.habitId) ? 2 : gHabitFlag(e);
            gDrawRect(261, y + 6, 32, 16, 16, state == 0 ? g_UiColorRed : (state == 2 ? g_UiColorShade : g_UiColorBlue),
                      7);
            DrawTextAt(285, y, 32, gHabitMayLeaveItem(e) ? g_UiColorBase : g_UiColorShade,
                       gHabitRowName(e.habitId, name, sizeof name));
            gDrawNumber(539, y + 8, 32, g_UiColorBase, gGetHabitValue(e), 7);
        }
    }
    if (phase == kStorageChoose) {
        gDrawCursorArrow(58, 69 + kRow * s->cursor[v], 17, 1);
        // Shown counting from 1: top 10 with cursor row 3 is entry 13, drawn as 14.
        gDrawNumber(320, 43, 20, g_UiColorBase, s->top[v] + s->cursor[v] + 1, 7);
        DrawScrollArrows(48, 65, 294, 234, s->top[v], kListRows, ViewCapacity(s, v));
    } else {
        // Once the player has moved on, a grey arrow keeps marking the chosen item. The slot gets
        // one as well while a storage entry is being picked.
        gDrawCursorArrowColor(58, 69 + kRow * s->cursor[v], 17, kGreyArrow, 0);
        if (phase == kStorageEntry) {
            gDrawCursorArrowColor(261, 75 + kRow * s->habitCursor, 17, kGreyArrow, 0);
            gDrawCursorArrow(560, 69 + kRow * s->cursor[kStorageView], 17, 1);
            gDrawNumber(874, 43, 20, g_UiColorBase, StorageEntryIndex(s) + 1, 7);
            DrawScrollArrows(560, 65, 336, 234, s->top[kStorageView], kListRows, kHabitStorageSize);
        } else {
            gDrawCursorArrow(261, 75 + kRow * s->habitCursor, 17, 1);
        }
    }
    if (phase == kStorageMerge) {
        // The two answers at 210 and 238 lie inside the click rows that start at 204 and 232, so
        // moving the box means changing those tests too.
        DrawWindow(314, 120, 6, 332, 152);
        DrawTextAt(324, 126, 5, g_UiColorRed, Text(10233));
        DrawTextAt(324, 154, 5, g_UiColorRed, Text(10234));
        DrawTextAt(324, 182, 5, g_UiColorRed, Text(10017));
        DrawTextAt(372, 210, 5, g_UiColorBase, Text(10203));
        DrawTextAt(372, 238, 5, g_UiColorBase, Text(10204));
    }
    // Help window and help bar.
    const stcItemHabit* shown = nullptr;
    if (phase == kStorageChoose) {
        const int32_t u = LanguageEnOrFr() ? 8 : 6;
        const int32_t w = 24 * u + 20;
        DrawWindow(912 - w, 325, 45, w, 152);
        DrawTextAt(922 - w, 331, 44, g_UiColorBase, Text(80670));
        DrawTextAt(922 - w, 359, 44, g_UiColorBase, Text(10050));
        DrawTextAt(922 - w, 387, 44, g_UiColorBase, Text(10051));
        gDrawHelpModeIcon(922 - w + 87, 387, 44);
        DrawTextAt(922 - w, 415, 44, g_UiColorBase, Text(10052));
        gDrawIconById(922 - w, 443, 44, 12, 24, 24, kWhite, 7);
        // Icon and name are those of the other list, the one a switch would bring up, so the
        // choice is the reverse of the title's.
        gDrawIconById(950 - w, 443, 44, l == 0 ? 126 : 41, 24, 24, kWhite, 7);
        DrawTextAt(978 - w, 443, 44, g_UiColorBase, Text(l == 0 ? 10045 : 10044));
    } else if (phase == kStorageEntry) {
        const stcItemHabit& e = Storage()[StorageEntryIndex(s)];
        DrawWindow(748, 381, 45, 164, 96);
        // The shaded label matches QuickAction, which does nothing on an empty entry.
        DrawTextAt(758, 387, 44, e.habitId != 0 ? g_UiColorBase : g_UiColorShade, Text(80672));
        DrawTextAt(758, 415, 44, g_UiColorBase, Text(10001));
        DrawTextAt(758, 443, 44, g_UiColorBase, Text(10051));
        shown = &e;
    } else if (item != nullptr) {
        const uint32_t lang = Language();
        const int32_t w = lang == 0 || lang == 2 ? 212 : (lang == 1 || lang == 3 ? 116 : 140);
        const stcItemHabit& e = item->habit[HabitSlot(s, *item)];
        DrawWindow(912 - w, 381, 45, w, 96);
        DrawTextAt(922 - w, 387, 44, gHabitMayLeaveItem(e) ? g_UiColorBase : g_UiColorShade, Text(80622));
        DrawTextAt(922 - w, 415, 44, g_UiColorBase, Text(10050));
        DrawTextAt(922 - w, 443, 44, g_UiColorBase, Text(80671));
        shown = &e;
    }
    char description[160];
    // The order of these tests matters: the habit must exist before its description is fetched,
    // and the buffer is read only after that call has filled it.
    const bool described = shown != nullptr && shown->habitId != 0 &&
                           gHabitRowDescription(shown->habitId, description, sizeof description)[0] != '\0';
    DrawHelpBar(described ? description : Text(80673), 0);
}

// ---- storage management

namespace {

// These share storagePhase with the exchange screen, where the same numbers mean other steps. The
// two sets meet at 0, the phase in which the player crosses between the screens.
constexpr int32_t kManageChoose = 0, kManageSecond = 1, kManageMerge = 2, kManageDiscard = 3;

// which selects one of two independent cursors: 0 for the first pick, 1 for its partner.
int32_t ManageIndex(const stcSubscreenMenuState* s, int32_t which) {
    return std::clamp(s->targetTop[which] + s->targetCursor[which], 0, kHabitStorageSize - 1);
}

// Classifies the two picks: 0 can merge, 1 is the same entry twice, 2 has one empty side, 3 does
// not match, and -1 has two empty sides. The empty test comes first, so pointing both cursors at
// one empty entry gives -1 rather than 1.
int32_t PairRelation(const stcSubscreenMenuState* s) {
    const int32_t i = ManageIndex(s, 0), j = ManageIndex(s, 1);
    const uint16_t a = Storage()[i].habitId, b = Storage()[j].habitId;
    if (a == 0 && b == 0) return -1;
    if (i == j) return 1;
    if (a == 0 || b == 0) return 2;
    return gHabitsMergeInStorage(a, b) ? 0 : 3;
}

// Both the click areas and the drawn help window use this width, so they stay aligned in each
// language.
int32_t ManageHelpWidth(int32_t phase) {
    const uint32_t lang = Language();
    if (phase == kManageChoose) return lang == 0 || lang == 3 ? 140 : (lang == 2 ? 164 : 92);
    return lang == 0 || lang == 2 ? 164 : (lang == 3 ? 140 : 92);
}

int32_t DiscardWidth() { return std::max(gGetTextWidth(Text(80682), 1.0f), gGetTextWidth(Text(10017), 1.0f)); }

// Puts the first cursor where the second ended. The list is drawn from the first cursor again
// after an exchange or merge, so this keeps it from jumping back.
void MoveFirstToSecond(stcSubscreenMenuState* s) {
    s->targetCursor[0] = s->targetCursor[1];
    s->targetTop[0] = s->targetTop[1];
}

}  // namespace

void gHabitStorageManageUpdate(stcSubscreenMenuState* s) {
    // Here entryPhase 1 stands for the storage sort. In gHabitStorageUpdate the value 1 sorts the
    // item list and 2 the storage.
    if (s->entryPhase == 1 && gSortHabitStorageStep() != 0) s->entryPhase = 0;
    if (PopupShown()) return;
    const int32_t phase = s->storagePhase;
    const int32_t m = s->targetListIndex == 1 ? 1 : 0;
    bool decide = Pressed(g_DecideButton), sort = Pressed(9) || Mouse(kMiddlePress), discard = Pressed(6);
    bool cancel = Pressed(g_CancelButton) || Mouse(kRightPress);
    if (phase == kManageChoose || phase == kManageSecond) {
        StepCursor(&s->targetCursor[m], &s->targetTop[m], kHabitStorageSize, kManageRows);
        if (MouseMoved() || Mouse(kLeftPress)) {
            for (int32_t i = 0; i < kManageRows; ++i) {
                if (!MouseIn(48, 119 + kRow * i, 380, 147 + kRow * i)) continue;
                if (s->targetCursor[m] != i) gPlaySe(2);
                s->targetCursor[m] = i;
                decide = decide || Mouse(kLeftPress);
            }
        }
        const int32_t x = 912 - ManageHelpWidth(phase);
        // The first phase has four help rows and the second has three, because discarding is
        // offered only for a single entry. The sort row therefore starts at 353 in one and 381 in
        // the other.
        if (phase == kManageChoose) {
            sort = sort || ClickIn(x, 353, 912, 381);
            discard = discard || ClickIn(x, 381, 912, 409);
            decide = decide || ClickIn(x, 409, 912, 437);
            cancel = cancel || ClickIn(x, 437, 912, 465);
        } else {
            sort = sort || ClickIn(x, 381, 912, 409);
            decide = decide || ClickIn(x, 409, 912, 437);
            cancel = cancel || ClickIn(x, 437, 912, 465);
        }
        // The wheel turns a full page of 12 rows and stops at the ends. With 256 entries the last
        // top is 244, so scrolling down from 240 moves by 4 only.
        if (Mouse(kWheelUp)) s->targetTop[m] = std::max(0, s->targetTop[m] - kManageRows);
        if (Mouse(kWheelDown)) s->targetTop[m] = std::min(kHabitStorageSize - kManageRows, s->targetTop[m] + kManageRows);
        ScrollTrack(380, 400, 115, 346, kManageRows, kHabitStorageSize, &s->targetTop[m]);
        // Worked out after the cursors have moved, so the merge request below and the label colour
        // in the draw code judge the rows now selected.
        s->pairRelation = PairRelation(s);
    } else if (phase == kManageMerge) {
        decide = decide || ClickIn(314, 204, 646, 232);
        cancel = cancel || ClickIn(314, 232, 646, 260);
    } else {
        const int32_t d = DiscardWidth();
        // Equal to the (960 - (d + 20)) / 2 used for drawing: a text width of 200 gives 370 either
        // way.
        const int32_t x = (940 - d) / 2;
        decide = decide || ClickIn(x, 266, x + d + 20, 294);
        cancel = cancel || ClickIn(x, 294, x + d + 20, 322);
    }
    // The button sorts while the first entry is chosen and asks for a merge while the second is.
    // It waits for a running sort, since sorting could move the entries under the cursors.
    if (sort && s->entryPhase == 0 && (phase == kManageChoose || phase == kManageSecond)) {
        Consume();
        if (phase == kManageChoose) {
            gPlaySe(1);
            s->entryPhase = 1;
            return;
        }
        // Relations 1 to 3 explain the refusal in a popup. Two empty entries, relation -1, get
        // only the refusal sound played below.
        switch (s->pairRelation) {
            case 1: Popup(kPopupY, 120, g_UiColorRed, 80674, 0); break;
            case 2: Popup(kPopupY, 120, g_UiColorRed, 80675, 0); break;
            case 3: Popup(kPopupY, 120, g_UiColorRed, 80676, 80677); break;
            case 0: s->storagePhase = kManageMerge; break;
            default: break;
        }
        gPlaySe(s->pairRelation == 0 ? 1 : 4);
        return;
    }
    if (cancel) {
        Consume();
        gPlaySe(3);
        switch (phase) {
            case kManageChoose:
                // The exchange screen expects a view number here, so the value is rebuilt from
                // listIndex instead of keeping this screen's cursor number.
                s->subscreen = 5;
                s->targetListIndex = s->listIndex == 1 ? 2 : 0;
                break;
            case kManageSecond:
            case kManageDiscard:
                s->storagePhase = kManageChoose;
                s->targetListIndex = 0;
                break;
            // Declining a merge returns to the second pick with both cursors untouched, so another
            // partner can be tried.
            default: s->storagePhase = kManageSecond; break;
        }
        return;
    }
    if (decide) {
        Consume();
        // Bound before the switch moves the cursors, so both names keep referring to the entries
        // the player picked.
        stcItemHabit& first = Storage()[ManageIndex(s, 0)];
        stcItemHabit& second = Storage()[ManageIndex(s, 1)];
        switch (phase) {
            case kManageChoose:
                // The second cursor starts on the entry just picked. Until it moves, both picks
                // are the same and a merge is refused.
                s->targetCursor[1] = s->targetCursor[0];
                s->targetTop[1] = s->targetTop[0];
                s->targetListIndex = 1;
                s->storagePhase = kManageSecond;
                gPlaySe(1);
                break;
            case kManageSecond:
                // Accepting the second pick exchanges the two entries. Merging needs the sort
                // button instead.
                std::swap(first, second);
                s->storagePhase = kManageChoose;
                s->targetListIndex = 0;
                MoveFirstToSecond(s);
                gPlaySe(1);
                break;
            case kManageMerge:
                // This phase is entered only with relation 0, and the cursors do not move while
                // the prompt is up, so both entries are filled, distinct and able to merge.
                gMergeHabitEntries(first, second);
                Popup(kPopupY, 120, g_UiColorBlue, 20375, 0);
                gPlaySe(23);
                s->storagePhase = kManageChoose;
                s->targetListIndex = 0;
                MoveFirstToSecond(s);
                break;
            default:
                // Clearing the id is enough to discard a habit, because these screens treat
                // habitId 0 as an empty entry. The first cursor stays on the emptied row.
                first.habitId = 0;
                s->storagePhase = kManageChoose;
                gPlaySe(205);
                break;
        }
        return;
    }
    if (discard && phase == kManageChoose) {
        Consume();
        // An empty entry is turned away before the prompt opens, so the discard step starts from a
        // filled one.
        if (Storage()[ManageIndex(s, 0)].habitId != 0) {
            s->storagePhase = kManageDiscard;
            gPlaySe(1);
        } else {
            Popup(kPopupY, 120, g_UiColorRed, 80678, 0);
            gPlaySe(4);
        }
    }
}

void gHabitStorageManageDraw(stcSubscreenMenuState* s) {
    static constexpr int32_t kWhite[4] = {128, 128, 128, 128};
    // 2 is a view number of the exchange screen, set when the player cancels back to it from the
    // second item list. It does not name a cursor here, so drawing stops.
    if (s->targetListIndex == 2) return;
    const int32_t phase = s->storagePhase;
    const int32_t m = s->targetListIndex == 1 ? 1 : 0;
    const int32_t top = s->targetTop[m];
    DrawWindow(48, 77, 35, 332, 384);
    gDrawWindowPanel(48, 111, 35, 332, 7);
    gDrawScrollBar(380, 115, 35, 16, 346, top, kManageRows, kHabitStorageSize);
    const int32_t iconX = LanguageEnOrFr() ? 82 : 106;
    gDrawIconById(iconX, 83, 34, 118, 29, 29, kWhite, 7);
    DrawTextAt(iconX + 29, 83, 34, g_UiColorRed, Text(80669));
    if (phase == kManageChoose || phase == kManageDiscard) {
        gDrawCursorArrow(58, 119 + kRow * s->targetCursor[0], 17, 1);
    } else {
        // The window follows the second cursor, so the first pick needs its own row: entry 20 with
        // top 15 is row 5. With top 21 it becomes -1 and the grey arrow is left out.
        const int32_t row = ManageIndex(s, 0) - s->targetTop[1];
        if (row >= 0 && row < kManageRows) gDrawCursorArrowColor(58, 119 + kRow * row, 17, kGreyArrow, 0);
        gDrawCursorArrow(58, 119 + kRow * s->targetCursor[1], 17, 1);
    }
    gDrawNumber(358, 93, 34, g_UiColorBase, ManageIndex(s, m) + 1, 7);
    DrawScrollArrows(48, 115, 332, 346, top, kManageRows, kHabitStorageSize);
    char name[128];
    // The second test ends the loop at the end of the storage, so a short last page cannot read
    // past it.
    for (int32_t i = 0; i < kManageRows && top + i < kHabitStorageSize; ++i) {
        const stcItemHabit& e = Storage()[top + i];
        const int32_t y = 119 + kRow * i;
        if (e.habitId == 0) {
            DrawTextAt(142, y, 34, g_UiColorShade, Text(10010));
            continue;
        }
        gItemWorldGateHooks().mDrawNameWithPortrait(58, y, 34, gHabitRowName(e.habitId, name, sizeof name), 0,
                                                    i == s->targetCursor[m] ? 1 : 0);
        gDrawNumber(352, y + 8, 34, g_UiColorBase, gGetHabitValue(e), 7);
    }
    const stcItemHabit& under = Storage()[ManageIndex(s, m)];
    if (under.habitId != 0) gItemWorldGateHooks().mDrawHabitInfoWindow(406, 77, &under, 0);
    const int32_t w = ManageHelpWidth(phase == kManageSecond ? kManageSecond : kManageChoose);
    if (phase == kManageChoose) {
        DrawWindow(912 - w, 353, 45, w, 124);
        DrawTextAt(922 - w, 359, 44, g_UiColorBase, Text(10051));
        DrawTextAt(922 - w, 387, 44, g_UiColorBase, Text(80679));
        DrawTextAt(922 - w, 415, 44, g_UiColorBase, Text(10050));
        DrawTextAt(922 - w, 443, 44, g_UiColorBase, Text(10002));
    } else if (phase == kManageSecond) {
        DrawWindow(912 - w, 381, 45, w, 96);
        // The merge label is in the normal colour only for relation 0, the one case in which the
        // button opens the prompt.
        DrawTextAt(922 - w, 387, 44, s->pairRelation == 0 ? g_UiColorBase : g_UiColorShade, Text(80671));
        DrawTextAt(922 - w, 415, 44, g_UiColorBase, Text(80680));
        DrawTextAt(922 - w, 443, 44, g_UiColorBase, Text(10002));
    } else if (phase == kManageMerge) {
        // The bottom edge stays at 272. A height of 152 puts the top at 120 and makes room for the
        // extra line at 126, while 124 starts at 148.
        const int32_t h = LanguageEnOrFr() ? 152 : 124;
        DrawWindow(314, 272 - h, 6, 332, h);
        if (LanguageEnOrFr()) DrawTextAt(324, 126, 5, g_UiColorRed, Text(10233));
        DrawTextAt(324, 154, 5, g_UiColorRed, Text(10234));
        DrawTextAt(324, 182, 5, g_UiColorRed, Text(10017));
        DrawTextAt(372, 210, 5, g_UiColorBase, Text(10203));
        DrawTextAt(372, 238, 5, g_UiColorBase, Text(10204));
    }
    char description[160];
    // An empty entry or a habit without a description leaves the help bar out altogether, unlike
    // the exchange screen with its fallback text.
    if (under.habitId != 0 && gHabitRowDescription(under.habitId, description, sizeof description)[0] != '\0')
        DrawHelpBar(description, 0);
    const int32_t c = LanguageEnOrFr() ? 308 : 236;
    // Centred on a width of 960: a box of 308 starts at 326 and one of 236 at 362.
    DrawWindow((960 - c) / 2, 27, 35, c, 40);
    DrawTextAt((960 - c) / 2 + 10, 33, 34, g_UiColorBase, Text(80681));
    if (phase == kManageDiscard) {
        const int32_t d = DiscardWidth();
        const int32_t x = (960 - (d + 20)) / 2;
        DrawWindow(x, 210, 6, d + 20, 124);
        DrawTextAt(x + 10, 216, 5, g_UiColorRed, Text(80682));
        DrawTextAt(x + 10, 244, 5, g_UiColorRed, Text(10017));
        const int32_t a = std::max(gGetTextWidth(Text(10203), 1.0f), gGetTextWidth(Text(10204), 1.0f));
        // Both answers start at the same x, with the wider one centred in the box. For d = 200 the
        // centre is 370 + 110 = 480, so a width of 60 starts at 450.
        DrawTextAt(x + (d + 20) / 2 - a / 2, 272, 5, g_UiColorBase, Text(10203));
        DrawTextAt(x + (d + 20) / 2 - a / 2, 300, 5, g_UiColorBase, Text(10204));
    }
}
