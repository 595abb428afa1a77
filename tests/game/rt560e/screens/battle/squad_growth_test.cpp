#include "game/rt560e/screens/battle/squad_growth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/field/unit/chara_recalc.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/squad.h"
#include "game/rt560e/screens/battle/battle.h"
#include "game/rt560e/screens/battle/status_phases.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

namespace squad_growth_test {

using fixtures::BattlePhaseDriver;

constexpr int32_t kSgCancel = 7, kSgDecide = 8;
constexpr int32_t kSgRoster = 5;
constexpr int32_t kSgUid = 4711;

int32_t g_SgPopups = 0;
int32_t SgPopups() { return g_SgPopups; }

struct SgNotice {
    std::string text;
    int32_t x, y, width, frames, colour;
};
std::vector<SgNotice> g_SgNotices;

struct SgShown {
    int32_t x, y;
    const stcCharaRecord* chara;
};
std::vector<SgShown> g_SgWindows, g_SgBoxes;

class SquadGrowth : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        g_BattleWork = stcBattleWork{};
        g_SquadGrowth = {};
        g_SgPopups = 0;
        g_SgNotices.clear();
        g_SgWindows.clear();
        g_SgBoxes.clear();
        mTaskHooks = gBattleTaskHooks();
        mTaskHooks.mEffectPopupCount = SgPopups;
        gSetBattleTaskHooks(&mTaskHooks);
        mNotices = gBattleNoticeHooks();
        mNotices.mWindow = [](const char* first, const char*, int32_t x, int32_t y, int32_t width, int32_t frames,
                              int32_t colour, int32_t) {
            g_SgNotices.push_back({first != nullptr ? first : "", x, y, width, frames, colour});
        };
        gSetBattleNoticeHooks(&mNotices);
        mStatus = gStatusPhaseHooks();
        mStatus.mStatusWindow = [](int32_t x, int32_t y, int32_t, const stcCharaRecord* chara, const clsCharacter*) {
            g_SgWindows.push_back({x, y, chara});
            return 0;
        };
        mStatus.mStatsBox = [](int32_t x, int32_t y, const stcCharaRecord* chara) {
            g_SgBoxes.push_back({x, y, chara});
            return 0;
        };
        gSetStatusPhaseHooks(&mStatus);
        mText = fixtures::MakeGameStringFile({{20200, 0, "Up!"}});
        gLoadGameText(mText.data(), mText.size());

        mSavedRosterCount = g_GameWork.rosterCount;
        g_GameWork.rosterCount = kSgRoster + 1;
        g_GameWork.roster[kSgRoster] = {};
        g_GameWork.roster[kSgRoster].inUse = 1;
        g_GameWork.roster[kSgRoster].charaNumber = kSgUid;
        mSquad = gGetSquad();
        mSquad->mLeader[0].mClear();
        mSquad->mLeader[0].inUse = 1;
        mSquad->mLeader[0].charaNumber = kSgUid;
        SetAll(0, 0);
        g_GameWork.currentMap.mapId = 9405;  // stage 20: four steps
        gSetGameFlag(8611);
    }
    void TearDown() override {
        cursortest::ReleaseButtons();
        mSquad->mLeader[0].mClear();
        g_GameWork.roster[kSgRoster] = {};
        g_GameWork.rosterCount = mSavedRosterCount;
        g_GameWork.currentMap.mapId = 0;
        g_SquadGrowth = {};
        gClearGameFlag(8611);
        gClearGameFlag(2303);
        gLoadGameText(nullptr, 0);
        gSetStatusPhaseHooks(nullptr);
        gSetBattleNoticeHooks(nullptr);
        gSetBattleTaskHooks(nullptr);
        CursorScene::TearDown();
    }
    // The second bonus counters (row 8..15) and squad bonus counters (row
    // 16..23) of the leader copy and of its roster character.
    void SetAll(int32_t second, int32_t squad) {
        for (stcCharaRecord* r : {&mSquad->mLeader[0], &g_GameWork.roster[kSgRoster]}) {
            for (int32_t s = 0; s < 8; ++s) {
                r->classValues[8 + s] = static_cast<uint16_t>(second);
                r->classValues[16 + s] = static_cast<uint16_t>(squad);
            }
        }
    }
    static int32_t CountSum(const stcCharaRecord& r) {
        int32_t sum = 0;
        for (int32_t s = 0; s < 8; ++s) sum += r.classValues[16 + s];
        return sum;
    }
    int32_t CountSum() const { return CountSum(mSquad->mLeader[0]); }
    // One frame with the buttons newly pressed on it.
    static void Frame(BattlePhaseDriver& driver, std::vector<int32_t> pressed = {}) {
        std::map<int32_t, int32_t> press;
        for (int32_t b : pressed) press[b] = 2;
        cursortest::SetButtons({}, press);
        driver.Frame();
        cursortest::ReleaseButtons();
    }
    static int32_t Steps(const BattlePhaseDriver& driver) {
        return static_cast<int32_t>(std::count(driver.Sounds().begin(), driver.Sounds().end(), 23));
    }
    stcBattleTaskHooks mTaskHooks{};
    stcBattleNoticeHooks mNotices{};
    stcStatusPhaseHooks mStatus{};
    stcSquad* mSquad = nullptr;
    std::vector<uint8_t> mText;  // the game text binds to it
    int16_t mSavedRosterCount = 0;
};

