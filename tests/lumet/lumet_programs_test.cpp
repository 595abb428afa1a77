// The effect pixel programs drawing into a small target of the test's own,
// read back and compared with what the colour rules, the distortion read,
// the mask, the discard and the one-channel group compute on the CPU; and
// the copy-buffer pass, which copies the current target and leaves the
// renderer as it found it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gra/gra_mgr.h"
#include "gra/gra_render_target.h"
#include "gra/gra_renderer.h"
#include "gra/gra_shader_param.h"
#include "gra/gra_tex.h"
#include "lumet/lumet_shaders.h"
#include "tests/gra/gpu_read.h"
#include "tests/lumet/lumet_gpu_fixture.h"

namespace {

using namespace Zant::Lumet;
using gra_test::Texel;
using Zant::Gra::CGraTexPtr;

// Draws a full-target quad with a chosen pixel program and compares the centre texel read back
// with a CPU model of that program. A draw goes through openPass, drawQuad and finish in that
// order: finish closes the pass, submits it and begins a new frame before reading the target. The
// copy case records extra renderer state between drawQuad and finish and checks that copyScreen
// puts it back. Textures and target live in the fixture and are dropped in released().
constexpr uint32_t kSize = 8;
constexpr uint32_t kClearBlue = 0xFFFF0000u;  // bytes R, G, B, A from the lowest

// The two parts meet at k = 0.5, where the result is t. Below that t is scaled down; above it a
// constant is added, so t = 0.8 and k = 0.75 give 0.8 + 0.5 = 1.3, which is clamped only when
// compared.
float Bright(float t, float k) { return t * 2 * std::min(k, 0.5f) + 2 * std::max(k - 0.5f, 0.0f); }

struct Colour {
    float r, g, b, a;
};

// What program p writes for texel t, vertex colour k, mask texel m and
// screen-copy texel c (uniform textures: the distortion offset does not
// matter); `written` false when the pixel is discarded.
Colour Expected(int32_t p, Colour t, Colour k, Colour m, Colour c, bool* written) {
    const bool bright = p & kLumetProgramBright, mask = p & kLumetProgramMask, distort = p & kLumetProgramDistort;
    // A program number is group x 8 plus the three feature bits tested above, so program 17
    // belongs to group 2.
    const int32_t group = p / 8;
    // Distortion replaces the colour with the screen copy's but keeps the diffuse alpha.
    const Colour source = distort ? Colour{c.r, c.g, c.b, t.a} : t;
    auto rule = [&](float x, float y) { return bright ? Bright(x, y) : x * y; };
    *written = true;
    // Group 2 spreads the red result over all four channels and returns early, so neither the mask
    // nor any alpha affects it.
    if (group == 2) {
        const float v = rule(source.r, k.r);
        return {v, v, v, v};
    }
    Colour result{rule(source.r, k.r), rule(source.g, k.g), rule(source.b, k.b), source.a * k.a};
    // The discard looks at the alpha before the mask is applied, so a black mask texel alone does
    // not discard the pixel.
    if (group == 1 && result.a == 0.0f) *written = false;
    if (mask) result.a *= m.r;
    return result;
}

// Blue sits in the lowest byte, unlike in kClearBlue. Opaque red packs to 0xFFFF0000, the very
// number that means blue there.
uint32_t Bgra(Colour c) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return byte(c.b) | byte(c.g) << 8 | byte(c.r) << 16 | byte(c.a) << 24;
}

class LumetProgramTest : public lumet_test::LumetGpuTest {
protected:
    void SetUp() override {
        LumetGpuTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked before the renderer is used.
        if (IsSkipped() || HasFatalFailure()) return;
        target = new Zant::Gra::Renderer::CGraRenderTarget;
        target->create(0, kSize, kSize, 0);
        ASSERT_NE(target->renderTargetView, nullptr);
    }
    void released() override {
        diffuse.reset();
        maskTexture.reset();
        copy.reset();
        delete target;
        target = nullptr;
    }

