/*
 * Runs the bag window that a unit opens in battle: one call handles a frame of input and then
 * draws the result. The battle work holds the shared state: the first entry in view, the cursor's
 * row within the view, and the panel mode, which switches between the list and the question about
 * moving an item to the warehouse. The entry acted on is the sum of top and cursor. Using an item
 * stores its index and pushes the phase that carries on, and the window is drawn just while its
 * own phase is still the current one.
 */
#include "game/rt560e/task/battle/unit_panel.h"

#include <cstdio>
#include <cstring>

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/chara_recalc.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/damage_numbers.h"
#include "game/rt560e/game/gamefuncs/item_sort.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/system/damage_number_draw.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/choice_windows.h"
#include "game/rt560e/task/battle/item_commands.h"
#include "game/rt560e/game/game/text_copy.h"

namespace {

constexpr int32_t kBagDecide = 8, kBagCancel = 7, kBagTransfer = 6, kBagSort = 9, kBagMode = 15;
constexpr uint32_t kBagLeftPress = 0x1, kBagLeftHeld = 0x2, kBagLeftClick = 0x8, kBagRightPress = 0x400,
                   kBagMiddlePress = 0x100000, kBagWheelUp = 0x200000, kBagWheelDown = 0x400000;
constexpr int32_t kBagSeDecide = 1, kBagSeCursor = 2, kBagSeCancel = 3, kBagSeRefused = 4;
// The highest allowed first entry: with it the last page is full and the view ends at the last
// entry.
constexpr int32_t kBagLastTop = kBagEntries - kBagRows;
// An item's note keeps at most 55 characters.
constexpr size_t kItemNoteText = 55;
constexpr int32_t kBagWhite[4] = {128, 128, 128, 128};

bool BagNewPress(int32_t b) { return gIsButtonPressed(b, 0) == 2; }
bool BagMouse(uint32_t mask) { return gCursorServices().mMouseButtons(mask); }

// Without language info the answer is 0, the same as for text language 0.
uint32_t BagLanguage() {
    const stcLanguageInfo* lang = gGetLanguageInfo();
    return lang != nullptr ? lang->mTextLanguage : 0;
}

// Null means outside the bag. A slot inside it that holds no item gives a valid pointer with
// itemId 0, so callers that need an item must test both.
stcItemWork* BagEntry(int32_t i) { return i >= 0 && i < kBagEntries ? &g_GameWork.bag[i] : nullptr; }

bool BagMayUse(const clsCharacter* u, const stcItemWork& item) {
    return u != nullptr && u->mTurnState == 0 && item.itemId != 0 && gIsBattleUsableItem(&item);
}

void BagUse(const clsCharacter* u, int32_t entry) {
    stcBattleWork& w = g_BattleWork;
    stcItemWork* item = BagEntry(entry);
    // Refusal changes nothing but the sound: the window stays open and no phase is pushed.
    if (item == nullptr || !BagMayUse(u, *item)) {
        gPlaySe(kBagSeRefused);
        return;
    }
    const int32_t kind = item->kind;
    if (kind == 20 || kind == 21 || kind == 27 || kind == 28 || kind == 29) {
        gPlaySe(kBagSeDecide);
        // The range and the index are stored before the push, so that the target phase finds them
        // in the battle work.
        w.itemRange = static_cast<int8_t>(gItemRangeByte(*item));
        w.itemIndex = entry;
        gPushBattlePhase(BATTLE_PHASE_STEAL_TARGET);
        gSetDirectionInputMode(1);
    } else if (item->itemId == 2201) {
        gPlaySe(kBagSeDecide);
        w.itemActionChosen = 1;
        w.itemIndex = entry;
        gPushBattlePhase(BATTLE_PHASE_LEAVE_CONFIRM);
    } else if (kind == 23) {
        gPlaySe(kBagSeDecide);
        w.itemActionChosen = 1;
        w.itemIndex = entry;
        gPushBattlePhase(BATTLE_PHASE_CONFIRM_73);
    } else if (kind == 32) {
        gPlaySe(kBagSeDecide);
        w.itemActionChosen = 1;
        // This kind also copies the item's data block and its note into the battle work, so both
        // are at hand apart from the bag entry. The note's copy is bounded by the source field, by
        // 55 characters and by the destination.
        std::memcpy(w.pickedItemData, item->block408, sizeof w.pickedItemData);
        gCopyText(w.pickedItemName, sizeof w.pickedItemName, reinterpret_cast<const char*>(&item->note),
                  kItemNoteText, sizeof item->note);
        w.itemIndex = entry;
        gPushBattlePhase(BATTLE_PHASE_CONFIRM_76);
    } else {
        // An item may count as usable in battle and still have a kind that none of the branches
        // handles; it is refused here.
        gPlaySe(kBagSeRefused);
    }
}

// Language 0 measures its question text and adds 49 for the margins; the others use a fixed width.
int32_t BagWarehouseWidth() {
    if (BagLanguage() != 0) return 289;
    const char* text = gGetText(10243);
    return gGetTextWidth(text != nullptr ? text : "", 1.0f) + 49;
}

void BagWarehouseStep(int32_t entry) {
    stcBattleWork& w = g_BattleWork;
    int32_t mx = 0, my = 0;
    gCursorServices().mMousePosition(&mx, &my);
    const bool left = BagMouse(kBagLeftPress);
    // Clicks are judged by height alone: 300 to 327 is the "back" line, 272 to 299 the "store"
    // line, matching the text positions in BagDraw. Cancel is tested first and wins when both come
    // in one frame.
    if (BagNewPress(kBagCancel) || BagMouse(kBagRightPress) || (left && my >= 300 && my < 328)) {
        gDisableInputThisFrame();
        gPlaySe(kBagSeCancel);
        w.panelMode = 0;
        return;
    }
    if (BagNewPress(kBagDecide) || (left && my >= 272 && my < 300)) {
        gDisableInputThisFrame();
        stcItemWork* item = BagEntry(entry);
        // The item is inserted in the warehouse first and removed from the bag after that
        // succeeded. When the insert fails, the entry stays in the bag and a message is shown;
        // removing first would lose the item.
        if (item == nullptr || gInsertItem(kItemListWarehouse, item) < 0) {
            gPlaySe(kBagSeRefused);
            w.panelMode = 0;
            gChoiceWindowHooks().mMessageWindow(-1, 246, -1, 1, 90, g_UiColorRed, gGetText(20339), nullptr, 0);
        } else {
            gPlaySe(kBagSeDecide);
            w.panelMode = 0;
            gRemoveItem(kItemListBag, entry);
        }
    }
}

void BagListStep(const clsCharacter* u) {
    stcBattleWork& w = g_BattleWork;
    stcListCursor cursor{};
    gUpdateListCursor(&cursor, w.bagCursor, w.bagTop, kBagEntries, kBagRows, 0);
    w.bagCursor = cursor.mRow;
    w.bagTop = cursor.mTop;

    int32_t mx = 0, my = 0;
    gCursorServices().mMousePosition(&mx, &my);
    const bool left = BagMouse(kBagLeftPress);
    bool decide = BagNewPress(kBagDecide);
    bool transfer = BagNewPress(kBagTransfer), sort = BagNewPress(kBagSort) || BagMouse(kBagMiddlePress),
         mode = BagNewPress(kBagMode);
    // The pointer moves the cursor just when it moved or clicked, so a mouse at rest doesn't pull
    // the cursor back from the buttons.
    if (gCursorServices().mMouseMoved() || left) {
        for (int32_t i = 0; i < kBagRows; ++i) {
            // Row i covers 28 pixels from 236 + 28 * i: row 2 is hit from 292 to 319.
            if (mx < 46 || mx >= 330 || my < 236 + 28 * i || my >= 264 + 28 * i) continue;
            if (i != w.bagCursor) gPlaySe(kBagSeCursor);
            w.bagCursor = i;
            // A click on a row selects it and uses it in the same frame.
            if (left) decide = true;
            break;
        }
        // The same column count sizes the help window in BagDraw. With 9 columns the clickable
        // area starts at 892 - 216 = 676, the drawn frame at 912 - 236 = 676.
        const int32_t n = gBagHelpColumns(BagLanguage());
        if (left && mx >= 892 - 24 * n && mx < 912) {
            if (my >= 387 && my < 415) transfer = true;
            else if (my >= 415 && my < 443) sort = true;
            else if (my >= 443 && my < 471) mode = true;
        }
    }
    if (BagMouse(kBagWheelUp)) w.bagTop = gBagWheelTop(w.bagTop, false);
    if (BagMouse(kBagWheelDown)) w.bagTop = gBagWheelTop(w.bagTop, true);

    // Changing the help mode and sorting don't return, so the frame goes on to the tests below.
    if (mode) {
        gDisableInputThisFrame();
        gPlaySe(kBagSeDecide);
        gCycleHelpMode(1);
    }
    if (sort) {
        gDisableInputThisFrame();
        gPlaySe(kBagSeDecide);
        gSortItemList(kItemListBag);
    }
    if (BagNewPress(kBagCancel) || BagMouse(kBagRightPress)) {
        gDisableInputThisFrame();
        gPlaySe(kBagSeCancel);
        // After the pop the window's phase is no longer current, and gUnitPanel skips the drawing.
        gPopBattlePhase();
        return;
    }
    // Worked out after the wheel and the sort, so it names the item that is now under the cursor.
    const int32_t entry = w.bagTop + w.bagCursor;
    if (transfer) {
        gDisableInputThisFrame();
        const stcItemWork* item = BagEntry(entry);
        if (item == nullptr || item->itemId == 0) {
            gPlaySe(kBagSeRefused);
        } else {
            gPlaySe(kBagSeDecide);
            // The question is drawn in this same frame; its input is read from the next one on.
            w.panelMode = 1;
        }
        return;
    }
    const bool onBar = mx >= 332 && mx < 352 && my >= 232 && my < 466;
    // The bar follows a drag, a press or a click. Returning here keeps the same click from also
    // using an item.
    if (onBar && ((BagMouse(kBagLeftHeld) && gCursorServices().mMouseMoved()) || BagMouse(kBagLeftClick) || left)) {
        w.bagTop = gBagBarTop(my);
        return;
    }
    if (decide) {
        gDisableInputThisFrame();
        BagUse(u, entry);
    }
}

void BagDraw(const clsCharacter* u) {
    const stcBattleWork& w = g_BattleWork;
    const stcChoiceWindowHooks& hooks = gChoiceWindowHooks();
    gDrawWindowFrame(48, 194, 35, 284, 272, 7);
    gDrawWindowPanel(48, 228, 35, 284, 7);
    gDrawScrollBar(332, 232, 35, 16, 234, w.bagTop, kBagRows, kBagEntries);
    gDrawIcon(100, 200, 20, 41, kBagWhite, 29, 0);
    gDrawText(130, 200, 20, g_UiColorRed, gGetText(10044), 0, 0);
    for (int32_t i = 0; i < kBagRows; ++i) {
        const stcItemWork* item = BagEntry(w.bagTop + i);
        if (item == nullptr) continue;
        // Rows are dimmed when the unit is missing, has a turn state other than 0, or the item
        // can't be used in battle. The cursor can still rest on them.
        const bool dimmed = u == nullptr || u->mTurnState != 0 || !gIsBattleUsableItem(item);
        hooks.mItemName(item, 56, 236 + 28 * i, 20, dimmed ? 1 : 0);
    }
    hooks.mScrollArrows(48, 228, 284, 238, w.bagTop, kBagRows, kBagEntries);
    char number[16];
    // Shown from 1: top 8 with cursor row 2 is entry 11.
    std::snprintf(number, sizeof number, "%d", w.bagTop + w.bagCursor + 1);
    gDrawText(310, 210, 20, kBagWhite, number, 0, 0);
    gDrawCursorArrow(58, 236 + 28 * w.bagCursor, 19, 1);

    const int32_t n = gBagHelpColumns(BagLanguage());
    const int32_t helpX = 912 - (24 * n + 20);
    gDrawWindowFrame(helpX, 381, 35, 24 * n + 20, 96, 7);
    gDrawText(helpX + 10, 387, 20, g_UiColorBase, gGetText(10046), 0, 0);
    gDrawText(helpX + 10, 415, 20, g_UiColorBase, gGetText(10061), 0, 0);
    const uint32_t lang = BagLanguage();
    gDrawHelpModeIcon(helpX + 82 + (lang == 0 || lang == 2 ? 15 : 0), 415, 20);
    gDrawText(helpX + 10, 443, 35, g_UiColorBase, gGetText(10052), 0, 0);

    const stcItemWork* chosen = BagEntry(w.bagTop + w.bagCursor);
    if (chosen != nullptr && chosen->itemId != 0) {
        hooks.mItemEntryPages(chosen, 48, 27, 20);
        const int32_t mapType = g_GameWork.g_MapType;
        // Item 2201 gets a help line for map type 3 and one of two for type 5, chosen by flag
        // 3435. On other maps its ordinary help line is used.
        if (chosen->itemId == 2201 && mapType == 3) {
            gDrawHelpBar(gGetText(30001), g_UiColorBase, 477, 20, 480);
        } else if (chosen->itemId == 2201 && mapType == 5) {
            gDrawHelpBar(gGetText(gCheckGameFlag(3435) != 0 ? 30003 : 30002), g_UiColorBase, 477, 20, 480);
        } else {
            hooks.mItemHelpLine(chosen, 477);
        }
    }
    if (w.panelMode == 1) {
        const int32_t width = BagWarehouseWidth();
        // Centred on a screen 960 wide: a width of 289 gives x = 335.
        const int32_t x = (960 - width) / 2;
        gDrawWindowFrame(x, 210, 17, width, 124, 7);
        if (chosen != nullptr) hooks.mItemName(chosen, x + 8, 216, 15, 0);
        gDrawText(x + 10, 244, 15, g_UiColorBase, gGetText(10243), 0, 0);
        gDrawText(x + 10, 272, 15, g_UiColorBase, gGetText(10244), 0, 0);
        gDrawText(x + 10, 300, 15, g_UiColorBase, gGetText(10245), 0, 0);
    }
}

}  // namespace

