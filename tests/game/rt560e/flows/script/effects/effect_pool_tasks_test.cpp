// The model-effect pool and the effect tasks that feed it, over the fixture
// effect archive (effect 5 is loaded), driven as the game frame drives them.

#include <gtest/gtest.h>

#include "fx_harness.h"
#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/kit/system/loadeffecttable/loadeffecttable.h"
#include "game/rt560e/kit/system/effect_tasks.h"
#include "game/rt560e/kit/system/model_effect_pool.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/wrap/tisk/other/tov3dmanager.h"

using namespace fx_test;

namespace {

// Drives the model-effect pool and the delayed effect tasks directly, without scripts. A spawn
// takes a slot for a decoded effect, starting it sets it running, and each pool update advances,
// hides or frees it. Delayed models, sounds and animations wait as draw callbacks, which
// gRunDrawCallbacks() steps until they act or end. Slots, search index, camera, pause switch and
// stop switch are global, so tests that change the camera or a switch put it back.
int32_t SlotsInUse() {
    int32_t n = 0;
    for (const stcModelEffect& s : g_ModelEffects) n += s.mInUse != 0;
    return n;
}

// The pool as the draw sees it after an update: running and visible.
bool Drawn(const stcModelEffect* s) { return s->mInUse && s->mState == 1 && s->mVisibleResult == 1; }

// The pool over effect 5, decoded as the effect-attach command decodes it.
class EffectPool : public FxTest {
protected:
    // The base fixture goes first, because the effect archive has to exist before bank 5 can be
    // decoded from it. If the decode fails, the fatal check here keeps the test body from running.
    void SetUp() override {
        FxTest::SetUp();
        g_LoadEffectTable.mDecodeBank(5, 1);
        ASSERT_TRUE(g_LoadEffectTable.mFindModel(5).mFound);
    }
};

}  // namespace

TEST_F(EffectPool, AFullPoolRefusesAndAFreedSlotIsTakenNext) {
    for (int32_t i = 0; i < kModelEffectCount; ++i) ASSERT_NE(gSpawnModelEffectSimple(5), nullptr) << i;
    EXPECT_EQ(gSpawnModelEffectSimple(5), nullptr);
    EXPECT_EQ(gSpawnModelEffect(4, 0, &g_GameCamera, 0), nullptr) << "effect 4 is not loaded";
    gModelEffectSlotReset(&g_ModelEffects[7]);
    // Only slot 7 is free and the search starts at 200, so it has to go past the end of the pool
    // and come round to the beginning.
    g_ModelEffectNext = 200;
    EXPECT_EQ(gSpawnModelEffectSimple(5), &g_ModelEffects[7]);
    // The index stays on the slot just taken and does not move one past it. The delayed spawn test
    // relies on this to find its slot.
    EXPECT_EQ(g_ModelEffectNext, 7);
}

TEST_F(EffectPool, ALifetimeOfTwentyIsDrawnNineteenUpdatesAndFreedOnTheTwentyFirst) {
    stcModelEffect* s = gSpawnModelEffectSimple(5);
    ASSERT_NE(s, nullptr);
    // With the cull test off, the camera cannot hide the effect, so the number of drawn updates
    // depends on the lifetime alone.
    gSetModelEffectCull(s, 0);
    s->mLifetime = 20;
    gStartModelEffect(s);
    int32_t drawn = 0;
    int32_t freedAt = 0;
    // The limit of 30 ends the loop even if the slot is never freed, in which case freedAt stays 0
    // and the check below fails.
    for (int32_t update = 1; update <= 30 && freedAt == 0; ++update) {
        gUpdateModelEffects();
        if (!s->mInUse) freedAt = update;
        if (Drawn(s)) ++drawn;
    }
    // Update 20 falls between the two counts: the slot is still in use but no longer drawn. Update
    // 21 then frees it.
    EXPECT_EQ(drawn, 19);
    EXPECT_EQ(freedAt, 21);
}

