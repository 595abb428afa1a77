/*
 * Exercises the magic lists of a character record: learning, forgetting and restoring entries,
 * raising levels from experience, rolling an enemy's magic level, copying class magic from a link
 * partner, and sorting the list. An entry is one index across parallel arrays (id, level,
 * experience, skill level and so on), so tests check several arrays at the same index. Rows for
 * the magic tables are bound as fixture members before any magic is added, because an id without a
 * row is refused. Random draws are scripted, and globals such as the map type, the sort mode and a
 * roster character are put back afterwards.
 */
#include "game/rt560e/rules/gamefuncs/magic_learning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/skill_lists.h"
#include "game/rt560e/rules/script/script_roster.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fixtures::MakePlainMember;
using game_test::BoundTable;
using game_test::ScopedRandScript;

using game_test::NewRecord;

// Magic rows 5, 6 and 7 and the family-10 class magic 20105 and 20106.
class MagicLearning : public ::testing::Test {
protected:
    BoundTable<clsMagicDat> mMagic{&g_MagicDat,
                                   MakePlainMember({fixtures::MagicRow(5), fixtures::MagicRow(6), fixtures::MagicRow(7),
                                                    fixtures::MagicRow(20105), fixtures::MagicRow(20106)})};
    std::unique_ptr<stcCharaRecord> mRecord = NewRecord();
};

// The return value tells the outcomes apart: -1 for a new entry, -2 for a refusal, otherwise the
// index of the entry already there. Starting experience follows from the level as 25 x level x
// (level + 1).
TEST_F(MagicLearning, NewEntryAtTheEnd) {
    EXPECT_EQ(gAddMagic(mRecord.get(), 5, 4, 2, 1, 3), -1);
    EXPECT_EQ(mRecord->magicCount, 1);
    EXPECT_EQ(mRecord->magicId[0], gLearnIdFromSkillId(5));
    EXPECT_EQ(mRecord->magicLevel[0], 4);
    EXPECT_EQ(mRecord->magicSkillLevel[0], 2);
    EXPECT_EQ(mRecord->magicExp[0], 500u);  // 25 x 4 x 5
    EXPECT_EQ(mRecord->magicGrowFlag[0], 1);
    EXPECT_EQ(mRecord->magicGainKind[0], 3);
}

// Both kinds of refusal are covered, a bad id and a full list, and the counts must stay as they
// were in each.
TEST_F(MagicLearning, RefusedWithoutChange) {
    EXPECT_EQ(gAddMagic(mRecord.get(), 0, 1, 1, 0, 1), -2);
    EXPECT_EQ(gAddMagic(mRecord.get(), 8, 1, 1, 0, 1), -2);  // no row
    EXPECT_EQ(gAddForgottenMagic(mRecord.get(), 8, 1, 1, 0), -2);
    EXPECT_EQ(mRecord->magicCount, 0);
    EXPECT_EQ(mRecord->forgottenCount, 0);

    // Only the counts are raised to capacity; the entries themselves stay empty, since a full list
    // is told by its count.
    mRecord->magicCount = kMagicCapacity;
    EXPECT_EQ(gAddMagic(mRecord.get(), 5, 1, 1, 0, 1), -2);  // the 97th
    mRecord->forgottenCount = kForgottenCapacity;
    EXPECT_EQ(gAddForgottenMagic(mRecord.get(), 5, 1, 1, 0), -2);  // the 161st
    EXPECT_EQ(mRecord->magicCount, kMagicCapacity);
    EXPECT_EQ(mRecord->forgottenCount, kForgottenCapacity);
}

// Magic 6 goes in first so that magic 5 sits at index 1, and the returned 1 is clearly an index.
// On a repeat, the level 9 and gain kind 2 passed in are ignored; only a higher skill level gets
// through.
TEST_F(MagicLearning, KnownMagicRaisesOnlyItsSkillLevel) {
    gAddMagic(mRecord.get(), 6, 0, 0, 0, 1);
    gAddMagic(mRecord.get(), 5, 3, 2, 0, 1);
    EXPECT_EQ(gAddMagic(mRecord.get(), 5, 9, 5, 0, 2), 1);
    EXPECT_EQ(mRecord->magicLevel[1], 3);
    EXPECT_EQ(mRecord->magicSkillLevel[1], 5);
    EXPECT_EQ(mRecord->magicGainKind[1], 1);
    EXPECT_EQ(gAddMagic(mRecord.get(), 5, 9, 1, 0, 2), 1);
    EXPECT_EQ(mRecord->magicSkillLevel[1], 5);  // never lowered
    // A frozen level starts again at 0 with skill level 0, then rises.
    mRecord->magicLevel[1] = -1;
    EXPECT_EQ(gAddMagic(mRecord.get(), 5, 9, 1, 0, 2), 1);
    EXPECT_EQ(mRecord->magicLevel[1], 0);
    EXPECT_EQ(mRecord->magicSkillLevel[1], 1);
    EXPECT_EQ(mRecord->magicCount, 2);
}

