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

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/gimmick_actors.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/edit_recorder.h"
#include "tests/fixtures/map_part_writer.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/hexmap/map_part_member.h"

namespace map_parts_edit_test {

using edit_test::EditRecorder;

// Checks that the editor's map check reports the right fault number for a map with a known fault.
// MapPartsEdit installs a fresh clsMapEdit as g_MapEdit and loads three flat map parts, a four-row
// category table and message texts, after copying the map state its TearDown writes back. MapCheck
// adds ValidMap, a small map that passes the check. The test runs a table of cases: it rebuilds
// that map, applies the faults of one case and compares the number from gMapEditCheckMap.
constexpr uint16_t kKeySquare = 7;  // 2 x 2
constexpr uint16_t kKeyThree = 5;   // 3 x 3
constexpr uint16_t kKeyWide = 4;    // 4 x 3
// The game flag that all four category rows carry. SetUp sets it and TearDown clears it, so it
// does not stay set for later tests.
constexpr int16_t kUnlock = 3100;
// MapEditCategory.dat rows: 0 the 2 x 2, 1 the 3 x 3, 2 the 4 x 3, 3 a 2 x 2
// of kind 1 (refused in the compact layout).
constexpr int32_t kRowSquare = 0, kRowThree = 1, kRowWide = 2, kRowKindOne = 3;

class MapPartsEdit : public cursortest::CursorScene {
public:
    // The copies of the map state are taken before the first assertion. GoogleTest still runs
    // TearDown after a failed SetUp, and TearDown writes these copies back over g_HexMap.
    void SetUp() override {
        CursorScene::SetUp();
        saved = g_MapEdit;
        editor = std::make_unique<clsMapEdit>();
        g_MapEdit = editor.get();
        editor->mRecord.mClearSlot();
        slots.assign(reinterpret_cast<uint8_t*>(g_HexMap.m_partSlots),
                     reinterpret_cast<uint8_t*>(g_HexMap.m_partSlots) + sizeof g_HexMap.m_partSlots);
        // Besides TearDown, MapCheck::ValidMap copies these bytes back, which is how a cell
        // blocked by one case is open again in the next.
        attrs.assign(g_HexMap.m_cellAttr, g_HexMap.m_cellAttr + sizeof g_HexMap.m_cellAttr);
        width = g_HexMap.m_width;
        height = g_HexMap.m_height;
        meshCount = g_HexMap.m_partMeshCount;
        // The hook outlives the fixture unless it is removed, so TearDown sets it back to null.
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
        // The table is bound to bytes held in a member, which stay in place until TearDown has
        // cleared the table.
        ASSERT_TRUE(gBindDataBase(&g_MapEditCategoryData, categories.data(), categories.size(), "MapEditCategory.dat"));
        texts = fixtures::MakeGameStringFile({{20104, 0, "Full"},
                                              {80334, 0, "Not here"},
                                              {20175, 0, "No start"},
                                              {20360, 0, "No character"},
                                              {80321, 0, "Character"},
                                              {80945, 0, "Leader"},
                                              {20091, 0, "Not in"},
                                              {20291, 0, "this layout"}});
        gLoadGameText(texts.data(), texts.size());
        gSetGameFlag(kUnlock);
        // This comes after ReadParts, so whatever reading the parts did to the slots and the mesh
        // count is gone when a test starts.
        g_HexMap.mResetPartSlots();
        g_HexMap.m_partMeshCount = 0;
        g_HexMap.m_width = 20;
        g_HexMap.m_height = 20;
        gResetCellMarkers();
        savedLanguage = gGetLanguageInfo()->mTextLanguage;
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        // Puts the three marker actors at height -12, the ground height that MapCheck gives the
        // cells. An actor left at another height would count as standing without ground.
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
        // g_MapEdit gets its old pointer back before the editor is destroyed, so the global does
        // not point at a dead object.
        g_MapEdit = saved;
        editor.reset();
        cursortest::ReleaseButtons();
        CursorScene::TearDown();
    }
    void PutCursor(int32_t cx, int32_t cz) {
        // A cell is 12 units wide and the cursor goes to its middle: cell 4 gives 4 * 12 + 6 = 54.
        // The height, mPos[1], is left as it was.
        g_Cursor.mPos[0] = static_cast<float>(cx * 12 + 6);
        g_Cursor.mPos[2] = static_cast<float>(cz * 12 + 6);
    }
    clsCharacter* Piece(int32_t unit, int32_t record, int32_t cx, int32_t cz, float y) {
        clsCharacter* u = Place(unit, Record(record, 1010), 1010, cx, cz);
        // The height is written after Place, so it replaces whatever height the placing gave.
        // Against ground at -12, a y of -12 stands on it and a y of 3 does not.
        u->mPos[1] = y;
        return u;
    }
    // One frame of a step with the buttons.
    template <typename Step>
    void Frame(Step step, const std::set<int32_t>& held, const std::map<int32_t, int32_t>& pressed = {}) {
        // The buttons hold for this one call of the step and are released afterwards, so a press
        // does not reach the next frame.
        cursortest::SetButtons(held, pressed);
        step(editor.get());
        cursortest::ReleaseButtons();
    }
    // The cursor part of a row put down with the cursor on (cx, cz).
    void AddAt(int32_t row, int32_t cx, int32_t cz) {
        // The place step gets no row or cell as arguments; it finds the row in the editor and the
        // position in g_Cursor, so both are set before the frame runs.
        editor->mCursorPartRow = row;
        PutCursor(cx, cz);
        Frame(gMapEditPartPlaceStep, {}, {{g_DecideButton, 2}});
    }
    // An empty string stands for no message yet, since back() on an empty list is undefined.
    // LastSe uses -1 in the same way.
    std::string LastMessage() const { return recorder.messages.empty() ? "" : recorder.messages.back().text; }
    int32_t LastSe() const { return recorder.ses.empty() ? -1 : recorder.ses.back(); }

