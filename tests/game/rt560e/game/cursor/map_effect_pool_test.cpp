// The map effect pool: its records, the turn of the start velocity, the
// set-up by type and the model effects that go with it.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/map_effect_pool.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/pause.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/traceobj/chranm_world.h"

namespace {

// The pool and the list of delayed tasks are global, and the tests count both. They are emptied
// before and after each test so that no count includes another test's effects.
class MapEffectPool : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        gClearDrawCallbacks();
        gResetMapEffects();
    }
    void TearDown() override {
        gResetMapEffects();
        gClearDrawCallbacks();
        // One test sets map type 5, which shortens the timing of type 10, so the type is put back
        // here.
        g_GameWork.g_MapType = 0;
        CursorScene::TearDown();
    }
    // Fixed arguments except for the type and the horizontal speed, so the checks can look for
    // 1234 as the owner, -3 as the vertical speed, and 5 and 6 as the two parameters. The result
    // is the record's index, or -1 when the start is refused.
    static int32_t Spawn(int32_t type, float sx = 0.0f, float sz = 0.0f) {
        return gEffectSpawnMapEffect(0, type, 1234, 60.0f, -10.0f, 30.0f, sx, -3.0f, sz, 5, 6);
    }
};

TEST_F(MapEffectPool, AFullPoolRefusesAndCountsEveryRecord) {
    // Records are handed out from index 0 upward, so the loop counter is also the expected index.
    for (int32_t i = 0; i < kMapEffectCount; ++i) ASSERT_EQ(Spawn(20), i);
    EXPECT_EQ(Spawn(20), -1);
    EXPECT_EQ(gCountMapEffects(), kMapEffectCount);
    EXPECT_EQ(gFindFreeMapEffect(), -1);
    // Freeing one record in the middle leaves a single gap, which shows that the search finds it
    // wherever it lies.
    gResetMapEffectObject(gGetMapEffect(40));
    EXPECT_EQ(gFindFreeMapEffect(), 40);
    // The next start takes the freed record, and then the pool is full again.
    EXPECT_EQ(Spawn(10, 1.0f, 0.0f), 40);
    EXPECT_EQ(gGetMapEffect(40)->mType, 10);
    EXPECT_EQ(Spawn(20), -1);
    EXPECT_EQ(gCountMapEffects(), kMapEffectCount);
}

