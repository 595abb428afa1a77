/*
 * Checks the sorting of the item lists, which orders records by a single number computed from the
 * current sort mode. The key cases fix that number for one record at a time; the list tests then
 * sort the bag and the shop and look at the resulting order. The mode, the lists and their counts
 * are global, so a test sets them before it calls gSortItemList, and the fixture restores them
 * around it.
 */
#include "game/rt560e/rules/gamefuncs/item_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "tests/fixtures/game_work_writer.h"

namespace {

// Sets only the fields that the keys are built from; a record left as constructed has id 0 and
// counts as empty.
stcItemWork Item(uint16_t id, uint8_t kind, uint8_t rarity = 100, int16_t level = 0) {
    stcItemWork item;
    item.itemId = id;
    item.kind = kind;
    item.rarity = rarity;
    item.level = level;
    return item;
}

class ItemSort : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Loading a saved image resets the game work with its bag, counts and mode. The shop list is
    // an array of its own and has to be cleared separately.
    static void Reset() {
        fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        for (stcItemWork& entry : g_ShopItemList) entry.mClear();
    }
};

struct KeyCase {
    const char* name;
    int32_t mode;
    stcItemWork item;
    int32_t key;
};

class ItemSortKey : public ItemSort, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ItemSortKey, ByMode) {
    g_GameWork.itemSortMode = GetParam().mode;
    EXPECT_EQ(gGetItemSortKey(&GetParam().item), GetParam().key);
}

// The lower digits are the kind times 10000 plus the id, so kind 8 with id 123 gives 80123. Kinds
// that come later in a mode are raised by 50, and kind 9 in mode 2 by 60: (9 + 60) * 10000 + 123 =
// 690123. Modes 3 and 4 put rarity and level above that. An empty record gets the int32 maximum in
// any mode, an unknown one included, so it sorts last.
const KeyCase kKeyCases[] = {
    {"Mode0Kind8First", 0, Item(123, 8), 80123},
    {"Mode0Kind9Later", 0, Item(123, 9), 590123},
    {"Mode0Kind0Later", 0, Item(123, 0), 500123},
    {"Mode1Kind19First", 1, Item(123, 19), 190123},
    {"Mode1Kind1Later", 1, Item(123, 1), 510123},
    {"Mode2Kind9Last", 2, Item(123, 9), 690123},
    {"Mode2Kind1Middle", 2, Item(123, 1), 510123},
    {"Mode2Kind22First", 2, Item(123, 22), 220123},
    {"Mode3RarityThenKind", 3, Item(123, 5, 7), 3550123},
    {"Mode4LevelThenKind", 4, Item(123, 5, 7, 10), 144550123},
    {"UnknownModeGivesZero", 5, Item(123, 5), 0},
    {"EmptyRecordLastInMode0", 0, Item(0, 5), 2147483647},
    {"EmptyRecordLastInMode4", 4, Item(0, 5), 2147483647},
    {"EmptyRecordInAnUnknownMode", 9, Item(0, 5), 2147483647},
};
// The case names become part of the test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Table, ItemSortKey, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<int32_t> Keys(const stcItemWork* entries, int32_t n) {
    std::vector<int32_t> keys;
    for (int32_t i = 0; i < n; ++i) keys.push_back(gGetItemSortKey(&entries[i]));
    return keys;
}

