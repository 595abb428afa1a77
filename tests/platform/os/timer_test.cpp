/*
 * Checks waitable timers by arming them and timing waits on their handles against the steady
 * clock. A negative due time is relative and a positive one is a system time, both in 100-ns
 * units, while the period and wait timeouts are in milliseconds. The fixture's make() records each
 * handle so that TearDown closes it, even when an ASSERT ends the test early. Timing checks rest
 * mainly on lower bounds, since a loaded machine may deliver a signal late.
 */
#include "platform/os/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/os/clock.h"

namespace os = platform::os;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// For example, 40 ms is 400'000 units.
constexpr int64_t kUnitsPerMs = 10'000;  // due times count 100-ns units

// A timer handle closed at the end of the test.
class TimerTest : public testing::Test {
protected:
    void TearDown() override {
        for (os::Handle timer : mTimers) EXPECT_TRUE(os::CloseHandle(timer));
    }
    os::Handle make(bool manualReset) {
        os::Handle timer = os::CreateWaitableTimer(manualReset, nullptr);
        EXPECT_NE(timer, nullptr);
        mTimers.push_back(timer);
        return timer;
    }

private:
    std::vector<os::Handle> mTimers;
};

TEST_F(TimerTest, RelativeDueTimeIsNeverCutShort) {
    os::Handle timer = make(false);
    // From one 100-ns unit (the engine's threshold probe) to tens of ms.
    for (int64_t units : {int64_t{1}, int64_t{2'000}, int64_t{20'000}, int64_t{300'000}}) {
        // The clock is read before arming, so the measured time includes the whole delay. The wait
        // uses up the auto-reset signal, leaving the timer unsignalled for the next round.
        const auto start = Clock::now();
        ASSERT_TRUE(os::SetWaitableTimer(timer, -units, 0));
        ASSERT_EQ(os::WaitForSingleObject(timer, os::kInfinite), os::kWaitObject0);
        const auto waited = Clock::now() - start;
        EXPECT_GE(waited, std::chrono::nanoseconds(units * 100)) << units;
        EXPECT_LT(waited, 5s) << units;
    }
}

TEST_F(TimerTest, AbsoluteDueTimeFollowsTheSystemTime) {
    os::Handle timer = make(false);
    const auto start = Clock::now();
    ASSERT_TRUE(os::SetWaitableTimer(timer, os::FileTimeNow() + 40 * kUnitsPerMs, 0));
    EXPECT_EQ(os::WaitForSingleObject(timer, 0), os::kWaitTimeout);
    ASSERT_EQ(os::WaitForSingleObject(timer, os::kInfinite), os::kWaitObject0);
    // The due time follows the system clock but is measured with the steady one, so 5 ms of the 40
    // are allowed as difference.
    EXPECT_GE(Clock::now() - start, 35ms);

    // A due time already past fires at once.
    ASSERT_TRUE(os::SetWaitableTimer(timer, os::FileTimeNow() - 1000 * kUnitsPerMs, 0));
    EXPECT_EQ(os::WaitForSingleObject(timer, 0), os::kWaitObject0);
}

TEST_F(TimerTest, AutoResetReleasesOneWaitManualResetStaysSignalled) {
    os::Handle automatic = make(false);
    os::Handle manual = make(true);
    for (os::Handle timer : {automatic, manual}) ASSERT_TRUE(os::SetWaitableTimer(timer, -1, 0));
    for (os::Handle timer : {automatic, manual}) {
        ASSERT_EQ(os::WaitForSingleObject(timer, os::kInfinite), os::kWaitObject0);
    }
    // The wait above consumed the auto-reset signal, while the manual-reset timer still holds its
    // own.
    EXPECT_EQ(os::WaitForSingleObject(automatic, 0), os::kWaitTimeout);
    EXPECT_EQ(os::WaitForSingleObject(manual, 0), os::kWaitObject0);

    // Arming again clears the signal until the new due time.
    ASSERT_TRUE(os::SetWaitableTimer(manual, -3600'000 * kUnitsPerMs, 0));
    EXPECT_EQ(os::WaitForSingleObject(manual, 0), os::kWaitTimeout);
}

TEST_F(TimerTest, PeriodicTimerKeepsFiring) {
    os::Handle timer = make(false);
    const auto start = Clock::now();
    ASSERT_TRUE(os::SetWaitableTimer(timer, -10 * kUnitsPerMs, 10));
    // The first signal is due at 10 ms and the others follow every 10 ms, which puts the fifth at
    // 50 ms.
    for (int tick = 0; tick < 5; ++tick) {
        ASSERT_EQ(os::WaitForSingleObject(timer, 10'000), os::kWaitObject0) << tick;
    }
    // The fifth signal comes no earlier than the first due time plus four periods.
    EXPECT_GE(Clock::now() - start, 50ms);
    ASSERT_TRUE(os::CancelWaitableTimer(timer));
    // 40 ms spans four periods, so a timer that was still running would be noticed.
    EXPECT_EQ(os::WaitForSingleObject(timer, 40), os::kWaitTimeout);
}

TEST_F(TimerTest, CancelledTimerDoesNotFire) {
    // Manual-reset, so a signal fired at 20 ms by mistake would still be there for the 80 ms wait
    // to see.
    os::Handle timer = make(true);
    ASSERT_TRUE(os::SetWaitableTimer(timer, -20 * kUnitsPerMs, 0));
    ASSERT_TRUE(os::CancelWaitableTimer(timer));
    EXPECT_EQ(os::WaitForSingleObject(timer, 80), os::kWaitTimeout);
}

TEST_F(TimerTest, WaitTimesOutBeforeALaterDueTime) {
    os::Handle timer = make(false);
    ASSERT_TRUE(os::SetWaitableTimer(timer, -3600'000 * kUnitsPerMs, 0));
    const auto start = Clock::now();
    EXPECT_EQ(os::WaitForSingleObject(timer, 30), os::kWaitTimeout);
    EXPECT_GE(Clock::now() - start, 30ms);
}

TEST_F(TimerTest, ReArmingWakesAWaiterForTheNewDueTime) {
    os::Handle timer = make(false);
    ASSERT_TRUE(os::SetWaitableTimer(timer, -3600'000 * kUnitsPerMs, 0));
    std::atomic<uint32_t> result{0};
    // The 20 s timeout is far shorter than the first due time of one hour, so success can only
    // come from the second arming.
    std::thread waiter([&] { result = os::WaitForSingleObject(timer, 20'000); });
    // Gives the waiter time to block first. If it is slower than that, the test still passes,
    // because the signal stays until a wait takes it.
    std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(os::SetWaitableTimer(timer, -1, 0));
    waiter.join();
    EXPECT_EQ(result.load(), os::kWaitObject0);
}

TEST_F(TimerTest, ManualResetReleasesEveryWaiterAutoResetOne) {
    for (bool manualReset : {true, false}) {
        os::Handle timer = make(manualReset);
        ASSERT_TRUE(os::SetWaitableTimer(timer, -20 * kUnitsPerMs, 0));
        std::atomic<int> released{0};
        std::vector<std::thread> waiters;
        for (int i = 0; i < 3; ++i) {
            waiters.emplace_back([&] {
                // The timer fires once at about 20 ms. In auto-reset mode one thread takes the
                // signal and the other two run into the 300 ms timeout; in manual-reset mode all
                // three get through, including any that start waiting late.
                if (os::WaitForSingleObject(timer, 300) == os::kWaitObject0) ++released;
            });
        }
        for (std::thread& waiter : waiters) waiter.join();
        EXPECT_EQ(released.load(), manualReset ? 3 : 1) << (manualReset ? "manual" : "auto");
    }
}

TEST_F(TimerTest, RejectsBadArguments) {
    os::Handle timer = make(false);
    // A negative period is refused as a bad parameter even though the handle is valid; a null
    // handle reports an invalid handle instead.
    EXPECT_FALSE(os::SetWaitableTimer(timer, -1, -5));
    EXPECT_EQ(os::GetLastError(), os::kErrorInvalidParameter);
    EXPECT_FALSE(os::SetWaitableTimer(nullptr, -1, 0));
    EXPECT_FALSE(os::CancelWaitableTimer(nullptr));
    EXPECT_EQ(os::GetLastError(), os::kErrorInvalidHandle);
}

}  // namespace
