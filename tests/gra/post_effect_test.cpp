// The FXAA post effect and its work unit: the targets and textures they
// make, the slot order of a sequence, and the frame through its one pass on
// a 16 x 16 image, compared with a CPU reference of the luma, the contrast
// rule and the sub-pixel term, at shader models 5 and 4.

#include "gra/gra_post_effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/memory/delay_delete.h"
#include "gra/gra_mgr.h"
#include "gra/gra_render_target.h"
#include "gra/gra_renderer.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "gra/gra_vertex_format.h"
#include "gra_fixture.h"
#include "gpu_read.h"

namespace gra_test {
namespace {

namespace gpu = platform::gpu;
using namespace Zant::Gra;
using Zant::Gra::Renderer::CGraRenderer;

constexpr uint32_t kSize = 16;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

using Image = std::vector<Rgb>;  // kSize x kSize, row 0 at the top

class PostEffectTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(startGraphics());
        settle();
        renderer = new CGraRenderer;
        renderer->beginFrame();
    }
    void TearDown() override {
        delete effect;
        delete work;
        delete renderer;
        if (g_DelayDeleteMgr) g_DelayDeleteMgr->flush();
        GraphicsTest::TearDown();
    }

    void make(uint32_t width, uint32_t height) {
        work = new CGraPostEffectWork;
        effect = new CGraPostEffectFXAA;
        work->create(width, height, 0);
        effect->createPasses(width, height, 0);
    }

    CGraTexPtr texture(const Image& image) {
        std::vector<uint8_t> bgra;
        for (const Rgb& c : image) {
            bgra.insert(bgra.end(), {static_cast<uint8_t>(c.b), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.r),
                                     0x40});
        }
        return g_GraTexMgr->createTexture(bgra.data(), kSize, kSize, 0, kTexFormatB8G8R8A8, 0, "fxaa", 0, false,
                                          false);
    }

    // The frame through the sequence; B, G, R, A bytes of the result.
    std::vector<uint8_t> run(const Image& image) {
        CGraTexPtr source = texture(image);
        if (!source) return {};
        work->begin(renderer, source, {}, {});
        work->apply(effect);
        work->end();
        renderer->submit();
        renderer->beginFrame();
        return ReadTextureBytes(work->slots[work->index].target.texture);
    }

    CGraRenderer* renderer = nullptr;
    CGraPostEffectWork* work = nullptr;
    CGraPostEffectFXAA* effect = nullptr;
};

// ---------------------------------------------------------------- objects

TEST_F(PostEffectTest, TheEffectAndTheWorkUnitMakeTheirObjectsAtTheRenderSize) {
    const uint32_t width = g_GraMgr->renderWidth, height = g_GraMgr->renderHeight;
    make(width, height);
    ASSERT_TRUE(effect->mesh);
    EXPECT_EQ(effect->mesh->format, g_GraVertexFormats->findFormat("PostEffectFullScreenMesh"));
    EXPECT_EQ(effect->mesh->vertexCount, 3u);
    EXPECT_EQ(effect->mesh->primitive, kGraTriangleList);
    ASSERT_TRUE(effect->fxaaInstance);
    EXPECT_TRUE(effect->fxaaInstance->parameters) << "the instance has a parameter buffer of its own";
    for (const auto& slot : work->slots) {
        EXPECT_EQ(slot.target.kind, Renderer::kRenderTargetColor);
        EXPECT_EQ(slot.target.width, width);
        EXPECT_EQ(slot.target.height, height);
        EXPECT_TRUE(slot.texture);
    }
    ASSERT_NE(work->tempBuffer.targets[0][0], nullptr);
    EXPECT_EQ(work->tempBuffer.targets[0][0]->width, width);
    // A second effect (a new size) finds the mesh format registered.
    const uint32_t formats = g_GraVertexFormats->formatCount();
    CGraPostEffectFXAA second;
    second.createPasses(width / 2, height / 2, 1);
    EXPECT_EQ(g_GraVertexFormats->formatCount(), formats);
    EXPECT_EQ(second.mesh->format, effect->mesh->format);
}

