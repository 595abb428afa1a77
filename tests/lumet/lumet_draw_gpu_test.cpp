// An effect drawn on the device and read back: a textured quad over the
// target, an alpha-mask write that moves between the chosen frames, a
// mask-reading quad that shows only where the mask is, and a distortion
// quad drawn from the copy the copy pass made of the scene just before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/gra_util.h"
#include "gra/gra_frame_allocator.h"
#include "gra/gra_mgr.h"
#include "gra/gra_render_target.h"
#include "gra/gra_renderer.h"
#include "lumet/efct_player.h"
#include "lumet/frame_block.h"
#include "lumet/hit_shape.h"
#include "lumet/lumet_shaders.h"
#include "lumet/package.h"
#include "lumet/player.h"
#include "lumet/resource.h"
#include "platform/gpu/gpu.h"
#include "tests/fixtures/lumet_writer.h"
#include "tests/gra/gpu_read.h"
#include "tests/lumet/lumet_gpu_fixture.h"

namespace {

using namespace Zant::Lumet;
using fixtures::LumetKeyDesc;
using fixtures::LumetNodeDesc;

constexpr uint32_t kSize = 16;

// A 2 x 2 texture of one BGRA colour.
fixtures::LumetTextureDesc Texture(const char* id, uint8_t b, uint8_t g, uint8_t r) {
    fixtures::LumetTextureBody body;
    body.bitsPerPixel = 32;
    body.width = body.height = 2;
    for (int i = 0; i < 4; ++i) body.unpacked.insert(body.unpacked.end(), {b, g, r, 255});
    return {id, 2, 2, fixtures::LumetTextureBlockBody(body)};
}

// A key drawing resource `texture` over x from left to left + width (clip
// space), the whole height.
LumetKeyDesc Quad(uint32_t start, int32_t texture, float left, float width, int16_t priority) {
    LumetKeyDesc k;
    k.start = start;
    k.resource = texture;
    k.params[2] = width;
    k.params[3] = 2;
    k.params[4] = 0;
    k.params[5] = 1;
    k.value[0] = left;
    k.attributeD = 0;  // alpha blending
    k.priority = priority;
    return k;
}

class LumetDrawGpu : public lumet_test::LumetGpuTest {
protected:
    void SetUp() override {
        LumetGpuTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        InitLumetHitShapePool();
        target = new Zant::Gra::Renderer::CGraRenderTarget;
        target->create(0, kSize, kSize, 0);
        ASSERT_NE(target->renderTargetView, nullptr);
    }
    void released() override {
        if (player != nullptr) CLumetPlayer::release(player);
        player = nullptr;
        ReleaseLumetEfctShaders();
        if (g_LumetMgr == mgr) g_LumetMgr = savedMgr;
        delete target;
        target = nullptr;
        TermLumetHitShapePool();
    }
    // One frame at `time`: update, draw into the target, read it back.
    std::vector<uint8_t> frameAt(float time) {
        LumetRefreshFrameBlocks();
        player->mTimeline.mTime = time;
        player->update(1.0f / 60.0f);
        player->postUpdate();
        mgr->mFrameFlag = 0;
        const Zant::Core::CMatrix44 identity = Zant::Core::MatrixIdentity();
        renderer->setViewMatrix(identity);
        renderer->setProjectionMatrix(identity);
        renderer->setColorTarget(target, 0);
        renderer->setViewportToTarget(0, 0);
        renderer->setClearColor(0xff000000u);
        renderer->setClearFlags(true, false);
        renderer->beginPass();
        renderer->setParallelSubmit(false);
        renderer->setSortMode(1);
        player->draw(0xFFFFFFFFu);
        player->submitMain();
        renderer->endPass();
        renderer->submit();
        renderer->beginFrame();
        return gra_test::ReadTextureBytes(target->texture);
    }
    static std::vector<uint8_t> Pixel(const std::vector<uint8_t>& all, uint32_t x, uint32_t y) {
        if (all.size() < kSize * kSize * 4) return {};
        const size_t at = (size_t{y} * kSize + x) * 4;
        return {all[at], all[at + 1], all[at + 2], all[at + 3]};
    }

public:
    Zant::Gra::Renderer::CGraRenderTarget* target = nullptr;
    CLumetPlayer* player = nullptr;
    CLumetMgr* savedMgr = nullptr;
    std::vector<uint8_t> bytes;
    using LumetGpuTest::mgr;
};

TEST_F(LumetDrawGpu, MaskAndCopyPassesGiveTheExpectedPixelsAtChosenFrames) {
    // Resources: 0 the animation, 1 a red texture, 2 a white one.
    fixtures::LumetAnimationDesc a;
    a.entries = {{1, 0, 0, {{0, 0, 0, 0}, {1000, 8, 0, 0}}}};
    a.references = {1, 2};
    LumetKeyDesc scene = Quad(0, 1, -1, 2, 0);
    LumetKeyDesc maskLeft = Quad(0, 1, -1, 1, 1), maskRight = Quad(10, 1, 0, 1, 1);
    maskLeft.draw[0] = maskRight.draw[0] = 8;  // writes the alpha mask...
    maskLeft.draw[2] = maskRight.draw[2] = 1;  // ...after clearing it
    LumetKeyDesc masked = Quad(0, 2, -1, 2, 2);
    masked.draw[0] = 9;  // alpha times the mask
    LumetKeyDesc distorted = Quad(0, 1, 0.5f, 0.5f, 3);
    distorted.draw[5] = 1;  // reads the copy buffer
    distorted.draw[6] = 1;  // which the copy pass fills just before
    a.nodes = {LumetNodeDesc{1, -1, 1, {scene}}, LumetNodeDesc{2, -1, 2, {maskLeft, maskRight}},
               LumetNodeDesc{3, -1, 3, {masked}}, LumetNodeDesc{4, -1, -1, {distorted}}};
    fixtures::LumetPackageDesc desc;
    desc.typed = {{"fx", fixtures::kLumetBlockAnimation, fixtures::LumetAnimationTablesBody(a)}};
    desc.textures = {Texture("red", 0, 0, 255), Texture("white", 255, 255, 255)};
    bytes = fixtures::WriteLumetPackage(desc);
    ASSERT_TRUE(mgr->insertPackageImage(1, bytes.data(), bytes.size(), false, 0));
    player = mgr->createPlayer(1, MakeLumetResourceId("fx"));
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->play(1, false, true));
    // The masked quad is blue: its node's colour replaced.
    CLumetNodeState* state = player->nodeState(3);
    state->colourOverride = 1;
    state->colourMode = 1;
    state->overrideColour[2] = state->overrideColour[3] = 1.0f;

