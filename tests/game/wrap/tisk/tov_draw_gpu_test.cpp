// The 2D draw interface under the X server: a reference scene built from the
// draw operations (sprites of every kind, a gradient, a rotated sprite, a
// 3D quad, a line, a lit mesh), queued, culled, sorted and executed through
// the packet manager into the render context's main target, compared with
// the expected colours at chosen points; and the anti-aliasing layer.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/gra_util.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_shader.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "gra/gra_mgr.h"
#include "gra/gra_render_target.h"
#include "gra/gra_shader_param.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "game/wrap/tisk/other/tov3dobject.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/gra/gpu_read.h"
#include "tests/gra/gra_fixture.h"

namespace {

using Zant::Gra::CGraTexPtr;

// The game's packed colour: blue, green, red, alpha from the top byte down,
// 0x80 full.
constexpr uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 0x80) {
    return (b << 24) | (g << 16) | (r << 8) | a;
}
constexpr uint32_t kWhite = Pack(0x80, 0x80, 0x80);

struct Rgb {
    int r, g, b;
};

struct Probe {
    const char* what;
    int x, y;
    Rgb expected;
    int tolerance;
};

int32_t g_AntiAliasOption = 0;
int32_t GetOption(int32_t number) { return number == 6 ? g_AntiAliasOption : 0; }
int32_t g_PostEffects = 0;
void CountedPostEffect() {
    ++g_PostEffects;
    tovScenePostEffect();
}

class TovDrawGpu : public gra_test::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        GraInitParams params = gra_test::EngineGraParams();
        params.renderWidth = 960;
        params.renderHeight = 544;
        ASSERT_TRUE(startGraphics(params));
        settle();
        // The graphics shut-down of an earlier test may have left constant
        // buffers of its device in the shared cache (delayed releases run
        // after the cache is emptied); parameter buffers must not take them.
        Zant::Gra::g_GraNativeBufferCache.flush();
        ASSERT_EQ(InitGraUtil(), 0);
        g_GfxContext = new stcGfxContext();
        stcTovGameHooks hooks{};
        hooks.getOption = GetOption;
        tovSetGameHooks(&hooks);
        tovFrameworkInit();
        started = true;
        tovResizeRenderTargets(960, 544);
        // The start-up made the packet manager on the render context's renderer.
        ASSERT_NE(g_DrawPacketManager, nullptr);
        ASSERT_EQ(g_DrawPacketManager->mRenderer, tovGetRenderer());
        g_PostEffects = 0;
        stcDrawPacketHooks packetHooks = tovGetDrawPacketHooks();
        packetHooks.mPostEffect = CountedPostEffect;
        tovSetDrawPacketHooks(packetHooks);
        // Cameras at identity: world positions are clip positions.
        stcTovMatrix identity{};
        for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
        tovSetCameraMatrices(&identity, &identity);
    }
    void TearDown() override {
        textures.clear();
        tovResetDrawPacketHooks();
        if (started) tovFrameworkTerm();
        tovSetGameHooks(nullptr);
        delete g_GfxContext;
        g_GfxContext = nullptr;
        TermGraUtil();
        g_AntiAliasOption = 0;
        GraphicsTest::TearDown();
    }

    // A wrapper texture of one engine texture of w x h texels of one colour
    // (bytes in the format's order).
    clsTovTexture* solid(uint32_t format, int w, int h, std::vector<uint8_t> texel) {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < w * h; ++i) bytes.insert(bytes.end(), texel.begin(), texel.end());
        return image(format, w, h, bytes);
    }

    // A wrapper texture of one engine texture of w x h texels, rows from the
    // top (bytes in the format's order).
    clsTovTexture* image(uint32_t format, int w, int h, const std::vector<uint8_t>& bytes) {
        CGraTexPtr engine = g_GraTexMgr->createTexture(bytes.data(), static_cast<uint32_t>(w),
                                                       static_cast<uint32_t>(h), static_cast<uint32_t>(bytes.size()),
                                                       format, 0, "TovDrawTest", 0, false, false);
        EXPECT_TRUE(engine);
        textures.push_back(std::make_unique<clsTovTexture>());
        clsTovTexture* texture = textures.back().get();
        texture->mAppendFrame(engine.get());
        texture->mWidth = w;
        texture->mHeight = h;
        return texture;
    }

    // One drawn frame: the draws, then the flush of the packets and the
    // scene end; returns the scene's picture as the flush left it (the main
    // colour target's, or after the anti-aliasing pass the work target's).
    template <class Draw>
    std::vector<gra_test::Texel> frame(Draw draw) {
        tovFrameBegin();
        tovSceneBegin();
        draw();
        tovSceneFlush();
        std::vector<gra_test::Texel> image = gra_test::SampleView(g_RenderContext->sceneTarget->shaderResourceView);
        tovFrameEnd();
        return image;
    }

    static Rgb at(const std::vector<gra_test::Texel>& image, int x, int y) {
        const gra_test::Texel& t = image[static_cast<size_t>(y) * 960 + static_cast<size_t>(x)];
        return {static_cast<int>(std::lround(t[0] * 255)), static_cast<int>(std::lround(t[1] * 255)),
                static_cast<int>(std::lround(t[2] * 255))};
    }

    static void check(const std::vector<gra_test::Texel>& image, const Probe& p) {
        const Rgb got = at(image, p.x, p.y);
        EXPECT_NEAR(got.r, p.expected.r, p.tolerance) << p.what << " at " << p.x << "," << p.y;
        EXPECT_NEAR(got.g, p.expected.g, p.tolerance) << p.what << " at " << p.x << "," << p.y;
        EXPECT_NEAR(got.b, p.expected.b, p.tolerance) << p.what << " at " << p.x << "," << p.y;
    }

    clsDrawPacketManager& manager() { return *g_DrawPacketManager; }

    std::vector<std::unique_ptr<clsTovTexture>> textures;
    bool started = false;
};

