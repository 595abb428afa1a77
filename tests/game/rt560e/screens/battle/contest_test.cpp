// The contest of phase 140 over a small roster: party characters (side 0)
// and a captured character (side 1) whose battle unit stands on the map.
// Every bout in which the struck character cannot be captured counts in the
// record's bout count, which these scenes use to see the exchanges.

#include "game/rt560e/screens/battle/contest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/play_record_levels.h"
#include "game/rt560e/rules/gamefuncs/skill_lists.h"
#include "game/rt560e/rules/randommap/pirate_crews.h"
#include "game/rt560e/flows/script/script_overlay.h"
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/screens/battle/enemy_planning.h"
#include "game/rt560e/screens/battle/capture_rule.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"

namespace {

using fixtures::BattlePhaseDriver;

constexpr int32_t kCapturedUnitIndex = 5;

class ContestScene : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        terraintest::ResetFlatMap(30, 30);
        cursortest::ResetHeights(-10.0f);
        g_GameWork.rosterCount = 0;
        g_GameWork.guestCount = 0;
        gClearGameFlag(3434);
        gClearGameFlag(3433);
        gResetContestRecord();
    }
    void TearDown() override {
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        const fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        g_BattleWork.mCapturedUnit = g_BattleWork.mCapturedRosterIndex = -1;
        terraintest::ResetFlatMap(0, 0);
        cursortest::ResetHeights();
        CursorScene::TearDown();
    }
    // A roster character of the side; its index.
    int32_t Member(uint8_t side, int64_t hp = 100, int16_t level = 1) {
        const int32_t i = g_GameWork.rosterCount++;
        g_GameWork.roster[i] = *Record(0, 1010, hp, 100);
        g_GameWork.roster[i].origin = side;
        g_GameWork.roster[i].level = level;
        g_GameWork.roster[i].stat[2] = g_GameWork.roster[i].stat[3] = 10;
        return i;
    }
    // The capture: the enemy's unit on the map, its copy in the roster (at a
    // level no leader reaches, so it cannot be captured and its bouts count).
    int32_t Captured(int64_t hp = 100) {
        stcCharaRecord* own = Record(1, 1010, hp, 100);
        own->origin = 1;
        clsCharacter* unit = Place(kCapturedUnitIndex, own, 1010, 12, 12);
        unit->mSetVisibleQuiet(0);
        const int32_t r = Member(1, hp, 9999);
        g_BattleWork.mCapturedUnit = unit->mUnitIndex;
        g_BattleWork.mCapturedRosterIndex = r;
        return r;
    }
    // Runs the phase until the pass count moves on or the contest ends; the
    // phase's answer of the last frame.
    static int32_t Pass() {
        const int16_t pass = g_Contest.mPass;
        for (int32_t frame = 0; frame < 200; ++frame) {
            if (gContestPhase() != 0) return 1;
            if (g_Contest.mPass != pass) return 0;
        }
        ADD_FAILURE() << "no pass in 200 frames";
        return 0;
    }
};

TEST_F(ContestScene, TheFirstTwoPassesOnlyPlayTheEffectsThenTwoExchangesAPass) {
    Member(0);
    Captured();
    ASSERT_EQ(Pass(), 0);
    ASSERT_EQ(Pass(), 0);
    EXPECT_EQ(g_Contest.mPass, 2);
    EXPECT_EQ(g_Contest.mBoutCount, 0) << "no exchange in passes 0 and 1";
    ASSERT_EQ(Pass(), 0);
    EXPECT_EQ(g_Contest.mBoutCount, 2) << "the strike and the strike back";
}

// From the third pass on, each exchange first frees the animation slots
// nothing refers to (here a failed load of bank 0).
TEST_F(ContestScene, TheExchangesReleaseTheAnimationsNothingRefersTo) {
    if (gGetAnimeTableBank(0) == nullptr) gInitAnimeTables();
    stcAnimeTableBank* bank = gGetAnimeTableBank(0);
    ASSERT_NE(bank, nullptr);
    const uint32_t wasEnabled = bank->mEnabled;
    bank->mEnabled = 1;
    constexpr uint16_t kUnheldAnime = 61;
    bank->mRequestAndWait(kUnheldAnime, 1, 0);
    const int32_t slot = bank->mFindSlot(kUnheldAnime);
    ASSERT_GE(slot, 0);
    bank->mSlots[slot].mRefCount = 0;  // the unit that asked for it is gone
    Member(0);
    Captured();
    ASSERT_EQ(Pass(), 0);
    ASSERT_EQ(Pass(), 0);
    EXPECT_EQ(bank->mFindSlot(kUnheldAnime), slot) << "passes 0 and 1 fight no bout";
    ASSERT_EQ(Pass(), 0);
    EXPECT_EQ(bank->mFindSlot(kUnheldAnime), -1);
    bank->mClearAll(1);
    bank->mEnabled = wasEnabled;
}

