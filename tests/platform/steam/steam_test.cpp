/*
 * Exercises the Steam interface against a real achievement file in a temporary folder. The fixture
 * initialises it with app id 4242 before each test and shuts it down afterwards. Tests request the
 * stats, set achievements and store them, then compare the bytes of the file and the callbacks
 * that arrived. Calls such as RequestCurrentStats and StoreStats return only whether they were
 * accepted; their outcome comes as a callback, which the listener turns into a line of text. Stats
 * have to be requested successfully before achievements can be read, set or stored.
 */
#include "platform/steam/steam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/file_fixtures.h"

namespace ps = platform::steam;

namespace {

// Records what each callback brought, in the order they came.
struct Listener {
    Listener()
        : overlay(this, &Listener::onOverlay, ps::kGameOverlayActivatedId),
          received(this, &Listener::onReceived, ps::kUserStatsReceivedId),
          stored(this, &Listener::onStored, ps::kUserStatsStoredId),
          achievement(this, &Listener::onAchievement, ps::kUserAchievementStoredId) {}

    void onOverlay(ps::GameOverlayActivated* p) { log.push_back("overlay " + std::to_string(p->active)); }
    void onReceived(ps::UserStatsReceived* p) {
        // Result 1 is a successful load, and result 2 is what a damaged file gives.
        log.push_back("received " + std::to_string(p->gameId) + " " + std::to_string(p->result));
    }
    void onStored(ps::UserStatsStored* p) {
        log.push_back("stored " + std::to_string(p->gameId) + " " + std::to_string(p->result));
    }
    void onAchievement(ps::UserAchievementStored* p) { log.push_back(std::string("achievement ") + p->achievementName); }

    // Runs the waiting callbacks first, then swaps the log with an empty vector, so each call
    // returns only what came since the call before.
    std::vector<std::string> take() {
        ps::RunCallbacks();
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    // Declared ahead of the callbacks, so it is constructed before them and destroyed after them.
    std::vector<std::string> log;
    ps::Callback<Listener, ps::GameOverlayActivated> overlay;
    ps::Callback<Listener, ps::UserStatsReceived> received;
    ps::Callback<Listener, ps::UserStatsStored> stored;
    ps::Callback<Listener, ps::UserAchievementStored> achievement;
};

class SteamStandIn : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ps::Init(4242, folder.path().c_str())); }
    // Also runs after a test that has already called Shutdown itself, so a repeated Shutdown has
    // to be harmless.
    void TearDown() override { ps::Shutdown(); }

    std::string file() const { return folder.file(ps::kAchievementFileName); }
    std::string fileText() const {
        const std::vector<uint8_t> bytes = fixtures::ReadFileBytes(file());
        return std::string(bytes.begin(), bytes.end());
    }

    // A new folder for each test, so no unlocks carry over from one test to the next.
    fixtures::TempFolder folder;
    Listener listener;
};

TEST_F(SteamStandIn, TheUserIsAccountZeroAndSignedIn) {
    ASSERT_NE(ps::SteamUser(), nullptr);
    EXPECT_TRUE(ps::SteamUser()->BLoggedOn());
    EXPECT_EQ(ps::SteamUser()->GetAccountId(), 0u);
    EXPECT_EQ(ps::SteamUtils()->GetAppID(), 4242u);
    ps::Shutdown();
    EXPECT_EQ(ps::SteamUser(), nullptr);
    EXPECT_EQ(ps::SteamUserStats(), nullptr);
    EXPECT_EQ(ps::SteamInput(), nullptr);
    EXPECT_FALSE(ps::Init(1, ""));
}

TEST_F(SteamStandIn, AchievementsUnlockIntoTheFileAndRaiseTheirCallbacks) {
    ps::UserStats* stats = ps::SteamUserStats();
    // Starts true, so the false expected below has to be written by GetAchievement.
    bool achieved = true;
    // Nothing before the stats have come.
    EXPECT_FALSE(stats->SetAchievement("TROPHY_ID_008"));
    EXPECT_FALSE(stats->GetAchievement("TROPHY_ID_008", &achieved));
    EXPECT_FALSE(stats->StoreStats());

    ASSERT_TRUE(stats->RequestCurrentStats());
    // No file exists yet, and that still counts as a successful load with nothing unlocked.
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"received 4242 1"}));
    ASSERT_TRUE(stats->GetAchievement("TROPHY_ID_008", &achieved));
    EXPECT_FALSE(achieved);

    ASSERT_TRUE(stats->SetAchievement("TROPHY_ID_008"));
    // Set after 008 but expected before it, both in the file and in the callbacks: the order is by
    // name, not by time of unlocking.
    ASSERT_TRUE(stats->SetAchievement("TROPHY_ID_001"));
    EXPECT_FALSE(stats->SetAchievement("bad name"));
    EXPECT_FALSE(stats->SetAchievement(""));
    ASSERT_TRUE(stats->StoreStats());
    EXPECT_EQ(fileText(), "TROPHY_ID_001\nTROPHY_ID_008\n");
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"stored 4242 1", "achievement TROPHY_ID_001",
                                                         "achievement TROPHY_ID_008"}));
    // A second store tells of no achievement again.
    ASSERT_TRUE(stats->StoreStats());
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"stored 4242 1"}));

    // The next run reads them back.
    ps::Shutdown();
    // The interface is fetched anew from here on, because Shutdown makes the getters return null.
    // The variable achieved still holds false, so the true below has to come from the file.
    ASSERT_TRUE(ps::Init(4242, folder.path().c_str()));
    ASSERT_TRUE(ps::SteamUserStats()->RequestCurrentStats());
    listener.take();
    ASSERT_TRUE(ps::SteamUserStats()->GetAchievement("TROPHY_ID_001", &achieved));
    EXPECT_TRUE(achieved);
    EXPECT_STREQ(ps::SteamUserStats()->GetAchievementDisplayAttribute("TROPHY_ID_001", "name"), "");
}

