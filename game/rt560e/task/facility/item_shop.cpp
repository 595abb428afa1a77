// The item shop (task 11): menu, buy screen, sell screen and talk, stepped
// and drawn once a frame inside the facility frame.

#include "game/rt560e/task/facility/item_shop.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/facility_work.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/damage_numbers.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/item_sort.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/basefield/base_field_objects.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/facility/facility_screens.h"
#include "game/rt560e/task/facility/menu_preview.h"
#include "game/rt560e/task/facility/services/encyclopedia.h"
#include "game/rt560e/task/facility/services/facility_services.h"
#include "game/rt560e/task/facility/shop_input.h"

// Sale marks of both sell tabs, with their count and money total. gItemShopSetSaleMark changes all
// three together, so the sell screen can show the total without adding up the lists; writing a
// mark directly would put them out of step.
stcShopSaleMarks g_ShopSaleMarks = {};

namespace {

using namespace shop_ui;

// ---- hooks

const stcShopScreenHooks kShopScreenDefaults = {
    []() -> int32_t { return 0; },
    [](int32_t, int32_t, const int32_t*, const char*) {},
    [](int32_t, int32_t, const int32_t*, const char*, const stcItemWork*) {},
    [](const stcItemWork*, int32_t, int32_t, uint32_t, int32_t) {},
    [](const stcItemWork*, int32_t, int32_t, uint32_t) {},
    [](const stcItemWork*, int32_t) {},
    [](int32_t, int32_t, uint32_t, int32_t, int64_t, int64_t) {},
    [](int32_t) {},
    [](int32_t, int32_t, const stcCharaRecord*) {},
    [](const uint8_t*, int32_t, int32_t, uint32_t, int32_t, int32_t) {},
};
stcShopScreenHooks g_ShopScreenHooks = kShopScreenDefaults;

// ---- module state

enum : uint16_t { kShopMenu = 0, kShopBuy = 1, kShopSell = 2, kShopTalk = 3 };

// What the shop keeps between frames beside the shared g_FacilityState and g_FacilityCursor.
// mSubState is read together with g_FacilityState: 0 is the list and 1 the question in both buy
// and sell, while 2 is the equip screen in buy and the running sort in sell.
struct stcItemShopState {
    int16_t mSubState;
    // Cursor of sell tab 1. Tab 0 uses g_FacilityCursor, so each tab keeps its place when the
    // player switches.
    int16_t mWarehouseRow, mWarehouseTop;
    int16_t mEquipChara, mEquipSlot;
    // The mark value the last toggle asked for, repeated on the rows the cursor is then dragged
    // over.
    uint8_t mDragMark;
    uint32_t mFrames;  // frames the task ran, for the marks' pulse
};
stcItemShopState g_Shop = {};

// Total spending needed for each grade, with the grade as index: 17500 spent is grade 2. The
// values must rise, because gShopGradePanel climbs until one is not reached, and there must be
// kShopGradeMax + 1 of them.
constexpr int64_t kGradeThresholds[13] = {0,        2500,     17500,    80000,    240000,   640000,  1440000,
                                          3990000, 10240000, 16240000, 23240000, 33240000, 47240000};
constexpr int32_t kWarnColour[4] = {128, 32, 32, 128};
// Rows shown per sell tab, empty slots included. They also bound the row index into the sale
// marks, so they must not exceed the width of mMarks.
constexpr int32_t kSellRows[2] = {64, 999};

bool ShopFlag(int32_t n) { return gCheckGameFlag(n) != 0; }
// The stored count is clamped to the list's capacity, and the loops and row checks on
// g_ShopItemList rely on that to stay inside it.
int32_t ShopStockCount() { return std::clamp<int32_t>(g_GameWork.shopItemCount, 0, kShopCapacity); }
int32_t ShopListCount(int32_t list) { return g_GameWork.g_ItemListCounts[list]; }
int32_t ShopDiscount() { return 0; }  // the rules give no discount in this game

void ShopRefuse(uint32_t text) {
    gPlaySe(4);
    g_ShopScreenHooks.mMessage(164, 60, kWarnColour, Text(text));
}

// Stops at the terminator, at 62 bytes or at the end of `out`, whichever comes first, so a name
// field without a terminator is not overrun. `size` must be at least 1, since the terminator is
// written in any case.
void ShopItemName(const stcItemWork& item, char* out, size_t size) {
    size_t n = 0;
    while (n + 1 < size && n < 62 && item.name[n] != '\0') {
        out[n] = item.name[n];
        ++n;
    }
    out[n] = '\0';
}

// A lost item placed at `row` follows the stock when row `bought` is taken.
void ShopFollowLostItem(int32_t bought) {
    // With the lost item at row 5, buying row 5 clears it, buying row 2 moves it to 4 and buying
    // row 8 changes nothing. With no lost item the row is -1, and neither branch matches a valid
    // row.
    if (bought == g_LostItemRow) {
        g_LostItem.mClear();
        g_LostItemRow = -1;
    } else if (bought < g_LostItemRow) {
        --g_LostItemRow;
    }
}

// Does not look at the money itself; callers compare it with the price first. The total raised
// here is what gShopGradePanel turns into grades when the menu is next drawn.
void ShopPay(int64_t price) {
    gPlaySe(15);
    g_GameWork.mAddMoney(-price);
    gSetShopTotalSpent(gGetShopTotalSpent() + price);
}

// Decides whether the buy screen has its third choice, buying straight onto a character. Flag 2302
// and the listed rooms switch it off, and room 31 offers it only while flags 3901 to 3904 are all
// clear.
bool ShopEquipOffered() {
    if (ShopFlag(2302)) return false;
    switch (g_CurrentRoomId) {
        case 3:
        case 4:
        case 10:
        case 19:
        case 21:
        case 26:
        case 33: return false;
        case 31:
            for (int32_t f = 3901; f <= 3904; ++f) {
                if (ShopFlag(f)) return false;
            }
            return true;
        default: return true;
    }
}

uint32_t ShopCaptionType() { return g_CurrentRoomId == 32 ? 18 : 0; }
void ShopDrawMoney() { gFacilityHooks().mDrawMoneyBox(724, 432, 35); }
void ShopHelp(const char* text) { gFacilityHooks().mDrawBottomHelpBar(text, g_UiColorBase, 0); }

// ---- menu

void ShopMenuLeave() {
    gDisableInputThisFrame();
    // Stopping comes before the cancel sound; the other way round it would cut that sound off as
    // well.
    gStopAllSe();
    gPlaySe(3);
    for (int32_t f : {2300, 2301, 2302}) gClearGameFlag(f);
    static constexpr uint8_t kRooms[] = {2, 3, 4, 10, 19, 21, 26, 31, 32, 33};
    // These rooms record the visit in flag 2307 and drop flags 3900 to 3904, which
    // ShopEquipOffered and ShopTalkKey read. In other rooms those flags keep their values.
    if (std::find(std::begin(kRooms), std::end(kRooms), g_CurrentRoomId) != std::end(kRooms)) {
        gSetGameFlag(2307);
        for (int32_t f = 3900; f <= 3904; ++f) gClearGameFlag(f);
    }
    gMenuPreviewClose();
    // With both flags set the shop is left through script 200202, after the field objects are
    // shown again, instead of through the usual script 10.
    if (ShopFlag(2319) && ShopFlag(3415)) {
        gSetFieldObjectsShown(&g_BaseFieldObjects, 1);
        gSetGameFlag(2361);
        gStartScript(200202, nullptr);
    } else {
        gStartScript(10, nullptr);
    }
    gSetDirectionInputMode(1);
}

int32_t ShopTalkKey() {
    if (ShopFlag(2319)) return 2002525;
    if (!ShopFlag(2330)) return 2002200;
    // Flag 3931 picks which flag counts: 3903 while it is clear, 3901 while it is set. So 3931
    // clear with only 3901 set still gives 2002200.
    const bool other = (!ShopFlag(3931) && ShopFlag(3903)) || (ShopFlag(3931) && ShopFlag(3901));
    return other ? 2002215 : 2002200;
}

void ShopMenuStep() {
    int16_t& row = g_FacilityCursor.mRow;
    const bool bagEmpty = ShopListCount(0) <= 0 && ShopListCount(1) <= 0;
    if (PopupCount() == 0) {
        // All three rows fit, so the menu never scrolls; a throwaway value serves as top and the
        // shared mTop is left alone.
        int16_t top = 0;
        const stcListArea area = {724, 912, 342, 3, 3, 0, 0};
        const bool pressed = ListStep(&row, &top, 3, area);
        if (pressed || Decide()) {
            if (row == 0) {
                // An empty stock refuses here, in line with the grey text drawn below. Opening
                // resets the list cursor and the equip choice, so a purchase starts from the first
                // item and character.
                if (ShopStockCount() > 0) {
                    gPlaySe(1);
                    g_FacilityState = kShopBuy;
                    g_Shop.mSubState = 0;
                    g_FacilityCursor.mTop = 0;
                    row = 0;
                    g_Shop.mEquipChara = g_Shop.mEquipSlot = 0;
                } else {
                    gPlaySe(4);
                }
            } else if (row == 1) {
                if (!bagEmpty) {
                    gPlaySe(1);
                    g_FacilityState = kShopSell;
                    g_Shop.mSubState = 0;
                    g_FacilityCursor = {0, 0};
                    g_Shop.mWarehouseRow = g_Shop.mWarehouseTop = 0;
                    // Marks are kept by row number, so ones left from an earlier visit could point
                    // at different items by now. They are cleared along with the count, the total
                    // and the tab.
                    std::memset(g_ShopSaleMarks.mMarks, 0, sizeof g_ShopSaleMarks.mMarks);
                    g_ShopSaleMarks.mCount = 0;
                    g_ShopSaleMarks.mTotal = 0;
                    g_ShopSaleMarks.mTab = 0;
                } else {
                    gPlaySe(4);
                }
            } else {
                gPlaySe(1);
                g_FacilityState = kShopTalk;
                g_Shop.mSubState = 0;
                // While the talk runs the menu is not stepped; gItemShopTask waits for it to end
                // and then returns to the menu, where the cursor is still on this row.
                script.mStartTalk(ShopTalkKey(), 0, 0, nullptr);
            }
            return;
        }
        if (Cancel()) {
            ShopMenuLeave();
            return;
        }
    }
    DrawFacilityCaption(ShopCaptionType(), 35, 20);
    // This call draws the panel and also raises the grade. It returns true just in the frame of
    // the rise, so the sound and message come once.
    if (gShopGradePanel()) {
        gPlaySe(23);
        g_ShopScreenHooks.mMessage(164, 90, g_UiColorBlue, Text(20055));
    }
    ShopDrawMoney();
    gDrawWindowFrame(724, 336, 35, 188, 96, 7);
    gDrawText(734, 342, 20, ShopStockCount() > 0 ? g_UiColorBase : g_UiColorShade, Text(10435), 7, 0);
    gDrawText(734, 370, 20, bagEmpty ? g_UiColorShade : g_UiColorBase, Text(10436), 7, 0);
    gDrawText(734, 398, 20, g_UiColorBase, Text(10415), 7, 0);
    // The three texts sit at the fixed heights 342, 370 and 398, so the arrow lines up only while
    // kRowHeight is 28.
    gDrawCursorArrow(734, 342 + kRowHeight * row, 10, 1);
    if (row == 0) {
        // A nonzero item id means a lost item is in the stock, and the help line then names it
        // through the format text 80764.
        if (g_LostItem.itemId != 0) {
            char name[64], help[256];
            ShopItemName(g_LostItem, name, sizeof name);
            gFormatMessageV(help, sizeof help, Text(80764), name);
            ShopHelp(help);
        } else {
            ShopHelp(Text(40009));
        }
    } else {
        ShopHelp(Text(row == 1 ? 40184 : 40304));
    }
}

// ---- buy screen

int32_t ShopSideWidth() {
    const uint32_t l = Language();
    // Leaves 24 pixels per character plus 20 of margin: 140 for languages 0 and 2, 116 for the
    // others. The frame is placed from its right edge at 912, so a wider menu grows to the left.
    return 20 + 24 * ((l == 0 || l == 2) ? 5 : 4);
}

void ShopDrawStockList() {
    const int32_t count = ShopStockCount();
    const int32_t shown = std::min(count, 7);
    gDrawWindowFrame(48, 269, 30, 486, kRowHeight * 7 + 12, 7);
    const int64_t money = g_GameWork.money;
    for (int32_t i = 0; i < shown; ++i) {
        const int32_t r = g_FacilityCursor.mTop + i;
        // The shown count alone is not enough: with a top left over from a longer list, top + i
        // could pass the end of the stock.
        if (r >= count) break;
        const stcItemWork& item = g_ShopItemList[r];
        const int32_t y = 275 + kRowHeight * i;
        const int64_t price = gShopBuyPrice(&item);
        g_ShopScreenHooks.mDrawItemName(&item, 63, y - 10, 20, money < price ? 1 : 0);
        gDrawIconById(346, y, 20, 62, 0, 0, g_UiColorBase, 7);
        gDrawNumber(512, y, 20, money < price ? kWarnColour : g_UiColorBase, price, 7);
    }
    if (count > 0) gDrawCursorArrow(58, 275 + kRowHeight * g_FacilityCursor.mRow, 10, 1);
    if (count > 7) gDrawScrollBar(534, 269, 20, 20, kRowHeight * 7, g_FacilityCursor.mTop, 7, count);
    const int32_t chosen = g_FacilityCursor.mTop + g_FacilityCursor.mRow;
    if (chosen < count) {
        g_ShopScreenHooks.mDrawItemEntryPages(&g_ShopItemList[chosen], 48, 107, 20);
        g_ShopScreenHooks.mDrawItemHelpLine(&g_ShopItemList[chosen], 477);
    }
}

void ShopBuyListStep() {
    const int32_t count = ShopStockCount();
    // Reached in the frame after the last item was bought. The purchase has already put the cursor
    // at 0, so the menu opens on its first row.
    if (count == 0) {
        g_FacilityState = kShopMenu;
        return;
    }
    const bool equip = ShopEquipOffered();
    const int32_t width = ShopSideWidth();
    const int32_t sideX = 912 - width;
    if (PopupCount() == 0) {
        int16_t& row = g_FacilityCursor.mRow;
        int16_t& top = g_FacilityCursor.mTop;
        const stcListArea area = {48, 534, 275, 7, 7, 534, kRowHeight * 7};
        const bool rowPressed = ListStep(&row, &top, count, area);
        // The side menu has three rows from 342 or two from 370. With rows of 28 both end at 426,
        // so its lower edge does not move.
        const int32_t firstSide = equip ? 342 : 370;
        int32_t side = -1;
        if (Mouse(kLeftPress)) {
            for (int32_t i = 0; i < (equip ? 3 : 2); ++i) {
                if (PointerIn(sideX, firstSide + kRowHeight * i, 912, firstSide + kRowHeight * (i + 1))) side = i;
            }
        }
        // Without the equip row the others move up by one: 0 buy and 1 back, instead of 0 equip, 1
        // buy and 2 back.
        const int32_t back = equip ? 2 : 1, buy = equip ? 1 : 0;
        const stcItemWork& item = g_ShopItemList[std::min(count - 1, top + row)];
        const int64_t price = gShopBuyPrice(&item);
        // Tested first, so a cancel wins over a decide in the same frame.
        if (Cancel() || side == back) {
            gDisableInputThisFrame();
            gPlaySe(3);
            g_FacilityState = kShopMenu;
            g_FacilityCursor = {0, 0};
            return;
        }
        if (Decide() || rowPressed || side == buy) {
            // Refuses early, before the question is opened. gItemShopBuyRow still handles a failed
            // insert itself, so the sale does not depend on this test.
            if (gCountFreeItemSlots(-1) == 0) {
                ShopRefuse(20096);
            } else if (g_GameWork.money < price) {
                ShopRefuse(20171);
            } else {
                gPlaySe(1);
                g_Shop.mSubState = 1;
            }
        } else if (equip && (Pressed(6) || side == 0)) {
            // Kinds above 19 fit no slot in gShopSlotAccepts. Whether the item suits the chosen
            // character and slot is not known yet; gItemShopBuyOntoSlot checks that at the answer.
            if (item.kind > 19 || g_GameWork.money < price) {
                gPlaySe(4);
            } else {
                gPlaySe(1);
                g_Shop.mSubState = 2;
            }
        }
    }
    DrawFacilityCaption(ShopCaptionType(), 35, 20);
    ShopDrawStockList();
    const int32_t firstSide = equip ? 342 : 370;
    gDrawWindowFrame(sideX, equip ? 336 : 364, 35, width, equip ? 96 : 68, 7);
    int32_t y = firstSide;
    if (equip) {
        gDrawText(sideX + 10, y, 20, g_UiColorBase, Text(10438), 7, 0);
        y += kRowHeight;
    }
    gDrawText(sideX + 10, y, 20, g_UiColorBase, Text(10391), 7, 0);
    gDrawText(sideX + 10, y + kRowHeight, 20, g_UiColorBase, Text(10245), 7, 0);
    ShopDrawMoney();
}

void ShopBuyConfirmStep() {
    const int32_t row = g_FacilityCursor.mTop + g_FacilityCursor.mRow;
    const int32_t answer = AnswerPress(638, 398);
    if (Cancel() || answer == 0) {
        gPlaySe(3);
        g_Shop.mSubState = 0;
    } else if (Decide() || answer == 1) {
        // A failed purchase leaves the sub-state at 1, so the question stays open and the player
        // can still cancel it.
        if (gItemShopBuyRow(row)) g_Shop.mSubState = 0;
    }
    DrawFacilityCaption(ShopCaptionType(), 35, 20);
    ShopDrawStockList();
    // `row` was read before the purchase, so after a sale it can name the item that moved up. The
    // sub-state is 0 by then, and the test skips the box.
    if (g_Shop.mSubState == 1 && row < ShopStockCount()) {
        char name[64];
        ShopItemName(g_ShopItemList[row], name, sizeof name);
        gDrawWindowFrame(628, 336, 17, 284, 96, 7);
        gDrawText(638, 342, 15, g_UiColorBase, name, 7, 0);
        gDrawText(662, 370, 15, g_UiColorBase, Text(10392), 7, 0);
        DrawAnswerLine(638, 398, 15);
    }
    ShopDrawMoney();
}

void ShopBuyEquipStep() {
    const int32_t row = g_FacilityCursor.mTop + g_FacilityCursor.mRow;
    // Over the roster's records only, whatever count the game work holds;
    // an empty roster keeps the first record.
    const int32_t roster = std::max<int32_t>(1, std::clamp<int32_t>(g_GameWork.rosterCount, 0, kRosterCapacity));
    int16_t& chara = g_Shop.mEquipChara;
    int16_t& slot = g_Shop.mEquipSlot;
    // The choice is kept between purchases, so it is brought back into the roster before it is
    // used as an index.
    if (chara >= roster) chara = 0;
    if (Held(2) || Held(13)) {
        gDisableInputThisFrame();
        chara = static_cast<int16_t>((chara + 1) % roster);
        gPlaySe(9);
    } else if (Held(0) || Held(10)) {
        gDisableInputThisFrame();
        // Adding the roster size before taking 1 away keeps the remainder from going negative: in
        // a roster of 5, character 0 steps to 4.
        chara = static_cast<int16_t>((chara + roster - 1) % roster);
        gPlaySe(9);
    } else if (Held(3) || Held(1)) {
        const int32_t before = slot;
        gDisableInputThisFrame();
        // Adding 3 modulo 4 is a step back, so slot 0 goes to 3 and slot 2 to 1.
        slot = static_cast<int16_t>((slot + (Held(1) ? 1 : 3)) % 4);
        gPlaySe(2);
        // The button states are reset on reaching an end slot from its neighbour, 1 to 0 or 2 to
        // 3. The wrap from one end to the other does not reset them.
        if ((slot == 0 && before == 1) || (slot == 3 && before == 2)) gResetButtonStates();
    } else if (MouseMoved() || Mouse(kLeftPress)) {
        for (int32_t i = 0; i < 4; ++i) {
            if (PointerIn(196, 118 + kRowHeight * i, 527, 118 + kRowHeight * (i + 1)) && slot != i) {
                gPlaySe(2);
                slot = static_cast<int16_t>(i);
            }
        }
    }
    // Taken after the character keys are handled, so an answer in the same frame applies to the
    // character just chosen.
    stcCharaRecord* record = &g_GameWork.roster[chara];
    const int32_t answer = AnswerPress(638, 398);
    if (Cancel() || answer == 0) {
        gPlaySe(3);
        // Cancelling puts the slot back to 0 but keeps the character, so the next item opens on
        // the same one.
        slot = 0;
        g_Shop.mSubState = 0;
    } else if (Decide() || answer == 1) {
        if (gItemShopBuyOntoSlot(row, record, slot)) g_Shop.mSubState = 0;
    }
    if (g_Shop.mSubState != 2 || row >= ShopStockCount()) return;
    char name[64];
    ShopItemName(g_ShopItemList[row], name, sizeof name);
    gDrawWindowFrame(628, 336, 17, 284, 96, 7);
    gDrawText(638, 342, 15, g_UiColorBase, name, 7, 0);
    gDrawText(662, 370, 15, g_UiColorBase, Text(10439), 7, 0);
    DrawAnswerLine(638, 398, 15);
    g_ShopScreenHooks.mCharaStatusWindow(48, 107, record);
    gDrawCursorArrow(196, 118 + kRowHeight * slot, 10, 1);
    ShopDrawMoney();
}

void ShopBuyStep() {
    // The preview is emptied before the step and filled again after it, so nothing stays visible
    // when the step returns to the menu or the stock runs out. The pointer can be null, hence the
    // tests around it.
    if (g_MenuPreview != nullptr) g_MenuPreview->mClear();
    switch (g_Shop.mSubState) {
        case 1: ShopBuyConfirmStep(); break;
        case 2: ShopBuyEquipStep(); break;
        default: ShopBuyListStep(); break;
    }
    // Read after the step, which may have moved the cursor or taken a row out of the stock.
    const int32_t row = g_FacilityCursor.mTop + g_FacilityCursor.mRow;
    if (g_FacilityState == kShopBuy && g_MenuPreview != nullptr && row < ShopStockCount()) {
        g_MenuPreview->mShowItem(&g_ShopItemList[row], 556, 269, 0, 164, 160);
    }
}

// ---- sell screen

int16_t& ShopTabRow() {
    return g_ShopSaleMarks.mTab == 0 ? g_FacilityCursor.mRow : g_Shop.mWarehouseRow;
}
int16_t& ShopTabTop() {
    return g_ShopSaleMarks.mTab == 0 ? g_FacilityCursor.mTop : g_Shop.mWarehouseTop;
}
// Null means a row outside the list. An empty slot still gives a pointer, with itemId 0, so
// callers have to test both.
stcItemWork* ShopTabItem(int32_t row) {
    int32_t capacity = 0;
    stcItemWork* list = gGetItemList(g_ShopSaleMarks.mTab, &capacity);
    return list != nullptr && row >= 0 && row < capacity ? &list[row] : nullptr;
}

void ShopSellOne(int32_t row) {
    stcItemWork* item = ShopTabItem(row);
    if (item == nullptr || item->itemId == 0) return;
    gUpdateItemOwnedFlags();
    gSetItemLinkedFlag(item->itemId, true);
    g_GameWork.mAddMoney(gShopSalePrice(item));
    // `item` points into the player's own list, so its price and the copy for the stock are taken
    // before gRemoveItem touches that row.
    gInsertItem(kItemListShop, item);  // gone when the stock is full
    gRemoveItem(g_ShopSaleMarks.mTab, row);
}

void ShopDrawSellList() {
    const int32_t rows = kSellRows[g_ShopSaleMarks.mTab];
    const int32_t top = ShopTabTop();
    gDrawWindowFrame(48, 276, 30, 486, 201, 7);
    gDrawIconById(58, 280, 20, g_ShopSaleMarks.mTab == 0 ? 41 : 126, 0, 0, g_UiColorBase, 7);
    gDrawText(88, 280, 20, g_UiColorBase, Text(g_ShopSaleMarks.mTab == 0 ? 10044 : 10045), 7, 0);
    gDrawNumber(512, 280, 20, g_UiColorBase, ShopTabRow() + top + 1, 7);
    // Pulses once in 60 frames: the factor is 0.8 at frame 0, falls to 0.3 at frame 30 and rises
    // again, so the bar's first colour value runs between 51 and 19.
    const float wave = static_cast<float>(std::abs(static_cast<int32_t>(g_Shop.mFrames % 60) - 30)) / 60.0f + 0.3f;
    for (int32_t i = 0; i < 6 && top + i < rows; ++i) {
        const int32_t r = top + i;
        const int32_t y = 303 + kRowHeight * i;
        if (g_ShopSaleMarks.mMarks[g_ShopSaleMarks.mTab][r] != 0) {
            const int32_t bar[4] = {static_cast<int32_t>(64 * wave), static_cast<int32_t>(96 * wave),
                                    static_cast<int32_t>(128 * wave), static_cast<int32_t>(96 * wave)};
            gDrawRect(58, y, 25, 466, 26, bar, 7);
        }
        const stcItemWork* item = ShopTabItem(r);
        // Empty slots keep their line in the list and are left blank. The mark bar is drawn before
        // this test, the item's name and price after it.
        if (item == nullptr || item->itemId == 0) continue;
        g_ShopScreenHooks.mDrawItemName(item, 63, y - 10, 20, 0);
        gDrawIconById(332, y, 20, 62, 0, 0, g_UiColorBase, 7);
        gDrawNumber(512, y, 20, g_UiColorBase, gShopSalePrice(item), 7);
    }
    gDrawCursorArrow(58, 303 + kRowHeight * ShopTabRow(), 10, 1);
    gDrawScrollBar(534, 276, 20, 20, 201, top, 6, rows);
    const stcItemWork* chosen = ShopTabItem(top + ShopTabRow());
    if (chosen != nullptr && chosen->itemId != 0) {
        g_ShopScreenHooks.mDrawItemEntryPages(chosen, 48, 107, 20);
        g_ShopScreenHooks.mDrawItemHelpLine(chosen, 477);
        if (g_MenuPreview != nullptr) g_MenuPreview->mShowItem(chosen, 556, 276, 0, 164, 160);
    } else if (g_MenuPreview != nullptr) {
        g_MenuPreview->mClear();
    }
    // The total covers the marks of both tabs, not only the open one. Its box, 45 high from 387,
    // ends where the money box begins at 432.
    if (g_ShopSaleMarks.mCount > 0) {
        gDrawWindowFrame(724, 387, 35, 188, 45, 7);
        gDrawText(734, 393, 20, g_UiColorBase, Text(80250), 7, 0);
        gDrawNumber(890, 393, 20, g_UiColorBase, static_cast<int64_t>(g_ShopSaleMarks.mTotal), 7);
    }
    ShopDrawMoney();
}

void ShopSellListStep() {
    const int32_t rows = kSellRows[g_ShopSaleMarks.mTab];
    // With marks present the menu moves up by 45, the height of the box that shows their total.
    const int32_t menuY = g_ShopSaleMarks.mCount > 0 ? 168 : 213;
    const int32_t width = ShopSideWidth() + 24;
    const int32_t sideX = 912 - width;
    if (PopupCount() == 0) {
        int16_t& row = ShopTabRow();
        int16_t& top = ShopTabTop();
        const int16_t oldRow = row, oldTop = top;
        const stcListArea area = {48, 534, 303, 6, 6, 534, 201};
        // ListStep runs first and may change `row`, so the comparison after it drops presses that
        // also moved the cursor. A row toggles only when it was already chosen.
        const bool rowPressed = ListStep(&row, &top, rows, area) && oldRow == row;
        const int32_t r = top + row;
        // Dragging: while the key or the left button is held, each move of the cursor gives the
        // new row the last toggle's value. After a toggle to 1 a drag marks rows, and after one to
        // 0 it clears them.
        if ((row != oldRow || top != oldTop) && (Held(6) || Mouse(kLeftHeld))) {
            gItemShopSetSaleMark(r, g_Shop.mDragMark);
        }
        int32_t side = -1;
        if (Mouse(kLeftPress)) {
            for (int32_t i = 0; i < 6; ++i) {
                if (PointerIn(sideX, menuY + kRowHeight * i, 912, menuY + kRowHeight * (i + 1))) side = i;
            }
        }
        if (Pressed(6) || rowPressed || side == 5) {
            const uint8_t now = g_ShopSaleMarks.mMarks[g_ShopSaleMarks.mTab][r] == 0 ? 1 : 0;
            gItemShopSetSaleMark(r, now);
            g_Shop.mDragMark = now;
            // Looks at the mark as it now stands, since gItemShopSetSaleMark refuses an empty row.
            // There the mark stays 0 and sound 3 plays, though mDragMark is 1 for a following
            // drag.
            gPlaySe(g_ShopSaleMarks.mMarks[g_ShopSaleMarks.mTab][r] != 0 ? 1 : 3);
        } else if (Pressed(0) || Pressed(2) || Pressed(13) || Pressed(10) || side == 4) {
            gDisableInputThisFrame();
            g_ShopSaleMarks.mTab = static_cast<int16_t>(1 - g_ShopSaleMarks.mTab);
            gPlaySe(2);
        } else if (Pressed(15) || side == 3) {
            gPlaySe(1);
            gCycleHelpMode(1);
        } else if (Pressed(9) || side == 2 || Mouse(kMiddlePress)) {
            // Marks belong to row numbers, and sorting would leave them on other items, so the
            // sort is refused while there are some. The side menu shows its row grey for the same
            // reason.
            if (g_ShopSaleMarks.mCount > 0) {
                gPlaySe(4);
            } else {
                gPlaySe(1);
                gSortItemList(g_ShopSaleMarks.mTab);
                g_Shop.mSubState = 2;
            }
        } else if (Decide() || side == 0) {
            const stcItemWork* item = ShopTabItem(r);
            // With marks the cursor's own row does not matter and may be empty; without them there
            // must be an item under it to sell.
            if (g_ShopSaleMarks.mCount > 0 || (item != nullptr && item->itemId != 0)) {
                gPlaySe(1);
                g_Shop.mSubState = 1;
            } else {
                gPlaySe(4);
            }
        }
    }
    // The sub-state test keeps a question or sort opened earlier in this frame from being
    // cancelled at once.
    if (Cancel() && g_Shop.mSubState == 0) {
        gDisableInputThisFrame();
        gPlaySe(3);
        g_FacilityState = kShopMenu;
        g_FacilityCursor = {1, 0};
        // The menu shows no item: the cursor item's picture goes with the
        // list (the buy screen hides it every frame).
        if (g_MenuPreview != nullptr) g_MenuPreview->mClear();
        return;
    }
    DrawFacilityCaption(0, 35, 20);
    ShopDrawSellList();
    static constexpr uint32_t kSide[6] = {10441, 10245, 10051, 10052, 0, 80880};
    gDrawWindowFrame(sideX, menuY - 6, 35, width, kRowHeight * 6 + 12, 7);
    for (int32_t i = 0; i < 6; ++i) {
        // Row 4 names the tab it switches to, not the open one, so its entry in kSide is a 0 that
        // is not used.
        const uint32_t text = i == 4 ? (g_ShopSaleMarks.mTab == 0 ? 10045u : 10044u) : kSide[i];
        const bool grey = i == 2 && g_ShopSaleMarks.mCount > 0;
        gDrawText(sideX + 10, menuY + kRowHeight * i, 20, grey ? g_UiColorShade : g_UiColorBase, Text(text), 7, 0);
    }
}

void ShopSellConfirmStep() {
    const bool marks = g_ShopSaleMarks.mCount > 0;
    // The marked sale's question sits 45 higher: its box runs from 291 to 387 and stops where the
    // total's box starts, while the single one ends at 432.
    const int32_t lineY = marks ? 353 : 398;
    const int32_t answer = AnswerPress(638, lineY);
    if (Cancel() || answer == 0) {
        gPlaySe(3);
        g_Shop.mSubState = 0;
    } else if (Decide() || answer == 1) {
        gPlaySe(15);
        // Marks take precedence: the item under the cursor is sold only if it is marked too. After
        // either sale the sub-state returns to the list, so the question is not drawn again below.
        if (marks) gItemShopSellMarked();
        else ShopSellOne(ShopTabTop() + ShopTabRow());
        g_Shop.mSubState = 0;
    }
    DrawFacilityCaption(0, 35, 20);
    ShopDrawSellList();
    if (g_Shop.mSubState != 1) return;
    const int32_t y = marks ? 291 : 336;
    gDrawWindowFrame(628, y, 17, 284, 96, 7);
    if (marks) {
        gDrawText(638, y + 6, 15, g_UiColorBase, Text(80766), 7, 0);
    } else if (const stcItemWork* item = ShopTabItem(ShopTabTop() + ShopTabRow()); item != nullptr) {
        char name[64];
        ShopItemName(*item, name, sizeof name);
        gDrawText(638, y + 6, 15, g_UiColorBase, name, 7, 0);
    }
    gDrawText(662, y + 34, 15, g_UiColorBase, Text(10440), 7, 0);
    DrawAnswerLine(638, lineY, 15);
}

void ShopSellStep() {
    switch (g_Shop.mSubState) {
        case 1: ShopSellConfirmStep(); break;
        case 2:
            // Called once a frame until it reports a nonzero result. Meanwhile no input is read,
            // so rows cannot be marked or sold while their order changes.
            if (gSortItemList(g_ShopSaleMarks.mTab) != 0) g_Shop.mSubState = 0;
            DrawFacilityCaption(0, 35, 20);
            ShopDrawSellList();
            break;
        default: ShopSellListStep(); break;
    }
}

}  // namespace

