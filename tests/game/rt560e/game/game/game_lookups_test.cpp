/*
 * Checks the rules that read and change the global game work, along with the text, ministry, enemy
 * and start-up tables around it. Fixtures that touch the game work share a base that loads a fresh
 * image before and after each test, since the state is global and would otherwise carry over.
 * Derived fixtures run the base set-up first and then add their own texts, roster or rows.
 * Expected values are often checked straight in memory, so the tests also hold the layout of the
 * saved data in place.
 */
#include "game/rt560e/game/game/game_lookups.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/bound_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/rule_standins.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

using fixtures::MakePlainMember;
using fixtures::RowBytes;
using game_test::BoundTable;
using game_test::ScopedRandScript;

// Every test starts from and leaves a fresh game work, no flags and empty
// pick lists.
class GameWorkTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    // The hook is dropped as well, because a test may have pointed it at its own function and
    // later tests must not report through it.
    void TearDown() override {
        Fresh();
        g_AchievementHook = nullptr;
    }
    // Flags and the pick lists are cleared by their own calls after the image is loaded. The
    // assertion leaves this function alone, not the test that called it, as is usual for gtest
    // assertions in helpers.
    static void Fresh() {
        const fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        gClearGameFlags();
        gClearRandomFloorPicks();
    }
    // Reads a 16-bit value at a byte offset of the game work, copying it so that alignment does
    // not matter. The offset must lie inside the structure; it is not checked.
    static int16_t WordAt(size_t offset) {
        int16_t value;
        std::memcpy(&value, reinterpret_cast<const uint8_t*>(&g_GameWork) + offset, sizeof value);
        return value;
    }
};

// ------------------------------------------------------------------ counters

TEST_F(GameWorkTest, CountersStopAtTheirCaps) {
    stcPlayRecords& records = g_GameWork.playRecords;
    // Plain function pointers, so the lambdas below cannot capture the local reference and go
    // through the global instead.
    struct Counter {
        const char* name;
        void (*count)();
        int64_t (*get)();
        void (*set)(int64_t);
        int64_t cap;
    };
    // The numbers agree with byte offsets: the counters in the 16-bit array lie at 8 + 2 x index,
    // so 24 is index 8 and 12 is index 2.
    const Counter counters[] = {
        {"7", [] { g_GameWork.playRecords.mCount7(); }, [] { return int64_t(g_GameWork.playRecords.counter7); },
         [](int64_t v) { g_GameWork.playRecords.counter7 = uint8_t(v); }, 99},
        {"8", [] { g_GameWork.playRecords.mCount8(); }, [] { return int64_t(g_GameWork.playRecords.counters8[0]); },
         [](int64_t v) { g_GameWork.playRecords.counters8[0] = uint16_t(v); }, 9999},
        {"24", [] { g_GameWork.playRecords.mCount24(); }, [] { return int64_t(g_GameWork.playRecords.counters8[8]); },
         [](int64_t v) { g_GameWork.playRecords.counters8[8] = uint16_t(v); }, 9999},
        {"36", [] { g_GameWork.playRecords.mCount36(); }, [] { return int64_t(g_GameWork.playRecords.counter36); },
         [](int64_t v) { g_GameWork.playRecords.counter36 = uint16_t(v); }, 9999},
        {"28", [] { g_GameWork.playRecords.mCount28(); }, [] { return int64_t(g_GameWork.playRecords.counter28); },
         [](int64_t v) { g_GameWork.playRecords.counter28 = uint32_t(v); }, 99999},
        {"32", [] { g_GameWork.playRecords.mCount32(); }, [] { return int64_t(g_GameWork.playRecords.counter32); },
         [](int64_t v) { g_GameWork.playRecords.counter32 = uint32_t(v); }, 99999},
        {"1505789", [] { g_GameWork.mCount1505789(); }, [] { return int64_t(g_GameWork.counter1505789); },
         [](int64_t v) { g_GameWork.counter1505789 = uint8_t(v); }, 99},
        {"1505790", [] { g_GameWork.mCount1505790(); }, [] { return int64_t(g_GameWork.counter1505790); },
         [](int64_t v) { g_GameWork.counter1505790 = uint8_t(v); }, 99},
    };
    // Three points cover each counter: it counts from 0, it reaches its cap from one below, and a
    // further count leaves it there.
    for (const Counter& c : counters) {
        c.set(0);
        c.count();
        EXPECT_EQ(c.get(), 1) << c.name;
        c.set(c.cap - 1);
        c.count();
        EXPECT_EQ(c.get(), c.cap) << c.name;
        c.count();
        EXPECT_EQ(c.get(), c.cap) << c.name;
    }
    // The neighbours of a 16-bit counter stay as they are.
    records.counters8[1] = 0;
    // Counter 12 is index 2 of the array, so index 1 beside it must still be 0 afterwards.
    records.mCount12();
    EXPECT_EQ(records.counters8[1], 0);
    EXPECT_EQ(records.counters8[2], 1);

    g_GameWork.counter1505789 = 50;
    g_GameWork.mClearCount1505789();
    EXPECT_EQ(g_GameWork.counter1505789, 0);
}

