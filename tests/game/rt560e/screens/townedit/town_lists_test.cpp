// The town editor's lists, placing, clearing, storing and resetting, run
// through task 49 over the cursor tests' world: the roster list's pair rule
// and lending, the tabs, the person limit, the object placement check,
// re-placing a resident, the move's map edge, clearing by kind (the person
// slots closed up), the 8-frame clearing, the storing confirmation and the
// 16-frame reset.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/chara_creation.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/kit/system/fade.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/townedit/town_edit.h"
#include "game/rt560e/screens/townedit/town_list_input.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/edit_recorder.h"
#include "tests/fixtures/town_record_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

namespace town_lists_test {

using edit_test::EditRecorder;

// Steps the town editor one frame at a time with made-up button presses, then checks the state,
// messages, sounds, units and stock it leaves behind. The fixture swaps small tables, a
// three-character roster and a fresh editor into the program's globals, builds the scene with one
// frame, and puts the globals back afterwards. A test usually sets mState and a cursor by hand,
// calls Decide or Frame and reads the editor's fields; some call the creation, removal and check
// methods directly. Editor, recorder and step counters keep their values between frames, so the
// order of calls inside a test matters.
constexpr int32_t kObjectKinds = 17;
constexpr uint16_t kFirstObjectClass = 5101;  // classes 51xx are objects
constexpr int32_t kResident3010 = 8;  // resident 8 has class 3010

// Task 49 over a 20 x 20 flat ground (stand height -12), with class rows for
// every resident, town NPC, roster character and object, a roster of three
// (class 1010, class 330, class 1010), 17 object kinds in the shop with 5 of
// each in stock, and the messages the screens show by name.
class TownScene : public cursortest::CursorScene {
protected:
    // Saves each global before overwriting it, and fills the tables, texts, roster and stored
    // record before the editor task starts, because the task's first frame builds the scene from
    // that world.
    void SetUp() override {
        CursorScene::SetUp();
        cursortest::ResetHeights(-12.0f);
        mSavedCount = g_CharacterDat.mCount;
        mSavedRows = g_CharacterDat.mRows;
        std::vector<fixtures::RowBytes> rows;
        auto add = [&](uint16_t id) {
            fixtures::RowBytes row = fixtures::ClassRow(id, static_cast<int16_t>(id), 0, 0);
            row.u8(kClassRowDisplayType, 1).u16(kClassRowHeight, 24).u16(kClassRowWidth, 6);
            for (size_t s = 0; s < 8; ++s) row.u16(kClassRowStats + 2 * s, 40);
            rows.push_back(row);
        };
        // The order of these rows matters: residents, town NPCs, 1010, 330, then the objects. The
        // preview name test finds class 5101 by this position, so a row added in front of the
        // objects shifts it.
        for (int16_t c : kResidentClasses) add(static_cast<uint16_t>(c));
        for (int16_t c : kTownNpcClasses) add(static_cast<uint16_t>(c));
        add(1010);
        add(330);
        for (int32_t k = 0; k < kObjectKinds; ++k) add(static_cast<uint16_t>(kFirstObjectClass + k));
        mClasses = fixtures::MakePlainMember(rows);
        g_CharacterDat.mCount = static_cast<uint16_t>(rows.size());
        // The rows begin four bytes into the built table. The global points straight into
        // mClasses, so that vector must not change or go away while the editor runs.
        g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(mClasses.data() + 4);

        std::vector<fixtures::RowBytes> shop;
        for (int32_t k = 0; k < kObjectKinds; ++k) {
            fixtures::MapEditShopFields f;
            f.id = static_cast<uint16_t>(100 + k);
            // Ties shop row k to its class row: kind 0 is shop id 100 with class 5101, kind 16 is
            // shop id 116 with class 5117.
            f.link = static_cast<uint16_t>(kFirstObjectClass + k);
            f.name = "Object " + std::to_string(k);
            shop.push_back(fixtures::MapEditShopRow(f));
        }
        mShop = fixtures::MakePlainMember(shop);
        ASSERT_TRUE(gBindDataBase(&g_MapEditShopData, mShop.data(), mShop.size(), "MapEditShop.dat"));

        // Each message is one short, different text, so a test can tell from LastMessage alone
        // which refusal or notice was shown.
        mTexts = fixtures::MakeGameStringFile({{20021, 0, "Crowded"},
                                               {20049, 0, "Stored"},
                                               {20097, 0, "Full"},
                                               {20129, 0, "Person there"},
                                               {20166, 0, "Pair"},
                                               {20216, 0, "Blocked"},
                                               {20316, 0, "Cleared"}});
        gLoadGameText(mTexts.data(), mTexts.size());
        gSetSePlayedHook(EditRecorder::NoteSe);

        for (int32_t i = 0; i < 3; ++i) mSavedRoster[i] = g_GameWork.roster[i];
        mSavedRosterCount = g_GameWork.rosterCount;
        // Entries 0 and 2 share class 1010 on purpose. A test that must know which of them was
        // lent has to look at the roster index or the placed flag, as the class cannot tell them
        // apart.
        const uint16_t rosterClasses[3] = {1010, 330, 1010};
        for (int32_t i = 0; i < 3; ++i) {
            g_GameWork.roster[i] = stcCharaRecord{};
            g_GameWork.roster[i].classId = rosterClasses[i];
            g_GameWork.roster[i].charaNumber = 5000 + i;
        }
        g_GameWork.rosterCount = 3;
        mSavedRecord = g_GameWork.TownRecord;
        // An empty record goes in before the task starts, so a town stored earlier in the same
        // process does not reach this editor.
        g_GameWork.TownRecord = stcTownRecord{};
        gSetGameFlag(3704);

        saved = g_TownEdit;
        editor = std::make_unique<clsTownEdit>();
        // The task works on the editor behind this global, so it is pointed at the fresh one
        // before the task's first call.
        g_TownEdit = editor.get();
        TownEditTask(0);
        Frame();  // the edit view builds the scene
        g_HexMap.m_width = g_HexMap.m_height = 20;
        // Set after the scene is built, so the tests start from these counts whatever the setup
        // left there: 5 for the 17 kinds in the shop and 0 for the remaining kinds.
        for (int32_t k = 0; k < kTownStockKinds; ++k) editor->mStock[k] = k < kObjectKinds ? 5 : 0;
        // Drops whatever the setup frame showed or played, so the tests see just their own
        // messages and sounds.
        recorder.messages.clear();
        recorder.ses.clear();
    }
    // Releases the scene while the editor is still alive and still the global one, then restores
    // the global before the editor is destroyed, so the global is not left pointing at freed
    // memory. The base class is torn down last, as it was set up first.
    void TearDown() override {
        editor->mReleaseScene();
        g_TownEdit = saved;
        editor.reset();
        gStartFade(0, 0);
        // These step counters are globals outside the editor. A test that ends in the middle of a
        // clearing, reset or leave would otherwise hand the next test a half-run count.
        g_TownLeaveStep = g_TownClearStep = g_TownResetStep = 0;
        g_EditorSceneFlag = 0;
        gSetSePlayedHook(nullptr);
        gLoadGameText(nullptr, 0);
        g_MapEditShopData.mClear();
        for (int32_t i = 0; i < 3; ++i) g_GameWork.roster[i] = mSavedRoster[i];
        g_GameWork.rosterCount = mSavedRosterCount;
        g_GameWork.TownRecord = mSavedRecord;
        g_CharacterDat.mCount = mSavedCount;
        g_CharacterDat.mRows = mSavedRows;
        gClearGameFlag(3704);
        gClearGameFlag(3797);
        cursortest::ReleaseButtons();
        CursorScene::TearDown();
    }
    // Runs the task once and then lets go of the buttons, so a press lasts a single frame and the
    // next call starts without input. The map gives each pressed button a value, which is 2
    // throughout these tests.
    void Frame(const std::map<int32_t, int32_t>& pressed = {}, const std::set<int32_t>& held = {}) {
        cursortest::SetButtons(held, pressed);
        TownEditTask(1);
        cursortest::ReleaseButtons();
    }
    void Decide() { Frame({{g_DecideButton, 2}}); }
    // Puts the cursor on a cell's centre, cells being 12 units wide: cell 4 gives 54. Nothing is
    // clamped, so cell 25 gives 306, past the 240 units of the map, which the placement check
    // uses.
    void CursorTo(int32_t cx, int32_t cz) {
        g_Cursor.mPos[0] = static_cast<float>(12 * cx + 6);
        g_Cursor.mPos[2] = static_cast<float>(12 * cz + 6);
        g_Cursor.mGroundY = -12.0f;
    }
    // The resident list's cursor on resident r.
    void ResidentRow(int32_t r) {
        editor->mResidentTop = 0;
        for (int32_t i = 0; i < editor->mResidentListCount; ++i)
            if (editor->mResidentList[i] == r) {
                // The list shows nine rows, so an entry beyond the ninth is scrolled to the bottom
                // row. Entry 12 gives top 4 and cursor 8, which add up to 12 again.
                editor->mResidentTop = static_cast<int16_t>(i < 9 ? 0 : i - 8);
                editor->mResidentCursor = static_cast<int16_t>(i - editor->mResidentTop);
                return;
            }
        FAIL() << "resident " << r << " is not listed";
    }
    // The roster list for resident r opened from the resident list, its
    // cursor on row k (0 the resident's own record).
    void OpenRoster(int32_t r, int32_t k) {
        // The roster list acts on the resident under the resident list's cursor, so that cursor is
        // set first. Row 0 is the resident's own record, which makes row k roster entry k - 1.
        ResidentRow(r);
        editor->mAssignReturnState = kTownEditResidentList;
        editor->mAssignReturnDirMode = 2;
        editor->mRosterTop = 0;
        editor->mRosterCursor = static_cast<int16_t>(k);
        editor->mState = kTownEditRosterList;
    }
    std::string LastMessage() const { return recorder.messages.empty() ? "" : recorder.messages.back().text; }
    // Looks through all sounds since the recorder was last cleared, not just the last frame's.
    // Clear recorder.ses first where it matters which step played the sound.
    bool Played(int32_t se) const {
        for (int32_t s : recorder.ses)
            if (s == se) return true;
        return false;
    }
    int32_t Placed(const stcCharaRecord& r) const { return gTownPlacedFlag(r); }
    // Resident r or town NPC t put down at a cell through the editor's own
    // creation.
    int32_t Resident(int32_t r, int32_t cx, int32_t cz) {
        // Person kind 1 is a resident. The result is the person slot taken, 0 for the first, and
        // the tests treat a negative result as a failure. Residents and town NPCs share one run of
        // slots.
        return editor->mCreatePerson(1, 12.0f * cx + 6, -12.0f, 12.0f * cz + 6, 0, r);
    }
    int32_t Npc(int32_t t, int32_t cx, int32_t cz) {
        return editor->mCreatePerson(2, 12.0f * cx + 6, -12.0f, 12.0f * cz + 6, 0, t);
    }