// ---------------------------------------------------------------- services

const stcShopScreenHooks& gShopScreenHooks() { return g_ShopScreenHooks; }

void gSetShopScreenHooks(const stcShopScreenHooks* hooks) {
    // The table is taken as given, with no filling of single entries as in gSetFacilityHooks, so a
    // caller must set every entry.
    g_ShopScreenHooks = hooks != nullptr ? *hooks : kShopScreenDefaults;
}

int64_t gShopBuyPrice(const stcItemWork* item) {
    if (item == nullptr) return 1;
    // While flag 2319 is set this one item gets a fixed huge price, and the usual money tests then
    // refuse it without a special case on the buy screen.
    if (item->itemId == 2201 && gCheckGameFlag(2319) != 0) return 999999999999;
    // Read as unsigned, so a stored price with its top bit set counts as a large amount and not as
    // a negative one.
    const int64_t base = static_cast<uint32_t>(item->price);
    // A discount would be capped at 50 percent, and the result is at least 1, so an item with
    // price 0 still costs 1. With the discount at 0, a price of 500 stays 500.
    return std::max<int64_t>(1, base * (100 - std::min(ShopDiscount(), 50)) / 100);
}

int64_t gShopSalePrice(const stcItemWork* item) {
    if (item == nullptr) return 0;
    const int64_t base = static_cast<uint32_t>(item->price);
    // Half the price, rounded down: 501 brings 250. The minimum of 1 applies before the halving,
    // so items with price 0 or 1 bring 0. A discount would raise the amount here instead of
    // lowering it.
    return std::max<int64_t>(1, base * (100 + std::min(ShopDiscount(), 50)) / 100) / 2;
}

