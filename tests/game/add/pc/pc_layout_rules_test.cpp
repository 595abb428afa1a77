// The rules the PC layouts compute before they draw: the item name pulse,
// the experience bar and the stat thresholds.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/add/pc/pc_game_services.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/add/pc/pc_item_layouts.h"
#include "game/add/pc/pc_option_layout.h"
#include "game/add/pc/pc_status_layouts.h"
#include "game/rt560e/game/character/chara_exp.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/database/database_tables.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"

namespace {

TEST(ItemRowColour, GradeClassesPulseOverThirtyFrames) {
    int32_t colour[4];
    // A grade 5 item (class 2) in style 2: blue runs 93 down to 48 and back.
    const int32_t expectedBlue[] = {93, 90, 48, 51, 93};
    const int32_t frames[] = {0, 1, 15, 16, 30};
    for (size_t i = 0; i < std::size(frames); ++i) {
        gItemRowColour(2, 2, frames[i], 0, colour);
        EXPECT_EQ(colour[0], 128);
        EXPECT_EQ(colour[1], 128);
        EXPECT_EQ(colour[2], expectedBlue[i]) << frames[i];
        EXPECT_EQ(colour[3], 128);
    }
    struct Case {
        int32_t style, gradeClass, frame, skin;
        int32_t rgba[4];
    };
    const Case cases[] = {
        {2, 1, 15, 0, {48, 128, 48, 128}},
        {2, 3, 0, 0, {112, 93, 93, 128}},
        {0, 1, 0, 1, {8, 109, 109, 128}},  // p + 64 on a light skin
        {0, 1, 0, 0, {8, 61, 61, 128}},    // 48 less on skin 0
        {1, 2, 15, 1, {64, 64, 8, 64}},    // dimmed: alpha 64
        {1, 3, 15, 1, {64, 8, 8, 64}},
    };
    for (const Case& c : cases) {
        gItemRowColour(c.style, c.gradeClass, c.frame, c.skin, colour);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(colour[k], c.rgba[k]) << c.style << " " << c.gradeClass << " " << k;
    }
}

TEST(ItemLayouts, BadgeOffsetsAndUsedResidents) {
    const std::pair<int32_t, int32_t> offsets[] = {{7, 6}, {12, 3}, {100, 0}, {105, 0}, {99, 3}, {1, 6}};
    for (const auto& [level, o] : offsets) EXPECT_EQ(gItemLevelBadgeOffset(level), o) << level;

    stcItemWork item;
    item.habitSlots = 3;
    item.habit[0].habitId = 5;
    item.habit[2].habitId = 6;
    item.habit[4].habitId = 7;  // beyond the capacity: not counted
    EXPECT_EQ(gCountUsedResidents(&item), 2);
    item.habitSlots = 200;  // a damaged capacity stops at the eight entries
    EXPECT_EQ(gCountUsedResidents(&item), 3);
}

TEST(StatusPages, ExperienceBarAndDisplayKind) {
    int64_t value = 0, maximum = 0;
    gStatusExpBar(0, 9999, 123, &value, &maximum);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(maximum, 1);
    gStatusExpBar(0, 10000, 123, &value, &maximum);
    EXPECT_EQ(maximum, 0) << "no bar";
    gStatusExpBar(0, 1, 60, &value, &maximum);
    EXPECT_EQ(value, 60 - gGetExpForLevel(0, 1));
    EXPECT_EQ(maximum, gGetExpForLevel(0, 2) - gGetExpForLevel(0, 1));

    EXPECT_EQ(gStatusPageKind(3, false), 2);
    EXPECT_EQ(gStatusPageKind(3, true), 0);
    EXPECT_EQ(gStatusPageKind(1, true), 1);
}

// A damaged save may hold any experience: the bar's value stops at the end of
// the range instead of overflowing (found by the character windows' fuzz
// target).
TEST(StatusPages, TheExperienceBarOfAnyStoredExperienceStaysInTheRange) {
    gBuildExpTable();
    std::vector<uint8_t> classRows = fixtures::MakePlainMember({fixtures::ClassGrowthRow(1, 100)});
    ASSERT_TRUE(gBindDataBase(&g_CharacterDat, classRows.data(), classRows.size(), "char.dat"));
    const int64_t need = gGetExpForLevel(0, 5);
    EXPECT_GT(need, 0);
    int64_t value = 0, maximum = 0;
    gStatusExpBar(0, 5, INT64_MIN, &value, &maximum);
    EXPECT_EQ(value, INT64_MIN);
    gStatusExpBar(0, 5, INT64_MAX, &value, &maximum);
    EXPECT_EQ(value, INT64_MAX - need);
    g_CharacterDat.mClear();
}

TEST(OptionsLayout, WaitTexts) {
    const std::pair<int32_t, int32_t> table[] = {{0, 80458}, {15, 80459}, {30, 80460}, {60, 80461}, {120, 80462},
                                                 {45, 0}};
    for (const auto& [value, id] : table) EXPECT_EQ(gOptionWaitText(value), id) << value;
}

TEST(StatThresholds, CountsReachedThresholdsWithinTheLevelsShare) {
    struct Case {
        int32_t level;
        int64_t value;
        int32_t count;
    };
    const Case cases[] = {
        {0, 39, 0},   {0, 40, 1},         {0, 150, 3},          {0, 1000000, 15},  // (0 + 3) x 5 = 15 at most
        {5, 25000, 21}, {10, 2000000000, 42}, {10, 2147483647, 42}, {-3, 1000, 0}, {-9, 1000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(gCountStatThresholds(c.level, c.value), c.count) << c.level << " " << c.value;
}

}  // namespace
