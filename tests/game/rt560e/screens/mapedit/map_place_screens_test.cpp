// The map editor's screens that fill the map: the refusal rules of
// characters, geo symbols, panels, markers and objects, the removals and
// the leader, driven through the steps with the program's game buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "anm/anm_play.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/screens/mapedit/map_edit.h"
#include "game/rt560e/screens/mapedit/map_place_screens.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/edit_recorder.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

namespace map_place_screens_test {

using edit_test::EditRecorder;

// Each id here gets its own digits as its text, so a test can read a shown message as an id:
// "80307" is text 80307, and "20110|20376" is a message built from two texts.
constexpr uint32_t kTextIds[] = {20097, 20104, 20110, 20113, 20169, 20376, 80273, 80274, 80302, 80303, 80304,
                                 80305, 80306, 80307, 80308, 80309, 80310, 80314, 80315, 80316, 80317, 80318,
                                 80319, 80320, 80334, 80335, 80336, 80337, 80338, 80339,
                                 50136, 50141, 500056, 500058};

// Fixture that points the global editor, roster, shop table, texts and map at known test data, and
// puts the old values back afterwards. The tests call the step functions directly and read the
// results from the editor's fields and from the recorder of sounds, messages and help bars.
class PlaceScreens : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        saved = g_MapEdit;
        editor = std::make_unique<clsMapEdit>();
        // The steps take the editor as an argument, but the global pointer has to name the same
        // object for code that goes through g_MapEdit.
        g_MapEdit = editor.get();
        gSetSePlayedHook(EditRecorder::NoteSe);
        savedOption = gGetOption(0);
        savedLanguage = gGetLanguageInfo()->mTextLanguage;
        // Language 1 is Japanese text, the starting point of every test here. Tests of a language
        // rule switch to 0 (English) or 2 (French) themselves.
        SetLanguage(1);
        std::vector<fixtures::GameTextEntry> entries;
        std::vector<uint32_t> ids(std::begin(kTextIds), std::end(kTextIds));
        // The id list is not in ascending order (50136 follows 80339), so a sorted copy is used to
        // build the text file.
        std::sort(ids.begin(), ids.end());
        for (uint32_t id : ids) entries.push_back({id, 0, std::to_string(id)});
        texts = fixtures::MakeGameStringFile(entries);
        // The bytes are kept in a member rather than a local, so they stay alive until TearDown
        // has unloaded the texts with a null pointer.
        gLoadGameText(texts.data(), texts.size());
        const struct {
            uint16_t id, link;
            // The first two rows are objects, numbered 0 and 1 as kinds in the tests. The last two
            // are geo effects, whose link is one above the effect's index: link 3 is listed as
            // Effect2 and link 33 selects effect 32.
            uint8_t offerEnFr;
        } fields[] = {{100, 4820, 1}, {101, 15100, 1}, {205, 3, 1}, {206, 33, 1}};
        std::vector<fixtures::RowBytes> rows;
        for (const auto& f : fields) {
            fixtures::MapEditShopFields row;
            row.id = f.id;
            row.link = f.link;
            row.offerEnFr = f.offerEnFr;
            rows.push_back(fixtures::MapEditShopRow(row));
        }
        shop = fixtures::MakePlainMember(rows);
        ASSERT_TRUE(gBindDataBase(&g_MapEditShopData, shop.data(), shop.size(), "MapEditShop.dat"));
        savedRoster = g_GameWork.rosterCount;
        // The first four roster records are saved by value before they are overwritten with class
        // 1010, because spawning and removing characters changes flags8500 in them.
        for (int32_t i = 0; i < 4; ++i) {
            rosterSaved[i] = *g_GameWork.mGetCharacter(i);
            *g_GameWork.mGetCharacter(i) = *Record(i, 1010);
        }
        g_GameWork.rosterCount = 4;
        width = g_HexMap.m_width;
        height = g_HexMap.m_height;
        g_HexMap.m_width = g_HexMap.m_height = 20;
        // The whole grid is saved, not just the 20 x 20 cells in use, so TearDown can copy it back
        // without knowing which cells a test changed.
        corners.assign(g_HexMap.m_cornerHeights, g_HexMap.m_cornerHeights + kHexMapGridSize);
        attrs.assign(g_HexMap.m_cellAttr, g_HexMap.m_cellAttr + kHexMapGridSize);
        // Heights grow downwards, so -10 is raised ground. A corner at 0 counts as no ground and
        // refuses placement, which is why every cell of the test map is lifted first and tests set
        // single corners back to 0.
        for (int32_t x = 0; x < 20; ++x)
            for (int32_t z = 0; z < 20; ++z) g_HexMap.m_cornerHeights[clsHexMap::mCellIndex(x, z)] = {-10, -10, -10, -10};
        gResetCellMarkers();
        Cursor(5, 5);
    }
    // Units are released first, while the editor, roster records and tables they were spawned with
    // are still in place. Only active units are released, so a test that fills in bare units has
    // to detach their records itself.
    void TearDown() override {
        for (clsCharacter& unit : g_BattleUnits)
            if (unit.mActive != 0) unit.mRelease();
        gResetCellMarkers();
        std::copy(corners.begin(), corners.end(), g_HexMap.m_cornerHeights);
        std::copy(attrs.begin(), attrs.end(), g_HexMap.m_cellAttr);
        g_HexMap.m_width = width;
        g_HexMap.m_height = height;
        for (int32_t i = 0; i < 4; ++i) *g_GameWork.mGetCharacter(i) = rosterSaved[i];
        g_GameWork.rosterCount = savedRoster;
        g_MapEditShopData.mClear();
        gLoadGameText(nullptr, 0);
        gSetOption(0, savedOption);
        gSetLanguageInfo(gGetLanguageInfo(), savedLanguage);
        gSetSePlayedHook(nullptr);
        // The global pointer goes back before the editor is destroyed, so it does not point at a
        // freed object in between.
        g_MapEdit = saved;
        editor.reset();
        cursortest::ReleaseButtons();
        CursorScene::TearDown();
    }
    // The language is held both in the language info and in option 0. Both are set to the same
    // value so that code reading either one sees the same language.
    static void SetLanguage(uint32_t language) {
        gSetLanguageInfo(gGetLanguageInfo(), language);
        gSetOption(0, static_cast<int32_t>(language));
    }
    // A cell is 12 units wide and the cursor goes to its centre: cell 5 becomes 5 * 12 + 6 = 66.
    // The height is left alone, so tests that depend on it set mPos[1] themselves.
    static void Cursor(int32_t x, int32_t z) {
        g_Cursor.mPos[0] = static_cast<float>(x * 12 + 6);
        g_Cursor.mPos[2] = static_cast<float>(z * 12 + 6);
    }
    // One frame of a step with the button newly pressed (or only held).
    static void Frame(void (*step)(clsMapEdit*), clsMapEdit* e, int32_t button, int32_t pressed = 2) {
        // A negative button runs the step with nothing held. With pressed at 0 the button is held
        // but not newly pressed, which is how a drag over several cells is played.
        if (button < 0) cursortest::ReleaseButtons();
        else cursortest::SetButtons({button}, pressed != 0 ? std::map<int32_t, int32_t>{{button, pressed}}
                                                           : std::map<int32_t, int32_t>{});
        step(e);
        // Buttons are let go after the step, so a later step called without Frame does not see
        // this press.
        cursortest::ReleaseButtons();
    }
    // Writes only the record's entry: cell x, cell z and the placed flag. The editor's own
    // mStartMarkerPlaced is not touched, so this is enough for rules that read the record.
    void PlaceMarker(int32_t marker, int32_t x, int32_t z) {
        editor->mRecord.markers[marker][0] = static_cast<uint8_t>(x);
        editor->mRecord.markers[marker][1] = static_cast<uint8_t>(z);
        editor->mRecord.markers[marker][2] = 1;
    }
    // An empty string means that no message was shown yet. Messages pile up over a test, so an
    // unchanged last message does not prove that a step stayed silent.
    std::string LastMessage() const { return recorder.messages.empty() ? "" : recorder.messages.back().text; }
    // -1 means that no sound was played yet.
    int32_t LastSe() const { return recorder.ses.empty() ? -1 : recorder.ses.back(); }

    std::unique_ptr<clsMapEdit> editor;
    clsMapEdit* saved = nullptr;
    EditRecorder recorder;
    std::vector<uint8_t> texts, shop, attrs;
    std::vector<stcHexVertex> corners;
    stcCharaRecord rosterSaved[4]{};
    int32_t savedRoster = 0, savedOption = 0, width = 0, height = 0;
    uint32_t savedLanguage = 0;
};

