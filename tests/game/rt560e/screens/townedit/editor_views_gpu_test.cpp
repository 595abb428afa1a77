// The editors' views drawn under an X server of their own, the camera
// looking straight down (world x and z as screen x and y, two pixels a
// unit):
// - a placed part's rectangle, as placing it lists it, is covered by its
//   see-through grey quad just above the ground, the cells beside it not;
// - the light screen (state 17 of task 48) by the program's own input
//   poll: the times-ten button held with the right button raises the first
//   light value (the ambient red) a tenth a frame, and a lit ground's pixel
//   follows while its green and blue stay;
// - the encyclopedia (task 16), a facility screen that shows the map
//   editor's objects: its map-edit book's entry under the cursor shows the
//   icon of its object class (part 10592 of texture 17 for class 5112).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <vector>

#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/kit/graphics/tovvertexarray.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/screens/facility/facility_screens.h"
#include "game/rt560e/screens/facility/services/encyclopedia.h"
#include "game/rt560e/screens/mapedit/map_edit.h"
#include "game/rt560e/screens/mapedit/map_option_screens.h"
#include "game/rt560e/screens/townedit/town_edit.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "game/wrap/tisk/other/tov3dobject.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/map_terrain_fixture.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/game/rt560e/screens/screen_gpu_fixture.h"

namespace editor_views_gpu_test {

using tisk_test::Rgb;

constexpr float kPixelsPerUnit = 2.0f;
constexpr float kClipW = 1000.0f;

int PixelOfCell(int32_t cell) { return static_cast<int>((cell * 12 + 6) * kPixelsPerUnit); }

class EditorViewGpu : public screen_gpu::ScreenGpuTest {
protected:
    void SetUp() override {
        if (!startScreen({{1, 0, ""}})) return;
        useFlatCamera(kPixelsPerUnit, kClipW);
    }
    void TearDown() override { stopScreen(); }
    // The outlines as the edit view's frame draws them, under the camera
    // looking down.
    static void drawMarks(clsTownEdit& editor) {
        useFlatCamera(kPixelsPerUnit, kClipW);
        editor.mAreaMarks.mDraw();
    }
    static void Expect(const Rgb& got, const Rgb& want, const char* what) {
        EXPECT_NEAR(got.r, want.r, 4) << what;
        EXPECT_NEAR(got.g, want.g, 4) << what;
        EXPECT_NEAR(got.b, want.b, 4) << what;
    }
};

TEST_F(EditorViewGpu, APlacedPartsOutlineQuadCoversItsCellsAndNoOthers) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    // The outlines prepared as the task's first frame prepares them.
    auto editor = std::make_unique<clsTownEdit>();
    editor->mBeginEdit();
    // A 2 x 2 part whose first cell is (5, 5), and a 3 x 2 one at (10, 3).
    editor->mAddArea(5, 5, 7, 7);
    editor->mAddArea(10, 3, 13, 5);
    editor->mRebuildAreaMarks();
    ASSERT_EQ(editor->mAreaMarks.mDrawCount, 12);
    const auto pixels = frame([&] { drawMarks(*editor); });
    // Full white (colour 128) at half strength (alpha 64) over the grey 64.
    const Rgb quad = {160, 160, 160};
    const Rgb background = {64, 64, 64};
    for (const auto& [cx, cz] : {std::pair{5, 5}, std::pair{6, 6}, std::pair{10, 3}, std::pair{12, 4}})
        Expect(at(pixels, PixelOfCell(cx), PixelOfCell(cz)), quad, "a cell of a placed part");
    for (const auto& [cx, cz] : {std::pair{4, 5}, std::pair{7, 6}, std::pair{5, 7}, std::pair{13, 4}, std::pair{8, 8}})
        Expect(at(pixels, PixelOfCell(cx), PixelOfCell(cz)), background, "a cell beside the parts");
    // A part moved away leaves its outline off: the rectangle hidden.
    editor->mSetAreaShown(5, 5, 0);
    editor->mRebuildAreaMarks();
    const auto moved = frame([&] { drawMarks(*editor); });
    Expect(at(moved, PixelOfCell(5), PixelOfCell(5)), background, "the hidden rectangle");
    Expect(at(moved, PixelOfCell(10), PixelOfCell(3)), quad, "the other part's outline");
    editor->mAreaMarks.mRelease();
    for (int32_t flag : {3798, 6500, 6501, 6558}) gClearGameFlag(flag);
}

