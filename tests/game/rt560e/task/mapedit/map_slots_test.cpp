// The map editor's stored slots (choose, delete, copy), its shop and the
// unlocks of its rows, the test battle's slot choice and hand-over, and
// clearing one kind of content with the re-seat, driven through task 48's
// own states with the program's game buttons.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/item_world_units.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/mapedit/map_edit.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/task/mapedit/map_clear.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "game/rt560e/task/mapedit/map_shop.h"
#include "game/rt560e/task/mapedit/map_slots.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/edit_recorder.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/hexmap/flat_map.h"

namespace map_slots_test {

using edit_test::EditRecorder;

// Drives the editor's stored slots, shop, test battle and clear screens one frame at a time.
// SlotScene installs a fresh editor, empties the stored maps and starts the editor task; a test
// then sets mState directly, and Press or Idle runs MapEditTask(1) once. Results are read from the
// editor, g_GameWork, the game flags and the recorded sounds and messages. SlotCheck and
// ShopUnlocks work without that fixture: the first checks one damaged slot directly, the second
// binds its own shop table and restores the globals itself.
constexpr int32_t kDecide = 8, kCancel = 7, kUp = 3, kDown = 1, kDelete = 9, kCopy = 6;
// A bit of the input's mouseBits. Idle and Press set the mouse bits for one frame and then zero
// them.
constexpr uint32_t kWheelDown = 0x400000;

class SlotScene : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        saved = g_MapEdit;
        editor = std::make_unique<clsMapEdit>();
        g_MapEdit = editor.get();
        width = g_HexMap.m_width;
        height = g_HexMap.m_height;
        savedPoints = g_GameWork.editPoints;
        std::memcpy(savedOwned, g_GameWork.block3203208, sizeof savedOwned);
        savedLanguage = gGetOption(0);
        gSetOption(0, 1);
        gSetSePlayedHook(EditRecorder::NoteSe);
        // The stored maps are emptied and not saved. TearDown empties them again, so no filled
        // slot reaches another test.
        for (stcEditedMap& slot : g_GameWork.editedMaps) slot.mClearSlot();
        texts = fixtures::MakeGameStringFile({{20022, 0, "Too dear"},
                                              {20099, 0, "Full"},
                                              {20181, 0, "Not stored"},
                                              {20222, 0, "Nothing"},
                                              {20272, 0, "Bought"},
                                              {20311, 0, "to deploy"},
                                              {20313, 0, "Nobody"},
                                              {20316, 0, "Cleared"}});
        gLoadGameText(texts.data(), texts.size());
        // Step 0 starts the task with g_MapEdit already pointing at the new editor. The sounds
        // noted up to then are dropped, so LastSe reports only what the test itself causes.
        MapEditTask(0);
        recorder.ses.clear();
    }
    void TearDown() override {
        gLoadGameText(nullptr, 0);
        gSetSePlayedHook(nullptr);
        for (stcEditedMap& slot : g_GameWork.editedMaps) slot.mClearSlot();
        g_MapEditShopData.mClear();
        // The flags are global and a test can set or buy several of them. Each one noted in
        // touchedFlags is cleared here, including when the test failed halfway.
        for (int32_t flag : touchedFlags) gClearGameFlag(flag);
        g_GameWork.editPoints = savedPoints;
        std::memcpy(g_GameWork.block3203208, savedOwned, sizeof savedOwned);
        gSetOption(0, savedLanguage);
        gStartFade(0, 0);
        g_HexMap.m_width = width;
        g_HexMap.m_height = height;
        g_MapEdit = saved;
        editor.reset();
        // These counters and switches are globals, not members of the editor, so destroying the
        // editor would leave them running into the next test.
        g_MapEditKindClearFrame = g_MapEditResetFrame = g_MapEditClearFrame = 0;
        g_MapEditSubMenuOpen = 0;
        g_MapEditNewMapRunning = 0;
        g_EditorSceneFlag = 0;
        cursortest::ReleaseButtons();
        cursortest::TheInput() = {};
        CursorScene::TearDown();
    }
    // One frame with one button pressed. Buttons and mouse bits are cleared afterwards, so two
    // calls in a row are two separate presses.
    void Press(int32_t button, uint32_t mouse = 0) {
        cursortest::SetButtons({}, {{button, 2}});
        cursortest::TheInput().mouseBits = mouse;
        MapEditTask(1);
        cursortest::TheInput().mouseBits = 0;
        cursortest::ReleaseButtons();
    }
    // One frame without setting a button. Tests use it to count frames or to let a running state
    // go on.
    void Idle(uint32_t mouse = 0) {
        cursortest::TheInput().mouseBits = mouse;
        MapEditTask(1);
        cursortest::TheInput().mouseBits = 0;
    }
    int32_t LastSe() const { return recorder.ses.empty() ? -1 : recorder.ses.back(); }
    std::string LastMessage() const { return recorder.messages.empty() ? "" : recorder.messages.back().text; }
    // A slot holding a map: the start marker present and some bytes set.
    static void FillSlot(stcEditedMap& slot, uint8_t seed) {
        // Clearing first gives the fields not set below their defaults, such as texture 358 and
        // leader 255.
        slot.mClearSlot();
        slot.markers[0][0] = 3;
        slot.markers[0][1] = 4;
        // The third byte is the presence mark of the start marker, and it is what makes the slot
        // count as holding a map.
        slot.markers[0][2] = 1;
        slot.mapId = 1801;
        // Seed 3 gives 63, which differs from the cleared slot's 56, so a delete that left the old
        // value would show.
        slot.bgm = static_cast<uint8_t>(60 + seed);
        slot.deployLimit = 5;
        slot.characterCount = 0;
        std::snprintf(slot.name, sizeof slot.name, "Map %u", seed);
        // The product is cut to eight bits: with seed 5, entry 52 is 260 and is stored as 4. Slots
        // filled with different seeds therefore differ in their bytes, which the copy test needs.
        for (size_t i = 0; i < sizeof slot.layoutList; ++i) slot.layoutList[i] = static_cast<uint8_t>(i * seed);
    }
    void BindShop(const std::vector<fixtures::MapEditShopFields>& fields) {
        std::vector<fixtures::RowBytes> rows;
        for (const auto& f : fields) {
            rows.push_back(fixtures::MapEditShopRow(f));
            // A row uses two flags: its own number once it is bought, and 2000 plus that number
            // for being on sale. A row with flagNo 60 therefore notes 60 and 2060.
            touchedFlags.push_back(f.flagNo);
            touchedFlags.push_back(2000 + f.flagNo);
        }
        // The packed rows are kept in a member, so they outlive this function while the table is
        // bound to them.
        shop = fixtures::MakePlainMember(rows);
        ASSERT_TRUE(gBindDataBase(&g_MapEditShopData, shop.data(), shop.size(), "MapEditShop.dat"));
    }
    static fixtures::MapEditShopFields Row(uint16_t id, uint16_t link, int16_t flagNo, int64_t price) {
        fixtures::MapEditShopFields f;
        f.id = id;
        f.link = link;
        f.flagNo = flagNo;
        f.price = price;
        f.name = "Row " + std::to_string(id);
        return f;
    }

    std::unique_ptr<clsMapEdit> editor;
    clsMapEdit* saved = nullptr;
    int32_t width = 0, height = 0, savedLanguage = 0;
    int64_t savedPoints = 0;
    // The owned count of each object, one byte per kind. SetUp saves them because the shop tests
    // write to them.
    uint8_t savedOwned[100] = {};
    std::vector<uint8_t> texts, shop;
    // Flag numbers for TearDown to clear. A test that sets a flag outside BindShop's rows adds it
    // here itself.
    std::vector<int32_t> touchedFlags;
    EditRecorder recorder;
};

