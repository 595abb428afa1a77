// Task 48's main menu and secondary menu, the editor's start and reset, and
// storing and restarting the edited map, driven through the task's own
// states with the program's game buttons.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/facility/services/encyclopedia.h"
#include "game/rt560e/game/character/unit/gimmick_actors.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "game/rt560e/task/menu/dungeon_icons.h"
#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/rt560e/task/townedit/town_edit.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/edit_recorder.h"
#include "tests/fixtures/edited_map_writer.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"

namespace map_menu_test {

using edit_test::EditRecorder;

class MapMenuScene : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        saved = g_MapEdit;
        editor = std::make_unique<clsMapEdit>();
        g_MapEdit = editor.get();
        width = g_HexMap.m_width;
        height = g_HexMap.m_height;
        gSetSePlayedHook(EditRecorder::NoteSe);
        town = g_GameWork.TownRecord;
        std::memset(&g_GameWork.TownRecord, 0, sizeof g_GameWork.TownRecord);
        for (stcEditedMap& slot : g_GameWork.editedMaps) slot.mClearSlot();
        texts = fixtures::MakeGameStringFile({{20049, 0, "Stored"}, {20050, 0, "No town"}, {20280, 0, "Build one"}, {20316, 0, "Cleared"}});
        gLoadGameText(texts.data(), texts.size());
        MapEditTask(0);
    }
    void TearDown() override {
        gLoadGameText(nullptr, 0);
        gSetSePlayedHook(nullptr);
        g_GameWork.TownRecord = town;
        for (stcEditedMap& slot : g_GameWork.editedMaps) slot.mClearSlot();
        gStartFade(0, 0);
        g_HexMap.m_width = width;
        g_HexMap.m_height = height;
        g_MapEdit = saved;
        editor.reset();
        g_MapEditKindClearFrame = g_MapEditResetFrame = g_MapEditClearFrame = 0;
        g_MapEditSubMenuOpen = 0;
        g_EditorSceneFlag = 0;
        cursortest::ReleaseButtons();
        CursorScene::TearDown();
    }
    void Press(int32_t button) {
        cursortest::SetButtons({}, {{button, 2}});
        MapEditTask(1);
        cursortest::ReleaseButtons();
    }
    void Idle() { MapEditTask(1); }
    int32_t LastSe() const { return recorder.ses.empty() ? -1 : recorder.ses.back(); }

    std::unique_ptr<clsMapEdit> editor;
    clsMapEdit* saved = nullptr;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> texts;
    stcTownRecord town{};
    EditRecorder recorder;
};

