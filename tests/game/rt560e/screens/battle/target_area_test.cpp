/*
 * Checks how a skill is aimed in battle: the pure rules for range, key repeat and messages first,
 * then the whole aiming phase driven by injected button presses, the windows drawn beside it, and
 * the damage of walking while aiming. The phase tests share one path: a helper binds a skill,
 * places the acting unit and enters the phase, then the test adds foes, moves the cursor and runs
 * frames. Results are read back from globals such as the battle work, the action queue, the sub
 * cursors and the unit records. Those globals outlive a test, so tests that change shared input or
 * marker state put it back.
 */
#include "game/rt560e/screens/battle/target_area.h"

#include <gtest/gtest.h>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/rules/battle/team_relations.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/screens/battle/battle.h"
#include "game/rt560e/screens/battle/choice_windows.h"
#include "game/rt560e/screens/battle/command_menu.h"
#include "game/rt560e/screens/battle/field_hud.h"
#include "tests/game/rt560e/screens/battle/command_scene.h"
#include "anm/tovanm.h"

namespace {

using namespace commandtest;


// Shape 0 takes a cell when |dx| + |dz| is at most the range, so at range 2 the offset (1,1) is in
// and (2,1) is out. Shape 1 also needs exactly one offset to be non-zero: (1,1) fails at range 2,
// and so does the user's own cell, which shape 0 takes even at range 0.
TEST(TargetRange, ShapeZeroIsADiamondWithTheUserShapeOneTheFourLines) {
    struct Case {
        int32_t range, shape, dx, dz;
        bool in;
    };
    const Case cases[] = {
        {0, 0, 0, 0, true},  {0, 0, 1, 0, false}, {1, 1, 0, 0, false}, {1, 1, 1, 0, true},  {1, 1, 0, -1, true},
        {1, 1, 1, 1, false}, {2, 0, 1, 1, true},  {2, 1, 1, 1, false}, {2, 1, 0, 2, true},  {2, 0, 2, 1, false},
        {3, 1, -3, 0, true}, {3, 1, -4, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gIsCellInRange(20, 20, 20 + c.dx, 20 + c.dz, c.range, c.shape), c.in)
            << "range " << c.range << " shape " << c.shape << " at " << c.dx << "," << c.dz;
    }
}

TEST(TargetRange, HeldDirectionStepsAtFramesOneTwentyThenEveryFive) {
    // The caller owns the counter and must pass the same one every frame, because the repeat
    // timing lives in it alone.
    int32_t counter = 0;
    std::vector<int32_t> steps;
    for (int32_t frame = 1; frame <= 36; ++frame) {
        if (gStepDirectionRepeat(counter, true)) steps.push_back(frame);
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{1, 20, 25, 30, 35}));
    // One frame with the direction released restarts the timing, so the next held frame steps at
    // once instead of waiting for the next multiple of five.
    gStepDirectionRepeat(counter, false);
    EXPECT_TRUE(gStepDirectionRepeat(counter, true));
}

