/*
 * Steps the battle task through the phases that end a battle: the after-battle talk question, the
 * route after the tally, the continue, route and leave questions, the name entry, the floor
 * results and the squad's phases. A driver enters one phase, frames run with scripted button
 * presses, and the phase reached is compared along with the flags and globals the step leaves
 * behind. Two popup counters stand in for the PC layer, so a test can hold a phase and let it go
 * again. That state is global and outlives a test, which is why the fixture and many of the tests
 * put it back by hand.
 */
#include "game/rt560e/screens/battle/battle_end_flow.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/battle_results.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/rules/gamefuncs/squad.h"
#include "game/rt560e/flows/placement/floor_setup.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/records/savedata/version110.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/screens/assembly/assembly.h"
#include "game/rt560e/screens/battle/battle.h"
#include "game/rt560e/screens/battle/end_standins.h"
#include "game/rt560e/screens/battle/floor_events.h"
#include "game/rt560e/screens/menu/menu_screens.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

namespace {

using fixtures::BattlePhaseDriver;

// Button numbers as the cursor fixture takes them; Play hands them over as newly pressed.
constexpr int32_t kFlowDown = 1, kFlowUp = 3, kFlowCancel = 7, kFlowDecide = 8;
// Game flags that steer the end of a battle. They are cleared before and after each test, and
// again between the rows of the tables that set them, so no row inherits a flag.
constexpr int32_t kFlowFlags[] = {2061, 2200, 3312, 3413, 3430, 3431, 3432, 3433, 3434, 3435};

// What the PC layer's popup counters answer, for the waits on them.
int32_t g_FlowMessagePopups = 0, g_FlowCharaPopups = 0;
// The task hooks take plain function pointers, so the counts live in globals and these two
// functions read them.
int32_t FlowMessagePopups() { return g_FlowMessagePopups; }
int32_t FlowCharaPopups() { return g_FlowCharaPopups; }

// Fixture for one phase at a time: the battle work, the flags and the end-flow state start from
// known values, and no popup is up.
class EndFlow : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        // A fresh battle work drops timers and indices that an earlier test left behind, such as
        // endTimer and itemIndex.
        g_BattleWork = stcBattleWork{};
        for (int32_t flag : kFlowFlags) gClearGameFlag(flag);
        g_GameWork.g_MapType = 0;
        g_GameWork.randomFloorLevel = 0;
        g_GameWork.capturedSpecialUnits = 0;
        g_RandomFloorInfo.mLastFloorKind = 0;
        g_EndFlow = {};
        // 1 is the "no" answer of the after-battle talk question, which the first test expects as
        // the start.
        g_EndTalkCursor = 1;
        // -1 marks a reward mode that has not been chosen, so a test can tell "left alone" from
        // mode 0.
        g_RewardMode = -1;
        g_CaptureBonus = 0;
        g_FlowMessagePopups = g_FlowCharaPopups = 0;
        // Copies the table in force and replaces just the two popup counters; the other hooks keep
        // their functions. The copy is a member because the task keeps using it through the
        // pointer for the whole test.
        mHooks = gBattleTaskHooks();
        mHooks.mEffectPopupCount = FlowMessagePopups;
        mHooks.mCharaPopupCount = FlowCharaPopups;
        gSetBattleTaskHooks(&mHooks);
    }
    void TearDown() override {
        cursortest::ReleaseButtons();
        // The installed table points into this fixture, so it has to be taken out before the
        // fixture object goes away.
        gSetBattleTaskHooks(nullptr);
        for (int32_t flag : kFlowFlags) gClearGameFlag(flag);
        g_GameWork.g_MapType = 0;
        g_GameWork.randomFloorLevel = 0;
        for (stcItemWork& item : g_GameWork.bag) item.mClear();
        // The bag's count is kept apart from its slots, so clearing the items alone would leave a
        // bag that claims to hold some.
        g_GameWork.g_ItemListCounts[0] = 0;
        CursorScene::TearDown();
    }
    // One frame per entry: the buttons newly pressed on it (none: a frame
    // without input).
    static void Play(BattlePhaseDriver& driver, const std::vector<std::set<int32_t>>& frames) {
        for (const std::set<int32_t>& pressed : frames) {
            // Frames are built from sets of buttons; the value 2 in the second map of SetButtons
            // is what the tests use for a button pressed on this very frame.
            std::map<int32_t, int32_t> press;
            for (int32_t b : pressed) press[b] = 2;
            cursortest::SetButtons({}, press);
            driver.Frame();
            // Releasing after the frame keeps a press from reaching the next one. Two presses of
            // down therefore count as two moves and not as one held button.
            cursortest::ReleaseButtons();
        }
    }
    stcBattleTaskHooks mHooks{};
};