// ---- the slot screen

TEST_F(SlotScene, DeletingLeavesTheDefaultsAndItsFlagCleared) {
    FillSlot(g_GameWork.editedMaps[1], 3);
    // The flag that goes with slot 1. The copy test uses 3795 for slot 2, so the number is 3793
    // plus the slot index.
    gSetGameFlag(3794);
    touchedFlags.push_back(3794);
    editor->mState = kMapEditSlots;
    Press(kDown);
    ASSERT_EQ(editor->mSlotCursor, 1);
    Press(kDelete);
    EXPECT_EQ(editor->mSlotScreenStep, 1);
    EXPECT_EQ(editor->mConfirmCursor, 1) << "the box opens on no";
    EXPECT_EQ(LastSe(), 7);
    // The box opened on no, which is 1, so one step up reaches yes before the decide.
    Press(kUp);
    Press(kDecide);
    EXPECT_EQ(editor->mSlotScreenStep, 0);
    stcEditedMap empty;
    empty.mClearSlot();
    // Compares the whole record, so any byte of the old map left behind fails. The checks below
    // then pin some defaults by value, which the comparison with another cleared slot cannot do.
    EXPECT_EQ(std::memcmp(&g_GameWork.editedMaps[1], &empty, sizeof empty), 0);
    EXPECT_EQ(g_GameWork.editedMaps[1].bgm, 56);
    EXPECT_EQ(g_GameWork.editedMaps[1].leader, 255);
    EXPECT_EQ(g_GameWork.editedMaps[1].deployLimit, 10);
    EXPECT_EQ(g_GameWork.editedMaps[1].textureId, 358);
    EXPECT_EQ(gCheckGameFlag(3794), 0);
    // The emptied slot now starts a new map.
    Press(kDecide);
    EXPECT_EQ(g_MapEditNewMapRunning, 1);
    EXPECT_EQ(g_MapEditSubMenuMode, 1);
}

