/*
 * Checks table lookups and the rules built on them against small tables whose rows are written
 * byte by byte. A test usually builds its rows, binds them to one of the global tables through a
 * local or fixture member, then calls accessors on the table or on a character record that reads
 * it. The binding has to be in place before the first lookup and its lifetime spans the checks.
 * Where a rule draws random numbers, a script supplies the draws and records the ranges asked for,
 * so a case pins both the result and the number and order of draws.
 */
#include "game/rt560e/game/database/table_accessors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/game/game/game_flags.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

using fixtures::MakePlainMember;
using fixtures::RowBytes;
using game_test::BoundTable;
using game_test::ScopedRandScript;

using game_test::NewRecord;

// Stores the id in the first free slot and then moves the count on, so passives land in the order
// given. The count is not compared with the array size; callers start from a new record and add a
// few at most.
void GivePassive(stcCharaRecord* record, uint16_t id) {
    record->equippedPassive[record->equippedPassiveSlots++] = id;
}

// ------------------------------------------------------------------ skill ids

struct IdCase {
    uint16_t from, to;
};

// The cases sit on the edges of the ranges: 5 gains 10000, 10900 gains 1000, 10901 stays. Above
// 20000 the step changes between neighbours: 21995 loses 8996 to give 12999, while 21996 loses
// 9996 to give 12000.
TEST(SkillIds, LearnIdFromSkillId) {
    const IdCase cases[] = {{5, 10005},     {9999, 19999},  {10000, 11000}, {10900, 11900}, {10901, 10901},
                            {19999, 19999}, {20000, 11004}, {21995, 12999}, {21996, 12000}, {30000, 20004}};
    for (const IdCase& c : cases) EXPECT_EQ(gLearnIdFromSkillId(c.from), c.to) << c.from;
}

// This is not a full inverse of the mapping above. Skill 5 becomes 10005 and comes back as 5, but
// 20000 becomes 11004, which comes back as 10004. The neighbours 11004 and 11005 part ways: one
// loses 1000, the other gains 8996 to give 20001.
TEST(SkillIds, SkillIdFromLearnId) {
    const IdCase cases[] = {{10903, 10903}, {10926, 10926}, {13065, 13065}, {10005, 5},     {11004, 10004},
                            {11005, 20001}, {12005, 22001}, {12004, 12004}, {11900, 10900}, {10981, 10981}};
    for (const IdCase& c : cases) EXPECT_EQ(gSkillIdFromLearnId(c.from), c.to) << c.from;
}

// With 20000 taken off and the last digit dropped, 20105 gives family 10 and 22120 gives 212. In
// the same way 22205 gives 220, which is accepted when 30 is asked for.
TEST(SkillIds, FamiliesAndGroups) {
    EXPECT_TRUE(gIsMagicOfFamily(22120, 42));   // 42 stands for 212
    EXPECT_FALSE(gIsMagicOfFamily(20425, 42));  // family 42 itself is not asked for
    EXPECT_TRUE(gIsMagicOfFamily(22205, 30));
    EXPECT_TRUE(gIsMagicOfFamily(20105, 10));
    EXPECT_FALSE(gIsMagicOfFamily(105, 10));  // below 20000

    // Rows 951 and 961 carry the same byte at 351, so the differing answers, 2 and 0, can come
    // from the id alone.
    std::vector<RowBytes> rows = {fixtures::MagicRow(951), fixtures::MagicRow(961), fixtures::MagicRow(19990)};
    rows[0].u8(351, 3);
    rows[1].u8(351, 3);
    BoundTable magic(&g_MagicDat, MakePlainMember(rows));
    EXPECT_EQ(clsMagicDat::mGetGroup95Value(g_MagicDat.mFindRow(951)), 2);
    EXPECT_EQ(clsMagicDat::mGetGroup95Value(g_MagicDat.mFindRow(961)), 0);
    EXPECT_EQ(clsMagicDat::mGetWeaponGroup(g_MagicDat.mFindRow(19990)), -1);  // signed division
}