    EditRecorder recorder;
    std::unique_ptr<clsTownEdit> editor;
    clsTownEdit* saved = nullptr;
    // The bytes behind the tables and texts the fixture installs. They are members so that they
    // last as long as the test body and the teardown.
    std::vector<uint8_t> mClasses, mShop, mTexts;
    uint16_t mSavedCount = 0;
    stcCharacterDat* mSavedRows = nullptr;
    stcCharaRecord mSavedRoster[3]{};
    int32_t mSavedRosterCount = 0;
    stcTownRecord mSavedRecord{};
};

// ---- the roster list

TEST_F(TownScene, TheClass3010And330PairIsRefusedBothWays) {
    // A class-330 character in resident 0's place while resident 8 shows
    // class 3010.
    OpenRoster(0, 2);
    // Row 2 is roster entry 1, the class-330 character. The refusal must leave everything as it
    // was: resident 0 keeps its own class 3001, the character stays unplaced and the list stays
    // open.
    Decide();
    EXPECT_EQ(LastMessage(), "Pair");
    EXPECT_TRUE(Played(4));
    EXPECT_EQ(editor->mResidents[0].classId, 3001);
    EXPECT_EQ(Placed(g_GameWork.roster[1]), 0);
    EXPECT_EQ(editor->mState, kTownEditRosterList);

    // The other way: resident 8 shows a lent class-1010 character, and a
    // class-330 character stands in resident 0's place (lent while the pair
    // rule could not see it); resident 8 may not take its own record back.
    OpenRoster(kResident3010, 1);
    Decide();
    ASSERT_EQ(editor->mResidents[kResident3010].classId, 1010);
    // Copied straight into the record, past the list, so neither the resident's roster index nor
    // the placed flag changes. This sets up the class pairing that the next decide has to notice.
    editor->mResidents[0] = g_GameWork.roster[1];
    // The first half already left a "Pair" message. Without this the second check would pass on
    // the old one.
    recorder.messages.clear();
    OpenRoster(kResident3010, 0);
    Decide();
    EXPECT_EQ(LastMessage(), "Pair");
    EXPECT_EQ(editor->mResidents[kResident3010].classId, 1010) << "the lent character stays";
    EXPECT_EQ(editor->mResidentRoster[kResident3010], 0);
}

TEST_F(TownScene, LendingACharacterAlreadyStandingInIsRefusedWithASoundOnly) {
    OpenRoster(1, 1);
    Decide();
    ASSERT_EQ(editor->mResidentRoster[1], 0);
    ASSERT_EQ(Placed(g_GameWork.roster[0]), 1);
    recorder.messages.clear();
    recorder.ses.clear();
    OpenRoster(0, 1);
    Decide();
    EXPECT_TRUE(recorder.messages.empty());
    // Comparing the whole list also proves that the refusal sound was played once and that no
    // other sound came with it.
    EXPECT_EQ(recorder.ses, std::vector<int32_t>{4});
    EXPECT_EQ(editor->mResidents[0].classId, 3001);
    EXPECT_EQ(editor->mResidentRoster[0], -1);
}

// Follows one resident through lending and taking back. The title belongs to the resident's place
// and survives both swaps, while the class and the roster index change; the standing unit stays,
// so the person count is still 1 at the end.
TEST_F(TownScene, AResidentGivenItsOwnRecordBackReleasesTheLentCharacter) {
    std::strcpy(editor->mResidents[0].title, "Keeper");
    ASSERT_GE(Resident(0, 3, 3), 0);
    OpenRoster(0, 3);  // roster character 2
    Decide();
    EXPECT_EQ(editor->mState, kTownEditResidentList) << "back to the list it came from";
    EXPECT_EQ(editor->mResidents[0].classId, 1010);
    EXPECT_STREQ(editor->mResidents[0].title, "Keeper");
    EXPECT_EQ(editor->mResidentRoster[0], 2);
    EXPECT_EQ(Placed(g_GameWork.roster[2]), 1);
    ASSERT_NE(editor->mUnits[0], nullptr);
    // The unit points at the resident's record rather than at the roster. Lending rewrites that
    // record in place, so the pointer stays the same and the contents differ.
    EXPECT_EQ(editor->mUnits[0]->mRecord, &editor->mResidents[0]) << "the unit shows the lent character";
    EXPECT_EQ(Placed(editor->mResidents[0]), 1);

    OpenRoster(0, 0);
    Decide();
    EXPECT_EQ(editor->mResidents[0].classId, 3001);
    EXPECT_STREQ(editor->mResidents[0].title, "Keeper");
    EXPECT_EQ(editor->mResidentRoster[0], -1);
    EXPECT_EQ(Placed(g_GameWork.roster[2]), 0) << "the lent character is free again";
    EXPECT_EQ(editor->mPersonCount, 1);
}

// ---- the resident and town NPC lists

TEST_F(TownScene, SixtyFourPersonsRefuseANewResident) {
    ResidentRow(0);
    editor->mState = kTownEditResidentList;
    editor->mPersonCount = kTownPersons;  // every slot taken (by nothing this test needs)
    Decide();
    // The count of 64 was made up, with no units behind it. It goes back to the true value at
    // once, so the second decide finds room and later code does not look for persons that do not
    // exist.
    editor->mPersonCount = 0;
    EXPECT_EQ(LastMessage(), "Full");
    EXPECT_TRUE(Played(4));
    EXPECT_EQ(editor->mState, kTownEditResidentList);
    Decide();
    EXPECT_EQ(editor->mState, kTownEditPlacePerson) << "with room the placing opens";
    EXPECT_EQ(editor->mPlaceKind, 0);
}

// The tabs form a ring of residents, town NPCs and objects. Three turns bring it back to the
// start, so the backward loop also begins at the resident list.
TEST_F(TownScene, TheTabsTurnForwardByButton13AndBackBy10) {
    editor->mState = kTownEditResidentList;
    const uint8_t forward[] = {kTownEditNpcList, kTownEditObjectList, kTownEditResidentList};
    for (uint8_t next : forward) {
        Frame({{13, 2}});
        EXPECT_EQ(editor->mState, next);
    }
    const uint8_t back[] = {kTownEditObjectList, kTownEditNpcList, kTownEditResidentList};
    for (uint8_t next : back) {
        Frame({{10, 2}});
        EXPECT_EQ(editor->mState, next);
    }
}

TEST_F(TownScene, AListOpenedFromTheEditViewRemembersItsTabOnCancel) {
    editor->mListsFromView = 1;
    editor->mState = kTownEditNpcList;
    Frame({{g_CancelButton, 2}});
    EXPECT_EQ(editor->mState, kTownEditView);
    EXPECT_EQ(editor->mDecideState, kTownEditNpcList);
    // The cancel uses up the flag. That is why the next cancel, from the object list, goes to the
    // unit menu and not to the edit view.
    EXPECT_EQ(editor->mListsFromView, 0);
    editor->mState = kTownEditObjectList;
    Frame({{g_CancelButton, 2}});
    EXPECT_EQ(editor->mState, 4) << "opened from the unit menu: back to it";
}

TEST_F(TownScene, TheScrollBarDoesNothingWhileEveryEntryIsShown) {
    cursortest::Input& input = cursortest::TheInput();
    input.mouseX = 340;  // on the bar
    // The last bar value is 29 * min(length, 9) + 10, which is 10 for an empty list. A bar
    // starting at 65 then ends at 75, so y 70 lies on it for all three lengths and the refusal to
    // scroll is not just a missed click.
    input.mouseY = 70;
    input.mouseBits = 0x1 | 0x2;
    input.mouseMoved = true;
    for (int32_t length : {0, 3, 9}) {
        SCOPED_TRACE(length);
        int16_t cursor = 0, top = 0;
        gTownListInput({length, 9, 69, 29, 336, 65, 29 * std::min(length, 9) + 10}, &cursor, &top);
        EXPECT_EQ(top, 0);
        EXPECT_EQ(input.mouseClears, 0);
    }
    int16_t cursor = 0, top = 0;
    input.mouseY = 65 + 200;  // far down a bar of 9 rows over 20 entries
    gTownListInput({20, 9, 69, 29, 336, 65, 29 * 9 + 10}, &cursor, &top);
    // With 20 entries and nine rows shown, the top can go no further than 20 - 9 = 11.
    EXPECT_EQ(top, 11) << "the whole way down";
    // The input object is shared with the other cursor tests, so the held mouse is let go here.
    input.mouseBits = 0;
    input.mouseMoved = false;
}

// ---- the part list

TEST_F(TownScene, ThePartListShowsOnlyUnlockedPartsAndDecideOpensThePlacement) {
    std::vector<fixtures::RowBytes> rows;
    const int16_t flags[4] = {6101, 6102, 6103, 6104};
    for (int32_t r = 0; r < 4; ++r) {
        fixtures::MapEditCategoryFields f;
        f.partKey = static_cast<uint16_t>(70 + r);
        f.name = "Part " + std::to_string(r);
        f.unlockFlag = flags[r];
        rows.push_back(fixtures::MapEditCategoryRow(f));
    }
    std::vector<uint8_t> table = fixtures::MakePlainMember(rows);
    ASSERT_TRUE(gBindDataBase(&g_MapEditCategoryData, table.data(), table.size(), "MapEditCategory.dat"));
    // All four flags are cleared before three are set, so a flag left over from elsewhere cannot
    // unlock row 1. The list then holds table rows 0, 2 and 3.
    for (int16_t f : flags) gClearGameFlag(f);
    gSetGameFlag(6101);
    gSetGameFlag(6103);
    gSetGameFlag(6104);
    editor->mState = kTownEditPartList;
    editor->mPartListCursor = 1;
    Frame();
    EXPECT_EQ(editor->mPartRow, 2) << "row 1 is locked: the second listed row is table row 2";
    Frame({{1, 2}});  // down
    EXPECT_EQ(editor->mPartListCursor, 2);
    // An idle frame runs before mPartRow is read, so the check does not depend on whether the
    // frame that moves the cursor also updates the row.
    Frame();
    EXPECT_EQ(editor->mPartRow, 3);
    Frame({{1, 2}});  // down past the last listed row wraps to the first
    EXPECT_EQ(editor->mPartListCursor, 0);
    Decide();
    EXPECT_EQ(editor->mState, 12) << "the part placement";
    editor->mState = kTownEditPartList;
    Frame({{g_CancelButton, 2}});
    EXPECT_EQ(editor->mState, kTownEditMainMenu);
    EXPECT_EQ(editor->mPartRotation, 0);
    for (int16_t f : flags) gClearGameFlag(f);
    // The table's bytes are local to this test and the fixture does not unbind this table, so it
    // must be cleared before the function returns.
    g_MapEditCategoryData.mClear();
}

// ---- the object placement check

TEST_F(TownScene, TheObjectCheckAnswersEachRefusalInItsOrder) {
    // Builds the refusals up one at a time. The answers seen are 0 for allowed, 1 for a full town,
    // 2 for a blocked cell, 3 for no stock, 4 for too many classes, 5 for a crowded cell and 6 for
    // a person on a cell with eight objects.
    CursorTo(4, 4);
    editor->mObjectKind = 0;
    EXPECT_EQ(editor->mCheckObjectPlace(), 0);
    editor->mStock[0] = 0;
    EXPECT_EQ(editor->mCheckObjectPlace(), 3) << "none in stock";
    editor->mStock[0] = 5;
    CursorTo(25, 4);
    EXPECT_EQ(editor->mCheckObjectPlace(), 2) << "off the 20 x 20 map the cell is blocked";
    CursorTo(4, 4);
    // Sixteen classes in the town: a seventeenth is refused, a present one
    // is not.
    for (int32_t k = 0; k < 16; ++k) ASSERT_GE(editor->mCreateObject(12.0f * k + 6, -12.0f, 6.0f, k, 1), 0) << k;
    // Kind 16 is the seventeenth and last shop kind, the one not yet in the town. This is why the
    // fixture offers 17 kinds and not 16.
    editor->mObjectKind = 16;
    EXPECT_EQ(editor->mCheckObjectPlace(), 4);
    editor->mObjectKind = 3;
    EXPECT_EQ(editor->mCheckObjectPlace(), 0);
    // Eight objects in the cell: another is refused with a person under the
    // cursor; a ninth makes 5 whoever stands there.
    CursorTo(6, 6);
    // Creating an object here takes one from stock. Five would run out during the loops below, and
    // the answer for an empty stock could then hide the one being tested.
    editor->mStock[3] = 99;
    for (int32_t i = 0; i < 8; ++i) ASSERT_GE(editor->mCreateObject(78.0f, -12.0f, 78.0f, 3, 1), 0);
    ASSERT_GE(Npc(0, 6, 6), 0);
    editor->mPickAtCursor(1);
    EXPECT_EQ(editor->mCheckObjectPlace(), 6);
    ASSERT_GE(editor->mCreateObject(78.0f, -12.0f, 78.0f, 3, 1), 0);
    // The person is still on the cell, so an answer of 5 here shows that the nine-object refusal
    // is checked before the person refusal.
    EXPECT_EQ(editor->mCheckObjectPlace(), 5);
    // Thirty-two objects: no room.
    for (int32_t i = editor->mObjectCount; i < kTownObjectUnits; ++i)
        ASSERT_GE(editor->mCreateObject(18.0f, -12.0f, 18.0f + 12.0f * (i % 8), 3, 1), 0) << i;
    // The cursor has not left the cell with nine objects and a person, so the answer 1 also shows
    // that the full town is checked before the crowded cell. The loop above had 25 objects to
    // start from and added seven in other cells.
    EXPECT_EQ(editor->mCheckObjectPlace(), 1);
}

// The preview takes the object's class row name, which may run to 62
// characters, into its 56-character buffer: held to 55 and terminated.
TEST_F(TownScene, TheObjectPreviewNameIsHeldToItsBuffer) {
    // Skips the residents, the town NPCs and the two roster classes to reach the first object row.
    // The assertion below confirms the class number before the row's bytes are overwritten.
    uint8_t* row = g_CharacterDat.mRows[kTownResidents + kTownNpcs + 2].mBytes;  // class 5101
    ASSERT_EQ(Zant::Core::ReadU16(row + 404), kFirstObjectClass);
    std::memset(row + kClassRowName, 'n', 62);
    row[kClassRowName + 62] = 0;
    editor->mObjectKind = 0;
    editor->mSetupObjectPreview();
    EXPECT_EQ(std::strlen(editor->mObjectPreviewName), sizeof editor->mObjectPreviewName - 1);
    EXPECT_TRUE(editor->mObjectPreview.mIsActive());
    // The preview snaps to the centre of the cursor's cell. A cursor at x 58 is 10 into its cell,
    // so the preview would stand at 58 - 10 + 6 = 54.
    EXPECT_FLOAT_EQ(editor->mObjectPreview.mPos[0], g_Cursor.mPos[0] - std::fmod(g_Cursor.mPos[0], 12.0f) + 6.0f);
}

// ---- placing

TEST_F(TownScene, ReplacingAResidentMovesItAndKeepsTheCount) {
    ResidentRow(2);
    editor->mPlaceKind = 0;
    editor->mState = kTownEditPlacePerson;
    CursorTo(3, 3);
    Decide();
    ASSERT_EQ(editor->mPersonCount, 1);
    EXPECT_EQ(editor->mState, kTownEditResidentList);
    clsCharacter* first = editor->mUnits[0];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Placed(editor->mResidents[2]), 1);

