// The key configuration screen drawn under the X server from fixture states:
// interface textures of solid colours, a one-glyph font, and the screen's
// fields set by hand; each picture read back at chosen pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "file/file_mgr.h"
#include "game/add/pc/key_config.h"
#include "game/add/settings/configmanager.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "game/wrap/tisk/utility/tov_utility_font.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/game/add/pc/pc_glyph_font.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace {

using pc_test::GlyphFont;

using tisk_test::Rgb;

// Texture colours, 0xAARRGGBB.
constexpr uint32_t kBackground = 0xFF206020;
// Every colour here is told apart by far more than the 8 per channel that expectPoints allows, so
// a sampled pixel names the picture it came from. A new colour has to keep that distance from the
// ones it is drawn beside.
constexpr uint32_t kFrameEdge = 0xFFC00000;
constexpr uint32_t kFrameCentre = 0xFF0000A0;
constexpr uint32_t kKeyIcon = 0xFFE0E000;
constexpr uint32_t kMovementIcon = 0xFF00E0E0;
constexpr uint32_t kMarker = 0xFFE000E0;
constexpr uint32_t kArrow = 0xFFF0F0F0;
constexpr uint32_t kPadPicture = 0xFF804000;
constexpr uint32_t kHelpPage = 0xFF8000FF;
constexpr uint32_t kRegistrationPicture = 0xFF404080;

Rgb ToRgb(uint32_t argb) { return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)}; }