// The status cycle of a class with (1010) and without (1020) 13 and 15.
TEST_F(PlaceScreens, StatusCycleWithAndWithout13And15) {
    // The function changes the status in place. Class 1010 goes 7, 13, 15, 26 and class 1020 goes
    // from 7 straight to 26. A status outside the class's cycle is left as it was, so 13 stays 13
    // for class 1020, while 18 is treated as 13 and moves on to 15.
    const struct {
        const char* name;
        int32_t classId;
        int16_t from;
        bool forward;
        int16_t to;
    } cases[] = {{"full: 7 on", 1010, 7, true, 13},    {"full: 15 on", 1010, 15, true, 26},
                 {"full: 27 wraps", 1010, 27, true, 1}, {"full: 1 back", 1010, 1, false, 27},
                 {"18 counts as 13", 1010, 18, true, 15}, {"short: 7 on", 1020, 7, true, 26},
                 {"short: 26 back", 1020, 26, false, 7}, {"outside", 1010, 99, true, 99},
                 {"not in the cycle", 1020, 13, true, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int16_t status = c.from;
        if (c.forward) gNextClassStatus(c.classId, &status);
        else gPrevClassStatus(c.classId, &status);
        EXPECT_EQ(status, c.to);
    }
}

// The leader stays on its unit when one before it goes, and is cleared
// when it goes itself.
TEST_F(PlaceScreens, TheLeaderFollowsRemovals) {
    // The three characters stand in cells 0, 1 and 2 of the first row (x 6, 18 and 30). The return
    // value is the slot in the editor's list, which equals the roster index here because they are
    // spawned in order.
    for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(editor->mSpawnCharacter(i, 6.0f + 12.0f * i, -10.0f, 6.0f, 0), i);
    clsCharacter* leaderUnit = editor->mCharacters[2];
    // The leader is stored as a slot number, not as a unit. Removing slot 0 moves the later
    // characters down by one, so the number has to drop from 2 to 1 to keep naming the same unit.
    editor->mRecord.leader = 2;
    gMapEditRemoveCharacter(editor.get(), 0);
    EXPECT_EQ(editor->mRecord.leader, 1);
    EXPECT_EQ(editor->mCharacters[1], leaderUnit);
    EXPECT_EQ(editor->mCharacterCount, 2);
    // Placing sets this flag in the roster record and removing clears it.
    EXPECT_EQ(g_GameWork.mGetCharacter(0)->flags8500, 0);
    gMapEditRemoveCharacter(editor.get(), 1);
    // 255 stands for no leader. The character left in slot 0 does not take over.
    EXPECT_EQ(editor->mRecord.leader, 255);
    EXPECT_EQ(editor->mCharacterCount, 1);
    // Indices outside the list, below 0 or past the count, are ignored and leave the count alone.
    gMapEditRemoveCharacter(editor.get(), -1);
    gMapEditRemoveCharacter(editor.get(), 5);
    EXPECT_EQ(editor->mCharacterCount, 1);
}

// Geo symbol reasons: later rules win, a blocked cell over all.
TEST_F(PlaceScreens, GeoSymbolRefusalsLaterRulesWin) {
    const struct {
        const char* name;
        bool marker, fifty, blocked, flat;
        int32_t reason;
    } cases[] = {{"free cell", false, false, false, false, 0},
                 {"start marker", true, false, false, false, 1},
                 {"fifty over a marker", true, true, false, false, 5},
                 {"blocked over all", true, true, true, false, 6},
                 {"no ground", false, false, false, true, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one editor and one cell, so the marker flag, the symbol count, the cell
        // attribute and the corner are set anew each time. Otherwise a reason from an earlier case
        // would carry over.
        editor->mRecord.markers[0][2] = 0;
        if (c.marker) PlaceMarker(0, 5, 5);
        // Only the count is set and no symbols are spawned, so the limit is judged by the count
        // and not by the list.
        editor->mGeoSymbolCount = c.fifty ? 50 : 0;
        g_HexMap.mSetCellAttr(5, 5, c.blocked ? 1 : 0);
        // One corner at 0 is enough to count as no ground, even with the other three at -10. It
        // gives the same reason 6 as a blocked cell.
        g_HexMap.m_cornerHeights[clsHexMap::mCellIndex(5, 5)].h[2] = c.flat ? 0.0f : -10.0f;
        EXPECT_EQ(gMapEditGeoSymbolRefusal(editor.get(), 5, 5), c.reason);
    }
    g_HexMap.mSetCellAttr(5, 5, 0);
}

// In the open layout a second symbol of one colour is refused before any
// cell test; the compact layout allows it.
TEST_F(PlaceScreens, ASecondSymbolOfOneColourComesFirstInTheOpenLayout) {
    // The first symbol stands in cell (1, 1), away from the cursor's cell (5, 5), so the refusal
    // can only come from the shared colour 2 and not from a symbol under the cursor.
    ASSERT_GE(editor->mSpawnGeoSymbol(4811, 1, 18.0f, -10.0f, 18.0f, 2, 0, 0), 0);
    editor->mGeoColour = 2;
    editor->mGeoSymbolKind = 4811;
    // With the cell blocked both rules would refuse, and the message shows which one was asked
    // first: 20110 with 20376 for the colour, 80319 for the cell.
    g_HexMap.mSetCellAttr(5, 5, 1);
    Frame(gMapEditGeoSymbolPlaceStep, editor.get(), g_DecideButton);
    EXPECT_EQ(LastMessage(), "20110|20376");
    EXPECT_EQ(LastSe(), 4);
    editor->mLayoutKind = 1;
    Frame(gMapEditGeoSymbolPlaceStep, editor.get(), g_DecideButton);
    EXPECT_EQ(LastMessage(), "80319");
    // Still in the compact layout: with the cell free again, the second symbol of colour 2 is
    // accepted and the count goes to 2.
    g_HexMap.mSetCellAttr(5, 5, 0);
    Frame(gMapEditGeoSymbolPlaceStep, editor.get(), g_DecideButton);
    EXPECT_EQ(editor->mGeoSymbolCount, 2);
    EXPECT_EQ(LastSe(), 1);
    EXPECT_EQ(editor->mModified, 1);
}

// Object test codes in their order.
TEST_F(PlaceScreens, ObjectPlacementTestCodes) {
    // Spawning an object takes one from the stock of its kind, so the stock is filled first. After
    // the spawn below, kind 0 still has 2 left and the no-stock code cannot hide the codes tested
    // next.
    editor->mStock[0] = 3;
    editor->mStock[1] = 3;
    // An object of kind 0 (class 4820) beside the cursor's cell.
    ASSERT_EQ(editor->mSpawnObject(4 * 12, -10, 5 * 12, 0, 1), 0);
    // Cursor() does not set a height, so the cursor is brought level with the neighbouring object
    // before the same-class rule is tried.
    g_Cursor.mPos[1] = editor->mObjects[0]->mPos[1];
    EXPECT_EQ(gMapEditObjectPlaceTest(editor.get(), 0), 0) << "the same class beside it, Japanese text";
    SetLanguage(0);
    EXPECT_EQ(gMapEditObjectPlaceTest(editor.get(), 0), 9) << "English";
    SetLanguage(2);
    EXPECT_EQ(gMapEditObjectPlaceTest(editor.get(), 0), 9) << "French";
    EXPECT_EQ(gMapEditObjectPlaceTest(editor.get(), 1), 0) << "another class";
    SetLanguage(1);
    editor->mLayoutKind = 1;
    EXPECT_EQ(gMapEditObjectPlaceTest(editor.get(), 1), 8) << "a large object in the compact layout";
    editor->mLayoutKind = 0;
    // From here on the causes are added without undoing the earlier ones. The answer goes 5, 3, 2,
    // 1 as ground, stock, marker and object count come in, which shows that each new cause is
    // tested before the ones already there.
    g_HexMap.m_cornerHeights[clsHexMap::mCellIndex(5, 5)].h[0] = 0.0f;
    EXPECT_EQ(gMapEditObjectPlaceTest(editor.get(), 0), 5) << "no ground";
    editor->mStock[0] = 0;
    EXPECT_EQ(gMapEditObjectPlaceTest(editor.get(), 0), 3) << "no stock over no ground";
    PlaceMarker(2, 5, 5);
    EXPECT_EQ(gMapEditObjectPlaceTest(editor.get(), 0), 2) << "a marker over no stock";
    editor->mObjectCount = 32;
    EXPECT_EQ(gMapEditObjectPlaceTest(editor.get(), 0), 1) << "32 objects first";
}

// Sixteen classes placed: a seventeenth is refused, one more of a class
// already placed is not.
TEST_F(PlaceScreens, TheSixteenClassLimitSparesAPlacedClass) {
    // The vector has its full size from the start because the units keep pointers into it, and
    // growing it would move the records.
    std::vector<stcCharaRecord> records(16);
    for (int32_t i = 0; i < 16; ++i) {
        clsCharacter* unit = &g_BattleUnits[120 + i];
        // Sixteen different classes: 5100 and 6001 to 6015. Class 5100 is the one that kind 1
        // counts as already placed, although its shop row has the link 15100. Kind 0 is class
        // 4820, which would be the seventeenth.
        records[static_cast<size_t>(i)].classId = static_cast<int16_t>(i == 0 ? 5100 : 6000 + i);
        unit->mRecord = &records[static_cast<size_t>(i)];
        // All the units stand in cell (18, 18), far from the cursor, so no rule about the cursor's
        // cell or its neighbours gets in the way.
        unit->mPos[0] = unit->mPos[2] = 18 * 12 + 6;
        editor->mObjects[i] = unit;
    }
    editor->mObjectCount = 16;
    editor->mStock[0] = editor->mStock[1] = 5;
    EXPECT_EQ(gMapEditObjectPlaceTest(editor.get(), 0), 4);
    EXPECT_EQ(gMapEditObjectPlaceTest(editor.get(), 1), 0);
    // The units are global while the records belong to this test, so the pointers have to be
    // cleared before the records go out of scope.
    for (clsCharacter*& p : editor->mObjects) {
        if (p != nullptr) p->mRecord = nullptr;
        p = nullptr;
    }
    editor->mObjectCount = 0;
}

// Removing an object gives it back to its stock, never past 99.
TEST_F(PlaceScreens, RemovingAnObjectRefillsItsStockUpTo99) {
    for (int32_t start : {5, 99}) {
        SCOPED_TRACE(start);
        editor->mStock[1] = start;
        ASSERT_EQ(editor->mSpawnObject(6, -10, 6, 1, 1), 0);
        const int32_t after = start - 1;
        EXPECT_EQ(editor->mStock[1], after);
        // The spawn has just taken one, so the stock is put back to its start. Without this the 99
        // case would only go from 98 to 99 and never reach the limit.
        editor->mStock[1] = start;
        gMapEditRemoveObject(editor.get(), 0);
        EXPECT_EQ(editor->mStock[1], start == 99 ? 99 : start + 1);
        EXPECT_EQ(editor->mObjectCount, 0);
        EXPECT_EQ(editor->mObjects[0], nullptr);
    }
}

// A removed bottom unit lowers what stands on it by its stack height.
TEST_F(PlaceScreens, RemovingTheBottomSymbolLowersTheStack) {
    ASSERT_GE(editor->mSpawnGeoSymbol(4811, 1, 30.0f, -10.0f, 30.0f, 0, 0, 0), 0);
    ASSERT_EQ(editor->mSpawnObject(30, -10, 30, 0, 1), 0);
    clsCharacter* symbol = editor->mGeoSymbols[0];
    clsCharacter* object = editor->mObjects[0];
    symbol->mGroundY = -10.0f;
    const float lift = symbol->mClassHeight;
    // The object is put on top of the symbol by hand. Up is negative, so the symbol's height is
    // subtracted: a height of 6 would give -16, and removing the symbol brings it back to -10.
    // Both the position and the ground height have to follow.
    object->mPos[1] = object->mGroundY = -10.0f - lift;
    gMapEditRemoveGeoSymbol(editor.get(), 0);
    EXPECT_FLOAT_EQ(object->mPos[1], -10.0f);
    EXPECT_FLOAT_EQ(object->mGroundY, -10.0f);
    EXPECT_EQ(editor->mGeoSymbolCount, 0);
}

// Painting: each entered cell once, repainting keeps the count, 512
// refuses with one popup a press, erasing a bare cell is refused.
TEST_F(PlaceScreens, PaintingCountsEachCellOnce) {
    editor->mPanelColour = 2;
    auto paint = [&](int32_t x, int32_t z, int32_t pressed) {
        Cursor(x, z);
        Frame(gMapEditPanelPaintStep, editor.get(), g_DecideButton, pressed);
    };
    // A press, then the button held on the same cell, then a drag to the next cell. The second
    // frame adds nothing, so three frames make two panels.
    paint(3, 3, 2);
    paint(3, 3, 0);
    paint(4, 3, 0);
    EXPECT_EQ(editor->mGeoPanelCount, 2);
    EXPECT_EQ(gGetCellMarker(4, 3), 2);
    editor->mPanelColour = 5;
    paint(3, 3, 2);
    EXPECT_EQ(editor->mGeoPanelCount, 2);
    EXPECT_EQ(gGetCellMarker(3, 3), 5);
    // Only the count is raised to its limit; no further cells are painted. The press on (6, 6)
    // shows the message, and dragging on to (7, 6) with the button still held does not show it
    // again.
    editor->mGeoPanelCount = 512;
    const size_t before = recorder.messages.size();
    paint(6, 6, 2);
    paint(7, 6, 0);
    EXPECT_EQ(recorder.messages.size(), before + 1);
    EXPECT_EQ(LastMessage(), "80307");
    EXPECT_EQ(gGetCellMarker(6, 6), kCellMarkerNone);
    // Back to the real number of panels, (3, 3) and (4, 3), so that the erase below can be seen to
    // bring it to 1.
    editor->mGeoPanelCount = 2;
    Cursor(9, 9);
    // Button 5 erases. Cell (9, 9) has no panel, so the refusal sound 4 is expected and the count
    // stays as it is.
    Frame(gMapEditPanelPaintStep, editor.get(), 5);
    EXPECT_EQ(LastSe(), 4);
    Cursor(3, 3);
    Frame(gMapEditPanelPaintStep, editor.get(), 5);
    EXPECT_EQ(LastSe(), 3);
    EXPECT_EQ(editor->mGeoPanelCount, 1);
    EXPECT_EQ(gGetCellMarker(3, 3), kCellMarkerNone);
}

// Markers: placed again elsewhere they move; flat ground refuses; a marker
// on a panel removes it.
TEST_F(PlaceScreens, MarkersMoveRefuseFlatGroundAndClearPanels) {
    editor->mMarkerKind = 0;
    Cursor(2, 2);
    Frame(gMapEditMarkerPlaceStep, editor.get(), g_DecideButton);
    EXPECT_EQ(editor->mStartMarkerPlaced, 1);
    EXPECT_EQ(editor->mRecord.markers[0][0], 2);
    // The panel is written straight into the cell, past the painting step, so the editor's count
    // has to be raised by hand. Placing the marker then clears the cell and takes the count back
    // to 0.
    gSetCellMarker(6, 4, 3);
    editor->mGeoPanelCount = 1;
    Cursor(6, 4);
    Frame(gMapEditMarkerPlaceStep, editor.get(), g_DecideButton);
    // There is one record entry for each marker kind, so placing it again overwrites the cell (2,
    // 2) instead of adding a second start marker.
    EXPECT_EQ(editor->mRecord.markers[0][0], 6);
    EXPECT_EQ(editor->mRecord.markers[0][1], 4);
    EXPECT_EQ(gGetCellMarker(6, 4), kCellMarkerNone);
    EXPECT_EQ(editor->mGeoPanelCount, 0);
    // On its own cell it is under the cursor: refused.
    Frame(gMapEditMarkerPlaceStep, editor.get(), g_DecideButton);
    EXPECT_EQ(LastMessage(), "80302");
    // A single corner at 0 makes the cell refuse. The stored cell stays at x 6, which shows that a
    // refused move keeps the old place.
    g_HexMap.m_cornerHeights[clsHexMap::mCellIndex(8, 8)].h[1] = 0.0f;
    Cursor(8, 8);
    Frame(gMapEditMarkerPlaceStep, editor.get(), g_DecideButton);
    EXPECT_EQ(LastMessage(), "80339");
    EXPECT_EQ(editor->mRecord.markers[0][0], 6);
}

// Character placement: 15 together with the guests refuses a free cell; a
// blocked cell refuses over all.
TEST_F(PlaceScreens, CharacterPlacementRefusals) {
    editor->mRosterCursor = 0;
    editor->mState = 5;
    // 14 characters and 1 guest reach the shared limit of 15. Only the counts are set, as in the
    // symbol limit test, and no units are spawned.
    editor->mCharacterCount = 14;
    editor->mGuestCount = 1;
    Cursor(7, 7);
    Frame(gMapEditCharacterPlaceStep, editor.get(), g_DecideButton);
    EXPECT_EQ(LastMessage(), "20097");
    EXPECT_EQ(editor->mState, 5);
    // The counts are still at the limit here, so message 80302 instead of 20097 shows that the
    // blocked cell wins when both rules apply.
    g_HexMap.mSetCellAttr(7, 7, 1);
    Frame(gMapEditCharacterPlaceStep, editor.get(), g_DecideButton);
    EXPECT_EQ(LastMessage(), "80302");
    g_HexMap.mSetCellAttr(7, 7, 0);
    // Both counts go back to 0 so that the new character fits and lands in slot 0. A successful
    // placement leaves state 5 for state 4, while a refusal stays in 5.
    editor->mCharacterCount = 0;
    editor->mGuestCount = 0;
    Frame(gMapEditCharacterPlaceStep, editor.get(), g_DecideButton);
    EXPECT_EQ(editor->mCharacterCount, 1);
    EXPECT_EQ(editor->mState, 4);
    EXPECT_EQ(editor->mRosterUnitShown, 1);
    ASSERT_NE(editor->mCharacters[0], nullptr);
    EXPECT_EQ(g_GameWork.mGetCharacter(0)->flags8500, 1);
}

// The geo effect list: the bought effects, their GE.dat names in the help
// bar, and the compact layout refusing effect 32.
TEST_F(PlaceScreens, GeoEffectListReadsTheNamesAndRefusesInTheCompactLayout) {
    std::vector<fixtures::RowBytes> rows;
    // Forty rows, because effect 32 has to exist in the table. Each name carries its index, so the
    // help bar shows which row was read.
    for (int32_t i = 0; i < 40; ++i) rows.push_back(fixtures::GeoEffectRow("Effect" + std::to_string(i), 1));
    std::vector<uint8_t> ge = fixtures::MakePlainMember(rows);
    ASSERT_TRUE(gBindDataBase(&g_GeoEffectDat, ge.data(), ge.size(), "GE.dat"));
    gSetGameFlag(2000);
    editor->mState = 10;
    gMapEditGeoEffectStep(editor.get());
    ASSERT_FALSE(recorder.helpBars.empty());
    // The first listed effect has link 3 and reads row 2. In Japanese text 50136 comes before the
    // name; in English the name comes first, followed by a space and text 500056.
    EXPECT_EQ(recorder.helpBars.back(), "50136Effect2");
    SetLanguage(0);
    gMapEditGeoEffectStep(editor.get());
    EXPECT_EQ(recorder.helpBars.back(), "Effect2 500056");
    // Effect 32 (the second row) in the compact layout.
    editor->mLayoutKind = 1;
    editor->mGeoListCursor = 1;
    Frame(gMapEditGeoEffectStep, editor.get(), g_DecideButton);
    EXPECT_EQ(LastMessage(), "20169");
    EXPECT_EQ(editor->mState, 10);
    editor->mLayoutKind = 0;
    Frame(gMapEditGeoEffectStep, editor.get(), g_DecideButton);
    EXPECT_EQ(editor->mState, 11);
    EXPECT_EQ(editor->mGeoEffect, 32);
    gClearGameFlag(2000);
    // The table is bound to bytes in a local vector, so it is cleared before the vector goes away.
    g_GeoEffectDat.mClear();
}

// Carrying a character: never onto another character or a marker, nothing
// in its own cell, a free cell takes it; letting go returns to the screen.
TEST_F(PlaceScreens, CarryingACharacterCellByCell) {
    // The characters stand in cells (3, 3) and (5, 3), with a marker on (4, 4). That leaves (4, 3)
    // between them as the free cell of the last case.
    ASSERT_EQ(editor->mSpawnCharacter(0, 3 * 12 + 6.0f, -10.0f, 3 * 12 + 6.0f, 0), 0);
    ASSERT_EQ(editor->mSpawnCharacter(1, 5 * 12 + 6.0f, -10.0f, 3 * 12 + 6.0f, 0), 1);
    PlaceMarker(1, 4, 4);
    clsCharacter* carried = editor->mCharacters[0];
    editor->mState = kMapEditCarry;
    editor->mCarryReturnState = 5;
    const struct {
        const char* name;
        int32_t x, z;
        int32_t endX;
    } cases[] = {{"own cell", 3, 3, 3}, {"another character", 5, 3, 3}, {"a marker", 4, 4, 3}, {"a free cell", 4, 3, 4}};
    // The carried character is not put back between cases. The first three leave it in column 3,
    // so the last case still starts from its first cell and ends in column 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The selection is filled in by hand in each round, so character 0 is the one being
        // carried wherever the cursor has been put.
        editor->mCharacterSelected = 1;
        editor->mSelCharacter = 0;
        editor->mGeoSymbolSelected = editor->mObjectSelected = 0;
        editor->mStartMarkerSelected = editor->mMarker2Selected = editor->mMarker3Selected = 0;
        Cursor(c.x, c.z);
        cursortest::SetButtons({6});
        gMapEditCarryStep(editor.get());
        // Dividing by 12 and cutting off the fraction gives the cell: 42 / 12 = 3.5 is cell 3, and
        // 54 / 12 = 4.5 is cell 4.
        EXPECT_EQ(static_cast<int32_t>(carried->mPos[0] / 12.0f), c.endX);
        EXPECT_EQ(editor->mState, kMapEditCarry);
    }
    EXPECT_FLOAT_EQ(carried->mPos[0], 4 * 12 + 6.0f);
    ASSERT_NE(carried->mIconPlayer, nullptr);
    // The icon has a position of its own and has to be moved along with the unit.
    EXPECT_FLOAT_EQ(carried->mIconPlayer->position[0], 4 * 12 + 6.0f);
    cursortest::ReleaseButtons();
    // With the carry button up the step ends the carry and goes back to the state kept in
    // mCarryReturnState.
    gMapEditCarryStep(editor.get());
    EXPECT_EQ(editor->mState, 5);
}

// Carrying into a crowded cell or beside an object of the same class: no
// ninth unit ever enters; with eight there only a character may, unless a
// character already stands in it; an object may not go beside another of
// its class (5210 and 5211 counting as one) in English or French, but may
// in Japanese.
TEST_F(PlaceScreens, CarryingIntoAFullCellOrBesideTheSameClass) {
    ASSERT_EQ(editor->mSpawnCharacter(0, 3 * 12 + 6.0f, -10.0f, 3 * 12 + 6.0f, 0), 0);
    editor->mStock[0] = 5;
    ASSERT_EQ(editor->mSpawnObject(3 * 12, -10, 5 * 12, 0, 1), 0);
    // This second object stays in cell (12, 12) as the neighbour for the same-class cases. The
    // three carried pieces start in column 3, in rows 3, 5 and 7, clear of it and of the crowded
    // cell.
    ASSERT_EQ(editor->mSpawnObject(12 * 12, -10, 12 * 12, 0, 1), 1);
    ASSERT_GE(editor->mSpawnGeoSymbol(4811, 1, 3 * 12 + 6.0f, -10.0f, 7 * 12 + 6.0f, 0, 0, 0), 0);
    // The load of cell (8, 8): object units standing in it.
    std::vector<stcCharaRecord> load(9);
    // Turns on the first n of nine bare units in cell (8, 8) and turns the rest off, so one call
    // moves from any load to another. The cell numbers are written directly along with the
    // position, since these units are not spawned.
    auto fill = [&](int32_t n) {
        for (int32_t i = 0; i < 9; ++i) {
            clsCharacter& u = g_BattleUnits[140 + i];
            u.mActive = u.mPresent = u.mVisible = i < n ? 1 : 0;
            u.mRecord = &load[static_cast<size_t>(i)];
            load[static_cast<size_t>(i)].classFamily = 481;
            load[static_cast<size_t>(i)].hp = 10;
            u.mFootprintCount = 1;
            u.mFootprint[0] = {0, 0};
            u.mCellX = u.mCellZ = 8;
            u.mPos[0] = u.mPos[2] = 8 * 12 + 6.0f;
            u.mPos[1] = -10.0f;
        }
    };
    enum Carried { kCharacter, kObject, kSymbol };
    // In the last four cases only the language and the distance change: (12, 11) touches the
    // object in (12, 12), while (12, 10) leaves one cell between them and is allowed even in
    // English.
    const struct {
        const char* name;
        int32_t load;
        bool characterThere;
        Carried carried;
        int32_t x, z;
        uint32_t language;
        bool moves;
    } cases[] = {
        {"a ninth unit: a character", 9, false, kCharacter, 8, 8, 1, false},
        {"a ninth unit: an object", 9, false, kObject, 8, 8, 1, false},
        {"eight there: a character enters", 8, false, kCharacter, 8, 8, 1, true},
        {"eight there: an object enters with no character there", 8, false, kObject, 8, 8, 1, true},
        {"eight and a character there: an object", 8, true, kObject, 8, 8, 1, false},
        {"eight and a character there: a geo symbol", 8, true, kSymbol, 8, 8, 1, false},
        {"beside an object of its class, Japanese", 0, false, kObject, 12, 11, 1, true},
        {"beside an object of its class, English", 0, false, kObject, 12, 11, 0, false},
        {"beside an object of its class, French", 0, false, kObject, 12, 11, 2, false},
        {"two cells off an object of its class, English", 0, false, kObject, 12, 10, 0, true},
    };
    clsCharacter* character = editor->mCharacters[0];
    clsCharacter* object = editor->mObjects[0];
    clsCharacter* symbol = editor->mGeoSymbols[0];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill(c.load);
        SetLanguage(c.language);
        character->mPos[0] = character->mPos[2] = 3 * 12 + 6.0f;
        // The character in the crowded cell is the editor's own character 0, moved there on top of
        // the eight loaded units.
        if (c.characterThere) character->mPos[0] = character->mPos[2] = 8 * 12 + 6.0f;
        object->mPos[0] = 3 * 12 + 6.0f;
        object->mPos[2] = 5 * 12 + 6.0f;
        symbol->mPos[0] = 3 * 12 + 6.0f;
        symbol->mPos[2] = 7 * 12 + 6.0f;
        clsCharacter* unit = c.carried == kCharacter ? character : c.carried == kObject ? object : symbol;
        // The start is remembered because a refused carry has to leave the piece exactly where it
        // was.
        const float fromX = unit->mPos[0], fromZ = unit->mPos[2];
        editor->mCharacterSelected = c.carried == kCharacter ? 1 : 0;
        editor->mObjectSelected = c.carried == kObject ? 1 : 0;
        editor->mGeoSymbolSelected = c.carried == kSymbol ? 1 : 0;
        editor->mSelCharacter = editor->mSelObject = editor->mSelGeoSymbol = 0;
        editor->mStartMarkerSelected = editor->mMarker2Selected = editor->mMarker3Selected = 0;
        editor->mState = kMapEditCarry;
        editor->mCarryReturnState = kMapEditField;
        Cursor(c.x, c.z);
        // The cursor is set to the ground height of -10, the height at which the pieces were
        // spawned.
        g_Cursor.mPos[1] = -10.0f;
        cursortest::SetButtons({6});
        gMapEditCarryStep(editor.get());
        cursortest::ReleaseButtons();
        if (c.moves) {
            EXPECT_FLOAT_EQ(unit->mPos[0], c.x * 12 + 6.0f);
            EXPECT_FLOAT_EQ(unit->mPos[2], c.z * 12 + 6.0f);
        } else {
            EXPECT_FLOAT_EQ(unit->mPos[0], fromX);
            EXPECT_FLOAT_EQ(unit->mPos[2], fromZ);
        }
    }
    // With a load of 0 all nine units are inactive, so TearDown does not release them. Their
    // record pointers are cleared as well because the records are local to this test.
    fill(0);
    for (int32_t i = 0; i < 9; ++i) g_BattleUnits[140 + i].mRecord = nullptr;
}