// Lives outside the test so that the hook's lambda can reach it without a capture.
std::vector<int32_t> g_Reported;

TEST_F(GameWorkTest, Record22ReportsFromHundredAndCountsATortureUse) {
    g_Reported.clear();
    g_AchievementHook = [](int32_t number) { g_Reported.push_back(number); };
    // From 98 the first count gives 99 and no report, the second gives 100 and reports 48. The
    // third finds the counter at its cap of 9999, where it stays, yet reports again. The torture
    // count rises on all three calls.
    g_GameWork.playRecords.counters8[7] = 98;
    g_GameWork.mCountRecord22();
    EXPECT_TRUE(g_Reported.empty());
    g_GameWork.mCountRecord22();
    g_GameWork.playRecords.counters8[7] = 9999;
    g_GameWork.mCountRecord22();
    EXPECT_EQ(g_GameWork.playRecords.counters8[7], 9999);
    EXPECT_EQ(g_Reported, (std::vector<int32_t>{48, 48}));
    EXPECT_EQ(g_GameWork.g_TortureUseCount, 3);

    // The limit takes over the present count, 3, and 3 is not below 3. Once the count is cleared,
    // 0 is below the limit.
    g_GameWork.mSetByte844209Limit();
    EXPECT_EQ(g_GameWork.g_TortureUseLimit, 3);
    EXPECT_FALSE(g_GameWork.mIsByte844208BelowLimit());
    g_GameWork.mClearByte844208();
    EXPECT_TRUE(g_GameWork.mIsByte844208BelowLimit());
}

// The percentage is taken of the maximum, not of the present SP: 10 percent of 100 moves 50 to 60.
// One percent of 50 would round to nothing, so a nonzero change moves at least 1 point. The result
// stays between 0 and the maximum, which makes it 0 when the maximum is 0.
TEST_F(GameWorkTest, GuestSpChange) {
    const struct {
        int64_t sp, maximum;
        int32_t percent;
        int64_t result;
    } cases[] = {
        {50, 100, 10, 60}, {50, 100, -10, 40}, {10, 50, 1, 11},  {10, 50, -1, 9},  {95, 100, 10, 100},
        {5, 100, -10, 0},  {10, 50, 0, 10},    {10, 0, 50, 0},   {30, 400, 100, 400},
    };
    stcGuestRecord& guest = g_GameWork.guests[0];
    for (const auto& c : cases) {
        guest.chara.sp = c.sp;
        guest.chara.stat[1] = c.maximum;
        guest.mChangeSp(c.percent);
        EXPECT_EQ(guest.chara.sp, c.result) << c.sp << "/" << c.maximum << "/" << c.percent;
    }
}

// ------------------------------------------------------------------ game work

TEST_F(GameWorkTest, FieldPositionSets) {
    // The function returns its fourth argument. With flag 3413 clear, the first three go to the
    // first set of words, and the word at 1505318, part of the second set, stays 0.
    EXPECT_EQ(gSetFieldPosition(1, 2, 3, 4), 4);
    EXPECT_EQ(WordAt(1505306), 1);
    EXPECT_EQ(WordAt(1506114), 2);
    EXPECT_EQ(WordAt(1505308), 3);
    EXPECT_EQ(WordAt(1505310), 4);
    EXPECT_EQ(WordAt(1505318), 0);
    // From here on the first three arguments go to the second set. The fourth still lands in
    // 1505310, a word that both sets share.
    gPutGameFlag(3413, 1);
    EXPECT_EQ(gSetFieldPosition(-5, -6, -7, 8), 8);
    EXPECT_EQ(WordAt(1505318), -5);
    EXPECT_EQ(WordAt(1506116), -6);
    EXPECT_EQ(WordAt(1505320), -7);
    EXPECT_EQ(WordAt(1505310), 8);
    EXPECT_EQ(WordAt(1505306), 1);  // the base-field set kept
}

