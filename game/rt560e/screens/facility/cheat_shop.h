#pragma once
// The cheat shop (task 54): a settings screen over game-work words: three
// rates shared out of one point budget (words 2-4, between words 1 and 6),
// the enemy strength level (word 5, 0-20, the difficulty byte when a page is
// left), and two options unlocked by flags (word 11 on/off, word 12 a
// pirate crew 0-18). Main thread only.

#include <cstdint>

struct stcCheatShopValue {
    int32_t mWord;  // the game-work word the record edits
    int16_t mLower, mUpper;      // display bounds
    int16_t mLowest, mHighest;   // allowed range
};

struct stcCheatShop {
    int32_t mState;  // 0 menu, 1 page 1, 4 page 2
    int32_t mMenuCursor, mMenuTop;
    int32_t mRow, mRowTop;      // page 1, rows 0-3
    int32_t mRow2, mRow2Top;    // page 2, rows 0-1
    stcCheatShopValue mValues[4];
};
stcCheatShop& gCheatShop();

// Points left: word 0 - words 2, 3 and 4.
int32_t gCheatShopPointsLeft();
// The rates' clamp: each rate's highest allowed value becomes min(value +
// points left, word 6) (points left taken once), the value is held to it
// and then to at least word 1.
void gCheatShopClampRates();
// The bar's fill in percent of a value between its display bounds; 0 when
// the upper bound is not above the lower one.
int32_t gCheatShopBarPercent(int32_t value, int32_t lower, int32_t upper);
// The text of the strength row: 80104 + the band of word 5 (+5 under flag
// 3414).
uint32_t gCheatShopStrengthText(int32_t level);
// For switches 7-10: true when their word is 0; false for other numbers.
bool gIsCheatShopSwitchOff(int32_t number);
void gCheatShopTask(int32_t firstCall);
