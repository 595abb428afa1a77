/*
 * Pins the numeric rules behind character stats: two stat curves, the resist percentage, immunity
 * bits, the low-HP bonus and the status roll of a plain attack. The curve tests are plain tables
 * of inputs placed on both sides of each bend. The tests that depend on passives bind skill rows
 * to g_SkillDat first and then equip the passive on a record. The status rolls replace the random
 * source with a script, which supplies the draws and records the bound asked for in each, so both
 * the result and the number of draws are checked.
 */
#include "game/rt560e/rules/character/stat_curves.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fixtures::MakePlainMember;
using game_test::BoundTable;
using game_test::NewRecord;
using game_test::ScopedRandScript;

TEST(StatPieces, CurvesAndResistPercentAtTheirBends) {
    const struct {
        // Curve a stays at 100 up to x = 100, then gains 1 per 20, and past 2000 only 1 per 80:
        // 2079 gives 195, 2080 gives 196. Curve b is 100 + x up to 100, then gains 1 per 2, past
        // 500 1 per 5 and past 2000 1 per 10: 519 gives 400 + 19 / 5 = 403.
        int32_t x;
        int64_t a, b;
    } kCurves[] = {
        {-50, 100, 50},  {0, 100, 100},   {100, 100, 200},  {120, 101, 210},  {500, 120, 400},
        {519, 120, 403}, {520, 121, 404}, {2000, 195, 700}, {2079, 195, 707}, {2080, 196, 708},
    };
    for (const auto& c : kCurves) {
        EXPECT_EQ(gStatCurveA(c.x), c.a) << c.x;
        EXPECT_EQ(gStatCurveB(c.x), c.b) << c.x;
    }
    // The thresholds are exclusive: a value equal to one already counts as above it.
    const struct {
        int64_t x;
        int32_t percent;
    } kResist[] = {{-7, 5},      {0, 5},        {99, 5},       {100, 10},      {499, 10},
                   {500, 15},    {999, 15},     {1000, 20},    {9999, 25},     {10000, 30},
                   {999999, 35}, {1000000, 40}, {9999999, 40}, {10000000, 40}, {INT64_C(1) << 40, 40}};
    // The last input, 2 to the power 40, has all low 32 bits clear, so cutting it to 32 bits would
    // give 5 percent instead of 40.
    for (const auto& c : kResist) EXPECT_EQ(gStatResistPercent(c.x), c.percent) << c.x;
}

TEST(StatPieces, ImmunityBitsStopAt23) {
    auto record = NewRecord();
    record->classValue = (1u << 0) | (1u << 22) | (1u << 23);
    EXPECT_TRUE(record->mIsImmune(0));
    EXPECT_FALSE(record->mIsImmune(1));
    EXPECT_TRUE(record->mIsImmune(22));
    EXPECT_FALSE(record->mIsImmune(23));  // bit 23 holds something else
    EXPECT_FALSE(record->mIsImmune(-1));
}

TEST(StatPieces, LowHpBonusByThirdsOfTheMaximum) {
    BoundTable<clsDataBase<stcSkillDat>> skills(&g_SkillDat, MakePlainMember({fixtures::SkillRow(696, 10)}));
    auto record = NewRecord();
    // A maximum of 90 puts the bends at 30 and 60.
    record->stat[0] = 90;
    EXPECT_EQ(record->mGetLowHpBonus(10), 0);  // no passive 696
    record->equippedPassiveSlots = 1;
    record->equippedPassive[0] = 696;
    // Below a third the passive's 10 counts double, below two thirds once, and from there on not
    // at all. Zero hp gets no bonus, although it is below the first bend.
    const struct { int64_t hp, bonus; } kCases[] = {{1, 20}, {29, 20}, {30, 10}, {59, 10}, {60, 0}, {0, 0}};
    for (const auto& c : kCases) EXPECT_EQ(record->mGetLowHpBonus(c.hp), c.bonus) << c.hp;
}

