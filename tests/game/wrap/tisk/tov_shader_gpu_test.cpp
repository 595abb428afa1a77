// The presentation layer's shader set on the device: every stage's table
// agrees with GL, the set builds its 48 variants and 8 alternates over its
// three vertex formats, and each program draws one quad that is read back
// (colour 0x80 leaves a texel as it is, alpha 0 writes nothing, the palette
// bank, the lighting terms, the blend variants).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "game/wrap/tisk/graphics/tov_graphics_shader.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture_create.h"
#include "tests/fixtures/tov_texture_writers.h"
#include "gra/gra_buffer.h"
#include "gra/gra_mgr.h"
#include "gra/gra_shader.h"
#include "gra/gra_shader_param.h"
#include "gra/gra_shader_resource_buffer.h"
#include "gra/gra_tex.h"
#include "gra/gra_vertex_format.h"
#include "platform/gpu/ref.h"
#include "tests/gra/gra_fixture.h"

namespace tov_shader_gpu_test {

namespace {

namespace gpu = platform::gpu;
using Bytes = std::vector<uint8_t>;
using Zant::Core::intrusive_ptr;
using namespace Zant::Gra;

// The target is 8 x 8 pixels, so a quad over its left half covers x 0 to 3 and leaves x 4 to 7 as
// cleared.
constexpr uint32_t kSize = 8;

// Gives each test a started device, a shader set in g_GfxContext and a small render target. A test
// calls clear, then draw, then pixel: the clear sets what a discarded or blended pixel is compared
// with, and pixel reads back what the draw left.
class TovShaderTest : public gra_test::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop too
        // before it touches a device that was not started.
        if (IsSkipped()) return;
        ASSERT_TRUE(startGraphics());
        settle();
        // The set is made after the graphics start because it registers its vertex formats with
        // the engine and builds shaders on it. The fixture owns it.
        g_GfxContext = new stcGfxContext();
        ASSERT_NE(g_GfxContext, nullptr);
        gpu::Texture2DDesc desc{kSize, kSize, 1, 1, gpu::Format::R8G8B8A8_UNORM, {1, 0}, gpu::Usage::Default,
                                gpu::kBindRenderTarget | gpu::kBindShaderResource, 0, 0};
        ASSERT_EQ(g_GraMgr->device->createTexture2D(desc, nullptr, target.put()), gpu::kOk);
        ASSERT_EQ(g_GraMgr->device->createRenderTargetView(target.get(), nullptr, view.put()), gpu::kOk);
    }
    void TearDown() override {
        // TearDown runs after a skip as well, where deleting a null pointer does nothing. The set,
        // the view and the target go before the base class shuts the graphics down.
        delete g_GfxContext;
        g_GfxContext = nullptr;
        view.reset();
        target.reset();
        GraphicsTest::TearDown();
    }

    // Returns the four bytes of one pixel in the order red, green, blue, alpha. The target itself
    // is not mapped; its content is copied to a staging texture first. A failure gives an empty
    // result, which NearBytes rejects by its size.
    Bytes pixel(uint32_t x, uint32_t y) {
        gpu::Texture2DDesc desc{};
        // Starting from the target's own description keeps size and format equal, which the
        // whole-resource copy needs. A staging texture takes no bind flags, so they are cleared.
        target->getDesc(&desc);
        desc.usage = gpu::Usage::Staging;
        desc.bindFlags = 0;
        desc.cpuAccessFlags = gpu::kCpuAccessRead;
        gpu::Ref<gpu::Texture2D> staging;
        if (gpu::Failed(g_GraMgr->device->createTexture2D(desc, nullptr, staging.put()))) return {};
        g_GraMgr->immediateContext->copyResource(staging.get(), target.get());
        gpu::MappedSubresource mapped{};
        if (gpu::Failed(g_GraMgr->immediateContext->map(staging.get(), 0, gpu::MapType::Read, 0, &mapped))) return {};
        // Rows are stepped by rowPitch, which may be larger than the 8 x 4 = 32 bytes of pixels in
        // a row. Pixel (1, 4) lies at 4 * rowPitch + 4.
        const auto* bytes = static_cast<const uint8_t*>(mapped.data) + y * mapped.rowPitch + x * 4;
        // The bytes are copied out before the unmap, which ends the life of the mapped pointer.
        Bytes result(bytes, bytes + 4);
        g_GraMgr->immediateContext->unmap(staging.get(), 0);
        return result;
    }