// Stage 20 gives four steps, thirty frames apart; the leader's window and
// stats box show every frame; a button before the last step and its thirty
// frames counts for nothing, one after it confirms.
TEST_F(SquadGrowth, StepsComeThirtyFramesApartThenAButtonConfirms) {
    BattlePhaseDriver driver(BATTLE_PHASE_SETUP_10135);
    for (int32_t frame = 1; frame <= 150; ++frame) {
        Frame(driver, frame == 100 || frame == 150 ? std::vector<int32_t>{kSgCancel} : std::vector<int32_t>{});
        ASSERT_EQ(Steps(driver), std::min(frame / 30, 4)) << "frame " << frame;
        ASSERT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_SETUP_10135) << "frame " << frame;
    }
    EXPECT_EQ(CountSum(), 4);
    ASSERT_EQ(g_SgNotices.size(), 4u);
    for (const SgNotice& n : g_SgNotices) {
        EXPECT_EQ(n.text, "Up!");
        EXPECT_EQ(n.x, 629);
        EXPECT_EQ(n.y, 320);
        EXPECT_EQ(n.width, 188);
        EXPECT_EQ(n.frames, 26);
        EXPECT_EQ(n.colour, kNoticeBlue);
    }
    ASSERT_EQ(g_SgWindows.size(), 150u);
    EXPECT_EQ(g_SgWindows.back().x, 48);
    EXPECT_EQ(g_SgWindows.back().y, 321);
    EXPECT_EQ(g_SgWindows.back().chara, &mSquad->mLeader[0]);
    ASSERT_EQ(g_SgBoxes.size(), 150u);
    EXPECT_EQ(g_SgBoxes.back().x, 649);
    EXPECT_EQ(g_SgBoxes.back().y, 321);

    g_SgPopups = 1;
    Frame(driver, {kSgCancel});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_SETUP_10135) << "a popup on screen holds the confirmation";
    g_SgPopups = 0;
    driver.ClearSounds();
    Frame(driver, {kSgCancel});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_EXIT_CONFIRM) << "map 9405 goes to the after-battle talk";
    EXPECT_TRUE(driver.Played(1));
    EXPECT_EQ(g_SquadGrowth.interval, 30);
    EXPECT_EQ(g_SquadGrowth.countdown, 30);
    EXPECT_EQ(g_SquadGrowth.given, 0) << "the next squad battle starts the screen afresh";
}

// Decide makes the steps ten frames apart (the first still waits its
// thirty) and shows no step message; held on, it confirms once the last
// step's ten frames are over.
TEST_F(SquadGrowth, DecideSpeedsTheStepsToTenFrames) {
    BattlePhaseDriver driver(BATTLE_PHASE_SETUP_10135);
    int32_t frame = 0;
    while (BattlePhaseDriver::Phase() == BATTLE_PHASE_SETUP_10135 && frame < 200) {
        Frame(driver, {kSgDecide});
        ++frame;
        if (frame == 29) {
            EXPECT_EQ(Steps(driver), 0);
        } else if (frame == 30) {
            EXPECT_EQ(Steps(driver), 1);
        } else if (frame == 59) {
            EXPECT_EQ(Steps(driver), 3);
        }
    }
    EXPECT_EQ(frame, 71);
    EXPECT_EQ(Steps(driver), 4);
    EXPECT_EQ(CountSum(), 4);
    EXPECT_TRUE(g_SgNotices.empty());
}

