// The attack areas the computer units plan in a pirate battle: the cells
// of a shape placed at a centre with one of four rotations, read from the
// attack map table the tests bind.

#include "game/rt560e/rules/battle/planned_area_cells.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"

namespace {

// The shape's number in the attack map table; the skills name no shape of their own here, so the
// tests pass it with the call.
constexpr int16_t kArrowShape = 7;
constexpr uint16_t kPlainSkill = 300, kElement5Skill = 301;

// Binds one shape and two skills to the global tables, and switches on the flag without which no
// area is planned. Tables, flag and cell list are all shared state, so TearDown puts back each of
// them.
class PlannedAreaCells : public ::testing::Test {
protected:
    void SetUp() override {
        // The arrow: the centre, one cell ahead along +u and one to the side
        // along +v.
        mShapes = fixtures::MakeAttackMapMember(
            {fixtures::AttackAreaEntry(kArrowShape, 0, 3)},
            {fixtures::AttackCell(0, 0, 1), fixtures::AttackCell(2, 0, 1), fixtures::AttackCell(0, 1, 1)});
        mSkills = fixtures::MakePlainMember({fixtures::MagicRow(kPlainSkill), fixtures::MagicRow(kElement5Skill, 0, 5)});
        ASSERT_TRUE(gBindDataBase(&g_AttackMapDataBase, mShapes.data(), mShapes.size(), "test member"));
        ASSERT_TRUE(gBindDataBase(&g_MagicDat, mSkills.data(), mSkills.size(), "test member"));
        gClearPlannedAreaCells();
        // Flag 3439 stands for the pirate battle; at 0 the planner adds nothing.
        gPutGameFlag(3439, 1);
    }
    void TearDown() override {
        gPutGameFlag(3439, 0);
        gClearPlannedAreaCells();
        g_AttackMapDataBase.mClear();
        g_MagicDat.mClear();
    }
    static std::vector<std::pair<int32_t, int32_t>> Listed() {
        std::vector<std::pair<int32_t, int32_t>> cells;
        for (int32_t i = 0; i < g_PlannedAreaCellCount; ++i)
            cells.emplace_back(g_PlannedAreaCells[i][0], g_PlannedAreaCells[i][1]);
        return cells;
    }
    // Held as members so that the bound bytes outlive the mClear calls in TearDown.
    std::vector<uint8_t> mShapes, mSkills;
};

using PlannedCellList = std::vector<std::pair<int32_t, int32_t>>;

// A cell (u, v) of the shape lands at the centre plus (u, v), (v, -u), (-u, -v) or (-v, u) for
// rotations 0 to 3. For rotation 1 the cell (2, 0) becomes (0, -2), which is (10, 8).
TEST_F(PlannedAreaCells, EachRotationTurnsTheShapeAQuarter) {
    const struct {
        int32_t rotation;
        PlannedCellList cells;
    } cases[] = {
        {0, {{10, 10}, {12, 10}, {10, 11}}},
        {1, {{10, 10}, {10, 8}, {11, 10}}},
        {2, {{10, 10}, {8, 10}, {10, 9}}},
        {3, {{10, 10}, {10, 12}, {9, 10}}},
    };
    for (const auto& c : cases) {
        gClearPlannedAreaCells();
        gAddPlannedAreaCells(kPlainSkill, kArrowShape, 10, 10, c.rotation);
        EXPECT_EQ(Listed(), c.cells) << "rotation " << c.rotation;
    }
}

// A cell off the grid is dropped by itself and the rest of the shape is kept: one cell from the
// first call and three from the second make 4.
TEST_F(PlannedAreaCells, CellsOffTheGridAreLeftOutAndTheListGrows) {
    gAddPlannedAreaCells(kPlainSkill, kArrowShape, 79, 0, 1);
    EXPECT_EQ(Listed(), (PlannedCellList{{79, 0}})) << "(79, -2) and (80, 0) lie outside";
    gAddPlannedAreaCells(kPlainSkill, kArrowShape, 3, 4, 0);
    EXPECT_EQ(g_PlannedAreaCellCount, 4) << "appended to what the turn planned before";
}

TEST_F(PlannedAreaCells, NothingOutsideAPirateBattleOrForSkillsThatPlanNoArea) {
    const struct {
        const char* name;
        int32_t skill;
        bool pirateBattle;
    } cases[] = {
        {"another battle", kPlainSkill, false},
        {"skill 0", 0, true},
        {"a skill without a row", 999, true},
        {"a skill of element 5", kElement5Skill, true},
    };
    // The list is not cleared between cases, so one that wrongly adds cells also fails those after
    // it.
    for (const auto& c : cases) {
        gPutGameFlag(3439, c.pirateBattle ? 1 : 0);
        gAddPlannedAreaCells(c.skill, kArrowShape, 10, 10, 0);
        EXPECT_EQ(g_PlannedAreaCellCount, 0) << c.name;
    }
}

// The 400 calls offer 1200 cells, and the count stops at the capacity instead of running past the
// array.
TEST_F(PlannedAreaCells, TheListHoldsAtMostItsCapacity) {
    for (int32_t i = 0; i < 400; ++i) gAddPlannedAreaCells(kPlainSkill, kArrowShape, 10, 10, i % 4);
    EXPECT_EQ(g_PlannedAreaCellCount, kPlannedAreaCapacity);
}

}  // namespace
