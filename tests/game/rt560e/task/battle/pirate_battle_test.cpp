// The pirate battle's record: defeat points, the deck streaks of the turn
// end, the goal cells of the two decks, the crew lookup, the turn limit and
// the result; over units and a deck side grid the tests set up.

#include "game/rt560e/game/battle/battle_entry.h"
#include "game/rt560e/task/battle/pirate_battle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/bonus_gauge.h"
#include "game/rt560e/game/battle/field/end_tests.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/action_apply.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "tests/game/rt560e/game/hexmap/flat_map.h"

namespace {

class PirateBattle : public ::testing::Test {
protected:
    static constexpr int32_t kUsedUnits = 3;
    void SetUp() override {
        gClearGameFlags();
        gResetPirateBattle();
        terraintest::ResetFlatMap(20, 20);
        std::memset(g_ShipPartGrid, 0, sizeof g_ShipPartGrid);
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        // Side 0's deck: x 0..4; side 1's deck: x 5..9; open cells of z 0..4.
        for (int32_t x = 0; x < 20; ++x) {
            for (int32_t z = 0; z < 20; ++z) {
                g_HexMap.mSetCellAttr(x, z, x < 10 && z < 5 ? 0 : 1);
                g_ShipPartGrid[x * kShipGridSide + z] = x < 5 ? 0 : 1;
            }
        }
    }
    void TearDown() override {
        for (int32_t i = 0; i < kUsedUnits; ++i) {
            g_BattleUnits[i].mActive = 0;
            g_BattleUnits[i].mRecord = nullptr;
        }
        std::memset(g_ShipPartGrid, 0, sizeof g_ShipPartGrid);
        terraintest::ResetFlatMap(0, 0);
        gResetPirateBattle();
        gClearGameFlags();
    }
    // A fighter of the team on the cell, its record on the given pirate side.
    clsCharacter& Unit(int32_t i, int32_t team, int32_t pirateSide, int32_t x, int32_t z) {
        mRecords.push_back(std::make_unique<stcCharaRecord>());
        stcCharaRecord& r = *mRecords.back();
        r.mClear();
        r.classId = 1010;
        r.hp = 10;
        gRecordPirateSide(r) = static_cast<uint8_t>(pirateSide);
        clsCharacter& unit = g_BattleUnits[i];
        unit.mActive = 1;
        unit.mRecord = &r;
        unit.mSide = static_cast<uint8_t>(team);
        unit.mCellX = static_cast<int16_t>(x);
        unit.mCellZ = static_cast<int16_t>(z);
        return unit;
    }
    std::vector<std::unique_ptr<stcCharaRecord>> mRecords;
};

TEST_F(PirateBattle, ADefeatScoresTwoOnlyBetweenTeamsAndOnlyUnderThePirateRules) {
    clsCharacter& a = Unit(0, 2, 0, 1, 1);
    clsCharacter& b = Unit(1, 1, 1, 6, 1);
    clsCharacter& c = Unit(2, 2, 0, 2, 1);
    EXPECT_EQ(gScorePirateDefeat(&a, &b), 0) << "without game flag 3437";
    gSetGameFlag(3437);
    EXPECT_EQ(gScorePirateDefeat(&a, &c), 0) << "same team";
    gRecordNoScore(*b.mRecord) = 1;
    EXPECT_EQ(gScorePirateDefeat(&a, &b), 0) << "the defeated has its no-score flag";
    gRecordNoScore(*b.mRecord) = 0;
    gRecordNoScore(*a.mRecord) = 1;
    EXPECT_EQ(gScorePirateDefeat(&a, &b), 0) << "the attacker has its no-score flag";
    gRecordNoScore(*a.mRecord) = 0;
    EXPECT_EQ(gScorePirateDefeat(&a, &b), 2);
    EXPECT_EQ(gScorePirateDefeat(&b, &a), 2);
    EXPECT_EQ(gScorePirateDefeat(&a, &b), 2);
    EXPECT_EQ(gGetTeamScore(2), 4);
    EXPECT_EQ(gGetTeamScore(1), 2);
    EXPECT_TRUE(gIsTeam2Ahead());
    EXPECT_EQ(gScorePirateDefeat(nullptr, &b), 0);
}

TEST_F(PirateBattle, TheGameStartUpRoutesDefeatsAndTheEndTestToThePirateBattle) {
    gInstallGameHooks();
    EXPECT_EQ(gActionApplyHooks().mContestScore, &gScorePirateDefeat);
    EXPECT_EQ(g_PirateScoreBehindHook, &gIsTeam2Ahead);
    gRemoveGameHooks();
    // Removed, the end test no longer asks the pirate battle's score: side 1
    // is never behind.
    EXPECT_NE(g_PirateScoreBehindHook, &gIsTeam2Ahead);
    ASSERT_NE(g_PirateScoreBehindHook, nullptr);
    EXPECT_FALSE(g_PirateScoreBehindHook());
}

// The battle entry of a requested pirate battle clears the record and the
// result and takes the turn limit from the crew of side 0.
TEST_F(PirateBattle, TheEntryOfAPirateBattleStartsItsRecordsAndItsTurnLimit) {
    gInstallGameHooks();
    gSetPirateWon(1);
    gSetGameFlag(3437);
    Unit(0, 2, 0, 1, 1);
    gScorePirateDefeat(&g_BattleUnits[0], &Unit(1, 1, 1, 6, 1));
    ASSERT_EQ(gGetTeamScore(2), 2);
    g_FloorPirateCrewB.mTurnValue = 6;
    g_FloorPirateCrewB.mPartChangeTurn = 3;
    gSetGameFlag(3439);
    gResetBattleOnEntry();
    EXPECT_EQ(g_BattleWork.raidCrewValue, 3) << "the crew's value";
    EXPECT_EQ(gGetPirateResult()->mWon, 0);
    EXPECT_EQ(gGetTeamScore(2), 0);
    EXPECT_EQ(g_GameWork.g_MapType, 3);
    ASSERT_EQ(g_GameWork.battleTurn, 1);
    EXPECT_EQ(gGetTurnsLeft(), 7) << "the crew's turn value 6, plus one";
    gClearChrHeader();
    g_FloorPirateCrewB.mTurnValue = 0;
    g_FloorPirateCrewB.mPartChangeTurn = 0;
    g_BattleWork.raidCrewValue = g_BattleWork.raidUseCount = 0;
    g_GameWork.g_MapType = 0;
    g_GameWork.battleTurn = 0;
    gRemoveGameHooks();
}

// A won pirate battle, through the program's own hooks: the victory step
// names every unit of side 1 and every crew member of side 2 that stands on
// an open cell of the other deck as the targets of the victory script, and
// phase 10110 waits for it.
TEST_F(PirateBattle, TheVictoryTargetsSideOneAndTheCrewOnTheEnemyDeck) {
    gInstallGameHooks();
    gSetGameFlag(3437);
    gSetGameFlag(3439);
    const struct {
        int32_t origin, pirateSide, x, z;
        bool crew, target;
    } units[] = {
        {1, 1, 12, 12, false, true},  // side 1, anywhere
        {2, 0, 6, 2, true, true},     // a crew member on the other deck
        {2, 0, 2, 2, true, false},    // on its own deck
        {2, 0, 6, 12, true, false},   // on a blocked cell of the other deck
        {2, 0, 7, 2, false, false},   // no crew member
        {0, 0, 6, 2, true, false},    // the player's side
    };
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(units)); ++i) {
        clsCharacter& unit = Unit(i, units[i].origin, units[i].pirateSide, units[i].x, units[i].z);
        unit.mRecord->origin = static_cast<uint8_t>(units[i].origin);
        gRecordCrewFlag(*unit.mRecord) = units[i].crew ? 1 : 0;
        if (units[i].target) expected.push_back(i);
    }
    g_BattleSubActions[0].mAddTarget(0, 40);  // left from before: cleared
    gBattleVictory();
    EXPECT_EQ(g_BattleWork.phase, BATTLE_PHASE_SETUP_10110);
    const stcBattleAction& record = g_BattleSubActions[0];
    ASSERT_EQ(record.mGetTargetCount(), static_cast<int32_t>(expected.size()));
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(record.mGetTarget(static_cast<int32_t>(k)), expected[k]);
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(units)); ++i) {
        g_BattleUnits[i].mActive = 0;
        g_BattleUnits[i].mRecord = nullptr;
    }
    g_BattleSubActions[0].mClear();
    g_BattleWork.phase = 0;
    gRemoveGameHooks();
}