int64_t gShopGradeThreshold(int32_t grade) { return kGradeThresholds[std::clamp(grade, 0, kShopGradeMax)]; }

// Sets or clears one mark on the open tab. Pass 0 or 1: any other value would be subtracted like
// an unmark and yet stored as a mark.
void gItemShopSetSaleMark(int32_t row, uint8_t marked) {
    const int32_t tab = g_ShopSaleMarks.mTab == 1 ? 1 : 0;
    if (row < 0 || row >= kSellRows[tab]) return;
    int32_t capacity = 0;
    const stcItemWork* list = gGetItemList(tab, &capacity);
    if (list == nullptr || row >= capacity || list[row].itemId == 0) return;
    uint8_t& mark = g_ShopSaleMarks.mMarks[tab][row];
    // An unchanged mark must stop here, or a drag over a row already marked would add its price
    // and count a second time.
    if (mark == marked) return;
    const uint64_t price = static_cast<uint64_t>(gShopSalePrice(&list[row]));
    if (marked == 1) {
        g_ShopSaleMarks.mTotal += price;
        ++g_ShopSaleMarks.mCount;
    } else {
        g_ShopSaleMarks.mTotal -= price;
        --g_ShopSaleMarks.mCount;
    }
    mark = marked;
}

void gItemShopSellMarked() {
    for (int32_t tab = 0; tab < 2; ++tab) {
        int32_t capacity = 0;
        stcItemWork* list = gGetItemList(tab, &capacity);
        // Walks both tabs, not only the open one. It goes on upward after a removal, so it relies
        // on gRemoveItem leaving the other rows of these lists where they are; the marks name
        // rows.
        for (int32_t row = 0; list != nullptr && row < std::min(capacity, kSellRows[tab]); ++row) {
            if (g_ShopSaleMarks.mMarks[tab][row] == 0 || list[row].itemId == 0) continue;
            gSetItemLinkedFlag(list[row].itemId, true);
            g_GameWork.mAddMoney(gShopSalePrice(&list[row]));
            gInsertItem(kItemListShop, &list[row]);  // gone when the stock is full
            gRemoveItem(tab, row);
        }
    }
    // Run once after the loop, when both lists are in their final state.
    gUpdateItemOwnedFlags();
    g_ShopSaleMarks.mTotal = 0;
    std::memset(g_ShopSaleMarks.mMarks, 0, sizeof g_ShopSaleMarks.mMarks);
    g_ShopSaleMarks.mCount = 0;
}

