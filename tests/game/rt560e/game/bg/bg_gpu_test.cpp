// The backdrop drawn through the presentation layer under the X server and
// read back: the mirrored tile pattern of the gradient and the layer slots.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/system/arc_motion.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/tovtxffile.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "gra/gra_mgr.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/image_writers.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace {

using tisk_test::Rgb;

// Coarse colour classes, so a check doesn't depend on exact interpolated values. Black, white and
// blends all land in kGrey, so kGrey also stands for "nothing was drawn here".
enum class Tone { kRed, kBlue, kGreen, kGrey };

// A pure tone needs its own channel above 100 and both others below 60. (126, 0, 2) is red, while
// (90, 0, 38), part of the way from red to blue, is grey.
Tone ToneOf(const Rgb& c) {
    if (c.r > 100 && c.b < 60 && c.g < 60) return Tone::kRed;
    if (c.b > 100 && c.r < 60 && c.g < 60) return Tone::kBlue;
    if (c.g > 100 && c.r < 60 && c.b < 60) return Tone::kGreen;
    return Tone::kGrey;
}

const char* Name(Tone t) {
    switch (t) {
        case Tone::kRed: return "red";
        case Tone::kBlue: return "blue";
        case Tone::kGreen: return "green";
        default: return "grey";
    }
}

class BgGpuTest : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // The base SetUp can skip the test, and then neither the presentation nor g_Bg is touched.
        // The test bodies repeat the check together with HasFailure, since a non-fatal failure in
        // SetUp does not stop the body from running.
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        g_Bg = {};
        gBgInit();
        gClearGameFlags();
    }
    void TearDown() override {
        // This must come before the wipe: gBgInit releases the textures the layers still hold, and
        // zeroing g_Bg first would lose the pointers to them.
        gBgInit();
        g_Bg = {};
        // The wrappers refer to engine textures, so they go before the presentation layer is
        // stopped.
        textures.clear();
        stopPresentation();
        GraphicsTest::TearDown();
    }

    // A one-colour texture of 16 x 16 texels.
    clsTovTexture* solid(uint32_t argb) {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 16 * 16; ++i) {
            // The bytes go lowest first, which gives the blue, green, red, alpha order of the
            // format below: 0xFFFF0000 becomes 00 00 FF FF, an opaque red.
            bytes.insert(bytes.end(), {uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), uint8_t(argb >> 24)});
        }
        Zant::Gra::CGraTexPtr engine = g_GraTexMgr->createTexture(
            bytes.data(), 16, 16, uint32_t(bytes.size()), Zant::Gra::kTexFormatB8G8R8A8, 0, "BgLayer", 0, false, false);
        // A fatal assertion needs a void function, so a failed creation is only recorded here.
        EXPECT_TRUE(engine);
        textures.push_back(std::make_unique<clsTovTexture>());
        clsTovTexture* texture = textures.back().get();
        texture->mAppendFrame(engine.get());
        texture->mWidth = 16;
        texture->mHeight = 16;
        return texture;
    }

    // Owns what solid() returns. Callers hold raw pointers, which stay valid while the vector
    // grows because only the unique_ptrs move; they die in TearDown.
    std::vector<std::unique_ptr<clsTovTexture>> textures;
};

struct PatternCase {
    // Becomes the suffix of the test's name, so only letters, digits and underscores will do.
    const char* name;
    int32_t flags;
    Tone leftEdges[3];  // a few pixels into each of the three columns
};