    using Bgra = std::vector<uint8_t>;
    const Bgra red = {0, 0, 255, 255}, blue = {255, 0, 0, 255};
    struct Expect {
        uint32_t x;
        const Bgra* colour;
    };
    const struct {
        float time;
        std::vector<Expect> expected;
    } frames[] = {
        {0.0f, {{1, &blue}, {6, &blue}, {9, &red}, {14, &red}}},
        // The copy is taken after the masked quad: the distortion shows blue.
        {12.0f, {{1, &red}, {6, &red}, {9, &blue}, {11, &blue}, {14, &blue}}},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE("frame " + std::to_string(f.time));
        const std::vector<uint8_t> all = frameAt(f.time);
        ASSERT_EQ(all.size(), kSize * kSize * 4);
        for (const Expect& e : f.expected) {
            for (uint32_t y : {2u, 8u, 13u}) EXPECT_EQ(Pixel(all, e.x, y), *e.colour) << "x " << e.x << " y " << y;
        }
    }
}

TEST_F(LumetDrawGpu, EmitterStagesAgreeWithTheirTables) {
    for (int32_t which = 0; which < 6; ++which) {
        const platform::gpu::ShaderCode* code = LumetEfctStage(which);
        ASSERT_NE(code, nullptr);
        char message[1024];
        EXPECT_EQ(platform::gpu::CheckStoredProgram(g_GraMgr->device, code, sizeof(platform::gpu::ShaderCode), message,
                                                    sizeof message),
                  platform::gpu::kOk)
            << code->name << ": " << message;
    }
}