// The fixture puts its own textures, part rows, texts and font behind the interface drawing, so
// the screen can be drawn without game data. A test opens the screen, sets its fields by hand,
// draws one frame and compares chosen pixels.
class KeyConfigGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // A skip or a failed start leaves config, glyphFont and the textures unmade, yet TearDown
        // still runs, so it has to cope with empty members.
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        gSetWindowSkin(0);
        gSetOption(23, 0);
        g_PlayTime = {};
        config = std::make_unique<clsConfigManager>();
        // The previous manager is kept because g_ConfigManager is global. It is replaced before
        // the screen opens, so the screen's icons come from the keys set below.
        savedConfig = g_ConfigManager;
        g_ConfigManager = config.get();
        config->mSetKey1(0, 30);  // A: the movement row shows the WASD icon
        // Button 8 is the decide row, the second one on the page; its key 37 gives the icon that
        // the first test samples there.
        config->mSetKey1(8, 37);
        config->mSetKey1(7, 38);
        config->mSetKey1(9, 23);
        buildInterface();
        buildFont();
    }
    void TearDown() override {
        // The screen goes first, then the global font, sources and part table are unhooked, and
        // the objects behind them are freed last. Freeing earlier would leave the globals pointing
        // at dead objects.
        gCloseKeyConfig();
        // The check on config matters after an early return from SetUp: savedConfig is then still
        // null and must not overwrite the manager in place.
        if (config && g_ConfigManager == config.get()) g_ConfigManager = savedConfig;
        gSetTextFont(nullptr);
        gSetUiSources(stcUiSources{});
        gBindTextureInfoTable(nullptr, 0);
        glyphFont.reset();
        font.reset();
        textures.clear();
        // The array is static and outlives the fixture object, so its pointers must be cleared or
        // the next test would find textures that were just destroyed.
        for (clsTovTexture*& t : g_Textures) t = nullptr;
        stopPresentation();
        GraphicsTest::TearDown();
    }

    // Makes a texture of w x h texels and registers it under id. The colours are split from the
    // low byte up, which gives the B, G, R, A order of the format: 0xFFC00000 becomes 00 00 C0 FF.
    // The list must hold w * h entries.
    void image(int id, int w, int h, const std::vector<uint32_t>& argb) {
        std::vector<uint8_t> bytes;
        for (uint32_t c : argb) bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)});
        Zant::Gra::CGraTexPtr engine =
            g_GraTexMgr->createTexture(bytes.data(), uint32_t(w), uint32_t(h), uint32_t(bytes.size()),
                                       Zant::Gra::kTexFormatB8G8R8A8, 0, "KeyConfigScreen", 0, false, false);
        // A failed assertion leaves only this helper. SetUp goes on with the slot still null, and
        // the failure shows in the test's result.
        ASSERT_TRUE(engine);
        // The vector owns the texture and g_Textures borrows it. Holding it through a unique_ptr
        // keeps its address fixed when the vector grows.
        textures.push_back(std::make_unique<clsTovTexture>());
        clsTovTexture* texture = textures.back().get();
        texture->mAppendFrame(engine.get());
        texture->mWidth = w;
        texture->mHeight = h;
        g_Textures[id] = texture;
    }
    void solid(int id, uint32_t argb) { image(id, 8, 8, std::vector<uint32_t>(64, argb)); }

    void buildInterface() {
        solid(kKeyConfigBackgroundTexture, kBackground);
        // The window frame: red corners and edges, a blue centre.
        std::vector<uint32_t> frame(32 * 32, kFrameEdge);
        // The blue block covers texels 12 to 19 both ways, exactly the 8 x 8 source rectangle that
        // the centre part names below.
        for (int y = 12; y < 20; ++y)
            for (int x = 12; x < 20; ++x) frame[size_t(y) * 32 + size_t(x)] = kFrameCentre;
        image(9, 32, 32, frame);
        // Nine rows, 10321 to 10329, make up the frame. Index 4, id 10325, is the centre and reads
        // the blue block; the other eight share the red texels at (0, 0).
        for (int32_t i = 0; i < 9; ++i) {
            const bool centre = i == 4;
            parts.push_back({10321 + i, centre ? 12 : 0, centre ? 12 : 0, 8, 8, 10, 6});
        }
        // Symbols: key icons, the movement icon and the markers side by side.
        std::vector<uint32_t> symbols(24 * 8);
        // Three 8-texel columns share one texture: x 0-7 key icon, 8-15 movement icon, 16-23
        // marker. The part rows below pick a column by their source x of 0, 8 or 16.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 24; ++x)
                symbols[size_t(y) * 24 + size_t(x)] = x < 8 ? kKeyIcon : x < 16 ? kMovementIcon : kMarker;
        image(kKeyConfigSymbolTexture, 24, 8, symbols);
        // All 102 key icon ids show the same yellow square, so a pixel test proves that a key icon
        // was drawn, not which key it stands for.
        for (int32_t part = 10947; part <= 11048; ++part) parts.push_back({part, 0, 0, 8, 8, 34, 34});
        parts.push_back({11049, 8, 0, 8, 8, 34, 34});
        for (int32_t m = 0; m < 12; ++m) parts.push_back({10907 + m, 16, 0, 8, 8, 35, 35});
        solid(5, kArrow);
        parts.push_back({10102, 0, 0, 8, 8, 20, 20});
        solid(kKeyConfigPadTexture, kPadPicture);
        parts.push_back({11055, 0, 0, 8, 8, 1000, 500});  // drawn 700 x 350 at (130, 67)
        solid(kKeyConfigHelpTexture, kHelpPage);
        parts.push_back({11052, 0, 0, 8, 8, 800, 400});  // drawn 600 x 300 at (180, 77)
        solid(kKeyConfigRegistrationTexture, kRegistrationPicture);
        parts.push_back({11057, 0, 0, 8, 8, 600, 300});  // at (180, 122)
        parts.push_back({10830, 0, 0, 8, 8, 960, 544});
        // The rows were added picture by picture, with 10947 ahead of 10907 for example, and are
        // put in ascending id order before they are bound. Nothing is added to the vector
        // afterwards, so the bound pointer stays valid.
        std::sort(parts.begin(), parts.end(), [](auto& a, auto& b) { return a.mId < b.mId; });
        gBindTextureInfoTable(parts.data(), int32_t(parts.size()));
        stcUiSources sources{};
        // The range check comes before the index, and ids without a picture give null. The lambda
        // captures nothing, which works because g_Textures is static.
        sources.mGetTexture = [](int32_t id) -> clsTovTexture* { return id >= 0 && id < 64 ? g_Textures[id] : nullptr; };
        // Every text is the single letter the test font has a glyph for, so any label leaves ink
        // at its start.
        sources.mGetText = [](int32_t) -> const char* { return "A"; };
        gSetUiSources(sources);
    }

    void buildFont() {
        // The glyph is white, so the pixel of a label shows the colour the screen asked for.
        pc_test::LoadCellFont(folder.path(), font.get(), {fixtures::GlyphCode(U'A')}, {0xFFFFFF});
        glyphFont = std::make_unique<GlyphFont>(font.get());
        gSetTextFont(glyphFont.get());
    }

    // Opens the screen and runs its first frame, so that the phase is ready.
    clsKeyConfig& open(int32_t mode) {
        gOpenKeyConfig(mode);
        gStepKeyConfig();
        return *g_KeyConfig;
    }

    struct Point {
        const char* what;
        int x, y;
        Rgb colour;
    };
    // Each channel may differ by 8, which leaves room for rounding in blending and filtering. The
    // point's name is printed on failure, as the coordinates alone say little.
    void expectPoints(const std::vector<gra_test::Texel>& pixels, const std::vector<Point>& points) {
        for (const Point& p : points) {
            const Rgb got = at(pixels, p.x, p.y);
            EXPECT_NEAR(got.r, p.colour.r, 8) << p.what;
            EXPECT_NEAR(got.g, p.colour.g, 8) << p.what;
            EXPECT_NEAR(got.b, p.colour.b, 8) << p.what;
        }
    }
    // An interface colour of four ints (128 full) as the screen shows it.
    static Rgb Shown(int r, int g, int b) {
        // Interface colours count 128 as full, so values are doubled and capped: 106 shows as 212,
        // and (20, 16, 8) as (40, 32, 16).
        const auto c = [](int v) { return v >= 128 ? 255 : 2 * v; };
        return {c(r), c(g), c(b)};
    }
    // The highlight bar over the window centre.
    static Rgb Highlighted() {
        // Blends the bar's (80, 144, 255) at 144/255 over the centre's (0, 0, 160), which gives
        // about (45, 81, 214).
        const double a = 144.0 / 255.0;
        const Rgb centre = ToRgb(kFrameCentre);
        return {int(std::lround(80 * a + centre.r * (1 - a))), int(std::lround(144 * a + centre.g * (1 - a))),
                int(std::lround(255 * a + centre.b * (1 - a)))};
    }

    static inline clsTovTexture* g_Textures[256] = {};
    std::unique_ptr<clsConfigManager> config;
    clsConfigManager* savedConfig = nullptr;
    std::unique_ptr<clsFont_ffm> font = std::make_unique<clsFont_ffm>();
    std::unique_ptr<GlyphFont> glyphFont;
    std::vector<std::unique_ptr<clsTovTexture>> textures;
    std::vector<stcTextureInfo> parts;
};