TEST_F(SlotScene, ACopyIsByteIdenticalAndNeverOntoItself) {
    // The two seeds differ, so the source and the target are unequal until the copy is really
    // made.
    FillSlot(g_GameWork.editedMaps[0], 5);
    FillSlot(g_GameWork.editedMaps[2], 9);
    gSetGameFlag(3795);
    touchedFlags.push_back(3795);
    editor->mState = kMapEditSlots;
    // The cursor is on slot 0, which becomes the source. Step 2 is the choice of the target, step
    // 3 the confirmation.
    Press(kCopy);
    ASSERT_EQ(editor->mSlotScreenStep, 2);
    EXPECT_EQ(editor->mCopySource, 0);
    Press(kDecide);
    EXPECT_EQ(editor->mSlotScreenStep, 2) << "onto itself refused";
    EXPECT_EQ(LastSe(), 4);
    // One step up from slot 0 wraps round to slot 2, the last of the three.
    Press(kUp);
    ASSERT_EQ(editor->mSlotCursor, 2);
    Press(kDecide);
    ASSERT_EQ(editor->mSlotScreenStep, 3);
    // Answering no goes back to choosing the target, not out of the copy. The comparison below
    // shows that slot 2 is still untouched.
    Press(kDecide);  // on no
    EXPECT_EQ(editor->mSlotScreenStep, 2);
    EXPECT_NE(std::memcmp(&g_GameWork.editedMaps[2], &g_GameWork.editedMaps[0], sizeof(stcEditedMap)), 0);
    // The second round: decide opens the box on no again, up moves to yes, and the last decide
    // makes the copy.
    Press(kDecide);
    Press(kUp);
    Press(kDecide);
    EXPECT_EQ(editor->mSlotScreenStep, 0);
    EXPECT_EQ(std::memcmp(&g_GameWork.editedMaps[2], &g_GameWork.editedMaps[0], sizeof(stcEditedMap)), 0);
    // The cursor was on the target, slot 2, and is back at 0 once the copy is done.
    EXPECT_EQ(editor->mSlotCursor, 0);
    EXPECT_EQ(editor->mCopySource, 0);
    EXPECT_EQ(gCheckGameFlag(3795), 0);
    // The function refuses these itself, apart from the screen's own check: a slot onto itself,
    // and index 3, which is past the last slot.
    EXPECT_FALSE(gMapEditCopySlot(1, 1));
    EXPECT_FALSE(gMapEditCopySlot(0, 3));
}

TEST_F(SlotScene, AnEmptySlotRefusesDeleteAndCopyAndAStoredOneOpensTheField) {
    editor->mState = kMapEditSlots;
    for (int32_t button : {kDelete, kCopy}) {
        Press(button);
        EXPECT_EQ(editor->mSlotScreenStep, 0);
        EXPECT_EQ(LastSe(), 4);
    }
    FillSlot(g_GameWork.editedMaps[0], 1);
    // FillSlot stores 1801, the id of a map built from parts. With 1203 the same slot opens on a
    // game map, so its terrain is fixed.
    g_GameWork.editedMaps[0].mapId = 1203;
    Press(kDecide);
    EXPECT_EQ(editor->mState, kMapEditField);
    EXPECT_EQ(editor->mMapSlot, 0);
    EXPECT_EQ(editor->mFixedTerrain, 1) << "a game map's terrain";
    EXPECT_EQ(editor->mRecord.textureId, 358);
    // The state is set back by hand, because the decide above has already left the slot screen.
    editor->mState = kMapEditSlots;
    Press(kCancel);
    EXPECT_EQ(editor->mState, kMapEditMainMenu);
}

// ---- checking a stored slot

TEST(SlotCheck, CountsCellsIndicesAndTheLayoutByteAreHeldToTheRecord) {
    auto slot = std::make_unique<stcEditedMap>();
    slot->mClearSlot();
    // Larger than the parts array. The count has to be cut before the entries are walked, or the
    // walk would run past the array; 64 less the one off the map leaves 63.
    slot->partCount = 900;
    slot->parts[0] = {2, -12, 3, 0, 90};
    slot->parts[1] = {25, 0, 3, 0, 0};  // off the map
    slot->objectCount = 200;
    // Object positions are in map units, not cells. With 12 units to a cell, 30 lies in cell 2 and
    // 300 in cell 25, past a map of 20.
    slot->objects[0] = {4, 0, 30, 0, 30, 0, 0};
    slot->objects[1] = {150, 0, 30, 0, 30, 0, 0};  // no such stock kind
    slot->objects[2] = {4, 0, 300, 0, 30, 0, 0};   // off the map
    // The count is held to kEditedMapCharacters, and dropping the one in cell 40 leaves 14. The
    // other cells are set to 1 so that no second character is dropped.
    slot->characterCount = 99;
    for (int32_t i = 0; i < kEditedMapCharacters; ++i) slot->charaCellX[i] = slot->charaCellZ[i] = 1;
    slot->charaCellX[1] = 40;
    // The level marks the third record, so it can be recognised after moving from index 2 to index
    // 1. The leader is set to the same index and has to move with it.
    slot->units[2].level = 77;
    slot->leader = 2;
    // An index of 200 names no roster entry. The guest's level is cleared along with the index, so
    // no half-filled guest remains.
    slot->guestRecordIndex[0] = 200;
    slot->guestLevel[0] = 5;
    slot->geoSymbolCount = 255;
    slot->panelCount = 60000;
    // The marker's cell lies past the map, so its presence byte is what has to go back to 0.
    slot->markers[2][0] = 30;
    slot->markers[2][2] = 1;
    // An out-of-range layout byte comes back as 41, the value the restore test opens as a compact
    // map with option 4.
    slot->layoutByte = 97;
    slot->textureId = 5;
    // The caller passes the map size, here 20 x 20. The check works on the slot in place and does
    // not need the map to be loaded.
    gMapEditSanitizeSlot(slot.get(), 20, 20);
    EXPECT_EQ(slot->partCount, kEditedMapParts - 1) << "held to 64, one off the map";
    EXPECT_EQ(slot->parts[0].cellX, 2);
    EXPECT_EQ(slot->parts[1].cellX, 0) << "the entries behind it move down";
    EXPECT_EQ(slot->objectCount, kEditedMapObjects - 2);
    EXPECT_EQ(slot->objects[1].x, 0);
    EXPECT_EQ(slot->characterCount, 14);
    EXPECT_EQ(slot->units[1].level, 77) << "the records behind the dropped one move down";
    EXPECT_EQ(slot->leader, 1) << "the leader follows its character";
    EXPECT_EQ(slot->guestRecordIndex[0], 0);
    EXPECT_EQ(slot->guestLevel[0], 0);
    EXPECT_EQ(slot->geoSymbolCount, kEditedMapGeoSymbols);
    EXPECT_EQ(slot->panelCount, kEditedMapGeoPanels);
    EXPECT_EQ(slot->markers[2][2], 0);
    EXPECT_EQ(slot->layoutByte, 41);
    EXPECT_EQ(slot->textureId, 358);
}

