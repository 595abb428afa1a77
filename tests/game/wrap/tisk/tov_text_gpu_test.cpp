// Text on the screen under the X server: the bitmap font's glyphs drawn from
// page textures loaded out of font archives for every language slot and
// through the fallback chain, the text font's two drawers with their icons
// and measure, and the debug font; each read back at chosen pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/mtx/mathutl.h"
#include "framework/gra_util.h"
#include "game/wrap/tisk/common/tov_code.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture_create.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "game/wrap/tisk/utility/tov_utility_debugfont.h"
#include "game/wrap/tisk/utility/tov_utility_font.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "gra/gra_mgr.h"
#include "file/file_mgr.h"
#include "gra/gra_render_target.h"
#include "gra/gra_renderer.h"
#include "gra/gra_shader_param.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/moji_font_writer.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/gra/gpu_read.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"
#include "tests/gra/gra_fixture.h"

namespace tov_text_gpu_test {

namespace {

using fixtures::GlyphCode;

constexpr uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 0x80) {
    return (b << 24) | (g << 16) | (r << 8) | a;
}
constexpr stcTovColour kWhiteColour = {128, 128, 128, 128};

struct Rgb {
    int r, g, b;
};

uint32_t g_Language = kTextEnglish;
uint32_t CurrentLanguage() { return g_Language; }

// The colour of cell q of page p of a slot's glyph pages: every cell tells
// its slot, page and position apart.
uint32_t CellColour(int32_t slot, int32_t page, int32_t q) {
    return uint32_t(40 + 50 * slot) << 16 | uint32_t(30 + 12 * q) << 8 | uint32_t(60 + 120 * page);
}
Rgb CellRgb(int32_t slot, int32_t page, int32_t q) {
    const uint32_t c = CellColour(slot, page, q);
    return {int(c >> 16), int(c >> 8 & 0xFF), int(c & 0xFF)};
}

class TovTextGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        g_Language = kTextEnglish;
        tovSetTextLanguageQuery(CurrentLanguage);
        tovSetCodeTables(g_TovJisToUnicodeTable, g_TovUnicodeToJisTable);
    }
    void TearDown() override {
        tovSetTextLanguageQuery(nullptr);
        font.reset();
        tovDebugFontDestroy();
        tovClearTextIcons();
        tovTextTerm();
        tovSetTextGlyphTable(nullptr);
        tovTextFontSetup(nullptr, nullptr, 0);
        tovTextTerm();
        textures.clear();
        stopPresentation();
        GraphicsTest::TearDown();
    }

    // A font archive of the table and pages, opened through the registry.
    clsFileArchivePtr fontArchive(const std::string& name, const std::vector<uint8_t>& ffm,
                                  const std::vector<std::vector<uint8_t>>& pages) {
        fixtures::WriteFileBytes(folder.path() / name, fixtures::MakeFontArchive(ffm, pages));
        return g_FileRegistry->mGetTovArchive(name.c_str());
    }

    // The font manager's load of one slot: the table, `pages` pages whose
    // cells have the slot's colours, the layout, the archive dropped.
    void loadSlot(int32_t slot, uint8_t width, uint8_t height, const std::vector<uint32_t>& codes, int32_t pages) {
        std::vector<std::vector<uint8_t>> images;
        for (int32_t p = 0; p < pages; ++p) {
            std::vector<uint32_t> colours;
            for (int32_t q = 0; q < kPerPage; ++q) colours.push_back(CellColour(slot, p, q));
            images.push_back(fixtures::MakeCellGlyphPage(width, height, 1, colours));
        }
        clsFileArchivePtr archive = fontArchive("font" + std::to_string(slot) + ".dat",
                                                fixtures::MakeFfmTable(width, height, codes), images);
        ASSERT_TRUE(archive);
        font->mLoad(slot, archive);
        // One page more than the archive holds: a missing entry is left out.
        for (int32_t p = 0; p <= pages; ++p) font->mLoadGlyphPage(slot, p);
        font->mSetPageLayout(kGlyphsPerRow, kRowsPerPage);
        font->mReleaseArchive(slot);
    }

    // A wrapper texture of w x h B8G8R8A8 texels given as 0xAARRGGBB.
    clsTovTexture* image(int w, int h, const std::vector<uint32_t>& argb) {
        std::vector<uint8_t> bytes;
        for (uint32_t c : argb) {
            bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)});
        }
        Zant::Gra::CGraTexPtr engine =
            g_GraTexMgr->createTexture(bytes.data(), uint32_t(w), uint32_t(h), uint32_t(bytes.size()),
                                       Zant::Gra::kTexFormatB8G8R8A8, 0, "TovTextTest", 0, false, false);
        EXPECT_TRUE(engine);
        textures.push_back(std::make_unique<clsTovTexture>());
        clsTovTexture* texture = textures.back().get();
        texture->mAppendFrame(engine.get());
        texture->mWidth = w;
        texture->mHeight = h;
        return texture;
    }

    // One frame: the draws queue packets; `after` draws once the packets
    // have been executed, as the renderer's own draws come last in a frame.
    template <class Draw, class After>
    std::vector<gra_test::Texel> frame(Draw draw, After after) {
        tovFrameBegin();
        tovSceneBegin();
        tovDrawRect(0, 0, 0.9f, 960, 544, Pack(0x20, 0x20, 0x20), 0x1000, 0, 1);
        draw();
        tovFlushPackets();
        after();
        tovSceneFlush();
        std::vector<gra_test::Texel> pixels = gra_test::SampleView(g_RenderContext->sceneTarget->shaderResourceView);
        tovFrameEnd();
        tovReleaseFrameDrawResources();
        return pixels;
    }

    template <class Draw>
    std::vector<gra_test::Texel> frame(Draw draw) {
        return frame(draw, [] {});
    }

    // A frame of the background, then the debug font drawn in a pass of its
    // own over the main target, as the frame's last drawing.
    std::vector<gra_test::Texel> debugFrame() {
        frame([] {});
        Zant::Gra::Renderer::CGraRenderer* renderer = tovGetRenderer();
        renderer->setColorTarget(g_RenderContext->mainColorTarget, 0);
        renderer->setDepthTarget(nullptr);
        renderer->setViewportToTarget(0, 0);
        renderer->setClearFlags(false, false);
        renderer->beginPass();
        tovDebugFontDraw();
        renderer->endPass();
        renderer->submit();
        renderer->beginFrame();
        return gra_test::SampleView(g_RenderContext->mainColorTarget->shaderResourceView);
    }

    static Rgb at(const std::vector<gra_test::Texel>& pixels, int x, int y) {
        const gra_test::Texel& t = pixels[size_t(y) * 960 + size_t(x)];
        return {int(std::lround(t[0] * 255)), int(std::lround(t[1] * 255)), int(std::lround(t[2] * 255))};
    }
    static void expectAt(const std::vector<gra_test::Texel>& pixels, const std::string& what, int x, int y, Rgb want,
                         int tolerance = 3) {
        const Rgb got = at(pixels, x, y);
        EXPECT_NEAR(got.r, want.r, tolerance) << what << " at " << x << "," << y;
        EXPECT_NEAR(got.g, want.g, tolerance) << what << " at " << x << "," << y;
        EXPECT_NEAR(got.b, want.b, tolerance) << what << " at " << x << "," << y;
    }

    static constexpr int32_t kGlyphsPerRow = 8;
    static constexpr int32_t kRowsPerPage = 2;
    static constexpr int32_t kPerPage = kGlyphsPerRow * kRowsPerPage;
    static constexpr Rgb kBackground = {64, 64, 64};
    static constexpr Rgb kWhite = {255, 255, 255};

    std::unique_ptr<clsFont_ffm> font = std::make_unique<clsFont_ffm>();
    std::vector<std::unique_ptr<clsTovTexture>> textures;
};

