/*
 * Runs the equipment screen for one character record, one call per frame, and draws a related
 * preview for a character turned into an item. Each frame handles input for the current mode,
 * rebuilds a preview record, draws everything, and then reads the detail page and cancel input.
 * The slot mode leads to the item list or to a yes/no question, both of which return to it; the
 * list can also enter sorting and come back. Mode, cursors and column live in g_FieldMenuState,
 * while items move between record->equip and the two lists in g_GameWork.
 */
#include "game/add/pc/unit_item_menu.h"

#include <cstdio>
#include <cstring>

#include "anm/anm_play.h"
#include "core/assert.h"
#include "game/add/pc/character_item.h"
#include "game/add/pc/chara_summary_window.h"
#include "game/add/pc/effect_popups.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/info_panels.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/pc_item_layouts.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/pc_status_layouts.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/situational_bonus.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/chara_creation.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/damage_numbers.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/item_sort.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/field/cells/damage_number_draw.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/facility/services/encyclopedia.h"

namespace {

constexpr int32_t kItemMenuLayer = 7;
constexpr int32_t kItemMenuWhite[4] = {128, 128, 128, 128};
constexpr int32_t kItemMenuDim[4] = {128, 128, 128, 64};
constexpr int32_t kItemMenuBagSize = 64;
constexpr int32_t kItemMenuWarehouseSize = 999;
constexpr int32_t kItemMenuRows = 6;

// Scratch copy of a record that the stat comparison is drawn from. Both gUnitItemMenu and
// gDrawUnitEquipPreview overwrite it, so a reference from gUnitItemPreviewRecord shows whichever
// ran last.
stcCharaRecord g_ItemMenuPreview;
// Holds the outgoing item while ItemMenuChoose swaps a slot with a list entry.
stcItemWork g_ItemMenuSpare;

// May be null. The helpers below then report no hit, no button and no movement, and the screen
// runs on buttons alone.
clsPcMouse* ItemMenuMouse() { return g_PcMouse; }
bool ItemMenuMouseIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const clsPcMouse* m = ItemMenuMouse();
    return m != nullptr && m->mIsInRect(x1, y1, x2, y2);
}
bool ItemMenuMouseBits(uint32_t mask) {
    const clsPcMouse* m = ItemMenuMouse();
    return m != nullptr && m->mTestButtons(mask);
}
bool ItemMenuMouseMoved() {
    const clsPcMouse* m = ItemMenuMouse();
    return m != nullptr && m->mHasMoved();
}
int32_t ItemMenuMouseY() {
    const clsPcMouse* m = ItemMenuMouse();
    return m != nullptr ? m->mGetY() : 0;
}
void ItemMenuClearMouse() {
    if (clsPcMouse* m = ItemMenuMouse()) m->mClearEvents();
}
bool ItemMenuLeftClickIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return ItemMenuMouseBits(kMouseLeftPress) && ItemMenuMouseIn(x1, y1, x2, y2);
}

