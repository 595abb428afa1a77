/*
 * Checks how raw archive members are laid over the game's tables and when a member is refused. The
 * first tests build members of the different layouts and compare the table's pointers with offsets
 * worked out by hand, since the tables point into the member's bytes instead of copying them.
 * Later ones rebind a filled table to a damaged or absent member and expect it to end up empty
 * with a log line. The last two walk the full table list side by side with the fixture's member
 * list. Member bytes must outlive each use of the table.
 */
#include "game/rt560e/records/database/database_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/fixtures/database_writer.h"

namespace {

using fixtures::RowBytes;

std::vector<RowBytes> Rows(size_t count, size_t size, uint8_t fill = 0) {
    return std::vector<RowBytes>(count, RowBytes(size, fill));
}

TEST(DatabaseTables, APlainMemberOfItsHeadAloneBindsAnEmptyTable) {
    std::vector<uint8_t> member = fixtures::MakePlainMember({});
    ASSERT_EQ(member.size(), 4u);
    clsMagicDat table;
    EXPECT_TRUE(gBindDataBase(&table, member.data(), member.size(), "magic.dat"));
    EXPECT_EQ(table.mCount, 0);
    // A valid table without rows points just past its head, whereas a refused member leaves mRows
    // null.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(table.mRows), member.data() + 4);
}

TEST(DatabaseTables, PlainRowsAreUsedInPlaceAtTheirStride) {
    std::vector<RowBytes> rows = Rows(3, 356);
    rows[2].u8(326, 2).u8(327, 4);
    std::vector<uint8_t> member = fixtures::MakePlainMember(rows);
    clsMagicDat table;
    ASSERT_TRUE(gBindDataBase(&table, member.data(), member.size(), "magic.dat"));
    EXPECT_EQ(table.mCount, 3);
    // Row 2 starts at 4 + 2 x 356 = 716, so this byte is at offset 1043 of the 1072 bytes.
    EXPECT_EQ(table.mRows[2].mBytes + 327, member.data() + 4 + 2 * 356 + 327);
    EXPECT_EQ(table.mRows[2].mBytes[326], 2);
}

TEST(DatabaseTables, NameListsFollowOneAnotherAndTheStringsFollowTheLast) {
    // The explicit length 7 is needed because a string made from the plain literal would stop at
    // the first zero.
    std::vector<uint8_t> member =
        fixtures::MakeNameMember({{1, 2, 3}, {}, {4, 5}, {6}, {7, 8, 9, 10}}, std::string("Ann\0Bo\0", 7));
    clsMultiInplicativeUnitedData<char, 5> table;
    ASSERT_TRUE(gBindDataBase(&table, member.data(), member.size(), "name.dat"));
    const uint16_t lengths[5] = {3, 0, 2, 1, 4};
    // Five 16-bit lengths take 10 bytes, and every list entry takes two. Three entries lead from
    // 10 to 16, the empty list adds nothing, so lists 1 and 2 share 16, and the ten entries end at
    // 30, where the strings begin.
    const size_t starts[5] = {10, 16, 16, 20, 22};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(table.mLengths[i], lengths[i]) << i;
        EXPECT_EQ(reinterpret_cast<uint8_t*>(table.mLists[i]), member.data() + starts[i]) << i;
    }
    EXPECT_EQ(reinterpret_cast<uint8_t*>(table.mStrings), member.data() + 10 + 20);
    EXPECT_STREQ(table.mStrings, "Ann");
    EXPECT_EQ(table.mLists[4][3], 10);
}