    // Owns the editor; g_MapEdit only borrows the pointer between SetUp and TearDown.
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
        // The base leaves the marker actors at -12, so the cells are brought to the same height
        // before the valid map is built.
        cursortest::ResetHeights(-12.0f);
        ValidMap();
    }
    // A map that passes: a named map, its start marker on (1, 1) and one
    // character on (4, 4), both on the ground; nothing else placed.
    void ValidMap() {
        // This also runs between cases, so it first undoes what a case may have changed: blocked
        // cells, panels and the heights of the marker actors.
        std::memcpy(g_HexMap.m_cellAttr, attrs.data(), attrs.size());
        gResetCellMarkers();
        for (int32_t n : {kGimmickStartMarker, kGimmickFirstSub, kGimmickKind11}) gGetGimmickActor(n)->mPos[1] = -12.0f;
        editor->mRecord.mClearSlot();
        std::strcpy(editor->mRecord.name, "Hill");
        // A marker is held in two places: a placed flag in the editor, and the cell with a
        // presence byte in the record. Both are set here so that they agree.
        editor->mStartMarkerPlaced = 1;
        editor->mMarker2Placed = editor->mMarker3Placed = 0;
        editor->mRecord.markers[0][0] = 1;
        editor->mRecord.markers[0][1] = 1;
        editor->mRecord.markers[0][2] = 1;
        // Only the pointers are dropped; the units themselves are not released here. A case that
        // needs a geo symbol or an object places its own.
        for (clsCharacter*& u : editor->mGeoSymbols) u = nullptr;
        for (clsCharacter*& u : editor->mObjects) u = nullptr;
        editor->mGeoSymbolCount = editor->mObjectCount = 0;
        // Unit 3 is used again for each case. The cases place their extra pieces on units 4 and 5,
        // so they do not overwrite this character.
        editor->mCharacters[0] = Piece(3, 0, 4, 4, -12.0f);
        editor->mCharacterCount = 1;
    }
    void TearDown() override {
        cursortest::ResetHeights();
        // The marker actors belong to the game and not to the fixture, so their heights are set to
        // 0 for the tests that follow.
        for (int32_t n : {kGimmickStartMarker, kGimmickFirstSub, kGimmickKind11}) gGetGimmickActor(n)->mPos[1] = 0.0f;
        MapPartsEdit::TearDown();
    }
    // The attribute stays at 1 until ValidMap or TearDown copies the saved attributes back.
    void Blocked(int32_t x, int32_t z) { g_HexMap.m_cellAttr[clsHexMap::mCellIndex(x, z)] = 1; }
};