// A placed character's options: decide on the status row steps the status
// through its class's cycle; the last row removes the character.
TEST_F(PlaceScreens, CharacterOptionsStepTheStatusAndRemove) {
    ASSERT_EQ(editor->mSpawnCharacter(0, 30.0f, -10.0f, 30.0f, 0), 0);
    editor->mSelCharacter = 0;
    editor->mCharacterSelected = 1;
    editor->mCharaSubScreen = 255;
    editor->mState = kMapEditCharaMenu;
    editor->mCharaMenuReturnState = 4;
    clsCharacter* unit = editor->mCharacters[0];
    // The character has class 1010, whose cycle includes 13, so one step from 7 gives 13. A class
    // such as 1020 would go to 26.
    unit->mAiType = 7;
    Frame(gMapEditCharaMenuStep, editor.get(), g_DecideButton);
    EXPECT_EQ(unit->mAiType, 13);
    EXPECT_EQ(LastSe(), 2);
    // Row 5 is the removal row. Once the character is gone the menu has nothing to show, so the
    // step returns to state 4 as set in mCharaMenuReturnState.
    editor->mCharaMenuCursor = 5;
    Frame(gMapEditCharaMenuStep, editor.get(), g_DecideButton);
    EXPECT_EQ(editor->mCharacterCount, 0);
    EXPECT_EQ(editor->mState, 4);
    EXPECT_EQ(LastSe(), 3);
}

}  // namespace map_place_screens_test