TEST_F(SteamStandIn, ADamagedFileFailsTheRequestAndStaysAsItWas) {
    // The cases are a good line followed by a bad one, a line of 70000 characters, and a name with
    // a zero byte inside. The last needs its length of 10 given, since a string built from the
    // literal alone would end at that zero byte.
    const std::vector<std::string> damaged = {"TROPHY_ID_001\nnot a name\n", std::string(70000, 'A') + "\n",
                                              std::string("TROPHY\0ID\n", 10)};
    for (const std::string& text : damaged) {
        fixtures::WriteFileBytes(file(), std::vector<uint8_t>(text.begin(), text.end()));
        // The request itself is accepted; the damage shows only in the callback's result.
        ASSERT_TRUE(ps::SteamUserStats()->RequestCurrentStats());
        EXPECT_EQ(listener.take(), (std::vector<std::string>{"received 4242 2"}));
        // After a failed load both setting and storing are refused, which keeps the damaged file
        // from being overwritten.
        EXPECT_FALSE(ps::SteamUserStats()->SetAchievement("TROPHY_ID_002"));
        EXPECT_FALSE(ps::SteamUserStats()->StoreStats());
        EXPECT_EQ(fileText(), text);
    }
    // Blank lines and CR LF endings are fine.
    fixtures::WriteFileBytes(file(), {'\r', '\n', 'A', '_', '1', '\r', '\n'});
    // A new request is enough to recover once the file is readable; no new Init is needed.
    ASSERT_TRUE(ps::SteamUserStats()->RequestCurrentStats());
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"received 4242 1"}));
}

TEST_F(SteamStandIn, AFailedStoreIsReportedAndKeepsTheUnlocksPending) {
    ASSERT_TRUE(ps::SteamUserStats()->RequestCurrentStats());
    listener.take();
    ASSERT_TRUE(ps::SteamUserStats()->SetAchievement("TROPHY_ID_051"));
    // A folder where the file should be: the write fails.
    std::filesystem::create_directory(file());
    // True although the write fails: the failure is reported as result 2, and no achievement
    // callback comes with it.
    ASSERT_TRUE(ps::SteamUserStats()->StoreStats());
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"stored 4242 2"}));
    std::filesystem::remove(file());
    // The unlock is not set again, so this store writes the one left pending, and only now is its
    // achievement announced.
    ASSERT_TRUE(ps::SteamUserStats()->StoreStats());
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"stored 4242 1", "achievement TROPHY_ID_051"}));
}

// Unregisters itself, and optionally another object, from inside its own callback, so the list of
// callbacks changes while it is being walked.
struct SelfRemoving : ps::CallbackBase {
    void run(void*) override {
        ++calls;
        ps::UnregisterCallback(this);
        if (other) ps::UnregisterCallback(other);
    }
    int calls = 0;
    ps::CallbackBase* other = nullptr;
};

TEST_F(SteamStandIn, CallbacksGoToEveryRegisteredObjectUntilItUnregisters) {
    SelfRemoving first;
    SelfRemoving second;
    first.other = &second;
    ps::RegisterCallback(&first, ps::kGameOverlayActivatedId);
    ps::RegisterCallback(&second, ps::kGameOverlayActivatedId);
    // This first event makes the first object take both off the list, so the second event reaches
    // the listener alone and the first object's count stays at 1.
    ps::SetOverlayActive(true);
    ps::SetOverlayActive(false);
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"overlay 1", "overlay 0"}));
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);  // taken off by the first before its turn
}

TEST_F(SteamStandIn, SteamInputReportsOnlyTheControllerATestPutsAtGamepadZero) {
    ps::Input* input = ps::SteamInput();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->GetControllerForGamepadIndex(0), 0u);
    // Handle 77 gets type 5. Handle 0 means no controller at that index, and an unknown handle
    // such as 78 has type 0.
    ps::SetGamepadController(77, 5);
    EXPECT_EQ(input->GetControllerForGamepadIndex(0), 77u);
    EXPECT_EQ(input->GetControllerForGamepadIndex(1), 0u);
    EXPECT_EQ(input->GetInputTypeForHandle(77), 5);
    EXPECT_EQ(input->GetInputTypeForHandle(78), 0);
}

}  // namespace