// The cursor starts on 1, "no". Up moves it to "yes", and deciding there sets flag 2200; the other
// three rows leave the flag clear. Each answer leads on to the same phase, so the flag is what
// carries the answer further.
TEST_F(EndFlow, TheAfterBattleTalkQuestion) {
    const struct {
        const char* name;
        std::vector<std::set<int32_t>> frames;
        bool flag2200;
        int32_t lastSound;
    } cases[] = {
        {"yes sets flag 2200", {{kFlowUp}, {kFlowDecide}}, true, 1},
        {"no leaves it clear", {{kFlowDecide}}, false, 3},
        {"cancel leaves it clear", {{kFlowCancel}}, false, 3},
        {"down twice comes back to no", {{kFlowDown}, {kFlowDown}, {kFlowDecide}}, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first row sets the flag, so without this the rows after it would start with a "yes"
        // already given.
        gClearGameFlag(2200);
        BattlePhaseDriver driver(BATTLE_PHASE_EXIT_CONFIRM);
        EXPECT_EQ(g_EndTalkCursor, 1) << "the question starts on no";
        Play(driver, c.frames);
        EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_END_1002);
        EXPECT_EQ(gCheckGameFlag(2200) != 0, c.flag2200);
        // Asserted, because back() on an empty list is undefined.
        ASSERT_FALSE(driver.Sounds().empty());
        // "Yes" ends on sound 1, while "no" and cancel both end on sound 3.
        EXPECT_EQ(driver.Sounds().back(), c.lastSound);
        EXPECT_EQ(g_EndTalkCursor, 1) << "and is on no again after the answer";
    }
}