// The limits of the squad bonus counters: a counter at 500 takes nothing, a
// stat whose two counters reach 300 passes its step on, with all eight at 300
// the drawn stat takes it. The leader copy and its roster character both take
// the step and are recalculated, so the shown aptitude grows with it; a leader
// no roster character stands behind still takes its steps. Every step sounds.
TEST_F(SquadGrowth, StepsKeepTheGrowthLimits) {
    const struct {
        const char* name;
        int32_t second, squad;  // every stat's two counters
        int32_t openStat;       // -1: none set apart; else this stat's second counter is 50
        int32_t leaderUid;
        int32_t expectedSum;        // of the leader's eight squad counters after four steps
        int32_t expectedRosterSum;  // of the roster character's
        int32_t expectedOpen;       // the open stat's squad counter
        int32_t expectedShown;      // growth of the leader's eight shown aptitudes (held to 10..300)
    } cases[] = {
        {"counters at 500 take nothing", 0, 500, -1, kSgUid, 8 * 500, 8 * 500, 0, 0},
        {"only stat 2 below 300 takes every step", 300, 0, 2, kSgUid, 4, 4, 4, 4},
        {"all at 300: the drawn stats, shown at most 300", 300, 0, -1, kSgUid, 4, 4, 0, 0},
        {"counters at 100 and 100: room below both limits", 100, 100, -1, kSgUid, 8 * 100 + 4, 8 * 100 + 4, 0, 4},
        {"a leader no roster character stands behind", 100, 0, -1, kSgUid + 1, 4, 0, 0, 4},
    };
    // The running program's recalculation (installed with the game hooks).
    auto* const savedRecalc = g_RecalcCharacterHook;
    g_RecalcCharacterHook = gRecalcCharacterSteps;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetAll(c.second, c.squad);
        if (c.openStat >= 0) {
            mSquad->mLeader[0].classValues[8 + c.openStat] = 50;
            g_GameWork.roster[kSgRoster].classValues[8 + c.openStat] = 50;
        }
        mSquad->mLeader[0].charaNumber = c.leaderUid;
        gRecalcCharacter(&mSquad->mLeader[0], 0, 0);
        int32_t shownBefore = 0;
        for (int32_t s = 0; s < 8; ++s) shownBefore += mSquad->mLeader[0].classValues[s];
        g_SquadGrowth = {};
        BattlePhaseDriver driver(BATTLE_PHASE_SETUP_10135);
        driver.Frames(120);
        EXPECT_EQ(Steps(driver), 4);
        EXPECT_EQ(CountSum(), c.expectedSum);
        EXPECT_EQ(CountSum(g_GameWork.roster[kSgRoster]), c.expectedRosterSum);
        if (c.openStat >= 0) {
            EXPECT_EQ(mSquad->mLeader[0].classValues[16 + c.openStat], c.expectedOpen);
        }
        int32_t shownAfter = 0;
        for (int32_t s = 0; s < 8; ++s) shownAfter += mSquad->mLeader[0].classValues[s];
        EXPECT_EQ(shownAfter - shownBefore, c.expectedShown) << "the recalculated aptitude shows the steps";
    }
    g_RecalcCharacterHook = savedRecalc;
}

// Stages 1 to 4 give no step (stage / 5): the screen waits its thirty
// frames and takes the confirmation, on to the stage message.
TEST_F(SquadGrowth, AnEarlyStageHasNoStepsButWaitsForTheConfirmation) {
    g_GameWork.currentMap.mapId = 9104;
    BattlePhaseDriver driver(BATTLE_PHASE_SETUP_10135);
    driver.Frames(30);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_SETUP_10135);
    Frame(driver, {kSgDecide});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_SETUP_10132);
    EXPECT_EQ(Steps(driver), 0);
    EXPECT_EQ(CountSum(), 0);
}

}  // namespace squad_growth_test