// The light screen over a white ground model lit by the ambient light alone
// (the editor's diffuse and third lights are 0).
class MapLightGpu : public EditorViewGpu {
protected:
    void SetUp() override {
        EditorViewGpu::SetUp();
        if (!started) return;
        const std::vector<uint8_t> texels(4 * 4 * 4, 255);
        engineTexture = g_GraTexMgr->createTexture(texels.data(), 4, 4, static_cast<uint32_t>(texels.size()),
                                                   Zant::Gra::kTexFormatB8G8R8A8, 0, "MapLightGpu", 0, false, false);
        ASSERT_TRUE(engineTexture);
        white = std::make_unique<clsTovTexture>();
        white->mAppendFrame(engineTexture.get());
        white->mWidth = white->mHeight = 4;
        textures[0] = white.get();
        groundFile = fixtures::WriteObf(fixtures::GroundModelSpec(kGroundId, 240.0f, -10.0f));
        ASSERT_TRUE(tovBuildObjectRowFromImage(groundFile.data(), groundFile.size(), kGroundRow));
        ground.mInit();
        ASSERT_EQ(ground.mSetupById(kGroundRow, kGroundId), 1);
        ground.mSpeed = 0.0f;
        ground.mUpdate();
        for (stcTovModelNode* node = ground.mFirstNode; node; node = node->next) node->textureOverride = textures;
        saved = g_MapEdit;
        editor = std::make_unique<clsMapEdit>();
        g_MapEdit = editor.get();
        const float lights[9] = {0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        for (int32_t i = 0; i < 9; ++i) editor->mLightColours[i] = lights[i];
        editor->mLightRow = 0;
        tovSetLightDirection(0.0f, 0.0f, 1.0f);
        tovSetLightColor(0.5f, 0.5f, 0.5f);
        tovSetLightColor2(0.0f, 0.0f, 0.0f);
        tovSetLightColor3(0.0f, 0.0f, 0.0f);
    }
    void TearDown() override {
        if (started) {
            g_MapEdit = saved;
            editor.reset();
            tovReleaseModelInstances(&ground);
            ground.mInit();
            tovUnloadObjectRow(kGroundRow);
            white.reset();
            engineTexture = nullptr;
        }
        EditorViewGpu::TearDown();
    }
    // One frame of the light screen with the buttons given, then the ground
    // drawn under the lights it leaves.
    std::vector<gra_test::Texel> lightFrame(const std::set<int32_t>& held, const std::map<int32_t, int32_t>& pressed) {
        cursortest::SetButtons(held, pressed);
        clsMapEdit* e = editor.get();
        std::vector<gra_test::Texel> pixels = frame([this, e] {
            gMapEditLightScreen(e);
            useFlatCamera(kPixelsPerUnit, kClipW);
            ground.mUpdate();
            ground.mDraw();
        });
        cursortest::ReleaseButtons();
        return pixels;
    }
    static constexpr int32_t kGroundRow = 7;
    static constexpr int16_t kGroundId = 1;
    // A ground point beside the screen's windows (world 220, 220).
    static constexpr int kProbe = 440;
    Zant::Gra::CGraTexPtr engineTexture;
    std::unique_ptr<clsTovTexture> white;
    clsTovTexture* textures[1] = {};
    std::vector<uint8_t> groundFile;
    C_TovModel ground;
    std::unique_ptr<clsMapEdit> editor;
    clsMapEdit* saved = nullptr;
};

TEST_F(MapLightGpu, RaisingTheAmbientRedBrightensTheLitGroundsRedAlone) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    std::vector<gra_test::Texel> pixels = lightFrame({}, {});
    const auto lit = [](float light) { return static_cast<int>(std::lround(255.0f * light)); };
    Expect(at(pixels, kProbe, kProbe), {lit(0.5f), lit(0.5f), lit(0.5f)}, "the ground under half the light");
    // Button 6 held with the right button: a tenth a frame.
    for (int32_t frames = 1; frames <= 3; ++frames) {
        pixels = lightFrame({6}, {{2, 2}});
        const float red = 0.5f + 0.1f * static_cast<float>(frames);
        EXPECT_NEAR(editor->mLightColours[0], red, 1e-4f);
        Expect(at(pixels, kProbe, kProbe), {lit(red), lit(0.5f), lit(0.5f)}, "the ground follows the ambient red");
    }
    EXPECT_FLOAT_EQ(editor->mLightColours[1], 0.5f) << "the other values stay";
    // The right button alone: a hundredth.
    pixels = lightFrame({}, {{2, 2}});
    EXPECT_NEAR(editor->mLightColours[0], 0.81f, 1e-4f);
    Expect(at(pixels, kProbe, kProbe), {lit(0.81f), lit(0.5f), lit(0.5f)}, "a hundredth more");
}