TEST_F(PostEffectTest, ASequenceReadsTheSourceThenTakesTurnsBetweenTheWorkTargets) {
    make(kSize, kSize);
    CGraTexPtr source = texture(Image(kSize * kSize, {1, 2, 3}));
    ASSERT_TRUE(source);
    renderer->renderState.setDepthTest(1);
    work->begin(renderer, source, {}, {});
    EXPECT_EQ(work->index, 2);
    EXPECT_EQ(work->slots[2].texture, source);
    EXPECT_EQ(renderer->renderState.depthFunc(), 7u);
    EXPECT_FALSE(renderer->renderState.depthWrite());
    EXPECT_TRUE(renderer->renderState.depthTest()) << "the depth test bits are kept";
    work->apply(effect);
    EXPECT_EQ(work->index, 1);
    EXPECT_EQ(effect->destination, &work->slots[1].target);
    EXPECT_EQ(effect->source, source);
    EXPECT_EQ(effect->tempBuffer, &work->tempBuffer);
    work->apply(effect);
    EXPECT_EQ(work->index, 0);
    EXPECT_EQ(effect->destination, &work->slots[0].target);
    EXPECT_EQ(effect->source, work->slots[1].texture);
    work->end();
    // The list: the marker brackets the one pass of each apply, each apply
    // first syncs the target it reads, and the pass sets its viewport and
    // target before it begins.
    std::vector<int32_t> types;
    for (const Renderer::CGraRenderCommand* command : renderer->sortedCommands()) types.push_back(command->type);
    using namespace Zant::Gra::Renderer;
    const std::vector<int32_t> fxaaPass = {CmdViewport, CmdSetTargets, CmdBeginPass, CmdDrawMeshInstance, CmdEndPass};
    std::vector<int32_t> expected = {CmdBeginMarker};
    for (int i = 0; i < 2; ++i) {
        expected.push_back(CmdSyncTarget);
        expected.push_back(CmdBeginMarker);
        expected.insert(expected.end(), fxaaPass.begin(), fxaaPass.end());
        expected.push_back(CmdEndMarker);
    }
    expected.push_back(CmdEndMarker);
    EXPECT_EQ(types, expected);
    renderer->submit();
    renderer->beginFrame();
    work->begin(renderer, source, {}, {});
    EXPECT_EQ(work->index, 2) << "whatever it was";
    work->end();
}

TEST_F(PostEffectTest, ItsProgramsAgreeWithTheirTables) {
    int checked = 0;
    for (const gpu::StoredProgram* entry = gpu::StoredProgram::first(); entry; entry = entry->next()) {
        const std::string name = entry->code().name;
        if (name.rfind("posteffect.", 0) != 0) continue;
        char message[1024];
        EXPECT_EQ(gpu::CheckStoredProgram(g_GraMgr->device, &entry->code(), sizeof(gpu::ShaderCode), message,
                                          sizeof message),
                  gpu::kOk)
            << name << ": " << message;
        ++checked;
    }
    EXPECT_EQ(checked, 2);
}

// ---------------------------------------------------------------- the CPU reference

// The luma of a colour as the pass reads it.
float Luma(const Rgb& c) { return (0.299f * c.r + 0.587f * c.g + 0.114f * c.b) / 255.0f; }

