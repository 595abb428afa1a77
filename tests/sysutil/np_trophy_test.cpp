// The achievement queue: requests reach the platform level in queueing
// order, the semaphore counts at most the queue size, and a stop ends the
// worker at once even while the platform refuses an unlock without end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "sysutil/np_trophy.h"
#include "tests/fixtures/wait.h"

namespace np_trophy_test {

using Zant::SysUtil::CNpTrophy;

// The platform level observed: every unlock is recorded and accepted, the
// first one only once the test opens the gate.
class ObservedTrophy final : public CNpTrophy {
public:
    explicit ObservedTrophy(int32_t queueSize) : CNpTrophy(queueSize) {}
    ~ObservedTrophy() override { stop(); }  // before this class's part goes
    bool unlockTrophy(int32_t id, int32_t) override {
        if (holdFirst.load() && !entered.exchange(true)) {
            fixtures::WaitUntil([this] { return gateOpen.load(); });
        }
        std::lock_guard<std::mutex> lock(mutex);
        unlocked.push_back(id);
        return true;
    }
    std::vector<int32_t> seen() {
        std::lock_guard<std::mutex> lock(mutex);
        return unlocked;
    }
    std::atomic<bool> holdFirst{false}, entered{false}, gateOpen{false};
    std::mutex mutex;
    std::vector<int32_t> unlocked;
};

TEST(NpTrophy, ThePlatformLevelHereRefusesAndOtherValuesAreAnsweredAtOnce) {
    CNpTrophy trophy(128);
    EXPECT_FALSE(trophy.isUnlocked(3));
    EXPECT_FALSE(trophy.unlockTrophy(3, 100));
    EXPECT_FALSE(trophy.applyRequest(3, 100));
    EXPECT_TRUE(trophy.applyRequest(3, 50));
    // Never started: state 0, and destruction frees only the queue.
    EXPECT_EQ(trophy.getState(), 0);
    EXPECT_FALSE(trophy.isRunning());
}

TEST(NpTrophy, RequestsReachThePlatformInQueueingOrder) {
    ObservedTrophy trophy(128);
    trophy.start();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return trophy.isRunning(); }));
    const std::vector<int32_t> ids = {4, 17, 2, 9, 33, 1};
    for (int32_t id : ids) EXPECT_TRUE(trophy.requestUnlock(id));
    EXPECT_TRUE(trophy.request(40, 7));  // answered at once, never unlocked
    EXPECT_TRUE(trophy.requestUnlock(5));
    ASSERT_TRUE(fixtures::WaitUntil([&] { return trophy.seen().size() == ids.size() + 1; }));
    std::vector<int32_t> expected = ids;
    expected.push_back(5);
    EXPECT_EQ(trophy.seen(), expected);
    EXPECT_TRUE(fixtures::WaitUntil([&] { return trophy.queuedCount() == 0; }));
}

TEST(NpTrophy, ReleasesBeyondTheQueueSizeAreRefusedAndCountedLater) {
    ObservedTrophy trophy(128);
    trophy.holdFirst = true;
    trophy.start();
    ASSERT_TRUE(trophy.requestUnlock(1000));
    ASSERT_TRUE(fixtures::WaitUntil([&] { return trophy.entered.load(); }));
    // The worker holds the first request; 128 more fill the count.
    for (int32_t id = 1; id <= 128; ++id) ASSERT_TRUE(trophy.requestUnlock(id)) << id;
    EXPECT_FALSE(trophy.requestUnlock(129));
    EXPECT_FALSE(trophy.requestUnlock(130));
    EXPECT_EQ(trophy.queuedCount(), 130u);
    trophy.gateOpen = true;
    ASSERT_TRUE(fixtures::WaitUntil([&] { return trophy.seen().size() == 129; }));
    // The two refused stay queued until later releases count them: the
    // oldest is taken first.
    EXPECT_EQ(trophy.queuedCount(), 2u);
    EXPECT_TRUE(trophy.requestUnlock(131));
    ASSERT_TRUE(fixtures::WaitUntil([&] { return trophy.seen().size() == 130; }));
    EXPECT_EQ(trophy.seen().back(), 129);
    EXPECT_EQ(trophy.queuedCount(), 2u);
}

TEST(NpTrophy, AStopDuringEndlessRetriesEndsWithinASecond) {
    auto* trophy = new CNpTrophy(128);
    trophy->start();
    trophy->requestUnlock(7);  // refused by the platform level, retried every second
    ASSERT_TRUE(fixtures::WaitUntil([&] { return trophy->getState() == 3; }));
    std::atomic<bool> ended{false};
    std::thread destroyer([&] {
        delete trophy;
        ended = true;
    });
    const bool inTime = fixtures::WaitUntil([&] { return ended.load(); }, std::chrono::milliseconds(1000));
    destroyer.join();
    EXPECT_TRUE(inTime);
}

}  // namespace np_trophy_test
