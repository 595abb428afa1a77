// The map editor's shared operations on placed pieces and parts, and its
// editing field (state 1 of task 48) with the program's game buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <memory>
#include <vector>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/screens/mapedit/map_edit.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/edit_recorder.h"
#include "tests/fixtures/map_part_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/map_part_member.h"

namespace map_pieces_test {

using edit_test::EditRecorder;

constexpr int32_t kPcSquare = 7;  // 2 x 2
constexpr int32_t kPcLong = 4;    // 2 wide, 3 deep

class MapPieces : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        saved = g_MapEdit;
        editor = std::make_unique<clsMapEdit>();
        g_MapEdit = editor.get();
        editor->mRecord.mClearSlot();
        SaveMap();
        gSetSePlayedHook(EditRecorder::NoteSe);
        fixtures::CubePak pak;
        pak.parts = {fixtures::FlatMapPart(kPcSquare, 0, 2, 2), fixtures::FlatMapPart(kPcLong, 0, 2, 3)};
        ASSERT_EQ(parttest::ReadParts(g_HexMap, fixtures::MakeCubePak(pak)).back(), 1);
        tables = std::make_unique<parttest::PartTables>(
            std::vector<std::vector<uint8_t>>{fixtures::PartTableRow(kPcSquare, 0), fixtures::PartTableRow(kPcLong, 0)},
            std::vector<std::vector<uint8_t>>{});
        g_HexMap.mResetPartSlots();
        g_HexMap.m_partMeshCount = 0;
        g_HexMap.m_width = 20;
        g_HexMap.m_height = 20;
        savedLanguage = gGetLanguageInfo()->mTextLanguage;
    }
    void TearDown() override {
        gSetLanguageInfo(gGetLanguageInfo(), savedLanguage);
        gSetSePlayedHook(nullptr);
        tables.reset();
        RestoreMap();
        g_MapEdit = saved;
        editor.reset();
        g_EditPartGrip = 0;
        cursortest::ReleaseButtons();
        CursorScene::TearDown();
    }
    void SaveMap() {
        slots.assign(reinterpret_cast<uint8_t*>(g_HexMap.m_partSlots),
                     reinterpret_cast<uint8_t*>(g_HexMap.m_partSlots) + sizeof g_HexMap.m_partSlots);
        width = g_HexMap.m_width;
        height = g_HexMap.m_height;
        meshCount = g_HexMap.m_partMeshCount;
        attrs.assign(g_HexMap.m_cellAttr, g_HexMap.m_cellAttr + sizeof g_HexMap.m_cellAttr);
    }
    void RestoreMap() {
        std::memcpy(g_HexMap.m_partSlots, slots.data(), slots.size());
        std::memcpy(g_HexMap.m_cellAttr, attrs.data(), attrs.size());
        g_HexMap.m_width = width;
        g_HexMap.m_height = height;
        g_HexMap.m_partMeshCount = meshCount;
    }
    // A part placed into slot n with its entry in the working record.
    void PlacePart(int32_t n, int32_t key, int32_t x, int32_t h, int32_t z, int32_t rotation) {
        ASSERT_EQ(gMapEditPlacePart(editor.get(), n, key, x, h, z, rotation), 1);
        editor->mRecord.parts[n] = {static_cast<int16_t>(x), static_cast<int16_t>(h), static_cast<int16_t>(z), 0,
                                    static_cast<int16_t>(rotation)};
        editor->mRecord.partCount = static_cast<uint16_t>(n + 1);
        g_HexMap.m_partMeshCount = n + 1;
    }
    clsCharacter* Piece(int32_t unit, int32_t record, int32_t cx, int32_t cz, float y = 0.0f) {
        clsCharacter* u = Place(unit, Record(record, 1010), 1010, cx, cz);
        u->mPos[1] = y;
        return u;
    }
    void PutCursor(int32_t cx, int32_t cz) {
        g_Cursor.mPos[0] = static_cast<float>(cx * 12 + 6);
        g_Cursor.mPos[2] = static_cast<float>(cz * 12 + 6);
    }

    std::unique_ptr<clsMapEdit> editor;
    clsMapEdit* saved = nullptr;
    std::unique_ptr<parttest::PartTables> tables;
    std::vector<uint8_t> slots, attrs;
    int32_t width = 0, height = 0, meshCount = 0;
    uint32_t savedLanguage = 0;
    EditRecorder recorder;
};

