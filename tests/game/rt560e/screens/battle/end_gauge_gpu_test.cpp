// Phase 160 under an X server of its own: the battle task feeds the pending
// bonus points into the gauge frame by frame while the list of the ten
// rewards shows beside it. After every frame the list is drawn and read
// back: the index of a row lights in the base colour once the gauge's level
// reaches it, the rows above stay dimmed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "file/file_mgr.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/bonus_gauge.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/basedatabase.h"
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
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/own_display.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "tests/game/rt560e/screens/battle/battle_gpu_text.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace {

using tisk_test::Rgb;

// The low 24 bits become the colour of the font page, and DigitIn repeats the channel value 0xE0,
// so a new shade has to be entered in both places.
constexpr uint32_t kDigitGlyph = 0xFFE0E0E0;  // every digit's cell (RGB 224)
// The list is drawn at this corner and rowIndex measures its sample points from it, so moving the
// list moves the samples with it.
constexpr int32_t kListX = 560, kListY = 60;

// Installed as the text language query in SetUp and taken out again in TearDown.
uint32_t GaugeTextLanguage() { return 0; }

// The text core over the presentation layer's bitmap font: the ten digits,
// each a 14-wide cell.
class DigitFont : public clsTextFont {
public:
    // The adapter borrows the font and does not own it, so the clsFont_ffm has to outlive it.
    explicit DigitFont(const clsFont_ffm* font) : font(font) {}
    int32_t mClassifyChar(uint8_t) const override { return 1; }
    // The length comes from the lead byte alone: 0x41 gives 1, 0xC3 gives 2, 0xE3 gives 3 and 0xF0
    // gives 4.
    int32_t mUtf8Length(uint8_t b) const override { return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }
    uint32_t mToFullWidth(uint32_t code, uint8_t) const override { return code; }
    uint32_t mAlnumToFullWidth(uint32_t code, uint8_t) const override { return code; }
    uint32_t mNarrowPunct(uint32_t code) const override { return code; }
    void mDrawGlyph(uint32_t code, int32_t x, int32_t y, uint32_t depth, const int32_t* colour, int32_t w, int32_t h,
                    int32_t layer) const override {
        // Four components are read from the array, so a caller must pass at least four.
        const stcTovColour c = {colour[0], colour[1], colour[2], colour[3]};
        font->mDrawGlyph(code, x, y, static_cast<int32_t>(depth), c, w, h, layer);
    }
    // The advance is the same for every code and independent of the 32-pixel cells on the font
    // page.
    int32_t mGetAdvance(uint32_t) const override { return 14; }
    int32_t mGetAltAdvance(uint32_t code) const override { return mGetAdvance(code); }

private:
    const clsFont_ffm* font;
};

class EndGaugeGpu : public tisk_test::PresentationGpuTest {
protected:
    // Outside a display of its own this returns before anything is set up, because the test body
    // then only runs the test again on such a display. The full set-up happens in that second run.
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        // TearDown undoes the set-up only when this is set, so a skipped test or a run that merely
        // starts the other one leaves the globals untouched.
        started = true;
        tovSetTextLanguageQuery(GaugeTextLanguage);
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        gSetWindowSkin(0);
        buildInterface();
        buildFont();
        texts = fixtures::MakeGameStringFile({{10247, 0, "0"}});
        gLoadGameText(texts.data(), texts.size());
        cursortest::InstallFakeServices();
        terraintest::ResetFlatMap(80, 80);
        // The work is cleared first, so the test starts from default values, and only then are the
        // units that keep the battle from ending put in place.
        g_BattleWork = stcBattleWork{};
        cursortest::KeepBattleGoing();
    }
    // The order matters: the global text, font, interface and texture table settings are detached
    // first, then the adapter goes before the font it points to, and the textures are freed while
    // the presentation layer still runs.
    void TearDown() override {
        if (started) {
            g_GameWork.bonusGaugeLevel = 0;
            g_GameWork.bonusGaugeFraction = 0;
            for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
            cursortest::RemoveFakeServices();
            terraintest::ResetFlatMap(0, 0);
            gLoadGameText(nullptr, 0);
            gSetTextFont(nullptr);
            gSetUiSources(stcUiSources{});
            gBindTextureInfoTable(nullptr, 0);
            tovSetTextLanguageQuery(nullptr);
            digitFont.reset();
            font.reset();
            textures.clear();
            stopPresentation();
            GraphicsTest::TearDown();
        }
    }

    clsTovTexture* image(int w, int h, const std::vector<uint32_t>& argb) {
        return battlegpu::MakeImage(textures, w, h, argb, "EndGaugeGpu");
    }

    // Texture 9: the window frame sheet, its centre 8 x 8 blue, the rest red.
    void buildInterface() {
        g_GaugeTextures[9] = battlegpu::MakeWindowFrameSheet(textures, parts, "EndGaugeGpu");
        std::sort(parts.begin(), parts.end(), [](auto& a, auto& b) { return a.mId < b.mId; });
        gBindTextureInfoTable(parts.data(), int32_t(parts.size()));
        stcUiSources sources{};
        // The lambda captures nothing and can reach the texture array only because that is static.
        // Ids outside 0 to 63 give null, as do slots never filled.
        sources.mGetTexture = [](int32_t id) -> clsTovTexture* {
            return id >= 0 && id < 64 ? g_GaugeTextures[id] : nullptr;
        };
        gSetUiSources(sources);
    }

    // One font page holding the digits, each in a 32 x 32 cell of one colour.
    void buildFont() {
        std::vector<uint32_t> codes;
        for (char32_t d = U'0'; d <= U'9'; ++d) codes.push_back(fixtures::GlyphCode(d));
        // The mask drops the alpha byte, 0xFFE0E0E0 becoming 0xE0E0E0. All entries are alike, so
        // the sampled colour does not depend on which digit a row shows.
        const std::vector<uint32_t> colours(32, kDigitGlyph & 0xFFFFFF);
        const std::vector<uint8_t> page = fixtures::MakeCellGlyphPage(32, 32, 1, colours);
        fixtures::WriteFileBytes(folder.path() / "font.dat",
                                 fixtures::MakeFontArchive(fixtures::MakeFfmTable(32, 32, codes), {page}));
        clsFileArchivePtr archive = g_FileRegistry->mGetTovArchive("font.dat");
        // A failed assertion leaves only buildFont, not SetUp, which is why the test body checks
        // HasFailure before it goes on.
        ASSERT_TRUE(archive);
        font->mLoad(0, archive);
        font->mLoadGlyphPage(0, 0);
        font->mSetPageLayout(32, 1);
        font->mReleaseArchive(0);
        digitFont = std::make_unique<DigitFont>(font.get());
        gSetTextFont(digitFont.get());
    }

    // The index of row i of the list (mode 0: the rows start 36 lower).
    Rgb rowIndex(const std::vector<gra_test::Texel>& pixels, int32_t i) {
        // For row 0 this samples (576, 114), and each further row lies 28 lower, so row 3 is read
        // at (576, 198).
        return at(pixels, kListX + 10 + 6, kListY + 36 + 6 + 28 * i + 12);
    }

    bool started = false;
    static inline clsTovTexture* g_GaugeTextures[64] = {};
    // Declared before digitFont, so that even without TearDown the members' reverse destruction
    // order removes the adapter first.
    std::unique_ptr<clsFont_ffm> font = std::make_unique<clsFont_ffm>();
    std::unique_ptr<DigitFont> digitFont;
    std::vector<std::unique_ptr<clsTovTexture>> textures;
    std::vector<stcTextureInfo> parts;
    std::vector<uint8_t> texts;
};