// Accepts button state 2 only, so it fires for a new press; ItemMenuPressOrHold takes every
// nonzero state and is what lets the slot cursor repeat.
bool ItemMenuNew(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
bool ItemMenuPressOrHold(int32_t button) { return gIsButtonPressed(button, 0) != 0; }
uint32_t ItemMenuLanguage() { return gGetLanguageInfo()->mTextLanguage; }
bool ItemMenuWestern() { return ItemMenuLanguage() == 0 || ItemMenuLanguage() == 2; }

stcItemWork* ItemMenuList(int32_t column) { return column == 0 ? g_GameWork.bag : g_GameWork.warehouse; }
int32_t ItemMenuCapacity(int32_t column) { return column == 0 ? kItemMenuBagSize : kItemMenuWarehouseSize; }

// Counts the occupied places from scratch and overwrites both totals. It runs when the screen
// closes, so the single steps ItemMenuChoose applied to the totals are replaced by a true count.
void ItemMenuRecount() {
    for (int32_t list = 0; list < 2; ++list) {
        int32_t n = 0;
        const stcItemWork* items = ItemMenuList(list);
        for (int32_t i = 0; i < ItemMenuCapacity(list); ++i)
            if (items[i].itemId != 0) ++n;
        g_GameWork.g_ItemListCounts[list] = static_cast<uint16_t>(n);
    }
}

void ItemMenuRefreshUnit(clsCharacter* unit) {
    if (unit == nullptr) return;
    // The drawn weapon depends on the equipment, so the models are loaded again after each change,
    // before the layers are set.
    unit->mLoadWeaponModels();
    unit->mSetWeaponLayers(false);
    // The animation starts again from its first frame.
    if (unit->mAnim != nullptr) unit->mAnim->mRestart(0);
}

// The recalculation after a change: the unit's situational bonus with a
// unit (stored in it), none without one; `plain` passes no bonus.
void ItemMenuRecalc(stcCharaRecord* record, clsCharacter* unit, bool plain) {
    if (unit == nullptr || plain) {
        gRecalcCharacter(record, 0, 0);
    } else {
        // The bonus is narrowed to 16 bits when stored, and the stored value is the one passed on,
        // so the unit and its record agree.
        unit->mBonusLevel = static_cast<int16_t>(gCalcSituationalBonus(unit));
        gRecalcCharacter(record, unit->mBonusLevel, 1);
    }
    ItemMenuRefreshUnit(unit);
}

// The preview's recalculation, without touching the unit.
void ItemMenuRecalcPreview(stcCharaRecord* preview, const clsCharacter* unit) {
    const int32_t bonus = unit != nullptr ? gCalcSituationalBonus(unit) : 0;
    // The third argument tells the recalculation whether a unit stands behind the record; without
    // one the bonus is 0 as well.
    gRecalcCharacter(preview, bonus, unit != nullptr ? 1 : 0);
    if (gCheckGameFlag(3433) != 0) gRecalcCharacterWithBonuses(preview, bonus, unit != nullptr ? 1 : 0, nullptr);
}

// Returns the highest page index, not a page count: up to 4 filled habits give 1 (pages 0 and 1),
// 5 or more give 2 (pages 0 to 2).
int32_t ItemMenuHabitPages(const stcItemWork* item) {
    int32_t n = 0;
    for (const stcItemHabit& h : item->habit)
        if (h.habitId != 0) ++n;
    return n <= 4 ? 1 : 2;
}

// Steps through the detail pages of the shown item and wraps at both ends. With a last page of 1,
// forward from 1 gives 2, which becomes 0, and back from 0 gives -1, which becomes 1. The page is
// kept when another item is shown, and the next step brings it into that item's range.
void ItemMenuDetailPages(const stcItemWork* shown) {
    stcFieldMenuState& m = g_FieldMenuState;
    if (shown == nullptr || shown->itemId == 0) return;
    const int32_t last = ItemMenuHabitPages(shown);
    int32_t step = 0;
    if (ItemMenuNew(24) || ItemMenuLeftClickIn(580, 439, 830, 469)) step = 1;
    else if (ItemMenuNew(23)) step = -1;
    if (step == 0) return;
    gDisableInputThisFrame();
    ItemMenuClearMouse();
    gPlaySe(9);
    int32_t page = m.mDetailPage + step;
    if (page > last) page = 0;
    if (page < 0) page = last;
    m.mDetailPage = page;
}

void ItemMenuDrawQuestion(const stcCharaRecord& record) {
    const stcFieldMenuState& m = g_FieldMenuState;
    const stcItemWork& item = record.equip[m.mSlotCursor];
    char text[128];
    gCopyText(text, sizeof text, gUiText(50164), kMaxMessageText);
    int32_t width = 0;
    const int32_t nameWidth = gGetTextWidth(item.name, 1.0f);
    // The box fits the item name plus 44 pixels, with a minimum of 212 for language 0 and 260 for
    // language 2; other languages size it by the question text. A name 200 wide in language 0
    // gives 244, so the box starts at (960 - 244) / 2 = 358.
    if (ItemMenuLanguage() == 0)
        width = nameWidth >= 168 ? nameWidth + 44 : 212;
    else if (ItemMenuLanguage() == 2)
        width = nameWidth + 44 > 260 ? nameWidth + 44 : 260;
    else
        width = gGetTextWidth(text, 1.0f) + 20;
    const int32_t x = (960 - width) / 2;
    gDrawWindowFrame(x, 86, 17, width, 124, kItemMenuLayer);
    gDrawItemName(&item, x + 10, 92, 15, 0, 0);
    gDrawText(x + 10, 120, 15, g_UiColorBase, text, kItemMenuLayer, 0);
    gDrawText(x + 58, 148, 15, g_UiColorBase, gUiText(10003), kItemMenuLayer, 0);
    gDrawText(x + 58, 176, 15, g_UiColorBase, gUiText(10004), kItemMenuLayer, 0);
    // Answer 0 is at y 148 and answer 1 at 176, the same rows ItemMenuQuestion tests for the
    // mouse.
    gDrawCursorArrow(x + 58, 148 + 28 * m.mConfirmCursor, 10, 1);
}

}  // namespace

const stcCharaRecord& gUnitItemPreviewRecord() { return g_ItemMenuPreview; }

// Only slots 0 and 1 have a link partner; a value other than -1 there locks the slot. Slots 2 and
// 3 are not locked for any existing record, and a null record counts as locked.
bool gUnitItemSlotLocked(const stcCharaRecord* record, int32_t slot) {
    if (record == nullptr) return true;
    return slot >= 0 && slot <= 1 && record->linkPartner[slot] != -1;
}

// Slot 0 takes kind 8 for a kind 1 character and kinds 1 to 7 for the others. Any other slot
// number takes kinds 9 to 19; the number itself is not range-checked.
bool gUnitItemFitsSlot(const stcCharaRecord* record, int32_t slot, const stcItemWork* item) {
    if (record == nullptr || item == nullptr) return false;
    if (slot == 0) return gIsKind1Chara(record) ? item->mIsKind8() : item->mIsKind1To7();
    return item->mIsKind9To19();
}

