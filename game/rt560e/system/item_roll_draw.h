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

// The item's icon and name, text 10011 when there is no item.
// Stand-in until the game flow draws names: the icon, then the name 28
// units to its right, in the interface's base or shade colour.
void gDrawItemName(const stcItemWork* item, int32_t x, int32_t y, uint32_t depth, int32_t highlight, int32_t unused);
