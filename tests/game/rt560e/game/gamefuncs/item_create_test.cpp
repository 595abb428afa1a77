/*
 * Tests how items are rolled, built from table rows, recalculated, offered and stored. A scripted
 * random source supplies the draws and records the range of each one, so many tests fix not just
 * the result but also the number and order of draws. Adding or moving a draw in the item code
 * therefore breaks them. Small item and habit tables are bound for the tests, and the game work is
 * reloaded from a fresh image. Creation copies row values into the record, and a later change to
 * level, habits or bonus shows in stats and price only after mRecalc.
 */
#include "game/rt560e/game/gamefuncs/item_create.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/game/rt560e/game/gamefuncs/item_test_tables.h"
#include "tests/game/rt560e/game/gamefuncs/scripted_rand.h"

namespace {

using fixtures::HabitTableRow;
using fixtures::ItemTableRow;
using item_tests::RandomByteDraw;

// Longer than the 62 characters that an item record keeps of a row's name.
const std::string kLongName(70, 'x');

// Items of kind 3 pick among habits 1, 2, 21 and 22 (one weight each, in
// that order: a pick draws gRand(4)).
std::vector<ItemTableRow> ItemRows() {
    // Row 100 fills nearly every field and 101 fixes its first habit. Rows 200, 201, 5101 and 260
    // steer the rarity roll by rank or id. Row 500 has round stats, which keep the recalculation
    // easy to follow.
    return {
        ItemTableRow(100).price(1000).stat(0, 10).stat(1, -20).stat(2, 30).stat(4, 5).stat(7, 100).kind(3).rank(5)
            .name("Blade").byte22(1).byte26(2).effects(7, 8, 9, 10).copied(11, 12, 13, 14, 15),
        ItemTableRow(101).price(1000).stat(0, 10).kind(3).rank(5).firstHabit(71).name("Fixed"),
        ItemTableRow(200).price(10).kind(3).rank(40),
        ItemTableRow(201).price(10).kind(3).rank(-3),
        ItemTableRow(5101).price(10).kind(3).rank(1),
        ItemTableRow(260).price(10).kind(3).rank(1),
        ItemTableRow(4050).price(100).stat(2, 1000).stat(5, 500).stat(6, 500).kind(3),
        ItemTableRow(400).price(10).kind(3).name(kLongName),
        ItemTableRow(500).price(1000).stat(0, 1000).stat(1, -1000).kind(3),
    };
}

std::vector<HabitTableRow> HabitRows() {
    // The four habits with a weight for kind 3 can be picked at random for the test items. The
    // others are reached by id. The caps matter as well: 50 stops at 20, while 51 is high enough
    // to show a formula's own result.
    return {
        HabitTableRow(1).cap(500).formula(2).weight(3, 1),
        HabitTableRow(2).cap(500).formula(1).weight(3, 1),
        HabitTableRow(21).cap(500).formula(7).passiveSkill(800).weight(3, 1),
        HabitTableRow(22).cap(500).formula(7).passiveSkill(801).weight(3, 1),
        HabitTableRow(71).cap(50).formula(5),
        HabitTableRow(72).cap(50).formula(2),
        HabitTableRow(113).cap(50).formula(2),
        HabitTableRow(114).cap(50).formula(2),
        HabitTableRow(31).cap(99).formula(6),
        HabitTableRow(32).cap(99).formula(3),
        HabitTableRow(9).cap(500).formula(3),
        HabitTableRow(11).cap(500).formula(3),
        HabitTableRow(50).cap(20).formula(0),
        HabitTableRow(51).cap(5000).formula(0),
        HabitTableRow(52).cap(5000).formula(4),
        HabitTableRow(53).cap(5000).formula(3),
    };
}

class ItemCreate : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        mTables.bind(&g_ItemDat, fixtures::MakeItemTable(ItemRows()), "mitem.dat");
        mTables.bind(&g_HabitDat, fixtures::MakeHabitTable(HabitRows()), "HABIT.dat");
    }
    void TearDown() override { Reset(); }
    // Loads a fresh game work image, which empties the bag, the warehouse and the offers. The
    // overflow item and the encyclopedia hook are set separately because they are globals of their
    // own.
    static void Reset() {
        fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        g_OverflowItem.mClear();
        // Replaced by a function that does nothing, so the tests need no encyclopedia data when an
        // item is registered.
        g_RegisterItemInEncyclopedia = [](const stcItemWork*) {};
    }

    item_tests::BoundTables mTables;
    item_tests::ScriptedRand mRand;
};

// ---------------------------------------------------------------- rarity roll

struct RarityCase {
    const char* name;
    int32_t mode;
    // The values that the draws return, in order.
    std::vector<int32_t> script;
    int32_t rarity;
    // The range requested by each draw. Comparing it catches an extra, missing or reordered draw
    // even when the rarity comes out right.
    std::vector<int32_t> asked;
};

class ItemRarityRoll : public ItemCreate, public ::testing::WithParamInterface<RarityCase> {};

TEST_P(ItemRarityRoll, DrawsInItsOrder) {
    const RarityCase& c = GetParam();
    mRand.set(c.script);
    EXPECT_EQ(gRollItemRarity(c.mode), c.rarity);
    EXPECT_EQ(mRand.asked(), c.asked);
}

