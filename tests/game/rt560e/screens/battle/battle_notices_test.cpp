/*
 * Calls the unlock notices and the captured residents' drawing directly, with no battle task
 * running, and checks which popups they ask for. Observer functions take the place of the battle
 * task's hooks and log each request's kind, height, delay and one value in a shared vector, which
 * the tests read back by kind. What a notice announces depends on game flags and lists that
 * outlive a call, and showing it changes them so that a second call stays silent. The fixture
 * therefore clears that state before and after each test.
 */
#include "game/rt560e/screens/battle/battle_notices.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/rt560e/flows/battle/end_tests.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/battle/battle.h"

namespace {

// The popups and message windows the notices asked for, observed at the
// battle task's hooks.
struct NoticeCall {
    char kind;  // 'c' character, 't' class, 'f' feature, 'm' message
    // What value holds depends on the kind: a class id for 'c' and 't', the popup's width for 'f',
    // the frames on screen for 'm'. A message has no delay, so 0 is logged.
    int32_t y, delay, value;
};
std::vector<NoticeCall> g_NoticeCalls;

// A null entry is logged as -1, so a popup without a character fails the value check instead of
// crashing the observer.
void ObserveChara(int32_t, int32_t y, const stcUnlockedClass* entry, int32_t delay) {
    g_NoticeCalls.push_back({'c', y, delay, entry != nullptr ? entry->classId : -1});
}
void ObserveClass(int32_t, int32_t y, int32_t id, int32_t delay) { g_NoticeCalls.push_back({'t', y, delay, id}); }
void ObserveFeature(int32_t, int32_t y, int32_t width, const int32_t*, int32_t, int32_t delay, const char*,
                    const char*) {
    g_NoticeCalls.push_back({'f', y, delay, width});
}
void ObserveMessage(int32_t, int32_t y, int32_t frames, const int32_t*, const char*, const char*) {
    g_NoticeCalls.push_back({'m', y, 0, frames});
}

class Notices : public ::testing::Test {
protected:
    void SetUp() override {
        g_NoticeCalls.clear();
        mHooks = gBattleTaskHooks();
        mHooks.mCharaNamePopup = ObserveChara;
        mHooks.mCommitteePopup = ObserveClass;
        mHooks.mIconPopup = ObserveFeature;
        mHooks.mMessageWindow = ObserveMessage;
        gSetBattleTaskHooks(&mHooks);
        Clear();
    }
    void TearDown() override {
        Clear();
        gSetBattleTaskHooks(nullptr);
    }
    // Puts back what the notices read and write. SetUp needs it as well as TearDown, since these
    // globals may hold values from other tests.
    static void Clear() {
        g_UnlockNotices = {};
        g_GameWork.g_UnlockedClassCount = 0;
        g_GameWork.unlockBytes[0] = 0;
        for (int32_t k = 0; k < 10; ++k) {
            // For feature k, 2520 + k says that it is opened, 2530 + k that its notice is allowed,
            // and 3730 + k that it has been announced.
            for (int32_t flag : {2520 + k, 2530 + k, 3730 + k}) gClearGameFlag(flag);
        }
        gClearGameFlag(170);
        g_CaptureOverflowFlag = 0;
        g_ShipFloor = {};
    }
    // Flag 170 is set along with the list. The ids run up from 2100, so the position of a popup's
    // character in the list can be read from its value.
    static void NewCharacters(int32_t n) {
        gSetGameFlag(170);
        for (int32_t i = 0; i < n; ++i) g_GameWork.unlockedClasses[i] = {1, static_cast<uint16_t>(2100 + i)};
        g_GameWork.g_UnlockedClassCount = static_cast<uint16_t>(n);
    }
    static std::vector<NoticeCall> Of(char kind) {
        std::vector<NoticeCall> out;
        for (const NoticeCall& c : g_NoticeCalls)
            if (c.kind == kind) out.push_back(c);
        return out;
    }
    stcBattleTaskHooks mHooks{};
};

// Popups in a group are 135 apart, and the first one's height depends on the group's size. The
// fourth character opens a second group: it gets the height of a lone popup, 210, and the delay 5
// + 120 = 125.
TEST_F(Notices, NewCharactersComeInGroupsOfThree) {
    const struct {
        int32_t count;
        std::vector<std::pair<int32_t, int32_t>> popups;  // y, delay
    } cases[] = {
        {1, {{210, 5}}},
        {2, {{150, 5}, {285, 5}}},
        {3, {{105, 5}, {240, 5}, {375, 5}}},
        {4, {{105, 5}, {240, 5}, {375, 5}, {210, 125}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Clear();
        g_NoticeCalls.clear();
        NewCharacters(c.count);
        EXPECT_EQ(gShowUnlockNotices(5), 0);
        const std::vector<NoticeCall> shown = Of('c');
        ASSERT_EQ(shown.size(), c.popups.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].y, c.popups[i].first) << i;
            EXPECT_EQ(shown[i].delay, c.popups[i].second) << i;
            EXPECT_EQ(shown[i].value, 2100 + static_cast<int32_t>(i));
        }
        g_NoticeCalls.clear();
        // Nothing is cleared but the log, so silence here means that the first call itself used up
        // the announcements.
        gShowUnlockNotices(0);
        EXPECT_TRUE(Of('c').empty()) << "each character is announced once";
    }
}

TEST_F(Notices, AFeatureIsAnnouncedOnce) {
    for (int32_t k : {0, 4}) {
        gSetGameFlag(2520 + k);
        gSetGameFlag(2530 + k);
    }
    gSetGameFlag(2521);  // opened, but its notice is not allowed
    gShowUnlockNotices(0);
    std::vector<NoticeCall> shown = Of('f');
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].y, 120);
    // Feature 4 takes the second place, 96 below the first: heights go by what is shown, not by
    // the feature's number.
    EXPECT_EQ(shown[1].y, 216);
    EXPECT_EQ(shown[0].value, 380);
    EXPECT_NE(gCheckGameFlag(3730), 0);
    EXPECT_NE(gCheckGameFlag(3734), 0);
    g_NoticeCalls.clear();
    gShowUnlockNotices(0);
    // The twin respects the same announced flags, so what one of them has shown the other does not
    // repeat.
    gShowUnlockNoticesAlt(0);
    EXPECT_TRUE(Of('f').empty());
}