namespace {

int32_t ItemMenuLegendWidth() { return ItemMenuWestern() ? 339 : 315; }
int32_t ItemMenuListWidth() { return ItemMenuWestern() ? 323 : 299; }

// Advances only the shared index, wrapping from the last roster entry to 0. The record being
// edited is a parameter of gUnitItemMenu, so the caller must pass the new character's record
// afterwards.
void ItemMenuNextCharacter() {
    const int32_t count = g_GameWork.rosterCount;
    if (count <= 0) return;
    g_FieldMenuChara = (g_FieldMenuChara + 1) % count;
    gPlaySe(9);
}

// Take-off of the current slot (slot choice).
void ItemMenuTakeOff(int32_t mode, stcCharaRecord* record, clsCharacter* unit) {
    stcFieldMenuState& m = g_FieldMenuState;
    gDisableInputThisFrame();
    ItemMenuClearMouse();
    const int32_t slot = m.mSlotCursor;
    if (gUnitItemSlotLocked(record, slot)) {
        gPlaySe(4);
        return;
    }
    stcItemWork& item = record->equip[slot];
    if (item.itemId != 0 && gInsertItem(m.mColumn, &item) >= 0) {
        gPlaySe(3);
        item.mClear();
        ItemMenuRecalc(record, unit, false);
        return;
    }
    // Comes before the question, so mode 1 does not offer to send an item to a warehouse that has
    // no room.
    if (g_GameWork.g_ItemListCounts[1] >= kItemMenuWarehouseSize) {
        gPlaySe(4);
        return;
    }
    if (mode == 1) {
        if (item.itemId != 0) {
            // Starts the question on answer 1, which keeps the item on; moving it takes a
            // deliberate change to answer 0.
            m.mConfirmCursor = 1;
            m.mMode = UNIT_ITEM_QUESTION;
            gPlaySe(1);
        } else {
            gPlaySe(4);
        }
        return;
    }
    if (item.itemId == 0 || gInsertItem(m.mColumn == 0 ? 1 : 0, &item) < 0) {
        gPlaySe(4);
        return;
    }
    gPlaySe(3);
    item.mClear();
    // Mode 4 recalculates without the situational bonus, even when there is a unit.
    ItemMenuRecalc(record, unit, mode == 4);
    if (mode == 4) ItemMenuRefreshUnit(unit);
}

void ItemMenuSlots(int32_t mode, stcCharaRecord* record, clsCharacter* unit) {
    stcFieldMenuState& m = g_FieldMenuState;
    const int32_t lw = ItemMenuLegendWidth();
    // Hovering moves the cursor only in frames where the mouse moved, so a resting pointer does
    // not undo a move made with the buttons.
    if (ItemMenuMouseMoved()) {
        for (int32_t s = 0; s < 4; ++s) {
            // Rows are 28 pixels high from y 118, so slot 2 covers 174 to 202. The clicks below
            // and the drawing in ItemMenuDraw use the same grid.
            if (!ItemMenuMouseIn(210, 118 + 28 * s, 528, 146 + 28 * s)) continue;
            if (m.mSlotCursor != s) gPlaySe(2);
            m.mSlotCursor = s;
        }
    }
    // Requests from buttons and mouse are gathered first and acted on at the end, so a click can
    // first move the cursor to the slot it concerns. If both requests arrive in one frame, the
    // take-off wins.
    bool putOn = ItemMenuNew(g_DecideButton);
    bool takeOff = ItemMenuNew(9);
    for (int32_t s = 0; s < 4; ++s) {
        if (ItemMenuLeftClickIn(210, 118 + 28 * s, 528, 146 + 28 * s)) {
            m.mSlotCursor = s;
            putOn = true;
        }
        if (ItemMenuMouseBits(kMouseMiddlePress) && ItemMenuMouseIn(210, 118 + 28 * s, 528, 146 + 28 * s)) {
            m.mSlotCursor = s;
            takeOff = true;
        }
    }
    const char* first = gUiText(10057);
    // The clickable area follows the measured text width, and 922 - lw is the text position in
    // gDrawUnitMenuLegend. The two must change together.
    const int32_t firstX = 922 - lw, firstW = gGetTextWidth(first, 1.0f);
    if (ItemMenuLeftClickIn(firstX, 254, firstX + firstW, 278)) {
        takeOff = true;
    } else if (mode == 0) {
        const int32_t nextW = gGetTextWidth(gUiText(10058), 1.0f);
        if (ItemMenuLeftClickIn(firstX + firstW, 254, firstX + firstW + nextW, 278)) {
            ItemMenuClearMouse();
            ItemMenuNextCharacter();
        }
    }
    if (ItemMenuPressOrHold(3)) {
        const int32_t from = m.mSlotCursor;
        // Adding 3 modulo 4 steps back without going negative: slot 0 goes to 3, slot 2 to 1.
        m.mSlotCursor = (m.mSlotCursor + 3) % 4;
        gPlaySe(2);
        // Button states are reset on arriving at an end slot from its neighbour (1 to 0 here, 2 to
        // 3 below), not on the wrap between 0 and 3.
        if (m.mSlotCursor == 0 && from == 1) gResetButtonStates();
    } else if (ItemMenuPressOrHold(1)) {
        const int32_t from = m.mSlotCursor;
        m.mSlotCursor = (m.mSlotCursor + 1) % 4;
        gPlaySe(2);
        if (m.mSlotCursor == 3 && from == 2) gResetButtonStates();
    }
    if (takeOff) ItemMenuTakeOff(mode, record, unit);
    // Drawn after the take-off, so a slot just emptied greys its legend entry in the same frame.
    // gUnitItemMenu draws the legend for the other modes, which need no greying.
    gDrawUnitMenuLegend(m.mMode, mode, m.mColumn, record->equip[m.mSlotCursor].itemId == 0 ? 1 : 0);
    // Opening the list does not test the slot's lock; ItemMenuChoose refuses there.
    if (putOn && !takeOff) {
        gDisableInputThisFrame();
        ItemMenuClearMouse();
        m.mMode = UNIT_ITEM_LIST;
        gPlaySe(1);
    }
}

// Applies the chosen list place to the current slot. A filled place is swapped with the slot, an
// empty place receives the slot's item, and two empties are refused with sound 4. A successful
// change recalculates the record and returns to the slots; a refusal leaves the list open.
void ItemMenuChoose(int32_t mode, stcCharaRecord* record, clsCharacter* unit) {
    stcFieldMenuState& m = g_FieldMenuState;
    const int32_t column = m.mColumn;
    const int32_t index = m.mListTop[column] + m.mListCursor[column];
    if (index < 0 || index >= ItemMenuCapacity(column)) return;
    stcItemWork& entry = ItemMenuList(column)[index];
    stcItemWork& slot = record->equip[m.mSlotCursor];
    // An empty place counts as fitting because choosing it means putting the slot's item there.
    const bool fits = entry.itemId == 0 || gUnitItemFitsSlot(record, m.mSlotCursor, &entry);
    if (gUnitItemSlotLocked(record, m.mSlotCursor) || !fits) {
        gPlaySe(4);
        return;
    }
    if (entry.itemId != 0) {
        // The column loses an item only if the slot was empty. Otherwise the swap puts the old
        // item into the same place and the total stays as it was.
        if (slot.itemId == 0 && g_GameWork.g_ItemListCounts[column] > 0) --g_GameWork.g_ItemListCounts[column];
        gPlaySe(1);
        // Must precede the swap, while the slot still holds the item that is being taken off.
        gRegisterItemInEncyclopedia(&slot);
        g_ItemMenuSpare = slot;
        slot = entry;
        entry = g_ItemMenuSpare;
        // Only the item now worn takes the record's head word, cut to 16 bits; the one moved to
        // the list keeps its own fields.
        slot.itemWord0 = static_cast<uint16_t>(record->headWord);
        slot.byte228 = 0;
    } else if (slot.itemId != 0) {
        gPlaySe(3);
        entry = slot;
        gRegisterItemInEncyclopedia(&entry);
        slot.mClear();
        ++g_GameWork.g_ItemListCounts[column];
    } else {
        gPlaySe(4);
        return;
    }
    ItemMenuRecalc(record, unit, false);
    m.mMode = UNIT_ITEM_SLOTS;
    (void)mode;
}

void ItemMenuListStep(int32_t mode, stcCharaRecord* record, clsCharacter* unit) {
    stcFieldMenuState& m = g_FieldMenuState;
    const int32_t column = m.mColumn;
    const int32_t w = ItemMenuListWidth();
    const int32_t count = m.mListCount[column];
    // References into the shared state, so the hover, wheel and scroll bar code below changes the
    // real positions.
    int32_t& top = m.mListTop[column];
    int32_t& cursor = m.mListCursor[column];
    if (ItemMenuMouseMoved()) {
        for (int32_t r = 0; r < kItemMenuRows; ++r) {
            if (!ItemMenuMouseIn(896 - w, 73 + 28 * r, 896, 101 + 28 * r)) continue;
            if (cursor != r) gPlaySe(2);
            cursor = r;
        }
    }
    if (ItemMenuMouseBits(kMouseWheelUp)) top = top - 6 < 0 ? 0 : top - 6;
    if (ItemMenuMouseBits(kMouseWheelDown)) {
        top += 6;
        // Near the end the step snaps to the last full page. With 64 entries, top 45 goes to 51
        // and stays there (63 < 64), while top 46 goes to 52, where 52 + 12 reaches 64, so top
        // becomes 58.
        if (top + 12 >= count) top = count - 6 < 0 ? 0 : count - 6;
    }
    const int32_t track = 28 * kItemMenuRows + 16;
    // Thumb height in proportion to the visible rows: the track is 28 * 6 + 16 = 184, so 64
    // entries give 184 * 6 / 64 = 17. A count of 0 is replaced by 1 to avoid dividing by zero.
    const int32_t thumb = track * kItemMenuRows / (count > 0 ? count : 1);
    // Maps the mouse height to a first row. For 64 entries the travel is 184 - 17 = 167; dragging
    // to y 136 gives (136 - 53) / 167 = 0.497, and 58 * 0.497 is cut to row 28. Clamping the
    // fraction to 0-1 keeps the top between 0 and the last full page.
    auto setTop = [&](int32_t from) {
        float f = static_cast<float>(ItemMenuMouseY() - from) / static_cast<float>(track - thumb > 0 ? track - thumb : 1);
        f = f < 0 ? 0 : f > 1 ? 1 : f;
        const int32_t t = static_cast<int32_t>(static_cast<float>(count - kItemMenuRows) * f);
        top = t < count ? t : count;
    };
    if (ItemMenuMouseBits(kMouseLeftHold) && ItemMenuMouseMoved() && ItemMenuMouseIn(896, 53, 916, 53 + track))
        setTop(53);
    else if (ItemMenuLeftClickIn(896, 53, 916, 53 + track))
        setTop(73);

    bool choose = ItemMenuNew(g_DecideButton);
    for (int32_t r = 0; r < kItemMenuRows; ++r) {
        // One click both selects the row and chooses it.
        if (ItemMenuLeftClickIn(896 - w, 73 + 28 * r, 896, 101 + 28 * r)) {
            cursor = r;
            choose = true;
        }
    }
    const int32_t lw = ItemMenuLegendWidth();
    const char* sortText = gUiText(10051);
    const int32_t sx = 922 - lw, sw = gGetTextWidth(sortText, 1.0f);
    bool sort = ItemMenuNew(9) || ItemMenuMouseBits(kMouseMiddlePress) || ItemMenuLeftClickIn(sx, 254, sx + sw, 278);
    if (ItemMenuLeftClickIn(sx + sw, 254, sx + sw + 53, 278) || ItemMenuNew(15)) {
        gCycleHelpMode(1);
        gPlaySe(1);
    } else if (mode != 1 && mode != 4 && mode != 6) {
        const int32_t nw = gGetTextWidth(gUiText(10058), 1.0f);
        if (ItemMenuLeftClickIn(sx + sw + 53, 254, sx + sw + 53 + nw, 278)) {
            // The references above were bound to the old column, so the rest of this call still
            // updates that column's position.
            m.mColumn = m.mColumn == 0 ? 1 : 0;
            gPlaySe(9);
        }
    }
    // Returns before the choice is handled, so a decide press in the same frame is dropped.
    // gUnitItemMenu then calls the sort each frame until it reports that it is done.
    if (sort) {
        m.mMode = UNIT_ITEM_SORTING;
        gPlaySe(1);
        return;
    }
    stcListCursor out{};
    // Has to run before the choice: ItemMenuChoose computes its index from the row and top written
    // back here.
    gUpdateListCursor(&out, cursor, top, count, kItemMenuRows, 0);
    cursor = out.mRow;
    top = out.mTop;
    if (choose) {
        gDisableInputThisFrame();
        ItemMenuClearMouse();
        ItemMenuChoose(mode, record, unit);
    }
}

// Answer 0 moves the equipped item to the list that is not current, answer 1 changes nothing, and
// both return to the slots.
void ItemMenuQuestion(stcCharaRecord* record, clsCharacter* unit) {
    stcFieldMenuState& m = g_FieldMenuState;
    if (ItemMenuMouseMoved()) {
        if (ItemMenuMouseIn(0, 148, 960, 176)) m.mConfirmCursor = 0;
        if (ItemMenuMouseIn(0, 176, 960, 204)) m.mConfirmCursor = 1;
    }
    bool decide = ItemMenuNew(g_DecideButton);
    if (ItemMenuLeftClickIn(0, 148, 960, 176)) {
        m.mConfirmCursor = 0;
        decide = true;
    } else if (ItemMenuLeftClickIn(0, 176, 960, 204)) {
        m.mConfirmCursor = 1;
        decide = true;
    }
    // With two answers, up and down are the same toggle. It reacts to new presses only, so holding
    // a button does not flip it every frame.
    if (ItemMenuNew(3) || ItemMenuNew(1)) {
        m.mConfirmCursor = m.mConfirmCursor == 0 ? 1 : 0;
        gPlaySe(2);
    }
    if (decide) {
        gDisableInputThisFrame();
        ItemMenuClearMouse();
        m.mMode = UNIT_ITEM_SLOTS;
        if (m.mConfirmCursor != 0) {
            gPlaySe(3);
        } else {
            stcItemWork& item = record->equip[m.mSlotCursor];
            // If the other list has no place, the item stays equipped and the question simply
            // closes.
            if (gInsertItem(m.mColumn == 0 ? 1 : 0, &item) >= 0) {
                item.mClear();
                ItemMenuRecalc(record, unit, false);
                gPlaySe(1);
            }
        }
    }
}

// Draws the whole screen from the state left by this frame's input, without changing the record.
// The stat panels compare the record with g_ItemMenuPreview, so ItemMenuBuildPreview has to run
// first.
void ItemMenuDraw(int32_t mode, const stcCharaRecord* record, const clsCharacter* unit) {
    const stcFieldMenuState& m = g_FieldMenuState;
    const int32_t w = ItemMenuListWidth();
    const bool listOpen = m.mMode == UNIT_ITEM_LIST;
    gDrawUnitMenuBackdrop(0);
    gDrawCharaPortrait(66, 35, 20, 104, 104, record->classId, 0);
    gDrawBigNumber(114, 155, 20, kItemMenuWhite, record->level, kItemMenuLayer);
    gDrawPortraitExpGauge(156, *record, kItemMenuWhite);
    gDrawCharaStatCompare(0, 0, g_ItemMenuPreview, *record);
    gDrawStatsBox(64, 302, record);
    gDrawTextHalfWidth(236, 37, 20, g_UiColorBase, record->name, 1.0f, 1.0f, kItemMenuLayer);
    char title[64];
    // The override works on a copy, leaving the record's title alone. The limit of 62 characters
    // leaves room for the terminator in the 64 bytes.
    std::snprintf(title, sizeof title, "%.62s", record->title);
    gApplyStoryNameOverride(title, record->classId);
    gDrawText(236, 77, 20, g_UiColorBase, title, kItemMenuLayer, 0);
    for (int32_t s = 0; s < 4; ++s) {
        const int32_t y = 118 + 28 * s;
        if (record->equip[s].itemId != 0)
            gDrawItemName(&record->equip[s], 228, y, 20, 0, 0);
        else
            gDrawText(276, y, 20, g_UiColorShade, gUiText(s == 0 ? 10073 : 10074), kItemMenuLayer, 0);
    }
    // With the list open, a dim arrow keeps marking the slot to be filled while the live arrow
    // moves in the list.
    if (listOpen)
        gDrawCursorArrowColor(220, 118 + 28 * m.mSlotCursor, 10, kItemMenuDim, 0);
    else
        gDrawCursorArrow(220, 118 + 28 * m.mSlotCursor, 10, 1);
    gDrawCharaStatusPanel(8, 0, *record, g_ItemMenuPreview, unit != nullptr && unit->mRecord != nullptr ? unit->mRecord->move : record->move);
    const int32_t tops[2] = {m.mListTop[0], m.mListTop[1]};
    const bool slot0 = m.mSlotCursor == 0;
    // The last two arguments follow the split made in gUnitItemFitsSlot: slot 0 or another, and
    // for slot 0 whether the character is of kind 1.
    gDrawItemListPanel(896 - w, 27, w, 28 * kItemMenuRows + 53, m.mColumn, tops, kItemMenuRows, listOpen ? 1 : 0,
                       slot0 ? 0 : 1, slot0 && gIsKind1Chara(record) ? 1 : 0);
    const int32_t column = m.mColumn;
    // The position is shown counting from 1: top 12 with cursor row 3 shows 16.
    gDrawNumber(874, 43, 20, kItemMenuWhite, m.mListTop[column] + m.mListCursor[column] + 1, kItemMenuLayer);
    // Points to the list entry under the cursor while the list is open or sorting, and to the
    // equipped item otherwise. It stays null for an empty place, which leaves out the help line
    // and the detail panel.
    const stcItemWork* shown = nullptr;
    if (listOpen || m.mMode == UNIT_ITEM_SORTING) {
        gDrawScrollArrowsUD(896 - w, 65, w, 28 * kItemMenuRows + 15, m.mListTop[column], kItemMenuRows,
                            m.mListCount[column]);
        gDrawCursorArrow(906 - w, 69 + 28 * m.mListCursor[column], 10, 1);
        const int32_t index = m.mListTop[column] + m.mListCursor[column];
        if (index >= 0 && index < ItemMenuCapacity(column) && ItemMenuList(column)[index].itemId != 0)
            shown = &ItemMenuList(column)[index];
    } else if (record->equip[m.mSlotCursor].itemId != 0) {
        shown = &record->equip[m.mSlotCursor];
    }
    if (shown != nullptr) {
        gDrawItemHelpLine(shown, 477);
        gDrawItemPanel(shown, 574, 285, 20, m.mDetailPage);
    }
    if (m.mMode == UNIT_ITEM_QUESTION) ItemMenuDrawQuestion(*record);
    (void)mode;
}

// Rebuilds the preview as it would look after choosing the entry under the cursor. Outside the
// list, or when the item does not fit, it stays a plain copy of the record and the comparison
// shows no change.
void ItemMenuBuildPreview(const stcCharaRecord* record, const clsCharacter* unit) {
    const stcFieldMenuState& m = g_FieldMenuState;
    g_ItemMenuPreview = *record;
    if (m.mMode != UNIT_ITEM_LIST) return;
    const int32_t column = m.mColumn;
    const int32_t index = m.mListTop[column] + m.mListCursor[column];
    if (index < 0 || index >= ItemMenuCapacity(column)) return;
    const stcItemWork& entry = ItemMenuList(column)[index];
    if (entry.itemId == 0) {
        // Choosing an empty place would take the equipped item off, so the preview shows the
        // character without it.
        g_ItemMenuPreview.equip[m.mSlotCursor].mClear();
    } else if (gUnitItemFitsSlot(record, m.mSlotCursor, &entry)) {
        g_ItemMenuPreview.equip[m.mSlotCursor] = entry;
    } else {
        return;
    }
    ItemMenuRecalcPreview(&g_ItemMenuPreview, unit);
}

}  // namespace

