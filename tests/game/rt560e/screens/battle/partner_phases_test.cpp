// The partner choices driven through the battle task. The event scripts of
// the commands are written with the script writer: only the quick forms
// (220 and 260) exist, so the script that ran tells which start was made.

#include "game/rt560e/screens/battle/partner_phases.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "game/rt560e/records/battle/battle_challenge.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work_tallies.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/field/hexmap/range_overlay.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/flows/script/script_services.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/script_writer.h"
#include "tests/fixtures/talk_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"

namespace {

constexpr float kPartnerGround = -10.0f;
// Button numbers for Press. The plain and the quick decide pick the same entry but start different
// scripts, and only the quick one's script is in the data here.
constexpr int32_t kDecideKey = 8, kCancelKey = 7, kQuickKey = 9;
constexpr uint32_t kWheelDown = 0x400000;

using fixtures::BattlePhaseDriver;

// Actions reported as done, in order. The pointers are only compared with g_BattleSubActions, and
// the list owns nothing.
std::vector<const stcBattleAction*> g_Signalled;
// A call with 0 is left out, so an entry here always means that a script reported its action as
// finished.
void RecordDone(stcBattleAction* action, int32_t done) {
    if (done != 0) g_Signalled.push_back(action);
}
// The script's draw callback slot (a script without one is refused).
int32_t g_CallbackSlot = 0;
// Hands back a pointer that is not null and stays valid for the whole program, so there is nothing
// to release when the callback is taken out again.
void* RegisterCallback(uint8_t (*)(void*), void*, int32_t) { return &g_CallbackSlot; }
void UnregisterCallback(void*) {}

class PartnerPhases : public cursortest::CursorScene {
protected:
    // The scripts need both their services and their data in place, so the two are prepared before
    // the driver is made and can run a frame.
    void SetUp() override {
        CursorScene::SetUp();
        mRecords.resize(12);
        terraintest::ResetFlatMap(30, 30);
        cursortest::ResetHeights(kPartnerGround);
        stcBattleWork& w = g_BattleWork;
        // All three lists start from zero. Element 1 is the first row shown and element 2 the
        // display mode, and both are read by the tests below.
        for (int32_t* s : {w.partnerList141, w.partnerList145, w.partnerList146}) s[0] = s[1] = s[2] = 0;
        w.lookUnit = -1;
        // 255 means that the choice was opened from the command menu, and a cancel then goes back
        // there. The cancel test uses 0 for the second menu.
        w.menuMode = 255;
        w.activeUnit = 0;
        u = Fighter(0, 10, 10);
        // Copied before three entries are replaced, so the other services stay as they were.
        services = gScriptServices();
        services.mSetActionScriptDone = RecordDone;
        services.mRegisterDrawCallback = RegisterCallback;
        services.mUnregisterDrawCallback = UnregisterCallback;
        gSetScriptServices(&services);
        g_Signalled.clear();
        // A script that does nothing but end, so a started script runs out at once and reports its
        // action.
        const std::vector<uint8_t> code = fixtures::ScriptAssembler().End().Bytes();
        const std::vector<uint8_t> dat = fixtures::WriteScriptDat({{220, code}, {260, code}});
        const std::vector<uint8_t> talk = fixtures::WriteTalkDat({});
        // A failed allocation leaves SetUp here, before the copies below could write to buffers
        // that are not there. The sizes must match the two files exactly as written.
        ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), static_cast<int32_t>(talk.size())));
        std::memcpy(script.mScriptData, dat.data(), dat.size());
        std::memcpy(script.mTalkData, talk.data(), talk.size());
        // Reads the copied bytes, so it has to come after both of them are in place.
        script.mLoadData();
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
        gPushBattlePhase(BATTLE_PHASE_UNIT_COMMAND);
        // The end tests would end a battle without a unit on each side.
        cursortest::KeepBattleGoing();
    }
    void TearDown() override {
        mDriver.reset();
        // Running scripts are dropped before their data is freed, and the services are put back
        // only after that.
        gResetScripts();
        script.mFreeData();
        gSetScriptServices(nullptr);
        cursortest::ReleaseButtons();
        cursortest::TheInput() = {};
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        gClearRangeOverlay();
        // Set by a decided link and not tied to the fixture, so it would otherwise reach the next
        // test.
        gClearGameFlag(3599);
        terraintest::ResetFlatMap(0, 0);
        cursortest::ResetHeights();
        CursorScene::TearDown();
    }
    clsCharacter* Fighter(int32_t i, int32_t cx, int32_t cz) {
        stcCharaRecord* r = Record(i, 1010);
        clsCharacter* f = Place(i, r, 1010, cx, cz);
        f->mPos[1] = f->mGroundY = kPartnerGround;
        return f;
    }
    // n candidates beside the unit, listed as link (141), joint (145) or the
    // merged list (146).
    void List(int32_t phase, int32_t n) {
        stcBattleWork& w = g_BattleWork;
        // Picks the list and its count by phase. The count is a reference, so the assignment below
        // writes to the battle work itself.
        int16_t* list = phase == 141 ? w.mLinkPartners : (phase == 145 ? w.mLiftPartners : w.mPartners);
        int16_t& count = phase == 141 ? w.mLinkPartnerCount : (phase == 145 ? w.mLiftPartnerCount : w.mPartnerCount);
        count = static_cast<int16_t>(n);
        for (int32_t i = 0; i < n; ++i) {
            // Unit 0 makes the choice, so entry i is unit i + 1. The cells run in pairs: i = 0
            // gives (11, 10), i = 1 gives (12, 10) and i = 5 gives (12, 12).
            Fighter(i + 1, 11 + i % 2, 10 + i / 2);
            list[i] = static_cast<int16_t>(i + 1);
        }
        // Pushed once the list is complete. The stack below is left as it is, so a caller that
        // lists twice clears it in between.
        gPushBattlePhase(phase);
    }
    // One frame with the given buttons and mouse bits, then all are released. The tests first run
    // an empty one to open the phase and then press, except where the opening frame itself is to
    // take the input.
    void Press(std::initializer_list<int32_t> buttons, uint32_t mouse = 0) {
        std::map<int32_t, int32_t> pressed;
        for (int32_t b : buttons) pressed[b] = 2;
        cursortest::SetButtons({}, pressed);
        cursortest::TheInput().mouseBits = mouse;
        mDriver->Frame();
        cursortest::ReleaseButtons();
        cursortest::TheInput().mouseBits = 0;
    }
    clsCharacter* u = nullptr;
    stcScriptServices services{};
    std::unique_ptr<BattlePhaseDriver> mDriver;
};

