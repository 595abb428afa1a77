// The effect shader set and screen targets: the tier a shader model picks,
// the quad and grid index lists, and, on a device, every program under every
// blend preset, the two screen targets at the render size and the quad.

#include "lumet/lumet_shaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "gra/gra_mgr.h"
#include "gra/gra_vertex_format.h"
#include "tests/lumet/lumet_gpu_fixture.h"
#include "platform/gpu/gpu.h"

namespace {

namespace gpu = platform::gpu;
using namespace Zant::Lumet;

// Checks the effect shader tables twice: first as plain data, then as built on a device. The cases
// without a fixture look at tier choice, program sets and index lists. The device cases use the
// manager from the fixture, which fills the global shader table on creation and empties it on
// deletion. That table is indexed by program x 6 + preset, and one case deletes and recreates the
// manager to check both steps.
TEST(LumetShaderTier, ShaderModelsPickTheirTier) {
    struct Case {
        int32_t model;
        int32_t tier;
    };
    // The values sit on both sides of each limit: 50 and up is tier 1, 40 to 49 tier 2, 21 to 39
    // tier 3, and 20 or less tier 4.
    const Case cases[] = {{60, 1}, {50, 1}, {49, 2}, {41, 2}, {40, 2}, {39, 3},
                          {30, 3}, {21, 3}, {20, 4}, {10, 4}, {0, 4}};
    for (const Case& c : cases) EXPECT_EQ(LumetShaderTier(c.model), c.tier) << "model " << c.model;
}

TEST(LumetShaderPrograms, GroupTwoIgnoresTheMaskBitAndEveryOtherProgramIsItsOwn) {
    for (int32_t tier = 1; tier <= 4; ++tier) {
        const LumetProgramSet& set = LumetProgramsForTier(tier);
        ASSERT_NE(set.vertex, nullptr);
        std::set<const gpu::ShaderCode*> seen;
        for (int32_t p = 0; p < kLumetPixelProgramCount; ++p) {
            SCOPED_TRACE("tier " + std::to_string(tier) + ", program " + std::to_string(p));
            ASSERT_NE(set.pixel[p], nullptr);
            // From 16 on the mask bit changes nothing, so both numbers must share one program
            // pointer, not merely equal code.
            if (p >= 16 && (p & kLumetProgramMask)) {
                EXPECT_EQ(set.pixel[p], set.pixel[p - kLumetProgramMask]);
            } else {
                // insert reports false for a pointer already in the set, so this catches two
                // program numbers that share code by mistake.
                EXPECT_TRUE(seen.insert(set.pixel[p]).second);
                EXPECT_EQ(std::string(set.pixel[p]->name), "lumet.Pixel" + std::to_string(p));
            }
        }
    }
}

TEST(LumetIndexTables, QuadAndGridListsFollowTheirNumbering) {
    LumetBuildIndexTables();
    ASSERT_NE(g_LumetQuadIndices, nullptr);
    const std::vector<uint16_t> quad(g_LumetQuadIndices, g_LumetQuadIndices + 6);
    EXPECT_EQ(quad, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
    // W = 2, H = 1: lattice points 0 to 5, centres 6 and 7.
    const uint16_t* twoByOne = g_LumetGridIndices[LumetGridListIndex(2, 1)];
    ASSERT_NE(twoByOne, nullptr);
    // There are 2 cells x 4 triangles x 3 corners = 24 indices. The lattice rows are 0 1 2 and 3 4
    // 5, so the first cell runs round its corners 0, 1, 4, 3 with centre 6.
    EXPECT_EQ(std::vector<uint16_t>(twoByOne, twoByOne + 24),
              (std::vector<uint16_t>{0, 1, 6, 1, 4, 6, 4, 3, 6, 3, 0, 6, 1, 2, 7, 2, 5, 7, 5, 4, 7, 4, 1, 7}));
    for (int32_t w = 1; w <= 4; ++w) {
        for (int32_t h = 1; h <= 4; ++h) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
            const uint16_t* list = g_LumetGridIndices[LumetGridListIndex(w, h)];
            ASSERT_NE(list, nullptr);
            // Lattice points are numbered first and cell centres follow. A 4 x 4 grid has 25
            // points, so its 16 centres are 25 to 40.
            const int32_t lattice = (w + 1) * (h + 1);
            std::vector<int> uses(static_cast<size_t>(lattice + w * h), 0);
            for (int32_t i = 0; i < LumetGridIndexCount(w, h); ++i) {
                // This has to be an ASSERT: going on with a larger index would write outside the
                // uses vector.
                ASSERT_LT(list[i], uses.size());
                ++uses[list[i]];
                // Every triangle's third corner is the centre of its cell.
                if (i % 3 == 2) {
                    EXPECT_GE(list[i], lattice);
                }
            }
            // Each centre carries its cell's four triangles; every lattice
            // point is a corner of some cell.
            for (size_t v = 0; v < uses.size(); ++v) {
                if (static_cast<int32_t>(v) >= lattice) {
                    EXPECT_EQ(uses[v], 4) << "centre " << v;
                } else {
                    EXPECT_GT(uses[v], 0) << "point " << v;
                }
            }
        }
    }
}

// ---------------------------------------------------------------- on a device

using LumetShaderSetTest = lumet_test::LumetGpuTest;

// The pixel program a table entry was built from.
std::string PixelProgramName(const Zant::Gra::CGraShaderBase& shader) {
    const auto& code = shader.stageCode[2];
    const gpu::ShaderCode* stored = code ? gpu::ReflectShader(code->data(), code->size()) : nullptr;
    // A missing stage or unknown code yields an empty name, which matches no expected program
    // name, so the comparison fails instead of crashing.
    return stored ? stored->name : "";
}

TEST_F(LumetShaderSetTest, EveryProgramIsBuiltUnderEachBlendPresetOnTheVctFormat) {
    const Zant::Gra::CGraVertexFormat* format = g_GraVertexFormats->findFormat("Lumet_VCT");
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->id, g_LumetVctFormat);
    // The vertex is nine floats: three for position, four for colour and two for texture
    // coordinates, 9 x 4 = 36 bytes.
    EXPECT_EQ(format->stride, 36u);
    for (int32_t p = 0; p < kLumetPixelProgramCount; ++p) {
        // Group 2 programs with the mask bit are built from the program without it, so the
        // expected name drops the bit.
        const int32_t built = p >= 16 ? p & ~kLumetProgramMask : p;
        for (int32_t b = 0; b < kLumetBlendPresetCount; ++b) {
            SCOPED_TRACE("program " + std::to_string(p) + ", preset " + std::to_string(b));
            Zant::Gra::CGraShader* shader = LumetGetShader(p, b);
            ASSERT_NE(shader, nullptr);
            EXPECT_EQ(shader, g_LumetShaders[p * 6 + b].get());
            EXPECT_EQ(std::memcmp(&shader->blendKey, &Zant::Gra::g_GraBlendPresets[b], sizeof shader->blendKey), 0);
            EXPECT_EQ(PixelProgramName(*shader), "lumet.Pixel" + std::to_string(built));
        }
    }
    // Entry 7 x 6 + 2: distortion, mask and colour rule 1, additive.
    EXPECT_EQ(PixelProgramName(*g_LumetShaders[7 * 6 + 2]), "lumet.Pixel7");
    EXPECT_EQ(std::memcmp(&g_LumetShaders[44]->blendKey, &Zant::Gra::g_GraBlendPresets[2], 8), 0);
    // The first number past either range must give null instead of reading a neighbouring entry:
    // program 0 with preset 6 would otherwise land on program 1.
    EXPECT_EQ(LumetGetShader(kLumetPixelProgramCount, 0), nullptr);
    EXPECT_EQ(LumetGetShader(0, kLumetBlendPresetCount), nullptr);

