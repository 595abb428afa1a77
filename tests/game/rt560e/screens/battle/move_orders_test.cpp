// The order check of a move order, on the cursor tests' flat map (every cell
// at height 10): the unit's ranges are built as the command menu builds them
// before phase 20, then the order is given for a cell.

#include "game/rt560e/screens/battle/move_orders.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/action_queue.h"
#include "game/rt560e/flows/battle/move_range.h"
#include "game/rt560e/flows/battle/unit_turn_marks.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cells/battle_cell_grids.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/field/hexmap/reach_overlay.h"
#include "game/rt560e/field/unit/team_recount.h"
#include "game/rt560e/records/battle/battle_counters.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "game/rt560e/rules/character/chara_utils.h"

namespace {

constexpr float kOrderGround = -10.0f;

using fixtures::BattlePhaseDriver;

class MoveOrders : public cursortest::CursorScene {
protected:
    // The ranges read the map, the cell index table and the units, so all of them are put in a
    // known state before a test builds any range.
    void SetUp() override {
        CursorScene::SetUp();
        cursortest::KeepBattleGoing();
        mRecords.resize(8);
        // A 40 x 40 map with its ground at -10 (y grows downwards; 0 is no
        // ground), the terrain's cell index table made as at start-up.
        terraintest::ResetFlatMap(40, 40);
        cursortest::ResetHeights(kOrderGround);
        gInitCellIndexTable();
        g_MapGimmicks.mClear();
        // An order left in the queue would count as an order of the unit it names and could refuse
        // a move, so the queue starts out empty.
        g_BattleWork.actionCount = 0;
        g_BattleWork.cursorUnit = -1;
        gClearUnitTurnMarks();
        // The command menu is the bottom of the stack here, at depth 0. A cancelled phase 20
        // pushed over it must come back to it.
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_UNIT_COMMAND);
    }
    void TearDown() override {
        mDriver.reset();
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        g_BattleWork.actionCount = 0;
        gClearReachMask();
        // The one cell the order check blocks, opened again because the map is global.
        g_HexMap.mSetCellAttr(12, 10, 0);
        cursortest::ResetHeights();
        terraintest::ResetFlatMap(0, 0);
        cursortest::ResetHeights();
        CursorScene::TearDown();
    }
    // Class 1010 may be lifted (kind 1), class 1020 may carry.
    clsCharacter* Fighter(int32_t i, int32_t side, int32_t cx, int32_t cz, uint16_t classId = 1010) {
        // The side is kept in the record's origin, and a move of 3 is the step count that the
        // tests pass on to gOrderUnitMove.
        stcCharaRecord* r = Record(i, classId);
        r->origin = static_cast<uint8_t>(side);
        r->move = 3;
        r->param662 = 12;
        clsCharacter* u = Place(i, r, classId, cx, cz);
        u->mPos[1] = u->mGroundY = kOrderGround;
        return u;
    }
    // The ranges of the unit as the command menu leaves them for phase 20.
    static void Ranges(clsCharacter* u, int32_t maskLimit) {
        // Has to run again after any change to units, heights or cell attributes, since an order
        // is judged by what was built here and not by the change itself.
        gBuildUnitClimbRange(&g_HexMap, *u, 0);
        gBuildUnitMoveRange(&g_HexMap, *u, 0);
        gBuildJumpReachMask(maskLimit);
    }
    std::unique_ptr<BattlePhaseDriver> mDriver;
};