    editor->mState = kTownEditPlacePerson;
    CursorTo(7, 5);
    Decide();
    EXPECT_EQ(editor->mPersonCount, 1);
    ASSERT_NE(editor->mUnits[0], nullptr);
    EXPECT_EQ(editor->mUnits[0]->mRecord, &editor->mResidents[2]);
    EXPECT_FLOAT_EQ(editor->mUnits[0]->mPos[0], 12.0f * 7 + 6);
    EXPECT_FLOAT_EQ(editor->mUnits[0]->mPos[2], 12.0f * 5 + 6);
    EXPECT_EQ(editor->mUnits[1], nullptr);
    int32_t active = 0;
    // Counts through the whole unit pool and not just the editor's slots, because an old unit left
    // active there would no longer show up in mUnits.
    for (clsCharacter& unit : g_BattleUnits) active += unit.mIsActive() && unit.mRecord == &editor->mResidents[2];
    EXPECT_EQ(active, 1) << "the old unit is gone";
}

TEST_F(TownScene, ACrowdedCellTakesNoNinthUnit) {
    CursorTo(5, 5);
    // Nine objects of kind 1 are created below and each takes one from stock, so the usual five
    // would not be enough.
    editor->mStock[1] = 99;
    for (int32_t i = 0; i < 8; ++i) ASSERT_GE(editor->mCreateObject(66.0f, -12.0f, 66.0f, 1, 1), 0);
    ASSERT_GE(Npc(0, 5, 5), 0);
    editor->mObjectKind = 1;
    editor->mState = kTownEditPlaceObject;
    Decide();
    EXPECT_EQ(editor->mObjectCount, 8) << "refused with 6: a person stands under the cursor";
    EXPECT_TRUE(Played(4));
    // Nine objects (more than the screens allow): no person joins them.
    ASSERT_GE(editor->mCreateObject(66.0f, -12.0f, 66.0f, 1, 1), 0);
    editor->mNpcCursor = 1;
    editor->mNpcTop = 0;
    editor->mPlaceKind = 1;
    editor->mState = kTownEditPlacePerson;
    CursorTo(5, 5);
    // Takes the person away so that the refusal that follows comes from the nine objects alone. It
    // also leaves the person count at 0, which the next check relies on.
    editor->mRemovePerson(0);
    Decide();
    EXPECT_EQ(editor->mPersonCount, 0);
    EXPECT_EQ(LastMessage(), "Crowded");
}