// What the quality pass makes of each pixel, for patterns whose edges run
// straight through the whole image or close round a single pixel: there both
// ends of an edge lie at the same distance, the end term is 0 and only the
// sub-pixel term moves the sample across the edge. A pixel below the
// contrast rule keeps its colour.
std::vector<std::array<float, 3>> Reference(const Image& image) {
    const auto at = [&](int x, int y) -> const Rgb& {
        x = std::clamp(x, 0, static_cast<int>(kSize) - 1);
        y = std::clamp(y, 0, static_cast<int>(kSize) - 1);
        return image[static_cast<size_t>(y) * kSize + x];
    };
    const auto luma = [&](int x, int y) { return Luma(at(x, y)); };
    std::vector<std::array<float, 3>> out;
    for (int y = 0; y < static_cast<int>(kSize); ++y) {
        for (int x = 0; x < static_cast<int>(kSize); ++x) {
            const Rgb& m = at(x, y);
            const float lm = luma(x, y), ln = luma(x, y - 1), ls = luma(x, y + 1), lw = luma(x - 1, y),
                        le = luma(x + 1, y);
            const float hi = std::max({lm, ln, ls, lw, le}), lo = std::min({lm, ln, ls, lw, le});
            const float range = hi - lo;
            if (range < std::max(0.0833f, 0.1f * hi)) {
                out.push_back({float(m.r), float(m.g), float(m.b)});
                continue;
            }
            const float lnw = luma(x - 1, y - 1), lne = luma(x + 1, y - 1), lsw = luma(x - 1, y + 1),
                        lse = luma(x + 1, y + 1);
            const float horz = std::fabs(-2 * lw + lnw + lsw) + 2 * std::fabs(-2 * lm + ln + ls) +
                               std::fabs(-2 * le + lne + lse);
            const float vert = std::fabs(-2 * ln + lnw + lne) + 2 * std::fabs(-2 * lm + lw + le) +
                               std::fabs(-2 * ls + lsw + lse);
            const bool horzSpan = horz >= vert;
            const float mean = (2 * (ln + ls + lw + le) + lnw + lne + lsw + lse) / 12;
            const float c = std::clamp(std::fabs(mean - lm) / range, 0.0f, 1.0f);
            const float f = (-2 * c + 3) * c * c;
            const float sub = f * f * 0.25f;
            const float neg = horzSpan ? ln : lw, pos = horzSpan ? ls : le;
            const bool towardsNeg = std::fabs(neg - lm) >= std::fabs(pos - lm);
            const Rgb& across = horzSpan ? (towardsNeg ? at(x, y - 1) : at(x, y + 1))
                                         : (towardsNeg ? at(x - 1, y) : at(x + 1, y));
            out.push_back({m.r + sub * (across.r - m.r), m.g + sub * (across.g - m.g), m.b + sub * (across.b - m.b)});
        }
    }
    return out;
}

Image Flat(Rgb c) { return Image(kSize * kSize, c); }
Image Split(Rgb first, Rgb second, bool vertical) {
    Image image(kSize * kSize);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) image[y * kSize + x] = (vertical ? x : y) < kSize / 2 ? first : second;
    return image;
}
Image Dot(Rgb background, Rgb dot) {
    Image image(kSize * kSize, background);
    image[9 * kSize + 5] = dot;
    return image;
}

struct FxaaCase {
    const char* name;
    Image image;
    // Pixels the quality pass changes (the rest keep their colour).
    std::vector<std::pair<uint32_t, uint32_t>> changed;
};

const Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255};

std::vector<FxaaCase> FxaaCases() {
    return {
        {"FlatImage", Flat({90, 160, 30}), {}},
        {"BlackWhiteColumns", Split(kBlack, kWhite, true), {{7, 0}, {8, 0}, {7, 15}, {8, 8}}},
        {"WhiteBlackRows", Split(kWhite, kBlack, false), {{0, 7}, {0, 8}, {10, 7}, {15, 8}}},
        // Luma weighs red over blue: 0.299 against 0.114.
        {"RedBlueColumns", Split({255, 0, 0}, {0, 0, 255}, true), {{7, 4}, {8, 4}}},
        {"WhiteDotOnBlack", Dot(kBlack, kWhite), {{5, 9}}},
        // Contrast 23/255 passes the minimum threshold 0.0833; 20/255 does not.
        {"DotAboveTheMinimumThreshold", Dot({85, 85, 85}, {108, 108, 108}), {{5, 9}}},
        {"DotBelowTheMinimumThreshold", Dot({85, 85, 85}, {105, 105, 105}), {}},
        // Bright: the threshold is a tenth of the brightest luma, above the
        // minimum. 25/255 passes it at 225; 22/255 does not at 222.
        {"BrightDotAboveTheRelativeThreshold", Dot({200, 200, 200}, {225, 225, 225}), {{5, 9}}},
        {"BrightDotBelowTheRelativeThreshold", Dot({200, 200, 200}, {222, 222, 222}), {}},
    };
}

