/*
 * Reads the system's clocks and scales them to the units callers expect: intervals come from the
 * monotonic clock, which setting the date does not move, and dates from the real-time clock.
 */
#include "platform/os/clock.h"

#include <time.h>

namespace platform::os {
namespace {

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
// Seconds from 1601-01-01 to 1970-01-01, both UTC.
constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;

int64_t Nanoseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return int64_t{now.tv_sec} * kNanosecondsPerSecond + now.tv_nsec;
}

}  // namespace

int64_t QueryPerformanceCounter() { return Nanoseconds(CLOCK_MONOTONIC); }

int64_t QueryPerformanceFrequency() { return kNanosecondsPerSecond; }

// The cast keeps the low 32 bits, so the count wraps after about 49.7 days.
uint32_t GetTickCount() { return static_cast<uint32_t>(Nanoseconds(CLOCK_MONOTONIC) / 1'000'000); }

int64_t FileTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // 1970-01-01 gives 116,444,736,000,000,000.
    return (int64_t{now.tv_sec} + kSecondsFrom1601To1970) * 10'000'000 + now.tv_nsec / 100;
}

LocalTime GetLocalTime() {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return {local.tm_year, local.tm_mon, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, local.tm_wday};
}

uint32_t TimeBeginPeriod(uint32_t) { return 0; }
uint32_t TimeEndPeriod(uint32_t) { return 0; }

}  // namespace platform::os