// Vertices of the lit format: position, normal, colour bytes R, G, B, A, uv.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz, nw;
    uint8_t color[4];
    float u, v;
};

float NdcX(float x) { return x / 480.0f - 1.0f; }
float NdcY(float y) { return 1.0f - y / 272.0f; }

TEST_F(TovDrawGpu, ReferenceScene) {
    using namespace Zant::Gra;
    clsTovTexture* red = solid(kTexFormatB8G8R8A8, 4, 4, {0, 0, 255, 255});
    clsTovTexture* green = solid(kTexFormatB8G8R8A8, 4, 4, {0, 255, 0, 255});
    clsTovTexture* white = solid(kTexFormatB8G8R8A8, 4, 4, {255, 255, 255, 255});
    clsTovTexture* clear = solid(kTexFormatB8G8R8A8, 4, 4, {0, 0, 0, 0});
    clsTovTexture* indices = solid(kTexFormatFont8, 4, 4, {5});
    clsTovTexture* palette = solid(kTexFormatR8G8B8A8, 256, 1, {255, 128, 0, 255});

    const float l = NdcX(600), r = NdcX(700), t = NdcY(300), b = NdcY(400);
    const float corners[6][2] = {{l, t}, {r, t}, {l, b}, {r, t}, {r, b}, {l, b}};
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static const float material[4] = {0, 0, 0, 1};  // no light: the mesh shows its material colour

    const auto image = frame([&] {
        tovDrawRect(0, 0, 0.9f, 960, 544, Pack(0x20, 0x20, 0x20), 0x1000, 0, 1);
        tovDrawSprite(100, 100, 0.5f, 64, 64, red, 0, 0, 4, 4, kWhite, 0x2000, 0, 1);
        const uint32_t corners4[4] = {Pack(0x80, 0, 0), Pack(0, 0x80, 0), Pack(0, 0, 0x80), kWhite};
        tovDrawSpriteGradient(200, 100, 0.5f, 64, 64, white, 0, 0, 4, 4, corners4, 0x2000, 0, 1);
        tovDrawSpriteRotated(300, 100, 0.5f, 100, 20, white, 0, 0, 4, 4, Pack(0, 0x80, 0), 0x2000, 0, 90.0f, 0, 0, 1);
        const uint32_t yellow[4] = {Pack(0x80, 0x80, 0), Pack(0x80, 0x80, 0), Pack(0x80, 0x80, 0), Pack(0x80, 0x80, 0)};
        tovDrawSpriteTwoColor(400, 100, 0.5f, 64, 64, clear, 0, 0, 4, 4, kWhite, yellow, 0x2000, 0, 1);
        tovDrawSpriteTinted(500, 100, 0.5f, 64, 64, white, 0, 0, 4, 4, Pack(0, 0, 0x80), 0x2000, 0, 1);
        tovDrawSpritePalette(600, 100, 0.5f, 64, 64, indices, palette, 0, 0, 4, 4, kWhite, 0x2000, 0, 1);
        // The animation quad of a 32-bit texture: the direct-colour kind.
        const float points[10] = {-380, 28, -316, 28, -380, 92, -316, 92, 0, 0};
        const int16_t offsets[10] = {};
        const uint32_t five[5] = {0x80808080, 0x80808080, 0x80808080, 0x80808080, 0x80808080};
        tovDrawAnimQuad(points, 0.5f, 4, green, nullptr, 0, 0, 0, 1, 1, offsets, five, 0x2000, 0, 1);
        // Wholly off the screen: culled.
        const float offscreen[10] = {-900, 0, -800, 0, -900, -50, -800, -50, 0, 0};
        tovDrawAnimQuad(offscreen, 0.5f, 4, red, nullptr, 0, 0, 0, 1, 1, offsets, five, 0x2000, 0, 1);
        const float quad[4][4] = {{NdcX(750), NdcY(300), 0.5f, 1},
                                  {NdcX(850), NdcY(300), 0.5f, 1},
                                  {NdcX(750), NdcY(400), 0.5f, 1},
                                  {NdcX(850), NdcY(400), 0.5f, 1}};
        tovDrawQuad3D(quad, 0.5f, 0.0f, white, 0, 0, 4, 4, Pack(0, 0x80, 0x80), 0x2000, 0);
        const float from[3] = {-0.5f, -0.8f, 0.5f}, to[3] = {0.5f, -0.8f, 0.5f};
        tovDrawLine3D(from, to, Pack(0x80, 0, 0), Pack(0x80, 0, 0), 0x2000, 0);
        // The mesh's vertices in per-frame memory, as the 3D objects keep theirs.
        auto* mesh = static_cast<LitVertex*>(tovDrawBufferAlloc(sizeof(LitVertex) * 6, 32));
        ASSERT_NE(mesh, nullptr);
        for (int i = 0; i < 6; ++i) mesh[i] = {corners[i][0], corners[i][1], 0.5f, 0, 0, 1, 0, {128, 128, 128, 128}, 0, 0};
        tovDrawMesh(white, 0.5f, 0, 0, 0, 0, mesh, 6, nullptr, 0.0f, 0, identity, identity, 1, 0, 1, 1, material, 0,
                    0, 0, 0x2000, 0, 1, 0, nullptr);
        tovDrawRect(100, 450, 0.4f, 64, 30, Pack(0x80, 0x80, 0x80), 0x8000, 0, 1);  // above the post effect
    });
    ASSERT_EQ(image.size(), size_t{960 * 544});
    const Probe probes[] = {
        {"background", 5, 5, {64, 64, 64}, 2},
        {"sprite", 132, 132, {255, 0, 0}, 2},
        {"gradient top-left", 201, 101, {255, 0, 0}, 16},
        {"gradient top-right", 262, 101, {0, 255, 0}, 16},
        {"gradient bottom-left", 201, 162, {0, 0, 255}, 16},
        {"gradient bottom-right", 262, 162, {255, 255, 255}, 16},
        {"gradient centre, on the strip's diagonal", 232, 132, {0, 128, 128}, 20},
        {"rotated, turned part", 350, 65, {0, 255, 0}, 2},
        {"rotated, where it lay unturned", 310, 110, {64, 64, 64}, 2},
        {"two-colour over a clear texture", 432, 132, {255, 255, 0}, 2},
        {"tinted", 532, 132, {0, 0, 255}, 2},
        {"paletted", 632, 132, {255, 128, 0}, 2},
        {"animation quad", 132, 332, {0, 255, 0}, 2},
        {"3D quad", 800, 350, {0, 255, 255}, 2},
        {"lit mesh", 650, 350, {255, 0, 255}, 2},
        {"above the post effect", 132, 465, {255, 255, 255}, 2},
        {"outside everything", 900, 20, {64, 64, 64}, 2},
    };
    for (const Probe& p : probes) check(image, p);
    // The line: rows about y = 489.6, drawn with the colour as it is (0x80).
    int brightest = 0;
    for (int y = 486; y <= 493; ++y) brightest = std::max(brightest, at(image, 480, y).r);
    EXPECT_NEAR(brightest, 128, 2);
    EXPECT_EQ(at(image, 480, 470).r, 64);
    EXPECT_EQ(g_PostEffects, 1);
}

