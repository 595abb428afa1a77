// The map editor's edit menu, map check, settings and leave confirmation,
// and its map parts: the category list, the placement screen, adding and
// removing a part, the part move with the shift of its load, the footprint
// overlay. Driven through the program's game buttons.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/gimmick_actors.h"
#include "game/rt560e/field/unit/unit_cell_grid.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/mapedit/map_clear.h"
#include "game/rt560e/screens/mapedit/map_edit.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/edit_recorder.h"
#include "tests/fixtures/map_part_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/map_part_member.h"

namespace map_parts_edit_test {

using edit_test::EditRecorder;

constexpr uint16_t kKeySquare = 7;  // 2 x 2
constexpr uint16_t kKeyThree = 5;   // 3 x 3
constexpr uint16_t kKeyWide = 4;    // 4 x 3
constexpr int16_t kUnlock = 3100;
// MapEditCategory.dat rows: 0 the 2 x 2, 1 the 3 x 3, 2 the 4 x 3, 3 a 2 x 2
// of kind 1 (refused in the compact layout).
constexpr int32_t kRowSquare = 0, kRowThree = 1, kRowWide = 2, kRowKindOne = 3;

class MapPartsEdit : public cursortest::CursorScene {
public:
    void SetUp() override {
        CursorScene::SetUp();
        saved = g_MapEdit;
        editor = std::make_unique<clsMapEdit>();
        g_MapEdit = editor.get();
        editor->mRecord.mClearSlot();
        slots.assign(reinterpret_cast<uint8_t*>(g_HexMap.m_partSlots),
                     reinterpret_cast<uint8_t*>(g_HexMap.m_partSlots) + sizeof g_HexMap.m_partSlots);
        attrs.assign(g_HexMap.m_cellAttr, g_HexMap.m_cellAttr + sizeof g_HexMap.m_cellAttr);
        width = g_HexMap.m_width;
        height = g_HexMap.m_height;
        meshCount = g_HexMap.m_partMeshCount;
        gSetSePlayedHook(EditRecorder::NoteSe);
        fixtures::CubePak pak;
        pak.parts = {fixtures::FlatMapPart(kKeySquare, 0, 2, 2), fixtures::FlatMapPart(kKeyThree, 0, 3, 3),
                     fixtures::FlatMapPart(kKeyWide, 0, 4, 3)};
        ASSERT_EQ(parttest::ReadParts(g_HexMap, fixtures::MakeCubePak(pak)).back(), 1);
        tables = std::make_unique<parttest::PartTables>(
            std::vector<std::vector<uint8_t>>{fixtures::PartTableRow(kKeySquare, 0),
                                              fixtures::PartTableRow(kKeyThree, 0),
                                              fixtures::PartTableRow(kKeyWide, 0)},
            std::vector<std::vector<uint8_t>>{});
        std::vector<fixtures::RowBytes> rows = {
            fixtures::MapEditCategoryRow({0, kKeySquare, 0, "Square", kUnlock, 1}),
            fixtures::MapEditCategoryRow({1, kKeyThree, 0, "Three", kUnlock, 1}),
            fixtures::MapEditCategoryRow({2, kKeyWide, 0, "Wide", kUnlock, 1}),
            fixtures::MapEditCategoryRow({3, kKeySquare, 1, "Tower", kUnlock, 1})};
        categories = fixtures::MakePlainMember(rows);
        ASSERT_TRUE(gBindDataBase(&g_MapEditCategoryData, categories.data(), categories.size(), "MapEditCategory.dat"));
        texts = fixtures::MakeGameStringFile({{20091, 0, "Not in"},
                                              {20104, 0, "Full"},
                                              {20175, 0, "No start"},
                                              {20291, 0, "this layout"},
                                              {20360, 0, "No character"},
                                              {80321, 0, "Character"},
                                              {80334, 0, "Not here"},
                                              {80945, 0, "Leader"}});
        gLoadGameText(texts.data(), texts.size());
        gSetGameFlag(kUnlock);
        g_HexMap.mResetPartSlots();
        g_HexMap.m_partMeshCount = 0;
        g_HexMap.m_width = 20;
        g_HexMap.m_height = 20;
        gResetCellMarkers();
        savedLanguage = gGetLanguageInfo()->mTextLanguage;
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        for (int32_t n = 0; n < 3; ++n) gGetGimmickActor(n == 0 ? kGimmickStartMarker : n == 1 ? kGimmickFirstSub : kGimmickKind11)->mPos[1] = -12.0f;
    }
    void TearDown() override {
        gClearGameFlag(kUnlock);
        gLoadGameText(nullptr, 0);
        gSetLanguageInfo(gGetLanguageInfo(), savedLanguage);
        gSetSePlayedHook(nullptr);
        gResetCellMarkers();
        g_MapEditCategoryData.mClear();
        tables.reset();
        std::memcpy(g_HexMap.m_partSlots, slots.data(), slots.size());
        std::memcpy(g_HexMap.m_cellAttr, attrs.data(), attrs.size());
        g_HexMap.m_width = width;
        g_HexMap.m_height = height;
        g_HexMap.m_partMeshCount = meshCount;
        g_MapEdit = saved;
        editor.reset();
        cursortest::ReleaseButtons();
        CursorScene::TearDown();
    }
    void PutCursor(int32_t cx, int32_t cz) {
        g_Cursor.mPos[0] = static_cast<float>(cx * 12 + 6);
        g_Cursor.mPos[2] = static_cast<float>(cz * 12 + 6);
    }
    clsCharacter* Piece(int32_t unit, int32_t record, int32_t cx, int32_t cz, float y) {
        clsCharacter* u = Place(unit, Record(record, 1010), 1010, cx, cz);
        u->mPos[1] = y;
        return u;
    }
    // One frame of a step with the buttons.
    template <typename Step>
    void Frame(Step step, const std::set<int32_t>& held, const std::map<int32_t, int32_t>& pressed = {}) {
        cursortest::SetButtons(held, pressed);
        step(editor.get());
        cursortest::ReleaseButtons();
    }
    // The cursor part of a row put down with the cursor on (cx, cz).
    void AddAt(int32_t row, int32_t cx, int32_t cz) {
        editor->mCursorPartRow = row;
        PutCursor(cx, cz);
        Frame(gMapEditPartPlaceStep, {}, {{g_DecideButton, 2}});
    }
    std::string LastMessage() const { return recorder.messages.empty() ? "" : recorder.messages.back().text; }
    int32_t LastSe() const { return recorder.ses.empty() ? -1 : recorder.ses.back(); }