TEST(SkillTable, TypesElementsAndWeakening) {
    // The fixture takes id, type and element. Type 4 is not evadable and type 3 is; type 6 makes
    // skill 6 a weakening one.
    BoundTable magic(&g_MagicDat, MakePlainMember({fixtures::MagicRow(5, 4, 2), fixtures::MagicRow(6, 6, 0),
                                                   fixtures::MagicRow(7, 3, 1)}));
    EXPECT_TRUE(g_MagicDat.mHasElement(5, 2));
    EXPECT_FALSE(g_MagicDat.mHasElement(5, 1));
    // Asks for type 0 on purpose: a missing row must not pass for a row whose type is zero.
    EXPECT_FALSE(g_MagicDat.mHasType(99, 0));  // no row
    EXPECT_FALSE(clsMagicDat::mIsEvadable(g_MagicDat.mFindRow(5)));
    EXPECT_TRUE(clsMagicDat::mIsEvadable(g_MagicDat.mFindRow(7)));
    EXPECT_TRUE(g_MagicDat.mIsWeakeningSkill(6));      // by type
    EXPECT_TRUE(g_MagicDat.mIsWeakeningSkill(13141));  // by id, without a row
    EXPECT_FALSE(g_MagicDat.mIsWeakeningSkill(7));
}

// ------------------------------------------------------------------ names

TEST(SkillTable, DisplayNameAndLevelSuffixStayInTheirBuffer) {
    // The two name parts start at 184 and 248, so the first has 64 bytes. Equal parts are shown
    // once, as in row 1, and different ones are joined, as in row 2.
    std::vector<RowBytes> rows = {fixtures::MagicRow(1), fixtures::MagicRow(2), fixtures::MagicRow(3)};
    fixtures::PutText(rows[0], 184, "Fire");
    fixtures::PutText(rows[0], 248, "Fire");
    fixtures::PutText(rows[1], 184, "Fire");
    fixtures::PutText(rows[1], 248, "Storm");
    // A first name that fills its field without a terminator.
    fixtures::PutText(rows[2], 184, std::string(64, 'x'));
    BoundTable magic(&g_MagicDat, MakePlainMember(rows));

    char out[80];
    EXPECT_STREQ(clsMagicDat::mGetDisplayName(g_MagicDat.mFindRow(1), out, sizeof out), "Fire");
    EXPECT_STREQ(clsMagicDat::mGetDisplayName(g_MagicDat.mFindRow(2), out, sizeof out), "FireStorm");
    EXPECT_STREQ(clsMagicDat::mGetDisplayName(g_MagicDat.mFindRow(3), out, sizeof out), std::string(64, 'x').c_str());

    // The accessor is told of 6 bytes although the array has 8. "FireS" and its terminator fill
    // those 6, and the '#' at index 6 shows that nothing was written past the stated size.
    char small[8];
    std::memset(small, '#', sizeof small);
    EXPECT_STREQ(clsMagicDat::mGetDisplayName(g_MagicDat.mFindRow(2), small, 6), "FireS");
    EXPECT_EQ(small[6], '#');

    // The plus is the three-byte UTF-8 full-width sign. The literal is split before "3" because a
    // hex escape takes in all hex digits that follow, so "\x8B3" would be read as a single escape.
    char suffix[16] = "Fire";
    EXPECT_STREQ(clsMagicDat::mAppendLevelSuffix(suffix, sizeof suffix, 3), "Fire\xEF\xBC\x8B" "3");
    char none[16] = "Fire";
    EXPECT_STREQ(clsMagicDat::mAppendLevelSuffix(none, sizeof none, 0), "Fire");
    // Never half a plus: with room for two of its three bytes it is left out.
    char tight[7] = "Fire";
    EXPECT_STREQ(clsMagicDat::mAppendLevelSuffix(tight, sizeof tight, 3), "Fire");
    // Eight bytes hold "Fire", the three-byte plus and the terminator. The digit no longer fits
    // and is dropped by itself, so the text ends in a bare plus.
    char tight2[8] = "Fire";
    EXPECT_STREQ(clsMagicDat::mAppendLevelSuffix(tight2, sizeof tight2, 3), "Fire\xEF\xBC\x8B");
}

// ------------------------------------------------------------------ skill levels

struct LevelCase {
    const char* name;
    bool has822;
    uint16_t skill;
    // The first value includes the gain from passive 822, the second leaves it out.
    int32_t level, baseLevel;
};

class SkillLevels : public ::testing::TestWithParam<LevelCase> {};