TEST_F(GameWorkTest, WordsOptionsAndFloorLevel) {
    // Indices 0 to 12 are accepted. The check on the byte at 1505818 shows that index 13 did not
    // spill into the memory that follows.
    gSetGameWorkWord(6, 77);
    gSetGameWorkWord(13, 88);  // outside: ignored
    gSetGameWorkWord(-1, 88);
    EXPECT_EQ(gGetGameWorkWord(6), 77);
    EXPECT_EQ(gGetGameWorkWord(13), 0);
    EXPECT_EQ(g_GameWork.state1505818[0], 0);
    // Words 7-10 are the bytes behind the named seven, 11 and 12 the halves
    // of the value at 1,505,814.
    gSetGameWorkWord(7, 0x0201);
    // The low byte comes first in memory, so 0x0201 is stored as 1 and then 2.
    gSetGameWorkWord(12, 18);
    gSetGameWorkWord(11, 1);
    EXPECT_EQ(g_GameWork.state1505806[0], 1);
    EXPECT_EQ(g_GameWork.state1505806[1], 2);
    EXPECT_EQ(gGetGameWorkWord(11), 1);
    EXPECT_EQ(gGetGameWorkWord(12), 18);
    // Word 12 is the upper half and word 11 the lower, so 18 and 1 combine to 18 x 65536 + 1.
    EXPECT_EQ(g_GameWork.word1505814.mGet(), (18 << 16) | 1);

    EXPECT_TRUE(gIsOption31Clear());
    g_GameWork.optionBytes[31] = 1;
    EXPECT_TRUE(gIsOption31One());
    EXPECT_FALSE(gIsOption31Clear());
    g_GameWork.randomFloorLevel = 321;
    EXPECT_EQ(gGetRandomFloorLevel(), 321);
    EXPECT_TRUE(gIsClassRange603To605(604));
    EXPECT_FALSE(gIsClassRange603To605(606));
}

// Results below the table give its first value, 30, and those above it the last, 1500000, even for
// the largest int offset. Level and offset are not simply added: 59 with offset 2 gives 1000000,
// but 61 with offset 0 gives 1100000. The quarter rounds down, so 30 gives 7.
TEST(LevelMoney, IndexStaysInTheTable) {
    const struct {
        int32_t level, offset, value;
    } cases[] = {
        {0, 0, 30},          {10, 2, 1500},       {58, 2, 1000000},    {59, 2, 1000000},   {61, 0, 1100000},
        {70, 0, 1500000},    {500, 0, 1500000},   {70, 100, 1500000},  {-100, 0, 30},      {0, -9, 30},
        {0, 2147483647, 1500000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gGetLevelMoneyValue(c.level, c.offset), c.value) << c.level << "/" << c.offset;
        EXPECT_EQ(gGetLevelMoneyValueQuarter(c.level, c.offset), c.value / 4) << c.level << "/" << c.offset;
    }
    EXPECT_EQ(g_LevelMoneyTable[32], 400000);
    EXPECT_EQ(g_LevelMoneyTable[44], 1000000);
    EXPECT_EQ(g_LevelMoneyTable[48], 1400000);
}

TEST(ScaleByPercent, AtLeastOne) {
    uint8_t record[12] = {};
    // The entry is raised by the percentage, 100 by 50 giving 150, and a result of 0 becomes 1.
    // The result is kept in 16 bits: 60000 doubled is 120000, which leaves 120000 - 65536 = 54464.
    const struct {
        uint16_t entry, percent;
        uint16_t result;
    } cases[] = {{100, 50, 150}, {0, 50, 1}, {100, 0, 100}, {60000, 100, 54464}, {1, 0, 1}};
    for (const auto& c : cases) {
        // The entry goes to byte 4, which is the 16-bit word with index 2 passed to the call, and
        // the percentage to byte 10.
        std::memcpy(record + 4, &c.entry, 2);
        std::memcpy(record + 10, &c.percent, 2);
        EXPECT_EQ(gScaleByPercent(record, 2), c.result) << c.entry << "/" << c.percent;
    }
}

// ------------------------------------------------------------------ texts