TEST_F(ContestScene, TwentyOneExchangesWithANonCapturableCharacterFailTheCapture) {
    const int32_t party = Member(0);
    Captured();
    g_UnitPlans[kCapturedUnitIndex].mArrived = 0;
    g_Contest.mBoutCount = kContestBoutLimit;
    EXPECT_EQ(gContestPhase(), 1);
    EXPECT_EQ(g_GameWork.roster[party].hp, 0) << "the party's members fall at the choice";
    EXPECT_EQ(g_GameWork.rosterCount, 1) << "the captured character left the roster";
    EXPECT_EQ(g_BattleWork.mCapturedRosterIndex, -1);
    const clsCharacter& unit = g_BattleUnits[kCapturedUnitIndex];
    EXPECT_TRUE(unit.mIsActive());
    EXPECT_EQ(unit.mVisible, 1) << "the captured unit is back on the field";
    EXPECT_EQ(g_UnitPlans[kCapturedUnitIndex].mArrived, 1) << "and counts as arrived in its team's turn";
}

TEST_F(ContestScene, WithAnEmptyContestGroupEveryPartyCharacterOffTheMapFights) {
    Member(0);
    Member(0);
    const int32_t onMap = Member(0);
    Place(7, &g_GameWork.roster[onMap], 1010, 14, 14);
    Captured();
    EXPECT_EQ(gContestPhase(), 0);
    EXPECT_EQ(g_Contest.mMemberCount[0], 2);
    EXPECT_EQ(g_Contest.mMemberCount[1], 1);
    EXPECT_EQ(g_Contest.mState, 1);
}

struct OutcomeCase {
    const char* name;
    bool flag3434;
    int16_t rosterAfter;
    int16_t guestsAfter;
};