// Modes from 1000 give the rest as a fixed rarity without a draw, and modes 5 to 7 take one draw
// from a smaller range. The lower modes draw from 256 and may reject a low value. In the mode 1
// case, 5 is rejected by 999, the first 10 by 699, and the second 10 is kept by 700, so three
// pairs of draws are asked for.
const RarityCase kRarityCases[] = {
    {"FixedRarity", 1005, {}, 5, {}},
    {"FixedRarity79", 1079, {}, 79, {}},
    {"Mode5", 5, {191}, 191, {192}},
    {"Mode6", 6, {127}, 127, {128}},
    {"Mode7", 7, {63}, 63, {64}},
    // A value below 8 passes both tests, each a draw of its own.
    {"Mode4KeepsEverything", 4, {3, 999, 999}, 3, {256, 1000, 1000}},
    {"Mode1RedrawsBelow8ThenKeepsAPassed10", 1, {5, 999, 10, 699, 10, 700}, 10,
     {256, 1000, 256, 1000, 256, 1000}},
    {"Mode2Keeps7", 2, {7, 500, 500}, 7, {256, 1000, 1000}},
    {"Mode3SecondTestRedraws", 3, {7, 250, 249, 40}, 40, {256, 1000, 1000, 256}},
    {"Mode0RedrawsBelow32", 0, {3, 999, 20, 999, 40}, 40, {256, 1000, 256, 1000, 256}},
    {"Mode0DrawsNoTestAt32", 0, {32}, 32, {256}},
    {"NegativeModeAsMode0", -3, {31, 999, 33}, 33, {256, 1000, 256}},
    {"Mode999AsMode0", 999, {0, 999, 255}, 255, {256, 1000, 256}},
};
INSTANTIATE_TEST_SUITE_P(Table, ItemRarityRoll, ::testing::ValuesIn(kRarityCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemCreate, Mode0NeverGivesARarityBelow32) {
    mRand.set({});
    // A fixed seed makes a failure repeatable. The script is empty, so these values come from the
    // generator.
    gSeedRand(12345);
    for (int32_t i = 0; i < 2000; ++i) ASSERT_GE(gRollItemRarity(0), 32);
}

TEST(ItemRarity, ClassAndStatPercent) {
    struct Case {
        int32_t rarity, rarityClass, percent;
    };
    // The limits lie at 8 and 32. The percentage scales the row's stats at creation, so a row stat
    // of 10 becomes 15 at rarity 7.
    for (const Case& c : {Case{0, 2, 150}, Case{7, 2, 150}, Case{8, 1, 125}, Case{31, 1, 125}, Case{32, 0, 100},
                          Case{255, 0, 100}}) {
        EXPECT_EQ(gGetRarityClass(c.rarity), c.rarityClass) << c.rarity;
        EXPECT_EQ(gGetRarityStatPercent(c.rarity), c.percent) << c.rarity;
    }
}

// ---------------------------------------------------------------- creation

TEST_F(ItemCreate, ARarity7ItemFromItsRow) {
    // Three habits: 1, 2 and 21, with random bytes 5, 6 and 7.
    mRand.set({2, 0, RandomByteDraw(5), 1, RandomByteDraw(6), 2, RandomByteDraw(7)});
    stcItemWork item;
    ASSERT_EQ(item.mCreate(100, 1007, 0), 0);
    // Mode 1007 fixes the rarity, so the first draw is the habit count: 2 of 3 means three habits.
    // Each habit then takes two draws, one for the pick among the four weighted habits and one for
    // its random byte.
    EXPECT_EQ(mRand.asked(), (std::vector<int32_t>{3, 4, 2816, 4, 2816, 4, 2816}));
    EXPECT_EQ(item.itemId, 100);
    EXPECT_EQ(item.rarity, 7);
    EXPECT_EQ(item.rarityClass, 2);
    // Four usable entries plus two for rarity class 2. At class 0 the number is 4.
    EXPECT_EQ(item.habitSlots, 6);
    EXPECT_EQ(item.word204, 99);
    EXPECT_EQ(item.byte208, 3);
    EXPECT_EQ(item.byte211, 3);
    EXPECT_EQ(item.kind, 3);
    EXPECT_EQ(item.rowRank, 5);
    EXPECT_EQ(item.level, 0);
    EXPECT_STREQ(item.name, "Blade");
    // 150 percent of the row, cut towards zero: 5 becomes 7, and -20 becomes -30.
    const int64_t base[8] = {15, -30, 45, 0, 7, 0, 0, 150};
    for (int32_t j = 0; j < 8; ++j) EXPECT_EQ(item.baseStat[j], base[j]) << j;

    // Habit 1 (formula 2: rank 5 / 5 + 1) adds 2 to stat 0, habit 2
    // (formula 1: rank 5 + 3) 8 to stat 1; habit 21 adds to no stat.
    const uint16_t ids[3] = {1, 2, 21};
    const int32_t levels[3] = {2, 8, 1};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(item.habit[i].habitId, ids[i]) << i;
        EXPECT_EQ(item.habit[i].randomByte, 5 + i) << i;
        EXPECT_EQ(item.habit[i].habitLevel, levels[i]) << i;
    }
    EXPECT_EQ(item.habit[3].habitId, 0);
    // The passive skill of habit 21, taken from its row.
    EXPECT_EQ(item.habitExtra, 800);
    // The base stats plus the habits: 15 + 2 = 17 and -30 + 8 = -22. The base stats themselves are
    // not changed, so a later recalculation starts from them again.
    const int64_t stats[8] = {17, -22, 45, 0, 7, 0, 0, 150};
    for (int32_t j = 0; j < 8; ++j) EXPECT_EQ(item.stat[j], stats[j]) << j;
    // The factor 2 goes with rarity class 2. The 23 is 20 plus one for each of the three habits,
    // which gives 2300.
    EXPECT_EQ(item.price, 1000 * 2 * 23 / 20);

    // Level 10 with the three habits of multiplier 0.
    item.level = 10;
    // Setting the level changes nothing by itself; stats and price follow with this call.
    item.mRecalc();
    // The level joins the sum: 1000 x 2 x (20 + 10 + 3) / 20 = 3300.
    EXPECT_EQ(item.price, 3300);
}

