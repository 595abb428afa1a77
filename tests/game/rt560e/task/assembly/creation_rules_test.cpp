// The creation and rebirth rules, the class choice's families and the
// deletion rule, on class rows written by the fixture writers.

#include <gtest/gtest.h>

#include <vector>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/task/assembly/creation_rules.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace creation_rules_test {

using game_test::BoundTable;

// Checks the rules for creating, rebirthing and deleting characters against values worked out by
// hand. Many tests pass plain numbers or fresh records. Where a rule reads global data, the test
// prepares it itself: class rows bound for one test, the unlock list saved and put back, the game
// flags cleared before and after. The grade sets both the cost and the starting pool of points,
// which the stat steps then spend.
TEST(CreationRules, GradeCosts) {
    BoundTable table(&g_CharacterDat, fixtures::MakePlainMember({[] {
                         fixtures::RowBytes row = fixtures::ClassRow(1010);
                         fixtures::WithClassCreation(row, 1200, 7, 2);
                         return row;
                     }()}));
    const int32_t value = gClassCreationValue(1010);
    EXPECT_EQ(value, 1200);
    EXPECT_EQ(gNameCategoryOfClass(1010), 2);
    // The grades cost a tenth, 1, 5, 20, 100 and 500 times the value of 1200.
    const int32_t expected[6] = {120, 1200, 6000, 24000, 120000, 600000};
    for (int32_t g = 0; g < 6; ++g) EXPECT_EQ(gCreationGradeCost(g, value, false, 0), expected[g]) << "grade " << g;
    EXPECT_EQ(gCreationGradeCost(2, value, true, 25), 4500);
    EXPECT_EQ(gCreationGradeCost(0, 5, true, 99), 1);  // never below 1
    // Grade 6 is past the last and gives 0, not the least price of 1.
    EXPECT_EQ(gCreationGradeCost(6, value, false, 0), 0);
    EXPECT_EQ(gClassCreationValue(9999), 0);
}

// The grade costs from a creation value and a rebirth's discount, as the
// grade table shows them and the grade choice takes them.
TEST(CreationRules, GradeCostsFromTheValueAndTheDiscount) {
    struct Case {
        int32_t value;
        bool rebirth;
        int32_t discount;
        int32_t costs[6];
    };
    // With value 300 and a 50 % discount grade 0 costs 300 / 10 = 30, then 15. At 100 % each grade
    // comes to 0 and is raised to 1.
    const Case cases[] = {
        {300, false, 50, {30, 300, 1500, 6000, 30000, 150000}},  // the discount counts only for a rebirth
        {300, true, 50, {15, 150, 750, 3000, 15000, 75000}},
        {300, true, 0, {30, 300, 1500, 6000, 30000, 150000}},
        {300, true, 100, {1, 1, 1, 1, 1, 1}},
        {5, true, 0, {1, 5, 25, 100, 500, 2500}},  // 5 x 1 / 10 is 0: at least 1
    };
    for (const Case& c : cases) {
        for (int32_t g = 0; g < 6; ++g) {
            EXPECT_EQ(gCreationGradeCost(g, c.value, c.rebirth, c.discount), c.costs[g])
                << c.value << " " << c.rebirth << " " << c.discount << " grade " << g;
        }
    }
    EXPECT_EQ(gCreationGradeCost(6, 300, false, 0), 0);
}

TEST(CreationRules, RebirthBonusAndStartPool) {
    EXPECT_EQ(gRebirthBonus(0), 0);
    EXPECT_EQ(gRebirthBonus(1), 1);
    EXPECT_EQ(gRebirthBonus(450), 9);
    EXPECT_EQ(gRebirthBonus(500), 10);
    EXPECT_EQ(gRebirthBonus(186000), 200);
    EXPECT_EQ(gRebirthBonus(100000000), 200);
    // Level total 450, 12 same-class rebirths, grade 2: 3 + 9 + 10.
    EXPECT_EQ(gCreationStartPool(2, true, 450, 12), 22);
    // Nine same-class rebirths do not earn the extra 10, leaving 3 + 9; without a rebirth just the
    // grade's 3 remains.
    EXPECT_EQ(gCreationStartPool(2, true, 450, 9), 12);
    EXPECT_EQ(gCreationStartPool(2, false, 450, 12), 3);
    EXPECT_EQ(gCreationStartPool(0, false, 0, 0), -5);
    // The thresholds must rise strictly, so that a higher level total never earns a smaller bonus.
    for (int32_t i = 1; i < kRebirthBonusThresholdCount; ++i) {
        ASSERT_LT(g_RebirthBonusThresholds[i - 1], g_RebirthBonusThresholds[i]) << i;
    }
}