// Returns 1 when the screen is finished, which includes a null record, and 0 while it goes on. The
// column and slot cursor are brought into range first because they index arrays below.
int32_t gUnitItemMenu(int32_t mode, stcCharaRecord* record, clsCharacter* unit) {
    if (record == nullptr) return 1;
    stcFieldMenuState& m = g_FieldMenuState;
    if (m.mColumn != 0 && m.mColumn != 1) m.mColumn = 0;
    if (m.mSlotCursor < 0 || m.mSlotCursor > 3) m.mSlotCursor = 0;
    const bool popup = g_EffectPopupCount != 0;
    // Handled before the mode step, so ItemMenuListStep already binds its positions to the new
    // column.
    if ((mode == 0 || mode == 4) && m.mMode == UNIT_ITEM_LIST &&
        (ItemMenuNew(0) || ItemMenuNew(2) || ItemMenuNew(13) || ItemMenuNew(10))) {
        m.mColumn = m.mColumn == 0 ? 1 : 0;
        gPlaySe(9);
    }
    // Mode 1 is held on the bag, so the other list its question refers to is the warehouse.
    if (mode == 1) m.mColumn = 0;
    m.mListVisible[0] = m.mListVisible[1] = kItemMenuRows;
    // The lists show every place, not just the filled ones, so the cursor can reach an empty place
    // and put equipment there.
    m.mListCount[0] = kItemMenuBagSize;
    m.mListCount[1] = kItemMenuWarehouseSize;

    // A popup holds back the mode step, the detail pages and cancel, but the screen is still drawn
    // beneath it.
    if (!popup) {
        switch (m.mMode) {
            case UNIT_ITEM_SLOTS: ItemMenuSlots(mode, record, unit); break;
            case UNIT_ITEM_LIST: ItemMenuListStep(mode, record, unit); break;
            case UNIT_ITEM_SORTING:
                if (gSortItemList(m.mColumn) != 0) m.mMode = UNIT_ITEM_LIST;
                break;
            case UNIT_ITEM_QUESTION: ItemMenuQuestion(record, unit); break;
            // An unknown mode value falls back to the slots, which take input from the next frame.
            default: m.mMode = UNIT_ITEM_SLOTS; break;
        }
    }
    if (m.mMode != UNIT_ITEM_SLOTS) gDrawUnitMenuLegend(m.mMode, mode, m.mColumn, 0);

    // Follows the input step, so an item changed this frame already appears in the preview and the
    // drawing.
    ItemMenuBuildPreview(record, unit);
    ItemMenuDraw(mode, record, unit);
    if (m.mMode == UNIT_ITEM_SLOTS || m.mMode == UNIT_ITEM_LIST) {
        const int32_t column = m.mColumn;
        const int32_t index = m.mListTop[column] + m.mListCursor[column];
        const stcItemWork* shown = m.mMode == UNIT_ITEM_LIST
                                       ? (index >= 0 && index < ItemMenuCapacity(column) ? &ItemMenuList(column)[index]
                                                                                          : nullptr)
                                       : &record->equip[m.mSlotCursor];
        // Runs after the drawing, so a turned page first appears in the next frame.
        if (!popup) ItemMenuDetailPages(shown);
    }

    if (!popup && (ItemMenuNew(g_CancelButton) || ItemMenuMouseBits(kMouseRightPress))) {
        gDisableInputThisFrame();
        ItemMenuClearMouse();
        gPlaySe(3);
        // Cancel goes back one level: any other mode returns to the slots, and only the slots
        // close the screen.
        if (m.mMode != UNIT_ITEM_SLOTS) {
            m.mMode = UNIT_ITEM_SLOTS;
            return 0;
        }
        // Leaves the character list's cursor on the character shown last, since
        // ItemMenuNextCharacter may have moved on. The positions are then zeroed so the next visit
        // starts at the top; the detail page is kept.
        m.mCharaCursor = g_FieldMenuChara;
        m.mCharaTop = 0;
        m.mColumn = 0;
        m.mListTop[0] = m.mListTop[1] = 0;
        m.mListCursor[0] = m.mListCursor[1] = 0;
        m.mSlotCursor = 0;
        ItemMenuRecount();
        return 1;
    }
    return 0;
}