void gShopGradeGauge(int64_t* value, int64_t* maximum) {
    const int32_t grade = std::clamp<int32_t>(g_ShopGrade, 0, kShopGradeMax);
    // The top grade has no next threshold, and grade + 1 would read past the table below, so a
    // fixed empty gauge is given. Below the top, grade 1 with 10000 spent gives 7500 of 15000, a
    // half-full bar.
    if (grade >= kShopGradeMax) {
        *value = 0;
        *maximum = 100;
        return;
    }
    *value = gGetShopTotalSpent() - kGradeThresholds[grade];
    *maximum = kGradeThresholds[grade + 1] - kGradeThresholds[grade];
}

bool gShopGradePanel() {
    bool rose = false;
    if (g_ShopGrade < kShopGradeMax) {
        const int64_t spent = gGetShopTotalSpent();
        // A loop, because one purchase can pass several thresholds: from grade 0 with 20000 spent
        // it passes 2500 and 17500, then stops at 80000 with grade 2. The max with 0 keeps a
        // negative stored grade from indexing before the table.
        while (g_ShopGrade < kShopGradeMax && spent >= kGradeThresholds[std::max<int32_t>(0, g_ShopGrade + 1)]) {
            ++g_ShopGrade;
            rose = true;
        }
        // Inside the test for a grade below the maximum, so a shop already at the top does not ask
        // for the trophy again each frame.
        if (g_ShopGrade > 11) g_ShopScreenHooks.mUnlockTrophy(44);
    }
    int64_t value = 0, maximum = 0;
    // Read after the climb, so the bar already measures progress toward the next grade in the
    // frame of a rise.
    gShopGradeGauge(&value, &maximum);
    gDrawUiPanel(315, 152, 240, 94);
    char number[16];
    gFormatMessageV(number, sizeof number, "%2d", static_cast<int32_t>(g_ShopLevel));
    gDrawText(360, 215, 20, g_UiColorBase, gGetTextOrEmpty(500028), 7, 0);
    gDrawText(552, 215, 20, g_UiColorBase, number, 7, 0);
    gFormatMessageV(number, sizeof number, "%2d", static_cast<int32_t>(g_ShopGrade));
    gDrawText(360, 243, 20, g_UiColorBase, gGetTextOrEmpty(500029), 7, 0);
    gDrawText(552, 243, 20, g_UiColorBase, number, 7, 0);
    g_ShopScreenHooks.mDrawGaugeBar(372, 283, 20, 216, value, maximum);
    return rose;
}

