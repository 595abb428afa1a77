// The survival-attack entry (task 43) driven frame by frame through its task
// entry with the program's game buttons, over a roster and crews written
// into a game-work image: the menu's refusals, the crew refusals, the item
// and run state each sub-mode writes, the all-or-nothing start when event
// script 13 cannot start, the confirmation taking no input after a start,
// the menu left to mode 8, and the ship editor's state 34.

#include "game/rt560e/screens/menu/survival_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/rt560e/flows/battle/battle_results.h"
#include "game/rt560e/records/battle/item_world_run.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/randommap/pirate_crews.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/screens/townedit/pirate_edit.h"
#include "tests/fixtures/item_list_writer.h"
#include "tests/fixtures/pirate_rows.h"
#include "tests/fixtures/roster_fixture.h"
#include "tests/game/rt560e/screens/menu/entry_scene.h"

namespace survival_entry_test {

using namespace entry_scene;
using fixtures::EntryMemberSpec;
using fixtures::OwnCrewSpec;

// The flags that are cleared before and after each test. A start sets 3431, 3433 and 3440 and
// clears 3432, 3434 and 3435; 8663-8666 mark the first visits as seen.
constexpr int32_t kFlags[] = {3221, 3312, 3431, 3432, 3433, 3434, 3435, 3440, 8663, 8664, 8665, 8666};

class SurvivalEntry : public EntryScene {
protected:
    // A fatal failure in the base SetUp returns from that function alone, so it is checked here
    // before anything is built on it. The first-visit flags are also in kFlags, so they must be
    // set after the clearing loop.
    void SetUp() override {
        EntryScene::SetUp();
        if (HasFatalFailure()) return;
        for (int32_t f : kFlags) gClearGameFlag(f);
        // First visits seen: no explanation talks.
        for (int32_t f : {8663, 8664, 8665, 8666}) gSetGameFlag(f);
        // The numbers give member 101 standing, 102 down and 103 standing. Crew 0 can start
        // through member 101, crew 1 has the wrong kind, and crew 2 has nobody but 102, who is
        // down.
        Load({{100}, {0}, {50}}, {{200, {101, 102}, 4, 5}, {100, {101}}, {200, {102}}});
    }
    // The flags, the ship editor and the entry's state outlive a test, so they are put back before
    // the base removes its scene.
    void TearDown() override {
        for (int32_t f : kFlags) gClearGameFlag(f);
        gPirateEditSetState(0);
        gSurvivalEntryReset(gSurvivalEntryGetState());
        EntryScene::TearDown();
    }
    // Roster members 101.. and the three crews; one bag item, id 1001, in
    // bag slot 0.
    void Load(const std::vector<EntryMemberSpec>& members, const std::vector<OwnCrewSpec>& crews) {
        // The crews are written into the image before it is loaded. The bag goes straight into
        // g_GameWork afterwards, as loading the image would otherwise replace it.
        fixtures::SavedRecordBytes image = fixtures::MakeEntryRosterImage(members);
        for (size_t c = 0; c < crews.size(); ++c) fixtures::PlaceOwnCrew(image, static_cast<int32_t>(c), crews[c]);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        fixtures::GateItemDesc item;
        item.id = 1001;
        const fixtures::ItemListBytes bag = fixtures::MakeBag({{0, item}});
        std::memcpy(static_cast<void*>(g_GameWork.bag), bag.records.data(), bag.records.size());
        // The count is stored apart from the records and must be set along with them.
        g_GameWork.g_ItemListCounts[0] = bag.count;
        // Puts the screen back on its menu, so a test can call Load again and start from the first
        // row with the new roster.
        gSurvivalEntryReset(gSurvivalEntryGetState());
    }
    static stcSurvivalEntryState& S() { return *gSurvivalEntryGetState(); }
    static void Press(int32_t button) {
        // One frame of the task with a fresh press of one button. The argument 1 is the running
        // call, as opposed to the 0 that enters a task.
        Frame([] { gRosterSelectTask(1); }, {{button, 2}});
    }
    static void Down(int32_t n) {
        for (int32_t i = 0; i < n; ++i) Press(kDown);
    }
    // Menu row `row` decided, the bag's first item chosen, crew `crew`
    // decided.
    static void ToConfirmation(int32_t row, int32_t crew) {
        // Counts its steps from the first row, so the screen must have just been reset, which Load
        // does. The first decide opens the item list, the second takes its first item, and the
        // last one picks the crew.
        Down(row);
        Press(kDecide);
        Press(kDecide);
        Down(crew);
        Press(kDecide);
    }
};

// With the whole roster down, the refusal comes at the menu, before an item or a crew can be
// chosen, and has two lines for 120 frames. A refused crew gets one line for 90 frames.
TEST_F(SurvivalEntry, WithEveryCharacterDownNoSubModeOpens) {
    Load({{0}, {0}, {0}}, {{200, {101}}});
    for (int32_t row : {0, 1, 2, 3}) {
        SCOPED_TRACE(row);
        // The cursor stays where the previous row left it, so it must return to the top before
        // Down counts again.
        gSurvivalEntryReset(&S());
        Popups().clear();
        Down(row);
        Press(kDecide);
        EXPECT_EQ(S().mMode, kSurvivalEntryMenu);
        EXPECT_EQ(LastSound(), 4);
        ASSERT_EQ(Popups().size(), 1u);
        EXPECT_EQ(Popups()[0].lines, 2);
        EXPECT_EQ(Popups()[0].frames, 120);
        EXPECT_EQ(Popups()[0].text1, "T20313");
        EXPECT_EQ(Popups()[0].text2, "T20311");
    }
    // The closed entry refuses whatever the roster holds.
    Load({{100}}, {{200, {101}}});
    Down(4);
    Press(kDecide);
    EXPECT_EQ(S().mMode, kSurvivalEntryMenu);
    EXPECT_EQ(LastSound(), 4);
}

// A crew passes when its kind is 200 and at least one member is in the roster and standing.
// Opening the confirmation marks the standing members of that crew in facilityValue. With crew
// {102, 103}, 102 is down and 103 gets the mark, while 101 stands but is not in the crew.
TEST_F(SurvivalEntry, CrewRefusalsAndParticipantMarks) {
    const struct {
        const char* name;
        OwnCrewSpec crew;
        const char* refusal;  // null: the confirmation opens
    } cases[] = {
        {"kind other than 200", {100, {101}}, "T20231"},
        {"every member down", {200, {102}}, "T20312"},
        {"members not in the roster", {200, {555, 556}}, "T20312"},
        {"no member", {200, {}}, "T20312"},
        {"one member standing", {200, {102, 103}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load({{100}, {0}, {50}}, {c.crew});
        Popups().clear();
        ToConfirmation(0, 0);
        // A null refusal must not reach the text comparison, so it selects the branch for the
        // opened confirmation.
        if (c.refusal != nullptr) {
            EXPECT_EQ(S().mConfirmShown, 0);
            EXPECT_EQ(LastSound(), 4);
            ASSERT_EQ(Popups().size(), 1u);
            EXPECT_EQ(Popups()[0].lines, 1);
            EXPECT_EQ(Popups()[0].frames, 90);
            EXPECT_EQ(Popups()[0].text1, c.refusal);
        } else {
            EXPECT_EQ(S().mConfirmShown, 1);
            EXPECT_TRUE(Popups().empty());
            EXPECT_EQ(g_GameWork.roster[0].facilityValue, 0);
            EXPECT_EQ(g_GameWork.roster[1].facilityValue, 0) << "down";
            EXPECT_EQ(g_GameWork.roster[2].facilityValue, 1);
        }
    }
}

// Rows 0-3 start sub-modes 0, 1, 3 and 4, so the number is not simply the row. Rows 0 and 1 get
// the limit 99, rows 2 and 3 get 589. Crew 2 leads to item 6003 from row 0 but to 6001 from row 3,
// so the crew alone does not decide the item.
TEST_F(SurvivalEntry, EachSubModeStartsItsRun) {
    const struct {
        int32_t row, crew;
        uint16_t item;
        int32_t floorLimit;
        int32_t subMode;
    } cases[] = {
        {0, 0, 6001, 99, 0}, {0, 2, 6003, 99, 0}, {1, 0, 6001, 99, 1}, {2, 0, 6001, 589, 3}, {3, 2, 6001, 589, 4},
    };
    // Script 13 has to be available for a start to succeed; the next test leaves this call out to
    // make it fail.
    LoadScripts();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row << " crew " << c.crew);
        // Unlike the crews of SetUp, crew 2 has the standing member 103 here and can be chosen.
        // Its own cell, 7 and 8, tells its run apart from that of crew 0.
        Load({{100}, {0}, {50}}, {{200, {101, 102}, 4, 5}, {100, {101}}, {200, {103}, 7, 8}});
        for (int32_t f : kFlags) gClearGameFlag(f);
        // 3432, 3434 and 3435 start out set, and those a start must set start out clear, so the
        // checks below cannot pass on untouched flags.
        for (int32_t f : {8663, 8664, 8665, 8666, 3432, 3434, 3435}) gSetGameFlag(f);
        *gBattleRecordedKey() = 5;
        ScriptStarts() = 0;
        ToConfirmation(c.row, c.crew);
        ASSERT_EQ(S().mConfirmShown, 1);
        Press(kDecide);
        EXPECT_EQ(ScriptStarts(), 1);
        EXPECT_EQ(LastSound(), 1);
        const stcItemWork& world = g_GameWork.g_ItemWorldItem;
        EXPECT_EQ(world.itemId, c.item);
        EXPECT_EQ(world.word204, c.floorLimit);
        EXPECT_EQ(world.rankOverride, 1);
        EXPECT_LT(world.rarity, 8);
        // The last floor is 90 for every sub-mode here, whatever limit word204 holds.
        EXPECT_EQ(gItemLastFloor(&world), 90);
        EXPECT_EQ(g_GameWork.randomFloorLevel, 90);
        EXPECT_EQ(g_GameWork.g_MapType, 3);
        EXPECT_EQ(gGetBattleCrewNumber(), c.crew);
        // The run's crew rules read the same choice.
        EXPECT_EQ(gGetSelectedCrew(), &g_GameWork.pirates[c.crew]);
        EXPECT_EQ(g_BattlePirateCrew.mKind, 200);
        EXPECT_EQ(gShipEntryCellX(), c.crew == 0 ? 4 : 7);
        EXPECT_EQ(gShipEntryCellZ(), c.crew == 0 ? 5 : 8);
        for (int32_t f : {3431, 3433, 3440}) EXPECT_NE(gCheckGameFlag(f), 0) << f;
        for (int32_t f : {3432, 3434, 3435}) EXPECT_EQ(gCheckGameFlag(f), 0) << f;
        EXPECT_EQ(gSurvivalSubMode(), c.subMode);
        // The item picked from the bag becomes the reward of the run, so its bag slot must be
        // empty afterwards or the item would exist twice.
        EXPECT_EQ(gSurvivalReward()->itemId, 1001);
        EXPECT_EQ(g_GameWork.bag[0].itemId, 0) << "the chosen item left the bag";
        EXPECT_EQ(*gBattleRecordedKey(), -1);
        // The confirmation takes no more input.
        Press(kDecide);
        Press(kCancel);
        EXPECT_EQ(ScriptStarts(), 1);
        EXPECT_EQ(S().mConfirmShown, 1);
        // Clears the started script, so that the next case counts a start of its own.
        gResetScripts();
    }
}

// LoadScripts is not called, so script 13 cannot start. The start has to find this out before it
// takes the item from the bag, fills the world item or changes a flag.
TEST_F(SurvivalEntry, AStartWithoutScript13ChangesNothing) {
    ToConfirmation(0, 0);
    ASSERT_EQ(S().mConfirmShown, 1);
    gSetGameFlag(3434);
    *gBattleRecordedKey() = 9;
    // The copies are taken after the confirmation has opened, because opening it already writes
    // the participant marks. The comparison is with that moment, not with the freshly loaded game.
    const stcItemWork worldBefore = g_GameWork.g_ItemWorldItem;
    const stcDungeonRunTallies talliesBefore = gGetDungeonRunTallies();
    const int16_t marks[3] = {g_GameWork.roster[0].facilityValue, g_GameWork.roster[1].facilityValue,
                              g_GameWork.roster[2].facilityValue};
    const uint8_t mapType = g_GameWork.g_MapType;
    Press(kDecide);
    EXPECT_EQ(ScriptStarts(), 0);
    EXPECT_EQ(LastSound(), 4);
    EXPECT_EQ(g_GameWork.bag[0].itemId, 1001);
    EXPECT_EQ(g_GameWork.g_ItemListCounts[0], 1);
    EXPECT_EQ(std::memcmp(&g_GameWork.g_ItemWorldItem, &worldBefore, sizeof worldBefore), 0);
    const stcDungeonRunTallies tallies = gGetDungeonRunTallies();
    EXPECT_EQ(std::memcmp(&tallies, &talliesBefore, sizeof tallies), 0);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(g_GameWork.roster[i].facilityValue, marks[i]) << i;
    EXPECT_EQ(g_GameWork.g_MapType, mapType);
    EXPECT_NE(gCheckGameFlag(3434), 0);
    for (int32_t f : {3431, 3433, 3440}) EXPECT_EQ(gCheckGameFlag(f), 0) << f;
    EXPECT_EQ(*gBattleRecordedKey(), 9);
    // Still open, and it answers again.
    EXPECT_EQ(S().mConfirmShown, 1);
    // After a failed start the confirmation still takes input, whereas after a successful one the
    // same cancel does nothing.
    Press(kCancel);
    EXPECT_EQ(S().mConfirmShown, 0);
}

// The same screen runs under two owners. Under task 43 a cancel leaves it in the left mode, where
// further frames return -1 and input is ignored. Under the ship editor a cancel brings the editor
// back to state 0.
TEST_F(SurvivalEntry, CancelledMenuLeavesTheTaskInModeEightAndTheShipEditorInStateZero) {
    LoadScripts();
    Press(kCancel);
    EXPECT_EQ(S().mMode, kSurvivalEntryLeft);
    EXPECT_EQ(ScriptStarts(), 1) << "the facility's leave script 10 starts once, as the menu is cancelled";
    EXPECT_EQ(gSurvivalEntryFrame(&S()), -1);
    Press(kDecide);
    EXPECT_EQ(S().mMode, kSurvivalEntryLeft) << "task 43 stays until a script leaves";
    EXPECT_EQ(ScriptStarts(), 1) << "not started again while it stays";

    // The ship editor runs its states once its part models stand loaded
    // (without the archive each one fails at once and counts as done).
    Frame([] { PirateEditTask(0); });
    // Loading takes several frames; the limit of 60 turns a load that does not finish into a
    // failure instead of an endless loop.
    for (int32_t f = 0; f < 60 && gPirateEditSceneLoaded() == 0; ++f) Frame([] { PirateEditTask(1); });
    ASSERT_EQ(gPirateEditSceneLoaded(), 1);
    gPirateEditSetState(kPirateEditSurvivalState);
    Frame([] { PirateEditTask(1); });
    EXPECT_EQ(S().mMode, kSurvivalEntryMenu) << "entering state 34 resets the screen";
    EXPECT_EQ(gPirateEditState(), kPirateEditSurvivalState);
    // A second frame in the same state must keep the moved cursor. Resetting on each frame would
    // hold it on row 0.
    Frame([] { PirateEditTask(1); }, {{kDown, 2}});
    EXPECT_EQ(S().mMenuCursor, 1) << "not reset again";
    // The state is checked after one more frame without a press, which lets the editor act on the
    // cancelled screen.
    Frame([] { PirateEditTask(1); }, {{kCancel, 2}});
    Frame([] { PirateEditTask(1); });
    EXPECT_EQ(gPirateEditState(), 0);
}

}  // namespace survival_entry_test
