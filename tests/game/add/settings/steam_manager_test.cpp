/*
 * Exercises the Steam manager against the platform::steam layer: start-up, achievement unlocks,
 * stats and store reports, and the overlay flag. A test usually calls startup(), which brings the
 * achievement object, then runCallbacks(), which delivers the stats; until they have arrived an
 * unlock has no effect. Debug lines collect in the shared g_lines, and takeLines() empties it, so
 * each check sees only what was written since the last take. The achievement file lies in the
 * fixture's user folder, where a test can read it or plant its own.
 */
#include "game/add/settings/steam_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/debug_output.h"
#include "platform/steam/steam.h"
#include "tests/fixtures/environment.h"
#include "tests/game/add/settings/settings_fixture.h"

namespace ps = platform::steam;

namespace {

std::vector<std::string> g_lines;
void CatchLine(const char* text) { g_lines.emplace_back(text); }

class SteamManagerTest : public settings_test::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        g_lines.clear();
        // Installed before the manager exists, so lines written during its construction and
        // start-up are caught as well.
        platform::os::SetDebugOutputHandler(&CatchLine);
        manager = std::make_unique<clsSteamManager>();
        g_SteamManager = manager.get();
    }
    void TearDown() override {
        // Cleared before the object is destroyed, so the global never points at a dead manager.
        g_SteamManager = nullptr;
        manager.reset();  // its achievement object goes with it
        ps::Shutdown();
        platform::os::SetDebugOutputHandler(nullptr);
        SettingsTest::TearDown();
    }
    std::vector<std::string> takeLines() {
        std::vector<std::string> out;
        out.swap(g_lines);
        return out;
    }

    std::unique_ptr<clsSteamManager> manager;
};

TEST_F(SteamManagerTest, BeforeTheSteamStartUpNothingAnswers) {
    EXPECT_EQ(manager->overlayActive, 0);
    EXPECT_EQ(manager->achievements, nullptr);
    EXPECT_EQ(manager->userAccountId, 0u);
    EXPECT_FALSE(manager->isAchievementUnlocked(0));
    manager->unlockAchievement(0);
    // No callbacks are pumped without the achievement object.
    ps::SetOverlayActive(true);
    manager->runCallbacks();
    EXPECT_EQ(manager->overlayActive, 0);
}

TEST_F(SteamManagerTest, TheTableHoldsTheFiftyOneAchievementsByGameKey) {
    manager->startup();
    ASSERT_NE(manager->achievements, nullptr);
    const clsSteamAchievement& table = *manager->achievements;
    EXPECT_EQ(table.mEntryCount, 51);
    // Start-up alone does not make the stats ready; that takes a round of callbacks, which this
    // test leaves out.
    EXPECT_EQ(table.mStatsReady, 0);
    EXPECT_EQ(table.mGameId, kSteamAppId);
    EXPECT_STREQ(table.mEntries[0].mApiName, "TROPHY_ID_001");
    EXPECT_STREQ(table.mEntries[7].mApiName, "TROPHY_ID_008");
    EXPECT_STREQ(table.mEntries[50].mApiName, "TROPHY_ID_051");
    for (int32_t key = 0; key < 51; ++key) {
        // Keys count from 0 and the names from 1, so key 7 belongs to TROPHY_ID_008.
        EXPECT_EQ(table.mEntries[key].mGameKey, key);
        EXPECT_EQ(table.mEntries[key].mUnlocked, 0);
        EXPECT_EQ(table.mEntries[key].mReserved, 0);
    }
}