TEST_F(MapEffectPool, AValueSpringsBackwardsFromItsHorizontalSpeed) {
    const int32_t i = Spawn(10, 1.0f, 0.0f);
    ASSERT_GE(i, 0);
    const stcMapEffectObject* r = gGetMapEffect(i);
    // The horizontal speed (1, 0) is turned to (-1, 0) while the vertical speed passes through
    // unchanged. The horizontal checks use an absolute tolerance because EXPECT_FLOAT_EQ allows
    // almost no rounding error around zero.
    EXPECT_NEAR(r->mVel[0], -1.0f, 1e-6f);
    EXPECT_NEAR(r->mVel[2], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(r->mVel[1], -3.0f);
    EXPECT_EQ(r->mOwner, 1234);
    EXPECT_EQ(r->mKindCode, 2070);
    EXPECT_EQ(r->mParam1, 5);
    EXPECT_EQ(r->mParam2, 6);
    EXPECT_EQ(r->mHitDelay, 45);
    EXPECT_EQ(r->mLifetime, 90);
    EXPECT_NE(r->mAnim, nullptr);
    // Its two model effects wait as delayed tasks.
    EXPECT_EQ(gGetDrawCallbackCount(), 2);
}

TEST_F(MapEffectPool, EachTypeSetsItsMarksWordsAndTiming) {
    struct Case {
        int32_t type;
        // Index into both mValuesA and mValuesB, where the record must hold 1 and 3. For type 42,
        // for example, entry 29 of each is checked.
        int32_t mark;  // -1 none
        int32_t flagA, flagB, count;
        // Expected mOwner: types 10 and 12 keep the 1234 passed in, and the other types listed
        // leave it at 0.
        int64_t value;
        uint8_t displayA;
        int32_t modelEffects;  // delayed model-effect tasks it fires
    };
    const Case cases[] = {
        {10, -1, 0, 0, 0, 1234, 5, 2}, {12, -1, 0, 0, 0, 1234, 2, 1}, {20, 1, 0, 0, 0, 0, 2, 1},
        {21, 2, 0, 0, 0, 0, 2, 1},     {24, 5, 0, 0, 0, 0, 2, 1},     {42, 29, 0, 0, 0, 0, 2, 1},
        {40, -1, 1, 0, 0, 0, 2, 1},    {41, -1, 0, 1, 0, 0, 2, 1},    {43, -1, 0, 0, 10, 0, 2, 1},
    };
    for (const Case& c : cases) {
        // Emptied on each pass so that the count below belongs to this one start.
        gClearDrawCallbacks();
        const int32_t i = Spawn(c.type);
        EXPECT_EQ(gGetDrawCallbackCount(), c.modelEffects) << c.type;
        ASSERT_GE(i, 0) << c.type;
        const stcMapEffectObject* r = gGetMapEffect(i);
        EXPECT_EQ(r->mType, c.type);
        EXPECT_EQ(r->mOwner, c.value) << c.type;
        EXPECT_EQ(r->mParam1, c.displayA) << c.type;
        // Of the types listed, just type 10 takes both passed parameters; the rest show 2 and 0
        // instead of 5 and 6.
        EXPECT_EQ(r->mParam2, c.type == 10 ? 6 : 0) << c.type;
        EXPECT_EQ(r->mFlagA, c.flagA) << c.type;
        EXPECT_EQ(r->mFlagB, c.flagB) << c.type;
        EXPECT_EQ(r->mCount, c.count) << c.type;
        // Rows without a mark hold -1, which must not be used as an index.
        if (c.mark >= 0) {
            EXPECT_EQ(r->mValuesA[c.mark], 1) << c.type;
            EXPECT_EQ(r->mValuesB[c.mark], 3) << c.type;
        }
        gResetMapEffectObject(gGetMapEffect(i));
    }
}

// Map type 5 cuts the delay and lifetime of type 10 from 45 and 90 to 10 and 20. Type 21 on the
// same map keeps the long timing, so the map type alone does not decide it.
TEST_F(MapEffectPool, ValuesOnMapKindFiveTakeTheShortTiming) {
    g_GameWork.g_MapType = 5;
    const stcMapEffectObject* value = gGetMapEffect(Spawn(10));
    EXPECT_EQ(value->mHitDelay, 10);
    EXPECT_EQ(value->mLifetime, 20);
    const stcMapEffectObject* symbol = gGetMapEffect(Spawn(21));
    EXPECT_EQ(symbol->mHitDelay, 45);
    EXPECT_EQ(symbol->mLifetime, 90);
}

// Types 15 and 44 return 0, not -1, although nothing was started. A caller therefore cannot take 0
// as proof that record 0 is in use.
TEST_F(MapEffectPool, ATypeWithoutASetUpTakesNoRecord) {
    EXPECT_EQ(Spawn(15), 0);
    EXPECT_EQ(gCountMapEffects(), 0);
    EXPECT_EQ(gGetMapEffect(0)->mActive, 0);
    EXPECT_EQ(Spawn(44), 0);
    EXPECT_EQ(gGetDrawCallbackCount(), 0);
}

TEST_F(MapEffectPool, WithoutAFreePlayObjectNoRecordIsTaken) {
    // Holds the play objects so that none is left free. The start must then fail without leaving a
    // half-filled record behind, even though the pool itself is empty.
    chranmtest::HoldManagersLeaving(0);
    EXPECT_EQ(Spawn(10), -1);
    EXPECT_EQ(gCountMapEffects(), 0);
    // The hold outlasts the call, so it has to be released here. The checks above are non-fatal,
    // which means this line is reached even when one fails.
    chranmtest::ReleaseHeldManagers();
}

// -30 and 330 degrees are the same direction, so the same distances must give the same point.
TEST_F(MapEffectPool, TheTurnTakesAnglesModuloAFullCircle) {
    float x1, z1, x2, z2;
    gRotatePolar(-30.0f, 2.0f, 1.0f, &x1, &z1);
    gRotatePolar(330.0f, 2.0f, 1.0f, &x2, &z2);
    EXPECT_FLOAT_EQ(x1, x2);
    EXPECT_FLOAT_EQ(z1, z2);
}

// Each start of a sound shows up as one delayed task. Types 10 and 12 queue one; the symbol types
// 20 and 40, and type 15, which has no set-up, queue none.
TEST_F(MapEffectPool, OnlyValuesPlayTheirSoundAfterTheDelay) {
    const std::pair<int32_t, int32_t> cases[] = {{10, 1}, {12, 1}, {20, 0}, {40, 0}, {15, 0}};
    for (const auto& [type, tasks] : cases) {
        gClearDrawCallbacks();
        gPlayMapEffectSe(type, 3);
        EXPECT_EQ(gGetDrawCallbackCount(), tasks) << type;
    }
}

// Needs no scene, since it checks a plain mapping. Classes 5291 to 5294 run upward to types 21 to
// 24, while 5296 to 5299 run downward from 43 to 40. Class 5295 gives 20, and so does 1010, which
// lies outside that run.
TEST(MapEffectClasses, RemovedSpecialObjectsShowTheirType) {
    const int32_t pairs[][2] = {{5291, 21}, {5292, 22}, {5293, 23}, {5294, 24}, {5296, 43},
                                {5297, 42}, {5298, 41}, {5299, 40}, {5295, 20}, {1010, 20}};
    for (const auto& p : pairs) EXPECT_EQ(gMapEffectTypeForClass(p[0]), p[1]) << p[0];
}

}  // namespace
