// The map editor's music picker (state 16 of task 48) drawn under an X
// server of its own, with the PC layer's hooks installed as the game
// installs them and the input through the program's own poll and the
// cursor tests' fake mouse. Every glyph is a solid block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "anm/tovanm.h"
#include "anm/anm_play.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/add/system/load/loadqueue/resource_registry.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/system/text_core.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/task/mapedit/map_compose.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "game/rt560e/task/mapedit/map_shop.h"
#include "file/file_mgr.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/rt560e/task/battle/map/mappack/mappack.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/map_pack_writer.h"
#include "tests/fixtures/map_terrain_fixture.h"
#include "tests/fixtures/map_part_writer.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/hexmap/flat_map.h"
#include "tests/game/rt560e/game/hexmap/map_part_member.h"
#include "tests/game/rt560e/game/table_fixture.h"
#include "tests/game/rt560e/task/battle/battle_gpu_text.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"
#include "tests/anm/anm_presentation_fixture.h"
#include "tests/fixtures/anm_writer.h"

namespace {

using tisk_test::Rgb;

uint32_t MapEditEnglish() { return 0; }

// The frame sheet's centre is blue, the cursor arrow yellow and the tile
// backdrop's gradient green.
constexpr uint32_t kFrameEdge = 0xFFC00000;
constexpr uint32_t kFrameCentre = 0xFF0000A0;
constexpr uint32_t kArrow = 0xFFE0E000;
clsTovTexture* g_MapEditTextures[32] = {};

class MapEditGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        started = true;
        tovSetTextLanguageQuery(MapEditEnglish);
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        gSetTextFont(&font);
        gSetWindowSkin(0);
        buildInterface();
        static constexpr int32_t kGreen[4] = {16, 96, 16, 128};
        gBgSetGradientColours(kGreen, kGreen, kGreen, kGreen);
        cursortest::InstallFakeServices();
        gInstallGameHooks();
        texts = fixtures::MakeGameStringFile({{1, 0, ""}, {10690, 0, "MUSIC"}, {10225, 0, "NOW"}});
        gLoadGameText(texts.data(), texts.size());
        saved = g_MapEdit;
        editor = std::make_unique<clsMapEdit>();
        g_MapEdit = editor.get();
    }
    void TearDown() override {
        if (started) {
            g_MapEdit = saved;
            editor.reset();
            g_MapEditResetFrame = 0;
            gLoadGameText(nullptr, 0);
            gRemoveGameHooks();
            cursortest::ReleaseButtons();
            cursortest::TheInput() = {};
            cursortest::RemoveFakeServices();
            gSetTextFont(nullptr);
            tovSetTextLanguageQuery(nullptr);
            std::memset(gEditMusicUnlockByte(0), 0, kEditMusicUnlockCount);
            gBgResetGradient();
            gSetUiSources(stcUiSources{});
            gBindTextureInfoTable(nullptr, 0);
            for (clsTovTexture*& t : g_MapEditTextures) t = nullptr;
            textures.clear();
        }
        stopPresentation();
        GraphicsTest::TearDown();
    }
    // Texture 9: the frame sheet (parts 10321-10329); texture 5: the cursor
    // arrow (part 10102).
    void buildInterface() {
        std::vector<uint32_t> frame(32 * 32, kFrameEdge);
        for (int y = 12; y < 20; ++y) {
            for (int x = 12; x < 20; ++x) frame[size_t(y) * 32 + size_t(x)] = kFrameCentre;
        }
        g_MapEditTextures[9] = battlegpu::MakeImage(textures, 32, 32, frame, "MapEditGpu");
        g_MapEditTextures[5] = battlegpu::MakeImage(textures, 16, 16, std::vector<uint32_t>(256, kArrow), "MapEditGpu");
        parts.push_back({10102, 0, 0, 16, 16, 16, 16});
        for (int32_t i = 0; i < 9; ++i) {
            const bool centre = i == 4;
            parts.push_back({10321 + i, centre ? 12 : 0, centre ? 12 : 0, 8, 8, 10, 6});
        }
        gBindTextureInfoTable(parts.data(), int32_t(parts.size()));
        stcUiSources sources{};
        sources.mGetTexture = [](int32_t id) -> clsTovTexture* {
            return id >= 0 && id < 32 ? g_MapEditTextures[id] : nullptr;
        };
        gSetUiSources(sources);
    }
    static bool near(Rgb a, Rgb b, int tolerance = 16) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }

    bool started = false;
    std::vector<std::unique_ptr<clsTovTexture>> textures;
    std::vector<stcTextureInfo> parts;
    battlegpu::BlockFont font;
    std::vector<uint8_t> texts;
    clsMapEdit* saved = nullptr;
    std::unique_ptr<clsMapEdit> editor;
};

