/*
 * Checks the table that says which of four sides opposes which, and the helpers that turn two
 * cells into an angle, a quarter of the circle and a one-cell step. gSetTeamRelations fills
 * g_TeamRelations and g_TeamRelationMode, and gAreTeamsOpposed answers from them, so the fixture
 * zeroes both globals after a test. The direction cases need no table; they hold the angle and
 * quarter conversions to one another.
 */
#include "game/rt560e/rules/battle/team_relations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class TeamRelations : public ::testing::Test {
protected:
    void TearDown() override {
        std::memset(g_TeamRelations, 0, sizeof g_TeamRelations);
        g_TeamRelationMode = 0;
    }
};

struct RelationCase {
    const char* name;
    int32_t mode;
    // Row the acting side, column the other: 1 opposed.
    uint8_t table[4][4];
};

class RelationModes : public TeamRelations, public ::testing::WithParamInterface<RelationCase> {};

TEST_P(RelationModes, FillTheTableAndKeepTheMode) {
    const RelationCase& c = GetParam();
    // Whatever an earlier battle left is replaced.
    std::memset(g_TeamRelations, 1, sizeof g_TeamRelations);
    gSetTeamRelations(c.mode);
    for (int32_t a = 0; a < 4; ++a)
        for (int32_t b = 0; b < 4; ++b) {
            EXPECT_EQ(g_TeamRelations[a][b], c.table[a][b]) << a << " against " << b;
            EXPECT_EQ(gAreTeamsOpposed(a, b), c.table[a][b] != 0) << a << " against " << b;
        }
    // The mode is kept even when it is unknown: 9 fills the table like mode 0 but is still stored
    // as 9.
    EXPECT_EQ(g_TeamRelationMode, static_cast<uint8_t>(c.mode));
}

const RelationCase kRelationCases[] = {
    {"EveryoneAgainstEveryone", 0, {{0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 0}}},
    {"Mode2ThreeAgainstOne", 2, {{0, 1, 0, 0}, {1, 0, 1, 1}, {0, 1, 0, 0}, {0, 1, 0, 0}}},
    // One-sided: 0 targets 2 while 2 does not target 0; 2 targets 3 while 3
    // does not target 2.
    {"Mode3IsOneSided", 3, {{0, 1, 1, 0}, {1, 0, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}}},
    {"Mode4", 4, {{0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}}},
    {"Mode5", 5, {{0, 1, 0, 0}, {1, 0, 0, 1}, {0, 0, 0, 0}, {0, 1, 0, 0}}},
    {"UnknownModeLikeNone", 9, {{0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 0}}},
};
INSTANTIATE_TEST_SUITE_P(Modes, RelationModes, ::testing::ValuesIn(kRelationCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Relies on the table being zero, as TearDown leaves it. Sides run from 0 to 3, so -1 and 4 are
// answered false even in mode 0, where all different sides are opposed.
TEST_F(TeamRelations, NothingIsOpposedBeforeTheFirstModeOrOffTheFourSides) {
    for (int32_t a = 0; a < 4; ++a)
        for (int32_t b = 0; b < 4; ++b) EXPECT_FALSE(gAreTeamsOpposed(a, b));
    gSetTeamRelations(0);
    EXPECT_FALSE(gAreTeamsOpposed(-1, 0));
    EXPECT_FALSE(gAreTeamsOpposed(0, 4));
}

// The direction runs from the second cell to the first: (5, 1) seen from (0, 0) lies toward plus
// x, which is 90 degrees and quarter 1.
struct DirectionCase {
    const char* name;
    int32_t x0, z0, x1, z1;
    int32_t angle, quarter;
};

class Directions : public TeamRelations, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(Directions, AngleAndQuarterAgree) {
    const DirectionCase& c = GetParam();
    EXPECT_EQ(gGetFacingAngle(c.x0, c.z0, c.x1, c.z1), c.angle);
    EXPECT_EQ(gGetDirectionQuarter(c.x0, c.z0, c.x1, c.z1), c.quarter);
    EXPECT_EQ(gFacingQuarter(c.angle), c.quarter);
    EXPECT_EQ(gQuarterToAngle(c.quarter), c.angle == 180 ? 180 : c.angle);
}

// The longer axis decides; a tie goes to z, and a z difference of 0 counts as behind, hence 180
// for the same cell.
const DirectionCase kDirectionCases[] = {
    {"TowardPlusX", 5, 1, 0, 0, 90, 1},
    {"TowardMinusX", 0, 0, 5, 1, -90, 3},
    {"TowardPlusZ", 1, 5, 0, 0, 0, 0},
    {"TowardMinusZ", 0, 0, 1, 5, 180, 2},
    // An equal diagonal faces along z.
    {"EqualDiagonalAhead", 3, 3, 0, 0, 0, 0},
    {"EqualDiagonalBehind", 0, 0, 3, 3, 180, 2},
    {"SameCell", 4, 4, 4, 4, 180, 2},
};
INSTANTIATE_TEST_SUITE_P(Cells, Directions, ::testing::ValuesIn(kDirectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TeamRelations, QuartersCoverTheCircle) {
    // A quarter takes its lower bound but not the next one's: 44 is still quarter 0 and 45 is
    // quarter 1, while 135 to 180 and -180 to -136 share quarter 2.
    struct {
        int32_t angle, quarter;
    } const cases[] = {{-180, 2}, {-136, 2}, {-135, 3}, {-46, 3}, {-45, 0}, {44, 0},
                       {45, 1},   {134, 1},  {135, 2},  {180, 2}};
    for (const auto& c : cases) EXPECT_EQ(gFacingQuarter(c.angle), c.quarter) << c.angle;
}

TEST_F(TeamRelations, StepsPackXLowAndZHigh) {
    // Quarter 7 steps like quarter 0; it is not wrapped, since 7 would then become 3 and step
    // toward minus x.
    struct {
        int32_t quarter, x, z;
    } const cases[] = {{0, 0, 1}, {1, 1, 0}, {2, 0, -1}, {3, -1, 0}, {7, 0, 1}};
    for (const auto& c : cases) {
        const int32_t step = gQuarterToStep(c.quarter);
        EXPECT_EQ(gStepX(step), c.x) << c.quarter;
        EXPECT_EQ(gStepZ(step), c.z) << c.quarter;
    }
    // z = -1 fills the high half with FFFF, and x = 0 leaves the low half clear.
    EXPECT_EQ(gQuarterToStep(2), static_cast<int32_t>(0xFFFF0000u));
    EXPECT_EQ(gQuarterToAngle(9), 0);
}

}  // namespace