struct FxaaParam {
    FxaaCase c;
    int32_t shaderModel;  // 5 and 4 draw with the same program
};

void PrintTo(const FxaaParam& p, std::ostream* os) { *os << p.c.name << " at " << p.shaderModel; }

std::vector<FxaaParam> FxaaParams() {
    std::vector<FxaaParam> params;
    for (int32_t model : {50, 45})
        for (const FxaaCase& c : FxaaCases()) params.push_back({c, model});
    return params;
}

class FxaaFrame : public PostEffectTest, public testing::WithParamInterface<FxaaParam> {};

TEST_P(FxaaFrame, MatchesTheReferenceWithAlphaOne) {
    const FxaaParam& p = GetParam();
    const int32_t savedModel = g_GraMgr->shaderModel;
    g_GraMgr->shaderModel = p.shaderModel;
    make(kSize, kSize);
    g_GraMgr->shaderModel = savedModel;
    const std::vector<uint8_t> bytes = run(p.c.image);
    ASSERT_EQ(bytes.size(), kSize * kSize * 4);
    const auto expected = Reference(p.c.image);
    int changedPixels = 0;
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            const size_t i = y * kSize + x;
            const Rgb got{bytes[i * 4 + 2], bytes[i * 4 + 1], bytes[i * 4]};
            const auto& want = expected[i];
            EXPECT_LE(std::fabs(got.r - want[0]), 1.01f) << "red at (" << x << ", " << y << ")";
            EXPECT_LE(std::fabs(got.g - want[1]), 1.01f) << "green at (" << x << ", " << y << ")";
            EXPECT_LE(std::fabs(got.b - want[2]), 1.01f) << "blue at (" << x << ", " << y << ")";
            EXPECT_EQ(bytes[i * 4 + 3], 255) << "alpha at (" << x << ", " << y << ")";
            if (!(got == p.c.image[i])) ++changedPixels;
        }
    }
    // The reference itself changes the pixels the case names, and those only
    // where the change reaches a whole step.
    for (const auto& [x, y] : p.c.changed) {
        const auto& want = expected[y * kSize + x];
        const Rgb& was = p.c.image[y * kSize + x];
        EXPECT_GE(std::max({std::fabs(want[0] - was.r), std::fabs(want[1] - was.g), std::fabs(want[2] - was.b)}),
                  0.5f)
            << "(" << x << ", " << y << ") is softened";
    }
    if (p.c.changed.empty()) {
        EXPECT_EQ(changedPixels, 0);
    }
}

// Every pixel is written, on an edge or off it: in a later frame through
// the same targets none keeps the earlier picture, nor an edge of it.
TEST_F(PostEffectTest, ALaterFrameThroughTheSameTargetsShowsOnlyItsOwnPicture) {
    const int32_t savedModel = g_GraMgr->shaderModel;
    for (int32_t model : {50, 45}) {
        SCOPED_TRACE(model);
        delete effect;
        delete work;
        g_GraMgr->shaderModel = model;
        make(kSize, kSize);
        g_GraMgr->shaderModel = savedModel;
        ASSERT_EQ(run(Split(kBlack, kWhite, true)).size(), kSize * kSize * 4);
        const Rgb flat{90, 160, 30};
        const std::vector<uint8_t> bytes = run(Flat(flat));
        ASSERT_EQ(bytes.size(), kSize * kSize * 4);
        int stale = 0;
        for (size_t i = 0; i < kSize * kSize; ++i) {
            const Rgb got{bytes[i * 4 + 2], bytes[i * 4 + 1], bytes[i * 4]};
            if (!(got == flat) || bytes[i * 4 + 3] != 255) ++stale;
        }
        EXPECT_EQ(stale, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Images, FxaaFrame, testing::ValuesIn(FxaaParams()),
                         [](const testing::TestParamInfo<FxaaParam>& info) {
                             return std::string(info.param.c.name) + "_Model" +
                                    std::to_string(info.param.shaderModel);
                         });

}  // namespace
}  // namespace gra_test