// The edit submenu: its first two rows open the slot screen and the test
// battle's slot choice, rows 2-4 refuse with sound 4; cancel goes back up.
TEST_F(MapMenuScene, TheEditSubmenuOpensSlotsAndTestBattleAndRefusesTheRest) {
    ASSERT_EQ(editor->mState, kMapEditMainMenu);
    Press(8);
    ASSERT_EQ(editor->mMainMenuLevel, 1);
    const struct {
        int16_t row;
        uint8_t state;
        int32_t se;
    } rows[] = {{2, kMapEditMainMenu, 4}, {3, kMapEditMainMenu, 4}, {4, kMapEditMainMenu, 4},
                {0, kMapEditSlots, 1},    {1, kMapEditTestSlots, 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        editor->mState = kMapEditMainMenu;
        editor->mMainMenuLevel = 1;
        editor->mEditMenuCursor = r.row;
        Press(8);
        EXPECT_EQ(editor->mState, r.state);
        EXPECT_EQ(LastSe(), r.se);
        EXPECT_EQ(editor->mMainMenuLevel, 1);
    }
    editor->mState = kMapEditMainMenu;
    Press(7);
    EXPECT_EQ(editor->mMainMenuLevel, 0);
    EXPECT_EQ(LastSe(), 3);
    // The top menu's rows 2 and 4: the shop, the options.
    editor->mMainCursor = 2;
    Press(8);
    EXPECT_EQ(editor->mState, kMapEditShop);
    Press(7);
    EXPECT_EQ(editor->mState, kMapEditMainMenu) << "the shop's stand-in goes back on cancel";
    editor->mMainCursor = 4;
    Press(8);
    EXPECT_EQ(editor->mMainMenuLevel, 4);
    EXPECT_EQ(recorder.optionOpenings, 1);
    recorder.optionsClosed = 0;
    Idle();
    EXPECT_EQ(editor->mMainMenuLevel, 4);
    recorder.optionsClosed = 1;
    Idle();
    EXPECT_EQ(editor->mMainMenuLevel, 0) << "closed options go back to the top menu";
}

// The town reset: refused without a town; with one it asks (cursor on no),
// and yes zeroes the whole record, texture 358, flag 3799 cleared, 3798 set.
TEST_F(MapMenuScene, TheTownResetNeedsATownAndZeroesItsRecord) {
    editor->mMainMenuLevel = 2;
    Press(9);
    EXPECT_EQ(editor->mMainMenuLevel, 2);
    EXPECT_EQ(LastSe(), 4);
    editor->mTownMenuCursor = 1;
    Press(8);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "No town|Build one");
    EXPECT_EQ(recorder.messages[0].frames, 120);
    EXPECT_EQ(LastSe(), 4);

    stcTownRecord& record = g_GameWork.TownRecord;
    std::memset(&record, 0x5A, sizeof record);
    record.mStored = 1;
    gSetGameFlag(3799);
    gClearGameFlag(3798);
    Press(9);
    ASSERT_EQ(editor->mMainMenuLevel, 3);
    EXPECT_EQ(editor->mTownResetCursor, 1);
    EXPECT_EQ(LastSe(), 7);
    Press(8);  // no
    EXPECT_EQ(editor->mMainMenuLevel, 2);
    EXPECT_EQ(record.mPartCount, 0x5A5A);
    Press(9);
    Press(3);
    EXPECT_EQ(editor->mTownResetCursor, 0);
    Press(8);  // yes
    EXPECT_EQ(editor->mMainMenuLevel, 2) << "the town submenu stays open";
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    for (size_t i = 0; i < sizeof record; ++i) {
        if (i == offsetof(stcTownRecord, mTextureId) || i == offsetof(stcTownRecord, mTextureId) + 1) continue;
        ASSERT_EQ(bytes[i], 0) << i;
    }
    EXPECT_EQ(record.mTextureId, 358);
    EXPECT_EQ(gCheckGameFlag(3799), 0);
    EXPECT_EQ(gCheckGameFlag(3798), 1);
    EXPECT_FALSE(gMapEditTownExists());
}

// The town submenu's row 0 without a town opens the secondary menu on the
// town's kind; with a whole-map town it enters the town editor in whole-map
// mode.
TEST_F(MapMenuScene, TheTownRowEntersTheTownEditorOrAsksTheKindOfANewTown) {
    editor->mMainMenuLevel = 2;
    Press(8);
    EXPECT_EQ(g_MapEditSubMenuOpen, 1);
    EXPECT_EQ(g_MapEditSubMenuMode, 3);
    EXPECT_EQ(g_MapEditSubMenuLabels[0], 6);
    Press(7);
    EXPECT_EQ(g_MapEditSubMenuOpen, 0) << "cancel closes modes other than 2";

    clsTownEdit* savedTown = g_TownEdit;
    clsTownEdit town;
    g_TownEdit = &town;
    g_GameWork.TownRecord.mStored = 1;
    g_GameWork.TownRecord.mMapId = 301;
    g_ShowCellGrid = 0;
    Press(8);
    EXPECT_EQ(town.mWholeMapMode, 1);
    EXPECT_EQ(g_ShowCellGrid, 1);
    if (gIsTaskRegistered(TASK_TOWN_EDIT)) {
        EXPECT_EQ(gGetPendingTaskId(), TASK_TOWN_EDIT);
    }
    g_TownEdit = savedTown;
}

// A message popup blocks the menu's input but not its drawing.
TEST_F(MapMenuScene, APopupBlocksInputButTheMenuStillDraws) {
    recorder.popups = 1;
    recorder.helpBars.clear();
    Press(8);
    EXPECT_EQ(editor->mMainMenuLevel, 0);
    ASSERT_FALSE(recorder.helpBars.empty()) << "the help bar still draws";
    recorder.popups = 0;
    Press(8);
    EXPECT_EQ(editor->mMainMenuLevel, 1);
}