bool gItemShopBuyRow(int32_t row) {
    if (row < 0 || row >= ShopStockCount()) return false;
    // A copy, so the item's data does not depend on the stock row, which is removed further down.
    const stcItemWork item = g_ShopItemList[row];
    const int64_t price = gShopBuyPrice(&item);
    if (g_GameWork.money < price) {
        gPlaySe(4);
        return false;
    }
    // The bag is tried first, then the warehouse, with a popup to say so. If both refuse, the
    // function returns before anything is paid or taken from the stock.
    if (gInsertItem(kItemListBag, &item) < 0) {
        if (gInsertItem(kItemListWarehouse, &item) < 0) {
            ShopRefuse(20096);
            return false;
        }
        g_ShopScreenHooks.mItemPopup(164, 60, g_UiColorBlue, Text(80765), &item);
    }
    gUpdateItemOwnedFlags();
    gSetItemLinkedFlag(item.itemId, false);
    // Needs the row number as it was before the removal, and payment comes only once the item has
    // found a place.
    ShopFollowLostItem(row);
    ShopPay(price);
    gRemoveItem(kItemListShop, row);
    stcListCursor moved = {};
    const int32_t count = ShopStockCount();
    gUpdateListCursor(&moved, g_FacilityCursor.mRow, g_FacilityCursor.mTop, count, std::min(count, 7), 0);
    if (count > 0) {
        const int32_t shown = std::min(count, 7);
        // The shorter list may no longer reach the old position. With 8 items, top 1 and row 6,
        // buying leaves 7, so top can be at most 0 and row at most 6.
        int32_t top = std::min<int32_t>(moved.mTop, count - shown);
        int32_t r = std::min<int32_t>(moved.mRow, shown - 1);
        g_FacilityCursor = {static_cast<int16_t>(r), static_cast<int16_t>(std::max(0, top))};
    } else {
        g_FacilityCursor = {0, 0};
    }
    return true;
}