TEST_F(MapEditGpu, ThePickerShowsItsListFrameCursorAndBackdropAndTheLeaveSequenceEndsOnTheMainMenu) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const game_test::BoundTable<clsDataBase<stcMusicDat>> music(
        &g_MusicDat, fixtures::MakePlainMember({fixtures::MusicRow(21, "AAA", 0), fixtures::MusicRow(22, "BBB", 1),
                                                fixtures::MusicRow(23, "CCC", 2)}));
    for (int32_t i = 0; i < 3; ++i) *gEditMusicUnlockByte(i) = 2;
    auto step = [] { MapEditTask(1); };
    frame([] { MapEditTask(0); });
    // The start made the tile gradient black; green again for the probe.
    static constexpr int32_t kGreen[4] = {16, 96, 16, 128};
    gBgSetGradientColours(kGreen, kGreen, kGreen, kGreen);
    // The settings' first row opens the picker.
    editor->mState = kMapEditSettings;
    cursortest::SetButtons({}, {{8, 2}});
    frame(step);
    cursortest::ReleaseButtons();
    ASSERT_EQ(editor->mState, kMapEditBgmPicker);
    ASSERT_EQ(editor->mBgmCount, 3);
    std::vector<gra_test::Texel> pixels = frame(step);
    const Rgb backdrop = at(pixels, 20, 300);
    const Rgb listInside = at(pixels, 760, 190);  // inside the frame, past the titles
    const Rgb arrowRow = at(pixels, 590, 121);    // left of the first row: the cursor arrow
    const Rgb belowList = at(pixels, 760, 240);   // under the frame (3 rows: 107 .. 203)
    EXPECT_GT(backdrop.g, backdrop.r + 40) << "the tile pattern's green: " << backdrop.r << "," << backdrop.g;
    EXPECT_GT(listInside.b, listInside.r + 80) << "the list frame's blue: " << listInside.r << "," << listInside.b;
    EXPECT_TRUE(near(belowList, backdrop)) << "the frame ends after three rows";
    EXPECT_GT(arrowRow.r, 150) << "the yellow arrow";
    EXPECT_GT(arrowRow.g, 150);
    // The first title's blocks at x 609 + 29.
    EXPECT_FALSE(near(at(pixels, 641, 121), listInside)) << "AAA";

    // Down moves the arrow to the second row.
    cursortest::SetButtons({}, {{1, 2}});
    frame(step);
    cursortest::ReleaseButtons();
    EXPECT_EQ(editor->mBgmCursor, 1);
    pixels = frame(step);
    EXPECT_LT(at(pixels, 590, 121).g, 150) << "the arrow left the first row";
    EXPECT_GT(at(pixels, 590, 149).g, 150) << "the arrow on the second row";

    // Cancel leaves the picker for the settings, cancel there for the edit
    // menu, whose last row leaves through the sequence back to the main menu.
    cursortest::SetButtons({}, {{7, 2}});
    frame(step);
    EXPECT_EQ(editor->mState, kMapEditSettings);
    cursortest::SetButtons({}, {{7, 2}});
    frame(step);
    EXPECT_EQ(editor->mState, kMapEditEditMenu);
    editor->mMenuCursor = 9;
    cursortest::SetButtons({}, {{8, 2}});
    frame(step);
    cursortest::ReleaseButtons();
    EXPECT_EQ(editor->mState, kMapEditLeaveConfirm);
    int32_t frames = 0;
    while (editor->mState != kMapEditMainMenu && frames < 40) {
        frame(step);
        ++frames;
    }
    EXPECT_EQ(editor->mState, kMapEditMainMenu);
    EXPECT_EQ(frames, 17) << "the leave confirmation's frame and the sixteen of the sequence";
}

// The main menu: its frame right of the screen's middle and the cursor
// arrow on its first row; down moves the arrow, decide opens the edit
// submenu, whose frame stands where the top menu's stood.
TEST_F(MapEditGpu, TheMainMenuDrawsItsFrameAndCursor) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    auto step = [] { MapEditTask(1); };
    frame([] { MapEditTask(0); });
    ASSERT_EQ(editor->mState, kMapEditMainMenu);
    std::vector<gra_test::Texel> pixels = frame(step);
    // English: l = 8, the menu at x 700, y 280, 212 x 152; rows from y 286.
    const Rgb inside = at(pixels, 880, 420);
    const Rgb outside = at(pixels, 600, 420);
    EXPECT_GT(inside.b, inside.r + 80) << "the menu frame's blue: " << inside.r << "," << inside.b;
    EXPECT_LT(outside.b, 100) << "left of the menu";
    const Rgb arrow = at(pixels, 693, 294);  // drawn left of the row's x 710
    EXPECT_GT(arrow.r, 150) << "the yellow arrow on row 0";
    EXPECT_GT(arrow.g, 150);
    cursortest::SetButtons({}, {{1, 2}});
    pixels = frame(step);
    cursortest::ReleaseButtons();
    EXPECT_EQ(editor->mMainCursor, 1);
    EXPECT_LT(at(pixels, 693, 294).g, 150) << "the arrow left row 0";
    EXPECT_GT(at(pixels, 693, 322).g, 150) << "the arrow on row 1";
    cursortest::SetButtons({}, {{3, 2}});
    frame(step);
    cursortest::SetButtons({}, {{8, 2}});
    pixels = frame(step);
    cursortest::ReleaseButtons();
    EXPECT_EQ(editor->mMainMenuLevel, 1);
    EXPECT_GT(at(pixels, 880, 420).b, 100) << "the edit submenu's frame";
}

// The count boxes turn their count red at the limit (characters and guests
// together at 15), white below it; the character row puts its portrait on a
// half-black backing, or a larger black one one depth nearer when selected,
// and shows the class name from index 100 on.
TEST_F(MapEditGpu, TheCountBoxesAndTheCharacterRowDrawTheirParts) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    battlegpu::ColourBlockFont colourFont;
    gSetTextFont(&colourFont);
    texts = fixtures::MakeGameStringFile({{1, 0, ""}, {10651, 0, "UNITS"}, {10657, 0, "SYMBOLS"}, {60027, 0, "%d/%d"}});
    gLoadGameText(texts.data(), texts.size());
    static constexpr int32_t kWhiteBack[4] = {128, 128, 128, 128};
    static constexpr int32_t kBlueText[4] = {0, 0, 128, 128};
    const int32_t w = 332;  // English
    const int32_t centre = 912 - w + w / 2;
    const struct {
        const char* name;
        int16_t characters, guests;
        bool red;
    } boxes[] = {{"14 of 15", 10, 4, false}, {"15 of 15", 10, 5, true}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);
        editor->mCharacterCount = b.characters;
        editor->mGuestCount = b.guests;
        const std::vector<gra_test::Texel> pixels = frame([&] { gMapEditDrawCharaCountBox(editor.get()); });
        const Rgb count = at(pixels, centre, 69 + 10);
        if (b.red) {
            EXPECT_GT(count.r, count.g + 100) << count.r << "," << count.g;
        } else {
            EXPECT_GT(count.g, 200) << count.r << "," << count.g;
            EXPECT_NEAR(count.r, count.g, 16);
        }
    }

    auto record = std::make_unique<stcCharaRecord>();
    std::strcpy(record->name, "");
    std::strcpy(record->title, "AB");
    record->level = 7;
    const struct {
        const char* name;
        int32_t index, selected;
        bool classNameShown, blackCorner;
    } rows[] = {
        {"a row", 0, 0, false, false},
        {"a selected row", 0, 1, false, true},
        {"a row from index 100", 100, 0, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<gra_test::Texel> pixels = frame([&] {
            gDrawFullScreenRect(kWhiteBack, 200, 0);
            gDrawEditCharaRow(editor.get(), 100, 300, 30, kBlueText, record.get(), r.index, r.selected, 1);
        });
        const Rgb halfBacking = at(pixels, 120, 326);  // the small backing's last line, below the portrait
        const Rgb corner = at(pixels, 99, 300);        // the large backing's first column
        if (r.selected != 0) {
            EXPECT_LT(corner.r, 40) << "the black backing";
        } else {
            EXPECT_GT(corner.r, 200) << "no large backing";
            EXPECT_NEAR(halfBacking.r, 128, 40) << "the half-black backing";
        }
        const Rgb name = at(pixels, 142 + 6, 301 + 10);
        EXPECT_EQ(name.b > name.r + 100, r.classNameShown) << "the class name's first block, blue over white";
    }
    gSetTextFont(&font);
}

