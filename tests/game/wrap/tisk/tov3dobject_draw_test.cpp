// 3D meshes and models drawn without a device: the lit-mesh packets their
// draws queue (colour, blend, group, depth, texture and frame, chunks), the
// billboards that turn a model or a node towards the camera, and screen
// placement.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/other/tov3dobject.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/game/wrap/tisk/packet_fixture.h"

namespace tov3dobject_draw_test {
namespace {

using packet_test::PacketTest;

// One model of one node showing mesh 0; one mesh entry per primitive list.
fixtures::ObfSpec OneNodeSpec(std::vector<fixtures::ObfPrimitive> primitives, uint32_t vertices = 8) {
    fixtures::ObfSpec spec;
    spec.meshIds = {{1, 0}};
    spec.modelIds = {{2, 0}};
    fixtures::ObfModel model;
    model.lastFrame = 30;
    model.nodes = {0};
    spec.models = {model};
    fixtures::ObfNode node;
    node.mesh = 0;
    node.keySets = {0};
    spec.nodes = {node};
    // The node stays where its model puts it: position and turn 0, scale and alpha 1.
    spec.keys = {{0.0f, 0, 0}, {1.0f, 0, 0}};
    fixtures::ObfKeySet still;
    // Channels 6 to 9 point at key 1, whose value is 1, which gives the scale and alpha named
    // above.
    for (int c = 6; c < 10; ++c) still.keys[c] = 1;
    spec.keySets = {still};
    fixtures::ObfMesh mesh;
    // The mesh lists the primitives in the order they were passed in, so a test controls the
    // drawing order through its argument. This loop needs the vector's size and so must run before
    // the move below.
    for (uint32_t i = 0; i < primitives.size(); ++i) mesh.primitives.push_back(i);
    spec.meshes = {mesh};
    spec.primitives = std::move(primitives);
    // Vertex i lies at (i, 2i, 1), so each has a place of its own and a wrong first vertex shows
    // up. Conversion negates y: vertex 3 is written as (3, 6, 1) and drawn as (3, -6, 1).
    for (uint32_t i = 0; i < vertices; ++i) {
        fixtures::ObfVertex v;
        v.position[0] = static_cast<float>(i);
        v.position[1] = static_cast<float>(2 * i);
        v.position[2] = 1.0f;
        spec.vertices.push_back(v);
    }
    return spec;
}

// Builds a primitive over three consecutive vertices. The colour bytes 255, 102 and 51 come out as
// 1.0, 0.4 and 0.2, three different values, so swapped channels are noticed. The extra words hold
// the bit patterns of floats.
fixtures::ObfPrimitive Triangle(uint32_t first, int8_t group = 1, int8_t blend = 0, uint8_t alpha = 255) {
    fixtures::ObfPrimitive p;
    p.indices = {first, first + 1, first + 2};
    p.group = group;
    p.blend = blend;
    p.rgba[0] = 255;
    p.rgba[1] = 102;
    p.rgba[2] = 51;
    p.rgba[3] = alpha;
    p.extra[0] = 0x3F800000;  // 1.0f
    p.extra[3] = 0x40000000;  // 2.0f
    p.cull = 2;
    return p;
}

class Tov3DDrawTest : public PacketTest {
protected:
    void SetUp() override {
        PacketTest::SetUp();
        manager3d.reset(new clsTov3DManager());
        pool.assign(kTovModelNodeUnit * 8, 0);
        manager3d->mInit(pool.data(), pool.size());
        tovSet3DMotionEnabled(1);
        ASSERT_EQ(tovCreateViewState(), 0);
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the view state, then the manager, and the
        // packet base last. The manager goes while its pool and the images in files still exist.
        tovDestroyViewState();
        manager3d.reset();
        g_Tov3DManager = nullptr;
        PacketTest::TearDown();
    }

    void build(const fixtures::ObfSpec& spec, int32_t row = 0) {
        // The row keeps pointing into the image, so the image is stored in the fixture. When the
        // outer vector grows, the inner vectors are moved and keep their heap blocks, so rows
        // built earlier stay valid.
        files.push_back(fixtures::WriteObf(spec));
        // A failed ASSERT in a helper returns from the helper only; the calling test carries on
        // and fails at its own checks.
        ASSERT_TRUE(tovBuildObjectRowFromImage(files.back().data(), files.back().size(), row));
    }

