#pragma once
// The item exchange (task 42): the rows of itemexchange.dat whose threshold
// the exchange tally has reached are offered once each; taking one costs
// nothing and marks its row as taken in the game work. Main thread only.

#include <cstdint>

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/game/game_work.h"

// The three tallies and the taken flags in the game work: the tallies at
// 1,506,020 (exchange, second, third), the flags right behind them up to the
// enemy stat boost, room for 92 rows.
inline constexpr int32_t kExchangeTakenRows = 92;
inline constexpr int32_t kExchangeOfferCapacity = 48;
int32_t gExchangeTally(int32_t which);
void gSetExchangeTally(int32_t which, int32_t value);
uint8_t* gExchangeTakenFlags();

struct stcItemExchange {
    int16_t mState;  // 0 menu, 1 list
    int16_t mOfferCount;
    int16_t mOfferRows[kExchangeOfferCapacity];
    stcItemWork mOfferItems[kExchangeOfferCapacity];
};
extern stcItemExchange g_ItemExchange;

// The offers: every row not yet taken whose threshold is at most the
// exchange tally, with a fresh item (rarity 0-7 at random). Rows past the
// taken flags' room, and offers past 48, are left out (logged).
void gBuildItemExchangeOffers();
void gItemExchangeTask(int32_t firstCall);