TEST(TargetAreaMessages, TheFirstThatAppliesIsShown) {
    struct Case {
        // The rows below fill this struct by position, so reordering its members changes what each
        // row tests without a compile error.
        stcAreaCheck check;
        uint32_t text;
    };
    // The order of precedence is the point here. The first row also carries the values that give
    // 30012, 30035, 30072 and 30058 in later rows, and 30071 still wins. The last row has one
    // target and nothing wrong, which gives 0 for no message.
    const Case cases[] = {
        {{0, 0, 1, 1, 0, 3, true, true, true}, 30071},      // a fighter on a landing cell comes first
        {{0, 2, 0, 0, 0, 0, false, false, false}, 30053},   // out of reach, no target
        {{0, 0, 0, 0, 0, 0, false, false, false}, 30052},   // nothing at all
        {{0, 0, 0, 0, 0, 2, true, false, false}, 30035},    // targets, yet a cell too high
        {{0, 0, 0, 0, 0, 2, false, true, false}, 30072},
        {{1, 0, 0, 0, 0, 0, false, false, false}, 30018},
        {{0, 0, 0, 1, 0, 1, false, false, false}, 30012},
        {{0, 0, 0, 0, 0, 1, false, false, true}, 30058},
        {{0, 0, 0, 0, 0, 1, false, false, false}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(gTargetAreaMessage(c.check), c.text);
}

// ------------------------------------------------------------------ the phase through the battle task

class TargetArea : public CommandScene {
protected:
    // The acting unit at (20, 20) with a skill of the area, aiming at range
    // 3 in shape 0.
    clsCharacter* Aim(int16_t area, int32_t range = 3) {
        // The range goes both into the skill's row and, below, into the battle work, so the two
        // agree for whichever the phase reads.
        BindSkills({{10001, static_cast<uint16_t>(area), static_cast<uint8_t>(range)}});
        clsCharacter* u = Actor(0, 20, 20, {10001});
        gPrepareTargetMove(*u);
        stcBattleWork& w = g_BattleWork;
        w.mSkillSlot = 0;
        w.mRange = range;
        w.mRangeShape = 0;
        // The choice counts from 0 while area ids count from 1, so kAreaCentre becomes choice 0.
        w.mAreaChoice = area - 1;
        w.mAreaFacing = 0;
        w.mHeightLimitUp = w.mHeightLimitDown = 20;
        // The skill list is left beneath the aiming phase on the stack, which is why a cancel in
        // these tests lands on the list.
        Enter(BATTLE_PHASE_SKILL_LIST, BATTLE_PHASE_TARGET_AREA);
        return u;
    }
    static void CursorOn(int32_t cx, int32_t cz) {
        // A cell is 12 units wide and the position is its centre: cell 22 gives 22 * 12 + 6 = 270.
        g_Cursor.mSetPosition(static_cast<float>(cx * 12 + 6), 10.0f, static_cast<float>(cz * 12 + 6));
    }
};

TEST_F(TargetArea, DecideOnATargetFillsARecordAndReturnsToTheField) {
    clsCharacter* u = Aim(commandtest::kAreaCentre);
    // Foes and cursor can be placed after the phase was entered, because targets are judged when a
    // frame of the phase runs.
    Enemy(1, 22, 20);
    CursorOn(22, 20);
    u->mComboCount = 4;
    u->mRelayCount = 2;
    // Facing and combo counts get distinct non-zero values, so the checks below can't pass on
    // fields that were merely left cleared.
    g_BattleWork.mAreaFacing = 3;
    Press(kDecide);
    // The unit keeps the area and facing it used and the combo counts as
    // they stood.
    EXPECT_EQ(u->mAreaIdUsed, commandtest::kAreaCentre);
    EXPECT_EQ(u->mAreaFacingUsed, 3);
    EXPECT_EQ(u->mPrevComboCount, 4);
    EXPECT_EQ(u->mPrevRelayCount, 2);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    ASSERT_EQ(g_BattleWork.actionCount, 1);
    // The record stores the target's unit index and the centre of the aimed cell in world units,
    // here (270, 246), not the cell numbers.
    const stcBattleAction& a = g_BattleActions[0];
    EXPECT_EQ(a.mGetActor(0), 0);
    EXPECT_EQ(a.mSkillId, 10001);
    ASSERT_EQ(a.mTargetCount, 1);
    EXPECT_EQ(a.mTargets[0], 1);
    EXPECT_EQ(a.mTargetX, 22 * 12 + 6);
    EXPECT_EQ(a.mTargetZ, 20 * 12 + 6);
    EXPECT_EQ(a.mSpCost, 10);
    EXPECT_EQ(u->mTurnState, 1);
}

// The two refusals have different causes: (21, 20) is within range but empty, while (25, 20) holds
// a foe but is out of reach. In both the phase stays open, so the player can aim again.
TEST_F(TargetArea, DecideWithoutATargetOrOutOfRangeCommitsNothing) {
    Aim(commandtest::kAreaCentre);
    Enemy(1, 25, 20);
    CursorOn(21, 20);  // an empty cell
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_TARGET_AREA);
    CursorOn(25, 20);  // five cells away, range 3
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_TARGET_AREA);
    EXPECT_EQ(g_BattleWork.actionCount, 0);
}

// The area's cells are judged by the battle field's target rules: a
// damaging skill never takes its own user, nor a unit that is already down.
TEST_F(TargetArea, NeitherTheUserNorADefeatedUnitIsATarget) {
    Aim(commandtest::kAreaCentre);
    CursorOn(20, 20);  // the user's own cell
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_TARGET_AREA);
    EXPECT_EQ(g_BattleWork.actionCount, 0) << "the user was taken as the target of its own attack";

    clsCharacter* down = Enemy(1, 22, 20);
    down->mRecord->hp = 0;
    CursorOn(22, 20);
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_TARGET_AREA);
    EXPECT_EQ(g_BattleWork.actionCount, 0) << "a defeated unit was taken as a target";

    // Only the hit points change between this press and the refused one. The commit that follows
    // shows that the refusal came from the unit being down, not from range or cursor.
    down->mRecord->hp = 50;
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    ASSERT_EQ(g_BattleWork.actionCount, 1);
    EXPECT_EQ(g_BattleActions[0].mTargets[0], 1);
}

