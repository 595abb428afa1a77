/*
 * Exercises the markers drawn around a clsCharacter, its HP gauge and the way followers walk and
 * spawn, by calling the unit's methods directly and reading its fields back. MarkerScene supplies
 * a placed fighter, and FollowerScene adds ground under the whole map and a scripted random
 * source. A typical test sets state fields, calls an update once per frame, then compares motion
 * numbers, positions or velocities. Much of the state is global (game flags, roster, follower
 * slots, hooks, the pool of play managers), so tests that loop over cases release the unit or put
 * the globals back between passes.
 */
#include "game/rt560e/game/character/unit/unit_markers.h"
#include "game/rt560e/game/character/unit/follower_positions.h"
#include "game/rt560e/game/character/unit/follower_slots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "anm/anm_play.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "tests/game/rt560e/game/character/unit/spawn_scene.h"
#include "anm/tovanm.h"
#include "tests/game/rt560e/game/traceobj/chranm_world.h"
#include "tests/game/wrap/tisk/sound/game_sound_fixture.h"

using unittest::SpawnScene;

namespace {

// Fixture for the marker and gauge tests; the spawning helpers Place and Record come from
// SpawnScene, and Fighter puts one unit in a known state.
class MarkerScene : public SpawnScene {
protected:
    void SetUp() override {
        // The base scene has to stand before Fighter can place a unit on it.
        SpawnScene::SetUp();
    }
    // A 2D fighter on the map with its three set-up markers.
    clsCharacter& Fighter(int32_t index = 0, int64_t hp = 100, int64_t maxHp = 100) {
        clsCharacter* u = Place(index, Record(index, 1010, hp, maxHp), 1010, 5, 5);
        // -1 means neither carried nor carrying. The tests set 3 or 4 here to start a carry, which
        // hides markers or moves them deeper.
        u->mCarriedBy = u->mCarrying = -1;
        return *u;
    }
};

// ---------------------------------------------------------------- status marker

TEST_F(MarkerScene, TheStatusMarkerCyclesThroughTheSetStatusesEverySixtyFrames) {
    clsCharacter& u = Fighter();
    // The marker's motion is the status index plus 12, so status 2 plays 14 and status 5 plays 17.
    // The stored values 1 and 3 do not affect the motion.
    u.mRecord->statusValue[2] = 1;
    u.mRecord->statusValue[5] = 3;
    std::vector<int32_t> motions;
    // 121 updates cover 60 frames of the first status, 60 of the second and one more, which shows
    // the cycle wrapping back to the first.
    for (int32_t frame = 0; frame < 121; ++frame) {
        u.mUpdateStatusMarker(0.0f);
        motions.push_back(u.mStatusMarkerMotion);
    }
    ASSERT_NE(u.mStatusMarker, nullptr);
    for (int32_t f = 0; f < 60; ++f) EXPECT_EQ(motions[f], 14) << "frame " << f;
    for (int32_t f = 60; f < 120; ++f) EXPECT_EQ(motions[f], 17) << "frame " << f;
    EXPECT_EQ(motions[120], 14) << "round again";
    EXPECT_EQ(u.mStatusMarker->entryId, 9003);
    EXPECT_EQ(u.mStatusMarker->animId, 14);
    EXPECT_TRUE(u.mStatusMarker->mIsVisible());
}

TEST_F(MarkerScene, TheStatusMarkerHidesWhenCarriedEmptyOrNotShown) {
    const struct {
        const char* name;
        bool carried, noStatus, hidden;
        uint8_t expectIndex;
    } cases[] = {
        {"carried", true, false, false, 0},
        {"no status", false, true, false, 0},
        {"markers hidden: left as it was", false, false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clsCharacter& u = Fighter();
        u.mRecord->statusValue[3] = 1;
        u.mUpdateStatusMarker(0.0f);
        // Status 3 gives 12 + 3 = 15. This first update also moves the cycle index to 1, the value
        // that the hidden case expects to find untouched.
        ASSERT_EQ(u.mStatusMarkerMotion, 15);
        if (c.carried) u.mCarriedBy = 4;
        if (c.noStatus) u.mRecord->statusValue[3] = 0;
        // Written straight to the field instead of through mShowMarkers, so nothing hides the
        // marker here. The next update must then leave both its visibility and its cycle alone.
        if (c.hidden) u.mMarkersShown = 0;
        u.mUpdateStatusMarker(0.0f);
        EXPECT_EQ(u.mStatusCycleIndex, c.expectIndex);
        // Only the case with markers switched off leaves the marker visible; being carried or
        // having no status makes the update hide it and reset the index to 0.
        EXPECT_EQ(u.mStatusMarker->mIsVisible(), c.hidden);
        // Each pass places its fighter at index 0 again, so the unit and its markers are given
        // back first.
        u.mRelease();
    }
}

TEST_F(MarkerScene, TurnSharedAndAlertMarkersFollowTheUnitsState) {
    // Turn state 1 gives 15, or 19 when the unit also guards. State 2 and a set turn mark both
    // give 14, and with nothing set the motion is 0.
    const struct {
        const char* name;
        uint8_t turnState, turnMark, guarding, side;
        uint8_t expect;
    } cases[] = {
        {"acted", 1, 0, 0, 1, 15},
        {"acted and guarding", 1, 0, 1, 1, 19},
        {"done", 2, 0, 0, 1, 14},
        {"marked", 0, 1, 0, 1, 14},
        {"idle", 0, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clsCharacter& u = Fighter();
        u.mSide = c.side;
        u.mRecord->origin = c.side;
        u.mTurnState = c.turnState;
        u.mTurnMark = c.turnMark;
        u.mGuarding = c.guarding;
        // Both guard fields get the same value, so the case describes a unit that is plainly
        // guarding or plainly not.
        u.mStandingGuard = c.guarding;
        u.mUpdateTurnStateMarker(0.0f);
        EXPECT_EQ(u.mTurnMarkerMotion, c.expect);
        // The idle case expects motion 0, for which there is no animation number to compare.
        if (c.expect != 0) {
            EXPECT_EQ(u.mTurnMarker->animId, c.expect);
        }
        u.mRelease();
    }

    clsCharacter& u = Fighter();
    u.mSide = 0;
    // The test makes the shared marker's play manager itself and hands it to the unit, so the
    // update has something to play on.
    u.mSharedMarker = anmCreatePlayManager();
    // Motion is 28 plus the kind: 3 gives 31 and 11 gives 39. Kind 12 would give 40 but shares 39
    // with kind 11, and kind 0 shows nothing.
    for (const auto& [kind, motion] : std::vector<std::pair<uint8_t, uint8_t>>{{3, 31}, {11, 39}, {12, 39}, {0, 0}}) {
        u.mSharedMarkerKind = kind;
        u.mUpdateSharedMarker(0.0f);
        EXPECT_EQ(u.mSharedMarkerMotion, motion) << "kind " << int(kind);
    }
    u.mAlertMarker = 1;
    u.mUpdateAlertMarker(0.0f);
    // The alert has no motion field of its own in this check: it plays on the turn marker,
    // replacing whatever motion was there.
    EXPECT_EQ(u.mTurnMarkerMotion, 27);
}

TEST_F(MarkerScene, MarkersSitAboveTheUnitAtTheirDepth) {
    clsCharacter& u = Fighter();
    u.mRecord->statusValue[1] = 1;
    u.mDepth = 40;
    u.mUpdateStatusMarker(60.0f);
    // y grows downward, so subtracting 24 puts the marker above the unit.
    EXPECT_FLOAT_EQ(u.mStatusMarker->position[1], u.mPos[1] - 24.0f) << "the class height above";
    // (-(40) - 60) / 20
    EXPECT_EQ(static_cast<int32_t>(u.mStatusMarker->layer), -5);
    // Carrying takes another 100 off before the division: (-40 - 60 - 100) / 20 = -10.
    u.mCarrying = 3;
    u.mUpdateStatusMarker(60.0f);
    EXPECT_EQ(static_cast<int32_t>(u.mStatusMarker->layer), -10) << "100 deeper while carrying";
}

TEST_F(MarkerScene, HidingAndShowingMarkersKeepsTheirStateAndCycle) {
    clsCharacter& u = Fighter();
    u.mRecord->statusValue[4] = 1;
    u.mTurnState = 2;
    // Five updates move the cycle away from its start, so a hide or show that reset the timer or
    // index would fail the comparisons below.
    for (int32_t k = 0; k < 5; ++k) u.mUpdateStatusMarker(0.0f);
    u.mUpdateTurnStateMarker(0.0f);
    const uint8_t timer = u.mStatusCycleTimer, index = u.mStatusCycleIndex;
    u.mShowMarkers(false);
    EXPECT_EQ(u.mMarkersShown, 0);
    EXPECT_FALSE(u.mStatusMarker->mIsVisible());
    EXPECT_FALSE(u.mTurnMarker->mIsVisible());
    u.mShowMarkers(true);
    EXPECT_TRUE(u.mStatusMarker->mIsVisible());
    EXPECT_TRUE(u.mTurnMarker->mIsVisible());
    EXPECT_EQ(u.mStatusCycleTimer, timer);
    EXPECT_EQ(u.mStatusCycleIndex, index);
    // Status 4 plays 12 + 4 = 16, and showing the marker again must not have changed that.
    EXPECT_EQ(u.mStatusMarker->animId, 16);
    // The lower marker plays in its draw and has a switch of its own.
    u.mDrawMarkerA(0.0f);
    EXPECT_EQ(u.mLowerMarker->drawClass, 7);
    u.mShowLowerMarker(false);
    EXPECT_FALSE(u.mLowerMarker->mIsVisible());
    // Showing all markers must not undo the lower marker's own switch; only mShowLowerMarker
    // brings it back.
    u.mShowMarkers(true);
    EXPECT_FALSE(u.mLowerMarker->mIsVisible());
    u.mShowLowerMarker(true);
    EXPECT_TRUE(u.mLowerMarker->mIsVisible());
}

// The hooks are plain function pointers and cannot carry state, so the fake effect records into
// this global: animation number first, then height. A test clears it before use.
std::vector<std::pair<int32_t, float>> g_Effects;
void Effect(int32_t anim, const float at[3], int32_t, int32_t) { g_Effects.emplace_back(anim, at[1]); }
// Dust is swallowed without a record, so only effects reach g_Effects.
void NoMarkerDust(const float*, int32_t) {}
const stcMarkerHooks kMarkerFakes = {Effect, NoMarkerDust};

TEST_F(MarkerScene, AReactionPlaysItsEffectAndReturnsToIdle) {
    // The hooks stay installed until they are set to null again, which the tests using them do as
    // their last step. The table is a global, so the pointer stays valid meanwhile.
    gSetMarkerHooks(&kMarkerFakes);
    g_Effects.clear();
    // The reaction's sound is heard through the game's effect player.
    gamesound::EffectSound sound;
    sound.start({23});
    clsCharacter& u = Fighter();
    u.mPlayReaction(false);
    // takeStarted also empties its list; otherwise sound 23 would still be there when the silent
    // reaction is checked.
    EXPECT_EQ(gamesound::EffectSound::takeStarted(), std::vector<int32_t>{23});
    u.mPlayReaction(true);
    EXPECT_TRUE(gamesound::EffectSound::takeStarted().empty()) << "the second is silent";
    sound.stop();
    // The argument silences only the sound, so both reactions leave an effect. The fighter stands
    // at y 10, and 6 above it is 10 - 6 = 4.
    EXPECT_EQ(g_Effects, (std::vector<std::pair<int32_t, float>>{{9010, 4.0f}, {9010, 4.0f}})) << "6 above y 10";
    EXPECT_EQ(u.mMotionTimer, 90);
    // The reaction set the motion timer to 90, so 90 updates run it out and bring the unit back to
    // motion code 100.
    for (int32_t k = 0; k < 90; ++k) u.mUpdate(nullptr, 0, false);
    EXPECT_EQ(u.mMotionCode, 100);
    gSetMarkerHooks(nullptr);
}

TEST_F(MarkerScene, TheSpecialIconFollowsTheAiTypeOnSide2) {
    gSetMarkerHooks(&kMarkerFakes);
    clsCharacter* o = Place(2, nullptr, 4820, 3, 3);
    // Object class 200 is what makes an object eligible for the special marker.
    o->mObjectClass = 200;
    o->mSide = 2;
    gPutGameFlag(3438, 1);
    // The AI type has to be in place before the marker is created, because creation already picks
    // the motion from it.
    o->mAiType = 3;
    o->mCreateSpecialMarker();
    ASSERT_NE(o->mSpecialMarker, nullptr);
    EXPECT_EQ(o->mSpecialMarker->entryId, 9013);
    EXPECT_EQ(o->mSpecialMarkerMotion, 3) << "the status icon cell of code 3";
    // This marker flag outranks the AI type: the motion goes from 3 to 99 although mAiType is
    // still 3.
    o->mMarkerFlags[2] = 1;
    o->mUpdateSpecialMarker(0.0f);
    EXPECT_EQ(o->mSpecialMarkerMotion, 99);
    o->mCarriedBy = 1;
    o->mUpdateSpecialMarker(0.0f);
    EXPECT_FALSE(o->mSpecialMarker->mIsVisible()) << "hidden while carried";
    o->mCarriedBy = -1;
    gSetMarkerHooks(nullptr);
}

// The special marker stays away in a pirate battle only; squad mode has it.
TEST_F(MarkerScene, NoSpecialMarkerInAPirateBattle) {
    const struct {
        const char* name;
        int32_t flag;
        bool marker;
    } cases[] = {{"plain", -1, true}, {"squad mode", 8611, true}, {"pirate battle", 3439, false}};
    // A flag of -1 means that the case sets none. A flag that was set is cleared again at the end
    // of the pass, so cases do not affect each other.
    for (const auto& c : cases) {
        if (c.flag >= 0) gPutGameFlag(c.flag, 1);
        clsCharacter* o = Place(2, nullptr, 4820, 3, 3);
        o->mObjectClass = 200;
        o->mSide = 2;
        o->mCreateSpecialMarker();
        EXPECT_EQ(o->mSpecialMarker != nullptr, c.marker) << c.name;
        o->mRelease();
        if (c.flag >= 0) gPutGameFlag(c.flag, 0);
    }
}

TEST_F(MarkerScene, RestartingMarkersReplaysTheirOwnAnimations) {
    clsCharacter& u = Fighter();
    u.mRecord->statusValue[1] = 1;
    u.mUpdateStatusMarker(0.0f);
    u.mCreateExtraMarker();
    // A stopped marker has no item, so a non-null item after mRestartMarkers proves that it was
    // started again. The lower marker is never given a motion and serves as the counterexample.
    u.mStatusMarker->mStop();
    u.mExtraMarker->mStop();
    u.mRestartMarkers();
    EXPECT_EQ(u.mStatusMarker->entryId, 9003);
    EXPECT_EQ(u.mStatusMarker->animId, 13);
    EXPECT_NE(u.mStatusMarker->item, nullptr) << "started again";
    EXPECT_NE(u.mExtraMarker->item, nullptr);
    EXPECT_EQ(u.mLowerMarker->item, nullptr) << "a lower marker of motion 0 stays stopped";
}

// ---------------------------------------------------------------- taking and releasing

TEST_F(MarkerScene, RecreatingAMarkerGivesTheOldOneBack) {
    clsCharacter& u = Fighter();
    // Pairs a creating method with the handle it fills, as member pointers, so that one loop can
    // run the same leak check on all three markers.
    const struct {
        const char* name;
        void (clsCharacter::*create)();
        clsAnimPlayManager* clsCharacter::*handle;
    } cases[] = {
        {"extra", &clsCharacter::mCreateExtraMarker, &clsCharacter::mExtraMarker},
        {"turn by class", &clsCharacter::mCreateTurnMarkerByClass, &clsCharacter::mTurnMarker},
        {"special (kept)", &clsCharacter::mEnsureSpecialMarker, &clsCharacter::mSpecialMarker},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (u.*c.create)();
        ASSERT_NE(u.*c.handle, nullptr);
        // Counted after the first creation. Two further calls must leave the number as it is,
        // either by giving the old manager back or by keeping it; a lost handle would raise it
        // with each call.
        const int32_t held = chranmtest::ManagersInUse();
        (u.*c.create)();
        (u.*c.create)();
        EXPECT_EQ(chranmtest::ManagersInUse(), held) << "no handle lost";
        EXPECT_TRUE(chranmtest::IsManagerInUse(u.*c.handle));
    }
    u.mReleaseMarkers();
    // Releasing also clears the shown state, so later updates find markers switched off.
    EXPECT_EQ(u.mMarkersShown, 0);
    EXPECT_EQ(chranmtest::ManagersInUse(), 1) << "only the body animation is left";
}

TEST_F(MarkerScene, ADryPoolLeavesTheMarkerOutAndTheUnitGoesOn) {
    // The fighter is made before the pool is drained, since its body animation needs a manager
    // too.
    clsCharacter& u = Fighter();
    u.mReleaseExtraMarkers();
    // Leaves no free manager, so the creations below must fail and leave their handles null.
    chranmtest::HoldManagersLeaving(0);
    u.mCreateExtraMarker();
    u.mEnsureSpecialMarker();
    EXPECT_EQ(u.mExtraMarker, nullptr);
    EXPECT_EQ(u.mExtraMarkerMotion, 0);
    EXPECT_EQ(u.mSpecialMarker, nullptr);
    // The calls from here to the end have no checks of their own: they pass if updating, hiding,
    // showing and restarting all cope with null marker handles.
    u.mUpdateExtraMarker(0.0f);
    u.mUpdateSpecialMarker(0.0f);
    u.mShowMarkers(false);
    u.mShowMarkers(true);
    u.mRestartMarkers();
}

TEST_F(MarkerScene, TheTurnMarkerByClassFollowsTheAnimationNumber) {
    // Runs in step with unittest::kTurnAnimes, entry i being tried on class 3000 + i, so both
    // lists must keep the same order and length.
    const int32_t motions[] = {102, 104, 104, 104, 104, 106, 106, 106, 101, 101, 101, 105, 103, 107, 107, 100, 26};
    for (size_t i = 0; i < sizeof motions / sizeof motions[0]; ++i) {
        SCOPED_TRACE(unittest::kTurnAnimes[i]);
        const uint16_t classId = static_cast<uint16_t>(3000 + i);
        clsCharacter* u = Place(1, Record(1, classId), classId, 2, 2);
        u->mCreateTurnMarkerByClass();
        ASSERT_NE(u->mTurnMarker, nullptr);
        EXPECT_EQ(u->mTurnMarkerMotion, motions[i]);
        EXPECT_EQ(u->mTurnMarker->entryId, 9010);
        // With no HP left the class no longer matters and the motion becomes 103. Creating again
        // on the same unit must also replace the motion chosen before.
        u->mRecord->hp = 0;
        u->mCreateTurnMarkerByClass();
        EXPECT_EQ(u->mTurnMarkerMotion, 103) << "down whatever the class";
        u->mRelease();
    }
}

TEST_F(MarkerScene, OnlyAnActivePartyUnitDropsItsTurnMarker) {
    // Side 0 is the party and loses its marker; side 1 must keep it, although the same method is
    // called.
    for (const uint8_t side : {0, 1}) {
        clsCharacter& u = Fighter();
        u.mSide = side;
        u.mReleasePartyTurnMarker();
        EXPECT_EQ(u.mTurnMarker == nullptr, side == 0);
        u.mRelease();
    }
}

TEST_F(MarkerScene, TheSpecialMarkerComesOnlyForSpecialObjectsOutsidePirateBattles) {
    clsCharacter* o = Place(2, nullptr, 4820, 3, 3);
    // A refused creation leaves the handle null, so the same object can be tried again as its
    // conditions are changed one at a time.
    o->mCreateSpecialMarker();
    EXPECT_EQ(o->mSpecialMarker, nullptr) << "not special";
    o->mObjectClass = 200;
    gPutGameFlag(3439, 1);
    o->mCreateSpecialMarker();
    EXPECT_EQ(o->mSpecialMarker, nullptr) << "pirate battle";
    gPutGameFlag(3439, 0);
    o->mCreateSpecialMarker();
    ASSERT_NE(o->mSpecialMarker, nullptr);
    EXPECT_EQ(o->mSpecialMarkerMotion, 79);
    EXPECT_EQ(o->mSpecialMarker->scaleX, 128) << "half scale";
}

// ---------------------------------------------------------------- HP gauge

TEST_F(MarkerScene, TheGaugeSlidesFromTheOldHpToTheCurrent) {
    clsCharacter& u = Fighter(0, 40, 100);
    u.mGaugeShown = 0;  // the frame advances without a draw
    // With HP 40 of 100 and an old value of 100, the shown HP falls evenly: 30 of 60 frames give
    // 100 - 60 * 30 / 60 = 70. Zero frames jump straight to 40, and stepping past the end stays at
    // 40.
    const struct {
        int32_t frames, stepped;
        double fraction;
    } cases[] = {{0, 0, 0.40}, {60, 0, 1.00}, {60, 30, 0.70}, {60, 60, 0.40}, {60, 90, 0.40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.stepped << " stepped");
        u.mSetHpGauge(100, c.frames);
        // Only the draw advances the slide; gLayoutHpGauge merely reads where it stands.
        for (int32_t k = 0; k < c.stepped; ++k) u.mDrawHpGauge(nullptr);
        stcGaugeLayout g;
        ASSERT_TRUE(gLayoutHpGauge(u, 480.0f, 272.0f, 750.0f, &g));
        const double length = g.frameWidth * c.fraction;
        // The bar fills 95% of its share and the rest is split evenly on both sides. A resting
        // frame 99 wide at 40% has a length of 39.6 and a fill near 37.6. The tolerance of 1
        // covers rounding to whole units.
        EXPECT_NEAR(g.fillWidth, length * 0.95, 1.0);
        EXPECT_NEAR(g.fillX, g.frameX + (length - g.fillWidth) / 2.0, 1.0) << "centred in its length";
    }
}

TEST_F(MarkerScene, TheGaugeScaleIsFractionalAndAnEmptyMaximumDrawsNoBar) {
    clsCharacter& u = Fighter(0, 1, 1000);
    // s = int((750 - d) / 4.5 + d) / 850; the frame is 88 / s wide.
    const struct {
        // At distance 400, (750 - 400) / 4.5 + 400 = 477.7 is cut to 477; 477 / 850 = 0.561 and 88
        // / 0.561 = 156.8, cut to 156. At distance 0 the same steps give 166 / 850 and a width of
        // 450.
        float distance;
        int32_t restingWidth;
    } cases[] = {{750.0f, 99}, {400.0f, 156}, {0.0f, 450}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        u.mSetHpGauge(1, 0);
        stcGaugeLayout g;
        ASSERT_TRUE(gLayoutHpGauge(u, 480.0f, 272.0f, c.distance, &g));
        EXPECT_GT(g.scale, 0.0f);
        EXPECT_LT(g.scale, 1.0f);
        EXPECT_EQ(g.frameWidth, c.restingWidth);
        EXPECT_EQ(g.frameHeight, 8);
        // 1 HP of 1000 is less than half a unit even in the widest frame, 450, so the width is
        // held at a minimum of 1.
        EXPECT_EQ(g.fillWidth, 1) << "a sliver still shows";
    }
    // A running slide enlarges the frame: 48 wider and 20 high instead of 8, compared with the
    // resting gauge at the same distance.
    u.mSetHpGauge(1, 10);
    stcGaugeLayout sliding;
    ASSERT_TRUE(gLayoutHpGauge(u, 480.0f, 272.0f, 750.0f, &sliding));
    EXPECT_EQ(sliding.frameWidth, 99 + 48);
    EXPECT_EQ(sliding.frameHeight, 20);

    // stat[0] is the maximum HP the gauge divides by. At 0 the layout returns false and the fill
    // stays 0.
    u.mRecord->stat[0] = 0;
    stcGaugeLayout none;
    EXPECT_FALSE(gLayoutHpGauge(u, 480.0f, 272.0f, 750.0f, &none));
    EXPECT_EQ(none.fillWidth, 0);
}

TEST_F(MarkerScene, GaugeColourRowsFollowTheSideAndThePirateFlag) {
    clsCharacter& u = Fighter();
    // The row is the side number, except that side 3 uses the party's row 0 while the flag is set.
    // Side 2 ignores the flag.
    for (const auto& [side, flag, row] : std::vector<std::tuple<uint8_t, int, int16_t>>{
             {0, 0, 0}, {1, 0, 1}, {3, 0, 3}, {3, 1, 0}, {2, 1, 2}}) {
        gPutGameFlag(8611, flag);
        u.mSide = side;
        // The colour row is chosen when the gauge is set, so the flag and side must be in place
        // before this call.
        u.mSetHpGauge(5, 0);
        EXPECT_EQ(u.mGaugeColour, row) << int(side) << " " << flag;
    }
    uint32_t ends[2];
    gGaugeColours(1, ends);
    EXPECT_EQ(ends[0], 0x0E000080u) << "blue 14, green 0, red 0, alpha 128";
    // Read in the same byte order: blue 85, green 48, red 120, alpha 128.
    EXPECT_EQ(ends[1], 0x55307880u);
}

// ---------------------------------------------------------------- followers

// Ground at -10 (y grows downward; 0 means no ground).
class FollowerScene : public MarkerScene {
protected:
    void SetUp() override {
        MarkerScene::SetUp();
        for (int32_t z = 0; z < 80; ++z)
            for (int32_t x = 0; x < 80; ++x) g_HexMap.mSetCellHeight(x, z, -10.0f);
    }
    // Runs even when a failed ASSERT leaves a test early. The script is a member of the fixture,
    // so the global pointer to it must be dropped before the fixture goes away.
    void TearDown() override {
        gSetRandScript(nullptr);
        g_FollowHooks.mCursorPosition = nullptr;
        MarkerScene::TearDown();
    }
    // Feeds chosen values to the game's random draws and records the range asked for in each draw.
    stcRandScript script;
};

float g_Cursor[3];
// Stands in for the cursor lookup; returning true reports that there is a cursor position.
bool CursorAt(float out[3]) {
    out[0] = g_Cursor[0], out[1] = g_Cursor[1], out[2] = g_Cursor[2];
    return true;
}

TEST_F(FollowerScene, AFollowerStaysOnItsTargetWhenNoSpotFits) {
    // Ground only under the leader's cell.
    for (int32_t z = 0; z < 80; ++z)
        for (int32_t x = 0; x < 80; ++x) g_HexMap.mSetCellHeight(x, z, 0.0f);
    g_HexMap.mSetCellHeight(20, 20, -10.0f);
    clsCharacter* leader = Place(0, Record(0, 1010), 1010, 20, 20);
    clsCharacter* f = Place(1, Record(1, 1010), 1010, 40, 40);
    // Installed only after both units are placed, so the record holds the draws of mStartFollowing
    // alone.
    gSetRandScript(&script);
    f->mStartFollowing(leader, 2.0f, 1.0f, false);
    gSetRandScript(nullptr);
    int32_t directions = 0;
    // askedCount can run past the array that records the draws, so the loop also stops at its
    // capacity. A draw from 360 is a direction attempt.
    for (int32_t k = 0; k < script.askedCount && k < stcRandScript::kAskedCapacity; ++k)
        directions += script.asked[k] == 360 ? 1 : 0;
    // After 32 directions without a fitting spot the search gives up and uses the target's own x
    // and z, with y taken from the ground there.
    EXPECT_EQ(directions, 32);
    EXPECT_FLOAT_EQ(f->mPos[0], leader->mPos[0]);
    EXPECT_FLOAT_EQ(f->mPos[2], leader->mPos[2]);
    EXPECT_FLOAT_EQ(f->mPos[1], -10.0f);
    EXPECT_EQ(f->mFollowTarget, leader);
    EXPECT_EQ(f->mKeepPlaceWhileWaiting, 0);
}

TEST_F(FollowerScene, AFollowerKeepsClearOfTheCursorAndFacesItsTarget) {
    clsCharacter* leader = Place(0, Record(0, 1010), 1010, 20, 20);
    clsCharacter* f = Place(1, Record(1, 1010), 1010, 40, 40);
    // The first direction (0 degrees: +z) lands on the cursor, the second
    // (90: +x) is clear.
    g_Cursor[0] = leader->mPos[0];
    g_Cursor[1] = -10.0f;
    // A follow distance of 1.0 puts the spot 12.1 from the leader, so this is exactly where
    // direction 0 would place the follower.
    g_Cursor[2] = leader->mPos[2] + 12.1f;
    g_FollowHooks.mCursorPosition = CursorAt;
    const int32_t values[] = {10, 0, 90};  // delay draw, then the directions
    script.values = values;
    script.count = 3;
    gSetRandScript(&script);
    f->mStartFollowing(leader, 1.0f, 1.0f, false);
    gSetRandScript(nullptr);
    EXPECT_NEAR(f->mPos[0], leader->mPos[0] + 12.1f, 0.01f);
    EXPECT_NEAR(f->mPos[2], leader->mPos[2], 0.01f);
    EXPECT_EQ(f->mTurnTarget, -90) << "back toward the leader, on a 15-degree step";

    // Near enough already: only the height is taken.
    clsCharacter* g = Place(2, Record(2, 1010), 1010, 21, 20);
    // Lifted off the ground to 50, so that the height correction to -10 can be seen while x stays
    // at its cell centre, 21 * 12 + 6 = 258. That is 12 from the leader at 246.
    g->mSetPosition(g->mPos[0], 50.0f, g->mPos[2]);
    g->mStartFollowing(leader, 1.0f, 1.0f, false);
    EXPECT_FLOAT_EQ(g->mPos[0], 21 * 12 + 6);
    EXPECT_FLOAT_EQ(g->mPos[1], -10.0f);
}

// A follower far behind its target hops at -2.5, less 0.03 for every 300
// levels of the roster's last character of class 100.
TEST_F(FollowerScene, AFarFollowerHopsByTheLastClass100sLevel) {
    // The division by 300 is whole: 600 gives 2 steps, -2.5 - 0.06 = -2.56, while 299 gives none.
    // In the third case the later level 300 counts, not the higher 900 before it.
    const struct {
        const char* name;
        std::vector<std::pair<uint16_t, int16_t>> roster;  // class, level
        float hop;
    } cases[] = {
        {"no class 100", {{1010, 900}}, -2.5f},
        {"level 600", {{100, 600}}, -2.56f},
        {"the last one counts", {{100, 900}, {1010, 1}, {100, 300}}, -2.53f},
        {"below 300", {{100, 299}}, -2.5f},
    };
    for (const auto& c : cases) {
        for (stcCharaRecord& r : g_GameWork.roster) r.mClear();
        g_GameWork.rosterCount = static_cast<int16_t>(c.roster.size());
        for (size_t i = 0; i < c.roster.size(); ++i) {
            g_GameWork.roster[i].classId = c.roster[i].first;
            g_GameWork.roster[i].level = c.roster[i].second;
        }
        clsCharacter* leader = Place(0, Record(0, 1010), 1010, 20, 20);
        clsCharacter* f = Place(1, Record(1, 1010), 1010, 40, 40);
        // Both on the ground, the follower 20 cells away.
        leader->mSetPosition(leader->mPos[0], -10.0f, leader->mPos[2]);
        f->mSetPosition(f->mPos[0], -10.0f, f->mPos[2]);
        // The follow fields are set by hand because mStartFollowing would move the follower next
        // to its leader, and then there would be no gap to hop across.
        f->mFollowTarget = leader;
        f->mFollowDistance = 1.0f;
        f->mFollowSpeed = 1.0f;
        f->mFollowDelay = 0;
        // A timer at 0 lets the hop happen in this very update.
        f->mFollowHopTimer = 0;
        f->mVel[1] = 0.0f;
        f->mUpdateFollow();
        EXPECT_FLOAT_EQ(f->mVel[1], c.hop) << c.name;
        // The target is dropped before the next pass places new units in the same slots.
        f->mFollowTarget = nullptr;
    }
    for (stcCharaRecord& r : g_GameWork.roster) r.mClear();
    g_GameWork.rosterCount = 0;
}

// Followers walk on the base field only: the frame update follows while the
// game work's map type byte is 0 and game flag 2900 is clear; on map 30013
// a follower at the ground in the stretch x 75..105, z 190..250 drifts 0.36
// along z.
TEST_F(FollowerScene, FollowersWalkOnTheBaseFieldsMapTypeAndMap30013PushesThem) {
    // Map type and map id are global, so both are kept here and restored at the end.
    const uint8_t savedType = g_GameWork.g_MapType;
    const uint16_t savedMap = g_GameWork.currentMap.mapId;
    const struct {
        const char* name;
        uint8_t mapType;
        int32_t flag;
        bool follows;
    } gates[] = {{"the base field", 0, 0, true}, {"a battle map", 2, 0, false}, {"flag 2900", 0, 2900, false}};
    for (const auto& c : gates) {
        SCOPED_TRACE(c.name);
        g_GameWork.g_MapType = c.mapType;
        gClearGameFlags();
        if (c.flag != 0) gPutGameFlag(c.flag, 1);
        clsCharacter* leader = Place(0, Record(0, 1010), 1010, 20, 20);
        clsCharacter* f = Place(1, Record(1, 1010), 1010, 30, 20);
        f->mFollowTarget = leader;
        f->mFollowDistance = 1.0f;
        f->mFollowSpeed = 1.0f;
        f->mFollowDelay = 0;
        f->mVel[0] = f->mVel[2] = 0.0f;
        // Goes through the frame update, which holds the gate being tested. The drift cases below
        // call mUpdateFollow directly and so bypass it.
        f->mUpdateDisplay(nullptr, 0);
        // The follower stands at cell 30 and the leader at cell 20, so walking means a negative x
        // velocity.
        EXPECT_EQ(f->mVel[0] < 0.0f, c.follows) << "toward the leader along x";
        f->mFollowTarget = nullptr;
    }
    gClearGameFlags();
    g_GameWork.g_MapType = 0;

    // One case lies inside the stretch on the right map, one has the right place on another map,
    // and one has the right map but x 110, past the limit of 105.
    const struct {
        uint16_t mapId;
        float x, z;
        float vz;
    } drifts[] = {{30013, 90.0f, 222.0f, 0.36f}, {30012, 90.0f, 222.0f, 0.0f}, {30013, 110.0f, 222.0f, 0.0f}};
    for (const auto& c : drifts) {
        SCOPED_TRACE(testing::Message() << "map " << c.mapId << " at x " << c.x);
        g_GameWork.currentMap.mapId = c.mapId;
        clsCharacter* leader = Place(0, Record(0, 1010), 1010, 20, 20);
        clsCharacter* f = Place(1, Record(1, 1010), 1010, 21, 20);
        f->mSetPosition(c.x, -10.0f, c.z);
        leader->mSetPosition(c.x, -10.0f, c.z);  // near enough: no walk of its own
        // The drift needs the follower at the ground, so its ground height is set equal to its y.
        f->mGroundY = -10.0f;
        f->mFollowTarget = leader;
        f->mFollowDistance = 1.0f;
        f->mFollowDelay = 0;
        f->mVel[0] = f->mVel[1] = f->mVel[2] = 0.0f;
        f->mUpdateFollow();
        EXPECT_FLOAT_EQ(f->mVel[2], c.vz);
        f->mFollowTarget = nullptr;
    }
    g_GameWork.g_MapType = savedType;
    g_GameWork.currentMap.mapId = savedMap;
}

// The walk test: a follower near its leader (at cell 20, 20, world 246, 246)
// does not step into a closed cell, testing x alone, z alone and both; a
// step within its own cell or onto an open cell goes on, and a follower
// left far behind is never held.
TEST_F(FollowerScene, AFollowerNearItsLeaderKeepsOutOfClosedCells) {
    // Cells are 12 wide: x 265 lies in cell 22, which starts at 264, and a step toward the leader
    // enters cell 21. At x 270 the step stays in cell 22. In the diagonal case z is stopped by
    // cell (22, 21), while x may enter the open (21, 22). x 481 is in cell 40, twenty cells away.
    const struct {
        const char* name;
        float x, z;                // the follower, 1 inside the edge of its cell
        int32_t closedX, closedZ;  // the closed cell, -1 none
        bool movesX, movesZ;
    } cases[] = {
        {"open ground along x", 265.0f, 246.0f, -1, -1, true, false},
        {"open ground along z", 246.0f, 265.0f, -1, -1, false, true},
        {"closed along x", 265.0f, 246.0f, 21, 20, false, false},
        {"closed along z", 246.0f, 265.0f, 20, 21, false, false},
        {"diagonal: the z step closed", 265.0f, 265.0f, 22, 21, true, false},
        {"within its own cell", 270.0f, 246.0f, 21, 20, true, false},
        {"far behind: never held", 481.0f, 246.0f, 39, 20, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.closedX >= 0) g_HexMap.mSetCellAttr(c.closedX, c.closedZ, 1);
        clsCharacter* leader = Place(0, Record(0, 1010), 1010, 20, 20);
        clsCharacter* f = Place(1, Record(1, 1010), 1010, 21, 21);
        f->mSetPosition(c.x, 10.0f, c.z);
        f->mFollowTarget = leader;
        f->mFollowDistance = 1.0f;
        f->mFollowSpeed = 1.0f;
        f->mFollowDelay = 0;
        // Keeps the hop out of the way, so that only the walk decides the velocities.
        f->mFollowHopTimer = 1000;
        f->mVel[0] = f->mVel[1] = f->mVel[2] = 0.0f;
        f->mUpdateFollow();
        EXPECT_EQ(f->mVel[0] < 0.0f, c.movesX) << f->mVel[0];
        EXPECT_EQ(f->mVel[2] < 0.0f, c.movesZ) << f->mVel[2];
        f->mFollowTarget = nullptr;
        // The map is shared by all cases, so the cell is opened again before the next one.
        if (c.closedX >= 0) g_HexMap.mSetCellAttr(c.closedX, c.closedZ, 0);
    }
}

// Without a preset in use a follower comes back to where it stood when the
// field was last left (its saved place, game work); a place of (0, 0, 0)
// is none, and a preset in use still wins over a saved place.
TEST_F(FollowerScene, WithoutAPresetAFollowerTakesItsSavedPlace) {
    clsCharacter* leader = Place(0, nullptr, 4820, 20, 20);
    leader->mSetPosition(246.0f, -10.0f, 246.0f);
    stcSavedFollowerPositions& saved = gSavedFollowerPositions();
    // saved refers to the live game state, so a copy is kept to restore it afterwards.
    const stcSavedFollowerPositions kept = saved;
    saved = stcSavedFollowerPositions{};
    saved.mPlaces[0][0] = 150.0f, saved.mPlaces[0][1] = -10.0f, saved.mPlaces[0][2] = 162.0f;
    saved.mPlaces[1][0] = 400.0f, saved.mPlaces[1][1] = -10.0f, saved.mPlaces[1][2] = 400.0f;
    // The second follower has both a saved place, at 400, and this preset, at 100, so its final
    // position shows which one wins. The fifth value, 1, marks the preset as in use.
    g_FollowerSlots.mPresetSlots[1] = {100, -10, 100, 0, 1, nullptr};
    const int32_t classIds[] = {1010, 1020, 1030};
    stcCharaRecord* records[] = {Record(1, 1010), Record(2, 1020), Record(3, 1030)};
    gSpawnFollowerUnits(leader, classIds, records, 3);
    const clsCharacter* first = nullptr;
    const clsCharacter* second = nullptr;
    const clsCharacter* third = nullptr;
    for (const clsCharacter& u : g_BattleUnits) {
        // Unit slots are searched instead of assumed: only active units flagged as followers
        // count, and the class id tells which of the three each one is.
        if (u.mActive == 0 || u.mFollowerFlag == 0) continue;
        if (u.mClassId == 1010) first = &u;
        if (u.mClassId == 1020) second = &u;
        if (u.mClassId == 1030) third = &u;
    }
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_FLOAT_EQ(first->mPos[0], 150.0f) << "its saved place";
    EXPECT_FLOAT_EQ(first->mPos[2], 162.0f);
    EXPECT_FLOAT_EQ(second->mPos[0], 100.0f) << "the preset in use";
    EXPECT_FLOAT_EQ(third->mPos[0], 0.0f) << "no saved place: the spawn's own";
    EXPECT_FLOAT_EQ(third->mPos[2], 0.0f);
    // Units, slots and saved places are all global, so each is cleared or restored for later
    // tests.
    gReleaseFollowerUnits();
    g_FollowerSlots = stcFollowerSlots{};
    saved = kept;
}

TEST_F(FollowerScene, TheChainReusesOrSpawnsFromTheEndAndReleasesTogether) {
    clsCharacter* leader = Place(0, nullptr, 4820, 20, 20);
    // A unit of the first follower's class and group stands already.
    clsCharacter* standing = Place(5, Record(5, 1010), 1010, 30, 30);
    stcCharaRecord* a = Record(1, 1010);
    stcCharaRecord* b = Record(2, 1020);
    // Preset slot 0 holds a place; slot 1 is empty.
    g_FollowerSlots.mPresetSlots[0] = {100, -10, 100, 0, 1, nullptr};
    // Puts the preset into use as slot 0, where the first follower should end up and be recorded
    // as the slot's object.
    g_FollowerSlots.mSetSlot(0, g_FollowerSlots.mPresetSlots[0]);
    // The second class id is negative, yet the spawned unit must carry 1020.
    const int32_t classIds[] = {1010, -1020};
    stcCharaRecord* records[] = {a, b};
    EXPECT_EQ(standing->mFollowerFlag, 0);
    gSpawnFollowerUnits(leader, classIds, records, 2);
    // Spawning takes free units from the end of the array, so the one new follower has the last
    // index.
    const clsCharacter& second = g_BattleUnits[kBattleUnitCount - 1];
    EXPECT_EQ(standing->mFollowerFlag, 1) << "a reused unit is flagged";
    EXPECT_EQ(second.mFollowerFlag, 1) << "a spawned one too";
    EXPECT_EQ(leader->mFollowerFlag, 0) << "the leader is no follower";
    EXPECT_EQ(standing->mFollowTarget, leader) << "reused";
    EXPECT_FLOAT_EQ(standing->mPos[0], 100.0f) << "on its preset spot";
    EXPECT_EQ(second.mActive, 1) << "spawned from the end";
    // The followers form a chain: the first follows the leader, and the second follows the first.
    EXPECT_EQ(second.mFollowTarget, standing);
    EXPECT_EQ(second.mClassId, 1020);
    EXPECT_NE(second.mRecord, b) << "a copy of the record";
    EXPECT_EQ(g_FollowerCount, 0) << "the scratch list is cleared";
    EXPECT_EQ(g_FollowerSlots.mTarget, leader) << "the slots follow the leader";
    ASSERT_NE(g_FollowerSlots.mGetSlot(0), nullptr);
    EXPECT_EQ(g_FollowerSlots.mGetSlot(0)->mObject, standing) << "the used slot knows its walker";

    // Releases by the follower flag's group as a whole: the reused unit goes along with the
    // spawned one, though it stood there before, and the leader stays.
    gReleaseFollowerUnits();
    EXPECT_EQ(standing->mActive, 0);
    EXPECT_EQ(second.mActive, 0);
    EXPECT_EQ(leader->mActive, 1);
    g_FollowerSlots = stcFollowerSlots{};
}

}  // namespace