// ---- the shop

TEST_F(SlotScene, PointsEqualToThePriceBuyAndLeaveZero) {
    // Price and points are both 300, the limit at which buying must still succeed.
    BindShop({Row(10, 0, 50, 300)});
    g_GameWork.editPoints = 300;
    editor->mState = kMapEditShop;
    Press(kDecide);  // row 0: category 0
    ASSERT_EQ(editor->mState, kMapEditShopCategory0);
    // The first decide asks and the second buys, so this box opens on yes, unlike the delete box
    // of the slot screen.
    Press(kDecide);
    ASSERT_EQ(editor->mShopPhase, 1);
    Press(kDecide);
    EXPECT_EQ(editor->mShopPhase, 0);
    EXPECT_EQ(g_GameWork.editPoints, 0);
    EXPECT_NE(gCheckGameFlag(50), 0);
    EXPECT_EQ(LastSe(), 15);
    // There are points to spare now, so the refusal can only come from flag 50, which the first
    // purchase set. The points must stay at 1000.
    g_GameWork.editPoints = 1000;
    Press(kDecide);
    EXPECT_EQ(LastMessage(), "Bought");
    EXPECT_EQ(editor->mShopPhase, 0);
    EXPECT_EQ(g_GameWork.editPoints, 1000);
    Press(kCancel);
    EXPECT_EQ(editor->mState, kMapEditShop);
}

TEST_F(SlotScene, AnObjectOwned98TimesIsBoughtOnceMore) {
    BindShop({Row(100, 10000 + 5201, 60, 10)});
    // Flag 2060 puts the row on sale: 2000 plus its own flag number 60.
    gSetGameFlag(2060);
    // Row id 100 counts its purchases in the first byte. One more takes 98 to 99 and the points
    // from 1000 to 990.
    g_GameWork.block3203208[0] = 98;
    g_GameWork.editPoints = 1000;
    editor->mState = kMapEditShopObjects;
    Press(kDecide);
    Press(kDecide);
    EXPECT_EQ(g_GameWork.block3203208[0], 99);
    EXPECT_EQ(g_GameWork.editPoints, 990);
    // At 99 the shop refuses at once: the phase stays 0, so no confirmation opens.
    Press(kDecide);
    EXPECT_EQ(LastMessage(), "Full");
    EXPECT_EQ(recorder.messages.back().frames, 90);
    EXPECT_EQ(LastSe(), 4);
    EXPECT_EQ(editor->mShopPhase, 0);
    EXPECT_EQ(g_GameWork.block3203208[0], 99);
    // With none owned the limit no longer applies, and 9 points against a price of 10 leave the
    // price as the only reason to refuse.
    g_GameWork.block3203208[0] = 0;
    g_GameWork.editPoints = 9;
    Press(kDecide);
    EXPECT_EQ(LastMessage(), "Too dear");
}

TEST_F(SlotScene, ListsHoldTheirRowsAndTheWheelKeepsAFullPage) {
    std::vector<fixtures::MapEditShopFields> rows;
    // Ids 0 to 14 fill category 0. Rows 300, 358 and 359 belong to the texture list, so they must
    // not raise the count of 15.
    for (uint16_t id = 0; id < 15; ++id) rows.push_back(Row(id, 0, static_cast<int16_t>(100 + id), 1));
    rows.push_back(Row(300, 0, 130, 1));
    rows.push_back(Row(358, 0, 131, 1));
    rows.push_back(Row(359, 0, 132, 1));
    BindShop(rows);
    // The 15 rows are counted although none of their on-sale flags is set, while the texture list
    // stays empty until its flags are.
    EXPECT_EQ(gMapEditShopListCount(editor.get(), kMapEditShopCategory0), 15);
    EXPECT_EQ(gMapEditShopListCount(editor.get(), kMapEditShopTextures), 0) << "none on sale";
    gSetGameFlag(2130);
    gSetGameFlag(2131);
    gSetGameFlag(2132);
    EXPECT_EQ(gMapEditShopListCount(editor.get(), kMapEditShopTextures), 2);
    const stcMapEditShopData* second = gMapEditShopListRow(editor.get(), kMapEditShopTextures, 1);
    ASSERT_NE(second, nullptr);
    // The id is read from the row's first two bytes, low byte first: 103 + 1 * 256 = 359. All
    // three texture rows are on sale by now, so 358 is left out for its id alone.
    EXPECT_EQ(second->mBytes[0] | second->mBytes[1] << 8, 359) << "358 is never listed";
    EXPECT_EQ(gMapEditShopListRow(editor.get(), kMapEditShopTextures, 2), nullptr);
    editor->mState = kMapEditShopCategory0;
    // One wheel turn on the list of 15 rows has to bring row 3 to the top.
    Idle(kWheelDown);
    EXPECT_EQ(editor->mShopTop, 3);
    // An empty list: decide shows 20222 and nothing else happens.
    editor->mState = kMapEditShopGeoEffects;
    // The state is changed by hand, so the scroll position of the longer list would remain. Top
    // and cursor go back to 0 before the empty list is tried.
    editor->mShopTop = editor->mShopCursor = 0;
    Press(kDecide);
    EXPECT_EQ(LastMessage(), "Nothing");
    EXPECT_EQ(editor->mShopPhase, 0);
}

