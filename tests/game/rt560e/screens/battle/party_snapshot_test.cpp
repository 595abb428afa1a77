// The retry choice of a lost battle: its rows, its decisions and the
// scripts they start, called as the battle task calls it and driven through
// phase 99 of the battle task. Each case loads only the script it expects,
// as a script that keeps waiting: a script running afterwards shows that
// the expected one started.

#include "game/rt560e/field/unit/battle_watch.h"
#include "game/rt560e/screens/battle/party_snapshot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/rules/battle/battle_state.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/progress_scaling.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/flows/script/script_services.h"
#include "game/rt560e/screens/battle/battle.h"
#include "game/rt560e/screens/battle/battle_map_load.h"
#include "game/rt560e/screens/battle/battle_setup.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/script_writer.h"
#include "tests/fixtures/talk_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

namespace {

// Button numbers as SetButtons takes them; they are the keys of the pressed maps built below,
// where the value 2 stands for a new press.
constexpr int32_t kRetryDown = 1, kRetryUp = 3, kRetryCancel = 7, kRetryDecide = 8;
// Nothing in these tests sets this flag. If it were set, a waiting script could run on to its end,
// and mIsAnyScriptRunning would no longer prove that it had started.
constexpr int32_t kNeverSetFlag = 9990;
// Game flags are global, so one left set would change the rows or routes of the next test. These
// are cleared in both SetUp and TearDown; a test that sets a flag outside this list, such as 1155,
// has to clear it itself.
constexpr int32_t kRetryFlags[] = {1380, 1402, 1403, 2303, 3410, 3413, 3414,
                                                       3415, 3430, 3431, 3432, 8611};

// The stub hands out this address as the handle of a registration, so the caller gets a non-null
// pointer. The callback itself is dropped and never called from here.
int32_t g_RetryCallbackSlot = 0;
void* RetryRegisterCallback(uint8_t (*)(void*), void*, int32_t) { return &g_RetryCallbackSlot; }
void RetryUnregisterCallback(void*) {}

// Gives the tests a script manager whose draw callbacks are stubbed, and puts the flags, start
// kind, map number and choice state back to their starting values on both sides of a test.
class RetryChoice : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        // The current services are copied first and only the two draw callback entries replaced,
        // so the scripts keep the rest of the services as they were.
        services = gScriptServices();
        services.mRegisterDrawCallback = RetryRegisterCallback;
        services.mUnregisterDrawCallback = RetryUnregisterCallback;
        gSetScriptServices(&services);
        for (int32_t f : kRetryFlags) gClearGameFlag(f);
        gSetBattleStartKind(0);
        g_GameWork.currentMap.value56 = 0;
        gResetRetryChoice(gGetPartySnapshot());
    }
    void TearDown() override {
        // The scripts are stopped before their data is freed, and the stubbed services are taken
        // out last, so no running script is left with freed data or without services.
        gResetScripts();
        script.mFreeData();
        gSetScriptServices(nullptr);
        cursortest::ReleaseButtons();
        // Also drops the pointer position and button bits; the pointer test ends with its left
        // button still down.
        cursortest::TheInput() = {};
        for (int32_t f : kRetryFlags) gClearGameFlag(f);
        gSetBattleStartKind(0);
        g_GameWork.currentMap.value56 = 0;
        gResetRetryChoice(gGetPartySnapshot());
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        CursorScene::TearDown();
    }
    // The scripts the choice may start, each waiting on a flag never set.
    void LoadScripts(std::initializer_list<uint32_t> numbers) {
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> scripts;
        // Each script is one wait operation on kNeverSetFlag followed by the end, so once started
        // it is still running when the test looks.
        for (uint32_t n : numbers)
            scripts.push_back({n, fixtures::ScriptAssembler().Op(0x0a10, {fixtures::Imm(kNeverSetFlag)}).End().Bytes()});
        const std::vector<uint8_t> dat = fixtures::WriteScriptDat(scripts);
        const std::vector<uint8_t> talk = fixtures::WriteTalkDat({});
        // A failed ASSERT leaves only this helper, not the calling test. The sizes must come from
        // the finished images, since both are copied whole into the allocated buffers before
        // mLoadData reads them.
        ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), static_cast<int32_t>(talk.size())));
        std::memcpy(script.mScriptData, dat.data(), dat.size());
        std::memcpy(script.mTalkData, talk.data(), talk.size());
        script.mLoadData();
    }
    // One frame of the step with the buttons newly pressed.
    static void Step(std::initializer_list<int32_t> buttons) {
        // The buttons are released again after the step, so the same button in the next call
        // counts as a new press; three calls with kRetryDown are three cursor steps.
        std::map<int32_t, int32_t> pressed;
        for (int32_t b : buttons) pressed[b] = 2;
        cursortest::SetButtons({}, pressed);
        gPartySnapshotChoiceStep(gGetPartySnapshot());
        cursortest::ReleaseButtons();
    }
    // A member and not a local, because gSetScriptServices gets its address and it stays installed
    // until TearDown passes null.
    stcScriptServices services{};
};