class GeoTexts : public GameWorkTest {
protected:
    // The base runs first because it reloads the game work. The language is remembered afterwards,
    // so that the tests can switch it freely and the tear-down can put it back.
    void SetUp() override {
        GameWorkTest::SetUp();
        mLanguage = gGetOption(0);
        mText = fixtures::MakeGameStringFile({{50200, 0, "none"},
                                              {60074, 0, "%s by %d"},
                                              {60290, 0, "%s %d %n"},
                                              {60326, 0, "Heals %d HP"},
                                              {80442, 0, "kind0"},
                                              {80443, 0, "kind1"},
                                              {80450, 0, "kind8"},
                                              {80451, 0, "%d%%"},
                                              {80467, 0, "%"},
                                              {600003, 0, "+"},
                                              {600004, 0, "-"}});
        gLoadGameText(mText.data(), mText.size());
        std::vector<RowBytes> rows;
        // Rows 0 to 81 all carry the factor 3, and their names contain their own number, so the
        // expected text shows which row was read.
        for (int i = 0; i <= 81; ++i) rows.push_back(fixtures::GeoEffectRow("E" + std::to_string(i), 3));
        mGeo = MakePlainMember(rows);
        ASSERT_TRUE(gBindDataBase(&g_GeoEffectDat, mGeo.data(), mGeo.size(), "GE.dat"));
    }
    // Text and table are let go while the byte vectors that supplied them still exist, since those
    // are destroyed with the fixture. The base comes last.
    void TearDown() override {
        gSetOption(0, mLanguage);
        g_GameText.mRelease();
        g_GeoEffectDat.mClear();
        GameWorkTest::TearDown();
    }

    int32_t mLanguage = 0;
    std::vector<uint8_t> mText;
    std::vector<uint8_t> mGeo;
};

// Kinds 0 to 8 follow one another from text 80442, so kind 8 is 80450. Anything outside that range
// falls back to kind 0.
TEST_F(GeoTexts, SummaryKindText) {
    EXPECT_STREQ(gGetSummaryKindText(1), "kind1");
    EXPECT_STREQ(gGetSummaryKindText(8), "kind8");
    EXPECT_STREQ(gGetSummaryKindText(9), "kind0");
    EXPECT_STREQ(gGetSummaryKindText(-1), "kind0");
}

// Values are mostly scaled by the row's factor, 5 becoming 15, but effect 8 prints the 5 as it is.
// Languages 1 and 3 drop the space after the name. Effect 20 shows that %d is replaced by the
// program itself: %s and %n remain as plain text and are not passed on as a format. An effect past
// the table gives "none", a negative one gives nothing.
TEST_F(GeoTexts, EffectDescriptions) {
    const struct {
        int32_t language, effect, value;
        const char* text;
    } cases[] = {
        {0, 2, 5, "E2 +15%"},      {1, 2, 5, "E2+15%"},     {2, 80, 5, "E80 +15%"},  {0, 5, 5, "E5 -15%"},
        {3, 77, 5, "E77-15%"},     {0, 0, 5, "E0 15%"},     {1, 79, -2, "E79-6%"},   {0, 33, 5, "E33 50%"},
        {0, 8, 5, "Heals 5 HP"},   {0, 12, 5, "E12 by 15"}, {0, 20, 5, "%s 5 %n"},   {0, 49, 7, "7%"},
        {0, 81, 5, "none"},        {0, 300, 5, "none"},     {0, 9, 5, "E9"},         {0, -1, 5, ""},
    };
    for (const auto& c : cases) {
        gSetOption(0, c.language);
        char out[64];
        EXPECT_STREQ(gFormatGeoEffectText(out, sizeof out, c.effect, c.value), c.text) << c.effect;
    }
}

// Four characters and the terminator fill the 5 bytes allowed, so the number is cut off entirely.
// The '#' behind them must survive.
TEST_F(GeoTexts, DescriptionStaysInItsBuffer) {
    char out[8];
    std::memset(out, '#', sizeof out);
    gFormatGeoEffectText(out, 5, 2, 123456);
    EXPECT_STREQ(out, "E2 +");
    EXPECT_EQ(out[5], '#');
    EXPECT_EQ(gScaleGeoEffectValue(&g_GeoEffectDat.mRows[2], 7), 21);
}

// ------------------------------------------------------------------ ministry

class Ministry : public GameWorkTest {
protected:
    // The posts are a part of the game work, so they are reset after the base has reloaded it. The
    // character numbers differ from the roster indices, which keeps a mix-up of the two from
    // passing unnoticed.
    void SetUp() override {
        GameWorkTest::SetUp();
        g_GameWork.rosterCount = 3;
        g_GameWork.roster[0].charaNumber = 11;
        g_GameWork.roster[1].charaNumber = 12;
        g_GameWork.roster[2].charaNumber = 13;
        mPosts = &g_GameWork.worldBlock;
        mPosts->mReset();
    }