// Cancel on the top menu leaves: the resources go (the next start takes them
// again) and the map no longer serves heights.
TEST_F(MapMenuScene, CancellingTheTopMenuLeavesAndTheNextStartTakesTheResourcesAgain) {
    EXPECT_EQ(editor->mResourceLoads, 1);
    clsTovTexture* const savedIcons = g_MapWfTextures[1];
    auto* const icons = reinterpret_cast<clsTovTexture*>(&editor);
    g_MapWfTextures[1] = icons;
    g_DungeonIconTextures[1] = nullptr;
    MapEditTask(0);
    EXPECT_EQ(editor->mResourceLoads, 1) << "a second start skips the resources";
    EXPECT_EQ(g_DungeonIconTextures[1], nullptr) << "and the icon refresh";
    g_BattleMapLoaded = 1;
    Press(7);
    EXPECT_EQ(editor->mResourcesLoaded, 0);
    EXPECT_EQ(g_BattleMapLoaded, 0);
    EXPECT_EQ(LastSe(), 3);
    EXPECT_EQ(g_ShowCellGrid, 1);
    MapEditTask(0);
    EXPECT_EQ(editor->mResourceLoads, 2);
    EXPECT_EQ(g_DungeonIconTextures[1], icons) << "the menus' icons taken from the start-up's textures";
    g_MapWfTextures[1] = savedIcons;
    gRestoreDungeonIconTextures();
}

// The new map's kind and layout: cancel in mode 2 goes back to mode 1 with
// the kind chosen before; decide in mode 2 opens the editing field.
TEST_F(MapMenuScene, ANewMapIsAskedItsKindAndLayoutAndOpensTheField) {
    editor->mState = kMapEditSlots;
    Press(8);
    ASSERT_EQ(g_MapEditSubMenuMode, 1);
    Press(1);
    EXPECT_EQ(g_MapEditSubMenuCursor, 1);
    Press(8);
    EXPECT_EQ(editor->mFixedTerrain, 1);
    ASSERT_EQ(g_MapEditSubMenuMode, 2);
    EXPECT_EQ(g_MapEditSubMenuCursor, 0);
    Press(7);
    EXPECT_EQ(g_MapEditSubMenuMode, 1);
    EXPECT_EQ(g_MapEditSubMenuCursor, 1) << "back on the kind chosen before";
    Press(3);
    Press(8);
    Press(1);
    editor->mSlotCursor = 2;
    Press(8);
    EXPECT_EQ(g_MapEditSubMenuOpen, 0);
    EXPECT_EQ(editor->mLayoutKind, 1);
    EXPECT_EQ(editor->mMapSlot, 2);
    EXPECT_EQ(editor->mState, kMapEditField);
    // The field's camera at once: 30 degrees above the map, turned 45
    // degrees (the camera's angles are radians).
    EXPECT_NEAR(g_GameCamera.mAngles[0], 3.1415927f / 6.0f, 1e-5f);
    EXPECT_NEAR(g_GameCamera.mAngles[1], 3.1415927f / 4.0f, 1e-5f);
}

// ---- start and reset

