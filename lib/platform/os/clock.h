#pragma once
// Counters, ticks and the local calendar time.

#include <cstdint>

namespace platform::os {

// Monotonic high-resolution counter and its counts per second.
int64_t QueryPerformanceCounter();
int64_t QueryPerformanceFrequency();

// Milliseconds since an arbitrary start, wrapping at 2^32.
uint32_t GetTickCount();

// Current system time in 100-ns units since 1601-01-01 UTC.
int64_t FileTimeNow();

// Local calendar time, as the C runtime's struct tm gives it (years since
// 1900, month index 0-11, day of week 0 = Sunday).
struct LocalTime {
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
    int weekday;
};
LocalTime GetLocalTime();

// Multimedia and native timer resolution requests: accepted, no effect here.
uint32_t TimeBeginPeriod(uint32_t ms);
uint32_t TimeEndPeriod(uint32_t ms);

}  // namespace platform::os