TEST_F(TovTextGpu, BitmapFontDrawsEveryLanguageSlotAndItsFallbacks) {
    // Slot 0: A to T, so Q (glyph 16) lies on the second page. Slots 1-3
    // hold a few characters each, in cells of their own size.
    std::vector<uint32_t> latin;
    for (char32_t c = U'A'; c <= U'T'; ++c) latin.push_back(GlyphCode(c));
    loadSlot(0, 32, 32, latin, 2);
    loadSlot(1, 16, 16, {GlyphCode(U'\uAC00'), GlyphCode(U'\uAC01'), GlyphCode(U'\uD55C')}, 1);
    loadSlot(2, 32, 16, {GlyphCode(U'\u4E2D'), GlyphCode(U'\u6F22')}, 1);
    loadSlot(3, 16, 32, {GlyphCode(U'\u6C49'), GlyphCode(U'\u8BED')}, 1);
    for (int32_t slot = 0; slot < kFontSlotCount; ++slot) {
        ASSERT_NE(font->mGetPageTexture(slot, 0), nullptr) << slot;
        EXPECT_EQ(font->mGetArchive(slot), nullptr) << slot;
    }
    EXPECT_NE(font->mGetPageTexture(0, 1), nullptr);
    EXPECT_EQ(font->mGetPageTexture(0, 2), nullptr);
    EXPECT_EQ(font->mGetPageTexture(1, 1), nullptr);

    struct Case {
        const char* what;
        uint32_t language;
        char32_t character;
        Rgb expected;
    };
    const Case cases[] = {
        {"English B from slot 0", kTextEnglish, U'B', CellRgb(0, 0, 1)},
        {"English Q on slot 0's second page", kTextEnglish, U'Q', CellRgb(0, 1, 0)},
        {"French uses slot 0", kTextFrench, U'T', CellRgb(0, 1, 3)},
        {"English finds a Korean syllable in slot 1", kTextEnglish, U'\uD55C', CellRgb(1, 0, 2)},
        {"Korean from slot 1", kTextKorean, U'\uAC01', CellRgb(1, 0, 1)},
        {"Korean falls back to slot 0", kTextKorean, U'C', CellRgb(0, 0, 2)},
        {"Korean extra code continues slot 1's table", kTextKorean, U'\u21D4', CellRgb(1, 0, 3)},
        {"Traditional Chinese from slot 2", kTextTraditionalChinese, U'\u6F22', CellRgb(2, 0, 1)},
        {"Simplified Chinese from slot 3", kTextSimplifiedChinese, U'\u8BED', CellRgb(3, 0, 1)},
        {"Simplified Chinese falls back through Korean to slot 2", kTextSimplifiedChinese, U'\u4E2D',
         CellRgb(2, 0, 0)},
        // Found nowhere: the fallback glyph lies on a page never loaded, so
        // its quad is drawn untextured in the text colour.
        {"English fallback glyph", kTextEnglish, U'\u2603', kWhite},
        {"Korean fallback glyph", kTextKorean, U'\u2603', kWhite},
    };
    const int n = int(std::size(cases));
    const auto pixels = frame([&] {
        for (int i = 0; i < n; ++i) {
            g_Language = cases[i].language;
            // Negative sizes draw at their magnitude; depth 0.5 in 16.16.
            font->mDrawGlyph(GlyphCode(cases[i].character), 40 + 60 * i, 100, 0x8000, kWhiteColour,
                             i % 2 ? -24 : 24, 24, 2);
        }
    });
    for (int i = 0; i < n; ++i) {
        expectAt(pixels, cases[i].what, 40 + 60 * i + 12, 112, cases[i].expected);
        expectAt(pixels, std::string(cases[i].what) + " (right of the quad)", 40 + 60 * i + 28, 112, kBackground);
        expectAt(pixels, std::string(cases[i].what) + " (below the quad)", 40 + 60 * i + 12, 128, kBackground);
    }
}

