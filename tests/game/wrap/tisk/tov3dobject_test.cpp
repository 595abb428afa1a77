// 3D meshes and models over rows built from written object files: set-up by
// id and index, node pool exhaustion, the frame counter's looping rules, key
// interpolation, node placement and the texture scrolls.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/wrap/tisk/other/tov3dobject.h"
#include "tests/fixtures/obf_writer.h"

namespace tov3dobject_test {
namespace {

// Gives each test a manager of its own over a pool of three node units. A model of two nodes takes
// two units, so only one such model fits at a time, and the tests must release a model before they
// set up another.
class Tov3DObjectTest : public testing::Test {
protected:
    // The motion switch is shared by all tests rather than held by the manager, so it is set here
    // to a known state as well as in TearDown.
    void SetUp() override {
        manager.reset(new clsTov3DManager());
        ASSERT_NE(manager, nullptr);
        pool.assign(kTovModelNodeUnit * 3, 0);
        manager->mInit(pool.data(), pool.size());
        tovSet3DMotionEnabled(1);
    }
    // The global pointer is cleared after the manager is destroyed, so the next test cannot reach
    // a dead one. Models have to be released inside the test body, while the manager still exists.
    void TearDown() override {
        manager.reset();
        g_Tov3DManager = nullptr;
        tovSet3DMotionEnabled(1);
    }

    // Writes the spec as a file image and builds the row from it. A failed ASSERT_TRUE here ends
    // only this helper, not the calling test, which runs on with the failure recorded.
    void build(const fixtures::ObfSpec& spec, int32_t row = 0) {
        files.push_back(fixtures::WriteObf(spec));
        ASSERT_TRUE(tovBuildObjectRowFromImage(files.back().data(), files.back().size(), row));
    }