// Heights run from -86 to 0: -84 raised by 6 and 0 lowered are refused.
TEST_F(MapPieces, RaisingKeepsThePartBetweenItsLimits) {
    const struct {
        const char* name;
        int32_t height, amount, after;
    } cases[] = {{"-84 raised by 6", -84, 6, -84},
                 {"0 lowered by 6", 0, -6, 0},
                 {"-78 raised by 6", -78, 6, -84},
                 {"-12 lowered by 12", -12, -12, 0},
                 {"no amount", -6, 0, -6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_HexMap.mResetPartSlots();
        PlacePart(0, kPcSquare, 4, c.height, 4, 0);
        editor->mRaisePart(0, c.amount);
        EXPECT_EQ(editor->mRecord.parts[0].height, c.after);
        EXPECT_EQ(g_HexMap.m_partSlots[0].base, c.after);
    }
}

// The pieces on a raised part follow it; a raise whose area fails the
// check is undone once and never tried again, even when the area failed
// before the raise (two characters in one cell).
TEST_F(MapPieces, ARefusedRaiseIsUndoneOnceAndEnds) {
    PlacePart(0, kPcSquare, 4, 0, 4, 0);
    clsCharacter* a = Piece(3, 0, 4, 4);
    editor->mCharacters[0] = a;
    editor->mCharacterCount = 1;
    editor->mRaisePart(0, 6);
    EXPECT_EQ(editor->mRecord.parts[0].height, -6);
    EXPECT_FLOAT_EQ(a->mPos[1], -6.0f) << "the character rose with the part";
    clsCharacter* b = Piece(4, 1, 5, 5);
    clsCharacter* c = Piece(5, 2, 5, 5);
    b->mPos[1] = c->mPos[1] = -6.0f;
    editor->mCharacters[1] = b;
    editor->mCharacters[2] = c;
    editor->mCharacterCount = 3;
    ASSERT_EQ(editor->mCheckArea(4, 4, 6, 6), 0);
    editor->mRaisePart(0, 6);  // returns: the undo is not checked again
    EXPECT_EQ(editor->mRecord.parts[0].height, -6) << "back where it was";
    EXPECT_FLOAT_EQ(a->mPos[1], -6.0f);
    EXPECT_FLOAT_EQ(b->mPos[1], -6.0f);
}

// A 2 x 3 part on x 4-5, z 4-6 turned by +90 covers x 3-5, z 5-6, and takes
// the pieces standing on it along.
TEST_F(MapPieces, TurningAPartMovesItsRectangleAndItsPieces) {
    PlacePart(0, kPcLong, 4, 0, 4, 0);
    editor->mAddPartRect(4, 4, 6, 7);
    clsCharacter* a = Piece(3, 0, 4, 4);
    editor->mCharacters[0] = a;
    editor->mCharacterCount = 1;
    ASSERT_EQ(editor->mRotatePart(0, 90), 1);
    const stcMapPartSlot& s = g_HexMap.m_partSlots[0];
    EXPECT_EQ(s.firstX, 3);
    EXPECT_EQ(s.endX, 6);
    EXPECT_EQ(s.firstZ, 5);
    EXPECT_EQ(s.endZ, 7);
    EXPECT_EQ(s.rotation, 90);
    EXPECT_EQ(editor->mRecord.parts[0].cellX, 3);
    EXPECT_EQ(editor->mRecord.parts[0].cellZ, 5);
    EXPECT_EQ(editor->mRecord.parts[0].rotation, 90);
    ASSERT_EQ(editor->mPartRectCount, 1);
    EXPECT_EQ(editor->mPartRects[0][0], 3);
    EXPECT_EQ(editor->mPartRects[1][0], 5);
    // (54, 54) about the old centre (60, 66) onto the new one (54, 72).
    EXPECT_FLOAT_EQ(a->mPos[0], 54.0f + (54.0f - 66.0f));
    EXPECT_FLOAT_EQ(a->mPos[2], 72.0f - (54.0f - 60.0f));
    for (uint32_t mark : editor->mPieceMarks) EXPECT_EQ(mark, 0u);

    // Turned past the map's edge or onto another part: refused, nothing moves.
    g_HexMap.mResetPartSlots();
    editor->mRecord.partCount = 0;
    PlacePart(0, kPcLong, 0, 0, 0, 0);
    EXPECT_EQ(editor->mRotatePart(0, 90), 0) << "the turned part would start at x -1";
    EXPECT_EQ(g_HexMap.m_partSlots[0].rotation, 0);
}

// Removing every part frees each used slot, empties the rectangles and
// brings the record's part count to 0.
TEST_F(MapPieces, RemovingEveryPartFreesTheSlots) {
    PlacePart(0, kPcSquare, 2, 0, 2, 0);
    PlacePart(1, kPcLong, 8, -6, 8, 90);
    editor->mAddPartRect(2, 2, 4, 4);
    editor->mAddPartRect(8, 8, 11, 10);
    editor->mRemoveAllParts();
    EXPECT_EQ(g_HexMap.m_partSlots[0].record, -1);
    EXPECT_EQ(g_HexMap.m_partSlots[1].record, -1);
    EXPECT_EQ(g_HexMap.m_partMeshCount, 0);
    EXPECT_EQ(editor->mRecord.partCount, 0);
    EXPECT_EQ(editor->mPartRectCount, 0);
    PutCursor(2, 2);
    editor->mSelectUnderCursor(0);
    EXPECT_EQ(editor->mPartSelected, 0);
}

// Two objects of classes 5210 and 5211 side by side fail the area check
// with English or French text and pass with Japanese; markers sharing a
// cell fail over the whole map.
TEST_F(MapPieces, TheAreaCheckFollowsTheTextLanguageForObjects) {
    clsCharacter* a = Piece(3, 0, 4, 4);
    clsCharacter* b = Piece(4, 1, 5, 4);
    a->mRecord->classId = 5210;
    b->mRecord->classId = 5211;
    editor->mObjects[0] = a;
    editor->mObjects[1] = b;
    editor->mObjectCount = 2;
    const struct {
        uint32_t language;
        int32_t result;
    } cases[] = {{0, 0}, {2, 0}, {1, 1}, {3, 1}};
    for (const auto& c : cases) {
        gSetLanguageInfo(gGetLanguageInfo(), c.language);
        EXPECT_EQ(editor->mCheckArea(0, 0, 20, 20), c.result) << c.language;
    }
    EXPECT_EQ(editor->mObjectTouchesSameKind(5, 0.0f, 4, 5210, 1), 1) << "whatever the language";
    EXPECT_EQ(editor->mObjectTouchesSameKind(7, 0.0f, 4, 5210, 1), 0);
    gSetLanguageInfo(gGetLanguageInfo(), 1);
    editor->mRecord.markers[0][0] = 12;
    editor->mRecord.markers[0][2] = 1;
    editor->mRecord.markers[2][0] = 12;
    editor->mRecord.markers[2][2] = 1;
    EXPECT_EQ(editor->mCheckArea(0, 0, 1, 1), 0) << "two markers on one cell, outside the rectangle";
}

// Nine units in one cell pass unless one is a placed character; ten never.
TEST_F(MapPieces, TheStackCheckCountsTheUnitsOfEachCell) {
    // Object units (class family 481), which the cell count takes.
    // (Bare units: no display set-up, so that ten of them fit the scene.)
    auto object = [&](int32_t unit, int32_t record) {
        clsCharacter& u = g_BattleUnits[unit];
        u.mRecord = Record(record, 1010);
        u.mRecord->classFamily = 481;
        u.mActive = 1;
        u.mSetPosition(30.0f, 0.0f, 30.0f);
        gSetUnitCellFromPosition(&u);
        u.mHasHeldCell = 0;
        u.mFootprintCount = 1;
        u.mFootprint[0].dx = u.mFootprint[0].dz = 0;
    };
    for (int32_t i = 0; i < 9; ++i) object(10 + i, i);
    EXPECT_EQ(editor->mCheckStacks(0, 0, 4, 4), 1);
    editor->mCharacters[0] = &g_BattleUnits[10];
    EXPECT_EQ(editor->mCheckStacks(0, 0, 4, 4), 0);
    editor->mCharacters[0] = nullptr;
    object(19, 9);
    EXPECT_EQ(editor->mCheckStacks(0, 0, 4, 4), 0);
    EXPECT_EQ(editor->mCheckStacks(3, 3, 4, 4), 1) << "another cell";
    for (int32_t unit = 10; unit < 20; ++unit) {
        g_BattleUnits[unit].mActive = 0;
        g_BattleUnits[unit].mRecord = nullptr;
    }
}

// The guests go to the battle only with the second marker placed, and only
// from record indices the map holds.
TEST_F(MapPieces, TheGuestsOfAStoredMapGoToTheBattle) {
    auto record = std::make_unique<stcEditedMap>();
    record->mClearSlot();
    stcCharaRecord marker{};
    g_BattleWork.mStoredReinforcements[0] = &marker;
    gMapEditSetBattleGuests(editor.get(), record.get());
    EXPECT_EQ(g_BattleWork.mStoredReinforcements[0], &marker) << "no second marker: nothing changes";
    record->markers[1][2] = 1;
    record->guestLevel[0] = 5;
    record->guestStatus[0] = 2;
    record->guestRecordIndex[0] = 3;
    record->guestLevel[1] = 7;
    record->guestRecordIndex[1] = 15;  // past the map's 15 records
    record->guestLevel[2] = 0;
    record->guestRecordIndex[2] = 4;
    gMapEditSetBattleGuests(editor.get(), record.get());
    EXPECT_EQ(g_BattleWork.mStoredReinforcements[0], &record->units[3]);
    EXPECT_EQ(g_BattleWork.mStoredReinforcementKind[0], 2);
    EXPECT_EQ(g_BattleWork.mStoredReinforcementTurn[0], 5);
    EXPECT_EQ(g_BattleWork.mStoredReinforcements[1], nullptr);
    EXPECT_EQ(g_BattleWork.mStoredReinforcements[2], nullptr);
    std::fill(std::begin(g_BattleWork.mStoredReinforcements), std::end(g_BattleWork.mStoredReinforcements), nullptr);
    std::memset(g_BattleWork.mStoredReinforcementTurn, 0, sizeof g_BattleWork.mStoredReinforcementTurn);
    std::memset(g_BattleWork.mStoredReinforcementKind, 0, sizeof g_BattleWork.mStoredReinforcementKind);
}

// The selection under the cursor: the highest of each list, a character
// before geo symbols and objects, the higher of a geo symbol and an object,
// a marker on the cell, the part holding the cell.
TEST_F(MapPieces, TheSelectionTakesTheHighestPieceOfEachKind) {
    PutCursor(4, 4);
    PlacePart(0, kPcSquare, 4, 0, 4, 0);
    editor->mGeoSymbols[0] = Piece(3, 0, 4, 4, -12.0f);
    editor->mObjects[0] = Piece(4, 1, 4, 4, 0.0f);
    editor->mObjects[1] = Piece(5, 2, 4, 4, -6.0f);
    editor->mRecord.markers[2][0] = 4;
    editor->mRecord.markers[2][1] = 4;
    editor->mRecord.markers[2][2] = 1;
    editor->mSelectUnderCursor(1);
    EXPECT_EQ(editor->mSelGeoSymbol, 0);
    EXPECT_EQ(editor->mSelObject, 1) << "the higher object";
    EXPECT_EQ(editor->mMarker3Selected, 1);
    EXPECT_EQ(editor->mSelPart, 0);
    editor->mSelectUnderCursor(0);
    EXPECT_EQ(editor->mGeoSymbolSelected, 1);
    EXPECT_EQ(editor->mObjectSelected, 0) << "the geo symbol stands higher";
    editor->mCharacters[0] = Piece(6, 3, 4, 4, 0.0f);
    editor->mSelectUnderCursor(0);
    EXPECT_EQ(editor->mSelCharacter, 0);
    EXPECT_EQ(editor->mGeoSymbolSelected + editor->mObjectSelected, 0);
    editor->mCharacters[0]->mPos[1] = 10.0f;  // below the ground: never
    editor->mSelectUnderCursor(0);
    EXPECT_EQ(editor->mCharacterSelected, 0);
}

// ---- the editing field

class MapField : public MapPieces {
protected:
    void SetUp() override {
        MapPieces::SetUp();
        editor->mState = kMapEditField;
        editor->mFieldSetupPending = 0;
        gSetDirectionInputMode(0);  // as the field's set-up leaves it
        PutCursor(4, 4);
    }
    void TearDown() override {
        gSetDirectionInputMode(1);
        MapPieces::TearDown();
    }
    void Frame(const std::set<int32_t>& held, const std::map<int32_t, int32_t>& pressed = {}) {
        cursortest::SetButtons(held, pressed);
        gMapEditFieldStep(editor.get());
    }
};

// Remove takes the first selected of character, start marker, geo symbol,
// second marker, third marker and object; an object goes back to stock.
TEST_F(MapField, RemoveTakesTheFirstSelectedInItsOrder) {
    editor->mGeoSymbols[0] = Piece(3, 0, 4, 4, 0.0f);
    editor->mGeoSymbolCount = 1;
    editor->mObjects[0] = Piece(4, 1, 4, 4, 0.0f);
    editor->mObjectKinds[0] = 7;
    editor->mObjectCount = 1;
    editor->mStartMarkerPlaced = 1;
    editor->mRecord.markers[0][0] = 4;
    editor->mRecord.markers[0][1] = 4;
    editor->mRecord.markers[0][2] = 1;
    Frame({}, {{5, 2}});
    EXPECT_EQ(editor->mStartMarkerPlaced, 0) << "the start marker before the geo symbol";
    EXPECT_EQ(editor->mGeoSymbolCount, 1);
    EXPECT_EQ(editor->mModified, 1);
    EXPECT_EQ(recorder.ses.back(), 3);
    Frame({}, {{5, 2}});
    EXPECT_EQ(editor->mGeoSymbolCount, 0) << "then the geo symbol (as high as the object)";
    EXPECT_EQ(editor->mObjectCount, 1);
    Frame({}, {{5, 2}});
    EXPECT_EQ(editor->mObjectCount, 0);
    EXPECT_EQ(editor->mStock[7], 1);
    EXPECT_EQ(editor->mObjects[0], nullptr);
}

// A gripped part rises every frame while button 3 is held; while it is
// gripped a character under the cursor is not carried until the carry
// button was released once.
TEST_F(MapField, AGrippedPartRisesWhileHeldAndBlocksCarrying) {
    PlacePart(0, kPcSquare, 4, 0, 4, 0);
    for (int32_t frame = 1; frame <= 3; ++frame) {
        Frame({6, 3});
        EXPECT_EQ(editor->mRecord.parts[0].height, -6 * frame);
    }
    EXPECT_EQ(g_EditPartGrip, 1);
    EXPECT_EQ(editor->mModified, 1);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[0], 54.0f) << "the gripped part holds the cursor";
    EXPECT_FLOAT_EQ(g_Cursor.mPos[2], 54.0f);
    editor->mCharacters[0] = Piece(3, 0, 4, 4, -18.0f);
    editor->mCharacterCount = 1;
    Frame({6});
    EXPECT_EQ(editor->mState, kMapEditField) << "still gripping the part";
    Frame({});
    EXPECT_EQ(g_EditPartGrip, 0);
    Frame({6});
    EXPECT_EQ(editor->mState, kMapEditCarry);
    EXPECT_EQ(editor->mCarryReturnState, kMapEditField);
}