bool gShopSlotAccepts(const stcCharaRecord* chara, int32_t slot, const stcItemWork* item) {
    if (chara == nullptr || item == nullptr || item->itemId == 0 || slot < 0 || slot > 3) return false;
    // Slot 0 takes kind 8 for a character that gIsKind1Chara accepts and kinds 1 to 7 for the
    // rest. Slots 1 to 3 take kinds 9 to 19 whoever the character is.
    if (slot == 0) return gIsKind1Chara(chara) ? item->mIsKind8() : item->mIsKind1To7();
    return item->mIsKind9To19();
}

bool gItemShopBuyOntoSlot(int32_t row, stcCharaRecord* chara, int32_t slot) {
    if (row < 0 || row >= ShopStockCount() || chara == nullptr) return false;
    const stcItemWork item = g_ShopItemList[row];
    const int64_t price = gShopBuyPrice(&item);
    // Both refusals come before any change, so a failed attempt costs nothing and leaves the worn
    // item in place.
    if (g_GameWork.money < price || !gShopSlotAccepts(chara, slot, &item)) {
        gPlaySe(4);
        return false;
    }
    stcItemWork& worn = chara->equip[slot];
    // An empty slot skips the storing. A worn item must find room in the bag or the warehouse
    // before it is overwritten below; if neither has any, the purchase ends here unpaid.
    if (worn.itemId != 0 && gInsertItem(kItemListBag, &worn) < 0) {
        if (gInsertItem(kItemListWarehouse, &worn) < 0) {
            ShopRefuse(20096);
            return false;
        }
        g_ShopScreenHooks.mItemPopup(164, 60, g_UiColorBlue, Text(80765), &worn);
    }
    ShopPay(price);
    gUpdateItemOwnedFlags();
    gSetItemLinkedFlag(item.itemId, false);
    ShopFollowLostItem(row);
    // `worn` is a reference into the character, so this puts the new item on. The recalculation
    // has to follow it to see the new equipment.
    worn = item;
    gRecalcCharacter(chara, 0, 0);
    gRegisterItemInEncyclopedia(&worn);
    gRemoveItem(kItemListShop, row);
    const int32_t count = ShopStockCount();
    const int32_t shown = std::min(count, 7);
    if (count == 0) {
        g_FacilityCursor = {0, 0};
    } else {
        // The same refit as in gItemShopBuyRow, done with clamps alone: top may not pass count -
        // shown, nor row the last shown line.
        const int32_t top = std::max(0, std::min<int32_t>(g_FacilityCursor.mTop, count - shown));
        const int32_t r = std::min<int32_t>(g_FacilityCursor.mRow, shown - 1);
        g_FacilityCursor = {static_cast<int16_t>(r), static_cast<int16_t>(top)};
    }
    return true;
}

void gItemShopTask(int32_t firstCall) {
    // The first call passes 0, not 1. The stock is built and the shop's state cleared here, so
    // leaving and entering again starts afresh at the menu.
    if (firstCall == 0) {
        gBuildShopStock();
        g_FacilityCursor = {0, 0};
        g_FacilityState = kShopMenu;
        g_Shop = {};
        gSetDirectionInputMode(2);
        gMenuPreviewOpen();
    }
    ++g_Shop.mFrames;
    gFacilityBackground();
    // The background is already drawn and the map and ship follow, so a step that returns early on
    // a change of screen still leaves a frame with both. A shared state value outside the known
    // ones runs the menu.
    switch (g_FacilityState) {
        case kShopBuy: ShopBuyStep(); break;
        case kShopSell: ShopSellStep(); break;
        case kShopTalk:
            if (!script.mIsTalkActive()) g_FacilityState = kShopMenu;
            break;
        default: ShopMenuStep(); break;
    }
    gFacilityDrawTail();
}
