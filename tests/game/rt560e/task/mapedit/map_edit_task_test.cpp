// Task 48 as the task manager calls it, over the editor object: the object's
// lifetime and re-entry, the timed states (the kind clear, the leave
// sequence, the fade to the test battle), the backdrop by state, the states
// without a step, and the camera's follow targets.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/mapedit/map_edit.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/basefield/base_field.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/fixtures/edit_recorder.h"

namespace map_edit_task_test {

using edit_test::EditRecorder;

TEST(MapEditObject, AnEditorNeverEnteredIsDestroyedWithItsEmptyParts) {
    auto editor = std::make_unique<clsMapEdit>();
    EXPECT_EQ(editor->mBgmId, 56);
    EXPECT_EQ(editor->mState, 0);
    EXPECT_FALSE(editor->mObjectGhost.mIsActive());
    EXPECT_EQ(editor->mCursorPartMesh.mMeshEntry, nullptr);
    for (clsCharacter* unit : editor->mCharacters) EXPECT_EQ(unit, nullptr);
    clsEditBase* asBase = editor.release();
    delete asBase;  // through the base, as the game's shut-down does
}

class MapEditTaskScene : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        saved = g_MapEdit;
        editor = std::make_unique<clsMapEdit>();
        g_MapEdit = editor.get();
        savedFollow = g_CameraFollowTarget;
        width = g_HexMap.m_width;
        height = g_HexMap.m_height;
        texts = fixtures::MakeGameStringFile({{20316, 0, "Cleared"}});
        gLoadGameText(texts.data(), texts.size());
        MapEditTask(0);
    }
    void TearDown() override {
        gLoadGameText(nullptr, 0);
        gStartFade(0, 0);
        g_HexMap.m_width = width;
        g_HexMap.m_height = height;
        g_CameraFollowTarget = savedFollow;
        g_MapEdit = saved;
        editor.reset();
        g_MapEditKindClearFrame = g_MapEditResetFrame = 0;
        g_EditorSceneFlag = 0;
        cursortest::ReleaseButtons();
        CursorScene::TearDown();
    }
    // Frames until the state leaves `from` (at most `limit`).
    int32_t FramesIn(uint8_t from, int32_t limit = 100) {
        int32_t frames = 0;
        while (editor->mState == from && frames < limit) {
            MapEditTask(1);
            ++frames;
        }
        return frames;
    }
    std::unique_ptr<clsMapEdit> editor;
    clsMapEdit* saved = nullptr;
    int32_t savedFollow = 0, width = 0, height = 0;
    std::vector<uint8_t> texts;
    EditRecorder recorder;
};

TEST_F(MapEditTaskScene, EnteringAgainLeavesNothingOfTheEarlierVisit) {
    EXPECT_EQ(g_EditorSceneFlag, 1);
    clsCharacter* unit = Place(3, Record(0, 1010), 1010, 4, 4);
    editor->mCharacters[0] = unit;
    editor->mGeoSymbols[2] = unit;
    editor->mObjects[5] = unit;
    editor->mCharacterCount = 1;
    editor->mGeoSymbolCount = 1;
    editor->mObjectCount = 1;
    editor->mGeoPanelCount = 12;
    editor->mPartRectCount = 3;
    editor->mPieceMarks[40] = 9;
    editor->mModified = 1;
    *editor->mRecordBgm() = 159;
    editor->mState = 16;
    MapEditTask(0);
    EXPECT_EQ(editor->mState, 0);
    for (clsCharacter* p : editor->mCharacters) EXPECT_EQ(p, nullptr);
    for (clsCharacter* p : editor->mGeoSymbols) EXPECT_EQ(p, nullptr);
    for (clsCharacter* p : editor->mObjects) EXPECT_EQ(p, nullptr);
    EXPECT_EQ(editor->mCharacterCount + editor->mGeoSymbolCount + editor->mObjectCount + editor->mGeoPanelCount, 0);
    EXPECT_EQ(editor->mPartRectCount, 0);
    EXPECT_EQ(editor->mPieceMarks[40], 0u);
    EXPECT_EQ(editor->mModified, 0);
    EXPECT_EQ(*editor->mRecordBgm(), 56);
}

