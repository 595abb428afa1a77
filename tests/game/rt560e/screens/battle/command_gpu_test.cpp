// The command phases drawn under an X server of the test's own and read
// back at chosen pixels: the command menu of a unit with its attack entry
// greyed (no foe in reach), and the skill list of a unit with seven skills,
// which shows six rows. The interface textures are solid regions of known
// colours and every text is "A" of a one-glyph font, so a row's text shows
// as the glyph's colour times the row's text colour.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file/file_mgr.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/battle/command_menu.h"
#include "game/rt560e/screens/battle/skill_list.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "game/wrap/tisk/utility/tov_utility_font.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/own_display.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/add/pc/pc_glyph_font.h"
#include "tests/game/rt560e/screens/battle/battle_gpu_text.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace {

using tisk_test::Rgb;

using battlegpu::kFrameCentre;
using battlegpu::kFrameEdge;
constexpr uint32_t kScrollPart = 0xFF00C000;  // every piece of the scroll box
constexpr uint32_t kGlyph = 0xFFE0E0E0;  // the glyph cell's colour (RGB 224)

Rgb ToRgb(uint32_t argb) { return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)}; }

uint32_t TextLanguage() { return 0; }


class CommandGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        started = true;
        tovSetTextLanguageQuery(TextLanguage);
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        gSetWindowSkin(0);
        buildInterface();
        buildFont();
        bindTexts();
        cursortest::InstallFakeServices();
        terraintest::ResetFlatMap(80, 80);
        g_BattleWork = stcBattleWork{};
        g_BattleMenuWork = {};
    }
    void TearDown() override {
        if (started) {
            for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
            g_MagicDat.mClear();
            cursortest::RemoveFakeServices();
            terraintest::ResetFlatMap(0, 0);
            gLoadGameText(nullptr, 0);
            gSetTextFont(nullptr);
            gSetUiSources(stcUiSources{});
            gBindTextureInfoTable(nullptr, 0);
            tovSetTextLanguageQuery(nullptr);
            glyphFont.reset();
            font.reset();
            textures.clear();
            stopPresentation();
            GraphicsTest::TearDown();
        }
    }

    clsTovTexture* image(int w, int h, const std::vector<uint32_t>& argb) {
        return battlegpu::MakeImage(textures, w, h, argb, "CommandGpu");
    }

    // Texture 9: the frame sheet, its centre 8 x 8 blue, the rest red.
    void buildInterface() {
        g_Textures[9] = battlegpu::MakeWindowFrameSheet(textures, parts, "CommandGpu");
        // Textures 10-12: the scroll box's pieces (10369-10374), one colour.
        g_Textures[10] = g_Textures[11] = g_Textures[12] = image(8, 8, std::vector<uint32_t>(64, kScrollPart));
        for (int32_t id = 10369; id <= 10374; ++id) parts.push_back({id, 0, 0, 8, 8, 8, 12});
        std::sort(parts.begin(), parts.end(), [](auto& a, auto& b) { return a.mId < b.mId; });
        gBindTextureInfoTable(parts.data(), int32_t(parts.size()));
        stcUiSources sources{};
        sources.mGetTexture = [](int32_t id) -> clsTovTexture* { return id >= 0 && id < 64 ? g_Textures[id] : nullptr; };
        gSetUiSources(sources);
    }

    // One font slot holding "A" in a 32 x 32 cell of one colour.
    void buildFont() {
        const std::vector<uint32_t> codes = {fixtures::GlyphCode(U'A')};
        const std::vector<uint32_t> colours(16, kGlyph & 0xFFFFFF);
        pc_test::LoadCellFont(folder.path(), font.get(), codes, colours);
        glyphFont = std::make_unique<battlegpu::OneGlyphFont>(font.get());
        gSetTextFont(glyphFont.get());
    }

    // Every text the two screens show reads "A".
    void bindTexts() {
        std::vector<fixtures::GameTextEntry> entries;
        for (uint32_t id : {10007u, 10018u, 10019u, 10021u, 10022u, 10264u, 10265u, 10266u, 10267u, 10268u, 10269u,
                            10270u, 10272u, 10274u, 10278u, 10875u, 40108u, 40147u, 40262u, 40305u})
            entries.push_back({id, 0, "A"});
        textBytes = fixtures::MakeGameStringFile(entries);
        gLoadGameText(textBytes.data(), textBytes.size());
    }

    // The acting unit: a plain fighter of the party at (20, 20) with the
    // skills learned.
    void actor(const std::vector<uint16_t>& skills) {
        record.mClear();
        record.classId = 1020;
        record.hp = record.stat[0] = 100;
        record.sp = record.stat[1] = 100;
        int32_t n = 0;
        for (uint16_t id : skills) {
            record.magicId[n] = gLearnIdFromSkillId(id);
            record.magicSkillLevel[n] = 1;
            ++n;
        }
        record.magicCount = static_cast<int8_t>(n);
        clsCharacter& u = g_BattleUnits[0];
        u.mRecord = &record;
        u.mActive = 1;
        u.mUnitIndex = 0;
        u.mSide = 0;
        u.mFootprintCount = 1;
        u.mFootprint[0] = {0, 0};
        u.mCarriedBy = u.mCarrying = -1;
        u.mSetPosition(20 * 12 + 6, 10.0f, 20 * 12 + 6);
        gSetUnitCellFromPosition(&u);
        g_BattleWork.activeUnit = 0;
    }

    bool started = false;
    static inline clsTovTexture* g_Textures[64] = {};
    std::unique_ptr<clsFont_ffm> font = std::make_unique<clsFont_ffm>();
    std::unique_ptr<battlegpu::OneGlyphFont> glyphFont;
    std::vector<std::unique_ptr<clsTovTexture>> textures;
    std::vector<stcTextureInfo> parts;
    std::vector<uint8_t> textBytes;
    std::vector<uint8_t> magicBytes;
    stcCharaRecord record;
};

