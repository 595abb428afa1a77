/*
 * Checks how gRollItemTable fills g_RolledItems, where an entry holds either an item or an amount
 * and its kind says which. The roll depends on its arguments and on global state, so a test sets
 * the game flags, g_GameWork fields or scripted random numbers first, then rolls, then reads the
 * entries back. A small item table limits what can be picked, which lets an item id stand for the
 * rule that chose it. Entry 0 has rules of its own, so it gets a separate table of cases.
 */
#include "game/rt560e/game/gamefuncs/item_roll_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/game/rt560e/game/gamefuncs/item_test_tables.h"
#include "tests/game/rt560e/game/gamefuncs/scripted_rand.h"

namespace {

using fixtures::ItemTableRow;

// One pickable item of each rank 1-3 (ids 11-13), and the fixed items that
// entry 0 may hold.
class RolledItems : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        // With one item per rank, the id in an entry shows its rank whatever the random pick was.
        // The kind 22 rows have no rank set here and serve only as fixed items.
        std::vector<ItemTableRow> rows = {ItemTableRow(11).rank(1).kind(20), ItemTableRow(12).rank(2).kind(20),
                                     ItemTableRow(13).rank(3).kind(20), ItemTableRow(2103).kind(22), ItemTableRow(2201).kind(22)};
        for (uint16_t id = 2141; id <= 2148; ++id) rows.push_back(ItemTableRow(id).kind(22));
        mTables.bind(&g_ItemDat, fixtures::MakeItemTable(rows), "mitem.dat");
    }
    void TearDown() override { Reset(); }
    // The game work and the rolled entries are globals, so they are cleared on both sides of a
    // test. A failed assert leaves only this function, but GoogleTest then skips the test body
    // because SetUp had a fatal failure.
    static void Reset() {
        fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        for (stcRolledItem& entry : g_RolledItems) entry = stcRolledItem{};
    }

    item_tests::BoundTables mTables;
    item_tests::ScriptedRand mRand;
};

TEST_F(RolledItems, Level0Mode1RanksRiseEveryFourEntries) {
    gRollItemTable(0, 1, 0);
    // At level 0 the rank is 1 + i / 4 and the id is 10 + rank: entry 3 gives 11, entry 4 gives
    // 12, entry 8 gives 13.
    const uint16_t expected[kRolledItemCount] = {11, 11, 11, 11, 12, 12, 12, 12, 13, 13};
    for (int32_t i = 0; i < kRolledItemCount; ++i) {
        EXPECT_EQ(g_RolledItems[i].kind, kRolledItem) << i;
        EXPECT_EQ(g_RolledItems[i].item.itemId, expected[i]) << i;
    }
}

TEST_F(RolledItems, TheSpecialFlagFixesRaritiesBelow80) {
    // A single table could stay below 80 by luck, so the roll is repeated.
    for (int32_t round = 0; round < 20; ++round) {
        gRollItemTable(0, 1, 1);
        for (const stcRolledItem& entry : g_RolledItems) ASSERT_LT(entry.item.rarity, 80);
    }
}

struct FirstEntryCase {
    const char* name;
    int32_t flag;  // set, 0 none
    uint16_t floorLevel;
    uint8_t mapKind;
    uint16_t mapId;
    bool fixed;
    uint16_t first, last;  // the fixed item's range
};

class RolledFirstEntry : public RolledItems, public ::testing::WithParamInterface<FirstEntryCase> {};

TEST_P(RolledFirstEntry, FixedByFloorAndMap) {
    const FirstEntryCase& c = GetParam();
    if (c.flag != 0) gPutGameFlag(c.flag, 1);
    g_GameWork.randomFloorLevel = c.floorLevel;
    g_GameWork.g_MapType = c.mapKind;
    g_GameWork.currentMap.mapId = c.mapId;
    gRollItemTable(0, 1, 0);
    const stcRolledItem& entry = g_RolledItems[0];
    if (c.fixed) {
        EXPECT_EQ(entry.kind, kRolledItem);
        EXPECT_GE(entry.item.itemId, c.first);
        EXPECT_LE(entry.item.itemId, c.last);
    } else {
        // The pickable ids are 11-13 and the fixed ones start at 2103, so an id under 100 proves
        // that no fixed item was placed.
        EXPECT_TRUE(entry.kind != kRolledItem || entry.item.itemId < 100) << entry.item.itemId;
    }
}