    // Four equal texels make the result independent of where and how the texture is sampled.
    CGraTexPtr uniform(Colour c) {
        const uint32_t texel = Bgra(c);
        const uint32_t pixels[4] = {texel, texel, texel, texel};
        return g_GraTexMgr->createTexture(pixels, 2, 2, sizeof pixels, 0x2000001, 0, "uniform", 0, false, false);
    }
    void openPass() {
        renderer->setColorTarget(target, 0);
        renderer->setDepthTarget(nullptr);
        renderer->setViewportToTarget(0, 0);
        renderer->setClearColor(kClearBlue);
        renderer->setClearFlags(true, false);
        renderer->beginPass();
        Zant::Core::CMatrix44 identity{};
        // With all three matrices at identity the quad's corners at -1 and 1 land exactly on the
        // target's edges.
        identity.row[0].x = identity.row[1].y = identity.row[2].z = identity.row[3].w = 1;
        renderer->setViewMatrix(identity);
        renderer->setWorldMatrix(identity);
        renderer->setProjectionMatrix(identity);
    }
    // The whole target as one quad of vertex colour k.
    void drawQuad(int32_t program, Colour k) {
        // The draw is submitted in finish(), after this function has returned; static storage
        // keeps the vertices alive until then.
        static LumetVertexVct vertices[4];
        // Each row is x, y, u, v, in the order top left, top right, bottom left, bottom right that
        // the quad index list 0 1 2, 1 3 2 expects.
        const float corners[4][4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {-1, -1, 0, 1}, {1, -1, 1, 1}};
        for (int i = 0; i < 4; ++i) {
            vertices[i] = {corners[i][0], corners[i][1], 0.5f, k.r, k.g, k.b, k.a, corners[i][2], corners[i][3]};
        }
        renderer->setShader(LumetGetShader(program, 0), g_LumetVctFormat);
        renderer->setTexture(0, diffuse.get());
        renderer->setTexture(1, maskTexture.get());
        renderer->setTexture(2, copy.get());
        Zant::Gra::Renderer::CGraParameterCallback callback;
        callback.function = [](void*, const Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderParameterBufferBase>& b) {
            const float info[4] = {kSize, kSize, 1.0f, 0.5f};
            LumetSetShaderFloat4(b->shader.get(), b.get(), "DistortionInfo", info, 2);
        };
        renderer->setParameterCallback(callback);
        LumetDrawVct(renderer, 0, 0.5f, vertices, g_LumetQuadIndices, 4, 6, 2);
        // The callback is emptied again so that it does not stay set for draws made after this
        // one, such as the copy pass.
        renderer->setParameterCallback({});
    }
    Texel finish() {
        renderer->endPass();
        renderer->submit();
        renderer->beginFrame();
        const std::vector<Texel> texels = gra_test::SampleView(target->shaderResourceView);
        // The centre is row 4, column 4, index 36 of 64. An empty read gives -1, which Near can
        // never accept because wanted values are clamped to 0..1.
        return texels.empty() ? Texel{-1, -1, -1, -1} : texels[(kSize / 2) * kSize + kSize / 2];
    }

    Zant::Gra::Renderer::CGraRenderTarget* target = nullptr;
    CGraTexPtr diffuse, maskTexture, copy;
};

testing::AssertionResult Near(const Texel& got, Colour want) {
    const float w[4] = {want.r, want.g, want.b, want.a};
    for (int i = 0; i < 4; ++i) {
        // The margin is two and a half 8-bit steps, about 0.01, which leaves room for rounding in
        // the textures and the target.
        if (std::fabs(got[i] - std::clamp(w[i], 0.0f, 1.0f)) > 2.5f / 255) {
            return testing::AssertionFailure() << "got (" << got[0] << ", " << got[1] << ", " << got[2] << ", "
                                               << got[3] << "), want (" << w[0] << ", " << w[1] << ", " << w[2]
                                               << ", " << w[3] << ")";
        }
    }
    return testing::AssertionSuccess();
}

TEST_F(LumetProgramTest, EveryProgramComputesItsRulesOnTheDevice) {
    // The channels differ within each texture and between them, so a program that reads the wrong
    // source or channel gives a visibly different colour.
    const Colour t{0.8f, 0.4f, 0.6f, 0.6f};
    const Colour m{0.5f, 0.2f, 0.0f, 1.0f};
    const Colour c{0.2f, 0.9f, 0.3f, 0.1f};
    const Colour blue{0, 0, 1, 1};
    diffuse = uniform(t);
    maskTexture = uniform(m);
    copy = uniform(c);
    ASSERT_TRUE(diffuse && maskTexture && copy);
    struct Case {
        const char* name;
        Colour k;
    };
    // Colour rule 1 darkens below 0.5 and brightens above it; a vertex alpha
    // of 0 makes group 1 discard.
    const Case colours[] = {{"mixed", {0.75f, 0.5f, 0.25f, 1.0f}}, {"transparent", {1.0f, 0.3f, 0.7f, 0.0f}}};
    // For the mixed colour without distortion, the plain rule gives (0.6, 0.2, 0.15) and the
    // bright rule (1.3, 0.4, 0.3), whose red is compared as 1.
    for (const Case& k : colours) {
        for (int32_t p = 0; p < kLumetPixelProgramCount; ++p) {
            SCOPED_TRACE(std::string(k.name) + ", program " + std::to_string(p));
            openPass();
            drawQuad(p, k.k);
            bool written = false;
            const Colour want = Expected(p, t, k.k, m, c, &written);
            // A discarded pixel leaves the clear colour in place, so blue is what must be read
            // back.
            EXPECT_TRUE(Near(finish(), written ? want : blue));
        }
    }
}