bool Near(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
}
// The glyph's colour under a text colour (128 full).
Rgb Tinted(const int32_t colour[4]) {
    const Rgb g = ToRgb(kGlyph);
    return {g.r * colour[0] / 128, g.g * colour[1] / 128, g.b * colour[2] / 128};
}

TEST_F(CommandGpu, TheMenuGreysTheAttackWithoutAFoeInReach) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    actor({});
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_UNIT_COMMAND);
    gUnitCommandMenu();  // the preparation
    const auto pixels = frame([] { gUnitCommandMenu(); });
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_UNIT_COMMAND);
    // Eight rows: the window from x 762 to 912 and y 107 to 359.
    EXPECT_TRUE(Near(at(pixels, 765, 250), ToRgb(kFrameEdge)) || Near(at(pixels, 830, 250), ToRgb(kFrameCentre)));
    EXPECT_TRUE(Near(at(pixels, 755, 250), {64, 64, 64})) << "left of the window";
    EXPECT_TRUE(Near(at(pixels, 830, 366), {64, 64, 64})) << "below the window";
    // Row 0 (move) in the normal colour, row 1 (attack, entry 2) greyed.
    EXPECT_TRUE(Near(at(pixels, 777, 123), Tinted(g_UiColorBase))) << "move";
    EXPECT_TRUE(Near(at(pixels, 777, 159), Tinted(g_UiColorShade))) << "attack";
}

TEST_F(CommandGpu, SevenSkillsShowSixRows) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    std::vector<fixtures::RowBytes> rows;
    const std::vector<uint16_t> ids = {10001, 10002, 10003, 10004, 10011, 10012, 10013};
    for (uint16_t id : ids) {
        fixtures::RowBytes row = fixtures::MagicRow(id);
        fixtures::PutText(row, 184, "A");
        fixtures::PutText(row, 248, "A");
        fixtures::MagicAreaFields f;
        f.attackArea = 1;
        row.u16(fixtures::kMagicRowSpCostId, 0);
        fixtures::WithMagicArea(row, f);
        rows.push_back(row);
    }
    magicBytes = fixtures::MakePlainMember(rows);
    ASSERT_TRUE(gBindDataBase(&g_MagicDat, magicBytes.data(), magicBytes.size(), "magic.dat"));
    actor(ids);
    gSetBattlePhaseClear(BATTLE_PHASE_UNIT_COMMAND);
    gPushBattlePhase(BATTLE_PHASE_SKILL_LIST);
    const auto pixels = frame([] { gSkillList(); });
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_SKILL_LIST);
    // The window (48, 27), 6 x 28 + 33 high: rows 0 and 5 hold a name, the
    // seventh none (below the window's bottom at 228).
    EXPECT_TRUE(Near(at(pixels, 63, 64), Tinted(g_UiColorBase))) << "row 0";
    EXPECT_TRUE(Near(at(pixels, 63, 204), Tinted(g_UiColorBase))) << "row 5";
    EXPECT_TRUE(Near(at(pixels, 63, 234), {64, 64, 64})) << "no seventh row";
    EXPECT_TRUE(Near(at(pixels, 300, 234), {64, 64, 64})) << "below the window";
}