TEST_F(TargetArea, AFullQueueRefusesTheCommit) {
    Aim(commandtest::kAreaCentre);
    Enemy(1, 22, 20);
    CursorOn(22, 20);
    // Raising the count alone is enough to make the queue full. The commit must leave both the
    // count and the phase as they are, as one more record would lie past the capacity.
    g_BattleWork.actionCount = kBattleActionQueueCapacity;
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_TARGET_AREA);
    EXPECT_EQ(g_BattleWork.actionCount, kBattleActionQueueCapacity);
}

TEST_F(TargetArea, RepeatsFillFollowingRecordsWhileRoomRemains) {
    Actor(0, 20, 20, {});
    stcBattleAction action;
    action.mClear();
    action.mAddActor(0);
    action.mSkillId = 10001;
    // The second argument is the total number of records wanted, not the extra copies, and the
    // return value is how many were written.
    EXPECT_EQ(gQueueActionWithRepeats(action, 3), 3);
    EXPECT_EQ(g_BattleWork.actionCount, 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(g_BattleActions[i].mSkillId, 10001);
    // With two places left a request for three writes two and reports 2; with none left it reports
    // 0 and the count stays at the capacity.
    g_BattleWork.actionCount = kBattleActionQueueCapacity - 2;
    EXPECT_EQ(gQueueActionWithRepeats(action, 3), 2);
    EXPECT_EQ(g_BattleWork.actionCount, kBattleActionQueueCapacity);
    EXPECT_EQ(gQueueActionWithRepeats(action, 3), 0);
}

TEST_F(TargetArea, ALinkActionChainsOnceThenEndsTheCommand) {
    clsCharacter* u = Aim(commandtest::kAreaCentre);
    u->mRecord->linkActive = 1;
    u->mRecord->linkPartner[1] = 0;
    // Without the link the first commit would go straight to the field, so the test stops here if
    // the record doesn't allow one.
    ASSERT_TRUE(u->mCanUseLinkAction());
    Enemy(1, 22, 20);
    CursorOn(22, 20);
    Press(kDecide);
    // The first linked commit queues its action but returns to the skill list for a second skill,
    // and the link count of 1 marks that step as taken.
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SKILL_LIST);
    EXPECT_EQ(g_BattleWork.mLinkCount, 1);
    EXPECT_EQ(g_BattleWork.mSavedSelection[3], 3);  // the range kept
    EXPECT_EQ(g_BattleWork.actionCount, 1);

    // Pushed by hand in place of picking a second skill from the list. Neither the foe nor the
    // cursor is moved again, so the same cell is aimed at.
    gPushBattlePhase(BATTLE_PHASE_TARGET_AREA);
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    // The stack is emptied rather than popped by one, since the skill list still lay beneath the
    // aiming phase.
    EXPECT_EQ(g_BattleWork.phaseDepth, 0);
    EXPECT_EQ(g_BattleWork.mLinkCount, 1);
    EXPECT_EQ(g_BattleWork.actionCount, 2);
}

// Cancelling in the skill list after a first linked commit reopens the aiming, removes the queued
// record and clears the link count. The range comes back too: it was committed as 3, is set to 1
// here, and must read 3 again.
TEST_F(TargetArea, CancellingTheSecondLinkStepTakesBackTheFirst) {
    clsCharacter* u = Aim(commandtest::kAreaCentre);
    u->mRecord->linkActive = 1;
    u->mRecord->linkPartner[1] = 0;
    Enemy(1, 22, 20);
    CursorOn(22, 20);
    Press(kDecide);
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_SKILL_LIST);
    ASSERT_EQ(g_BattleWork.actionCount, 1);
    g_BattleWork.mRange = 1;  // the list would change it for the next skill
    Press(kCancel);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_TARGET_AREA);
    EXPECT_EQ(g_BattleWork.actionCount, 0);
    EXPECT_EQ(g_BattleWork.mLinkCount, 0);
    EXPECT_EQ(g_BattleWork.mRange, 3);
}