TEST(DatabaseTables, AttackMapCellsBeginAfterTheSixByteEntries) {
    std::vector<RowBytes> cells = Rows(4, 3);
    cells[0].u8(0, 0x11);
    std::vector<uint8_t> member = fixtures::MakeAttackMapMember(Rows(5, 6), cells);
    clsAttackMapDataBase table;
    ASSERT_TRUE(gBindDataBase(&table, member.data(), member.size(), "AttackMap.dat"));
    EXPECT_EQ(table.mBuffer, member.data());
    EXPECT_EQ(table.mEntries, member.data() + 4);
    // The cells start at 34, behind the head and 5 x 6 bytes of entries, so a wrong entry count
    // would shift every cell.
    EXPECT_EQ(table.mCells, member.data() + 4 + 6 * 5);
    EXPECT_EQ(table.mCells[0], 0x11);
    EXPECT_EQ(table.mGetCount(), 5);
    EXPECT_EQ(table.mGetCellCount(), 4);
}

TEST(DatabaseTables, MagicLevelRowsBeginAt68WhateverTheCount) {
    // A count of 0 is included because the 68 bytes in front stay in full, so mRows then points at
    // the member's end.
    for (size_t count : {0u, 1u, 3u}) {
        std::vector<uint8_t> member = fixtures::MakeMagicLevelMember({7, 8}, Rows(count, 34, 0x5A));
        clsMagicLevelDataBase table;
        ASSERT_TRUE(gBindDataBase(&table, member.data(), member.size(), "magic_lv.dat")) << count;
        EXPECT_EQ(table.mBuffer, member.data());
        EXPECT_EQ(table.mRows, member.data() + 68);
        EXPECT_EQ(table.mGetCount(), int32_t(count));
    }
}

// The index keeps its full size however few entries are in use: 4 + 2 x 128 = 260 and 4 + 2 x 256
// = 516. The second member has no data, so mData is its end.
TEST(DatabaseTables, IndexedMembersHaveTheirDataAfterTheFixedIndex) {
    std::vector<uint8_t> habit = fixtures::MakeIndexedMember(128, 2, {5, 6}, {0x33, 0x44});
    clsHabitCombChild<unsigned char, 128> habitTable;
    ASSERT_TRUE(gBindDataBase(&habitTable, habit.data(), habit.size(), "HABITCOMB2.dat"));
    EXPECT_EQ(habitTable.mCount, 2);
    EXPECT_EQ(habitTable.mIndex[1], 6);
    EXPECT_EQ(habitTable.mData, habit.data() + 260);

    std::vector<uint8_t> comb = fixtures::MakeIndexedMember(256, 1, {9}, {});
    clsCharcterCombinationData<unsigned char, 256> combTable;
    ASSERT_TRUE(gBindDataBase(&combTable, comb.data(), comb.size(), "comb.dat"));
    EXPECT_EQ(combTable.mIndex[0], 9);
    EXPECT_EQ(combTable.mData, comb.data() + 516);
}

TEST(DatabaseTables, RoutesHaveTheirCountAndRecordsFromOffset8) {
    std::vector<uint8_t> member = fixtures::MakeRouteMember(Rows(2, 18, 0x21));
    ASSERT_TRUE(gBindRandomDungeonRoutes(member.data(), member.size()));
    EXPECT_EQ(g_RandomDungeonRoutes.mBuffer, member.data());
    EXPECT_EQ(g_RandomDungeonRoutes.mCount, 2u);
    EXPECT_EQ(g_RandomDungeonRoutes.mRecords, member.data() + 8);
    // The routes are global and point into the local member, so they are cleared before it goes
    // away.
    g_RandomDungeonRoutes.mClear();
}

// Writes the low byte first at any offset, without alignment needs; the caller makes sure that
// four bytes are there.
void PutU32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) (*bytes)[at + i] = uint8_t(value >> (8 * i));
}

// Takes the bytes by value, which leaves the const originals whole for other cases; by must not
// exceed the size, or the subtraction wraps.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t by) {
    bytes.resize(bytes.size() - by);
    return bytes;
}