    // Post 3 grants 500, post 4 (hidden by flag 77) grants 600, post 5
    // grants nothing, a row names post 40 (past the posts).
    BoundTable<clsDataBase<stcMinistryMapData>> mRows{
        &g_MinistryMapData, MakePlainMember({fixtures::MinistryRow(3, 0, 500), fixtures::MinistryRow(4, 77, 600),
                                             fixtures::MinistryRow(5), fixtures::MinistryRow(40, 0, 500)})};
    BoundTable<clsDataBase<stcSkillDat>> mSkills{
        &g_SkillDat, MakePlainMember({fixtures::SkillRow(500, 10, 4), fixtures::SkillRow(600, 2, 2)})};
    stcMinistryPosts* mPosts = nullptr;
};

// The granted entry starts at level 1 with 20 and 8, twice the 10 and 4 of the skill row. Post 5
// gets a holder but no entry, as its row grants no skill.
TEST_F(Ministry, AssignMakesTheGrantedEntry) {
    mPosts->mAssign(3, 11);
    EXPECT_EQ(mPosts->mGetHolder(3), 11);
    EXPECT_EQ(mPosts->entryCount[3], 1);
    const stcPassiveValue& entry = mPosts->values[3][0];
    EXPECT_EQ(entry.skillId, 500);
    EXPECT_EQ(entry.level, 1);
    EXPECT_EQ(entry.valueA, 20);
    EXPECT_EQ(entry.valueB, 8);
    mPosts->mAssign(5, 12);
    EXPECT_EQ(mPosts->mGetHolder(5), 12);
    EXPECT_EQ(mPosts->entryCount[5], 0);
    // Posts run from 0 to 31, so 32 and -1 both answer that there is no holder.
    EXPECT_EQ(mPosts->mGetHolder(32), -1);
    EXPECT_EQ(mPosts->mGetHolder(-1), -1);
    mPosts->mAssign(40, 12);  // no such post: nothing
    EXPECT_EQ(mPosts->mGetHolderRosterIndex(3), 0);
    EXPECT_EQ(mPosts->mGetHolderRosterIndex(5), 1);
    EXPECT_EQ(mPosts->mGetHolderRosterIndex(6), -1);
    // The answer 2 is the place of post 5 among the bound rows, which come in the order 3, 4, 5
    // and 40. It is not the post's number.
    EXPECT_EQ(mPosts->mFindPostOf(&g_GameWork.roster[1]), 2);
    EXPECT_EQ(mPosts->mFindPostOf(&g_GameWork.roster[2]), -1);
}

TEST_F(Ministry, HoldersTakeTheirPostsSkills) {
    mPosts->mAssign(3, 11);
    mPosts->mAssign(4, 12);
    EXPECT_TRUE(gFindMinistryPassiveSkill(mPosts, 500, &g_GameWork.roster[0]));
    EXPECT_FALSE(gFindMinistryPassiveSkill(mPosts, 500, &g_GameWork.roster[1]));
    EXPECT_TRUE(gFindMinistryPassiveSkill(mPosts, 600, &g_GameWork.roster[1]));
    // The entry is still held by the same character; the flag named in the row of post 4 makes the
    // search pass over it.
    gPutGameFlag(77, 1);  // the post is hidden
    EXPECT_FALSE(gFindMinistryPassiveSkill(mPosts, 600, &g_GameWork.roster[1]));
    // A holder who left the roster grants nothing.
    mPosts->mAssign(3, 99);
    // The record's number matches the holder of post 3, but no roster entry has it, so a match of
    // numbers alone is not enough.
    stcCharaRecord stranger;
    stranger.mClear();
    stranger.charaNumber = 99;
    EXPECT_FALSE(gFindMinistryPassiveSkill(mPosts, 500, &stranger));
}

