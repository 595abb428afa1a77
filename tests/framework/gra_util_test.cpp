// The graphics utilities drawing into a 16 x 16 target of their own, read
// back and compared with what the programs and the blend presets compute on
// the CPU: every immediate primitive under every blend variant, every program
// of the set (program 9 among them) with its own vertex format, the texture
// quad's mirroring and rotation, pictures and the retained quads.

#include "framework/gra_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory/delay_delete.h"
#include "framework/gra_camera.h"
#include "gra/gra_frame_allocator.h"
#include "gra/gra_mesh.h"
#include "gra/gra_mgr.h"
#include "gra/gra_render_target.h"
#include "gra/gra_renderer.h"
#include "gra/gra_shader.h"
#include "gra/gra_shader_param.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "gra/gra_vertex_format.h"
#include "tests/gra/gpu_read.h"
#include "tests/gra/gra_fixture.h"

namespace {

namespace gpu = platform::gpu;
using namespace Zant::Framework::GraUtil;
using Zant::Core::CMatrix44;
using Zant::Core::intrusive_ptr;
using Zant::Gra::CGraTexPtr;
using Zant::Gra::Renderer::CGraRenderer;
using Zant::Gra::Renderer::CGraRenderTarget;

// Side of the target in pixels. The projection in openPass scales by it, so vertex positions in
// these tests are pixel positions from 0 to 16. The full-size quads and the probes spell out 16
// and 15 and have to change with it.
constexpr uint32_t kSize = 16;

// ---------------------------------------------------------------- the CPU side

struct Rgba {
    // Channels from 0 to 1. The sums of the blend and brightness formulas can leave that range, so
    // those formulas clamp where the result is stored.
    float r, g, b, a;
};

// 0xAABBGGRR, bytes R, G, B, A in memory.
constexpr uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }
// Undoes Pack, with red in the lowest byte. kColor, packed from (200, 100, 50, 128), comes back as
// about (0.784, 0.392, 0.196, 0.502). Alpha needs no mask because the shift leaves only its eight
// bits.
Rgba Unpack(uint32_t c) {
    return {static_cast<float>(c & 0xff) / 255.0f, static_cast<float>((c >> 8) & 0xff) / 255.0f,
            static_cast<float>((c >> 16) & 0xff) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
}
Rgba Mul(Rgba x, Rgba y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
float Sat(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The blend presets: 0 none, 1 alpha, 2 additive, 3 reverse subtract,
// 4 multiplicative, 5 destination kept.
Rgba Blend(int32_t variant, Rgba s, Rgba d) {
    switch (variant) {
    // Alpha is weighted by the source alpha just as the colours are, so it isn't simply kept.
    // kColor over kBackground gives alpha 128 x 128 / 255 + 200 x 127 / 255 = 164, and the whole
    // pixel becomes about (120, 90, 105, 164).
    case 1: return {s.r * s.a + d.r * (1 - s.a), s.g * s.a + d.g * (1 - s.a), s.b * s.a + d.b * (1 - s.a),
                    s.a * s.a + d.a * (1 - s.a)};
    // The source alpha is added unscaled while the colours are scaled by it first. kColor over
    // kBackground gives red 100 + 40 = 140, while alpha 128 + 200 saturates at 255.
    case 2: return {Sat(s.r * s.a + d.r), Sat(s.g * s.a + d.g), Sat(s.b * s.a + d.b), Sat(s.a + d.a)};
    // The source is taken from the destination, not the other way round. With kColor over
    // kBackground, red 40 - 100 stops at 0 and blue 160 - 25 leaves 135.
    case 3: return {Sat(d.r - s.r * s.a), Sat(d.g - s.g * s.a), Sat(d.b - s.b * s.a), Sat(d.a - s.a * s.a)};
    // Colour is the product of both sides, but alpha is the source's square and ignores the
    // destination: 128 gives 64 whatever lies below.
    case 4: return {s.r * d.r, s.g * d.g, s.b * d.b, s.a * s.a};
    // A covered pixel equals the background here, so this variant shows that a draw leaves the
    // target alone, not where it went.
    case 5: return d;
    default: return s;
    }
}

// Programs 6 to 9: 0.5 neutral, below darkens, above brightens.
float Bright(float t, float c) { return t * 2 * std::min(c, 0.5f) + 2 * std::max(c - 0.5f, 0.0f); }

// Prints the channels in steps of 255, the unit in which near measures its tolerance, so a failure
// message can be read against the Pack values.
std::string Describe(Rgba c) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.0f, %.0f, %.0f, %.0f)", c.r * 255, c.g * 255, c.b * 255, c.a * 255);
    return text;
}

// ---------------------------------------------------------------- fixture

// Background of every pass: R 40, G 80, B 160, A 200.
constexpr uint32_t kBackground = Pack(40, 80, 160, 200);
// The colour of the untextured primitives.
constexpr uint32_t kColor = Pack(200, 100, 50, 128);
// The vertex colour of the textured ones.
constexpr uint32_t kTint = Pack(255, 255, 255, 192);

// The 2 x 2 texture: red, green / blue, grey at half alpha.
const uint32_t kTexels[4] = {Pack(255, 0, 0, 255), Pack(0, 255, 0, 255), Pack(0, 0, 255, 255),
                             Pack(128, 128, 128, 128)};

// Takes colours in Pack order, row by row from the top. The entries must number width x height,
// which isn't checked here. Callers assert the result before they use it.
CGraTexPtr MakeTexture(const std::vector<uint32_t>& rgba, uint32_t width, uint32_t height) {
    std::vector<uint8_t> bgra;
    for (uint32_t c : rgba) {
        // The texture format stores blue first, so the bytes are reordered. Red, Pack(255, 0, 0,
        // 255), becomes 0, 0, 255, 255.
        bgra.push_back(static_cast<uint8_t>(c >> 16));
        bgra.push_back(static_cast<uint8_t>(c >> 8));
        bgra.push_back(static_cast<uint8_t>(c));
        bgra.push_back(static_cast<uint8_t>(c >> 24));
    }
    return g_GraTexMgr->createTexture(bgra.data(), width, height, 0, Zant::Gra::kTexFormatB8G8R8A8, 0, "grautil", 0,
                                      false, false);
}

// Each test runs openPass, then its draws, then finish, and then looks at the result through near
// or pixel. The primitives that take no renderer draw through g_GraUtilRenderer, which SetUp
// points at this fixture's renderer. Tests that only inspect recorded commands end the pass
// themselves and read no pixels.
class GraUtilTest : public gra_test::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it's tested again here.
        // TearDown runs all the same and then finds the pointers below still null.
        if (IsSkipped()) return;
        ASSERT_TRUE(startGraphics());
        settle();
        InitGraUtil();
        ASSERT_NE(g_GraUtil, nullptr);
        target = new CGraRenderTarget;
        target->create(0, kSize, kSize, 0);
        ASSERT_NE(target->renderTargetView, nullptr);
        texture = MakeTexture({kTexels, kTexels + 4}, 2, 2);
        ASSERT_TRUE(texture);
        // The renderer has to be inside a frame before openPass can be used. finish starts the
        // next frame, so this holds again after every read-back.
        renderer = new CGraRenderer;
        renderer->beginFrame();
        g_GraUtilRenderer = renderer;
    }
    // The order matters. The global stops naming the renderer before the renderer is deleted, the
    // references to the texture go before the utilities and the target, and the base class comes
    // last because it takes the graphics down.
    void TearDown() override {
        g_GraUtilRenderer = nullptr;
        // This outlives the fixture, so it's put back to 0 for the test that follows.
        g_GraUtilDefaultVariant = 0;
        delete renderer;
        texture.reset();
        // What the frame's draws hold goes while its device is still up.
        if (g_DelayDeleteMgr) g_DelayDeleteMgr->flush();
        TermGraUtil();
        delete target;
        GraphicsTest::TearDown();
    }

    // A pass over the target in pixel coordinates (y down), cleared to the
    // background; point sampling with clamped addresses.
    void openPass(uint32_t clear = kBackground) {
        // Maps pixels to clip space for row vectors, with the translation in the last row. x = 0,
        // 4 and 16 become -1, -0.5 and 1; y = 0 and 16 become 1 and -1, which turns y downwards. z
        // passes through unchanged.
        CMatrix44 pixels{};
        pixels.row[0].x = 2.0f / kSize;
        pixels.row[1].y = -2.0f / kSize;
        pixels.row[2].z = 1;
        pixels.row[3] = {-1, 1, 0, 1};
        CMatrix44 identity{};
        // Sets the diagonal by stepping i floats on from the x of row i, which relies on the four
        // members of a row lying next to each other.
        for (int i = 0; i < 4; ++i) (&identity.row[i].x)[i] = 1;
        renderer->setViewMatrix(identity);
        renderer->setWorldMatrix(identity);
        renderer->setProjectionMatrix(pixels);
        // Point sampling gives each probed pixel one pure texel. Filtering would mix neighbours of
        // the 2 x 2 texture and spoil the expected values.
        renderer->setSamplerModes(0, 0);
        renderer->setColorTarget(target, 0);
        renderer->setViewportToTarget(0, 0);
        renderer->setClearColor(clear);
        renderer->setClearFlags(true, false);
        renderer->beginPass();
    }
    // Submits the frame, opens the next one and copies the target into bytes. Vertices handed to a
    // draw by pointer must stay alive until this has submitted them.
    void finish() {
        renderer->endPass();
        renderer->submit();
        // Leaves the renderer inside a frame, as SetUp did, so that a test can open one pass after
        // another.
        renderer->beginFrame();
        bytes = gra_test::ReadTextureBytes(target->texture);
        // Guards the unchecked indexing in pixel: 16 x 16 x 4 is 1024 bytes. A failed assertion
        // returns only from finish, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(bytes.size(), kSize * kSize * 4);
    }
    // Valid only after finish and for coordinates below kSize. Pixel (3, 2) starts at byte (2 x 16
    // + 3) x 4 = 140. The bytes are blue, green, red, alpha, hence the offsets 2, 1, 0 and 3.
    Rgba pixel(uint32_t x, uint32_t y) const {
        const size_t at = (size_t{y} * kSize + x) * 4;
        return {bytes[at + 2] / 255.0f, bytes[at + 1] / 255.0f, bytes[at] / 255.0f, bytes[at + 3] / 255.0f};
    }
    // Within two steps of 255 in every channel.
    testing::AssertionResult near(uint32_t x, uint32_t y, Rgba expected) const {
        const Rgba got = pixel(x, y);
        // The worst channel decides, so an error in one can't be averaged away by the other three.
        const float d = std::max({std::fabs(got.r - expected.r), std::fabs(got.g - expected.g),
                                  std::fabs(got.b - expected.b), std::fabs(got.a - expected.a)});
        // The extra 0.01 keeps a difference of exactly two steps from failing through float
        // rounding.
        if (d * 255 <= 2.01f) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << Describe(got) << ", expected "
                                           << Describe(expected);
    }

    // Owned by the fixture through plain pointers: created in SetUp, deleted in TearDown.
    CGraRenderTarget* target = nullptr;
    CGraRenderer* renderer = nullptr;
    CGraTexPtr texture;
    // The last image read by finish, four bytes a pixel, rows from the top. It doesn't follow
    // draws recorded since.
    std::vector<uint8_t> bytes;
};