    // Deleting the manager must release every entry of the global table. The pointer is cleared as
    // well, so it does not dangle until the next manager is assigned.
    delete mgr;
    mgr = nullptr;
    for (const auto& shader : g_LumetShaders) EXPECT_FALSE(shader);
    // A second manager finds its format registered and builds the set again.
    mgr = new CLumetMgr(0x40000, 8, 256, 0);
    EXPECT_EQ(g_GraVertexFormats->findFormat("Lumet_VCT")->id, g_LumetVctFormat);
    // Program 23 with preset 5 is the last entry, 23 x 6 + 5 = 143, so its presence shows that the
    // rebuild reached the table's end.
    EXPECT_NE(LumetGetShader(23, 5), nullptr);
}

TEST_F(LumetShaderSetTest, EveryProgramAgreesWithItsTable) {
    int checked = 0;
    for (const gpu::StoredProgram* entry = gpu::StoredProgram::first(); entry; entry = entry->next()) {
        const std::string name = entry->code().name;
        // The registry also holds programs of other parts; rfind with position 0 matches only at
        // the start and so works as a prefix test.
        if (name.rfind("lumet.", 0) != 0) continue;
        char message[1024];
        EXPECT_EQ(gpu::CheckStoredProgram(g_GraMgr->device, &entry->code(), sizeof(gpu::ShaderCode), message,
                                          sizeof message),
                  gpu::kOk)
            << name << ": " << message;
        ++checked;
    }
    // The 24 program numbers minus the 4 that share code in group 2 leave 20. The fixed total also
    // fails when the registry yields no effect programs.
    EXPECT_EQ(checked, 21);  // the vertex program and 20 distinct pixel programs
}