// The encyclopedia over one map-edit shop row (key 100, encyclopedia number
// 0, picture 5112: a class-5112 object), marked as met; texture 17 is one
// colour and its part 10592 a 96 x 96 icon.
constexpr uint32_t kIconArgb = 0xFFC828C8;
clsTovTexture* g_IconSheet = nullptr;

class EncyclopediaIconGpu : public EditorViewGpu {
protected:
    void SetUp() override {
        EditorViewGpu::SetUp();
        if (!started) return;
        sheet = battlegpu::MakeImage(textures, 8, 8, std::vector<uint32_t>(64, kIconArgb), "EncyclopediaIconGpu");
        g_IconSheet = sheet;
        parts = {{10592, 0, 0, 8, 8, 96, 96}};
        gBindTextureInfoTable(parts.data(), static_cast<int32_t>(parts.size()));
        stcUiSources sources{};
        sources.mGetTexture = [](int32_t id) -> clsTovTexture* {
            return id == kMapEditObjectIconTexture ? g_IconSheet : nullptr;
        };
        sources.mGetText = [](int32_t) -> const char* { return ""; };
        gSetUiSources(sources);
        shop = fixtures::MakePlainMember({fixtures::MapEditShopRow(100, 0, 5112, "Lamp")});
        ASSERT_TRUE(gBindDataBase(&g_MapEditShopData, shop.data(), shop.size(), "MapEditShop.dat"));
        gRebuildEncyclopedia(1);
        uint8_t* mark = gMapEditMark(0);
        ASSERT_NE(mark, nullptr);
        savedMark = *mark;
        *mark = 1;
    }
    void TearDown() override {
        if (started) {
            if (uint8_t* mark = gMapEditMark(0)) *mark = savedMark;
            g_MapEditShopData.mClear();
            gRebuildEncyclopedia(1);
            gSetUiSources(stcUiSources{});
            gBindTextureInfoTable(nullptr, 0);
            g_IconSheet = nullptr;
            textures.clear();
        }
        EditorViewGpu::TearDown();
    }
    std::vector<gra_test::Texel> encyclopedia(int32_t firstCall, int32_t button = -1) {
        if (button >= 0) cursortest::SetButtons({}, {{button, 2}});
        std::vector<gra_test::Texel> pixels = frame([firstCall] { gEncyclopediaTask(firstCall); });
        cursortest::ReleaseButtons();
        return pixels;
    }
    std::vector<std::unique_ptr<clsTovTexture>> textures;
    clsTovTexture* sheet = nullptr;
    std::vector<stcTextureInfo> parts;
    std::vector<uint8_t> shop;
    uint8_t savedMark = 0;
};

TEST_F(EncyclopediaIconGpu, TheMapEditBookShowsTheIconOfTheObjectUnderTheCursor) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const Rgb icon = {0xC8, 0x28, 0xC8};
    // The icon's middle: the picture window at (520, 77), the icon 10 and 6
    // inside it, 96 a side.
    const int x = 520 + 10 + 48, y = 77 + 6 + 48;
    std::vector<gra_test::Texel> pixels = encyclopedia(0);
    pixels = encyclopedia(1);
    EXPECT_NE(at(pixels, x, y).g, icon.g) << "no icon on the top menu";
    // The top menu's fifth row is the map-edit book.
    ASSERT_EQ(g_Encyclopedia.mState, 1);
    ASSERT_EQ(g_Encyclopedia.mMapEdit.mCount, 1);
    for (int32_t i = 0; i < 4; ++i) encyclopedia(1, 1);
    encyclopedia(1, g_DecideButton);
    ASSERT_EQ(g_Encyclopedia.mState, 6) << "the map-edit book";
    pixels = encyclopedia(1);
    ASSERT_EQ(g_Encyclopedia.mDepth, 2);
    Expect(at(pixels, x, y), icon, "the object's icon");
    Expect(at(pixels, 520 + 10 + 2, 77 + 6 + 2), icon, "the icon's corner");
    Expect(at(pixels, 520 + 10 + 100, y), {64, 64, 64}, "beside the icon");
    // An entry not met shows no icon.
    *gMapEditMark(0) = 0;
    pixels = encyclopedia(1);
    Expect(at(pixels, x, y), {64, 64, 64}, "no icon for an entry not met");
}

}  // namespace editor_views_gpu_test
