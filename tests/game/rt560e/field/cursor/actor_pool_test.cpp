// The actor pool's 32 scenery figures and the map effect records.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/rt560e/field/cursor/actor_pool.h"
#include "game/rt560e/field/cursor/cursor_input.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/traceobj/chranm_world.h"

namespace {

// Starts each test from an empty pool. Afterwards the actors are released while the scene they
// were made in still stands, since releasing gives their play managers back; only then are the
// records reset.
class ActorPoolTest : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        gResetActorPool();
    }
    void TearDown() override {
        gReleaseActorPool();
        gResetActorPool();
        CursorScene::TearDown();
    }
};

// The extra spawn uses class 1020, which no other actor has, so the class lookup shows whether it
// was stored anywhere. Cells are 12 units wide: the last accepted actor stands at x = 12 * 31 + 6
// = 378, the middle of cell 31, and z = 30 falls in cell 2.
TEST_F(ActorPoolTest, TheThirtyThirdSpawnIsIgnored) {
    for (int32_t i = 0; i < 33; ++i) {
        const float position[3] = {static_cast<float>(12 * i + 6), 10.0f, 30.0f};
        gSpawnPoolActor(i == 32 ? 1020 : 1010, position, 90, 1001);
    }
    EXPECT_EQ(g_ActorPool.mCount, 32);
    EXPECT_TRUE(gActorPoolHasClass(1010));
    EXPECT_FALSE(gActorPoolHasClass(1020)) << "the 33rd actor was never made";
    const ChrAnmObj& last = g_ActorPool.mActors[31];
    EXPECT_EQ(last.mCellX, 31);
    EXPECT_EQ(last.mCellZ, 2);
    EXPECT_EQ(last.mFacing, 90);
    EXPECT_EQ(last.mPos[0], 12.0f * 31 + 6);
}

TEST_F(ActorPoolTest, SpawningStoresTheCellOfThePosition) {
    // The cell is the position divided by 12 and rounded down, not toward zero: -3 gives -0.25 and
    // so cell -1, where truncation would give 0. 959 gives 79, the last cell of an 80-cell side.
    // Positions off the map are stored with their negative cell, not clamped.
    const std::vector<std::vector<float>> positions = {{6, 0, 6}, {-3, 0, 30}, {30, 0, -0.5f}, {959, 0, 959}};
    const std::vector<std::pair<int16_t, int16_t>> cells = {{0, 0}, {-1, 2}, {2, -1}, {79, 79}};
    for (size_t i = 0; i < positions.size(); ++i) gSpawnPoolActor(1010, positions[i].data(), 0, 1001);
    for (size_t i = 0; i < positions.size(); ++i) {
        EXPECT_EQ(g_ActorPool.mActors[i].mCellX, cells[i].first) << i;
        EXPECT_EQ(g_ActorPool.mActors[i].mCellZ, cells[i].second) << i;
    }
}

TEST_F(ActorPoolTest, ReleasingInactivatesEverySpawnedActor) {
    const float position[3] = {6, 10, 6};
    // Counted first because the comparison is relative: managers that the scene itself may hold
    // must not affect the result.
    const int32_t before = chranmtest::ManagersInUse();
    for (int32_t i = 0; i < 3; ++i) gSpawnPoolActor(1010, position, 0, 1001);
    EXPECT_GT(chranmtest::ManagersInUse(), before);
    gSetActorPoolVisible(0);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(g_ActorPool.mActors[i].mVisible, 0);
    gReleaseActorPool();
    EXPECT_EQ(g_ActorPool.mCount, 0);
    EXPECT_EQ(chranmtest::ManagersInUse(), before) << "every play manager went back";
    // The records can still be read after the count has dropped to 0, so each is checked for
    // having really been shut down.
    for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(g_ActorPool.mActors[i].mIsActive());
    EXPECT_FALSE(gActorPoolHasClass(1010));
}

TEST_F(ActorPoolTest, TheFramePassesGroundTheActors) {
    // Ground above the map's zero, as maps have it (y grows downward).
    g_HexMap.mSetCellHeight(0, 0, -10.0f);
    // y = -40 is 30 units above the ground at -10. A single update must bring the actor down onto
    // it.
    const float position[3] = {6, -40, 6};
    gSpawnPoolActor(1010, position, 0, 1001);
    g_ActorPool.mActors[0].mGroundY = -10.0f;
    gUpdateActorPool();
    EXPECT_EQ(g_ActorPool.mActors[0].mPos[1], -10.0f);
    gUpdateActorPoolDepth();  // reads the terrain beside it without harm
}

// A step moves by the current velocity and only then adds the acceleration and clamps. x moves 7,
// then 7 + 2 = 9 is cut to 8 for the following steps; y moves -7.5, then -8.5 is cut to -8. The
// zeroed record has no animation, so no scene is needed.
TEST(MapEffectObject, VelocityClampsAtEight) {
    stcMapEffectObject effect{};
    effect.mActive = 1;
    effect.mVel[0] = 7.0f;
    effect.mAccel[0] = 2.0f;
    effect.mVel[1] = -7.5f;
    effect.mAccel[1] = -1.0f;
    std::vector<float> steps;
    for (int32_t i = 0; i < 3; ++i) {
        const float before = effect.mPos[0];
        gUpdateMapEffectObject(&effect);
        steps.push_back(effect.mPos[0] - before);
    }
    EXPECT_EQ(steps, (std::vector<float>{7.0f, 8.0f, 8.0f}));
    EXPECT_EQ(effect.mPos[1], -7.5f - 8.0f - 8.0f);
    // x has reached 7 + 8 + 8 = 23 and still has a velocity, so only the cleared flag can hold it
    // there.
    effect.mActive = 0;
    gUpdateMapEffectObject(&effect);
    EXPECT_EQ(effect.mPos[0], 23.0f) << "an inactive record stays";
}