// The map choice as the player goes through it with the keys: the area
// list, then the map list in its frame with the arrow on the first row, the
// confirmation, and on yes the map of the chosen row read from the game's
// map archive into the terrain, the field open and the lists gone, and
// the map's ground drawn over its cells.
TEST_F(MapEditGpu, AMapChosenByTheKeysLoadsAndItsListsGiveWay) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    fixtures::TempFolder folder;
    fixtures::CurrentFolder current{folder.path()};
    const FileInitParams params = {64, 1, 4, 1, nullptr};
    InitFile(&params);
    g_FileRegistry = new clsFileRegistry;
    // The map: 9 x 7 cells whose ground model (model 1) spans 6 x 6 cells,
    // lit by half the ambient light.
    fixtures::HexEntry hex;
    hex.Resize(9, 7);
    hex.modelIds[0] = 1;
    hex.light[10] = 1.0f;
    hex.light[16] = hex.light[17] = hex.light[18] = 0.5f;
    hex.light[24] = hex.light[25] = hex.light[26] = 1.0f;
    const std::vector<uint8_t> pack = fixtures::MakeMapPackMember(fixtures::MakeMapPackImage(
        {{fixtures::MapPackEntryName(3, 1, "hex"), fixtures::MakeHexEntry(hex)},
         {fixtures::MapPackEntryName(3, 1, "obf"), fixtures::WriteObf(fixtures::GroundModelSpec(1, 72.0f, 0.0f))}}));
    fixtures::WriteFileBytes(folder.path() / kMapPackArchivePath, fixtures::MakeArchive({{"map00301.lzs", pack}}));
    g_MapPack.mOpen();
    ASSERT_TRUE(g_MapPack.mIsOpen());
    fixtures::MapEditMapFields row;
    row.mapId = 301;
    row.name = "RIDGE";
    // Unlocked, and reached through a shown map record keying its flag.
    row.unlockFlag = 3201;
    gSetGameFlag(3201);
    const stcMapRecord savedRecord = g_GameWork.mapRecords[0];
    g_GameWork.mapRecords[0].value56 = 3201;
    g_GameWork.mapRecords[0].reached = 1;
    const game_test::BoundTable<clsDataBase<stcMapEditMapData>> maps(
        &g_MapEditMapData, fixtures::MakePlainMember({fixtures::MapEditMapRow(row)}));
    auto step = [] { MapEditTask(1); };
    frame([] { MapEditTask(0); });
    editor->mBuildMapAreaList();
    editor->mState = kMapEditChooseMap;
    auto press = [&](int32_t button) {
        cursortest::SetButtons({}, {{button, 2}});
        frame(step);
        cursortest::ReleaseButtons();
    };
    std::vector<gra_test::Texel> pixels = frame(step);
    const Rgb backdrop = at(pixels, 20, 300);
    EXPECT_GT(at(pixels, 300, 100).b, at(pixels, 300, 100).r + 80) << "the area list's frame";
    press(8);
    ASSERT_EQ(editor->mChooseStep, 2);
    pixels = frame(step);
    EXPECT_GT(at(pixels, 200, 100).b, at(pixels, 200, 100).r + 80) << "the map list's frame";
    EXPECT_TRUE(near(at(pixels, 500, 100), backdrop)) << "the map list is narrower than the areas'";
    EXPECT_GT(at(pixels, 39, 91).r, 150) << "the yellow arrow on the first row";
    EXPECT_GT(at(pixels, 39, 91).g, 150);
    press(8);
    ASSERT_EQ(editor->mChooseStep, 3);
    press(3);
    press(8);
    EXPECT_EQ(editor->mState, kMapEditField);
    EXPECT_EQ(g_HexMap.m_width, 9);
    EXPECT_EQ(g_HexMap.m_height, 7);
    EXPECT_EQ(g_GameWork.currentMap.mapId, 301);
    pixels = frame(step);
    EXPECT_FALSE(at(pixels, 200, 100).b > at(pixels, 200, 100).r + 80) << "the lists are gone";
    // The loaded terrain from straight above, two pixels a world unit: its
    // ground model over its first 6 x 6 cells in a white texture at half
    // the light, the background past it.
    ASSERT_NE(g_HexMap.m_groundModel.mFirstNode, nullptr) << "the map's ground model";
    std::vector<uint32_t> white(16, 0xFFFFFFFF);
    clsTovTexture* groundTextures[1] = {battlegpu::MakeImage(textures, 4, 4, white, "MapEditGpuGround")};
    for (stcTovModelNode* node = g_HexMap.m_groundModel.mFirstNode; node; node = node->next)
        node->textureOverride = groundTextures;
    useFlatCamera(2.0f, 1000.0f);
    auto pixel = [](int32_t cell) { return (cell * 12 + 6) * 2; };
    pixels = frame([] {
        g_HexMap.mUpdate();
        g_HexMap.mDraw(0);
    });
    for (const auto& [cx, cz] : {std::pair{0, 0}, std::pair{3, 2}, std::pair{5, 5}}) {
        SCOPED_TRACE(testing::Message() << "cell (" << cx << ", " << cz << ")");
        EXPECT_TRUE(near(at(pixels, pixel(cx), pixel(cz)), {128, 128, 128}, 8)) << "the ground";
    }
    for (const auto& [cx, cz] : {std::pair{7, 2}, std::pair{2, 7}}) {
        SCOPED_TRACE(testing::Message() << "cell (" << cx << ", " << cz << ")");
        EXPECT_TRUE(near(at(pixels, pixel(cx), pixel(cz)), {64, 64, 64}, 8)) << "past the ground model";
    }
    for (stcTovModelNode* node = g_HexMap.m_groundModel.mFirstNode; node; node = node->next) node->textureOverride = nullptr;
    g_MapPack.mClose();
    g_HexMap.mReset();
    delete g_FileRegistry;
    g_FileRegistry = nullptr;
    TermFile();
    gClearGameFlag(3201);
    g_GameWork.mapRecords[0] = savedRecord;
}