TEST_F(LumetShaderSetTest, ScreenTargetsHaveTheRenderSizeAndTheirFormats) {
    CLumetScreenTargets* screen = mgr->screenTargets();
    ASSERT_NE(screen, nullptr);
    struct Case {
        const char* name;
        Zant::Gra::Renderer::CGraRenderTarget* target;
        Zant::Gra::CGraTex* texture;
        int32_t format;
    };
    const Case cases[] = {{"alpha mask", &screen->alphaMask, screen->alphaMaskTexture.get(), 2},
                          {"copy buffer", &screen->copyBuffer, screen->copyBufferTexture.get(), 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.target->kind, Zant::Gra::Renderer::kRenderTargetColor);
        EXPECT_EQ(c.target->format, c.format);
        EXPECT_EQ(c.target->width, g_GraMgr->renderWidth);
        EXPECT_EQ(c.target->height, g_GraMgr->renderHeight);
        ASSERT_NE(c.target->texture, nullptr);
        // The size and format are checked again on the device texture itself, since the target's
        // own fields could be right while the texture was created differently.
        gpu::Texture2DDesc desc{};
        c.target->texture->getDesc(&desc);
        EXPECT_EQ(desc.format, Zant::Gra::Renderer::ColorTargetFormat(c.format));
        EXPECT_EQ(desc.width, g_GraMgr->renderWidth);
        EXPECT_EQ(desc.height, g_GraMgr->renderHeight);
        ASSERT_NE(c.texture, nullptr);
        EXPECT_EQ(c.texture->width, g_GraMgr->renderWidth);
        EXPECT_EQ(c.texture->height, g_GraMgr->renderHeight);
    }
    EXPECT_EQ(Zant::Gra::Renderer::ColorTargetFormat(2), gpu::Format::R8G8_UNORM);
    EXPECT_EQ(Zant::Gra::Renderer::ColorTargetFormat(7), gpu::Format::R11G11B10_FLOAT);

    ASSERT_TRUE(screen->quad);
    // Entry 0 is program 0 under preset 0.
    EXPECT_EQ(screen->quad->shader.get(), g_LumetShaders[0].get());
    ASSERT_TRUE(screen->quad->mesh);
    // As a strip, four vertices make the two triangles of the quad without an index list.
    EXPECT_EQ(screen->quad->mesh->primitive, Zant::Gra::kGraTriangleStrip);
    EXPECT_EQ(screen->quad->mesh->vertexCount, 4u);
    EXPECT_EQ(screen->quad->mesh->format->id, g_LumetVctFormat);
    EXPECT_TRUE(screen->quad->parameters);
}

}  // namespace