// Every mode over a bag of 40 counted entries with holes among them: rising
// keys, the holes at the end, each record moved whole.
TEST_F(ItemSort, SortsTheCountedEntriesWithEmptyRecordsLast) {
    for (int32_t mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        g_GameWork.itemSortMode = mode;
        std::vector<uint16_t> ids;
        for (int32_t i = 0; i < 40; ++i) {
            const bool hole = i % 7 == 3;
            // 101 is prime and i stays below it, so the ids are distinct and can be matched one to
            // one after the sort.
            const uint16_t id = static_cast<uint16_t>(1000 + (i * 37) % 101);
            g_GameWork.bag[i] = hole ? stcItemWork() : Item(id, uint8_t((i * 11) % 28), uint8_t((i * 53) % 256),
                                                          int16_t((i * 17) % 60));
            // Ties the name to the id, which shows later whether a record was moved whole or only
            // its key fields.
            std::snprintf(g_GameWork.bag[i].name, sizeof g_GameWork.bag[i].name, "n%u", g_GameWork.bag[i].itemId);
            if (!hole) ids.push_back(id);
        }
        g_GameWork.bag[45] = Item(7, 1);  // beyond the count: left where it is
        g_GameWork.g_ItemListCounts[0] = 40;
        EXPECT_EQ(gSortItemList(kItemListBag), 1);
        const std::vector<int32_t> keys = Keys(g_GameWork.bag, 40);
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        std::vector<uint16_t> sorted;
        for (int32_t i = 0; i < 40; ++i) {
            const stcItemWork& entry = g_GameWork.bag[i];
            if (entry.itemId == 0) continue;
            sorted.push_back(entry.itemId);
            EXPECT_EQ(std::string(entry.name), "n" + std::to_string(entry.itemId));
        }
        // Of the 40 entries, i = 3, 10, 17, 24, 31 and 38 are holes, so the first hole lands at
        // index 34.
        EXPECT_EQ(g_GameWork.bag[40 - 6].itemId, 0);
        std::sort(ids.begin(), ids.end());
        std::sort(sorted.begin(), sorted.end());
        // Equal lists mean that no record was lost or doubled.
        EXPECT_EQ(sorted, ids);
        EXPECT_EQ(g_GameWork.bag[45].itemId, 7);
    }
}

// In mode 4 the higher level comes first: 40, 9, 2. In mode 3 the equal rarities leave the order
// to the ids, and raising the first record, id 1, to rarity 200 then sends it to the end.
TEST_F(ItemSort, LevelAndRarityOrder) {
    g_GameWork.itemSortMode = 4;
    g_ShopItemList[0] = Item(1, 3, 50, 2);
    g_ShopItemList[1] = Item(2, 3, 50, 40);
    g_ShopItemList[2] = Item(3, 3, 50, 9);
    g_GameWork.shopItemCount = 3;
    gSortItemList(kItemListShop);
    EXPECT_EQ(g_ShopItemList[0].itemId, 2);
    EXPECT_EQ(g_ShopItemList[1].itemId, 3);
    EXPECT_EQ(g_ShopItemList[2].itemId, 1);

    g_GameWork.itemSortMode = 3;
    gSortItemList(kItemListShop);  // equal rarities: by id
    g_ShopItemList[0].rarity = 200;
    gSortItemList(kItemListShop);
    EXPECT_EQ(g_ShopItemList[0].itemId, 2);
    EXPECT_EQ(g_ShopItemList[1].itemId, 3);
    EXPECT_EQ(g_ShopItemList[2].itemId, 1);
}

// Only counted entries take part. With a count of 1, ids 9 and 3 stay as they are although they
// are out of order; with 2 they are exchanged. An unknown list number also returns 1.
TEST_F(ItemSort, ShortAndUnknownLists) {
    g_GameWork.itemSortMode = 0;
    g_GameWork.bag[0] = Item(9, 1);
    g_GameWork.bag[1] = Item(3, 1);
    g_GameWork.g_ItemListCounts[0] = 1;  // one counted entry: nothing to do
    EXPECT_EQ(gSortItemList(kItemListBag), 1);
    EXPECT_EQ(g_GameWork.bag[0].itemId, 9);
    g_GameWork.g_ItemListCounts[0] = 2;
    gSortItemList(kItemListBag);
    EXPECT_EQ(g_GameWork.bag[0].itemId, 3);
    EXPECT_EQ(gSortItemList(7), 1);
}

}  // namespace
