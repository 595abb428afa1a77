#pragma once
// The rolled item table: ten reward entries rolled for a level, then shown
// and handed out by the screens that asked for them. Each entry is an item
// or an amount. Not saved. Main thread only.

#include <cstdint>

#include "game/rt560e/records/character/item_work.h"

inline constexpr int32_t kRolledItemCount = 10;

enum : int32_t {
    kRolledItem = 0,
    kRolledMoney = 1,
    kRolledQuarterMoney = 2,
    kRolledFixedAmount = 3,
};

struct stcRolledItem {
    stcItemWork item;  // the item of an item entry
    int32_t kind;      // kRolled...
    int32_t value;     // the amount of the other kinds
};
static_assert(sizeof(stcRolledItem) == 520);

extern stcRolledItem g_RolledItems[kRolledItemCount];

// Rolls the ten entries for a level. Mode 0 a mix of items and money, 1 items
// only, 2 money, 3 fixed amounts; the special flag gives the items a fixed
// rarity below 80. Game flags and the kind of map may fix entry 0 or force
// the kinds.
void gRollItemTable(int32_t level, int32_t mode, int32_t special);