    std::unique_ptr<clsTov3DManager> manager;
    std::vector<uint8_t> pool;
    // Keeps every image alive for the whole test, because model and mesh entries point straight
    // into these bytes. Growing the outer vector moves the inner ones, so their data() addresses
    // stay valid.
    std::vector<std::vector<uint8_t>> files;
};

// A key lists its value, frame, interpolation mode, arriving tangent and leaving tangent. Mode 0
// is linear, 1 is Hermite and 4 is a step.
TEST(KeyInterpolationTest, FollowsTheTableOfCases) {
    const stcObfKey a0{0.0f, 0, 0, 0.0f, 0.0f};
    const stcObfKey a10{1.0f, 10, 0, 0.0f, 0.0f};
    // Only this second key carries mode 4, so the key being approached decides how the span is
    // interpolated.
    const stcObfKey step10{1.0f, 10, 4, 0.0f, 0.0f};
    const stcObfKey same{5.0f, 10, 0, 0.0f, 0.0f};
    EXPECT_FLOAT_EQ(tovInterpolateKey(&a0, &a10, nullptr, 5.0f), 0.5f);
    EXPECT_FLOAT_EQ(tovInterpolateKey(&a0, &a10, nullptr, 2.5f), 0.25f);
    EXPECT_FLOAT_EQ(tovInterpolateKey(&a0, &step10, nullptr, 5.0f), 0.0f) << "step holds";
    EXPECT_FLOAT_EQ(tovInterpolateKey(&a0, &a0, nullptr, 5.0f), 0.0f) << "one key";
    // Both keys sit at frame 10, so the span is zero; the first key's value 1 is returned, not the
    // second's 5.
    EXPECT_FLOAT_EQ(tovInterpolateKey(&a10, &same, nullptr, 10.0f), 1.0f) << "one frame: no division by zero";
    // Cubic Hermite: the tangents are scaled by the span over the span to the key after next.
    const stcObfKey h0{0.0f, 0, 1, 0.0f, 4.0f};
    const stcObfKey h10{0.0f, 10, 1, 2.0f, 0.0f};
    const stcObfKey h20{0.0f, 20, 1, 0.0f, 0.0f};
    const float t = 0.5f;
    // Both key values are 0, so only the tangent terms remain: 0.125 * 4 - 0.125 * 2 = 0.25.
    const float basis = (t * t * t - 2 * t * t + t) * 4.0f + (t * t * t - t * t) * 2.0f;
    // The span is 10 frames and the key after next lies 20 away, so the tangents are halved and
    // the result is 0.125. Without a third key they are taken unscaled, giving 0.25.
    EXPECT_FLOAT_EQ(tovInterpolateKey(&h0, &h10, &h20, 5.0f), basis * 0.5f);
    EXPECT_FLOAT_EQ(tovInterpolateKey(&h0, &h10, nullptr, 5.0f), basis);
}

TEST_F(Tov3DObjectTest, TheFrameCounterFollowsItsLoopingRules) {
    build(fixtures::SmallObfSpec());
    struct Case {
        const char* name;
        float speed;
        float start;
        uint8_t looping;
        int16_t loops;
        std::vector<float> frames;  // after each update; -100: inactive
    };
    // The counter steps one frame beyond either end before a rule applies. With last frame 10 it
    // shows 11 and then goes to 0, or shows -1 and then goes to 10. Without looping it returns to
    // the end it passed, so it swings between 10 and 11, or 0 and -1. A loop count of -1 never
    // runs out, 2 allows one wrap and ends on the second pass, and 0 ends on the first.
    const Case cases[] = {
        {"endless", 1, 0, 1, -1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1}},
        {"twice", 1, 9, 1, 2, {10, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -100}},
        {"once more", 1, 11, 1, 0, {-100}},
        {"not looping", 1, 9, 0, -1, {10, 11, 10, 11, 10}},
        {"backwards", -1, 0, 1, -1, {-1, 10, 9}},
        {"backwards once", -1, 0, 0, -1, {-1, 0, -1}},
        {"still", 0, 4, 1, -1, {4, 4, 4}},
    };
    for (const Case& c : cases) {
        C_TovModel model;
        model.mInit();
        ASSERT_EQ(model.mSetupByIndex(0, 0), 1) << c.name;
        ASSERT_EQ(model.mLastFrame, 10);
        model.mSpeed = c.speed;
        model.mSetFrame(c.start);
        model.mLooping = c.looping;
        model.mLoopCount = c.loops;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            model.mUpdate();
            if (c.frames[i] == -100) {
                EXPECT_FALSE(model.mActive) << c.name << " update " << i;
            } else {
                EXPECT_TRUE(model.mActive) << c.name << " update " << i;
                EXPECT_FLOAT_EQ(model.mGetFrame(), c.frames[i]) << c.name << " update " << i;
            }
        }
        // Needed in every round, since the pool has no room for a second model of this size.
        tovReleaseModelInstances(&model);
    }
    EXPECT_EQ(manager->mNodesInUse(), 0u);
}

TEST_F(Tov3DObjectTest, MotionOffHoldsTheFrameButNodesAreStillPlaced) {
    build(fixtures::SmallObfSpec());
    C_TovModel model;
    model.mInit();
    ASSERT_EQ(model.mSetupByIndex(0, 0), 1);
    model.mSetFrame(5.0f);
    tovSet3DMotionEnabled(0);
    model.mUpdate();
    EXPECT_FLOAT_EQ(model.mGetFrame(), 5.0f);
    // Root: position x keys 0 at 0 and 1 at 10 -> 0.5 x 10 units.
    EXPECT_FLOAT_EQ(model.mFirstNode->world.m[3][0], 5.0f);
    tovReleaseModelInstances(&model);
}