TEST_F(TownScene, TheMovedCursorNeverLeavesTheMap) {
    ASSERT_GE(Npc(0, 18, 5), 0);
    CursorTo(18, 5);
    editor->mPickAtCursor(0);
    editor->mMoveReturnState = kTownEditPlacePerson;
    editor->mState = kTownEditMoveUnit;
    // A fixed camera direction makes the stick push the cursor the same way on each run.
    cursortest::SetCameraYawDegrees(0);
    for (int32_t frame = 0; frame < 40; ++frame) {
        cursortest::SetButtons({6});
        cursortest::SetStick(0, 127, 0);
        TownEditTask(1);
        // The frame's object step moves the cursor by its velocity.
        g_Cursor.mPos[0] += g_Cursor.mVel[0];
        g_Cursor.mPos[2] += g_Cursor.mVel[2];
        ASSERT_GE(g_Cursor.mPos[0], 0.0f) << frame;
        // Twenty cells of 12 units span 240, and a position of 240 would already fall in cell 20,
        // off the map. The limit of 239 keeps the cursor inside the last cell.
        ASSERT_LE(g_Cursor.mPos[0], 239.0f) << frame;
        ASSERT_GE(g_Cursor.mPos[2], 0.0f) << frame;
        ASSERT_LE(g_Cursor.mPos[2], 239.0f) << frame;
    }
    cursortest::SetStick(0, 0, 0);
    cursortest::ReleaseButtons();
    Frame();
    EXPECT_EQ(editor->mState, kTownEditPlacePerson) << "released: back where the move began";
}

