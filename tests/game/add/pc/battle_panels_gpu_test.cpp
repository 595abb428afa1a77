// The battle gauge, the damage forecast and the bonus panel drawn under the X server and read
// back at chosen pixels. The gauge's parts are solid cells of texture 24
// (the frame drawn over the bar, part 10732, a see-through cell); the
// forecast's bars are plain quads in their own colours.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/add/pc/battle_panels.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace {

using tisk_test::Rgb;

constexpr Rgb kBackground = {64, 64, 64};
// 10732 - 10721 = 11, as the cells are numbered from part 10721.
constexpr int32_t kSeeThroughCell = 11;  // part 10732

// Gives each cell its own opaque colour, so a pixel read back tells which part was drawn. Cell 9,
// for example, is red 157, green 137, blue 141. The channels fit a byte up to cell 16, and the
// gauge's parts need only cells 0 to 14.
uint32_t PanelCellArgb(int32_t c) {
    if (c == kSeeThroughCell) return 0;
    return 0xFF000000u | uint32_t(40 + c * 13) << 16 | uint32_t(200 - c * 7) << 8 | uint32_t(60 + c * 9);
}

class BattlePanelsGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        g_Texture = cellTexture();
        stcUiSources sources{};
        // The callbacks capture nothing and so cannot reach the fixture's members; the texture
        // comes to them through the static g_Texture.
        sources.mGetTexture = [](int32_t id) -> clsTovTexture* { return id == 24 ? g_Texture : nullptr; };
        sources.mGetText = [](int32_t) -> const char* { return ""; };
        gSetUiSources(sources);
        // Eight cells of 8 x 8 to a row, the same numbering as in cellTexture: part 10731 is cell
        // 10, at x 16 and y 8.
        for (int32_t id = 10721; id <= 10735; ++id) rows.push_back({id, 8 * ((id - 10721) % 8), 8 * ((id - 10721) / 8), 8, 8, 8, 8});
        gBindTextureInfoTable(rows.data(), int32_t(rows.size()));
        savedValue = g_GameWork.bonusGaugeFraction;
        savedLevel = g_GameWork.bonusGaugeLevel;
        // Set last, after the globals are saved, so that a skipped or failed start makes TearDown
        // leave them alone.
        started = true;
    }
    void TearDown() override {
        if (started) {
            // The sources and the part table are unbound before the texture and the rows they
            // refer to go away.
            gSetUiSources(stcUiSources{});
            gBindTextureInfoTable(nullptr, 0);
            g_GameWork.bonusGaugeFraction = savedValue;
            g_GameWork.bonusGaugeLevel = savedLevel;
            for (clsCharacter& unit : g_BattleUnits) unit.mRecord = nullptr;
            g_Texture = nullptr;
            texture.reset();
        }
        stopPresentation();
        GraphicsTest::TearDown();
    }
    clsTovTexture* cellTexture() {
        std::vector<uint8_t> bytes;
        for (int32_t y = 0; y < 64; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                const uint32_t c = PanelCellArgb((y / 8) * 8 + x / 8);
                // The bytes go in as blue, green, red, alpha, the order of the B8G8R8A8 format
                // given to createTexture.
                bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)});
            }
        }
        Zant::Gra::CGraTexPtr engine = g_GraTexMgr->createTexture(bytes.data(), 64, 64, uint32_t(bytes.size()),
                                                                  Zant::Gra::kTexFormatB8G8R8A8, 0, "BattlePanels", 0,
                                                                  false, false);
        EXPECT_TRUE(engine);
        texture = std::make_unique<clsTovTexture>();
        texture->mAppendFrame(engine.get());
        texture->mWidth = 64;
        texture->mHeight = 64;
        return texture.get();
    }
    // The tolerance holds for each channel by itself, not for the sum of the differences.
    static bool near(Rgb a, Rgb b, int tolerance = 12) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    void expectAt(const std::vector<gra_test::Texel>& pixels, const char* what, int x, int y, Rgb expected) {
        const Rgb got = at(pixels, x, y);
        EXPECT_TRUE(near(got, expected)) << what << " at " << x << "," << y << " is " << got.r << "," << got.g << ","
                                         << got.b << ", expected " << expected.r << "," << expected.g << ","
                                         << expected.b;
    }

    // A bare pointer to what the member below owns; TearDown nulls it before the texture is
    // released.
    static inline clsTovTexture* g_Texture = nullptr;
    std::unique_ptr<clsTovTexture> texture;
    std::vector<stcTextureInfo> rows;
    uint16_t savedValue = 0, savedLevel = 0;
    bool started = false;
};