// The footprint overlay of the placed parts: six vertices per active
// rectangle at height -0.25 in world units, colour (128, 128, 128, 64),
// normal (0, -1, 0), texture (0.5, 0.5); an inactive rectangle draws none.
TEST_F(MapEditGpu, ThePartFootprintsHoldTheActiveRectangles) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    editor->mAddPartRect(2, 3, 4, 6);
    editor->mAddPartRect(8, 8, 9, 9);
    editor->mSetPartRectFlag(8, 8, 0);
    editor->mRebuildPartFootprints();
    ASSERT_GE(editor->mPartAreaVerts.mCapacity, 6);
    EXPECT_EQ(editor->mPartAreaVerts.mDrawCount, 6);
    struct Vertex {
        float x, y, z, n[3], zero;
        uint8_t colour[4];
        float u, v;
    };
    static_assert(sizeof(Vertex) == 40);
    const auto* v = static_cast<const Vertex*>(editor->mPartAreaVerts.mGetVertexData());
    ASSERT_NE(v, nullptr);
    const float expected[6][2] = {{24, 36}, {48, 36}, {24, 72}, {48, 36}, {24, 72}, {48, 72}};
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(v[i].z, expected[i][1]);
        EXPECT_FLOAT_EQ(v[i].y, -0.25f);
        EXPECT_FLOAT_EQ(v[i].n[1], -1.0f);
        EXPECT_FLOAT_EQ(v[i].zero, 0.0f);
        EXPECT_EQ(v[i].colour[0], 128);
        EXPECT_EQ(v[i].colour[3], 64);
        EXPECT_FLOAT_EQ(v[i].u, 0.5f);
        EXPECT_FLOAT_EQ(v[i].v, 0.5f);
    }
    editor->mSetPartRectFlag(2, 3, 0);
    editor->mRebuildPartFootprints();
    EXPECT_EQ(editor->mPartAreaVerts.mDrawCount, 0);
}


// A part set down as the player does it: the edit menu's part row opens
// the category list, decide the placement screen, decide puts the 2 x 2
// part down under the cursor on (10, 10), covering cells 10-11. Seen from
// straight above (two pixels a world unit): its mesh shows the map
// texture's red over those cells and nowhere beside them, and its
// footprint lies grey over the same cells alone.
TEST_F(MapEditGpu, APartSetDownFromTheEditMenuShowsItsMeshAndFootprintOverItsCells) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    ASSERT_NE(g_Tov3DManager, nullptr);
    constexpr uint16_t kKey = 7;
    constexpr int16_t kUnlock = 3100;
    const game_test::BoundTable<clsDataBase<stcMapEditCategoryData>> categories(
        &g_MapEditCategoryData, fixtures::MakePlainMember({fixtures::MapEditCategoryRow({0, kKey, 0, "Square", kUnlock, 1})}));
    gSetGameFlag(kUnlock);
    auto step = [] { MapEditTask(1); };
    frame([] { MapEditTask(0); });
    terraintest::ResetFlatMap(20, 20);
    // The part (2 x 2) with every texture entry red, and its mesh in the
    // part meshes' source row: a flat square of its size.
    fixtures::CubePak pak;
    pak.parts = {fixtures::FlatMapPart(kKey, 0, 2, 2)};
    for (int16_t row = 0; row < 32; ++row)
        for (int16_t column = 0; column < 4; ++column)
            pak.textures.push_back({row, column, fixtures::OnePixelPartTexture(255, 0, 0)});
    ASSERT_EQ(parttest::ReadParts(g_HexMap, fixtures::MakeCubePak(pak)).back(), 1);
    const std::vector<uint8_t> source = fixtures::WriteObf(fixtures::FlatPartMeshes({{24.0f, 24.0f}}));
    ASSERT_TRUE(tovBuildObjectRowFromImage(source.data(), source.size(), 10));
    tovSetLightDirection(0.0f, 0.0f, 1.0f);
    tovSetLightColor(0.5f, 0.5f, 0.5f);
    tovSetLightColor2(0.0f, 0.0f, 0.0f);
    tovSetLightColor3(1.0f, 1.0f, 1.0f);

    auto press = [&](int32_t button) {
        cursortest::SetButtons({}, {{button, 2}});
        frame(step);
        cursortest::ReleaseButtons();
    };
    editor->mState = kMapEditEditMenu;
    editor->mMenuCursor = 1;
    press(g_DecideButton);
    ASSERT_EQ(editor->mState, kMapEditCategoryList);
    press(g_DecideButton);
    ASSERT_EQ(editor->mState, kMapEditPartPlace);
    g_Cursor.mPos[0] = g_Cursor.mPos[2] = 10 * 12 + 6;
    frame(step);
    press(g_DecideButton);
    ASSERT_EQ(g_HexMap.m_partMeshCount, 1);
    const stcMapPartSlot& slot = g_HexMap.m_partSlots[0];
    ASSERT_EQ(slot.firstX, 10);
    ASSERT_EQ(slot.firstZ, 10);
    ASSERT_EQ(slot.endX, 12);
    ASSERT_EQ(slot.endZ, 12);

    constexpr float kPixelsPerUnit = 2.0f;
    useFlatCamera(kPixelsPerUnit, 1000.0f);
    auto pixel = [](int32_t cell) { return static_cast<int>((cell * 12 + 6) * kPixelsPerUnit); };
    const std::vector<gra_test::Texel> part = frame([] {
        g_HexMap.mUpdate();
        g_HexMap.mDraw(0);
    });
    const std::vector<gra_test::Texel> footprint = frame([&] { editor->mPartAreaVerts.mDraw(); });
    const Rgb background = at(part, pixel(4), pixel(4));
    for (const auto& [cx, cz] : {std::pair{10, 10}, std::pair{11, 10}, std::pair{10, 11}, std::pair{11, 11}}) {
        SCOPED_TRACE(testing::Message() << "cell (" << cx << ", " << cz << ")");
        const Rgb mesh = at(part, pixel(cx), pixel(cz));
        EXPECT_GT(mesh.r, 200) << "the part's mesh in the map texture's red: " << mesh.r << "," << mesh.g;
        EXPECT_LT(mesh.g, 60);
        const Rgb foot = at(footprint, pixel(cx), pixel(cz));
        EXPECT_GT(foot.r, background.r + 40) << "the footprint's grey: " << foot.r;
        EXPECT_NEAR(foot.r, foot.g, 8);
        EXPECT_NEAR(foot.g, foot.b, 8);
    }
    for (const auto& [cx, cz] : {std::pair{9, 10}, std::pair{12, 11}, std::pair{10, 9}, std::pair{11, 12}}) {
        SCOPED_TRACE(testing::Message() << "beside it, (" << cx << ", " << cz << ")");
        EXPECT_TRUE(near(at(part, pixel(cx), pixel(cz)), background, 8)) << "no mesh";
        EXPECT_TRUE(near(at(footprint, pixel(cx), pixel(cz)), background, 8)) << "no footprint";
    }
    gClearGameFlag(kUnlock);
    g_HexMap.mReleasePartTextures();
    tovUnloadObjectRow(10);
}

