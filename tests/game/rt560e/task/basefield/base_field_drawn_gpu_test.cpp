// Task 7 on the screen, driven only through the program's own input poll
// with the PC layer's hooks installed as the game installs them: the avatar
// walks to a character with the right button, whose summary then shows at
// (48, 321); decide starts its talk from a fixture talk.dat; the seat editor
// and its status button open the status window at (48, 27), whose page box
// moves down as the page button turns to the committee page; cancel goes
// back. Every interface part is a solid cell of its texture, so a pixel
// tells which part covers it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/add/pc/pc_status_layouts.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/layout_grid.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/text_core.h"
#include "game/rt560e/task/basefield/base_field.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/own_display.h"
#include "tests/fixtures/script_writer.h"
#include "tests/fixtures/talk_writer.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/hexmap/flat_map.h"
#include "tests/game/rt560e/game/table_fixture.h"
#include "tests/game/rt560e/task/battle/battle_gpu_text.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace base_field_drawn_gpu_test {

using tisk_test::Rgb;

constexpr float kGround = -90.0f;

uint32_t DrawnEnglish() { return 0; }

// The colour of cell c (0-63) of the interface texture: 8 x 8 cells of 8 x 8 texels.
uint32_t CellArgb(int32_t c) {
    const uint32_t r = 30 + uint32_t(c * 37) % 200;
    const uint32_t g = 30 + uint32_t(c * 71) % 200;
    const uint32_t b = 30 + uint32_t(c * 23) % 200;
    return 0xFF000000u | r << 16 | g << 8 | b;
}
Rgb Cell(int32_t c) {
    const uint32_t argb = CellArgb(c);
    return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)};
}

clsTovTexture* g_DrawnTexture = nullptr;

class BaseFieldDrawnGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        started = true;
        tovSetTextLanguageQuery(DrawnEnglish);
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        gSetTextFont(&font);
        cursortest::InstallFakeServices();
        terraintest::ResetFlatMap(40, 40);
        cursortest::ResetHeights(kGround);
        gInstallGameHooks();
        g_DrawnTexture = cellTexture();
        stcUiSources sources{};
        sources.mGetTexture = [](int32_t id) -> clsTovTexture* { return id >= 0 && id < 64 ? g_DrawnTexture : nullptr; };
        sources.mGetText = [](int32_t) -> const char* { return ""; };
        gSetUiSources(sources);
        // One cell texture stands for every interface texture. The status
        // block's parts 10000-10007 are its cells 0-7; the page box's frame,
        // skin 0's nine parts, is cell 40.
        for (int32_t id = 10000; id <= 10007; ++id) part(id, id - 10000, id <= 10001 ? 40 : 30, id == 10005 ? 10 : 20);
        for (int32_t id = 10321; id <= 10329; ++id) part(id, 40, 10, 6);

        record = game_test::NewRecord();
        record->classId = 1230;
        record->classGroup = 12;
        record->classFamily = 123;
        record->variant = 1;
        record->level = 10;
        record->hp = 20;
        record->stat[0] = 40;
        record->pairCount = 1;
        record->pairKey[0] = 5;
        clsCharacter& u = g_BattleUnits[3];
        u.mRecord = record.get();
        u.mActive = 1;
        u.mUnitIndex = 3;
        u.mClassWidth = 10.0f;
        u.mClassHeight = 20.0f;
        u.mLanding = 1;
        u.mTalkMode = 0;
        u.mSetPosition(200.0f, kGround, 100.0f);
        // The cursor tests' camera: unturned, normal layout.
        g_GameCamera.mReset();
        g_GameCamera.mLayoutSwitch = 0;
        g_GameCamera.mLayoutValue = 1;
        cursortest::SetCameraYawDegrees(0);
        gResetCameraRotation();
        g_Cursor.mReset();
        g_Cursor.mInit();
        g_Cursor.mClearMouseState();
        g_Cursor.mMouseDriven = 0;
        g_Cursor.mBusyWord = 0;
        g_Cursor.mAppearance = 2;
        g_Cursor.mSetPosition(100.0f, kGround, 100.0f);
        g_Cursor.mGroundY = kGround;
        savedSeat = g_GameWork.seats[0];
        savedFirst = g_GameWork.floorFirstSeat;
        savedCount = g_GameWork.floorSeatCount;
        savedPage = g_StatusPage;
        g_TalkTarget = -1;
        g_BaseField.active = 1;
        gSetBaseFieldMode(kBaseModeWalk);
        g_CameraFollowTarget = -1;
    }
    void TearDown() override {
        if (started) {
            cursortest::ReleaseButtons();
            cursortest::TheInput() = {};
            gResetScripts();
            script.mFreeData();
            gRemoveGameHooks();
            cursortest::RemoveFakeServices();
            terraintest::ResetFlatMap(0, 0);
            cursortest::ResetHeights();
            gSetUiSources(stcUiSources{});
            gBindTextureInfoTable(nullptr, 0);
            g_DrawnTexture = nullptr;
            gSetTextFont(nullptr);
            tovSetTextLanguageQuery(nullptr);
            g_BattleUnits[3].mActive = 0;
            g_BattleUnits[3].mRecord = nullptr;
            g_GameWork.seats[0] = savedSeat;
            g_GameWork.floorFirstSeat = savedFirst;
            g_GameWork.floorSeatCount = savedCount;
            g_StatusPage = savedPage;
            g_TalkTarget = -1;
            g_BaseField.active = 0;
            gSetBaseFieldMode(kBaseModeWalk);
            g_CameraFollowTarget = 0;
            g_Cursor.mReset();
            g_Cursor.mMouseDriven = 0;
            gResetCameraRotation();
            g_GameCamera.mReset();
        }
        // The texture's frames live in the engine, gone after the presentation.
        texture.reset();
        stopPresentation();
        GraphicsTest::TearDown();
    }

    void part(int32_t id, int32_t cell, int32_t w, int32_t h) {
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const stcTextureInfo& r) { return r.mId == id; }),
                   rows.end());
        rows.push_back({id, 8 * (cell % 8), 8 * (cell / 8), 8, 8, w, h});
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.mId < b.mId; });
        gBindTextureInfoTable(rows.data(), int32_t(rows.size()));
    }
    clsTovTexture* cellTexture() {
        std::vector<uint8_t> bytes;
        for (int32_t y = 0; y < 64; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                const uint32_t c = CellArgb((y / 8) * 8 + x / 8);
                bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)});
            }
        }
        Zant::Gra::CGraTexPtr engine = g_GraTexMgr->createTexture(bytes.data(), 64, 64, uint32_t(bytes.size()),
                                                                  Zant::Gra::kTexFormatB8G8R8A8, 0, "BaseDrawn", 0,
                                                                  false, false);
        EXPECT_TRUE(engine);
        texture = std::make_unique<clsTovTexture>();
        texture->mAppendFrame(engine.get());
        texture->mWidth = 64;
        texture->mHeight = 64;
        return texture.get();
    }
    static bool near(Rgb a, Rgb b, int tolerance = 10) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    // One drawn task frame with the buttons given.
    std::vector<gra_test::Texel> step(const std::set<int32_t>& held, const std::map<int32_t, int32_t>& pressed = {}) {
        cursortest::SetButtons(held, pressed);
        std::vector<gra_test::Texel> pixels = frame([] { gBaseFieldTask(1); });
        cursortest::ReleaseButtons();
        // The avatar steps as the game frame steps it.
        g_Cursor.clsMoveObj::mUpdate(0, 0);
        return pixels;
    }
    void LoadTalk(int32_t key) {
        const std::vector<uint8_t> talk =
            fixtures::WriteTalkDat({{key, 0, 0, {}, {}, fixtures::TalkStream().Line("hello").EndWait().Bytes()}});
        const std::vector<uint8_t> dat = fixtures::WriteScriptDat({});
        ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), static_cast<int32_t>(talk.size())));
        std::memcpy(script.mScriptData, dat.data(), dat.size());
        std::memcpy(script.mTalkData, talk.data(), talk.size());
        script.mLoadData();
    }

    bool started = false;
    battlegpu::BlockFont font;
    std::vector<stcTextureInfo> rows;
    std::unique_ptr<clsTovTexture> texture;
    std::unique_ptr<stcCharaRecord> record;
    stcPlacedSeat savedSeat{};
    int32_t savedFirst = 0, savedCount = 0, savedPage = 0;
};