    std::vector<stcDrawPacket*> packets() {
        std::vector<stcDrawPacket*> out;
        for (uint64_t i = 0; i < manager().mGetQueuedCount(); ++i) out.push_back(manager().mGetQueued(i));
        return out;
    }

    // The layer sits in the top 16 bits of the sort key, so it outweighs whatever the lower 48
    // bits hold when keys are compared.
    static uint16_t Layer(const stcDrawPacket* p) { return static_cast<uint16_t>(p->mSortKey >> 48); }
    // Looks only at row 0, and its default stride of 40 is that of version 2 vertices.
    const uint8_t* converted(uint32_t vertex, uint32_t stride = 40) {
        return static_cast<const uint8_t*>(tovGetRowVertexData(0)) + vertex * stride;
    }

    // A model set up on row 0 and updated once at its frame.
    void setUpModel(C_TovModel& model, float frame = 0.0f) {
        model.mInit();
        ASSERT_EQ(model.mSetupByIndex(0, 0), 1);
        // With speed 0 the update does not move the frame on, so the model is evaluated at exactly
        // the frame set next. Callers release the model's instances themselves.
        model.mSpeed = 0.0f;
        model.mSetFrame(frame);
        model.mUpdate();
    }

    std::unique_ptr<clsTov3DManager> manager3d;
    std::vector<uint8_t> pool;
    std::vector<std::vector<uint8_t>> files;
};

// The clip position of a point under a row-vector matrix product.
stcTovVector Transform(const float p[3], const stcTovMatrix& m) {
    stcTovVector out{};
    float* o = &out.x;
    // The point counts as having w 1, so row 3 of the matrix, the translation, is added whole. The
    // four results are written through o into x, y, z and w in turn.
    for (int c = 0; c < 4; ++c) o[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
    return out;
}

stcTovMatrix FromFloats(const float* values) {
    stcTovMatrix m;
    std::memcpy(&m, values, sizeof m);
    return m;
}

// Points the camera at the origin from the given place. The view state is updated after both
// setters, because the tests read the view matrices straight afterwards.
void LookFrom(float x, float y, float z) {
    const float eye[4] = {x, y, z, 1}, target[4] = {0, 0, 0, 1};
    tovSetCameraEye(eye);
    tovSetCameraTarget(target);
    tovUpdateViewState(g_ViewState);
}

TEST_F(Tov3DDrawTest, AMeshQueuesOnePacketPerPrimitiveFromItsConvertedVertices) {
    // Group 1 opaque; group 4 sorted by depth; group 2 additive.
    fixtures::ObfPrimitive sorted = Triangle(3, 4);
    fixtures::ObfPrimitive added = Triangle(5, 2, 2);
    // Blend 2 with a colour scale of 0.5 makes this the one primitive whose colour is halved a
    // second time.
    added.colourScale = 0.5f;
    build(OneNodeSpec({Triangle(0), sorted, added}));
    C_TovMesh mesh;
    mesh.mInit();
    ASSERT_EQ(mesh.mSetupByIndex(0, 0), 1);
    mesh.mShading = 3;
    mesh.mColour[0] = 0.5f;
    mesh.mColour[3] = 0.5f;
    mesh.mPosition[0] = 4.0f;
    mesh.mUpdate();
    // The draw transposes mWorld in place, so the untransposed matrix needed for the depth check
    // is copied beforehand.
    const stcTovMatrix world = mesh.mWorld;
    mesh.mDraw();
    const auto queued = packets();
    ASSERT_EQ(queued.size(), 3u);
    struct Case {
        uint32_t first;
        uint16_t layer;
        uint8_t depthWrite;
        float scale;
    };
    // Groups 1, 4 and 2 land in layers 3, 6 and 4 times 4096, two above the group number. Only the
    // opaque one writes depth. Although the mesh's alpha is 0.5, its group 1 primitive stays in
    // layer 3 with depth writing on, unlike a half-seen node in the test on alpha, blend and
    // group.
    const Case cases[] = {{0, 3 * 4096, 1, 1.0f}, {3, 6 * 4096, 0, 1.0f}, {5, 4 * 4096, 0, 0.5f}};
    for (int i = 0; i < 3; ++i) {
        const stcDrawPacket* p = queued[i];
        const Case& c = cases[i];
        EXPECT_EQ(p->mKind, kTovPacketMesh) << i;
        EXPECT_EQ(p->mFirstVertex, c.first) << i;
        EXPECT_EQ(p->mVertices, converted(c.first)) << i;
        EXPECT_EQ(p->mVertexCount, 3u) << i;
        EXPECT_EQ(p->mIndices, manager3d->mSharedIndices()) << i;
        EXPECT_EQ(p->mVertexBuffer, nullptr) << "a mesh draws from its converted vertices";
        EXPECT_EQ(Layer(p), c.layer) << i;
        EXPECT_EQ(p->mState.mDepthWrite, c.depthWrite) << i;
        EXPECT_EQ(p->mState.mCullMode, 2) << i;
        EXPECT_EQ(p->mFrameIndex, 0u) << i;
        // Shader values: depth bias, red, blue, green, alpha, u, v.
        EXPECT_FLOAT_EQ(p->mShaderValues[0], 3.0f);
        // Primitive colour x mesh colour x colour scale: red is 1.0 x 0.5, and for the third
        // primitive x 0.5 again, giving 0.25. Green and blue keep the mesh colour of 1, so they
        // show 0.4 and 0.2 times the scale. Green sits at index 3 and blue at 2.
        EXPECT_FLOAT_EQ(p->mShaderValues[1], 0.5f * c.scale) << i;
        EXPECT_FLOAT_EQ(p->mShaderValues[3], 0.4f * c.scale) << i;
        EXPECT_FLOAT_EQ(p->mShaderValues[2], 0.2f * c.scale) << i;
        EXPECT_FLOAT_EQ(p->mShaderValues[4], 0.5f) << "alpha is not scaled by the colour scale";
        EXPECT_FLOAT_EQ(p->mExtraValues[0], 1.0f);
        EXPECT_FLOAT_EQ(p->mExtraValues[3], 2.0f);
        // The packet holds pointers to the mesh's own matrices, not copies, so the mesh has to
        // stay alive and in place for as long as the packet is used.
        EXPECT_EQ(p->mMatrix2, &mesh.mWorld.m[0][0]);
        EXPECT_EQ(p->mMatrix3, &mesh.mRotationMatrix.m[0][0]);
    }
    // The world is handed transposed, the saved world keeps it as it was.
    EXPECT_FLOAT_EQ(mesh.mWorld.m[0][3], 4.0f);
    EXPECT_FLOAT_EQ(mesh.mSavedWorld.m[3][0], 4.0f);
    // The depth-sorted primitive: its converted vertices' centre under
    // world x view-projection, z over w.
    const float centre[3] = {4.0f, -8.0f, 1.0f};  // vertices 3-5: x 3, 4, 5; y -6, -8, -10
    stcTovMatrix m = world;
    const stcTovMatrix vp = FromFloats(tovGetViewProjMatrix());
    tovMatrixMultiply(&m, &m, &vp);
    const stcTovVector clip = Transform(centre, m);
    EXPECT_NEAR(queued[1]->mDepth, clip.z / clip.w, 1e-5f);
    // A primitive outside the sorted group gets no computed depth and keeps 0.
    EXPECT_EQ(queued[0]->mDepth, 0.0f);
}

TEST_F(Tov3DDrawTest, MeshesAndModelsDrawNothingWhenTheyMayNot) {
    build(OneNodeSpec({Triangle(0)}));
    struct Case {
        const char* name;
        // Lambdas without captures convert to plain function pointers, which lets each row of the
        // table carry its own preparation.
        void (*prepare)(C_TovMesh&, C_TovModel&);
        size_t expected;
    };
    const Case cases[] = {
        {"drawn", [](C_TovMesh&, C_TovModel&) {}, 2},
        {"hidden",
         [](C_TovMesh& mesh, C_TovModel& model) {
             mesh.mVisible = 0;
             model.mVisible = 0;
         },
         0},
        {"model inactive", [](C_TovMesh&, C_TovModel& model) { model.mActive = 0; }, 1},
        {"model wholly transparent", [](C_TovMesh&, C_TovModel& model) { model.mColour[3] = 0.0f; }, 1},
        {"drawing skipped", [](C_TovMesh&, C_TovModel&) { tovSetDrawSkip(); }, 0},
    };
    for (const Case& c : cases) {
        tovDropPackets();
        C_TovMesh mesh;
        mesh.mInit();
        ASSERT_EQ(mesh.mSetupByIndex(0, 0), 1);
        mesh.mUpdate();
        C_TovModel model;
        setUpModel(model);
        // The change is made after both updates, so the draws themselves have to notice the flag,
        // the alpha or the skip. Two packets are expected when nothing is held back: one from the
        // mesh and one from the model.
        c.prepare(mesh, model);
        mesh.mDraw();
        model.mDraw();
        tovFrameBegin();  // clears the skip
        EXPECT_EQ(manager().mGetQueuedCount(), c.expected) << c.name;
        tovReleaseModelInstances(&model);
    }
    // A model's nodes are drawn once until the next update.
    tovDropPackets();
    C_TovModel model;
    setUpModel(model);
    model.mDraw();
    // This second draw must add nothing, since the first used up the node until the next mUpdate.
    model.mDraw();
    EXPECT_EQ(manager().mGetQueuedCount(), 1u);
    model.mUpdate();
    model.mDraw();
    EXPECT_EQ(manager().mGetQueuedCount(), 2u);
    tovReleaseModelInstances(&model);
}

TEST_F(Tov3DDrawTest, ANodesPrimitivesFollowTheirAlphaBlendAndGroup) {
    // 0: opaque group 1; 1: opaque group 1 again; 2: alpha byte 0; 3: never reached.
    build(OneNodeSpec({Triangle(0), Triangle(1), Triangle(2, 1, 0, 0), Triangle(3)}));
    struct Case {
        const char* name;
        float modelAlpha;
        int32_t blendOverride;
        int32_t groupOverride;
        size_t packets;
        int32_t blendType;  // of the first packet
        uint16_t layer;
        uint8_t depthWrite;
        float alpha;
    };
    // An alpha of 0.5 becomes 127 of 255, as 127.5 is cut down, and it moves the node to layer 6
    // without depth writing. The additive override also stops depth writing but stays in layer 3.
    // The group override 9 gives layer 9 directly, without the step of two seen for the file's
    // groups.
    const Case cases[] = {
        {"opaque", 1.0f, -1, -1, 2, tovGetBlendType(0), 3 * 4096, 1, 1.0f},
        {"half seen: blended among the sorted", 0.5f, -1, -1, 2, tovGetBlendType(1), 6 * 4096, 0, 127 / 255.0f},
        {"additive by override", 1.0f, 2, -1, 2, tovGetBlendType(2), 3 * 4096, 0, 1.0f},
        {"group by override", 1.0f, -1, 9, 2, tovGetBlendType(0), 9 * 4096, 1, 1.0f},
    };
    for (const Case& c : cases) {
        tovDropPackets();
        C_TovModel model;
        model.mInit();
        ASSERT_EQ(model.mSetupByIndex(0, 0), 1);
        model.mSpeed = 0.0f;
        model.mColour[3] = c.modelAlpha;
        model.mBlendOverride = c.blendOverride;
        model.mGroupOverride = static_cast<int8_t>(c.groupOverride);
        model.mUpdate();
        model.mDraw();
        const auto queued = packets();
        ASSERT_EQ(queued.size(), c.packets) << c.name << ": the primitive of alpha 0 ends the node";
        const stcDrawPacket* p = queued[0];
        EXPECT_EQ(p->mState.mBlendType, c.blendType) << c.name;
        EXPECT_EQ(Layer(p), c.layer) << c.name;
        EXPECT_EQ(p->mState.mDepthWrite, c.depthWrite) << c.name;
        EXPECT_FLOAT_EQ(p->mShaderValues[4], c.alpha) << c.name;
        EXPECT_EQ(p->mMatrix2, &model.mFirstNode->worldT.m[0][0]);
        EXPECT_EQ(p->mMatrix3, &model.mFirstNode->rotation.m[0][0]);
        if (Layer(p) == 6 * 4096) {
            // Depth: the centre of vertices 0-2 under the node's world and
            // the view-projection, moved by the shading value.
            const float centre[3] = {1.0f, -2.0f, 1.0f};
            stcTovMatrix m;
            // The node keeps its world matrix transposed for the shader; transposing it again
            // gives back the row-vector form that Transform expects.
            tovMatrixTranspose(&m, &model.mFirstNode->worldT);
            const stcTovMatrix vp = FromFloats(tovGetViewProjMatrix());
            tovMatrixMultiply(&m, &m, &vp);
            const stcTovVector clip = Transform(centre, m);
            EXPECT_NEAR(p->mDepth, clip.z / clip.w, 1e-5f) << c.name;
        }
        tovReleaseModelInstances(&model);
    }
}

TEST_F(Tov3DDrawTest, ALargePrimitiveGoesOutInChunksOfSixtyThousand) {
    struct Case {
        uint32_t vertices;
        std::vector<uint32_t> chunks;
    };
    // The three sizes cover a remainder (130000 is 60000 + 60000 + 10000), an exact multiple,
    // which must not add an empty third packet, and a size just under the limit, which stays
    // whole.
    const Case cases[] = {{130000, {60000, 60000, 10000}}, {120000, {60000, 60000}}, {59999, {59999}}};
    for (const Case& c : cases) {
        fixtures::ObfPrimitive big;
        // The indices start at 1, not 0, so each chunk's first vertex has to include the
        // primitive's own start. This is why the spec gets one vertex more than the primitive
        // uses.
        for (uint32_t v = 0; v < c.vertices; ++v) big.indices.push_back(v + 1);
        fixtures::ObfSpec spec = OneNodeSpec({big}, c.vertices + 1);
        build(spec);
        tovDropPackets();
        C_TovModel model;
        setUpModel(model);
        model.mDraw();
        const auto queued = packets();
        ASSERT_EQ(queued.size(), c.chunks.size()) << c.vertices;
        uint32_t first = 1;
        for (size_t i = 0; i < queued.size(); ++i) {
            EXPECT_EQ(queued[i]->mVertexCount, c.chunks[i]) << c.vertices << " chunk " << i;
            EXPECT_EQ(queued[i]->mFirstVertex, first) << c.vertices << " chunk " << i;
            EXPECT_EQ(queued[i]->mVertices, converted(first)) << c.vertices << " chunk " << i;
            first += c.chunks[i];
        }
        tovReleaseModelInstances(&model);
        // The order matters: the row points into the image held in files, so it is unloaded with
        // immediate release before the vector is cleared. Row 0 is then free for the next size.
        manager3d->mSetReleaseImmediate(0, 1);
        manager3d->mUnloadRow(0);
        files.clear();
    }
}

TEST_F(Tov3DDrawTest, ANodeBindsTheAnimatedTextureAndAFrameItHas) {
    // Textures 0-2 are the animation's steps (the second lasting 4 frames,
    // the third 3); texture 0 has 3 frames.
    fixtures::ObfPrimitive animated = Triangle(0);
    animated.texture = 0;
    animated.steps = 3;
    animated.animStart = 0;
    animated.animPeriod = 10;
    fixtures::ObfSpec spec = OneNodeSpec({animated});
    spec.textures.resize(3);
    spec.textures[0].frameCount = 3;
    spec.textures[1].duration = 4;
    spec.textures[2].duration = 3;
    build(spec);
    clsTovTexture steps[3];
    // The textures are never loaded; the test only compares their addresses to see which step was
    // chosen.
    clsTovTexture* array[3] = {&steps[0], &steps[1], &steps[2]};
    struct Case {
        float frame;
        int8_t requested;
        int expectedStep;
        uint32_t expectedFrame;
    };
    // The step changes at frame 4, the second texture's duration, and at 4 + 3 = 7, then starts
    // over after the period of 10: frame 14 is 4 into the next round and shows step 1. A requested
    // frame is held to the 3 that texture 0 has, so 5 becomes 2.
    const Case cases[] = {{0, 0, 0, 0}, {3, 1, 0, 1}, {4, 2, 1, 2}, {6, 5, 1, 2}, {7, 0, 2, 0}, {9, 0, 2, 0},
                          {10, 0, 0, 0}, {14, 0, 1, 0}};
    for (const Case& c : cases) {
        tovDropPackets();
        C_TovModel model;
        setUpModel(model, c.frame);
        model.mTextureFrame = c.requested;
        // The override array is indexed by animation step and is set after the update, since the
        // draw is what reads it.
        model.mFirstNode->textureOverride = array;
        model.mDraw();
        ASSERT_EQ(manager().mGetQueuedCount(), 1u);
        EXPECT_EQ(packets()[0]->mTexture, array[c.expectedStep]) << "frame " << c.frame;
        EXPECT_EQ(packets()[0]->mFrameIndex, c.expectedFrame) << "frame " << c.frame;
        tovReleaseModelInstances(&model);
    }
}

TEST_F(Tov3DDrawTest, UvOffsetsOfTheModelAndTheNodeAdd) {
    fixtures::ObfSpec spec = OneNodeSpec({Triangle(0)});
    spec.models[0].uStep = 0.25f;
    spec.models[0].uvInterval = 0;
    spec.meshes[0].vStep = 0.125f;
    spec.meshes[0].uvInterval = 0;
    build(spec);
    // Speed 0 holds the model's scroll (and its frame), not the nodes'.
    struct Case {
        float speed;
        float u, v;
    };
    // Two updates add 2 x 0.25 = 0.5 to the model's u and 2 x 0.125 = 0.25 to the node's v. At
    // speed 0 the model's share stays 0 while the node's still reaches 0.25.
    for (const Case& c : {Case{1.0f, 0.5f, 0.25f}, Case{0.0f, 0.0f, 0.25f}}) {
        tovDropPackets();
        C_TovModel model;
        model.mInit();
        ASSERT_EQ(model.mSetupByIndex(0, 0), 1);
        model.mSpeed = c.speed;
        model.mUpdate();
        model.mUpdate();
        model.mDraw();
        ASSERT_EQ(manager().mGetQueuedCount(), 1u);
        EXPECT_FLOAT_EQ(packets()[0]->mShaderValues[5], c.u) << "speed " << c.speed;
        EXPECT_FLOAT_EQ(packets()[0]->mShaderValues[6], c.v) << "speed " << c.speed;
        EXPECT_FLOAT_EQ(model.mGetFrame(), 2.0f * c.speed);
        tovReleaseModelInstances(&model);
    }
}

// The upper 3 x 3 of a x b.
void Product3(float out[3][3], const stcTovMatrix& a, const stcTovMatrix& b) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
}

TEST_F(Tov3DDrawTest, BillboardModelsFaceTheCamera) {
    fixtures::ObfSpec spec = OneNodeSpec({Triangle(0)});
    build(spec);
    // The eye is off all three axes, so the camera's axes match none of the world's and a model
    // left unturned would fail the comparison.
    LookFrom(30.0f, 20.0f, -40.0f);
    const stcTovMatrix view = FromFloats(tovGetViewMatrix());
    for (uint8_t mode : {1, 2}) {
        C_TovModel model;
        model.mInit();
        ASSERT_EQ(model.mSetupByIndex(0, 0), 1);
        model.mBillboard = mode;
        model.mSpeed = 0.0f;
        // The uneven scale and the shifted position show that turning the model keeps both: the 2
        // comes back as the first row of the expected matrix.
        model.mScale[0] = 2.0f;
        model.mPosition[0] = 5.0f;
        model.mUpdate();
        const stcTovMatrix& world = model.mWorld;
        EXPECT_FLOAT_EQ(world.m[3][0], 5.0f) << int(mode);
        float turned[3][3];
        Product3(turned, world, view);
        if (mode == 1) {
            // Wholly turned: in view space the model's axes are the view's.
            const float expected[3][3] = {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) EXPECT_NEAR(turned[r][c], expected[r][c], 1e-5f) << r << c;
        } else {
            // Upright: its y axis stays the world's up; its z axis lies level,
            // in the plane of up and the view axis.
            EXPECT_NEAR(world.m[1][0], 0.0f, 1e-5f);
            EXPECT_NEAR(world.m[1][1], 1.0f, 1e-5f);
            EXPECT_NEAR(world.m[1][2], 0.0f, 1e-5f);
            EXPECT_NEAR(world.m[2][1], 0.0f, 1e-5f);
            // With row vectors, the third column of the view matrix is the camera's z axis
            // expressed in world space.
            const float axis[3] = {view.m[0][2], view.m[1][2], view.m[2][2]};
            // This is the level part of a cross product, and it is 0 when the two directions are
            // parallel. A zero axis would pass too, which is why the length is checked to be 1
            // afterwards.
            const float side = world.m[2][0] * axis[2] - world.m[2][2] * axis[0];
            EXPECT_NEAR(side, 0.0f, 1e-5f) << "the z axis is the view axis laid level";
            EXPECT_NEAR(world.m[2][0] * world.m[2][0] + world.m[2][2] * world.m[2][2], 1.0f, 1e-5f);
        }
        tovReleaseModelInstances(&model);
    }
}

TEST_F(Tov3DDrawTest, ABillboardNodeFacesTheCameraKeepingItsScaleAndPlace) {
    fixtures::ObfSpec spec = OneNodeSpec({Triangle(0)});
    spec.meshes[0].billboard = 1;
    // Its key turns it about z by 0.5 and places it at x 1 (10 units).
    spec.keys = {{1.0f, 0, 0}, {0.5f, 0, 0}, {0.0f, 0, 0}, {3.0f, 0, 0}};
    fixtures::ObfKeySet set;
    // Channels 0 to 2 are position, 3 to 5 turn, 6 to 8 scale and 9 alpha. So x takes key 0 (1.0),
    // the z turn key 1 (0.5), the three scales key 3 (3.0) and alpha key 0; the other channels
    // take key 2, which is 0.
    const uint32_t keys[10] = {0, 2, 2, 2, 2, 1, 3, 3, 3, 0};
    std::copy(keys, keys + 10, set.keys);
    spec.keySets = {set};
    spec.nodes[0].keySets = {0};
    for (uint8_t entryMode : {0, 1}) {
        // The flag in the file's model entry decides whether the node may turn, while the model
        // object's own mBillboard is set to 0 in both passes.
        spec.models[0].billboard = entryMode;
        build(spec);
        LookFrom(-20.0f, 35.0f, -40.0f);
        const stcTovMatrix view = FromFloats(tovGetViewMatrix());
        C_TovModel model;
        model.mInit();
        ASSERT_EQ(model.mSetupByIndex(0, 0), 1);
        model.mBillboard = 0;  // the model itself does not turn
        model.mSpeed = 0.0f;
        model.mUpdate();
        const stcTovModelNode* node = model.mFirstNode;
        EXPECT_FLOAT_EQ(node->world.m[3][0], 10.0f);
        float turned[3][3];
        Product3(turned, node->world, view);
        stcTovMatrix spin;
        // Facing the camera, the node shows its key's turn of 0.5 as -0.5 in view space, with its
        // scale of 3 kept. Without the billboard turn, the same key gives +0.5 in the world, as
        // checked further down.
        tovMatrixRotationZ(&spin, -0.5f);
        tovMatrixScale(&spin, 3.0f, 3.0f, 3.0f);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                if (entryMode == 0) {
                    EXPECT_NEAR(turned[r][c], spin.m[r][c], 1e-4f) << r << c;
                }
            }
        }
        if (entryMode == 1) {
            // A model whose entry turns it leaves its nodes as their keys put them.
            stcTovMatrix keyed;
            tovMatrixScaling(&keyed, 3.0f, 3.0f, 3.0f);
            tovMatrixRotateZ(&keyed, 0.5f);
            for (int r = 0; r < 3; ++r) {
                EXPECT_NEAR(node->world.m[r][0], keyed.m[r][0], 1e-5f) << r;
                EXPECT_NEAR(node->world.m[r][1], keyed.m[r][1], 1e-5f) << r;
            }
        }
        tovReleaseModelInstances(&model);
        // The row is emptied at once, so the next pass can build row 0 again with the other entry
        // flag.
        manager3d->mSetReleaseImmediate(0, 1);
        manager3d->mUnloadRow(0);
    }
}