    std::unique_ptr<clsMapEdit> editor;
    clsMapEdit* saved = nullptr;
    std::unique_ptr<parttest::PartTables> tables;
    std::vector<uint8_t> categories, texts, slots, attrs;
    int32_t width = 0, height = 0, meshCount = 0;
    uint32_t savedLanguage = 0;
    EditRecorder recorder;
};

// ---- the map check

class MapCheck : public MapPartsEdit {
public:
    void SetUp() override {
        MapPartsEdit::SetUp();
        cursortest::ResetHeights(-12.0f);
        ValidMap();
    }
    // A map that passes: a named map, its start marker on (1, 1) and one
    // character on (4, 4), both on the ground; nothing else placed.
    void ValidMap() {
        std::memcpy(g_HexMap.m_cellAttr, attrs.data(), attrs.size());
        gResetCellMarkers();
        for (int32_t n : {kGimmickStartMarker, kGimmickFirstSub, kGimmickKind11}) gGetGimmickActor(n)->mPos[1] = -12.0f;
        editor->mRecord.mClearSlot();
        std::strcpy(editor->mRecord.name, "Hill");
        editor->mStartMarkerPlaced = 1;
        editor->mMarker2Placed = editor->mMarker3Placed = 0;
        editor->mRecord.markers[0][0] = 1;
        editor->mRecord.markers[0][1] = 1;
        editor->mRecord.markers[0][2] = 1;
        for (clsCharacter*& u : editor->mGeoSymbols) u = nullptr;
        for (clsCharacter*& u : editor->mObjects) u = nullptr;
        editor->mGeoSymbolCount = editor->mObjectCount = 0;
        editor->mCharacters[0] = Piece(3, 0, 4, 4, -12.0f);
        editor->mCharacterCount = 1;
    }
    void TearDown() override {
        cursortest::ResetHeights();
        for (int32_t n : {kGimmickStartMarker, kGimmickFirstSub, kGimmickKind11}) gGetGimmickActor(n)->mPos[1] = 0.0f;
        MapPartsEdit::TearDown();
    }
    void Blocked(int32_t x, int32_t z) { g_HexMap.m_cellAttr[clsHexMap::mCellIndex(x, z)] = 1; }
};

// Each test in its order: the first failing one gives the result; an
// empty name masks none of the later faults.
TEST_F(MapCheck, TheTestsRunInOrder) {
    struct Case {
        const char* name;
        int32_t result;
        void (*apply)(MapCheck&, clsMapEdit&);
    };
    const Case cases[] = {
        {"a valid map", 0, [](MapCheck&, clsMapEdit&) {}},
        {"no start marker", 1, [](MapCheck&, clsMapEdit& e) { e.mStartMarkerPlaced = 0; }},
        {"no name", 2, [](MapCheck&, clsMapEdit& e) { e.mRecord.name[0] = '\0'; }},
        {"no character", 3,
         [](MapCheck&, clsMapEdit& e) {
             e.mCharacters[0] = nullptr;
             e.mCharacterCount = 0;
         }},
        {"a character without ground", 4, [](MapCheck&, clsMapEdit& e) { e.mCharacters[0]->mPos[1] = 0.0f; }},
        {"a geo symbol on a blocked cell", 5,
         [](MapCheck& t, clsMapEdit& e) {
             e.mGeoSymbols[0] = t.Piece(4, 1, 6, 6, -12.0f);
             t.Blocked(6, 6);
         }},
        {"an object without ground", 6,
         [](MapCheck& t, clsMapEdit& e) { e.mObjects[0] = t.Piece(5, 2, 7, 7, 3.0f); }},
        {"the start marker without ground", 7,
         [](MapCheck&, clsMapEdit&) { gGetGimmickActor(kGimmickStartMarker)->mPos[1] = 0.0f; }},
        {"the second marker on a blocked cell", 8,
         [](MapCheck& t, clsMapEdit& e) {
             e.mMarker2Placed = 1;
             e.mRecord.markers[1][0] = 9;
             e.mRecord.markers[1][1] = 9;
             e.mRecord.markers[1][2] = 1;
             t.Blocked(9, 9);
         }},
        {"the third marker without ground", 9,
         [](MapCheck&, clsMapEdit& e) {
             e.mMarker3Placed = 1;
             e.mRecord.markers[2][2] = 1;
             gGetGimmickActor(kGimmickKind11)->mPos[1] = 2.0f;
         }},
        {"a geo panel on a blocked cell", 10,
         [](MapCheck& t, clsMapEdit&) {
             gSetCellMarker(12, 12, 1);
             t.Blocked(12, 12);
         }},
        {"rule 2 without a leader", 11,
         [](MapCheck&, clsMapEdit& e) {
             e.mRecord.conditionKind = 2;
             e.mRecord.leader = 255;
         }},
        {"no name and a character without ground", 4,
         [](MapCheck&, clsMapEdit& e) {
             e.mRecord.name[0] = '\0';
             e.mCharacters[0]->mPos[1] = 0.0f;
         }},
        {"an object and the start marker without ground", 6,
         [](MapCheck& t, clsMapEdit& e) {
             e.mObjects[0] = t.Piece(5, 2, 7, 7, 3.0f);
             gGetGimmickActor(kGimmickStartMarker)->mPos[1] = 0.0f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValidMap();
        c.apply(*this, *editor);
        EXPECT_EQ(gMapEditCheckMap(editor.get()), c.result);
    }
}


// The store entry puts a missing start marker on the first suitable cell,
// x by x and then z by z: ground under the cell's centre, nothing standing
// on it, no other marker, an open cell. The panel count then comes from the
// marker list (the chosen cell held no panel).
TEST_F(MapCheck, TheStoreEntryPlacesTheStartMarkerOnTheFirstSuitableCell) {
    gInstallGimmickActors();
    cursortest::ResetHeights(10.0f);
    for (auto [x, z] : {std::pair{1, 1}, {2, 9}, {3, 5}, {3, 2}, {4, 4}, {5, 0}, {15, 15}, {16, 15}})
        cursortest::SetCellHeight(x, z, -12.0f);
    Blocked(2, 9);
    editor->mMarker2Placed = 1;
    editor->mRecord.markers[1][0] = 1;
    editor->mRecord.markers[1][1] = 1;
    editor->mRecord.markers[1][2] = 1;
    g_MapGimmicks.mPlaceSub(12, 12, 0);
    gGetGimmickActor(kGimmickFirstSub)->mPos[1] = -12.0f;
    editor->mStartMarkerPlaced = 0;
    editor->mRecord.markers[0][2] = 0;
    gSetCellMarker(15, 15, 1);
    gSetCellMarker(16, 15, 1);
    gRebuildCellMarkers();
    editor->mGeoPanelCount = 2;
    editor->mState = kMapEditEditMenu;
    editor->mMenuCursor = 8;
    Frame(gMapEditMenuStep, {}, {{g_DecideButton, 2}});
    EXPECT_EQ(editor->mStartMarkerPlaced, 1);
    EXPECT_EQ(editor->mRecord.markers[0][0], 3) << "(1, 1) holds the second marker, (2, 9) is blocked";
    EXPECT_EQ(editor->mRecord.markers[0][1], 2) << "z 2 before z 5";
    EXPECT_EQ(editor->mRecord.markers[0][2], 1);
    EXPECT_EQ(editor->mGeoPanelCount, 2) << "the marker list's count";
    EXPECT_EQ(editor->mState, kMapEditStoreConfirm);
    EXPECT_EQ(editor->mConfirmCursor, 1);
    EXPECT_EQ(LastSe(), 1);
    gSetGimmickActorHooks(nullptr);
}

// No suitable cell: 20175 and the menu stays; a map of rule 2 without a
// leader: 80945 although everything stands on ground; no character: 20360.
TEST_F(MapCheck, TheStoreEntryReportsWhatStopsIt) {
    gInstallGimmickActors();
    struct Case {
        const char* name;
        void (*apply)(MapCheck&, clsMapEdit&);
        const char* message;
    };
    const Case cases[] = {
        {"no free cell",
         [](MapCheck&, clsMapEdit& e) {
             cursortest::ResetHeights(10.0f);
             e.mStartMarkerPlaced = 0;
             e.mRecord.markers[0][2] = 0;
         },
         "No start"},
        {"rule 2 without a leader",
         [](MapCheck&, clsMapEdit& e) {
             e.mRecord.conditionKind = 2;
             e.mRecord.leader = 255;
         },
         "Leader"},
        {"no character",
         [](MapCheck&, clsMapEdit& e) {
             e.mCharacters[0] = nullptr;
             e.mCharacterCount = 0;
         },
         "No character"},
        {"a character without ground", [](MapCheck&, clsMapEdit& e) { e.mCharacters[0]->mPos[1] = 0.0f; }, "Character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cursortest::ResetHeights(-12.0f);
        ValidMap();
        c.apply(*this, *editor);
        editor->mState = kMapEditEditMenu;
        editor->mMenuCursor = 8;
        Frame(gMapEditMenuStep, {}, {{g_DecideButton, 2}});
        EXPECT_EQ(editor->mState, kMapEditEditMenu);
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(LastSe(), 4);
    }
    gSetGimmickActorHooks(nullptr);
}

// ---- the edit menu's other rows, the settings and the leave confirmation

// Row 1 opens the category list only while a category is unlocked; row 4
// opens the geo symbol list when no character is placed; cancel goes back
// to the field.
TEST_F(MapPartsEdit, TheEditMenuRowsLeadToTheirScreens) {
    editor->mState = kMapEditEditMenu;
    editor->mMenuCursor = 1;
    Frame(gMapEditMenuStep, {}, {{g_DecideButton, 2}});
    EXPECT_EQ(editor->mState, kMapEditCategoryList);
    EXPECT_EQ(editor->mCategoryListOpen, 1);
    editor->mState = kMapEditEditMenu;
    gClearGameFlag(kUnlock);
    Frame(gMapEditMenuStep, {}, {{g_DecideButton, 2}});
    EXPECT_EQ(editor->mState, kMapEditEditMenu) << "no category unlocked";
    EXPECT_EQ(LastSe(), 4);
    editor->mMenuCursor = 4;
    Frame(gMapEditMenuStep, {}, {{g_DecideButton, 2}});
    EXPECT_EQ(editor->mUnitListOpen, 0) << "nothing placed";
    editor->mGeoSymbols[0] = Piece(3, 0, 4, 4, -12.0f);
    editor->mGeoSymbolCount = 1;
    Frame(gMapEditMenuStep, {}, {{g_DecideButton, 2}});
    EXPECT_EQ(editor->mUnitListOpen, 1);
    EXPECT_EQ(editor->mUnitListKind, 1) << "the geo symbols, as no character is placed";
    Frame(gMapEditMenuStep, {}, {{g_CancelButton, 2}});
    EXPECT_EQ(editor->mUnitListOpen, 0);
    EXPECT_EQ(editor->mState, kMapEditEditMenu);
    Frame(gMapEditMenuStep, {}, {{g_CancelButton, 2}});
    EXPECT_EQ(editor->mState, kMapEditField);
    editor->mState = kMapEditEditMenu;
    editor->mMenuCursor = 9;
    Frame(gMapEditMenuStep, {}, {{g_DecideButton, 2}});
    EXPECT_EQ(editor->mState, kMapEditLeaveConfirm);
    EXPECT_EQ(editor->mLeaveReturnState, kMapEditEditMenu);
    EXPECT_EQ(editor->mConfirmCursor, 1);
}

// An unchanged map leaves without asking; a changed one asks: cancel on
// yes only moves to no, no goes back, yes leaves and forgets the change.
TEST_F(MapPartsEdit, TheLeaveConfirmationAsksOnlyAfterAChange) {
    editor->mState = kMapEditLeaveConfirm;
    editor->mModified = 0;
    gMapEditLeaveStep(editor.get());
    EXPECT_EQ(editor->mState, kMapEditLeave);
    editor->mState = kMapEditLeaveConfirm;
    editor->mModified = 1;
    editor->mLeaveReturnState = kMapEditEditMenu;
    editor->mConfirmCursor = 0;
    Frame(gMapEditLeaveStep, {}, {{g_CancelButton, 2}});
    EXPECT_EQ(editor->mState, kMapEditLeaveConfirm);
    EXPECT_EQ(editor->mConfirmCursor, 1);
    Frame(gMapEditLeaveStep, {}, {{g_DecideButton, 2}});
    EXPECT_EQ(editor->mState, kMapEditEditMenu) << "no";
    EXPECT_EQ(editor->mModified, 1);
    editor->mState = kMapEditLeaveConfirm;
    Frame(gMapEditLeaveStep, {}, {{3, 2}});
    EXPECT_EQ(editor->mConfirmCursor, 0) << "up wraps to yes";
    Frame(gMapEditLeaveStep, {}, {{g_DecideButton, 2}});
    EXPECT_EQ(editor->mState, kMapEditLeave);
    EXPECT_EQ(editor->mModified, 0);
}

// The settings rows open their screens; cancel returns to the edit menu.
TEST_F(MapPartsEdit, TheSettingsRowsOpenTheirScreens) {
    const struct {
        int16_t row;
        uint8_t state;
    } cases[] = {{0, kMapEditBgmPicker}, {1, 17}, {2, 18}, {3, 23}, {4, 20}, {5, 21}, {6, 19}};
    for (const auto& c : cases) {
        editor->mState = kMapEditSettings;
        editor->mSettingsCursor = c.row;
        Frame(gMapEditSettingsStep, {}, {{g_DecideButton, 2}});
        EXPECT_EQ(editor->mState, c.state) << c.row;
    }
    editor->mState = kMapEditSettings;
    Frame(gMapEditSettingsStep, {}, {{g_CancelButton, 2}});
    EXPECT_EQ(editor->mState, kMapEditEditMenu);
}


// The placed-units list: decide on a character opens its detail view
// (cancel closes it first, then the list); button 6 switches to the geo
// symbols only while they exist and not in the detail view; the cursor
// jumps to the chosen unit.
TEST_F(MapPartsEdit, ThePlacedUnitsListSwitchesAndOpensTheDetail) {
    editor->mState = kMapEditEditMenu;
    editor->mCharacters[0] = Piece(3, 0, 4, 4, -12.0f);
    editor->mCharacters[1] = Piece(4, 1, 7, 2, -12.0f);
    editor->mCharacterCount = 2;
    editor->mMenuCursor = 4;
    Frame(gMapEditMenuStep, {}, {{g_DecideButton, 2}});
    ASSERT_EQ(editor->mUnitListOpen, 1);
    EXPECT_EQ(editor->mUnitListKind, 0);
    Frame(gMapEditMenuStep, {}, {{6, 2}});
    EXPECT_EQ(editor->mUnitListKind, 0) << "no geo symbol to switch to";
    Frame(gMapEditMenuStep, {}, {{1, 2}});
    EXPECT_EQ(editor->mListCursor, 1);
    EXPECT_EQ(static_cast<int32_t>(g_Cursor.mPos[0] / 12), 7) << "the cursor on the chosen character";
    Frame(gMapEditMenuStep, {}, {{g_DecideButton, 2}});
    EXPECT_EQ(editor->mUnitDetail, 1);
    editor->mGeoSymbols[0] = Piece(5, 2, 9, 9, -12.0f);
    editor->mGeoSymbolCount = 1;
    Frame(gMapEditMenuStep, {}, {{6, 2}});
    EXPECT_EQ(editor->mUnitListKind, 0) << "not while the detail view is open";
    Frame(gMapEditMenuStep, {}, {{g_CancelButton, 2}});
    EXPECT_EQ(editor->mUnitDetail, 0);
    EXPECT_EQ(editor->mUnitListOpen, 1);
    Frame(gMapEditMenuStep, {}, {{6, 2}});
    EXPECT_EQ(editor->mUnitListKind, 1);
    Frame(gMapEditMenuStep, {}, {{g_DecideButton, 2}});
    EXPECT_EQ(editor->mUnitDetail, 0) << "decide on a geo symbol does nothing";
    Frame(gMapEditMenuStep, {}, {{g_CancelButton, 2}});
    EXPECT_EQ(editor->mUnitListOpen, 0);
    EXPECT_EQ(editor->mState, kMapEditEditMenu);
}

// ---- the part placement screen

// A part is centred on the cursor cell, an even extent reaching further to
// the high side: 2 x 2 under (10, 10) covers 10-11, 3 x 3 covers 9-11.
TEST_F(MapPartsEdit, APartIsSetDownCentredOnTheCursor) {
    AddAt(kRowSquare, 10, 10);
    ASSERT_EQ(g_HexMap.m_partMeshCount, 1);
    const stcMapPartSlot& a = g_HexMap.m_partSlots[0];
    EXPECT_EQ(a.firstX, 10);
    EXPECT_EQ(a.endX, 12);
    EXPECT_EQ(a.firstZ, 10);
    EXPECT_EQ(a.endZ, 12);
    EXPECT_EQ(editor->mModified, 1);
    EXPECT_EQ(LastSe(), 1);
    AddAt(kRowThree, 4, 4);
    ASSERT_EQ(g_HexMap.m_partMeshCount, 2);
    const stcMapPartSlot& b = g_HexMap.m_partSlots[1];
    EXPECT_EQ(b.firstX, 3);
    EXPECT_EQ(b.endX, 6);
    EXPECT_EQ(b.firstZ, 3);
    EXPECT_EQ(b.endZ, 6);
    // The record's entries and the part rectangles follow the slots.
    ASSERT_EQ(editor->mRecord.partCount, 2);
    EXPECT_EQ(editor->mRecord.parts[1].cellX, 3);
    EXPECT_EQ(editor->mRecord.parts[1].categoryRow, kRowThree);
    EXPECT_EQ(b.step, b.base + 12);
    ASSERT_EQ(editor->mPartRectCount, 2);
    EXPECT_EQ(editor->mPartRects[0][1], 3);
    EXPECT_EQ(editor->mPartRects[2][1], 6);
    EXPECT_EQ(editor->mPartRects[4][1], 1);
}

// Refusals: a preview touching the far edge exactly is accepted, one cell
// more is refused; over another part or with a part under the cursor 80334;
// with 64 parts placed 20104, even on a free area.
TEST_F(MapPartsEdit, RefusedPlacementsChangeNothing) {
    AddAt(kRowSquare, 18, 18);
    ASSERT_EQ(g_HexMap.m_partMeshCount, 1) << "x0 + 2 = width";
    const struct {
        const char* name;
        int32_t cx, cz;
        const char* message;
    } cases[] = {{"one cell past the far edge", 19, 10, "Not here"},
                 {"past the edge along z", 10, 19, "Not here"},
                 {"over the placed part", 17, 17, "Not here"},
                 {"on the placed part", 18, 18, "Not here"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AddAt(kRowSquare, c.cx, c.cz);
        EXPECT_EQ(g_HexMap.m_partMeshCount, 1);
        EXPECT_EQ(editor->mRecord.partCount, 1);
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(LastSe(), 4);
    }
    g_HexMap.m_partMeshCount = 64;
    AddAt(kRowSquare, 2, 2);
    EXPECT_EQ(LastMessage(), "Full");
    EXPECT_EQ(editor->mRecord.partCount, 1);
    g_HexMap.m_partMeshCount = 1;
}

// The preview turns by 90 while the carry button is held: 270 + 90 gives
// 0, 0 - 90 gives 270; it rises by the step up to 86, and button 1 at raise
// 0 plays nothing and changes nothing.
TEST_F(MapPartsEdit, ThePreviewTurnsAndRises) {
    editor->mCursorPartRow = kRowWide;
    PutCursor(10, 10);
    editor->mCursorPartAngle = 270;
    Frame(gMapEditPartPlaceStep, {6}, {{2, 2}});
    EXPECT_EQ(editor->mCursorPartAngle, 0);
    Frame(gMapEditPartPlaceStep, {6}, {{0, 2}});
    EXPECT_EQ(editor->mCursorPartAngle, 270);
    recorder.ses.clear();
    Frame(gMapEditPartPlaceStep, {6, 1});
    EXPECT_EQ(editor->mCursorPartRaise, 0);
    EXPECT_TRUE(recorder.ses.empty());
    for (int32_t i = 0; i < 20; ++i) Frame(gMapEditPartPlaceStep, {6, 3});
    EXPECT_EQ(editor->mCursorPartRaise, 84) << "steps of 6 up to 86";
    editor->mLayoutKind = 1;
    editor->mCursorPartRaise = 84;
    Frame(gMapEditPartPlaceStep, {6, 3});
    EXPECT_EQ(editor->mCursorPartRaise, 84) << "96 would pass 86";
    // A 4 x 3 part at 270 lies 3 x 4: under (10, 10) it starts at (9, 9).
    editor->mLayoutKind = 0;
    editor->mCursorPartRaise = 0;
    Frame(gMapEditPartPlaceStep, {}, {{g_DecideButton, 2}});
    ASSERT_EQ(g_HexMap.m_partMeshCount, 1);
    EXPECT_EQ(g_HexMap.m_partSlots[0].firstX, 9);
    EXPECT_EQ(g_HexMap.m_partSlots[0].endX, 12);
    EXPECT_EQ(g_HexMap.m_partSlots[0].firstZ, 9);
    EXPECT_EQ(g_HexMap.m_partSlots[0].endZ, 13);
    EXPECT_EQ(g_HexMap.m_partSlots[0].rotation, 270);
}

// Removing the only part leaves the record's count, the placed-part count
// and the rectangles at 0; remove without a part plays the refusal.
TEST_F(MapPartsEdit, RemovingTheOnlyPartLeavesNone) {
    AddAt(kRowSquare, 6, 6);
    ASSERT_EQ(editor->mRecord.partCount, 1);
    Frame(gMapEditPartPlaceStep, {});  // the part under the cursor is selected
    EXPECT_EQ(editor->mSelPart, 0);
    Frame(gMapEditPartPlaceStep, {}, {{5, 2}});
    EXPECT_EQ(editor->mRecord.partCount, 0);
    EXPECT_EQ(g_HexMap.m_partMeshCount, 0);
    EXPECT_EQ(g_HexMap.m_partSlots[0].record, -1);
    EXPECT_EQ(editor->mPartRectCount, 0);
    EXPECT_EQ(LastSe(), 3);
    Frame(gMapEditPartPlaceStep, {}, {{5, 2}});
    EXPECT_EQ(LastSe(), 4);
}

// Removing the middle of three parts moves the later slot and record entry
// down by one.
TEST_F(MapPartsEdit, RemovingAPartClosesUpTheSlotsAndTheRecord) {
    AddAt(kRowSquare, 2, 2);
    AddAt(kRowThree, 8, 8);
    AddAt(kRowSquare, 14, 14);
    PutCursor(8, 8);
    Frame(gMapEditPartPlaceStep, {});
    ASSERT_EQ(editor->mSelPart, 1);
    Frame(gMapEditPartPlaceStep, {}, {{5, 2}});
    ASSERT_EQ(g_HexMap.m_partMeshCount, 2);
    EXPECT_EQ(g_HexMap.m_partSlots[1].firstX, 14);
    EXPECT_EQ(g_HexMap.m_partSlots[2].record, -1);
    ASSERT_EQ(editor->mRecord.partCount, 2);
    EXPECT_EQ(editor->mRecord.parts[1].cellX, 14);
    EXPECT_EQ(editor->mRecord.parts[2].cellX, 0);
    ASSERT_EQ(editor->mPartRectCount, 2);
    EXPECT_EQ(editor->mPartRects[0][1], 14);
}

// Cancel goes back to the category list with every part white again.
TEST_F(MapPartsEdit, CancelGoesBackToTheCategoryList) {
    AddAt(kRowSquare, 6, 6);
    g_HexMap.m_partMeshes[0].mColour[1] = 0.5f;
    editor->mState = kMapEditPartPlace;
    Frame(gMapEditPartPlaceStep, {}, {{g_CancelButton, 2}});
    EXPECT_EQ(editor->mState, kMapEditCategoryList);
    EXPECT_FLOAT_EQ(g_HexMap.m_partMeshes[0].mColour[1], 1.0f);
    EXPECT_EQ(LastSe(), 7);
}

// ---- the part area tests

TEST_F(MapPartsEdit, TheAreaTestsKeepPartsOnTheMapAndApart) {
    AddAt(kRowWide, 5, 5);  // 4 x 3 on x 4-7, z 4-6
    AddAt(kRowSquare, 12, 5);
    editor->mSelPart = -1;
    EXPECT_EQ(editor->mCanAddPart(8, 4, 2, 2), 0) << "touching is fine";
    EXPECT_EQ(editor->mCanAddPart(7, 4, 2, 2), 2);
    EXPECT_EQ(editor->mCanAddPart(19, 0, 2, 2), 2);
    EXPECT_EQ(editor->mCanAddPart(-1, 0, 2, 2), 2);
    editor->mSelPart = 0;
    EXPECT_EQ(editor->mCanAddPart(0, 0, 2, 2), 2) << "a part under the cursor";
    editor->mSelPart = -1;
    g_HexMap.m_partMeshCount = 64;
    EXPECT_EQ(editor->mCanAddPart(0, 0, 2, 2), 1);
    g_HexMap.m_partMeshCount = 2;
    EXPECT_EQ(editor->mCanMovePart(10, 10, 0), 1);
    EXPECT_EQ(editor->mCanMovePart(11, 5, 0), 0) << "onto the other part";
    EXPECT_EQ(editor->mCanMovePart(19, 10, 0), 0) << "past the edge";
    EXPECT_EQ(editor->mCanMovePart(5, 5, 0), 1) << "its own place";
    // Turning: the category row of the slot's definition index gives the
    // size; a part at the edge whose turned rectangle leaves cannot turn.
    EXPECT_TRUE(gMapEditCanTurnPart(editor.get(), 90, 1));
    g_HexMap.mResetPartSlots();
    g_HexMap.m_partMeshCount = 0;
    editor->mRecord.partCount = 0;
    editor->mPartRectCount = 0;
    AddAt(kRowWide, 17, 18);  // 4 x 3 on x 16-19, z 17-19; turned 3 x 4 on z 17-20
    ASSERT_EQ(g_HexMap.m_partMeshCount, 1);
    ASSERT_EQ(g_HexMap.m_partSlots[0].firstZ, 17);
    EXPECT_FALSE(gMapEditCanTurnPart(editor.get(), 90, 0));
    EXPECT_TRUE(gMapEditCanTurnPart(editor.get(), 180, 0));
}

// Cells with all four corners below 0 have ground.
TEST_F(MapPartsEdit, ACellHasGroundWhenAllItsCornersLieBelowZero) {
    cursortest::SetCellHeight(3, 3, -6.0f);
    EXPECT_EQ(gMapEditCellHasGround(editor.get(), 3, 3), 1);
    g_HexMap.m_cornerHeights[clsHexMap::mCellIndex(3, 3)].h[2] = 0.0f;
    EXPECT_EQ(gMapEditCellHasGround(editor.get(), 3, 3), 0);
    EXPECT_EQ(gMapEditCellHasGround(editor.get(), -1, 3), 0);
    cursortest::SetCellHeight(3, 3, 10.0f);
}

// ---- the category list

// The listed rows are the unlocked ones with their listed byte; a row of
// kind 1 is refused in the compact layout with the two-line message; an
// empty list takes no decision; cancel goes back to the edit menu with the
// part under the cursor white.
TEST_F(MapPartsEdit, TheCategoryListPicksTheCursorPart) {
    editor->mState = kMapEditCategoryList;
    editor->mCatListCursor = 2;
    Frame(gMapEditCategoryListStep, {});
    EXPECT_EQ(editor->mCursorPartRow, kRowWide);
    Frame(gMapEditCategoryListStep, {}, {{g_DecideButton, 2}});
    EXPECT_EQ(editor->mState, kMapEditPartPlace);
    editor->mState = kMapEditCategoryList;
    editor->mLayoutKind = 1;
    editor->mCatListCursor = 3;
    Frame(gMapEditCategoryListStep, {}, {{g_DecideButton, 2}});
    EXPECT_EQ(editor->mState, kMapEditCategoryList);
    EXPECT_EQ(LastMessage(), "Not in|this layout");
    EXPECT_EQ(LastSe(), 4);
    editor->mSelPart = 0;
    g_HexMap.m_partMeshes[0].mColour[2] = 0.5f;
    editor->mCategoryListOpen = 1;
    Frame(gMapEditCategoryListStep, {}, {{g_CancelButton, 2}});
    EXPECT_EQ(editor->mState, kMapEditEditMenu);
    EXPECT_EQ(editor->mCategoryListOpen, 0);
    EXPECT_FLOAT_EQ(g_HexMap.m_partMeshes[0].mColour[2], 1.0f);
    EXPECT_EQ(editor->mCursorPartAngle, 0);
    gClearGameFlag(kUnlock);
    editor->mState = kMapEditCategoryList;
    editor->mCatListCursor = editor->mCatListTop = 5;
    Frame(gMapEditCategoryListStep, {}, {{g_DecideButton, 2}});
    EXPECT_EQ(editor->mState, kMapEditCategoryList) << "nothing listed";
    EXPECT_EQ(editor->mCatListCursor, 0);
}


// ---- adding a part over placed units

class MapPartsAdding : public MapPartsEdit {
public:
    void SetUp() override {
        MapPartsEdit::SetUp();
        savedOption = gGetOption(0);
        gSetOption(0, 1);
        fixtures::MapEditShopFields object;
        object.id = 100;
        object.link = 4820;
        shop = fixtures::MakePlainMember({fixtures::MapEditShopRow(object)});
        ASSERT_TRUE(gBindDataBase(&g_MapEditShopData, shop.data(), shop.size(), "MapEditShop.dat"));
        savedRoster = g_GameWork.rosterCount;
        rosterSaved = *g_GameWork.mGetCharacter(0);
        *g_GameWork.mGetCharacter(0) = *Record(0, 1010, 40, 100);
        g_GameWork.rosterCount = 1;
        editor->mStock[0] = 3;
    }
    void TearDown() override {
        for (clsCharacter& unit : g_BattleUnits)
            if (unit.mActive != 0) unit.mRelease();
        *g_GameWork.mGetCharacter(0) = rosterSaved;
        g_GameWork.rosterCount = savedRoster;
        g_MapEditShopData.mClear();
        gSetOption(0, savedOption);
        MapPartsEdit::TearDown();
    }
    std::vector<uint8_t> shop;
    stcCharaRecord rosterSaved{};
    int32_t savedRoster = 0, savedOption = 0;
};

// A stack is put back from the bottom with its character on top: a
// character on a geo symbol comes back on top of it; a character under an
// object comes back above the object. Nothing is lost: the counts and the
// object's stock are as before.
TEST_F(MapPartsAdding, LiftedUnitsComeBackWithTheCharacterOnTop) {
    struct Case {
        const char* name;
        bool characterFirst;
        bool object;
    };
    for (const Case& c : {Case{"character on a geo symbol", false, false}, Case{"object on a character", true, true}}) {
        SCOPED_TRACE(c.name);
        auto other = [&] {
            if (c.object) ASSERT_EQ(editor->mSpawnObject(54, 10, 54, 0, 1), 0);
            else ASSERT_GE(editor->mSpawnGeoSymbol(4811, 1, 54.0f, 10.0f, 54.0f, 0, 0, 0), 0);
        };
        if (!c.characterFirst) other();
        ASSERT_EQ(editor->mSpawnCharacter(0, 54.0f, 0.0f, 54.0f, 90), 0);
        if (c.characterFirst) other();
        clsCharacter* under = c.characterFirst ? editor->mCharacters[0] : c.object ? editor->mObjects[0] : editor->mGeoSymbols[0];
        ASSERT_EQ(under->mPlacement.pileLevel, 0);
        const int32_t stock = editor->mStock[0];
        AddAt(kRowSquare, 4, 4);
        ASSERT_EQ(g_HexMap.m_partMeshCount, 1);
        ASSERT_EQ(editor->mCharacterCount, 1);
        ASSERT_EQ(editor->mGeoSymbolCount + editor->mObjectCount, 1);
        const clsCharacter* character = editor->mCharacters[0];
        const clsCharacter* piece = c.object ? editor->mObjects[0] : editor->mGeoSymbols[0];
        ASSERT_NE(character, nullptr);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->mPlacement.pileLevel, 0);
        EXPECT_EQ(character->mPlacement.pileLevel, 1) << "the character on top";
        EXPECT_EQ(static_cast<int32_t>(character->mPos[0] / 12), 4);
        EXPECT_EQ(character->mFacing, 90);
        EXPECT_EQ(editor->mStock[0], stock) << "the object lifted and put back keeps its stock";
        ASSERT_EQ(editor->mCellStacks.size(), 1u);
        EXPECT_EQ(editor->mCellStacks[0].mEntries[1].mKind, 0) << "the stack holds the character last";
        // The next test case on an empty map.
        for (clsCharacter& unit : g_BattleUnits)
            if (unit.mActive != 0) unit.mRelease();
        for (clsCharacter*& u : editor->mCharacters) u = nullptr;
        for (clsCharacter*& u : editor->mGeoSymbols) u = nullptr;
        for (clsCharacter*& u : editor->mObjects) u = nullptr;
        editor->mCharacterCount = editor->mGeoSymbolCount = editor->mObjectCount = 0;
        g_HexMap.mResetPartSlots();
        g_HexMap.m_partMeshCount = 0;
        editor->mRecord.partCount = 0;
        editor->mPartRectCount = 0;
    }
}


// ---- moving a placed part

class MapPartMove : public MapPartsAdding {
public:
    // Everything a refused drop must leave as it was.
    std::vector<uint8_t> Snapshot() const {
        std::vector<uint8_t> out;
        auto add = [&](const void* p, size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            out.insert(out.end(), b, b + n);
        };
        add(g_HexMap.m_cornerHeights, sizeof g_HexMap.m_cornerHeights);
        add(g_HexMap.m_cellAttr, sizeof g_HexMap.m_cellAttr);
        add(g_HexMap.m_partSlots, sizeof g_HexMap.m_partSlots);
        add(editor->mRecord.parts, sizeof editor->mRecord.parts);
        add(editor->mRecord.markers, sizeof editor->mRecord.markers);
        add(editor->mPartRects, sizeof editor->mPartRects);
        for (int32_t x = 0; x < 20; ++x)
            for (int32_t z = 0; z < 20; ++z) out.push_back(static_cast<uint8_t>(gGetCellMarker(x, z)));
        const clsCharacter* c = editor->mCharacters[0];
        if (c != nullptr) add(c->mPos, sizeof c->mPos);
        return out;
    }
    // A move of the part under (cx, cz) dragged to (tx, tz) and released.
    void Move(int32_t cx, int32_t cz, int32_t tx, int32_t tz) {
        PutCursor(cx, cz);
        editor->mSelectUnderCursor(0);
        ASSERT_EQ(editor->mPartSelected, 1);
        gMapEditStartPartMove(editor.get(), kMapEditField);
        ASSERT_EQ(editor->mState, kMapEditPartMove);
        PutCursor(tx, tz);
        Frame(gMapEditPartMoveStep, {6});
        PutCursor(tx, tz);
        Frame(gMapEditPartMoveStep, {});
        ASSERT_EQ(editor->mState, kMapEditField);
    }
};

// A 4 x 3 part put down centred on (10, 10) starts at (9, 9), and so does a
// 3 x 3 one.
TEST_F(MapPartMove, APartIsPutDownCentredOnTheCell) {
    AddAt(kRowWide, 3, 3);
    AddAt(kRowThree, 15, 3);
    editor->mRelocatePart(10, 10, 0);
    EXPECT_EQ(g_HexMap.m_partSlots[0].firstX, 9);
    EXPECT_EQ(g_HexMap.m_partSlots[0].firstZ, 9);
    EXPECT_EQ(g_HexMap.m_partSlots[0].endX, 13);
    EXPECT_EQ(editor->mRecord.parts[0].cellX, 9);
    EXPECT_EQ(editor->mRecord.parts[0].cellZ, 9);
    editor->mRelocatePart(10, 16, 1);
    EXPECT_EQ(g_HexMap.m_partSlots[1].firstX, 9);
    EXPECT_EQ(g_HexMap.m_partSlots[1].firstZ, 15);
    ASSERT_EQ(editor->mPartRectCount, 2);
    EXPECT_EQ(editor->mPartRects[0][1], 9) << "the moved part's rectangle at the end";
}

// A drop outside the map, over another part or onto a cell that would hold
// a tenth unit leaves terrain, slots, record, markers, panels and units
// exactly as before the move; an allowed drop moves the part with its
// character, panel and marker.
TEST_F(MapPartMove, ARefusedDropLeavesEverythingAsItWas) {
    gInstallGimmickActors();
    AddAt(kRowWide, 3, 3);  // x 2-5, z 2-4
    AddAt(kRowSquare, 12, 3);  // x 12-13, z 3-4
    ASSERT_EQ(editor->mSpawnCharacter(0, 42.0f, 0.0f, 42.0f, 0), 0);  // on (3, 3)
    gSetCellMarker(4, 2, 3);
    gRebuildCellMarkers();
    editor->mGeoPanelCount = 1;
    editor->mStartMarkerPlaced = 1;
    g_MapGimmicks.mPlaceStartMarker(24, 36);  // cell (2, 3)
    editor->mRecord.markers[0][0] = 2;
    editor->mRecord.markers[0][1] = 3;
    editor->mRecord.markers[0][2] = 1;
    // Nine units on cell (17, 17): the character would be the tenth.
    for (int32_t i = 0; i < 9; ++i) {
        clsCharacter& u = g_BattleUnits[100 + i];
        u.mRecord = Record(10 + i, 1010);
        u.mRecord->classFamily = 481;
        u.mActive = 1;
        u.mSetPosition(17 * 12 + 6, 0.0f, 17 * 12 + 6);
        gSetUnitCellFromPosition(&u);
        u.mHasHeldCell = 0;
        u.mFootprintCount = 1;
        u.mFootprint[0].dx = u.mFootprint[0].dz = 0;
    }
    gMapEditReseatPieces(editor.get());  // the pieces on their ground, as every edit leaves them
    const std::vector<uint8_t> before = Snapshot();
    const struct {
        const char* name;
        int32_t tx, tz;
    } cases[] = {{"outside", 18, 18}, {"over the other part", 11, 3}, {"a tenth unit", 17, 17}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Move(3, 3, c.tx, c.tz);
        EXPECT_TRUE(before == Snapshot());
        EXPECT_EQ(editor->mGeoPanelCount, 1);
        EXPECT_EQ(editor->mPanelsSaved, 0);
    }
    for (int32_t i = 0; i < 9; ++i) g_BattleUnits[100 + i].mActive = 0;
    // Allowed: two cells along x and five along z.
    Move(3, 3, 5, 8);
    EXPECT_EQ(g_HexMap.m_partSlots[0].firstX, 4);
    EXPECT_EQ(g_HexMap.m_partSlots[0].firstZ, 7);
    ASSERT_NE(editor->mCharacters[0], nullptr);
    EXPECT_EQ(static_cast<int32_t>(editor->mCharacters[0]->mPos[0] / 12), 5);
    EXPECT_EQ(static_cast<int32_t>(editor->mCharacters[0]->mPos[2] / 12), 8);
    EXPECT_EQ(gGetCellMarker(6, 7), 3) << "the panel moved with the part";
    EXPECT_EQ(gGetCellMarker(4, 2), kCellMarkerNone);
    EXPECT_EQ(editor->mRecord.markers[0][0], 4);
    EXPECT_EQ(editor->mRecord.markers[0][1], 8);
    for (uint32_t mark : editor->mPieceMarks) EXPECT_EQ(mark, 0u);
    gSetGimmickActorHooks(nullptr);
}

// The panel repaint keeps to the grid: near the low edge a shift never
// reads or writes a cell with a coordinate below 0.
TEST_F(MapPartMove, ThePanelRepaintKeepsToTheGrid) {
    editor->mSavedPanels.assign(static_cast<size_t>(kHexMapCells) * kHexMapCells, kCellMarkerNone);
    editor->mSavedPanels[0 * kHexMapCells + 0] = 2;
    editor->mSavedPanels[1 * kHexMapCells + 1] = 4;
    editor->mShiftMarkedArea(-2, -2, 2, 2, -1, -1, 2);
    EXPECT_EQ(gGetCellMarker(0, 0), 4) << "(1, 1) painted onto (0, 0)";
    EXPECT_EQ(editor->mGeoPanelCount, 1) << "(0, 0) would land on (-1, -1): skipped";
    g_HexMap.m_width = g_HexMap.m_height = 80;
    editor->mSavedPanels[78 * kHexMapCells + 78] = 5;
    editor->mShiftMarkedArea(78, 78, 80, 80, 1, 1, 2);
    EXPECT_EQ(gGetCellMarker(79, 79), 5) << "(78, 78) painted onto (79, 79) only";
    g_HexMap.m_width = g_HexMap.m_height = 20;
}

}  // namespace map_parts_edit_test
