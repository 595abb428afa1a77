/*
 * Checks how units on the map serve as surfaces, towers and neighbours for one another. The tests
 * place crates and fighters by index among the battle's units, alter their fields, and then ask
 * global functions for heights, counts, links and cell lists. Upwards is negative: bare ground is
 * -24, and a crate 12 high brings its cell to -36. The height grid, front-cell marks, near units
 * and cell lists live in shared storage that outlasts a call, so the tests clear, rebuild or
 * refill it before comparing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/rules/battle/battle_state.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "tests/game/rt560e/field/unit/unit_terrain_scene.h"

using fixtures::CellCentre;

namespace {

// Adds nothing to the scene; it gives these tests their own suite name and the scene's Crate and
// Fighter helpers.
class Stacks : public unittest::TerrainUnitScene {};

// Brings coordinates of other integer types to one pair type, so that marks and list entries
// compare directly with the expected tables.
std::pair<int32_t, int32_t> Cell(int32_t x, int32_t z) { return {x, z}; }

// ---------------------------------------------------------------- stand heights over units

TEST_F(Stacks, ACrateRaisesItsCellUnlessExcluded) {
    clsCharacter* crate = Crate(0, 15, 15, 12.0f, 0);
    const float x = CellCentre(15), z = CellCentre(15);
    EXPECT_FLOAT_EQ(gGetStandHeight(x, z), -36.0f) << "ground -24, crate 12 high";
    // The last argument is the index of a unit to leave out. Without crate 0 the bare ground of
    // -24 remains, while -1 leaves out nobody.
    EXPECT_FLOAT_EQ(gGetStandHeightExcept(x, z, 0), -24.0f);
    EXPECT_FLOAT_EQ(gGetStandHeightOnUnits(x, z), -36.0f);
    EXPECT_FLOAT_EQ(gGetStandHeightOnGround(x, z), -36.0f);
    EXPECT_FLOAT_EQ(gGetUnitsTopHeightExcept(x, z, -1), -36.0f);
    EXPECT_FLOAT_EQ(gGetUnitsTopHeightExcept(CellCentre(14), z, -1), 0.0f) << "no unit: 0";
    EXPECT_FLOAT_EQ(gGetStandHeight(CellCentre(14), z), -24.0f) << "the next cell is bare";
    // The grid is a stored copy in whole numbers, so it has to be built after the crate is placed
    // for cell (15, 15) to read -36.
    gBuildCellHeightGrid(false);
    EXPECT_EQ(gGetCellStandHeight(15, 15), -36);
    EXPECT_EQ(gGetCellStandHeight(14, 15), -24);
    // The display height: the second display scale factor times the class height.
    crate->mDisplayScale[1] = 2.0f;
    // The crate now counts as 2 * 12 = 24 high, which gives -24 - 24 = -48. Leaving out crate 0
    // still gives the ground.
    EXPECT_FLOAT_EQ(gGetStandHeightAtCell(15, 15, -1), -48.0f);
    EXPECT_FLOAT_EQ(gGetStandHeightAtCell(15, 15, 0), -24.0f);
    EXPECT_FLOAT_EQ(gGetStandHeightScaled(x, z, -1, 12.0f), -48.0f);
}

TEST_F(Stacks, UnitsLandOnTheCratesBesideThem) {
    clsCharacter* crate = Crate(0, 15, 15, 12.0f, 0);
    clsCharacter* fighter = Fighter(1, 15, 15);
    // The ground height is a stored field that changes only when asked for; the fighter leaves
    // itself out but finds crate 0 in its cell.
    fighter->mUpdateGroundHeight();
    EXPECT_FLOAT_EQ(fighter->mGroundY, -36.0f) << "on the crate";
    crate->mHeightGroup = 3;
    crate->mUpdateGroundHeight();
    EXPECT_FLOAT_EQ(crate->mGroundY, -24.0f) << "a crate does not stand on itself";
    // A copy outside the battle's units excludes nobody: it sees the crate.
    auto copy = std::make_unique<clsCharacter>(*crate);
    copy->mUpdateGroundHeight();
    EXPECT_FLOAT_EQ(copy->mGroundY, -36.0f);
}

TEST_F(Stacks, WhichUnitsCountAsSurfaces) {
    // Each row changes the one crate in a way that may stop it from being a surface. The result is
    // -36 where it still counts and -24 where only the ground is left.
    const struct {
        const char* name;
        void (*arrange)(clsCharacter* crate);
        float expected;
    } cases[] = {
        {"a crate", [](clsCharacter*) {}, -36.0f},
        {"inactive", [](clsCharacter* c) { c->mActive = 0; }, -24.0f},
        {"not set up", [](clsCharacter* c) { c->mPresent = 0; }, -24.0f},
        {"skipped", [](clsCharacter* c) { c->mByteAfterSpawn = 1; }, -24.0f},
        {"hidden", [](clsCharacter* c) { c->mVisible = 0; }, -24.0f},
        {"down", [](clsCharacter* c) { c->mRecord->hp = 0; }, -24.0f},
        {"a fighter", [](clsCharacter* c) { c->mRecord->classGroup = 10; }, -24.0f},
        {"class family 481", [](clsCharacter* c) { c->mRecord->classGroup = 48, c->mRecord->classFamily = 481; },
         -36.0f},
        {"moved a cell on", [](clsCharacter* c) { c->mCellX = 16; }, -24.0f},
    };
    for (const auto& c : cases) {
        clsCharacter* crate = Crate(0, 15, 15, 12.0f, 0);
        // The arrangement runs after placement, so "moved a cell on" changes the cell field alone.
        // The ground height at cell 15 shows that a unit is found by that field.
        c.arrange(crate);
        EXPECT_FLOAT_EQ(gGetStandHeight(CellCentre(15), CellCentre(15)), c.expected) << c.name;
        // The inactive case leaves this at 0; setting it back lets each case release its crate
        // from the same active state.
        crate->mActive = 1;
        crate->mRelease();
    }
}

TEST_F(Stacks, LiftedAndStackedCratesByQuery) {
    // A tower of two on (16, 15): the top one is carried.
    clsCharacter* bottom = Crate(0, 16, 15, 12.0f, 0);
    // The last argument is the carrier, so crate 1 rests on crate 0: -24 - 12 = -36 for the bottom
    // and -36 - 12 = -48 for the top.
    clsCharacter* top = Crate(1, 16, 15, 12.0f, 0, bottom);
    const float x = CellCentre(16), z = CellCentre(15);
    EXPECT_FLOAT_EQ(gGetStandHeight(x, z), -36.0f) << "the carried crate does not count";
    EXPECT_FLOAT_EQ(gGetStandHeightOnUnits(x, z), -48.0f) << "counting carried ones";
    EXPECT_FLOAT_EQ(gGetUnitsTopHeight(x, z, -1), -48.0f);
    // Leaving out the carried crate 1 gives the top of crate 0 even though this query counts
    // carried units.
    EXPECT_FLOAT_EQ(gGetUnitsTopHeight(x, z, 1), -36.0f);
    EXPECT_FLOAT_EQ(gGetStandHeightOnGround(x, z), -36.0f);
    // Tower heights filter the lower levels; ground heights give the tops.
    bottom->mTowerHeight = 0;
    top->mTowerHeight = 1;
    // The last argument is the greatest tower height that still counts. With a maximum of 0 the
    // bottom crate passes, and the result is its top at -36.
    EXPECT_FLOAT_EQ(gGetStandHeightWithUnits(x, z, -1, 0), -36.0f);
    bottom->mTowerHeight = 2;
    // The top crate's tower height of 1 is within the maximum of 1, yet the ground is the answer,
    // so the carried crate adds nothing here either.
    EXPECT_FLOAT_EQ(gGetStandHeightWithUnits(x, z, -1, 1), -24.0f) << "the bottom is above the maximum";
    bottom->mGroundY = -30.0f;
    bottom->mTowerHeight = 0;
    // -30 - 12 = -42. The crate's y was not touched, so a result of -36 would mean that the wrong
    // height was read.
    EXPECT_FLOAT_EQ(gGetStandHeightWithUnits(x, z, -1, 0), -42.0f) << "from the ground height, not y";
    EXPECT_FLOAT_EQ(gGetHomeTopHeightExcept(x, z, -1), -42.0f);
    // A crate being lifted stands out of the home tops only.
    bottom->mThreeWords[2] = 1;
    // With its only candidate gone, the home top gives 0, the same "no unit" value as the other
    // top queries.
    EXPECT_FLOAT_EQ(gGetHomeTopHeightExcept(x, z, -1), 0.0f);
    EXPECT_FLOAT_EQ(gGetStandHeightOnGround(x, z), -24.0f);
    // The plain stand height still counts the crate and works from its y, so it stays at -36
    // although the ground height is now -30.
    EXPECT_FLOAT_EQ(gGetStandHeight(x, z), -36.0f);
}

TEST_F(Stacks, NoUnitCountsWithoutAMapOrBeforeTheOrigin) {
    Crate(0, 0, 0, 12.0f, 0);
    EXPECT_FLOAT_EQ(gGetStandHeight(CellCentre(0), CellCentre(0)), -36.0f);
    // Converting -3.0 / cell size to an integer rounds towards zero, so a check on the cell alone
    // would find the crate in cell 0. The sign of x has to be tested first.
    EXPECT_FLOAT_EQ(gGetUnitsTopHeight(-3.0f, CellCentre(0), -1), 0.0f) << "x < 0 truncates to cell 0, but is off the map";
    EXPECT_FLOAT_EQ(gGetStandHeight(-3.0f, CellCentre(0)), 0.0f);
    // The crate is still among the units after the reset. Both queries must therefore check for a
    // map before they look at units.
    g_HexMap.mReset();
    EXPECT_FLOAT_EQ(gGetUnitsTopHeight(CellCentre(0), CellCentre(0), -1), 0.0f);
    EXPECT_FLOAT_EQ(gGetStandHeight(CellCentre(0), CellCentre(0)), 0.0f);
}

// The grid takes the unit tops of all cells in one pass over the units; on a
// crowded field every cell must hold what asking the cell alone gives.
TEST_F(Stacks, TheHeightGridMatchesEachCellAskedAlone) {
    // The last crate placed. Fighters leave it unchanged, so crate 28 stands on crate 26, because
    // unit 27 is a fighter.
    clsCharacter* below = nullptr;
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        // Units i and i + 80 would land on the same cell, as 7 * 80 and 13 * 80 are multiples of
        // 80; adding i / 80 moves the later one a row on.
        const int32_t cx = (i * 7) % 80, cz = (i * 13 + i / 80) % 80;
        if (i % 11 == 5) {
            // Fighters are no surfaces, so the pass over the units has to skip them just as the
            // single query does.
            Fighter(i, cx, cz);
            continue;
        }
        // Every third crate stands on the one before it, in its cell.
        const bool stacked = i % 3 == 1 && below != nullptr;
        clsCharacter* c = stacked ? Crate(i, below->mCellX, below->mCellZ, 6.0f + float(i % 4) * 6.0f, 0, below)
                                  : Crate(i, cx, cz, 6.0f + float(i % 5) * 6.0f, 0);
        below = c;
        switch (i % 9) {
            case 2:  // a block of four cells, reaching off the map at the edges
                // The first entry stays as the crate was made; the three set here can point
                // outside the 80 by 80 map, and such cells must be dropped rather than written.
                c->mFootprintCount = 4;
                c->mFootprint[1] = {1, 0};
                c->mFootprint[2] = {0, -1};
                c->mFootprint[3] = {-1, 1};
                break;
            case 4:  // lifted: its held cell counts, not the one it is over
                // A remainder of 4 by 9 is also 1 by 3, so these crates are stacked ones. They
                // stand in the cell of the crate below, while the held cell comes from their own
                // cx and cz.
                c->mHasHeldCell = 1;
                c->mHeldCell[0] = static_cast<int16_t>((cx + 3) % 80);
                c->mHeldCell[1] = static_cast<int16_t>(cz);
                break;
            case 6: c->mVisible = 0; break;
            case 7: c->mRecord->hp = 0; break;
            case 8: c->mByteAfterSpawn = 1; break;
            default: break;
        }
    }
    // A footprint wholly off the map and one cell counted twice.
    Crate(0, 79, 79, 30.0f, 0)->mFootprint[0] = {2, 2};
    // This takes over index 3 from the loop. Its two footprint entries name the same cell, which
    // must be raised to one top and not by twice the height.
    clsCharacter* twice = Crate(3, 40, 41, 18.0f, 0);
    twice->mFootprintCount = 2;
    twice->mFootprint[1] = {0, 0};

    for (const bool onlyExisting : {false, true}) {
        gBuildCellHeightGrid(onlyExisting);
        int16_t built[kCellGridCells];
        // Asking a cell alone writes its answer into the same global grid, so the result of the
        // whole pass has to be saved before the comparison starts.
        std::copy(g_CellStandHeight, g_CellStandHeight + kCellGridCells, built);
        int raised = 0;
        for (int32_t cz = 0; cz < 80; ++cz) {
            for (int32_t cx = 0; cx < 80; ++cx) {
                // The grid is stored row by row along z: cell (3, 2) is entry 2 * 80 + 3 = 163.
                const int32_t i = cz * 80 + cx;
                // A build restricted to existing entries can leave a 0 where asking the cell alone
                // would fill in a height, so zeros are not compared in that round.
                if (onlyExisting && built[i] == 0) continue;
                gUpdateCellStandHeight(cx, cz);
                ASSERT_EQ(built[i], g_CellStandHeight[i]) << cx << "," << cz << (onlyExisting ? " (existing)" : "");
                // Higher is more negative, so a raised cell is below its ground value. The ground
                // is cut to a whole number in the same way as the grid entries.
                raised += built[i] < static_cast<int16_t>(gGetGroundHeight(CellCentre(cx), CellCentre(cz)));
            }
        }
        // Without this, a field on which no unit counted would pass, since both ways would agree
        // on bare ground everywhere.
        EXPECT_GT(raised, 60) << "the field is crowded";
    }
}

// ---------------------------------------------------------------- counts and tower walks

TEST_F(Stacks, CountingObjectsInACell) {
    clsCharacter* a = Crate(0, 16, 15, 12.0f, 0);
    clsCharacter* b = Crate(1, 16, 15, 12.0f, 0, a);
    Crate(2, 16, 15, 12.0f, 0, b);
    Fighter(3, 16, 15);
    EXPECT_EQ(gCountUnitsInCell(16, 15, -1), 3) << "the fighter is no object";
    // Passing a unit leaves out that unit and what it carries: of crates 0, 1 and 2, asking for 1
    // leaves only crate 0.
    EXPECT_EQ(gCountUnitsInCell(16, 15, 1), 1) << "b itself and the crate above it are left out";
    EXPECT_EQ(gCountUnitsInCell(16, 15, 0), 0);
    // This count drops the given unit alone, so crate 2 above it still counts: 3 - 1 = 2.
    EXPECT_EQ(gCountUnitsInCellAll(16, 15, 1), 2);
    EXPECT_EQ(gCountUnitsInCellAll(16, 15, -1), 3);
    EXPECT_EQ(gCountUnitsInCellAll(17, 15, -1), 0);
}

TEST_F(Stacks, TowerWalksStopAtTheFirstDownUnit) {
    clsCharacter* p = Fighter(0, 5, 20);
    clsCharacter* q = Fighter(1, 5, 20);
    clsCharacter* r = Fighter(2, 5, 20);
    // Links are unit indices kept at both ends: 0 carries 1, which carries 2. The upward walks
    // read mCarrying and the downward ones mCarriedBy, so both have to be set.
    p->mCarrying = 1, q->mCarriedBy = 0, q->mCarrying = 2, r->mCarriedBy = 1;
    p->mTowerHeight = 4;
    EXPECT_EQ(gCountUnitsAbove(p), 2);
    EXPECT_EQ(gCountUnitsBelow(r), 2);
    EXPECT_EQ(gGetTowerBottomIndex(r), 0);
    EXPECT_EQ(gGetTowerBottomIndex(p), -1) << "not carried";
    // The numbering goes on from the bottom's own 4, giving 5 and 6, and the last number is
    // returned. It is a count only when the bottom is at 0.
    EXPECT_EQ(gCountStackedUnits(p), 6);
    EXPECT_EQ(q->mTowerHeight, 5);
    EXPECT_EQ(r->mTowerHeight, 6);

    q->mRecord->hp = 0;  // the middle one is down
    // Cleared so that the check below can tell whether the numbering reached past the unit that is
    // down.
    r->mTowerHeight = 0;
    EXPECT_EQ(gCountUnitsAbove(p), 0);
    EXPECT_EQ(gCountUnitsBelow(r), 0);
    // Unit 2 is still carried, so the answer is its own index and not the -1 given to a unit that
    // nobody carries.
    EXPECT_EQ(gGetTowerBottomIndex(r), 2) << "the walk ends at once: the unit itself is the last reached";
    EXPECT_EQ(gCountStackedUnits(p), 4) << "numbers nothing, gives the bottom's own height";
    EXPECT_EQ(r->mTowerHeight, 0);
}

TEST_F(Stacks, ALinkLoopEnds) {
    clsCharacter* p = Fighter(0, 5, 20);
    clsCharacter* q = Fighter(1, 5, 20);
    // Units 0 and 1 carry each other, so following the links never meets an end; the walks must
    // stop after kBattleUnitCount steps.
    p->mCarrying = 1, q->mCarrying = 0, p->mCarriedBy = 1, q->mCarriedBy = 0;
    EXPECT_EQ(gCountUnitsAbove(p), kBattleUnitCount);
    // Which of the two the walk stops on is left open; the result only has to be a unit index.
    EXPECT_GE(gGetTowerBottomIndex(p), 0);
    EXPECT_EQ(gCountStackedUnits(p), kBattleUnitCount);
}

TEST_F(Stacks, ObjectStacks) {
    clsCharacter* a = Crate(0, 16, 15, 12.0f, 0);
    clsCharacter* b = Crate(1, 16, 15, 12.0f, 0, a);
    EXPECT_TRUE(gIsObjectStack(b));
    EXPECT_TRUE(gIsObjectStack(a));
    clsCharacter* f = Fighter(2, 5, 5);
    clsCharacter* c = Crate(3, 5, 5, 12.0f, 0, f);
    EXPECT_FALSE(gIsObjectStack(c)) << "carried by a fighter";
    EXPECT_FALSE(gIsObjectStack(f)) << "no object";
    f->mRecord->hp = 0;
    // With its carrier down, the crate is judged as though it stood alone, and an object alone
    // counts as a stack.
    EXPECT_TRUE(gIsObjectStack(c)) << "the walk ends at a down carrier";
}

// The editor's re-link after a move: symbols of family 481 one stack level
// apart in a cell are linked lower to upper; a stale link between them
// goes, a link to a unit of another family stays, a symbol with no one a
// level above carries nothing.
TEST_F(Stacks, SymbolsOneLevelApartInACellAreLinkedAgain) {
    clsCharacter* low = Fighter(0, 6, 6);
    clsCharacter* mid = Fighter(1, 6, 6);
    clsCharacter* top = Fighter(2, 6, 6);
    clsCharacter* apart = Fighter(3, 7, 6);
    clsCharacter* crate = Crate(4, 7, 6, 12.0f, 0);
    const struct {
        clsCharacter* unit;
        uint8_t level;
    } symbols[] = {{low, 0}, {mid, 1}, {top, 2}, {apart, 1}};
    // The fighters become symbols through their family and level alone, and they start with no
    // links between low, mid and top.
    for (const auto& s : symbols) {
        s.unit->mRecord->classFamily = 481;
        s.unit->mPlacement.pileLevel = s.level;
    }
    // The stale link is set at both ends, on top and on apart, because the relink has to clear
    // both.
    top->mCarrying = 3;  // stale: the symbol beside it
    apart->mCarriedBy = 2;
    apart->mCarrying = 4;  // onto the crate, another family
    crate->mCarriedBy = 3;
    gRelinkUnitStacks();
    EXPECT_EQ(low->mCarrying, 1);
    EXPECT_EQ(mid->mCarriedBy, 0);
    EXPECT_EQ(mid->mCarrying, 2);
    EXPECT_EQ(top->mCarriedBy, 1);
    EXPECT_EQ(top->mCarrying, -1) << "the stale link is gone";
    EXPECT_EQ(apart->mCarriedBy, -1) << "nothing a level below it in its cell";
    EXPECT_EQ(apart->mCarrying, 4) << "the link to the crate stays";
    EXPECT_EQ(crate->mCarriedBy, 3);
}

// ---------------------------------------------------------------- front cells

TEST_F(Stacks, FrontCellsFollowTheFacing) {
    // Facing is in degrees: 0 looks along +z, 90 along +x, 180 along -z, and both -90 and 270
    // along -x. Angles in between go to one axis, 10 to z and 45 to x. A distance of zero or less
    // marks nothing.
    const struct {
        int16_t facing;
        int16_t distance;
        std::vector<std::pair<int32_t, int32_t>> cells;
    } cases[] = {
        {90, 2, {{21, 20}, {22, 20}}},  {180, 2, {{20, 19}, {20, 18}}}, {0, 1, {{20, 21}}},
        {-90, 3, {{19, 20}, {18, 20}, {17, 20}}}, {270, 1, {{19, 20}}}, {45, 1, {{21, 20}}},
        {10, 5, {{20, 21}, {20, 22}, {20, 23}, {20, 24}, {20, 25}}}, {90, 0, {}}, {90, -1, {}},
    };
    for (const auto& c : cases) {
        clsCharacter* u = Fighter(0, 20, 20);
        u->mFacing = c.facing;
        u->mThreeWords[1] = c.distance;
        gClearFrontCellMarks();
        gMarkUnitFrontCells(u);
        ASSERT_EQ(gGetFrontCellMarkCount(), static_cast<int32_t>(c.cells.size())) << c.facing << "/" << c.distance;
        // The order matters as well: marks run outwards from the cell next to the unit, so facing
        // 90 over 2 cells gives (21, 20) and then (22, 20).
        for (size_t i = 0; i < c.cells.size(); ++i) {
            const stcFrontCellMark* m = gGetFrontCellMark(static_cast<int32_t>(i));
            EXPECT_EQ(Cell(m->mCell[0], m->mCell[1]), c.cells[i]) << c.facing;
            EXPECT_EQ(m->mKind, 3);
            EXPECT_EQ(m->mValue, 1);
        }
        u->mRelease();
    }
    gClearFrontCellMarks();
    EXPECT_EQ(gGetFrontCellMarkCount(), 0);
}

// ---------------------------------------------------------------- near units

TEST_F(Stacks, NearUnitsJoinThroughChainsOfNeighbours) {
    // Units 0, 1 and 2 stand side by side and unit 3 stands two cells beyond the row. When unit 1
    // does not qualify, unit 2 is out of reach too, although it is fit itself.
    const struct {
        const char* name;
        void (*arrange)(clsCharacter* middle);
        std::set<int32_t> expected;
    } cases[] = {
        {"three in a row", [](clsCharacter*) {}, {0, 1, 2}},
        {"a carried middle breaks the chain", [](clsCharacter* m) { m->mCarriedBy = 10; }, {0}},
        {"a down middle breaks the chain", [](clsCharacter* m) { m->mRecord->hp = 0; }, {0}},
        {"an object middle breaks the chain", [](clsCharacter* m) { m->mRecord->classId = 5110; }, {0}},
    };
    for (const auto& c : cases) {
        Fighter(0, 30, 10);
        clsCharacter* middle = Fighter(1, 31, 10);
        Fighter(2, 32, 10);
        Fighter(3, 34, 10);  // two cells away from the row
        c.arrange(middle);
        gClearNearUnits();
        gCollectNearUnits(&g_BattleUnits[0]);
        // A multiset keeps repeats, so comparing its size shows whether a unit reached from two
        // sides was listed twice.
        std::multiset<int32_t> got(near_chara_list, near_chara_list + near_chara_list_index);
        EXPECT_EQ(std::set<int32_t>(got.begin(), got.end()), c.expected) << c.name;
        EXPECT_EQ(got.size(), c.expected.size()) << c.name << ": each once";
        EXPECT_EQ(gGetNearUnitLastIndex(), static_cast<int32_t>(c.expected.size()) - 1);
        // The link to unit 10, which was never placed here, is removed before the release so that
        // it cannot carry over into the next case.
        for (int32_t i = 0; i < 4; ++i) g_BattleUnits[i].mCarriedBy = -1, g_BattleUnits[i].mRelease();
    }
}

TEST_F(Stacks, NearUnitReadsAreGuarded) {
    gClearNearUnits();
    // An empty list and a list of one both give 0 here, so this value alone does not tell whether
    // there is an entry to read.
    EXPECT_EQ(gGetNearUnitLastIndex(), 0);
    EXPECT_EQ(gGetNearUnit(0), nullptr) << "an index equal to the count";
    Fighter(5, 30, 10);
    gCollectNearUnits(&g_BattleUnits[5]);
    ASSERT_EQ(near_chara_list_index, 1);
    EXPECT_EQ(gGetNearUnit(0), &g_BattleUnits[5]);
    EXPECT_EQ(gGetNearUnit(1), nullptr);
    EXPECT_EQ(gGetNearUnit(-1), nullptr);
    // Written straight into the list to get an entry that collecting would not produce; the index
    // 0 is valid, so the entry itself must be checked.
    near_chara_list[0] = 162;
    EXPECT_EQ(gGetNearUnit(0), nullptr) << "an entry past the units";
}

// ---------------------------------------------------------------- footprint cells into lists

TEST_F(Stacks, FootprintCellsIntoTheTerrainCellList) {
    // The last argument makes a merged unit, whose footprint is its centre and the four cells
    // beside it.
    clsCharacter* merged = Fighter(0, 10, 10, true);
    const struct {
        const char* name;
        const clsCharacter* unit;
        bool shape;
        std::vector<std::pair<int32_t, int32_t>> cells;
    } cases[] = {
        {"no unit", nullptr, false, {{3, 4}}},
        {"the footprint at the cell", merged, false, {{3, 4}, {2, 4}, {3, 3}, {3, 5}, {4, 4}}},
        {"the built shape", merged, true, {{3, 4}, {2, 4}, {3, 3}, {3, 5}, {4, 4}}},
    };
    for (const auto& c : cases) {
        // Nothing is cleared between the cases, so the exact counts show that each call starts the
        // list anew. The cells lie around (3, 4), not around the unit's own (10, 10).
        gPushUnitFootprintCells(3, 4, c.unit, c.shape);
        ASSERT_EQ(g_HexMap.m_highlightCount, static_cast<int32_t>(c.cells.size())) << c.name;
        for (size_t i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(Cell(g_HexMap.m_highlightX[i], g_HexMap.m_highlightZ[i]), c.cells[i]) << c.name;
    }
}

TEST_F(Stacks, FootprintCellsIntoTheTacticsListLeaveOutTheCentreAndTheGivenCell) {
    gClearTacticsCells();
    clsCharacter* merged = Fighter(0, 10, 10, true);
    // The given cell (11, 10) is one of the four arms, so three of them are added besides the
    // left-out centre.
    merged->mAddFootprintCellsToList(11, 10);
    std::set<std::pair<int32_t, int32_t>> got;
    for (int32_t i = 0; i < gGetTacticsCellCount(); ++i) {
        int32_t c[2];
        ASSERT_TRUE(gGetTacticsCell(i, c));
        got.insert({c[0], c[1]});
    }
    EXPECT_EQ(got, (std::set<std::pair<int32_t, int32_t>>{{9, 10}, {10, 9}, {10, 11}}));
    // (0, 0) is not in the footprint, so all four arms are offered; three are already listed and
    // the count goes from 3 to 4.
    merged->mAddFootprintCellsToList(0, 0);
    EXPECT_EQ(gGetTacticsCellCount(), 4) << "no cell twice: only (11, 10) joins";
    Fighter(1, 20, 20)->mAddFootprintCellsToList(0, 0);
    EXPECT_EQ(gGetTacticsCellCount(), 4) << "a one-cell unit adds nothing";
    // The list is global and would otherwise keep these cells for later tests.
    gClearTacticsCells();
}

}  // namespace
