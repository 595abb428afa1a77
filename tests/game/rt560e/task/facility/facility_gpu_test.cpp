// A facility reached from the base as the game reaches it, on the screen:
// the task framework runs the base field (task 7); the avatar walks to a
// character with the right button and decide starts its talk from a fixture
// talk.dat, whose code starts an event script running the screen-change
// command for screen 320. Task 58, which no screen of the game registers,
// holds a test facility built on the shared frame: caption plate, money box
// and an item in the menu preview. An injected cancel starts event script
// 10; the facility stays current until that script's screen change (55)
// brings the base field back. Every interface part is a solid cell of one
// texture, so a pixel tells which part covers it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "anm/anm_play.h"
#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/text_core.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/task/basefield/base_field.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/facility/menu_preview.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/fixtures/script_writer.h"
#include "tests/fixtures/talk_writer.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/hexmap/flat_map.h"
#include "tests/game/rt560e/game/table_fixture.h"
#include "tests/game/rt560e/task/battle/battle_gpu_text.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace facility_gpu_test {

using tisk_test::Rgb;

constexpr float kGround = -90.0f;
constexpr int32_t kTestFacilityTask = 58;
constexpr int32_t kTestFacilityScreen = 320;
constexpr uint32_t kEnterScript = 5000;
constexpr int32_t kPreviewX = 600, kPreviewY = 150, kPreviewW = 212, kPreviewH = 188;
constexpr int32_t kPlateCell = 50, kFrameCell = 40;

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
stcItemWork g_ShownItem;
int32_t g_FacilityFrames = 0;

// The test facility: the shared frame with the hospital's caption, the money
// box and the shown item in the menu preview; cancel leaves.
void TestFacilityTask(int32_t firstCall) {
    if (firstCall == 0) {
        gFacilityReset();
        if (g_MenuPreview == nullptr) gMenuPreviewInit();
        g_MenuPreview->mOpen();
    }
    ++g_FacilityFrames;
    gFacilityBackground();
    DrawFacilityCaption(1, 35, 20);
    gFacilityHooks().mDrawMoneyBox(724, 432, 35);
    g_MenuPreview->mShowItem(&g_ShownItem, kPreviewX, kPreviewY, 1, kPreviewW, kPreviewH);
    if (gFacilityLeaveOnCancel()) gMenuPreviewClose();
    gFacilityDrawTail();
}

class FacilityGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        started = true;
        if (g_AnmTableControl.managers.mCapacity == 0) {
            ASSERT_TRUE(g_AnmTableControl.mInit());
        }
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
        // The caption plate's caps and middle are cell 50; the window
        // frames' nine parts cell 40.
        part(10309, kPlateCell, 114, 70);
        part(10310, kPlateCell, 8, 70);
        for (int32_t id = 10321; id <= 10329; ++id) part(id, kFrameCell, 10, 6);
        texts = fixtures::MakeGameStringFile({{50275, 0, "Infirmary"}});
        gLoadGameText(texts.data(), texts.size());
        items = fixtures::MakePlainMember({fixtures::ItemRow(3000, 1, 2)});
        ASSERT_TRUE(gBindDataBase(&g_ItemDat, items.data(), items.size(), "mitem.dat"));
        g_ShownItem = stcItemWork();
        g_ShownItem.itemId = 3000;
        g_ShownItem.iconOverride = 4321;  // its picture's anime id
        g_FacilityFrames = 0;

        record = game_test::NewRecord();
        record->classId = 1230;
        record->classGroup = 12;
        record->classFamily = 123;
        record->variant = 1;
        record->level = 10;
        record->hp = 20;
        record->stat[0] = 40;
        clsCharacter& u = g_BattleUnits[3];
        u.mRecord = record.get();
        u.mActive = 1;
        u.mUnitIndex = 3;
        u.mClassWidth = 10.0f;
        u.mClassHeight = 20.0f;
        u.mLanding = 1;
        u.mTalkMode = 0;
        u.mSetPosition(200.0f, kGround, 100.0f);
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
        g_TalkTarget = -1;
        g_BaseField.active = 1;
        gSetBaseFieldMode(kBaseModeWalk);
        g_CameraFollowTarget = -1;

        // The task table as far as this route needs it: the base field, and
        // the test facility under a task number no screen uses.
        // The base field was entered by a screen change and stands already:
        // its frames are not first calls.
        gResetTasks();
        RegisterTask(TASK_IDLE, [](int32_t) {});
        RegisterTask(TASK_BASE_FIELD, gBaseFieldTask);
        RegisterTask(kTestFacilityTask, TestFacilityTask);
        ASSERT_EQ(StartTask(TASK_IDLE), 0);
        ASSERT_EQ(ChangeTask(TASK_BASE_FIELD), 0);
        RunTasks();
        ASSERT_EQ(gGetCurrentTaskId(), TASK_BASE_FIELD);
        g_TaskTable.mFirstCall = 1;
    }
    void TearDown() override {
        if (started) {
            if (g_MenuPreview != nullptr) gMenuPreviewClose();
            cursortest::ReleaseButtons();
            cursortest::TheInput() = {};
            gResetScripts();
            script.mFreeData();
            gResetTasks();
            gRemoveGameHooks();
            cursortest::RemoveFakeServices();
            terraintest::ResetFlatMap(0, 0);
            cursortest::ResetHeights();
            gSetUiSources(stcUiSources{});
            gBindTextureInfoTable(nullptr, 0);
            gLoadGameText(nullptr, 0);
            g_ItemDat.mClear();
            g_DrawnTexture = nullptr;
            gSetTextFont(nullptr);
            tovSetTextLanguageQuery(nullptr);
            g_BattleUnits[3].mActive = 0;
            g_BattleUnits[3].mRecord = nullptr;
            g_TalkTarget = -1;
            g_BaseField.active = 0;
            gSetBaseFieldMode(kBaseModeWalk);
            g_CameraFollowTarget = 0;
            g_Cursor.mReset();
            g_Cursor.mMouseDriven = 0;
            gResetCameraRotation();
            g_GameCamera.mReset();
        }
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
                                                                  Zant::Gra::kTexFormatB8G8R8A8, 0, "FacilityDrawn",
                                                                  0, false, false);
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
    // One drawn frame of the game's order: the scripts' frame budget, the
    // current task, the switch it asked for, then the talk's step.
    std::vector<gra_test::Texel> step(const std::set<int32_t>& held, const std::map<int32_t, int32_t>& pressed = {}) {
        cursortest::SetButtons(held, pressed);
        std::vector<gra_test::Texel> pixels = frame([] {
            gBeginScriptFrame();
            RunTasks();
            script.mUpdateTalk();
        });
        cursortest::ReleaseButtons();
        // The avatar steps as the game frame steps it.
        g_Cursor.clsMoveObj::mUpdate(0, 0);
        return pixels;
    }
    void LoadTalkAndScripts(int32_t key) {
        const std::vector<uint8_t> talk = fixtures::WriteTalkDat(
            {{key, 0, 0, {}, {}, fixtures::TalkStream().Code(0x0B).U24(kEnterScript).End().Bytes()}});
        const std::vector<uint8_t> dat = fixtures::WriteScriptDat({
            {10, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(55)}).End().Bytes()},
            {kEnterScript, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(kTestFacilityScreen)}).End().Bytes()},
        });
        ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), static_cast<int32_t>(talk.size())));
        std::memcpy(script.mScriptData, dat.data(), dat.size());
        std::memcpy(script.mTalkData, talk.data(), talk.size());
        script.mLoadData();
    }
    // The left cap of the caption plate: (806 - text width) / 2, shifted
    // left by half the shortfall of a text narrower than 74.
    static int32_t PlateLeft(const char* text) {
        const int32_t width = gGetTextWidth(text, 1.0f);
        return (806 - width) / 2 + std::min(width - 74, 0) / 2;
    }

    bool started = false;
    battlegpu::BlockFont font;
    std::vector<stcTextureInfo> rows;
    std::unique_ptr<clsTovTexture> texture;
    std::unique_ptr<stcCharaRecord> record;
    std::vector<uint8_t> texts, items;
};