// The package of the emitter tests under id 1 and a player of its animation
// "fx": an emitter on a node, one textured particle a frame, each where the
// node was when it spawned; the node moves from the right half to the left.
void LoadEmitterPackageAndPlay(LumetDrawGpu* test) {
    const uint16_t tag = static_cast<uint16_t>(g_GraMgr->getShaderModel() / 10);
    auto build = [&](int32_t textureIndex) {
        fixtures::LumetAnimationDesc a;
        a.entries = {{1, 0, 0, {{0, 0, 0, 0}, {1000, 8, 0, 0}}}};
        LumetKeyDesc right, left;
        right.resource = left.resource = 1;  // the emitter
        right.params[0] = left.params[0] = 1;  // looping
        right.params[4] = left.params[4] = right.params[5] = left.params[5] = 100;
        right.value[0] = 0.5f;
        left.start = 5;
        left.value[0] = -0.5f;
        a.nodes = {LumetNodeDesc{0, -1, -1, {right, left}}};
        a.references = {1};
        fixtures::LumetEmitterDesc e;
        e.texture = textureIndex;
        e.rate = 60;
        e.duration = 100;
        e.base[0][0] = 10;  // lifetime
        e.base[0][1] = 1;   // size, start and end
        e.variant = 16;     // pixel stage 2 (textured) under blend preset 0
        e.shaderId = 1;
        fixtures::LumetPackageDesc desc;
        desc.typed = {{"fx", fixtures::kLumetBlockAnimation, fixtures::LumetAnimationTablesBody(a)},
                      {"em", fixtures::kLumetBlockEmitter, fixtures::LumetEmitterRecordsBody({e}, 100.0f)},
                      {"sh", fixtures::kLumetBlockEmitterShader,
                       fixtures::LumetEfctShaderBody(0, 0, 1, tag, 1, 4, "lumetefct.Vertex")}};
        desc.textures = {Texture("red", 0, 0, 255)};
        return fixtures::WriteLumetPackage(desc);
    };
    CLumetMgr* mgr = test->mgr;
    // The texture's resource index, from a first build.
    test->bytes = build(0);
    ASSERT_TRUE(mgr->insertPackageImage(1, test->bytes.data(), test->bytes.size(), false, 0));
    int32_t textureIndex = -1;
    for (int32_t i = 0; i < 8 && textureIndex < 0; ++i) {
        CLumetResBase* r = mgr->getResource(1, i);
        if (r != nullptr && r->isClass(kLumetClassTex)) textureIndex = i;
    }
    ASSERT_GE(textureIndex, 0);
    ReleaseLumetEfctShaders();
    mgr->unloadPackage(1);
    test->bytes = build(textureIndex);
    ASSERT_TRUE(mgr->insertPackageImage(1, test->bytes.data(), test->bytes.size(), false, 0));
    ASSERT_NE(LumetEfctShader(1, 16), nullptr);
    test->player = mgr->createPlayer(1, MakeLumetResourceId("fx"));
    ASSERT_NE(test->player, nullptr);
    ASSERT_TRUE(test->player->play(1, false, true));
}

TEST_F(LumetDrawGpu, EmitterParticlesAreDrawnWithTheirTexture) {
    savedMgr = g_LumetMgr;
    g_LumetMgr = mgr;
    LoadEmitterPackageAndPlay(this);
    if (HasFatalFailure()) return;

    using Bgra = std::vector<uint8_t>;
    const Bgra red = {0, 0, 255, 255}, black = {0, 0, 0, 255};
    std::vector<uint8_t> all = frameAt(0.0f);
    ASSERT_EQ(player->mAttached.size(), 1u);
    EXPECT_EQ(player->mAttached.begin()->second.emitter->particleCount(), 1);
    EXPECT_EQ(Pixel(all, 12, 8), red);
    EXPECT_EQ(Pixel(all, 3, 8), black);
    EXPECT_EQ(Pixel(all, 12, 1), black);  // above the particle
    all = frameAt(5.0f);
    EXPECT_EQ(Pixel(all, 12, 8), red);  // the first particle stays where it spawned
    EXPECT_EQ(Pixel(all, 3, 8), red);
    EXPECT_EQ(Pixel(all, 3, 14), black);
}