class BgPatternGpuTest : public BgGpuTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(BgPatternGpuTest, ThreeColumnsMirrorAsTheFlagsSay) {
    if (IsSkipped() || HasFailure()) return;
    const PatternCase& c = GetParam();
    // Red on the left corners, blue on the right: a mirrored cell starts blue.
    const int32_t red[4] = {128, 0, 0, 128};
    const int32_t blue[4] = {0, 0, 128, 128};
    // Arguments one and three are the left corners, two and four the right ones, so the colour
    // changes only from left to right.
    gBgSetGradientColours(red, blue, red, blue);
    gBgSetTileGrid(3, 1);
    gBgSetPatternFlags(c.flags, 1);
    const auto pixels = frame([] { gBgDrawTilePattern(); });
    // Each of the three cells is 960 / 3 + 1 = 321 wide, so the columns start at multiples of 321.
    // Four pixels further in, the colour of the edge still dominates the blend.
    const int columnsLeft[3] = {0, 321, 642};
    for (int i = 0; i < 3; ++i) {
        // Rows near the top, middle and bottom must agree, which shows that the single row of
        // cells covers the full height.
        for (int y : {20, 272, 520}) {
            const Rgb at = this->at(pixels, columnsLeft[i] + 4, y);
            EXPECT_EQ(ToneOf(at), c.leftEdges[i])
                << "column " << i << " y " << y << ": " << at.r << "," << at.g << "," << at.b << " not "
                << Name(c.leftEdges[i]);
        }
    }
}

// With no flags the odd column is the mirrored one, so only the middle starts blue. Bit 4 (value
// 16) swaps the choice when the column count is odd: the outer two start blue and the middle
// starts red.
INSTANTIATE_TEST_SUITE_P(Pattern, BgPatternGpuTest,
                         ::testing::Values(PatternCase{"Plain", 0, {Tone::kRed, Tone::kBlue, Tone::kRed}},
                                           PatternCase{"Bit4", 16, {Tone::kBlue, Tone::kRed, Tone::kBlue}}),
                         [](const testing::TestParamInfo<PatternCase>& info) { return std::string(info.param.name); });

TEST_F(BgGpuTest, EnabledSlotsDrawTheirImagesAndOthersDrawNothing) {
    if (IsSkipped() || HasFailure()) return;
    stcTxfFile* green = gBgGetLayer(0);
    stcTxfFile* red = gBgGetLayer(1);
    gBgResetLayerParams();
    // The reset leaves every layer's alpha at 0: made opaque here.
    for (stcBgLayerParams& params : g_Bg.mLayerParams) params.mValues[11] = 1.0f;
    green->mCurrent = solid(0xFF00FF00);
    red->mCurrent = solid(0xFFFF0000);
    // gBgInit leaves slot 0 enabled but with image -1, so gBgDrawLayers would have nothing to show
    // without this.
    g_Bg.mLayerImage[0] = 0;

    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas capture nothing and reach their
        // state through g_Bg.
        void (*draw)();
        Tone expected;
    };
    // The grey cases are refusals: image 3 and slot 3 lie past the last index, 2, and slot 1 has a
    // valid red image but is disabled after gBgInit.
    const Case cases[] = {
        {"slot 0 with image 0", [] { gBgDrawLayers(0); }, Tone::kGreen},
        {"slot 0 with image 1", [] { gBgDrawLayer0(1, 0); }, Tone::kRed},
        {"image 3", [] { gBgDrawLayer(0, 3, 0); }, Tone::kGrey},
        {"slot 3", [] { gBgDrawLayer(3, 0, 0); }, Tone::kGrey},
        {"disabled slot 1", [] { gBgDrawLayer(1, 1, 0); }, Tone::kGrey},
    };
    for (const Case& c : cases) {
        const auto pixels = frame(c.draw);
        const Rgb centre = at(pixels, 480, 272);
        EXPECT_EQ(ToneOf(centre), c.expected) << c.name << ": " << centre.r << "," << centre.g << "," << centre.b;
    }

    // A layer moved down by y leaves the top of the screen to what lies under it.
    const auto moved = frame([] { gBgDrawLayers(200); });
    // With an offset of 200, row 100 lies above the moved layer and row 300 inside it.
    EXPECT_EQ(ToneOf(at(moved, 480, 100)), Tone::kGrey);
    EXPECT_EQ(ToneOf(at(moved, 480, 300)), Tone::kGreen);

    // The textures are the test's own.
    green->mCurrent = nullptr;
    // If these stayed set, gBgInit in TearDown would release textures that the vector also owns.
    red->mCurrent = nullptr;
}

