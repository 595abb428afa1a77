// The item shop's stock: rolled anew at every opening of the shop.

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/facility_work.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/item_roll_table.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/screens/basefield/base_field_objects.h"
#include "game/rt560e/screens/facility/facility_frame.h"
#include "game/rt560e/screens/facility/item_shop.h"
#include "game/rt560e/screens/facility/services/facility_services.h"
#include "game/rt560e/kit/system/game_buttons.h"

// A second name for the overflow record, not a copy: what it holds when gBuildShopStock ends is
// what gets offered to the stock.
stcItemWork& g_LostItem = g_OverflowItem;
// -1 until the first build, then the result of inserting g_LostItem.
int32_t g_LostItemRow = -1;

namespace {

using Zant::Core::ReadU16;

// dungeon.dat: the map id and the four special-item keys; SpItem.dat: key,
// item id and rarity.
constexpr size_t kDungeonMapIdAt = 16;
constexpr size_t kDungeonSpecialKeysAt = 144;
constexpr size_t kSpItemKeyAt = 0, kSpItemIdAt = 2, kSpItemRarityAt = 4;
static_assert(kDungeonSpecialKeysAt + 8 <= stcDungeonDat::kRowSize);
static_assert(kSpItemRarityAt < stcSpecialItemData::kRowSize);

bool StockFlag(int32_t n) { return gCheckGameFlag(n) != 0; }

// The range test comes before the cast, since 65537 would wrap to id 1. A record whose mCreate
// returns non-zero is dropped silently, so callers may end up with fewer items than they ask for.
void StockAddItem(int32_t id, int32_t rarity) {
    stcItemWork record;
    if (id <= 0 || id > 0xFFFF) return;
    if (record.mCreate(static_cast<uint16_t>(id), rarity, 0) != 0) return;
    gInsertItem(kItemListShop, &record);  // dropped when the stock is full
}

// The rolled level of flags 2300 and 2301.
int32_t StockRolledLevel(int32_t level) {
    // Rolls above the cap pile up on it. Level 9 adds 0 to 20, giving 9 to 29, and the sums 26 to
    // 29 all become 26. Below level 9 the cap of 25 matters just for level 8, whose highest sum is
    // 26.
    const int32_t r = gRand(2 * level + 3);
    int32_t h = std::min(level + r, 29);
    if (level < 9) h = std::min(h, 25);
    else if (level == 9) h = std::min(h, 26);
    else if (level == 10) h = std::min(h, 27);
    else if (level == 11) h = std::min(h, 28);
    return h;
}

// The room's stock kind: room 31 takes the room named by the first of flags
// 3900-3904 that is set.
int32_t StockRoom() {
    // Room 31 with none of the flags set stays 31, which StockAddRoomStock has no case for, so it
    // adds nothing.
    const int32_t room = g_CurrentRoomId;
    if (room != 31) return room;
    static constexpr int32_t kRooms[5] = {2, 3, 4, 10, 26};
    for (int32_t i = 0; i < 5; ++i) {
        if (StockFlag(3900 + i)) return kRooms[i];
    }
    return 31;
}

constexpr int32_t kRoom21Items[] = {
    2415, 2416, 2417, 2418, 2421, 2422, 2423, 2424, 2425, 2426, 2431, 2432, 2433, 2434, 2435, 2436,
    2441, 2442, 2443, 2444, 2445, 2446, 2451, 2452, 2453, 2454, 2455, 2456, 2461, 2462, 2463, 2464,
    2465, 2466, 2467, 2471, 2472, 2473, 2474, 2475, 2476, 2477, 2478, 2481, 2482, 2483, 2484, 2485,
    2486, 2487, 2488, 2491, 2492, 2493, 2494, 2495, 2496, 2501, 2502, 2503, 2504, 2505, 2506,
};

// The count is limited to the capacity so that a larger saved value cannot lead the scan past the
// array.
bool StockHolds(int32_t id) {
    const int32_t n = std::min<int32_t>(g_GameWork.shopItemCount, kShopCapacity);
    for (int32_t i = 0; i < n; ++i) {
        if (g_ShopItemList[i].itemId == id) return true;
    }
    return false;
}

// Room 21: an item whose map g is played (a record with a non-zero progress
// word) while the record of map g + 10 has its flag clear.
void StockAddRoom21Stock() {
    for (const int32_t n : kRoom21Items) {
        // The item id encodes the map: the tens above 2400 become hundreds and the last digit
        // stays. Item 2415 gives map 105 and looks for an open map 115; item 2506 gives map 1006.
        const int32_t g = 100 * ((n - 2400) / 10) + (n - 2400) % 10;
        bool played = false, open = false;
        // The two conditions usually come from different records, so the scan runs through the
        // whole array and collects both.
        for (int32_t i = 0; i < 400; ++i) {
            const stcMapRecord& r = g_GameWork.mapRecords[i];
            if (r.mapId == g && r.value48 != 0) played = true;
            if (r.mapId == g + 10 && !StockFlag(static_cast<int16_t>(r.value56))) open = true;
        }
        if (played && open && !StockHolds(n)) StockAddItem(n, 0);
    }
}

void StockAddRoomStock(int32_t level) {
    switch (StockRoom()) {
        case 2: {
            const int32_t s = gGetSurvivalStep();
            // At survival step 10 and floor level 9 this is 10 + 3 + (0 or 1) + 2, so 15 or 16.
            // The clamp keeps it within 1 to 70.
            int32_t v = s + s / 3 + gRand(2) + (gGetRandomFloorLevel() + 1) / 5;
            v = std::clamp(v, 1, 70);
            // The current map level is overwritten here and keeps this value after the stock is
            // built.
            gSetCurrentMapLevel(v);
            gRollItemTable(v, 1, 1);
            // The rolled entries are finished records, so they go straight to the list without
            // StockAddItem.
            for (const stcRolledItem& entry : g_RolledItems) gInsertItem(kItemListShop, &entry.item);
            break;
        }
        case 3: {
            static constexpr int32_t kIds[12] = {2301, 2311, 2321, 2331, 2332, 2333,
                                                 2334, 2335, 2336, 2337, 2338, 2339};
            for (int32_t i = 0; i < 8; ++i) StockAddItem(kIds[gRand(12)], 0);
            break;
        }
        case 4:
            for (int32_t i = 0; i < 8; ++i) {
                // 101 values, 0 to 100: 80 of them pick from 2081-2084, the other 21 from
                // 2071-2072.
                const int32_t q = gRand(101);
                StockAddItem(q < 80 ? 2081 + gRand(4) : 2071 + gRand(2), 0);
            }
            break;
        case 10:
            // The shop level widens the choice: level 3 draws from 2091-2093, level 5 and above
            // from 2091-2095. The next loop does the same from 2111.
            for (int32_t i = 0; i < 8; ++i) StockAddItem(2091 + gRand(std::min(level, 5)), 4);
            for (int32_t i = 0; i < 8; ++i) StockAddItem(2111 + gRand(std::min(level, 5)), 4);
            break;
        case 21: StockAddRoom21Stock(); break;
        case 19:
            for (const int32_t base : {2121, 2131, 2141}) {
                for (int32_t i = 0; i < 8; ++i) StockAddItem(base + gRand(8), 4);
            }
            break;
        case 26:
            for (int32_t i = 0; i < 8; ++i) StockAddItem(2062, 2);
            break;
        case 33: {
            // Repeated ids are the weights: 2700 has five chances in eight, 2701 two and 2702 one.
            static constexpr int32_t kIds[8] = {2700, 2700, 2700, 2700, 2700, 2701, 2701, 2702};
            for (int32_t i = 0; i < 8; ++i) StockAddItem(kIds[gRand(8)], 0);
            break;
        }
        default: break;  // room 32's table and other rooms: nothing
    }
}

// Shell sort by ascending item id over the first n slots. With 30 items the gap grows from 4 to
// 13, then the passes run at 13, 4 and 1; below 6 items it is a single insertion sort. Items with
// the same id may change their relative order.
void StockSortStock() {
    const int32_t n = std::min<int32_t>(g_GameWork.shopItemCount, kShopCapacity);
    int32_t gap = 1;
    if (n / 3 > 1) {
        gap = 4;
        while (gap < n / 3) gap = 3 * gap + 1;
    }
    for (; gap >= 1; gap /= 3) {
        for (int32_t i = gap; i < n; ++i) {
            for (int32_t j = i; j >= gap && g_ShopItemList[j - gap].itemId > g_ShopItemList[j].itemId; j -= gap) {
                std::swap(g_ShopItemList[j - gap], g_ShopItemList[j]);
            }
        }
    }
}

}  // namespace