TEST_F(TovDrawGpu, FrameIndexPastTheEndDrawsTheLastFrame) {
    clsTovTexture* frames = solid(Zant::Gra::kTexFormatB8G8R8A8, 4, 4, {0, 0, 255, 255});  // red
    for (const std::vector<uint8_t>& texel : {std::vector<uint8_t>{0, 255, 0, 255}, {255, 0, 0, 255}}) {
        clsTovTexture* other = solid(Zant::Gra::kTexFormatB8G8R8A8, 4, 4, texel);
        frames->mAppendFrame(other->mGetFrame(0));
    }
    ASSERT_EQ(frames->mGetFrameCount(), 3);
    struct Case {
        uint32_t index;
        Rgb expected;
    };
    const Case cases[] = {{0, {255, 0, 0}}, {1, {0, 255, 0}}, {2, {0, 0, 255}}, {7, {0, 0, 255}}};
    const auto image = frame([&] {
        for (int i = 0; i < 4; ++i) {
            tovDrawSpriteFrame(100 + i * 100, 100, 0.5f, 50, 50, frames, cases[i].index, 0, 0, 4, 4, kWhite, 0x2000,
                               0, 1);
        }
    });
    for (int i = 0; i < 4; ++i) {
        const std::string what = "frame " + std::to_string(cases[i].index);
        check(image, {what.c_str(), 125 + i * 100, 125, cases[i].expected, 2});
    }
}

