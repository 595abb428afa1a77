// The map editor's placement and terrain menus, the lists of game maps the
// terrain menu offers, the map settings screens and the guest screens,
// driven through task 48's own states with the program's game buttons.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/kit/system/fade.h"
#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/mapedit/map_edit.h"
#include "game/rt560e/screens/mapedit/map_option_screens.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/edit_recorder.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

namespace map_options_test {

using edit_test::EditRecorder;

// ---- the value rules

TEST(MapSettingsValues, EveryValueWrapsPastItsEnds) {
    // Light values run from 0 to 2.5 and jump to the opposite end when a step passes it, dropping
    // the excess: 2.45 + 0.1 gives 0, not 0.05. The comparison is a near one because 1.0f + 0.1f
    // is inexact.
    const struct {
        float value, step, expected;
    } lights[] = {{2.5f, 0.01f, 0.0f}, {0.0f, -0.01f, 2.5f}, {1.0f, 0.1f, 1.1f}, {2.45f, 0.1f, 0.0f}};
    for (const auto& c : lights)
        EXPECT_NEAR(gMapEditStepLight(c.value, c.step), c.expected, 1e-5) << c.value << " + " << c.step;
    // Gradient values run from 0 to 128 with both ends reachable: 127 + 1 stays at 128. As with
    // the lights the excess is lost, so 125 + 10 lands on 0 and 0 - 10 on 128.
    const struct {
        int32_t value, step, expected;
    } gradients[] = {{0, -1, 128}, {128, 1, 0}, {125, 10, 0}, {0, -10, 128}, {64, 10, 74}, {127, 1, 128}};
    for (const auto& c : gradients) EXPECT_EQ(gMapEditStepGradient(c.value, c.step), c.expected) << c.value;
    // Numbers run from 1 to 99 and, unlike the gradients, carry the excess round: 95 + 10 = 105
    // becomes 105 - 99 = 6, and 5 - 10 = -5 becomes -5 + 99 = 94.
    const struct {
        int32_t value, step, expected;
    } numbers[] = {{99, 1, 1}, {1, -1, 99}, {5, -10, 94}, {95, 10, 6}, {50, 1, 51}};
    for (const auto& c : numbers) EXPECT_EQ(gMapEditStepNumber(c.value, c.step), c.expected) << c.value;
    // The deploy limit runs from 1 to 10, so 0 is not a value it can take.
    EXPECT_EQ(gMapEditStepDeployLimit(1, -1), 10);
    EXPECT_EQ(gMapEditStepDeployLimit(10, 1), 1);
    // The last argument is the row count. Rows count from 0, so with five rows the step past row 4
    // returns to row 0.
    EXPECT_EQ(gMapEditStepTableRow(4, 1, 5), 0);
    EXPECT_EQ(gMapEditStepTableRow(0, -1, 5), 4);
    // An empty table has no row to step to, and no division by its count.
    EXPECT_EQ(gMapEditStepTableRow(3, 1, 0), 0);
}

// ---- the scene

class OptionScene : public cursortest::CursorScene {
protected:
    // Puts a fresh editor behind the global pointer and saves the global state that the tests
    // overwrite. The task is started last, once the editor, texts and roster are in place; each
    // test then sets mState by hand to enter the screen it wants.
    void SetUp() override {
        CursorScene::SetUp();
        saved = g_MapEdit;
        editor = std::make_unique<clsMapEdit>();
        g_MapEdit = editor.get();
        width = g_HexMap.m_width;
        height = g_HexMap.m_height;
        gSetSePlayedHook(EditRecorder::NoteSe);
        // These are the strings whose text the tests compare. A refusal may join two of them:
        // 20170 and 20109 are recorded as "No panels|here".
        texts = fixtures::MakeGameStringFile({{20109, 0, "here"},
                                              {20170, 0, "No panels"},
                                              {40027, 0, "Objects help"},
                                              {80340, 0, "Full"},
                                              {80945, 0, "Pick a leader"}});
        gLoadGameText(texts.data(), texts.size());
        savedRoster = g_GameWork.rosterCount;
        // The roster is saved as raw bytes, so that TearDown can put back whatever fields a test
        // changed with a single copy.
        roster.assign(reinterpret_cast<const uint8_t*>(g_GameWork.roster),
                      reinterpret_cast<const uint8_t*>(g_GameWork.roster) + sizeof g_GameWork.roster);
        savedMapId = g_GameWork.currentMap.mapId;
        // Distinct character numbers keep the entries apart, and cleared flags mean that no
        // character starts out as a guest or as standing on the map.
        for (int32_t i = 0; i < kRosterCapacity; ++i) {
            stcCharaRecord* r = g_GameWork.mGetCharacter(i);
            r->charaNumber = 1000 + i;
            r->flags8500 = 0;
        }
        // Twenty characters keep the roster cursors used below, 5 and 6, inside the roster.
        g_GameWork.rosterCount = 20;
        MapEditTask(0);
    }
    // Undoes SetUp. The text table is unbound while its bytes still exist, and the global editor
    // pointer is put back before the test's editor is destroyed, so neither is left pointing at
    // freed memory.
    void TearDown() override {
        std::memcpy(static_cast<void*>(g_GameWork.roster), roster.data(), roster.size());
        g_GameWork.rosterCount = savedRoster;
        g_GameWork.currentMap.mapId = savedMapId;
        gLoadGameText(nullptr, 0);
        gSetSePlayedHook(nullptr);
        gStartFade(0, 0);
        g_HexMap.m_width = width;
        g_HexMap.m_height = height;
        g_MapEdit = saved;
        editor.reset();
        g_EditorSceneFlag = 0;
        cursortest::ReleaseButtons();
        CursorScene::TearDown();
    }
    // Runs one frame of the task with the button pressed and others optionally held down. The
    // buttons are released afterwards, so a later plain MapEditTask(1) does not see the same press
    // again.
    void Press(int32_t button, const std::set<int32_t>& held = {}) {
        cursortest::SetButtons(held, {{button, 2}});
        MapEditTask(1);
        cursortest::ReleaseButtons();
    }
    // Gives the latest sound recorded, or -1 if there is none. Press does not clear the recorder,
    // so the sound may stem from an earlier press.
    int32_t LastSe() const { return recorder.ses.empty() ? -1 : recorder.ses.back(); }
    std::string LastMessage() const { return recorder.messages.empty() ? "" : recorder.messages.back().text; }

