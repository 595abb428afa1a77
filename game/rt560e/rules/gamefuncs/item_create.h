#pragma once
// Item creation from the tables: the rarity roll, the rarity class and the
// creation of an item straight into the party's lists. The record's own
// operations (stcItemWork::mCreate, mRecalc and the habit rolls) are
// declared with the record. Every draw comes from gRand, in a fixed order.

#include <cstdint>

#include "game/rt560e/records/character/item_work.h"

// A rarity 0-255 (lower is rarer). Modes 5, 6, 7: uniform below 192, 128,
// 64; 1000 and above: mode - 1000; 1-4 keep fewer of the rare values the
// higher the mode, 4 none; any other mode keeps none below 32.
int32_t gRollItemRarity(int32_t mode);
// 2 below 8, 1 below 32, else 0.
int32_t gGetRarityClass(int32_t rarity);
// The rarity multiplier of base stats in percent: 150, 125 or 100.
int32_t gGetRarityStatPercent(int32_t rarity);

// Creates the item into `record` with a fixed rarity (>= 0) or the roll mode
// -rarity - 1, then, with `store`, puts it into the bag (1), else the
// warehouse (2), else g_OverflowItem (-1). 0 when not asked to store, -2
// when creation failed.
int32_t gCreateAndStoreItem(stcItemWork* record, uint16_t id, int32_t rarity, bool store);