TEST(PartnerToggle, WidthByLanguage) {
    EXPECT_EQ(gPartnerToggleWidth(0), 260);
    EXPECT_EQ(gPartnerToggleWidth(2), 284);
    EXPECT_EQ(gPartnerToggleWidth(3), 212);
}

TEST_F(PartnerPhases, FourOrFewerNeverScrollMoreScrollByFour) {
    List(141, 4);
    Press({}, kWheelDown);
    EXPECT_EQ(g_BattleWork.partnerList141[1], 0);
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_UNIT_COMMAND);
    List(145, 6);
    Press({}, kWheelDown);
    // A step of four from 0 would reach row 4, but six entries with four shown allow no first row
    // past 6 - 4 = 2.
    EXPECT_EQ(g_BattleWork.partnerList145[1], 2) << "the last page of 6";
    // The frame with the wheel moves the rows, and the cursor follows one frame later. Row 2 holds
    // unit 3, as entry i is unit i + 1.
    Press({});
    EXPECT_EQ(g_BattleWork.cursorUnit, 3) << "the next frame looks at the new first row";
}

TEST_F(PartnerPhases, ALinkDecideStartsScript210AndAQuickOne220) {
    List(141, 2);
    Press({});
    Press({kDecideKey});
    EXPECT_TRUE(g_Signalled.empty()) << "210 does not exist here: the plain decide did not start 220";
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_WAIT_10004);
    EXPECT_EQ(BattlePhaseDriver::Depth(), 1) << "the stack was cleared, then 10004 pushed";
    // The action is filled in even though its script is not in the data, so skill and target can
    // be checked without a script run.
    EXPECT_EQ(g_BattleSubActions[0].mSkillId, 911);
    EXPECT_EQ(g_BattleSubActions[0].mGetTarget(0), 1);
    EXPECT_NE(gCheckGameFlag(3599), 0);

    // The list from the first half is still in the battle work, so the phase is pushed directly
    // with the same two candidates.
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_UNIT_COMMAND);
    gPushBattlePhase(BATTLE_PHASE_SELECT_141);
    Press({});
    Press({kQuickKey});
    // The first half signalled nothing, so the one entry comes from the quick decide.
    ASSERT_EQ(g_Signalled.size(), 1u) << "script 220 ran";
    EXPECT_EQ(g_Signalled[0], &g_BattleSubActions[0]);
}

// Each decided link or joint command counts once in the game work, up to a
// thousand million; under game flag 3400 it does not count.
TEST_F(PartnerPhases, ADecidedCommandCountsUnlessFlag3400IsSet) {
    const struct {
        const char* name;
        bool flag3400;
        int32_t before, after;
    } cases[] = {
        {"counted", false, 41, 42},
        {"held at the cap", false, kGameTallyCap, kGameTallyCap},
        {"not under flag 3400", true, 41, 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        gPushBattlePhase(BATTLE_PHASE_UNIT_COMMAND);
        // Written in both directions, because a flag set by one case would otherwise stay on for
        // the next.
        c.flag3400 ? gSetGameFlag(3400) : gClearGameFlag(3400);
        gSetGameWorkTally(GAME_TALLY_LINK_COMMANDS, c.before);
        List(145, 1);
        Press({});
        Press({kQuickKey});
        EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_WAIT_10004);
        EXPECT_EQ(gGetGameWorkTally(GAME_TALLY_LINK_COMMANDS), c.after);
    }
    // Neither the flag nor the tally is reset by TearDown, so the test puts them back itself.
    gClearGameFlag(3400);
    gSetGameWorkTally(GAME_TALLY_LINK_COMMANDS, 0);
}