TEST_F(TargetArea, PassiveEightEightyThreeRepeatsOnATargetWeakToTheKind) {
    for (const bool weak : {false, true}) {
        // Both passes run in one test, so units and queue left by the first are cleared; otherwise
        // its record would count toward the second.
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        g_BattleWork.actionCount = 0;
        commandtest::SkillDesc s{10001, commandtest::kAreaCentre};
        s.type = 2;
        BindSkills({s});
        clsCharacter* u = Actor(0, 20, 20, {10001});
        GivePassive(u->mRecord, 883);
        gPrepareTargetMove(*u);
        g_BattleWork.mSkillSlot = 0;
        g_BattleWork.mRange = 3;
        g_BattleWork.mAreaChoice = 0;
        g_BattleWork.mHeightLimitUp = g_BattleWork.mHeightLimitDown = 20;
        clsCharacter* foe = Enemy(1, 22, 20);
        // The skill's type 2 is matched with entry 1 of the values, one less than the type. A
        // negative value is the weakness: -20 queues the action twice, 20 only once.
        foe->mRecord->elementValue[1] = static_cast<int8_t>(weak ? -20 : 20);
        CursorOn(22, 20);
        Enter(BATTLE_PHASE_SKILL_LIST, BATTLE_PHASE_TARGET_AREA);
        Press(kDecide);
        EXPECT_EQ(g_BattleWork.actionCount, weak ? 2 : 1) << (weak ? "weak" : "not weak");
    }
}

TEST_F(TargetArea, TheMarkedAreaFollowsTheCursorAndGoesWithTheSelection) {
    Aim(commandtest::kAreaCross);
    uint8_t kind = 0, value = 0;
    CursorOn(22, 20);
    // The markers are rebuilt when the phase runs, so a moved cursor shows in the overlay only
    // after a frame.
    Frames(1);
    EXPECT_TRUE(gGetOverlayMarker(23, 20, &kind, &value));
    EXPECT_EQ(kind, 3);  // an effect cell
    CursorOn(22, 23);
    Frames(1);
    // The cross around (22, 23) no longer reaches (23, 20). The mark left there by the previous
    // position has to be erased, not just joined by new ones.
    EXPECT_FALSE(gGetOverlayMarker(23, 20, &kind, &value));
    EXPECT_TRUE(gGetOverlayMarker(22, 24, &kind, &value));
    Press(kCancel);
    EXPECT_FALSE(gGetOverlayMarker(22, 24, &kind, &value));
}

// A target of the preview has the first marker over it, raised by p / 5
// with p = |frame in the second - 30|.
TEST_F(TargetArea, TheFirstTargetCarriesTheFirstMarkerRaisedByThePulse) {
    Aim(commandtest::kAreaCentre);
    clsCharacter* e = Enemy(1, 22, 20);
    CursorOn(22, 20);
    for (const int32_t frame : {30, 10, 59}) {
        SCOPED_TRACE(frame);
        // The marker is moved to the origin first, so a position kept from the previous pass can't
        // satisfy the checks.
        g_SubCursors[0].mSetPosition(0.0f, 0.0f, 0.0f);
        g_PlayTime.mFrameInSecond = frame;
        Frames(1);
        const int32_t p = frame > 30 ? frame - 30 : 30 - frame;
        EXPECT_EQ(g_SubCursors[0].mActive, 1);
        EXPECT_FLOAT_EQ(g_SubCursors[0].mPos[0], e->mPos[0]);
        // Up is toward smaller y, hence the minus. The division is on integers: frame 30 raises by
        // 0, frame 10 by 20 / 5 = 4, and frame 59 by 29 / 5 = 5.
        EXPECT_FLOAT_EQ(g_SubCursors[0].mPos[1], e->mGroundY - static_cast<float>(p / 5));
        EXPECT_FLOAT_EQ(g_SubCursors[0].mPos[2], e->mPos[2]);
    }
    // The clock is global, so it is set back to zero for the tests that follow.
    g_PlayTime.mFrameInSecond = 0;
}

// A commit at range 0 hides the target markers the aiming raised.
TEST_F(TargetArea, ACommitAtRangeZeroHidesTheTargetMarkers) {
    // The markers with models, so that showing and hiding them shows.
    ASSERT_EQ(g_SubCursors[0].mAnim, nullptr);
    const auto savedKind = g_SubCursors[0].mDisplayKind;
    for (clsCursor& marker : g_SubCursors) {
        // The test owns these managers and releases them at the end. The checks in this body after
        // this point are EXPECTs, so a failed one still reaches the release.
        marker.mAnim = anmCreatePlayManager();
        marker.mDisplayKind = 1;
    }
    // At range 0 the aim stays on the user's own cell, so a cross is used: its arm reaches the foe
    // on (21, 20).
    Aim(commandtest::kAreaCross, 0);
    Enemy(1, 21, 20);
    CursorOn(20, 20);
    Frames(1);
    EXPECT_EQ(g_SubCursors[0].mVisible, 1) << "the aiming shows a marker over the target";
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(g_BattleWork.actionCount, 1);
    for (int32_t i = 0; i < kSubCursorCount; ++i) EXPECT_EQ(g_SubCursors[i].mVisible, 0) << "marker " << i;
    for (clsCursor& marker : g_SubCursors) {
        // The pointer is cleared after the release, so the markers don't keep a dead manager for
        // later tests.
        anmReleasePlayManager(marker.mAnim);
        marker.mAnim = nullptr;
        marker.mDisplayKind = savedKind;
        marker.mReset();
    }
}