TEST_F(PirateBattle, AUnitOnTheEnemyDeckEarnsTenTwentyThirtyAndItsStreakEndsAtHome) {
    gSetGameFlag(3437);
    clsCharacter& boarder = Unit(0, 2, 0, 6, 2);   // side 0's unit on side 1's deck
    Unit(1, 1, 1, 7, 2);                           // at home
    clsCharacter& object = Unit(2, 2, 0, 8, 2);
    object.mRecord->classFamily = 481;             // object units never score
    const int32_t expected[] = {10, 30, 60};
    for (int32_t turn = 0; turn < 3; ++turn) {
        gPirateTurnEnd();
        EXPECT_EQ(gGetTeamScore(2), expected[turn]) << turn;
        EXPECT_EQ(gGetPirateBattle()->mTeams[2].mBoarders, 1) << "the object standing there is no boarder";
    }
    EXPECT_EQ(gGetTeamScore(1), 0);
    EXPECT_EQ(gRecordDeckStreak(*boarder.mRecord), 3);
    boarder.mCellX = 2;  // back on its own deck
    gPirateTurnEnd();
    EXPECT_EQ(gRecordDeckStreak(*boarder.mRecord), 0);
    EXPECT_EQ(gGetTeamScore(2), 60);
    boarder.mCellX = 6;
    gPirateTurnEnd();
    EXPECT_EQ(gGetTeamScore(2), 70) << "a new streak starts at 10";
    // A blocked cell of the other deck is no boarding.
    boarder.mCellZ = 12;
    gPirateTurnEnd();
    EXPECT_EQ(gGetTeamScore(2), 70);
    // An open cell of no deck is nobody's deck.
    boarder.mCellZ = 2;
    g_ShipPartGrid[6 * kShipGridSide + 2] = kNoShipDeck;
    EXPECT_EQ(gGetDeckSide(6, 2), -1);
    gPirateTurnEnd();
    EXPECT_EQ(gGetTeamScore(2), 70);
    g_ShipPartGrid[6 * kShipGridSide + 2] = 1;
    gClearGameFlag(3437);
    gPirateTurnEnd();
    EXPECT_EQ(gGetTeamScore(2), 70) << "nothing without the pirate rules";
}

