// The habit rules over fixture HABIT.dat rows: the item merge (its own pair
// rule: equal ids other than 141, or both in 31-34), the storage's merges
// (equal or both in 30-39), the caps and the int32 saturation of summed
// values, habits without a row, and the storage sort that stops after 2000
// exchanges and finishes over later calls.

#include "game/rt560e/rules/gamefuncs/habit_storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "tests/fixtures/item_list_writer.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace habit_storage_test {

using fixtures::HabitEntryDesc;
using fixtures::HabitTableRow;

// Also the cap of habit 9, so that in its merge the cap cannot hide the limit of the int32 itself.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// The ids sit on the edges of the merge ranges: 30, 31, 34, 35, 39 and 40. Habit 77 is left out on
// purpose, since the tests use it as the habit without a row.
std::vector<uint8_t> Habits() {
    return fixtures::MakeHabitTable({
        HabitTableRow(7).cap(60).name("Seven").description("The seventh habit"),
        HabitTableRow(30).cap(100).name("Thirty"),
        HabitTableRow(31).cap(90),
        HabitTableRow(34).cap(90),
        HabitTableRow(35).cap(90),
        HabitTableRow(39).cap(90),
        HabitTableRow(40).cap(50),
        HabitTableRow(141).cap(500),
        HabitTableRow(9).cap(kMax),
    });
}

// A description lists the value first, then the id, then the flag: {30, 7, 1} is habit 7 with
// value 30.
stcItemHabit Entry(const HabitEntryDesc& d) {
    stcItemHabit e{};
    const std::vector<uint8_t> bytes = fixtures::HabitEntryBytes(d);
    std::memcpy(&e, bytes.data(), sizeof e);
    return e;
}

// Overlays the whole item with a written record, so the habits pass through the stored byte layout
// and not through field assignments.
stcItemWork ItemWith(const std::vector<HabitEntryDesc>& habits, uint8_t slots = 6) {
    fixtures::GateItemDesc d;
    d.id = 1001;
    d.habitSlots = slots;
    d.habits = habits;
    const std::vector<uint8_t> bytes = fixtures::GateItemRecord(d);
    stcItemWork item;
    std::memcpy(static_cast<void*>(&item), bytes.data(), sizeof item);
    return item;
}

// The habit table is bound anew for every test, so caps and texts come from the rows above.
class HabitRules : public ::testing::Test {
protected:
    game_test::BoundTable<clsHabitDat> habits{&g_HabitDat, Habits()};
};

// Both counts take a pair from either side: two equal habits count 2 and three count 3 * 2 = 6.
// The unmerged count covers the pairs of 141, which are equal but stay apart.
struct ItemMergeCase {
    const char* name;
    std::vector<HabitEntryDesc> habits;
    int32_t pairs, unmerged;
    std::vector<HabitEntryDesc> after;  // the filled entries after merge and compaction
};

// The first entry of a pair keeps its id and takes the capped sum, so 10 of habit 31 and 20 of
// habit 34 become 30 of habit 31. Flags are combined bit by bit: 2 and 1 share no bit and give 0,
// although both are set.
TEST_F(HabitRules, ItemMergeFoldsByItsOwnRule) {
    const std::vector<ItemMergeCase> cases = {
        {"30 + 50 capped at 60", {{30, 7, 1}, {50, 7, 1}}, 2, 0, {{60, 7, 1}}},
        {"31 with 34 into the first", {{10, 31, 1}, {20, 34, 1}}, 2, 0, {{30, 31, 1}}},
        {"30 with 35 stay apart", {{10, 30, 1}, {20, 35, 1}}, 0, 0, {{10, 30, 1}, {20, 35, 1}}},
        {"three equal fold into one", {{1, 40, 1}, {2, 40, 1}, {3, 40, 1}}, 6, 0, {{6, 40, 1}}},
        {"flag kept only when all set", {{1, 40, 1}, {2, 40, 0}, {3, 40, 1}}, 6, 0, {{6, 40, 0}}},
        {"flags ANDed bitwise", {{1, 40, 2}, {2, 40, 1}}, 2, 0, {{3, 40, 0}}},
        {"141 never merges", {{5, 141, 1}, {6, 141, 1}}, 0, 2, {{5, 141, 1}, {6, 141, 1}}},
        {"141 beside a merging pair", {{5, 141, 1}, {1, 7, 1}, {6, 141, 1}, {2, 7, 1}}, 2, 2,
         {{5, 141, 1}, {3, 7, 1}, {6, 141, 1}}},
    };
    for (const ItemMergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        stcItemWork item = ItemWith(c.habits);
        // The pairs are counted before the merge, because merging uses them up.
        EXPECT_EQ(gCountItemMergePairs(item), c.pairs);
        EXPECT_EQ(gCountUnmergedPairs(item), c.unmerged);
        gMergeItemHabitsOnItem(item);
        // Compaction comes before the comparison, which expects the filled entries at the front in
        // their old order.
        item.mCompactHabits();
        ASSERT_EQ(item.mCountHabits(), static_cast<int32_t>(c.after.size()));
        for (size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_EQ(item.habit[i].habitId, c.after[i].id) << i;
            EXPECT_EQ(item.habit[i].habitLevel, c.after[i].value) << i;
            EXPECT_EQ(gHabitFlag(item.habit[i]), c.after[i].flag) << i;
        }
        // The folded entries were cleared whole.
        for (int32_t i = item.mCountHabits(); i < kItemHabitCount; ++i) EXPECT_EQ(item.habit[i].habitLevel, 0);
    }
}

