// Phase 21, the walk of a move order and its arrival, on the cursor tests'
// flat map. The unit stands at its destination with no route left to walk
// (as an order of code 0 leaves it), so each case shows what arrival does.

#include "game/rt560e/screens/battle/unit_walk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/bonus_gauge.h"
#include "game/rt560e/flows/battle/battle_results.h"
#include "game/rt560e/flows/battle/unit_turn_marks.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/screens/battle/exit_standins.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"

namespace {

using fixtures::BattlePhaseDriver;

// Calls the walk of a move order on a 40 by 40 flat map and checks what arrival does to the phase
// stack, the unit and the shared battle state. Walker puts a unit on a cell with an empty route
// and pushes phases 20 and 21 over the field, so one call of gBattleUnitWalk can already reach
// arrival. A case then adds a marker, a second unit or the lift flag, calls the walk and reads the
// globals back. Hooks append notices and voices to global lists, which have to be emptied before a
// case counts them.
constexpr float kWalkGround = -10.0f;

// The notices shown, observed through the notice table.
std::vector<std::string> g_WalkNotices;
void RecordWalkNotice(const char* first, const char*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    // A std::string cannot be built from a null pointer, so a null text is kept as an empty entry
    // and the notice still counts.
    g_WalkNotices.emplace_back(first != nullptr ? first : "");
}

class UnitWalk : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        terraintest::ResetFlatMap(40, 40);
        cursortest::ResetHeights(kWalkGround);
        g_MapGimmicks.mClear();
        gClearUnitTurnMarks();
        gResetBattleResults();
        g_BattleWork.liftOnArrival = 0;
        g_GameWork.g_MapType = 3;
        // Level 12 does not end in 9, so an exit reached in a case shows its popup unless the case
        // sets another level.
        g_GameWork.randomFloorLevel = 12;
        g_WalkNotices.clear();
        // Starts from a copy of the current table so that only the window entry changes. The copy
        // is a member, which keeps the pointer passed on valid until TearDown withdraws it.
        mHooks = gBattleNoticeHooks();
        mHooks.mWindow = RecordWalkNotice;
        gSetBattleNoticeHooks(&mHooks);
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
    }
    void TearDown() override {
        // The driver goes first, while the map, the units and the hooks it ran with are still in
        // place.
        mDriver.reset();
        gSetBattleNoticeHooks(nullptr);
        // g_BattleUnits outlives the case, so a unit left active would show up on the next test's
        // board.
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        g_MapGimmicks.mClear();
        g_GameWork.g_MapType = 0;
        g_GameWork.randomFloorLevel = 0;
        terraintest::ResetFlatMap(0, 0);
        cursortest::ResetHeights();
        CursorScene::TearDown();
    }
    // A unit of the side standing on the cell with nothing left to walk; it
    // is the acting unit and phase 21 is current over the field.
    clsCharacter* Walker(int32_t i, int32_t side, int32_t cx, int32_t cz) {
        stcCharaRecord* r = Record(i, 1020);
        r->origin = static_cast<uint8_t>(side);
        clsCharacter* u = Place(i, r, 1020, cx, cz);
        u->mSide = static_cast<uint8_t>(side);
        u->mPos[1] = u->mGroundY = kWalkGround;
        // Route length, step and glide frames all at zero mean there is nothing left to walk.
        u->mRouteLength = 0;
        u->mRouteStep = 0;
        u->mMoveFramesLeft = 0;
        // The last call wins: with two walkers the second is the acting unit, which the lift case
        // relies on.
        g_BattleWork.activeUnit = i;
        // The field phase is set first and the other two are pushed over it, so 21 is current when
        // the walk is called.
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        gPushBattlePhase(BATTLE_PHASE_UNIT_ANIM_20);
        gPushBattlePhase(BATTLE_PHASE_EVENT_21);
        return u;
    }
    static bool BackOnTheField() {
        // Depth counts the phases above the bottom one. Walker leaves field, 20 and 21, which is
        // depth 2; after arrival only the wait stands over the field, which is depth 1.
        return BattlePhaseDriver::Phase() == BATTLE_PHASE_WAIT_UNITS && BattlePhaseDriver::Depth() == 1 &&
               g_BattleWork.phaseStack[0] == BATTLE_PHASE_FIELD;
    }
    stcBattleNoticeHooks mHooks{};
    std::unique_ptr<BattlePhaseDriver> mDriver;
};