// Appends a third key set for the child node, then checks that the child's offset is added to the
// root's at several frames.
TEST_F(Tov3DObjectTest, NodesArePlacedByTheirKeysBeforeTheirParent) {
    fixtures::ObfSpec spec = fixtures::SmallObfSpec();
    // Keys: 3 = value 1 at frame 0; 4 = alpha 2.0.
    spec.keys.push_back({1.0f, 0, 0});
    spec.keys.push_back({2.0f, 0, 0});
    fixtures::ObfKeySet ones;
    // The first three channels take the value 1, which places the child 10 units from the root on
    // each axis, with y negated. Channel 9 is alpha, whose 2.0 must come out as 1.0.
    for (int c = 0; c < 10; ++c) ones.keys[c] = c < 3 ? 3 : (c >= 6 ? 2 : 0);
    ones.keys[9] = 4;
    spec.keySets.push_back(ones);
    spec.nodes[1].keySets = {2};
    build(spec);
    C_TovModel model;
    model.mInit();
    // Set before the set-up call, which must leave the position alone: 100 appears in both nodes'
    // world x.
    model.mPosition[0] = 100.0f;
    ASSERT_EQ(model.mSetupByIndex(0, 0), 1);
    // With no speed, mUpdate adds nothing to the frame chosen in each case.
    model.mSpeed = 0.0f;
    struct Case {
        float frame;
        float rootX;
    };
    // At frame 5 the root's key gives 0.5, so the root is at x 105 and the child at 115. Frames -3
    // and 12 lie outside the keys and give the end values, 0 and 10 units.
    for (const Case& c : {Case{5, 5}, Case{-3, 0}, Case{12, 10}}) {
        model.mSetFrame(c.frame);
        model.mUpdate();
        const stcTovModelNode* root = model.mFirstNode;
        const stcTovModelNode* child = root->next;
        EXPECT_FLOAT_EQ(root->world.m[3][0], 100.0f + c.rootX) << c.frame;
        EXPECT_FLOAT_EQ(child->world.m[3][0], 100.0f + c.rootX + 10.0f) << c.frame;
        EXPECT_FLOAT_EQ(child->world.m[3][1], -10.0f) << c.frame;
        EXPECT_FLOAT_EQ(child->world.m[3][2], 10.0f) << c.frame;
        EXPECT_FLOAT_EQ(child->alpha, 1.0f) << "clamped";
        EXPECT_TRUE(root->hasChildren);
        EXPECT_EQ(child->parent, root);
    }
    tovReleaseModelInstances(&model);
}

TEST_F(Tov3DObjectTest, SetUpByIdFallsBackAndAnExhaustedPoolFailsCleanly) {
    fixtures::ObfSpec spec = fixtures::SmallObfSpec();
    spec.models.push_back(spec.models[0]);
    // The first id leads to model 1 rather than model 0, so falling back to the table's first
    // entry can be told from falling back to the first model.
    spec.modelIds = {{20, 1}, {21, 0}};
    build(spec);
    C_TovModel model;
    model.mInit();
    ASSERT_EQ(model.mSetupById(0, 99), 1);
    // The requested id is kept although the entry came from the fallback.
    EXPECT_EQ(model.mId, 99);
    EXPECT_EQ(model.mModelEntry, files[0].data() + fixtures::ObfRecordOffset(files[0], kObfModels, 1))
        << "the id table's first entry";
    EXPECT_EQ(manager->mNodesInUse(), 2u);
    // One unit left: a model of two nodes does not fit and takes nothing.
    C_TovModel second;
    second.mInit();
    EXPECT_EQ(second.mSetupById(0, 21), 0);
    EXPECT_EQ(manager->mNodesInUse(), 2u);
    EXPECT_EQ(second.mFirstNode, nullptr);
    EXPECT_FALSE(second.mActive);
    tovReleaseModelInstances(&model);
    EXPECT_EQ(second.mSetupById(0, 21), 1);
    EXPECT_EQ(second.mId, 21);
    tovReleaseModelInstances(&second);
    // Unloaded rows and indices out of range.
    EXPECT_EQ(second.mSetupByIndex(0, 2), 0);
    EXPECT_EQ(second.mSetupByIndex(0, -1), 0);
    EXPECT_EQ(second.mSetupByIndex(5, 0), 0);
    C_TovMesh mesh;
    mesh.mInit();
    EXPECT_EQ(mesh.mSetupById(0, 11), 1);
    EXPECT_EQ(mesh.mMeshEntry, files[0].data() + fixtures::ObfRecordOffset(files[0], kObfMeshes, 1));
    EXPECT_EQ(mesh.mSetupById(0, 77), 1);
    EXPECT_EQ(mesh.mMeshEntry, files[0].data() + fixtures::ObfRecordOffset(files[0], kObfMeshes, 0));
    EXPECT_TRUE(mesh.mVerticesReady);
    EXPECT_EQ(mesh.mSetupByIndex(0, 2), 0);
    // The fallback covers unknown ids only; a row that was never built still fails.
    EXPECT_EQ(mesh.mSetupById(5, 10), 0);
}

