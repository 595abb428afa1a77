// The battle cell grids built from the units on a 10 x 10 area of the flat
// test map: the object cells' counts and top objects, the pile pairs, and
// releasing an object tower onto its cell.

#include <gtest/gtest.h>

#include "game/rt560e/field/unit/battle_cell_units.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cells/battle_cell_grids.h"
#include "tests/game/rt560e/field/unit/unit_world.h"

namespace {

using unittest::UnitScene;

// Cells are stored row by row, 80 to a row, with x running fastest: cell 3, 2 is entry 163.
static_assert(gBattleCellIndex(3, 2) == 2 * 80 + 3);

class BattleCellGridTest : public UnitScene {
protected:
    // A fighter (class 1010), a figure object (5100) or a pile object of
    // class family 481 (4811) on a cell.
    clsCharacter* Fighter(int32_t i, int32_t cx, int32_t cz) { return Place(i, Record(i, 1010), 1010, cx, cz); }
    clsCharacter* Figure(int32_t i, int32_t cx, int32_t cz) { return Place(i, Record(i, 5100), 5100, cx, cz); }
    // The pile level is kept in mTowerHeight, a byte, so levels up to 255 can be set even where
    // the pair count has no place for them.
    clsCharacter* PileObject(int32_t i, int32_t cx, int32_t cz, int16_t variant, uint8_t level) {
        clsCharacter* u = Place(i, Record(i, 4811), 4811, cx, cz);
        u->mObjectVariant = variant;
        u->mTowerHeight = level;
        return u;
    }
    // A link is stored at both ends, so both are written together. The tower walks go from unit to
    // unit by these indices.
    static void Carry(clsCharacter* below, clsCharacter* above) {
        below->mCarrying = above->mUnitIndex;
        above->mCarriedBy = below->mUnitIndex;
    }
};

TEST_F(BattleCellGridTest, ObjectCellsCountWhatCoversThemAndAFighterLeavesNoTopObject) {
    Figure(0, 3, 3);
    Fighter(1, 3, 3);
    Figure(2, 6, 6);
    // The grids hold what stood on the cells when they were built, so they are built after placing
    // the units and again after unit 4 is added.
    gBuildReachCountGrids();
    EXPECT_EQ(g_TopObjectGrid[gBattleCellIndex(3, 3)], -1) << "a fighter stands on the object's cell";
    EXPECT_EQ(gGetTopObjectAt(6, 6), 2);
    EXPECT_EQ(gGetTopObjectAt(5, 5), -1) << "no unit: no ground test passes a top object";
    EXPECT_EQ(gGetObjectCellFighterCount(3, 3), 1);
    EXPECT_EQ(gGetObjectCellObjectCount(3, 3), 1);
    EXPECT_EQ(gGetObjectCellObjectCount(6, 6), 1);
    // 255 sets a cell without an object apart from an object's cell that no fighter stands on.
    EXPECT_EQ(gGetObjectCellFighterCount(5, 5), 255) << "no object's cell";
    EXPECT_EQ(gFindUnitOnCell(-1, 3, 3), 1);
    // With fighter 1 left out only object 0 remains on the cell, and it is not reported: this
    // search finds fighters, not objects.
    EXPECT_EQ(gFindUnitOnCell(1, 3, 3), -1) << "excluded";
    EXPECT_EQ(gCountFightersOnCell(-1, 3, 3), 1);
    EXPECT_EQ(gGetTopObjectAt(80, 0), -1);
    EXPECT_EQ(gGetTopObjectAt(0, -1), -1);
    EXPECT_EQ(gGetTacticsCellCode(-1, 5), 254);
    EXPECT_EQ(gGetTacticsCellCode(5, 80), 254);
    // A second object higher on the free object's cell becomes its top.
    clsCharacter* high = Figure(4, 6, 6);
    // Height grows towards negative y, so taking 12 off raises the unit above unit 2.
    high->mPos[1] -= 12.0f;
    gBuildReachCountGrids();
    EXPECT_EQ(gGetTopObjectAt(6, 6), 4);
    for (int32_t z = 0; z < 10; ++z) {
        for (int32_t x = 0; x < 10; ++x) {
            // The grid and the direct search are compared only where the grid names an object.
            // Cell 3, 3 is passed over because the fighter there makes its entry -1.
            if (gGetTopObjectAt(x, z) == -1) continue;
            EXPECT_EQ(gGetTopObjectAt(x, z), gFindTopObjectAt(x, z)) << x << ", " << z;
        }
    }
}

TEST_F(BattleCellGridTest, AnObjectWhoseTopIsNotAboveZeroIsNeverTheTop) {
    clsCharacter* low = Figure(0, 4, 4);
    // The top lies at y less the class height, and up is negative. At y equal to the height the
    // top is at 0 and does not count; one unit higher it is at -1 and does.
    low->mPos[1] = low->mClassHeight;  // top exactly at 0
    EXPECT_EQ(gFindTopObjectAt(4, 4), -1);
    low->mPos[1] = low->mClassHeight - 1.0f;
    EXPECT_EQ(gFindTopObjectAt(4, 4), 0);
}

TEST_F(BattleCellGridTest, PilePairsCountNeighbouringLevelsOfOneVariant) {
    struct Piece {
        int16_t variant;
        uint8_t level;
    };
    // A pair is two objects of the same variant on levels next to each other. In the case with two
    // pairs, levels 0 and 1 give one and levels 3 and 4 the other; variant 2 on level 1 and
    // variant 5 on level 3 give none.
    const struct {
        const char* what;
        std::vector<Piece> pile;
        int32_t pairs;
    } cases[] = {
        {"a pile of one", {{2, 0}}, 0},
        {"variant 2 on variant 2", {{2, 0}, {2, 1}}, 1},
        {"variant 3 on variant 2", {{2, 0}, {3, 1}}, 0},
        {"two pairs", {{2, 0}, {2, 1}, {5, 3}, {5, 4}}, 2},
        {"a variant beyond the table", {{9, 0}, {9, 1}, {2, 0}, {2, 1}}, 1},
        {"a negative variant", {{-1, 0}, {-1, 1}}, 0},
        {"a level beyond the table", {{2, 31}, {2, 32}, {2, 200}}, 0},
    };
    for (const auto& c : cases) {
        // Cases differ in length, so units of the last one must go. Otherwise the negative variant
        // case would still find the variant 2 pair in slots 2 and 3 and count 1.
        for (clsCharacter& u : g_BattleUnits) u.mActive = 0;
        for (size_t i = 0; i < c.pile.size(); ++i)
            PileObject(static_cast<int32_t>(i), 2, 2, c.pile[i].variant, c.pile[i].level);
        EXPECT_EQ(gCountPileKindPairs(-1, 2, 2, 0), c.pairs) << c.what;
    }
    for (clsCharacter& u : g_BattleUnits) u.mActive = 0;
    PileObject(0, 2, 2, 2, 0);
    PileObject(1, 2, 2, 2, 1);
    EXPECT_EQ(gCountPileKindPairs(-1, 2, 2, 1), 0) << "the level-0 object is below minLevel";
    EXPECT_EQ(gCountPileKindPairs(0, 2, 2, 0), 0) << "excluded";
}

// The fighter ends the release at the first step, so the crate above it stays linked too, although
// it is an object.
TEST_F(BattleCellGridTest, ReleasingATowerStopsAtAFighter) {
    clsCharacter* base = Fighter(0, 5, 5);
    clsCharacter* fighter = Fighter(1, 5, 5);
    clsCharacter* crate = Figure(2, 5, 5);
    Carry(base, fighter);
    Carry(fighter, crate);
    gMoveTowerWithUnit(base);
    EXPECT_EQ(base->mCarrying, 1) << "the fighter's links are untouched";
    EXPECT_EQ(fighter->mCarriedBy, 0);
    EXPECT_EQ(fighter->mCarrying, 2);
    EXPECT_EQ(crate->mCarriedBy, 1);
}

TEST_F(BattleCellGridTest, ReleasingATowerOfObjectsLaysThemAtTheirStandingPlaces) {
    clsCharacter* base = Fighter(0, 5, 5);
    clsCharacter* low = Figure(1, 5, 5);
    clsCharacter* high = Figure(2, 5, 5);
    Carry(base, low);
    Carry(low, high);
    // The two home places are 24 apart in y, the higher object having the smaller value.
    low->mHomePos[0] = 66.0f, low->mHomePos[1] = -2.0f, low->mHomePos[2] = 78.0f;
    high->mHomePos[0] = 66.0f, high->mHomePos[1] = -26.0f, high->mHomePos[2] = 78.0f;
    low->mTowerHeight = 1;
    high->mTowerHeight = 2;
    EXPECT_EQ(gGetCarriedTopObject(base), 2);
    EXPECT_EQ(gGetTowerObjectTop(base, base), -1) << "the stop unit";
    base->mRouteLength = 3;
    // No stop unit is given here, so the -1 can come only from the route length. That length is
    // still set when the tower is released below, and it does not hold the release back.
    EXPECT_EQ(gGetTowerObjectTop(base, nullptr), -1) << "a planned route ends the walk";
    gMoveTowerWithUnit(base);
    for (const clsCharacter* u : {base, low, high}) {
        EXPECT_EQ(u->mCarrying, -1);
        EXPECT_EQ(u->mCarriedBy, -1);
    }
    EXPECT_EQ(high->mPos[1], -26.0f);
    EXPECT_EQ(high->mGroundY, -26.0f);
    EXPECT_EQ(high->mPos[2], 78.0f);
    EXPECT_EQ(high->mTowerHeight, 2) << "the pile keeps its levels";
    EXPECT_EQ(high->mVisible, 1);
    EXPECT_EQ(high->mShadowMode, 1);
}

// A unit with no hp left is not counted as the top, so the walk answers with the last one below
// it, unit 1.
TEST_F(BattleCellGridTest, TowerWalksEndAtADefeatedUnit) {
    clsCharacter* base = Fighter(0, 5, 5);
    clsCharacter* low = Figure(1, 5, 5);
    clsCharacter* high = Figure(2, 5, 5);
    Carry(base, low);
    Carry(low, high);
    high->mRecord->hp = 0;
    EXPECT_EQ(gGetCarriedTopObject(base), 1);
    // A link that loops back never makes the walk repeat.
    Carry(high, low);
    // With hp still at 0 the walk would end at this unit before following its link back to low,
    // and the loop would go untested. That the call returns at all shows the walk is bounded;
    // which unit it names is left open.
    high->mRecord->hp = 100;
    EXPECT_NE(gGetCarriedTopObject(base), -2);
}

}  // namespace