// Each member that does not fit its layout (sizes that a 32-bit sum would
// wrap into a fit included) leaves its table empty, even one bound before,
// and names the member on the error stream.
TEST(DatabaseTables, AMemberThatDoesNotFitBindsEmptyWithALogLine) {
    // One table per layout serves all its cases, so what a good bind leaves behind is still there
    // when the bad one comes.
    clsMagicDat magic;
    clsDataBase<stcWorldMapEvent> open;
    clsHabitComb<unsigned char, 128> habit;
    clsCharcterCombinationData<unsigned char, 256> comb;
    clsMultiInplicativeUnitedData<char, 5> names;
    clsAttackMapDataBase attack;
    clsMagicLevelDataBase level;

    using Bind = std::function<bool(std::vector<uint8_t>*)>;
    using Empty = std::function<bool()>;
    // Each lambda pairs a table with its bind call, and std::function gives them one type, so that
    // a case can carry them as fields.
    auto bindMagic = [&](std::vector<uint8_t>* b) { return gBindDataBase(&magic, b->data(), b->size(), "magic.dat"); };
    auto bindOpen = [&](std::vector<uint8_t>* b) {
        return gBindDataBase(&open, b->data(), b->size(), "WorldMapEvent.dat");
    };
    auto bindHabit = [&](std::vector<uint8_t>* b) {
        return gBindDataBase(&habit, b->data(), b->size(), "HABITCOMB.dat");
    };
    auto bindComb = [&](std::vector<uint8_t>* b) { return gBindDataBase(&comb, b->data(), b->size(), "comb.dat"); };
    auto bindNames = [&](std::vector<uint8_t>* b) { return gBindDataBase(&names, b->data(), b->size(), "name.dat"); };
    auto bindAttack = [&](std::vector<uint8_t>* b) {
        return gBindDataBase(&attack, b->data(), b->size(), "AttackMap.dat");
    };
    auto bindLevel = [&](std::vector<uint8_t>* b) {
        return gBindDataBase(&level, b->data(), b->size(), "magic_lv.dat");
    };
    auto bindRoutes = [](std::vector<uint8_t>* b) { return gBindRandomDungeonRoutes(b->data(), b->size()); };
    // Both the count and the pointers must be reset, since an empty but valid table also has a
    // count of 0.
    Empty magicEmpty = [&] { return magic.mCount == 0 && magic.mRows == nullptr; };
    Empty openEmpty = [&] { return open.mCount == 0 && open.mRows == nullptr; };
    Empty habitEmpty = [&] { return habit.mCount == 0 && habit.mIndex == nullptr && habit.mData == nullptr; };
    Empty combEmpty = [&] { return comb.mCount == 0 && comb.mIndex == nullptr && comb.mData == nullptr; };
    Empty namesEmpty = [&] { return names.mLengths[0] == 0 && names.mLists[0] == nullptr && names.mStrings == nullptr; };
    Empty attackEmpty = [&] { return attack.mBuffer == nullptr && attack.mCells == nullptr && attack.mGetCount() == 0; };
    Empty levelEmpty = [&] { return level.mBuffer == nullptr && level.mRows == nullptr && level.mGetCount() == 0; };
    Empty routesEmpty = [] { return g_RandomDungeonRoutes.mBuffer == nullptr && g_RandomDungeonRoutes.mCount == 0; };

    const std::vector<uint8_t> goodMagic = fixtures::MakePlainMember(Rows(2, 356));
    const std::vector<uint8_t> goodHabit = fixtures::MakeIndexedMember(128, 1, {}, {1, 2});
    const std::vector<uint8_t> goodComb = fixtures::MakeIndexedMember(256, 1, {}, {});
    const std::vector<uint8_t> goodNames = fixtures::MakeNameMember({{1}, {2, 3}, {}, {4}, {5}}, "x");
    const std::vector<uint8_t> goodAttack = fixtures::MakeAttackMapMember(Rows(2, 6), Rows(3, 3));
    const std::vector<uint8_t> goodLevel = fixtures::MakeMagicLevelMember({}, Rows(2, 34));
    const std::vector<uint8_t> goodRoutes = fixtures::MakeRouteMember(Rows(2, 18));

    // The product is 4294967312, 16 above 2^32, so a 32-bit check would ask for 84 bytes and find
    // them among these 102. The routes below work the same way with 22 of 30.
    std::vector<uint8_t> wrappedLevel(102, 0);  // 68 + 34 x count wraps to 84 in 32 bits
    PutU32(&wrappedLevel, 0, 126322568);
    std::vector<uint8_t> wrappedRoutes(30, 0);  // 8 + 18 x count wraps to 22 in 32 bits
    PutU32(&wrappedRoutes, 0, 238609295);
    std::vector<uint8_t> negativeLevel = goodLevel;
    // In signed arithmetic -1 rows would need 68 - 34 = 34 bytes, which this member has.
    PutU32(&negativeLevel, 0, uint32_t(-1));
    std::vector<uint8_t> manyCells = goodAttack;
    // The cell count stands in the third head byte; four cells would need 28 bytes and the member
    // has 25.
    manyCells[2] = 4;  // one cell more than the member holds

    struct Case {
        const char* name;
        std::vector<uint8_t> good;
        std::vector<uint8_t> bad;
        Bind bind;
        Empty empty;
        const char* member;
    };
    // The cuts land just inside the part that the case names. HABITCOMB loses its two data bytes
    // and one index byte, ending at 259 of the 260 it needs, and the AttackMap cut of 9 + 3 takes
    // all three cells and half of the last entry. The cut through the name lengths keeps 9 of
    // their 10 bytes.
    const Case cases[] = {
        {"plain row cut", goodMagic, Cut(goodMagic, 1), bindMagic, magicEmpty, "magic.dat"},
        {"plain head cut", goodMagic, Cut(goodMagic, goodMagic.size() - 3), bindMagic, magicEmpty, "magic.dat"},
        {"open row head cut", {1, 0, 0, 0, 9}, {1, 0, 0}, bindOpen, openEmpty, "WorldMapEvent.dat"},
        {"HABITCOMB index cut", goodHabit, Cut(goodHabit, 3), bindHabit, habitEmpty, "HABITCOMB.dat"},
        {"comb index cut", goodComb, Cut(goodComb, 1), bindComb, combEmpty, "comb.dat"},
        {"name list cut", goodNames, Cut(goodNames, 2), bindNames, namesEmpty, "name.dat"},
        {"name lengths cut", goodNames, std::vector<uint8_t>(goodNames.begin(), goodNames.begin() + 9), bindNames,
         namesEmpty, "name.dat"},
        {"AttackMap cells cut", goodAttack, Cut(goodAttack, 1), bindAttack, attackEmpty, "AttackMap.dat"},
        {"AttackMap cell count too high", goodAttack, manyCells, bindAttack, attackEmpty, "AttackMap.dat"},
        {"AttackMap entries cut", goodAttack, Cut(goodAttack, 9 + 3), bindAttack, attackEmpty, "AttackMap.dat"},
        {"magic_lv row cut", goodLevel, Cut(goodLevel, 1), bindLevel, levelEmpty, "magic_lv.dat"},
        {"magic_lv head cut", goodLevel, std::vector<uint8_t>(goodLevel.begin(), goodLevel.begin() + 67), bindLevel,
         levelEmpty, "magic_lv.dat"},
        {"magic_lv negative count", goodLevel, negativeLevel, bindLevel, levelEmpty, "magic_lv.dat"},
        {"magic_lv count wrapping 32 bits", goodLevel, wrappedLevel, bindLevel, levelEmpty, "magic_lv.dat"},
        {"RMDUNGEON2 record cut", goodRoutes, Cut(goodRoutes, 1), bindRoutes, routesEmpty, "RMDUNGEON2.dat"},
        {"RMDUNGEON2 count wrapping 32 bits", goodRoutes, wrappedRoutes, bindRoutes, routesEmpty, "RMDUNGEON2.dat"},
        {"empty member", goodMagic, {}, bindMagic, magicEmpty, "magic.dat"},
    };
    for (const Case& c : cases) {
        // The bind calls take mutable bytes, and good has to stay alive while the table is checked
        // and rebound.
        std::vector<uint8_t> good = c.good;
        std::vector<uint8_t> bad = c.bad;
        ASSERT_TRUE(c.bind(&good)) << c.name;
        // Without this, a table that never filled would pass the emptiness check below.
        ASSERT_FALSE(c.empty()) << c.name;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(c.bind(&bad)) << c.name;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(c.empty()) << c.name;
        EXPECT_NE(log.find(std::string("\"") + c.member + "\""), std::string::npos) << c.name << ": " << log;
    }
    g_RandomDungeonRoutes.mClear();
}