TEST_F(MapMenuScene, StartAndResetLeaveTheEmptyEditor) {
    auto expectEmpty = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(editor->mCharacterCount + editor->mGeoSymbolCount + editor->mGeoPanelCount + editor->mObjectCount +
                      editor->mGuestCount,
                  0);
        EXPECT_EQ(editor->mPartRectCount, 0);
        EXPECT_EQ(editor->mRecord.bgm, 56);
        EXPECT_EQ(editor->mRecord.textureId, 358);
        EXPECT_EQ(editor->mRecord.leader, 255);
        EXPECT_EQ(editor->mRecord.partCount, 0);
        for (uint32_t mark : editor->mPieceMarks) ASSERT_EQ(mark, 0u);
    };
    expectEmpty("start");
    EXPECT_EQ(editor->mState, kMapEditMainMenu);
    EXPECT_EQ(editor->mLastPlaceList, 4);
    EXPECT_EQ(editor->mSelCharacter, -1);
    EXPECT_EQ(editor->mGeoSymbolKind, 4810);
    EXPECT_EQ(editor->mPanelColour, 1);
    EXPECT_EQ(editor->mCharaSubScreen, 255);
    EXPECT_EQ(editor->mBgmId, 56);
    EXPECT_EQ(g_GameWork.g_MapType, 6);
    EXPECT_EQ(gCheckGameFlag(6217), 1);
    EXPECT_EQ(gCheckGameFlag(8523), 1);

    // A map with pieces, markers and guests, then the reset.
    stcCharaRecord* guestRecord = Record(2, 1010);
    guestRecord->charaNumber = 4242;
    stcCharaRecord* roster = g_GameWork.mGetCharacter(5);
    const stcCharaRecord rosterSaved = *roster;
    roster->charaNumber = 4242;
    roster->flags8500 = 1;
    editor->mCharacters[0] = Place(3, Record(0, 1010), 1010, 4, 4);
    editor->mObjects[0] = Place(4, Record(1, 1010), 1010, 5, 4);
    editor->mCharacterCount = editor->mObjectCount = 1;
    editor->mGeoPanelCount = 7;
    editor->mGuestUnits[0] = guestRecord;
    editor->mGuestCount = 1;
    editor->mMarker2Placed = 1;
    editor->mRecord.markers[1][2] = 1;
    editor->mRecord.guestLevel[0] = 9;
    editor->mRecord.bgm = 100;
    editor->mRecord.partCount = 2;
    editor->mPieceMarks[3] = 1;
    gMapEditReset(editor.get());
    expectEmpty("reset");
    EXPECT_EQ(editor->mCharacters[0], nullptr);
    EXPECT_EQ(editor->mObjects[0], nullptr);
    EXPECT_FALSE(g_BattleUnits[3].mIsActive());
    EXPECT_EQ(roster->flags8500, 0u) << "the guest went back to the roster";
    EXPECT_EQ(editor->mGuestUnits[0], nullptr);
    EXPECT_EQ(editor->mMarker2Placed, 0);
    EXPECT_EQ(editor->mRecord.guestLevel[0], 0);
    *roster = rosterSaved;
}

// Registering owned objects at the start: a row the language hides has no
// slot and never reads an owned count.
TEST_F(MapMenuScene, AShopRowWithoutASlotNeverTouchesTheOwnedCounts) {
    const int32_t savedLanguage = gGetOption(0);
    gSetOption(0, 0);  // English: rows with offerEnFr 0 are hidden
    std::vector<fixtures::RowBytes> rows;
    fixtures::MapEditShopFields shown;
    shown.id = 101;
    shown.bookIndex = 3;
    fixtures::MapEditShopFields hidden;
    hidden.id = 102;
    hidden.bookIndex = 4;
    hidden.offerEnFr = 0;
    rows.push_back(fixtures::MapEditShopRow(hidden));
    rows.push_back(fixtures::MapEditShopRow(shown));
    std::vector<uint8_t> table = fixtures::MakePlainMember(rows);
    ASSERT_TRUE(gBindDataBase(&g_MapEditShopData, table.data(), table.size(), "MapEditShop.dat"));
    uint8_t savedCounts[2] = {g_GameWork.block3203208[0], g_GameWork.block3203208[1]};
    g_GameWork.block3203208[0] = 1;  // slot 0: the shown row
    g_GameWork.block3203208[1] = 1;  // no row of slot 1
    *gMapEditMark(3) = 0;
    *gMapEditMark(4) = 0;
    MapEditTask(0);
    EXPECT_EQ(*gMapEditMark(3) & 1, 1);
    EXPECT_EQ(*gMapEditMark(4), 0) << "the hidden row registers nothing";
    EXPECT_EQ(g_GameWork.block3203208[0], 1);
    EXPECT_EQ(g_GameWork.block3203208[1], 1);
    g_GameWork.block3203208[0] = savedCounts[0];
    g_GameWork.block3203208[1] = savedCounts[1];
    *gMapEditMark(3) = 0;
    g_MapEditShopData.mClear();
    gSetOption(0, savedLanguage);
}

// ---- storing and restarting