// The start sets up both overlays by init, reset, colour and size: each
// gets its storage (the reset of a fresh array keeps its buffer for the
// size) and keeps the set-up's half alpha, also once a footprint is built.
TEST_F(MapEditTaskScene, TheOverlaysStartWithTheirStorageAndTheirHalfAlpha) {
    const std::pair<stcVertexArray*, int32_t> overlays[] = {{&editor->mPartAreaVerts, 98304},
                                                            {&editor->mSpareRectVerts, 6}};
    for (const auto& [verts, size] : overlays) {
        SCOPED_TRACE(size);
        EXPECT_EQ(verts->mCapacity, size);
        EXPECT_EQ(verts->mCheck(), 0);
        EXPECT_NE(verts->mGetVertexData(), nullptr);
        EXPECT_EQ(verts->mDrawCount, 0);
        EXPECT_EQ(std::memcmp(verts->mColor, std::array<uint8_t, 4>{255, 255, 255, 128}.data(), 4), 0);
        EXPECT_EQ(verts->mPrimitiveKind, 5);
        EXPECT_EQ(verts->mPrimitiveMode, 1);
    }
    editor->mAddPartRect(2, 3, 4, 6);
    editor->mRebuildPartFootprints();
    EXPECT_EQ(editor->mPartAreaVerts.mDrawCount, 6);
    EXPECT_EQ(editor->mPartAreaVerts.mColor[3], 128);
}

TEST_F(MapEditTaskScene, TheKindClearTakesEightFramesAndEndsOnTheFieldWithItsMessage) {
    clsCharacter* unit = Place(3, Record(0, 1010), 1010, 4, 4);
    editor->mCharacters[0] = unit;
    editor->mCharacterCount = 1;
    editor->mClearCursor = 1;
    editor->mState = kMapEditKindClear;
    EXPECT_EQ(FramesIn(kMapEditKindClear), 8);
    EXPECT_EQ(editor->mState, kMapEditField);
    EXPECT_EQ(g_MapEditKindClearFrame, 0);
    EXPECT_EQ(editor->mCharacters[0], nullptr);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "Cleared");
    EXPECT_EQ(recorder.messages[0].frames, 60);
    EXPECT_EQ(recorder.messages[0].colour, g_UiColorBlue);
}

TEST_F(MapEditTaskScene, TheLeaveSequenceTakesSixteenFramesAndLeavesA20By20Map) {
    g_HexMap.m_width = g_HexMap.m_height = 80;
    g_HexMap.mSetCellHeight(4, 4, -12.0f);
    ASSERT_EQ(g_BattleMapLoaded, 1);
    clsCharacter* unit = Place(3, Record(0, 1010), 1010, 4, 4);
    unit->mSetVisible(1);
    editor->mCharacters[0] = unit;
    editor->mState = kMapEditLeave;
    MapEditTask(1);
    EXPECT_EQ(g_MapEditResetFrame, 1);
    EXPECT_NE(gGetGroundHeight(54.0f, 54.0f), 0.0f) << "the map serves heights until the second frame";
    MapEditTask(1);
    EXPECT_EQ(g_BattleMapLoaded, 0) << "cleared on the second frame";
    EXPECT_EQ(gGetGroundHeight(54.0f, 54.0f), 0.0f) << "the map no longer serves heights";
    EXPECT_EQ(FramesIn(kMapEditLeave), 14);
    EXPECT_EQ(editor->mState, kMapEditMainMenu);
    EXPECT_EQ(g_MapEditResetFrame, 0);
    EXPECT_EQ(g_HexMap.m_width, 20);
    EXPECT_EQ(g_HexMap.m_height, 20);
    EXPECT_EQ(g_BattleMapLoaded, 0) << "the emptied map serves no heights";
    EXPECT_EQ(editor->mCharacters[0], nullptr);
    EXPECT_EQ(unit->mVisible, 0);
}

// The leave takes the scene down without the terrain clear of the clear
// menu: no part is lifted off and no base map is loaded for it (that clear
// once ran twice here, each time naming the missing "map50002.lzs").
TEST_F(MapEditTaskScene, LeavingLoadsNoBaseMapAndLeavesNoPartRectangle) {
    for (const uint8_t fixed : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(static_cast<int>(fixed));
        editor->mFixedTerrain = fixed;
        editor->mAddPartRect(2, 2, 4, 4);
        editor->mAddPartRect(6, 6, 8, 9);
        editor->mRecord.partCount = 2;
        editor->mState = kMapEditLeave;
        testing::internal::CaptureStderr();
        EXPECT_EQ(FramesIn(kMapEditLeave, 20), 16);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("map500"), std::string::npos) << log;
        EXPECT_EQ(editor->mPartRectCount, 0);
        EXPECT_EQ(editor->mRecord.partCount, 0);
        EXPECT_EQ(editor->mPartAreaVerts.mDrawCount, 0);
    }
}

