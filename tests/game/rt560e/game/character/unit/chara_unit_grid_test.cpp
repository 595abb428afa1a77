/*
 * Checks how a unit's footprint, the set of cells it covers, decides distance, alignment, standing
 * and area effects, and how lifting links units into towers. A test places units through the
 * fixture, changes records, map cells or area effects, then compares the unit's answers with
 * values worked out by hand. The unit, the global hex map and the test world share state, so the
 * order matters: map and effects are set first, then the derived grids or area lists are rebuilt,
 * then the question is asked. Tables that reuse a slot release its unit at the end of each round.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "tests/game/rt560e/game/hexmap/flat_map.h"
#include "tests/game/rt560e/game/character/unit/unit_world.h"

using unittest::AreaOfCell;
using unittest::ClearCellCodes;
using unittest::SetCellCode;
using unittest::PaintCell;
using unittest::SetAreaEffect;
using unittest::TheWorld;
using unittest::UnitScene;

namespace {

// Fixture that fills a unit's record before placing it. Tests read the footprint straight after
// placement, so the merge data has to be in the record by then; the first member slot and the
// count are set together.
class GridScene : public UnitScene {
protected:
    // A unit of class 1010 at the cell; merged when asked.
    clsCharacter* Unit(int32_t index, int32_t cx, int32_t cz, bool merged = false, uint8_t origin = 0) {
        stcCharaRecord* r = Record(index, 1010);
        r->origin = origin;
        if (merged) {
            r->merge.member[0] = 1;
            r->merge.memberCount = 1;
        }
        return Place(index, r, 1010, cx, cz);
    }
};

// ---------------------------------------------------------------- footprints

TEST_F(GridScene, FootprintsListTheCentreFirstThenTheDiamond) {
    // A diamond of radius r has 2r(r+1)+1 cells, so radius 2 gives 13. Radius 4 would give 41,
    // which is more than the array holds, and the count must stop at 32.
    stcFootprintCell cells[kFootprintCapacity];
    const struct {
        int32_t r;
        int16_t count;
    } cases[] = {{0, 1}, {1, 5}, {2, 13}, {4, 32}};
    for (const auto& c : cases) {
        int16_t n = 0;
        clsCharacter::mBuildFootprint(cells, &n, c.r);
        EXPECT_EQ(n, c.count) << "radius " << c.r << " (held to the 32 entries)";
        EXPECT_EQ(cells[0].dx, 0);
        EXPECT_EQ(cells[0].dz, 0);
    }
    int16_t n = 0;
    clsCharacter::mBuildFootprint(cells, &n, 1);
    // After the centre, the offsets run by rising dx and then by rising dz, with the centre
    // skipped when its turn comes. Comparing by index fixes this order as well as the set of
    // cells.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, 0}};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(std::make_pair(cells[i].dx, cells[i].dz), expected[i]) << i;
}

TEST_F(GridScene, AMergedUnitCoversFiveCells) {
    clsCharacter* u = Unit(0, 10, 10, true);
    ASSERT_EQ(u->mFootprintCount, 5);
    // A merged unit has the radius 1 diamond, so its four direct neighbours are covered, while the
    // diagonal (11,11) and the cell two columns away are not.
    const struct {
        int32_t x, z;
        bool covered;
    } cases[] = {{9, 10, true},  {10, 9, true},  {10, 10, true}, {10, 11, true},
                 {11, 10, true}, {11, 11, false}, {9, 9, false},  {12, 10, false}};
    for (const auto& c : cases) EXPECT_EQ(u->mOccupiesCell(c.x, c.z), c.covered) << c.x << "," << c.z;
}

TEST_F(GridScene, DistancesBetweenFootprints) {
    // Distance is the column difference plus the row difference between the nearest cells. From
    // (0,0) to (3,4) that is 3 + 4 = 7, and each merged unit brings its edge one cell closer,
    // giving 6 or 5.
    const struct {
        const char* name;
        bool mergedA, mergedB;
        int32_t expected;
    } cases[] = {{"single cells", false, false, 7}, {"merged units", true, true, 5}, {"one merged", true, false, 6}};
    for (const auto& c : cases) {
        clsCharacter* a = Unit(0, 0, 0, c.mergedA);
        clsCharacter* b = Unit(1, 3, 4, c.mergedB);
        EXPECT_EQ(gUnitDistance(*a, *b), c.expected) << c.name;
        EXPECT_EQ(gUnitsWithinDistance(*a, *b, c.expected), true) << c.name;
        // Together with the line above this shows that the reach is inclusive: exactly the
        // distance is within it, one less is not.
        EXPECT_EQ(gUnitsWithinDistance(*a, *b, c.expected - 1), false) << c.name;
        // Both slots are freed so the next case can place units 0 and 1 again.
        a->mRelease();
        b->mRelease();
    }
}

TEST_F(GridScene, EmptyFootprintsAreFarAndTouchNothing) {
    clsCharacter* a = Unit(0, 2, 2);
    clsCharacter* b = Unit(1, 2, 3);
    // Only the count is emptied; the unit still has its cell next to the other one. The answers
    // below therefore depend on the footprint and not on the position.
    b->mFootprintCount = 0;
    EXPECT_EQ(gUnitDistance(*a, *b), kEmptyFootprintDistance);
    EXPECT_EQ(gUnitDistance(*b, *a), kEmptyFootprintDistance);
    EXPECT_EQ(b->mDistanceToCell(2, 3), kEmptyFootprintDistance);
    EXPECT_EQ(a->mDistanceToUnit(*b, 2, 3), kEmptyFootprintDistance);
    EXPECT_FALSE(gUnitsWithinDistance(*a, *b, 200)) << "even a reach beyond 144 finds nothing";
    EXPECT_FALSE(b->mIsNearCell(2, 3, 200));
    EXPECT_FALSE(b->mOccupiesCell(2, 3));
    EXPECT_FALSE(gUnitsOverlap(*a, *b));
    EXPECT_FALSE(b->mIsAligned(2, 3, 0));
    // With no cells to test there is nothing that could fail, so the refusal has to be explicit
    // and not the outcome of an empty loop.
    EXPECT_FALSE(b->mCanStandAt(2, 3));
}

TEST_F(GridScene, AlignmentByMode) {
    clsCharacter* u = Unit(0, 10, 10, true);
    // The unit covers columns 9 to 11 and rows 9 to 11. Mode 1 asks for a shared column, mode 2
    // for a shared row and mode 0 accepts either. Other modes give false, even for the unit's own
    // centre with mode -1.
    const struct {
        int32_t x, z, mode;
        bool aligned;
    } cases[] = {{11, 40, 1, true}, {12, 40, 1, false}, {40, 11, 2, true}, {40, 12, 2, false},
                 {11, 40, 0, true}, {40, 9, 0, true},   {11, 40, 3, false}, {10, 10, -1, false}};
    for (const auto& c : cases) EXPECT_EQ(u->mIsAligned(c.x, c.z, c.mode), c.aligned) << c.x << "," << c.z << " " << c.mode;
}

TEST_F(GridScene, TheHeldCellStandsForThePosition) {
    clsCharacter* u = Unit(0, 4, 4);
    // Holding keeps two things: the cell the unit is on at this moment, (4,4), and the pair passed
    // in, (1,2). It has to come before the move, or the kept cell would be the new one.
    u->mSetHeldCell(1, 2);
    // Cells are 12 units wide and 6 reaches the middle, so 20 * 12 + 6 = 246 falls in cell 20.
    u->mSetPosition(20 * 12 + 6, 10, 20 * 12 + 6);
    gSetUnitCellFromPosition(u);
    EXPECT_TRUE(u->mIsAtCell(4, 4));
    EXPECT_FALSE(u->mIsAtCell(20, 20));
    EXPECT_EQ(u->mDistanceToCell(20, 20), 0) << "the distance to a cell measures from the position";
    // The -9 fill shows that the getters really write. The last read must give 0 even though no
    // cell is held any more.
    int16_t held[2] = {-9, -9};
    int16_t pair[2] = {-9, -9};
    u->mGetHeldCell(held);
    u->mGetHeldCellPair(pair);
    EXPECT_EQ(held[0], 4);
    EXPECT_EQ(held[1], 4);
    EXPECT_EQ(pair[0], 1);
    EXPECT_EQ(pair[1], 2);
    u->mClearHeldCell();
    EXPECT_TRUE(u->mIsAtCell(20, 20));
    u->mGetHeldCell(held);
    EXPECT_EQ(held[0], 0);
    EXPECT_EQ(held[1], 0);
}

TEST_F(GridScene, NegativePositionsGiveCellMinusOneAndCannotBeStoodOn) {
    clsCharacter* u = Unit(0, 4, 4);
    // Cells are found by rounding down, not toward zero: -5 / 12 must give -1, where truncation
    // would give 0 and put the unit on the map. 30 / 12 = 2.5 gives 2.
    u->mSetPosition(-5.0f, 10.0f, 30.0f);
    gSetUnitCellFromPosition(u);
    EXPECT_EQ(u->mCellX, -1);
    EXPECT_EQ(u->mCellZ, 2);
    EXPECT_FALSE(u->mCanStandAt(-1, 2));
    EXPECT_FALSE(u->mCanStandAt(2, -1));
    clsCharacter* m = Unit(1, 6, 6, true);
    EXPECT_FALSE(m->mCanStandAt(0, 5)) << "a merged unit at column 0 reaches column -1";
    // At column 1 the leftmost covered cell is column 0, the first one on the map.
    EXPECT_TRUE(m->mCanStandAt(1, 5));
}

TEST_F(GridScene, StandingTestReadsCodesAttributesAndHeights) {
    clsCharacter* u = Unit(0, 4, 4, true);
    // The merged unit is tested at (10,10), and each row alters one cell. The centre is judged
    // more strictly than the sides: code 252 blocks the centre but not a side, while 255 lets the
    // centre pass. Height 0 counts as no ground, and a side at -5 is too far from the centre's 10.
    const struct {
        const char* name;
        int32_t cx, cz, code;
        uint8_t attr;
        float height;
        bool stands;
    } cases[] = {
        {"free ground", 0, 0, 0, 0, 10, true},
        {"centre blocked", 10, 10, 64, 0, 10, false},
        {"centre special 255", 10, 10, 255, 0, 10, true},
        {"centre 252", 10, 10, 252, 0, 10, false},
        {"side 252", 11, 10, 252, 0, 10, true},
        {"side blocked", 11, 10, 100, 0, 10, false},
        {"side terrain", 10, 11, 0, 1, 10, false},
        {"side far below", 9, 10, 0, 0, -5, false},
        {"side without ground", 10, 9, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        ClearCellCodes();
        SetCellCode(c.cx, c.cz, static_cast<uint8_t>(c.code));
        g_HexMap.mSetCellAttr(c.cx, c.cz, c.attr);
        g_HexMap.mSetCellHeight(c.cx, c.cz, c.height);
        // The standing test has its own height grid beside the map's heights, so both are set here
        // and both are put back below.
        gSetCellStandHeight(c.cx, c.cz, c.height);
        EXPECT_EQ(u->mCanStandAt(10, 10), c.stands) << c.name;
        // Attribute and heights are restored by hand because the start of the next round clears
        // only the cell codes.
        g_HexMap.mSetCellAttr(c.cx, c.cz, 0);
        g_HexMap.mSetCellHeight(c.cx, c.cz, 10);
        gSetCellStandHeight(c.cx, c.cz, 10);
    }
}

// ---------------------------------------------------------------- move, jump, guard, throw

TEST_F(GridScene, MoveIsHeldToOneThroughThirtyOne) {
    // With move state 0 the bonus is effect 20 minus effect 21, and it is stored in one byte: 0 -
    // 2 becomes 254, yet 5 still drops to 3. With move state 1 the stored bonus is used and left
    // alone: 5 + 4 = 9, although the area offers 3. The sum is then held to 1 through 31, so 30 +
    // 4 gives 31.
    const struct {
        uint8_t move;
        int32_t up, down;
        uint8_t moveState, storedBonus;
        int32_t expected;
        uint8_t bonusAfter;
    } cases[] = {
        {40, 0, 0, 0, 0, 31, 0}, {0, 0, 0, 0, 0, 1, 0},  {5, 3, 0, 0, 0, 8, 3},
        {5, 0, 2, 0, 0, 3, 254}, {5, 3, 0, 1, 4, 9, 4},  {30, 0, 0, 1, 4, 31, 4},
    };
    for (const auto& c : cases) {
        // Both effects are written in each round, zeros included, since values from the round
        // before would otherwise still apply.
        SetAreaEffect(AreaOfCell(3, 3), 20, c.up);
        SetAreaEffect(AreaOfCell(3, 3), 21, c.down);
        clsCharacter* u = Unit(0, 3, 3);
        u->mRecord->move = c.move;
        u->mRecord->byte4434 = c.storedBonus;
        u->mMoveState = c.moveState;
        // The unit's area list must be rebuilt before the move is asked for, because the effects
        // are found through the areas it stands on.
        u->mRefreshAreas(true);
        EXPECT_EQ(u->mGetMove(), c.expected) << int(c.move) << " +" << c.up << " -" << c.down;
        EXPECT_EQ(u->mRecord->byte4434, c.bonusAfter);
        u->mRelease();
    }
}

TEST_F(GridScene, JumpIsRaisedByArea50AndHeld) {
    const struct {
        uint8_t jump;
        int32_t area50;
        // Each point of effect 50 adds 10, and the result is held to 10 through 99: 20 + 2 * 10 =
        // 40, 5 rises to 10, and 90 + 30 = 120 falls to 99.
        int32_t expected;
    } cases[] = {{20, 0, 20}, {20, 1, 30}, {20, 2, 40}, {5, 0, 10}, {90, 3, 99}};
    for (const auto& c : cases) {
        SetAreaEffect(AreaOfCell(3, 3), 50, c.area50);
        clsCharacter* u = Unit(0, 3, 3);
        u->mRecord->param662 = c.jump;
        u->mRefreshAreas(true);
        EXPECT_EQ(u->mGetJump(), c.expected) << int(c.jump) << " " << c.area50;
        u->mRelease();
    }
}

TEST_F(GridScene, AreaEffectsAddUpInEightBits) {
    // Area 2 lies under two of the five covered cells but must count once. The sum is then 200 +
    // 200 = 400, and 400 - 256 = 144; counting it per cell would give 600, which leaves 88.
    PaintCell(10, 10, 1);
    PaintCell(11, 10, 2);
    PaintCell(9, 10, 2);
    SetAreaEffect(1, 7, 200);
    SetAreaEffect(2, 7, 200);
    clsCharacter* u = Unit(0, 10, 10, true);
    u->mRefreshAreas(true);
    EXPECT_EQ(u->mAreaCount, 4) << "areas 1 and 2 once each, and two cells of their own (id x + 80z + 9)";
    EXPECT_TRUE(u->mIsOnArea(2));
    EXPECT_TRUE(u->mIsOnArea(10 + 9 * 80 + 9));
    EXPECT_EQ(u->mGetAreaEffect(7), 144) << "400 kept in 8 bits";
    g_HexMap.mRandomFloor = 1;
    u->mRefreshAreas(true);
    // On a random floor the id is x + 80z without the 9 added above, so cell (10,10) is 810. The
    // list has to be refreshed after the switch for this to show.
    EXPECT_TRUE(u->mIsOnArea(10 * 80 + 10)) << "a random floor numbers its cells";
    EXPECT_FALSE(u->mIsOnArea(1)) << "and leaves the panel colours aside";
}

TEST_F(GridScene, GuardingReadsTheTurnFlagOnTheActingSide) {
    clsCharacter* u = Unit(0, 3, 3);
    u->mGuarding = 1;
    u->mStandingGuard = 0;
    EXPECT_TRUE(u->mIsGuarding()) << "side 0 in an ordinary battle";
    // mGuarding is still 1 here, but off the acting side only mStandingGuard counts.
    u->mSide = 1;
    EXPECT_FALSE(u->mIsGuarding());
    u->mStandingGuard = 5;
    EXPECT_TRUE(u->mIsGuarding());
    gPutGameFlag(8611, 1);  // squad mode: side 3 acts
    u->mSide = 3;
    // mStandingGuard is still 5, so the false below shows that the acting side ignores it and
    // reads mGuarding alone.
    u->mGuarding = 0;
    EXPECT_FALSE(u->mIsGuarding());
}

TEST_F(GridScene, ThrowRangeDoublesOnceMergedUpToFifteen) {
    // The reach is 4 * range + 6. A range of 3 gives 18; merged it doubles to 6 and gives 30.
    // Ranges 8 and 9 double to 16 and 18, are both held to 15, and give 66.
    const struct {
        uint8_t range;
        bool merged;
        int32_t reach;
    } cases[] = {{3, false, 18}, {3, true, 30}, {7, true, 62}, {8, true, 66}, {9, true, 66}};
    for (const auto& c : cases) {
        clsCharacter* u = Unit(0, 3, 3, c.merged);
        u->mRecord->throwRange = c.range;
        EXPECT_EQ(u->mGetThrowReach(), c.reach) << int(c.range) << c.merged;
        u->mRelease();
    }
}

// ---------------------------------------------------------------- lifting and towers

TEST_F(GridScene, LiftRefusals) {
    // Each row breaks one condition of a lift that is otherwise allowed; the first row breaks none
    // and proves the starting setup. The closed cell and the cell without ground are neighbours of
    // the target other than the lifter's own, so the ground around the target counts too.
    const struct {
        const char* name;
        bool allowed;
        void (*arrange)(clsCharacter* target, clsCharacter* lifter);
    } cases[] = {
        {"an ordinary lift", true, [](clsCharacter*, clsCharacter*) {}},
        {"a carried unit", false, [](clsCharacter* t, clsCharacter*) { t->mCarriedBy = 7; }},
        {"a downed unit", false, [](clsCharacter* t, clsCharacter*) { t->mRecord->hp = 0; }},
        {"an inactive unit", false, [](clsCharacter* t, clsCharacter*) { t->mActive = 0; }},
        {"another army", false, [](clsCharacter* t, clsCharacter*) { t->mRecord->origin = 1; }},
        {"a merged target", false, [](clsCharacter* t, clsCharacter*) { t->mRecord->merge.memberCount = 1; }},
        {"a merged lifter", false, [](clsCharacter*, clsCharacter* l) { l->mRecord->merge.memberCount = 1; }},
        {"a class drawn otherwise", false, [](clsCharacter* t, clsCharacter*) { t->mRecord->classRow = 1; }},
        {"an easing unit", false, [](clsCharacter* t, clsCharacter*) { t->mEasing = 2; }},
        {"a lifter too far", false, [](clsCharacter*, clsCharacter* l) {
             // This puts the lifter in cell (9,5), four columns from the target. The cell must be
             // derived again after the position changes.
             l->mSetPosition(9 * 12 + 6, 10, 5 * 12 + 6);
             gSetUnitCellFromPosition(l);
         }},
        {"a step too high", false, [](clsCharacter*, clsCharacter*) { g_HexMap.mSetCellHeight(5, 6, -40); }},
        {"a closed neighbour", false, [](clsCharacter*, clsCharacter*) { TheWorld().closedCells.insert({5, 4}); }},
        {"a neighbour without ground", false, [](clsCharacter*, clsCharacter*) { g_HexMap.mSetCellHeight(4, 5, 0); }},
    };
    for (const auto& c : cases) {
        // Some rows close cells or change heights, so both are reset before each round.
        TheWorld().closedCells.clear();
        // Ground 10 above y = 0 (y grows downward), as the stand heights take it.
        terraintest::ResetFlatMap(80, 80);
        for (int32_t z = 0; z < 80; ++z)
            for (int32_t x = 0; x < 80; ++x) g_HexMap.mSetCellHeight(x, z, -10.0f);
        clsCharacter* target = Unit(0, 5, 5);
        clsCharacter* lifter = Unit(1, 5, 6);
        c.arrange(target, lifter);
        // The grid is built from the map's heights, so it has to follow the arrangement; built
        // earlier, it would miss the changed cells.
        gBuildCellHeightGrid(false);
        EXPECT_EQ(target->mCanBeLiftedByUnit(lifter, true), c.allowed) << c.name;
        // Activity and carrier are put back first, so that the release works on an active unit
        // with no link to slot 7, which was never placed here.
        target->mActive = 1;
        target->mCarriedBy = -1;
        target->mRelease();
        lifter->mRelease();
    }
}

TEST_F(GridScene, LiftingLinksBothUnitsAndCountsTheTower) {
    clsCharacter* p = Unit(0, 5, 5);
    clsCharacter* q = Unit(1, 5, 6);
    clsCharacter* r = Unit(2, 5, 7);
    // Links hold unit indices and are kept on both sides. Lifting from the bottom up lets each
    // height follow from its carrier's: the second unit gets 1 and the third gets 2.
    p->mLiftUnit(q);
    q->mLiftUnit(r);
    EXPECT_EQ(p->mCarrying, 1);
    EXPECT_EQ(q->mCarriedBy, 0);
    EXPECT_EQ(q->mCarrying, 2);
    EXPECT_EQ(r->mCarriedBy, 1);
    EXPECT_EQ(q->mTowerHeight, 1);
    EXPECT_EQ(r->mTowerHeight, 2);
    EXPECT_EQ(p->mGetTowerHeight(), 2);
    // byte6154 counts on the lifter and byte6155 on the lifted unit.
    EXPECT_EQ(p->mRecord->byte6154, 1);
    EXPECT_EQ(r->mRecord->byte6155, 1);
    EXPECT_EQ(r->mGetCarrier(), q);
    EXPECT_EQ(p->mGetCarrier(), nullptr);
    EXPECT_FALSE(r->mCanBeLiftedByUnit(p, false)) << "a carried unit is not lifted twice";
}

TEST_F(GridScene, ATowerOfThreeFlipsUpsideDown) {
    clsCharacter* p = Unit(0, 5, 5);
    clsCharacter* q = Unit(1, 5, 5);
    clsCharacter* r = Unit(2, 5, 5);
    p->mLiftUnit(q);
    q->mLiftUnit(r);
    // The order 0, 1, 2 from the bottom becomes 2, 1, 0. Each link pair must be swapped, with -1
    // moving to the new ends, and motions and shadow follow the new places: 113 for a unit that
    // carries, 106 for the one on top.
    gRelinkTower(p);
    EXPECT_EQ(r->mCarriedBy, -1) << "R is at the bottom";
    EXPECT_EQ(r->mCarrying, 1);
    EXPECT_EQ(q->mCarriedBy, 2);
    EXPECT_EQ(q->mCarrying, 0);
    EXPECT_EQ(p->mCarriedBy, 1);
    EXPECT_EQ(p->mCarrying, -1);
    EXPECT_EQ(r->mMotionCode, 113);
    EXPECT_EQ(q->mMotionCode, 113);
    EXPECT_EQ(p->mMotionCode, 106);
    EXPECT_EQ(r->mShadowMode, 1);
    EXPECT_EQ(p->mShadowMode, 0);
    EXPECT_EQ(p->mRecord->byte6155, 1);
    EXPECT_EQ(r->mRecord->byte6154, 1);
}

TEST_F(GridScene, ATowerHoldingAnotherSideIsNotFlipped) {
    clsCharacter* p = Unit(0, 5, 5);
    // The last argument gives this unit a different origin, and that alone must keep the links as
    // they were.
    clsCharacter* q = Unit(1, 5, 5, false, 1);
    p->mLiftUnit(q);
    gRelinkTower(p);
    EXPECT_EQ(p->mCarrying, 1);
    EXPECT_EQ(q->mCarriedBy, 0);
}

TEST_F(GridScene, EqualPosesOfAnObjectStackCountDownToTheTop) {
    // Each count is the number of units directly above in an unbroken run of the same pose. In 1,
    // 1, 4, 1 the bottom unit gets 1, because the 4 ends the run and the last 1 is not counted.
    const struct {
        std::vector<int16_t> poses;
        std::vector<int16_t> counts;
    } cases[] = {
        {{2, 2, 2}, {2, 1, 0}},
        {{2, 3, 3}, {0, 1, 0}},
        {{1, 1, 4, 1}, {1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<clsCharacter*> stack;
        for (size_t i = 0; i < c.poses.size(); ++i) {
            clsCharacter* u = Place(static_cast<int32_t>(i), Record(static_cast<int32_t>(i), 5100), 5100, 5, 5);
            u->mPose = c.poses[i];
            u->mStackCount = 9;
            // The comma joins both assignments into one statement, so the condition guards the two
            // of them and the bottom unit gets no carrier.
            if (!stack.empty()) stack.back()->mCarrying = u->mUnitIndex, u->mCarriedBy = stack.back()->mUnitIndex;
            stack.push_back(u);
        }
        stack[0]->mCountSameStack();
        for (size_t i = 0; i < stack.size(); ++i) {
            EXPECT_EQ(stack[i]->mStackCount, c.counts[i]) << i;
            EXPECT_EQ(stack[i]->mPrevStackCount, 9) << "the previous count is kept";
        }
        // The links are cut before each release, so no unit is released while still tied to a
        // neighbour in the stack.
        for (clsCharacter* u : stack) u->mCarriedBy = u->mCarrying = -1, u->mRelease();
    }
}

TEST_F(GridScene, UnitsStandingOnEachOtherAreLinkedFromTheirHeights) {
    clsCharacter* p = Unit(0, 5, 5);
    clsCharacter* q = Unit(1, 5, 5);
    clsCharacter* r = Unit(2, 5, 5);
    clsCharacter* elsewhere = Unit(3, 6, 5);
    // y grows downward, so standing on top means subtracting the lower unit's class height. The
    // fourth unit shares this height but stands in cell (6,5), so it must stay unlinked.
    q->mPos[1] = p->mPos[1] - p->mClassHeight;
    r->mPos[1] = q->mPos[1] - q->mClassHeight;
    elsewhere->mPos[1] = q->mPos[1];
    // One call on the bottom unit links the whole tower, including the third unit, which stands on
    // the second.
    EXPECT_EQ(p->mRelinkTowerAbove(), 0);
    EXPECT_EQ(p->mCarrying, 1);
    EXPECT_EQ(q->mCarriedBy, 0);
    EXPECT_EQ(q->mCarrying, 2);
    EXPECT_EQ(r->mCarriedBy, 1);
    EXPECT_EQ(r->mMotionCode, 106);
    EXPECT_EQ(elsewhere->mCarriedBy, -1);
    EXPECT_EQ(p->mRecord->byte6154, 1);
}

TEST_F(GridScene, AlignmentAndTouchOverTheOthersFootprint) {
    clsCharacter* a = Unit(0, 10, 10);
    clsCharacter* merged = Unit(1, 20, 20, true);
    // The other unit is treated as if it stood at the given cell, not at its real (20,20). Around
    // (11,30) it covers columns 10 to 12 and shares column 10; around (12,30) it starts at column
    // 11.
    EXPECT_TRUE(a->mIsAlignedWithUnitAt(10, 10, *merged, 11, 30, 1)) << "the merged unit's cell (10, 30)";
    EXPECT_FALSE(a->mIsAlignedWithUnitAt(10, 10, *merged, 12, 30, 1));
    EXPECT_TRUE(a->mTouchesAtOwnCell(*merged, 11, 10));
    // Touching means sharing a cell: around (12,10) the merged unit begins at column 11, right
    // beside this one, and that is not enough.
    EXPECT_FALSE(a->mTouchesAtOwnCell(*merged, 12, 10));
}

TEST_F(GridScene, LinkTestsReadOnlyPartnerNumbersOfTheRoster) {
    // A link needs the same army and a distance of 1, or 2 when the other unit has passive 618.
    // The link action needs an active link whose second partner is a valid roster number, so 5
    // passes while 200, -7 and -1 do not.
    const struct {
        const char* name;
        uint16_t classId;
        int32_t otherX;
        uint8_t linked;
        int16_t secondPartner;
        uint8_t otherOrigin;
        uint16_t otherPassive;
        bool canLink, canUseLink;
    } cases[] = {
        {"an unlinked neighbour", 1020, 6, 0, -1, 0, 0, true, false},
        {"a 2D-drawn class", 1010, 6, 0, -1, 0, 0, false, false},
        {"another army", 1020, 6, 0, -1, 1, 0, false, false},
        {"two cells away", 1020, 7, 0, -1, 0, 0, false, false},
        {"two cells away, reach 618", 1020, 7, 0, -1, 0, 618, true, false},
        {"linked to a second partner", 1020, 6, 1, 5, 0, 0, false, true},
        {"linked, a partner number past the roster", 1020, 6, 1, 200, 0, 0, false, false},
        {"linked, a negative partner number", 1020, 6, 1, -7, 0, 0, false, false},
        {"linked once, the other has 718", 1020, 6, 1, -1, 0, 718, true, false},
    };
    for (const auto& c : cases) {
        stcCharaRecord* r = Record(0, c.classId);
        r->linkActive = c.linked;
        // The first partner is filled in every row, even the unlinked one, so a partner number
        // alone must not count as a link.
        r->linkPartner[0] = 3;
        r->linkPartner[1] = c.secondPartner;
        clsCharacter* u = Place(0, r, c.classId, 5, 5);
        stcCharaRecord* o = Record(1, 1020);
        o->origin = c.otherOrigin;
        // The passive goes to the other unit, not to the one being asked, so the test must look at
        // the partner's record.
        if (c.otherPassive != 0) GivePassive(o, c.otherPassive);
        clsCharacter* other = Place(1, o, 1020, c.otherX, 5);
        EXPECT_EQ(u->mCanLinkWith(*other), c.canLink) << c.name;
        EXPECT_EQ(u->mCanUseLinkAction(), c.canUseLink) << c.name;
        u->mRelease();
        other->mRelease();
    }
}

}  // namespace