TEST_F(EffectPool, TheCullTestHidesAnEffectTooNearTheCamera) {
    const clsGameCamera saved = g_GameCamera;
    // The eye stands at z = -10 and looks along +z. An effect at z = 0 is therefore 10 units ahead
    // and too near, one at 100 is 110 ahead and drawn, and one at -100 is behind the eye. The last
    // row repeats z = 0 with the test off, and it is drawn.
    g_GameCamera.mEye[0] = 0.0f, g_GameCamera.mEye[1] = 0.0f, g_GameCamera.mEye[2] = -10.0f;
    g_GameCamera.mViewDir[0] = 0.0f, g_GameCamera.mViewDir[1] = 0.0f, g_GameCamera.mViewDir[2] = 1.0f;
    struct Case {
        float z;
        int32_t cull;
        bool drawn;
    };
    const Case cases[] = {{0.0f, 1, false}, {100.0f, 1, true}, {-100.0f, 1, false}, {0.0f, 0, true}};
    for (const Case& c : cases) {
        stcModelEffect* s = gSpawnModelEffectSimple(5);
        ASSERT_NE(s, nullptr);
        gSetModelEffectCull(s, c.cull);
        s->mModel.mPosition[2] = c.z;
        gStartModelEffect(s);
        gUpdateModelEffects();
        EXPECT_EQ(Drawn(s), c.drawn) << c.z << " cull " << c.cull;
        gModelEffectSlotReset(s);
    }
    g_GameCamera = saved;
}

TEST_F(EffectPool, AHoldOfSixtyAtSpeedTwoPausesThirtyUpdates) {
    stcModelEffect* s = gSpawnModelEffectSimple(5);
    ASSERT_NE(s, nullptr);
    gSetModelEffectCull(s, 0);
    s->mModel.mSpeed = 2.0f;
    // The range runs from frame 30 to 100, with a hold of 60 at frame 30. As the range also starts
    // at 30, the hold begins straight away. It is used up at the play speed: 60 / 2 = 30 updates.
    gSetModelEffectRange(s, 30, 100, 30, 60);
    gStartModelEffect(s);
    int32_t held = 0;
    // Forty updates are more than the hold needs, so it has to end by itself for the count to stop
    // at 30.
    for (int32_t i = 0; i < 40; ++i) {
        gUpdateModelEffects();
        // -1 means that no speed is put aside. Any other value is the speed saved while the effect
        // is held.
        if (s->mSavedSpeed != -1.0f) {
            ++held;
            EXPECT_FLOAT_EQ(s->mModel.mFrame, 30.0f);
        }
        // The speed is back after every update, held or not.
        EXPECT_FLOAT_EQ(s->mModel.mSpeed, 2.0f);
    }
    EXPECT_EQ(held, 30);
}

TEST_F(EffectPool, WhilePausedARunningEffectKeepsItsFrameAndLifetime) {
    stcModelEffect* s = gSpawnModelEffectSimple(5);
    ASSERT_NE(s, nullptr);
    s->mLifetime = 5;
    gStartModelEffect(s);
    gSetGamePaused(1);
    const float frame = s->mModel.mFrame;
    // Ten updates are twice the lifetime of 5, enough to free the effect if time were still
    // running.
    for (int i = 0; i < 10; ++i) gUpdateModelEffects();
    EXPECT_EQ(s->mLifetime, 5);
    EXPECT_FLOAT_EQ(s->mModel.mFrame, frame);
    gSetGamePaused(0);
}

TEST_F(EffectPool, MarkedEffectsAreReleasedTogether) {
    stcModelEffect* a = gSpawnModelEffectSimple(5);
    stcModelEffect* b = gSpawnModelEffectSimple(5);
    ASSERT_TRUE(a && b);
    a->mReleaseFlag = 1;
    gReleaseMarkedModelEffects();
    EXPECT_FALSE(a->mInUse);
    EXPECT_TRUE(b->mInUse);
    // Rebinding to effect 5, which the slot already shows, returns -1 and leaves the slot in use.
    EXPECT_EQ(gModelEffectRebind(b, 5), -1);
    EXPECT_TRUE(b->mInUse);
}