// Floors are counted from 0 here: a floor asks the route when its number plus one divides by 5, so
// 4 and 14 ask and 5 does not. The last floor of the kind (29, 59 or 99) would fit that rule too
// but leaves the battle. Flag 3433 turns the question off, and flag 3430 leads to the results
// instead.
TEST_F(EndFlow, TheRouteAfterTheTally) {
    const struct {
        const char* name;
        uint8_t mapType;
        std::vector<int32_t> flags;
        uint16_t floor;
        uint8_t lastKind;
        int32_t phase;
    } cases[] = {
        {"a story map leaves the battle", 0, {}, 0, 0, BATTLE_PHASE_EXIT},
        {"every fifth item floor asks the route", 3, {}, 4, 0, BATTLE_PHASE_END_NOTICE},
        {"the fifteenth too", 3, {}, 14, 1, BATTLE_PHASE_END_NOTICE},
        {"but not the last floor of kind 0", 3, {}, 29, 0, BATTLE_PHASE_EXIT},
        {"nor of kind 1", 3, {}, 59, 1, BATTLE_PHASE_EXIT},
        {"nor of kind 2", 3, {}, 99, 2, BATTLE_PHASE_EXIT},
        {"floor 59 of kind 2 asks", 3, {}, 59, 2, BATTLE_PHASE_END_NOTICE},
        {"another floor goes on", 3, {}, 5, 0, BATTLE_PHASE_EXIT},
        {"survival attack never asks", 3, {3433}, 4, 0, BATTLE_PHASE_EXIT},
        {"a kind outside 0..2 counts as kind 2: floor 99 is the last", 3, {}, 99, 7, BATTLE_PHASE_EXIT},
        {"and floor 29 asks", 3, {}, 29, 7, BATTLE_PHASE_END_NOTICE},
        {"a ship floor shows its results", 3, {3430}, 4, 0, BATTLE_PHASE_REWARD_START},
        {"a ship floor of flag 3434 waits for a button", 3, {3430, 3434}, 4, 0, BATTLE_PHASE_REWARD_START2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows set different flags, and 3430 or 3433 left over from one row would change the road
        // of the next.
        for (int32_t flag : kFlowFlags) gClearGameFlag(flag);
        for (int32_t flag : c.flags) gSetGameFlag(flag);
        g_GameWork.g_MapType = c.mapType;
        g_GameWork.randomFloorLevel = c.floor;
        g_RandomFloorInfo.mLastFloorKind = c.lastKind;
        // The choice falls on the first frame of this phase, so a single frame is enough to see
        // it.
        BattlePhaseDriver driver(BATTLE_PHASE_RETURN_SELECT);
        driver.Frame();
        EXPECT_EQ(BattlePhaseDriver::Phase(), c.phase);
    }
}

// The floor set-up keeps the entered item's last floor (its floor limit from
// the item's creation) as the floor row's: an item whose limit is 59 is asked
// the route on floor 29 and leaves on floor 59.
TEST_F(EndFlow, TheEnteredItemsFloorLimitIsItsLastFloor) {
    // Floors 29, 59 and 99 are all fifth floors, so the limit alone decides: with limit 29, floor
    // 59 is not the last one and asks, while floor 29 leaves.
    const struct {
        uint16_t limit;
        uint16_t floor;
        int32_t phase;
    } cases[] = {
        {29, 29, BATTLE_PHASE_EXIT},       {29, 59, BATTLE_PHASE_END_NOTICE}, {59, 29, BATTLE_PHASE_END_NOTICE},
        {59, 59, BATTLE_PHASE_EXIT},       {99, 59, BATTLE_PHASE_END_NOTICE}, {99, 99, BATTLE_PHASE_EXIT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", floor " << c.floor);
        stcItemWork& item = g_GameWork.g_ItemWorldItem;
        item.word204 = c.limit;
        item.rarity = 0;
        // Cleared in each row, so the limit read below comes from this item and not from the row
        // before.
        g_RandomFloorInfo.mInit();
        // Carries the item's limit into the floor's data, which the phase below then consults.
        gPrepareRandomFloor(&item, 4);
        EXPECT_EQ(gItemMaxFloor(&item), c.limit);
        // Set after the floor set-up, so the phase sees exactly the floor of this row.
        g_GameWork.randomFloorLevel = c.floor;
        BattlePhaseDriver driver(BATTLE_PHASE_RETURN_SELECT);
        driver.Frame();
        EXPECT_EQ(BattlePhaseDriver::Phase(), c.phase);
    }
    // The fixture's own TearDown does not touch these two, so the test resets them itself.
    g_GameWork.g_ItemWorldItem = stcItemWork{};
    g_RandomFloorInfo.mInit();
}

// With flag 3312 set, the end of the battle asks for a switch to the assembly's task instead of
// choosing a route. The switch waits for the popups, and it uses up both the stored outcome and
// the flag.
TEST_F(EndFlow, AnAssemblyBattleHandsOverToTheVote) {
    g_GameWork.g_MapType = 4;
    gSetGameFlag(3312);
    // Any outcome other than 0 will do here; the hand-over is expected to set it back to 0.
    gAssemblySetBattleOutcome(5);
    BattlePhaseDriver driver(BATTLE_PHASE_RETURN_SELECT);
    RegisterTask(TASK_ASSEMBLY_SESSION, gAssemblySessionTask);
    // One popup holds the hand-over for this frame; the next frame, with the count at 0, goes
    // through.
    g_FlowMessagePopups = 1;
    driver.Frame();
    EXPECT_NE(gGetPendingTaskId(), TASK_ASSEMBLY_SESSION) << "nothing while a popup shows";
    g_FlowMessagePopups = 0;
    driver.Frame();
    EXPECT_EQ(gGetPendingTaskId(), TASK_ASSEMBLY_SESSION);
    EXPECT_EQ(gAssemblyBattleOutcome(), 0);
    EXPECT_EQ(g_AssemblySessionEntryMode, 1) << "the vote comes back to its hall";
    // The entry mode is global and would otherwise reach later tests.
    gSetAssemblySessionEntryMode(0);
    EXPECT_EQ(gCheckGameFlag(3312), 0);
}

// The cursor starts on the first answer. Deciding there goes on to the floor reward with mode 0;
// the second answer and cancel leave, and the reward mode stays at -1.
TEST_F(EndFlow, TheContinueQuestionsAnswers) {
    const struct {
        const char* name;
        std::vector<std::set<int32_t>> frames;
        int32_t phase, rewardMode;
    } cases[] = {
        {"go on to the floor reward", {{kFlowDecide}}, BATTLE_PHASE_REWARD_DISPATCH, 0},
        {"the second answer leaves", {{kFlowDown}, {kFlowDecide}}, BATTLE_PHASE_END_1002, -1},
        {"cancel leaves", {{kFlowCancel}}, BATTLE_PHASE_END_1002, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_RewardMode = -1;
        g_EndFlow.mContinueCursor = 0;
        BattlePhaseDriver driver(BATTLE_PHASE_EXIT_CONFIRM2);
        Play(driver, c.frames);
        EXPECT_EQ(BattlePhaseDriver::Phase(), c.phase);
        EXPECT_EQ(g_RewardMode, c.rewardMode);
        // The cursor is back on the first answer even after the row that moved it down.
        EXPECT_EQ(g_EndFlow.mContinueCursor, 0);
    }
}

// Cancel is no answer here: the phase stays, and neither the route nor the depth changes. The
// first entry gives route 2 and three floors of depth, the second route 1 and two floors, so a
// depth of 10 becomes 13 or 12.
TEST_F(EndFlow, TheRouteChoiceOfEveryFifthFloor) {
    g_GameWork.randomFloorLevel = 9;
    const struct {
        const char* name;
        std::vector<std::set<int32_t>> frames;
        int32_t phase;
        uint8_t route;
        int32_t depthAdded;
    } cases[] = {
        {"cancel only sounds", {{kFlowCancel}}, BATTLE_PHASE_END_NOTICE, 0, 0},
        {"the first route", {{kFlowDecide}}, BATTLE_PHASE_EXIT, 2, 3},
        {"the second route", {{kFlowDown}, {kFlowDecide}}, BATTLE_PHASE_EXIT, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_FloorRouteByte = 0;
        // The choice adds to the depth, so each row has to start from 10 again.
        g_GameWork.g_ItemWorldItem.floorDepth = 10;
        g_EndFlow.mRouteCursor = 0;
        BattlePhaseDriver driver(BATTLE_PHASE_END_NOTICE);
        Play(driver, c.frames);
        EXPECT_EQ(BattlePhaseDriver::Phase(), c.phase);
        EXPECT_EQ(g_FloorRouteByte, c.route);
        EXPECT_EQ(g_GameWork.g_ItemWorldItem.floorDepth, 10 + c.depthAdded);
    }
}

// The battle ends with the exit; leaving an item floor so uses no bonus
// entry (bonus entry 1 has one use).
TEST_F(EndFlow, LeavingAFloorWithAnItemRemovesTheUsedEntry) {
    // Deciding on the first answer uses up the item at itemIndex and sets reward mode 2 in all
    // four rows. On map type 3 the flags pick the next phase and the bonus entry keeps its use;
    // off it the exit runs, which spends that use.
    const struct {
        const char* name;
        uint8_t mapType;
        std::vector<int32_t> flags;
        int32_t phase;
        int32_t bonusUses;
    } cases[] = {
        {"an item floor goes to the reward", 3, {}, BATTLE_PHASE_REWARD_DISPATCH, 1},
        {"with flag 3434 after the popups", 3, {3434}, BATTLE_PHASE_END_TO_REWARDS, 1},
        {"in survival attack to its end", 3, {3433}, BATTLE_PHASE_SURVIVAL_END, 1},
        {"elsewhere the script of the exit", 0, {3432, 3435}, BATTLE_PHASE_END_1002, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gResetV110BonusList();
        // Gives entry 1 exactly one use: the list was just reset, the find call looks the entry up
        // and one is added to its count.
        gV110AddCount(gV110BonusList(), gV110Find(gV110BonusList(), 1), 1);
        for (int32_t flag : kFlowFlags) gClearGameFlag(flag);
        for (int32_t flag : c.flags) gSetGameFlag(flag);
        g_GameWork.g_MapType = c.mapType;
        // The bag starts empty in each row, so the five insertions below land in slots 0 to 4.
        for (stcItemWork& item : g_GameWork.bag) item.mClear();
        g_GameWork.g_ItemListCounts[0] = 0;
        stcItemWork item;
        item.itemId = 77;
        // Five equal items, so a neighbour moving into the emptied slot would show: slot 3 must
        // read 0 and slot 4 must still read 77.
        for (int32_t i = 0; i < 5; ++i) gInsertItem(0, &item);
        g_BattleWork.itemIndex = 3;
        g_EndFlow.mLeaveCursor = 0;
        gSetBattlePhaseClear(BATTLE_PHASE_UNIT_PANEL);
        BattlePhaseDriver driver(BATTLE_PHASE_UNIT_PANEL);
        // Pushed on top of the unit panel, as the question is opened from there; the test after
        // this one relies on the panel lying underneath.
        gPushBattlePhase(BATTLE_PHASE_LEAVE_CONFIRM);
        Play(driver, {{kFlowDecide}});
        EXPECT_EQ(BattlePhaseDriver::Phase(), c.phase);
        EXPECT_EQ(g_RewardMode, 2);
        for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(g_GameWork.bag[i].itemId, i == 3 ? 0 : 77) << "entry " << i;
        // Only the last row is off an item floor; there the exit itself clears the two flags the
        // row had set.
        if (c.mapType != 3) {
            EXPECT_EQ(gCheckGameFlag(3432), 0);
            EXPECT_EQ(gCheckGameFlag(3435), 0);
        }
        EXPECT_EQ(gV110BonusList()->records[0].count, c.bonusUses);
    }
    // Empties the bonus list again, since the fixture does not.
    gV110Work()->bonusList = stcV110CountList{};
}

// Down then decide picks the second answer, and cancel does the same at once. Both take the
// question off the unit panel and leave the item in slot 0.
TEST_F(EndFlow, NoOrCancelGoesBackToTheUnitPanel) {
    for (const auto& frames : std::vector<std::vector<std::set<int32_t>>>{{{kFlowDown}, {kFlowDecide}}, {{kFlowCancel}}}) {
        stcItemWork item;
        item.itemId = 77;
        // The bag is not emptied between the two rounds, so the second one adds another item
        // behind slot 0, which the check does not mind.
        gInsertItem(0, &item);
        g_BattleWork.itemIndex = 0;
        g_EndFlow.mLeaveCursor = 0;
        BattlePhaseDriver driver(BATTLE_PHASE_UNIT_PANEL);
        gPushBattlePhase(BATTLE_PHASE_LEAVE_CONFIRM);
        Play(driver, frames);
        EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_UNIT_PANEL);
        EXPECT_EQ(g_GameWork.bag[0].itemId, 77);
    }
}

// These two waits look at the character popup count and not at the message count. While it is
// above 0 they stay, and on the first frame with 0 they go on.
TEST_F(EndFlow, TheEndWaitsHoldWhileACharacterPopupShows) {
    const struct {
        int32_t phase, next;
    } cases[] = {{BATTLE_PHASE_END_1006, BATTLE_PHASE_EXIT}, {BATTLE_PHASE_END_TO_REWARDS, BATTLE_PHASE_REWARD_DISPATCH}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        BattlePhaseDriver driver(c.phase);
        g_FlowCharaPopups = 2;
        driver.Frames(5);
        EXPECT_EQ(BattlePhaseDriver::Phase(), c.phase);
        g_FlowCharaPopups = 0;
        driver.Frame();
        EXPECT_EQ(BattlePhaseDriver::Phase(), c.next);
    }
}

TEST_F(EndFlow, TheFloorResultsGiveTheCaptureBonusOnAButton) {
    // In the first phase 1, 2 and 3 captures give a bonus of 2, 3 and 5; in the second, 2 captures
    // give 3. The rows that expect 7 expect the value already there, so 4 captures there and 3
    // captures here change nothing.
    const struct {
        int32_t phase;
        uint8_t captured;
        int32_t bonus;
    } cases[] = {
        {BATTLE_PHASE_REWARD_START, 1, 2}, {BATTLE_PHASE_REWARD_START, 2, 3}, {BATTLE_PHASE_REWARD_START, 3, 5},
        {BATTLE_PHASE_REWARD_START, 4, 7}, {BATTLE_PHASE_REWARD_START2, 2, 3}, {BATTLE_PHASE_REWARD_START2, 3, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.phase << " with " << int32_t{c.captured});
        // A value that no other row expects, so an untouched bonus can be told from a written one.
        g_CaptureBonus = 7;
        g_GameWork.capturedSpecialUnits = c.captured;
        gSetGameFlag(3413);
        BattlePhaseDriver driver(c.phase);
        g_FlowMessagePopups = 1;
        // This press falls while a popup is up. It must have no effect, neither now nor once the
        // popup is gone.
        Play(driver, {{kFlowDecide}});
        EXPECT_EQ(BattlePhaseDriver::Phase(), c.phase) << "a popup holds it";
        g_FlowMessagePopups = 0;
        // A frame without input keeps the two presses apart; the second one is then taken.
        Play(driver, {{}, {kFlowDecide}});
        EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_REWARD_DISPATCH);
        EXPECT_EQ(g_CaptureBonus, c.bonus);
        EXPECT_EQ(gCheckGameFlag(3413), 0);
    }
}

// The state is filled with values other than the expected ones, so each reset shows. One frame
// resets and moves to the following phase, and one more leaves that phase.
TEST_F(EndFlow, TheNameEntryResets) {
    const struct {
        int32_t phase, follow, next;
    } cases[] = {{BATTLE_PHASE_END_WAIT, BATTLE_PHASE_END_WAIT2, BATTLE_PHASE_RETURN_SELECT},
                 {BATTLE_PHASE_LEAVE_WAIT, BATTLE_PHASE_LEAVE_WAIT2, BATTLE_PHASE_FADE_OUT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        g_EndFlow.mNameEntryStep = 4;
        g_EndFlow.mNameEntryDone = 1;
        g_BattleWork.endTimer = 9;
        // This mode and mNameEntryMode are two separate values: after the frame they read 1 and 2.
        gSetNameEntryMode(0);
        BattlePhaseDriver driver(c.phase);
        driver.Frame();
        EXPECT_EQ(BattlePhaseDriver::Phase(), c.follow);
        EXPECT_EQ(g_EndFlow.mNameEntryStep, 0);
        EXPECT_EQ(g_EndFlow.mNameEntryMode, 2);
        EXPECT_EQ(g_EndFlow.mNameEntryDone, 0);
        EXPECT_EQ(g_BattleWork.endTimer, 0);
        EXPECT_EQ(gGetNameEntryMode(), 1);
        EXPECT_STREQ(gNameEntryText(), "");
        driver.Frame();
        EXPECT_EQ(BattlePhaseDriver::Phase(), c.next);
    }
}

// The buffer ends inside the first two-byte character. It is dropped whole, because its first byte
// alone would not be valid UTF-8, and 125 letters remain.
TEST(EndFlowTexts, ALongQuestionIsCutAtAWholeCharacter) {
    char out[kEndQuestionCapacity];
    std::string text(125, 'a');
    text += "\xC3\xA9\xC3\xA9";  // two 2-byte characters across the end
    gCopyEndQuestion(out, text.c_str());
    EXPECT_EQ(std::string(out), std::string(125, 'a'));
    gCopyEndQuestion(out, "short");
    EXPECT_STREQ(out, "short");
    // A null question gives an empty, terminated text, so a caller can show the buffer without a
    // check.
    gCopyEndQuestion(out, nullptr);
    EXPECT_STREQ(out, "");
}

// Kinds 0, 1 and 2 end on floors 29, 59 and 99. Larger values fall back to 99, up to 255, the
// highest a byte can hold.
TEST(EndFlowTexts, TheLastFloorOfAKind) {
    EXPECT_EQ(gLastFloorOfKind(0), 29);
    EXPECT_EQ(gLastFloorOfKind(1), 59);
    EXPECT_EQ(gLastFloorOfKind(2), 99);
    EXPECT_EQ(gLastFloorOfKind(3), 99);
    EXPECT_EQ(gLastFloorOfKind(255), 99);
}

}  // namespace

namespace {

// Follows the squad's phases from the growth screen on. An ordinary map passes through three more
// phases to 1002, one per frame; map 9405 turns to the after-battle talk question instead.
TEST_F(EndFlow, TheSquadsRoads) {
    const struct {
        const char* name;
        int32_t start;
        uint16_t mapId;
        int32_t growthFrames;       // the squad growth screen's steps and wait
        std::vector<int32_t> road;  // the phases after each frame
    } cases[] = {
        {"a won squad battle", BATTLE_PHASE_SETUP_10135, 100, 30,
         {BATTLE_PHASE_SETUP_10132, BATTLE_PHASE_SETUP_10133, BATTLE_PHASE_SETUP_10134, BATTLE_PHASE_END_1002}},
        {"on map 9405 the after-battle talk", BATTLE_PHASE_SETUP_10135, 9405, 4 * 30 + 30, {BATTLE_PHASE_EXIT_CONFIRM}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Flag 8611 is squad mode. The phases read it from the global flags, so it is set before
        // the driver starts.
        gSetGameFlag(8611);
        gClearGameFlag(2303);
        g_GameWork.currentMap.mapId = c.mapId;
        BattlePhaseDriver driver(c.start);
        // Lets the growth screen run out: 30 frames on map 100, and 4 x 30 + 30 = 150 on map 9405.
        // It must still be in its phase afterwards.
        driver.Frames(c.growthFrames);
        EXPECT_EQ(BattlePhaseDriver::Phase(), c.start) << "the growth screen waits for its confirmation";
        for (size_t i = 0; i < c.road.size(); ++i) {
            // The decide button counts on the first frame only; the phases after it go on by
            // themselves with no input.
            Play(driver, {i == 0 ? std::set<int32_t>{kFlowDecide} : std::set<int32_t>{}});
            EXPECT_EQ(BattlePhaseDriver::Phase(), c.road[i]);
        }
        if (c.road.back() == BATTLE_PHASE_END_1002) {
            // Flag 2303 is set on the way to 1002. The other road stops at the question, so
            // nothing is asked of the flag there.
            EXPECT_NE(gCheckGameFlag(2303), 0);
        }
    }
    // Neither of these flags is in kFlowFlags, so the fixture would leave them set.
    gClearGameFlag(8611);
    gClearGameFlag(2303);
    g_GameWork.currentMap.mapId = 0;
}

struct StageNotice {
    std::string first, second;
    int32_t x, y, frames, colour;
};
// Filled by a lambda without captures, which has no other place to put what it sees.
std::vector<StageNotice> g_StageNotices;

TEST_F(EndFlow, TheSquadsStageMessageNamesThisStageAndTheNext) {
    const std::vector<uint8_t> text =
        fixtures::MakeGameStringFile({{60049, 0, "On to stage %d"}, {60050, 0, "Stage %d cleared"}});
    gLoadGameText(text.data(), text.size());
    // Keeps the table in force, so it can be put back at the end; the changed copy below is local
    // to this test.
    const stcBattleNoticeHooks* saved = &gBattleNoticeHooks();
    stcBattleNoticeHooks notices = *saved;
    // Captures nothing, which lets it convert to the hook's function pointer. The second line may
    // be null and is kept as an empty text.
    notices.mWindow = [](const char* first, const char* second, int32_t x, int32_t y, int32_t, int32_t frames,
                         int32_t colour, int32_t) {
        g_StageNotices.push_back({first, second != nullptr ? second : "", x, y, frames, colour});
    };
    gSetBattleNoticeHooks(&notices);
    // The hundreds of the map id past 9000 are the stage.
    const struct {
        // 9305 is 305 past 9000, and its hundreds give stage 3: the message says 3 is cleared and
        // 4 is next.
        uint16_t mapId;
        const char* first;
        const char* second;
    } cases[] = {{9305, "Stage 3 cleared", "On to stage 4"}, {9405, "Stage 4 cleared", "On to stage 5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mapId);
        g_StageNotices.clear();
        g_GameWork.currentMap.mapId = c.mapId;
        BattlePhaseDriver driver(BATTLE_PHASE_SETUP_10132);
        driver.Frame();
        EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_SETUP_10133);
        ASSERT_EQ(g_StageNotices.size(), 1u);
        const StageNotice& n = g_StageNotices[0];
        EXPECT_EQ(n.first, c.first);
        EXPECT_EQ(n.second, c.second);
        EXPECT_EQ(n.x, -1) << "centred";
        EXPECT_EQ(n.y, 164);
        EXPECT_EQ(n.frames, 240);
        EXPECT_EQ(n.colour, kNoticeBlue);
    }

    // The table installed above is a local variable and must not stay installed after the test
    // returns.
    gSetBattleNoticeHooks(saved);
    gLoadGameText(nullptr, 0);
    g_GameWork.currentMap.mapId = 0;
}

// Outside squad mode the hand-over opens the dungeon list in mode 1.
TEST_F(EndFlow, TheHandOverOutsideSquadModeOpensTheDungeonListInMode1) {
    // -1 is neither mode the test uses, so a 1 afterwards was written by the phase.
    gDungeonListSetMode(gGetDungeonListState(), -1);
    gSetBattleTaskHooks(&mHooks);
    gClearGameFlag(8611);
    BattlePhaseDriver driver(BATTLE_PHASE_SETUP_10134);
    driver.Frame();
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_END_1002);
    EXPECT_EQ(gGetDungeonListState()->mMode, 1);
    gDungeonListSetMode(gGetDungeonListState(), 0);
    gClearGameFlag(2303);
}

// For 119 frames a decide press on each frame does nothing; the 120th frame takes it, plays sound
// 3, marks the squad as ended and goes to the fade.
TEST_F(EndFlow, ALostSquadBattleWaitsThenTakesAButton) {
    // The squad's end flag is the result value the exit reads; building the
    // squad switches squad mode on, which this phase does not ask.
    stcSquad* squad = gGetSquad();
    squad->mSetEnded(0);
    gClearGameFlag(8611);
    // The wait is counted in frameTimer, so it has to start at 0 for the 120 frames to come out.
    g_BattleWork.frameTimer = 0;
    BattlePhaseDriver driver(BATTLE_PHASE_SETUP_10131);
    // The script presses decide anew while the driver steps, so the wait is tested against a
    // player who keeps pressing.
    driver.Script([](int32_t) { cursortest::SetButtons({}, {{kFlowDecide, 2}}); });
    driver.Frames(119);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_SETUP_10131) << "no button counts before 120 frames";
    EXPECT_EQ(squad->mGetEnded(), 0);
    driver.Frame();
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_FADE_TABLE);
    EXPECT_EQ(squad->mGetEnded(), 1);
    squad->mSetEnded(0);
    EXPECT_TRUE(driver.Played(3));
    driver.Script(nullptr);
    cursortest::ReleaseButtons();
}

// Phase 1040 leaves the walkable field's view at the battle's distance,
// pitch 30 and yaw -45, and on a character floor (flag 3432) marks the
// stage done; with the skip byte set it does neither. Both go on to 1002.
TEST_F(EndFlow, TheEndScriptPhaseSavesTheFieldViewAndMarksTheStage) {
    // The field view starts as 7, 7, 7 and becomes 30, -45, 640 when the phase saves it. In the
    // row with the skip byte set it stays at 7.
    const struct {
        const char* name;
        uint8_t skip;
        bool characterFloor;
        int32_t stage;
        bool saved;
        int32_t marked;  // the stage marked, -1 none
    } cases[] = {
        {"a room's end", 0, false, 3, true, -1},
        {"a character floor marks stage 3", 0, true, 3, true, 3},
        {"a stage outside 0..9 marks nothing", 0, true, 10, true, -1},
        {"the skip byte skips it all", 1, true, 3, false, -1},
    };
    // The camera values and the pending gain belong to the whole program, so they are kept here
    // and restored at the end.
    const int16_t savedView[3] = {g_GameWork.fieldState[0], g_GameWork.fieldState[1], g_GameWork.fieldState[2]};
    const int16_t savedDistance = g_GameWork.g_CameraDistance;
    const int32_t savedGain = g_PendingLevelGain;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_FloorEventState = {};
        g_GameWork.fieldState[0] = g_GameWork.fieldState[1] = g_GameWork.fieldState[2] = 7;
        g_GameWork.g_CameraDistance = 640;
        g_EndScriptSkip = c.skip;
        // On a character floor this value is the number of the stage to mark. The marks are an
        // array of ten, so 10 has to be ignored and not written past its end.
        g_PendingLevelGain = c.stage;
        c.characterFloor ? gSetGameFlag(3432) : gClearGameFlag(3432);
        BattlePhaseDriver driver(BATTLE_PHASE_END_SCRIPT);
        driver.Frame();
        EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_END_1002);
        EXPECT_EQ(g_GameWork.fieldState[0], c.saved ? 30 : 7);
        EXPECT_EQ(g_GameWork.fieldState[1], c.saved ? -45 : 7);
        EXPECT_EQ(g_GameWork.fieldState[2], c.saved ? 640 : 7);
        // Checks all ten marks, so a mark set on a wrong stage fails as well as a missing one.
        for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(g_FloorEventState.mStageDone[i], i == c.marked ? 1 : 0) << i;
    }
    g_EndScriptSkip = 0;
    g_FloorEventState = {};
    g_PendingLevelGain = savedGain;
    g_GameWork.g_CameraDistance = savedDistance;
    for (int32_t i = 0; i < 3; ++i) g_GameWork.fieldState[i] = savedView[i];
}

}  // namespace