// Draws the key legend with its right edge at x 912: a width of 339 puts the box at 573 and the
// text at 583. The screen mode picks the kind of entries and the caller mode the height and
// wording.
void gDrawUnitMenuLegend(int32_t screenMode, int32_t callerMode, int32_t column, int32_t greyed) {
    const int32_t w = ItemMenuLegendWidth();
    const int32_t boxX = 912 - w, tx = 922 - w;
    int32_t boxY = 0;
    if (screenMode == 5 && callerMode == 5) {
        gDrawWindowFrame(boxX, 271, 45, w, 68, kItemMenuLayer);
        const char* first = gUiText(10055);
        gDrawText(tx, 277, 15, greyed != 0 ? g_UiColorShade : g_UiColorBase, first, kItemMenuLayer, 0);
        gDrawText(tx + gGetTextWidth(first, 1.0f), 277, 15, g_UiColorBase, gUiText(10056), kItemMenuLayer, 0);
        // The box is two lines high here; the second line lies 28 pixels below the first, so its
        // text is drawn at 305, against 277 above.
        boxY = 299;
    } else {
        // ItemMenuSlots and ItemMenuListStep test their legend clicks from y 254, which is 248 +
        // 6, the text row for caller modes 0, 1 and 4.
        boxY = callerMode == 0 || callerMode == 1 || callerMode == 4 ? 248 : 271;
        gDrawWindowFrame(boxX, boxY, 45, w, 40, kItemMenuLayer);
    }
    const int32_t ly = boxY + 6;
    if (screenMode == 0 || screenMode == 5) {
        const char* first = gUiText(10057);
        gDrawText(tx, ly, 15, greyed != 0 ? g_UiColorShade : g_UiColorBase, first, kItemMenuLayer, 0);
        if (callerMode != 1 && callerMode != 4 && callerMode != 6)
            gDrawText(tx + gGetTextWidth(first, 1.0f), ly, 15, g_UiColorBase, gUiText(10058), kItemMenuLayer, 0);
    } else if (screenMode == UNIT_ITEM_QUESTION) {
        gDrawText(tx, ly, 15, g_UiColorBase, gUiText(10057), kItemMenuLayer, 0);
    } else if (callerMode == 6) {
        gDrawText(tx, ly, 15, g_UiColorBase, gUiText(10061), kItemMenuLayer, 0);
    } else if (callerMode == 2 || callerMode == 3 || callerMode == 5) {
        gDrawText(tx, ly, 15, g_UiColorBase, gUiText(10062), kItemMenuLayer, 0);
    } else {
        const bool english = ItemMenuLanguage() == 0, french = ItemMenuLanguage() == 2;
        // Positions depend on the language because the label before the icon differs in length. In
        // English the width is 339, so the icon is at 573 + 129 = 702; it is 24 wide, and the text
        // after it starts at 726.
        const int32_t l = french ? 912 - w + 138 : 912 - w + 114 + (english ? 15 : 0);
        if (callerMode == 0 || callerMode == 4) {
            gDrawText(tx, ly, 15, g_UiColorBase, gUiText(10061), kItemMenuLayer, 0);
            char text[128];
            // The wording depends on the current column and changes when the player switches
            // lists.
            std::snprintf(text, sizeof text, "%s%s", gUiText(600008), gUiText(column == 0 ? 10049 : 10047));
            const int32_t sx = french ? 912 - w + 186 : 912 - w + 138 + (english ? 15 : 0);
            gDrawText(sx, ly, 15, g_UiColorBase, text, kItemMenuLayer, 0);
        } else {
            gDrawText(tx, ly, 15, g_UiColorBase, gUiText(10051), kItemMenuLayer, 0);
        }
        gDrawHelpModeIcon(l - 32, boxY, 15);
        gDrawButtonIcon(l, boxY, 15, 24, 24, kItemMenuWhite, 21, 0);
    }
}