// The stores' confirmations are developer lines: a plain run writes none,
// ZANT_TRACE_STEAM shows them.
TEST_F(SteamManagerTest, TheStoresConfirmationsWaitForTheSteamTraceSwitch) {
    manager->startup();
    manager->runCallbacks();
    const struct {
        const char* trace;
        // Each case unlocks a key of its own, because the manager lives through the whole loop and
        // key 7 is already unlocked when the second case runs.
        int32_t key;
        std::vector<std::string> lines;
    } cases[] = {
        {nullptr, 7, {}},
        {"1", 8, {"Stored stats for Steam\n", "Stored Achievement for Steam\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace ? "switch set" : "no switch");
        // The switch changes while one manager keeps running, so the second case passes only if
        // the variable is looked up again and not remembered from the first.
        fixtures::ScopedEnv trace("ZANT_TRACE_STEAM", c.trace);
        takeLines();
        manager->unlockAchievement(c.key);
        EXPECT_TRUE(manager->isAchievementUnlocked(c.key));
        manager->runCallbacks();
        EXPECT_EQ(takeLines(), c.lines);
    }
}

TEST_F(SteamManagerTest, AnUnlockIsStoredInTheStandInsFileAndReported) {
    fixtures::ScopedEnv trace("ZANT_TRACE_STEAM", "1");
    manager->startup();
    // Before the stats have come, an unlock leaves the entry locked.
    manager->unlockAchievement(7);
    EXPECT_FALSE(manager->isAchievementUnlocked(7));
    manager->runCallbacks();
    EXPECT_EQ(manager->achievements->mStatsReady, 1);
    EXPECT_TRUE(takeLines().empty());

    manager->unlockAchievement(7);
    EXPECT_TRUE(manager->isAchievementUnlocked(7));
    EXPECT_FALSE(manager->isAchievementUnlocked(6));
    // The name is in the file as soon as the unlock returns, before the callbacks run again.
    EXPECT_EQ(readText(ps::kAchievementFileName), "TROPHY_ID_008\n");
    manager->runCallbacks();
    EXPECT_EQ(takeLines(), (std::vector<std::string>{"Stored stats for Steam\n", "Stored Achievement for Steam\n"}));

    // Key 51 matches no entry.
    manager->unlockAchievement(51);
    EXPECT_FALSE(manager->isAchievementUnlocked(51));
    EXPECT_FALSE(manager->isAchievementUnlocked(-1));
    EXPECT_EQ(readText(ps::kAchievementFileName), "TROPHY_ID_008\n");

    // The next run reads it back.
    delete manager->achievements;
    // The manager outlives this simulated restart and would delete the object again in TearDown,
    // so the pointer must not keep the old address.
    manager->achievements = nullptr;
    ps::Shutdown();
    manager->startup();
    manager->runCallbacks();
    EXPECT_TRUE(manager->isAchievementUnlocked(7));
}

TEST_F(SteamManagerTest, AFailedStatsReportLeavesUnlocksIneffectiveUntilALaterOneSucceeds) {
    // A line that is no achievement name makes the whole stats report fail. The stats then stay
    // unready, so the unlock below neither takes effect nor overwrites the file.
    writeText(ps::kAchievementFileName, "not a name\n");
    manager->startup();
    manager->runCallbacks();
    EXPECT_EQ(takeLines(), std::vector<std::string>{"RequestStats - failed, 2\n"});
    manager->unlockAchievement(3);
    EXPECT_FALSE(manager->isAchievementUnlocked(3));
    EXPECT_EQ(readText(ps::kAchievementFileName), "not a name\n");

    writeText(ps::kAchievementFileName, "TROPHY_ID_001\n");
    // Mending the file is not enough: the stats must be requested again and the answer delivered
    // by runCallbacks(). Key 0 then comes unlocked from the file.
    ps::SteamUserStats()->RequestCurrentStats();
    manager->runCallbacks();
    EXPECT_TRUE(manager->isAchievementUnlocked(0));
    manager->unlockAchievement(3);
    EXPECT_TRUE(manager->isAchievementUnlocked(3));
}

TEST_F(SteamManagerTest, ReportsForAnotherGameAreIgnored) {
    manager->startup();
    ps::UserStatsReceived other{kSteamAppId + 1, ps::kResultOk, 0};
    // The handlers are called directly with made-up reports. This one carries a success, so only
    // the foreign game id can keep the stats unready.
    manager->achievements->onUserStatsReceived(&other);
    EXPECT_EQ(manager->achievements->mStatsReady, 0);
    ps::UserStatsStored stored{kSteamAppId + 1, ps::kResultFail};
    manager->achievements->onUserStatsStored(&stored);
    EXPECT_TRUE(takeLines().empty());
    // The same failed report under the game's own id does write its line, which shows that the
    // silence above came from the id. Failures need no trace switch.
    stored.gameId = kSteamAppId;
    manager->achievements->onUserStatsStored(&stored);
    EXPECT_EQ(takeLines(), std::vector<std::string>{"StatsStored - failed, 2\n"});
}

TEST_F(SteamManagerTest, TheOverlayFlagFollowsItsCallback) {
    manager->startup();
    ps::SetOverlayActive(true);
    manager->runCallbacks();
    // The flag starts at 0, so the return to 0 below proves something only because it has been 1
    // here.
    EXPECT_EQ(manager->overlayActive, 1);
    ps::SetOverlayActive(false);
    manager->runCallbacks();
    EXPECT_EQ(manager->overlayActive, 0);
}

}  // namespace