// Unloading the package, or loading its id again, while its emitter has live
// particles: the emitter's holder keeps the resource and the package data its
// units point into, so the frames after it draw from memory that is still
// the package's. The old package goes with its last holder.
TEST_F(LumetDrawGpu, EmittersWithLiveParticlesDrawOnAfterAnUnloadOrAReload) {
    savedMgr = g_LumetMgr;
    g_LumetMgr = mgr;
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "reloaded" : "unloaded");
        LoadEmitterPackageAndPlay(this);
        if (HasFatalFailure()) return;
        frameAt(0.0f);
        frameAt(1.0f);
        ASSERT_EQ(player->mAttached.size(), 1u);
        CLumetEfctPlayer* emitter = player->mAttached.begin()->second.emitter;
        ASSERT_GT(emitter->particleCount(), 0);
        CLumetPackage* old = mgr->findPackage(1);
        ASSERT_NE(old, nullptr);
        if (reload) {
            ASSERT_TRUE(mgr->insertPackageImage(1, bytes.data(), bytes.size(), false, 0));
            EXPECT_NE(mgr->findPackage(1), old);
        } else {
            mgr->unloadPackage(1);
            EXPECT_FALSE(mgr->isPackageLoaded(1));
        }
        EXPECT_GT(old->refCount(), 0) << "held by the player and its emitter";
        EXPECT_EQ(emitter->mResource->mPackage, old);
        for (int frame = 2; frame < 6; ++frame) {
            frameAt(static_cast<float>(frame));
            EXPECT_GT(emitter->particleCount(), 0);
        }
        CLumetPlayer::release(player);
        player = nullptr;
        mgr->returnFinishedEmitters();
        ReleaseLumetEfctShaders();
        mgr->unloadPackage(1);
    }
}

// The debug outlines of the hit shapes reach the screen through the graphics
// utilities: a quad's four edges and a circle's spokes, in the colour of
// their group, and nothing inside.
TEST_F(LumetDrawGpu, HitShapeOutlinesAreDrawnThroughTheGraphicsUtilities) {
    ASSERT_EQ(InitGraUtil(), 0);
    struct UtilitiesDown {
        ~UtilitiesDown() {
            g_GraUtilRenderer = nullptr;
            TermGraUtil();
        }
    } down;
    g_GraUtilRenderer = renderer;
    // Corners and centres on pixel centres, so each line covers whole pixels.
    CLumetHitShape quad{};
    quad.kind = kLumetHitQuad;
    quad.group = 1;  // green
    const float corners[8] = {1.5f, 1.5f, 7.5f, 1.5f, 1.5f, 7.5f, 7.5f, 7.5f};
    std::copy(corners, corners + 8, quad.data);
    CLumetHitShape circle{};
    circle.kind = kLumetHitCircle;
    circle.group = 2;  // blue
    circle.data[0] = 11.5f;
    circle.data[1] = 11.5f;
    circle.data[2] = 6.0f;  // the size: radius 3
    circle.positionX = -1.0f;  // the place adds position and offset
    circle.offsetX = 1.0f;

    LumetRefreshFrameBlocks();
    // A pass over the target in pixel coordinates, y down.
    Zant::Core::CMatrix44 pixels{};
    pixels.row[0].x = 2.0f / kSize;
    pixels.row[1].y = -2.0f / kSize;
    pixels.row[2].z = 1;
    pixels.row[3] = {-1, 1, 0, 1};
    const Zant::Core::CMatrix44 identity = Zant::Core::MatrixIdentity();
    renderer->setViewMatrix(identity);
    renderer->setWorldMatrix(identity);
    renderer->setProjectionMatrix(pixels);
    renderer->setColorTarget(target, 0);
    renderer->setViewportToTarget(0, 0);
    renderer->setClearColor(0xff000000u);
    renderer->setClearFlags(true, false);
    renderer->beginPass();
    DrawLumetHitShape(quad, 255, 4);
    DrawLumetHitShape(circle, 255, 4);
    renderer->endPass();
    renderer->submit();
    renderer->beginFrame();
    const std::vector<uint8_t> all = gra_test::ReadTextureBytes(target->texture);
    ASSERT_EQ(all.size(), kSize * kSize * 4);

    using Bgra = std::vector<uint8_t>;
    const Bgra green = {0, 255, 0, 255}, blue = {255, 0, 0, 255}, black = {0, 0, 0, 255};
    const struct {
        uint32_t x, y;
        Bgra expected;
    } probes[] = {
        {4, 1, green},  {1, 4, green},  {7, 4, green},  {4, 7, green},  // the four edges
        {4, 4, black},  {3, 3, black},                                  // inside the quad
        {13, 11, blue}, {11, 13, blue}, {9, 11, blue},  {11, 9, blue},  // the spokes
        {13, 13, black}, {9, 9, black},                                 // between them
    };
    for (const auto& p : probes) EXPECT_EQ(Pixel(all, p.x, p.y), p.expected) << p.x << "," << p.y;
}

}  // namespace