// ---------------------------------------------------------------- every primitive under every variant

struct Probe {
    // A pixel to look at after the draw. Where covered is false the background is expected under
    // each variant, and source isn't read.
    uint32_t x, y;
    bool covered;
    Rgba source;  // what the program writes before blending
};

// One row of the table that the parameterised test runs through every blend variant.
struct PrimitiveCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything. The texture
    // comes in as an argument because it exists only while a fixture does.
    void (*draw)(const CGraTexPtr& texture, int32_t variant);
    std::vector<Probe> probes;
};

// What a texture program writes for texel i under kTint. White leaves the colours alone and alpha
// is scaled: the grey texel's 128 becomes 128 x 192 / 255 = 96.
Rgba Texel(int i) { return Mul(Unpack(kTexels[i]), Unpack(kTint)); }
const Rgba kC = Unpack(kColor);
// Fills the source field of probes that aren't covered.
const Rgba kNone{};

// Caller vertices must live until the frame's commands have run.
const stcGraUtilVertexVC kPoints[] = {{3.5f, 3.5f, 0.5f, kColor}, {12.5f, 12.5f, 0.5f, kColor}};
// Corners in strip order: top left, top right, bottom left, bottom right. The quad is 8 pixels
// wide for two texels, so each texel fills 4 x 4 pixels.
const stcGraUtilVertexVCT kTexturedQuad[] = {{4, 4, 0, kTint, 0, 0},
                                             {12, 4, 0, kTint, 1, 0},
                                             {4, 12, 0, kTint, 0, 1},
                                             {12, 12, 0, kTint, 1, 1}};

