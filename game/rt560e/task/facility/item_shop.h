#pragma once
// The item shop (task 11) and its stock: the stock rolled anew each time the
// shop opens (story flags, the random floor's room and the shop level), the
// menu, the buy screen (into the bag or onto an equipment slot), the sell
// screen (single or marked items of the bag and the warehouse) and the
// customer grade raised by the spending total. Main thread only.

#include <cstdint>

#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/task/entry/facility_entry.h"

struct stcCharaRecord;

// The shop's lost item is the item that found room neither in the bag nor in
// the warehouse (g_OverflowItem): the stock offers it back last.
extern stcItemWork& g_LostItem;
// The stock row where the lost item stands, -1 when it was not placed.
extern int32_t g_LostItemRow;
// The special room's caption (type 18) is g_ItemShopRoomCaption
// (facility_frame.h), all zero.

// Builds the stock: cleared, filled by the first rule that holds (flags
// 2300, 2301, 2302, 2319, else the current room), sorted by item id, the
// lost item appended.
void gBuildShopStock();
// The special mode's stock (flag 2319): the special items of the dungeons
// whose maps are seated under base layout entry 25, then ten items 2201 once
// map 3022 is done.
void gAddSpecialModeStock(stcItemWork* work);

// The task of the item shop (task 11).
void gItemShopTask(int32_t firstCall);

// Prices: the buy price at least 1 (item 2201 costs 999,999,999,999 while
// flag 2319 is set); the sale price half of at least 1, rounded down.
int64_t gShopBuyPrice(const stcItemWork* item);
int64_t gShopSalePrice(const stcItemWork* item);
// The grade thresholds of the spending total (grade 0-12).
int64_t gShopGradeThreshold(int32_t grade);

// The sale marks of the sell screen: the current tab (0 bag, 1 warehouse),
// one byte per row of each tab, the marked count and total.
struct stcShopSaleMarks {
    int16_t mTab;
    uint8_t mMarks[2][999];
    int32_t mCount;
    uint64_t mTotal;
};
extern stcShopSaleMarks g_ShopSaleMarks;
// Sets or clears a row's mark on the current tab: nothing for an empty row
// or an unchanged mark; else the count and total follow.
void gItemShopSetSaleMark(int32_t row, uint8_t marked);
// Sells the marked items (the bag's first, then the warehouse's, each in row
// order): money plus each sale price, each item joining the stock (gone when
// the stock is full); the marks cleared.
void gItemShopSellMarked();
// Brings the grade up to the spending total, draws the grade panel; true
// when the grade rose in this call (trophy 44 at grade 12).
bool gShopGradePanel();
// The gauge of the grade panel: the spending above the grade's threshold
// and the step to the next (0 of 100 at grade 12).
void gShopGradeGauge(int64_t* value, int64_t* maximum);
// Buys stock row `row` into the bag (else the warehouse): false, changing
// nothing, without the money or a free entry.
bool gItemShopBuyRow(int32_t row);
// Buys stock row `row` onto equipment slot `slot` (0-3) of a character: the
// item the slot held goes to the bag or the warehouse. False, changing
// nothing, without the money, when the slot does not take the item, or when
// the old item fits nowhere.
bool gItemShopBuyOntoSlot(int32_t row, stcCharaRecord* chara, int32_t slot);
// Whether equipment slot `slot` of the character takes the item.
bool gShopSlotAccepts(const stcCharaRecord* chara, int32_t slot, const stcItemWork* item);

// The PC layer's draws and notices the shop, the hospital and the music list
// use. Installed by the game's hook set-up (gInstallGameHooks); the defaults
// draw nothing and report no popup.
struct stcShopScreenHooks {
    int32_t (*mPopupCount)();
    // A message window centred at y for `frames` frames in the colour.
    void (*mMessage)(int32_t y, int32_t frames, const int32_t colour[4], const char* text);
    // An item popup (a text naming the item) at y.
    void (*mItemPopup)(int32_t y, int32_t frames, const int32_t colour[4], const char* text, const stcItemWork* item);
    void (*mDrawItemName)(const stcItemWork* item, int32_t x, int32_t y, uint32_t depth, int32_t dimmed);
    void (*mDrawItemEntryPages)(const stcItemWork* item, int32_t x, int32_t y, uint32_t depth);
    void (*mDrawItemHelpLine)(const stcItemWork* item, int32_t y);
    void (*mDrawGaugeBar)(int32_t x, int32_t y, uint32_t depth, int32_t width, int64_t value, int64_t maximum);
    void (*mUnlockTrophy)(int32_t trophy);
    void (*mCharaStatusWindow)(int32_t x, int32_t y, const stcCharaRecord* record);
    void (*mDrawMusicTitle)(const uint8_t* row, int32_t x, int32_t y, uint32_t depth, int32_t dimmed, int32_t mark);
};
const stcShopScreenHooks& gShopScreenHooks();
// Null puts the defaults back.
void gSetShopScreenHooks(const stcShopScreenHooks* hooks);