// ---- clearing

TEST_F(TownScene, ClearingResidentsClosesThePersonSlotsSoStoringKeepsEveryNpc) {
    // Residents and town NPCs are placed alternately, so removing the residents empties slots 0
    // and 2. The NPCs in slots 1 and 3 have to move down to 0 and 1.
    ASSERT_EQ(Resident(0, 1, 1), 0);
    ASSERT_EQ(Npc(0, 2, 2), 1);
    ASSERT_EQ(Resident(1, 3, 3), 2);
    ASSERT_EQ(Npc(1, 4, 4), 3);
    editor->mRemoveKind(1);
    EXPECT_EQ(editor->mPersonCount, 2);
    ASSERT_NE(editor->mUnits[0], nullptr);
    ASSERT_NE(editor->mUnits[1], nullptr);
    EXPECT_EQ(editor->mUnits[0]->mRecord, &editor->mNpcs[0]);
    EXPECT_EQ(editor->mUnits[1]->mRecord, &editor->mNpcs[1]);
    EXPECT_EQ(Placed(editor->mResidents[0]), 0);
    stcTownRecord stored{};
    editor->mStoreTown(&stored);
    EXPECT_EQ(stored.mUnitClass[0], kTownNpcClasses[0]);
    EXPECT_EQ(stored.mUnitClass[1], kTownNpcClasses[1]);
    // A new person takes the first free slot after them.
    EXPECT_EQ(Resident(0, 5, 5), 2);
}