// Yes in state 24: the slot's bytes are the writer's, its flag (3793 +
// slot) and mModified cleared, back to the edit menu with the popup.
TEST_F(MapMenuScene, StoringWritesTheSlotAsTheWriterDoesAndClearsItsFlag) {
    g_GameWork.currentMap.mapId = 1203;
    gResetCellMarkers();
    g_HexMap.m_markers.mCount = 0;
    editor->mMapSlot = 1;
    editor->mModified = 1;
    editor->mRecord.parts[0] = {2, -6, 3, 1, 90};
    editor->mRecord.parts[1] = {8, 0, 8, 0, 0};
    editor->mRecord.partCount = 2;
    editor->mRecord.markers[0][0] = 4;
    editor->mRecord.markers[0][1] = 5;
    editor->mRecord.markers[0][2] = 1;
    editor->mRecord.bgm = 77;
    for (int32_t i = 0; i < 9; ++i) editor->mLightColours[i] = i < 6 ? 1.0f : 0.0f;
    gSetGameFlag(3794);
    editor->mState = kMapEditStoreConfirm;
    editor->mConfirmCursor = 1;
    Press(3);
    EXPECT_EQ(editor->mConfirmCursor, 0);
    Press(8);
    EXPECT_EQ(editor->mState, kMapEditEditMenu);
    EXPECT_EQ(editor->mModified, 0);
    EXPECT_EQ(gCheckGameFlag(3794), 0);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "Stored");
    EXPECT_EQ(LastSe(), 1);

    fixtures::EditedMapRecord expected;
    expected.parts = {{2, -6, 3, 1, 90}, {8, 0, 8, 0, 0}};
    expected.markers[0] = {4, 5, 1};
    expected.mapId = 1801;
    expected.bgm = 77;
    expected.leader = 0;  // kept for condition kind 2 only
    expected.lights = {100, 100, 100, 100, 100, 100, 0, 0, 0};
    expected.gradient = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 128, 128, 128};
    std::vector<uint8_t> golden = fixtures::MakeEditedMapRecord(expected);
    stcCommitteeBlock block{};
    gCopyLayoutPieces(&block);
    std::memcpy(golden.data() + offsetof(stcEditedMap, layoutList), &block, sizeof block);
    const auto* stored = reinterpret_cast<const uint8_t*>(&g_GameWork.editedMaps[1]);
    size_t first = 0;
    while (first < golden.size() && golden[first] == stored[first]) ++first;
    EXPECT_EQ(first, golden.size()) << "first differing byte at 0x" << std::hex << first;
    EXPECT_FALSE(g_GameWork.editedMaps[0].mHoldsMap()) << "the other slots stay empty";
}

TEST_F(MapMenuScene, NoOrCancelLeavesTheSlotAlone) {
    editor->mState = kMapEditStoreConfirm;
    editor->mModified = 1;
    editor->mConfirmCursor = 0;
    editor->mRecord.markers[0][2] = 1;
    Press(7);
    EXPECT_EQ(editor->mConfirmCursor, 1) << "cancel on yes moves to no";
    EXPECT_EQ(editor->mState, kMapEditStoreConfirm);
    Press(7);
    EXPECT_EQ(editor->mState, kMapEditEditMenu);
    EXPECT_EQ(editor->mModified, 1);
    EXPECT_FALSE(g_GameWork.editedMaps[0].mHoldsMap());
}

// The restart: yes in state 28, then 15 frames of state 29 end on the
// editing field with the cursor on cell (9, 9) of a 20 x 20 map.
TEST_F(MapMenuScene, TheRestartEndsOnTheFieldWithTheCursorOnCell9By9) {
    g_HexMap.m_width = g_HexMap.m_height = 60;
    editor->mCharacters[0] = Place(3, Record(0, 1010), 1010, 4, 4);
    editor->mCharacterCount = 1;
    editor->mObjects[0] = Place(4, Record(1, 1010), 1010, 6, 6);
    editor->mObjectKinds[0] = 5;
    editor->mStock[5] = 2;
    editor->mObjects[1] = Place(5, Record(2, 1010), 1010, 7, 6);
    editor->mObjectKinds[1] = 6;
    editor->mStock[6] = 99;
    editor->mObjectCount = 2;
    editor->mState = kMapEditRestartConfirm;
    editor->mConfirmCursor = 0;
    Press(8);
    ASSERT_EQ(editor->mState, kMapEditRestart);
    EXPECT_EQ(editor->mModified, 1);
    int32_t frames = 0;
    while (editor->mState == kMapEditRestart && frames < 40) {
        Idle();
        ++frames;
        if (frames == 8) {
            EXPECT_EQ(editor->mStock[5], 3) << "a cleared object goes back to the stock";
            EXPECT_EQ(editor->mStock[6], 99) << "a full stock stays at 99";
        }
    }
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(editor->mState, kMapEditField);
    EXPECT_EQ(g_HexMap.m_width, 20);
    EXPECT_EQ(g_HexMap.m_height, 20);
    EXPECT_EQ(static_cast<int32_t>(g_Cursor.mPos[0] / 12), 9);
    EXPECT_EQ(static_cast<int32_t>(g_Cursor.mPos[2] / 12), 9);
    EXPECT_EQ(editor->mCharacters[0], nullptr);
    EXPECT_EQ(editor->mObjectCount, 0);
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_EQ(recorder.messages.back().text, "Cleared");
    EXPECT_EQ(g_MapEditClearFrame, 0);
}