TEST_F(KeyConfigGpu, TheKeyboardPageWithARowAwaitingItsKey) {
    clsKeyConfig& screen = open(1);
    // Cursor and editing state are written straight into the screen after its first step, so no
    // input is needed and no further step can change them before the draw.
    screen.mKeyboardCursor = 2;
    screen.mEditing = 1;
    const auto pixels = frame([] { gDrawKeyConfig(); });
    // Tops of the eight visible rows, 28 apart. Adding 17 reaches the middle of a 34-pixel icon:
    // the decide row is sampled at 153 + 17 = 170.
    const int rowY[8] = {125, 153, 181, 209, 237, 265, 293, 321};
    expectPoints(pixels, {
        {"background", 100, 60, ToRgb(kBackground)},
        {"keyboard window's left edge", 216, 250, ToRgb(kFrameEdge)},
        {"a row without the cursor", 600, 131 + 28 * 5 + 14, ToRgb(kFrameCentre)},
        {"the highlight bar on the cursor row", 600, 131 + 28 * 2 + 14, Highlighted()},
        {"the movement row's combined icon", 719, rowY[0] + 17, ToRgb(kMovementIcon)},
        {"the decide row's key icon", 719, rowY[1] + 17, ToRgb(kKeyIcon)},
        {"beside the key icons", 690, rowY[1] + 17, ToRgb(kFrameCentre)},
        // The arrow sits left of the cursor row, bobbed 5 to the left at
        // play-time frame 0: 218 - 23 - 5.
        {"the cursor arrow", 200, 131 + 28 * 2 + 10, ToRgb(kArrow)},
        // Frame 0: brightness 61 + 3 x 15 = 106 on the edited row; the
        // others in the base colour of skin 0.
        {"the edited row's pulsing label", 229, rowY[2] + 8 + 10, Shown(106, 106, 106)},
        {"another row's label", 229, rowY[3] + 8 + 10, Shown(20, 16, 8)},
        {"the help bar", 300, 505, ToRgb(kFrameCentre)},
        {"the bottom menu", 740, 460, ToRgb(kFrameCentre)},
        {"right of the bottom menu", 925, 460, ToRgb(kBackground)},
    });
}