// The object list's help: the charhelp.dat row of the object's key (its
// link, less 10000 from 10000 on); key 0 or a key without a row shows none.
TEST_F(SlotScene, TheObjectListHelpsWithTheCharhelpRowOfItsKey) {
    // The links cover the three cases: 15201 becomes key 5201, 5202 is used as it is, and 0 has no
    // help.
    BindShop({Row(100, 10000 + 5201, 60, 10), Row(101, 5202, 61, 10), Row(102, 0, 62, 10)});
    for (int32_t flag : {2060, 2061, 2062}) gSetGameFlag(flag);
    // The help rows stand in the opposite order to the shop rows, so a lookup by position instead
    // of by key would give the wrong text.
    std::vector<uint8_t> help = fixtures::MakePlainMember(
        {fixtures::CharHelpRow(5202, "A second box"), fixtures::CharHelpRow(5201, "A crate to climb", "line two")});
    ASSERT_TRUE(gBindDataBase(&g_CharacterHelpDat, help.data(), help.size(), "charhelp.dat"));
    editor->mState = kMapEditShopObjects;
    const char* expected[] = {"A crate to climb", "A second box", nullptr};
    for (int32_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        editor->mShopCursor = static_cast<int16_t>(row);
        // Cleared for each row, so the count of one below belongs to this frame only.
        recorder.helpBars.clear();
        Idle();
        if (expected[row] == nullptr) {
            EXPECT_TRUE(recorder.helpBars.empty());
            continue;
        }
        ASSERT_EQ(recorder.helpBars.size(), 1u);
        EXPECT_EQ(recorder.helpBars[0], expected[row]);
    }
    // The help bytes are local to this test, so the table is cleared before they go out of scope.
    g_CharacterHelpDat.mClear();
}

// ---- the test battle

TEST_F(SlotScene, AnUnstoredSlotOrNobodyToDeployIsRefused) {
    editor->mState = kMapEditTestSlots;
    Press(kDecide);
    // The text has two lines joined by a bar; the second line is empty here.
    EXPECT_EQ(LastMessage(), "Not stored|");
    EXPECT_EQ(recorder.messages.back().frames, 60);
    EXPECT_EQ(LastSe(), 4);
    // Slot 1 holds a map, so the check for a stored one passes, and its deploy limit of 0 is what
    // causes the refusal.
    FillSlot(g_GameWork.editedMaps[1], 2);
    g_GameWork.editedMaps[1].deployLimit = 0;
    Press(kDown);
    Press(kDecide);
    EXPECT_EQ(LastMessage(), "Nobody|to deploy");
    EXPECT_EQ(recorder.messages.back().frames, 120);
    EXPECT_EQ(g_DeployLimit, 0);
    // A refusal leaves the player on the slot choice; only cancel goes back to the main menu.
    EXPECT_EQ(editor->mState, kMapEditTestSlots);
    Press(kCancel);
    EXPECT_EQ(editor->mState, kMapEditMainMenu);
}

TEST_F(SlotScene, TheHandOverRunsOnceOnTheSixteenthFrame) {
    FillSlot(g_GameWork.editedMaps[2], 4);
    g_GameWork.editedMaps[2].conditionKind = 2;
    g_GameWork.editedMaps[2].conditionNumber = 7;
    editor->mSlotCursor = 2;
    // The wait counter starts at 0 and the map type is set to 0 below, so the first change to 6
    // marks the exact frame of the hand-over.
    editor->mTestBattleWait = 0;
    editor->mResourcesLoaded = 1;
    editor->mState = kMapEditTestStart;
    g_GameWork.g_MapType = 0;
    g_StoredMapSlot = 0;
    // Fifteen frames must pass without any change. The single Idle after the loop is the
    // sixteenth.
    for (int32_t frame = 1; frame <= 15; ++frame) {
        Idle();
        ASSERT_EQ(g_GameWork.g_MapType, 0) << "frame " << frame;
    }
    Idle();
    EXPECT_EQ(g_GameWork.g_MapType, 6);
    EXPECT_EQ(g_StoredMapSlot, 2);
    // The limit of 5 comes from FillSlot, and the condition values from the lines above, so these
    // checks show that the slot's own data was handed over.
    EXPECT_EQ(g_DeployLimit, 5);
    EXPECT_EQ(g_GameWork.currentMap.mapId, 1801);
    EXPECT_EQ(g_BattleConditionKind, 2);
    EXPECT_EQ(g_BattleConditionNumber, 7);
    EXPECT_EQ(g_GeoWholeMap, 1) << "no panels";
    EXPECT_EQ(editor->mResourcesLoaded, 0);
    // Set back to 0 so that a second hand-over would show as a 6 during the next five frames.
    g_GameWork.g_MapType = 0;
    for (int32_t frame = 0; frame < 5; ++frame) Idle();
    EXPECT_EQ(g_GameWork.g_MapType, 0) << "never a second time";
}