// The four quadrants of the quad (4, 4)-(12, 12) showing texels a, b / c, d.
std::vector<Probe> Quadrants(int a, int b, int c, int d) {
    // The probes keep clear of the seams between texels. Pixel 5 has its centre at 5.5, so u = 1.5
    // / 8 = 0.19 and falls in the first column; pixel 10 gives 6.5 / 8 = 0.81 and the second. The
    // last two lie outside the quad at opposite corners.
    return {{5, 5, true, Texel(a)},   {10, 5, true, Texel(b)}, {5, 10, true, Texel(c)},
            {10, 10, true, Texel(d)}, {2, 2, false, kNone},    {13, 13, false, kNone}};
}

// Probes sit on both sides of an edge where the shape has one: FillRect covers 4 to 11, so 3 and
// 12 must keep the background. Lines run through pixel centres: DrawRectLines from 4.5 with size 7
// ends at 11.5, which lights columns 4 and 11. The table uses kC and Texel while it's being
// initialised, so it must stay below them.
const PrimitiveCase kPrimitiveCases[] = {
    {"FillRect",
     [](const CGraTexPtr&, int32_t v) { GraUtilFillRect(4, 4, 0, 8, 8, kColor, v); },
     {{4, 4, true, kC}, {11, 11, true, kC}, {8, 8, true, kC}, {3, 8, false, kNone}, {12, 8, false, kNone},
      {8, 3, false, kNone}, {8, 12, false, kNone}}},
    {"DrawRect",
     [](const CGraTexPtr&, int32_t v) {
         // Four equal colours, so that one expected value serves all probes. Which corner takes
         // which colour has a test of its own below.
         const uint32_t colors[4] = {kColor, kColor, kColor, kColor};
         GraUtilDrawRect(0, 8, 0, 16, 8, colors, v);
     },
     {{0, 8, true, kC}, {15, 15, true, kC}, {8, 7, false, kNone}}},
    {"DrawRectLines",
     [](const CGraTexPtr&, int32_t v) { GraUtilDrawRectLines(4.5f, 4.5f, 0, 7, 7, kColor, v); },
     {{8, 4, true, kC}, {11, 8, true, kC}, {4, 8, true, kC}, {8, 11, true, kC}, {8, 8, false, kNone},
      {2, 2, false, kNone}}},
    {"DrawLine",
     [](const CGraTexPtr&, int32_t v) { GraUtilDrawLine(2.5f, 8.5f, 0, 13.5f, 8.5f, kColor, v); },
     {{4, 8, true, kC}, {10, 8, true, kC}, {8, 6, false, kNone}, {8, 10, false, kNone}}},
    {"DrawLine3D",
     [](const CGraTexPtr&, int32_t v) { GraUtilDrawLine3D(8.5f, 2.5f, 0.25f, 8.5f, 13.5f, 0.75f, kColor, v); },
     {{8, 4, true, kC}, {8, 10, true, kC}, {6, 8, false, kNone}, {10, 8, false, kNone}}},
    {"DrawPoints",
     [](const CGraTexPtr&, int32_t v) { GraUtilDrawPoints(kPoints, 2, 0, v); },
     {{3, 3, true, kC}, {12, 12, true, kC}, {8, 8, false, kNone}, {4, 3, false, kNone}}},
    {"DrawPrimitivesTex",
     [](const CGraTexPtr& t, int32_t v) { GraUtilDrawPrimitivesTex(t, kTexturedQuad, 4, 3, v); },
     Quadrants(0, 1, 2, 3)},
    {"DrawTexture",
     [](const CGraTexPtr& t, int32_t v) {
         const uint32_t tint[4] = {kTint, kTint, kTint, kTint};
         GraUtilDrawTexture(t, 4, 4, 0, 8, 8, 0, 0, 1, 1, 0, 0, 0, tint, v);
     },
     Quadrants(0, 1, 2, 3)},
    {"DrawTextureMirroredAcross",
     [](const CGraTexPtr& t, int32_t v) {
         const uint32_t tint[4] = {kTint, kTint, kTint, kTint};
         // A negative width swaps the columns but leaves the quad over the same pixels, 4 to 12,
         // so the probes of the plain case still apply.
         GraUtilDrawTexture(t, 4, 4, 0, -8, 8, 0, 0, 1, 1, 0, 0, 0, tint, v);
     },
     Quadrants(1, 0, 3, 2)},
    {"DrawTextureMirroredUpDown",
     [](const CGraTexPtr& t, int32_t v) {
         const uint32_t tint[4] = {kTint, kTint, kTint, kTint};
         // The same for a negative height, which swaps the rows: blue and grey come to the top.
         GraUtilDrawTexture(t, 4, 4, 0, 8, -8, 0, 0, 1, 1, 0, 0, 0, tint, v);
     },
     Quadrants(2, 3, 0, 1)},
    {"DrawTextureQuarterTurn",
     [](const CGraTexPtr& t, int32_t v) {
         const uint32_t tint[4] = {kTint, kTint, kTint, kTint};
         // A positive angle turns the picture clockwise on the screen. Red moves from top left to
         // top right and blue from bottom left to top left, while the quad still covers pixels 4
         // to 12, so it turns about its centre.
         GraUtilDrawTexture(t, 4, 4, 0, 8, 8, 0, 0, 1, 1, 3.14159265f / 2, 0, 0, tint, v);
     },
     Quadrants(2, 0, 3, 1)},
    {"DrawTextureRect",
     [](const CGraTexPtr& t, int32_t v) {
         const uint32_t tint[4] = {kTint, kTint, kTint, kTint};
         GraUtilDrawTextureRect(t, 4, 4, 0, 8, 8, 0.5f, 0.5f, 1, 1, tint, v, 0);  // the grey texel alone
     },
     Quadrants(3, 3, 3, 3)},
};