TEST(DatabaseTables, AMissingMemberBindsEmptyWithALogLine) {
    std::vector<uint8_t> member = fixtures::MakePlainMember(Rows(1, 52));
    clsDataBase<stcMagicPowerDat> table;
    ASSERT_TRUE(gBindDataBase(&table, member.data(), member.size(), "magicpower.dat"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(gBindDataBase(&table, nullptr, 0, "magicpower.dat"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(table.mCount, 0);
    EXPECT_EQ(table.mRows, nullptr);
    EXPECT_NE(log.find("\"magicpower.dat\" is missing or empty"), std::string::npos) << log;
}

// The game's list and the writer's list are written apart: they must name
// the same members in the same order.
TEST(DatabaseTables, TheTableListMatchesTheArchiveMembersInOrder) {
    std::vector<std::string> names;
    gForEachDatabaseTable([&](const char* name, auto*) { names.push_back(name); });
    ASSERT_EQ(names.size(), size_t(kDatabaseTableCount));
    const auto& members = fixtures::DatabaseMembers();
    // The archive has one member more, the routes, which are bound by a function of their own and
    // stand last.
    ASSERT_EQ(members.size(), names.size() + 1);
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], members[i].name) << i;
    EXPECT_STREQ(members.back().name, "RMDUNGEON2.dat");
}

// Every table binds the writer's member of its layout and row size, and a
// member one byte short of it binds empty.
TEST(DatabaseTables, EveryTableBindsItsMemberAndRefusesItOneByteShort) {
    const auto& members = fixtures::DatabaseMembers();
    size_t index = 0;
    std::vector<std::vector<uint8_t>> kept;
    gForEachDatabaseTable([&](const char* name, auto* table) {
        // Works only while both lists agree in order, which the test before this one checks.
        const auto& member = members[index++];
        // The tables point into these bytes after the callback returns, so they are kept until
        // gClearDatabaseTables; growing kept moves the vectors but not their bytes.
        kept.push_back(fixtures::MakeDatabaseMember(member, 0x4D, 2));
        std::vector<uint8_t>& bytes = kept.back();
        EXPECT_TRUE(gBindDataBase(table, bytes.data(), bytes.size(), name)) << name;
        std::vector<uint8_t> shorter = bytes;
        shorter.pop_back();
        // Swallows the log of the expected refusals; each capture must be closed before the next,
        // as gtest allows one at a time.
        testing::internal::CaptureStderr();
        const bool bound = gBindDataBase(table, shorter.data(), shorter.size(), name);
        testing::internal::GetCapturedStderr();
        // Open rows are bound by their head alone, and name.dat's string
        // block has no length of its own.
        const bool headOnly = (member.layout == fixtures::DatabaseLayout::kPlain && member.rowSize == 0) ||
                              member.layout == fixtures::DatabaseLayout::kNameLists ||
                              member.layout == fixtures::DatabaseLayout::kIndex128 ||
                              member.layout == fixtures::DatabaseLayout::kIndex256;
        // The index layouts bind as well, because the missing byte comes from the data behind the
        // full index, which has no length to check against.
        EXPECT_EQ(bound, headOnly) << name;
    });
    gClearDatabaseTables();
}

}  // namespace