    void clear(const Bytes& rgba) {
        // Dividing by 255 makes the 8-bit target store the same byte again: 10 becomes 10 / 255
        // and is written back as 10. The cases with tolerance 0 depend on this.
        const float color[4] = {rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f};
        g_GraMgr->immediateContext->clearRenderTargetView(view.get(), color);
    }

    // A quad over the left half of the target, drawn as the packets draw.
    void draw(CGraShaderParameterBufferBase* parameters, int32_t formatId, const Bytes& vertices) {
        // The vertices must already be packed in the layout of formatId, four of them: 4 x 24 = 96
        // bytes for a format with stride 24. Nothing here checks the size against the buffer.
        const CGraVertexFormat* format = g_GraVertexFormats->getFormat(formatId);
        intrusive_ptr<CGraVertexBuffer> buffer(new CGraVertexBuffer(format, 1, 1));
        buffer->allocate(4, kGraMemoryStatic);
        std::memcpy(buffer->lock(), vertices.data(), vertices.size());
        gpu::DeviceContext* context = g_GraMgr->getDeviceContext();
        // The caches of applied shaders and bindings are emptied first, so that state remembered
        // from an earlier draw does not decide what this one binds.
        g_GraShaderMgr->invalidateApplyCache();
        ResetShaderBindings();
        ResetParameterBufferBindings();
        gpu::RenderTargetView* views[] = {view.get()};
        context->setRenderTargets(1, views, nullptr);
        // As a strip, four vertices make the two triangles of the quad, which is why the callers
        // give the corners row by row and not around the edge.
        context->setPrimitiveTopology(gpu::PrimitiveTopology::TriangleStrip);
        g_GraShaderMgr->applyParameterBuffer(context, parameters, formatId, 0);
        // The vertices written through lock are sent to the device here, before currentBuffers is
        // bound for the draw.
        buffer->upload(0, buffer->bytesPerCopy);
        parameters->shader->bindVertexInput(context, buffer->currentBuffers(),
                                            static_cast<int32_t>(buffer->buffersPerCopy));
        context->setIndexBuffer(g_GraSequentialIndexBuffer16->gpuBuffer, gpu::Format::R16_UINT, 0);
        context->drawIndexed(4, 0, 0);
    }

    gpu::Ref<gpu::Texture2D> target;
    gpu::Ref<gpu::RenderTargetView> view;
};

MATCHER_P2(NearBytes, expected, tolerance, "") {
    // The size is compared first, so that an empty pixel result fails and the loop cannot run past
    // the shorter array. The tolerance holds for each byte by itself: with 1, an expected 100
    // accepts 99 to 101.
    if (arg.size() != expected.size()) return false;
    for (size_t i = 0; i < arg.size(); ++i) {
        if (std::abs(int{arg[i]} - int{expected[i]}) > tolerance) return false;
    }
    return true;
}

// ---------------------------------------------------------------- the set

TEST_F(TovShaderTest, EveryStageTableAgreesWithGl) {
    for (int32_t program = 0; program < stcGfxContext::kProgramCount; ++program) {
        for (const bool pixelStage : {false, true}) {
            size_t size = 0;
            const void* code = tovGfxProgramCode(program, pixelStage, &size);
            // A missing table ends the test at once, as the check that follows would be given a
            // null pointer. A table that the device refuses is only an EXPECT, so one run reports
            // all refused programs.
            ASSERT_NE(code, nullptr);
            char message[1024] = {};
            EXPECT_EQ(gpu::CheckStoredProgram(g_GraMgr->device, code, size, message, sizeof message), gpu::kOk)
                << "program " << program << (pixelStage ? " pixel" : " vertex") << ": " << message;
        }
    }
    // The count itself is one past the last program. That index gives null, and the size pointer
    // may be null there.
    EXPECT_EQ(tovGfxProgramCode(stcGfxContext::kProgramCount, false, nullptr), nullptr);
}

