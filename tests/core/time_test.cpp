#include "core/time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "core/time_internal.h"
#include "platform/os/clock.h"
#include "tests/fixtures/environment.h"
#include "tests/fixtures/wait.h"

namespace time_test {

namespace os = platform::os;

namespace {

int64_t MicrosecondsSince(int64_t begin) {
    return (os::QueryPerformanceCounter() - begin) * 1000000 / os::QueryPerformanceFrequency();
}

// Times one SleepMicroseconds call.
int64_t TimedSleep(uint32_t microseconds) {
    const int64_t begin = os::QueryPerformanceCounter();
    SleepMicroseconds(microseconds);
    return MicrosecondsSince(begin);
}

// Sets the threshold for one test and puts the measured one back.
class SleepThresholdTest : public testing::Test {
protected:
    void TearDown() override { g_SleepThreshold = mMeasured; }
    const uint32_t mMeasured = g_SleepThreshold;
};

}  // namespace

// --- Sleeping --------------------------------------------------------------------

TEST(SleepThreshold, IsMeasuredBeforeTheProgramEntry) {
#if !defined(ZANT_SANITIZE_THREAD) && !defined(ZANT_SANITIZE_ADDRESS)
    // Under either sanitizer arming the timer and starting the wait take
    // longer than the shortest due time, so most measured waits do not block
    // and the mean may round down to 0.
    EXPECT_GT(GetSleepThreshold(), 0u);
#endif
    EXPECT_LT(GetSleepThreshold(), 1000000u);
    EXPECT_EQ(GetSleepThreshold(), g_SleepThreshold);
}

TEST_F(SleepThresholdTest, BelowTheThresholdOnlyYields) {
    g_SleepThreshold = 1000000;
    EXPECT_EQ(SleepMicroseconds(900000), 0);
    EXPECT_LT(TimedSleep(900000), 450000) << "a yield, not a 0.9 s wait";
    EXPECT_LT(TimedSleep(0), 450000);
}

TEST_F(SleepThresholdTest, FromTheThresholdOnWaitsAtLeastTheTime) {
    g_SleepThreshold = 1000;
    for (const uint32_t microseconds : {1000u, 5000u, 30000u}) {
        SCOPED_TRACE(microseconds);
        const int64_t slept = TimedSleep(microseconds);
        EXPECT_GE(slept, microseconds);
        EXPECT_LT(slept, microseconds + 2000000);
    }
}

TEST(PerformanceCounter, CountsAtTheFrequencyReadAtStartUp) {
    EXPECT_EQ(g_PerformanceFrequency, os::QueryPerformanceFrequency());
    const int64_t first = GetPerformanceCounter();
    EXPECT_EQ(g_PerformanceCounter, first);
    SleepMicroseconds(std::max(GetSleepThreshold(), 10000u));
    const int64_t second = GetPerformanceCounter();
    EXPECT_EQ(g_PerformanceCounter, second);
    EXPECT_GE((second - first) * 1000000 / g_PerformanceFrequency, 10000);
}

namespace {

// Reading the local time makes the C library take in the TZ variable.
void TakeInTheTimeZone() {
    const std::time_t now = std::time(nullptr);
    std::localtime(&now);
}

void ExpectTheCLibrarysLocalTime() {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::time_t before = std::time(nullptr);
        Zant::Core::CDateTime date{};
        GetLocalDateTime(&date);
        if (std::time(nullptr) != before) continue;  // a second turned over meanwhile: read again
        const std::tm expected = *std::localtime(&before);
        EXPECT_EQ(date.year, expected.tm_year + 1900);
        EXPECT_EQ(date.month, expected.tm_mon + 1);
        EXPECT_EQ(date.day, expected.tm_mday);
        EXPECT_EQ(date.hour, expected.tm_hour);
        EXPECT_EQ(date.minute, expected.tm_min);
        EXPECT_EQ(date.second, expected.tm_sec);
        EXPECT_EQ(date.weekday, expected.tm_wday);
        return;
    }
    FAIL() << "the seconds kept turning over";
}

}  // namespace

TEST(LocalDateTime, IsTheCLibrarysLocalTime) {
    {
        // Nine hours east of UTC, whatever the machine's own zone: local
        // time read as UTC would show.
        fixtures::ScopedEnv zone("TZ", "JST-9");
        TakeInTheTimeZone();
        ExpectTheCLibrarysLocalTime();
    }
    TakeInTheTimeZone();
    ExpectTheCLibrarysLocalTime();
}

// --- Virtual vertical blank ------------------------------------------------------

TEST(VirtualVBlank, TicksAtSixtyHertzAndStopsPromptly) {
    const uint64_t ticksBefore = Zant::Core::GetVirtualVBlankTickCount();
    const int64_t begin = os::QueryPerformanceCounter();
    StartVirtualVBlank();
    SleepMicroseconds(500000);
    const int64_t stopBegin = os::QueryPerformanceCounter();
    StopVirtualVBlank();
    const int64_t stopMicroseconds = MicrosecondsSince(stopBegin);
    const int64_t runMicroseconds = MicrosecondsSince(begin);
    const uint64_t ticks = Zant::Core::GetVirtualVBlankTickCount() - ticksBefore;

    // Due times are whole sixtieths from the start, so the thread can never
    // get ahead; a loaded machine may make it fall behind.
    const double expected = runMicroseconds * 60.0 / 1000000.0;
    EXPECT_LE(ticks, expected + 2);
    EXPECT_GE(ticks, expected * 0.5);
    EXPECT_LT(stopMicroseconds, 1000000) << "a stop takes about one tick and one 10 ms poll";

    // Acknowledged means gone: no tick after the stop returned.
    const uint64_t ticksAfterStop = Zant::Core::GetVirtualVBlankTickCount();
    SleepMicroseconds(100000);
    EXPECT_EQ(Zant::Core::GetVirtualVBlankTickCount(), ticksAfterStop);
}

TEST(VirtualVBlank, CanBeStartedAgainAfterAStop) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const uint64_t ticksBefore = Zant::Core::GetVirtualVBlankTickCount();
        StartVirtualVBlank();
        const int64_t begin = os::QueryPerformanceCounter();
        while (Zant::Core::GetVirtualVBlankTickCount() == ticksBefore && MicrosecondsSince(begin) < 5000000) {
            SleepMicroseconds(1000);
        }
        StopVirtualVBlank();
        EXPECT_GT(Zant::Core::GetVirtualVBlankTickCount(), ticksBefore);
    }
}

TEST(VirtualVBlank, StopWithoutStartReturns) {
    const uint64_t ticksBefore = Zant::Core::GetVirtualVBlankTickCount();
    StopVirtualVBlank();  // nothing runs: returns at once, and starts nothing
    EXPECT_EQ(Zant::Core::GetVirtualVBlankTickCount(), ticksBefore);
    // The stray stop leaves the thread free to start.
    StartVirtualVBlank();
    EXPECT_TRUE(fixtures::WaitUntil([&] { return Zant::Core::GetVirtualVBlankTickCount() > ticksBefore; }));
    StopVirtualVBlank();
}

}  // namespace time_test