TEST_F(Tov3DDrawTest, AScreenPlacedModelShowsAtItsOffsetWhateverTheCameraDistance) {
    build(OneNodeSpec({Triangle(0)}));
    struct Case {
        float distance;
        float x, y;
    };
    // The first two cases differ only in distance and must land on the same spot: 96 / 960 and
    // 54.4 / 544 are both 0.1. The others expect 0.2 on both axes, and 0.5 across with 0 up.
    const Case cases[] = {{50, 96, 54.4f}, {100, 96, 54.4f}, {100, 192, -108.8f}, {25, -480, 0}};
    for (const Case& c : cases) {
        LookFrom(0.0f, 0.0f, -c.distance);
        C_TovModel model;
        model.mInit();
        ASSERT_EQ(model.mSetupByIndex(0, 0), 1);
        model.mScreenPlaced = 1;
        model.mBillboard = 1;  // not turned while screen-placed
        model.mSpeed = 0.0f;
        model.mPosition[0] = c.x;
        model.mPosition[1] = c.y;
        model.mUpdate();
        model.mDraw();
        ASSERT_EQ(manager().mGetQueuedCount(), 1u);
        tovDropPackets();
        // The model's own origin is followed, so the result depends on the placement alone and not
        // on the triangle's shape.
        const float origin[3] = {0, 0, 0};
        stcTovMatrix m;
        tovMatrixTranspose(&m, &model.mFirstNode->worldT);
        const stcTovMatrix vp = FromFloats(tovGetViewProjMatrix());
        tovMatrixMultiply(&m, &m, &vp);
        const stcTovVector clip = Transform(origin, m);
        // The offsets span the screen as 960 by 544 units on either side.
        EXPECT_NEAR(std::fabs(clip.x / clip.w), std::fabs(c.x) / 960.0f, 1e-4f) << c.distance << " " << c.x;
        EXPECT_NEAR(std::fabs(clip.y / clip.w), std::fabs(c.y) / 544.0f, 1e-4f) << c.distance << " " << c.y;
        tovReleaseModelInstances(&model);
    }
}

