// The magic list: learning by level, forgetting, ordering and tidying, on
// magic.dat and char.dat rows the test writes.

#include "game/rt560e/game/gamefuncs/magic_lists.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/magic_learning.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/rule_draws.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

using fixtures::MakePlainMember;
using fixtures::RowBytes;
using game_test::BoundTable;
using game_test::NewRecord;

// Grant kind 0 is magic a class list can give by level, 2 is magic that needs a grant slot.
// Validity 0, used for 10050, makes gForgetMagic answer -2 as it does for an id without a row.
RowBytes ListMagicRow(uint16_t id, uint8_t grantKind, uint16_t validity = 1) {
    RowBytes row = fixtures::MagicRow(id);
    fixtures::WithMagicGrant(row, grantKind, 0, 0, validity);
    return row;
}

// Class 1010 (category 0) grants magic 10010 at level 1, 10020 at level 5 and
// 10043 at level 1 (its spell list); magic 10030 needs the grant lists. Its
// skill list names 10060, which is no class magic.
class MagicLists : public ::testing::Test {
protected:
    // The learning test calls this again on a live fixture, so both bindings are dropped first.
    // Assigning over them directly would build the new binding while the old one still existed.
    void SetUp() override {
        mClasses.reset();
        mMagic.reset();
        RowBytes cls = fixtures::ClassRow(1010);
        fixtures::WithClassSpellList(cls, {{10010, 1}, {10020, 5}, {10043, 1}});
        fixtures::WithClassSkills(cls, {10060});
        mClasses = std::make_unique<BoundTable<clsDataBase<stcCharacterDat>>>(&g_CharacterDat, MakePlainMember({cls}));
        mMagic = std::make_unique<BoundTable<clsMagicDat>>(
            &g_MagicDat, MakePlainMember({ListMagicRow(10010, 0), ListMagicRow(10020, 0), ListMagicRow(10043, 0),
                                          ListMagicRow(10030, 2), ListMagicRow(10050, 0, 0), ListMagicRow(10060, 0),
                                          ListMagicRow(15, 0), ListMagicRow(25, 0), ListMagicRow(35, 0)}));
        mRecord->classId = 1010;
        mRecord->classRow = 0;
        mRecord->level = 3;
        mRecord->linkPartner[0] = mRecord->linkPartner[1] = -1;
        gClearGameFlags();
    }
    void TearDown() override { gClearGameFlags(); }

    // Looks only at the first magicCount entries and converts each, since the list stores learn
    // ids. The index holds until the list next changes; -1 means not in the list.
    int32_t Find(uint16_t magic) const {
        for (int32_t i = 0; i < mRecord->magicCount; ++i)
            if (gSkillIdFromLearnId(mRecord->magicId[i]) == magic) return i;
        return -1;
    }
    // A new entry (a forgotten one is not brought back).
    void Know(uint16_t magic, int8_t level, uint32_t exp) {
        // Level and experience are overwritten after adding so that a test can set up exact
        // states, such as experience 0 or level 0.
        gAddMagic(mRecord.get(), magic, level, 0, 0, 1);
        const int32_t i = Find(magic);
        ASSERT_GE(i, 0);
        mRecord->magicLevel[i] = level;
        mRecord->magicExp[i] = exp;
    }

    std::unique_ptr<BoundTable<clsDataBase<stcCharacterDat>>> mClasses;
    std::unique_ptr<BoundTable<clsMagicDat>> mMagic;
    std::unique_ptr<stcCharaRecord> mRecord = NewRecord();
};