TEST_F(TovShaderTest, SetHoldsEveryVariantAndTheFormats) {
    struct FormatCase {
        const char* name;
        uint32_t stride;
        std::vector<int32_t> programs;
    };
    // The strides follow from the fields that OneQuadReadBack packs: position 12, colour 4 and
    // texture coordinates 8 bytes make 24; a normal of 16 more makes 40; a second colour of 4
    // instead makes 28.
    for (const FormatCase& c : {FormatCase{"USER_VCT", 24, {0, 1, 2, 3, 5, 7}}, FormatCase{"USER_VNCT", 40, {4, 8}},
                                FormatCase{"USER_VCTB", 28, {6}}}) {
        const CGraVertexFormat* format = g_GraVertexFormats->findFormat(c.name);
        ASSERT_NE(format, nullptr) << c.name;
        EXPECT_EQ(format->stride, c.stride) << c.name;
        for (int32_t program : c.programs) EXPECT_EQ(g_GfxContext->mGetVertexFormat(program), format->id) << program;
    }
    for (int32_t program = 0; program < stcGfxContext::kProgramCount; ++program) {
        for (int32_t variant = 0; variant < 6; ++variant) {
            CGraShaderBase* shader = g_GfxContext->mGetShader(program, variant);
            ASSERT_NE(shader, nullptr) << program << "/" << variant;
            // The key is compared byte by byte with the preset of the same index, so the order of
            // g_GraBlendPresets fixes what a variant number means.
            EXPECT_EQ(std::memcmp(&shader->blendKey, &g_GraBlendPresets[variant], sizeof(CGraBlendKey)), 0)
                << program << "/" << variant;
        }
        CGraShaderBase* alternate = g_GfxContext->mGetAlternateShader(program);
        ASSERT_NE(alternate, nullptr);
        // The alternate has the same colour key for each program in the loop. What it does to a
        // picture is shown by the case alternate_subtracts.
        EXPECT_EQ(alternate->blendKey.colorOp, 2);
        EXPECT_EQ(alternate->blendKey.srcColor, 4);
        EXPECT_EQ(alternate->blendKey.dstColor, 1);
    }
    // Program, variant and format lookups are checked just outside their ranges: the shader
    // lookups answer null and the format lookup -1.
    EXPECT_EQ(g_GfxContext->mGetShader(stcGfxContext::kProgramCount, 0), nullptr);
    EXPECT_EQ(g_GfxContext->mGetShader(0, 6), nullptr);
    EXPECT_EQ(g_GfxContext->mGetVertexFormat(-1), -1);
    // A second set (the game started again) finds the formats registered.
    const int32_t formats = static_cast<int32_t>(g_GraVertexFormats->formatCount());
    // The second set lives on the stack beside the global one. It must reuse the registered
    // formats, so the format count stays the same and both sets give the same id.
    stcGfxContext again;
    EXPECT_EQ(static_cast<int32_t>(g_GraVertexFormats->formatCount()), formats);
    EXPECT_EQ(again.mGetVertexFormat(4), g_GfxContext->mGetVertexFormat(4));
}

// ---------------------------------------------------------------- one quad per case

struct DrawCase {
    // One row of the draw table: the inputs of a single quad and the pixel it must leave. Fields
    // that a program does not use are left empty or given any value, since OneQuadReadBack packs
    // or binds them by program number.
    const char* name;
    int32_t program;
    int32_t variant;  // -1: the alternate shader
    std::vector<Bytes> texels;  // RGBA texels of a row; for programs 0 and 1 the indices
    std::array<float, 2> uv;    // at every vertex
    Bytes color;
    Bytes color2;               // program 6
    std::array<float, 4> normal;  // program 4
    std::vector<float> constants;  // programs 3 and 4: the whole buffer
    // In the cases x and y equal the width and height of the index texture, z selects the palette
    // bank and w set to 1 turns on the multiply mode.
    std::array<float, 4> param;    // programs 0 and 1
    Bytes palette0;                // entry 0 .. for programs 0 and 1: overrides of entry 3's colour
    Bytes background;
    Bytes expected;  // at the quad's centre
    int tolerance;
};

// Lets a failing case be reported by its name instead of a dump of the structure's bytes.
void PrintTo(const DrawCase& c, std::ostream* out) { *out << c.name; }

// 0x80 counts as a factor of one in these programs, so 0x40 halves: texel 200 is drawn as 100.
const Bytes kGrey = {0x80, 0x80, 0x80, 0x80};
const Bytes kBlack = {0, 0, 0, 255};
// Four different values, alpha below 255 among them, so a discarded pixel can be told from one
// written with black or with full alpha.
const Bytes kSky = {10, 20, 30, 40};

