/*
 * Exercises throwing a carried unit in battle: judging the landing cell, aiming and confirming,
 * the landing's outcomes (catch, base entry, capture, floor exit, healing, burst, merge) and the
 * landing search behind knock-ons and relays. Units are staged on the shared command scene through
 * the fixture's helpers. Some tests then drive the battle phases with button presses and frames;
 * others build the state at the end of a flight by hand and call gExecuteThrow directly; a few
 * call a single rule function. The rules read and write global state, so the fixture resets what a
 * throw touches, and several table-driven tests repeat tear-down and set-up between their cases.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/rt560e/records/battle/battle_challenge.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/action_queue.h"
#include "game/rt560e/flows/battle/battle_results.h"
#include "game/rt560e/flows/battle/geo_chain.h"
#include "game/rt560e/flows/battle/throw_towers.h"
#include "game/rt560e/flows/battle/unit_turn_marks.h"
#include "game/rt560e/records/battle/throw_chain.h"
#include "game/rt560e/rules/character/chara_exp.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/field/unit/action_apply.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/passive_aggregates.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/field/cursor/map_effect_pool.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/screens/battle/action_run.h"
#include "game/rt560e/screens/battle/command_services.h"
#include "game/rt560e/screens/battle/exec_standins.h"
#include "game/rt560e/screens/battle/field_hud.h"
#include "game/rt560e/screens/battle/throw_landing.h"
#include "game/rt560e/screens/battle/throw_target.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "tests/game/rt560e/records/table_fixture.h"
#include "tests/game/rt560e/screens/battle/command_scene.h"

namespace {

using namespace commandtest;

// Fixture on top of the command scene. The base set-up runs first and the base tear-down last, so
// this class's resets and its driver always work on a live scene.
class Throw : public CommandScene {
protected:
    void SetUp() override {
        CommandScene::SetUp();
        // These globals outlive a single test. A leftover chain entry, panel, roster count or
        // floor number would change how the next landing is judged or carried out.
        g_ThrowChain.mReset();
        g_MapGimmicks.mClear();
        g_GameWork.g_MapType = 0;
        g_GameWork.rosterCount = 0;
        g_GameWork.reservedPlaces = 0;
        g_GameWork.tailGuestCount = 0;
        g_FloorBonusCounter = 0;
        g_FloorExitGimmick = 0;
        g_DefeatCounts = {};
        g_RandomFloorInfo.mFloorNumber = 0;
        // -1 stands for no capture. 0 could not serve, because the field holds an index into the
        // roster.
        g_BattleWork.mCapturedRosterIndex = -1;
        mDriver = std::make_unique<fixtures::BattlePhaseDriver>(BATTLE_PHASE_FIELD);
        // The passive skills of the throw: 719 (knock-on) and 681 (healing
        // on landing) at 20.
        mSkills = std::make_unique<std::vector<uint8_t>>(
            fixtures::MakePlainMember({fixtures::SkillRow(719, 1), fixtures::SkillRow(681, 20)}));
        // The table from the previous test is dropped before the new rows are bound. The bytes
        // belong to the fixture, so they stay alive after this method returns.
        g_SkillDat.mClear();
        EXPECT_TRUE(gBindDataBase(&g_SkillDat, mSkills->data(), mSkills->size(), "test member"));
    }
    void TearDown() override {
        // The driver was created after the base scene was up, so it goes first, in the reverse
        // order.
        mDriver.reset();
        g_MapGimmicks.mClear();
        // Flag 4156 opens captures in the tests below; left set, it would turn a later no-capture
        // refusal into another code.
        for (int32_t flag : {4156, 3433}) gClearGameFlag(flag);
        g_GameWork.rosterCount = 0;
        CommandScene::TearDown();
    }

public:
    using unittest::UnitScene::Place;
    using unittest::UnitScene::Record;
    // Asks the driver whether sound n was played. These helpers are public because the case
    // tables' lambdas reach them through a Throw&, and protected access from a derived test class
    // does not extend to that.
    bool Played(int32_t n) const { return mDriver->Played(n); }

    // The thrower at (20, 20) facing +z with throw range `range`, carrying
    // the held unit (side `heldSide`), aiming `distance` cells ahead; the
    // phase 132 current over phase 0.
    void Thrower(int32_t range = 4, int32_t distance = 2, int32_t heldSide = 0) {
        mThrower = Actor(0, 20, 20, {});
        mThrower->mThrowRange = static_cast<int16_t>(range);
        mHeld = heldSide == 0 ? Actor(1, 20, 20, {}) : Enemy(1, 20, 20);
        // Unit 0 is made the active one again after the held unit is placed, so the thrower has
        // the turn whichever unit was created last.
        g_BattleWork.activeUnit = 0;
        mHeld->mSide = static_cast<uint8_t>(heldSide);
        // Height grows toward smaller y, so standing on the thrower's head means the thrower's y
        // minus its class height.
        mHeld->mPos[1] = mThrower->mPos[1] - mThrower->mClassHeight;
        // A carry link is stored on both units and the two must agree. The values are unit
        // indices, with -1 for no link and -2 while the unit is in the air.
        mThrower->mCarrying = 1;
        mHeld->mCarriedBy = 0;
        // During aiming this word holds the distance in cells. With the default of 2 from (20, 20)
        // facing +z, the landing cell is (20, 22).
        mThrower->mThreeWords[1] = static_cast<int16_t>(distance);
        g_BattleWork.mThrower = 0;
        // With 0, a cancel goes to the field; the cancel test sets -1 to get the pop back to the
        // lift menu.
        g_BattleWork.mThrowReturnFlag = 0;
        Enter(BATTLE_PHASE_FIELD, BATTLE_PHASE_THROW_TARGET);
    }
    // Adds a party unit beside the thrower and keeps unit 0 active, so it can be called after
    // Thrower() without handing the turn over.
    clsCharacter* Ally(int32_t index, int32_t cx, int32_t cz) {
        clsCharacter* u = Actor(index, cx, cz, {});
        g_BattleWork.activeUnit = 0;
        return u;
    }
    // Runs frames until the phase leaves `phase` (at most `limit`).
    static void RunWhile(int32_t phase, int32_t limit = 200) {
        // The limit makes a phase that never ends fail the caller's next expectation instead of
        // hanging. Reaching it is not reported here, so callers check the phase or its results
        // afterwards.
        for (int32_t i = 0; i < limit && gGetBattlePhase() == phase; ++i) Frames(1);
    }

    // Both stay null until Thrower() runs. SetUp() does not reset them, so after a repeated set-up
    // they must be filled again before use.
    clsCharacter* mThrower = nullptr;
    clsCharacter* mHeld = nullptr;
    std::unique_ptr<std::vector<uint8_t>> mSkills;
    std::unique_ptr<fixtures::BattlePhaseDriver> mDriver;
};

// ------------------------------------------------------------------ judging

TEST_F(Throw, TheLandingIsJudgedIntoTheCodeOfItsFirstRefusal) {
    // One staged situation and the judgement it must give. The lambda captures nothing, so it fits
    // a plain function pointer and gets the fixture as its argument.
    struct Case {
        const char* what;
        void (*arrange)(Throw&);
        int32_t code;
        bool allowed;
    };
    const Case cases[] = {
        {"an empty cell", [](Throw&) {}, THROW_OK, true},
        {"an ally ready to relay", [](Throw& t) { t.Ally(2, 20, 22)->mRelayStance = 1; }, THROW_OK, true},
        {"an ally in relay stance 0 catches", [](Throw& t) { t.Ally(2, 20, 22); }, THROW_OK, true},
        {"an ally with a queued action",
         [](Throw& t) {
             t.Ally(2, 20, 22);
             // A slot is filled in three steps: take the next one, clear it, add the actor; only
             // the append puts it into the queue. Here it makes the receiving ally a unit with an
             // action waiting.
             stcBattleAction* a = gNextActionSlot();
             a->mClear();
             a->mAddActor(2);
             gAppendActionSlot();
         },
         THROW_RECEIVER_QUEUED, false},
        {"a cell without ground", [](Throw&) { cursortest::SetCellHeight(20, 22, 0.0f); }, THROW_BLOCKED, false},
        {"an enemy onto the base panel with the roster full",
         [](Throw& t) {
             t.mHeld->mSide = 1;
             // With the flag set captures are open, so the refusal has to come from the roster
             // count of 64. The next case leaves the flag clear and gets the no-capture code
             // instead.
             gSetGameFlag(4156);
             g_GameWork.rosterCount = 64;
             // Panels are placed in world units, 12 to a cell: cell (20, 22) starts at (240, 264).
             g_MapGimmicks.mPlaceStartMarker(20 * 12, 22 * 12);
         },
         THROW_ROSTER_FULL, false},
        {"an enemy onto the base panel without captures",
         [](Throw& t) {
             t.mHeld->mSide = 1;
             g_MapGimmicks.mPlaceStartMarker(20 * 12, 22 * 12);
         },
         THROW_NO_CAPTURE, false},
        {"an enemy onto the base panel on map kind 4",
         [](Throw& t) {
             t.mHeld->mSide = 1;
             // This differs from the previous case only in the map kind, and flag 4156 is clear in
             // both. The map-4 code therefore shows that the map kind is judged before the capture
             // flag.
             g_GameWork.g_MapType = 4;
             g_MapGimmicks.mPlaceStartMarker(20 * 12, 22 * 12);
         },
         THROW_MAP4_NOT_PARTY, false},
        {"a party unit onto a reinforcement point",
         [](Throw&) { g_MapGimmicks.mPlaceSub(20 * 12, 22 * 12, 0); }, THROW_BASE_REFUSED, false},
        {"a flight over a panel whose colour has a variant-58 symbol, carrying a unit",
         [](Throw& t) {
             // Cell (20, 21) lies under the flight from row 20 to row 22. It shares colour 3 with
             // (30, 30), where the symbol stands, so the distant symbol acts on the flight path.
             unittest::PaintCell(20, 21, 3);
             unittest::PaintCell(30, 30, 3);
             stcCharaRecord* r = t.Record(4, 1020);
             r->classFamily = 481;
             clsCharacter* symbol = t.Place(4, r, 1020, 30, 30);
             symbol->mObjectVariant = 58;
             // The held unit gets a rider of its own, which makes the throw one of a small tower,
             // as the case name requires.
             clsCharacter* top = t.Ally(3, 20, 20);
             t.mHeld->mCarrying = 3;
             top->mCarriedBy = 1;
         },
         THROW_PATH_BLOCKED, false},
        {"a flight above the height limit",
         [](Throw&) { cursortest::SetCellHeight(20, 21, -40.0f); }, THROW_TOO_HIGH, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // GoogleTest sets the fixture up once for the whole test, so each case renews it by hand.
        // Otherwise painted cells, panels and queued actions would pile up from case to case.
        TearDown();
        SetUp();
        Thrower();
        // The arrangement comes after Thrower(), because the cases change mHeld and add units to
        // the scene it builds.
        c.arrange(*this);
        gJudgeThrowLanding(*mThrower);
        EXPECT_EQ(g_ThrowJudgement.mCode, c.code);
        EXPECT_EQ(g_ThrowJudgement.mAllowed, c.allowed);
        EXPECT_EQ(g_ThrowJudgement.mCellX, 20);
        EXPECT_EQ(g_ThrowJudgement.mCellZ, 22);
        // The accepted landing needs a help text too, not just the refusals.
        EXPECT_EQ(gThrowHelpText(g_ThrowJudgement.mCode) != 0, true);
    }
}

TEST_F(Throw, CodeNineHasAHelpTextButNoJudgementSetsIt) {
    EXPECT_EQ(gThrowHelpText(THROW_CODE_9), 50283u);
    EXPECT_EQ(gThrowHelpText(THROW_MAP4_COMMITTEE), 50247u);
    // A code with no text, whether past the known ones or negative, gives 0, the value the judging
    // test above treats as missing.
    EXPECT_EQ(gThrowHelpText(15), 0u);
    EXPECT_EQ(gThrowHelpText(-1), 0u);
}

// What the aim's HUD asked the PC layer to draw this frame.
struct AimHudSeen {
    // The hooks are static functions with no object to write to, so what they record is static as
    // well. It survives between uses and must be cleared before the frame under test.
    static inline std::vector<std::pair<int32_t, int32_t>> cellWindows;  // (y, cell)
    static inline std::vector<std::pair<int32_t, int32_t>> counters;     // (y, value)
    // Keeps the row and the cell index and ignores x. No expectation here rests on the returned
    // 40.
    static int32_t CellWindow(int32_t, int32_t y, int32_t cell) {
        cellWindows.emplace_back(y, cell);
        return 40;
    }
    static void Counter(int32_t y, int32_t value) { counters.emplace_back(y, value); }
};

// The aim draws the landing cell's information on row 27 and the corner
// counter on the same row, whose height counts the top of a unit standing
// on the cell (above the bare ground).
TEST_F(Throw, TheAimShowsTheCellInformationAndTheHeightOverTheUnitsStandingThere) {
    terraintest::ResetFlatMap(30, 30);
    // Makes the units' tops count as a height source for the cell. The source is taken out again
    // below, so other tests see the bare ground.
    gInstallUnitStandHeights();
    Thrower(4, 2);
    clsCharacter* ally = Ally(2, 20, 22);
    const float ground = gGetGroundHeight(20 * 12 + 6, 22 * 12 + 6);
    ally->mSetPosition(20 * 12 + 6, ground, 22 * 12 + 6);  // standing, not falling
    ally->mGroundY = ground;
    // Static storage keeps the address handed to the setter valid after this function returns.
    static stcFieldHudHooks hooks;
    const stcFieldHudHooks* before = &gFieldHudHooks();
    // Starting from a copy of the current hooks leaves the other drawing callbacks as they were;
    // just the two that are watched get replaced.
    hooks = *before;
    hooks.mDrawCellEffects = AimHudSeen::CellWindow;
    hooks.mDrawCornerCounter = AimHudSeen::Counter;
    gSetFieldHudHooks(&hooks);
    AimHudSeen::cellWindows.clear();
    AimHudSeen::counters.clear();
    g_HexMap.mRandomFloor = 1;
    fixtures::BattlePhaseDriver::PutCursorOn(20, 22);  // on the landing cell
    Frames(1);
    // The shared state is put back before the first ASSERT, since a failing ASSERT returns from
    // the test and would skip any clean-up after it.
    g_HexMap.mRandomFloor = 0;
    gSetFieldHudHooks(before);
    gSetUnitTopsSource(nullptr);
    terraintest::ResetFlatMap(0, 0);
    ASSERT_FALSE(AimHudSeen::cellWindows.empty());
    // The cell index is x plus 80 times z, for a map 80 cells wide: 20 + 80 * 22 = 1780.
    EXPECT_EQ(AimHudSeen::cellWindows.back(), std::make_pair(27, 20 + 80 * 22));
    ASSERT_FALSE(AimHudSeen::counters.empty());
    EXPECT_EQ(AimHudSeen::counters.back().first, 27);
    const int32_t top = static_cast<int32_t>(ally->mPos[1] - ally->mClassHeight);
    // Guards the last check: if the unit's top and the ground came to the same whole number, the
    // counter could not show which of them it used.
    ASSERT_LT(top, static_cast<int32_t>(ground)) << "the unit stands above the ground";
    EXPECT_EQ(AimHudSeen::counters.back().second, top);
}

// Range 3 gives 4 * 3 + 12 = 24 and range 5 gives 4 * 5 + 12 = 32. The limit is worked out from
// the unit on each call, so changing the field is enough.
TEST_F(Throw, TheHeightLimitIsFourCellsARangeStepPlusTwelve) {
    Thrower(3);
    EXPECT_EQ(gGetThrowHeight(*mThrower), 24);
    mThrower->mThrowRange = 5;
    EXPECT_EQ(gGetThrowHeight(*mThrower), 32);
}

// Tower throwing opens to a unit whose character sits in a committee with a
// placed base piece of effect 703: the height limit rises by 12 more.
TEST_F(Throw, APlacedCommitteeOfEffect703OpensTowerThrowing) {
    // Three entries must line up for the rule to hold: the group row ties 30 to 12, the thrower's
    // record lists 12, and the base layout has piece 30 with effect 703.
    game_test::BindCommitteeGroups({{30, 12}});
    Thrower(3);
    stcCharaRecord* r = mThrower->mRecord;
    r->mClearPairList();
    r->mAddPairEntry(12, 0);
    stcBaseLayout& layout = g_GameWork.baseLayout;
    layout.pieceCount = 1;
    layout.pieces[0].id = 30;
    layout.pieces[0].grantedSkill = 703;
    const struct {
        const char* name;
        uint8_t placed;
        bool enabled;
        int32_t height;
    } cases[] = {
        {"the piece placed", 1, true, 36},
        {"the piece not placed", 0, false, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Placement is the only thing that varies. Placed, the limit is 24 + 12 = 36; not placed,
        // the same piece counts for nothing and range 3 keeps its 24.
        layout.pieces[0].placed = c.placed;
        EXPECT_EQ(gIsTowerThrowEnabled(*mThrower), c.enabled);
        EXPECT_EQ(gGetThrowHeight(*mThrower), c.height);
    }
    // The layout belongs to the global game state and this fixture's set-up does not touch it, so
    // the test removes its piece and the group rows itself.
    layout.pieceCount = 0;
    layout.pieces[0] = stcLayoutPiece{};
    game_test::BindCommitteeGroups({});
}

// ------------------------------------------------------------------ aiming and confirming

TEST_F(Throw, TheFacedDirectionRaisesTheDistanceToTheRangeAndTheOppositeTurnsAroundAtOne) {
    Thrower(3, 1);
    const int16_t facing = mThrower->mFacing;
    // Returns thrower and held unit to the starting direction and distance 1, since a button tried
    // in the search below may have turned them.
    const auto aimAgain = [&] {
        mThrower->mSetFacing(facing);
        mHeld->mSetFacing(facing);
        mThrower->mThreeWords[1] = 1;
    };
    // A press, then a frame without it (a held button repeats only later).
    const auto tap = [](int32_t b) {
        Press(b);
        Frames(1);
    };
    // The button of the thrower's facing raises the distance.
    int32_t forward = -1;
    // Which button means forward is found by trying all four from the same start. The right one
    // raises the distance to 2 and leaves the facing alone; -1 remains if none does, and the
    // ASSERT stops the test.
    for (int32_t b : {kLeft, kDown, kRight, kUp}) {
        aimAgain();
        tap(b);
        if (mThrower->mFacing == facing && mThrower->mThreeWords[1] == 2) forward = b;
    }
    ASSERT_GE(forward, 0);
    aimAgain();
    // Five taps are more than the range allows: the distance goes 2, 3 and then stays at 3, which
    // puts the landing in row 20 + 3 = 23.
    for (int32_t i = 0; i < 5; ++i) tap(forward);
    EXPECT_EQ(mThrower->mThreeWords[1], 3);  // held at the range
    EXPECT_EQ(g_ThrowJudgement.mCellZ, 23);
    const int32_t backward = forward == kUp ? kDown : (forward == kDown ? kUp : (forward == kLeft ? kRight : kLeft));
    // Two taps back bring the distance from 3 to 1 without turning the thrower. Only a further tap
    // at distance 1 turns it.
    tap(backward);
    tap(backward);
    EXPECT_EQ(mThrower->mThreeWords[1], 1);
    EXPECT_EQ(mThrower->mFacing, facing);
    tap(backward);  // at 1 the thrower turns around, the distance stays 1
    Frames(20);      // the turn takes its frames
    EXPECT_EQ(mThrower->mThreeWords[1], 1);
    // Both angles are normalised, so the same direction written as a different angle, such as 360
    // for 0, still compares equal.
    EXPECT_EQ(gNormaliseAngle180(mThrower->mFacing), gNormaliseAngle180(facing + 180));
    EXPECT_EQ(mHeld->mFacing, mThrower->mFacing);  // the carried unit turns along
    // Facing the other way at distance 1, the landing lies one row behind the starting cell: 20 -
    // 1 = 19.
    EXPECT_EQ(g_ThrowJudgement.mCellZ, 19);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_THROW_TARGET);
}

TEST_F(Throw, AimingPastTheMapEdgeLeavesTheCursorAndTheDistance) {
    Thrower(4, 2);
    // On the last column facing +x: two cells on lie outside the map.
    mThrower->mSetPosition(79 * 12 + 6, 10.0f, 20 * 12 + 6);
    // Brings the unit's cell in line with the position set by hand, because the landing is counted
    // in cells from there.
    gSetUnitCellFromPosition(mThrower);
    mThrower->mSetFacing(90);
    mHeld->mSetFacing(90);
    // The cursor is parked far from both the thrower and the target, so any move the aim made
    // would show in the checks below.
    fixtures::BattlePhaseDriver::PutCursorOn(5, 5);
    Frames(1);
    EXPECT_EQ(mThrower->mThreeWords[1], 2);
    EXPECT_EQ(mThrower->mFacing, 90);
    EXPECT_EQ(fixtures::BattlePhaseDriver::CursorCellX(), 5);
    EXPECT_EQ(g_Cursor.mMoveFramesLeft, 0);
    // Toward a negative coordinate the landing is held to cell 0, at least a
    // cell away.
    mThrower->mSetPosition(20 * 12 + 6, 10.0f, 6.0f);
    // A z of 6 is the middle of row 0, so the distance of 2 along facing 180 would point at row
    // -2.
    gSetUnitCellFromPosition(mThrower);
    mThrower->mSetFacing(180);
    mHeld->mSetFacing(180);
    Frames(1);
    EXPECT_EQ(g_ThrowJudgement.mCellZ, 0);
    EXPECT_EQ(mThrower->mThreeWords[1], 1);
}

TEST_F(Throw, AConfirmOnTheThrowersOwnFootprintIsRefusedWithSoundFour) {
    // Distance 1 aims at (20, 21). The footprint entry {0, 1} is an offset from the thrower's cell
    // (20, 20) and covers that same cell.
    Thrower(4, 1);
    // A two-cell thrower whose footprint reaches the cell in front.
    mThrower->mFootprint[mThrower->mFootprintCount++] = {0, 1};
    Frames(1);
    // Forgets the sounds of the aiming frame, so that sound 4 can come only from the refused
    // press.
    mDriver->ClearSounds();
    Press(kDecide);
    EXPECT_TRUE(Played(4));
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_THROW_TARGET);
}

TEST_F(Throw, CancelClearsToTheFieldOrPopsBackToTheLiftMenu) {
    Thrower();
    Frames(1);
    Press(kCancel);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    // Depth 0 means that nothing is left below the field to return to; the phases were cleared,
    // not popped one at a time.
    EXPECT_EQ(g_BattleWork.phaseDepth, 0);
    Enter(BATTLE_PHASE_LIFT_MENU, BATTLE_PHASE_THROW_TARGET);
    // Set after entering, on a stack with the lift menu beneath the aim: -1 makes the same cancel
    // button pop one phase instead of clearing.
    g_BattleWork.mThrowReturnFlag = -1;
    Frames(1);
    Press(kCancel);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_LIFT_MENU);
}

// ------------------------------------------------------------------ landings

TEST_F(Throw, AnAllyInRelayStanceZeroCatchesAndCarriesTheThrownUnit) {
    Thrower(4, 2);
    clsCharacter* ally = Ally(2, 20, 22);
    Frames(1);
    Press(kDecide);
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_THROW);
    // The confirm itself records two chain entries. A relay on the way adds a third, which the
    // relay test further down waits for.
    EXPECT_EQ(g_ThrowChain.mCount, 2);
    EXPECT_EQ(gUnitTurnMarks(1).mThrown, 1);  // the field's undo may take it back
    EXPECT_EQ(mThrower->mTurnState, 2);
    // In flight both ends of the link hold -2, which is neither a unit index nor the -1 of a free
    // unit. The landing has to resolve it on both sides.
    EXPECT_EQ(mThrower->mCarrying, -2);
    EXPECT_EQ(mHeld->mCarriedBy, -2);
    RunWhile(BATTLE_PHASE_THROW);
    // The catch writes a new link between ally and thrown unit, again on both of them.
    EXPECT_EQ(ally->mCarrying, 1);
    EXPECT_EQ(mHeld->mCarriedBy, 2);
    EXPECT_EQ(mThrower->mCarrying, -1);  // no -2 link is left
    EXPECT_TRUE(Played(31));
    RunWhile(BATTLE_PHASE_WAIT_5F);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
}

TEST_F(Throw, AThrownPartyUnitEntersTheBaseAndAnEnemyIsCapturedIntoTheContest) {
    Thrower(4, 2);
    g_MapGimmicks.mPlaceStartMarker(20 * 12, 22 * 12);
    // The party unit is put down on the panel: it goes to the base.
    g_BattleWork.mThrownUnit = 1;
    mThrower->mCarrying = -2;
    mHeld->mCarriedBy = -2;
    mHeld->mSetPosition(20 * 12 + 6, 10.0f, 22 * 12 + 6);
    gSetUnitCellFromPosition(mHeld);
    mHeld->mActionState = 2;  // it has acted and moved this turn
    mHeld->mMoveState = 1;
    // The pointer is taken before the landing, because the unit leaves the map and its state is
    // then checked in the record.
    stcCharaRecord* heldRecord = mHeld->mRecord;
    gSetBattlePhaseClear(BATTLE_PHASE_THROW);
    gExecuteThrow(0);
    EXPECT_FALSE(mHeld->mIsActive());
    // The action state 2 and the move state 1 set above must turn up in these two bytes, so
    // entering the base does not give the unit a fresh turn.
    EXPECT_EQ(heldRecord->battleBytes[kEntryStateByteA], 2) << "the base keeps that it acted";
    EXPECT_EQ(heldRecord->battleBytes[kEntryStateByteB], 1);
    EXPECT_EQ(g_BattleWork.mCapturedRosterIndex, -1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(mThrower->mCarrying, -1);

    // An enemy on the panel joins the roster and the contest follows.
    clsCharacter* enemy = Enemy(3, 20, 22);
    // Opens captures for both landings that follow; the flag stays set until tear-down.
    gSetGameFlag(4156);
    g_GameWork.rosterCount = 5;
    g_BattleWork.mThrownUnit = 3;
    gSetBattlePhaseClear(BATTLE_PHASE_THROW);
    gExecuteThrow(0);
    // The new member takes the index equal to the old count, 5, and the count then goes to 6.
    EXPECT_EQ(g_BattleWork.mCapturedRosterIndex, 5);
    EXPECT_EQ(g_GameWork.rosterCount, 6);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_CONTEST);
    EXPECT_EQ(enemy->mVisible, 0);

    // With the roster full the enemy stays on the map and the battle goes on.
    clsCharacter* second = Enemy(4, 20, 22);
    // No aim has judged this throw, so the landing must check the full roster of 64 by itself.
    g_GameWork.rosterCount = 64;
    g_BattleWork.mThrownUnit = 4;
    gSetBattlePhaseClear(BATTLE_PHASE_THROW);
    gExecuteThrow(0);
    // The index was 5 after the previous capture, so -1 shows that a refused capture also clears
    // the old result.
    EXPECT_EQ(g_BattleWork.mCapturedRosterIndex, -1);
    EXPECT_TRUE(second->mIsActive());
    EXPECT_EQ(second->mLandingLock, 10);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
}

TEST_F(Throw, APartyUnitOnExtraGimmickThreeOfFloorFourteenSkipsFourFloors) {
    Thrower(4, 2);
    g_RandomFloorInfo.mFloorNumber = 14;
    g_MapGimmicks.mPlaceFloorGimmick3(20 * 12, 22 * 12);
    // Gimmick 3 sits at index 2 of the floor's gimmicks and has to be marked present for the
    // landing to react to it.
    g_MapGimmicks.mFloor[2].mPresent = 1;
    mHeld->mSetPosition(20 * 12 + 6, 10.0f, 22 * 12 + 6);
    gSetUnitCellFromPosition(mHeld);
    g_BattleWork.mThrownUnit = 1;
    gSetBattlePhaseClear(BATTLE_PHASE_THROW);
    gExecuteThrow(0);
    // The same floor bonus counter and exit byte as the walk onto the gimmick.
    EXPECT_EQ(g_FloorBonusCounter, 4);
    EXPECT_EQ(g_FloorExitGimmick, 2);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_END_1006);
}

// The notices a landing showed: first line, frames and delay.
struct FloorBonusSeen {
    std::string first;
    int32_t frames;
    int32_t delay;
};
// A function-local static list, since the notice hook is a plain function with nowhere else to put
// its records. Each case clears it before landing.
std::vector<FloorBonusSeen>& FloorBonusNotices() {
    static std::vector<FloorBonusSeen> seen;
    return seen;
}
void RecordFloorBonusNotice(const char* first, const char*, int32_t, int32_t, int32_t, int32_t frames, int32_t,
                            int32_t delay) {
    // A null text is stored as empty, because building a std::string from a null pointer is
    // undefined.
    FloorBonusNotices().push_back({first != nullptr ? first : "", frames, delay});
}

// Leaving the floor by a throw onto its exit shows the floor's bonus points
// (under the survival attack the running total they raise) after the exit
// notice; without points no such window opens.
TEST_F(Throw, LeavingTheFloorByAThrowShowsTheFloorBonusWindow) {
    // One landing on the exit, with the points of the floor and the running total before and after
    // it.
    struct Case {
        bool survival;
        uint8_t points;
        int16_t totalBefore;
        const char* shown;  // the bonus window's number, null for none
        int16_t totalAfter;
    };
    const Case cases[] = {
        {false, 0, 0, nullptr, 0},
        {false, 3, 0, "3", 0},
        {true, 3, 2, "5", 5},
    };
    stcBattleNoticeHooks hooks = gBattleNoticeHooks();
    hooks.mWindow = RecordFloorBonusNotice;
    gSetBattleNoticeHooks(&hooks);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "points " << int(c.points) << (c.survival ? " survival" : ""));
        Thrower(4, 2);
        // The cases share one set-up, so each sets the panels, floor, points and total again
        // itself rather than relying on what the last landing left.
        g_MapGimmicks.mClear();
        g_RandomFloorInfo.mFloorNumber = 14;
        g_MapGimmicks.mPlaceFloorGimmick3(20 * 12, 22 * 12);
        g_MapGimmicks.mFloor[2].mPresent = 1;
        g_FloorBonusPoints = c.points;
        g_EffectBonusTotal = c.totalBefore;
        // With flag 3434 set the points go into the running total and the window shows that total:
        // 2 + 3 = 5. Without it the window shows the 3 points and the total stays 0.
        if (c.survival) gSetGameFlag(3434);
        mHeld->mSetPosition(20 * 12 + 6, 10.0f, 22 * 12 + 6);
        gSetUnitCellFromPosition(mHeld);
        gCopyText(mHeld->mRecord->name, sizeof mHeld->mRecord->name, "Runner");
        // Emptied for each case; otherwise the name left by an earlier case would satisfy the last
        // check.
        g_FloorResultName[0] = '\0';
        g_BattleWork.mThrownUnit = 1;
        FloorBonusNotices().clear();
        gSetBattlePhaseClear(BATTLE_PHASE_THROW);
        gExecuteThrow(0);
        // Cleared before the ASSERT further down, which could leave the test and skip it.
        gClearGameFlag(3434);
        EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_END_1006);
        // The bonus window is told apart from the landing's other notices by its delay of 150. The
        // pointer stays null when no such notice was shown.
        const FloorBonusSeen* bonus = nullptr;
        for (const FloorBonusSeen& n : FloorBonusNotices())
            if (n.delay == 150) bonus = &n;
        if (c.shown == nullptr) {
            EXPECT_EQ(bonus, nullptr);
        } else {
            ASSERT_NE(bonus, nullptr);
            // rfind at position 0 tests whether the text begins with the number; whatever follows
            // the number is left open.
            EXPECT_EQ(bonus->first.rfind(c.shown, 0), 0u) << bonus->first;
            EXPECT_EQ(bonus->frames, 180);
        }
        EXPECT_EQ(g_EffectBonusTotal, c.totalAfter);
        EXPECT_STREQ(g_FloorResultName, mHeld->mRecord->name) << "the floor result names the unit";
    }
    gSetBattleNoticeHooks(nullptr);
    g_FloorBonusPoints = 0;
    g_EffectBonusTotal = 0;
}

TEST_F(Throw, PassiveSixEightyOneAtTwentyHealsAFifthOfTheMaximumOnLanding) {
    Thrower(4, 2);
    // The maximum is 500 and the passive's value is 20 percent, so the landing restores 100 and
    // the hit points go from 300 to 400. The gap of 200 keeps the maximum from capping the result.
    mHeld->mRecord->stat[0] = 500;
    mHeld->mRecord->hp = 300;
    GivePassive(mHeld->mRecord, 681);
    mHeld->mSetPosition(20 * 12 + 6, 10.0f, 22 * 12 + 6);
    gSetUnitCellFromPosition(mHeld);
    g_BattleWork.mThrownUnit = 1;
    gSetBattlePhaseClear(BATTLE_PHASE_THROW);
    // Stills the camera first, so that the shake measured afterwards is the landing's own.
    g_GameCamera.mShakeVertical(0.0f, 0);
    gExecuteThrow(0);
    EXPECT_EQ(mHeld->mRecord->hp, 400);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_WAIT_5F);
    // The landing shakes the camera: 8 over 15 frames.
    EXPECT_FLOAT_EQ(g_GameCamera.mShakeVerticalAmp, 8.0f);
    EXPECT_EQ(g_GameCamera.mShakeFrames, 15);
    g_GameCamera.mShakeVertical(0.0f, 0);
}

TEST_F(Throw, APlainLandingRaisesDustAndASpecialUnitsDoesNot) {
    for (const bool special : {false, true}) {
        SCOPED_TRACE(special ? "special unit" : "plain unit");
        TearDown();
        SetUp();
        Thrower(4, 2, 1);
        // Class family 207 is what makes the held unit special; the two runs are otherwise the
        // same.
        if (special) mHeld->mRecord->classFamily = 207;
        mHeld->mSetPosition(20 * 12 + 6, 10.0f, 22 * 12 + 6);
        gSetUnitCellFromPosition(mHeld);
        g_BattleWork.mThrownUnit = 1;
        gSetBattlePhaseClear(BATTLE_PHASE_THROW);
        // Drops the draw tasks queued so far, so the count below covers just what this landing
        // adds.
        gClearDrawCallbacks();
        gExecuteThrow(0);
        // The plain landing's only effect task is the dust quad; the burst
        // of a special unit plays its sound as a delayed one instead, and
        // its value pops with the two quads of a type-10 map effect.
        EXPECT_EQ(gGetDrawCallbackCount(), special ? 3 : 1);
        EXPECT_EQ(Played(33), !special);
        gClearDrawCallbacks();
    }
}

TEST_F(Throw, ChallengesOfMergeAndRelayAreMetByTheirOwnRules) {
    struct Case {
        const char* what;
        int16_t kind, size, counter;
        int32_t team, relays;
        bool merge, met;
    };
    // The rows separate the conditions. The merge compares the counter with the size; the relay
    // compares the number of relays with it and also needs team 1. The kind-7 row would pass on
    // its numbers, 5 relays against size 0, so only its kind can refuse it.
    const Case cases[] = {
        {"merge, counter at size", 6, 3, 3, 0, 0, true, true},
        {"merge, counter below size", 6, 3, 2, 0, 0, true, false},
        {"relay, enough relays of team 1", 8, 2, 0, 1, 2, false, true},
        {"relay, too few relays", 8, 2, 0, 1, 1, false, false},
        {"relay, a party unit", 8, 2, 0, 0, 5, false, false},
        {"a challenge of another kind", 7, 0, 0, 1, 5, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_BattleChallenge = {};
        g_BattleChallenge.mActive = 1;
        g_BattleChallenge.mKind = c.kind;
        g_BattleChallenge.mSize = c.size;
        g_BattleChallenge.mCounter = c.counter;
        g_BattleChallenge.mPoints = 9;
        // Starts at 0 because an unmet challenge must leave the points at 0.
        int32_t points = 0;
        const bool met = c.merge ? gMeetMergeChallenge(&points) : gMeetRelayChallenge(c.team, c.relays, &points);
        EXPECT_EQ(met, c.met);
        EXPECT_EQ(points, c.met ? 9 : 0);
        if (!c.met) continue;
        // Asks again with nothing else changed: once met, the challenge must refuse, or the same
        // points would be paid twice.
        EXPECT_FALSE(c.merge ? gMeetMergeChallenge(&points) : gMeetRelayChallenge(c.team, c.relays, &points))
            << "met once";
    }
    g_BattleChallenge = {};
}

TEST_F(Throw, AWithdrawnUnitLeavesItsTowerAndTheQueue) {
    clsCharacter* bottom = Ally(0, 20, 20);
    clsCharacter* middle = Ally(1, 20, 20);
    clsCharacter* top = Ally(2, 20, 20);
    // Builds a tower of three with both ends of each link set, 0 under 1 under 2, so that the unit
    // to withdraw has a neighbour on either side.
    bottom->mCarrying = 1;
    middle->mCarriedBy = 0;
    middle->mCarrying = 2;
    top->mCarriedBy = 1;
    stcBattleAction* a = gNextActionSlot();
    a->mClear();
    a->mAddActor(1);
    gAppendActionSlot();
    ASSERT_TRUE(gIsUnitQueued(middle));
    gWithdrawUnit(middle);
    EXPECT_FALSE(gIsUnitQueued(middle));
    // The neighbours are released, not joined: the bottom unit does not take over the top one when
    // the middle one goes.
    EXPECT_EQ(bottom->mCarrying, -1) << "the unit below carries nobody";
    EXPECT_EQ(top->mCarriedBy, -1) << "the unit above stands free";
    EXPECT_EQ(middle->mCarrying, -1);
    EXPECT_EQ(middle->mCarriedBy, -1);
    // A null unit must be accepted and do nothing.
    gWithdrawUnit(nullptr);
}


TEST_F(Throw, AThrownSpecialUnitBurstsWithItsThrowersPassiveSixSeventyFourAsTheMultiple) {
    // Passive 674 at 3 on the thrower; without it the multiple is 1.
    std::vector<uint8_t> skills = fixtures::MakePlainMember({fixtures::SkillRow(674, 3)});
    for (const bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive 674 at 3" : "no passive");
        TearDown();
        SetUp();
        // The repeated set-up has just bound its own skill rows, which lack 674, so the test's
        // table has to replace them in each round.
        g_SkillDat.mClear();
        ASSERT_TRUE(gBindDataBase(&g_SkillDat, skills.data(), skills.size(), "passives"));
        Thrower(4, 2, 1);
        if (passive) GivePassive(mThrower->mRecord, 674);
        // Names unit 0 as the one whose passive sets the multiple; the burst belongs to the held
        // unit but is scaled by its thrower.
        g_BattleWork.mThrowingActor = 0;
        mHeld->mRecord->classFamily = 207;  // the special unit, of the class-190 group
        mHeld->mSetPosition(20 * 12 + 6, 10.0f, 22 * 12 + 6);
        gSetUnitCellFromPosition(mHeld);
        // Read before the landing, since the burst takes the unit's hit points to 0 and the
        // expected value could not be worked out afterwards.
        const int64_t halved = gGetHalvedHp(mHeld->mRecord);
        gResetMapEffects();
        // Zeroed so that the defeat counted below is exactly the one of this burst.
        gBattleFlowCounters() = {};
        g_BattleWork.mThrownUnit = 1;
        gSetBattlePhaseClear(BATTLE_PHASE_THROW);
        gExecuteThrow(0);
        // The value pops from the unit as a map effect of the pool.
        ASSERT_EQ(gCountMapEffects(), 1);
        EXPECT_EQ(gGetMapEffect(0)->mType, 10);
        // The effect's mOwner field carries the popped value here: three times the halved hit
        // points with the passive, once without it.
        EXPECT_EQ(gGetMapEffect(0)->mOwner, (passive ? 3 : 1) * halved);
        EXPECT_EQ(mHeld->mRecord->hp, 0);
        EXPECT_EQ(g_DefeatCounts.battleDefeatCount, 1);
        EXPECT_EQ(gBattleFlowCounters().mGeoDefeats[1], 1);
        EXPECT_EQ(g_BattleWork.effectBusy, 90);
        EXPECT_EQ(mHeld->mLandingLock, 10);
    }
}

// ------------------------------------------------------------------ the landing search

TEST_F(Throw, AKnockOnAtRangeThreeTakesTheFarthestFreeCellAndNoChainUnitTwice) {
    struct Case {
        const char* what;
        // Tells the case to put a unit already in the throw chain on the farthest cell, which
        // rules that cell out although it has ground.
        std::vector<int32_t> noGround;  // cells ahead (1..3) without ground
        bool chainUnitAtThree;
        int32_t expected;  // cells ahead, 0 none
    };
    const Case cases[] = {
        {"all free", {}, false, 3},
        {"three without ground", {3}, false, 2},
        {"three and two without ground", {3, 2}, false, 1},
        {"none with ground", {3, 2, 1}, false, 0},
        {"a unit of the chain at three", {}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        clsCharacter* mover = Ally(0, 20, 20);
        mover->mThrowRange = 3;
        clsCharacter* foe = Enemy(1, 20, 20);
        // A height of 0 marks a cell as having no ground, so the search has to pass it over and
        // try the next nearer one.
        for (int32_t n : c.noGround) cursortest::SetCellHeight(20, 20 + n, 0.0f);
        if (c.chainUnitAtThree) {
            Ally(2, 20, 23);
            // Unit 2 becomes part of the chain through an entry that is filled and then committed,
            // before the count is taken.
            g_ThrowChain.mSetUnit(2);
            g_ThrowChain.mCommit();
        }
        // The count is 1 in the chain-unit case and 0 otherwise. It is also the index at which a
        // successful search puts its new entry.
        const int32_t before = g_ThrowChain.mCount;
        float x = 0.0f, z = 0.0f;
        int32_t ox = 0, oz = 0;
        const bool found = gSearchLanding(mover, foe, &x, &z, &ox, &oz, false);
        EXPECT_EQ(found, c.expected != 0);
        if (c.expected != 0) {
            // The result is the middle of the found cell: three cells ahead gives (20 + 3) * 12 +
            // 6 = 282.
            EXPECT_EQ(z, static_cast<float>((20 + c.expected) * 12 + 6));
            // The lock grows with the distance: 5 * 3 + 30 = 45 for three cells, 35 for one.
            EXPECT_EQ(foe->mLandingLock, 5 * c.expected + 30);
            EXPECT_EQ(g_ThrowChain.mCount, before + 1);
            EXPECT_EQ(g_ThrowChain.mGetEntry(before)->mDistance, c.expected);
        } else {
            // A search that finds nothing must leave no entry behind, as later steps read the
            // chain by its count.
            EXPECT_EQ(g_ThrowChain.mCount, before);
        }
    }
}

TEST_F(Throw, TheLandingSearchHoldsARangeAboveFifteenToFifteenCells) {
    // Starting in column 2 leaves room for all 20 cells before the map's edge, so the limit of 15
    // is what stops the search, not the edge.
    clsCharacter* mover = Ally(0, 2, 40);
    mover->mThrowRange = 20;
    mover->mSetFacing(90);  // +x
    clsCharacter* lander = Enemy(1, 2, 40);
    float x = 0.0f, z = 0.0f;
    int32_t ox = 0, oz = 0;
    ASSERT_TRUE(gPreviewKnockOn(mover, lander, &x, &z, &ox, &oz));
    // 15 cells on from column 2 is column 17, whose middle lies at 17 * 12 + 6 = 210.
    EXPECT_EQ(x, static_cast<float>((2 + kLandingSearchMaxCells) * 12 + 6));
    EXPECT_EQ(z, static_cast<float>(40 * 12 + 6));
}

TEST_F(Throw, ARelayWithoutAFreeCellFallsBackToThePreviousChainPoint) {
    clsCharacter* thrower = Ally(0, 20, 20);
    clsCharacter* relay = Ally(2, 20, 22);
    relay->mRelayStance = 1;
    // A range of 2 means that the two cells stripped of ground below are all the relay could
    // reach.
    relay->mThrowRange = 2;
    clsCharacter* thrown = Ally(1, 20, 22);
    // Puts the thrown unit on the relay's head, where a throw that reached it would have brought
    // it.
    thrown->mPos[1] = relay->mPos[1] - relay->mClassHeight;
    // Nothing ahead of the relay has ground.
    for (int32_t n = 1; n <= 2; ++n) cursortest::SetCellHeight(20, 22 + n, 0.0f);
    g_ThrowChain.mReset();
    // Builds the chain by hand: the first entry holds the thrower's point and the second the
    // relay's. Values are set on a pending entry and count only once committed.
    g_ThrowChain.mSetDistance(2);
    g_ThrowChain.mSetPoint(thrower->mPos[0], thrower->mPos[2]);
    g_ThrowChain.mCommit();
    g_ThrowChain.mSetDistance(2);
    g_ThrowChain.mSetPoint(relay->mPos[0], relay->mPos[2]);
    g_ThrowChain.mCommit();
    gRelayThrow(relay, relay, thrown, nullptr, nullptr, nullptr);
    EXPECT_EQ(g_ThrowChain.mGetMode(), 1);
    // The destination is the thrower's point, the entry before the relay's own, so the unit goes
    // back to where the throw began.
    EXPECT_EQ(thrown->mDest[0], thrower->mPos[0]);
    EXPECT_EQ(thrown->mDest[2], thrower->mPos[2]);
    EXPECT_EQ(g_BattleWork.mThrownUnit, 1);
    EXPECT_TRUE(Played(32));
}

TEST_F(Throw, ARelayReadyAllyPassesTheThrowOnAlongItsFacing) {
    Thrower(4, 2);
    clsCharacter* relay = Ally(2, 20, 22);
    relay->mRelayStance = 1;
    relay->mThrowRange = 3;
    Frames(1);
    ASSERT_EQ(g_ThrowJudgement.mCode, THROW_OK);
    Press(kDecide);
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_THROW);
    // The first landing reaches the relay, which throws on 3 cells.
    for (int32_t i = 0; i < 200 && g_ThrowChain.mCount < 3; ++i) Frames(1);
    // The confirm left two entries, so a third shows that the relay has thrown on; it holds the
    // relay's unit index and its distance of 3.
    EXPECT_EQ(g_ThrowChain.mCount, 3);
    EXPECT_EQ(g_ThrowChain.mGetEntry(2)->mUnit, 2);
    EXPECT_EQ(g_ThrowChain.mGetEntry(2)->mDistance, 3);
    RunWhile(BATTLE_PHASE_THROW);
    // The relay stands in row 22 and throws 3 cells along its facing, so the unit comes down in
    // row 25.
    EXPECT_EQ(mHeld->mCellZ, 25);
    EXPECT_EQ(mHeld->mRelayCount, 1);
}

// ------------------------------------------------------------------ merging

// Two foes on one cell become one unit of both levels: the aimed throw
// prepares the merged record over frames before the landing; a landing no
// aim judged (a knock-on or a relay) prepares it at once.
TEST_F(Throw, AFoeLandingOnAFoeMergesIntoOneUnitOfBothLevels) {
    // The foes' class row, whose experience table gives the merged level.
    const auto savedRows = g_CharacterDat.mRows;
    // The class table is shared with other tests and not restored by this fixture, so its rows and
    // count are saved here and put back at the end.
    const auto savedCount = g_CharacterDat.mCount;
    std::vector<uint8_t> classes = fixtures::MakePlainMember({fixtures::ClassGrowthRow(1020, 1)});
    for (const bool aimed : {true, false}) {
        SCOPED_TRACE(aimed ? "aimed" : "without a merge request");
        TearDown();
        SetUp();
        ASSERT_TRUE(gBindDataBase(&g_CharacterDat, classes.data(), classes.size(), "char.dat"));
        // Must follow the binding, because the experience values come from the class row just
        // bound, and the levels set below are looked up in them.
        gBuildExpTable();
        clsCharacter* held = nullptr;
        clsCharacter* foe = nullptr;
        if (aimed) {
            Thrower(4, 2, 1);
            held = mHeld;
            foe = Enemy(2, 20, 22);
        } else {
            // Without an aim, both foes are put on the landing cell from the start and the throw
            // phase is entered directly.
            Ally(0, 20, 20);
            foe = Enemy(2, 20, 22);
            held = Enemy(1, 20, 22);
            held->mPos[1] = foe->mPos[1];
            g_BattleWork.mThrownUnit = 1;
            // No request was raised, so the landing finds nothing prepared and has to build the
            // merged record itself.
            g_BattleWork.mMergeRequest = 0;
            g_BattleThrowRecord.mClear();  // nothing was prepared in this battle
            gSetBattlePhaseClear(BATTLE_PHASE_THROW);
        }
        // Levels 10 and 20 must add up to 30. The experience is set to match each level, so that
        // record and table agree before the merge.
        for (const auto& [unit, level] : {std::pair{held, 10}, std::pair{foe, 20}}) {
            unit->mRecord->classRow = 0;
            unit->mRecord->level = static_cast<int16_t>(level);
            unit->mRecord->exp = gGetExpForLevel(0, level);
        }
        held->mRecord->origin = foe->mRecord->origin = 1;  // a foe's side byte
        held->mShareLink = foe->mShareLink = -1;
        // An open merge challenge of the mode-points battles, its counter at
        // its size: a prepared merge meets it.
        gSetGameFlag(3434);
        g_BattleChallenge = {};
        g_BattleChallenge.mActive = 1;
        g_BattleChallenge.mKind = 6;
        g_BattleChallenge.mSize = 2;
        g_BattleChallenge.mCounter = 2;
        g_BattleChallenge.mPoints = 7;
        // Kept as a baseline, so the check measures what this merge adds, 7 points or none,
        // whatever the value was before.
        const int32_t modePoints = gGetModePointValue();
        if (aimed) {
            Frames(1);
            ASSERT_EQ(g_ThrowJudgement.mCode, THROW_OK);
            // Aiming alone raises the request, ahead of the confirm, once the frame has judged a
            // foe as the landing's target.
            EXPECT_EQ(g_BattleWork.mMergeRequest, 1);
            Press(kDecide);
            ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_THROW);
        }
        RunWhile(BATTLE_PHASE_THROW);
        if (aimed) {
            EXPECT_GT(g_BattleWork.mMergeStepCount, 0);  // the preparation took frames
        }
        // The absorbed unit is defeated and vanishes with its defeat motion.
        const bool heldStays = held->mIsActive() && !gIsUnitDefeated(*held);
        // For two truth values, unequal means that exactly one unit remains. Which of the two it
        // is stays open, and the checks below follow the survivor.
        EXPECT_NE(heldStays, foe->mIsActive() && !gIsUnitDefeated(*foe));
        clsCharacter* merged = heldStays ? held : foe;
        ASSERT_NE(merged->mRecord, nullptr);
        EXPECT_EQ(merged->mRecord->level, 30);
        EXPECT_EQ(merged->mRecord->classId, 1020);
        EXPECT_TRUE(merged->mIsMerged());
        EXPECT_EQ(merged->mSide, merged->mRecord->origin);
        EXPECT_TRUE(Played(23));  // the merge effect's sound
        EXPECT_EQ(g_BattleChallenge.mMetCount, aimed ? 1 : 0) << "only a prepared merge meets the challenge";
        EXPECT_EQ(gGetModePointValue(), modePoints + (aimed ? 7 : 0));
        EXPECT_EQ(Played(25), aimed);
        g_BattleChallenge = {};
        gClearGameFlag(3434);
    }
    // Puts the shared class table back, since the rows bound above belong to a local that ends
    // with this test.
    g_CharacterDat.mRows = savedRows;
    g_CharacterDat.mCount = savedCount;
}

// A party unit leaving a random floor by an exit carries a class-5222 unit
// out: it counts as a capture of the battle; on another map kind it does
// not.
TEST_F(Throw, AClass5222UnitCarriedOffTheFloorCountsAsACapture) {
    for (const uint8_t mapType : {uint8_t{3}, uint8_t{0}}) {
        SCOPED_TRACE(mapType);
        TearDown();
        SetUp();
        // Map type 3 is the random floor and 0 stands for the other kinds; the set-up is otherwise
        // the same in both rounds.
        g_GameWork.g_MapType = mapType;
        g_GameWork.capturedSpecialUnits = 0;
        g_RandomFloorInfo.mFloorNumber = 3;
        clsCharacter* leaver = Ally(0, 20, 20);
        clsCharacter* special = Enemy(1, 20, 20);
        special->mRecord->classId = 5222;
        // The leaver itself is an ordinary party unit. The capture is counted for the unit it
        // carries, so the link must be set on both.
        leaver->mCarrying = 1;
        special->mCarriedBy = 0;
        gLeaveFloorByExit(leaver, 0);
        EXPECT_EQ(g_GameWork.capturedSpecialUnits, mapType == 3 ? 1 : 0);
    }
}

}  // namespace