// Each channel may differ by up to 8, which leaves room for rounding in blending and read-back.
bool NearColour(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
}
// The digit glyph under a text colour (128 full).
Rgb DigitIn(const int32_t colour[4]) {
    // A component of 64 halves the glyph: 224 * 64 / 128 = 112. The division truncates.
    const int32_t g = 0xE0;
    return {g * colour[0] / 128, g * colour[1] / 128, g * colour[2] / 128};
}

TEST_F(EndGaugeGpu, PhaseOneSixtyFillsTheGaugeBesideTheRewardList) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    // If the two colours lay within the tolerance, a dimmed row would pass for a lit one and the
    // row checks below would prove nothing.
    ASSERT_FALSE(NearColour(DigitIn(g_UiColorBase), DigitIn(g_UiColorShade))) << "the two colours tell apart";
    // Level 0 at 80, 125 points to add, 5 a frame: level 1 on the fourth
    // frame, level 2 on the twenty-fourth, and the phase ends after 25.
    g_GameWork.bonusGaugeLevel = 0;
    // A level takes 100 points: 80 + 4 * 5 fills the first, 20 more frames fill the second, and
    // the 25th frame adds the last 5. Frame 26 finds nothing left to add and changes the phase.
    g_GameWork.bonusGaugeFraction = 80;
    g_BattleWork.busyCountdown = 125;
    g_BattleWork.stepSpeed = 5;
    fixtures::BattlePhaseDriver driver(BATTLE_PHASE_GAUGE_FILL);
    const struct {
        int32_t frame;  // after this many battle frames
        int32_t level, value;
        int32_t phase;
    } checks[] = {
        {1, 0, 85, BATTLE_PHASE_GAUGE_FILL},  {3, 0, 95, BATTLE_PHASE_GAUGE_FILL},
        {4, 1, 0, BATTLE_PHASE_GAUGE_FILL},   {23, 1, 95, BATTLE_PHASE_GAUGE_FILL},
        {24, 2, 0, BATTLE_PHASE_GAUGE_FILL},  {25, 2, 5, BATTLE_PHASE_GAUGE_FILL},
        {26, 2, 5, BATTLE_PHASE_FIELD},
    };
    // Counts across all the checks, so their frame numbers must rise strictly: pixels starts empty
    // for each check and is filled only if at least one new frame is drawn.
    int32_t frames = 0;
    for (const auto& c : checks) {
        SCOPED_TRACE(testing::Message() << "after frame " << c.frame);
        std::vector<gra_test::Texel> pixels;
        while (frames < c.frame) {
            // The battle step comes before the list in the same frame, so the pixels show the
            // level that this step has just produced.
            pixels = frame([&] {
                driver.Frame();
                gDrawBonusRewardList(kListX, kListY, 0, 0);
            });
            ++frames;
        }
        EXPECT_EQ(g_GameWork.bonusGaugeLevel, c.level);
        EXPECT_EQ(g_GameWork.bonusGaugeFraction, c.value);
        EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), c.phase);
        // Four rows suffice, since the level ends at 2: rows 0 to 2 light in turn and row 3 stays
        // dimmed throughout.
        for (int32_t row = 0; row < 4; ++row) {
            const Rgb want = DigitIn(row <= c.level ? g_UiColorBase : g_UiColorShade);
            EXPECT_TRUE(NearColour(rowIndex(pixels, row), want))
                << "row " << row << ": " << rowIndex(pixels, row).r << " " << rowIndex(pixels, row).g << " "
                << rowIndex(pixels, row).b;
        }
    }
}

}  // namespace