// Starting an effect takes a play manager from the pool, so these tests need the full scene,
// unlike the plain record tests.
class MapEffectTest : public cursortest::CursorScene {};

TEST_F(MapEffectTest, StartTakesAManagerAndResetGivesItBack) {
    stcMapEffectObject effect{};
    // Leftovers of an earlier use: starting must overwrite them, the colour with 128 and the
    // others with 0.
    effect.mColour[0] = 3;
    effect.mValuesA[5] = 9;
    effect.mFlagB = 1;
    const int32_t before = chranmtest::ManagersInUse();
    gStartMapEffectObject(&effect, 12, 2, 1001, 7, 200);
    ASSERT_NE(effect.mAnim, nullptr);
    EXPECT_EQ(chranmtest::ManagersInUse(), before + 1);
    EXPECT_TRUE(chranmtest::IsManagerInUse(effect.mAnim));
    EXPECT_EQ(effect.mActive, 1);
    EXPECT_EQ(effect.mType, 12);
    EXPECT_EQ(effect.mAnimId, 1001);
    EXPECT_EQ(effect.mParam1, 7);
    EXPECT_EQ(effect.mParam2, 200);
    EXPECT_EQ(effect.mColour[0], 128);
    EXPECT_EQ(effect.mValuesA[5], 0);
    EXPECT_EQ(effect.mFlagB, 0);

    // Started again, it does not keep two managers.
    gStartMapEffectObject(&effect, 13, 2, 1001, 0, 0);
    EXPECT_EQ(chranmtest::ManagersInUse(), before + 1);

    effect.mVel[2] = 2.0f;
    gUpdateMapEffectObject(&effect);
    float shown[3];
    effect.mAnim->mGetWorldPosition(shown);
    EXPECT_EQ(effect.mPos[2], 2.0f);

    // Reset hands the manager back and also clears the pointer, so the record cannot go on using a
    // manager that the pool may give to another owner.
    gResetMapEffectObject(&effect);
    EXPECT_EQ(effect.mAnim, nullptr);
    EXPECT_EQ(effect.mActive, 0);
    EXPECT_EQ(chranmtest::ManagersInUse(), before);
}

// With no manager held there is nothing to return, so the count in use must not drop, yet the
// other fields are still cleared.
TEST_F(MapEffectTest, ResettingWithoutAnAnimationLeavesThePoolAlone) {
    stcMapEffectObject effect{};
    effect.mActive = 1;
    effect.mAnimId = 5;
    effect.mOwner = 77;
    const int32_t before = chranmtest::ManagersInUse();
    gResetMapEffectObject(&effect);
    EXPECT_EQ(effect.mAnim, nullptr);
    EXPECT_EQ(effect.mAnimId, 0);
    EXPECT_EQ(effect.mOwner, 0);
    EXPECT_EQ(chranmtest::ManagersInUse(), before);
}

// A start that gets no manager still marks the record active. The update must therefore cope with
// an active record whose mAnim is null; the last call has to get through without one.
TEST_F(MapEffectTest, ADryPoolLeavesTheRecordWithoutAnAnimation) {
    chranmtest::HoldManagersLeaving(0);
    stcMapEffectObject effect{};
    gStartMapEffectObject(&effect, 10, 2, 1001, 0, 0);
    EXPECT_EQ(effect.mAnim, nullptr);
    EXPECT_EQ(effect.mActive, 1);
    gUpdateMapEffectObject(&effect);
}

TEST(MapEffectObject, Accessors) {
    stcMapEffectObject effect{};
    gMapEffectSetPosition(&effect, 1, 2, 3);
    EXPECT_EQ(effect.mPos[2], 3.0f);
    EXPECT_FALSE(gMapEffectHasCount(&effect));
    // Only a count above zero counts as having one: neither the initial 0 nor -2 does.
    gMapEffectSetCount(&effect, -2);
    EXPECT_FALSE(gMapEffectHasCount(&effect));
    gMapEffectSetCount(&effect, 4);
    EXPECT_TRUE(gMapEffectHasCount(&effect));
    EXPECT_EQ(gMapEffectGetCount(&effect), 4);
    // 65535 must come back as it went in, not as -1 from a signed 16-bit field; likewise 250 below
    // must not turn into -6.
    gMapEffectSetValue(&effect, 65535);
    EXPECT_TRUE(gMapEffectHasValue(&effect));
    EXPECT_EQ(gMapEffectGetValue(&effect), 65535);
    gMapEffectSetFlagA(&effect);
    EXPECT_EQ(gMapEffectGetFlagA(&effect), 1);
    EXPECT_EQ(gMapEffectGetFlagB(&effect), 0);
    gMapEffectSetByte(&effect, 250);
    EXPECT_EQ(gMapEffectGetByte(&effect), 250);
    // 63 is the last valid index. Writes at 64 and -1 are dropped, and a read at 64 answers 0.
    gMapEffectSetValues(&effect, 63, 5, -6);
    gMapEffectSetValues(&effect, 64, 7, 7);
    gMapEffectSetValues(&effect, -1, 7, 7);
    EXPECT_EQ(gMapEffectGetFirstValue(&effect, 63), 5);
    EXPECT_EQ(gMapEffectGetSecondValue(&effect, 63), -6);
    EXPECT_EQ(gMapEffectGetFirstValue(&effect, 64), 0);
    EXPECT_EQ(effect.mFlagA, 1) << "nothing written past the lists";
}

}  // namespace