std::vector<float> Transformed(std::array<float, 4> col0, std::array<float, 4> uvz) {
    // The buffer is an identity matrix followed by the colour multiplier and the texture offset
    // with the depth bias: 16 + 4 + 4 = 24 floats, 96 bytes. The order is the layout the program
    // reads.
    std::vector<float> c = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    c.insert(c.end(), col0.begin(), col0.end());
    c.insert(c.end(), uvz.begin(), uvz.end());
    return c;
}

// Identity matrices; the light terms given.
std::vector<float> Lit(std::array<float, 4> lightVec, std::array<float, 4> ambient, std::array<float, 4> diffuse,
                       std::array<float, 4> material, std::array<float, 4> uvz = {0, 0, 0, 0}) {
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<float> c;
    // Three matrices and eight vectors make 48 + 32 = 80 floats, 320 bytes. The vectors go in by
    // position, so adding or moving one shifts what the program reads after it.
    for (int i = 0; i < 3; ++i) c.insert(c.end(), identity.begin(), identity.end());
    for (const std::array<float, 4>& v :
         {std::array<float, 4>{1, 1, 1, 1}, uvz, lightVec, ambient, diffuse, std::array<float, 4>{0, 0, 0, 0},
          std::array<float, 4>{0, 0, -1, 0}, material}) {
        c.insert(c.end(), v.begin(), v.end());
    }
    return c;
}

// The three colours differ, so a swapped channel would show.
const Bytes kTexel = {200, 100, 50, 255};