// The battle's exit clears the editor's marker value too; the map-loaded
// byte is the height queries' own and needs no editor.
TEST_F(MapEditTaskScene, TheBattlesExitReachesTheEditorsMarkerValue) {
    gMapEditSetMarkerValue(7);
    EXPECT_EQ(editor->mEditorMarkerValue, 7);
    g_MapEdit = nullptr;
    gMapEditSetMarkerValue(0);  // nothing without the editor
    g_MapEdit = editor.get();
    EXPECT_EQ(editor->mEditorMarkerValue, 7);
}

TEST_F(MapEditTaskScene, TheFadeToTheTestBattleLastsOneFrameAndNeitherStateRunsTheTail) {
    g_CameraFollowTarget = 0;
    g_Cursor.mSetPosition(200.0f, 0.0f, 300.0f);
    float before[3];
    g_GameCamera.mGetTarget(before);
    editor->mState = kMapEditFadeToTest;
    MapEditTask(1);
    EXPECT_EQ(editor->mState, kMapEditTestStart);
    MapEditTask(1);
    float after[3];
    g_GameCamera.mGetTarget(after);
    for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(after[i], before[i]);
    // A state without a step keeps its state and runs the tail.
    for (uint8_t state : {15, 22, 44, 45, 49, 55, 56, 67, 70, 73, 80, 255}) {
        editor->mState = state;
        MapEditTask(1);
        EXPECT_EQ(editor->mState, state);
    }
    g_GameCamera.mGetTarget(after);
    EXPECT_NE(after[0], before[0]) << "the tail eased the camera toward the cursor";
}

TEST(MapEditBackdrop, StatesDrawTheTextureTheTilesOrNothing) {
    const struct {
        int32_t state, backdrop;
    } cases[] = {{0, 1},   {35, 1},  {40, 1},  {42, 1},  {44, 1},  {55, 1},  {58, 1},  {60, 1}, {64, 1},
                 {65, 1},  {68, 1},  {69, 1},  {71, 1},  {73, 1},  {62, 0},  {63, 0},  {67, 0}, {1, -1},
                 {16, -1}, {34, -1}, {41, -1}, {43, -1}, {45, -1}, {54, -1}, {59, -1}, {61, -1}, {66, -1},
                 {70, -1}, {74, -1}, {200, -1}, {255, -1}};
    for (const auto& c : cases) EXPECT_EQ(gMapEditBackdrop(c.state), c.backdrop) << c.state;
}

// The camera follows the cursor, battle units 1-162 and event actors
// 1001-1096 only.
TEST_F(MapEditTaskScene, TheCameraFollowsOnlyTheCursorUnitsAndActors) {
    g_Cursor.mSetPosition(30.0f, -5.0f, 40.0f);
    g_Cursor.mGroundY = -2.0f;
    g_BattleUnits[0].mSetPosition(1.0f, 2.0f, 3.0f);
    g_BattleUnits[161].mSetPosition(4.0f, 5.0f, 6.0f);
    g_EventActors[0].mPos[0] = 7.0f;
    g_EventActors[95].mPos[0] = 8.0f;
    const struct {
        int32_t target;
        bool follows;
        float x, y;
    } cases[] = {
        {0, true, 30.0f, -2.0f}, {1, true, 1.0f, 2.0f},   {162, true, 4.0f, 5.0f}, {163, false, 0, 0},
        {999, false, 0, 0},      {1000, false, 0, 0},     {1001, true, 7.0f, 0},   {1096, true, 8.0f, 0},
        {1097, false, 0, 0},     {-1, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        float p[3] = {-99.0f, -99.0f, -99.0f};
        EXPECT_EQ(gMapEditCameraTarget(c.target, p), c.follows);
        if (!c.follows) continue;
        EXPECT_FLOAT_EQ(p[0], c.x);
        if (c.target < 1001) {
            EXPECT_FLOAT_EQ(p[1], c.y);
        }
    }
    // Through the task: target 1000 leaves the camera where it looks.
    g_CameraFollowTarget = 1000;
    g_GameCamera.mSetTarget(50.0f, 0.0f, 60.0f, 0.0f);
    g_GameCamera.mUpdate();
    float before[3], after[3];
    g_GameCamera.mGetTarget(before);
    for (int32_t i = 0; i < 3; ++i) MapEditTask(1);
    g_GameCamera.mGetTarget(after);
    for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(after[i], before[i]);
}

}  // namespace map_edit_task_test