// One row of the table below: the state before the choice opens, the buttons pressed and the
// result expected. Entries left out of the flag arrays are zero and are skipped by the loops.
struct ChoiceCase {
    const char* name;
    int32_t flags[4];  // 0 ends the list
    // The start kind matters together with flag 3430: with kind 1 the cases expect two rows, with
    // kind 0 a single one.
    int32_t startKind;
    uint16_t mapNumber;
    int32_t rows;
    int32_t downs;          // cursor steps before the decide
    uint32_t script;        // the script expected, 0 none
    bool retryMenu;         // the retry menu opens instead
    int32_t setAfter[4], clearedAfter[6];
};

class RetryChoiceRows : public RetryChoice, public ::testing::WithParamInterface<ChoiceCase> {};

// Opens the choice, moves the cursor down, decides, then checks the script, the phase and the
// flags. Loading comes before the flags are set, or the case's flags would be lost.
TEST_P(RetryChoiceRows, DecideStartsTheRowsScript) {
    const ChoiceCase& c = GetParam();
    // A case that expects no script still loads script 1, so the manager holds valid data and the
    // check for no running script is a real one.
    LoadScripts({c.script != 0 ? c.script : 1});  // the load clears the game flags
    for (int32_t f : c.flags)
        if (f != 0) gSetGameFlag(f);
    gSetBattleStartKind(c.startKind);
    g_GameWork.currentMap.value56 = c.mapNumber;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_RETRY_CHOICE);
    EXPECT_EQ(gRetryChoiceRowCount(), c.rows);

    // The first step has no button pressed: it only shows the choice, and the moves and the decide
    // follow in steps of their own.
    Step({});
    stcPartySnapshot& s = *gGetPartySnapshot();
    EXPECT_EQ(s.mChoiceShown, 1);
    for (int32_t i = 0; i < c.downs; ++i) Step({kRetryDown});
    // The cursor wraps at the row count: with three rows, three downs give 3 % 3 = 0, the first
    // row again.
    EXPECT_EQ(s.mChoiceCursor, c.downs % c.rows);
    Step({kRetryDecide});

    EXPECT_EQ(s.mChoiceShown, 0);
    EXPECT_EQ(script.mIsAnyScriptRunning(), c.script != 0);
    if (c.retryMenu) {
        EXPECT_EQ(s.mChoiceState, 1);
        EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_RETRY_CHOICE) << "the retry menu keeps the phase";
        // The game hooks are not installed in this fixture, and a single further step finds the
        // menu closed. RetryMenuRuns covers the menu that waits for an answer.
        Step({});
        EXPECT_EQ(s.mChoiceState, 0) << "the menu closed: back to the choice";
    } else {
        // This also holds for a decide that starts no script: RestrictedWithoutRoute still leaves
        // for phase 602 with an empty phase stack.
        EXPECT_EQ(s.mChoiceState, 0);
        EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SNAPSHOT_602);
        EXPECT_EQ(g_BattleWork.phaseDepth, 0);
    }
    for (int32_t f : c.setAfter) {
        if (f == 0) continue;
        EXPECT_NE(gCheckGameFlag(f), 0) << f;
    }
    for (int32_t f : c.clearedAfter) {
        if (f == 0) continue;
        EXPECT_EQ(gCheckGameFlag(f), 0) << f;
    }
}