TEST_F(EffectPool, EveryWayOfFreeingGivesTheModelNodesBack) {
    // The 3D manager takes its nodes back only when a model releases them:
    // a reset that only cleared the slots would shrink its node pool for good.
    struct Case {
        const char* name;
        // Every row takes both slots so that one signature fits all. The lambdas capture nothing,
        // which lets them convert to a plain function pointer.
        void (*free)(stcModelEffect* a, stcModelEffect* b);
        // True for the resets of the whole pool, which also put the search index back to 0. The
        // other ways are not held to any index.
        bool searchesFromZero;
    };
    const Case cases[] = {
        {"reset", [](stcModelEffect*, stcModelEffect*) { gResetModelEffects(); }, true},
        {"reset and release", [](stcModelEffect*, stcModelEffect*) { gResetModelEffectsRelease(); }, true},
        {"reset of the effects no figure holds", [](stcModelEffect*, stcModelEffect*) { gResetUnheldModelEffects(); },
         true},
        {"marked", [](stcModelEffect* a, stcModelEffect* b) {
             a->mReleaseFlag = b->mReleaseFlag = 1;
             gReleaseMarkedModelEffects();
         }, false},
        {"one by one", [](stcModelEffect* a, stcModelEffect* b) {
             gModelEffectSlotReset(a);
             gModelEffectSlotReset(b);
         }, false},
    };
    ASSERT_NE(g_Tov3DManager, nullptr);
    for (const Case& c : cases) {
        // Counted anew for each row, so the check compares against the state just before the spawn
        // and not against a fixed number.
        const uint32_t before = g_Tov3DManager->mNodesInUse();
        stcModelEffect* a = gSpawnModelEffectSimple(5);
        stcModelEffect* b = gSpawnModelEffectSimple(5);
        ASSERT_TRUE(a && b) << c.name;
        // The spawn must really have taken nodes. Otherwise the equal count after freeing would
        // hold without proving anything.
        ASSERT_GT(g_Tov3DManager->mNodesInUse(), before) << c.name;
        c.free(a, b);
        EXPECT_EQ(SlotsInUse(), 0) << c.name;
        EXPECT_EQ(g_Tov3DManager->mNodesInUse(), before) << c.name;
        // The slot is an entry of a fixed array and can still be read after it is freed. A pointer
        // left here would name nodes that the manager already has back.
        EXPECT_EQ(a->mModel.mFirstNode, nullptr) << c.name;
        if (c.searchesFromZero) {
            EXPECT_EQ(g_ModelEffectNext, 0) << c.name;
        }
    }
}

TEST_F(EffectPool, ADelayedModelEffectSpawnsOnItsFifthUpdateEvenWhilePaused) {
    const float at[3] = {1.0f, 2.0f, 3.0f};
    const int32_t turn[3] = {0, 90, 0};
    const int32_t colour[4] = {50, 100, 100, 100};
    const int32_t scale[3] = {200, 200, 200};
    // After the scale come speed 250 %, depth 10, delay 4, lifetime 70 and the release flag. The
    // depth is only negated here, to -10, and not divided by 20 as in the script command.
    gEffectQuad(5, at, turn, colour, 3, scale, 250, 10, 4, 70, 1);
    // The pause is set after the task is queued and lasts through the spawn, so the delay is shown
    // to count down regardless of it.
    gSetGamePaused(1);
    for (int32_t update = 1; update <= 4; ++update) {
        gRunDrawCallbacks();
        EXPECT_EQ(SlotsInUse(), 0) << update;
    }
    gRunDrawCallbacks();
    gSetGamePaused(0);
    ASSERT_EQ(SlotsInUse(), 1);
    EXPECT_EQ(gGetDrawCallbackCount(), 0);
    // Nothing else has been spawned, so the search index still names the slot that the task took.
    const stcModelEffect* s = &g_ModelEffects[g_ModelEffectNext];
    EXPECT_EQ(s->mState, 1);
    EXPECT_EQ(s->mLifetime, 70);
    EXPECT_EQ(s->mReleaseFlag, 1);
    EXPECT_EQ(s->mDepthBias, -10);
    EXPECT_EQ(s->mDrawVariant, 3);
    EXPECT_FLOAT_EQ(s->mModel.mPosition[2], 3.0f);
    EXPECT_FLOAT_EQ(s->mModel.mScale[0], 2.0f);
    EXPECT_FLOAT_EQ(s->mModel.mColour[0], 0.5f);
    EXPECT_FLOAT_EQ(s->mModel.mSpeed, 2.5f);
    EXPECT_NEAR(s->mModel.mRotation[1], 1.5707964f, 1e-6f);
    EXPECT_EQ(s->mModel.mLoopCount, 1);
}

TEST_F(EffectPool, ADelayedModelEffectOfAnUnloadedIndexIsDropped) {
    // The delay is 0, so the first run is already the one that would spawn. Effect 4 is not
    // decoded: no slot is taken, and the task leaves the list without trying again.
    gEffectQuad(4, nullptr, nullptr, nullptr, 0, nullptr, 100, 0, 0, -1, 0);
    gRunDrawCallbacks();
    EXPECT_EQ(SlotsInUse(), 0);
    EXPECT_EQ(gGetDrawCallbackCount(), 0);
}