// In a mode-points battle (game flag 3434) an open link challenge (kind 5)
// counts each decided link command and pays its points once the count
// reaches its size; joint commands, other kinds and other battles count
// nothing.
TEST_F(PartnerPhases, DecidedLinksMeetAnOpenLinkChallengeAtItsSize) {
    const struct {
        const char* name;
        bool flag3434;
        int16_t kind;
        int32_t phase;      // 141 link, 145 joint
        int16_t counter;    // after three decides
        int32_t points;     // mode points gained
    } cases[] = {
        {"met at the second link", true, 5, 141, 2, 30},
        {"a joint command", true, 5, 145, 0, 0},
        {"another kind", true, 6, 141, 0, 0},
        {"no mode-points battle", false, 5, 141, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gPutGameFlag(3434, c.flag3434 ? 1 : 0);
        // A new challenge for each case, so the counter and the met count start from zero.
        g_BattleChallenge = stcBattleChallenge{};
        g_BattleChallenge.mActive = 1;
        g_BattleChallenge.mKind = c.kind;
        g_BattleChallenge.mSize = 2;
        g_BattleChallenge.mPoints = 30;
        // The points are a running total, so only the difference to this value belongs to the
        // case.
        const int32_t before = gGetModePointValue();
        // With a size of 2 the first decide counts 1, the second counts 2 and pays 30, and the
        // third changes nothing. A third decide is needed to show that a met challenge neither
        // counts nor pays again.
        for (int32_t decide = 0; decide < 3; ++decide) {
            gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
            gPushBattlePhase(BATTLE_PHASE_UNIT_COMMAND);
            // The stack was just rebuilt, so each round opens the choice afresh with the same
            // single candidate.
            List(c.phase, 1);
            Press({});
            Press({kQuickKey});
            ASSERT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_WAIT_10004);
        }
        EXPECT_EQ(g_BattleChallenge.mCounter, c.counter) << "a met challenge counts no further";
        EXPECT_EQ(g_BattleChallenge.mMetCount, c.points != 0 ? 1 : 0);
        EXPECT_EQ(gGetModePointValue() - before, c.points);
    }
    gClearGameFlag(3434);
    g_BattleChallenge = stcBattleChallenge{};
}

TEST_F(PartnerPhases, AQuickJointDecideStarts260OnTheCurrentStack) {
    List(145, 1);
    Press({});
    Press({kQuickKey});
    ASSERT_EQ(g_Signalled.size(), 1u) << "script 260 ran";
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_WAIT_10004);
    // Field 0, command menu 1, joint choice 2 and the wait phase 3. A link decide clears the stack
    // first and ends at depth 1, so the depth tells the two apart.
    EXPECT_EQ(BattlePhaseDriver::Depth(), 3) << "pushed over the joint choice";
}

TEST_F(PartnerPhases, TheMergedListFollowsTheEntrysKind) {
    List(146, 1);
    Press({});
    Press({kQuickKey});
    // The candidate cannot link with a unit of class kind 1: a joint entry.
    ASSERT_EQ(g_Signalled.size(), 1u);
    EXPECT_EQ(BattlePhaseDriver::Depth(), 3);
    // 911 is the skill a link decide puts into the action. Together with the depth of 3 this shows
    // that the entry was handled as a joint one.
    EXPECT_NE(g_BattleSubActions[0].mSkillId, 911);
}

TEST_F(PartnerPhases, CancelFromTheSecondMenuReturnsToTheField) {
    // The only difference between the two halves is this value; candidates and keys are the same.
    g_BattleWork.menuMode = 0;
    List(145, 2);
    Press({});
    Press({kCancelKey});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(BattlePhaseDriver::Depth(), 0);
    g_BattleWork.menuMode = 255;
    // The first cancel emptied the stack down to the field, so the menu has to be pushed again
    // before the choice.
    gPushBattlePhase(BATTLE_PHASE_UNIT_COMMAND);
    gPushBattlePhase(BATTLE_PHASE_SELECT_145);
    Press({});
    Press({kCancelKey});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_UNIT_COMMAND) << "from the command menu: back to it";
}

TEST_F(PartnerPhases, TheDisplayModeToggles) {
    List(141, 2);
    // No idle frame comes first: the phase takes the button in the very frame in which it opens.
    Press({6});
    EXPECT_EQ(g_BattleWork.partnerList141[2], 1);
    EXPECT_TRUE(mDriver->Played(9));
    Press({6});
    EXPECT_EQ(g_BattleWork.partnerList141[2], 0);
}

}  // namespace