TEST_F(ItemCreate, RowBytesAreCopiedToTheirPlaces) {
    mRand.set({0, 0, 0});
    stcItemWork item;
    ASSERT_EQ(item.mCreate(100, 1100, 0), 0);
    EXPECT_EQ(item.byte232, 1);
    EXPECT_EQ(item.byte234, 2);
    // The four effect bytes 7, 8, 9, 10 change places in pairs: the row's last two come first in
    // the record.
    EXPECT_EQ(item.rowBytes[0], 9);
    EXPECT_EQ(item.rowBytes[1], 10);
    EXPECT_EQ(item.rowBytes[2], 7);
    EXPECT_EQ(item.rowBytes[3], 8);
    EXPECT_EQ(item.byte237, 11);
    EXPECT_EQ(item.byte235, 12);
    EXPECT_EQ(item.baseRank, 13);
    EXPECT_EQ(item.byte239, 14);
    EXPECT_EQ(item.byte243, 15);
    EXPECT_EQ(item.rankOverride, kNoRankOverride);
    EXPECT_EQ(item.rarityClass, 0);
    EXPECT_EQ(item.habitSlots, 4);
    // At rarity 7 the same field holds 99, so it depends on the rarity and is not a plain row
    // value.
    EXPECT_EQ(item.word204, 29);
    EXPECT_EQ(item.byte208, 1);
}

// The range of the first draw reveals the path taken: 8 is the roll for rare items, 128 is mode 6,
// 256 is mode 0, and 3 is the habit count when the rarity needed no draw.
struct RareCase {
    const char* name;
    uint16_t id;
    int32_t mode;
    bool withHabits;
    std::vector<int32_t> script;
    int32_t rarity;
    int32_t firstAsked;
};

class ItemCreateRarity : public ItemCreate, public ::testing::WithParamInterface<RareCase> {};

TEST_P(ItemCreateRarity, ByRankIdAndMode) {
    const RareCase& c = GetParam();
    mRand.set(c.script);
    stcItemWork item;
    // Creation with given habits takes four pointers, here null, and follows slightly different
    // rarity rules from mCreate.
    const int32_t result = c.withHabits ? item.mCreateWithHabits(c.id, c.mode, nullptr, nullptr, nullptr, nullptr)
                                        : item.mCreate(c.id, c.mode, 0);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(item.rarity, c.rarity);
    ASSERT_FALSE(mRand.asked().empty());
    EXPECT_EQ(mRand.asked()[0], c.firstAsked);
}