TEST_F(UnitWalk, ArrivalReplacesTheStackWithTheFieldAndTheUnitWait) {
    clsCharacter* u = Walker(2, 0, 10, 10);
    EXPECT_EQ(gBattleUnitWalk(5), 5) << "the value passes through";
    EXPECT_TRUE(BackOnTheField());
    EXPECT_EQ(u->mShadowMode, 1);
    // The mark is set even though the route was empty and no step was taken.
    EXPECT_EQ(gUnitTurnMarks(2).mWalkStarted, 1);
    EXPECT_TRUE(g_WalkNotices.empty());
}

TEST_F(UnitWalk, ATurnWiderThanNinetyDegreesHoldsTheWalk) {
    clsCharacter* u = Walker(2, 0, 10, 10);
    u->mFacing = 0;
    // From facing 0 to target 135 is a turn of 135 degrees, past the limit of 90, so the first
    // call must leave phase 21 current.
    u->mTurnTarget = 135;
    u->mTurnLeft = u->mTurnTotal = 20;
    gBattleUnitWalk(0);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_EVENT_21) << "the unit first turns";
    // No frame runs between the two calls, so the case turns the unit by hand. 135 - 60 leaves 75
    // degrees, which is inside the limit.
    u->mFacing = 60;
    gBattleUnitWalk(0);
    EXPECT_TRUE(BackOnTheField()) << "within 90 degrees the walk goes on";
}

TEST_F(UnitWalk, AnotherGlidingUnitDelaysArrival) {
    Walker(2, 0, 10, 10);
    clsCharacter* other = Place(5, Record(5, 1020), 1020, 20, 20);
    // The walker in slot 2 has finished its own route; the frames left on slot 5 alone keep it
    // from arriving. They stay at 4 until the case clears them.
    other->mMoveFramesLeft = 4;
    gBattleUnitWalk(0);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_EVENT_21);
    EXPECT_EQ(g_BattleUnits[2].mMovingFlag, 1) << "the walker still counts as moving";
    other->mMoveFramesLeft = 0;
    gBattleUnitWalk(0);
    EXPECT_TRUE(BackOnTheField());
    EXPECT_EQ(g_BattleUnits[2].mMovingFlag, 0) << "arrival ends the move";
}

TEST_F(UnitWalk, TheBasePanelTakesTheUnitOffTheBoardKeepingItsStates) {
    clsCharacter* u = Walker(2, 0, 10, 10);
    // Cells are 12 units wide, so 10 * 12 = 120 is the near edge of cell 10. The assertion below
    // makes sure that the marker really lies under the walker.
    g_MapGimmicks.mPlaceStartMarker(10 * 12, 10 * 12);
    ASSERT_TRUE(g_MapGimmicks.mIsStartMarkerOnCell(10, 10));
    // The two states get different values, so storing them in each other's byte would fail the
    // checks below.
    u->mActionState = 2;
    u->mMoveState = 1;
    // The record is taken before the walk, so it can be read without going through a unit that has
    // left the board.
    stcCharaRecord* record = u->mRecord;
    gBattleUnitWalk(0);
    EXPECT_FALSE(u->mIsActive());
    EXPECT_EQ(record->battleBytes[kEntryStateByteA], 2);
    EXPECT_EQ(record->battleBytes[kEntryStateByteB], 1);
    EXPECT_EQ(g_ReturnedUnits, 1);
    EXPECT_TRUE(BackOnTheField());
}