// Plain-attack status rolls, status 2 (i = 1): the level-gap draw, the chance draw and the resistance draw,
// each only when the one before let the status through.
TEST(StatPieces, StatusInflictionDrawsInOrder) {
    BoundTable<clsDataBase<stcSkillDat>> skills(
        &g_SkillDat, MakePlainMember({fixtures::SkillRow(262, 10), fixtures::SkillRow(266, 5),
                                      fixtures::SkillRow(396, 1), fixtures::SkillRow(384, 1)}));
    struct Case {
        const char* name;
        int32_t targetLevel;
        bool immune, back, attacker396, target384;
        std::vector<int32_t> draws;
        bool lands;
        // Bounds of the draws in order; a shorter list proves the roll stopped early. With a
        // chance of 40, a draw of 39 passes and 40 misses; with 10 percent resistance, 9 is
        // resisted and 10 lands.
        std::vector<int32_t> asked;
    };
    // Chance: derived 30 + passive 262 (10) + 266 (5) - resist 3 - target derived 2 = 40; stat entry 7 of 150
    // resists 10 percent.
    const Case kCases[] = {
        {"Immune", 1, true, true, true, false, {}, false, {}},
        {"Passive384", 1, false, false, false, true, {}, false, {}},
        {"LevelGapStops", 101, false, false, false, false, {9}, false, {100}},
        {"LevelGapPasses", 101, false, false, false, false, {10, 39, 10}, true, {100, 100, 100}},
        {"BackWithPassive", 1, false, true, true, false, {0}, true, {100}},
        {"SideWithoutBack", 1, false, false, true, false, {0, 40}, false, {100, 100}},
        {"ChanceMissed", 1, false, false, false, false, {0, 40}, false, {100, 100}},
        {"Resisted", 1, false, false, false, false, {0, 39, 9}, false, {100, 100, 100}},
        {"Lands", 1, false, false, false, false, {0, 0, 10}, true, {100, 100, 100}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto ra = NewRecord();
        auto rt = NewRecord();
        ra->level = 1;
        rt->level = static_cast<int16_t>(c.targetLevel);
        ra->derived[1] = 30;
        rt->derived[21] = 2;
        rt->stat[7] = 150;
        ra->equippedPassiveSlots = 3;
        ra->equippedPassive[0] = 262;
        ra->equippedPassive[1] = 266;
        // Passive 396 together with a hit from the back lands right after the level-gap draw,
        // skipping the chance and resistance draws; from the side it changes nothing here.
        if (c.attacker396) ra->equippedPassive[2] = 396;
        // The immunity bit has the same number as the status index passed to the roll, 1.
        if (c.immune) rt->classValue = 1u << 1;
        if (c.target384) {
            rt->equippedPassiveSlots = 1;
            rt->equippedPassive[0] = 384;
        }
        // The script has to be in place before the roll, which takes its draws from it.
        ScopedRandScript rand(c.draws);
        EXPECT_EQ(gRollStatusInfliction(1, ra.get(), rt.get(), 3, c.back ? 2 : 1), c.lands);
        EXPECT_EQ(rand.Asked(), c.asked);
    }
}

TEST(StatPieces, StatusInflictionOutsideThePlainStatuses) {
    auto ra = NewRecord();
    auto rt = NewRecord();
    ScopedRandScript rand;
    // An index outside the plain statuses or a null attacker is turned down before the first draw,
    // so the script stays untouched.
    EXPECT_FALSE(gRollStatusInfliction(5, ra.get(), rt.get(), 0, 0));
    EXPECT_FALSE(gRollStatusInfliction(-1, ra.get(), rt.get(), 0, 0));
    EXPECT_FALSE(gRollStatusInfliction(0, nullptr, rt.get(), 0, 0));
    EXPECT_TRUE(rand.Asked().empty());
}

}  // namespace
