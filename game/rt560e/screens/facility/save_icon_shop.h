#pragma once
// The save icon shop (task 44): the rows of saveicon.dat that are unlocked
// (or free of an unlock) are listed with their prices; buying one marks its
// icon as bought in the game work, for the options screen's choice. Main
// thread only.

#include <cstddef>
#include <cstdint>

// saveicon.dat row fields (88-byte rows), shared with the options screen's
// name lookup.
inline constexpr size_t kSaveIconRowPrice = 0;
inline constexpr size_t kSaveIconRowNumber = 8;
inline constexpr size_t kSaveIconRowId = 10;
inline constexpr size_t kSaveIconRowName = 12;
inline constexpr size_t kSaveIconRowNameSize = 68;
inline constexpr size_t kSaveIconRowKey = 80;
// The game work's bought flags: one byte per icon id 0-99.
inline constexpr int32_t kSaveIconFlagCount = 100;

struct stcSaveIconShop {
    uint8_t mState;  // 0 menu, 1 list, 2 confirm
    int16_t mListed[kSaveIconFlagCount];
    int16_t mListedCount;
    uint8_t mSelected;  // the table row chosen in the list
};
extern stcSaveIconShop g_SaveIconShop;

// The list: every row whose unlock flag (9000 + id) is set or whose price is
// -1, and whose requirement key is at most 100 or an unlocking key. Ids of
// 100 or more have no bought flag and are not listed; the list stops at 100
// rows (logged).
void gBuildSaveIconList();
// Whether a requirement key above 100 is met: the key of a class the class
// unlock table names (its char.dat row's 16-bit value at 438).
bool gIsUnlockTableKey(int32_t key);
// The price a purchase takes: -1 costs nothing.
int64_t gSaveIconPrice(int32_t row);
void gSaveIconShopTask(int32_t firstCall);
