#pragma once
// The order of an item list on the item screens: a key per item by the
// player's sort mode (the game work's itemSortMode, 0-4), and the sort of a
// list's counted entries into rising key order. Empty records sort last in
// every mode.

#include <cstdint>

#include "game/rt560e/records/character/item_work.h"

// 0 kinds 1-8 first, 1 kinds 9-19 first, 2 the other kinds first, then 1-8,
// then 9-19; 3 by rarity (rarer first); 4 by level (higher first). Within a
// group by kind, then id. 2,147,483,647 for an empty record; 0 in an
// unknown mode.
int32_t gGetItemSortKey(const stcItemWork* item);
// Sorts the first count entries of list 0-2 by key; returns 1.
int32_t gSortItemList(int32_t list);
