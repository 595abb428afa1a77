#pragma once
// Drawing the entries of the rolled item table (the table itself is a game
// rule: gamefuncs/item_roll_table.h) and an item's name with its icon.

#include <cstdint>

struct stcItemWork;
struct stcRolledItem;

// One rolled entry at (x, y): an item's name and icon, an amount with the
// money icon, or the texts of the quarter and fixed amounts (60317, 60159)
// filled with the value; kind 10 the "no item" text 10011.
void gDrawRolledEntry(const stcRolledItem* entry, int32_t x, int32_t y, uint32_t depth, int32_t highlight);

// An item entry is drawn by the interface's item name (gDrawItemName: item,
// x, y, depth, style, no-mark flag), which stands above this library.
// Installed by the game's start-up; until then an item entry draws nothing.
using RolledItemNameHook = int32_t (*)(const stcItemWork* item, int32_t x, int32_t y, uint32_t depth, int32_t style,
                                       int32_t noMark);
void gSetRolledItemNameHook(RolledItemNameHook hook);