// Rank 40 draws below 8 in both ways of creation, even against a fixed mode such as 1100. Id 5101
// does so only through mCreate. Id 260 ignores mode 1005 and rolls mode 0: 5 is below 32, its test
// draw of 0 is used up, and 40 is kept.
const RareCase kRareCases[] = {
    {"Rank40DrawsBelow8", 200, 1100, false, {6}, 6, 8},
    {"NegativeRankRollsTheMode", 201, 6, false, {100}, 100, 128},
    {"Id5101DrawsBelow8", 5101, 1100, false, {3}, 3, 8},
    {"Id5101WithGivenHabitsRollsTheMode", 5101, 6, true, {100}, 100, 128},
    {"Rank40WithGivenHabitsDrawsBelow8", 200, 6, true, {2}, 2, 8},
    {"Id260RollsMode0", 260, 1005, false, {5, 0, 40}, 40, 256},
    {"Mode1005", 100, 1005, false, {0}, 5, 3},
};
INSTANTIATE_TEST_SUITE_P(Table, ItemCreateRarity, ::testing::ValuesIn(kRareCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemCreate, AnIdWithoutARowLeavesTheRecordCleared) {
    for (uint16_t id : {uint16_t(0), uint16_t(999)}) {
        stcItemWork item;
        // Fills the record with a pattern so that fields left unwritten would show. The failed
        // creation has to clear the old content, not just return -1.
        std::memset(static_cast<void*>(&item), 0x5A, sizeof item);
        EXPECT_EQ(item.mCreate(id, 0, 0), -1);
        const stcItemWork cleared;
        EXPECT_EQ(std::memcmp(&item, &cleared, sizeof item), 0) << id;
        EXPECT_EQ(item.mCreateWithHabits(id, 0, nullptr, nullptr, nullptr, nullptr), -1);
    }
    // The row is looked up before the first draw, so a failed creation does not shift the random
    // sequence.
    EXPECT_EQ(mRand.askedCount(), 0);
}

TEST_F(ItemCreate, TheRowsFixedFirstHabitIsNotDrawn) {
    // Two habits: 71 from the row, then a drawn 22.
    mRand.set({1, RandomByteDraw(1), 3, RandomByteDraw(2)});
    stcItemWork item;
    ASSERT_EQ(item.mCreate(101, 1100, 0), 0);
    // The fixed habit needs no pick from the pool but still draws its random byte, hence 2816
    // straight after the count. The second habit takes both draws.
    EXPECT_EQ(mRand.asked(), (std::vector<int32_t>{3, 2816, 4, 2816}));
    EXPECT_EQ(item.habit[0].habitId, 71);
    EXPECT_EQ(item.habit[0].habitLevel, 1);
    EXPECT_EQ(item.habit[1].habitId, 22);
    EXPECT_EQ(item.habitExtra, 801);
}

TEST_F(ItemCreate, ALongRowNameIsCutTo62) {
    mRand.set({0, 0, 0});
    stcItemWork item;
    ASSERT_EQ(item.mCreate(400, 1100, 0), 0);
    EXPECT_EQ(std::string(item.name), kLongName.substr(0, 62));
}

TEST_F(ItemCreate, GivenHabitsAreCopiedWholeWithoutDraws) {
    // The fields are level, habit id, random byte and multiplier, in this order.
    stcItemHabit a{7, 2, 33, 1};
    stcItemHabit c{9, 11, 44, 0};
    mRand.set({});
    stcItemWork item;
    // A null pointer leaves its entry empty. The third habit stays at index 2 and does not move
    // up.
    ASSERT_EQ(item.mCreateWithHabits(100, 1100, &a, nullptr, &c, nullptr), 0);
    EXPECT_EQ(mRand.askedCount(), 0);
    EXPECT_EQ(item.habit[0].habitLevel, 7);
    EXPECT_EQ(item.habit[0].multiplier, 1);
    EXPECT_EQ(item.habit[1].habitId, 0);
    EXPECT_EQ(item.habit[2].randomByte, 44);
    // Habit 2 of level 7 and multiplier 1 adds 14 to stat 1; habit 11 adds 9
    // to stats 0 and 2.
    EXPECT_EQ(item.stat[0], 10 + 9);
    EXPECT_EQ(item.stat[1], -20 + 14);
    EXPECT_EQ(item.stat[2], 30 + 9);
    // Neither given habit has a passive skill in its row.
    EXPECT_EQ(item.habitExtra, 0);
}

TEST_F(ItemCreate, TaggedItemsCarryTheirOrigin) {
    // The first 8 bytes go into block408 and the remaining 56 into the note, which gives up one
    // character for its terminator.
    uint8_t tag[64] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memset(tag + 8, 'q', 56);  // no terminator: the note keeps 55
    mRand.set({0, 0, 0});
    stcItemWork item;
    EXPECT_EQ(item.mCreateTagged(100, 1100, 0, tag), 0);
    EXPECT_EQ(item.block408[7], 8);
    EXPECT_EQ(std::string(item.note.mChars), std::string(55, 'q'));
    // Id 999 has no row, and mCreate answers -1 for it. The tagged call returns 0 here too, so its
    // result does not tell whether an item was made.
    EXPECT_EQ(item.mCreateTagged(999, 1100, 0, tag), 0);
}

// ---------------------------------------------------------------- recalculation

class ItemRecalc : public ItemCreate {
protected:
    // Makes an item without habits at rarity 100, where the stats are 100 percent of the row.
    // Creation rolls a habit, so the entries are wiped and the item is recalculated to take the
    // habit's share out again.
    stcItemWork Make(uint16_t id) {
        mRand.set({0, 0, 0, 0, 0, 0});
        stcItemWork item;
        EXPECT_EQ(item.mCreate(id, 1100, 0), 0);
        for (stcItemHabit& entry : item.habit) entry = stcItemHabit{};
        item.mRecalc();
        return item;
    }
};

TEST_F(ItemRecalc, LevelAndPercent) {
    stcItemWork item = Make(500);
    EXPECT_EQ(item.stat[0], 1000);
    EXPECT_EQ(item.stat[1], -1000);
    item.level = 10;
    item.statPercent[0] = 20;
    item.mRecalc();
    // 1000 x 25 / 15 x 120 / 100 is 2000, and the level adds 10. Cutting 1666.67 to 1666 before
    // the percentage would end one lower, at 2009.
    EXPECT_EQ(item.stat[0], 2010);
    // A negative row stat without a percentage is lowered by the level.
    EXPECT_EQ(item.stat[1], -1000 * 25 / 15 - 10);
    // A zero row stat with a percentage still gains the level.
    item.statPercent[3] = 1;
    item.mRecalc();
    EXPECT_EQ(item.stat[3], 10);
    // Without habits the price grows by the level alone: 1000 x (20 + 10) / 20 = 1500.
    EXPECT_EQ(item.price, 1000 * 30 / 20);
}

TEST_F(ItemRecalc, TheBonusOf4050RaisesAndLowersWithinItsCaps) {
    stcItemWork item = Make(4050);
    struct Case {
        uint16_t bonus;
        int64_t stat2, stat5, stat6;
    };
    // The bonus is added to stat 2 and taken from stat 5, while stat 6 stays the same. At 100 that
    // gives 1100 and 400. At 30000 the sums would be 31000 and -29500, so they stop at 30000 and
    // -7000.
    for (const Case& c : {Case{0, 1000, 500, 500}, Case{100, 1100, 400, 500}, Case{30000, 30000, -7000, 500},
                          Case{60000, 30000, -7000, 500}}) {
        item.bonus = c.bonus;
        item.mRecalc();
        EXPECT_EQ(item.stat[2], c.stat2) << c.bonus;
        EXPECT_EQ(item.stat[5], c.stat5) << c.bonus;
        EXPECT_EQ(item.stat[6], c.stat6) << c.bonus;
    }
    // A zero base stat takes no bonus.
    item.baseStat[2] = 0;
    item.mRecalc();
    EXPECT_EQ(item.stat[2], 0);
    // Another item takes no bonus at all.
    stcItemWork plain = Make(500);
    plain.bonus = 500;
    plain.mRecalc();
    EXPECT_EQ(plain.stat[0], 1000);
}

struct HabitStatCase {
    const char* name;
    uint16_t habitId;
    uint8_t multiplier;
    // Indexes of the stats that the habit adds to. An empty list means that no stat may move.
    std::vector<int32_t> raised;  // stats raised by 3
    int32_t habitValue;
};

class ItemHabitStat : public ItemRecalc, public ::testing::WithParamInterface<HabitStatCase> {};

TEST_P(ItemHabitStat, AddsToItsStats) {
    const HabitStatCase& c = GetParam();
    stcItemWork item = Make(500);
    // A copy from before the habit is added, so the checks see the habit's effect alone.
    const stcItemWork before = item;
    item.habit[1] = stcItemHabit{3, c.habitId, 0, c.multiplier};
    item.mRecalc();
    // A multiplier of 0 counts once and 1 counts twice, so habit 13 adds 3 x 2 = 6 to its stats.
    // Habit 31 raises no stat, so its value goes unused in the loop.
    const int64_t value = c.multiplier == 0 || c.habitId < 31 ? 3 * (c.multiplier + 1) : 3;
    for (int32_t j = 0; j < 8; ++j) {
        const bool raised = std::find(c.raised.begin(), c.raised.end(), j) != c.raised.end();
        EXPECT_EQ(item.stat[j], before.stat[j] + (raised ? value : 0)) << j;
    }
    EXPECT_EQ(item.habitValue, c.habitValue);
    // Nothing beyond the stats moves: the base stats lie right behind them.
    for (int32_t j = 0; j < 8; ++j) EXPECT_EQ(item.baseStat[j], before.baseStat[j]) << j;
}

// Habits 8 and 12 to 17 have no row in the bound habit table, so the stats they raise follow from
// the id itself. Habits 31 and 32 feed habitValue instead, and the case with multiplier 0 adds
// nothing there.
const HabitStatCase kHabitStatCases[] = {
    {"Habit1", 1, 0, {0}, 0},
    {"Habit8", 8, 0, {7}, 0},
    {"Habit9AddsToNoStat", 9, 0, {}, 0},
    {"Habit11", 11, 0, {0, 2}, 0},
    {"Habit12", 12, 0, {2, 5}, 0},
    {"Habit13", 13, 1, {1, 4}, 0},
    {"Habit14", 14, 0, {2, 4}, 0},
    {"Habit15", 15, 0, {3, 7}, 0},
    {"Habit16", 16, 0, {2, 6}, 0},
    {"Habit17", 17, 0, {5, 6}, 0},
    {"Habit31WithAMultiplier", 31, 1, {}, 3},
    {"Habit32WithoutAMultiplier", 32, 0, {}, 0},
    {"Habit21AddsNothing", 21, 0, {}, 0},
};
INSTANTIATE_TEST_SUITE_P(Table, ItemHabitStat, ::testing::ValuesIn(kHabitStatCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemRecalc, TheHabitValueStopsAt127AndUnusedSlotsCountForNothing) {
    stcItemWork item = Make(500);
    // Four habits of level 90 would come to 360, far above the limit of 127.
    for (int32_t i = 0; i < 4; ++i) item.habit[i] = stcItemHabit{90, 31, 0, 1};
    item.habit[5] = stcItemHabit{90, 1, 0, 0};  // beyond the four usable entries
    item.mRecalc();
    EXPECT_EQ(item.habitValue, 127);
    EXPECT_EQ(item.stat[0], 1000);
    // A habit of multiplier 1 counts two in the price, so the four add 8. The entry beyond the
    // usable ones adds nothing, or stat 0 would be 1090 as well.
    EXPECT_EQ(item.price, 1000 * (20 + 8) / 20);
}

TEST_F(ItemRecalc, AnEmptyOrUnknownItemIsLeftAlone) {
    stcItemWork item;
    // A marker value. It survives only if the recalculation returns before it writes to the stats.
    item.stat[0] = 77;
    item.itemId = 999;
    item.mRecalc();
    EXPECT_EQ(item.stat[0], 77);
}

// ---------------------------------------------------------------- habit levels

struct LevelCase {
    const char* name;
    uint16_t habitId;
    // Passed to mCalcHabitLevel as they stand. The type comes from the call and not from the
    // habit's row, so habit 51 can serve for several formulas.
    int32_t type, n, flag, percent;
    // The level before the call, which matters for the types that leave it as it is.
    int32_t startLevel;
    // The rank is stored in an unsigned byte but read as signed, so uint8_t(-6) stands for rank
    // -6.
    uint8_t rank, rarityClass;
    std::vector<int32_t> script;
    int32_t level;
    uint8_t multiplier;
};

class ItemHabitLevel : public ItemCreate, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(ItemHabitLevel, ByFormula) {
    const LevelCase& c = GetParam();
    // No creation is needed: the calculation uses the item's rank and rarity class and the entry
    // passed in.
    stcItemWork item;
    item.rowRank = c.rank;
    item.rarityClass = c.rarityClass;
    stcItemHabit entry{c.startLevel, c.habitId, 0, 0};
    mRand.set(c.script);
    item.mCalcHabitLevel(&entry, c.type, c.n, c.flag, c.percent);
    EXPECT_EQ(entry.habitLevel, c.level);
    EXPECT_EQ(entry.multiplier, c.multiplier);
}

// Type 2 adds n / 20, rank / 5 and 1: n 40 at rank 10 gives 2 + 2 + 1 = 5, and rank -7 gives -1 +
// 1 = 0. The same formula would give habits 72 and 114 a level of 12, but they end at 1, while 113
// keeps 12 and gets a multiplier. A percentage is applied to the result, so 10 less 30 percent is
// 7. Without a habit row no cap applies, and rank 100 reaches 103.
const LevelCase kLevelCases[] = {
    // b = 5 + 6 = 11; 121 x (40 + 80) x 5 x 2 / 20000 = 7.
    {"Type0", 51, 0, 0, 0, 0, 0, 5, 0, {80}, 7, 0},
    {"Type0NeverBelow1", 51, 0, 0, 0, 0, 0, uint8_t(-6), 0, {0}, 1, 0},
    {"Type0HeldToTheCap", 50, 0, 0, 0, 0, 0, 60, 2, {80}, 20, 0},
    // n 5: b = 1 + 6 + 1 = 8, x 4; 64 x 40 x 5 x 4 / 20000 = 2, below 10: 10 + 4.
    {"Type0OfferAtLeast10", 51, 0, 5, 0, 0, 0, 1, 0, {0, 4}, 14, 0},
    {"Type1", 51, 1, 100, 1, 0, 0, 5, 0, {}, 2 + 5 + 3 + 1, 0},
    {"Type2", 51, 2, 40, 0, 0, 0, 10, 0, {}, 2 + 2 + 1, 0},
    {"Type2NegativeRank", 51, 2, 0, 0, 0, 0, uint8_t(-7), 0, {}, 0, 0},
    {"Type4Class0", 52, 4, 0, 0, 0, 0, 5, 0, {}, 3, 0},
    {"Type4Class2", 52, 4, 0, 0, 0, 0, 5, 2, {}, 1, 0},
    {"Type5", 51, 5, 20, 0, 0, 0, 8, 0, {}, 1 + 4 + 3, 0},
    {"Type6SetsTheMultiplier", 51, 6, 0, 0, 0, 0, 8, 0, {}, 1, 1},
    {"Type7", 51, 7, 0, 0, 0, 0, 40, 0, {}, 3, 0},
    {"Type3KeepsTheLevel", 53, 3, 0, 0, 0, 12, 40, 0, {}, 12, 0},
    {"UnknownTypeKeepsTheLevel", 53, 9, 0, 0, 0, 12, 40, 0, {}, 12, 0},
    {"PercentRaises", 53, 3, 0, 0, 50, 10, 0, 0, {}, 15, 0},
    {"PercentLowers", 53, 3, 0, 0, -30, 10, 0, 0, {}, 7, 0},
    {"Habit71OfType5TakesAThirdOfTheRank", 71, 5, 0, 0, 0, 0, 30, 0, {}, 1, 0},
    {"Habit72AlwaysEndsAt1", 72, 2, 100, 0, 0, 0, 30, 0, {}, 1, 0},
    {"Habit114AlwaysEndsAt1", 114, 2, 100, 0, 0, 0, 30, 0, {}, 1, 0},
    {"Habit113KeepsItsLevelAndGetsMultiplier1", 113, 2, 100, 0, 0, 0, 30, 0, {}, 5 + 6 + 1, 1},
    {"ANoRowHabitHasNoCap", 99, 1, 0, 0, 0, 0, 100, 0, {}, 103, 0},
};
INSTANTIATE_TEST_SUITE_P(Table, ItemHabitLevel, ::testing::ValuesIn(kLevelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemCreate, Type0WithoutOfferStaysWithin1AndTheCap) {
    stcItemWork item;
    gSeedRand(7);
    // Goes from -20 up to 113, so that both the lower limit of 1 and habit 50's cap of 20 come
    // into play.
    for (int32_t rank = -20; rank < 120; rank += 7) {
        for (int32_t k = 0; k < 3; ++k) {
            item.rowRank = static_cast<uint8_t>(rank);
            item.rarityClass = static_cast<uint8_t>(k);
            stcItemHabit entry{0, 50, 0, 0};
            item.mCalcHabitLevel(&entry, 0, 0, 1, 0);
            EXPECT_GE(entry.habitLevel, 1);
            EXPECT_LE(entry.habitLevel, 20);
        }
    }
}

// ---------------------------------------------------------------- random habits

TEST_F(ItemCreate, AnItemWithAHighHabitNeverDrawsFromTheHighPool) {
    stcItemWork item;
    item.rowRank = 10;
    // A first draw of 97 selects the high pool, whose ids start at 201, so entry 14 is 215.
    mRand.set({97, 14, RandomByteDraw(9)});
    item.mAddRandomHabit(2);
    EXPECT_EQ(item.habit[2].habitId, 215);  // pool 4, entry 14 of 25
    EXPECT_EQ(item.habit[2].randomByte, 9);

    // The same draws again, but entry 2 now holds a high habit. The pick falls back to the first
    // pool, which the requested range of 15 instead of 25 shows.
    mRand.set({97, 14, 0});
    item.mAddRandomHabit(3);
    EXPECT_EQ(item.habit[3].habitId, 17);  // pool 0, entry 14 of 15
    EXPECT_EQ(mRand.asked(), (std::vector<int32_t>{100, 15, 2816}));
}

TEST_F(ItemCreate, RandomHabitPools) {
    struct Case {
        int32_t r, pick;
        uint16_t id;
        int32_t size;
    };
    // The first draw, out of 100, selects the pool: 0 to 39, 40 to 74, 75 to 84, 85 to 94, and 95
    // upwards. Most cases sit on the edge of a band. The second draw has the pool's size as its
    // range.
    for (const Case& c : {Case{0, 0, 1, 15}, Case{39, 8, 11, 15}, Case{40, 17, 48, 18}, Case{74, 6, 31, 18},
                          Case{75, 7, 111, 8}, Case{84, 3, 65, 8}, Case{85, 8, 59, 9}, Case{94, 0, 51, 9},
                          Case{95, 0, 201, 25}}) {
        stcItemWork item;
        mRand.set({c.r, c.pick, 0});
        item.mAddRandomHabit(0);
        EXPECT_EQ(item.habit[0].habitId, c.id) << c.r;
        EXPECT_EQ(mRand.asked()[1], c.size) << c.r;
    }
    stcItemWork item;
    mRand.set({});
    // A record has entries 0 to 7. An index outside them is ignored before a draw is made.
    item.mAddRandomHabit(8);
    item.mAddRandomHabit(-1);
    EXPECT_EQ(mRand.askedCount(), 0);
}

TEST_F(ItemCreate, CompactHabitsKeepsTheirOrder) {
    stcItemWork item;
    // Only the first five entries take part. Habits 11, 13 and 14 move up to 0, 1 and 2, while 16
    // at index 6 stays where it is.
    item.habitSlots = 5;
    item.habit[1] = stcItemHabit{1, 11, 0, 0};
    item.habit[3] = stcItemHabit{1, 13, 0, 0};
    item.habit[4] = stcItemHabit{1, 14, 0, 0};
    item.habit[6] = stcItemHabit{1, 16, 0, 0};  // beyond the usable entries
    item.mCompactHabits();
    const uint16_t expected[8] = {11, 13, 14, 0, 0, 0, 16, 0};
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(item.habit[i].habitId, expected[i]) << i;
}

// ---------------------------------------------------------------- offers

TEST_F(ItemCreate, HabitOffersSpendTheirBudget) {
    stcItemWork item;
    item.kind = 3;
    item.rowRank = 8;  // budget 8 / 8 + 20 / 20 + 0 = 2
    // Count 5 + 2 = 7; offers 0 and 1 take offered habits (72 and 71), the
    // third finds the budget spent and keeps its pick.
    std::vector<int32_t> script = {2};
    // A full offer takes four draws: a pick from the pool, a chance out of 101, a pick among 14
    // offered habits, and the random byte. The offered habit replaces the pool's pick.
    script.insert(script.end(), {0, 10, 13, RandomByteDraw(1)});
    script.insert(script.end(), {1, 10, 12, RandomByteDraw(2)});
    // With the budget spent, the chance and the second pick are not drawn at all, so two values
    // are enough for this offer.
    script.insert(script.end(), {2, RandomByteDraw(3)});
    mRand.set(script);
    item.mRollHabitOffers(20);
    EXPECT_EQ(g_GameWork.habitOfferCount, 7);
    EXPECT_EQ(g_GameWork.g_HabitOffers[0].habitId, 72);
    EXPECT_EQ(g_GameWork.g_HabitOffers[0].habitLevel, 1);
    EXPECT_EQ(g_GameWork.g_HabitOffers[1].habitId, 71);
    EXPECT_EQ(g_GameWork.g_HabitOffers[1].habitLevel, 1);
    EXPECT_EQ(g_GameWork.g_HabitOffers[2].habitId, 21);
    EXPECT_EQ(g_GameWork.g_HabitOffers[2].randomByte, 3);
    const std::vector<int32_t> asked = mRand.asked();
    // The script ends after eleven draws. The twelfth range is the start of the fourth offer.
    EXPECT_EQ(std::vector<int32_t>(asked.begin(), asked.begin() + 12),
              (std::vector<int32_t>{3, 4, 101, 14, 2816, 4, 101, 14, 2816, 4, 2816, 4}));
}

TEST_F(ItemCreate, OfferCountsStopAt8) {
    stcItemWork item;
    item.kind = 3;
    item.rarityClass = 2;
    mRand.set({2});
    // Five plus the draw of 2 is already 7. Rarity class 2 raises the count further, and it is
    // held to 8.
    item.mRollHabitOffers(0);
    EXPECT_EQ(g_GameWork.habitOfferCount, 8);
}

// ---------------------------------------------------------------- storing

TEST_F(ItemCreate, CreateAndStoreFallsThroughTheLists) {
    stcItemWork record;
    // The result tells where the item went: -2 without a row, 0 when made but not stored, 1 for
    // the bag, 2 for the warehouse, and -1 when both are full and the item lands in
    // g_OverflowItem.
    EXPECT_EQ(gCreateAndStoreItem(&record, 999, 5, true), -2);
    EXPECT_EQ(gCreateAndStoreItem(&record, 100, 5, false), 0);
    EXPECT_EQ(record.rarity, 5);
    EXPECT_EQ(gGetItemListCount(kItemListBag), 0);
    EXPECT_EQ(gCreateAndStoreItem(&record, 100, 5, true), 1);
    EXPECT_EQ(g_GameWork.bag[0].itemId, 100);

    // An id other than 0 is enough to make an entry count as taken, even though id 1 has no row.
    for (int32_t i = 0; i < kBagCapacity; ++i) g_GameWork.bag[i].itemId = 1;
    EXPECT_EQ(gCreateAndStoreItem(&record, 100, 5, true), 2);
    for (int32_t i = 0; i < kWarehouseCapacity; ++i) g_GameWork.warehouse[i].itemId = 1;
    // Uses another id and rarity than the calls before, so the overflow item cannot be mistaken
    // for an earlier one.
    EXPECT_EQ(gCreateAndStoreItem(&record, 500, 9, true), -1);
    EXPECT_EQ(g_OverflowItem.itemId, 500);
    EXPECT_EQ(g_OverflowItem.rarity, 9);
}

TEST_F(ItemCreate, ANegativeRarityIsARollMode) {
    mRand.set({100});
    stcItemWork record;
    EXPECT_EQ(gCreateAndStoreItem(&record, 100, -6, false), 0);  // mode 5
    EXPECT_EQ(mRand.asked()[0], 192);
    EXPECT_EQ(record.rarity, 100);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- rewards

struct RewardCase {
    const char* name;
    // The game work's item rank level, from which the highest allowed rank follows.
    uint8_t rankLevel;
    uint16_t id;
    // Signed, because a row's rank may be negative and such an item is kept.
    int8_t rank;
    bool kept;
};

// Items of kind 22 are never picked at random: a replaced item becomes the
// fallback 2001.
class ItemReward : public ::testing::Test, public ::testing::WithParamInterface<RewardCase> {
protected:
    void SetUp() override {
        fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        const RewardCase& c = GetParam();
        // The table is built for the case: one row with the id and rank under test, and the
        // fallback's row.
        mTables.bind(&g_ItemDat,
                     fixtures::MakeItemTable({ItemTableRow(c.id).kind(22).rank(c.rank).name("Row name"),
                                              ItemTableRow(2001).kind(22).name("Fallback")}),
                     "mitem.dat");
    }
    item_tests::BoundTables mTables;
};

TEST_P(ItemReward, KeptWithinTheRankCapOrReplaced) {
    const RewardCase& c = GetParam();
    g_GameWork.g_ItemRankLevel = c.rankLevel;
    stcItemWork item;
    ASSERT_EQ(item.mCreate(c.id, 1050, 0), 0);
    // The new name tells the outcomes apart. A kept item still carries it, while a replaced one
    // gets its name from the fallback's row.
    std::strcpy(item.name, "Renamed");
    EXPECT_EQ(item.mRefreshAsReward(), c.kept);
    if (c.kept) {
        EXPECT_EQ(item.itemId, c.id);
        EXPECT_STREQ(item.name, "Renamed");
        EXPECT_GE(item.rarity, 32);  // rarity 50 rolled again as mode 50
    } else {
        EXPECT_EQ(item.itemId, 2001);
        EXPECT_STREQ(item.name, "Fallback");
        EXPECT_LT(item.rarity, 80);
    }
}

// The cap is 4 at level 0 and goes from 26 to 30 for levels 8 to 12. The cases at level 12 with
// rank 1 are far below it, so those replaced are refused because of their id.
const RewardCase kRewardCases[] = {
    {"Level0Cap4", 0, 100, 4, true},
    {"Level0Rank5", 0, 100, 5, false},
    {"Level8Cap26", 8, 100, 26, true},
    {"Level8Rank27", 8, 100, 27, false},
    {"Level9Cap27", 9, 100, 27, true},
    {"Level9Rank28", 9, 100, 28, false},
    {"Level10Cap28", 10, 100, 28, true},
    {"Level11Cap29", 11, 100, 29, true},
    {"Level11Rank30", 11, 100, 30, false},
    {"Level12Cap30", 12, 100, 30, true},
    {"Level12Rank31", 12, 100, 31, false},
    {"NegativeRankKept", 0, 100, -5, true},
    {"Id5003", 12, 5003, 1, false},
    {"Id5550", 12, 5550, 1, false},
    {"Id905", 12, 905, 1, false},
    {"Id2115", 12, 2115, 1, false},
    {"Id2345", 12, 2345, 1, false},
    {"Id2350", 12, 2350, 1, true},
    {"SpecialItem7001", 12, 7001, 1, false},
};
INSTANTIATE_TEST_SUITE_P(Table, ItemReward, ::testing::ValuesIn(kRewardCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Items of ranks 37, 38 and 39 to offer (game flag 3221 lets enemy ranks
// reach 39).
TEST(ItemOffers, RanksFromTheLevelWithTheHighRanksHeldMostlyBelow39) {
    fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
    ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
    gPutGameFlag(3221, 1);
    item_tests::BoundTables tables;
    tables.bind(&g_ItemDat,
                fixtures::MakeItemTable({ItemTableRow(37).kind(20).rank(37), ItemTableRow(38).kind(20).rank(38),
                                         ItemTableRow(39).kind(20).rank(39)}),
                "mitem.dat");
    // Five offers; offer 0: rank (200 + 0 + 0) / 4 + 1 = 51, held to 37 + 1.
    item_tests::ScriptedRand rand({0, 0, 69, 1, 0, 0, 0, 5});
    // Starts out empty. The offers are written to the game work and not into this record.
    stcItemWork item;
    item.mRollItemOffers(100);
    const std::vector<int32_t> asked = rand.asked();
    // The first range is the count, where 0 gives five offers. The last two belong to the item: a
    // pick among the one row of rank 38, which needs a range of 1, and a rarity out of 80.
    EXPECT_EQ(std::vector<int32_t>(asked.begin(), asked.begin() + 8),
              (std::vector<int32_t>{3, 101, 100, 2, 100, 100, 1, 80}));
    EXPECT_EQ(g_GameWork.itemOfferCount, 5);
    EXPECT_EQ(g_GameWork.g_ItemOffers[0].itemId, 38);
    EXPECT_EQ(g_GameWork.g_ItemOffers[0].rarity, 5);
    // Offers 1 to 4 run past the script, so only their limits can be checked.
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_GE(g_GameWork.g_ItemOffers[i].itemId, 37) << i;
        EXPECT_LE(g_GameWork.g_ItemOffers[i].itemId, 39) << i;
        EXPECT_LT(g_GameWork.g_ItemOffers[i].rarity, 80) << i;
    }
    // The entry behind the last offer is still empty, so no sixth offer was written.
    EXPECT_EQ(g_GameWork.g_ItemOffers[5].itemId, 0);
    // This test has no fixture to clean up after it, so it clears the flag itself. Left set, it
    // would raise the enemy rank cap for later tests.
    gPutGameFlag(3221, 0);
}

}  // namespace
