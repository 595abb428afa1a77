/*
 * Tests the item record through its getters, its habit list and its copy. The rank and icon cases
 * need rows in the global item table, so a fixture binds two of them for the length of a test, and
 * a parameter table supplies the record's fields with the expected results. The remaining tests
 * work on local records; the talk key test also replaces the random source with scripted draws.
 */
#include "game/rt560e/records/character/item_work.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/records/database/database_tables.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fixtures::RowBytes;
using fixtures::SavedRecord;

// Binds two item rows: id 10 (icon 40, flag clear) and id 20 (icon 50, flag
// set).
class ItemRows : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<RowBytes> rows(2, RowBytes(244));
        rows[0].u16(20, 10).u16(30, 40);
        rows[1].u16(20, 20).u16(30, 50).u8(238, 1);
        mMember = fixtures::MakePlainMember(rows);
        g_ItemDat.mCount = 2;
        // The rows start behind the 4-byte head and are used in place, so g_ItemDat points into
        // mMember until TearDown clears it.
        g_ItemDat.mRows = reinterpret_cast<stcItemDatRow*>(mMember.data() + 4);
    }
    void TearDown() override { g_ItemDat.mClear(); }

    std::vector<uint8_t> mMember;
};

// 255 in rankOverride stands for no stored rank, which keeps 0 free as a real rank.
struct RankCase {
    const char* name;
    uint16_t itemId;
    uint8_t rankOverride, rankAlt, baseRank, rarityClass;
    int16_t iconOverride;
    int32_t rank, icon;
};

class ItemRank : public ItemRows, public ::testing::WithParamInterface<RankCase> {};

TEST_P(ItemRank, RankAndIcon) {
    const RankCase& c = GetParam();
    stcItemWork item;
    item.itemId = c.itemId;
    item.rankOverride = c.rankOverride;
    item.rankAlt = c.rankAlt;
    item.baseRank = c.baseRank;
    item.rarityClass = c.rarityClass;
    item.iconOverride = c.iconOverride;
    EXPECT_EQ(item.mGetRank(), c.rank);
    EXPECT_EQ(item.mGetIconId(), c.icon);
}