// At range 0 a pointer that moved over a cell turns the unit toward it and
// the area with it; a pointer over the unit's own cell, or one that did
// not move, leaves both.
TEST_F(TargetArea, AtRangeZeroThePointerTurnsTheUnitAndTheArea) {
    clsCharacter* u = Aim(commandtest::kAreaCross, 0);
    CursorOn(20, 20);
    const struct {
        const char* name;
        bool moved;
        int32_t px, pz;
        int32_t facing;  // -1: as before
    } cases[] = {
        {"toward +x", true, 23, 20, gGetFacingAngle(23, 20, 20, 20)},
        {"toward +z", true, 20, 24, gGetFacingAngle(20, 24, 20, 20)},
        {"own cell", true, 20, 20, -1},
        {"pointer still", false, 23, 20, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Facing 180 and area facing 2 agree with each other (180 / 90 = 2), so the cases that
        // change nothing can use the same checks as those that turn.
        u->mSetFacing(180);
        g_BattleWork.mAreaFacing = 2;
        cursortest::TheInput().underPointer = {{c.px, c.pz}};
        cursortest::TheInput().mouseMoved = c.moved;
        Frames(1);
        // Dropped after the one frame, so a single movement of the pointer isn't seen again by
        // later frames.
        cursortest::TheInput().mouseMoved = false;
        const int32_t expected = c.facing < 0 ? 180 : ((c.facing % 360) + 360) % 360;
        // The remainder keeps its sign in C++, so 360 is added before the second one: a facing of
        // -90 compares as 270.
        EXPECT_EQ(((u->mFacing % 360) + 360) % 360, expected);
        // The area facing counts quarter turns: 90 degrees is 1 and 270 is 3.
        EXPECT_EQ(g_BattleWork.mAreaFacing, expected / 90);
    }
    cursortest::TheInput().underPointer.clear();
}

// While button 6 is held a moved pointer walks the unit and the cursor to
// the cell under it when its step count is within the move value.
TEST_F(TargetArea, WhileWalkingThePointerTakesTheUnitToAReachableCell) {
    const struct {
        const char* name;
        int32_t px, pz;
        bool walks;
    } cases[] = {{"a cell within the move (1)", 21, 20, true}, {"a cell two steps away", 22, 20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clsCharacter* u = Aim(commandtest::kAreaCentre, 0);
        CursorOn(20, 20);
        // The lock is opened so that the next frame may start a step. A walk leaves it at 6, and a
        // refused one leaves it at 0, which tells the two cases apart below.
        g_TargetSelect.mMoveLock = 0;
        cursortest::TheInput().underPointer = {{c.px, c.pz}};
        cursortest::TheInput().mouseMoved = true;
        cursortest::SetButtons({6});
        Frames(1);
        cursortest::TheInput().mouseMoved = false;
        EXPECT_EQ(g_TargetSelect.mMoveLock, c.walks ? 6 : 0);
        if (c.walks) {
            EXPECT_EQ(u->mMovedCells, 1) << "the step count of the cell";
        }
        // One cell is 12 units, which takes three frames at speed 5, so ten are more than enough
        // for the unit to arrive before its cell is read.
        Frames(10);  // the glide at speed 5, button 6 still held
        cursortest::ReleaseButtons();
        EXPECT_EQ(u->mCellX, c.walks ? c.px : 20);
        EXPECT_EQ(u->mCellZ, c.walks ? c.pz : 20);
        // Comes after the cell checks, because cancelling takes the unit back, and closes the
        // phase before the next pass enters it again.
        Press(kCancel);
    }
    cursortest::TheInput().underPointer.clear();
}

TEST_F(TargetArea, CancelPutsTheUnitBackAndPops) {
    clsCharacter* u = Aim(commandtest::kAreaCentre);
    // The home position must be stored before the unit is moved: it is where the cancel returns
    // the unit to.
    for (int32_t k = 0; k < 3; ++k) u->mHomePos[k] = u->mPos[k];
    u->mSetPosition(static_cast<float>(21 * 12 + 6), 10.0f, static_cast<float>(20 * 12 + 6));
    gSetUnitCellFromPosition(u);
    // Stands for damage taken on a trial walk: 90 hit points with a damage total of 10. The cancel
    // adds the total back, giving 100, and clears it so it can't be returned twice.
    u->mRecord->hp = 90;
    u->mSetDamageTotal(10);
    Press(kCancel);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SKILL_LIST);
    EXPECT_EQ(u->mCellX, 20);
    EXPECT_EQ(u->mRecord->hp, 100);
    EXPECT_EQ(u->mGetDamageTotal(), 0);
}

// ------------------------------------------------------------------ trial moves

// ------------------------------------------------------------------ the preview windows

// What the preview windows drew, seen through the PC layer's hooks.
struct PreviewSeen {
    // The starting values are ones the expected draws never give, so a field that still holds its
    // own shows that the hook behind it didn't run.
    int32_t previewX = -1, previewY = -1, previewCount = -1, previewSkill = -1, previewCells = -1;
    int32_t summaryUnit = -99, summaryY = -1;
    int32_t counterRow = -1;
    int32_t previews = 0;
};
// The hooks are lambdas that capture nothing, so this global is their only way to report to the
// test.
PreviewSeen g_PreviewSeen;

// Replaces three drawing hooks with recorders. Each hook table is copied from the current one and
// a single entry is changed, so the other entries keep working.
class TargetAreaPreview : public TargetArea {
protected:
    void SetUp() override {
        TargetArea::SetUp();
        g_PreviewSeen = PreviewSeen{};
        mChoice = gChoiceWindowHooks();
        mChoice.mSkillPreview = [](int32_t x, int32_t y, const stcBattleAction*, const clsCharacter*, const int32_t*,
                                   int32_t count, int32_t cells, int32_t skill) {
            ++g_PreviewSeen.previews;
            g_PreviewSeen.previewX = x;
            g_PreviewSeen.previewY = y;
            g_PreviewSeen.previewCount = count;
            g_PreviewSeen.previewCells = cells;
            g_PreviewSeen.previewSkill = skill;
        };
        // The tables are handed over by address and belong to the fixture, so they must be
        // unhooked in TearDown before the fixture is destroyed.
        gSetChoiceWindowHooks(&mChoice);
        mHud = gFieldHudHooks();
        mHud.mDrawCornerCounter = [](int32_t y, int32_t) { g_PreviewSeen.counterRow = y; };
        gSetFieldHudHooks(&mHud);
        mTask = gBattleTaskHooks();
        mTask.mDrawUnitSummary = [](int32_t, int32_t y, int32_t unit, int32_t) {
            g_PreviewSeen.summaryUnit = unit;
            g_PreviewSeen.summaryY = y;
        };
        gSetBattleTaskHooks(&mTask);
    }
    void TearDown() override {
        gSetChoiceWindowHooks(nullptr);
        gSetFieldHudHooks(nullptr);
        gSetBattleTaskHooks(nullptr);
        TargetArea::TearDown();
    }
    stcChoiceWindowHooks mChoice{};
    stcFieldHudHooks mHud{};
    stcBattleTaskHooks mTask{};
};

// Where the preview goes by what the frame showed above it.
TEST_F(TargetAreaPreview, TheWindowsMoveBelowAMessageAndGiveWayToTheCellWhileMoving) {
    // The rows start at 27, and a message or a warning pushes them to 67. The preview needs no
    // message, no move value and a fitting kind: 0 and 3 pass here, while 4, 5 and 7 don't. The
    // summary also needs no warning, and the counter is drawn in every case.
    const struct {
        const char* name;
        bool message, warning;
        int32_t moveValue, kind;
        int32_t previewY;  // -1: no preview
        bool summary;
        int32_t counterRow;
    } cases[] = {
        {"no message, a plain kind: preview at the top, summary below", false, false, 0, 0, 27, true, 27},
        {"no message, kind 3 still previews", false, false, 0, 3, 27, true, 27},
        {"no message, kind 4: the summary alone", false, false, 0, 4, -1, true, 27},
        {"no message, kind 7 is past the preview kinds", false, false, 0, 7, -1, true, 27},
        {"the warning alone: the preview 40 lower", false, true, 0, 0, 67, false, 67},
        {"the warning with kind 5: no preview", false, true, 0, 5, -1, false, 67},
        {"a message: nothing but the counter, 40 lower", true, false, 0, 0, -1, false, 67},
        {"moving while aiming: the counter on the cell's row", false, false, 2, 0, -1, false, 27},
        {"moving below a message", true, false, 2, 0, -1, false, 67},
    };
    // The phase is set up only for its unit and skill. The windows are then drawn by direct calls,
    // so each case states exactly what the frame showed.
    clsCharacter* u = Aim(commandtest::kAreaCentre);
    stcBattleAction preview;
    preview.mClear();
    preview.mAddActor(u->mUnitIndex);
    // Two targets are added, which is the count of 2 the preview must be given.
    preview.mAddTarget(0, 1);
    preview.mAddTarget(1, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_PreviewSeen = PreviewSeen{};
        g_BattleWork.mPreviewUnit = 1;
        stcSkillPreviewShown shown;
        shown.mMessage = c.message;
        shown.mWarning = c.warning;
        shown.mMoveValue = c.moveValue;
        shown.mPreviewKind = c.kind;
        shown.mSkillId = 10001;
        shown.mEffectCells = 5;
        gDrawSkillPreviewWindows(*u, preview, shown);
        EXPECT_EQ(g_PreviewSeen.previews, c.previewY < 0 ? 0 : 1);
        if (c.previewY >= 0) {
            EXPECT_EQ(g_PreviewSeen.previewX, 48);
            EXPECT_EQ(g_PreviewSeen.previewY, c.previewY);
            EXPECT_EQ(g_PreviewSeen.previewCount, 2);
            EXPECT_EQ(g_PreviewSeen.previewCells, 5);
            EXPECT_EQ(g_PreviewSeen.previewSkill, 10001);
        }
        EXPECT_EQ(g_PreviewSeen.summaryUnit, c.summary ? 1 : -99);
        if (c.summary) {
            EXPECT_EQ(g_PreviewSeen.summaryY, 321);
        }
        EXPECT_EQ(g_PreviewSeen.counterRow, c.counterRow);
    }
}

// Through the phase: a skill aimed at a foe previews it at the top; aimed
// at a unit of the player's side, under the friendly-fire warning.
TEST_F(TargetAreaPreview, AimingPreviewsTheTrialActionBelowAnyWarning) {
    const struct {
        const char* name;
        uint8_t targetTeam;
        int32_t previewY, counterRow;
    } cases[] = {
        {"a foe", 1, 27, 27},
        {"a unit of the player's side", 0, 67, 67},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_PreviewSeen = PreviewSeen{};
        Aim(commandtest::kAreaCentre);
        // The helper's unit is given the origin of the case afterwards. With origin 0 it is still
        // previewed as a target, but the warning moves the rows from 27 to 67.
        Enemy(1, 22, 20)->mRecord->origin = c.targetTeam;
        CursorOn(22, 20);
        Frames(1);
        EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_TARGET_AREA);
        EXPECT_EQ(g_PreviewSeen.previewY, c.previewY);
        EXPECT_EQ(g_PreviewSeen.previewCount, 1);
        EXPECT_EQ(g_PreviewSeen.previewSkill, 10001);
        EXPECT_EQ(g_PreviewSeen.counterRow, c.counterRow);
    }
}

