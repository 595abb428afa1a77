/*
 * Brings up a presentation on a display of its own, puts the game's globals into one known scene
 * and runs single frames of the base field task in it. SetUp starts the graphics first and fills
 * the globals only once the presentation runs; TearDown undoes them in one block, skipped if it
 * never did. A test calls step () for a frame and can compare colours read from it with Cell ()
 * through near (). The interface texture, its part table and the font belong to the fixture but
 * are reached through globals, so they are unbound before the fixture goes.
 */
#pragma once
// Task 7 on the screen for drawn tests, with the PC layer's hooks installed
// as the game installs them: the cursor tests' fake services over a flat
// map at ground -90, one cell texture for every interface texture (cell c
// of its 8 x 8 cells in CellArgb (c); parts are given cells with part ()),
// a block font, character 3 standing at (200, 100) with a record of class
// 1230, the avatar at (100, 100) in walk mode with an unturned camera.
// step () runs one drawn frame of the base field with buttons injected
// through the program's own input poll.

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
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/camera_control.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/layout/layout_grid.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/screens/basefield/base_field.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/own_display.h"
#include "tests/fixtures/script_writer.h"
#include "tests/fixtures/talk_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "tests/game/rt560e/records/table_fixture.h"
#include "tests/game/rt560e/screens/battle/battle_gpu_text.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace base_field_drawn_fixture {


using tisk_test::Rgb;

inline constexpr float kGround = -90.0f;

// Stands in for the text code's language query and answers 0 on each call.
inline uint32_t DrawnEnglish() { return 0; }

// The colour of cell c (0-63) of the interface texture: 8 x 8 cells of 8 x 8 texels.
inline uint32_t CellArgb(int32_t c) {
    // Each channel stays within 30 to 229. The factors share no divisor with 200, so the 64 cells
    // differ from each other in all three channels. Cell 40 gives 1480 % 200 = 80, 2840 % 200 = 40
    // and 920 % 200 = 120, so it is (110, 70, 150).
    const uint32_t r = 30 + uint32_t(c * 37) % 200;
    const uint32_t g = 30 + uint32_t(c * 71) % 200;
    const uint32_t b = 30 + uint32_t(c * 23) % 200;
    return 0xFF000000u | r << 16 | g << 8 | b;
}
// Drops the alpha byte, as near () compares red, green and blue only.
inline Rgb Cell(int32_t c) {
    const uint32_t argb = CellArgb(c);
    return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)};
}

// The texture source installed in SetUp is a lambda without captures, so it finds the texture
// through this pointer. The fixture's texture member is the owner.
inline clsTovTexture* g_DrawnTexture = nullptr;

class BaseFieldDrawnGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        // A plain return is not a skip to gtest, so the test body still runs. Nothing below has
        // been set up then and started stays false.
        if (!fixtures::InOwnDisplay()) return;
        GraphicsTest::SetUp();
        // A skip inside the base's SetUp only leaves that function, so it has to be asked for
        // here.
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        // Set before the first global is changed, so TearDown undoes the block below whenever any
        // of it has run.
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
        // Texture ids 0 to 63 share the one texture; an id outside that range gets null.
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
        // Group and family are the leading digits of the class: 1230 / 100 = 12 and 1230 / 10 =
        // 123.
        record->classGroup = 12;
        record->classFamily = 123;
        record->variant = 1;
        record->level = 10;
        record->hp = 20;
        record->stat[0] = 40;
        record->pairCount = 1;
        record->pairKey[0] = 5;
        clsCharacter& u = g_BattleUnits[3];
        // The unit only borrows the record. TearDown sets this pointer to null before the
        // fixture's record is destroyed.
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
        // SetUp leaves these four as they are. They are saved so that a test may change the first
        // seat, the floor's seat range and the status page, and TearDown puts them back.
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
            // Frees the buffers that LoadTalk () fills; it also runs after tests that never loaded
            // a talk.
            script.mFreeData();
            gRemoveGameHooks();
            cursortest::RemoveFakeServices();
            terraintest::ResetFlatMap(0, 0);
            cursortest::ResetHeights();
            gSetUiSources(stcUiSources{});
            // The bound table points into rows, which is destroyed with the fixture, so the
            // binding must not outlast it. The font below is a member too and is taken back for
            // the same reason.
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

    // Gives part id the picture of one cell, drawn w by h. An earlier row of the same id is
    // replaced, so a test can redefine the parts SetUp made. Cell 40 has its corner at texel (8 *
    // (40 % 8), 8 * (40 / 8)) = (0, 40).
    void part(int32_t id, int32_t cell, int32_t w, int32_t h) {
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const stcTextureInfo& r) { return r.mId == id; }),
                   rows.end());
        rows.push_back({id, 8 * (cell % 8), 8 * (cell / 8), 8, 8, w, h});
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.mId < b.mId; });
        // Bound again after each change, since push_back may move the rows to new memory and the
        // count can differ.
        gBindTextureInfoTable(rows.data(), int32_t(rows.size()));
    }
    clsTovTexture* cellTexture() {
        std::vector<uint8_t> bytes;
        for (int32_t y = 0; y < 64; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                // Whole-number division finds the cell: texel (10, 20) lies in cell (20 / 8) * 8 +
                // 10 / 8 = 17.
                const uint32_t c = CellArgb((y / 8) * 8 + x / 8);
                // Lowest byte first, which gives blue, green, red, alpha, the order of the texture
                // format named below.
                bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)});
            }
        }
        Zant::Gra::CGraTexPtr engine = g_GraTexMgr->createTexture(bytes.data(), 64, 64, uint32_t(bytes.size()),
                                                                  Zant::Gra::kTexFormatB8G8R8A8, 0, "BaseDrawn", 0,
                                                                  false, false);
        // An ASSERT would not compile here, because it returns without a value and this function
        // returns a pointer.
        EXPECT_TRUE(engine);
        texture = std::make_unique<clsTovTexture>();
        texture->mAppendFrame(engine.get());
        texture->mWidth = 64;
        texture->mHeight = 64;
        return texture.get();
    }
    // The tolerance is inclusive and applies to each channel by itself: with 10, a difference of
    // 10 passes and 11 fails.
    static bool near(Rgb a, Rgb b, int tolerance = 10) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    // One drawn task frame with the buttons given.
    std::vector<gra_test::Texel> step(const std::set<int32_t>& held, const std::map<int32_t, int32_t>& pressed = {}) {
        // The buttons last for this one frame. To hold a button over several frames, a test has to
        // pass it to each step ().
        cursortest::SetButtons(held, pressed);
        std::vector<gra_test::Texel> pixels = frame([] { gBaseFieldTask(1); });
        cursortest::ReleaseButtons();
        // The avatar steps as the game frame steps it.
        g_Cursor.clsMoveObj::mUpdate(0, 0);
        // The pixels were taken before the avatar moved, so its new position can show in the next
        // step's pixels at the earliest.
        return pixels;
    }
    // Loads a talk file with one entry under key, the line "hello" and the end of its wait, beside
    // a script file without entries. Both sizes are needed before the copies, and mLoadData ()
    // comes last, when the bytes are in place. A failed allocation ends only this function, not
    // the calling test.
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
    // The part table, kept sorted by id. Change it through part () only, which also renews the
    // binding.
    std::vector<stcTextureInfo> rows;
    std::unique_ptr<clsTovTexture> texture;
    std::unique_ptr<stcCharaRecord> record;
    stcPlacedSeat savedSeat{};
    int32_t savedFirst = 0, savedCount = 0, savedPage = 0;
};

}  // namespace base_field_drawn_fixture