// The argument is ignored. Each listed map that qualifies leads to its dungeon.dat row, whose keys
// lead to SpItem.dat rows giving the item id and rarity. A map without a record or a dungeon row
// is skipped.
void gAddSpecialModeStock(stcItemWork*) {
    uint16_t mapIds[32] = {};
    const int32_t count = gListPieceSeatMapIds(25, mapIds, 32);
    for (int32_t m = 0; m < count; ++m) {
        const stcMapRecord* record = gFindMapRecord(mapIds[m]);
        if (record == nullptr) continue;
        // Either route is enough: the map's own flag together with a non-zero progress word, or
        // flag 2000 together with an active record.
        const bool played = StockFlag(static_cast<int16_t>(record->value56)) && record->value48 != 0;
        const bool special = StockFlag(2000) && record->active != 0;
        if (!played && !special) continue;
        const uint8_t* dungeon = nullptr;
        // Testing the row pointer in the loop condition makes an unloaded table behave like an
        // empty one.
        for (uint32_t i = 0; g_DungeonDat.mRows != nullptr && i < g_DungeonDat.mCount; ++i) {
            if (ReadU16(g_DungeonDat.mRows[i].mBytes + kDungeonMapIdAt) == record->mapId) {
                dungeon = g_DungeonDat.mRows[i].mBytes;
                break;
            }
        }
        if (dungeon == nullptr) continue;
        for (int32_t k = 0; k < 4; ++k) {
            const uint16_t key = ReadU16(dungeon + kDungeonSpecialKeysAt + 2 * k);
            // Zero marks an unused key slot; later slots are still read.
            if (key == 0) continue;
            for (uint32_t i = 0; g_SpecialItemData.mRows != nullptr && i < g_SpecialItemData.mCount; ++i) {
                const uint8_t* row = g_SpecialItemData.mRows[i].mBytes;
                if (ReadU16(row + kSpItemKeyAt) != key) continue;
                StockAddItem(ReadU16(row + kSpItemIdAt), row[kSpItemRarityAt]);
                // The first row with the key wins, so one key adds at most one item.
                break;
            }
        }
    }
    // Independent of the map list above: progress on map 3022 alone adds ten attempts at item
    // 2201.
    const stcMapRecord* last = gFindMapRecord(3022);
    if (last != nullptr && last->value48 != 0) {
        for (int32_t i = 0; i < 10; ++i) StockAddItem(2201, 3);
    }
}