// The filtered paletted sprite looks its index texels up by the texture
// coordinates scaled by the index texture's size. An index texture of 4 x 2
// with its own index in every texel, each texel 32 x 32 pixels on the screen,
// over a 256 x 1 palette; the pixels compared with the blend of the four
// palette entries about each point (indices outside the texture read 0).
TEST_F(TovDrawGpu, FilteredPaletteFindsEveryIndexTexel) {
    using namespace Zant::Gra;
    clsTovTexture* indices = image(kTexFormatFont8, 4, 2, {0, 1, 2, 3, 4, 5, 6, 7});
    std::vector<uint8_t> entries;
    const auto entry = [](int k) { return k < 8 ? Rgb{32 * k, 255 - 32 * k, 100} : Rgb{0, 0, 0}; };
    for (int k = 0; k < 256; ++k) {
        const Rgb c = entry(k);
        entries.insert(entries.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 255});
    }
    clsTovTexture* palette = image(kTexFormatR8G8B8A8, 256, 1, entries);
    const auto drawn = frame([&] {
        tovDrawRect(0, 0, 0.9f, 960, 544, Pack(0x10, 0x10, 0x40), 0x1000, 0, 1);
        tovDrawSpritePalette(100, 100, 0.5f, 128, 64, indices, palette, 0, 0, 4, 2, kWhite, 0x2000, 0, 1);
    });
    ASSERT_EQ(drawn.size(), size_t{960 * 544});
    const auto expected = [&](int x, int y) {
        const float fx = (static_cast<float>(x - 100) + 0.5f) / 32.0f;
        const float fy = (static_cast<float>(y - 100) + 0.5f) / 32.0f;
        const int px = static_cast<int>(fx), py = static_cast<int>(fy);
        const float wx = fx - static_cast<float>(px), wy = fy - static_cast<float>(py);
        const auto index = [](int i, int j) { return i < 4 && j < 2 ? i + 4 * j : 0; };
        const struct {
            int k;
            float weight;
        } taps[4] = {{index(px, py), (1 - wx) * (1 - wy)},
                     {index(px + 1, py), wx * (1 - wy)},
                     {index(px, py + 1), (1 - wx) * wy},
                     {index(px + 1, py + 1), wx * wy}};
        float r = 0, g = 0, b = 0;
        for (const auto& tap : taps) {
            r += static_cast<float>(entry(tap.k).r) * tap.weight;
            g += static_cast<float>(entry(tap.k).g) * tap.weight;
            b += static_cast<float>(entry(tap.k).b) * tap.weight;
        }
        return Rgb{static_cast<int>(std::lround(r)), static_cast<int>(std::lround(g)),
                   static_cast<int>(std::lround(b))};
    };
    // The first pixel of every texel, and points halfway across texels.
    for (int k = 0; k < 8; ++k) {
        const int x = 100 + 32 * (k % 4), y = 100 + 32 * (k / 4);
        check(drawn, {("first pixel of index " + std::to_string(k)).c_str(), x, y, expected(x, y), 2});
        check(drawn, {("halfway across index " + std::to_string(k)).c_str(), x + 16, y + 16, expected(x + 16, y + 16),
                      2});
    }
}