TEST_F(LumetProgramTest, TheCopyPassCopiesTheTargetAndRestoresTheRenderer) {
    diffuse = uniform({0.25f, 0.5f, 0.75f, 1.0f});
    ASSERT_TRUE(diffuse);
    CLumetScreenTargets* screen = mgr->screenTargets();
    ASSERT_NE(screen, nullptr);
    openPass();
    drawQuad(0, {1, 1, 1, 1});
    Zant::Core::CMatrix44 view{};
    // A view that is not identity, and below it a viewport smaller than the target, make a missing
    // restore show up.
    view.row[0].x = 2;
    view.row[1].y = view.row[2].z = view.row[3].w = 1;
    renderer->setViewMatrix(view);
    renderer->setViewport(1, 2, 5, 6);
    int32_t before[4], scissorBefore[4];
    renderer->getViewport(before[0], before[1], before[2], before[3]);
    renderer->getScissor(scissorBefore[0], scissorBefore[1], scissorBefore[2], scissorBefore[3]);
    const Zant::Core::CMatrix44 projection = renderer->projectionMatrix, world = renderer->worldMatrix;
    renderer->setClearFlags(true, true);

    mgr->copyScreen(0.25f, 0.75f);

    int32_t after[4];
    renderer->getViewport(after[0], after[1], after[2], after[3]);
    EXPECT_EQ(std::vector<int32_t>(after, after + 4), std::vector<int32_t>(before, before + 4));
    renderer->getScissor(after[0], after[1], after[2], after[3]);
    EXPECT_EQ(std::vector<int32_t>(after, after + 4), std::vector<int32_t>(scissorBefore, scissorBefore + 4));
    EXPECT_EQ(renderer->getColorTarget(0), target);
    EXPECT_EQ(renderer->depthTarget, nullptr);
    EXPECT_EQ(std::memcmp(&renderer->viewMatrix, &view, sizeof view), 0);
    EXPECT_EQ(std::memcmp(&renderer->projectionMatrix, &projection, sizeof projection), 0);
    EXPECT_EQ(std::memcmp(&renderer->worldMatrix, &world, sizeof world), 0);
    EXPECT_EQ(renderer->clearColourFlag, 1);
    EXPECT_EQ(renderer->clearDepthFlag, 1);
    EXPECT_EQ(renderer->currentList->inPass, 1);  // the pass on the source is open again
    // The quad's draw carries the order values and reads the source.
    bool drewQuad = false;
    for (uint64_t i = 0; i < renderer->currentList->count; ++i) {
        const auto& command = renderer->currentList->commands[i];
        if (command.type != Zant::Gra::Renderer::CmdDrawMeshInstance) continue;
        drewQuad = true;
        EXPECT_EQ(command.meshInstance.get(), screen->quad.get());
        // The arguments arrive swapped: the second one given to copyScreen is the primary key, the
        // first the secondary.
        EXPECT_EQ(command.draw.primaryKey, 0.75f);
        EXPECT_EQ(command.draw.secondaryKey, 0.25f);
    }
    // Without this check a list holding no mesh draw at all would pass the loop unnoticed.
    EXPECT_TRUE(drewQuad);
    renderer->setClearFlags(false, false);
    EXPECT_TRUE(Near(finish(), {0.25f, 0.5f, 0.75f, 1.0f}));  // the source kept what was drawn
    const std::vector<Texel> copied = gra_test::SampleView(screen->copyBuffer.shaderResourceView);
    ASSERT_EQ(copied.size(), size_t{screen->copyBuffer.width} * screen->copyBuffer.height);
    // The first, middle and last texels together show that the copy reaches the whole buffer, not
    // just a corner of it.
    for (size_t at : {size_t{0}, copied.size() / 2, copied.size() - 1}) {
        SCOPED_TRACE("texel " + std::to_string(at));
        // R11G11B10 keeps about two decimal digits.
        EXPECT_NEAR(copied[at][0], 0.25f, 0.02f);
        EXPECT_NEAR(copied[at][1], 0.5f, 0.02f);
        EXPECT_NEAR(copied[at][2], 0.75f, 0.02f);
    }
}

TEST_F(LumetProgramTest, ACopyWithoutAColourTargetRecordsNothing) {
    renderer->clearTargets();
    const uint64_t count = renderer->currentList->count;
    mgr->copyScreen(0, 0);
    EXPECT_EQ(renderer->currentList->count, count);
}

}  // namespace