// Empties the stock, fills it from one source, sorts it and then adds the lost item. The flags are
// tested in order and the first one set decides: with 2300 and 2302 both set, just the 2300 stock
// is rolled. The room's own stock is used when none of the four is set.
void gBuildShopStock() {
    for (stcItemWork& entry : g_ShopItemList) entry.mClear();
    g_GameWork.shopItemCount = 0;
    const int32_t level = std::clamp<int32_t>(g_ShopLevel, 0, kShopGradeMax);
    if (StockFlag(2300)) {
        for (int32_t i = 0; i < 40; ++i) {
            const int32_t h = StockRolledLevel(level);
            const int32_t m = gRand(9);
            // Nine equally likely series. The first eight start at 101, 201 and so on up to 801,
            // the ninth at 851: a rolled level of 17 gives 318 for m = 2 and 868 for m = 8.
            StockAddItem(m < 8 ? h + 101 + 100 * m : h + 851, 0);
        }
    } else if (StockFlag(2301)) {
        for (int32_t i = 0; i < 16; ++i) StockAddItem(StockRolledLevel(level) + 1001, 0);
        // The choice widens by one id every two levels: level 0 gives 1, level 5 gives 3, and 7 is
        // the limit. The three flags below are independent, so their items add up.
        const int32_t n = std::min(level / 2 + 1, 7);
        if (StockFlag(4150)) {
            for (int32_t i = 0; i < 4; ++i) StockAddItem(1401 + gRand(n), 0);
        }
        if (StockFlag(4151)) {
            for (int32_t i = 0; i < 4; ++i) StockAddItem(1101 + gRand(n), 0);
        }
        if (StockFlag(4152)) {
            for (int32_t i = 0; i < 4; ++i) StockAddItem(1201 + gRand(n), 0);
        }
    } else if (StockFlag(2302)) {
        for (int32_t i = 0; i < 6; ++i) {
            const int32_t q = gRand(100);
            // Level 0 draws 2002 or 2003, level 5 and above 2002 to 2008. In 40 of 100 rolls the
            // id moves up by 10, for example 2003 to 2013.
            StockAddItem(2002 + gRand(std::min(level + 2, 7)) + (q < 40 ? 10 : 0), 0);
        }
        StockAddItem(2051, 0);
        for (int32_t i = 0; i < 4; ++i) StockAddItem(2101 + gRand(std::min(level, 4)), 0);
        StockAddItem(2091, 0);
        StockAddItem(2091, 0);
        StockAddItem(2111, 0);
        StockAddItem(2111, 0);
    } else if (StockFlag(2319)) {
        gAddSpecialModeStock(nullptr);
        // This branch also acts on the base field's objects, so building the stock has an effect
        // outside the shop list.
        gSetFieldObjectsShown(&g_BaseFieldObjects, 0);
    } else {
        StockAddRoomStock(level);
    }
    StockSortStock();
    // Must follow the sort: sorting afterwards could move the item and leave g_LostItemRow
    // pointing at another one.
    g_LostItemRow = gInsertItem(kItemListShop, &g_LostItem);
}

// Each call rolls new goods, so a second call replaces what the player was shown. The shop level,
// the room and the flags must be set beforehand, because the stock is built from them at once.
void gItemShopReset() {
    gBuildShopStock();
    g_FacilityCursor = {0, 0};
    g_FacilityState = 0;
    gSetDirectionInputMode(2);
}