// A stored map made on a game map is checked against that map once it is
// loaded at its own size: a character past cell 19 stays in the slot (the
// check once bounded every slot by 20 x 20 before the map was loaded, and
// dropped it); a map of parts is bounded by its 20 x 20.
TEST_F(SlotScene, TheTestBattleKeepsAPiecePastCell19OfAGameMap) {
    // The character stands in cell (24, 3) both times. Map 301 is large enough to keep it, so one
    // remains; map 1801 ends at cell 19, so none does.
    const struct {
        uint32_t mapId;
        uint8_t characters;
    } cases[] = {{301, 1}, {1801, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mapId);
        stcEditedMap& slot = g_GameWork.editedMaps[0];
        FillSlot(slot, 1);
        slot.mapId = c.mapId;
        slot.characterCount = 1;
        slot.charaCellX[0] = 24;
        slot.charaCellZ[0] = 3;
        editor->mSlotCursor = 0;
        // The first case has used up the wait, so the counter is set back for the second
        // hand-over.
        editor->mTestBattleWait = 0;
        editor->mState = kMapEditTestStart;
        for (int32_t frame = 0; frame < 16; ++frame) Idle();
        EXPECT_EQ(g_GameWork.g_MapType, 6) << "handed over";
        EXPECT_EQ(slot.characterCount, c.characters);
        // The hand-over may leave units active. They are released so that the second case starts
        // without those of the first.
        for (clsCharacter& unit : g_BattleUnits)
            if (unit.mActive != 0) unit.mRelease();
        g_GameWork.g_MapType = 0;
    }
}

// The battle's exit asks the editor for its test state.
TEST_F(SlotScene, TheBattlesExitTakesTheEditorsTestState) {
    editor->mTestFlags[0] = editor->mTestFlags[2] = 1;
    gMapEditClearTestFlags();
    for (uint8_t flag : editor->mTestFlags) EXPECT_EQ(flag, 0);
    // Taking the request also clears it: the first call finds nothing, and the one after the flag
    // is set returns true and leaves 0 behind.
    EXPECT_FALSE(gMapEditTakeReturnToEditor());
    editor->mReturnToEditor = 1;
    EXPECT_TRUE(gMapEditTakeReturnToEditor());
    EXPECT_EQ(editor->mReturnToEditor, 0);
    clsCharacter* unit = Place(4, Record(0, 1010), 1010, 2, 2);
    // The last entry is filled while the count is still 0, so a release that stopped at
    // mObjectCount would miss it.
    editor->mObjects[31] = unit;
    gMapEditReleaseTestBattle();
    EXPECT_EQ(editor->mObjects[31], nullptr);
    EXPECT_EQ(editor->mObjectCount, 0);
}

// ---- clearing

TEST_F(SlotScene, ClearingObjectsReturnsEverySlotToTheStockAtMost99) {
    const struct {
        int32_t slot, kind;
    } placed[] = {{0, 2}, {5, 2}, {31, 7}};
    // The objects stand in entries 0, 5 and 31 with gaps between them, so the clear has to go
    // through the whole array and not just the first three entries.
    int32_t index = 0;
    for (const auto& p : placed) {
        editor->mObjects[p.slot] = Place(index, Record(index, 1010), 1010, 2 + index, 2);
        editor->mObjectKinds[p.slot] = p.kind;
        ++index;
    }
    editor->mObjectCount = 3;
    // Two objects of kind 2 take 97 to exactly 99. The one of kind 7 finds its stock full and must
    // not push it to 100.
    editor->mStock[2] = 97;
    editor->mStock[7] = 99;
    editor->mClearCursor = 4;
    editor->mState = kMapEditKindClear;
    // The clear takes several frames. The loop stops when the state changes and gives up after
    // eight, so a stuck state fails the check below instead of hanging.
    for (int32_t frame = 0; frame < 8 && editor->mState == kMapEditKindClear; ++frame) Idle();
    EXPECT_EQ(editor->mState, kMapEditField);
    EXPECT_EQ(editor->mStock[2], 99);
    EXPECT_EQ(editor->mStock[7], 99);
    for (clsCharacter* unit : editor->mObjects) EXPECT_EQ(unit, nullptr);
    EXPECT_EQ(editor->mObjectCount, 0);
    EXPECT_EQ(LastMessage(), "Cleared");
}

TEST_F(SlotScene, ClearingCharactersReleasesTheGuestsButLeavesTheSecondMarker) {
    stcCharaRecord* roster = g_GameWork.mGetCharacter(0);
    // The roster entry belongs to the game's global data and TearDown does not restore it, so a
    // copy is kept and written back at the end.
    const stcCharaRecord rosterSaved = *roster;
    roster->charaNumber = 4242;
    // The mark on a roster member that serves as a guest. Releasing the guest has to take it off
    // again, or the member would still count as one.
    roster->flags8500 = 1;
    editor->mGuestUnits[0] = roster;
    editor->mGuestCount = 1;
    editor->mRecord.guestLevel[0] = 9;
    editor->mMarker2Placed = 1;
    editor->mRecord.markers[1][2] = 1;
    editor->mRecord.leader = 0;
    editor->mCharacters[0] = Place(0, Record(0, 1010), 1010, 3, 3);
    editor->mCharacterCount = 1;
    // Kind 1 clears the characters together with the guests, the guest levels and the leader. The
    // second marker stays placed in both the editor and the record.
    editor->mClearKind(1);
    EXPECT_EQ(editor->mCharacters[0], nullptr);
    EXPECT_EQ(editor->mCharacterCount, 0);
    EXPECT_EQ(editor->mRecord.leader, 255);
    EXPECT_EQ(editor->mGuestUnits[0], nullptr);
    EXPECT_EQ(editor->mGuestCount, 0);
    EXPECT_EQ(editor->mRecord.guestLevel[0], 0);
    EXPECT_EQ(roster->flags8500, 0);
    EXPECT_EQ(editor->mMarker2Placed, 1);
    EXPECT_EQ(editor->mRecord.markers[1][2], 1);
    *roster = rosterSaved;
}

