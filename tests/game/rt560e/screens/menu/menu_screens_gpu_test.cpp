// The name-entry screen and the dungeon list under an X server of their
// own, driven through the program's own input poll with the PC layer's
// hooks installed as the game installs them, every glyph a light block:
// a typed name shows in the text window and its caret moves after it; the
// dungeon list shows its area names and, after a choice, the stage names;
// the survival-attack entry's menu and the character-world entry's menu show
// their rows; the event-scene field draws its background and its terrain
// only while its task is current.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/name_entry_tables.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/screens/menu/dungeon_list.h"
#include "game/rt560e/screens/menu/name_entry.h"
#include "game/rt560e/field/bg/bg.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/screens/menu/chara_world_entry.h"
#include "game/rt560e/screens/menu/field_overlay.h"
#include "game/rt560e/screens/menu/survival_entry.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "game/wrap/tisk/other/tov3dobject.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/map_terrain_fixture.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/records/table_fixture.h"
#include "tests/game/rt560e/screens/battle/battle_gpu_text.h"
#include "tests/game/rt560e/screens/screen_gpu_fixture.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace menu_screens_gpu_test {

using tisk_test::Rgb;

class MenuScreensGpu : public screen_gpu::ScreenGpuTest {
protected:
    void SetUp() override {
        if (!startScreen({{10001, 0, "OK"},
                                              {10069, 0, "BACK"},
                                              {10223, 0, "AREAS"},
                                              {80633, 0, "FIRST"},
                                              {80634, 0, "SECOND"},
                                              {50090, 0, "ALPHA"},
                                              {80362, 0, "BRAVO"},
                                              {80363, 0, "CHARLIE"},
                                              {80364, 0, "DELTA"},
                                              {80365, 0, "ECHO"},
                                              {10209, 0, "CLOSED"},
                                              {10213, 0, "ENTER"},
                                              {10415, 0, "TALK"}})) return;
        gMakeNameEntryTables();
        gClearGameFlags();
    }
    void TearDown() override {
        if (started) {
            gClearGameFlags();
            *gGetDungeonListState() = stcDungeonListState{};
            std::memset(static_cast<void*>(g_GameWork.mapRecords), 0, sizeof g_GameWork.mapRecords);
        }
        stopScreen();
    }
    static bool near(Rgb a, Rgb b, int tolerance = 16) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    static Rgb glyph(const std::vector<gra_test::Texel>& pixels, int x, int y) {
        return at(pixels, x + battlegpu::kBlockGlyph / 2, y + 10);
    }
};

TEST_F(MenuScreensGpu, ATypedNameShowsWithItsCaretAfterIt) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    gStartNameEntry(0, "");
    auto run = [] { gRunNameEntry(); };
    std::vector<gra_test::Texel> pixels = step(run);
    // The text window at (350, 27): its text starts at (360, 35).
    const Rgb empty = glyph(pixels, 360, 35);
    const Rgb grid = glyph(pixels, 191 + 10, 147 + 6);
    EXPECT_FALSE(near(grid, empty)) << "cell A of the grid";
    g_NameEntry.mRow = 0;
    g_NameEntry.mColumn = 0;
    step(run, {{8, 2}});
    g_NameEntry.mColumn = 1;
    step(run, {{8, 2}});
    ASSERT_STREQ(g_NameEntry.mText, "AB");
    pixels = step(run);
    EXPECT_FALSE(near(glyph(pixels, 360, 35), empty)) << "A";
    EXPECT_FALSE(near(glyph(pixels, 360 + battlegpu::kBlockGlyph, 35), empty)) << "B";
    EXPECT_TRUE(near(glyph(pixels, 360 + 4 * battlegpu::kBlockGlyph, 35), empty)) << "nothing after the name";
    // The caret: a 3-px blue bar right after the two glyphs.
    const Rgb caret = at(pixels, 360 + 2 * battlegpu::kBlockGlyph + 1, 50);
    EXPECT_FALSE(near(caret, at(pixels, 360 + 2 * battlegpu::kBlockGlyph + 8, 50), 4)) << "the caret bar";
}