Rgb CellRgb(int32_t c) {
    const uint32_t argb = PanelCellArgb(c);
    return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)};
}

TEST_F(BattlePanelsGpu, TheGaugeBarEndsWhereItsValueSays) {
    const int x = 100, y = 200;
    const struct {
        uint16_t value, level;
        // The bar's width is the value times 1.197, cut to a whole pixel: 99 gives 118.5, so 118,
        // and 40 gives 47.88, so 47.
        int bar;
    } cases[] = {{99, 9, 118}, {40, 3, 47}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        g_GameWork.bonusGaugeFraction = c.value;
        g_GameWork.bonusGaugeLevel = c.level;
        const auto pixels = frame([&] { gDrawBattleGaugePanel(x, y, 35); });
        // Inside the bar, right of the left frame (which ends at x + 101)
        // and away from the stretched cell's filtered edges.
        const Rgb bar = at(pixels, x + 105, y + 48);
        // The bar starts at x + 77, so this is ten pixels before its end: x + 114 for the 47 wide
        // bar, still right of the first probe at x + 105.
        const Rgb barEnd = at(pixels, x + 77 + c.bar - 10, y + 48);
        EXPECT_TRUE(near(bar, barEnd, 2)) << "one colour along the bar: " << bar.r << "," << bar.g << "," << bar.b
                                          << " and " << barEnd.r << "," << barEnd.g << "," << barEnd.b;
        EXPECT_FALSE(near(bar, kBackground, 4));
        // The cap follows the bar; after it the see-through frame shows the
        // background.
        const Rgb cap = at(pixels, x + 77 + c.bar + 5, y + 48);
        EXPECT_FALSE(near(cap, kBackground, 4));
        // Three pixels past the cap. A bar drawn too long for its value would cover this point.
        expectAt(pixels, "after the cap", x + 77 + c.bar + 10 + 3, y + 48, kBackground);
        // The badge for level n is part 10721 + n, so the level is also the cell number: level 9
        // must show cell 9.
        expectAt(pixels, "the level's badge", x + 19 + 24, y + 20 + 16, CellRgb(c.level));
        expectAt(pixels, "the left frame", x - 8 + 4, y + 15 + 4, CellRgb(10731 - 10721));
    }
}