TEST_F(Notices, FeaturesWaitForTheCharacterPopups) {
    NewCharacters(1);
    gSetGameFlag(2522);
    gSetGameFlag(2532);
    gShowUnlockNoticesAlt(0);
    const std::vector<NoticeCall> shown = Of('f');
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].delay, 240) << "120 after the group and 120 more before the feature";
    EXPECT_EQ(shown[0].value, 356) << "the twin's width";
}

TEST_F(Notices, AnOverflowedCaptureShowsItsMessageOnce) {
    g_CaptureOverflowFlag = 1;
    gDrawCapturedResidents(490, 131);
    ASSERT_EQ(Of('m').size(), 1u);
    // The message is placed 33 below the height passed in: 131 + 33 = 164.
    EXPECT_EQ(Of('m')[0].y, 164);
    EXPECT_EQ(Of('m')[0].value, 90);
    EXPECT_EQ(g_CaptureOverflowFlag, 0);
    gDrawCapturedResidents(490, 131);
    // The log was not cleared, so a count still at 1 means that the second call added no message.
    EXPECT_EQ(Of('m').size(), 1u) << "the next call shows the list";
}

}  // namespace

namespace battle_notices_test {

int g_TrophyTests = 0;
void ObserveTrophyTest() { ++g_TrophyTests; }

// The notices run the class trophy's test; their twin does not.
TEST_F(Notices, TheNoticesRunTheClassTrophyTestButTheirTwinDoesNot) {
    // SetUp has already handed over the address of mHooks, so a hook set in the member now is
    // still the one called.
    mHooks.mCheckClassesTrophy = ObserveTrophyTest;
    g_TrophyTests = 0;
    gShowUnlockNoticesAlt(0);
    EXPECT_EQ(g_TrophyTests, 0);
    gShowUnlockNotices(0);
    EXPECT_EQ(g_TrophyTests, 1);
}

}  // namespace battle_notices_test