// Computes the cost of a route without walking it. Each test puts effects on the map and reads the
// hit points and SP that the route would take.
class TrialMove : public CommandScene {
protected:
    clsCharacter* Walker(int64_t hp = 100) {
        clsCharacter* u = Actor(0, 20, 20, {});
        u->mRecord->hp = hp;
        return u;
    }
    static void Effect(int32_t cx, int32_t cz, int32_t kind, int32_t count) {
        // The effect is set on the area that holds the cell, not on the cell by itself.
        unittest::SetAreaEffect(unittest::AreaOfCell(cx, cz), kind, count);
    }
    // The two arrays pair up by index into the cells entered, (21, 20) to (23, 20). The starting
    // cell (20, 20) isn't part of the route.
    static constexpr int16_t kXs[3] = {21, 22, 23};
    static constexpr int16_t kZs[3] = {20, 20, 20};
};

TEST_F(TrialMove, EffectFiftySevenCostsFivePercentPerCountAndStep) {
    clsCharacter* u = Walker();
    Effect(21, 20, 57, 1);
    Effect(22, 20, 57, 2);
    int64_t hp = 0, sp = 0;
    gTrialRouteDamage(*u, kXs, kZs, 3, &hp, &sp);
    // 5 % of 100 for the single count on (21, 20) and 10 % for the two on (22, 20) make 15; the
    // third cell is free.
    EXPECT_EQ(hp, 15);
    EXPECT_EQ(sp, 0);
}