TEST_F(Tov3DDrawTest, ASecondRotationInOrderSevenTurnsZThenYThenX) {
    build(OneNodeSpec({Triangle(0)}));
    C_TovModel model;
    model.mInit();
    ASSERT_EQ(model.mSetupByIndex(0, 0), 1);
    model.mSpeed = 0.0f;
    model.mSecondRotationOrder = 7;
    // Three different angles, one of them negative, so that turning in another order or with a
    // wrong sign gives another matrix.
    model.mSecondRotation[0] = 0.3f;
    model.mSecondRotation[1] = -0.7f;
    model.mSecondRotation[2] = 1.1f;
    model.mUpdate();
    stcTovMatrix expected;
    // The first call sets the matrix and the next two add their turns to it, so the order of these
    // lines is the order under test.
    tovMatrixRotationZ(&expected, 1.1f);
    tovMatrixRotateY(&expected, -0.7f);
    tovMatrixRotateX(&expected, 0.3f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // With no offset and a scale of 1, the world matrix is the rotation alone, so both are
            // compared with the same 16 values.
            EXPECT_NEAR(model.mWorld.m[r][c], expected.m[r][c], 1e-6f) << r << c;
            EXPECT_NEAR(model.mRotationMatrix.m[r][c], expected.m[r][c], 1e-6f) << r << c;
        }
    tovReleaseModelInstances(&model);
}

}  // namespace
}  // namespace tov3dobject_draw_test