// Id 0 gives rank 0 and icon -1 whatever the other fields hold. Otherwise a stored rank wins, then
// rankAlt if the row is flagged, else baseRank plus rarityClass, as in 5 + 2 = 7. That sum equals
// rankAlt in two cases, so FlaggedRowAlternativeZero tells the sources apart with 0 against 7. A
// positive iconOverride beats the row's icon, while -3 falls back to 50.
const RankCase kRankCases[] = {
    {"EmptyRecord", 0, 9, 9, 9, 2, 5, 0, -1},
    {"StoredRankZeroIsARank", 10, 0, 7, 5, 2, 0, 0, 40},
    {"StoredRank", 10, 12, 7, 5, 2, 0, 12, 40},
    {"BaseRankClass0", 10, 255, 7, 5, 0, 0, 5, 40},
    {"BaseRankClass1", 10, 255, 7, 5, 1, 0, 6, 40},
    {"BaseRankClass2", 10, 255, 7, 5, 2, 0, 7, 40},
    {"FlaggedRowTakesTheAlternative", 20, 255, 7, 5, 2, 0, 7, 50},
    {"FlaggedRowAlternativeZero", 20, 255, 0, 5, 2, -3, 0, 50},
    {"IconOverride", 10, 255, 0, 1, 0, 8, 1, 8},
    {"IdWithoutRow", 11, 255, 0, 1, 0, 0, 1, -1},
    {"IdWithoutRowButOverride", 11, 255, 0, 1, 0, 3, 1, 3},
};
INSTANTIATE_TEST_SUITE_P(Table, ItemRank, ::testing::ValuesIn(kRankCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The talk key of item 2321 takes its factor from the game's own generator:
// a draw below 75 of 100 gives 2000, else 1000.
TEST(ItemWork, TalkKeyOf2321DrawsFromTheGameGenerator) {
    stcItemWork item;
    item.mClear();
    item.itemId = 2321;
    {
        // The inner block ends this script before the next one is installed; Asked() shows a
        // single draw with the bound 100.
        game_test::ScopedRandScript script({74});
        EXPECT_EQ(item.mGetTalkKey(), 2722000);
        EXPECT_EQ(script.Asked(), std::vector<int32_t>{100});
    }
    game_test::ScopedRandScript script({75});
    EXPECT_EQ(item.mGetTalkKey(), 2721000);
}

TEST(ItemWork, AClearedRecordIsEmpty) {
    stcItemWork item;
    item.itemId = 4060;
    item.mClear();
    EXPECT_EQ(item.mGetItemId(), 0);
    EXPECT_EQ(item.mGetRank(), 0);
    EXPECT_EQ(item.mGetIconId(), -1);
    EXPECT_EQ(item.mGetSpecialKind(), 0);
    EXPECT_EQ(item.rankOverride, 255);
}

TEST(ItemWork, OnlyTheUsableHabitEntriesAreSearched) {
    stcItemWork item;
    item.habitSlots = 4;
    for (int i = 0; i < 4; ++i) item.habit[i].habitId = static_cast<uint16_t>(i + 1);
    EXPECT_EQ(item.mFindFreeHabitSlot(), -1);
    EXPECT_EQ(item.mCountHabits(), 4);
    // Entries 2 and 3 are still filled, yet the count drops from 4 to 1, because counting stops at
    // the first empty entry.
    item.habit[1].habitId = 0;
    EXPECT_EQ(item.mFindFreeHabitSlot(), 1);
    EXPECT_EQ(item.mCountHabits(), 1);
    // A damaged slot count never reaches past the eight entries.
    item.habitSlots = 200;
    // With all eight filled, no free entry can end the search early, so only the limit of eight
    // keeps a slot count of 200 from running on.
    for (auto& entry : item.habit) entry.habitId = 1;
    EXPECT_EQ(item.mFindFreeHabitSlot(), -1);
    EXPECT_EQ(item.mCountHabits(), 8);
    EXPECT_TRUE(gHasHabitId(&item, 1));
    EXPECT_FALSE(gHasHabitId(&item, 0));
}

void Fill(void* record, size_t size, uint8_t seed) {
    auto* bytes = static_cast<uint8_t*>(record);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
}

// Copying leaves only the padding and the bytes behind the note's
// terminator; a note without terminator is copied to its end and no further.
TEST(ItemWork, CopyLeavesOnlyPaddingAndTheNoteTail) {
    // The empty note is the edge case: only its terminator is copied and the other 55 bytes stay
    // the target's.
    for (const char* note : {"short", ""}) {
        stcItemWork source;
        stcItemWork target;
        Fill(&source, sizeof source, 1);
        Fill(&target, sizeof target, 99);
        std::strcpy(source.note.mChars, note);
        target = source;
        std::vector<std::pair<size_t, size_t>> exempt;
        fixtures::AddCopyExemptRanges(SavedRecord::kItem, reinterpret_cast<const uint8_t*>(&source), 0, &exempt);
        std::vector<bool> mayDiffer(512, false);
        for (auto [first, size] : exempt) {
            for (size_t i = first; i < first + size; ++i) mayDiffer[i] = true;
        }
        const auto* s = reinterpret_cast<const uint8_t*>(&source);
        const auto* t = reinterpret_cast<const uint8_t*>(&target);
        for (size_t i = 0; i < 512; ++i) {
            if (!mayDiffer[i]) {
                EXPECT_EQ(t[i], s[i]) << note << " at " << i;
            }
        }
        EXPECT_NE(t[2], s[2]);                          // padding left alone
        EXPECT_NE(t[416 + 56 - 1], s[416 + 56 - 1]);  // the old tail stays
    }
}

TEST(ItemWork, ANoteWithoutTerminatorIsCopiedToItsFieldEndOnly) {
    stcItemWork source;
    stcItemWork target;
    // All 56 characters are set, so the end of the field is the only stop; the differing tail
    // values would show a copy that ran on.
    std::memset(source.note.mChars, 'a', sizeof source.note.mChars);
    std::memset(source.tail, 1, sizeof source.tail);
    std::memset(target.tail, 2, sizeof target.tail);
    target.note = source.note;
    EXPECT_EQ(std::memcmp(target.note.mChars, source.note.mChars, 56), 0);
    EXPECT_EQ(target.tail[0], 2);
}

}  // namespace