TEST_F(MenuScreensGpu, TheDungeonListShowsAreasThenStages) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    game_test::BoundTable table(&g_DungeonDat,
                                fixtures::MakePlainMember({fixtures::DungeonListRow({.mapId = 101, .flag = 3000, .name = "GATE"}),
                                                           fixtures::DungeonListRow({.mapId = 201, .flag = 3000, .name = "MOOR"})}));
    gSetGameFlag(3000);
    auto run = [] { gDungeonSelectTask(1); };
    gDungeonListSetMode(gGetDungeonListState(), 0);
    std::vector<gra_test::Texel> pixels = step([] { gDungeonSelectTask(0); });
    const Rgb background = at(pixels, 480, 300);
    const Rgb window = at(pixels, 400, 100);
    EXPECT_FALSE(near(glyph(pixels, 58, 83), window)) << "FIRST";
    EXPECT_FALSE(near(glyph(pixels, 58, 111), window)) << "SECOND";
    EXPECT_TRUE(near(glyph(pixels, 58, 139), background)) << "no third area";
    step(run, {{1, 2}});
    step(run, {{8, 2}});
    for (int32_t i = 0; i < 30; ++i) step(run);
    ASSERT_EQ(gGetDungeonListState()->mScreen, kDungeonScreenStages);
    pixels = step(run);
    EXPECT_FALSE(near(glyph(pixels, 58, 83), at(pixels, 250, 100))) << "MOOR";
    EXPECT_TRUE(near(glyph(pixels, 58, 111), background)) << "one stage";
}

// Beside the area list the chosen area's panel stands at x 580: its name on
// its first row, its maps visited of those listed on the second; beside the
// stage list the map's panel at x 628: the map's name, and a visited map's
// clear count on the second row. (The frames take the background's colour
// in this scene: the texts show the panels.)
TEST_F(MenuScreensGpu, TheDungeonListsPanelsStandBesideTheLists) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    game_test::BoundTable table(&g_DungeonDat,
                                fixtures::MakePlainMember({fixtures::DungeonListRow({.mapId = 101, .flag = 3000, .name = "GATE"})}));
    gSetGameFlag(3000);
    auto run = [] { gDungeonSelectTask(1); };
    gDungeonListSetMode(gGetDungeonListState(), 0);
    std::vector<gra_test::Texel> pixels = step([] { gDungeonSelectTask(0); });
    const Rgb background = at(pixels, 560, 300);
    EXPECT_FALSE(near(glyph(pixels, 590, 83), background)) << "FIRST in the area panel";
    EXPECT_FALSE(near(glyph(pixels, 590, 111), background)) << "its map counts";
    EXPECT_TRUE(near(glyph(pixels, 638 + 5 * battlegpu::kBlockGlyph, 83), background)) << "after the name";
    step(run, {{8, 2}});
    for (int32_t i = 0; i < 30; ++i) step(run);
    ASSERT_EQ(gGetDungeonListState()->mScreen, kDungeonScreenStages);
    pixels = step(run);
    EXPECT_FALSE(near(glyph(pixels, 638, 83), background)) << "GATE in the map panel";
    EXPECT_TRUE(near(glyph(pixels, 638, 111), background)) << "no clear count while unvisited";
    g_GameWork.mapRecords[0].value48 = 2;
    pixels = step(run);
    EXPECT_FALSE(near(glyph(pixels, 638, 111), background)) << "the clear count of a visited map";
    EXPECT_TRUE(near(glyph(pixels, 590, 83), background)) << "no area panel on the stage list";
}

TEST_F(MenuScreensGpu, TheSurvivalEntryMenuShowsItsRows) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    gResetSurvivalAttackMode();
    gSurvivalEntryReset(gSurvivalEntryGetState());
    const std::vector<gra_test::Texel> pixels = step([] { gRosterSelectTask(1); });
    // Six rows in a window 356 wide whose right edge is at 912 and bottom at
    // 437: texts from (566, 263), 28 px apart.
    const Rgb window = at(pixels, 880, 300);
    for (int32_t k = 0; k < 6; ++k) EXPECT_FALSE(near(glyph(pixels, 566, 263 + 28 * k), window)) << "row " << k;
    // Cancelled: only the background.
    step([] { gRosterSelectTask(1); }, {{7, 2}});
    ASSERT_EQ(gGetSurvivalEntryMode(), kSurvivalEntryLeft);
    const std::vector<gra_test::Texel> left = step([] { gRosterSelectTask(1); });
    EXPECT_TRUE(near(glyph(left, 566, 263), at(left, 880, 300))) << "no menu";
    gSurvivalEntryReset(gSurvivalEntryGetState());
}