// Decide: a character opens its options, a free cell the last list screen
// (in the compact layout list 7 becomes 10); button 9 the edit menu.
TEST_F(MapField, DecideAndTheMenuButtonLeaveTheField) {
    editor->mLastPlaceList = 7;
    editor->mLayoutKind = 1;
    Frame({}, {{8, 2}});
    EXPECT_EQ(editor->mState, 10);
    EXPECT_EQ(editor->mLastPlaceList, 10);
    EXPECT_EQ(editor->mOptionReturnState, kMapEditField);
    EXPECT_EQ(editor->mPlaceListFromField, 1);
    editor->mState = kMapEditField;
    editor->mCharacters[0] = Piece(3, 0, 4, 4, 0.0f);
    editor->mCharacterCount = 1;
    Frame({}, {{8, 2}});
    EXPECT_EQ(editor->mState, kMapEditCharaMenu);
    editor->mState = kMapEditField;
    Frame({}, {{9, 2}});
    EXPECT_EQ(editor->mState, kMapEditEditMenu);
    EXPECT_EQ(recorder.ses.back(), 7);
}

// Entering a map whose cell (9, 9) is blocked puts the cursor on the first
// free cell, x by x and then z by z.
TEST_F(MapField, ABlockedCursorCellMovesToTheFirstFreeCell) {
    for (int32_t x = 0; x < 20; ++x)
        for (int32_t z = 0; z < 20; ++z) g_HexMap.m_cellAttr[clsHexMap::mCellIndex(x, z)] = 1;
    g_HexMap.m_cellAttr[clsHexMap::mCellIndex(3, 7)] = 0;
    g_HexMap.m_cellAttr[clsHexMap::mCellIndex(5, 1)] = 0;
    PutCursor(9, 9);
    gMapEditCursorToFreeCell();
    EXPECT_FLOAT_EQ(g_Cursor.mPos[0], 42.0f);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[2], 90.0f);
    PutCursor(5, 1);
    gMapEditCursorToFreeCell();
    EXPECT_FLOAT_EQ(g_Cursor.mPos[0], 66.0f) << "a free cell keeps the cursor";
}