TEST_F(BgGpuTest, TheLooseImageComesFromTheCurrentArchiveAndOnlyAnImageCounts) {
    if (IsSkipped() || HasFailure()) return;
    fixtures::TgaFile tga;
    tga.width = 4;
    tga.height = 2;
    tga.pixels.assign(4 * 2 * 4, 0x80);
    // The archive has to be on disk before gLoadAnmHiTables below opens it.
    fixtures::WriteFileBytes(folder.path() / "Data/DATA/ANM_HI.dat",
                             fixtures::MakeArchive({{"title.tga", fixtures::MakeTgaFile(tga)},
                                                    {"broken.tga", std::vector<uint8_t>(40, 0x5A)}}));
    stcLanguageInfo* language = gGetLanguageInfo();
    // The language is global state, so it is put back at the end for later tests.
    const uint32_t saved = language->mTextLanguage;
    // Japanese has no language archive: the base one is current.
    gSetLanguageInfo(language, 1);
    gLoadAnmHiTables();
    ASSERT_TRUE(gGetMainArchive());

    EXPECT_EQ(gBgLoadImage("title.tga"), 0);
    ASSERT_NE(g_Bg.mImage, nullptr);
    EXPECT_EQ(g_Bg.mImage->mWidth, 4);
    EXPECT_EQ(g_Bg.mImage->mHeight, 2);
    // Kept to show that a failed lookup leaves the very same object in place, not just an equal
    // one.
    clsTovTexture* shown = g_Bg.mImage;
    // A name the archive lacks changes nothing.
    EXPECT_EQ(gBgLoadImage("other.tga"), -1);
    EXPECT_EQ(g_Bg.mImage, shown);
    // Bytes no decoder takes replace it with no image, and say so.
    EXPECT_EQ(gBgLoadImage("broken.tga"), -1);
    EXPECT_EQ(g_Bg.mImage, nullptr);

    gBgReleaseImage();
    gReleaseAnmHiTables();
    gSetLanguageInfo(language, saved);
}

clsTovTexture* g_RegistryTexture = nullptr;
// The drawn case below passes texture id 5, yet only 37 is answered: the id is translated on its
// way to the lookup. Id 6 must not arrive as 37.
clsTovTexture* RegistryTexture(int32_t id) { return id == 37 ? g_RegistryTexture : nullptr; }

// Three conditions are tested one at a time against a case that meets them all, and the return
// value has to agree with the pixels.
TEST_F(BgGpuTest, TheTexturePatternDrawsOnlyWhileEnabledWithAFoundTextureAndSomeAlpha) {
    if (IsSkipped() || HasFailure()) return;
    g_RegistryTexture = solid(0xFF00FF00);
    stcUiSources sources{};
    sources.mGetTexture = RegistryTexture;
    gSetUiSources(sources);

    const int32_t full[4] = {128, 128, 128, 128};
    // Differs from full only in the fourth component, the alpha.
    const int32_t clear[4] = {128, 128, 128, 0};
    struct Case {
        const char* name;
        uint8_t enabled;
        int32_t textureId;
        const int32_t* colour;
        bool drawn;
    };
    const Case cases[] = {
        {"enabled", 1, 5, full, true},
        {"disabled", 0, 5, full, false},
        {"no such texture", 1, 6, full, false},
        {"alpha 0", 1, 5, clear, false},
    };
    for (const Case& c : cases) {
        g_Bg.mEnabled = c.enabled;
        bool answered = false;
        // Starts as false in each round, so a draw that never ran cannot count as an answer.
        const auto pattern = frame([&] { answered = gBgDrawTexturePattern(c.textureId, c.colour); });
        EXPECT_EQ(answered, c.drawn) << c.name;
        EXPECT_EQ(ToneOf(at(pattern, 480, 272)) == Tone::kGreen, c.drawn) << c.name;
    }

    // The sources are global. They are cleared so that no later test looks up a texture that
    // TearDown has freed.
    gSetUiSources(stcUiSources{});
    g_RegistryTexture = nullptr;
}

}  // namespace