TEST_F(BaseFieldDrawnGpu, WalkSummaryTalkAndStatusPagesFromInjectedInput) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    const Rgb block = Cell(0);
    auto pixels = step({});
    EXPECT_FALSE(near(at(pixels, 48 + 5, 321 + 5), block)) << "no summary before a character is in reach";

    // The right button walks the avatar to the character.
    const float startX = g_Cursor.mPos[0];
    int32_t frames = 0;
    for (; frames < 400 && g_TalkTarget != 3; ++frames) step({2});
    ASSERT_EQ(g_TalkTarget, 3) << "the avatar never reached the character: it is at " << g_Cursor.mPos[0] << ","
                               << g_Cursor.mPos[1] << "," << g_Cursor.mPos[2];
    EXPECT_GT(g_Cursor.mPos[0], startX + 50.0f);
    pixels = step({});
    EXPECT_TRUE(near(at(pixels, 48 + 5, 321 + 5), block)) << "the target's summary at 321";
    EXPECT_FALSE(near(at(pixels, 48 + 5, 27 + 5), block)) << "no status window while walking";

    // Decide: action word 0, flag 1300 clear: 10 x (320000 + 1000 x 1 + 123) + r.
    {
        game_test::ScopedRandScript rolls({4});
        LoadTalk(10 * (320000 + 1000 + 123) + 4);
        step({}, {{8, 2}});
        EXPECT_TRUE(script.mIsTalkActive());
        EXPECT_EQ(gGetBaseFieldMode(), kBaseModeWalk);
    }
    gResetScripts();
    ASSERT_FALSE(script.mIsTalkActive());

    // A seat under the avatar's layout cell: the editor's status button
    // takes the character on it.
    g_GameWork.floorFirstSeat = 0;
    g_GameWork.floorSeatCount = 1;
    g_GameWork.seats[0].seatType = 1;
    const int32_t cell = gWorldToBaseGridCell(g_Cursor.mPos[0], g_Cursor.mPos[2]);
    g_GameWork.seats[0].x = static_cast<int16_t>(2 * static_cast<int16_t>(cell & 0xFFFF));
    g_GameWork.seats[0].z = static_cast<int16_t>(2 * static_cast<int16_t>(static_cast<uint32_t>(cell) >> 16));
    ASSERT_EQ(gFindSeatUnderAvatar(), 0);
    // The character sits on that seat.
    g_BattleUnits[3].mSetPosition(g_GameWork.seats[0].x * 12.0f, kGround, (g_GameWork.seats[0].z + 1) * 12.0f);
    step({}, {{11, 2}});
    ASSERT_EQ(gGetBaseFieldMode(), kBaseModeSeatEdit);
    step({}, {{9, 2}});
    ASSERT_EQ(gGetBaseFieldMode(), kBaseModeStatus) << "target " << g_TalkTarget;
    g_StatusPage = 1;
    pixels = step({});
    EXPECT_TRUE(near(at(pixels, 48 + 5, 27 + 5), block)) << "the status window at 27";
    EXPECT_FALSE(near(at(pixels, 48 + 5, 321 + 5), block)) << "no walk summary under the status window";
    EXPECT_TRUE(near(at(pixels, 905, 457), Cell(40))) << "page box at 437 on page 1";

    // The page button turns the pages: on the committee page (4) the box sits at 477.
    for (int32_t page = 2; page <= 4; ++page) {
        step({}, {{6, 2}});
        EXPECT_EQ(g_StatusPage, page);
    }
    pixels = step({});
    EXPECT_TRUE(near(at(pixels, 905, 497), Cell(40))) << "page box at 477 on the committee page";
    EXPECT_FALSE(near(at(pixels, 905, 447), Cell(40))) << "no page box at 437 on the committee page";

    // Cancel closes the window: the editor again.
    step({}, {{7, 2}});
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeSeatEdit);
}

}  // namespace base_field_drawn_gpu_test