TEST_F(MagicLearning, RestoreBringsBackTheForgottenEntry) {
    gAddForgottenMagic(mRecord.get(), 6, 2, 1, 0);
    gAddForgottenMagic(mRecord.get(), 5, 7, 4, 0);
    gAddForgottenMagic(mRecord.get(), 7, 1, 0, 0);
    // Level 7 alone would give 25 x 7 x 8 = 1,400, so 1,555 proves that the stored experience
    // comes back and is not worked out anew.
    mRecord->forgottenExp[1] = 1555;
    gAddMagic(mRecord.get(), 6, 0, 0, 0, 1);  // without restore: a fresh entry
    EXPECT_EQ(mRecord->forgottenCount, 3);

    // With the fifth argument 1 the forgotten entry returns with its own level 7, not the 1 passed
    // in. The skill level becomes the higher of stored 4 and passed 6, and gain kind 3 comes from
    // the call.
    EXPECT_EQ(gAddMagic(mRecord.get(), 5, 1, 6, 1, 3), -1);
    EXPECT_EQ(mRecord->magicCount, 2);
    EXPECT_EQ(mRecord->magicId[1], gLearnIdFromSkillId(5));
    EXPECT_EQ(mRecord->magicLevel[1], 7);
    EXPECT_EQ(mRecord->magicSkillLevel[1], 6);
    EXPECT_EQ(mRecord->magicExp[1], 1555u);
    EXPECT_EQ(mRecord->magicGrowFlag[1], 1);
    EXPECT_EQ(mRecord->magicGainKind[1], 3);
    EXPECT_EQ(mRecord->forgottenCount, 2);
    // Taking out the middle entry closes the gap: magic 7 moves from index 2 to 1, and the freed
    // last slot is zeroed.
    EXPECT_EQ(mRecord->forgottenId[1], static_cast<int16_t>(gLearnIdFromSkillId(7)));
    EXPECT_EQ(mRecord->forgottenId[2], 0);
}

// The forgotten list treats a repeat like the known list: it returns the index, keeps the level
// and raises the skill level. Level 3 starts with 25 x 3 x 4 = 300 experience.
TEST_F(MagicLearning, ForgottenList) {
    EXPECT_EQ(gAddForgottenMagic(mRecord.get(), 5, 3, 2, 0), -1);
    EXPECT_EQ(mRecord->forgottenExp[0], 300u);
    EXPECT_EQ(gAddForgottenMagic(mRecord.get(), 5, 8, 4, 0), 0);
    EXPECT_EQ(mRecord->forgottenLevel[0], 3);
    EXPECT_EQ(mRecord->forgottenSkillLevel[0], 4);
    EXPECT_EQ(mRecord->forgottenCount, 1);
}

// One entry's level, experience and skill level before and after, and
// whether it counts as newly usable.
struct LevelCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores, as GoogleTest requires.
    const char* name;
    int8_t level;
    // Unsigned because one case holds 4,000,000,000, which is more than a signed 32-bit value can
    // carry.
    uint32_t exp;
    int8_t skillLevel;
    int8_t levelAfter;
    uint32_t expAfter;
    int8_t skillAfter;
    bool newlyUsable;
};

// Binds no magic table: the record's arrays are filled directly, so only the level arithmetic is
// under test.
class LevelUp : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelUp, FromExperience) {
    const LevelCase& c = GetParam();
    auto record = NewRecord();
    record->magicId[0] = 10005;
    record->magicLevel[0] = c.level;
    record->magicExp[0] = c.exp;
    record->magicSkillLevel[0] = c.skillLevel;
    record->magicCount = 1;
    // The id is returned only when the entry rises from level 0; every other outcome in these
    // cases gives -1.
    EXPECT_EQ(gLevelUpMagic(record.get()), c.newlyUsable ? 10005 : -1);
    EXPECT_EQ(record->magicLevel[0], c.levelAfter);
    EXPECT_EQ(record->magicExp[0], c.expAfter);
    EXPECT_EQ(record->magicSkillLevel[0], c.skillAfter);
}