// The list step's scroll bar: a list that fits its rows ignores it; a
// longer one maps the pointer's share of the bar less its thumb (200 less
// 8 x 200 / 15 = 94 pixels) onto the first rows 0-7, on a press or a drag
// with the button held; a pointer beside the bar changes nothing.
TEST_F(MapField, TheListScrollBarOnlyScrollsALongerList) {
    int16_t cursor = 0, top = 0;
    cursortest::TheInput().mouseX = 915;
    cursortest::TheInput().mouseY = 65 + 100;
    cursortest::TheInput().mouseBits = 0x1;
    gMapEditListStep(&cursor, &top, 8, 8, 628, 912, 69, 912, 65, 200);
    EXPECT_EQ(top, 0);
    cursortest::TheInput().mouseBits = 0x1;
    gMapEditListStep(&cursor, &top, 0, 8, 628, 912, 69, 912, 65, 200);
    EXPECT_EQ(top, 0);
    const struct {
        const char* name;
        int32_t x, y;
        uint32_t bits;
        bool moved;
        int16_t top;
    } cases[] = {
        {"a press half way down the thumb's span", 915, 65 + 47, 0x1, false, 3},
        {"a press past the span", 915, 65 + 100, 0x1, false, 7},
        {"a drag to the bar's top", 915, 65, 0x2, true, 0},
        {"the button held without a move", 915, 65 + 94, 0x2, false, 0},
        {"a press beside the bar", 940, 65 + 94, 0x1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cursortest::TheInput().mouseX = c.x;
        cursortest::TheInput().mouseY = c.y;
        cursortest::TheInput().mouseBits = c.bits;
        cursortest::TheInput().mouseMoved = c.moved;
        gMapEditListStep(&cursor, &top, 15, 8, 628, 912, 69, 912, 65, 200);
        EXPECT_EQ(top, c.top);
    }
    cursortest::TheInput() = {};
}

}  // namespace map_pieces_test