// One screen goes through three states in turn. Each flag is cleared before the next is set, so
// the windows are tested one at a time over the same page.
TEST_F(KeyConfigGpu, SubWindowsDrawOverThePage) {
    clsKeyConfig& screen = open(1);
    screen.mKeyboardCursor = 2;
    screen.mHelpOpen = 1;
    const auto help = frame([] { gDrawKeyConfig(); });
    // The help picture covers x 180 to 780 and y 77 to 377. The first point lies inside it and the
    // last just left of it.
    expectPoints(help, {
        {"the help picture over the rows", 600, 285, ToRgb(kHelpPage)},
        {"the bottom menu stays", 740, 460, ToRgb(kFrameCentre)},
        {"left of the help picture", 170, 200, ToRgb(kBackground)},
    });

    screen.mHelpOpen = 0;
    screen.mResetDialogOpen = 1;
    const auto reset = frame([] { gDrawKeyConfig(); });
    // The point (200, 197) is where the first test finds the cursor arrow on row 2, so background
    // there shows that the arrow is gone.
    expectPoints(reset, {
        {"the reset dialog's left edge over the rows", 316, 250, ToRgb(kFrameEdge)},
        {"the reset dialog's inside", 400, 265, ToRgb(kFrameCentre)},
        // No page arrow while a dialog is open: the highlight shows there.
        {"no page cursor arrow", 200, 131 + 28 * 2 + 10, ToRgb(kBackground)},
    });

    screen.mResetDialogOpen = 0;
    // The preset menu is drawn here with the row in editing, the state in which a click on the
    // movement row leaves the page.
    screen.mEditing = 1;
    screen.mPresetMenuOpen = 1;
    const auto presets = frame([] { gDrawKeyConfig(); });
    expectPoints(presets, {
        {"the preset menu's right edge", 907, 170, ToRgb(kFrameEdge)},
        {"the preset menu's inside", 890, 200, ToRgb(kFrameCentre)},
        {"below the preset menu", 890, 235, ToRgb(kBackground)},
    });
}

TEST_F(KeyConfigGpu, ThePadPageAndItsSelectedPosition) {
    // Set before the screen opens, because the page it starts on depends on it; the assertion
    // below makes sure it is the pad page.
    config->mIsPadInUse = 1;
    clsKeyConfig& screen = open(1);
    ASSERT_EQ(screen.mKeyboardPage, 0);
    screen.mPosition = 7;  // right column, second row: (787, 120)
    const auto pixels = frame([] { gDrawKeyConfig(); });
    EXPECT_EQ(g_KeyConfigLabels[0].mX, 130);
    EXPECT_EQ(g_KeyConfigLabels[0].mY, 73);
    EXPECT_EQ(g_KeyConfigLabels[7].mX, 787);
    EXPECT_EQ(g_KeyConfigLabels[7].mY, 120);
    // The picture covers x 130 to 830 and y 67 to 417. The point (216, 250) is the keyboard
    // window's red edge in the first test and must show the pad here.
    expectPoints(pixels, {
        {"the pad picture", 480, 380, ToRgb(kPadPicture)},
        {"left of the pad picture", 120, 380, ToRgb(kBackground)},
        {"no keyboard window", 216, 250, ToRgb(kPadPicture)},
    });
}

TEST_F(KeyConfigGpu, TheRegistrationPictureWithItsMarkersAndDialog) {
    clsKeyConfig& screen = open(0);
    gStepKeyConfig();
    // Markers 0 and 7 are set and marker 1 is not. Marker 1 sits at the height of marker 7 in the
    // other column, so a mixed-up column would show.
    screen.mRegistration.mMarkers[0] = 1;
    screen.mRegistration.mMarkers[7] = 1;
    screen.mRegistrationDialogOpen = 1;
    const auto pixels = frame([] { gDrawKeyConfig(); });
    // The registration picture covers x 180 to 780, so the marker points at x 167 and 790 lie
    // outside it and show plain background when a marker is unset.
    expectPoints(pixels, {
        {"marker 0", 167, 137, ToRgb(kMarker)},
        {"marker 7", 790, 192, ToRgb(kMarker)},
        {"marker 1 not set", 167, 192, ToRgb(kBackground)},
        {"the registration picture", 480, 400, ToRgb(kRegistrationPicture)},
        {"the dialog over the picture", 400, 300, ToRgb(kFrameCentre)},
        {"no bottom menu in registration", 600, 390, ToRgb(kRegistrationPicture)},
    });
}

}  // namespace
