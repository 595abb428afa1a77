// The interface drawing fed by the game's loading side, on the device: the
// start-up load program runs over fixture packs through the load queue, and
// then an interface part by id and a text draw from what it loaded. Before
// the program has run, the same calls draw nothing.

#include "game/add/pc/interface_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/mtx/mathutl.h"
#include "file/file_mgr.h"
#include "framework/gra_util.h"
#include "game/add/system/load/loadqueue/loadqueue_database.h"
#include "game/add/system/load/loadqueue/resource_managers.h"
#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/sound/tov_sound.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "gra/gra_mgr.h"
#include "gra/gra_render_target.h"
#include "gra/gra_renderer.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/image_writers.h"
#include "tests/fixtures/sample_fonts.h"
#include "tests/fixtures/sound_table_writer.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/fixtures/wait.h"
#include "tests/gra/gpu_read.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"
#include "tests/gra/gra_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

using tisk_test::Rgb;

constexpr int32_t kPart = 10003;          // a status mark of texture 0
constexpr uint32_t kPartColour = 0xFFC02000;  // 0xAARRGGBB
constexpr uint32_t kGlyphColour = 0x20E040;   // 0xRRGGBB
constexpr Rgb kBackground = {64, 64, 64};

// A solid 32-bit TGA.
Bytes SolidTga(uint16_t width, uint16_t height, uint32_t argb) {
    fixtures::TgaFile file;
    file.width = width;
    file.height = height;
    for (int i = 0; i < width * height; ++i) {
        file.pixels.insert(file.pixels.end(),
                           {uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), uint8_t(argb >> 24)});
    }
    return fixtures::MakeTgaFile(file);
}

class InterfaceHooksGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        savedLanguage = gGetLanguageInfo()->mTextLanguage;
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        gInstallFontLanguageQuery();

        // What the game's start-up makes before the boot runs the program.
        queue.mInit();
        g_LoadQueueMgr = &queue;
        g_PcTables = &tables;
        g_ResourceRegistry = &registry;
        g_FontManager = new clsFontManager;
        gSetEncyclopediaRebuild(gAfterDatabaseTables);
        gInstallInterfaceHooks();
        hooked = true;
    }
    void TearDown() override {
        if (hooked) {
            gRemoveInterfaceHooks();
            gSetEncyclopediaRebuild(nullptr);
            delete g_FontManager;
            g_FontManager = nullptr;
            registry.mRelease();
            g_ResourceRegistry = nullptr;
            g_PcTables = nullptr;
            g_LoadQueueMgr = nullptr;
            queue.mFreePool();
            tovSetSoundTables(nullptr);
            gClearDatabaseTables();
            gSetLanguageInfo(gGetLanguageInfo(), savedLanguage);
            tovSetTextLanguageQuery(nullptr);
        }
        stopPresentation();
        GraphicsTest::TearDown();
    }

    void write(const std::string& path, const Bytes& bytes) { fixtures::WriteFileBytes(folder.path() / path, bytes); }

    // Texture 0 in the shared texture pack, the part table in the English
    // database archive, one glyph in the default font pack; every other pack
    // of the program is missing (it names them and goes on).
    void writePacks() {
        write("Data/DATA/TEXTURE.dat", fixtures::MakeArchive({{"ministatus_01.qbtx", SolidTga(16, 16, kPartColour)}}));
        const Bytes parts = fixtures::MakeTextureInfoTable({{kPart + 1, 0, 0, 4, 4, 10, 10},
                                                            {kPart, 0, 0, 16, 16, 40, 30},
                                                            {10002, 0, 0, 8, 8, 8, 8}});
        write("Data/DATA/EN/DATABASE_EN.dat", fixtures::MakeDatabaseArchive(1, 2, {}, {}, {{"TextureInfo.dat", parts}}));
        write("Data/DATA/FONT.dat",
              fixtures::MakeFontArchive(fixtures::MakeFfmTable(20, 20, {fixtures::GlyphCode(U'A')}),
                                        {fixtures::MakeCellGlyphPage(20, 20, 1, {kGlyphColour})}));
    }

    // Frames of the file step and the queue until nothing is queued.
    // The effect bank is none of this test's business: without the effect
    // player the program does not wait for it.
    bool runProgram() {
        clsSound_SE* effects = g_SoundSE;
        g_SoundSE = nullptr;
        gRunStartupLoadProgram();
        const bool emptied = fixtures::WaitUntil([&] {
            UpdateFile();
            queue.mUpdate();
            return !queue.mIsAnyQueued();
        });
        g_SoundSE = effects;
        return emptied;
    }

    static bool near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8; }
    // Pixels of the rectangle in the colour.
    static int count(const std::vector<gra_test::Texel>& pixels, int x0, int y0, int x1, int y1, Rgb colour) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) n += near(at(pixels, x, y), colour);
        }
        return n;
    }

    // The part at (100, 100), its own size 40 x 30, and "A" at (300, 100).
    void drawScreen() {
        gDrawUiPart(0, 100, 100, 20, -1, -1, kPart, kUiColorWhite, 7, 1);
        gDrawText(300, 100, 20, white, "A", 7, 0);
    }

    const int32_t white[4] = {128, 128, 128, 128};
    clsLoadQueueManager queue;
    stcPcTableSet tables;
    clsResourceRegistry registry;
    uint32_t savedLanguage = 0;
    bool hooked = false;
};