// Passive 822 is given with value 8 and the sum stops at 9: learned healing goes from 3 to 9
// instead of 11, forgotten healing from 2 to 9 instead of 10. The strike keeps its 4 because its
// type is not raised.
TEST_P(SkillLevels, LearnedForgottenAndPassiveGain) {
    const LevelCase& c = GetParam();
    // Skill 5 heals (learned at 3), skill 6 strikes (forgotten at 4), skill 7
    // heals (forgotten at 2).
    BoundTable magic(&g_MagicDat, MakePlainMember({fixtures::MagicRow(5, 4), fixtures::MagicRow(6, 2),
                                                   fixtures::MagicRow(7, 4)}));
    BoundTable skills(&g_SkillDat, MakePlainMember({fixtures::SkillRow(822, 8)}));
    auto record = NewRecord();
    // The record's lists hold learn ids, so skill 5 is stored as 10005, while the getters are
    // asked with the plain skill id.
    record->magicId[0] = 10005;
    record->magicSkillLevel[0] = 3;
    record->magicCount = 1;
    record->forgottenId[0] = 10006;
    record->forgottenSkillLevel[0] = 4;
    record->forgottenId[1] = 10007;
    record->forgottenSkillLevel[1] = 2;
    record->forgottenCount = 2;
    if (c.has822) GivePassive(record.get(), 822);
    EXPECT_EQ(record->mGetSkillLevel(c.skill), c.level);
    EXPECT_EQ(record->mGetBaseSkillLevel(c.skill), c.baseLevel);
}

