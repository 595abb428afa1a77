/*
 * Checks the rules that classify a character by class id, class row or record fields, along with
 * small numeric rules and the text helpers of name entry. Many tests walk a table of inputs and
 * expected results. Rules that need class data read g_CharacterDat, which a test first binds to a
 * few built rows, and the generic-class rules also depend on game flag 3416. Flags and tables are
 * global, so the fixtures clear or bind them around a test.
 */
#include "game/rt560e/game/gamefuncs/class_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/rt560e/game/character/chara_record_ops.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/rule_standins.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

using fixtures::MakePlainMember;
using game_test::BoundTable;
using game_test::ScopedRandScript;

using game_test::NewRecord;

// Clears the flags on both sides of a test: before, so that flag 3416 starts at 0, and after, so
// that it does not change the class ids of later tests.
class ClassIds : public ::testing::Test {
protected:
    void SetUp() override { gClearGameFlags(); }
    void TearDown() override { gClearGameFlags(); }
};

TEST_F(ClassIds, UniqueGenericAndNeither) {
    // The rows sit at the edges of the id ranges: 1310 is generic and 1311 is not, 2009 is not and
    // 2010 is. Flag 3416 admits 3520 as a high generic class but leaves 3511 and 3531 out. In each
    // row generic equals low or high, and a special unique id is unique as well.
    const struct {
        int32_t id;
        bool flag3416;
        bool unique, specialUnique, generic, low, high;
    } cases[] = {
        {0, false, true, false, false, false, false},     {999, false, true, false, false, false, false},
        {1000, false, false, false, true, true, false},   {1310, false, false, false, true, true, false},
        {1311, false, false, false, false, false, false}, {2009, false, false, false, false, false, false},
        {2010, false, false, false, true, false, true},   {2300, false, false, false, true, false, true},
        {3520, false, false, false, false, false, false}, {3520, true, false, false, true, false, true},
        {3511, true, false, false, false, false, false},  {3531, true, false, false, false, false, false},
        {4000, false, false, false, false, false, false}, {5400, false, true, true, false, false, false},
        {5430, false, false, false, false, false, false}, {5424, false, false, false, false, false, false},
        {5434, false, true, true, false, false, false},   {5450, false, true, true, false, false, false},
        {5499, false, true, true, false, false, false},   {5500, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        // Written for every row, with 0 too, so the flag of an earlier row does not carry over.
        gPutGameFlag(3416, c.flag3416 ? 1 : 0);
        EXPECT_EQ(gIsUniqueClassId(c.id), c.unique) << c.id;
        EXPECT_EQ(gIsSpecialUniqueClassId(c.id), c.specialUnique) << c.id;
        EXPECT_EQ(gIsGenericClassId(c.id), c.generic) << c.id << " flag " << c.flag3416;
        EXPECT_EQ(gIsGenericLowClassId(c.id), c.low) << c.id;
        EXPECT_EQ(gIsGenericHighClassId(c.id), c.high) << c.id << " flag " << c.flag3416;
    }
}

// The tier is the last digit of a generic id: 1013 gives 3 and 2207 gives 7. 3525 has a tier only
// while flag 3416 makes it generic, and 999 gives -1 although it ends in a digit like the others.
TEST_F(ClassIds, TierOfGenericClassesOnly) {
    EXPECT_EQ(gGetClassTier(1013), 3);
    EXPECT_EQ(gGetClassTier(2207), 7);
    EXPECT_EQ(gGetClassTier(3525), -1);
    gPutGameFlag(3416, 1);
    EXPECT_EQ(gGetClassTier(3525), 5);
    EXPECT_EQ(gGetClassTier(999), -1);
}

TEST_F(ClassIds, CategoriesAndRecordTests) {
    EXPECT_TRUE(gIsClassCategory1(11));
    EXPECT_FALSE(gIsClassCategory1(2));
    EXPECT_TRUE(gIsClassCategory2(12));
    EXPECT_FALSE(gIsClassCategory2(11));

    EXPECT_FALSE(gIsObjectChara(nullptr));
    EXPECT_FALSE(gIsObjectUnit(nullptr));
    auto record = NewRecord();
    record->classGroup = 52;
    EXPECT_TRUE(gIsObjectChara(record.get()));
    // The same record turns from a character into a unit when its group and family change.
    record->classGroup = 48;
    record->classFamily = 481;
    EXPECT_FALSE(gIsObjectChara(record.get()));
    EXPECT_TRUE(gIsObjectUnit(record.get()));
    record->classId = 5247;
    EXPECT_TRUE(gIsClass5240Group(record.get()));
    record->classId = 5252;
    EXPECT_TRUE(gIsClass5251Group(record.get()));
    EXPECT_FALSE(gIsClass5250(record.get()));
}

// The table is a member, so it is bound before the test body starts and stays bound until the test
// object is destroyed.
class ClassRows : public ClassIds {
protected:
    // Row 0: class 1010 (animation 300, variant 4); row 1: class 5401
    // (animation 500, variant 2); row 2: class 700 (animation 80, variant 3,
    // kind 1).
    BoundTable<clsDataBase<stcCharacterDat>> mRows{
        &g_CharacterDat, MakePlainMember({fixtures::ClassRow(1010, 300, 4, 0), fixtures::ClassRow(5401, 500, 2, 0),
                                          fixtures::ClassRow(700, 80, 3, 1)})};
};

// One lookup of a class row: class id 0 names no row, even where a row of
// the table holds id 0.
TEST(ClassRowLookup, ClassIdZeroHasNoRow) {
    BoundTable<clsDataBase<stcCharacterDat>> rows(
        &g_CharacterDat, MakePlainMember({fixtures::ClassRow(0, 10), fixtures::ClassRow(1010, 20)}));
    EXPECT_EQ(gFindClassRow(0), nullptr);
    EXPECT_EQ(gFindClassRowIndex(0), -1);
    // A found row is returned as a pointer to its first byte, which here is the second row.
    EXPECT_EQ(gFindClassRow(1010), g_CharacterDat.mRows[1].mBytes);
    EXPECT_EQ(gFindClassRowIndex(1010), 1);
    EXPECT_EQ(gFindClassRow(1020), nullptr);
}

// The portrait part id of a class: its row's portrait id, a generic
// class's rounded down to its ten; none (-1) for class 0 or a class without
// a row.
TEST(ClassRowLookup, PortraitPartIdsComeFromTheRowAndGenericClassesRoundDown) {
    BoundTable<clsDataBase<stcCharacterDat>> rows(
        &g_CharacterDat, MakePlainMember({fixtures::ClassRow(1013, 300).u16(416, 1017),
                                          fixtures::ClassRow(700, 80).u16(416, 77),
                                          fixtures::ClassRow(2010, 80).u16(416, static_cast<uint16_t>(-5))}));
    // 1013 is generic, so its row's 1017 is rounded down to 1010, while the unique class 700 keeps
    // 77. The row for 2010 holds -5 in 16 bits: it is read as signed and rounded down to -10,
    // where plain division would give 0.
    const struct {
        int32_t classId, partId;
    } cases[] = {{1013, 1010}, {700, 77}, {2010, -10}, {0, -1}, {4444, -1}};
    for (const auto& c : cases) EXPECT_EQ(gMapUiPartId2(c.classId, 0), c.partId) << c.classId;
}

TEST_F(ClassRows, Kind1) {
    // An id without a class or without a row counts as kind 1. The record test further down
    // differs: a row index past the table gives false.
    EXPECT_TRUE(gIsKind1ClassId(0));
    EXPECT_TRUE(gIsKind1ClassId(4444));  // no row
    EXPECT_TRUE(gIsKind1ClassId(700));
    EXPECT_FALSE(gIsKind1ClassId(1010));
    auto record = NewRecord();
    record->classRow = 2;
    EXPECT_TRUE(gIsKind1Chara(record.get()));
    record->classRow = 0;
    EXPECT_FALSE(gIsKind1Chara(record.get()));
    EXPECT_FALSE(gIsKind1CharaOrForm(record.get()));
    // A form id makes the second test true even though class row 0 is not kind 1.
    record->formId = 3;
    EXPECT_TRUE(gIsKind1CharaOrForm(record.get()));
    record->classRow = 9;  // past the table
    EXPECT_FALSE(gIsKind1Chara(record.get()));
}

TEST_F(ClassRows, AnimeNumbers) {
    // The number is 10000 plus the row's animation plus its variant: 10000 + 300 + 4 = 10304. An
    // id without a row gives plain 0, not 10000.
    EXPECT_EQ(gGetClassAnimeNo(0), 0);
    EXPECT_EQ(gGetClassAnimeNo(4444), 0);
    EXPECT_EQ(gGetClassAnimeNo(1010), 10304);
    EXPECT_EQ(gGetClassAnimeNo(700), 10080);   // unique: no variant
    EXPECT_EQ(gGetClassAnimeNo(5401), 10502);  // unique, yet with its variant

    // For a record the animation comes from classRow and the variant from the record itself: 10000
    // + 500 + 1 = 10501. A row index past the table leaves 10000 with neither part added, unlike
    // the lookup by id.
    const struct {
        uint16_t classId, classRow;
        uint8_t variant;
        int32_t anime;
    } cases[] = {
        {1010, 0, 2, 10302},  // the record's variant, not the row's
        {700, 2, 2, 10080},
        {5401, 1, 1, 10501},
        {1010, 7, 2, 10000},  // no class row
    };
    auto record = NewRecord();
    for (const auto& c : cases) {
        record->classId = c.classId;
        record->classRow = c.classRow;
        record->modelVariant = c.variant;
        EXPECT_EQ(gGetCharaAnimeNo(record.get()), c.anime) << c.classId << "/" << c.classRow;
    }
}

TEST(ClassValues, VariantKeyAndDigit) {
    auto record = NewRecord();
    // The family is multiplied by ten and the variant added: 101 * 10 + 3 = 1013.
    record->classFamily = 101;
    record->modelVariant = 3;
    EXPECT_EQ(gGetClassVariantKey(record.get()), 1013);

    // The id ends in 2 but the answer is 3, so the digit comes from modelVariant. Class 900 is
    // unique and gives 0 in spite of the same variant.
    record->classId = 1012;
    EXPECT_EQ(gGetClassVariantDigit(record.get()), 3);  // player's army: the variant
    record->classId = 900;
    EXPECT_EQ(gGetClassVariantDigit(record.get()), 0);
    // With origin 1 a generic id supplies the digit itself: 1017 gives 7 although the variant is
    // still 3.
    record->origin = 1;
    record->classId = 1017;
    EXPECT_EQ(gGetClassVariantDigit(record.get()), 7);  // generated: the last digit
    record->classId = 263;  // unique, and not a class of the class unlock table
    EXPECT_EQ(gGetClassVariantDigit(record.get()), 3);
}

TEST(SmallRules, NamePoolIndex) {
    // Kind 13 chooses between two indices with one draw: 49 gives 3 and 50 gives 2. An unknown
    // kind gives -1.
    const struct {
        int32_t kind;
        std::vector<int32_t> draws;
        int32_t index;
    } cases[] = {{11, {}, 0}, {12, {}, 1}, {21, {}, 2}, {22, {}, 3}, {13, {49}, 3}, {13, {50}, 2}, {14, {}, -1}};
    for (const auto& c : cases) {
        // A new script for each row, so the number of draws asked for belongs to that row alone.
        ScopedRandScript rand(c.draws);
        EXPECT_EQ(gGetNamePoolIndex(c.kind), c.index) << c.kind;
        EXPECT_EQ(rand.Asked().size(), c.draws.size()) << c.kind;  // only kind 13 draws
    }
}

TEST(SmallRules, SameEquipmentSkipsSlot0AndEmptySlots) {
    auto a = NewRecord();
    auto b = NewRecord();
    // Slot 0 matches but is skipped, slot 1 counts, slot 2 is empty on both sides and slot 3
    // differs, which makes 1. When slot 3 matches as well the count is 2.
    const uint16_t mine[4] = {5, 6, 0, 8};
    const uint16_t theirs[4] = {5, 6, 0, 9};
    for (int i = 0; i < 4; ++i) {
        a->equip[i].itemId = mine[i];
        b->equip[i].itemId = theirs[i];
    }
    EXPECT_EQ(a->mCountSameEquipment(b.get()), 1);
    b->equip[3].itemId = 8;
    EXPECT_EQ(a->mCountSameEquipment(b.get()), 2);
    EXPECT_EQ(a->mCountSameEquipment(nullptr), 0);
}

TEST(SmallRules, Word4468Bonus) {
    // The bonus grows with the square, as w * w * 0.16 rounded down: 1 gives 0, 5 gives 4 and 25
    // gives 100. It stops at the value for 50, and negative input gives 0 although its square is
    // positive.
    const struct {
        int16_t w;
        int32_t bonus;
    } cases[] = {{-5, 0}, {0, 0}, {1, 0}, {5, 4}, {25, 100}, {50, 400}, {400, 400}};
    auto record = NewRecord();
    for (const auto& c : cases) {
        record->word4468 = c.w;
        EXPECT_EQ(gCalcWord4468Bonus(record.get()), c.bonus) << c.w;
    }
}

TEST(SmallRules, ClampsStartingAtOneLiftZeroAndBelow) {
    EXPECT_EQ(gClamp1To9(0), 1);
    EXPECT_EQ(gClamp1To9(-4), 1);
    EXPECT_EQ(gClampMove(40), 31);
    EXPECT_EQ(gClampJump(5), 10);
    EXPECT_EQ(gClampLevel(0), 1);
    // The argument must stay 64 bits wide until it is limited: the low 32 bits of this value are
    // zero, so narrowing first would give 0 instead of the cap.
    EXPECT_EQ(gClampBaseFieldStat(int64_t(1) << 40), 99999999);
    EXPECT_EQ(gClampPlusMinus99(-100), -99);
}

// ------------------------------------------------------------------ name entry

TEST(NameEntry, CountUtf8Characters) {
    // Some literals are split in two because a hex escape takes in every hex digit that follows;
    // joined, the letter A or a would become part of the escape.
    const struct {
        const char* text;
        int32_t count;
    } cases[] = {
        {"", 0},
        {"\xEF\xBB\xBF" "A\xE3\x81\x82", 2},  // mark skipped, 'A' and one 3-byte character
        {"\xEF\xBB", 0},                       // no whole mark: a sequence the terminator cuts
        {"abc", 3},
        {"\xC3\xA9t\xC3\xA9", 3},
        {"\x80\xBF" "a", 1},       // stray continuation bytes count nothing
        {"\xFE\xFF" "a", 1},
        {"a\xE3\x81", 1},          // cut by the terminator: ends the count, no step past it
        {"a\xF0\x9F", 1},
        {"\xF0\x9F\x98\x80", 1},
    };
    EXPECT_EQ(gCountUtf8Characters(nullptr), 0);
    for (const auto& c : cases) EXPECT_EQ(gCountUtf8Characters(c.text), c.count) << c.text;
}

TEST(NameEntry, HangulJamo) {
    // Position 0 takes a leading consonant, 1 a vowel and 2 a final, and a character that does not
    // fit gives 0. At positions 3 and 5 the character's own code comes back. The bytes E1 84 80
    // decode to 0x1000 + 0x100 + 0 = 0x1100.
    const struct {
        const char* text;
        int32_t position, unit;
    } cases[] = {
        {"\xE1\x84\x80", 0, 0x1100},  // leading consonant
        {"\xE1\x84\x80", 1, 0},
        {"\xE1\x84\x80", 2, 0x11A8},  // its final form
        {"\xE1\x84\x84", 2, 0},       // a leading consonant without a final form
        {"\xE1\x85\xA1", 1, 0x1161},  // vowel
        {"\xE1\x86\xB9", 2, 0x11B9},  // a final passes
        {"A", 0, 0},
        {"A", 3, 'A'},
        {"\xEA\xB0\x80", 5, 0xAC00},
        {"", 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(gGetHangulJamo(c.text, c.position), c.unit) << c.position;
    EXPECT_EQ(gGetHangulJamo(nullptr, 3), 0);
}

TEST(NameEntry, WorkRecordStart) {
    auto work = std::make_unique<stcNameEntryWork>();
    // Fills the record with a non-zero pattern, so a field that the start routine leaves alone
    // cannot pass for one it set to 0.
    std::memset(static_cast<void*>(work.get()), 0x5A, sizeof *work);
    EXPECT_EQ(gInitNameEntryWork(work.get()), work.get());
    EXPECT_EQ(work->mText[0], 0);
    // The last byte of the last line, which shows that the clearing reaches the end of that array.
    EXPECT_EQ(work->mThirdLines[2][127], 0);
    EXPECT_EQ(work->mKanjiReading, -1);
    EXPECT_EQ(work->mLimit, 240);
    EXPECT_EQ(work->mJamoCount, 0);
    EXPECT_NE(gGetNameEntryWork2(), nullptr);
}

}  // namespace