TEST_F(MoveOrders, TheOrderCheck) {
    // The arrange entries are plain function pointers. A lambda without captures converts to one,
    // so a case can only change globals such as the map.
    const struct {
        const char* name;
        int32_t x, z;
        uint8_t moveState;
        bool accepted;
        void (*arrange)();
    } cases[] = {
        {"a cell within the move", 12, 10, 0, true, [] {}},
        {"the unit's own cell", 10, 10, 0, false, [] {}},
        {"a cell without ground", 12, 10, 0, false, [] { cursortest::SetCellHeight(12, 10, 0.0f); }},
        {"a blocked cell", 12, 10, 0, false, [] { g_HexMap.mSetCellAttr(12, 10, 1); }},
        {"five steps are past a first move of 3", 15, 10, 0, false, [] {}},
        {"after a first move the budget is doubled", 15, 10, 1, true, [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with phase 20 alone on the stack, because an accepted order in the case
        // before has replaced it with phase 21.
        gSetBattlePhaseClear(BATTLE_PHASE_UNIT_ANIM_20);
        mDriver->ClearSounds();
        // Takes back the missing ground or the blocked cell of the case before, so that each case
        // differs from a plain move in one thing only.
        cursortest::ResetHeights(kOrderGround);
        g_HexMap.mSetCellAttr(12, 10, 0);
        clsCharacter* u = Fighter(2, 0, 10, 10);
        u->mMoveState = c.moveState;
        // Comes before the ranges, which would otherwise be built from the unchanged map.
        c.arrange();
        Ranges(u, 6);
        // The move of 3 is the budget of a first move. Cell (15, 10) lies five steps from (10,
        // 10), so it fails at 3 and passes at the doubled 6 when the move state is 1.
        EXPECT_EQ(gOrderUnitMove(*u, c.x, c.z, 3, true, false), c.accepted);
        // Comparing the whole list also proves that only one sound was played: 1 for an accepted
        // order, 4 for a refused one.
        EXPECT_EQ(mDriver->Sounds(), (std::vector<int32_t>{c.accepted ? 1 : 4}));
        EXPECT_EQ(BattlePhaseDriver::Phase(), c.accepted ? BATTLE_PHASE_EVENT_21 : BATTLE_PHASE_UNIT_ANIM_20);
        // Cell (11, 10) is one step from the unit and so lies in the mask. A refused order must
        // leave it set, because the player goes on choosing.
        EXPECT_EQ(gIsReachMaskSet(11, 10), c.accepted ? 0 : 1) << "the mask is cleared after an order only";
        // Retired by hand, as the next case places the same unit slot again.
        u->mActive = 0;
    }
}

TEST_F(MoveOrders, AnotherUnitsCellTakesATowerOnly) {
    clsCharacter* u = Fighter(2, 0, 10, 10);
    Fighter(3, 0, 12, 10);
    // The field decided on unit 2: it is the acting unit the walk moves.
    g_BattleWork.activeUnit = 2;
    gSetBattlePhaseClear(BATTLE_PHASE_UNIT_ANIM_20);
    Ranges(u, 6);
    // Names the unit standing on the target cell. The tower question is asked about this unit, not
    // about the mover.
    g_BattleWork.cursorUnit = 3;
    EXPECT_FALSE(gOrderUnitMove(*u, 12, 10, 3, true, false)) << "a unit of kind 1 carries no tower";
    // The same slot and cell again, now with a class that may carry, so the class is the only
    // thing that differs from the refusal above.
    clsCharacter* v = Fighter(3, 0, 12, 10, 1020);
    Ranges(u, 6);
    // Makes sure that the cell really is marked as occupied; otherwise the refusal that follows
    // could have another cause.
    ASSERT_EQ(gGetTacticsCellCode(12, 10), 253) << "a unit's cell";
    g_BattleWork.cursorUnit = 3;
    EXPECT_FALSE(gOrderUnitMove(*u, 12, 10, 3, false, false)) << "without the tower the cell is held";

    // The slot is filled first and counts only once it is appended. Setting actionCount to 0
    // further down takes the order away again.
    stcBattleAction* order = gNextActionSlot();
    order->mClear();
    order->mAddActor(3);
    gAppendActionSlot();
    Ranges(u, 6);
    EXPECT_FALSE(gOrderUnitMove(*u, 12, 10, 3, true, false)) << "the unit below has an order";

    g_BattleWork.actionCount = 0;
    Ranges(u, 6);
    EXPECT_TRUE(gOrderUnitMove(*u, 12, 10, 3, true, false));
    // The order only notes the lift. The units are joined when the walk has ended, so mCarrying is
    // checked after the frames have run.
    EXPECT_EQ(g_BattleWork.liftOnArrival, 1);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_EVENT_21);
    // Long enough for the walk of two cells and the lift that follows it.
    mDriver->Frames(60);
    EXPECT_EQ(v->mCarrying, 2) << "lifted onto the unit at the end of the walk";
    EXPECT_EQ(u->mCarriedBy, 3);
    // The phase may have moved on after the walk, so both outcomes are allowed: the wait phase
    // lies over one entry, and any other phase must be the bottom itself.
    EXPECT_EQ(BattlePhaseDriver::Depth(), BattlePhaseDriver::Phase() == BATTLE_PHASE_WAIT_UNITS ? 1 : 0)
        << "the walk replaced the stack";
}

// The unit on the cell may already carry a tower: its own tower takes the
// mover unless a unit of another side is in it or its top unit is held.
TEST_F(MoveOrders, ATowerOfTheUnitsOwnSideTakesTheMoverOnTop) {
    // The side goes to the top unit's record and the hold to its mEasing, while the carrier below
    // stays the same in all three cases.
    const struct {
        const char* name;
        uint8_t topSide;
        int16_t topHold;
        bool accepted;
    } cases[] = {
        {"an own tower, free on top", 0, 0, true},
        {"another side on top", 1, 0, false},
        {"the top unit held", 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gSetBattlePhaseClear(BATTLE_PHASE_UNIT_ANIM_20);
        clsCharacter* u = Fighter(2, 0, 10, 10);
        clsCharacter* v = Fighter(3, 0, 12, 10, 1020);
        clsCharacter* top = Fighter(4, c.topSide, 12, 10);
        // The tower is linked by hand, and both directions have to agree: the carrier names unit 4
        // and unit 4 names its carrier.
        v->mCarrying = 4;
        top->mCarriedBy = 3;
        top->mEasing = c.topHold;
        g_BattleWork.activeUnit = 2;
        g_BattleWork.actionCount = 0;
        Ranges(u, 6);
        g_BattleWork.cursorUnit = 3;
        EXPECT_EQ(gOrderUnitMove(*u, 12, 10, 3, true, false), c.accepted);
        // The first case leaves the value at 1, so the zeros of the refused cases also show that
        // an earlier acceptance does not carry over.
        EXPECT_EQ(g_BattleWork.liftOnArrival, c.accepted ? 1 : 0);
        top->mEasing = 0;
        // The links are cut along with the active mark, since the same three slots are used again
        // by the next case.
        for (clsCharacter* w : {u, v, top}) {
            w->mCarrying = w->mCarriedBy = -1;
            w->mActive = 0;
        }
    }
}

TEST_F(MoveOrders, ACellOfCodeZeroIsTakenAtOnce) {
    clsCharacter* u = Fighter(2, 0, 10, 10);
    gSetBattlePhaseClear(BATTLE_PHASE_UNIT_ANIM_20);
    Ranges(u, 6);
    // Written after the ranges, which fill this grid themselves and would overwrite it.
    g_TacticsCellCode[gBattleCellIndex(11, 10)] = 0;
    EXPECT_TRUE(gOrderUnitMove(*u, 11, 10, 3, false, false));
    // The centre of cell 11 with cells 12 wide: 11 * 12 + 6 = 138. The value is there straight
    // after the call, with no frame run.
    EXPECT_FLOAT_EQ(u->mPos[0], 11 * 12 + 6.0f) << "set down without a walk";
    EXPECT_EQ(u->mMoveState, 1);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_EVENT_21);
}

// A unit set down at once keeps its combat-state bytes in their undo copies
// and starts clear; a walking unit whose first-step switch is on notes the
// direction of its first step.
TEST_F(MoveOrders, TheOrderKeepsTheCombatStateAndTheFirstStep) {
    clsCharacter* u = Fighter(2, 0, 10, 10);
    stcUnitTurnMarks& marks = gUnitTurnMarks(2);
    // Three different values show which byte lands where. The undo copies take the first and the
    // third, 5 and 7, and the 6 in the middle is in neither.
    marks.mCombatState[0] = 5;
    marks.mCombatState[1] = 6;
    marks.mCombatState[2] = 7;
    gSetBattlePhaseClear(BATTLE_PHASE_UNIT_ANIM_20);
    Ranges(u, 6);
    g_TacticsCellCode[gBattleCellIndex(11, 10)] = 0;
    ASSERT_TRUE(gOrderUnitMove(*u, 11, 10, 3, false, false));
    EXPECT_EQ(marks.mCombatStateUndo[0], 5);
    EXPECT_EQ(marks.mCombatStateUndo[1], 7);
    // The OR is zero only if all three bytes are.
    EXPECT_EQ(marks.mCombatState[0] | marks.mCombatState[1] | marks.mCombatState[2], 0);

    clsCharacter* w = Fighter(3, 0, 20, 20);
    gUnitTurnMarks(3).mFirstStepSwitch = 1;
    // 9 is not one of the directions 0 to 3, so the old value cannot pass for a result.
    gUnitTurnMarks(3).mFirstStepDirection = 9;
    gSetBattlePhaseClear(BATTLE_PHASE_UNIT_ANIM_20);
    // The walk moves the acting unit, so this must name the unit the order is given to.
    g_BattleWork.activeUnit = 3;
    Ranges(w, 6);
    ASSERT_TRUE(gOrderUnitMove(*w, 20, 18, 3, false, false));
    EXPECT_EQ(gUnitTurnMarks(3).mFirstStepDirection, 2) << "the first step goes to -z";

    // Offsets from cell (5, 5) and the direction expected for them.
    struct Case {
        int32_t dx, dz;
        uint8_t direction;
    };
    // The longer axis decides: x gives 1 for + and 3 for -, z gives 0 for + and 2 for -. A tie
    // goes to z, so (1, 1) gives 0, and no offset at all gives 2.
    for (const Case& c : {Case{2, 1, 1}, Case{-2, 1, 3}, Case{1, 1, 0}, Case{0, -1, 2}, Case{0, 0, 2}}) {
        EXPECT_EQ(gFirstStepDirection(5, 5, 5 + c.dx, 5 + c.dz), c.direction) << c.dx << "," << c.dz;
    }
}

TEST_F(MoveOrders, PhaseTwentyOrdersTheCellUnderTheCursorAndCancelPops) {
    clsCharacter* u = Fighter(2, 0, 10, 10);
    g_BattleWork.activeUnit = 2;
    gBuildUnitClimbRange(&g_HexMap, *u, 0);
    gBuildUnitMoveRange(&g_HexMap, *u, 0);
    // Pushed over the command menu, so a cancel has something to return to.
    gPushBattlePhase(BATTLE_PHASE_UNIT_ANIM_20);
    BattlePhaseDriver::PutCursorOn(11, 11);
    cursortest::SetButtons({}, {{7, 2}});
    mDriver->Frame();
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_UNIT_COMMAND) << "cancel pops";
    EXPECT_EQ(mDriver->Sounds(), (std::vector<int32_t>{3}));

    gPushBattlePhase(BATTLE_PHASE_UNIT_ANIM_20);
    BattlePhaseDriver::PutCursorOn(11, 11);
    // The same cell and the same stack as before the cancel; only the button differs.
    cursortest::SetButtons({}, {{8, 2}});
    mDriver->Frame();
    // Released before the long run, so the decide is seen in one frame only and not in the sixty
    // that follow.
    cursortest::ReleaseButtons();
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_EVENT_21);
    mDriver->Frames(60);
    EXPECT_EQ(u->mCellX, 11);
    EXPECT_EQ(u->mCellZ, 11);
    EXPECT_EQ(BattlePhaseDriver::Depth(), BattlePhaseDriver::Phase() == BATTLE_PHASE_WAIT_UNITS ? 1 : 0)
        << "the walk replaced the stack";
    // Unlike a cancel, a finished walk must not bring the command menu back, since the order took
    // it off the stack.
    EXPECT_NE(BattlePhaseDriver::Phase(), BATTLE_PHASE_UNIT_COMMAND);
}

}  // namespace