    std::unique_ptr<clsMapEdit> editor;
    clsMapEdit* saved = nullptr;
    int32_t width = 0, height = 0;
    int16_t savedRoster = 0;
    uint16_t savedMapId = 0;
    std::vector<uint8_t> texts, roster;
    EditRecorder recorder;
};

// Button numbers as the game reads them. kTimesTen is held together with left or right and makes
// the step ten times as large.
constexpr int32_t kDown = 1, kLeft = 0, kRight = 2, kTimesTen = 6, kDecide = 8, kCancel = 7;

// ---- the placement and terrain menus

TEST_F(OptionScene, TheObjectsRowOpensThePanelsRowIsRefusedOnACompactMap) {
    // The menu is entered directly, so the state that its cancel returns to has to be set here;
    // the last press of this test relies on it.
    editor->mOptionReturnState = kMapEditEditMenu;
    editor->mOptionReturnInputMode = 2;
    editor->mState = 2;
    editor->mPlaceMenuCursor = 2;
    // A frame without buttons is enough to show the help text of the row under the cursor.
    MapEditTask(1);
    ASSERT_FALSE(recorder.helpBars.empty());
    EXPECT_EQ(recorder.helpBars.back(), "Objects help");
    Press(kDecide);
    EXPECT_EQ(editor->mState, 50) << "no objects owned, the list still opens";
    EXPECT_EQ(LastSe(), 1);

    editor->mState = 2;
    // Layout kind 1 is the compact map. The panels row then answers with a message and the refusal
    // sound 4, and the menu stays open.
    editor->mLayoutKind = 1;
    editor->mPlaceMenuCursor = 3;
    Press(kDecide);
    EXPECT_EQ(editor->mState, 2);
    EXPECT_EQ(LastMessage(), "No panels|here");
    EXPECT_EQ(LastSe(), 4);

    // The layout is still compact here, so this row shows that the refusal belongs to the panels
    // row and not to the whole menu.
    editor->mPlaceMenuCursor = 5;
    recorder.popups = 0;
    Press(kDecide);
    EXPECT_EQ(editor->mState, 43);
    EXPECT_EQ(editor->mMarkerKind, 1);

    editor->mState = 2;
    Press(kCancel);
    EXPECT_EQ(editor->mState, kMapEditEditMenu);
    EXPECT_EQ(LastSe(), 3);
}

TEST_F(OptionScene, TheTerrainMenuKeepsThePartsRowSelectableOnAGameMap) {
    // Map id 301 makes the current map one of the game's own. Row 0 must still open the category
    // list there.
    g_GameWork.currentMap.mapId = 301;
    editor->mOptionReturnState = kMapEditEditMenu;
    editor->mState = 3;
    editor->mTerrainMenuCursor = 0;
    Press(kDecide);
    EXPECT_EQ(editor->mState, kMapEditCategoryList);
    EXPECT_EQ(editor->mCategoryListOpen, 1);
    // Only the state is put back. The cursor is still on row 0, so one Down reaches the row that
    // leads to the map choice.
    editor->mState = 3;
    Press(kDown);
    EXPECT_EQ(editor->mTerrainMenuCursor, 1);
    Press(kDecide);
    EXPECT_EQ(editor->mState, kMapEditChooseMap);
}

// ---- the lists of game maps

class MapLists : public OptionScene {
protected:
    // Empties the saved map records after the base set-up, so that a list can find no records but
    // those a test writes through Record.
    void SetUp() override {
        OptionScene::SetUp();
        records.assign(reinterpret_cast<const uint8_t*>(g_GameWork.mapRecords),
                       reinterpret_cast<const uint8_t*>(g_GameWork.mapRecords) + sizeof g_GameWork.mapRecords);
        std::memset(g_GameWork.mapRecords, 0, sizeof g_GameWork.mapRecords);
    }
    // Clears the flags set through Unlock and puts the records back. The table is cleared while
    // the bytes it was bound to still exist.
    void TearDown() override {
        for (int32_t flag : flags) gClearGameFlag(flag);
        std::memcpy(g_GameWork.mapRecords, records.data(), records.size());
        g_MapEditMapData.mClear();
        OptionScene::TearDown();
    }
    void Bind(const std::vector<fixtures::MapEditMapFields>& rows) {
        std::vector<fixtures::RowBytes> bytes;
        for (const auto& row : rows) bytes.push_back(fixtures::MapEditMapRow(row));
        member = fixtures::MakePlainMember(bytes);
        ASSERT_TRUE(gBindDataBase(&g_MapEditMapData, member.data(), member.size(), "MapEditMap.dat"));
    }
    void Unlock(int32_t flag) {
        gSetGameFlag(flag);
        flags.push_back(flag);
    }
    // A map record keying the flag, shown or not.
    void Record(int32_t index, int32_t flag, bool shown) {
        // The whole record is overwritten, so calling this again with the same index replaces the
        // earlier record instead of adding one.
        fixtures::SavedRecordBytes record(fixtures::SavedRecord::kMapRecord);
        record.set("value56", flag).set("shown28", shown ? 1 : 0);
        std::memcpy(&g_GameWork.mapRecords[index], record.bytes().data(), sizeof(stcMapRecord));
    }
    std::vector<uint8_t> member, records;
    std::vector<int32_t> flags;
};

TEST_F(MapLists, AreasComeOnceFromUnlockedRowsAndTheStoredAreaListsItsThreeSlots) {
    // Rows 150 and 151 share area 0, which is listed once, and 1801 brings in the stored area. The
    // others add nothing: 302 has its flag unset, 2001 is unlocked but belongs to no area, and 401
    // has no flag. That leaves two areas.
    Bind({{150, "A", 0, 3001}, {151, "B", 0, 3002}, {1801, "Own", 0, 3003}, {302, "Locked", 0, 3004},
          {2001, "Outside", 0, 3005}, {401, "No flag", 0, 0}});
    for (int32_t flag : {3001, 3002, 3003, 3005}) Unlock(flag);
    editor->mBuildMapAreaList();
    ASSERT_EQ(editor->mMapAreaCount, 2);
    EXPECT_EQ(editor->mMapAreas[0], 0);
    EXPECT_EQ(editor->mMapAreas[1], kMapEditStoredArea);
    // For the stored area the list holds the slot numbers 1 to 3, whereas for an ordinary area it
    // holds row indices of the table.
    EXPECT_EQ(editor->mBuildAreaMapList(kMapEditStoredArea), 3);
    EXPECT_EQ(editor->mAreaMaps[0], 1);
    EXPECT_EQ(editor->mAreaMaps[2], 3);

    // Area 0's maps: unlocked and held by a shown record of the first 400.
    Record(0, 3001, true);
    // Row 151 is unlocked, but its record is not shown, so row 150 is the one map listed.
    Record(1, 3002, false);
    EXPECT_EQ(editor->mBuildAreaMapList(0), 1);
    EXPECT_EQ(editor->mAreaMaps[0], 0);
    // Index 399 is the last one searched. A shown record there is enough, even though the hidden
    // record 1 carries the same flag.
    Record(399, 3002, true);
    EXPECT_EQ(editor->mBuildAreaMapList(0), 2);
    // Takes the flag away from record 399 and moves it to index 400, just past the search, so the
    // count falls back to 1.
    Record(399, 0, false);
    Record(400, 3002, true);
    EXPECT_EQ(editor->mBuildAreaMapList(0), 1) << "records past the 400th are not searched";
}

TEST_F(MapLists, SeventeenReachableMapsOfOneAreaAreAllListed) {
    // Each row gets its own flag, unlocked and held by a shown record, so none of the list's
    // conditions drops a map. Ids 501 to 517 all fall in area 4, and the last entry is row index
    // 16.
    std::vector<fixtures::MapEditMapFields> rows;
    for (int32_t i = 0; i < 17; ++i) {
        rows.push_back({static_cast<uint16_t>(501 + i), "M", 0, static_cast<int16_t>(3100 + i)});
        Unlock(3100 + i);
        Record(i, 3100 + i, true);
    }
    Bind(rows);
    EXPECT_EQ(editor->mBuildAreaMapList(4), 17);
    EXPECT_EQ(editor->mAreaMaps[16], 16);
}

// ---- the settings screens

TEST_F(OptionScene, ALightValueWrapsAndReachesTheScene) {
    editor->mState = 17;
    editor->mLightRow = 0;
    // Starts at the upper end, so a single step right wraps to exactly 0 and a step left returns
    // to exactly 2.5. The scene's colour slot must follow within the same frame.
    editor->mLightColours[0] = 2.5f;
    Press(kRight);
    EXPECT_FLOAT_EQ(editor->mLightColours[0], 0.0f);
    EXPECT_FLOAT_EQ(gGetSceneColorSlot(0)->mAmbient[0], 0.0f);
    EXPECT_EQ(editor->mModified, 1);
    Press(kLeft);
    EXPECT_FLOAT_EQ(editor->mLightColours[0], 2.5f);
    // Row 8 is the last of the light rows, so Down goes round to row 0.
    editor->mLightRow = 8;
    Press(kDown);
    EXPECT_EQ(editor->mLightRow, 0);
    Press(kCancel);
    EXPECT_EQ(editor->mState, kMapEditSettings);
}

TEST_F(OptionScene, AGradientCornerIsChosenThenItsValueWraps) {
    editor->mState = 18;
    editor->mRecord.gradient[0][3] = 0;
    // The screen works in two steps: the arrows first choose a corner, and after decide they
    // change that corner's value, the second index of the gradient.
    Press(kRight);
    Press(kDown);
    EXPECT_EQ(editor->mGradientCorner, 3);
    Press(kDecide);
    EXPECT_EQ(editor->mGradientStep, 1);
    Press(kLeft);
    EXPECT_EQ(editor->mRecord.gradient[0][3], 128);
    // 125 + 10 passes 128, so the value becomes 0 and not 7.
    editor->mRecord.gradient[0][3] = 125;
    Press(kRight, {kTimesTen});
    EXPECT_EQ(editor->mRecord.gradient[0][3], 0);
    // The first cancel leaves the value step and returns to the corner choice; it takes a second
    // one to leave the screen.
    Press(kCancel);
    EXPECT_EQ(editor->mGradientStep, 0);
    EXPECT_EQ(editor->mState, 18);
    Press(kCancel);
    EXPECT_EQ(editor->mState, kMapEditSettings);
}

TEST_F(OptionScene, TheConditionScreenStartsFromTheStoredKindAndRefusesAMissingLeader) {
    // The stored kind differs from 0 so that the test can tell whether the screen loads it into
    // mConditionKind, the working copy it edits.
    editor->mRecord.conditionKind = 1;
    editor->mRecord.conditionNumber = 99;
    editor->mState = kMapEditSettings;
    editor->mSettingsCursor = 6;
    Press(kDecide);
    ASSERT_EQ(editor->mState, 19);
    EXPECT_EQ(editor->mConditionKind, 1) << "the screen edits the stored kind";
    // For kind 1 the second row is the number, which wraps between 1 and 99.
    Press(kDown);
    Press(kRight);
    EXPECT_EQ(editor->mRecord.conditionNumber, 1);
    Press(kLeft);
    EXPECT_EQ(editor->mRecord.conditionNumber, 99);

    editor->mConditionRow = 0;
    Press(kRight);
    EXPECT_EQ(editor->mConditionKind, 2);
    // A leader of 255 means none is chosen. Kind 2 needs one, so cancel is refused and the working
    // kind is not copied to the record.
    editor->mRecord.leader = 255;
    Press(kCancel);
    EXPECT_EQ(editor->mState, 19);
    EXPECT_EQ(LastMessage(), "Pick a leader");
    EXPECT_EQ(editor->mRecord.conditionKind, 1) << "the kind is not written";
    // Button 9 on the leader row clears a chosen leader.
    editor->mRecord.leader = 0;
    editor->mConditionRow = 1;
    Press(9);
    EXPECT_EQ(editor->mRecord.leader, 255);
    // 0 is a valid leader, which is why 255 marks the empty choice. With a leader set, cancel
    // succeeds and writes kind 2.
    editor->mRecord.leader = 0;
    Press(kCancel);
    EXPECT_EQ(editor->mState, kMapEditSettings);
    EXPECT_EQ(editor->mRecord.conditionKind, 2);
}

TEST_F(OptionScene, TheDeployLimitAndTheLevelOptionAreSet) {
    editor->mState = 20;
    editor->mRecord.deployLimit = 10;
    Press(kRight);
    EXPECT_EQ(editor->mRecord.deployLimit, 1);
    Press(kLeft);
    EXPECT_EQ(editor->mRecord.deployLimit, 10);
    editor->mState = 21;
    // Two Downs reach the third option, and decide stores its row number, 2.
    Press(kDown);
    Press(kDown);
    Press(kDecide);
    EXPECT_EQ(editor->mMapOption, 2);
}

TEST_F(OptionScene, TheProfileStepsThroughEachTableAndMarksTheMapOnLeaving) {
    auto location = fixtures::MakePlainMember(
        {fixtures::UserTextRow(0, "North"), fixtures::UserTextRow(1, "South"), fixtures::UserTextRow(2, "Coast")});
    ASSERT_TRUE(gBindDataBase(&g_UserLocationData, location.data(), location.size(), "UserLocation.dat"));
    // The profile cursor is a global and not part of the editor, so a fresh editor does not reset
    // it.
    g_ProfileCursor = 0;
    editor->mState = 23;
    editor->mRecord.profileLocation = 2;
    // With three locations, stepping right from row 2 wraps to row 0.
    Press(kRight);
    EXPECT_EQ(editor->mRecord.profileLocation, 0);
    Press(kLeft);
    EXPECT_EQ(editor->mRecord.profileLocation, 2);
    // The hobby table is empty: its row stays.
    editor->mRecord.profileHobby = 0;
    Press(kDown);
    Press(kRight);
    EXPECT_EQ(editor->mRecord.profileHobby, 0);
    // Stepping through the values does not mark the map as modified; leaving the screen does, and
    // also puts the cursor back to 0.
    EXPECT_EQ(editor->mModified, 0);
    Press(kCancel);
    EXPECT_EQ(editor->mState, kMapEditSettings);
    EXPECT_EQ(editor->mModified, 1);
    EXPECT_EQ(g_ProfileCursor, 0);
    g_UserLocationData.mClear();
}

// ---- the map texture choice

TEST_F(OptionScene, TheTextureUnderTheCursorShowsAndCancelPutsTheOldOneBack) {
    std::vector<fixtures::RowBytes> rows;
    // Makes twelve owned rows, ids 300 to 310 and then 450, all behind flag 3711. Row 330,
    // inserted second, hangs on flag 3712, which is not set here.
    for (int32_t k = 0; k < 12; ++k) {
        fixtures::MapEditShopFields f;
        f.id = static_cast<uint16_t>(k < 11 ? 300 + k : 450);
        f.name = "Ground";
        f.flagNo = 3711;
        rows.push_back(fixtures::MapEditShopRow(f));
    }
    fixtures::MapEditShopFields unowned;
    unowned.id = 330;
    unowned.flagNo = 3712;
    rows.insert(rows.begin() + 1, fixtures::MapEditShopRow(unowned));
    auto shop = fixtures::MakePlainMember(rows);
    ASSERT_TRUE(gBindDataBase(&g_MapEditShopData, shop.data(), shop.size(), "MapEditShop.dat"));
    gSetGameFlag(3711);
    // Texture 358 is in none of the rows, so any preview visibly replaces it, and getting it back
    // proves that cancel restored mTextureIdBefore.
    editor->mRecord.textureId = 358;
    editor->mTextureIdBefore = 358;
    editor->mState = 34;
    MapEditTask(1);
    EXPECT_EQ(editor->mRecord.textureId, 300);
    // The owned list starts 300, 301, 302, 303. Were row 330 listed as well, three steps down
    // would end on 302.
    for (int32_t i = 0; i < 3; ++i) Press(kDown);
    EXPECT_EQ(editor->mRecord.textureId, 303) << "the unowned row is not listed";
    Press(kCancel);
    EXPECT_EQ(editor->mRecord.textureId, 358);
    EXPECT_EQ(editor->mState, kMapEditEditMenu);
    EXPECT_EQ(editor->mModified, 0);

    // A row past the shop's ids 300-399 shows when its flag is set; decide
    // keeps the texture.
    editor->mState = 34;
    // The chosen entry is the top of the visible part plus the cursor: 3 + 8 = 11, the twelfth
    // owned row, id 450.
    editor->mTextureTop = 3;
    editor->mTextureCursor = 8;
    Press(kDecide);
    EXPECT_EQ(editor->mRecord.textureId, 450);
    EXPECT_EQ(editor->mModified, 1);

    // Nothing owned: the texture stays and decide does nothing.
    gClearGameFlag(3711);
    editor->mState = 34;
    Press(kDecide);
    EXPECT_EQ(editor->mRecord.textureId, 450);
    EXPECT_EQ(editor->mState, 34);
    g_MapEditShopData.mClear();
}

// ---- guests

TEST_F(OptionScene, AGuestIsRefusedWhenCharactersAndGuestsFillTheMap) {
    for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(editor->mAddGuest(g_GameWork.mGetCharacter(i)));
    // Guests and placed characters count together: 3 + 12 = 15 leaves no room for another guest.
    // With the character count at 0 below, the same press succeeds.
    editor->mCharacterCount = 12;
    editor->mState = kMapEditGuestScreen;
    // Pane 1 is the roster to choose from, and pane 0 is the list of guests already taken.
    editor->mGuestPane = 1;
    editor->mGuestRosterCursor = 5;
    Press(kDecide);
    EXPECT_EQ(LastMessage(), "Full");
    EXPECT_EQ(LastSe(), 4);
    EXPECT_EQ(editor->mGuestCount, 3);
    EXPECT_EQ(g_GameWork.mGetCharacter(5)->flags8500, 0u);

    editor->mCharacterCount = 0;
    Press(kDecide);
    ASSERT_EQ(editor->mGuestCount, 4);
    // A new guest goes behind the existing ones, into slot 3, and starts with level 1 and status
    // 1.
    EXPECT_EQ(editor->mGuestUnits[3], g_GameWork.mGetCharacter(5));
    EXPECT_EQ(editor->mRecord.guestLevel[3], 1);
    EXPECT_EQ(editor->mRecord.guestStatus[3], 1);
    // Deciding on a guest in the roster takes it off again.
    Press(kDecide);
    EXPECT_EQ(editor->mGuestCount, 3);
    EXPECT_EQ(g_GameWork.mGetCharacter(5)->flags8500, 0u);
    // A character standing on the map is flagged but no guest: nothing.
    g_GameWork.mGetCharacter(6)->flags8500 = 1;
    editor->mGuestRosterCursor = 6;
    Press(kDecide);
    EXPECT_EQ(editor->mGuestCount, 3);
}

TEST_F(OptionScene, RemovingTheSecondOfFiveGuestsMovesTheLaterOnesWithTheirValues) {
    // Levels 10 to 14 and statuses 20 to 24 tie each value to its guest, so a value left behind in
    // the move shows up.
    for (int32_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(editor->mAddGuest(g_GameWork.mGetCharacter(i)));
        editor->mRecord.guestLevel[i] = static_cast<uint8_t>(10 + i);
        editor->mRecord.guestStatus[i] = static_cast<uint8_t>(20 + i);
    }
    editor->mState = kMapEditGuestScreen;
    editor->mGuestPane = 0;
    editor->mGuestCursor = 1;
    Press(9);
    ASSERT_EQ(editor->mGuestCount, 4);
    EXPECT_EQ(g_GameWork.mGetCharacter(1)->flags8500, 0u);
    // Guest 1 is gone and the later ones close the gap in order: slot 1 now holds character 2 with
    // level 12 and status 22. The freed last slot must be emptied.
    const int32_t expected[4] = {0, 2, 3, 4};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(editor->mGuestUnits[i], g_GameWork.mGetCharacter(expected[i])) << i;
        EXPECT_EQ(editor->mRecord.guestLevel[i], 10 + expected[i]) << i;
        EXPECT_EQ(editor->mRecord.guestStatus[i], 20 + expected[i]) << i;
    }
    EXPECT_EQ(editor->mGuestUnits[4], nullptr);
    EXPECT_EQ(editor->mRecord.guestLevel[4], 0);
}

TEST_F(OptionScene, AGuestLevelWrapsInTheSettings) {
    ASSERT_TRUE(editor->mAddGuest(g_GameWork.mGetCharacter(0)));
    editor->mState = kMapEditGuestScreen;
    editor->mGuestPane = 0;
    editor->mGuestCursor = 0;
    // Decide on the guest list opens the settings of the guest under the cursor, state 53.
    Press(kDecide);
    ASSERT_EQ(editor->mState, 53);
    editor->mRecord.guestLevel[0] = 99;
    Press(kRight);
    EXPECT_EQ(editor->mRecord.guestLevel[0], 1);
    // With the times-ten button held, 5 - 10 = -5 carries round to 94, the same rule as for the
    // condition number.
    editor->mRecord.guestLevel[0] = 5;
    Press(kLeft, {kTimesTen});
    EXPECT_EQ(editor->mRecord.guestLevel[0], 94);
    Press(kCancel);
    EXPECT_EQ(editor->mState, kMapEditGuestScreen);
    // The guest list's own cancel leaves for the field.
    Press(kCancel);
    EXPECT_EQ(editor->mState, kMapEditField);
}

}  // namespace map_options_test