TEST_F(Ministry, SumCopiesTheFirstMatchAndAddsTheRest) {
    mPosts->mAssign(3, 11);
    // Written by hand because assigning post 5 would create no entry. The match sits at index 1
    // behind an empty entry, so the search must go on past index 0.
    mPosts->holder[5] = 11;
    mPosts->entryCount[5] = 2;
    mPosts->values[5][1].skillId = 500;
    mPosts->values[5][1].valueA = 3;
    mPosts->values[5][1].valueB = 1;
    mPosts->values[5][1].level = 4;
    mPosts->values[5][1].value16 = 1234;
    mPosts->values[3][0].value16 = 77;
    stcPassiveValue sum;
    // Filled with a pattern so that any field not overwritten by the first match would show up in
    // the checks below.
    std::memset(&sum, 0x55, sizeof sum);
    gSumMinistryPassiveSkill(mPosts, &sum, 500, &g_GameWork.roster[0]);
    EXPECT_EQ(sum.skillId, 500);
    EXPECT_EQ(sum.valueA, 23);
    EXPECT_EQ(sum.valueB, 9);
    EXPECT_EQ(sum.level, 1);  // the first match's
    EXPECT_EQ(sum.value16, 77);
    // Entries beyond a post's count are not searched.
    mPosts->entryCount[5] = 1;
    gSumMinistryPassiveSkill(mPosts, &sum, 500, &g_GameWork.roster[0]);
    EXPECT_EQ(sum.valueA, 20);
    mPosts->entryCount[5] = 300;  // a damaged count is held to the four entries
    gSumMinistryPassiveSkill(mPosts, &sum, 500, &g_GameWork.roster[0]);
    EXPECT_EQ(sum.valueA, 23);
}

// Releasing takes a roster index, not a character number. Index 0 is character 11, who holds two
// posts, and both must be freed along with the granted entry. Character 12 keeps post 4.
TEST_F(Ministry, ReleaseAndClear) {
    mPosts->mAssign(3, 11);
    mPosts->mAssign(5, 11);
    mPosts->mAssign(4, 12);
    mPosts->mReleaseCharacter(3);  // past the roster count: nothing
    mPosts->mReleaseCharacter(0);
    EXPECT_EQ(mPosts->mGetHolder(3), -1);
    EXPECT_EQ(mPosts->mGetHolder(5), -1);
    EXPECT_EQ(mPosts->entryCount[3], 0);
    EXPECT_FALSE(mPosts->values[3][0].mHasSkill());
    EXPECT_EQ(mPosts->mGetHolder(4), 12);
}

TEST(PassiveValue, AddLevelsStopsAtNine) {
    const struct {
        int8_t level, stepA, stepB;
        int32_t n;
        int8_t newLevel, addedA, addedB;
    } cases[] = {{7, 2, 3, 5, 9, 4, 6}, {0, 1, 1, 1, 1, 1, 1}, {9, 5, 5, 3, 9, 0, 0}, {2, -1, 2, 3, 5, -3, 6}};
    // The values grow by the levels really gained, not by those asked for. From 7, five more would
    // be 12 but stop at 9, so two levels are added: 2 x 2 = 4 and 2 x 3 = 6. At 9 nothing changes,
    // and a negative step lowers its value.
    for (const auto& c : cases) {
        stcPassiveValue entry{};
        entry.level = c.level;
        entry.stepA = c.stepA;
        entry.stepB = c.stepB;
        entry.valueA = 10;
        entry.valueB = 20;
        entry.mAddLevels(c.n);
        EXPECT_EQ(entry.level, c.newLevel) << int(c.level) << "+" << c.n;
        EXPECT_EQ(entry.valueA, 10 + c.addedA) << int(c.level) << "+" << c.n;
        EXPECT_EQ(entry.valueB, 20 + c.addedB) << int(c.level) << "+" << c.n;
    }
}

// ------------------------------------------------------------------ random floors

class EnemyPicks : public GameWorkTest {
protected:
    // Floor kind 1: class 1010 twice, 1020 once, 1215 (family 121) three
    // times; floor kind 2: 1030.
    BoundTable<clsDataBase<stcRandomDungeonEnemyData>> mRows{
        &g_RandomDungeonEnemyData,
        MakePlainMember({fixtures::EnemyRow(1, 1010, 2), fixtures::EnemyRow(2, 1030, 5), fixtures::EnemyRow(1, 1020, 1),
                         fixtures::EnemyRow(1, 1215, 3)})};

    // Collects the entries up to the first -1, which marks the end, or up to the capacity when the
    // list is full and has no end mark.
    static std::vector<int32_t> List(const int32_t* list, int32_t capacity) {
        std::vector<int32_t> used;
        for (int32_t i = 0; i < capacity && list[i] != -1; ++i) used.push_back(list[i]);
        return used;
    }
    static std::vector<int32_t> Families() { return List(g_RandomFloorFamilies, kRandomFloorFamilyCapacity); }
    static std::vector<int32_t> Classes() { return List(g_RandomFloorClasses, kRandomFloorClassCapacity); }
};