TEST_F(TovDrawGpu, SamplerSettingsAndThePaletteConstant) {
    clsTovTexture* texture = solid(Zant::Gra::kTexFormatB8G8R8A8, 8, 4, {255, 255, 255, 255});
    clsTovTexture* palette = solid(Zant::Gra::kTexFormatR8G8B8A8, 256, 1, {255, 255, 255, 255});
    texture->mFilter = 0;
    using P = Zant::Gra::CGraShaderParameterBufferBase;
    struct Case {
        uint16_t addressing;
        int32_t address;
    };
    const Case cases[] = {{0, P::kAddressWrap},  {1, P::kAddressMirror}, {2, P::kAddressClamp},
                          {3, P::kAddressClamp}, {4, P::kAddressClamp},  {9, P::kAddressWrap}};
    frame([&] {
        for (const Case& c : cases) {
            tovDrawSprite(10, 10, 0.5f, 8, 8, texture, 0, 0, 8, 4, kWhite, 0x2000, 0, 1);
            manager().mGetQueued(manager().mGetQueuedCount() - 1)->mState.mAddressing = c.addressing;
        }
        // Paletted: without a palette the sampler stays as the draw began;
        // with one, point sampling, clamped indices, wrapped palette.
        tovDrawSpritePalette(10, 10, 0.4f, 8, 8, texture, nullptr, 0, 0, 8, 4, kWhite, 0x2000, 0, 1);
        tovDrawSpritePalette(10, 10, 0.3f, 8, 8, texture, palette, 0, 0, 8, 4, kWhite, 0x2000, 0, 1);
        manager().mGetQueued(manager().mGetQueuedCount() - 1)->mPaletteSelector = 2;
    });
    // The sets were taken in key order: the sprites in queueing order.
    for (int i = 0; i < 6; ++i) {
        const auto& slot = manager().mGetPoolSet(kTovPacketSprite, 0, i)->mParameters->stages[2].textures[0];
        EXPECT_EQ(slot.address, cases[i].address) << cases[i].addressing;
        EXPECT_EQ(slot.filter, P::kFilterPoint) << cases[i].addressing;
    }
    const auto* plain = manager().mGetPoolSet(kTovPacketPalette, 0, 0)->mParameters.get();
    EXPECT_EQ(plain->stages[2].textures[0].address, P::kAddressWrap);
    EXPECT_EQ(plain->stages[2].textures[1].texture.get(), nullptr);
    const auto* paletted = manager().mGetPoolSet(kTovPacketPalette, 0, 1)->mParameters.get();
    EXPECT_EQ(paletted->stages[2].textures[0].address, P::kAddressClamp);
    EXPECT_EQ(paletted->stages[2].textures[1].address, P::kAddressWrap);
    EXPECT_EQ(paletted->stages[2].textures[1].filter, P::kFilterPoint);
    ASSERT_NE(paletted->stages[2].globalsData, nullptr);
    // "param": the index texture's size (not the 256 x 1 palette's), the bank.
    const auto* param = reinterpret_cast<const float*>(paletted->stages[2].globalsData);
    EXPECT_EQ(param[0], 8.0f);
    EXPECT_EQ(param[1], 4.0f);
    EXPECT_FLOAT_EQ(param[2], 2 * 1.00390625f);
    // The index texture's size also reaches the pixel stage's first buffer.
    const auto* sizes = paletted->stages[2].buffers[0].get();
    ASSERT_NE(sizes, nullptr);
    const auto* size = static_cast<const float*>(sizes->copies[0]);
    EXPECT_EQ(size[0], 8.0f);
    EXPECT_EQ(size[1], 4.0f);
    // The frame end lets the textures go.
    EXPECT_EQ(manager().mGetPoolSet(kTovPacketSprite, 0, 0)->mParameters->stages[2].textures[0].texture.get(),
              nullptr);
}