TEST_F(MenuScreensGpu, TheCharacterWorldMenuShowsItsTwoEntries) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const std::vector<gra_test::Texel> pixels = step([] { gRosterSkillScreenTask(0); });
    // A window 212 wide, right edge 912, bottom 437: rows at (710, 375), (710, 403).
    const Rgb window = at(pixels, 900, 390);
    EXPECT_FALSE(near(glyph(pixels, 710, 375), window)) << "ENTER";
    EXPECT_FALSE(near(glyph(pixels, 710, 403), window)) << "TALK";
}

// The event-scene field over a terrain whose ground is one white square
// model (world 0-100 in x and z, lit by an ambient half light) seen from
// straight above, two pixels a world unit: the screen's upper left 200 x 200
// pixels show the ground, the rest the background's red transition pattern;
// once another task is current neither is drawn.
TEST_F(MenuScreensGpu, TheEventSceneFieldDrawsOnlyWhileItsTaskIsCurrent) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    constexpr int32_t kGroundRow = 7;
    constexpr int16_t kGroundId = 1;
    const std::vector<uint8_t> groundFile = fixtures::WriteObf(fixtures::GroundModelSpec(kGroundId, 100.0f, -10.0f));
    ASSERT_TRUE(tovBuildObjectRowFromImage(groundFile.data(), groundFile.size(), kGroundRow));
    tovSetLightDirection(0.0f, 0.0f, 1.0f);
    tovSetLightColor(0.5f, 0.5f, 0.5f);
    tovSetLightColor2(0.0f, 0.0f, 0.0f);
    tovSetLightColor3(1.0f, 1.0f, 1.0f);
    std::vector<std::unique_ptr<clsTovTexture>> store;
    clsTovTexture* groundTextures[1] = {battlegpu::MakeImage(store, 4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF), "ground")};
    C_TovModel& ground = g_HexMap.m_groundModel;
    ground.mInit();
    ASSERT_EQ(ground.mSetupById(kGroundRow, kGroundId), 1);
    ground.mSpeed = 0.0f;
    ground.mUpdate();
    for (stcTovModelNode* node = ground.mFirstNode; node; node = node->next) node->textureOverride = groundTextures;
    g_HexMap.m_drawEnabled = 1;
    const stcBgState savedBg = g_Bg;
    for (auto& corner : g_Bg.mGradient) {
        corner[0] = 128;
        corner[1] = 0;
        corner[2] = 0;
        corner[3] = 128;
    }
    g_Bg.mMode = 0;
    gResetTasks();
    RegisterTask(TASK_FIELD_OVERLAY, gFieldOverlayTask);
    RegisterTask(TASK_EMPTY, [](int32_t) {});
    ASSERT_EQ(StartTask(TASK_FIELD_OVERLAY), 0);
    const Rgb blank = at(step([] {}), 480, 272);
    // The task steps the game camera; the terrain is then seen from above.
    auto frameStep = [] {
        RunTasks();
        useFlatCamera(2.0f, 1000.0f);
        gFieldOverlayDraw();
    };
    std::vector<gra_test::Texel> pixels = step(frameStep);
    EXPECT_TRUE(near(at(pixels, 480, 272), Rgb{255, 0, 0}, 40)) << "the transition pattern";
    EXPECT_TRUE(near(at(pixels, 900, 500), Rgb{255, 0, 0}, 40));
    EXPECT_TRUE(near(at(pixels, 100, 100), Rgb{128, 128, 128}, 6)) << "the terrain's ground over the background";
    EXPECT_TRUE(near(at(pixels, 190, 20), Rgb{128, 128, 128}, 6));
    EXPECT_TRUE(near(at(pixels, 220, 100), Rgb{255, 0, 0}, 40)) << "beyond the ground: the background";
    ChangeTask(TASK_EMPTY);
    step(frameStep);
    pixels = step(frameStep);
    for (const auto& [x, y] : {std::pair{480, 272}, std::pair{900, 500}, std::pair{100, 100}, std::pair{190, 20}})
        EXPECT_TRUE(near(at(pixels, x, y), blank, 4)) << "another task: nothing drawn at " << x << "," << y;
    gResetTasks();
    g_Bg = savedBg;
    tovReleaseModelInstances(&ground);
    ground.mInit();
    tovUnloadObjectRow(kGroundRow);
    g_HexMap.mInit();
}

}  // namespace menu_screens_gpu_test