TEST_F(EnemyPicks, WeightedPoolOfTheFloorKind) {
    {
        // The pool repeats a class by its weight: 1010, 1010, 1020. Index 2 is therefore 1020.
        ScopedRandScript rand({2});
        EXPECT_EQ(gPickRandomDungeonEnemy(1, 0, 0), 1020);
        EXPECT_EQ(rand.Asked(), std::vector<int32_t>{3});  // 1215 waits for its new class
    }
    {
        ScopedRandScript rand({1});
        EXPECT_EQ(gPickRandomDungeonEnemy(1, 1, 0), 1010);
    }
    {
        ScopedRandScript rand({1});
        EXPECT_EQ(gPickRandomDungeonEnemy(1, 0, 0), 1010);  // already listed: not again
    }
    // The family is the class without its last digit, and new ones are added at the end. Class
    // 1010 was picked twice but is listed once.
    EXPECT_EQ(Families(), (std::vector<int32_t>{102, 101}));
    EXPECT_EQ(Classes(), (std::vector<int32_t>{1020, 1010}));
}

TEST_F(EnemyPicks, NewClassOpensFamily121) {
    // Puts 1210 into the upper half of entry 293. The three copies of 1215 then join the pool,
    // which grows from 3 to 6, and index 5 is the last of them.
    g_GameWork.newClasses[293].mSet(uint32_t(1210) << 16);
    ScopedRandScript rand({5});
    EXPECT_EQ(gPickRandomDungeonEnemy(1, 0, 0), 1215);
    EXPECT_EQ(rand.Asked(), std::vector<int32_t>{6});
}

// Mode 2 draws evenly over the two listed classes. Class 1030 counts although its row belongs to
// floor kind 2, and its weight of 5 plays no part. The pick adds its family, while the class list
// stays as it was.
TEST_F(EnemyPicks, OtherModesPickAmongTheListed) {
    g_RandomFloorClasses[0] = 1030;
    g_RandomFloorClasses[1] = 1020;
    ScopedRandScript rand({1});
    EXPECT_EQ(gPickRandomDungeonEnemy(1, 2, 0), 1020);
    EXPECT_EQ(rand.Asked(), std::vector<int32_t>{2});
    EXPECT_EQ(Families(), std::vector<int32_t>{102});
    EXPECT_EQ(Classes(), (std::vector<int32_t>{1030, 1020}));
}

// The empty script shows that both early exits happen before a draw, and the lists show that they
// come before anything is noted down.
TEST_F(EnemyPicks, NothingToPickLeavesTheListsAlone) {
    ScopedRandScript rand;
    EXPECT_EQ(gPickRandomDungeonEnemy(7, 0, 0), 0);  // no row of the kind
    EXPECT_EQ(gPickRandomDungeonEnemy(1, 2, 0), 0);  // nothing listed yet
    EXPECT_TRUE(rand.Asked().empty());
    EXPECT_TRUE(Families().empty());
    EXPECT_TRUE(Classes().empty());
}

// Either list being full is enough to stop the pick. The lists are cleared in between so that the
// second half meets full families with empty classes. In both halves the other list stays empty
// and no number is drawn.
TEST_F(EnemyPicks, FullListsGiveMinus1000Unchanged) {
    for (int32_t i = 0; i < kRandomFloorClassCapacity; ++i) g_RandomFloorClasses[i] = 5000 + i;
    ScopedRandScript rand;
    EXPECT_EQ(gPickRandomDungeonEnemy(1, 0, 0), kEnemyListsFull);
    EXPECT_EQ(Classes().size(), 128u);
    EXPECT_TRUE(Families().empty());
    gClearRandomFloorPicks();
    for (int32_t i = 0; i < kRandomFloorFamilyCapacity; ++i) g_RandomFloorFamilies[i] = 500 + i;
    EXPECT_EQ(gPickRandomDungeonEnemy10(1, 0, 0), kEnemyListsFull);
    EXPECT_TRUE(Classes().empty());
    EXPECT_TRUE(rand.Asked().empty());
}

// A last argument of 1 switches to the fixed generator, so the script is not asked. The lists are
// cleared and the seed set again, so that the second pick starts from the same state.
TEST_F(EnemyPicks, FixedDrawsRepeatAndLeaveGRandAlone) {
    ScopedRandScript rand;
    gSeedRandFixed(4242);
    const int32_t first = gPickRandomDungeonEnemy(1, 0, 1);
    gClearRandomFloorPicks();
    gSeedRandFixed(4242);
    EXPECT_EQ(gPickRandomDungeonEnemy(1, 0, 1), first);
    EXPECT_TRUE(first == 1010 || first == 1020) << first;
    EXPECT_TRUE(rand.Asked().empty());
}

