// The lift target list (phase 130) and the tower choice (phase 131), driven
// through the battle task. The message window hook is observed for the
// refusals' texts.

#include "game/rt560e/screens/battle/lift_target.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/geo_blocks.h"
#include "game/rt560e/flows/battle/unit_turn_marks.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/range_overlay.h"
#include "game/rt560e/commands/system/system_commands.h"
#include "game/rt560e/screens/battle/choice_windows.h"
#include "game/rt560e/screens/battle/command_menu.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"

namespace {

// Height of the map's ground and of the units placed on it. Smaller y is higher up, so a test that
// wants one unit above another looks for a lower number than this one.
constexpr float kLiftGround = -10.0f;
// Button numbers as Press hands them to the input. The wheel is not among them, because it arrives
// as a bit in the mouse word.
constexpr int32_t kLiftDecideKey = 8, kLiftCancelKey = 7, kTowerNextKey = 5;
constexpr uint32_t kLiftWheelDown = 0x400000;

using fixtures::BattlePhaseDriver;

// Holds one entry for each message window call. SetUp empties it, so a size of 1 means the test
// itself caused exactly one refusal.
std::vector<std::string> g_LiftMessages;
// Takes the place of the message window and keeps only the second text. A null text is stored as
// an empty string, so the call still counts and no std::string is built from null.
void RecordMessage(int32_t, int32_t, int32_t, int32_t, int32_t, const int32_t*, const char*, const char* text2,
                   int32_t) {
    g_LiftMessages.push_back(text2 != nullptr ? text2 : "");
}

class LiftPhases : public cursortest::CursorScene {
protected:
    // The stack is built as field, then unit command menu, so a phase pushed by a test sits at
    // depth 2 and a plain pop lands on the menu.
    void SetUp() override {
        CursorScene::SetUp();
        // The records are sized before any unit is placed, because a later resize can move them
        // and leave a placed unit on its old record. Sixteen is enough for the acting unit and
        // nine candidates.
        mRecords.resize(16);
        terraintest::ResetFlatMap(30, 30);
        cursortest::ResetHeights(kLiftGround);
        // The current hooks are copied first so that only the message window changes and the other
        // entries keep their values.
        hooks = gChoiceWindowHooks();
        hooks.mMessageWindow = RecordMessage;
        gSetChoiceWindowHooks(&hooks);
        g_LiftMessages.clear();
        stcBattleWork& w = g_BattleWork;
        w.activeUnit = 0;
        // With -1 the lift menu counts as opened from the command menu.
        // CancelReturnsToTheMenuOrToTheField sets 1 to get the shortcut's way out.
        w.mShortcutKind = -1;
        w.mPreviewUnit = -1;
        u = Fighter(0, 10, 10);
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
        gPushBattlePhase(BATTLE_PHASE_UNIT_COMMAND);
        cursortest::KeepBattleGoing();
    }
    void TearDown() override {
        // The driver goes first, while the units, the map and the lists it was running on are
        // still in place.
        mDriver.reset();
        gSetChoiceWindowHooks(nullptr);
        cursortest::ReleaseButtons();
        cursortest::TheInput() = {};
        // The units, counts and overlay are globals that outlive the fixture, so whatever a test
        // filled in has to be emptied here for the next one.
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        g_BattleWork.mLiftCandidateCount = g_BattleWork.mLiftObjectFlagCount = 0;
        g_BattleWork.mTowerCount = 0;
        gClearRangeOverlay();
        terraintest::ResetFlatMap(0, 0);
        cursortest::ResetHeights();
        CursorScene::TearDown();
    }
    // Puts unit i on record i. The y position and the ground height get the same value, so the
    // unit starts out standing on the ground and not above it.
    clsCharacter* Fighter(int32_t i, int32_t cx, int32_t cz) {
        stcCharaRecord* r = Record(i, 1010);
        clsCharacter* f = Place(i, r, 1010, cx, cz);
        f->mPos[1] = f->mGroundY = kLiftGround;
        return f;
    }
    // n candidates beside the acting unit with their lift object flags.
    void Candidates(std::initializer_list<int16_t> flags) {
        stcBattleWork& w = g_BattleWork;
        int16_t i = 0;
        for (int16_t flag : flags) {
            // Unit 0 is the acting unit, so candidate i is unit i + 1. The cells fill a block
            // three wide: i = 0 gives (11, 9), i = 4 gives (12, 10) and i = 8 gives (13, 11), and
            // none falls on the acting unit's (10, 10).
            Fighter(i + 1, 11 + i % 3, 9 + i / 3);
            w.mLiftCandidates[i] = static_cast<int16_t>(i + 1);
            w.mLiftObjectFlags[i] = flag;
            ++i;
        }
        // The two arrays run in parallel, entry for entry, so their counts have to stay equal.
        w.mLiftCandidateCount = w.mLiftObjectFlagCount = i;
        // Row and scroll position are kept in a global, so they are put back to the start before
        // the phase is pushed over the finished list.
        g_BattleMenuWork.mLiftListRow = g_BattleMenuWork.mLiftListFirst = 0;
        gPushBattlePhase(BATTLE_PHASE_SELECT_130);
    }
    // A tower of n: the acting unit at the bottom, each carrying the next.
    void Tower(int32_t n) {
        stcBattleWork& w = g_BattleWork;
        // The list runs from the bottom upwards. For n = 4 it is 0, 1, 2, 3, with unit 0 carrying
        // 1, 1 carrying 2 and 2 carrying 3, so list position and unit index are the same number.
        w.mTowerList[0] = 0;
        for (int32_t i = 1; i < n; ++i) {
            clsCharacter* c = Fighter(i, 10, 10);
            gGetBattleUnit(i - 1)->mLiftUnit(c);
            w.mTowerList[i] = static_cast<int16_t>(i);
        }
        w.mTowerCount = static_cast<int16_t>(n);
        g_TowerChoice = 0;
        gPushBattlePhase(BATTLE_PHASE_LIFT_MENU);
    }
    // Runs exactly one frame with the given input, then lets go of everything, so that two calls
    // in a row are two separate presses. An empty list runs an idle frame, which the tests use to
    // let a pushed phase take its first step.
    void Press(std::initializer_list<int32_t> buttons, uint32_t mouse = 0) {
        std::map<int32_t, int32_t> pressed;
        for (int32_t b : buttons) pressed[b] = 2;
        cursortest::SetButtons({}, pressed);
        cursortest::TheInput().mouseBits = mouse;
        mDriver->Frame();
        cursortest::ReleaseButtons();
        cursortest::TheInput().mouseBits = 0;
    }
    clsCharacter* u = nullptr;
    // A member and not a local of SetUp, because its address is handed to the setter and has to
    // stay valid until TearDown passes null.
    stcChoiceWindowHooks hooks{};
    std::unique_ptr<BattlePhaseDriver> mDriver;
};

TEST(TowerChoice, ATowerOfFourOffersChoicesZeroToTwoAndWraps) {
    // A tower of n has n - 1 choices, since the top member carries nobody it could throw. With n =
    // 4 the step after 2 goes back to 0, and with n = 2 the only choice leads to itself.
    EXPECT_EQ(gNextTowerChoice(0, 4), 1);
    EXPECT_EQ(gNextTowerChoice(1, 4), 2);
    EXPECT_EQ(gNextTowerChoice(2, 4), 0);
    EXPECT_EQ(gPreviousTowerChoice(0, 4), 2);
    EXPECT_EQ(gPreviousTowerChoice(2, 4), 1);
    EXPECT_EQ(gNextTowerChoice(0, 2), 0) << "a pair has one choice";
}

TEST_F(LiftPhases, NextStepsThroughTheTowerOfFourAndTheThrowerFollows) {
    Tower(4);
    Press({});
    // The thrower is already set after an idle frame, before any key has moved the choice.
    EXPECT_EQ(g_BattleWork.mThrower, 0);
    const int32_t expected[] = {1, 2, 0};
    for (int32_t choice : expected) {
        Press({kTowerNextKey});
        EXPECT_EQ(g_TowerChoice, choice);
        EXPECT_EQ(g_BattleWork.mThrower, g_BattleWork.mTowerList[choice]);
    }
    EXPECT_TRUE(mDriver->Played(2));
}

// The cursor stays at the height of the member the tower choice points at,
// frame after frame, not at its cell's standing height.
TEST_F(LiftPhases, TheCursorStaysAtTheChosenMembersHeight) {
    // Heights are set by hand after the lifts: unit 1 at -34, unit 2 at -58 and unit 3 at -82,
    // with unit 0 left at -10. Each choice therefore has a height of its own that the cursor can
    // be told apart by.
    Tower(4);
    // The members stand on one another, each 24 higher.
    for (int32_t i = 1; i < 4; ++i) g_BattleUnits[i].mPos[1] = kLiftGround - 24.0f * static_cast<float>(i);
    for (int32_t choice : {1, 2, 0}) {
        SCOPED_TRACE(choice);
        Press({kTowerNextKey});
        const clsCharacter* member = gGetBattleUnit(g_BattleWork.mTowerList[choice]);
        ASSERT_NE(member, nullptr);
        // Idle frames follow the key press because a cursor set right once could still be pulled
        // back to the cell's height by a later frame.
        for (int32_t frame = 0; frame < 3; ++frame) {
            Press({});
            EXPECT_FLOAT_EQ(g_Cursor.mPos[1], member->mPos[1]) << "frame " << frame;
        }
    }
    // Guards the loop above: if the members stood at ground level, the cursor would match them
    // even when it followed the cell.
    EXPECT_LT(gGetBattleUnit(g_BattleWork.mTowerList[2])->mPos[1], kLiftGround) << "the members stand above the ground";
}

TEST_F(LiftPhases, AMemberThatSpentItsActionCannotThrow) {
    Tower(4);
    // Unit 0 is the choice the menu opens with, so its spent action is the one that decides the
    // outcome.
    gGetBattleUnit(0)->mActionState = 2;
    Press({});
    Press({kLiftDecideKey});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_LIFT_MENU);
    EXPECT_TRUE(mDriver->Played(4));
    ASSERT_EQ(g_LiftMessages.size(), 1u);
    // The text table may have no entry here. Both sides then become an empty string, the
    // recorder's by its own null rule and this one by the same fallback.
    EXPECT_EQ(g_LiftMessages[0], gGetText(20330) != nullptr ? gGetText(20330) : "");
}

