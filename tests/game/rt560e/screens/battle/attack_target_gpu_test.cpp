// The attack target choice (phase 30) drawn under an X server of the
// test's own and read back at chosen pixels: the candidate list, the
// forecast window of the PC layer (the game's own hooks installed), and the
// ally warning that appears once a key moves the list cursor onto an ally.
// The interface textures are solid regions of known colours and every text
// is "A" of a one-glyph font.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "file/file_mgr.h"
#include "game/add/pc/game_hooks.h"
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
#include "game/rt560e/screens/battle/attack_target.h"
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

constexpr uint32_t kGlyph = 0xFFE0E0E0;  // the glyph cell's colour (RGB 224)


uint32_t TextLanguage() { return 0; }


class AttackTargetGpu : public tisk_test::PresentationGpuTest {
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
        gInstallGameHooks();
    }
    void TearDown() override {
        if (started) {
            gRemoveGameHooks();
            cursortest::ReleaseButtons();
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
        return battlegpu::MakeImage(textures, w, h, argb, "AttackTargetGpu");
    }

    // Texture 9: the frame sheet, its centre 8 x 8 blue, the rest red.
    void buildInterface() {
        g_Textures[9] = battlegpu::MakeWindowFrameSheet(textures, parts, "AttackTargetGpu");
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
        for (uint32_t id : {10146u, 10317u, 10318u, 30021u, 60125u, 80467u})
            entries.push_back({id, 0, "A"});
        textBytes = fixtures::MakeGameStringFile(entries);
        gLoadGameText(textBytes.data(), textBytes.size());
    }

    // A fighter of the side at the cell, its record from the test's four.
    clsCharacter& fighter(int32_t i, int32_t side, int32_t cx, int32_t cz) {
        stcCharaRecord& r = records[i];
        r.mClear();
        r.classId = 1020;
        r.origin = static_cast<uint8_t>(side);
        r.hp = r.stat[0] = 100;
        for (int32_t k = 2; k < 8; ++k) r.stat[k] = 50;
        std::snprintf(r.name, sizeof r.name, "A");
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = &r;
        u.mActive = 1;
        u.mUnitIndex = static_cast<int16_t>(i);
        u.mSide = static_cast<uint8_t>(side);
        u.mFootprintCount = 1;
        u.mFootprint[0] = {0, 0};
        u.mCarriedBy = u.mCarrying = -1;
        u.mSetPosition(static_cast<float>(cx * 12 + 6), 10.0f, static_cast<float>(cz * 12 + 6));
        u.mGroundY = 10.0f;
        gSetUnitCellFromPosition(&u);
        return u;
    }

    bool started = false;
    static inline clsTovTexture* g_Textures[64] = {};
    std::unique_ptr<clsFont_ffm> font = std::make_unique<clsFont_ffm>();
    std::unique_ptr<battlegpu::OneGlyphFont> glyphFont;
    std::vector<std::unique_ptr<clsTovTexture>> textures;
    std::vector<stcTextureInfo> parts;
    std::vector<uint8_t> textBytes;
    std::vector<uint8_t> magicBytes;
    stcCharaRecord records[4];
};

bool Near(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
}

TEST_F(AttackTargetGpu, TheListAndForecastShowAndAnAllyChosenByKeyIsWarnedOf) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    fighter(0, 0, 20, 20);
    fighter(1, 1, 21, 20);
    fighter(2, 0, 19, 20);
    stcBattleWork& w = g_BattleWork;
    w.activeUnit = 0;
    w.lookUnit = -1;
    w.mAttackTargetCounts[0] = 2;
    w.mAttackTargets[0][0] = 1;
    w.mAttackTargets[0][1] = 2;
    gSetBattlePhaseClear(BATTLE_PHASE_UNIT_COMMAND);
    gPushBattlePhase(BATTLE_PHASE_ATTACK_TARGET);

    const auto first = frame([] { gBattlePhaseAttackTarget(); });
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_ATTACK_TARGET);
    EXPECT_EQ(w.cursorUnit, 1);
    // The list window (514, 67), 398 wide and 2 x 28 + 12 high.
    EXPECT_FALSE(Near(at(first, 700, 100), {64, 64, 64})) << "the list window";
    EXPECT_TRUE(Near(at(first, 700, 140), {64, 64, 64})) << "below the list";
    // The forecast's row of the target: its HP bar from (58, 124) across.
    EXPECT_FALSE(Near(at(first, 300, 126), {64, 64, 64})) << "the forecast's HP bar";
    EXPECT_TRUE(Near(at(first, 300, 160), {64, 64, 64})) << "one row only";
    // No warning under the list while a foe is chosen: (514, 135) 40 high.
    EXPECT_TRUE(Near(at(first, 700, 150), {64, 64, 64})) << "no warning";

    // The down key moves the cursor onto the ally.
    cursortest::SetButtons({}, {{1, 2}});
    const auto second = frame([] { gBattlePhaseAttackTarget(); });
    cursortest::ReleaseButtons();
    EXPECT_EQ(w.targetListCursor, 1);
    EXPECT_EQ(w.cursorUnit, 2);
    EXPECT_FALSE(Near(at(second, 700, 150), {64, 64, 64})) << "the warning window";
    const Rgb warning = at(second, 529, 151);
    EXPECT_GT(warning.r, warning.g + 40) << "text 10317 in red: " << warning.r << "," << warning.g << "," << warning.b;
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_ATTACK_TARGET) << "the warning does not refuse";
}

}  // namespace