namespace {

// The manager's own pass: a player's main list reaches the target through
// the draw hand-off and the submission on the calling thread; a stand-alone
// player is left to its owner.
TEST_F(LumetDrawGpu, DrawAllSubmitsThePlayersThatAreNotStandAlone) {
    auto animation = [](float left) {
        fixtures::LumetAnimationDesc a;
        a.entries = {{1, 0, 0, {{0, 0, 0, 0}, {1000, 8, 0, 0}}}};
        a.references = {2};  // the texture follows the two animations
        a.nodes = {LumetNodeDesc{1, -1, -1, {Quad(0, 2, left, 1, 0)}}};
        return fixtures::LumetAnimationTablesBody(a);
    };
    fixtures::LumetPackageDesc desc;
    desc.typed = {{"left", fixtures::kLumetBlockAnimation, animation(-1)},
                  {"right", fixtures::kLumetBlockAnimation, animation(0)}};
    desc.textures = {Texture("red", 0, 0, 255)};
    bytes = fixtures::WriteLumetPackage(desc);
    ASSERT_TRUE(mgr->insertPackageImage(1, bytes.data(), bytes.size(), false, 0));
    player = mgr->createPlayer(1, MakeLumetResourceId("left"));
    CLumetPlayer* standAlone = mgr->createPlayer(1, MakeLumetResourceId("right"));
    ASSERT_NE(player, nullptr);
    ASSERT_NE(standAlone, nullptr);
    ASSERT_TRUE(player->play(1, false, true));
    ASSERT_TRUE(standAlone->play(1, false, true));
    standAlone->mStandAlone = 1;
    LumetRefreshFrameBlocks();
    for (CLumetPlayer* p : {player, standAlone}) {
        p->update(1.0f / 60.0f);
        p->postUpdate();
    }
    const Zant::Core::CMatrix44 identity = Zant::Core::MatrixIdentity();
    renderer->setViewMatrix(identity);
    renderer->setProjectionMatrix(identity);
    renderer->setColorTarget(target, 0);
    renderer->setViewportToTarget(0, 0);
    renderer->setClearColor(0xff000000u);
    renderer->setClearFlags(true, false);
    renderer->beginPass();
    renderer->setParallelSubmit(false);
    renderer->setSortMode(1);
    mgr->drawAll(0xFFFFFFFFu);
    mgr->drawSecondPass();  // no second-list items: nothing more
    renderer->endPass();
    renderer->submit();
    renderer->beginFrame();
    const std::vector<uint8_t> all = gra_test::ReadTextureBytes(target->texture);
    ASSERT_EQ(all.size(), kSize * kSize * 4);
    const std::vector<uint8_t> red = {0, 0, 255, 255}, black = {0, 0, 0, 255};
    for (uint32_t y : {2u, 8u, 13u}) {
        EXPECT_EQ(Pixel(all, 3, y), red) << "y " << y;
        EXPECT_EQ(Pixel(all, 12, y), black) << "y " << y;
    }
    CLumetPlayer::release(standAlone);
}

}  // namespace