TEST_F(EffectPool, ADelayedSoundPlaysOnUpdateFramesPlusOne) {
    struct Case {
        int32_t frames;
        int32_t updates;
    };
    // The sound plays on the update after the delay has run out, so 0 frames take one update and 3
    // frames take four.
    for (const Case& c : {Case{0, 1}, Case{3, 4}}) {
        gEffectDelayedSE(1, 100, 0, c.frames);
        int32_t updates = 0;
        // The limit of 10 keeps a task that never ends from hanging the test.
        while (gGetDrawCallbackCount() > 0 && updates < 10) {
            gRunDrawCallbacks();
            ++updates;
        }
        EXPECT_EQ(updates, c.updates) << c.frames;
    }
    // Paused, it waits.
    gEffectDelayedSE(1, 100, 0, 1);
    gSetGamePaused(1);
    for (int i = 0; i < 5; ++i) gRunDrawCallbacks();
    EXPECT_EQ(gGetDrawCallbackCount(), 1);
    gSetGamePaused(0);
    gRunDrawCallbacks();
    gRunDrawCallbacks();
    EXPECT_EQ(gGetDrawCallbackCount(), 0);
}

// The draw value percentage becomes the play object's rate in 16.16; it is
// not its part value, which only mode 2 sets (to minus the placement's part).
TEST_F(EffectPool, TheDrawValueIsThePlayRate) {
    anmInitTweenPool();
    g_AnmTableControl.mInit();
    stcEffectPlacement at{};
    at.mX = 480.0f, at.mY = 272.0f, at.mDepth = 20.0f, at.mPart = 6;
    // The rate is percent / 100 x 65536, so 50 gives 32768 and 250 gives 163840. The part of 6 is
    // the same on every row but reaches the layer only in mode 2, as -6.
    const struct {
        float percent;
        int32_t mode;
        int32_t speed, layer;
    } cases[] = {{100.0f, 0, 65536, 0}, {50.0f, 1, 32768, 0}, {250.0f, 2, 163840, -6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        gEffectAnime(9001, 1, 5, 100.0f, c.percent, &at, &g_GameCamera, c.mode);
        // Earlier rows are not released before the next one starts, so the newest play object has
        // to come first in the table.
        const clsAnimPlayManager* play = g_AnmTableControl.mFirstManager();
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->speed, c.speed);
        EXPECT_EQ(play->layer, c.layer);
    }
    // This only sets a switch. The tasks see it, and leave the list, at the next run of the
    // callbacks.
    gEffectAnimeStopAll();
    gRunDrawCallbacks();
    EXPECT_EQ(gGetDrawCallbackCount(), 0);
    gEffectAnimeStopAllOff();
    g_AnmTableControl.mReleaseAll();
}

TEST_F(EffectPool, AnimationsEndByTheirFramesOrTheStopSwitch) {
    anmInitTweenPool();
    g_AnmTableControl.mInit();
    stcEffectPlacement at{};
    at.mX = 480.0f, at.mY = 272.0f, at.mDepth = 20.0f;
    // The third operand is the length in frames: 2 for this animation and -1, without end, for the
    // next.
    gEffectAnime(9001, 1, 2, 100.0f, 100.0f, &at, &g_GameCamera, 1);
    gEffectAnime(9001, 3, -1, -150.0f, 100.0f, &at, &g_GameCamera, 2);
    ASSERT_EQ(gGetDrawCallbackCount(), 2);
    for (int i = 0; i < 3; ++i) gRunDrawCallbacks();
    EXPECT_EQ(gGetDrawCallbackCount(), 1) << "the two-frame one ends once three have passed";
    for (int i = 0; i < 20; ++i) gRunDrawCallbacks();
    EXPECT_EQ(gGetDrawCallbackCount(), 1) << "frames -1 plays until stopped";
    gEffectAnimeStopAll();
    gRunDrawCallbacks();
    EXPECT_EQ(gGetDrawCallbackCount(), 0);
    // Made while the switch is on, it ends at its first update.
    gEffectAnime(9001, 3, -1, 100.0f, 100.0f, &at, &g_GameCamera, 0);
    gRunDrawCallbacks();
    EXPECT_EQ(gGetDrawCallbackCount(), 0);
    // The stop switch stays on until it is turned off here. Left on, it would end any later
    // animation at its first update.
    gEffectAnimeStopAllOff();
    g_AnmTableControl.mReleaseAll();
}