// The whole road through the task's own states by the buttons: the main
// menu's edit submenu, the slot screen's new map (its kind and layout), the
// editing field, the edit menu, storing into slot 0, the settings, the
// edit menu's leave row and sequence back to the main menu, and the main
// menu's cancel leaving the editor.
TEST_F(MapMenuScene, ANewMapIsEditedStoredAndTheEditorLeft) {
    gSetGameFlag(3793);
    Press(8);  // edit submenu
    Press(8);  // its row 0: the slot screen
    ASSERT_EQ(editor->mState, kMapEditSlots);
    Press(8);  // a new map in slot 0
    Press(8);  // built from parts
    Press(8);  // open field layout
    ASSERT_EQ(editor->mState, kMapEditField);
    EXPECT_EQ(editor->mFieldSetupPending, 1);
    Idle();
    EXPECT_EQ(editor->mFieldSetupPending, 0) << "the field built its scene";
    editor->mRecord.bgm = 91;
    Press(9);
    ASSERT_EQ(editor->mState, kMapEditEditMenu);
    // A character on ground: the store entry puts the start marker down by
    // itself and passes the check.
    g_HexMap.m_width = g_HexMap.m_height = 20;
    cursortest::ResetHeights(-12.0f);
    for (int32_t x = 0; x < 20; ++x)
        for (int32_t z = 0; z < 20; ++z) g_HexMap.m_cellAttr[clsHexMap::mCellIndex(x, z)] = 0;
    editor->mCharacters[0] = Place(3, Record(0, 1010), 1010, 4, 4);
    editor->mCharacters[0]->mPos[1] = -12.0f;
    editor->mCharacterCount = 1;
    editor->mMenuCursor = 8;
    gInstallGimmickActors();  // the marker's figure stands on the ground
    Press(8);
    gSetGimmickActorHooks(nullptr);
    ASSERT_EQ(editor->mState, kMapEditStoreConfirm);
    EXPECT_EQ(editor->mStartMarkerPlaced, 1);
    Press(3);
    Press(8);
    EXPECT_EQ(editor->mState, kMapEditEditMenu);
    EXPECT_EQ(g_GameWork.editedMaps[0].bgm, 91);
    EXPECT_EQ(gCheckGameFlag(3793), 0);
    editor->mMenuCursor = 6;
    Press(8);
    ASSERT_EQ(editor->mState, kMapEditSettings);
    Press(7);
    ASSERT_EQ(editor->mState, kMapEditEditMenu);
    editor->mMenuCursor = 9;
    Press(8);
    cursortest::ResetHeights();
    int32_t frames = 0;
    while (editor->mState != kMapEditMainMenu && frames < 40) {
        Idle();
        ++frames;
    }
    ASSERT_EQ(editor->mState, kMapEditMainMenu);
    EXPECT_EQ(g_GameWork.editedMaps[0].bgm, 91) << "leaving keeps the stored slot";
    EXPECT_EQ(editor->mMainMenuLevel, 1) << "back on the edit submenu";
    Press(7);
    Press(7);
    EXPECT_EQ(editor->mResourcesLoaded, 0) << "left through the leave script";
    EXPECT_EQ(LastSe(), 3);
}

}  // namespace map_menu_test