TEST_F(LiftPhases, DecideThrowsFromTheChosenMemberOverTheBase) {
    Tower(4);
    Press({kTowerNextKey});
    // The height is moved away from the base's -10 so that the copy made by the throw shows. Equal
    // values from the start would prove nothing.
    gGetBattleUnit(1)->mGroundY = -40.0f;
    Press({kLiftDecideKey});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_THROW_TARGET);
    EXPECT_EQ(gGetBattleUnit(1)->mGroundY, gGetBattleUnit(0)->mGroundY) << "the landing height of the base";
    EXPECT_TRUE(mDriver->Played(1));
}

TEST_F(LiftPhases, CancelReturnsToTheMenuOrToTheField) {
    Tower(3);
    Press({kLiftCancelKey});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_UNIT_COMMAND) << "opened from the menu: popped";
    // The first cancel left the command menu on top, so the second lift menu is opened over it.
    // Depth 0 afterwards shows that the menu entry went as well, not just the lift menu.
    g_BattleWork.mShortcutKind = 1;
    gPushBattlePhase(BATTLE_PHASE_LIFT_MENU);
    Press({kLiftCancelKey});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD) << "opened by the shortcut: the field";
    EXPECT_EQ(BattlePhaseDriver::Depth(), 0);
}

// One refusal: the candidate's lift object flag and the id of the text the decide must show.
struct RefusalCase {
    const char* name;
    int16_t flag;
    uint32_t text;  // 0: nothing happens
};