// Clearing the terrain leaves a 20 x 20 map: what stood past it is removed
// through the removal steps (each list closes up, the leader index follows,
// an object goes back to its stock) and the markers there are taken off,
// the second with its guests; what stands inside stays.
TEST_F(SlotScene, ClearingTheTerrainRemovesWhatStandsOutsideTheSmallerMap) {
    stcCharaRecord* roster = g_GameWork.mGetCharacter(0);
    const stcCharaRecord rosterSaved = *roster;
    roster->charaNumber = 4243;
    roster->flags8500 = 1;
    // The map starts at 30 x 30, so that shrinking it to 20 x 20 leaves some pieces outside.
    g_HexMap.m_width = g_HexMap.m_height = 30;
    clsCharacter* inside0 = Place(0, Record(0, 1010), 1010, 3, 3);
    // Cell z 19 is the last row of the smaller map, so this character must stay.
    clsCharacter* inside3 = Place(3, Record(3, 1010), 1010, 5, 19);
    editor->mCharacters[0] = inside0;
    // One character is outside by x and the next by z, so a test of only one direction would keep
    // one of them.
    editor->mCharacters[1] = Place(1, Record(1, 1010), 1010, 21, 3);
    editor->mCharacters[2] = Place(2, Record(2, 1010), 1010, 4, 25);
    editor->mCharacters[3] = inside3;
    editor->mCharacterCount = 4;
    // The leader is the fourth character. Two characters before it are removed, so its index has
    // to fall from 3 to 1.
    editor->mRecord.leader = 3;
    clsCharacter* keptObject = Place(5, Record(5, 1010), 1010, 19, 19);
    editor->mObjects[0] = Place(4, Record(4, 1010), 1010, 22, 2);
    editor->mObjectKinds[0] = 2;
    editor->mObjects[1] = keptObject;
    editor->mObjectKinds[1] = 3;
    editor->mObjectCount = 2;
    editor->mStock[2] = 5;
    // The first marker is well outside, the second at x 20 on the first cell past the edge, and
    // the third inside.
    const struct {
        int32_t marker;
        uint8_t x, z;
    } markers[] = {{0, 22, 1}, {1, 20, 0}, {2, 2, 2}};
    for (const auto& m : markers) {
        editor->mRecord.markers[m.marker][0] = m.x;
        editor->mRecord.markers[m.marker][1] = m.z;
        editor->mRecord.markers[m.marker][2] = 1;
    }
    editor->mStartMarkerPlaced = editor->mMarker2Placed = editor->mMarker3Placed = 1;
    editor->mGuestUnits[0] = roster;
    editor->mGuestCount = 1;
    editor->mFixedTerrain = 0;
    // Kind 0 clears the terrain. The pieces past the new edge go with it, although this kind does
    // not empty their lists.
    editor->mClearKind(0);
    EXPECT_EQ(g_HexMap.m_width, 20);
    EXPECT_EQ(editor->mCharacterCount, 2);
    EXPECT_EQ(editor->mCharacters[0], inside0);
    EXPECT_EQ(editor->mCharacters[1], inside3) << "the list closed up";
    EXPECT_EQ(editor->mCharacters[2], nullptr);
    EXPECT_EQ(editor->mRecord.leader, 1) << "the leader moved down with it";
    EXPECT_EQ(editor->mObjectCount, 1);
    EXPECT_EQ(editor->mObjects[0], keptObject);
    EXPECT_EQ(editor->mObjectKinds[0], 3);
    EXPECT_EQ(editor->mStock[2], 6) << "the removed object back in stock";
    EXPECT_EQ(editor->mStartMarkerPlaced, 0);
    EXPECT_EQ(editor->mRecord.markers[0][2], 0);
    EXPECT_EQ(editor->mMarker2Placed, 0) << "cell x 20 lies past the map";
    EXPECT_EQ(editor->mGuestCount, 0) << "the second marker's guests go with it";
    EXPECT_EQ(roster->flags8500, 0);
    EXPECT_EQ(editor->mMarker3Placed, 1) << "(2, 2) stays";
    EXPECT_EQ(editor->mRecord.markers[2][2], 1);
    *roster = rosterSaved;
}

TEST_F(SlotScene, TheClearMenuRefusesPanelsOnACompactMapAndTheConfirmationStartsOnNo) {
    editor->mState = kMapEditClearMenu;
    editor->mLayoutKind = 1;
    // Row 3 is the geo panels. With the layout kind at 1 the decide gives only the refusal sound,
    // and the same press works once the kind is 0.
    editor->mClearCursor = 3;
    Press(kDecide);
    EXPECT_EQ(editor->mState, kMapEditClearMenu);
    EXPECT_EQ(LastSe(), 4);
    editor->mLayoutKind = 0;
    Press(kDecide);
    ASSERT_EQ(editor->mState, kMapEditClearConfirm);
    // The cursor is put on yes by hand, because the box opens on no and the first cancel would
    // otherwise close it at once.
    editor->mConfirmCursor = 0;
    Press(kCancel);
    EXPECT_EQ(editor->mState, kMapEditClearConfirm) << "cancel on yes moves to no";
    EXPECT_EQ(editor->mConfirmCursor, 1);
    Press(kCancel);
    EXPECT_EQ(editor->mState, kMapEditClearMenu);
    // The last choice tried does not use the common confirmation but has one of its own.
    editor->mClearCursor = 5;
    Press(kDecide);
    EXPECT_EQ(editor->mState, kMapEditRestartConfirm);
}