TEST_F(TrialMove, NeverLeavesLessThanOneHp) {
    clsCharacter* u = Walker(8);
    Effect(21, 20, 57, 3);
    int64_t hp = 0, sp = 0;
    gTrialRouteDamage(*u, kXs, kZs, 3, &hp, &sp);
    // Three counts would take 15, since the percentage is of the maximum and not of the 8 hit
    // points left. The result is capped at 8 - 1 = 7.
    EXPECT_EQ(hp, 7);
}

TEST_F(TrialMove, EffectThirtySevenHealsUpToTheMaximum) {
    clsCharacter* u = Walker(97);
    Effect(21, 20, 57, 1);
    Effect(21, 20, 37, 1);
    int64_t hp = 0, sp = 0;
    gTrialRouteDamage(*u, kXs, kZs, 3, &hp, &sp);
    // The result is a signed net loss, so -3 is a gain: the unit goes from 97 to the maximum of
    // 100, although the same cell also holds a damaging effect.
    EXPECT_EQ(hp, -3);
}

TEST_F(TrialMove, EffectFortyTwoOnTheUnitTakesSp) {
    clsCharacter* u = Walker();
    Effect(20, 20, 42, 1);
    Effect(21, 20, 57, 1);
    // Has to follow the placing of the effects, so that the unit picks up the one it stands on.
    u->mRefreshAreas(true);
    ASSERT_TRUE(u->mHasAreaEffect42());
    int64_t hp = 0, sp = 0;
    gTrialRouteDamage(*u, kXs, kZs, 3, &hp, &sp);
    EXPECT_EQ(hp, 0);
    // The 5 points that one count of effect 57 would take from the hit points are charged to SP
    // instead.
    EXPECT_EQ(sp, 5);
}