TEST_F(TownScene, ClearedObjectsGoBackToStockHeldTo99) {
    ASSERT_EQ(editor->mCreateObject(30.0f, -12.0f, 30.0f, 0, 1), 0);
    ASSERT_EQ(editor->mCreateObject(42.0f, -12.0f, 42.0f, 1, 1), 1);
    editor->mStock[0] = 99;
    editor->mStock[1] = 2;
    editor->mRemoveKind(4);
    EXPECT_EQ(editor->mObjectCount, 0);
    // One object of each kind comes back. Kind 0 was already at 99 and stays there, while kind 1
    // goes from 2 to 3.
    EXPECT_EQ(editor->mStock[0], 99);
    EXPECT_EQ(editor->mStock[1], 3);
    // Object units sit behind the person slots in mUnits, so this index is the first object's
    // slot.
    EXPECT_EQ(editor->mUnits[kTownPersons], nullptr);
}

TEST_F(TownScene, TheClearingTakesEightFramesAndEndsInTheEditView) {
    ASSERT_GE(Npc(0, 2, 2), 0);
    editor->mClearCursor = 3;
    editor->mState = kTownEditClearing;
    int32_t frames = 0;
    // The limit of 20 ends the loop if the state never changes, so a broken clearing fails the
    // frame count instead of hanging.
    while (editor->mState == kTownEditClearing && frames < 20) {
        Frame();
        ++frames;
        if (frames == 2) {
            EXPECT_EQ(editor->mUnits[0]->mVisible, 0) << "hidden on the second frame";
        }
    }
    EXPECT_EQ(frames, 8);
    EXPECT_EQ(editor->mState, kTownEditView);
    EXPECT_EQ(editor->mPersonCount, 0);
    EXPECT_EQ(LastMessage(), "Cleared");
    EXPECT_EQ(g_TownClearStep, 0);
}