// Adds the parameter to the existing fixture, so the refusal tests keep its Candidates and Press
// helpers.
class LiftRefusals : public LiftPhases, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LiftRefusals, ACandidateThatCannotBeLiftedStaysDown) {
    const RefusalCase& c = GetParam();
    Candidates({c.flag});
    Press({});
    Press({kLiftDecideKey});
    // -1 in mCarrying means that the unit carries nobody.
    EXPECT_EQ(u->mCarrying, -1);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_SELECT_130);
    // A flag without a text leaves the list open and silent, so the sound and message checks below
    // do not apply to it.
    if (c.text == 0) {
        EXPECT_TRUE(g_LiftMessages.empty());
        return;
    }
    EXPECT_TRUE(mDriver->Played(4));
    ASSERT_EQ(g_LiftMessages.size(), 1u);
    EXPECT_EQ(g_LiftMessages[0], gGetText(c.text) != nullptr ? gGetText(c.text) : "");
}
// The case's name becomes the last part of the test's name, so names must be unique and hold no
// spaces.
INSTANTIATE_TEST_SUITE_P(Flags, LiftRefusals,
                         ::testing::Values(RefusalCase{"ObjectStack", 1, 20422}, RefusalCase{"Blocked", 2, 20115},
                                           RefusalCase{"Other", 3, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiftPhases, DecideLiftsTheCandidateOntoTheActingUnit) {
    // Two candidates, units 1 and 2. The list opens on the first, and one step down makes unit 2
    // the one that is lifted.
    Candidates({0, 0});
    Press({});
    EXPECT_EQ(g_BattleWork.cursorUnit, 1);
    Press({1 /* down */});
    gUnitTurnMarks(2).mLiftBytes[0] = 5;
    // A group from before the lift: no geo symbol stands on this map, so
    // the rebuild the lift ends with leaves none.
    g_GeoGroupCount = 1;
    g_GeoGroupSize[0] = 2;
    g_GeoGroups[0][0] = 3;
    g_GeoGroups[0][1] = 4;
    Press({kLiftDecideKey});
    EXPECT_EQ(g_GeoGroupCount, 0) << "the geo groups are rebuilt";
    clsCharacter* lifted = gGetBattleUnit(2);
    EXPECT_EQ(gUnitTurnMarks(2).mLiftBytes[1], 5) << "the lift keeps the current lift byte as the previous";
    EXPECT_EQ(gUnitTurnMarks(2).mLiftBytes[0], 0);
    // Turn marks are global and TearDown leaves them alone, so the byte this test caused is
    // cleared by hand.
    gUnitTurnMarks(2).mLiftBytes[1] = 0;
    EXPECT_EQ(u->mCarrying, 2);
    EXPECT_EQ(lifted->mCarriedBy, 0);
    EXPECT_EQ(u->mActionState, 1);
    EXPECT_EQ(lifted->mPos[0], u->mPos[0]);
    EXPECT_EQ(lifted->mPos[2], u->mPos[2]);
    EXPECT_LT(lifted->mPos[1], u->mPos[1]) << "on the lifter's head";
    EXPECT_TRUE(mDriver->Played(31));
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_WAIT_UNITS);
    EXPECT_EQ(BattlePhaseDriver::Depth(), 1) << "phase 180 over the field";
}

TEST_F(LiftPhases, WhileCarryingTheCellsInFrontOfTheActingUnitAreMarkedEachFrame) {
    clsCharacter* carried = Fighter(1, 10, 10);
    // The acting unit already carries someone when the phase opens, which turns the phase from a
    // choice of candidates into the marking of cells.
    u->mLiftUnit(carried);
    // Facing 0 looks towards +z and the word set to 2 gives two cells, so from (10, 10) the marks
    // are expected on (10, 11) and (10, 12).
    u->mFacing = 0;
    u->mThreeWords[1] = 2;
    g_BattleWork.cursorUnit = 1;
    gPushBattlePhase(BATTLE_PHASE_SELECT_130);
    for (int32_t frame = 0; frame < 2; ++frame) {
        Press({});
        ASSERT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_SELECT_130) << "no decide while carrying";
        // Still 2 in the second frame: the marks are made anew each time and do not pile up to 4.
        ASSERT_EQ(gGetFrontCellMarkCount(), 2) << frame;
        for (int32_t i = 0; i < 2; ++i) {
            const stcFrontCellMark* m = gGetFrontCellMark(i);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->mCell[0], 10);
            EXPECT_EQ(m->mCell[1], 11 + i);
            EXPECT_EQ(m->mKind, 3);
        }
    }
    u->mThreeWords[1] = 0;
}