// A trial step of the move-while-aiming mode as the step leaves it: the
// unit on the new cell, the move active, nothing locked.
void StepTo(clsCharacter* u, int32_t cx, int32_t cz) {
    u->mSetPosition(static_cast<float>(cx * 12 + 6), 10.0f, static_cast<float>(cz * 12 + 6));
    gSetUnitCellFromPosition(u);
    // An active move without a lock is what the next frame of the phase settles: it charges the
    // route and clears this flag.
    g_TargetSelect.mMoveActive = 1;
    g_TargetSelect.mMoveLock = 0;
}

TEST_F(TrialMove, SettlingChargesTheRouteAndAMoveElsewhereGivesItBack) {
    BindSkills({{10001, commandtest::kAreaCentre, 0}});
    clsCharacter* u = Actor(0, 20, 20, {10001});
    u->mGetMove();
    Effect(21, 20, 57, 2);
    gPrepareTargetMove(*u);
    // Saved before the first step, as the cancel at the end must find the starting position here.
    for (int32_t k = 0; k < 3; ++k) u->mHomePos[k] = u->mPos[k];
    g_BattleWork.mSkillSlot = 0;
    g_BattleWork.mRange = 0;
    // The route that gets charged begins at this cell, so it must match where the unit stands
    // before its first step.
    g_TargetSelect.mStartCellX = 20;
    g_TargetSelect.mStartCellZ = 20;
    Enter(BATTLE_PHASE_SKILL_LIST, BATTLE_PHASE_TARGET_AREA);

    StepTo(u, 22, 20);  // through (21, 20): 2 x 5 %
    Frames(1);
    EXPECT_EQ(g_TargetSelect.mMoveActive, 0);
    EXPECT_EQ(u->mRecord->hp, 90);
    EXPECT_EQ(u->mGetDamageTotal(), 10);

    StepTo(u, 20, 21);  // elsewhere: the first walk is given back
    // Settling the new cell first returns the 10 points of the previous walk. The route to (20,
    // 21) meets no effect, so nothing is charged in their place and the total is 0.
    Frames(1);
    EXPECT_EQ(u->mRecord->hp, 100);
    EXPECT_EQ(u->mGetDamageTotal(), 0);

    // Ending on the affected cell costs the same as passing through it: two counts of 5 % again
    // leave 90.
    StepTo(u, 21, 20);
    Frames(1);
    EXPECT_EQ(u->mRecord->hp, 90);
    Press(kCancel);  // the cancel gives it back too
    EXPECT_EQ(u->mRecord->hp, 100);
    EXPECT_EQ(u->mCellX, 20);
}

TEST_F(TrialMove, UndoGivesTheDamageBack) {
    clsCharacter* u = Walker(80);
    u->mRecord->sp = 40;
    u->mSetDamageTotal(20);
    // Totals are signed and are added back as they stand: 80 + 20 = 100 hit points, and 40 + (-5)
    // = 35 SP, which takes back a gain. Clearing both keeps a second undo from applying them
    // again.
    u->mSetSpDamageTotal(-5);
    gUndoTrialDamage(*u);
    EXPECT_EQ(u->mRecord->hp, 100);
    EXPECT_EQ(u->mRecord->sp, 35);
    EXPECT_EQ(u->mGetDamageTotal(), 0);
    EXPECT_EQ(u->mGetSpDamageTotal(), 0);
}

}  // namespace