// The shop's object list as the player buys from it: its frame with the
// object's row, the preview box with the object class's icon; decide asks,
// decide buys, and the points box's number drops from 1000 to 900. The
// number font's glyphs (parts 10027-10038 of texture 1) each have a colour
// of their own: right to left the third glyph turns from a 0 into a 9, the
// fourth from a 1 into the plus sign, and the fifth (the plus sign) goes.
TEST_F(MapEditGpu, TheShopShowsItsObjectAndItsIconAndAPurchaseLowersThePointsBox) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    constexpr uint32_t kZero = 0xFFE00000, kOne = 0xFF00E000, kNine = 0xFF0000E0, kPlus = 0xFFE0E000,
                       kOther = 0xFF606060, kIcon = 0xFFE000E0;
    std::vector<uint32_t> digits(16 * 12 * 16, kOther);
    for (int32_t k = 0; k < 12; ++k) {
        const uint32_t colour = k == 0 ? kZero : k == 1 ? kOne : k == 9 ? kNine : k == 11 ? kPlus : kOther;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) digits[size_t(y) * 192 + size_t(16 * k + x)] = colour;
        parts.push_back({10027 + k, 16 * k, 0, 16, 16, 16, 16});
    }
    g_MapEditTextures[1] = battlegpu::MakeImage(textures, 192, 16, digits, "MapEditGpuDigits");
    g_MapEditTextures[kMapEditObjectIconTexture] =
        battlegpu::MakeImage(textures, 16, 16, std::vector<uint32_t>(256, kIcon), "MapEditGpuIcon");
    parts.push_back({10576, 0, 0, 16, 16, 16, 16});  // the icon of class 5100
    std::sort(parts.begin(), parts.end(), [](const stcTextureInfo& a, const stcTextureInfo& b) { return a.mId < b.mId; });
    gBindTextureInfoTable(parts.data(), int32_t(parts.size()));
    fixtures::MapEditShopFields crate;
    crate.id = 100;
    crate.link = 5100;
    crate.name = "CRATE";
    crate.price = 100;
    crate.flagNo = 4200;  // on sale under flag 6200, which the editor's start sets
    const game_test::BoundTable<clsDataBase<stcMapEditShopData>> shop(
        &g_MapEditShopData, fixtures::MakePlainMember({fixtures::MapEditShopRow(crate)}));
    const int64_t savedPoints = g_GameWork.editPoints;
    const uint8_t savedOwned = g_GameWork.block3203208[0];
    g_GameWork.editPoints = 1000;
    auto step = [] { MapEditTask(1); };
    frame([] { MapEditTask(0); });
    editor->mState = kMapEditShopObjects;
    std::vector<gra_test::Texel> pixels = frame(step);
    const Rgb listFrame = at(pixels, 300, 150);
    EXPECT_GT(listFrame.b, listFrame.r + 80) << "the list's frame: " << listFrame.r << "," << listFrame.b;
    EXPECT_GT(at(pixels, 64, 145).r, 200) << "the object's name on the first row";
    const Rgb icon = at(pixels, 618, 183);
    EXPECT_GT(icon.r, 180) << "the object's icon in the preview box: " << icon.r << "," << icon.g << "," << icon.b;
    EXPECT_LT(icon.g, 60);
    EXPECT_GT(icon.b, 180);
    // The number ends at x 900 (724 + 166 + 10); glyph j starts at
    // 898 - 12 (j + 1) and shows alone from 4 pixels in.
    auto glyph = [&](const std::vector<gra_test::Texel>& image, int32_t j) {
        return at(image, 898 - 12 * (j + 1) + 10, 460);
    };
    auto is = [](Rgb c, uint32_t argb) {
        return near(c, Rgb{int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)}, 24);
    };
    EXPECT_TRUE(is(glyph(pixels, 2), kZero)) << "1000: a 0 third from the right";
    EXPECT_TRUE(is(glyph(pixels, 3), kOne)) << "1000: the 1";
    EXPECT_TRUE(is(glyph(pixels, 4), kPlus)) << "1000: the plus sign";
    auto press = [&](int32_t button) {
        cursortest::SetButtons({}, {{button, 2}});
        frame(step);
        cursortest::ReleaseButtons();
    };
    press(g_DecideButton);
    ASSERT_EQ(editor->mShopPhase, 1) << "the purchase is asked";
    press(g_DecideButton);
    EXPECT_EQ(g_GameWork.editPoints, 900);
    EXPECT_EQ(g_GameWork.block3203208[0], savedOwned + 1);
    pixels = frame(step);
    EXPECT_TRUE(is(glyph(pixels, 2), kNine)) << "900: a 9 third from the right";
    EXPECT_TRUE(is(glyph(pixels, 3), kPlus)) << "900: the plus sign where the 1 stood";
    EXPECT_FALSE(is(glyph(pixels, 4), kPlus)) << "nothing where the plus sign stood";
    g_GameWork.editPoints = savedPoints;
    g_GameWork.block3203208[0] = savedOwned;
}