TEST_F(Tov3DObjectTest, AMeshScrollsItsTextureEverySecondUpdate) {
    fixtures::ObfSpec spec = fixtures::SmallObfSpec();
    spec.meshes[0].uStep = 0.3f;
    spec.meshes[0].uvInterval = 1;
    build(spec);
    C_TovMesh mesh;
    mesh.mInit();
    ASSERT_EQ(mesh.mSetupByIndex(0, 0), 1);
    mesh.mPosition[1] = 2.0f;
    std::vector<float> offsets;
    for (int i = 0; i < 8; ++i) {
        mesh.mUpdate();
        offsets.push_back(mesh.mUOffset);
    }
    // An interval of 1 leaves one update between steps. The offset wraps at 1, so 0.9 + 0.3 gives
    // 0.2.
    const float expected[] = {0.0f, 0.3f, 0.3f, 0.6f, 0.6f, 0.9f, 0.9f, 0.2f};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(offsets[i], expected[i], 1e-5f) << i;
    EXPECT_FLOAT_EQ(mesh.mWorld.m[3][1], 2.0f);
}

}  // namespace
}  // namespace tov3dobject_test

namespace tov3dobject_test {
namespace {

TEST(TextureAnimationTest, StepsFollowTheirDurationsAndABadPeriodHoldsTheFirst) {
    // Textures 0-3; durations in info byte 2: texture 1 lasts 0, 2 lasts 4, 3 lasts 3.
    uint8_t info[16] = {};
    info[4 * 2 + 2] = 4;
    info[4 * 3 + 2] = 3;
    stcObfFile row{};
    row.textureCount = 4;
    row.textureInfo = info;
    struct Case {
        int32_t frame;
        int8_t period;
        uint8_t endMode;
        int32_t expected;
    };
    // The duration byte acts as the wait before its own texture appears. The running sums are 0, 4
    // and 7, so frames 0-3 give texture 1, 4-6 give 2 and 7-9 give 3. A period of zero or less is
    // handled before the end mode, so even mode 2 then gives the first step.
    const Case cases[] = {
        {0, 10, 0, 1}, {3, 10, 0, 1}, {4, 10, 0, 2}, {6, 10, 0, 2}, {7, 10, 0, 3}, {9, 10, 0, 3},
        {10, 10, 0, 1},  // wraps
        {13, 10, 0, 1}, {14, 10, 0, 2},
        {10, 10, 2, 3},  // holds the last step
        {25, 10, 1, 1},  // holds the first step
        {-5, 10, 0, 1},  // before the start
        {5, 0, 0, 1},    // no period: the first step, no division by zero
        {5, -3, 0, 1},
        {5, -3, 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tovSelectAnimatedTexture(&row, 1, 3, c.frame, 0, c.period, c.endMode), c.expected)
            << "frame " << c.frame << " period " << int(c.period) << " end " << int(c.endMode);
    }
    EXPECT_EQ(tovSelectAnimatedTexture(&row, 1, 0, 7, 0, 10, 0), 1) << "no steps";
    // Steps 2, 3 and 4 would run past the four textures, so the first step is returned.
    EXPECT_EQ(tovSelectAnimatedTexture(&row, 2, 3, 7, 0, 10, 0), 2) << "steps past the textures";
}

// Valid frames run from 0 to the count less one, so 5 of 3 becomes 2. A count of 0 has no valid
// frame and gives 0.
TEST(TextureAnimationTest, TheBoundFrameIsKeptWithinTheTexturesFrames) {
    EXPECT_EQ(tovSelectTextureFrame(5, 3), 2);
    EXPECT_EQ(tovSelectTextureFrame(1, 3), 1);
    EXPECT_EQ(tovSelectTextureFrame(0, 0), 0);
}

}  // namespace
}  // namespace tov3dobject_test