TEST_F(FacilityGpu, TheBaseTalkOpensTheFacilityAndCancelBringsTheBaseBack) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    const int32_t plateX = PlateLeft("Infirmary") + 20;
    const int32_t frameX = kPreviewX + 4, frameY = kPreviewY + kPreviewH / 2;
    auto pixels = step({});
    EXPECT_FALSE(near(at(pixels, plateX, 20), Cell(kPlateCell))) << "no caption on the base";
    EXPECT_FALSE(near(at(pixels, frameX, frameY), Cell(kFrameCell))) << "no preview on the base";

    // The right button walks the avatar to the character.
    for (int32_t frames = 0; frames < 400 && g_TalkTarget != 3; ++frames) step({2});
    ASSERT_EQ(g_TalkTarget, 3) << "the avatar never reached the character";

    // Decide starts the character's talk (action word 0, flag 1300 clear:
    // 10 x (320000 + 1000 x 1 + 123) + r); its code starts the script that
    // changes the screen.
    {
        game_test::ScopedRandScript rolls({4});
        LoadTalkAndScripts(10 * (320000 + 1000 + 123) + 4);
        step({}, {{8, 2}});
    }
    for (int32_t frames = 0; frames < 10 && gGetCurrentTaskId() != kTestFacilityTask; ++frames) pixels = step({});
    ASSERT_EQ(gGetCurrentTaskId(), kTestFacilityTask) << "the talk's screen change never opened the facility";
    EXPECT_EQ(g_BaseField.active, 0) << "leaving the base takes its scene down";
    pixels = step({});
    EXPECT_TRUE(near(at(pixels, plateX, 20), Cell(kPlateCell))) << "the caption plate at the top";
    EXPECT_TRUE(near(at(pixels, frameX, frameY), Cell(kFrameCell))) << "the preview's frame";
    ASSERT_NE(g_MenuPreview, nullptr);
    ASSERT_NE(g_MenuPreview->mPlayer, nullptr);
    EXPECT_TRUE(g_MenuPreview->mPlayer->mIsVisible()) << "the item's picture";

    // Cancel: script 10 starts and the facility stays until its screen
    // change lands.
    const int32_t before = g_FacilityFrames;
    step({}, {{7, 2}});
    EXPECT_EQ(g_FacilityFrames, before + 1);
    EXPECT_EQ(g_MenuPreview->mPlayer, nullptr) << "leaving gives the preview's player back";
    for (int32_t frames = 0; frames < 10 && gGetCurrentTaskId() != TASK_BASE_FIELD; ++frames) pixels = step({});
    EXPECT_EQ(gGetCurrentTaskId(), TASK_BASE_FIELD) << "script 10's screen change brings the base back";
    pixels = step({});
    EXPECT_FALSE(near(at(pixels, plateX, 20), Cell(kPlateCell))) << "no caption once the base is back";
    EXPECT_EQ(g_BaseField.active, 1) << "the base field set up again";
}

}  // namespace facility_gpu_test