// The turn end's popups, observed: both teams scoring show at 82 (blue)
// and 246 (red); the last turns' warning follows them in red after 90
// frames, or shows at once when nobody scored.
TEST_F(PirateBattle, TheTurnEndPopupsStackAndTheLastTurnsWarningFollowsThem) {
    struct Window {
        int32_t y, colour, delay;
        bool titled;
    };
    static std::vector<Window> s_windows;
    s_windows.clear();
    stcBattleNoticeHooks observer{};
    observer.mWindow = [](const char*, const char* second, int32_t, int32_t y, int32_t, int32_t frames,
                          int32_t colour, int32_t delay) {
        EXPECT_EQ(frames, 90);
        s_windows.push_back({y, colour, delay, second != nullptr});
    };
    gSetBattleNoticeHooks(&observer);
    gSetGameFlag(3437);
    gSetGameFlag(3439);
    gSetChrHeaderParam(5);
    g_GameWork.battleTurn = 4;  // two turns left
    Unit(0, 2, 0, 6, 2);        // team 2 on side 1's deck
    clsCharacter& red = Unit(1, 1, 1, 2, 2);  // team 1 on side 0's deck
    gPirateTurnEnd();
    ASSERT_EQ(s_windows.size(), 3u);
    EXPECT_EQ(s_windows[0].y, 82);
    EXPECT_EQ(s_windows[0].colour, kNoticeBlue);
    EXPECT_TRUE(s_windows[0].titled);
    EXPECT_EQ(s_windows[1].y, 246);
    EXPECT_EQ(s_windows[1].colour, kNoticeRed);
    EXPECT_EQ(s_windows[2].y, 164);
    EXPECT_EQ(s_windows[2].colour, kNoticeRed);
    EXPECT_EQ(s_windows[2].delay, 90);
    EXPECT_FALSE(s_windows[2].titled) << "the warning is one line";
    // Nobody scores: the warning alone, at once.
    g_BattleUnits[0].mCellX = 2;
    red.mCellX = 6;
    s_windows.clear();
    gPirateTurnEnd();
    ASSERT_EQ(s_windows.size(), 1u);
    EXPECT_EQ(s_windows[0].delay, 0);
    gSetBattleNoticeHooks(nullptr);
    gClearChrHeader();
    g_GameWork.battleTurn = 0;
}