TEST_F(TownScene, TheClearMenusLastRowGoesToTheResetConfirmation) {
    editor->mState = kTownEditClearMenu;
    editor->mClearCursor = 5;
    Decide();
    EXPECT_EQ(editor->mState, kTownEditResetConfirm);
    EXPECT_EQ(editor->mConfirmCursor, 1);
    editor->mState = kTownEditClearMenu;
    editor->mClearCursor = 2;
    Decide();
    EXPECT_EQ(editor->mState, kTownEditClearConfirm);
    Frame({{3, 2}});
    EXPECT_EQ(editor->mConfirmCursor, 0) << "up steps down and wraps to yes";
    Frame({{1, 2}});
    EXPECT_EQ(editor->mConfirmCursor, 1);
    // Down from no wraps round to yes, so the decide that follows confirms the clearing.
    Frame({{1, 2}});
    Decide();
    EXPECT_EQ(editor->mState, kTownEditClearing);
    // Checked on the frame that enters the clearing: the town counts as changed from the
    // confirmation on, not from the end of the eight frames.
    EXPECT_EQ(editor->mModified, 1);
}

// ---- storing and resetting

TEST_F(TownScene, StoringWritesTheRecordAndClearsTheChangedFlag) {
    ASSERT_GE(Npc(2, 4, 4), 0);
    editor->mModified = 1;
    editor->mConfirmCursor = 0;
    editor->mState = kTownEditSaveConfirm;
    Decide();
    EXPECT_EQ(editor->mState, kTownEditMainMenu);
    EXPECT_EQ(editor->mModified, 0);
    EXPECT_EQ(LastMessage(), "Stored");
    EXPECT_EQ(g_GameWork.TownRecord.mStored, 1);
    EXPECT_EQ(g_GameWork.TownRecord.mUnitClass[0], kTownNpcClasses[2]);
}