TEST_F(MagicLists, PlayerLearnsTheClassMagicOfItsLevel) {
    const struct {
        const char* name;
        int16_t level;
        bool flag2010;
        std::vector<uint16_t> known;
    } cases[] = {
        {"level 3: the level-1 magic, not 10043 before flag 2010", 3, false, {10010}},
        {"with flag 2010: 10043 too", 3, true, {10010, 10043}},
        {"level 5: also 10020", 5, false, {10010, 10020}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record keeps magic learned in the case before out of the count. Level and flag are
        // written after SetUp, which would put the level back to 3 and clear flag 2010.
        mRecord = NewRecord();
        SetUp();
        mRecord->level = c.level;
        gPutGameFlag(2010, c.flag2010 ? 1 : 0);
        gLearnMagicByLevel(mRecord.get(), 0);
        // An equal count plus a successful Find for each expected id means nothing else was
        // learned, such as 10060 from the skill list or the ungranted 10030.
        ASSERT_EQ(mRecord->magicCount, static_cast<int8_t>(c.known.size()));
        for (uint16_t magic : c.known) {
            const int32_t i = Find(magic);
            ASSERT_GE(i, 0) << magic;
            EXPECT_EQ(mRecord->magicLevel[i], 1);
            EXPECT_EQ(mRecord->magicExp[i], 50u);
            EXPECT_EQ(mRecord->magicGainKind[i], 1);
        }
    }
}

// Experience-0 entries are temporary; a level of 0 freezes (-1); magic
// only a class grants is forgotten when the class does not grant it.
TEST_F(MagicLists, CleanUpAndForeignClassMagic) {
    Know(10010, 3, 0);     // temporary: removed
    Know(10060, 4, 500);   // grant kind 0, not the class's: forgotten
    Know(10020, 0, 77);    // level 0 frozen (class magic not reached yet)
    // Level 1 still reaches 10010 but not 10020, which needs 5. So 10010 is dropped for its
    // experience of 0 and learned afresh with 50, all in one call.
    mRecord->level = 1;
    EXPECT_EQ(gLearnMagicByLevel(mRecord.get(), 0), 1) << "one removal by the clean-up";
    EXPECT_EQ(Find(10060), -1);
    EXPECT_EQ(mRecord->forgottenCount, 1) << "kept in the forgotten list";
    ASSERT_GE(Find(10020), 0);
    EXPECT_EQ(mRecord->magicLevel[Find(10020)], -1);
    ASSERT_GE(Find(10010), 0) << "learned again by level";
    EXPECT_EQ(mRecord->magicExp[Find(10010)], 50u);
}

TEST_F(MagicLists, ForgettingTwiceKeepsOneForgottenEntryWithTheLatestValues) {
    Know(10010, 4, 500);
    EXPECT_EQ(gForgetMagic(mRecord.get(), 10010, 1), 0);
    EXPECT_EQ(mRecord->magicCount, 0);
    Know(10010, 7, 1400);
    EXPECT_EQ(gForgetMagic(mRecord.get(), 10010, 1), 0);
    ASSERT_EQ(mRecord->forgottenCount, 1);
    EXPECT_EQ(mRecord->forgottenLevel[0], 7);
    EXPECT_EQ(mRecord->forgottenExp[0], 1400u);
}

TEST_F(MagicLists, ForgetAnswers) {
    // 10010 has a usable row, so this -2 comes from the empty list; the same id answers -1 below,
    // once the list holds 10020.
    EXPECT_EQ(gForgetMagic(mRecord.get(), 10010, 0), -2) << "empty list";
    Know(10020, 2, 150);
    const struct {
        const char* name;
        uint16_t magic;
        int32_t result;
    } cases[] = {
        {"id 0", 0, -2},
        {"no row", 12345, -2},
        {"an unusable row", 10050, -2},
        {"not known", 10010, -1},
        {"known", 10020, 0},
    };
    // The case that succeeds stands last because it takes out the single entry; on an empty list
    // the "not known" case would answer -2 instead of -1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gForgetMagic(mRecord.get(), c.magic, 0), c.result);
    }
    EXPECT_EQ(mRecord->forgottenCount, 0) << "without keep nothing is kept";
}