struct PairCase {
    uint16_t a, b;
    bool storage, item;
};

// The two rules differ on 141 and on pairs in 30-39 that leave 31-34. 30 with 35 and 34 with 35
// merge only in the storage, while 31 with 34 merges under both.
TEST_F(HabitRules, PairRulesOfTheStorageAndTheItem) {
    const PairCase cases[] = {
        {30, 39, true, false}, {30, 40, false, false}, {31, 34, true, true}, {30, 35, true, false},
        {141, 141, true, false}, {7, 7, true, true},  {7, 8, false, false}, {34, 35, true, false},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        EXPECT_EQ(gHabitsMergeInStorage(c.a, c.b), c.storage);
        EXPECT_EQ(gHabitsMergeOnItem(c.a, c.b), c.item);
    }
}

// The expected result describes the first entry; the second is checked in the test body, and only
// when the merge took place.
struct EntryMergeCase {
    const char* name;
    HabitEntryDesc a, b;
    bool merged;
    HabitEntryDesc after;
};

// The sum must be formed wider than an int32 or checked before it wraps: kMax - 5 + 100 has to end
// at kMax and not turn negative. A missing row removes the cap but not this limit. With a row, 40
// + 40 = 80 is cut to the cap of 50.
TEST_F(HabitRules, StorageEntriesMergeCappedAndSaturated) {
    const EntryMergeCase cases[] = {
        {"40 + 40 capped at 50", {40, 40, 1}, {40, 40, 1}, true, {50, 40, 1}},
        {"30 and 39 merge", {10, 30, 1}, {20, 39, 1}, true, {30, 30, 1}},
        {"30 and 40 do not", {10, 30, 1}, {20, 40, 1}, false, {10, 30, 1}},
        {"a free second entry", {10, 30, 1}, {20, 0, 1}, false, {10, 30, 1}},
        {"flag 1 only when both set", {10, 30, 3}, {20, 30, 0}, true, {30, 30, 0}},
        {"saturates at the int32 maximum", {kMax - 5, 9, 1}, {100, 9, 1}, true, {kMax, 9, 1}},
        {"no row: no cap, still saturated", {kMax, 77, 1}, {kMax, 77, 1}, true, {kMax, 77, 1}},
        {"141 merges in the storage", {5, 141, 1}, {6, 141, 1}, true, {11, 141, 1}},
    };
    for (const EntryMergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        stcItemHabit a = Entry(c.a), b = Entry(c.b);
        EXPECT_EQ(gMergeHabitEntries(a, b), c.merged);
        EXPECT_EQ(a.habitId, c.after.id);
        EXPECT_EQ(a.habitLevel, c.after.value);
        EXPECT_EQ(gHabitFlag(a), c.after.flag);
        if (c.merged) {
            // Freeing an entry clears its id, and an id of 0 is what marks it as free.
            EXPECT_EQ(b.habitId, 0);
            EXPECT_EQ(b.habitLevel, c.b.value) << "the freed entry keeps its other bytes";
        }
    }
    // An entry must not merge with itself: it would add its own 10 to itself and then be freed,
    // and the habit would be lost.
    stcItemHabit self = Entry({10, 7, 1});
    EXPECT_FALSE(gMergeHabitEntries(self, self));
    EXPECT_EQ(self.habitLevel, 10);
}

// These four habits would all stay apart under the item's own rule. Under the storage rule 30 goes
// with 35 and 141 with 141, which counts 4 from both sides, and the merge returns the 2 entries it
// folded.
TEST_F(HabitRules, TheStorageScreensItemMergeKeepsThirtyToThirtyNine) {
    stcItemWork item = ItemWith({{10, 30, 1}, {20, 35, 1}, {5, 141, 1}, {6, 141, 1}});
    EXPECT_EQ(gCountStorageMergePairs(item), 4);
    EXPECT_EQ(gMergeItemHabits(item), 2);
    EXPECT_EQ(item.habit[0].habitLevel, 30);
    EXPECT_EQ(item.habit[1].habitId, 0);
    EXPECT_EQ(item.habit[1].habitLevel, 20) << "a folded entry keeps its bytes until compaction";
    EXPECT_EQ(item.habit[2].habitLevel, 11);
}