TEST_F(TovDrawGpu, AntiAliasingLayerOnAndOff) {
    // The pass runs once, between the packets below layer 0x7000 and those
    // at or above it, whether the setting is on or off. Flat areas come
    // through it unchanged either way, and the packets above the layer are
    // drawn after it: their pixels, edges included, are the same with the
    // setting on and off. (Only the turned sprite's edges, below the layer,
    // may be filtered.)
    clsTovTexture* white = solid(Zant::Gra::kTexFormatB8G8R8A8, 4, 4, {255, 255, 255, 255});
    auto draw = [&] {
        tovDrawRect(0, 0, 0.9f, 960, 544, Pack(0x10, 0x10, 0x40), 0x1000, 0, 1);
        tovDrawSpriteRotated(400, 200, 0.5f, 160, 80, white, 0, 0, 4, 4, kWhite, 0x6fff, 0, 30.0f, 0, 0, 1);
        tovDrawSpriteRotated(80, 80, 0.4f, 60, 60, white, 0, 0, 4, 4, Pack(0x80, 0, 0), 0x7000, 0, 20.0f, 0, 0, 1);
    };
    std::vector<std::vector<gra_test::Texel>> images;
    for (int32_t option : {0, 1}) {
        g_AntiAliasOption = option;
        g_PostEffects = 0;
        images.push_back(frame(draw));
        ASSERT_EQ(images.back().size(), size_t{960 * 544});
        EXPECT_EQ(g_PostEffects, 1) << option;
        check(images.back(), {"above the layer", 110, 110, {255, 0, 0}, 2});
        check(images.back(), {"below the layer", 480, 240, {255, 255, 255}, 2});
        check(images.back(), {"background", 900, 500, {32, 32, 128}, 2});
    }
    // The turned sprite's hard edge, below the layer: with the setting off
    // every pixel there is the sprite's or the background's; with it on the
    // filter blends some edge pixels between the two.
    auto blended = [&](const std::vector<gra_test::Texel>& image) {
        size_t count = 0;
        for (int y = 100; y < 400; ++y) {
            for (int x = 280; x < 720; ++x) {
                const Rgb c = at(image, x, y);
                const bool white = c.r >= 253 && c.g >= 253 && c.b >= 253;
                const bool background = std::abs(c.r - 32) <= 2 && std::abs(c.g - 32) <= 2 && std::abs(c.b - 128) <= 2;
                count += !white && !background;
            }
        }
        return count;
    };
    EXPECT_EQ(blended(images[0]), 0u) << "the edge is filtered with the setting off";
    EXPECT_GT(blended(images[1]), 50u) << "the edge is not softened with the setting on";
    size_t differing = 0;
    for (int y = 60; y < 160; ++y) {
        for (int x = 60; x < 160; ++x) {
            const size_t i = static_cast<size_t>(y) * 960 + static_cast<size_t>(x);
            differing += images[0][i] != images[1][i];
        }
    }
    EXPECT_EQ(differing, 0u) << "pixels of the packet above the layer differ";
}