// Without flags there are three rows: try again, go back, retry menu. Flag 1402 removes the middle
// one, so one down reaches the menu instead of two. Flag 3430 replaces the rows, and 3413, 3415 or
// 3414 then selects script 26, 200242 or 16. Where a listed cleared flag was not set before, the
// case checks that it stays clear.
const ChoiceCase kChoiceCases[] = {
    {"TryAgain", {}, 0, 0, 3, 0, 11, false, {}, {}},
    {"TryAgainOnAnAreaMap", {}, 0, 5400, 3, 0, 35, false, {}, {}},
    {"GoBack", {1380}, 0, 0, 3, 1, 14, false, {2303}, {1380}},
    {"RetryMenu", {}, 0, 0, 3, 2, 0, true, {}, {2303}},
    {"DownWrapsToTheFirstRow", {}, 0, 0, 3, 3, 11, false, {}, {}},
    {"HiddenMiddleRowLeadsToTheRetryMenu", {1402}, 0, 0, 2, 1, 0, true, {}, {2303}},
    {"RestrictedFirstRoute", {3430, 3413}, 1, 0, 2, 0, 26, false, {3413}, {3430, 3432, 8611}},
    {"RestrictedStartKindOneRetryMenu", {3430}, 1, 0, 2, 1, 0, true, {3430}, {}},
    {"RestrictedSecondRoute", {3430, 3415, 3413}, 0, 0, 1, 0, 200242, false, {}, {3430, 3431, 3432, 3413, 8611}},
    {"RestrictedThirdRoute", {3430, 3414}, 0, 0, 1, 0, 16, false, {3414}, {3430, 3431, 3432, 3413}},
    {"RestrictedWithoutRoute", {3430}, 0, 0, 1, 0, 0, false, {3430}, {}},
};
// The case name becomes part of the test name, so GoogleTest needs it unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Rows, RetryChoiceRows, ::testing::ValuesIn(kChoiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Going back ends the flag-1380 mode: its level bonus, worked out while the
// mode ran, is worked out again without it (the return's preparation).
TEST_F(RetryChoice, GoingBackDropsTheFlag1380ModesBonus) {
    LoadScripts({14});
    gSetGameFlag(1380);
    gSetGameFlag(1155);
    // Works the bonus out while flag 1380 is set. Clearing the flag alone would leave the stored
    // 200 in place, so the zero expected below shows that the decide worked the values out again.
    gUpdateExtraModeValues();
    ASSERT_EQ(g_ExtraModeBonuses.mFlag1380, 200);
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_RETRY_CHOICE);
    Step({});
    Step({kRetryDown});
    Step({kRetryDecide});
    EXPECT_TRUE(script.mIsAnyScriptRunning());
    EXPECT_EQ(gCheckGameFlag(1380), 0);
    EXPECT_EQ(g_ExtraModeBonuses.mFlag1380, 0);
    EXPECT_EQ(g_GameWork.g_ExtraModeMultiplier, 1);
    // Flag 1155 is not in kRetryFlags. It is cleared here and the values are worked out once more,
    // so that no bonus reaches later tests.
    gClearGameFlag(1155);
    gUpdateExtraModeValues();
}

TEST_F(RetryChoice, ThePointerChoosesAndDecidesARow) {
    LoadScripts({14});
    Step({});
    const stcRetryChoiceBox box = gRetryChoiceBox();
    // The size fits three rows of 28 with a margin of 6 above and below: 6 + 3 * 28 + 6 = 96. Half
    // of that, 48, above the centre at 272 puts the top at 224.
    EXPECT_EQ(box.mWidth, 236);
    EXPECT_EQ(box.mHeight, 96);
    EXPECT_EQ(box.mTop, 272 - 48);
    cursortest::Input& in = cursortest::TheInput();
    in.mouseMoved = true;
    in.mouseX = box.mX + 20;
    // Skips the margin of 6 and the first row of 28, then goes 10 into the second row: 224 + 44 =
    // 268.
    in.mouseY = box.mTop + 6 + 28 + 10;
    Step({});
    EXPECT_EQ(gGetPartySnapshot()->mChoiceCursor, 1) << "hovering selects the second row";
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD) << "no decide yet";
    // The pointer stays where it is, so the click decides the row that hovering selected, and
    // script 14 is the one loaded for it.
    in.mouseBits = 1;
    Step({});
    EXPECT_TRUE(script.mIsAnyScriptRunning()) << "the click on the second row goes back";
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SNAPSHOT_602);
}