namespace map_edit_task_test {

// The game's hooks as the program installs them: the rules' variant
// selection reaches the editor object, and the picker's rows draw through
// the PC layer (the popup count is the PC layer's).
TEST_F(MapEditTaskScene, TheInstalledHooksReachTheEditor) {
    gInstallGameHooks();
    gMapEditSelectVariant(3);
    EXPECT_EQ(editor->mShownVariant, 3);
    EXPECT_EQ(gEditScreenHooks().mPopupCount(), 0);
    g_MapEdit = nullptr;
    gMapEditSelectVariant(5);  // nothing without the editor
    g_MapEdit = editor.get();
    EXPECT_EQ(editor->mShownVariant, 3);
    gRemoveGameHooks();
    gMapEditSelectVariant(7);
    EXPECT_EQ(editor->mShownVariant, 3) << "no hook after the game's hooks are removed";
}

// ---- the map choice (state 41)

class MapChoice : public MapEditTaskScene {
protected:
    void SetUp() override {
        MapEditTaskScene::SetUp();
        savedLanguage = gGetOption(0);
        gSetOption(0, 0);
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        texts = fixtures::MakeGameStringFile(
            {{20088, 0, "Not here"}, {20380, 0, "No maps"}, {80273, 0, "Not offered"}, {80274, 0, "In another language"},
             {111000, 0, "Empty slot"},
             {111001, 0, "Other kind"}});
        gLoadGameText(texts.data(), texts.size());
        std::vector<fixtures::RowBytes> rows;
        const struct {
            uint16_t id;
            const char* name;
            uint8_t flags;
        } kMaps[] = {{301, "Ridge", 0}, {302, "Far", 4}, {303, "Cave", 1}, {901, "Pass", 0}, {1801, "Own", 0}};
        // Every map unlocked (flags 3201 on) and reached (a shown map record
        // keying its flag).
        records.assign(reinterpret_cast<const uint8_t*>(g_GameWork.mapRecords),
                       reinterpret_cast<const uint8_t*>(g_GameWork.mapRecords) + sizeof g_GameWork.mapRecords);
        int32_t flag = 3201;
        for (const auto& m : kMaps) {
            fixtures::MapEditMapFields row;
            row.mapId = m.id;
            row.name = m.name;
            row.flags = m.flags;
            row.unlockFlag = static_cast<int16_t>(flag);
            rows.push_back(fixtures::MapEditMapRow(row));
            gSetGameFlag(flag);
            fixtures::SavedRecordBytes record(fixtures::SavedRecord::kMapRecord);
            record.set("value56", flag).set("shown28", 1);
            std::memcpy(&g_GameWork.mapRecords[flag - 3201], record.bytes().data(), sizeof(stcMapRecord));
            ++flag;
        }
        maps = fixtures::MakePlainMember(rows);
        ASSERT_TRUE(gBindDataBase(&g_MapEditMapData, maps.data(), maps.size(), "MapEditMap.dat"));
        for (stcEditedMap& slot : g_GameWork.editedMaps) slot.mClearSlot();
        savedMapId = g_GameWork.currentMap.mapId;
        editor->mBuildMapAreaList();
        editor->mState = kMapEditChooseMap;
    }
    void TearDown() override {
        for (int32_t flag = 3201; flag <= 3205; ++flag) gClearGameFlag(flag);
        std::memcpy(g_GameWork.mapRecords, records.data(), records.size());
        g_MapEditMapData.mClear();
        for (stcEditedMap& slot : g_GameWork.editedMaps) slot.mClearSlot();
        g_GameWork.currentMap.mapId = savedMapId;
        gSetOption(0, savedLanguage);
        MapEditTaskScene::TearDown();
    }
    // One frame with a button newly pressed.
    void Press(int32_t button) {
        cursortest::SetButtons({}, {{button, 2}});
        MapEditTask(1);
        cursortest::ReleaseButtons();
    }
    std::string LastMessage() const { return recorder.messages.empty() ? "" : recorder.messages.back().text; }
    std::vector<uint8_t> maps, records;
    int32_t savedLanguage = 0;
    uint16_t savedMapId = 0;
};

// The areas are those of the unlocked table rows (area = map id / 100 - 1),
// the stored maps' area 17 among them; a game map passes the refusals (not offered in English, not
// loadable in layout kind 1), the confirmation's cancel goes to no first,
// and yes loads the map and opens the field with the current map's id.
TEST_F(MapChoice, AGameMapIsChosenConfirmedAndOpened) {
    ASSERT_EQ(editor->mMapAreaCount, 3);
    EXPECT_EQ(editor->mMapAreas[0], 2);
    EXPECT_EQ(editor->mMapAreas[1], 8);
    EXPECT_EQ(editor->mMapAreas[2], kMapEditStoredArea);
    Press(8);
    ASSERT_EQ(editor->mChooseStep, 2);
    EXPECT_EQ(editor->mChosenArea, 2);
    EXPECT_EQ(editor->mAreaMapCount, 3);

    const struct {
        const char* name;
        uint8_t layoutKind;
        int16_t cursor;
        int32_t step;
        const char* message;
    } picks[] = {
        // Two lines: the refusal and its reason.
        {"not offered in English", 0, 1, 2, "Not offered|In another language"},
        {"layout kind 1 refuses a plain map", 1, 0, 2, "Not here"},
        {"layout kind 1 takes a map marked for it", 1, 2, 3, ""},
        {"layout kind 0 takes any offered map", 0, 0, 3, ""},
    };
    for (const auto& p : picks) {
        SCOPED_TRACE(p.name);
        recorder.messages.clear();
        editor->mChooseStep = 2;
        editor->mLayoutKind = p.layoutKind;
        editor->mAreaMapCursor = p.cursor;
        Press(8);
        EXPECT_EQ(editor->mChooseStep, p.step);
        EXPECT_EQ(LastMessage(), p.message);
    }
    EXPECT_EQ(editor->mConfirmCursor, 1) << "the confirmation opens on no";
    Press(7);
    EXPECT_EQ(editor->mChooseStep, 2) << "cancel on no goes back to the list";
    Press(8);
    Press(3);
    EXPECT_EQ(editor->mConfirmCursor, 0);
    Press(7);
    EXPECT_EQ(editor->mConfirmCursor, 1) << "cancel on yes only moves to no";
    EXPECT_EQ(editor->mChooseStep, 3);
    Press(1);
    Press(8);
    EXPECT_EQ(editor->mState, kMapEditField);
    EXPECT_EQ(editor->mChooseStep, 0);
    EXPECT_EQ(g_GameWork.currentMap.mapId, 301);
    EXPECT_EQ(editor->mModified, 1);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[0], 0.0f);
}