TEST_F(PirateBattle, GoalCellsAreNearestTheDeckCentresOrTheCentreItself) {
    gSetGameFlag(3437);
    gPlacePirateGoals();
    // Side 0: x 0..4, z 0..4: centre (2, 2), open. Side 1: x 5..9: (7, 2).
    EXPECT_EQ(gGetPirateGoalCell(0)[0], 2);
    EXPECT_EQ(gGetPirateGoalCell(0)[1], 2);
    EXPECT_EQ(gGetPirateGoalCell(1)[0], 7);
    // Block side 1's centre: the spiral's first open cell, (7, 1) at (0, -1).
    g_HexMap.mSetCellAttr(7, 2, 1);
    gPlacePirateGoals();
    EXPECT_EQ(gGetPirateGoalCell(1)[0], 7);
    EXPECT_EQ(gGetPirateGoalCell(1)[1], 1);
    // Side 1's open cells (5, 0) and (19, 19) put its centre at (12, 9),
    // blocked, with no open cell within radius 6: the goal is the centre.
    for (int32_t x = 0; x < 20; ++x)
        for (int32_t z = 0; z < 20; ++z) g_HexMap.mSetCellAttr(x, z, 1);
    g_HexMap.mSetCellAttr(0, 0, 0);
    g_HexMap.mSetCellAttr(5, 0, 0);
    g_HexMap.mSetCellAttr(19, 19, 0);
    gPlacePirateGoals();
    EXPECT_EQ(gGetPirateGoalCell(1)[0], 12);
    EXPECT_EQ(gGetPirateGoalCell(1)[1], 9);
    EXPECT_EQ(gGetPirateGoalCell(0)[0], 0);
    EXPECT_EQ(gGetPirateGoalCell(0)[1], 0);
    EXPECT_EQ(gGetPirateGoalCell(2), nullptr);
}

TEST_F(PirateBattle, TheSpiralRunsRingByRingClockwise) {
    int32_t ringStart[8] = {0, 1, 5, 13, 25, 41, 61, 85};
    for (int32_t r = 0; r < 7; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(kPirateSpiral[ringStart[r]][0], 0);
        EXPECT_EQ(kPirateSpiral[ringStart[r]][1], -r);
        for (int32_t i = ringStart[r]; i < ringStart[r + 1]; ++i) {
            EXPECT_EQ(std::abs(kPirateSpiral[i][0]) + std::abs(kPirateSpiral[i][1]), r) << i;
        }
    }
    // The two stored entries of ring 6.
    EXPECT_EQ(kPirateSpiral[65][0], 4);
    EXPECT_EQ(kPirateSpiral[65][1], 2);
    EXPECT_EQ(kPirateSpiral[66][0], 5);
    EXPECT_EQ(kPirateSpiral[66][1], 1);
}

TEST_F(PirateBattle, TheCrewLookupTheTurnLimitAndTheResult) {
    gSetGameFlag(3439);
    EXPECT_EQ(gGetPirateCrew(0), &g_FloorPirateCrewB);
    EXPECT_EQ(gGetPirateCrew(1), &g_FloorPirateCrewA);
    gClearGameFlag(3439);
    g_PirateSideValue = 2;
    EXPECT_EQ(gGetPirateCrew(0), &g_FloorPirateCrewA);
    g_PirateSideValue = 7;
    EXPECT_EQ(gGetPirateCrew(0), nullptr) << "an unknown side value is reported";
    g_PirateSideValue = 1;
    EXPECT_EQ(gGetCrewBgm(nullptr), 13);
    g_FloorPirateCrewB.mTurnValue = 0;
    gSetPirateTurnLimit();
    g_GameWork.battleTurn = 2;
    EXPECT_EQ(gGetTurnsLeft(), 1) << "a limit of at least 2";
    g_FloorPirateCrewB.mTurnValue = 6;
    gSetPirateTurnLimit();
    EXPECT_EQ(gGetTurnsLeft(), 6);
    gClearChrHeader();
    g_FloorPirateCrewB.mTurnValue = 0;
    g_GameWork.battleTurn = 0;
    gSetPirateWon(1);
    EXPECT_EQ(gGetPirateResult()->mWon, 1);
    EXPECT_EQ(gClearPirateResult()->mWon, 0);
    gSetGameFlag(3437);
    gSetGameFlag(3438);
    EXPECT_TRUE(gIsPirateHudOn());
}

}  // namespace