// Runs the choice through the battle task instead of calling the step directly. The cancel must
// return to the phase below without harming the choice, which is why it is then pushed a second
// time and decided.
TEST_F(RetryChoice, PhaseNinetyNineRunsTheChoiceAndCancelPopsIt) {
    LoadScripts({11});
    cursortest::KeepBattleGoing();
    fixtures::BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_RETRY_CHOICE);
    driver.Frame();
    EXPECT_EQ(gGetPartySnapshot()->mChoiceShown, 1);
    cursortest::SetButtons({}, {{kRetryCancel, 2}});
    driver.Frame();
    cursortest::ReleaseButtons();
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    EXPECT_TRUE(driver.Played(3));

    gPushBattlePhase(BATTLE_PHASE_RETRY_CHOICE);
    driver.Frame();
    cursortest::SetButtons({}, {{kRetryDecide, 2}});
    driver.Frame();
    cursortest::ReleaseButtons();
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SNAPSHOT_602);
    EXPECT_TRUE(script.mIsAnyScriptRunning()) << "try again started script 11";
}

TEST_F(RetryChoice, ThePointersRightButtonPopsPhaseNinetyNine) {
    LoadScripts({11});
    cursortest::KeepBattleGoing();
    fixtures::BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_RETRY_CHOICE);
    driver.Frame();
    // 1024 is the bit of the pointer's right button, which acts here as the cancel button does.
    cursortest::TheInput().mouseBits = 1024;
    driver.Frame();
    cursortest::TheInput().mouseBits = 0;
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    EXPECT_TRUE(driver.Played(3));
    EXPECT_FALSE(script.mIsAnyScriptRunning()) << "cancelling decides no row";
}

// Phase 601 outside the party snapshot (random-floor mode 3432): the
// buttons and the pointer's left and right buttons start the retry script.
struct DefeatRetryCase {
    const char* name;
    int32_t button;  // newly pressed, 0 none
    uint32_t mouse;
    bool starts;
};

class DefeatRetryInput : public RetryChoice, public ::testing::WithParamInterface<DefeatRetryCase> {};

TEST_P(DefeatRetryInput, StartsTheRetryScript) {
    const DefeatRetryCase& c = GetParam();
    LoadScripts({17});
    // Set after LoadScripts, since the load clears the game flags.
    gSetGameFlag(3432);
    cursortest::KeepBattleGoing();
    fixtures::BattlePhaseDriver driver(BATTLE_PHASE_SNAPSHOT_601);
    if (c.button != 0) cursortest::SetButtons({}, {{c.button, 2}});
    cursortest::TheInput().mouseBits = c.mouse;
    driver.Frame();
    cursortest::ReleaseButtons();
    cursortest::TheInput().mouseBits = 0;
    EXPECT_EQ(script.mIsAnyScriptRunning(), c.starts);
    // Sound and script go together: an input that starts nothing must not play 3 either.
    EXPECT_EQ(driver.Played(3), c.starts);
    EXPECT_EQ(gGetPartySnapshot()->mChoiceShown, 0) << "the snapshot choice is not used";
}