// Each test in its order: the first failing one gives the result; an
// empty name masks none of the later faults.
TEST_F(MapCheck, TheTestsRunInOrder) {
    // One fault, or a pair of faults, with the number the check has to return. apply is a plain
    // function pointer, so its lambda cannot capture; the fixture and the editor come in as
    // arguments.
    struct Case {
        const char* name;
        int32_t result;
        void (*apply)(MapCheck&, clsMapEdit&);
    };
    // The first twelve cases go through the results 0 to 11, and the last two combine two faults
    // to show which number wins.
    const Case cases[] = {
        {"a valid map", 0, [](MapCheck&, clsMapEdit&) {}},
        {"no start marker", 1, [](MapCheck&, clsMapEdit& e) { e.mStartMarkerPlaced = 0; }},
        {"no name", 2, [](MapCheck&, clsMapEdit& e) { e.mRecord.name[0] = '\0'; }},
        {"no character", 3,
         [](MapCheck&, clsMapEdit& e) {
             // The pointer and the count are cleared together, so the list and its count agree and
             // the missing character is the only fault.
             e.mCharacters[0] = nullptr;
             e.mCharacterCount = 0;
         }},
        {"a character without ground", 4, [](MapCheck&, clsMapEdit& e) { e.mCharacters[0]->mPos[1] = 0.0f; }},
        {"a geo symbol on a blocked cell", 5,
         [](MapCheck& t, clsMapEdit& e) {
             // The piece stands at -12, on the ground, so the blocked cell is the only thing wrong
             // with it.
             e.mGeoSymbols[0] = t.Piece(4, 1, 6, 6, -12.0f);
             t.Blocked(6, 6);
         }},
        {"an object without ground", 6,
         [](MapCheck& t, clsMapEdit& e) { e.mObjects[0] = t.Piece(5, 2, 7, 7, 3.0f); }},
        {"the start marker without ground", 7,
         [](MapCheck&, clsMapEdit&) { gGetGimmickActor(kGimmickStartMarker)->mPos[1] = 0.0f; }},
        {"the second marker on a blocked cell", 8,
         [](MapCheck& t, clsMapEdit& e) {
             // The second marker's actor keeps its height of -12 from ValidMap, so this case fails
             // only because cell (9, 9) is blocked.
             e.mMarker2Placed = 1;
             e.mRecord.markers[1][0] = 9;
             e.mRecord.markers[1][1] = 9;
             e.mRecord.markers[1][2] = 1;
             t.Blocked(9, 9);
         }},
        {"the third marker without ground", 9,
         [](MapCheck&, clsMapEdit& e) {
             // The cell keeps the value mClearSlot gave it; the fault is the actor's height of 2
             // over ground at -12.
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
             // A leader of 255 means that none is chosen, which is a fault only together with this
             // condition kind. The valid map keeps its cleared leader and still passes.
             e.mRecord.conditionKind = 2;
             e.mRecord.leader = 255;
         }},
        {"no name and a character without ground", 4,
         [](MapCheck&, clsMapEdit& e) {
             // Alone, the empty name gives 2 and the floating character 4. Together they have to
             // give 4, so the lower number does not simply win.
             e.mRecord.name[0] = '\0';
             e.mCharacters[0]->mPos[1] = 0.0f;
         }},
        {"an object and the start marker without ground", 6,
         [](MapCheck& t, clsMapEdit& e) {
             // Alone, these faults give 6 and 7. The object is reported because it is tested
             // before the start marker.
             e.mObjects[0] = t.Piece(5, 2, 7, 7, 3.0f);
             gGetGimmickActor(kGimmickStartMarker)->mPos[1] = 0.0f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the faults of the earlier cases would pile up and an earlier one could
        // decide the result.
        ValidMap();
        c.apply(*this, *editor);
        EXPECT_EQ(gMapEditCheckMap(editor.get()), c.result);
    }
}

}  // namespace map_parts_edit_test