// Painting panels as the player does it (state 8): decide held on a cell
// paints it in the panel colour (1, blue), the cursor moved on a cell and
// decide paints that one too. From straight above the two cells show the
// blue panel over the ground, their neighbours only the ground.
TEST_F(MapEditGpu, PaintedPanelsShowOverTheirCells) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    clsResourceRegistry registry;
    clsResourceRegistry* const savedRegistry = g_ResourceRegistry;
    g_ResourceRegistry = &registry;
    registry.mSetTexture(19, battlegpu::MakeImage(textures, 4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF), "MapEditGpuPanel"));
    auto step = [] { MapEditTask(1); };
    frame([] { MapEditTask(0); });
    terraintest::ResetFlatMap(20, 20);
    for (int32_t x = 0; x < 20; ++x)
        for (int32_t z = 0; z < 20; ++z) g_HexMap.m_cornerHeights[clsHexMap::mCellIndex(x, z)] = {-12, -12, -12, -12};
    gSetCellMarkerAlpha(128);
    editor->mState = 8;
    editor->mPanelColour = 1;
    for (const auto& [cx, cz] : {std::pair{5, 5}, std::pair{6, 5}}) {
        g_Cursor.mPos[0] = static_cast<float>(cx * 12 + 6);
        g_Cursor.mPos[2] = static_cast<float>(cz * 12 + 6);
        cursortest::SetButtons({g_DecideButton}, {{g_DecideButton, 2}});
        frame(step);
        cursortest::ReleaseButtons();
        frame(step);
    }
    EXPECT_EQ(editor->mGeoPanelCount, 2);
    EXPECT_EQ(gGetCellMarker(5, 5), 1);
    EXPECT_EQ(gGetCellMarker(6, 5), 1);
    useFlatCamera(2.0f, 1000.0f);
    auto pixel = [](int32_t cell) { return (cell * 12 + 6) * 2; };
    const std::vector<gra_test::Texel> pixels = frame([] {
        g_HexMap.mUpdate();
        g_HexMap.mDraw(0);
    });
    const Rgb ground = at(pixels, pixel(12), pixel(12));
    for (const auto& [cx, cz] : {std::pair{5, 5}, std::pair{6, 5}}) {
        SCOPED_TRACE(testing::Message() << "painted (" << cx << ", " << cz << ")");
        const Rgb panel = at(pixels, pixel(cx), pixel(cz));
        EXPECT_GT(panel.b, panel.r + 40) << "the blue panel: " << panel.r << "," << panel.g << "," << panel.b;
        EXPECT_GT(panel.b, ground.b + 40);
    }
    for (const auto& [cx, cz] : {std::pair{4, 5}, std::pair{7, 5}, std::pair{5, 6}}) {
        SCOPED_TRACE(testing::Message() << "bare (" << cx << ", " << cz << ")");
        EXPECT_TRUE(near(at(pixels, pixel(cx), pixel(cz)), ground, 8));
    }
    gResetCellMarkers();
    g_ResourceRegistry = savedRegistry;
}

// The geo symbol box (the options window drawn without its cursor, 628-912
// by 113-217 in English): on the placement screen it shows the symbol each
// decide puts down, and on the editing field that of the geo symbol under
// the cursor; the field without a symbol there shows none.
TEST_F(MapEditGpu, TheGeoSymbolBoxShowsOnThePlacementScreenAndOverASelectedSymbol) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    auto step = [] { MapEditTask(1); };
    frame([] { MapEditTask(0); });
    static constexpr int32_t kGreen[4] = {16, 96, 16, 128};
    gBgSetGradientColours(kGreen, kGreen, kGreen, kGreen);
    auto inBox = [](const Rgb& c) { return c.b > c.r + 80 && c.b > c.g + 80; };
    editor->mState = 11;
    editor->mGeoColour = 2;
    editor->mGeoSymbolValue = 3;
    std::vector<gra_test::Texel> pixels = frame(step);
    EXPECT_TRUE(inBox(at(pixels, 770, 190))) << "the placement screen's box";
    // The editing field: a geo symbol on the cursor's cell.
    editor->mState = kMapEditField;
    editor->mFieldSetupPending = 0;
    terraintest::ResetFlatMap(20, 20);
    g_Cursor.mPos[0] = g_Cursor.mPos[2] = 114.0f;
    pixels = frame(step);
    EXPECT_FALSE(inBox(at(pixels, 770, 190))) << "nothing selected: no box";
    stcCharaRecord symbolRecord{};
    symbolRecord.inUse = 1;
    symbolRecord.classId = 4811;
    clsCharacter& symbol = g_BattleUnits[150];
    symbol.mActive = 1;
    symbol.mRecord = &symbolRecord;
    symbol.mPos[0] = symbol.mPos[2] = 114.0f;
    symbol.mPos[1] = 0.0f;
    symbol.mGeoColour = 1;
    symbol.mStateParam = 4;
    editor->mGeoSymbols[0] = &symbol;
    editor->mGeoSymbolCount = 1;
    pixels = frame(step);
    EXPECT_EQ(editor->mGeoSymbolSelected, 1);
    EXPECT_TRUE(inBox(at(pixels, 770, 190))) << "the selected symbol's box";
    editor->mGeoSymbols[0] = nullptr;
    editor->mGeoSymbolCount = 0;
    symbol.mRecord = nullptr;
    symbol.mActive = 0;
}