// The stored maps: an empty slot and one of the other layout kind are
// refused; a slot of the editor's kind opens with its map id, the cursor at
// (114, 114) and the map's music.
TEST_F(MapChoice, AStoredSlotOpensOnlyWhenItHoldsAMapOfTheEditorsKind) {
    g_GameWork.editedMaps[0].markers[0][2] = 1;
    g_GameWork.editedMaps[0].layoutByte = 21;  // layout kind 1
    g_GameWork.editedMaps[2].markers[0][2] = 1;
    g_GameWork.editedMaps[2].mapId = 1203;
    g_GameWork.editedMaps[2].bgm = 77;
    editor->mAreaCursor = 2;
    Press(8);
    ASSERT_EQ(editor->mChosenArea, kMapEditStoredArea);
    ASSERT_EQ(editor->mAreaMapCount, 3);
    const struct {
        int16_t cursor;
        int32_t step;
        const char* message;
    } picks[] = {{1, 2, "Empty slot"}, {0, 2, "Other kind"}, {2, 3, ""}};
    for (const auto& p : picks) {
        SCOPED_TRACE(p.cursor);
        recorder.messages.clear();
        editor->mChooseStep = 2;
        editor->mAreaMapCursor = p.cursor;
        Press(8);
        EXPECT_EQ(editor->mChooseStep, p.step);
        EXPECT_EQ(LastMessage(), p.message);
    }
    Press(3);
    Press(8);
    EXPECT_EQ(editor->mState, kMapEditField);
    EXPECT_EQ(g_GameWork.currentMap.mapId, 1203);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[0], 114.0f);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[2], 114.0f);
    EXPECT_EQ(editor->mBgmId, 77);
}

// An area without maps is refused in blue; cancel leaves for the edit menu.
TEST_F(MapChoice, AnAreaWithoutMapsIsRefusedAndCancelLeaves) {
    editor->mMapAreas[0] = 5;
    Press(8);
    EXPECT_EQ(editor->mChooseStep, 0);
    EXPECT_EQ(LastMessage(), "No maps");
    EXPECT_EQ(recorder.messages.back().colour, g_UiColorBlue);
    Press(7);
    EXPECT_EQ(editor->mState, 13);
}

}  // namespace map_edit_task_test