TEST_F(TovTextGpu, BitmapFontColourTintsTheGlyph) {
    loadSlot(0, 32, 32, {GlyphCode(U'A')}, 1);
    const stcTovColour half = {64, 128, 0, 128};
    const auto pixels = frame([&] { font->mDrawGlyph(GlyphCode(U'A'), 100, 100, 0x8000, half, 20, 20, 2); });
    const Rgb cell = CellRgb(0, 0, 0);
    expectAt(pixels, "tinted", 110, 110, {(cell.r + 1) / 2, cell.g, 0}, 4);
}

// The text font over a 64 x 16 font texture: three 16 x 16 cells, red,
// green and blue, the red and green ones inked in their left half only.
class TovTextFontGpu : public TovTextGpu {
protected:
    void SetUp() override {
        TovTextGpu::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::vector<uint32_t> texels(64 * 16, 0);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 48; ++x) {
                const bool ink = x >= 32 || x % 16 < 8;
                if (ink) texels[size_t(y) * 64 + size_t(x)] = x < 16 ? 0xFFFF0000u : x < 32 ? 0xFF00FF00u : 0xFF0000FFu;
            }
        }
        fontTexture = image(64, 16, texels);
        // Icon texture: the at-sign cells of 18 x 13 at (21 k, 0) and one
        // registered icon at (0, 16); all yellow.
        std::vector<uint32_t> icons(128 * 32, 0xFFFFFF00u);
        iconTexture = image(128, 32, icons);

        // Shift-JIS glyph table: 'A' (index 0x21) shows glyph 0, 'B' glyph 1.
        sjis.assign(16 + 2 * 200, 0);
        sjis[0] = 200;
        sjis[3] = 16;
        sjis[4] = 16;
        sjis[16 + 2 * 0x21] = 0;
        sjis[16 + 2 * 0x22] = 1;
        tovTextFontSetup(fontTexture, sjis.data(), 3);
        ASSERT_TRUE(tovSetTextCellSize(16, 16));
        ASSERT_FALSE(tovSetTextIconTexture(iconTexture, 1));

        // Unicode glyph table of 16 x 16 cells: A, B and U+3042.
        const uint32_t codes[] = {'A', 'B', 0x3042};
        unicode.assign(8 + 8 * 3, 0);
        unicode[1] = 16;
        unicode[2] = 16;
        unicode[6] = 3;
        for (size_t i = 0; i < 3; ++i) {
            uint8_t* entry = unicode.data() + 8 + 8 * i;
            entry[0] = uint8_t(16 * i);
            entry[4] = uint8_t(codes[i]);
            entry[5] = uint8_t(codes[i] >> 8);
        }
        tovSetTextGlyphTable(unicode.data());
        tovFontInit(8);
    }

    clsTovTexture* fontTexture = nullptr;
    clsTovTexture* iconTexture = nullptr;
    std::vector<uint8_t> sjis;
    std::vector<uint8_t> unicode;
};