TEST_F(MagicLists, GrantedMagicIsLearnedAndForgottenWithItsGrant) {
    mRecord->level = 1;
    // The slot takes a learn id, not a skill id. Gain kind 2 marks the entry as granted, where
    // magic learned by class level gets 1.
    mRecord->classMagic[0] = gLearnIdFromSkillId(10030);
    gLearnMagicByLevel(mRecord.get(), 0);
    ASSERT_GE(Find(10030), 0);
    EXPECT_EQ(mRecord->magicGainKind[Find(10030)], 2);
    mRecord->classMagic[0] = 0;
    gLearnMagicByLevel(mRecord.get(), 0);
    EXPECT_EQ(Find(10030), -1);
    EXPECT_EQ(mRecord->forgottenCount, 1) << "forgotten with keep";
}

// Sorted-last entries go behind the others, by learn id; the others follow
// their granted-magic slots.
TEST_F(MagicLists, SortOrder) {
    // Slots 0 and 1 bring 25 and 35 to the front in slot order, and 15 falls behind them although
    // its id is the lowest. Neither the insertion order nor a plain id sort would pass.
    for (uint16_t magic : {35, 25, 15, 10020, 10010}) Know(magic, 1, 50);
    mRecord->classMagic[0] = gLearnIdFromSkillId(25);
    mRecord->classMagic[1] = gLearnIdFromSkillId(35);
    mRecord->equippedPassive[0] = gLearnIdFromSkillId(15);  // sorted last by its slot
    gSortMagicList(mRecord.get());
    const std::vector<uint16_t> expected = {25, 35, 15, 10010, 10020};
    ASSERT_EQ(mRecord->magicCount, 5);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(gSkillIdFromLearnId(mRecord->magicId[i]), expected[i]) << i;
}

TEST_F(MagicLists, DuplicateForgottenEntriesKeepTheMoreExperienced) {
    // The highest experience, 90, sits in the middle, so keeping simply the first or the last
    // duplicate would fail. 10020 then moves from slot 3 to slot 1.
    for (int32_t i = 0; i < 3; ++i) mRecord->forgottenId[i] = 10010;
    mRecord->forgottenExp[0] = 10;
    mRecord->forgottenExp[1] = 90;
    mRecord->forgottenExp[2] = 40;
    mRecord->forgottenId[3] = 10020;
    mRecord->forgottenCount = 4;
    gDedupeForgottenMagic(mRecord.get());
    ASSERT_EQ(mRecord->forgottenCount, 2);
    EXPECT_EQ(mRecord->forgottenId[0], 10010);
    EXPECT_EQ(mRecord->forgottenExp[0], 90u);
    EXPECT_EQ(mRecord->forgottenId[1], 10020);
}

TEST(MagicLevelTable, ColumnOfTheFirstThresholdNotBelowTheLevel) {
    // The answer is the row's value one place before the chosen column: level 10 stops at
    // threshold 20, column 1, and gives 1 from {1, 3, 6}; level 100 stops at 100, column 2, and
    // gives 4 from {2, 4, 8}. Column 0 has nothing before it and gives 0.
    std::vector<uint16_t> thresholds(32, 0);
    thresholds[0] = 5;
    thresholds[1] = 20;
    thresholds[2] = 100;
    BoundTable<clsMagicLevelDataBase> table(
        &g_MagicLevelDataBase, fixtures::MakeMagicLevelTable(thresholds, {{300, {1, 3, 6}}, {301, {2, 4, 8}}}));
    const struct {
        const char* name;
        uint16_t magic;
        int32_t level;
        int32_t result;
    } cases[] = {
        {"level 3: column 0 gives 0", 300, 3, 0},
        {"level 10: column 1", 300, 10, 1},
        {"level 100: column 2", 301, 100, 4},
        {"above every threshold: 0", 300, 101, 0},
        {"no row", 302, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(g_MagicLevelDataBase.mGetMagicLevel(c.magic, c.level), c.result);
    }
}

}  // namespace