// Blending examples: the additive variant gives 100 + 50 = 150, and the alternate shader 200 - 50
// = 150 with alpha 255 - 255 = 0. For luminance_tint, pure red has a luminance of 0.299 x 255 =
// 76, which the tint 0x80, 0x40, 0 turns into 76, 38, 0. In two_colour_alpha0_gives_second the
// colour 0x40 gives 64 / 128 x 255, rounded to 128.
std::vector<DrawCase> DrawCases() {
    // The middle of a one-texel texture. The scroll case uses 0.25 instead, the centre of the
    // first of two texels; its offset of 0.5 moves that to 0.75, the centre of the second.
    const std::array<float, 2> mid = {0.5f, 0.5f};
    // Only the lit program takes a normal. Its expected values follow 100 x (1 + light): ambient
    // 0.25 gives 125 and diffuse 0.5 gives 150. The normal's y is flipped before it meets the
    // light, so (0, -1, 0) faces the light (0, 1, 0), while (0, 1, 0) faces away and adds nothing,
    // leaving 100.
    const std::array<float, 4> up = {0, 0, 1, 0};
    const std::array<float, 4> none = {0, 0, 0, 0};
    // In palette_filtered_between_texels, u 0.25 of a two-texel row lies half way between the
    // entries 3 and 10: red (3 + 10) / 2 = 6.5 and green (252 + 245) / 2 = 248.5, expected as 7
    // and 249. In the multiply mode the black entry with alpha 128 gives white weakened by that
    // alpha, 255 - 128 = 127.
    return {
        {"textured_identity", 2, 0, {kTexel}, mid, kGrey, {}, up, {}, {}, {}, kBlack, kTexel, 1},
        {"textured_half_colour", 2, 0, {kTexel}, mid, {0x40, 0x40, 0x40, 0x80}, {}, up, {}, {}, {}, kBlack,
         {100, 50, 25, 255}, 1},
        {"textured_alpha0_discards", 2, 0, {{200, 100, 50, 0}}, mid, kGrey, {}, up, {}, {}, {}, kSky, kSky, 0},
        {"textured5_identity", 5, 0, {kTexel}, mid, kGrey, {}, up, {}, {}, {}, kBlack, kTexel, 1},
        {"textured5_alpha0_discards", 5, 0, {kTexel}, mid, {0x80, 0x80, 0x80, 0}, {}, up, {}, {}, {}, kSky, kSky, 0},
        {"transformed_identity", 3, 0, {kTexel}, mid, kGrey, {}, up, Transformed({1, 1, 1, 1}, {0, 0, 0, 0}), {},
         {}, kBlack, kTexel, 1},
        {"transformed_colour_multiplier", 3, 0, {kTexel}, mid, kGrey, {}, up,
         Transformed({0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 0}), {}, {}, kBlack, {100, 50, 25, 255}, 1},
        {"transformed_scroll", 3, 0, {kTexel, {10, 20, 30, 255}}, {0.25f, 0.5f}, kGrey, {}, up,
         Transformed({1, 1, 1, 1}, {0.5f, 0, 0, 0}), {}, {}, kBlack, {10, 20, 30, 255}, 1},
        {"transformed_depth_bias_keeps_place", 3, 0, {kTexel}, mid, kGrey, {}, up,
         Transformed({1, 1, 1, 1}, {0, 0, 0.5f, 0}), {}, {}, kBlack, kTexel, 1},
        {"transformed_alpha0_discards", 3, 0, {{1, 2, 3, 0}}, mid, kGrey, {}, up,
         Transformed({1, 1, 1, 1}, {0, 0, 0, 0}), {}, {}, kSky, kSky, 0},
        {"lit_ambient", 4, 0, {{100, 100, 100, 255}}, mid, kGrey, {}, up,
         Lit({0, 0, 1, 0}, {0.25f, 0.25f, 0.25f, 0}, none, {1, 0, 0, 1}), {}, {}, kBlack, {125, 125, 125, 255}, 1},
        {"lit_diffuse_flips_normal_y", 4, 0, {{100, 100, 100, 255}}, mid, kGrey, {}, {0, -1, 0, 0},
         Lit({0, 1, 0, 0}, none, {0.5f, 0.5f, 0.5f, 0}, {0, 1, 0, 1}), {}, {}, kBlack, {150, 150, 150, 255}, 1},
        {"lit_diffuse_facing_away", 4, 0, {{100, 100, 100, 255}}, mid, kGrey, {}, {0, 1, 0, 0},
         Lit({0, 1, 0, 0}, none, {0.5f, 0.5f, 0.5f, 0}, {0, 1, 0, 1}), {}, {}, kBlack, {100, 100, 100, 255}, 1},
        {"lit_alpha0_discards", 4, 0, {{100, 100, 100, 0}}, mid, kGrey, {}, up,
         Lit({0, 0, 1, 0}, {0.25f, 0.25f, 0.25f, 0}, none, {1, 0, 0, 1}), {}, {}, kSky, kSky, 0},
        {"two_colour_alpha0_gives_second", 6, 0, {{200, 100, 50, 0}}, mid, kGrey, {0x40, 0x80, 0x20, 0x80}, up, {},
         {}, {}, kSky, {128, 255, 64, 255}, 1},
        {"two_colour_opaque_texel", 6, 0, {kTexel}, mid, kGrey, {0x40, 0x80, 0x20, 0x80}, up, {}, {}, {}, kSky,
         kTexel, 1},
        {"luminance_tint", 7, 0, {{255, 0, 0, 255}}, mid, {0x80, 0x40, 0, 0}, {}, up, {}, {}, {}, kSky,
         {76, 38, 0, 255}, 1},
        {"palette_point_index", 1, 0, {{3}}, mid, kGrey, {}, up, {}, {1, 1, 0, 0}, {}, kBlack, {3, 252, 7, 255}, 0},
        {"palette_point_bank", 1, 0, {{3}}, mid, kGrey, {}, up, {}, {1, 1, 1, 0}, {}, kBlack, {18, 237, 7, 255}, 0},
        // The bank as the packets pass it (selector x 1.00390625): entry
        // selector x 16 + index, up to the last entry.
        {"palette_point_bank_as_passed", 1, 0, {{3}}, mid, kGrey, {}, up, {}, {1, 1, 1.00390625f, 0}, {}, kBlack,
         {19, 236, 7, 255}, 0},
        {"palette_point_last_bank_as_passed", 1, 0, {{15}}, mid, kGrey, {}, up, {}, {1, 1, 15 * 1.00390625f, 0}, {},
         kBlack, {255, 0, 7, 255}, 0},
        {"palette_point_alpha0_discards", 1, 0, {{3}}, mid, kGrey, {}, up, {}, {1, 1, 0, 0}, {3, 252, 7, 0}, kSky,
         kSky, 0},
        {"palette_point_multiply_mode", 1, 0, {{3}}, mid, kGrey, {}, up, {}, {1, 1, 0, 1}, {0, 0, 0, 128}, kSky,
         {127, 127, 127, 128}, 1},
        {"palette_filtered_index", 0, 0, {{3}, {10}}, {0, 0}, kGrey, {}, up, {}, {2, 1, 0, 0}, {}, kBlack,
         {3, 252, 7, 255}, 0},
        {"palette_filtered_between_texels", 0, 0, {{3}, {10}}, {0.25f, 0}, kGrey, {}, up, {}, {2, 1, 0, 0}, {},
         kBlack, {7, 249, 7, 255}, 1},
        {"palette_filtered_bank", 0, 0, {{3}, {10}}, {0, 0}, kGrey, {}, up, {}, {2, 1, 1, 0}, {}, kBlack,
         {18, 237, 7, 255}, 0},
        {"palette_filtered_bank_as_passed", 0, 0, {{3}, {10}}, {0, 0}, kGrey, {}, up, {}, {2, 1, 1.00390625f, 0},
         {}, kBlack, {19, 236, 7, 255}, 0},
        {"palette_filtered_last_bank_as_passed", 0, 0, {{15}, {10}}, {0, 0}, kGrey, {}, up, {},
         {2, 1, 15 * 1.00390625f, 0}, {}, kBlack, {255, 0, 7, 255}, 0},
        {"palette_filtered_alpha0_discards", 0, 0, {{3}, {10}}, {0, 0}, kGrey, {}, up, {}, {2, 1, 0, 0},
         {3, 252, 7, 0}, kSky, kSky, 0},
        {"variant_additive", 2, 2, {{100, 100, 100, 255}}, mid, kGrey, {}, up, {}, {}, {}, {50, 50, 50, 255},
         {150, 150, 150, 255}, 1},
        {"variant_destination_kept", 2, 5, {kTexel}, mid, kGrey, {}, up, {}, {}, {}, kSky, kSky, 0},
        {"alternate_subtracts", 2, -1, {{200, 200, 200, 255}}, mid, kGrey, {}, up, {}, {}, {}, {50, 50, 50, 255},
         {150, 150, 150, 0}, 1},
    };
}