constexpr Rgb kRed = {255, 0, 0};
constexpr Rgb kGreen = {0, 255, 0};
constexpr Rgb kBlue = {0, 0, 255};
constexpr Rgb kYellow = {255, 255, 0};

TEST_F(TovTextFontGpu, Utf8TextDrawsWhereItsMeasureSays) {
    const char* text = "AB\xE3\x81\x82";
    // Letters advance half a cell, the kana a whole one.
    EXPECT_EQ(tovMeasureText(text, 1.0f), 32u);
    EXPECT_EQ(tovMeasureText(text, 2.0f), 64u);
    const auto pixels = frame([&] {
        tovDrawTextUtf8(100, 200, 0x8000, &kWhiteColour, text, 1.0f, 1.0f, 0x2000, 0, 1);
        tovDrawTextUtf8(100, 300, 0x8000, &kWhiteColour, text, 2.0f, 2.0f, 0x2000, 0, 1);
    });
    // The y offset of 2 moves every line down.
    const struct {
        int x, y;
        Rgb expected;
    } probes[] = {
        {103, 210, kRed},   {111, 210, kGreen}, {120, 210, kBlue}, {131, 210, kBlue}, {133, 210, kBackground},
        {104, 201, kBackground}, {104, 217, kRed}, {104, 219, kBackground},
        {106, 320, kRed},   {122, 320, kGreen}, {140, 320, kBlue}, {160, 320, kBlue}, {165, 320, kBackground},
    };
    for (const auto& p : probes) expectAt(pixels, "utf8", p.x, p.y, p.expected);
}

