/*
 * Holds the platform's clocks against independent measures: the performance counter against a
 * known sleep, the tick count against that counter, and the file and local time against the
 * standard library. Two clocks cannot be read at the same instant, so comparisons between them
 * leave room for the time that passes between the readings, by a margin or by trying again.
 */
#include "platform/os/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace os = platform::os;
using namespace std::chrono_literals;

namespace {

TEST(ClockTest, PerformanceCounterCountsNanosecondsForward) {
    ASSERT_EQ(os::QueryPerformanceFrequency(), 1'000'000'000);
    int64_t previous = os::QueryPerformanceCounter();
    for (int i = 0; i < 1000; ++i) {
        const int64_t now = os::QueryPerformanceCounter();
        ASSERT_GE(now, previous);
        previous = now;
    }
    const int64_t before = os::QueryPerformanceCounter();
    std::this_thread::sleep_for(20ms);
    // Only a lower bound is checked, since a sleep may last longer than asked but not shorter.
    EXPECT_GE(os::QueryPerformanceCounter() - before, 20'000'000);
}

TEST(ClockTest, TickCountIsTheCounterInMilliseconds) {
    const int64_t counterMs = os::QueryPerformanceCounter() / 1'000'000;
    const uint32_t ticks = os::GetTickCount();
    // Unsigned subtraction stays right when the 32-bit ticks start again from zero, after about
    // 49.7 days: 5 - 4294967290 gives 11.
    const uint32_t difference = ticks - static_cast<uint32_t>(counterMs);  // wraps like the ticks
    EXPECT_LT(difference, 1000u);
}

TEST(ClockTest, FileTimeCountsFrom1601InHundredNanoseconds) {
    // From 1601 to 1970 there are 134774 days of 86400 seconds, which makes 11644473600.
    constexpr int64_t kUnitsFrom1601To1970 = int64_t{11'644'473'600} * 10'000'000;
    const int64_t unixUnits = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
    const int64_t fileTime = os::FileTimeNow();
    EXPECT_LT(std::abs(fileTime - kUnitsFrom1601To1970 - unixUnits), 10'000'000);  // within a second
}

TEST(ClockTest, LocalTimeHasTheRuntimeFields) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t now = std::time(nullptr);
        const std::tm expected = *std::localtime(&now);
        const os::LocalTime local = os::GetLocalTime();
        if (local.second != expected.tm_sec) continue;  // a second passed in between: again
        EXPECT_EQ(local.year, expected.tm_year);
        EXPECT_EQ(local.month, expected.tm_mon);
        EXPECT_EQ(local.day, expected.tm_mday);
        EXPECT_EQ(local.hour, expected.tm_hour);
        EXPECT_EQ(local.minute, expected.tm_min);
        EXPECT_EQ(local.weekday, expected.tm_wday);
        EXPECT_GE(local.year, 120);  // years since 1900
        EXPECT_LE(local.month, 11);
        return;
    }
    FAIL() << "the second kept changing";
}

}  // namespace