// Five classes at weight 255 would need 1275 places. Four of them take 1020, which leaves 4 places
// for the fifth, and the last index, 1023, is therefore class 1140.
TEST_F(EnemyPicks, PoolHoldsAtMost1024) {
    std::vector<RowBytes> rows;
    for (int i = 0; i < 5; ++i) rows.push_back(fixtures::EnemyRow(3, 1100 + 10 * i, 255));
    BoundTable<clsDataBase<stcRandomDungeonEnemyData>> many(&g_RandomDungeonEnemyData, MakePlainMember(rows));
    ScopedRandScript rand({1023});
    EXPECT_EQ(gPickRandomDungeonEnemy(3, 0, 0), 1140);
    EXPECT_EQ(rand.Asked(), std::vector<int32_t>{1024});
}

// ------------------------------------------------------------------ start-up tables

TEST(StartupTables, RouteTableListsTheBreaks) {
    // Records 0 and 2 hold -1 and are the breaks. The table stores the index before each of them,
    // which gives -1 and 1. The entries point into the block behind its 8-byte header, so the
    // block must outlive the binding.
    std::vector<uint8_t> block = fixtures::MakeCountedBlock(
        0, {fixtures::RouteRecord(-1), fixtures::RouteRecord(5), fixtures::RouteRecord(-1), fixtures::RouteRecord(3)});
    ASSERT_TRUE(gBindRouteTable(block.data(), block.size()));
    EXPECT_EQ(g_RouteTable.mCount, 4);
    EXPECT_EQ(g_RouteTable.mEntries, block.data() + 8);
    ASSERT_EQ(g_RouteTable.mBreakCount, 2);
    EXPECT_EQ(g_RouteTable.mBreaks[0], -1);
    EXPECT_EQ(g_RouteTable.mBreaks[1], 1);

    // A block cut short binds nothing.
    EXPECT_FALSE(gBindRouteTable(block.data(), block.size() - 1));
    EXPECT_EQ(g_RouteTable.mCount, 0);
    EXPECT_EQ(g_RouteTable.mBreakCount, 0);
    // Seven bytes are less than the header itself, so even the count cannot be read.
    EXPECT_FALSE(gBindRouteTable(block.data(), 7));
    EXPECT_FALSE(gBindRouteTable(nullptr, 100));

    // The database's route member binds it too.
    std::vector<uint8_t> member = block;
    ASSERT_TRUE(gBindRandomDungeonRoutes(member.data(), member.size()));
    EXPECT_EQ(g_RouteTable.mBreakCount, 2);
    // Lets go of the table before the local vector it points into is destroyed.
    gClearDatabaseTables();
}

TEST(StartupTables, CountedBlocks) {
    std::vector<uint8_t> block = fixtures::MakeCountedBlock(0, {RowBytes(96), RowBytes(96)});
    EXPECT_TRUE(gBindTable4(block.data(), block.size()));
    EXPECT_EQ(g_Table4.mCount, 2);
    // One byte short refuses the whole block, and the earlier successful binding is gone too, not
    // kept.
    EXPECT_FALSE(gBindTable4(block.data(), block.size() - 1));
    EXPECT_EQ(g_Table4.mEntries, nullptr);

    // The first argument writes the entry size into the header, and 10 is read back from there.
    std::vector<uint8_t> sized = fixtures::MakeCountedBlock(10, {RowBytes(10), RowBytes(10), RowBytes(10)});
    EXPECT_TRUE(gBindTable7(sized.data(), sized.size()));
    EXPECT_EQ(g_Table7.mEntrySize, 10u);
    std::vector<uint8_t> negative = sized;
    // Byte 3 is the highest byte of the count, so this sets its sign bit. A negative count must be
    // refused before it is used to work out a size.
    negative[3] = 0x80;  // count below 0
    EXPECT_FALSE(gBindTable7(negative.data(), negative.size()));

    // Neither table is bound in this test, so the lookups must answer null without reading
    // entries.
    EXPECT_EQ(gFindInTable3(1), nullptr);
    EXPECT_EQ(gFindInTable5(1), nullptr);
    EXPECT_FALSE(clsVoiceArtistPirate::mIsInitialised());
}

}  // namespace