// The windows at the right of the list: the SP window at y 27 (40 high) and
// the height limits under it, 96 high, or 68 when the skill has no height
// limit (byte 340 at 99).
TEST_F(CommandGpu, TheHeightWindowIsShorterForASkillWithoutLimits) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const struct {
        uint8_t up;
        bool reachesRow150;
    } cases[] = {{15, true}, {99, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.up));
        fixtures::RowBytes row = fixtures::MagicRow(10001);
        fixtures::PutText(row, 184, "A");
        fixtures::PutText(row, 248, "A");
        fixtures::MagicAreaFields f;
        f.attackArea = 1;
        f.heightUp = c.up;
        f.heightDown = 7;
        row.u16(fixtures::kMagicRowSpCostId, 0);
        fixtures::WithMagicArea(row, f);
        magicBytes = fixtures::MakePlainMember({row});
        ASSERT_TRUE(gBindDataBase(&g_MagicDat, magicBytes.data(), magicBytes.size(), "magic.dat"));
        actor({10001});
        gSetBattlePhaseClear(BATTLE_PHASE_UNIT_COMMAND);
        gPushBattlePhase(BATTLE_PHASE_SKILL_LIST);
        const auto pixels = frame([] { gSkillList(); });
        ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_SKILL_LIST);
        const auto framed = [&](int x, int y) {
            return Near(at(pixels, x, y), ToRgb(kFrameEdge)) || Near(at(pixels, x, y), ToRgb(kFrameCentre));
        };
        EXPECT_TRUE(Near(at(pixels, 730, 45), {64, 64, 64})) << "left of the side windows";
        EXPECT_TRUE(framed(745, 62)) << "the SP window";
        EXPECT_TRUE(framed(745, 120)) << "the height window";
        EXPECT_EQ(framed(745, 150), c.reachesRow150) << "the height window's bottom";
        EXPECT_TRUE(Near(at(pixels, 745, 170), {64, 64, 64})) << "below the height window";
        // The scroll box at x 602 stands beside a list of one skill too.
        EXPECT_TRUE(Near(at(pixels, 605, 58), ToRgb(kScrollPart))) << "the scroll box";
    }
}

// A merged character's window stands at the lower right, its right edge at
// x 912, from y 409, 68 high; an unmerged unit has none.
TEST_F(CommandGpu, AMergedCharacterShowsItsWindowAtTheLowerRight) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    for (const bool merged : {true, false}) {
        SCOPED_TRACE(merged ? "merged" : "not merged");
        actor({});
        record.merge.memberCount = merged ? 1 : 0;
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        gPushBattlePhase(BATTLE_PHASE_UNIT_COMMAND);
        gUnitCommandMenu();  // the preparation
        const auto pixels = frame([] { gUnitCommandMenu(); });
        ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_UNIT_COMMAND);
        const auto framed = [&](int x, int y) {
            return Near(at(pixels, x, y), ToRgb(kFrameEdge)) || Near(at(pixels, x, y), ToRgb(kFrameCentre));
        };
        EXPECT_EQ(framed(905, 412), merged) << "the window's top";
        EXPECT_EQ(framed(905, 474), merged) << "the window's bottom";
        EXPECT_TRUE(Near(at(pixels, 905, 482), {64, 64, 64})) << "below the window";
        EXPECT_TRUE(Near(at(pixels, 916, 440), {64, 64, 64})) << "right of the window";
    }
    record.merge.memberCount = 0;
}

// The stock count's window stands at the lower right while the count is
// above 0: 260 wide for English, right edge at 912.
TEST_F(CommandGpu, AStockCountAboveZeroShowsItsWindowAtTheLowerRight) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    for (const uint8_t stock : {uint8_t{0}, uint8_t{1}, uint8_t{20}}) {
        SCOPED_TRACE(static_cast<int>(stock));
        actor({});
        g_BattleUnits[0].mStockCount = stock;
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        gPushBattlePhase(BATTLE_PHASE_UNIT_COMMAND);
        gUnitCommandMenu();  // the preparation
        const auto pixels = frame([] { gUnitCommandMenu(); });
        ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_UNIT_COMMAND);
        const auto framed = [&](int x, int y) {
            return Near(at(pixels, x, y), ToRgb(kFrameEdge)) || Near(at(pixels, x, y), ToRgb(kFrameCentre));
        };
        const bool shown = stock > 0;
        EXPECT_EQ(framed(905, 412), shown) << "the window's top right";
        EXPECT_EQ(framed(656, 412), shown) << "the window's top left";
        EXPECT_EQ(framed(905, 474), shown) << "the window's bottom";
        EXPECT_TRUE(Near(at(pixels, 640, 440), {64, 64, 64})) << "left of the window";
        EXPECT_TRUE(Near(at(pixels, 905, 482), {64, 64, 64})) << "below the window";
    }
    g_BattleUnits[0].mStockCount = 0;
}

}  // namespace