// GoogleTest finds this by argument type and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const PrimitiveCase& c, std::ostream* os) { *os << c.name; }

class GraUtilPrimitive : public GraUtilTest, public testing::WithParamInterface<PrimitiveCase> {};

// Each variant gets a pass of its own, cleared afresh, so that no result builds on the one before.
// The expected pixel is Blend of the probe's source over the background.
TEST_P(GraUtilPrimitive, DrawsItsPixelsUnderEveryBlendVariant) {
    const PrimitiveCase& c = GetParam();
    const Rgba background = Unpack(kBackground);
    for (int32_t variant = 0; variant < kGraUtilVariantCount; ++variant) {
        SCOPED_TRACE("variant " + std::to_string(variant));
        openPass();
        c.draw(texture, variant);
        ASSERT_NO_FATAL_FAILURE(finish());
        for (const Probe& p : c.probes) {
            EXPECT_TRUE(near(p.x, p.y, p.covered ? Blend(variant, p.source, background) : background))
                << (p.covered ? "covered" : "outside");
        }
    }
}

// The names become part of the test names, so they must be unique and made only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Primitives, GraUtilPrimitive, testing::ValuesIn(kPrimitiveCases),
                         [](const testing::TestParamInfo<PrimitiveCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- every program with its format

// A texel for the program table: R 100, G 150, B 200 at alpha 128, or the
// same at alpha 0.
constexpr uint32_t kProgramTexel = Pack(100, 150, 200, 128);
// Differs from kProgramTexel in alpha alone, so a dropped pixel can only be due to alpha.
constexpr uint32_t kClearTexel = Pack(100, 150, 200, 0);

// One draw of a program over the whole target. When discarded is set the background must survive;
// otherwise ProgramResult gives the expected pixel.
struct ProgramCase {
    const char* name;
    int32_t program;
    uint32_t color;
    uint32_t texel;
    bool discarded;
};

// What program p writes for vertex colour c and texel t.
Rgba ProgramResult(int32_t program, Rgba c, Rgba t) {
    switch (program) {
    // A program that can discard shares its formula with the one that can't. Whether the pixel is
    // dropped isn't decided here but by ProgramCase::discarded.
    case 0:
    case 3: return c;
    case 1:
    case 4: return Mul(t, c);
    case 2:
    // Black with the texel's alpha; the vertex colour has no part in it. That's why the table has
    // a kept case with colour 0 and a dropped one with colour 255.
    case 5: return {0, 0, 0, t.a};
    case 6:
    // Without a texture the formula runs on a texel of 1. A colour byte of 64 gives 2 x 64 / 255,
    // or 128 in bytes, and anything from one half up saturates. Alpha passes through.
    case 8: return {Sat(Bright(1, c.r)), Sat(Bright(1, c.g)), Sat(Bright(1, c.b)), c.a};
    case 7:
    // Texel 100 with colour 64 gives 100 x 128 / 255 = 50. Texel 200 with colour 200 gives 200 +
    // 145 and saturates at 255.
    case 9: return {Sat(Bright(t.r, c.r)), Sat(Bright(t.g, c.g)), Sat(Bright(t.b, c.b)), t.a * c.a};
    // The texel's red is read as coverage and goes into alpha, while the colour is the vertex's
    // own.
    case 10: return {c.r, c.g, c.b, t.r * c.a};
    default: return {};
    }
}

// The pairs of Keeps and Drops pin down when a pixel is discarded: vertex alpha 1 is kept and 0 is
// dropped. TextureBrightAtHalf takes the bytes on either side of one half: 128 turns texel 100
// into 101, and 127 turns 150 into 149. The edge program needs parameters and is tested
// separately.
const ProgramCase kProgramCases[] = {
    {"Color", 0, Pack(64, 128, 200, 255), kProgramTexel, false},
    {"Texture", 1, Pack(255, 128, 64, 255), kProgramTexel, false},
    {"TextureAlpha", 2, Pack(255, 255, 255, 255), kProgramTexel, false},
    {"ColorDiscardKeeps", 3, Pack(64, 128, 200, 1), kProgramTexel, false},
    {"ColorDiscardDrops", 3, Pack(64, 128, 200, 0), kProgramTexel, true},
    {"TextureDiscardKeeps", 4, Pack(255, 255, 255, 255), kProgramTexel, false},
    {"TextureDiscardDrops", 4, Pack(255, 255, 255, 255), kClearTexel, true},
    {"TextureAlphaDiscardKeeps", 5, Pack(0, 0, 0, 0), kProgramTexel, false},
    {"TextureAlphaDiscardDrops", 5, Pack(255, 255, 255, 255), kClearTexel, true},
    {"ColorBright", 6, Pack(64, 128, 200, 77), kProgramTexel, false},
    {"TextureBright", 7, Pack(64, 128, 200, 255), kProgramTexel, false},
    {"TextureBrightAtHalf", 7, Pack(128, 127, 0, 255), kProgramTexel, false},
    {"ColorBrightDiscardKeeps", 8, Pack(64, 128, 200, 255), kProgramTexel, false},
    {"ColorBrightDiscardDrops", 8, Pack(64, 128, 200, 0), kProgramTexel, true},
    {"TextureBrightDiscardKeeps", 9, Pack(64, 128, 200, 255), kProgramTexel, false},
    {"TextureBrightDiscardDrops", 9, Pack(64, 128, 200, 255), kClearTexel, true},
    {"Coverage", 10, Pack(50, 100, 150, 255), kProgramTexel, false},
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

// Adds a draw of any one program to the fixture. The texture is set by each test before it calls
// drawProgram.
class GraUtilProgramTest : public GraUtilTest {
protected:
    void TearDown() override {
        programTexture.reset();  // before the texture manager goes
        GraUtilTest::TearDown();
    }

    // A quad over the whole target in the program's own vertex format.
    void drawProgram(int32_t program, uint32_t color) {
        // Shader and format are fetched by the same program number, since the format describes the
        // vertices that shader reads. Variant 0 writes the result unblended, so the target shows
        // what the program computed.
        renderer->setShader(g_GraUtil->shader(program, 0), g_GraUtil->formatId(program));
        renderer->setTexture(0, programTexture.get());
        // The format's name picks the vertex struct. A struct of another size would make the
        // device read the vertices at the wrong stride.
        const std::string format = g_GraUtil->formats[program]->name;
        if (format == "GraUtil_VC") {
            for (int i = 0; i < 4; ++i) vc[i] = {kCorners[i][0], kCorners[i][1], 0, color};
            GraUtilDrawVerticesVC(renderer, 0, vc, 4, 3);
        } else if (format == "GraUtil_VT") {
            // These vertices carry no colour, so the color argument has no effect on programs of
            // this format.
            for (int i = 0; i < 4; ++i) vt[i] = {kCorners[i][0], kCorners[i][1], 0, kCorners[i][2], kCorners[i][3]};
            renderer->draw(0, 0, vt, nullptr, sizeof(stcGraUtilVertexVT), 4, 4, 3);
        } else {
            for (int i = 0; i < 4; ++i)
                vct[i] = {kCorners[i][0], kCorners[i][1], 0, color, kCorners[i][2], kCorners[i][3]};
            GraUtilDrawVerticesVCT(renderer, 0, vct, 4, 3);
        }
    }

    // x, y, u, v for each corner in strip order. The 16 is kSize written out.
    static constexpr float kCorners[4][4] = {{0, 0, 0, 0}, {16, 0, 1, 0}, {0, 16, 0, 1}, {16, 16, 1, 1}};
    CGraTexPtr programTexture;
    // Members rather than locals of drawProgram, because the recorded draw still needs the
    // vertices when finish submits it.
    stcGraUtilVertexVC vc[4];
    stcGraUtilVertexVT vt[4];
    stcGraUtilVertexVCT vct[4];
};

class GraUtilProgram : public GraUtilProgramTest, public testing::WithParamInterface<ProgramCase> {};

TEST_P(GraUtilProgram, WritesWhatTheProgramComputes) {
    const ProgramCase& c = GetParam();
    // All four texels are equal, so the expected value doesn't depend on where a pixel samples the
    // texture.
    programTexture = MakeTexture({c.texel, c.texel, c.texel, c.texel}, 2, 2);
    ASSERT_TRUE(programTexture);
    openPass();
    drawProgram(c.program, c.color);
    ASSERT_NO_FATAL_FAILURE(finish());
    const Rgba expected = c.discarded ? Unpack(kBackground) : ProgramResult(c.program, Unpack(c.color), Unpack(c.texel));
    // The strip splits the quad along the diagonal from top right to bottom left. (3, 3) lies in
    // the first triangle and (12, 12) in the second, so both are checked.
    EXPECT_TRUE(near(3, 3, expected));
    EXPECT_TRUE(near(12, 12, expected));
}

INSTANTIATE_TEST_SUITE_P(Programs, GraUtilProgram, testing::ValuesIn(kProgramCases),
                         [](const testing::TestParamInfo<ProgramCase>& info) { return info.param.name; });

// The edge program over a texture of even coverage r: every neighbour reads
// r, so s = 8r, m = r, e = 1 - (8r + 1) / 9, and the edge colour's share k
// follows from the threshold.
TEST_F(GraUtilProgramTest, EdgeProgramMixesTheEdgeColourByItsNeighbours) {
    struct EdgeCase {
        uint32_t coverage;
        float threshold;
    };
    // One case on each side of the threshold and one at zero. Coverage 153 is r = 0.6 and an edge
    // share of 1 - 5.8 / 9 = 0.356: above 0.2 it's rescaled to 0.156 / 0.8 = 0.194, below 0.5 it's
    // used as it is. Coverage 25 with threshold 0 gives 0.80 unchanged.
    const EdgeCase cases[] = {{153, 0.2f}, {153, 0.5f}, {25, 0.0f}};
    for (const EdgeCase& e : cases) {
        SCOPED_TRACE("coverage " + std::to_string(e.coverage) + ", threshold " + std::to_string(e.threshold));
        const uint32_t texel = Pack(e.coverage, 0, 0, 255);
        programTexture = MakeTexture({texel, texel, texel, texel}, 2, 2);
        ASSERT_TRUE(programTexture);
        // Static so that the lambda below can reach it without a capture, which a plain function
        // pointer wouldn't allow. It's set anew for each case.
        static float s_threshold;
        s_threshold = e.threshold;
        Zant::Gra::Renderer::CGraParameterCallback callback;
        callback.function = [](void*, const intrusive_ptr<Zant::Gra::CGraShaderParameterBufferBase>& buffer) {
            const float edge[3] = {1, 0, 0};
            Zant::Gra::SetShaderParameterByName(buffer->shader.get(), buffer.get(), "EdgeColor", 0, 3, edge, 2);
            Zant::Gra::SetShaderParameterByName(buffer->shader.get(), buffer.get(), "EdgeThreshold", 0, 1,
                                                &s_threshold, 2);
        };
        openPass();
        // In force only around this one draw; the empty callback after it keeps later draws from
        // setting edge parameters on other shaders.
        renderer->setParameterCallback(callback);
        // Blue text against a red edge keeps the two shares apart: red reads k and blue reads 1 -
        // k. The vertex alpha is 0 while the expected alpha is r, so alpha must come from the
        // coverage.
        drawProgram(kGraUtilEdge, Pack(0, 0, 255, 0));
        renderer->setParameterCallback({});
        ASSERT_NO_FATAL_FAILURE(finish());
        const float r = static_cast<float>(e.coverage) / 255.0f;
        const float edgeShare = 1 - (8 * r + 1) / 9;
        const float k = e.threshold < edgeShare ? (edgeShare - e.threshold) / (1 - e.threshold) : edgeShare;
        EXPECT_TRUE(near(8, 8, {k, 0, 1 - k, r}));
    }
}

// ---------------------------------------------------------------- the set

TEST_F(GraUtilTest, TheSetHoldsTwelveProgramsUnderSixPresetsWithFormatsThatBuildTheirInput) {
    const char* const expectedFormat[kGraUtilProgramCount] = {
        "GraUtil_VC",  "GraUtil_VCT", "GraUtil_VT",  "GraUtil_VC",  "GraUtil_VCT", "GraUtil_VT",
        "GraUtil_VC",  "GraUtil_VCT", "GraUtil_VCT", "GraUtil_VCT", "GraUtil_VCT", "GraUtil_VCT"};
    // A position takes 12 bytes, a colour 4 and a texture coordinate 8: 12 + 4 = 16, 12 + 4 + 8 =
    // 24 and 12 + 8 = 20.
    const uint32_t strides[kGraUtilProgramCount] = {16, 24, 20, 16, 24, 20, 16, 24, 24, 24, 24, 24};
    for (int32_t p = 0; p < kGraUtilProgramCount; ++p) {
        SCOPED_TRACE("program " + std::to_string(p));
        ASSERT_NE(g_GraUtil->formats[p], nullptr);
        // Compares pointers: the set must hold the very format registered under that name, not an
        // equal copy.
        EXPECT_EQ(g_GraVertexFormats->findFormat(expectedFormat[p]), g_GraUtil->formats[p]);
        EXPECT_EQ(g_GraUtil->formats[p]->stride, strides[p]);
        for (int32_t v = 0; v < kGraUtilVariantCount; ++v) {
            Zant::Gra::CGraShader* shader = g_GraUtil->shader(p, v);
            ASSERT_NE(shader, nullptr);
            // Each shader carries the blend preset of its variant number, compared byte for byte.
            EXPECT_EQ(std::memcmp(&shader->blendKey, &Zant::Gra::g_GraBlendPresets[v], sizeof shader->blendKey), 0);
        }
        // The program's inputs are exactly its format's elements.
        const gpu::ShaderCode* code = gpu::ReflectShader(g_GraUtil->vertexCode[p], sizeof(gpu::ShaderCode));
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->inputCount, g_GraUtil->formats[p]->elementCount);
    }
    // An index equal to the count is the first one out of range and must give null.
    EXPECT_EQ(g_GraUtil->shader(kGraUtilProgramCount, 0), nullptr);
    EXPECT_EQ(g_GraUtil->shader(0, kGraUtilVariantCount), nullptr);
    TermGraUtil();
    EXPECT_EQ(g_GraUtil, nullptr);
    EXPECT_EQ(g_GraUtilCameras, nullptr);
    // Also leaves a running set for TearDown to end.
    InitGraUtil();  // a second start finds its formats registered
    ASSERT_NE(g_GraUtil, nullptr);
    EXPECT_EQ(g_GraUtil->formats[0], g_GraVertexFormats->findFormat("GraUtil_VC"));
}

TEST_F(GraUtilTest, EveryProgramAgreesWithItsTable) {
    int checked = 0;
    for (const gpu::StoredProgram* entry = gpu::StoredProgram::first(); entry; entry = entry->next()) {
        const std::string name = entry->code().name;
        // Finding the prefix at position 0 means the name starts with it; programs of other parts
        // are passed over.
        if (name.rfind("grautil.", 0) != 0) continue;
        char message[1024];
        EXPECT_EQ(gpu::CheckStoredProgram(g_GraMgr->device, &entry->code(), sizeof(gpu::ShaderCode), message,
                                          sizeof message),
                  gpu::kOk)
            << name << ": " << message;
        ++checked;
    }
    // Without a count the loop would pass even if no program were registered. It has to be raised
    // when a program is added.
    EXPECT_EQ(checked, 15);  // three vertex and twelve pixel programs
}

// ---------------------------------------------------------------- primitives' rules

TEST_F(GraUtilTest, PrimitivesOutsideAnOpenPassRecordNothing) {
    // Reads the list through the renderer on each call, so it counts whichever list is current.
    const auto count = [&] { return renderer->currentList->count; };
    const uint64_t before = count();
    GraUtilFillRect(0, 0, 0, 16, 16, kColor, 0);
    GraUtilDrawTexture(texture, 0, 0, 0, 16, 16, 0, 0, 1, 1, 0, 0, 0, nullptr, 0);
    EXPECT_EQ(count(), before);
    openPass();
    // Opening a pass may record commands of its own, so the base count is taken again here.
    const uint64_t opened = count();
    GraUtilFillRect(0, 0, 0, 16, 16, kColor, 0);
    EXPECT_EQ(count(), opened + 1);
    // Two more reasons to record nothing inside an open pass: no renderer, and a texture draw
    // without a texture.
    g_GraUtilRenderer = nullptr;
    GraUtilFillRect(0, 0, 0, 16, 16, kColor, 0);
    g_GraUtilRenderer = renderer;
    GraUtilDrawTexture(nullptr, 0, 0, 0, 16, 16, 0, 0, 1, 1, 0, 0, 0, nullptr, 0);
    EXPECT_EQ(count(), opened + 1);
    renderer->endPass();
    const uint64_t closed = count();
    // A draw that's refused must not keep a reference to the texture either, so the count is
    // compared across the call.
    const int32_t references = texture->refCount.load();
    GraUtilDrawPrimitivesTex(texture, kTexturedQuad, 4, 3, 0);
    EXPECT_EQ(count(), closed);
    EXPECT_EQ(texture->refCount.load(), references) << "the texture handed in is released";
}

TEST_F(GraUtilTest, TheSortKeyIsTheDepthOrTheVerticesMeanDepth) {
    // The key of the newest command, or -1 for an empty list, which none of the expected depths
    // equals.
    const auto lastKey = [&] {
        const auto& list = *renderer->currentList;
        return list.count ? list.commands[list.count - 1].draw.primaryKey : -1.0f;
    };
    static const stcGraUtilVertexVC points[] = {{1, 1, 0.2f, kColor}, {2, 2, 0.4f, kColor}, {3, 3, 0.9f, kColor}};
    static const stcGraUtilVertexVCT quad[] = {{4, 4, 0.5f, kTint, 0, 0}, {12, 4, 0.5f, kTint, 1, 0},
                                               {4, 12, 0.1f, kTint, 0, 1}, {12, 12, 0.1f, kTint, 1, 1}};
    openPass();
    GraUtilFillRect(0, 0, 0.25f, 4, 4, kColor, 0);
    EXPECT_FLOAT_EQ(lastKey(), 0.25f);
    GraUtilDrawLine3D(0, 0, 0.75f, 4, 4, 0.1f, kColor, 0);
    EXPECT_FLOAT_EQ(lastKey(), 0.75f) << "the first end's depth";
    // (0.2 + 0.4 + 0.9) / 3 = 0.5. The quad after it averages 0.5, 0.5, 0.1 and 0.1 to 0.3.
    GraUtilDrawPoints(points, 3, 0, 0);
    EXPECT_FLOAT_EQ(lastKey(), 0.5f);
    GraUtilDrawPrimitivesTex(texture, quad, 4, 3, 0);
    EXPECT_FLOAT_EQ(lastKey(), 0.3f);
    // The same points as before, whose mean is 0.5, but a key handed in directly takes precedence.
    GraUtilDrawVerticesVC(renderer, 0.6f, points, 3, 0);
    EXPECT_FLOAT_EQ(lastKey(), 0.6f);
    renderer->endPass();
}

// When the frame's memory is used up a primitive records nothing.
TEST_F(GraUtilTest, AFullFrameRegionRecordsNothing) {
    openPass();
    const uint64_t before = renderer->currentList->count;
    const uint32_t used = g_GraFrameAllocator->generalUsed;
    // Makes the region look full without allocating. The old mark is put back before the pass
    // ends, so that the rest of the test and its cleanup can allocate again.
    g_GraFrameAllocator->generalUsed = g_GraFrameAllocator->generalCapacity;
    GraUtilFillRect(0, 0, 0, 16, 16, kColor, 0);
    GraUtilDrawRectLines(0, 0, 0, 16, 16, kColor, 0);
    GraUtilDrawLine(0, 0, 0, 16, 16, kColor, 0);
    GraUtilDrawTexture(texture, 0, 0, 0, 16, 16, 0, 0, 1, 1, 0, 0, 0, nullptr, 0);
    g_GraFrameAllocator->generalUsed = used;
    EXPECT_EQ(renderer->currentList->count, before);
    renderer->endPass();
}

TEST_F(GraUtilTest, VariantMinusOneIsTheDefaultNoBlending) {
    EXPECT_EQ(GraUtilResolveVariant(-1), 0);
    EXPECT_EQ(GraUtilResolveVariant(3), 3);
    openPass();
    GraUtilFillRect(0, 0, 0, 16, 16, kColor, -1);
    ASSERT_NO_FATAL_FAILURE(finish());
    // kColor is half transparent, so a blended result would differ: alpha blending would give red
    // 120 instead of 200.
    EXPECT_TRUE(near(8, 8, kC));
}

TEST_F(GraUtilTest, DrawRectColoursTheCornersInStripOrder) {
    const uint32_t colors[4] = {Pack(255, 0, 0, 255), Pack(0, 255, 0, 255), Pack(0, 0, 255, 255),
                                Pack(255, 255, 255, 255)};
    openPass();
    GraUtilDrawRect(0, 0, 0, 16, 16, colors, 0);
    ASSERT_NO_FATAL_FAILURE(finish());
    // Each corner pixel lies within a sixteenth of its corner's colour.
    const struct {
        uint32_t x, y;
        int corner;
    } corners[] = {{0, 0, 0}, {15, 0, 1}, {0, 15, 2}, {15, 15, 3}};
    // The centre of pixel (0, 0) is half a pixel from both edges, which leaves its corner a weight
    // of 1 - 2 x 0.5 / 16 = 0.9375. The 0.07 allows for that 0.0625 and for rounding. Alpha is 255
    // at every corner and isn't compared.
    for (const auto& c : corners) {
        const Rgba want = Unpack(colors[c.corner]), got = pixel(c.x, c.y);
        EXPECT_NEAR(got.r, want.r, 0.07f) << c.corner;
        EXPECT_NEAR(got.g, want.g, 0.07f) << c.corner;
        EXPECT_NEAR(got.b, want.b, 0.07f) << c.corner;
    }
}

TEST_F(GraUtilTest, DrawTextureRecordsItsClientModeFromTheVariantGiven) {
    openPass();
    // -1 resolves to variant 0 and yet records mode 1, so the mode follows the number as given,
    // before it's resolved.
    for (int32_t variant : {0, -1, 1}) {
        GraUtilDrawTexture(texture, 0, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0, 0, nullptr, variant);
        EXPECT_EQ(renderer->renderState.clientMode(), variant != 0 ? 1u : 0u) << variant;
    }
    renderer->endPass();
}

// A colour byte of 128 stands a little above one half: it keeps the texel
// and adds 1/255; 64 halves it.
TEST_F(GraUtilProgramTest, BrightProgramsTreatHalfAsNeutral) {
    programTexture = MakeTexture(std::vector<uint32_t>(4, Pack(100, 100, 100, 255)), 2, 2);
    ASSERT_TRUE(programTexture);
    openPass();
    drawProgram(kGraUtilTextureBright, Pack(128, 64, 255, 255));
    ASSERT_NO_FATAL_FAILURE(finish());
    const Rgba got = pixel(8, 8);
    // Compared exactly, since the tolerance of near would also accept an unchanged 100. Blue at
    // 255 gives 100 + 255 and saturates.
    EXPECT_EQ(std::lround(got.r * 255), 101);
    EXPECT_NEAR(got.g * 255, 50.2f, 1.0f);
    EXPECT_EQ(std::lround(got.b * 255), 255);
}

// ---------------------------------------------------------------- pictures and retained quads

TEST_F(GraUtilTest, APictureOfScaleZeroDrawsAtTheTexturesSize) {
    // Both scales are 0, so the 2 x 2 texture covers pixels 4 and 5 each way, one texel to a
    // pixel. The grey texel keeps its alpha of 128, so the picture is drawn without blending.
    GraUtilPicture* picture = GraUtilPicture::create(texture, 4, 4, 0, 0, 0);
    ASSERT_NE(picture, nullptr);
    openPass();
    picture->draw();
    ASSERT_NO_FATAL_FAILURE(finish());
    EXPECT_TRUE(near(4, 4, Unpack(kTexels[0])));
    EXPECT_TRUE(near(5, 5, Unpack(kTexels[3])));
    EXPECT_TRUE(near(6, 6, Unpack(kBackground)));
    // A new picture starts with one reference of its own. The extra addRef and release cancel out,
    // and only the release after them ends the picture and its hold on the texture.
    const int32_t references = texture->refCount.load();
    picture->addRef();
    picture->release();
    EXPECT_EQ(texture->refCount.load(), references);
    picture->release();
    EXPECT_EQ(texture->refCount.load(), references - 1) << "the last release lets the texture go";
}

TEST_F(GraUtilTest, APictureWithoutTextureBlacksOutTheRenderArea) {
    // The position (4, 4) doesn't limit the result: both opposite corners of the target must turn
    // opaque black.
    GraUtilPicture* picture = GraUtilPicture::create(nullptr, 4, 4, 0, 1, 1);
    ASSERT_NE(picture, nullptr);
    openPass();
    picture->draw();
    ASSERT_NO_FATAL_FAILURE(finish());
    EXPECT_TRUE(near(0, 0, {0, 0, 0, 1}));
    EXPECT_TRUE(near(15, 15, {0, 0, 0, 1}));
    picture->release();
}

TEST_F(GraUtilTest, RetainedQuadsDrawAsMeshInstances) {
    // The two quads share the target: the colour takes columns 0 to 7 and the texture 8 to 15,
    // both at full height. Each probe therefore belongs to one of them.
    intrusive_ptr<Zant::Gra::CGraMeshInstance> color = GraUtilCreateColorQuad(0, kColor, 0, 0, 0, 8, 16, 0);
    intrusive_ptr<Zant::Gra::CGraMeshInstance> textured =
        GraUtilCreateTextureQuad(0, Pack(255, 255, 255, 255), texture, 8, 0, 0, 8, 16, 0);
    ASSERT_TRUE(color);
    ASSERT_TRUE(textured);
    EXPECT_EQ(color->mesh->format, g_GraUtil->formats[kGraUtilColor]);
    EXPECT_EQ(textured->mesh->format, g_GraUtil->formats[kGraUtilTexture]);
    openPass();
    renderer->drawMeshInstance(0, 0, color, color->parameters);
    renderer->drawMeshInstance(0, 0, textured, textured->parameters);
    ASSERT_NO_FATAL_FAILURE(finish());
    EXPECT_TRUE(near(3, 8, kC));
    // Pixel (9, 2) samples u = 1.5 / 8, v = 2.5 / 16, the red texel; (14, 13) samples 6.5 / 8 and
    // 13.5 / 16, the grey one.
    EXPECT_TRUE(near(9, 2, Unpack(kTexels[0])));
    EXPECT_TRUE(near(14, 13, Unpack(kTexels[3])));
    EXPECT_TRUE(GraUtilCreateStructuredMeshInstance(9, 1, 6, 2, 0));
    EXPECT_TRUE(GraUtilCreateSegmentsMeshInstance(0, 1, 6, 2, 0));
    // A program number one past the set yields a null pointer rather than an instance.
    EXPECT_FALSE(GraUtilCreateStructuredMeshInstance(kGraUtilProgramCount, 0, 6, 2, 0));
}

}  // namespace