TEST_F(LiftPhases, NineCandidatesShowEightRowsAndTheWheelMovesTheFirstRowToOne) {
    // Nine entries in eight rows leave one step of scrolling, so 9 - 8 = 1 is the furthest the
    // first row can go.
    Candidates({0, 0, 0, 0, 0, 0, 0, 0, 0});
    Press({});
    Press({}, kLiftWheelDown);
    EXPECT_EQ(g_BattleMenuWork.mLiftListFirst, 1);
}

TEST_F(LiftPhases, CancelLeavesTheListWithoutLifting) {
    Candidates({0});
    Press({});
    Press({kLiftCancelKey});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_UNIT_COMMAND);
    EXPECT_EQ(u->mCarrying, -1);
    EXPECT_TRUE(mDriver->Played(3));
}

}  // namespace

// The script's lift puts the lifted unit on the top of the lifter's tower,
// however tall: the tower's list has room for every battle unit.
TEST_F(LiftPhases, TheScriptsLiftPutsTheUnitOnTheTopOfATowerTallerThanSixtyFour) {
    // Units 0 to 69 form the tower and unit 70 is the one to lift, which is why 71 records are
    // needed.
    constexpr int32_t kHeight = 70;
    // More records, and the acting unit placed again on its moved record.
    mRecords.resize(kHeight + 1);
    u = Fighter(0, 10, 10);
    for (int32_t i = 1; i < kHeight; ++i) gGetBattleUnit(i - 1)->mLiftUnit(Fighter(i, 10, 10));
    clsCharacter* lifted = Fighter(kHeight, 12, 12);
    Script::stcScriptCallContext context{};
    // The call names unit 0, the bottom of the tower, as the lifter, yet the new unit must end up
    // on unit 69.
    EXPECT_EQ(Script::SystemHandlers::LiftUnit(nullptr, &context, 0, static_cast<short>(kHeight)), 1);
    EXPECT_EQ(gGetBattleUnit(kHeight - 1)->mCarrying, lifted->mUnitIndex);
    EXPECT_NE(u->mCarrying, lifted->mUnitIndex);
    // The count leaves out the unit asked about: 71 units stand in the tower and 70 of them are
    // above u.
    EXPECT_EQ(gGetUnitTower(u, nullptr), kHeight);
}