// The bit 2 case makes sure that the pointer is tested for its left and right bits and not just
// for any value other than zero.
const DefeatRetryCase kDefeatRetryCases[] = {
    {"Nothing", 0, 0, false},
    {"Decide", kRetryDecide, 0, true},
    {"Cancel", kRetryCancel, 0, true},
    {"PointerLeft", 0, 1, true},
    {"PointerRight", 0, 1024, true},
    {"AnotherPointerBit", 0, 2, false},
};
INSTANTIATE_TEST_SUITE_P(Inputs, DefeatRetryInput, ::testing::ValuesIn(kDefeatRetryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The retry menu as the program installs it: a yes/no window whose cursor
// the open request puts on no. On a random floor (game flag 3431) phase 99
// runs it at once and yes starts the retry script 17 with the phase kept; on
// a story map it opens from the choice's third row, and no closes it back to
// the choice.
struct RetryMenuCase {
    const char* name;
    int32_t flag;          // 0 none
    int32_t choiceDowns;   // -1: the menu runs without the choice
    bool yes;              // move up to yes before the decide
    bool startsScript;
};

class RetryMenuRuns : public RetryChoice, public ::testing::WithParamInterface<RetryMenuCase> {
protected:
    void TearDown() override {
        // The hooks go first, while the scripts, services and choice state that the base class
        // tears down are still in place.
        gRemoveGameHooks();
        RetryChoice::TearDown();
    }
};

TEST_P(RetryMenuRuns, TheChosenAnswerIsCarriedOut) {
    const RetryMenuCase& c = GetParam();
    LoadScripts({17});
    gInstallGameHooks();
    if (c.flag != 0) gSetGameFlag(c.flag);
    cursortest::KeepBattleGoing();
    fixtures::BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
    gRequestRetryMenu();
    gPushBattlePhase(BATTLE_PHASE_RETRY_CHOICE);
    // A press takes two frames, one with the button down and one with it released, so that
    // consecutive presses of one button are seen as separate.
    auto press = [&driver](std::initializer_list<int32_t> buttons) {
        std::map<int32_t, int32_t> pressed;
        for (int32_t b : buttons) pressed[b] = 2;
        cursortest::SetButtons({}, pressed);
        driver.Frame();
        cursortest::ReleaseButtons();
        driver.Frame();
    };
    driver.Frame();
    if (c.choiceDowns >= 0) {
        for (int32_t i = 0; i < c.choiceDowns; ++i) press({kRetryDown});
        press({kRetryDecide});
        ASSERT_EQ(gGetPartySnapshot()->mChoiceState, 1) << "the third row opens the menu";
    }
    // Idle frames must not answer the menu or close it.
    driver.Frames(3);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_RETRY_CHOICE) << "the menu waits for an answer";
    EXPECT_FALSE(script.mIsAnyScriptRunning());
    // The cursor starts on no, so a decide without this move answers no.
    if (c.yes) press({kRetryUp});
    press({kRetryDecide});
    EXPECT_EQ(script.mIsAnyScriptRunning(), c.startsScript);
    // The condition groups as (choiceDowns >= 0 || startsScript). Only a no without the choice
    // behind it drops to the field phase; yes keeps the phase, and a no on a story map returns to
    // the choice, which runs in the same phase.
    EXPECT_EQ(gGetBattlePhase(), c.choiceDowns >= 0 || c.startsScript ? BATTLE_PHASE_RETRY_CHOICE : BATTLE_PHASE_FIELD);
    if (c.choiceDowns >= 0) {
        EXPECT_EQ(gGetPartySnapshot()->mChoiceState, c.startsScript ? 1 : 0);
    }
}

const RetryMenuCase kRetryMenuCases[] = {
    {"RandomFloorYesRetries", 3431, -1, true, true},
    {"RandomFloorNoCloses", 3431, -1, false, false},
    {"KindFiveFloorYesRetries", 3432, -1, true, true},
    {"StoryMapChoiceYesRetries", 0, 2, true, true},
    {"StoryMapChoiceNoReturns", 0, 2, false, false},
};
INSTANTIATE_TEST_SUITE_P(Answers, RetryMenuRuns, ::testing::ValuesIn(kRetryMenuCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RetryChoice, TheBattleStartResetsTheChoice) {
    stcPartySnapshot& s = *gGetPartySnapshot();
    // All three fields get values other than zero first, so the zeros below can only come from the
    // reset.
    s.mChoiceCursor = 2;
    s.mChoiceState = 1;
    s.mChoiceShown = 1;
    gBattleFirstFrameReset();
    EXPECT_EQ(s.mChoiceCursor, 0);
    EXPECT_EQ(s.mChoiceState, 0);
    EXPECT_EQ(s.mChoiceShown, 0);
}

// Every battle starts watched; a leader of the first story at level 500
// locks the route then.
TEST_F(RetryChoice, TheBattleStartWatchesAndLocksTheRoute) {
    // The roster is shared with other tests, so the count and the first record are saved by value
    // and put back at the end.
    const auto rosterCount = g_GameWork.rosterCount;
    const stcCharaRecord saved = g_GameWork.roster[0];
    g_GameWork.rosterCount = 1;
    g_GameWork.roster[0].mClear();
    g_GameWork.roster[0].classId = 10;
    // 499 is the last level that must not lock the route and 500 the first that must. Flags 2100
    // to 2105 are cleared in each round, so that a result does not carry over.
    for (const int16_t level : {499, 500}) {
        SCOPED_TRACE(level);
        for (int32_t f = 2100; f <= 2105; ++f) gPutGameFlag(f, 0);
        g_GameWork.roster[0].level = level;
        gBattleFirstFrameReset();
        EXPECT_TRUE(gIsBattleWatchOn());
        EXPECT_FALSE(gIsBattleWatchFlagSet());
        EXPECT_EQ(gCheckGameFlag(2105), level >= 500 ? 1 : 0);
    }
    for (int32_t f = 2100; f <= 2105; ++f) gPutGameFlag(f, 0);
    g_GameWork.roster[0] = saved;
    g_GameWork.rosterCount = rosterCount;
}

}  // namespace