// A step returns the points it moved, and 0 when no step is possible, which ends the loops. Byte
// and pool move by the same amount in opposite directions: 40 + 1000 = 240 + 800.
TEST(CreationRules, StatStepsKeepTheirBounds) {
    // A byte rises at most 199 above its start, never reaching 255 with the
    // rebirth bonus.
    uint8_t byte = 40;
    int32_t pool = 1000;
    int32_t steps = 0;
    while (gCreationStatIncrease(&byte, 40, &pool, 1000, 0, true) > 0) ++steps;
    EXPECT_EQ(byte, 240);
    EXPECT_EQ(pool, 800);
    byte = 200;
    pool = 100;
    // The bonus of 30 counts against the byte's range, so room runs out after 25 points although
    // the pool could pay for 100.
    while (gCreationStatIncrease(&byte, 200, &pool, 100, 30, true) > 0) {
    }
    EXPECT_EQ(byte, 225);  // the last step from 224 (254 with the bonus)
    // Fast steps need an initial pool of 10.
    byte = 10;
    pool = 9;
    EXPECT_EQ(gCreationStatIncrease(&byte, 10, &pool, 9, 0, true), 1);
    pool = 10;
    EXPECT_EQ(gCreationStatIncrease(&byte, 10, &pool, 10, 0, true), 10);
    // The byte is 21 here, after 10 + 1 + 10. It falls by 10 to 11, then by just 1, because
    // without a debt in the pool it does not go below its start of 10.
    EXPECT_EQ(gCreationStatDecrease(&byte, 10, &pool, 10, true), 10);
    EXPECT_EQ(gCreationStatDecrease(&byte, 10, &pool, 10, true), 1);
    EXPECT_EQ(gCreationStatDecrease(&byte, 10, &pool, 10, true), 0);
    // Grade 0: five points must be taken away from bytes above 1.
    byte = 3;
    pool = -5;
    // With a negative pool the byte may go below its start of 3, but not below 1: two steps bring
    // the pool from -5 to -3.
    EXPECT_EQ(gCreationStatDecrease(&byte, 3, &pool, -5, false), 1);
    EXPECT_EQ(gCreationStatDecrease(&byte, 3, &pool, -5, false), 1);
    EXPECT_EQ(gCreationStatDecrease(&byte, 3, &pool, -5, false), 0);  // at 1
    EXPECT_EQ(pool, -3);
    // A point taken from below the start can be put back although the pool is negative.
    EXPECT_EQ(gCreationStatIncrease(&byte, 3, &pool, -5, 0, false), 1);
    EXPECT_EQ(pool, -4);
}

TEST(CreationRules, BaseStatOfTheDraw) {
    // Draw 3 is the middle and leaves 100 as it is; 0 and 6 lie 6 to either side.
    EXPECT_EQ(gCreationBaseStat(1, 100, 0), 94);
    EXPECT_EQ(gCreationBaseStat(1, 100, 3), 100);
    EXPECT_EQ(gCreationBaseStat(1, 100, 6), 106);
}

TEST(CreationRules, MagicCarriedOverAtTheGradesPercent) {
    auto oldRecord = game_test::NewRecord();
    auto newRecord = game_test::NewRecord();
    oldRecord->magicCount = 2;
    oldRecord->magicId[0] = 11;
    oldRecord->magicExp[0] = 1000;
    oldRecord->magicSkillLevel[0] = 4;
    oldRecord->magicId[1] = 12;
    oldRecord->magicExp[1] = 20;
    oldRecord->forgottenCount = 2;
    oldRecord->forgottenId[0] = 11;  // also known: its entry takes this one
    oldRecord->forgottenExp[0] = 3000;
    oldRecord->forgottenSkillLevel[0] = 2;
    oldRecord->forgottenId[1] = 30;
    oldRecord->forgottenExp[1] = 100;
    stcCharaRecord::mInheritMagic(newRecord.get(), oldRecord.get(), 65);
    ASSERT_EQ(newRecord->magicCount, 2);
    // 20 x 65 % is 13, which is raised to 50.
    EXPECT_EQ(newRecord->magicExp[1], 50u);
    EXPECT_EQ(newRecord->magicId[0], 11);
    // The forgotten entry for 11 replaces the known one and is not added to it: 3000 x 65 % =
    // 1950, and its skill level 2 stands instead of 4.
    EXPECT_EQ(newRecord->magicExp[0], 1950u);
    EXPECT_EQ(newRecord->magicSkillLevel[0], 2);
    EXPECT_EQ(newRecord->magicLevel[0], 1);
    EXPECT_EQ(newRecord->magicGrowFlag[0], 1);
    ASSERT_EQ(newRecord->forgottenCount, 1);
    EXPECT_EQ(newRecord->forgottenId[0], 30);
    EXPECT_EQ(newRecord->forgottenExp[0], 65u);
    // Nothing at 0 %; full lists drop what does not fit.
    auto empty = game_test::NewRecord();
    stcCharaRecord::mInheritMagic(empty.get(), oldRecord.get(), 0);
    EXPECT_EQ(empty->magicCount, 0);
    auto full = game_test::NewRecord();
    full->magicCount = 96;
    // Ids from 500 up match none of the old record's, so 11 and 12 would need new places and find
    // none.
    for (int32_t i = 0; i < 96; ++i) full->magicId[i] = static_cast<uint16_t>(500 + i);
    full->forgottenCount = 160;
    stcCharaRecord::mInheritMagic(full.get(), oldRecord.get(), 65);
    EXPECT_EQ(full->magicCount, 96);
    EXPECT_EQ(full->forgottenCount, 160);
    EXPECT_EQ(full->magicId[95], 595);
}

