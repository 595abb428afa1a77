// The lift list (phase 130), the throw target (phase 132) and the landing
// (phase 135) driven by injected input under an X server of the test's own:
// a unit lifts the ally beside it and is aimed with the direction keys
// over a cell without ground and on to an ally ready to relay, the bottom
// help bar read back at chosen pixels for each aim, then thrown; the relay
// passes the thrown unit on. The interface textures are solid regions of known colours and every
// text is made of "A" of a one-glyph font.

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
#include "game/rt560e/records/battle/throw_chain.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_units.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/battle/command_menu.h"
#include "game/rt560e/screens/battle/lift_target.h"
#include "game/rt560e/screens/battle/throw_landing.h"
#include "game/rt560e/screens/battle/throw_target.h"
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


class ThrowGpu : public tisk_test::PresentationGpuTest {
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
        return battlegpu::MakeImage(textures, w, h, argb, "ThrowGpu");
    }

    // Texture 9: the frame sheet, its centre 8 x 8 blue, the rest red.
    void buildInterface() {
        g_Textures[9] = battlegpu::MakeWindowFrameSheet(textures, parts, "ThrowGpu");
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

    // The help text of an allowed landing reads "A", that of a blocked
    // cell sixteen of them; the thrower's window reads "A".
    void bindTexts() {
        std::vector<fixtures::GameTextEntry> entries;
        entries.push_back({50054, 0, "A"});
        entries.push_back({50114, 0, "AAAAAAAAAAAAAAAA"});
        for (uint32_t id : {600006u, 80895u, 80566u}) entries.push_back({id, 0, "A"});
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
        u.mClassHeight = 24.0f;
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

// A glyph of the help bar's text starts at x 60 + 14 i on y 516: (200, 525)
// lies under the eleventh glyph, beyond the first.
constexpr int kLongTextX = 200, kHelpY = 525;

// A press of one game button for a frame of the phase, then a frame without
// it.
void Tap(int32_t button) {
    cursortest::SetButtons({}, {{button, 2}});
    gBattlePhaseThrowTarget();
    cursortest::ReleaseButtons();
    gBattlePhaseThrowTarget();
}

TEST_F(ThrowGpu, AUnitIsAimedOverABlockedCellOntoARelayReadyAllyAndThrownOn) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    g_MapGimmicks.mClear();
    g_ThrowChain.mReset();
    cursortest::ResetHeights(10.0f);
    clsCharacter& thrower = fighter(0, 0, 20, 20);
    clsCharacter& held = fighter(1, 0, 21, 20);
    stcBattleWork& w = g_BattleWork;
    w.activeUnit = 0;
    w.mShortcutKind = -1;

    // The lift list of phase 130 offers the ally beside the thrower; decide
    // lifts it onto the thrower's head.
    w.mLiftCandidates[0] = 1;
    w.mLiftObjectFlags[0] = 0;
    w.mLiftCandidateCount = w.mLiftObjectFlagCount = 1;
    g_BattleMenuWork.mLiftListRow = g_BattleMenuWork.mLiftListFirst = 0;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_SELECT_130);
    gLiftTargetList();
    cursortest::SetButtons({}, {{8, 2}});
    gLiftTargetList();
    cursortest::ReleaseButtons();
    ASSERT_EQ(thrower.mCarrying, 1);
    ASSERT_EQ(held.mCarriedBy, 0);
    EXPECT_EQ(held.mPos[0], thrower.mPos[0]);
    EXPECT_EQ(held.mPos[1], thrower.mPos[1] - thrower.mClassHeight);
    w.mLiftCandidateCount = w.mLiftObjectFlagCount = 0;
    // The thrower ends its turn toward the unit it lifted.
    for (int32_t i = 0; i < 60 && thrower.mTurnLeft > 0; ++i) gUpdateBattleUnits(0, 0);
    ASSERT_EQ(thrower.mTurnLeft, 0);
    // The lift refreshed every unit from its record and the stand heights
    // from the terrain, which this scene has none of: the thrower's reach
    // and the flat ground are the test's again.
    thrower.mThrowRange = 4;
    cursortest::ResetHeights(10.0f);

    thrower.mThreeWords[1] = 1;
    w.mThrower = 0;
    w.mThrowReturnFlag = 0;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_THROW_TARGET);

    // The up key turns the thrower (and what it carries) toward its
    // direction; the aim stays one cell ahead.
    Tap(3);
    for (int32_t i = 0; i < 20; ++i) gBattlePhaseThrowTarget();
    thrower.mThreeWords[1] = 1;
    const int32_t facing = thrower.mTurnLeft > 0 ? thrower.mTurnTarget : thrower.mFacing;
    const int32_t a = ((facing % 360) + 360) % 360;
    const int32_t dx = a == 90 ? 1 : (a == 270 ? -1 : 0), dz = a == 0 ? 1 : (a == 180 ? -1 : 0);
    ASSERT_NE(dx + dz, 0);
    // The cell one ahead has no ground; three ahead an ally stands ready to
    // relay, facing on.
    cursortest::SetCellHeight(20 + dx, 20 + dz, 0.0f);
    clsCharacter& relay = fighter(2, 0, 20 + 3 * dx, 20 + 3 * dz);
    relay.mRelayStance = 1;
    relay.mThrowRange = 2;
    relay.mSetFacing(facing);

    const auto blocked = frame([] { gBattlePhaseThrowTarget(); });
    EXPECT_EQ(g_ThrowJudgement.mCode, THROW_BLOCKED);
    EXPECT_EQ(g_ThrowJudgement.mCellX, 20 + dx);
    EXPECT_EQ(g_ThrowJudgement.mCellZ, 20 + dz);
    EXPECT_FALSE(Near(at(blocked, kLongTextX, kHelpY), {0, 0, 160})) << "the blocked cell's long help text";

    // Two more presses aim three cells ahead, onto the ally.
    Tap(3);
    Tap(3);
    const auto allowed = frame([] { gBattlePhaseThrowTarget(); });
    EXPECT_EQ(thrower.mThreeWords[1], 3);
    EXPECT_EQ(g_ThrowJudgement.mCode, THROW_OK);
    EXPECT_EQ(g_ThrowJudgement.mCellX, relay.mCellX);
    EXPECT_EQ(g_ThrowJudgement.mCellZ, relay.mCellZ);
    EXPECT_TRUE(Near(at(allowed, 66, kHelpY), at(blocked, 66, kHelpY))) << "the first glyph of both texts";
    EXPECT_FALSE(Near(at(allowed, kLongTextX, kHelpY), at(blocked, kLongTextX, kHelpY))) << "the short help text";

    // Decide throws; the relay passes the unit on two cells along its facing.
    cursortest::SetButtons({}, {{8, 2}});
    gBattlePhaseThrowTarget();
    cursortest::ReleaseButtons();
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_THROW);
    for (int32_t i = 0; i < 300 && gGetBattlePhase() == BATTLE_PHASE_THROW; ++i) {
        gUpdateBattleUnits(0, 0);
        gBattlePhaseThrow(0);
    }
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_WAIT_5F);
    EXPECT_EQ(g_ThrowChain.mCount, 3);
    EXPECT_EQ(held.mCellX, relay.mCellX + 2 * dx);
    EXPECT_EQ(held.mCellZ, relay.mCellZ + 2 * dz);
    EXPECT_EQ(held.mRelayCount, 1);
    EXPECT_EQ(thrower.mCarrying, -1);
}

}  // namespace