// Shows the wearer as it would be with the taken character made into an item and equipped. It
// reads no input and leaves both characters unchanged, writing only to the shared preview record.
// The result is 0 in every case, including a missing unit or record.
int32_t gDrawUnitEquipPreview(const clsCharacter* wearer, const clsCharacter* taken) {
    if (wearer == nullptr || wearer->mRecord == nullptr || taken == nullptr || taken->mRecord == nullptr) return 0;
    const stcCharaRecord& w = *wearer->mRecord;
    stcItemWork made;
    gMakeCharacterItem(&made, taken->mRecord, &w);
    g_ItemMenuPreview = w;
    // The new item goes into slot 0 if that has no link partner, otherwise into slot 1, replacing
    // whatever the copy held there.
    const int32_t slot = g_ItemMenuPreview.linkPartner[0] == -1 ? 0 : 1;
    g_ItemMenuPreview.equip[slot] = made;
    // Needed after the equipment is replaced, since the comparison below reads the preview's
    // computed values.
    gRecalcCharacter(&g_ItemMenuPreview, gCalcSituationalBonus(wearer), 1);
    gDrawUnitMenuBackdrop(3);
    gDrawCharaPortrait(66, 75, 20, 104, 104, w.classId, 0);
    gDrawBigNumber(114, 195, 20, kItemMenuWhite, w.level, kItemMenuLayer);
    gDrawPortraitExpGauge(196, w, kItemMenuWhite);
    gDrawCharaStatCompare(0, 40, g_ItemMenuPreview, w);
    gDrawStatsBox(67, 362, &w);
    gDrawTextHalfWidth(236, 77, 20, g_UiColorBase, w.name, 1.0f, 1.0f, kItemMenuLayer);
    gDrawText(236, 117, 20, g_UiColorBase, w.title, kItemMenuLayer, 0);
    for (int32_t s = 0; s < 4; ++s) {
        // Portrait, name and slot rows sit 40 pixels lower than in ItemMenuDraw, so the first slot
        // is at 158 instead of 118.
        const int32_t y = 158 + 28 * s;
        // Lists the preview's equipment, not the wearer's, so the new item appears in its slot.
        if (g_ItemMenuPreview.equip[s].itemId != 0)
            gDrawItemName(&g_ItemMenuPreview.equip[s], 228, y, 20, 0, 0);
        else
            gDrawText(276, y, 20, g_UiColorShade, gUiText(s == 0 ? 10073 : 10074), kItemMenuLayer, 0);
    }
    gDrawCharaStatusPanel(8, 40, w, g_ItemMenuPreview, w.move);
    gDrawUiPartRgba2(595, 231, 34, 0, kItemMenuWhite);
    gDrawCharaPortrait(614, 239, 20, 104, 104, taken->mRecord->classId, 0);
    // Page 3 is fixed here and lies outside the range 0 to 2 that ItemMenuDetailPages steps
    // through.
    gDrawItemPanel(&made, 595, 352, 20, 3);
    return 0;
}