// Skill 8 stands in neither list and has no row, so it stays at 0 even with the passive equipped.
const LevelCase kLevelCases[] = {
    {"LearnedHealing", false, 5, 3, 3},
    {"LearnedHealingCappedAt9", true, 5, 9, 3},
    {"ForgottenStrikeUnchanged", true, 6, 4, 4},
    {"ForgottenHealingRaised", true, 7, 9, 2},
    {"Unknown", true, 8, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, SkillLevels, ::testing::ValuesIn(kLevelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A negative count and one far too large must not lead the search outside the arrays. Neither list
// of the new record holds skill 5, so the level is 0.
TEST(SkillLevels, CountsOutsideTheListsAreHeldToThem) {
    BoundTable magic(&g_MagicDat, MakePlainMember({fixtures::MagicRow(5, 2)}));
    auto record = NewRecord();
    record->magicCount = -3;
    record->forgottenCount = 5000;
    EXPECT_EQ(record->mGetSkillLevel(5), 0);
}

// ------------------------------------------------------------------ SP cost

struct CostCase {
    const char* name;
    int32_t level;
    int32_t multiplier;
    std::vector<uint16_t> passives;
    uint16_t skill;
    bool merged;
    int16_t situational;
    // The two costs differ where a surcharge belongs to the record's state and not to the level,
    // as with the merged case.
    int64_t cost, costAtLevel;
};

class SpCost : public ::testing::TestWithParam<CostCase> {};

// Level 2 reads the third column, 30, since columns count from 0. Both functions are given the
// same level, one through the learned entry in the record and the other as an argument, so
// differing results come from the rules and not from the input.
TEST_P(SpCost, Cost) {
    const CostCase& c = GetParam();
    // Skills 5 and 750 cost 10 x (column + 1) by the cost row 7; skill 8 has
    // an attack area (no multiplier); skill 9 has no cost row.
    std::vector<RowBytes> magicRows = {fixtures::MagicRow(5), fixtures::MagicRow(750), fixtures::MagicRow(8),
                                       fixtures::MagicRow(9)};
    magicRows[0].u16(48, 7);
    magicRows[1].u16(48, 7);
    magicRows[2].u16(48, 7).u16(336, 3);
    // Points at cost row 99, which is not bound, to reach the fallback cost of 1.
    magicRows[3].u16(48, 99);
    BoundTable magic(&g_MagicDat, MakePlainMember(magicRows));
    BoundTable costs(&g_MagicSpendSPDat,
                     MakePlainMember({fixtures::CostRow(7, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120})}));
    BoundTable skills(&g_SkillDat, MakePlainMember({fixtures::SkillRow(406, 50)}));
    auto record = NewRecord();
    // Goes through the conversion because the record stores learn ids; skill 750 is entered as
    // 10750.
    record->magicId[0] = gLearnIdFromSkillId(c.skill);
    record->magicSkillLevel[0] = static_cast<int8_t>(c.level);
    record->magicCount = 1;
    for (uint16_t p : c.passives) GivePassive(record.get(), p);
    record->merge.memberCount = c.merged ? 1 : 0;
    record->situational[1] = c.situational;
    EXPECT_EQ(record->mCalcSkillSpCost(c.skill, c.multiplier), c.cost);
    EXPECT_EQ(record->mCalcSkillSpCostAtLevel(c.level, c.skill, c.multiplier), c.costAtLevel);
}

// Worked from the base of 30: multiplier 2 gives 60, and passive 407 lifts that to 90. Passive 406
// with its value of 50, or a situational value of 50, halves 60 to 30. A situational 150 would
// take away more than the whole cost, so 1 remains. Multiplier 10 counts as 1 and leaves 30.
const CostCase kCostCases[] = {
    {"Plain", 2, 1, {}, 5, false, 0, 30, 30},
    {"Multiplied", 2, 2, {}, 5, false, 0, 60, 60},
    {"MultiplierOutsideCountsAsOne", 2, 10, {}, 5, false, 0, 30, 30},
    {"AttackAreaTakesNoMultiplier", 2, 3, {}, 8, false, 0, 30, 30},
    {"Passive407", 2, 2, {407}, 5, false, 0, 90, 90},
    {"Passive413OnlyFor701To899", 2, 1, {413}, 5, false, 0, 30, 30},
    {"Passive413", 2, 1, {413, 407}, 750, false, 0, 60, 60},
    {"MergedSurchargeNotAtLevel", 2, 1, {}, 5, true, 0, 60, 30},
    {"Passive406", 2, 2, {406}, 5, false, 0, 30, 30},
    {"Situational", 2, 2, {}, 5, false, 50, 30, 30},
    {"SituationalAboveHundredLeavesOne", 2, 2, {}, 5, false, 150, 1, 1},
    {"NoCostRowCostsOne", 2, 1, {}, 9, false, 0, 1, 1},
};
INSTANTIATE_TEST_SUITE_P(Cases, SpCost, ::testing::ValuesIn(kCostCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The bound cost row says 500, so an answer of 77 shows that the record's current SP replaced the
// table value. With no SP left the cost is still 1.
TEST(SpCostAllSp, EffectKind111CostsCurrentSp) {
    std::vector<RowBytes> rows = {fixtures::MagicRow(5)};
    rows[0].u16(48, 7).u8(315, 111);
    BoundTable magic(&g_MagicDat, MakePlainMember(rows));
    BoundTable costs(&g_MagicSpendSPDat, MakePlainMember({fixtures::CostRow(7, {500})}));
    auto record = NewRecord();
    record->sp = 77;
    EXPECT_EQ(record->mCalcSkillSpCost(5, 1), 77);
    record->sp = 0;
    EXPECT_EQ(record->mCalcSkillSpCost(5, 1), 1);
}

TEST(ClassMagic, FirstSlotsReadSignedOrArmySkill) {
    auto record = NewRecord();
    record->classMagic[0] = 10005;
    record->classMagic[1] = 0xFFFF;
    // All bits set read as -1 in a signed slot and as 65535 in an unsigned argument. The lookup
    // has to compare both at the same width, or this id would not be found.
    record->classMagic[2] = 10007;
    record->classMagicSlots = 2;
    EXPECT_TRUE(record->mIsClassMagic(10005));
    EXPECT_TRUE(record->mIsClassMagic(0xFFFF));
    EXPECT_FALSE(record->mIsClassMagic(10007));  // beyond the usable slots
    // The same id that was out of reach with 2 slots is found once the count covers index 2, even
    // though 500 is far beyond the array.
    record->classMagicSlots = 500;               // held to the array
    EXPECT_TRUE(record->mIsClassMagic(10007));
}

// ------------------------------------------------------------------ habits

class HabitPick : public ::testing::Test {
protected:
    // Kind-1 column: habit 10 weight 3, habit 61 weight 5 (needs a rarity
    // class), habit 20 weight 2; column 10 (kind 9) only habit 111 (needs
    // rarity class 2); column 18 (kind 19) habit 20.
    BoundTable<clsHabitDat> mHabits{&g_HabitDat,
                                    MakePlainMember({fixtures::HabitRow(10, 99, {{1, 3}}),
                                                     fixtures::HabitRow(61, 99, {{1, 5}}),
                                                     fixtures::HabitRow(20, 99, {{1, 2}, {18, 4}}),
                                                     fixtures::HabitRow(111, 99, {{10, 6}})})};

    // Sets the two fields that the cases vary and leaves the others as the type's own
    // initialisation has them.
    static stcItemWork Item(uint8_t kind, uint8_t rarityClass) {
        stcItemWork item;
        item.kind = kind;
        item.rarityClass = rarityClass;
        return item;
    }
};

struct HabitCase {
    uint8_t kind, rarityClass;
    int32_t draw;
    // The range the pick must ask for, which equals the total of the weights allowed for this
    // item.
    int32_t sum;
    uint16_t habit;
};

// For kind 1 without a rarity class the weights are 3 and 2: draws 0 to 2 give habit 10, draws 3
// and 4 give habit 20. With class 1, habit 61 joins with weight 5 and the total is 10, so draws 3
// to 7 give 61 and 8 moves on to 20.
TEST_F(HabitPick, WalksTheAllowedWeights) {
    const HabitCase cases[] = {
        {1, 0, 0, 5, 10}, {1, 0, 2, 5, 10}, {1, 0, 3, 5, 20},  {1, 0, 4, 5, 20},
        {1, 1, 3, 10, 61}, {1, 1, 7, 10, 61}, {1, 1, 8, 10, 20}, {19, 0, 3, 4, 20},
        {9, 2, 5, 6, 111},
    };
    for (const HabitCase& c : cases) {
        // Made anew for each case, so that the list of asked ranges holds this pick's draw alone.
        ScopedRandScript rand({c.draw});
        EXPECT_EQ(g_HabitDat.mPickRandomHabitForItem(Item(c.kind, c.rarityClass)), c.habit)
            << int(c.kind) << "/" << int(c.rarityClass) << "/" << c.draw;
        EXPECT_EQ(rand.Asked(), std::vector<int32_t>{c.sum});
    }
}

TEST_F(HabitPick, NoWeightGivesHabitZeroWithoutDrawing) {
    // Kind 9 with rarity class 1: habit 111 is not allowed, nothing else weighs.
    // Kind 17 reads column 0, where nothing weighs.
    for (uint8_t kind : {uint8_t(9), uint8_t(17)}) {
        // No draw is queued, and the empty list afterwards shows that the pick gave up on a zero
        // total before asking for a number.
        ScopedRandScript rand;
        EXPECT_EQ(g_HabitDat.mPickRandomHabitForItem(Item(kind, 1)), 0) << int(kind);
        EXPECT_TRUE(rand.Asked().empty());
    }
}

// The value is level times (multiplier + 1), held between 1 and the row's cap: 5 with multiplier 2
// gives 15, and 50 with 3 gives 200, cut to 100. Habits 31 and 72 ignore the multiplier. Level
// 2000000000 times 256 does not fit in 32 bits, yet must still end at the cap.
TEST(HabitValue, NeverBelowOneNeverAboveTheCap) {
    BoundTable habits(&g_HabitDat, MakePlainMember({fixtures::HabitRow(1, 100), fixtures::HabitRow(31, 100),
                                                    fixtures::HabitRow(72, 100)}));
    struct Case {
        int32_t level;
        uint16_t id;
        uint8_t multiplier;
        int32_t value;
    };
    const Case cases[] = {
        {5, 1, 2, 15},   {5, 31, 2, 5},    {5, 72, 9, 5},  {0, 1, 0, 1},
        {-3, 1, 4, 1},   {50, 1, 3, 100},  {99, 31, 0, 99}, {2000000000, 1, 255, 100},
        {300, 2, 0, 300},  // no row: no cap
    };
    for (const Case& c : cases) {
        const stcItemHabit entry{c.level, c.id, 0, c.multiplier};
        EXPECT_EQ(gGetHabitValue(entry), c.value) << c.level << "/" << c.id;
    }
}

// ------------------------------------------------------------------ random items

class ItemPicks : public ::testing::Test {
protected:
    // Game flags are global and flag 3221 moves the rank cap, so a flag left over from another
    // test would change which items qualify.
    void SetUp() override { gClearGameFlags(); }
    void TearDown() override { gClearGameFlags(); }

    // The arguments are id, kind, rank and flag byte. At rank 5 three rows can be picked, 100, 101
    // and 102; the three marked rows share that rank but are excluded by id or flag byte.
    BoundTable<clsItemDat> mItems{&g_ItemDat, MakePlainMember({
                                                  fixtures::ItemRow(100, 1, 5),
                                                  fixtures::ItemRow(101, 9, 5),
                                                  fixtures::ItemRow(102, 19, 5),
                                                  fixtures::ItemRow(950, 9, 5),      // 900-999
                                                  fixtures::ItemRow(103, 9, 5, 1),   // flag byte 1
                                                  fixtures::ItemRow(7001, 9, 5),     // special
                                                  fixtures::ItemRow(104, 9, 7),
                                                  fixtures::ItemRow(105, 9, 34),
                                                  fixtures::ItemRow(106, 9, 39),
                                              })};
};

struct PickCase {
    const char* name;
    int32_t rank, kind;
    std::vector<int32_t> draws;
    uint16_t item;
    // Ranges in the order they are asked for. A changed order or an extra draw fails the case even
    // if the item is right.
    std::vector<int32_t> asked;
};

// The first draw of 100 decides whether low kinds are left out, the second does the same for kind
// 19, and the third is an index into what remains. With 10 first, item 100 drops out and index 0
// is 101. When nothing remains the answer is 2001 and the third draw is skipped, though the first
// two have been made.
TEST_F(ItemPicks, PickRandomItem) {
    const PickCase cases[] = {
        {"AnyKind", 5, -1, {50, 50, 2}, 102, {100, 100, 3}},
        {"LowKindsLeftOut", 5, -1, {10, 50, 0}, 101, {100, 100, 2}},
        {"Kind19LeftOut", 5, -1, {50, 10, 1}, 101, {100, 100, 2}},
        {"OneKind", 5, 9, {50, 50, 0}, 101, {100, 100, 1}},
        {"NoRowOfTheKind", 5, 4, {50, 50}, 2001, {100, 100}},
        {"RankCappedAt34", 40, 9, {50, 50, 0}, 105, {100, 100, 1}},
    };
    for (const PickCase& c : cases) {
        ScopedRandScript rand(c.draws);
        EXPECT_EQ(g_ItemDat.mPickRandomItem(c.rank, c.kind, 0), c.item) << c.name;
        EXPECT_EQ(rand.Asked(), c.asked) << c.name;
    }
}

// Rank 40 now comes down to 39 and finds item 106, where the same request without the flag stopped
// at 34 and found 105.
TEST_F(ItemPicks, RankCapRisesWithFlag3221) {
    gPutGameFlag(3221, 1);
    ScopedRandScript rand({50, 50, 0});
    EXPECT_EQ(g_ItemDat.mPickRandomItem(40, 9, 0), 106);
}

// Unlike the pick above, which matches the rank exactly, this one also takes lower ranks and makes
// no draws of 100. Index 1 of the two candidates is 104. A kind without rows gives 2001 with no
// draw.
TEST_F(ItemPicks, PickOfKindTakesRanksUpToTheCap) {
    {
        ScopedRandScript rand({1});
        EXPECT_EQ(g_ItemDat.mPickRandomItemOfKind(7, 9), 104);  // 101 and 104 qualify
        EXPECT_EQ(rand.Asked(), std::vector<int32_t>{2});
    }
    {
        ScopedRandScript rand;
        EXPECT_EQ(g_ItemDat.mPickRandomItemOfKind(7, 3), 2001);
        EXPECT_TRUE(rand.Asked().empty());
    }
}

TEST(ItemPickable, Rules) {
    struct Case {
        uint16_t id;
        int16_t kind;
        uint8_t flagByte;
        int32_t flag;
        bool pickable;
    };
    // Several entries are edges or opposites. Kind 28 needs the flag set, while id 2115 needs it
    // clear. Id 7104 is refused and 7105 allowed; 5550 is refused and 5600 allowed.
    const Case cases[] = {
        {100, 1, 0, 0, true},   {100, 16, 0, 0, false}, {100, 31, 0, 0, false}, {905, 1, 0, 0, false},
        {100, 28, 0, 0, false}, {100, 28, 0, 1, true},  {2115, 1, 0, 0, true},  {2115, 1, 0, 1, false},
        {2145, 1, 0, 1, false}, {2701, 1, 0, 0, false}, {5003, 1, 0, 0, false}, {5102, 1, 0, 0, false},
        {7013, 1, 0, 0, false}, {7104, 1, 0, 0, false}, {7105, 1, 0, 0, true},  {100, 1, 1, 0, false},
        {5550, 1, 0, 0, false}, {5600, 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        // The row stays in a named local because the pointer passed below refers to its bytes. No
        // table is bound, as the rule works on the row it is handed.
        const RowBytes row = fixtures::ItemRow(c.id, c.kind, 0, c.flagByte);
        EXPECT_EQ(clsItemDat::mIsRandomPickable(reinterpret_cast<const stcItemDatRow*>(row.bytes().data()), c.flag),
                  c.pickable)
            << c.id << "/" << c.kind << "/" << c.flag;
    }
}

// ------------------------------------------------------------------ names

TEST(NamePick, DependsOnlyOnTheHabitEntry) {
    // The offsets 0, 4, 8 and 12 are the starts of the four names, "Bo" being padded to keep the
    // spacing. The length of 16 is given explicitly, since a plain C string would end at the first
    // zero.
    BoundTable names(&g_MultiInplicativeUnitedData,
                     fixtures::MakeNameMember({{0}, {4}, {8}, {12}, {}}, std::string("Ada\0Bo\0\0Cyd\0Dee\0", 16)));
    const stcItemHabit entry{0, 42, 7, 0};
    const char* first = nullptr;
    int32_t cls = -1;
    g_MultiInplicativeUnitedData.mPickRandomName(entry, &cls, &first);
    ASSERT_NE(first, nullptr);
    const std::string name = first;
    EXPECT_TRUE(name == "Ada" || name == "Bo" || name == "Cyd" || name == "Dee") << name;
    EXPECT_EQ(cls, 0);  // no enemy table: nothing to pick
    // Moves the fixed generator on between the two picks. The same entry must give the same name
    // whatever state that generator is in.
    gRandFixed(1000);   // whatever happened in between
    const char* again = nullptr;
    g_MultiInplicativeUnitedData.mPickRandomName(entry, nullptr, &again);
    EXPECT_EQ(std::string(again), name);
}

TEST(NamePick, EmptyListsAndStrayOffsetsGiveTheEmptyName) {
    // In the last layout offset 4 lies inside the block, but "Bob" runs to its end without a zero,
    // so using it as a C string would read beyond the seven bytes.
    const std::vector<std::vector<std::vector<uint16_t>>> layouts = {
        {{}, {}, {}, {}, {}},
        {{200}, {200}, {200}, {200}, {}},  // offsets past the text block
        {{4}, {4}, {4}, {4}, {}},          // a name without a terminator in the block
    };
    for (const auto& lists : layouts) {
        BoundTable names(&g_MultiInplicativeUnitedData, fixtures::MakeNameMember(lists, std::string("Ada\0Bob", 7)));
        for (uint16_t habit : {uint16_t(1), uint16_t(2), uint16_t(3), uint16_t(500)}) {
            // Starts as null so that the check for a non-null pointer proves that the pick wrote
            // an answer itself.
            const char* text = nullptr;
            g_MultiInplicativeUnitedData.mPickRandomName(stcItemHabit{0, habit, 0, 0}, nullptr, &text);
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, "");
        }
    }
}

// ------------------------------------------------------------------ attack areas

class AttackAreas : public ::testing::Test {
protected:
    // Area 5: cells 0-1; area 7: cells 2-4, of which only 2-3 exist.
    BoundTable<clsAttackMapDataBase> mAreas{
        &g_AttackMapDataBase,
        fixtures::MakeAttackMapMember({fixtures::AttackAreaEntry(5, 0, 2), fixtures::AttackAreaEntry(7, 2, 3)},
                                      {fixtures::AttackCell(2, -1, 1), fixtures::AttackCell(0, 1, 0),
                                       fixtures::AttackCell(1, 1, 1), fixtures::AttackCell(-1, 0, 1)})};
};

// The count comes from the area's entry, so area 7 reports 3 cells although two exist. Its third
// cell has index 2 + 2 = 4, which passes the index lookup and is refused by the cell lookup.
TEST_F(AttackAreas, CountsAndIndices) {
    EXPECT_EQ(g_AttackMapDataBase.mGetCellCount(int16_t(5)), 2);
    EXPECT_EQ(g_AttackMapDataBase.mGetCellCount(int16_t(0)), 2);  // the first entry
    EXPECT_EQ(g_AttackMapDataBase.mGetCellCount(int16_t(7)), 3);
    EXPECT_EQ(g_AttackMapDataBase.mGetCellCount(int16_t(9)), 0);
    const struct {
        int16_t area;
        int32_t k, index;
    } cases[] = {{5, 0, 0}, {5, 1, 1}, {5, 2, -1}, {5, -1, -1}, {7, 2, 4}, {9, 0, -1}};
    for (const auto& c : cases) EXPECT_EQ(g_AttackMapDataBase.mGetCellIndex(c.area, c.k), c.index) << c.area << "/" << c.k;
    EXPECT_EQ(g_AttackMapDataBase.mFindCell(7, 2), nullptr);  // index 4 lies past the cells
    EXPECT_NE(g_AttackMapDataBase.mFindCell(7, 1), nullptr);
}

// Cell 0 has offset (2, -1). Rotation 1 turns it into (-1, -2), 2 into (-2, 1) and 3 into (1, 2),
// while 4 gives the origin itself. Coordinates are bytes, so -1 from origin 0 wraps to 255. An
// index without a cell gives three zeros.
TEST_F(AttackAreas, CellRotations) {
    const struct {
        int32_t index, rotation;
        uint8_t x, z;
        uint8_t out[3];
    } cases[] = {
        {0, 0, 10, 20, {12, 19, 1}}, {0, 1, 10, 20, {9, 18, 1}},  {0, 2, 10, 20, {8, 21, 1}},
        {0, 3, 10, 20, {11, 22, 1}}, {0, 4, 10, 20, {10, 20, 1}}, {3, 0, 0, 0, {255, 0, 1}},
        {4, 0, 10, 20, {0, 0, 0}},   {-1, 0, 10, 20, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Filled with 7 so that the zeros expected for a missing cell must have been written by
        // the call.
        uint8_t out[3] = {7, 7, 7};
        g_AttackMapDataBase.mGetCell(out, c.index, c.rotation, c.x, c.z);
        EXPECT_EQ(out[0], c.out[0]) << c.index << "/" << c.rotation;
        EXPECT_EQ(out[1], c.out[1]) << c.index << "/" << c.rotation;
        EXPECT_EQ(out[2], c.out[2]) << c.index << "/" << c.rotation;
    }
}

TEST_F(AttackAreas, HitCellOffsets) {
    int8_t dx = 0;
    int8_t dz = 0;
    EXPECT_TRUE(g_AttackMapDataBase.mGetHitCellOffset(5, 0, &dx, &dz));
    EXPECT_EQ(dx, 2);
    EXPECT_EQ(dz, -1);
    // This cell exists, but its kind of 0 means it is not a hit, so the result is the same as for
    // a missing cell.
    EXPECT_FALSE(g_AttackMapDataBase.mGetHitCellOffset(5, 1, &dx, &dz));  // kind 0
    EXPECT_FALSE(g_AttackMapDataBase.mGetHitCellOffset(7, 2, &dx, &dz));  // past the cells
    EXPECT_FALSE(g_AttackMapDataBase.mGetHitCellOffset(5, 0, nullptr, &dz));
}

// Uses no fixture, so the table has no data bound. The sum of the three bytes is taken as int and
// can be 0 only if each of them is.
TEST(AttackAreasUnbound, AnswerNothing) {
    uint8_t out[3] = {7, 7, 7};
    g_AttackMapDataBase.mGetCell(out, 0, 0, 1, 1);
    EXPECT_EQ(out[0] + out[1] + out[2], 0);
    EXPECT_EQ(g_AttackMapDataBase.mGetCellCount(int16_t(0)), 0);
    EXPECT_EQ(g_AttackMapDataBase.mGetCellIndex(0, 0), -1);
}

// ------------------------------------------------------------------ life states

TEST(LifeState, OfARecord) {
    EXPECT_EQ(gGetCharacterLifeState(nullptr), 0);
    auto record = NewRecord();
    // HP is judged first: at 0 or below the state is 2 whatever the status says. With HP left, a
    // status above 0 gives 1, and a negative one counts as none.
    const struct {
        int64_t hp;
        int8_t status2;
        int32_t state;
    } cases[] = {{10, 0, 0}, {10, 3, 1}, {10, -1, 0}, {0, 3, 2}, {-5, 0, 2}};
    for (const auto& c : cases) {
        record->hp = c.hp;
        record->statusValue[2] = c.status2;
        EXPECT_EQ(gGetCharacterLifeState(record.get()), c.state) << c.hp << "/" << int(c.status2);
    }
}

// The range 2816 is 11 times 256, so dividing by 11 gives a byte: 10 becomes 0, 11 becomes 1 and
// the highest draw, 2815, becomes 255.
TEST(RandomByte, StaysAByte) {
    const struct {
        int32_t draw, byte;
    } cases[] = {{0, 0}, {10, 0}, {11, 1}, {2815, 255}};
    for (const auto& c : cases) {
        ScopedRandScript rand({c.draw});
        EXPECT_EQ(gRandomByte(), c.byte);
        EXPECT_EQ(rand.Asked(), std::vector<int32_t>{2816});
    }
}

}  // namespace