// The two squares of the fixture writer, their normal tilted towards +x.
fixtures::ObfSpec LitSquaresSpec() {
    const float normal[3] = {0.8f, 0.0f, 0.6f};
    return fixtures::TwoLitSquaresSpec(1, normal);
}

TEST_F(TovDrawGpu, ALitModelShowsItsMaterialColourTimesTheLight) {
    ASSERT_NE(g_Tov3DManager, nullptr) << "the framework start-up makes the 3D manager";
    const std::vector<uint8_t> file = fixtures::WriteObf(LitSquaresSpec());
    ASSERT_TRUE(tovBuildObjectRowFromImage(file.data(), file.size(), 7));
    ASSERT_NE(tovGetObjectFileRow(7)->engineBuffer, nullptr);
    clsTovTexture* white = solid(Zant::Gra::kTexFormatB8G8R8A8, 4, 4, {255, 255, 255, 255});
    clsTovTexture* textures[1] = {white};
    const float ambient[3] = {0.1f, 0.2f, 0.0f};
    const float diffuse[3] = {0.5f, 0.25f, 0.75f};
    tovSetLightDirection(0.6f, 0.0f, 0.8f);
    tovSetLightColor(ambient[0], ambient[1], ambient[2]);
    tovSetLightColor2(diffuse[0], diffuse[1], diffuse[2]);
    tovSetLightColor3(1.0f, 1.0f, 1.0f);
    // The upper model as it is; the lower one turned half round about z,
    // which swaps its squares and turns their normals away from the light.
    C_TovModel models[2];
    const float colour[3] = {1.0f, 1.0f, 0.5f};
    for (int i = 0; i < 2; ++i) {
        C_TovModel& model = models[i];
        model.mInit();
        ASSERT_EQ(model.mSetupById(7, 1), 1);
        model.mSpeed = 0.0f;
        std::memcpy(model.mColour, colour, sizeof colour);
        model.mPosition[1] = i == 0 ? 0.4f : -0.4f;
        model.mRotation[2] = i == 0 ? 0.0f : 3.14159265f;
        model.mUpdate();
        for (stcTovModelNode* node = model.mFirstNode; node; node = node->next) node->textureOverride = textures;
    }
    // The row's mesh drawn alone from its converted vertices, between the
    // lower squares.
    C_TovMesh mesh;
    mesh.mInit();
    ASSERT_EQ(mesh.mSetupById(7, 1), 1);
    mesh.mTextures = textures;
    std::memcpy(mesh.mColour, colour, sizeof colour);
    mesh.mPosition[1] = -0.4f;
    mesh.mUpdate();
    const auto image = frame([&] {
        tovDrawRect(0, 0, 0.9f, 960, 544, Pack(0x20, 0x20, 0x20), 0x1000, 0, 1);
        for (C_TovModel& model : models) model.mDraw();
        mesh.mDraw();
    });
    // Each channel: material colour x (n.l x diffuse + ambient), with n.l
    // 0.8 x 0.6 + 0.6 x 0.8 facing the light and 0 turned away.
    auto expected = [&](float facing) {
        int out[3];
        for (int c = 0; c < 3; ++c) {
            out[c] = static_cast<int>(std::lround(255.0f * colour[c] * (facing * diffuse[c] + ambient[c])));
        }
        return Rgb{out[0], out[1], out[2]};
    };
    // World y 0.4 is pixel row 163, -0.4 row 381.
    const Probe probes[] = {
        {"upper left square, facing the light", 240, 163, expected(0.96f), 3},
        {"upper right square, facing the light", 720, 163, expected(0.96f), 3},
        {"lower left square, turned away: ambient only", 240, 381, expected(0.0f), 3},
        {"lower right square, turned away: ambient only", 720, 381, expected(0.0f), 3},
        {"mesh, facing the light", 480, 381, expected(0.96f), 3},
        {"between the squares", 480, 163, {64, 64, 64}, 2},
        {"between the models", 240, 272, {64, 64, 64}, 2},
    };
    for (const Probe& p : probes) check(image, p);
    for (C_TovModel& model : models) tovReleaseModelInstances(&model);
    tovUnloadObjectRow(7);
}