TEST_F(BattlePanelsGpu, ForecastRowsOfAKnownAndAHiddenTarget) {
    // Static, because the global units keep pointers to the records after the body ends, until
    // TearDown nulls them.
    static stcCharaRecord records[3];
    for (stcCharaRecord& r : records) r.mClear();
    records[0].stat[2] = 100;  // the actor: a sum of 100, 120 with the margin
    records[1].hp = 50;
    records[1].stat[0] = 100;
    records[1].stat[3] = 120;  // known
    records[2].hp = 50;
    records[2].stat[0] = 100;
    records[2].stat[3] = 121;  // hidden: stronger, and its reveal byte set
    records[2].reserve[kRecordRevealReserveByte] = 1;
    // The targets below are indexes into g_BattleUnits: unit 0 acts, 1 is the known target and 2
    // the hidden one.
    for (int32_t i = 0; i < 3; ++i) g_BattleUnits[i].mRecord = &records[i];
    const int32_t targets[2] = {1, 2};
    const int x = 100, y = 40;
    const auto pixels = frame([&] { gDrawDamageForecast(x, y, nullptr, &g_BattleUnits[0], targets, 2, 0, 0); });
    // The first row starts 42 below the panel's y and each further row 28 lower.
    const int known = y + 42, hidden = y + 42 + 28;
    // The known target's HP bar: 168 of 336 pixels, party 0's colours from
    // (0, 0, 54) on the left toward (20, 118, 44) on the right.
    const Rgb left = at(pixels, x + 11, known + 17);
    // Two pixels before the end of the 168 wide bar, where the gradient has nearly reached its
    // right colour.
    const Rgb right = at(pixels, x + 10 + 166, known + 17);
    EXPECT_LT(left.g, 40);
    EXPECT_GT(left.b, 60);
    EXPECT_GT(right.g, 150);
    expectAt(pixels, "past the known target's HP", x + 10 + 200, known + 17, kBackground);
    // The hidden target's bars are full and grey.
    const Rgb grey = at(pixels, x + 10 + 300, hidden + 17);
    EXPECT_TRUE(near(grey, {grey.r, grey.r, grey.r}, 2));
    EXPECT_GT(grey.r, 80);
    // The damage bar lies six pixels below the HP bar in the same row.
    const Rgb greyDamage = at(pixels, x + 10 + 300, hidden + 23);
    EXPECT_TRUE(near(greyDamage, grey, 30));
}

// The bonus panel is a skin-3 window of 356 x 76 whatever it explains, and
// nothing is drawn while game flag 3400 is set. The frame's parts (10357 to
// 10365) are all the texture's first cell here.
TEST_F(BattlePanelsGpu, TheBonusPanelIsOneWindowAndFlag3400HidesIt) {
    // The table is bound to this local vector, so the fixture's own rows have to be bound again
    // before the test ends.
    std::vector<stcTextureInfo> frameRows;
    for (int32_t id = 10357; id <= 10365; ++id) frameRows.push_back({id, 0, 0, 8, 8, 8, 8});
    frameRows.insert(frameRows.end(), rows.begin(), rows.end());
    gBindTextureInfoTable(frameRows.data(), int32_t(frameRows.size()));
    stcUiSources sources{};
    sources.mGetTexture = [](int32_t id) -> clsTovTexture* { return id == 8 || id == 9 || id == 24 ? g_Texture : nullptr; };
    sources.mGetText = [](int32_t) -> const char* { return ""; };
    gSetUiSources(sources);
    static stcCharaRecord record;
    record.mClear();
    g_BattleUnits[0].mRecord = &record;
    const int x = 100, y = 40;
    // Both cases probe the same four points; only the two inside the window change, from the
    // frame's cell to the background.
    const struct {
        const char* name;
        bool flag3400;
        Rgb inside;
    } cases[] = {{"shown", false, CellRgb(0)}, {"under flag 3400", true, kBackground}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gPutGameFlag(3400, c.flag3400 ? 1 : 0);
        const auto pixels = frame([&] { gDrawUnitBonusPanel(x, y, &g_BattleUnits[0], 0); });
        // The probes bracket the 356 x 76 window: x + 350 and y + 60 lie inside, while x + 360 and
        // y + 80 lie four pixels beyond its edges.
        expectAt(pixels, "the window's middle", x + 178, y + 60, c.inside);
        expectAt(pixels, "the window's right end", x + 350, y + 20, c.inside);
        expectAt(pixels, "below the window", x + 178, y + 80, kBackground);
        expectAt(pixels, "right of the window", x + 360, y + 20, kBackground);
    }
    // The flag is global and TearDown does not reset it, so it is cleared here.
    gPutGameFlag(3400, 0);
    gBindTextureInfoTable(rows.data(), int32_t(rows.size()));
}

}  // namespace