TEST_F(TovTextFontGpu, AtSignIconsAndATrailingAtSign) {
    ASSERT_EQ(tovAddTextIcon(12, 12, 0, 16, 12, 12, 0x3042, 1, 4, 0), 0);
    // "A@3": A, then the icon cell (63, 0) as a 20 x 13 quad one full cell on.
    // "A@" ends at the at sign: nothing is drawn for it.
    // U+3042 is now an icon: 12 wide plus 4 extra, then B.
    EXPECT_EQ(tovMeasureText("\xE3\x81\x82" "B", 1.0f), 16u + 8u);
    const auto pixels = frame([&] {
        tovDrawTextUtf8(100, 100, 0x8000, &kWhiteColour, "A@3", 1.0f, 1.0f, 0x2000, 0, 1);
        tovDrawTextUtf8(300, 100, 0x8000, &kWhiteColour, "A@", 1.0f, 1.0f, 0x2000, 0, 1);
        tovDrawTextUtf8(500, 100, 0x8000, &kWhiteColour, "\xE3\x81\x82" "B", 1.0f, 1.0f, 0x2000, 0, 1);
        tovDrawText(700, 100, 0x8000, &kWhiteColour, "AB@", 1.0f, 1.0f, 0x2000, 0, 0, 1);
        tovDrawText(700, 150, 0x8000, &kWhiteColour, "A@x", 1.0f, 1.0f, 0x2000, 0, 0, 1);
    });
    expectAt(pixels, "A before the icon", 103, 110, kRed);
    expectAt(pixels, "at-sign icon", 118, 108, kYellow);
    expectAt(pixels, "at-sign icon is 20 wide", 129, 108, kBackground);
    expectAt(pixels, "A before a trailing at sign", 303, 110, kRed);
    for (int x : {309, 312, 318, 325}) expectAt(pixels, "nothing for a trailing at sign", x, 108, kBackground);
    // The icon draws at y + 2 + 2 (the text's and the icon's offset).
    expectAt(pixels, "registered icon", 505, 110, kYellow);
    expectAt(pixels, "registered icon is 12 wide", 513, 110, kBackground);
    expectAt(pixels, "B after the icon's advance", 519, 110, kGreen);
    // The Shift-JIS drawer: A and B half a cell apart, the trailing at sign
    // draws nothing; an at sign with a byte after it draws the icon cell.
    expectAt(pixels, "sjis A", 703, 110, kRed);
    expectAt(pixels, "sjis B", 711, 110, kGreen);
    for (int x : {718, 722, 730}) expectAt(pixels, "sjis trailing at sign", x, 108, kBackground);
    expectAt(pixels, "sjis at-sign icon", 715, 158, kYellow);
}

TEST_F(TovTextGpu, DebugFontPrintsItsQueueAtCharacterPositions) {
    fixtures::MojiFontFile file;
    file.glyphs = {{0x01, 0, 0, 0}, {'A', 1, 0, 15}};
    file.image = fixtures::MakeMojiAtlas(file);
    std::filesystem::create_directories(folder.path() / "Data");
    fixtures::WriteFileBytes(folder.path() / "Data" / "font.bin", fixtures::MakeMojiFontFile(file));

    tovDebugFontCreate(tovGetRenderer());
    ASSERT_NE(g_TovDebugFont, nullptr);
    ASSERT_EQ(g_TovDebugFont->loaded, 1);
    g_TovDebugFont->mPrint("A", 3, 2, 0x80808080);
    g_TovDebugFont->mPrint("A", 10, 10, 0x80000080);
    ASSERT_EQ(g_TovDebugFont->mGetQueue().size(), 2u);
    const auto pixels = debugFrame();
    // Column 3, row 2 is (24, 32); a single-byte character is half of the
    // 16 x 16 cell wide, one debug column.
    expectAt(pixels, "white A", 24 + 4, 32 + 8, kWhite, 6);
    expectAt(pixels, "white A, lower rows", 24 + 4, 32 + 14, kWhite, 6);
    expectAt(pixels, "right of the white A", 24 + 10, 32 + 8, kBackground, 6);
    expectAt(pixels, "red A", 80 + 4, 160 + 8, {255, 0, 0}, 6);
    expectAt(pixels, "left of the text", 16, 40, kBackground, 6);
    expectAt(pixels, "below the text", 32, 60, kBackground, 6);
    // The queue stays until it is cleared.
    EXPECT_EQ(g_TovDebugFont->mGetQueue().size(), 2u);
    tovDebugFontClear();
    EXPECT_TRUE(g_TovDebugFont->mGetQueue().empty());
    const auto cleared = debugFrame();
    expectAt(cleared, "cleared", 24 + 4, 32 + 8, kBackground, 6);
    tovDebugFontDestroy();
    EXPECT_EQ(g_TovDebugFont, nullptr);
    tovDebugFontDestroy();  // nothing left: nothing happens
}

}  // namespace

}  // namespace tov_text_gpu_test