// Cases come in pairs around a limit, such as floor 18 against 19 for flag 3434. NothingSet reuses
// floor 19 and map 1235 to show that neither fixes the entry without its map kind or flag.
const FirstEntryCase kFirstEntryCases[] = {
    {"Flag3434OnFloor18", 3434, 18, 0, 0, true, 2103, 2103},
    {"Flag3434NotOnFloor19", 3434, 19, 0, 0, false, 0, 0},
    {"MapKind3OnFloor19", 0, 19, 3, 0, true, 2201, 2201},
    {"MapKind5OnFloor29", 0, 29, 5, 0, true, 2201, 2201},
    {"MapKind3NotOnFloor18", 0, 18, 3, 0, false, 0, 0},
    {"Flag8611OnAMap5", 8611, 0, 0, 1235, true, 2141, 2148},
    {"Flag8611NotOnAMap4", 8611, 0, 0, 1234, false, 0, 0},
    {"NothingSet", 0, 19, 0, 1235, false, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Table, RolledFirstEntry, ::testing::ValuesIn(kFirstEntryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RolledItems, AmountsByMode) {
    gRollItemTable(5, 3, 0);
    for (const stcRolledItem& entry : g_RolledItems) {
        EXPECT_EQ(entry.kind, kRolledFixedAmount);
        EXPECT_EQ(entry.value, 10);
    }
    g_GameWork.g_MapType = 7;  // no online service: nothing fixed to give
    gRollItemTable(5, 3, 0);
    for (const stcRolledItem& entry : g_RolledItems) EXPECT_EQ(entry.value, 0);

    g_GameWork.g_MapType = 0;
    std::vector<int32_t> script;
    // 24 and 25 sit on either side of the mode 2 split: a draw below 25 gives money, 25 and up
    // gives quarter money.
    for (int32_t i = 0; i < kRolledItemCount; ++i) script.push_back(i % 2 == 0 ? 24 : 25);
    mRand.set(script);
    gRollItemTable(30, 2, 0);
    // Exactly one draw out of 100 per entry, so draw i belongs to entry i. The parentheses build
    // that many copies of 100; braces would build a two-element list.
    EXPECT_EQ(mRand.asked(), std::vector<int32_t>(kRolledItemCount, 100));
    for (int32_t i = 0; i < kRolledItemCount; ++i) {
        const stcRolledItem& entry = g_RolledItems[i];
        if (i % 2 == 0) {
            EXPECT_EQ(entry.kind, kRolledMoney) << i;
            EXPECT_EQ(entry.value, gGetLevelMoneyValue(30, i)) << i;
        } else {
            EXPECT_EQ(entry.kind, kRolledQuarterMoney) << i;
            EXPECT_EQ(entry.value, gGetLevelMoneyValueQuarter(30, i)) << i;
        }
    }
}

TEST_F(RolledItems, Mode0MixesItemsAndMoney) {
    mRand.set({49, 0, 0, 0, 0});
    gRollItemTable(0, 0, 0);
    EXPECT_EQ(g_RolledItems[0].kind, kRolledItem);
    // The mode 0 limits: 49 gave an item above, 50 and 79 give money, 80 gives quarter money.
    mRand.set({50, 79, 80});
    g_GameWork.randomFloorLevel = 0;
    gRollItemTable(0, 0, 0);
    EXPECT_EQ(g_RolledItems[0].kind, kRolledMoney);
    EXPECT_EQ(g_RolledItems[1].kind, kRolledMoney);
    EXPECT_EQ(g_RolledItems[2].kind, kRolledQuarterMoney);
}

TEST_F(RolledItems, FlagsForceTheKinds) {
    gPutGameFlag(3312, 1);
    gRollItemTable(0, 0, 0);
    for (const stcRolledItem& entry : g_RolledItems) EXPECT_EQ(entry.kind, kRolledItem);
    gPutGameFlag(8611, 1);
    gRollItemTable(0, 1, 0);
    // Starts at 1 because flags 8611 and 3434 can also fix entry 0. Flag 3312 is still set here,
    // so 8611 wins over it as well as over mode 1.
    for (int32_t i = 1; i < kRolledItemCount; ++i) EXPECT_EQ(g_RolledItems[i].kind, kRolledQuarterMoney) << i;
    gPutGameFlag(8611, 0);
    gPutGameFlag(3434, 1);
    gRollItemTable(0, 3, 0);
    for (int32_t i = 1; i < kRolledItemCount; ++i) EXPECT_EQ(g_RolledItems[i].kind, kRolledItem) << i;
}

}  // namespace