// Moves by whole pages and stays between 0 and the last top. Going down, a next page that would
// reach or pass the last entry is replaced by the full last page.
int32_t gBagWheelTop(int32_t top, bool down) {
    if (!down) return top - kBagRows < 0 ? 0 : top - kBagRows;
    if (top + 2 * kBagRows > kBagEntries - 1) return kBagLastTop;
    return top + kBagRows;
}

// The travel is 205 pixels from y 232: at 232 the factor is 0, at 273 it is 0.2, and from 437 down
// it is held at 1. The cast drops the fraction, so the last top is reached at the end of the
// travel.
int32_t gBagBarTop(int32_t pointerY) {
    float f = static_cast<float>(pointerY - 232) / 205.0f;
    if (f < 0.0f) f = 0.0f;
    if (f > 1.0f) f = 1.0f;
    return static_cast<int32_t>(static_cast<float>(kBagLastTop) * f);
}

int32_t gBagHelpColumns(uint32_t language) { return language == 0 ? 9 : (language == 2 ? 7 : 5); }

void gUnitPanel() {
    stcBattleWork& w = g_BattleWork;
    const clsCharacter* u = gGetBattleUnit(w.activeUnit);
    // Values out of range restart at 0 before anything uses them as an index into the bag.
    if (w.bagCursor < 0 || w.bagCursor >= kBagRows) w.bagCursor = 0;
    if (w.bagTop < 0 || w.bagTop > kBagLastTop) w.bagTop = 0;
    // While an effect popup is up, input is ignored but the window is still drawn.
    if (gBattleTaskHooks().mEffectPopupCount() == 0) {
        if (w.panelMode == 1) BagWarehouseStep(w.bagTop + w.bagCursor);
        else BagListStep(u);
    }
    // Asked again after the input step, which may have popped this phase or pushed another.
    if (gGetBattlePhase() == BATTLE_PHASE_UNIT_PANEL) BagDraw(u);
}