bool HasRowExcept1234(int32_t classId) { return classId != 1234; }

TEST(ClassChoice, FamiliesGroupByTensAndStayWithinTheRecord) {
    std::vector<int16_t> ids;
    for (int32_t f = 0; f < 8; ++f) {
        for (int32_t t = 0; t < 3; ++t) ids.push_back(static_cast<int16_t>(1010 + 10 * f + t));
    }
    ids.push_back(1011 + 10);  // a later class of family 102 joins it
    stcClassFamilies families{};
    // A null filter offers all classes. A family is the id divided by 10, and its members are
    // stored as indices into ids, not as class ids: the last entry, a second 1021, has index 24.
    gBuildClassFamilies(ids.data(), static_cast<int32_t>(ids.size()), &families, nullptr);
    EXPECT_EQ(families.mCount, 8);
    EXPECT_EQ(families.mSizes[1], 4);
    EXPECT_EQ(families.mMembers[1][3], static_cast<int16_t>(ids.size() - 1));
    // Seven classes of one family: the seventh is not held; 65 families:
    // the last is not held; a class without a row is not offered.
    std::vector<int16_t> crowded;
    for (int32_t t = 0; t < 7; ++t) crowded.push_back(static_cast<int16_t>(1200 + t));
    // Family 120 and these 64 make 65, one more than fit.
    for (int32_t f = 0; f < 64; ++f) crowded.push_back(static_cast<int16_t>(3000 + 10 * f));
    crowded.push_back(1234);
    gBuildClassFamilies(crowded.data(), static_cast<int32_t>(crowded.size()), &families, HasRowExcept1234);
    EXPECT_EQ(families.mCount, 64);
    EXPECT_EQ(families.mSizes[0], 6);
    for (int32_t f = 0; f < families.mCount; ++f) {
        for (int32_t k = 0; k < families.mSizes[f]; ++k) EXPECT_NE(crowded[families.mMembers[f][k]], 1234);
    }
}

TEST(ClassChoice, UnlockListMembership) {
    const auto saved = g_GameWork.unlockedClasses[0];
    const uint16_t savedCount = g_GameWork.g_UnlockedClassCount;
    // With a count of 0, entry 0 would not belong to the list.
    if (g_GameWork.g_UnlockedClassCount == 0) g_GameWork.g_UnlockedClassCount = 1;
    g_GameWork.unlockedClasses[0].classId = 1777;
    EXPECT_TRUE(gIsClassInUnlockList(1777));
    EXPECT_FALSE(gIsClassInUnlockList(1778));
    EXPECT_FALSE(gIsClassInUnlockList(0));
    g_GameWork.unlockedClasses[0] = saved;
    g_GameWork.g_UnlockedClassCount = savedCount;
}

TEST(Deletion, ProtectedCharactersCannotBeDeleted) {
    gClearGameFlags();
    auto r = game_test::NewRecord();
    r->classId = 1010;
    r->charaNumber = 4242;
    EXPECT_EQ(gIsCharaDeletable(r.get()), 1);
    gSetGameFlag(3312);
    r->classId = 2075;
    EXPECT_EQ(gIsCharaDeletable(r.get()), 0);
    // The flag is taken away so that the answers below depend on the class alone.
    gClearGameFlag(3312);
    r->classId = 160;
    EXPECT_EQ(gIsCharaDeletable(r.get()), 0);
    r->classId = 90;
    EXPECT_EQ(gIsCharaDeletable(r.get()), 1);
    r->classId = 20;  // a unique class outside the unlock table
    EXPECT_EQ(gIsCharaDeletable(r.get()), 0);
    gClearGameFlags();
}

}  // namespace creation_rules_test
