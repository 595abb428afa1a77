// A small reference screen of the interface kit drawn under the X server: a
// window with its frame, a gauge, numbers, an icon and text in English and
// Japanese from a glyph font, under a half fade; read back at chosen pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/mtx/mathutl.h"
#include "file/file_mgr.h"
#include "framework/gra_util.h"
#include "game/rt560e/kit/system/fade.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "game/wrap/tisk/utility/tov_utility_font.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "gra/gra_mgr.h"
#include "gra/gra_render_target.h"
#include "gra/gra_renderer.h"
#include "gra/gra_shader_param.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/gra/gpu_read.h"
#include "tests/game/wrap/tisk/device_texture.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"
#include "tests/gra/gra_fixture.h"

namespace {

using fixtures::GlyphCode;

using tisk_test::Rgb;

uint32_t TextLanguage() { return gGetLanguageInfo()->mTextLanguage; }

// The text core's font over the presentation layer's bitmap font: ASCII
// advances 14, everything else a full cell.
class GlyphFont : public clsTextFont {
public:
    explicit GlyphFont(const clsFont_ffm* font) : font(font) {}
    int32_t mClassifyChar(uint8_t b) const override {
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return 1;
        if (b == ' ' || b == '\'' || b == '-' || (b >= '0' && b <= '9') || b == '_') return 2;
        return 0;
    }
    int32_t mUtf8Length(uint8_t b) const override { return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }
    uint32_t mToFullWidth(uint32_t code, uint8_t c) const override {
        return c >= '0' && c <= '9' ? gPackedCode(0xFF10 + (c - '0')) : code;
    }
    uint32_t mAlnumToFullWidth(uint32_t code, uint8_t c) const override { return mToFullWidth(code, c); }
    uint32_t mNarrowPunct(uint32_t code) const override { return code; }
    void mDrawGlyph(uint32_t code, int32_t x, int32_t y, uint32_t depth, const int32_t* colour, int32_t w, int32_t h,
                    int32_t layer) const override {
        const stcTovColour c = {colour[0], colour[1], colour[2], colour[3]};
        font->mDrawGlyph(code, x, y, static_cast<int32_t>(depth), c, w, h, layer);
    }
    int32_t mGetAdvance(uint32_t code) const override { return code <= 0x7F000000 ? 14 : 24; }
    int32_t mGetAltAdvance(uint32_t code) const override { return mGetAdvance(code); }

private:
    const clsFont_ffm* font;
};

// The interface textures: solid regions of known colours (0xAARRGGBB).
constexpr uint32_t kFrameEdge = 0xFFC00000;    // frame corners and edges
constexpr uint32_t kFrameCentre = 0xFF0000A0;  // window centre
constexpr uint32_t kIconColour = 0xFFE0E000;
uint32_t DigitColour(int d) { return 0xFF000000u | uint32_t(20 * d) << 16 | uint32_t(200 - 10 * d) << 8 | 0x40; }
Rgb ToRgb(uint32_t argb) { return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)}; }

// Glyph cells of the font's one page.
uint32_t CellColour(int q) { return uint32_t(60 + 40 * q) << 16 | uint32_t(200 - 30 * q) << 8 | 90; }

class ReferenceScreenGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        tovSetTextLanguageQuery(TextLanguage);
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        g_ScreenFade = {};
        gSetWindowSkin(0);
        gSetOption(23, 0);
        buildInterface();
        buildFont();
    }
    void TearDown() override {
        gSetTextFont(nullptr);
        gSetUiSources(stcUiSources{});
        gBindTextureInfoTable(nullptr, 0);
        g_ScreenFade = {};
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        tovSetTextLanguageQuery(nullptr);
        glyphFont.reset();
        font.reset();
        textures.clear();
        stopPresentation();
        GraphicsTest::TearDown();
    }

    clsTovTexture* image(int w, int h, const std::vector<uint32_t>& argb) {
        return tisk_test::MakeDeviceTexture(textures, w, h, argb, "ReferenceScreen");
    }

    // Texture 9: a 32 x 32 frame sheet, the centre 8 x 8 blue and the rest
    // red; texture 1: ten 16 x 16 digits side by side; texture 18: the icon.
    void buildInterface() {
        std::vector<uint32_t> frame(32 * 32, kFrameEdge);
        for (int y = 12; y < 20; ++y) {
            for (int x = 12; x < 20; ++x) frame[size_t(y) * 32 + size_t(x)] = kFrameCentre;
        }
        g_Textures[9] = image(32, 32, frame);
        std::vector<uint32_t> digits(160 * 16);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 160; ++x) digits[size_t(y) * 160 + size_t(x)] = DigitColour(x / 16);
        }
        g_Textures[1] = image(160, 16, digits);
        g_Textures[18] = image(8, 8, std::vector<uint32_t>(64, kIconColour));
        // Frame parts: corners and edges from the red area, the centre from
        // the blue one.
        for (int32_t i = 0; i < 9; ++i) {
            const bool centre = i == 4;
            parts.push_back({10321 + i, centre ? 12 : 0, centre ? 12 : 0, 8, 8, 10, 6});
        }
        for (int32_t d = 0; d < 10; ++d) parts.push_back({10027 + d, 16 * d, 0, 16, 16, 16, 16});
        parts.push_back({10641, 0, 0, 8, 8, 40, 40});
        std::sort(parts.begin(), parts.end(), [](auto& a, auto& b) { return a.mId < b.mId; });
        gBindTextureInfoTable(parts.data(), int32_t(parts.size()));
        stcUiSources sources{};
        sources.mGetTexture = [](int32_t id) -> clsTovTexture* { return id >= 0 && id < 64 ? g_Textures[id] : nullptr; };
        gSetUiSources(sources);
    }

    // One font slot holding A, B, U+3042 and U+FF11, 32 x 32 cells.
    void buildFont() {
        const std::vector<uint32_t> codes = {GlyphCode(U'A'), GlyphCode(U'B'), GlyphCode(U'\u3042'),
                                             GlyphCode(U'\uFF11')};
        std::vector<uint32_t> colours;
        for (int q = 0; q < 16; ++q) colours.push_back(CellColour(q));
        const std::vector<uint8_t> page = fixtures::MakeCellGlyphPage(32, 32, 1, colours);
        fixtures::WriteFileBytes(folder.path() / "font.dat",
                                 fixtures::MakeFontArchive(fixtures::MakeFfmTable(32, 32, codes), {page}));
        clsFileArchivePtr archive = g_FileRegistry->mGetTovArchive("font.dat");
        ASSERT_TRUE(archive);
        font->mLoad(0, archive);
        font->mLoadGlyphPage(0, 0);
        font->mSetPageLayout(32, 1);
        font->mReleaseArchive(0);
        glyphFont = std::make_unique<GlyphFont>(font.get());
        gSetTextFont(glyphFont.get());
    }


    // The reference screen: the window, the gauge, the number, the icon and
    // the two texts.
    void drawScreen() {
        gDrawWindowFrame(100, 100, 40, 400, 200, 7);
        const int32_t red[4] = {128, 0, 0, 128};
        const int32_t green[4] = {0, 128, 0, 128};
        gDrawGradientBox(150, 250, 30, 200, 40, red, green, 128, 7);
        gDrawNumber(400, 130, 30, white, 1234, 7);
        gDrawIcon(600, 120, 30, 64, white, 100, 7);
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        gDrawText(150, 150, 20, white, "AB", 7, 0);
        gSetLanguageInfo(gGetLanguageInfo(), 1);
        gDrawText(150, 200, 20, white, "1\xE3\x81\x82", 7, 0);
        gSetLanguageInfo(gGetLanguageInfo(), 0);
    }

    // The screen's chosen pixels and their colours without the fade.
    struct Point {
        const char* what;
        int x, y;
        Rgb colour;
    };
    std::vector<Point> points() const {
        const Rgb background = {64, 64, 64};
        return {
            {"window centre", 300, 180, ToRgb(kFrameCentre)},
            {"window left edge", 104, 200, ToRgb(kFrameEdge)},
            {"window top edge", 300, 102, ToRgb(kFrameEdge)},
            {"outside the window", 95, 200, background},
            // The gauge shades from red at its top to green at its middle.
            {"gauge top", 250, 250, {243, 12, 0}},
            {"gauge middle", 250, 269, {6, 249, 0}},
            {"gauge bottom", 250, 289, {243, 12, 0}},
            // 1234 ends at 410: the 4 at 396-412, the 3 at 384-400, step 12.
            {"digit 4", 406, 138, ToRgb(DigitColour(4))},
            {"digit 3", 390, 138, ToRgb(DigitColour(3))},
            {"digit 1", 366, 138, ToRgb(DigitColour(1))},
            {"icon", 620, 140, ToRgb(kIconColour)},
            {"beside the icon", 645, 140, background},
            // English: A then B, 14 apart.
            {"English A", 155, 160, ToRgb(CellColour(0))},
            {"English B", 168, 160, ToRgb(CellColour(1))},
            // Japanese: the digit full-width, then U+3042 one cell later.
            {"Japanese full-width 1", 160, 210, ToRgb(CellColour(3))},
            {"Japanese U+3042", 184, 210, ToRgb(CellColour(2))},
        };
    }

    static inline clsTovTexture* g_Textures[64] = {};
    const int32_t white[4] = {128, 128, 128, 128};
    std::unique_ptr<clsFont_ffm> font = std::make_unique<clsFont_ffm>();
    std::unique_ptr<GlyphFont> glyphFont;
    std::vector<std::unique_ptr<clsTovTexture>> textures;
    std::vector<stcTextureInfo> parts;
};

TEST_F(ReferenceScreenGpu, TheScreenAndItsHalfFade) {
    const std::vector<Point> expected = points();
    const auto clear = frame([&] { drawScreen(); });
    for (const Point& p : expected) {
        const Rgb got = at(clear, p.x, p.y);
        EXPECT_NEAR(got.r, p.colour.r, 8) << p.what;
        EXPECT_NEAR(got.g, p.colour.g, 8) << p.what;
        EXPECT_NEAR(got.b, p.colour.b, 8) << p.what;
    }
    // Level 64 of 128: black at half opacity over everything.
    gStartFade(64, 0);
    const auto faded = frame([&] {
        drawScreen();
        gDrawFade();
    });
    for (const Point& p : expected) {
        const Rgb got = at(faded, p.x, p.y);
        EXPECT_NEAR(got.r, p.colour.r / 2, 8) << p.what << " (faded)";
        EXPECT_NEAR(got.g, p.colour.g / 2, 8) << p.what << " (faded)";
        EXPECT_NEAR(got.b, p.colour.b / 2, 8) << p.what << " (faded)";
    }
    // Fully covered: black.
    gStartFade(127, 0);
    const auto covered = frame([&] {
        drawScreen();
        gDrawFade();
    });
    for (const Point& p : expected) {
        const Rgb got = at(covered, p.x, p.y);
        EXPECT_LE(got.r + got.g + got.b, 6) << p.what << " (covered)";
    }
}

}  // namespace