// Level n needs 25 x n x (n + 1) experience: 50 for level 1, 750 for level 5, 247,500 for level
// 99. With 1,000, level 4 rises to 5 and stops, since level 6 needs 1,050. At 99 both level and
// experience are held to the top values. Skill level 12 drops to 9 in the row whose experience
// falls short, but stays in the frozen row and the one reaching the top.
const LevelCase kLevelCases[] = {
    {"FourToFive", 4, 1000, 3, 5, 1000, 3, false},
    {"ZeroToOneIsNewlyUsable", 0, 50, 0, 1, 50, 0, true},
    {"ZeroStaysShort", 0, 49, 0, 0, 49, 0, false},
    {"FrozenKeepsMinusOne", -1, 500000, 12, -1, 500000, 12, false},
    {"SkillLevelCappedWhenShort", 2, 10, 12, 2, 10, 9, false},
    {"TopHoldsExperience", 98, 4000000000u, 12, 99, 247500, 12, false},
    {"AboveTopComesDown", 120, 3, 0, 99, 247500, 0, false},
    {"ZeroToTop", 0, 247500, 0, 99, 247500, 0, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, LevelUp, ::testing::ValuesIn(kLevelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Experience 60 gives level 1, 10 leaves level 0, and 300 gives exactly level 3. Two entries
// become usable in one call, and the later one is reported. A second call finds nothing new, and a
// count of 0 hides entries whose ids are still in the array.
TEST(LevelUpList, LastNewlyUsableInListOrder) {
    auto record = NewRecord();
    const uint16_t ids[] = {10005, 10006, 10007};
    const uint32_t exps[] = {60, 10, 300};
    for (int i = 0; i < 3; ++i) {
        record->magicId[i] = ids[i];
        record->magicExp[i] = exps[i];
    }
    record->magicCount = 3;
    EXPECT_EQ(gLevelUpMagic(record.get()), 10007);
    EXPECT_EQ(record->magicLevel[0], 1);
    EXPECT_EQ(record->magicLevel[1], 0);
    EXPECT_EQ(record->magicLevel[2], 3);
    EXPECT_EQ(gLevelUpMagic(record.get()), -1);
    record->magicCount = 0;
    EXPECT_EQ(gLevelUpMagic(record.get()), -1);
}

// The draws a = gRand(100), b = gRand(81), then on map types 3 and 5
// c = gRand(100), e = gRand(10) and the level draw.
struct RollCase {
    const char* name;
    uint8_t mapType;
    int16_t level;
    // Handed to gRand in this order, one value per call.
    std::vector<int32_t> draws;
    int32_t result;
    // The bounds passed to gRand, in order. Comparing them checks the number and order of draws as
    // well as the result.
    std::vector<int32_t> asked;
};

class EnemyMagicLevel : public ::testing::TestWithParam<RollCase> {};

TEST_P(EnemyMagicLevel, DrawsAndResult) {
    const RollCase& c = GetParam();
    const uint8_t saved = g_GameWork.g_MapType;
    g_GameWork.g_MapType = c.mapType;
    auto record = NewRecord();
    record->level = c.level;
    ScopedRandScript rand(c.draws);
    EXPECT_EQ(gRollEnemyMagicLevel(record.get()), c.result);
    EXPECT_EQ(rand.Asked(), c.asked);
    g_GameWork.g_MapType = saved;
}

// The span is level x (70 + b), with 200 more inside the bracket for a low a, and span / 500
// bounds the last draw. In the capped row, 9,999 x (70 + 80 + 200) / 500 gives 6,999. The result
// is 1 + the level draw, plus e for a low c: 1 + 40 + 7 = 48. In the MapType3 row e is still drawn
// but not added, giving 1 + 9 = 10.
const RollCase kRollCases[] = {
    {"OtherMapTypeTwoDraws", 2, 100, {50, 10}, 1, {100, 81}},
    // span 100 x 80 = 8000: gRand(16)
    {"MapType3", 3, 100, {50, 10, 50, 7, 9}, 10, {100, 81, 100, 10, 16}},
    // a of 1 adds 200: span 100 x 280 = 28000, gRand(56); c < 5 adds e
    {"BonusesApply", 5, 100, {1, 10, 4, 7, 40}, 48, {100, 81, 100, 10, 56}},
    {"CappedAt80", 5, 9999, {0, 80, 0, 9, 1000}, 80, {100, 81, 100, 10, 6999}},
};
INSTANTIATE_TEST_SUITE_P(Cases, EnemyMagicLevel, ::testing::ValuesIn(kRollCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MagicLearning, PartnerClassMagicBySlot) {
    // Roster character 3 of class 101 (family 10) knows class magic 20105 and
    // plain magic 5.
    stcCharaRecord& partner = *g_GameWork.mGetCharacter(3);
    // The partner lives in the global roster, so the whole record is copied here and written back
    // at the end.
    const stcCharaRecord saved = partner;
    partner.mClear();
    partner.classId = 101;
    partner.classFamily = 10;
    gAddMagic(&partner, 20105, 6, 3, 0, 1);
    gAddMagic(&partner, 5, 4, 1, 0, 1);
    // Level 6 alone would give 25 x 6 x 7 = 1,050; the odd value shows that experience is copied
    // from the partner.
    partner.magicExp[0] = 1234;

    mRecord->linkPartner[0] = 3;
    mRecord->linkPartner[1] = 3;
    mRecord->linkClassId[0] = 101;
    mRecord->linkClassId[1] = 102;  // the partner changed class since
    // Slot 1 remembers class 102 while the partner is now 101, so nothing is copied. Slot 0
    // matches, and even then only class magic 20105 comes over; plain magic 5 stays behind.
    gCopyPartnerClassMagic(mRecord.get(), 1, 1);
    EXPECT_EQ(mRecord->magicCount, 0);

    gCopyPartnerClassMagic(mRecord.get(), 0, 1);
    ASSERT_EQ(mRecord->magicCount, 1);
    EXPECT_EQ(mRecord->magicId[0], gLearnIdFromSkillId(20105));
    EXPECT_EQ(mRecord->magicLevel[0], 6);
    EXPECT_EQ(mRecord->magicExp[0], 1234u);
    EXPECT_EQ(mRecord->magicGainKind[0], 6);

    // Known already: slot 0 takes the partner's level and experience again,
    // slot 1 leaves them.
    mRecord->magicLevel[0] = 2;
    mRecord->linkClassId[1] = 101;
    gCopyPartnerClassMagic(mRecord.get(), 1, 1);
    EXPECT_EQ(mRecord->magicLevel[0], 2);
    gCopyPartnerClassMagic(mRecord.get(), 0, 1);
    EXPECT_EQ(mRecord->magicLevel[0], 6);
    EXPECT_EQ(mRecord->magicCount, 1);

    // A partner of -1 means an empty link: the known magic keeps its level although the remembered
    // class still matches.
    mRecord->linkPartner[0] = -1;
    mRecord->magicLevel[0] = 2;
    gCopyPartnerClassMagic(mRecord.get(), 0, 1);
    EXPECT_EQ(mRecord->magicLevel[0], 2);
    partner = saved;
}

}  // namespace

namespace {

// Magic 5, 6, 7 and 8 with elements 0, 1, 11 and 7, skill levels 3, 1, 2
// and 0, SP costs at those levels 40, 60, 30 and 10. Learned in that order;
// `classMagic` holds 6 then 5; 7 sits in equipped passive slot 0 (fixed).
class MagicOrder : public ::testing::Test {
protected:
    // The value at byte 48 names the row of the SP cost table; that row is then read at the
    // entry's skill level.
    static fixtures::RowBytes Row(uint16_t id, uint8_t element, uint16_t costRow) {
        return fixtures::MagicRow(id, 0, element).u16(48, costRow);
    }
    // The order mode and direction are globals, so they are reset before and after each test.
    // Magic is added in the order 5, 6, 7, 8, which makes entry index + 5 the magic id; Sorted
    // relies on this.
    void SetUp() override {
        gResetMagicOrder();
        for (const auto& [id, skillLevel] : {std::pair{5, 3}, {6, 1}, {7, 2}, {8, 0}})
            ASSERT_EQ(gAddMagic(mRecord.get(), id, 1, skillLevel, 0, 1), -1);
        mRecord->classMagicSlots = 4;
        gAddSkillId(1, 0, mRecord.get(), L(6));
        gAddSkillId(1, 0, mRecord.get(), L(5));
        mRecord->equippedPassiveSlots = 2;
        mRecord->equippedPassive[0] = L(7);
    }
    void TearDown() override { gResetMagicOrder(); }
    static uint16_t L(uint16_t id) { return gLearnIdFromSkillId(id); }
    // The entries 5, 6, 7, 8 sorted by the current order.
    std::vector<int32_t> Sorted() {
        // Sorts indices rather than the record itself, so the same entries can be ordered again
        // under each mode.
        std::vector<int32_t> order = {0, 1, 2, 3};
        std::stable_sort(order.begin(), order.end(),
                         [this](int32_t a, int32_t b) { return gCompareMagicEntries(mRecord.get(), a, b) < 0; });
        for (int32_t& i : order) i += 5;
        return order;
    }

    BoundTable<clsMagicDat> mMagic{&g_MagicDat,
                                   MakePlainMember({Row(5, 0, 1), Row(6, 1, 2), Row(7, 11, 1), Row(8, 7, 1)})};
    // Skill levels index these rows from 0: magic 5 reads row 1 at 3 for 40, and magic 6 reads row
    // 2 at 1 for 60.
    BoundTable<clsDataBase<stcMagicSpendSPDat>> mCost{
        &g_MagicSpendSPDat,
        MakePlainMember({fixtures::CostRow(1, {10, 20, 30, 40}), fixtures::CostRow(2, {50, 60})})};
    BoundTable<clsDataBase<stcSkillDat>> mSkills{
        &g_SkillDat, MakePlainMember({fixtures::SkillRow(L(5), 0), fixtures::SkillRow(L(6), 0),
                                      fixtures::SkillRow(L(7), 0), fixtures::SkillRow(L(8), 0)})};
    std::unique_ptr<stcCharaRecord> mRecord = NewRecord();
};

// Element modes place the elements on a ring of ten and turn it per mode: place 8 turned by 2 is
// 10, which wraps to 0 and puts magic 5 first in mode 1.
TEST_F(MagicOrder, EveryModeAndBothDirections) {
    const struct {
        int32_t mode;
        std::vector<int32_t> order;
    } kCases[] = {
        {0, {7, 6, 5, 8}},  // fixed, then by place in classMagic, the unlisted last
        {1, {5, 7, 8, 6}},  // ring places 8, 1, 9, 0 turned by 2: 0, 3, 1, 2
        {2, {6, 5, 7, 8}},  // turned by 9: 7, 0, 8, 9
        {3, {5, 7, 8, 6}},  // turned by 8: 6, 9, 7, 8
        {7, {5, 7, 8, 6}},  // turned by 4: 2, 5, 3, 4
        {8, {8, 6, 7, 5}},  // skill levels 3, 1, 2, 0
        {9, {8, 7, 5, 6}},  // SP costs 40, 60, 30, 10
    };
    for (const auto& c : kCases) {
        g_MagicOrderMode = c.mode;
        g_MagicOrderDirection = 1;
        EXPECT_EQ(Sorted(), c.order) << "mode " << c.mode;
        // The exact reverse can be expected because no two entries tie in these modes; tied
        // entries would keep their learned order in both directions.
        g_MagicOrderDirection = -1;
        EXPECT_EQ(Sorted(), std::vector<int32_t>(c.order.rbegin(), c.order.rend())) << "mode " << c.mode;
    }
}

// Id 0 stands for an empty entry and two empties compare equal. Indices 4 and -1 lie outside the
// four entries and are read as empty, not as an error.
TEST_F(MagicOrder, EmptyEntriesComeAfterEveryMagic) {
    for (int32_t mode = 0; mode < kMagicOrderModeCount; ++mode) {
        g_MagicOrderMode = mode;
        EXPECT_LT(gCompareMagicListIds(mRecord.get(), L(5), 0), 0) << mode;
        EXPECT_GT(gCompareMagicListIds(mRecord.get(), 0, L(8)), 0) << mode;
        EXPECT_EQ(gCompareMagicListIds(mRecord.get(), 0, 0), 0) << mode;
        // An index past the used entries reads as empty.
        EXPECT_LT(gCompareMagicEntries(mRecord.get(), 3, 4), 0) << mode;
        EXPECT_GT(gCompareMagicEntries(mRecord.get(), -1, 0), 0) << mode;
    }
    gResetMagicOrder();
    EXPECT_EQ(g_MagicOrderMode, 0);
    EXPECT_EQ(g_MagicOrderDirection, 1);
}

}  // namespace