TEST_F(InterfaceHooksGpu, APartAndATextDrawFromWhatTheStartupProgramLoaded) {
    const Rgb part = {int(kPartColour >> 16 & 0xFF), int(kPartColour >> 8 & 0xFF), int(kPartColour & 0xFF)};
    const Rgb glyph = {int(kGlyphColour >> 16 & 0xFF), int(kGlyphColour >> 8 & 0xFF), int(kGlyphColour & 0xFF)};

    // Nothing loaded yet: no part row, no texture, no glyph.
    EXPECT_EQ(gFindTextureInfo(kPart), nullptr);
    ASSERT_NE(gGetUiSources().mGetText, nullptr);
    EXPECT_STREQ(gGetUiSources().mGetText(1), "") << "no text list yet: the empty text";
    const auto before = frame([&] { drawScreen(); });
    EXPECT_EQ(count(before, 90, 90, 360, 150, kBackground), 270 * 60) << "nothing drawn before the program";

    writePacks();
    testing::internal::CaptureStderr();
    const bool emptied = runProgram();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(emptied) << err;

    // The rows of the loaded table itself, sorted, are what the lookup finds.
    const stcTextureInfo* row = gFindTextureInfo(kPart);
    ASSERT_NE(row, nullptr) << err;
    EXPECT_EQ(row, tables.mTextureInfo.mFind(kPart));
    EXPECT_EQ(row->mWidth, 40);
    EXPECT_EQ(row->mHeight, 30);
    ASSERT_NE(gGetUiTexture(0), nullptr);
    EXPECT_GT(gGetTextWidth("A", 1.0f), 0);

    const auto after = frame([&] { drawScreen(); });
    // The part covers 100-140 x 100-130 in its texture's colour and no more.
    EXPECT_TRUE(near(at(after, 120, 115), part));
    EXPECT_GE(count(after, 100, 100, 140, 130, part), 40 * 30 * 95 / 100);
    EXPECT_TRUE(near(at(after, 145, 115), kBackground));
    EXPECT_TRUE(near(at(after, 120, 135), kBackground));
    // The glyph's cell colour lands beside (300, 100).
    EXPECT_GT(count(after, 290, 90, 340, 140, glyph), 20);
}

// The sample's default font, loaded by the start-up program, draws words a
// player can tell apart: the title's "New game" and "Load" leave ink of their
// own widths and shapes, and one word drawn at two places leaves the same ink
// at both.
TEST_F(InterfaceHooksGpu, TheSampleFontDrawsEachWordInItsOwnShape) {
    std::vector<uint8_t> pack;
    std::string reason;
    if (!fixtures::MakeSampleFontPack(fixtures::SampleFontSet::kDefault, {}, &pack, &reason)) GTEST_SKIP() << reason;
    write("Data/DATA/FONT.dat", pack);
    testing::internal::CaptureStderr();
    const bool emptied = runProgram();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(emptied) << err;

    constexpr int kBoxWidth = 160, kBoxHeight = 32;
    const auto pixels = frame([&] {
        gDrawText(100, 100, 20, white, "New game", 7, 0);
        gDrawText(100, 200, 20, white, "Load", 7, 0);
        gDrawText(500, 100, 20, white, "New game", 7, 0);
    });
    // The ink of the box from (x, y - 4): true where the glyphs lie.
    const auto ink = [&](int x, int y) {
        std::vector<bool> mask;
        for (int dy = 0; dy < kBoxHeight; ++dy) {
            for (int dx = 0; dx < kBoxWidth; ++dx) {
                const Rgb c = at(pixels, x + dx, y - 4 + dy);
                mask.push_back(c.r + c.g + c.b > 3 * 160);
            }
        }
        return mask;
    };
    const auto inkCount = [](const std::vector<bool>& mask) { return std::count(mask.begin(), mask.end(), true); };
    // The right end of the ink.
    const auto inkRight = [&](const std::vector<bool>& mask) {
        int right = -1;
        for (size_t i = 0; i < mask.size(); ++i) {
            if (mask[i]) right = std::max(right, static_cast<int>(i % kBoxWidth));
        }
        return right;
    };
    const std::vector<bool> newGame = ink(100, 100), load = ink(100, 200), newGameAgain = ink(500, 100);
    EXPECT_GT(inkCount(newGame), 150) << "the letters of New game are drawn";
    EXPECT_GT(inkCount(load), 80) << "the letters of Load are drawn";
    EXPECT_LT(inkCount(newGame), kBoxWidth * kBoxHeight / 3) << "letters, not a block";
    EXPECT_EQ(newGame, newGameAgain) << "a word's ink is its own wherever it is drawn";
    size_t differing = 0;
    for (size_t i = 0; i < newGame.size(); ++i) differing += newGame[i] != load[i];
    EXPECT_GT(differing, 100u) << "New game and Load differ in shape";
    // Their widths follow the layout's advances: the measured width of each.
    EXPECT_NEAR(inkRight(newGame), gGetTextWidth("New game", 1.0f), 4);
    EXPECT_NEAR(inkRight(load), gGetTextWidth("Load", 1.0f), 4);
    EXPECT_GT(gGetTextWidth("New game", 1.0f), gGetTextWidth("Load", 1.0f) + 40);
}

}  // namespace