class TovProgramDrawTest : public TovShaderTest, public testing::WithParamInterface<DrawCase> {};

// Appends the raw bytes without padding, so the order of the calls is the vertex layout.
void Put(Bytes& out, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

TEST_P(TovProgramDrawTest, OneQuadReadBack) {
    const DrawCase& c = GetParam();
    // A negative variant selects the alternate shader, which has no variant number of its own.
    CGraShaderBase* shader =
        c.variant < 0 ? g_GfxContext->mGetAlternateShader(c.program) : g_GfxContext->mGetShader(c.program, c.variant);
    ASSERT_NE(shader, nullptr);
    intrusive_ptr<CGraShaderParameterBuffer> parameters(new CGraShaderParameterBuffer(shader, 0));
    // Stage 2 is the one the texture setters below name as well, so these are the slots they fill.
    auto& slots = parameters->stages[2].textures;

    const bool paletted = c.program <= 1;
    CGraTexPtr texture;
    CGraTexPtr palette;
    if (paletted) {
        Bytes indices;
        // For the paletted programs a texel holds just an index, its first byte; the index texture
        // has one byte a pixel.
        for (const Bytes& index : c.texels) indices.push_back(index[0]);
        texture = g_GraTexMgr->createTexture(indices.data(), uint32_t(indices.size()), 1, 0, kTexFormatFont8, 0,
                                             "indices", 0, false, false);
        // Entry k: (k, 255 - k, 7, 255), entry 3 as the case says.
        Bytes entries;
        for (int k = 0; k < 256; ++k) entries.insert(entries.end(), {uint8_t(k), uint8_t(255 - k), 7, 255});
        // Entry 3 starts at byte 3 x 4 = 12. The other entries keep their number in red, so the
        // pixel read back tells which entry was looked up.
        if (!c.palette0.empty()) std::memcpy(&entries[12], c.palette0.data(), 4);
        palette = g_GraTexMgr->createTexture(entries.data(), 256, 1, 0, kTexFormatR8G8B8A8, 0, "palette", 0, false,
                                             false);
        ASSERT_TRUE(texture && palette);
        SetShaderTextureByName(shader, parameters.get(), "indexTex", *texture->getShaderResourceView(), 2);
        SetShaderTextureByName(shader, parameters.get(), "paletteTex", *palette->getShaderResourceView(), 2);
        // The bank moves the lookup by 16 entries. Index 3 with a bank of exactly 1 lands on entry
        // 18, one short; with 1.00390625 it lands on 16 + 3 = 19. Bank 15 and index 15 reach 15 x
        // 16 + 15 = 255, the last entry.
        SetShaderParameterByName(shader, parameters.get(), "param", 0, 4, c.param.data(), 2);
        slots[1].filter = CGraShaderParameterBufferBase::kFilterPoint;
    } else {
        Bytes row;
        for (const Bytes& texel : c.texels) row.insert(row.end(), texel.begin(), texel.end());
        texture = g_GraTexMgr->createTexture(row.data(), uint32_t(c.texels.size()), 1, 0, kTexFormatR8G8B8A8, 0,
                                             "texel", 0, false, false);
        ASSERT_TRUE(texture);
        SetShaderTextureByName(shader, parameters.get(), "texture0", *texture->getShaderResourceView(), 2);
    }
    // Slot 0 is sampled by point in the paletted cases too, so the mix in
    // palette_filtered_between_texels has to come from the program and not from the sampler.
    slots[0].filter = CGraShaderParameterBufferBase::kFilterPoint;
    intrusive_ptr<CGraShaderResourceBufferBase> constants;
    // The pointer is declared outside this block so that the buffer is still held when the quad is
    // drawn.
    if (!c.constants.empty()) {
        constants = intrusive_ptr<CGraShaderResourceBufferBase>(new CGraShaderResourceBuffer(1));
        constants->createConstant(1, uint32_t(c.constants.size() * 4), 16, c.constants.data());
        SetShaderConstantBufferByName(shader, parameters.get(), "constants", constants.get(), 0);
    }

    // The left half of the target.
    const float corners[4][2] = {{-1, 1}, {0, 1}, {-1, -1}, {0, -1}};
    // Each vertex is packed as position, normal (program 4), colour, texture coordinates and
    // second colour (program 6). This has to match the format that mGetVertexFormat gives for the
    // program, or the fields are read from the wrong offsets.
    Bytes vertices;
    for (const auto& corner : corners) {
        const float position[3] = {corner[0], corner[1], 0.0f};
        Put(vertices, position, sizeof position);
        if (c.program == 4) Put(vertices, c.normal.data(), 16);
        Put(vertices, c.color.data(), 4);
        Put(vertices, c.uv.data(), 8);
        if (c.program == 6) Put(vertices, c.color2.data(), 4);
    }
    clear(c.background);
    draw(parameters.get(), g_GfxContext->mGetVertexFormat(c.program), vertices);
    EXPECT_THAT(pixel(1, 4), NearBytes(c.expected, c.tolerance)) << c.name;
    // Compared exactly, without tolerance, since the clear alone has written this side.
    EXPECT_EQ(pixel(6, 4), c.background) << c.name << ": the right half is not drawn";
}

// ---------------------------------------------------------------- stored records drawn

struct RecordCase {
    // One stored texture record and the colour it must have on the screen after conversion. The
    // records hold the same colour in different byte orders, so a wrong channel order shows in the
    // drawn pixel.
    const char* name;
    int32_t type;  // of tovCreateTexture
    Bytes record;
    Bytes drawn;  // the texel as the textured program draws it with colour 0x80
};

void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

std::vector<RecordCase> RecordCases() {
    fixtures::ZttRecord direct{2, 1, 1, 0, 0, {}, {200, 100, 50, 255}};
    // The palette has 256 entries of 4 bytes. The single index 9 points at byte 9 x 4 = 36, and
    // the other entries stay zero, so a wrong lookup draws nothing.
    fixtures::ZttRecord index8{14, 1, 1, 0, 1, Bytes(1024, 0), {9}};
    std::memcpy(&index8.palettes[36], Bytes{50, 100, 200, 255}.data(), 4);  // stored blue, green, red, alpha
    // Two 4-bit indices share the byte 0x55. Both are 5, so the result does not depend on which
    // half comes first; entry 5 starts at byte 20.
    fixtures::ZttRecord index4{10, 2, 1, 0, 1, Bytes(64, 0), {0x55}};
    std::memcpy(&index4.palettes[20], Bytes{1, 2, 3, 255}.data(), 4);
    fixtures::TxfRecord txfArgb;  // type 0: stored alpha first, then blue, green, red
    txfArgb.width = 1;
    txfArgb.height = 1;
    txfArgb.data = {255, 50, 100, 200};
    // The texel bytes stay the same; the flag and the type passed to tovCreateTexture differ, and
    // the same colour is expected.
    fixtures::TxfRecord txfLittle = txfArgb;
    txfLittle.bigEndian = false;
    fixtures::TxfRecord txfRgba = txfArgb;  // type 7: alpha first, then red, green, blue
    txfRgba.type = 7;
    txfRgba.data = {255, 200, 100, 50};
    fixtures::PaletteRecord palette;
    palette.width = 2;
    palette.height = 1;
    palette.colours = 16;
    palette.palettes.assign(64, 0);
    // Index 7 from the byte 0x77 points at byte 7 x 4 = 28. These colours are stored red first,
    // unlike the palettes of the two records above.
    std::memcpy(&palette.palettes[28], Bytes{200, 100, 50, 255}.data(), 4);
    palette.indices = {0x77};
    return {
        {"ztt_direct", kTovTextureZtt, fixtures::MakeZttRecord(direct), {200, 100, 50, 255}},
        {"ztt_index8", kTovTextureZtt, fixtures::MakeZttRecord(index8), {200, 100, 50, 255}},
        {"ztt_index4", kTovTextureZtt, fixtures::MakeZttRecord(index4), {3, 2, 1, 255}},
        {"txf_big_endian", kTovTextureTxf, fixtures::MakeTxfRecord(txfArgb), {200, 100, 50, 255}},
        {"txf_little_endian", kTovTextureTxfLittle, fixtures::MakeTxfRecord(txfLittle), {200, 100, 50, 255}},
        {"txf_rgba", kTovTextureTxf, fixtures::MakeTxfRecord(txfRgba), {200, 100, 50, 255}},
        {"palette_16", kTovTexturePalette, fixtures::MakePaletteRecord(palette), {200, 100, 50, 255}},
    };
}

// Adds the texture pool that tovCreateTexture needs to the shader fixture. The pool is made after
// the graphics start and destroyed before they end.
class TovRecordDrawTest : public TovShaderTest, public testing::WithParamInterface<RecordCase> {
protected:
    void SetUp() override {
        TovShaderTest::SetUp();
        if (!IsSkipped()) tovCreateTexturePool();
    }
    void TearDown() override {
        tovDestroyTexturePool();
        TovShaderTest::TearDown();
    }
};

TEST_P(TovRecordDrawTest, ConvertedDrawnAndReadBack) {
    const RecordCase& c = GetParam();
    clsTovTexture* texture = tovCreateTexture(c.record.data(), c.type, c.name, 0, c.record.size());
    ASSERT_NE(texture, nullptr);
    ASSERT_GE(texture->mGetFrameCount(), 1);
    // Program 2 with variant 0 is the pair that textured_identity checks on a plain texture, so if
    // that case passes, a wrong colour here points at the conversion.
    CGraShaderBase* shader = g_GfxContext->mGetShader(2, 0);
    intrusive_ptr<CGraShaderParameterBuffer> parameters(new CGraShaderParameterBuffer(shader, 0));
    SetShaderTextureByName(shader, parameters.get(), "texture0", *texture->mGetFrame(0)->getShaderResourceView(), 2);
    parameters->stages[2].textures[0].filter = CGraShaderParameterBufferBase::kFilterPoint;
    Bytes vertices;
    const float corners[4][2] = {{-1, 1}, {0, 1}, {-1, -1}, {0, -1}};
    for (const auto& corner : corners) {
        const float position[3] = {corner[0], corner[1], 0.0f};
        // u 0.25 is the centre of the left texel in the records two pixels wide, and still inside
        // the only texel of the others.
        const float uv[2] = {0.25f, 0.5f};
        Put(vertices, position, sizeof position);
        Put(vertices, kGrey.data(), 4);
        Put(vertices, uv, sizeof uv);
    }
    clear(kBlack);
    draw(parameters.get(), g_GfxContext->mGetVertexFormat(2), vertices);
    EXPECT_THAT(pixel(1, 4), NearBytes(c.drawn, 1)) << c.name;
    // The texture goes back before TearDown destroys the pool.
    tovReleaseTexture(texture);
}

// The records are built when the tests are registered, before any SetUp has run, so RecordCases
// must not use the device. The case names become test names and have to be unique, made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Records, TovRecordDrawTest, testing::ValuesIn(RecordCases()),
                         [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Programs, TovProgramDrawTest, testing::ValuesIn(DrawCases()),
                         [](const testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace tov_shader_gpu_test