TEST_F(TownScene, AResetTakesSixteenFramesReturnsEveryObjectAndLeavesTheStoredTownAlone) {
    fixtures::TownRecordDesc d;
    d.units = {{3101, 18.0f, -12.0f, 18.0f, 90, 1, 0}};
    d.objects = {{2, 30, -12, 30, 0, 0}};
    d.textureId = 301;
    const std::vector<uint8_t> bytes = fixtures::MakeTownRecord(d);
    // Written after the editor has built its scene, so the stored town differs from the one being
    // edited. Any later change to these bytes, or a rebuild from them, would show.
    std::memcpy(&g_GameWork.TownRecord, bytes.data(), bytes.size());
    ASSERT_GE(editor->mCreateObject(30.0f, -12.0f, 30.0f, 2, 1), 0);
    ASSERT_GE(editor->mCreateObject(42.0f, -12.0f, 42.0f, 2, 1), 0);
    ASSERT_EQ(editor->mStock[2], 3);
    ASSERT_GE(Npc(0, 5, 5), 0);

    editor->mConfirmCursor = 0;
    editor->mState = kTownEditResetConfirm;
    Decide();
    ASSERT_EQ(editor->mState, kTownEditReset);
    EXPECT_EQ(editor->mModified, 1);
    int32_t frames = 0;
    while (editor->mState == kTownEditReset && frames < 40) {
        // Cleared before each frame, so the message found after the loop must come from the last
        // frame.
        recorder.messages.clear();
        Frame();
        ++frames;
        if (editor->mState == kTownEditReset) {
            EXPECT_TRUE(recorder.messages.empty()) << frames;
        }
    }
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(editor->mState, kTownEditView);
    EXPECT_EQ(LastMessage(), "Cleared") << "shown on the frame that enters the edit view";
    EXPECT_EQ(editor->mStock[2], 5) << "every object back in stock";
    EXPECT_EQ(editor->mPersonCount + editor->mObjectCount, 0);
    EXPECT_EQ(editor->mNeedsSetup, 0) << "the plain map stays; the stored town is not rebuilt";
    EXPECT_EQ(editor->mRecord.mTextureId, kTownDefaultTexture);
    EXPECT_EQ(0, std::memcmp(&g_GameWork.TownRecord, bytes.data(), bytes.size()));

    // Leaving without storing keeps it too.
    editor->mState = kTownEditLeave;
    frames = 0;
    // The leave step is still 0 before the first frame, so the condition can be tested only after
    // the task has run once.
    do {
        TownEditTask(1);
        ++frames;
    } while (g_TownLeaveStep != 0 && frames < 40);
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(0, std::memcmp(&g_GameWork.TownRecord, bytes.data(), bytes.size()));
}

// ---- the unit menu and the texture list

TEST_F(TownScene, TheUnitMenuOpensEachListAndCancelReturnsWhereItCameFrom) {
    const struct {
        int16_t row;
        uint8_t state;
    } rows[] = {{0, kTownEditResidentList}, {1, kTownEditNpcList}, {2, kTownEditObjectList}};
    for (const auto& r : rows) {
        editor->mState = kTownEditUnitMenu;
        editor->mUnitMenuCursor = r.row;
        Decide();
        EXPECT_EQ(editor->mState, r.state) << r.row;
    }
    // The unit menu can be opened from more than one place. Cancel goes to whatever state is held
    // here, so the test sets it itself.
    editor->mMenuReturnState = kTownEditMainMenu;
    editor->mState = kTownEditUnitMenu;
    Frame({{g_CancelButton, 2}});
    EXPECT_EQ(editor->mState, kTownEditMainMenu);
    EXPECT_TRUE(Played(3));
}

TEST_F(TownScene, CancellingTheTextureListAfterScrollingRestoresTheTexture) {
    std::vector<fixtures::RowBytes> rows;
    for (int32_t k = 0; k < 12; ++k) {
        fixtures::MapEditShopFields f;
        f.id = static_cast<uint16_t>(300 + k);
        f.name = "Ground " + std::to_string(k);
        f.flagNo = 3704;
        rows.push_back(fixtures::MapEditShopRow(f));
    }
    fixtures::MapEditShopFields locked;
    locked.id = 320;
    locked.flagNo = 3705;
    // The locked texture goes in at table row 1, between 300 and 301. Moving down once from 300
    // must therefore land on 301 and not on 320.
    rows.insert(rows.begin() + 1, fixtures::MapEditShopRow(locked));
    mShop = fixtures::MakePlainMember(rows);
    ASSERT_TRUE(gBindDataBase(&g_MapEditShopData, mShop.data(), mShop.size(), "MapEditShop.dat"));
    // 358 is not among the offered textures, so getting it back on cancel must come from
    // mSavedTexture and not from a list row.
    editor->mRecord.mTextureId = 358;
    editor->mSavedTexture = 358;
    editor->mTextureCursor = editor->mTextureTop = 0;
    editor->mState = kTownEditTextureList;
    Frame();
    EXPECT_EQ(editor->mRecord.mTextureId, 300) << "the ground shows the row under the cursor";
    Frame({{1, 2}});
    EXPECT_EQ(editor->mRecord.mTextureId, 301) << "the locked row is not listed";
    // Ten moves from the second listed row reach the twelfth and last, id 311, without wrapping.
    // That is more rows than the window shows, so the list has to scroll.
    for (int32_t i = 0; i < 10; ++i) Frame({{1, 2}});
    EXPECT_EQ(editor->mRecord.mTextureId, 311);
    EXPECT_GT(editor->mTextureTop, 0);
    Frame({{g_CancelButton, 2}});
    EXPECT_EQ(editor->mRecord.mTextureId, 358);
    EXPECT_EQ(editor->mState, kTownEditMainMenu);

    // With no texture offered the list changes nothing and decides nothing.
    gClearGameFlag(3704);
    editor->mState = kTownEditTextureList;
    Frame();
    Decide();
    EXPECT_EQ(editor->mRecord.mTextureId, 358);
    EXPECT_EQ(editor->mState, kTownEditTextureList);
    gSetGameFlag(3704);
}

}  // namespace town_lists_test