// The re-seat: a raised cell lifts the object and the character standing
// on it; a geo symbol that is no battle unit ends only its own list.
TEST_F(SlotScene, ReseatingFollowsTheNewGroundAndEndsAListAtAStrangePointer) {
    terraintest::ResetFlatMap(20, 20);
    cursortest::ResetHeights();
    clsCharacter* object = Place(0, Record(0, 1010), 1010, 4, 4);
    clsCharacter* character = Place(1, Record(1, 1010), 1010, 4, 4);
    // A unit that lives on the stack and so is not one of g_BattleUnits. The geo symbol list ends
    // at it, while the object and character lists must still be re-seated.
    clsCharacter stranger;
    editor->mGeoSymbols[0] = &stranger;
    editor->mGeoSymbolCount = 1;
    editor->mObjects[0] = object;
    editor->mObjectCount = 1;
    editor->mCharacters[0] = character;
    editor->mCharacterCount = 1;
    // Heights grow downwards, so -24 is a raised cell and a smaller value is higher up. The
    // comparisons below therefore use less or equal.
    cursortest::SetCellHeight(4, 4, -24.0f);
    // The grid is rebuilt after the cell height has changed, so that the re-seat works with the
    // new ground.
    gBuildCellHeightGrid(false);
    gMapEditReseatPieces(editor.get());
    EXPECT_FLOAT_EQ(object->mRestPos[1], object->mPos[1]);
    EXPECT_LE(object->mPos[1], -24.0f + 0.001f) << "on the raised ground";
    // Both stand in cell (4, 4), so the character may not end up lower than the object.
    EXPECT_LE(character->mPos[1], object->mPos[1] + 0.001f) << "the character stands on the cell's top";
    EXPECT_FLOAT_EQ(character->mRestPos[1], character->mPos[1]);
    cursortest::ResetHeights();
}

// ---- unlocks

TEST(ShopUnlocks, MeetingAnEffectAClassOrATextureUnlocksItsRow) {
    // This test has no fixture, so it saves the option and the editor pointer itself and puts them
    // back at the end.
    const int32_t savedLanguage = gGetOption(0);
    gSetOption(0, 1);
    auto row = [](uint16_t id, uint16_t link, int16_t flagNo) {
        fixtures::MapEditShopFields f;
        f.id = id;
        f.link = link;
        f.flagNo = flagNo;
        return fixtures::MapEditShopRow(f);
    };
    // Rows 203 and 204 share link 5 to test which of them is unlocked. Row 150 carries its class
    // with 10000 added and row 151 without, and both forms have to be found.
    std::vector<uint8_t> shop = fixtures::MakePlainMember({row(150, 10000 + 5201, 60), row(151, 5202, 61), row(203, 5, 70), row(204, 5, 71),
                                                             row(300, 0, 80), row(308, 0, 88), row(358, 0, 90), row(359, 0, 91)});
    ASSERT_TRUE(gBindDataBase(&g_MapEditShopData, shop.data(), shop.size(), "MapEditShop.dat"));
    const int32_t flags[] = {2060, 2061, 2070, 2071, 2088, 2091};
    // Cleared first, so a flag left set by another test cannot pass for an unlock.
    for (int32_t flag : flags) gClearGameFlag(flag);
    auto owner = std::make_unique<clsMapEdit>();
    clsMapEdit* const savedEditor = g_MapEdit;
    g_MapEdit = owner.get();
    clsMapEdit* editor = owner.get();
    // Effect 4 matches link 5, one more than its number. Only row 203 is unlocked, and the
    // repeated call must not move on to row 204.
    gMapEditUnlockGeoEffect(editor, 4);
    EXPECT_NE(gCheckGameFlag(2070), 0);
    EXPECT_EQ(gCheckGameFlag(2071), 0) << "only the first row of the link";
    gMapEditUnlockGeoEffect(editor, 4);
    EXPECT_EQ(gCheckGameFlag(2071), 0);
    gMapEditUnlockGeoEffect(editor, 30);  // no row
    gMarkFloorThemeSeen(3, 5);
    EXPECT_NE(gCheckGameFlag(2088), 0) << "texture 308";
    gMarkFloorThemeSeen(29, 2);
    EXPECT_NE(gCheckGameFlag(2091), 0) << "texture 359, the last offered row";
    // The game rules reach the object unlock through the program's hooks.
    gInstallGameHooks();
    // Classes 5201 and 5202 reach rows 150 and 151. Class 4810 has no row, so the call must pass
    // without a match.
    gMarkMapEditShopClass(5201);
    gMarkMapEditShopClass(5202);
    gMarkMapEditShopClass(4810);
    gRemoveGameHooks();
    EXPECT_NE(gCheckGameFlag(2060), 0) << "link 10000 + c is class c";
    EXPECT_NE(gCheckGameFlag(2061), 0);
    for (int32_t flag : flags) gClearGameFlag(flag);
    // The pointer goes back before owner is destroyed, and the table is cleared before its bytes,
    // which are local, go out of scope.
    g_MapEdit = savedEditor;
    g_MapEditShopData.mClear();
    gSetOption(0, savedLanguage);
}

}  // namespace map_slots_test