// Vertices of a row written in place (a part mesh's skirt) reach the draw:
// the mesh moved off the screen draws nothing.
TEST_F(TovDrawGpu, VerticesWrittenInPlaceReachTheDraw) {
    ASSERT_NE(g_Tov3DManager, nullptr);
    const std::vector<uint8_t> file = fixtures::WriteObf(LitSquaresSpec());
    ASSERT_TRUE(tovBuildObjectRowFromImage(file.data(), file.size(), 7));
    const stcObfFile* row = tovGetObjectFileRow(7);
    ASSERT_NE(row->engineBuffer, nullptr);
    clsTovTexture* white = solid(Zant::Gra::kTexFormatB8G8R8A8, 4, 4, {255, 255, 255, 255});
    clsTovTexture* textures[1] = {white};
    tovSetLightDirection(0.6f, 0.0f, 0.8f);
    tovSetLightColor(0.1f, 0.2f, 0.0f);
    tovSetLightColor2(0.5f, 0.25f, 0.75f);
    tovSetLightColor3(1.0f, 1.0f, 1.0f);
    C_TovMesh mesh;
    mesh.mInit();
    ASSERT_EQ(mesh.mSetupById(7, 1), 1);
    mesh.mTextures = textures;
    const float colour[3] = {1.0f, 1.0f, 0.5f};
    std::memcpy(mesh.mColour, colour, sizeof colour);
    mesh.mUpdate();
    auto draw = [&] {
        return frame([&] {
            tovDrawRect(0, 0, 0.9f, 960, 544, Pack(0x20, 0x20, 0x20), 0x1000, 0, 1);
            mesh.mDraw();
        });
    };
    const Rgb background{64, 64, 64};
    const Rgb before = at(draw(), 480, 272);
    EXPECT_NE(before.r, background.r) << "the mesh is drawn at the centre";
    auto* vertices = static_cast<uint8_t*>(tovGetRowVertexData(7));
    for (uint32_t v = 0; v < row->vertexCount; ++v) {
        float x;
        std::memcpy(&x, vertices + 40 * v, 4);
        x += 10.0f;
        std::memcpy(vertices + 40 * v, &x, 4);
    }
    check(draw(), {"the mesh moved away", 480, 272, background, 2});
    tovUnloadObjectRow(7);
}

}  // namespace