// A slot never stored opens with the default lighting in the renderer as
// well as in scene colour slot 0: ambient 0.25, diffuse 2.5, no specular,
// the light's direction (cos a, -sin a, 0) for a = 5.3232546.
TEST_F(MapEditGpu, ANeverStoredSlotsDefaultLightingReachesTheRenderer) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    auto step = [] { MapEditTask(1); };
    frame([] { MapEditTask(0); });
    for (stcEditedMap& slot : g_GameWork.editedMaps) slot.mClearSlot();
    tovSetLightDirection(0.0f, 1.0f, 0.0f);
    tovSetLightColor(0.0f, 0.0f, 0.0f);
    tovSetLightColor2(0.0f, 0.0f, 0.0f);
    tovSetLightColor3(1.0f, 1.0f, 1.0f);
    editor->mMapSlot = 1;
    editor->mFieldSetupPending = 1;
    editor->mState = kMapEditField;
    frame(step);
    EXPECT_EQ(editor->mFieldSetupPending, 0);
    const float a = 5.3232546f;
    const float* direction = tovGetLightDirection();
    EXPECT_NEAR(direction[0], std::cos(a), 1e-5f);
    EXPECT_NEAR(direction[1], -std::sin(a), 1e-5f);
    EXPECT_NEAR(direction[2], 0.0f, 1e-5f);
    const struct {
        const float* colour;
        float value;
    } lights[] = {{tovGetLightColor(), 0.25f}, {tovGetLightColor2(), 2.5f}, {tovGetLightColor3(), 0.0f}};
    for (const auto& light : lights)
        for (int32_t c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(light.colour[c], light.value) << c;
    const stcSceneLight* slot = gGetSceneColorSlot(0);
    EXPECT_FLOAT_EQ(slot->mDiffuse[0], 2.5f);
    EXPECT_NEAR(slot->mDirection[1], std::sin(a), 1e-5f) << "the slot takes the negated direction";
    for (stcEditedMap& slot2 : g_GameWork.editedMaps) slot2.mClearSlot();
}

// The edit menu: its frame at the upper left (48, 27, 260 x 328 in
// English) over the tile backdrop, the cursor arrow on row 0, moved down a
// row by the down button.
TEST_F(MapEditGpu, TheEditMenuDrawsItsFrameAndCursor) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    auto step = [] { MapEditTask(1); };
    frame([] { MapEditTask(0); });
    static constexpr int32_t kGreen[4] = {16, 96, 16, 128};
    gBgSetGradientColours(kGreen, kGreen, kGreen, kGreen);
    editor->mState = kMapEditEditMenu;
    std::vector<gra_test::Texel> pixels = frame(step);
    const Rgb inside = at(pixels, 200, 320);  // right of the last row, inside the frame
    const Rgb below = at(pixels, 200, 370);
    EXPECT_GT(inside.b, inside.r + 80) << "the menu frame's blue: " << inside.r << "," << inside.b;
    EXPECT_GT(below.g, below.r + 40) << "the backdrop under the frame: " << below.r << "," << below.g;
    EXPECT_GT(at(pixels, 41, 73).r, 150) << "the yellow arrow on row 0";
    EXPECT_GT(at(pixels, 41, 73).g, 150);
    EXPECT_LT(at(pixels, 41, 101).r, 100) << "and not on row 1";
    cursortest::SetButtons({}, {{1, 2}});
    frame(step);
    cursortest::ReleaseButtons();
    EXPECT_EQ(editor->mMenuCursor, 1);
    pixels = frame(step);
    EXPECT_LT(at(pixels, 41, 73).r, 100) << "the arrow left row 0";
    EXPECT_GT(at(pixels, 41, 101).r, 150) << "the arrow on row 1";
}

// The composition menu: its frame at the upper left (48, 27, 284 x 160 in
// English) over the backdrop, the arrow on row 0 and, after the down
// button, on row 1; deciding row 1 opens the confirmation, a box centred
// across the screen (644 wide in English, from y 210 to 334).
TEST_F(MapEditGpu, TheCompositionMenuAndItsConfirmationDrawTheirFrames) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    auto step = [] { MapEditTask(1); };
    frame([] { MapEditTask(0); });
    static constexpr int32_t kGreen[4] = {16, 96, 16, 128};
    gBgSetGradientColours(kGreen, kGreen, kGreen, kGreen);
    editor->mState = kMapEditComposeMenu;
    std::vector<gra_test::Texel> pixels = frame(step);
    const Rgb inside = at(pixels, 200, 170);
    const Rgb below = at(pixels, 200, 220);
    EXPECT_GT(inside.b, inside.r + 80) << "the menu frame's blue: " << inside.r << "," << inside.b;
    EXPECT_GT(below.g, below.r + 40) << "the backdrop under the frame: " << below.r << "," << below.g;
    EXPECT_GT(at(pixels, 41, 73).r, 150) << "the arrow on row 0";
    cursortest::SetButtons({}, {{1, 2}});
    frame(step);
    cursortest::ReleaseButtons();
    EXPECT_EQ(editor->mComposeMenuCursor, 1);
    pixels = frame(step);
    EXPECT_LT(at(pixels, 41, 73).r, 100) << "the arrow left row 0";
    EXPECT_GT(at(pixels, 41, 101).r, 150) << "the arrow on row 1";
    cursortest::SetButtons({}, {{g_DecideButton, 2}});
    frame(step);
    cursortest::ReleaseButtons();
    ASSERT_EQ(editor->mState, kMapEditComposeConfirm);
    EXPECT_EQ(editor->mComposeKind, 2);
    pixels = frame(step);
    const Rgb box = at(pixels, 700, 320);
    const Rgb left = at(pixels, 120, 320);
    EXPECT_GT(box.b, box.r + 80) << "the confirmation box: " << box.r << "," << box.b;
    EXPECT_GT(left.g, left.r + 40) << "left of the box: " << left.r << "," << left.g;
}