TEST_F(HabitRules, RowTextsAndHabitsWithoutARow) {
    char text[160];
    EXPECT_STREQ(gHabitRowName(7, text, sizeof text), "Seven");
    EXPECT_STREQ(gHabitRowDescription(7, text, sizeof text), "The seventh habit");
    EXPECT_STREQ(gHabitRowName(77, text, sizeof text), "");
    EXPECT_STREQ(gHabitRowDescription(77, text, sizeof text), "");
    // A size of 4 leaves room for three characters and the terminator.
    EXPECT_STREQ(gHabitRowName(30, text, 4), "Thi");
    // Without a row the sum passes uncapped; with the row of habit 7, 40 + 40 = 80 is cut to 60.
    // The last line holds the sum at the lower end of the int32 as well.
    EXPECT_EQ(gSumHabitValues(77, 1000000, 2000000), 3000000);
    EXPECT_EQ(gSumHabitValues(7, 40, 40), 60);
    EXPECT_EQ(gSumHabitValues(77, std::numeric_limits<int32_t>::min(), -1), std::numeric_limits<int32_t>::min());
}

// Checks the storage order: ids rising, equal ids with the larger value first, free entries last.
// Free entries get a key of 1000000, above the ids used here, and their values are not compared.
bool Sorted(const stcItemHabit* e, int32_t n) {
    auto key = [](const stcItemHabit& h) { return h.habitId == 0 ? 1000000 : h.habitId; };
    for (int32_t i = 1; i < n; ++i) {
        if (key(e[i - 1]) > key(e[i])) return false;
        if (key(e[i - 1]) == key(e[i]) && e[i - 1].habitId != 0 && e[i - 1].habitLevel < e[i].habitLevel) return false;
    }
    return true;
}

// The entry {3, 0, 1} still carries a value and a flag but has id 0, so it must go to the end with
// the free ones. The values are compared for the first six entries only, since the order among
// free entries is not fixed.
TEST_F(HabitRules, StorageSortOrdersIdsValuesAndFreeEntries) {
    stcItemHabit e[8] = {Entry({1, 40, 1}), Entry({0, 0, 0}), Entry({5, 7, 1}), Entry({9, 40, 1}),
                         Entry({3, 0, 1}),  Entry({2, 7, 1}), Entry({7, 30, 0}), Entry({8, 7, 1})};
    // Starts at -1 so that a count the step failed to write would be noticed.
    int32_t exchanges = -1;
    EXPECT_EQ(gSortHabitEntriesStep(e, 8, kHabitSortExchangeLimit, &exchanges), 1);
    EXPECT_GT(exchanges, 0);
    const uint16_t ids[] = {7, 7, 7, 30, 40, 40, 0, 0};
    const int32_t values[] = {8, 5, 2, 7, 9, 1};
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(e[i].habitId, ids[i]) << i;
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(e[i].habitLevel, values[i]) << i;
}

TEST_F(HabitRules, StorageSortNeedingOver2000ExchangesSpreadsOverFrames) {
    // Four descending runs interleaved: the shell sort needs about 2500
    // exchanges.
    for (int32_t i = 0; i < kHabitStorageSize; ++i)
        g_GameWork.g_HabitStorage[i] = Entry({i, static_cast<uint16_t>(1 + (i % 4) * 300 + (256 - i)), 1});
    // One free entry in the middle has to travel to the end as well.
    g_GameWork.g_HabitStorage[17] = Entry({5, 0, 0});
    std::vector<uint32_t> before;
    // Packs the id and the value into one word, so that the contents can be compared as a sorted
    // list whatever their order. The values are small indices and fit the lower 16 bits.
    for (const stcItemHabit& h : g_GameWork.g_HabitStorage) before.push_back(uint32_t{h.habitId} << 16 | uint32_t(h.habitLevel));
    int32_t frames = 0;
    int32_t total = 0;
    for (;;) {
        int32_t made = 0;
        // The storage step reports no exchange count, so the same step is first run on a copy. The
        // copy must be taken before the real call changes the storage, and both have to agree on
        // whether the sort is done.
        std::vector<stcItemHabit> copy(g_GameWork.g_HabitStorage, g_GameWork.g_HabitStorage + kHabitStorageSize);
        const int32_t done = gSortHabitEntriesStep(copy.data(), kHabitStorageSize, kHabitSortExchangeLimit, &made);
        EXPECT_LE(made, kHabitSortExchangeLimit);
        EXPECT_EQ(gSortHabitStorageStep(), done);
        total += made;
        ++frames;
        ASSERT_LT(frames, 100);
        if (done == 1) break;
        // A step may stop unfinished only because it used up its whole allowance.
        EXPECT_EQ(made, kHabitSortExchangeLimit);
    }
    // Makes sure that the data really crossed the limit; otherwise the loop would have tested a
    // single step.
    EXPECT_GT(frames, 1);
    EXPECT_GT(total, kHabitSortExchangeLimit);
    EXPECT_TRUE(Sorted(g_GameWork.g_HabitStorage, kHabitStorageSize));
    std::vector<uint32_t> after;
    for (const stcItemHabit& h : g_GameWork.g_HabitStorage) after.push_back(uint32_t{h.habitId} << 16 | uint32_t(h.habitLevel));
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after) << "nothing is lost between frames";
    // The storage is global, so it is emptied for the tests that follow.
    std::memset(static_cast<void*>(g_GameWork.g_HabitStorage), 0, sizeof g_GameWork.g_HabitStorage);
}

}  // namespace habit_storage_test