class ContestOutcome : public ContestScene, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(ContestOutcome, TheCapturedCharacterIsStoredUnlessFlag3434) {
    const OutcomeCase& c = GetParam();
    if (c.flag3434) gSetGameFlag(3434);
    Member(0);
    Captured(0);  // already beaten: only the party is left
    EXPECT_EQ(gContestPhase(), 1);
    EXPECT_EQ(g_GameWork.rosterCount, c.rosterAfter);
    EXPECT_EQ(g_GameWork.guestCount, c.guestsAfter);
}
INSTANTIATE_TEST_SUITE_P(Flags, ContestOutcome,
                         ::testing::Values(OutcomeCase{"Stored", false, 1, 1}, OutcomeCase{"Kept", true, 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stored capture keeps what it learned as learned, loses the wanderer's
// passive and its crew fields, takes the party's side skill and offers its
// level to the highest-level record.
TEST_F(ContestScene, AStoredCaptureIsMadeOverIntoAPartyCharacter) {
    Member(0);
    const int32_t r = Captured(0);
    stcCharaRecord& c = g_GameWork.roster[r];
    c.level = 42;
    c.magicCount = 2;
    c.magicId[0] = 101;
    c.magicId[1] = 102;
    c.magicLevel[0] = 3;
    c.magicLevel[1] = 0;
    c.magicGrowFlag[0] = c.magicGrowFlag[1] = 0;
    c.magicExp[0] = c.magicExp[1] = 7;
    c.equippedPassive[0] = 811;
    c.equippedPassive[1] = 871;
    gRecordCrewFlag(c) = 1;
    gRecordPirateSide(c) = 2;
    gSetRecordCrewSkill(c, 5, 33);
    ASSERT_LT(gGetHighestLevelRecord(), 42);

    EXPECT_EQ(gContestPhase(), 1);
    ASSERT_EQ(g_GameWork.guestCount, 1);
    const stcCharaRecord& s = g_GameWork.guests[0].chara;
    EXPECT_EQ(s.magicGrowFlag[0], 1);
    EXPECT_EQ(s.magicGrowFlag[1], 1);
    EXPECT_EQ(s.magicExp[0], 300u) << "25 x 3 x 4";
    EXPECT_EQ(s.magicExp[1], 0u);
    EXPECT_LT(gFindSkillId(0, 0, &s, 811), 0);
    EXPECT_GE(gFindSkillId(0, 0, &s, 864), 0) << "the party's form of the side skill";
    EXPECT_LT(gFindSkillId(0, 0, &s, 871), 0);
    EXPECT_EQ(gRecordCrewFlagOf(s), 0);
    EXPECT_EQ(gRecordPirateSideOf(s), 0);
    EXPECT_EQ(gRecordCrewSkill(s, 5), 0);
    EXPECT_EQ(s.origin, 1);
    EXPECT_EQ(gGetHighestLevelRecord(), 42);
}

// The end of a contest under flag 3400 shows again the two overlay actors a
// running script holds hidden; without the flag they stay as they are.
TEST_F(ContestScene, UnderFlag3400TheEndShowsTheScriptOverlayAgain) {
    ChrAnmObj& first = g_BattleUnits[20];
    ChrAnmObj& second = g_BattleUnits[21];
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag ? "flag 3400" : "no flag");
        for (ChrAnmObj* o : {&first, &second}) {
            o->mDisplayKind = 2;
            o->mVisible = 0;
        }
        g_ScriptOverlay = {1, {&first, &second}};
        if (flag) gSetGameFlag(3400);
        g_GameWork.rosterCount = 0;
        gResetContestRecord();
        Member(0);
        Captured(0);
        EXPECT_EQ(gContestPhase(), 1);
        EXPECT_EQ(g_ScriptOverlay.mMode, flag ? 0 : 1);
        EXPECT_EQ(first.mVisible, flag ? 1 : 0);
        EXPECT_EQ(second.mVisible, flag ? 1 : 0);
        gClearGameFlag(3400);
    }
    g_ScriptOverlay = {};
    first.mDisplayKind = second.mDisplayKind = 0;
    first.mVisible = second.mVisible = 0;
}

// The contest waits on the battle state's frame timer, which nothing else
// of the battle task counts down: the wait is as long as it was set.
TEST_F(ContestScene, TheWaitRunsItsFullLengthUnderTheBattleTask) {
    Member(0);
    Captured();
    cursortest::KeepBattleGoing();
    BattlePhaseDriver driver(BATTLE_PHASE_CONTEST);
    driver.Frame();
    ASSERT_EQ(g_Contest.mState, 1);
    const int32_t wait = g_BattleWork.frameTimer;
    ASSERT_GT(wait, 1);
    driver.Frames(wait - 1);
    EXPECT_EQ(g_Contest.mPass, 0) << "one frame of the wait is left";
    driver.Frame();
    EXPECT_EQ(g_Contest.mPass, 1);
}

// Without two free battle units no bout is fought: the contest ends as when
// the party lost.
TEST_F(ContestScene, ABoutWithoutTwoFreeUnitsEndsTheContestAsALoss) {
    const int32_t party = Member(0);
    Captured();
    for (clsCharacter& unit : g_BattleUnits) unit.mActive = 1;
    g_BattleUnits[kBattleUnitCount - 1].mActive = 0;  // one free unit only
    g_Contest.mState = 1;
    g_Contest.mPass = 2;
    g_Contest.mFighterA = static_cast<int16_t>(party);
    g_Contest.mFighterB = static_cast<int16_t>(party + 1);
    g_BattleWork.frameTimer = 1;
    EXPECT_EQ(gContestPhase(), 1);
    EXPECT_EQ(g_BattleUnits[kBattleUnitCount - 1].mActive, 0) << "the unit taken was given back";
    EXPECT_EQ(g_GameWork.roster[party].hp, 100) << "nothing was fought";
    EXPECT_EQ(g_GameWork.rosterCount, 1) << "the captured character returned to its unit";
    EXPECT_EQ(g_BattleWork.mCapturedRosterIndex, -1);
}

}  // namespace