// A character put on the map: its status icon plays over it, 18 units
// above the unit's standing point. Under a side view of a pixel a world
// unit the icon's square (animation file 9013, every status a green square
// around its point) is centred 18 pixels above the unit's point.
fixtures::AnmRecordDesc StatusIconSquares() {
    std::vector<int32_t> statuses;
    for (int32_t anim = 0; anim < 16; ++anim) statuses.push_back(anim);
    return fixtures::SquareAnmRecord(9013, 0xFF00FF00u, statuses);
}

class MapEditIconGpu : public anm_test::AnimatedPresentationTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        if (!startAnimated({StatusIconSquares()})) return;
        cursortest::InstallFakeServices();
        saved = g_MapEdit;
        editor = std::make_unique<clsMapEdit>();
        g_MapEdit = editor.get();
        record = *g_GameWork.mGetCharacter(0);
        stcCharaRecord& r = *g_GameWork.mGetCharacter(0);
        r.mClear();
        r.inUse = 1;
        r.hp = r.stat[0] = 40;
        r.classId = 1010;
    }
    void TearDown() override {
        if (started) {
            for (clsCharacter& unit : g_BattleUnits)
                if (unit.mActive != 0) unit.mRelease();
            *g_GameWork.mGetCharacter(0) = record;
            g_MapEdit = saved;
            editor.reset();
            cursortest::RemoveFakeServices();
        }
        stopAnimated();
    }
    clsMapEdit* saved = nullptr;
    std::unique_ptr<clsMapEdit> editor;
    stcCharaRecord record{};
};

TEST_F(MapEditIconGpu, APlacedCharacterShowsItsStatusIcon18UnitsAboveIt) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const float x = 300.0f, y = 300.0f, z = 90.0f;
    ASSERT_EQ(editor->mSpawnCharacter(0, x, y, z, 0), 0);
    clsCharacter* unit = editor->mCharacters[0];
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(unit->mIconPlayer, nullptr);
    EXPECT_EQ(editor->mCharacterCount, 1);
    useSideCamera(1.0f, 1000.0f);
    anmStepAll();
    const std::vector<gra_test::Texel> pixels = frame([] { anmDrawAll(5120.0f); });
    auto green = [&](int px, int py) {
        const Rgb c = at(pixels, px, py);
        return c.g > 200 && c.r < 60 && c.b < 60;
    };
    // The icon's square, found on the screen: centred on (x, y - 18).
    int minX = 960, minY = 544, maxX = -1, maxY = -1;
    for (int py = 0; py < 544; ++py) {
        for (int px = 0; px < 960; ++px) {
            if (!green(px, py)) continue;
            minX = std::min(minX, px), maxX = std::max(maxX, px);
            minY = std::min(minY, py), maxY = std::max(maxY, py);
        }
    }
    ASSERT_GE(maxX, 0) << "no icon drawn";
    EXPECT_NEAR((minX + maxX) / 2.0, x, 1.0);
    EXPECT_NEAR((minY + maxY) / 2.0, y - 18.0f, 1.0) << "18 above the unit's point";
}

// On a placed part, through the editing field's camera as the editor's
// reset sets it: looking down on the map, the part's footprint lies on the
// ground under the character and the icon, 18 units above the character,
// shows above the footprint on the screen (seen from below the ground the
// footprint hid it).
TEST_F(MapEditIconGpu, OnAPartTheStatusIconShowsThroughTheFieldsCamera) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    gMapEditReset(editor.get());
    const float x = 114.0f, y = -12.0f, z = 114.0f;
    ASSERT_EQ(editor->mSpawnCharacter(0, x, y, z, 0), 0);
    // The footprint of a 2 x 2 part on cells 9-10 by 9-10.
    editor->mPartRects[0][0] = 9;
    editor->mPartRects[1][0] = 9;
    editor->mPartRects[2][0] = 11;
    editor->mPartRects[3][0] = 11;
    editor->mPartRects[4][0] = 1;
    editor->mPartRectCount = 1;
    editor->mRebuildPartFootprints();
    g_GameCamera.mSetTarget(x, y, z, 0.0f);
    g_GameCamera.mUpdate();
    g_GameCamera.mApply();
    anmStepAll();
    const std::vector<gra_test::Texel> pixels = frame(
        [&] {
            editor->mPartAreaVerts.mDraw();
            anmDrawAll(g_GameCamera.mGetEasedDistance());
        },
        1.0f);
    const clsAnimPlayManager* player = editor->mCharacters[0]->mIconPlayer;
    const int ix = static_cast<int>(player->screenX + 480.0f), iy = static_cast<int>(player->screenY + 272.0f);
    ASSERT_TRUE(ix > 0 && ix < 960 && iy > 0 && iy < 544) << "the icon's point on the screen: " << ix << "," << iy;
    // The footprint's grey, found on the screen: below the icon's point.
    int minX = 960, minY = 544, maxX = -1, maxY = -1;
    for (int py = 0; py < 544; ++py) {
        for (int px = 0; px < 960; ++px) {
            const Rgb c = at(pixels, px, py);
            if (c.r < 100 || std::abs(c.r - c.g) > 8 || std::abs(c.g - c.b) > 8) continue;
            minX = std::min(minX, px), maxX = std::max(maxX, px);
            minY = std::min(minY, py), maxY = std::max(maxY, py);
        }
    }
    ASSERT_GE(maxX, 0) << "no footprint drawn";
    EXPECT_TRUE(minX < ix && ix < maxX && iy < minY)
        << "the footprint (" << minX << "," << minY << " - " << maxX << "," << maxY << ") below the icon";
    const Rgb icon = at(pixels, ix, iy);
    EXPECT_TRUE(icon.g > 200 && icon.r < 60 && icon.b < 60)
        << "the icon: " << icon.r << "," << icon.g << "," << icon.b;
}

}  // namespace