TEST_F(UnitWalk, ExitGimmicks) {
    // The expected phase also decides the other checks: only a row that expects phase 1006 wants
    // the battle-ended flag, an emptied stack and the exit gimmick set.
    const struct {
        const char* name;
        int32_t side;
        int32_t level;
        int32_t phase;
        size_t notices;
    } cases[] = {
        {"a player unit ends the floor", 0, 12, BATTLE_PHASE_END_1006, 1},
        {"an enemy ends nothing", 1, 12, BATTLE_PHASE_WAIT_UNITS, 0},
        {"a floor ending in 9 ends without a popup", 0, 19, BATTLE_PHASE_END_1006, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one fixture, so notices, gimmicks and the ended flag are reset here;
        // otherwise the flag set by the first row would fail the second.
        g_WalkNotices.clear();
        g_MapGimmicks.mClear();
        g_GameWork.randomFloorLevel = static_cast<uint16_t>(c.level);
        g_PostBattleFlag = 0;
        clsCharacter* u = Walker(2, c.side, 10, 10);
        g_MapGimmicks.mPlaceFloorGimmick1(10 * 12, 10 * 12);
        gBattleUnitWalk(0);
        EXPECT_EQ(BattlePhaseDriver::Phase(), c.phase);
        EXPECT_EQ(g_WalkNotices.size(), c.notices);
        EXPECT_EQ(g_PostBattleFlag, c.phase == BATTLE_PHASE_END_1006 ? 1 : 0) << "the battle ended";
        if (c.phase == BATTLE_PHASE_END_1006) {
            // Depth 0 means that the end phase is the only one on the stack, with not even the
            // field below it.
            EXPECT_EQ(BattlePhaseDriver::Depth(), 0) << "the end replaces the stack";
            EXPECT_EQ(g_FloorExitGimmick, 1);
        }
        u->mActive = 0;
    }
}

TEST_F(UnitWalk, ALiftSearchThatFindsNoUnitLeavesTheMoverWhereItArrived) {
    clsCharacter* u = Walker(2, 0, 10, 10);
    // The lift is asked for, but no second unit stands on the cell, so the search comes back
    // empty.
    g_BattleWork.liftOnArrival = 1;
    gBattleUnitWalk(0);
    EXPECT_EQ(g_BattleWork.liftOnArrival, 0) << "the lift is settled";
    EXPECT_EQ(u->mCarriedBy, -1) << "nothing lifted the mover";
    // 10 * 12 + 6 = 126 is the middle of cell 10, where Walker put the unit.
    EXPECT_FLOAT_EQ(u->mPos[0], 10 * 12 + 6.0f);
    EXPECT_TRUE(BackOnTheField());
}

// The lifter's voices (kind, character, volume) heard while it lifts.
struct LiftVoice {
    int32_t kind, character, volume;
    // Lets whole lists be compared, so a missing, extra or misordered voice fails as well as a
    // wrong number.
    bool operator==(const LiftVoice&) const = default;
};
std::vector<LiftVoice> g_LiftVoices;
void ObserveLiftVoice(int32_t kind, int32_t character, int32_t volume) {
    g_LiftVoices.push_back({kind, character, volume});
}

TEST_F(UnitWalk, TheUnitBelowLiftsTheMover) {
    // The lifter is placed first, so that the second call leaves unit 2 as the acting unit on the
    // same cell.
    clsCharacter* below = Walker(3, 0, 10, 10);
    clsCharacter* u = Walker(2, 0, 10, 10);
    below->mMoveState = 1;
    g_BattleWork.liftOnArrival = 1;
    mDriver->ClearSounds();
    g_LiftVoices.clear();
    // The hook is in place for this one call only, so voices from elsewhere stay out of the list.
    gSetVoicePlayedHook(ObserveLiftVoice);
    gBattleUnitWalk(0);
    gSetVoicePlayedHook(nullptr);
    // The character number is the lifter's model number plus its record's variant.
    const std::vector<LiftVoice> lifterCalls = {{5, below->mGetModelNumber() + below->mRecord->variant, 128}};
    EXPECT_EQ(g_LiftVoices, lifterCalls) << "the lifter calls out as it takes the unit up";
    // The link is held on both sides: the mover names its carrier, slot 3, and the carrier names
    // its load, slot 2.
    EXPECT_EQ(u->mCarriedBy, 3);
    EXPECT_EQ(below->mCarrying, 2);
    EXPECT_EQ(below->mMoveState, 2) << "a unit that had moved once lifts and moves no further";
    EXPECT_EQ(gUnitTurnMarks(2).mLifter, 3);
    EXPECT_TRUE(mDriver->Played(31));
    EXPECT_EQ(g_BattleWork.liftOnArrival, 0);
}

}  // namespace
