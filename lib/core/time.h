#pragma once
// Precise sleeping, the performance counter, the local date record and the
// virtual vertical blank.

#include <cstdint>

namespace Zant::Core {

struct CDateTime {
    int32_t year;     // four digits
    int32_t month;    // 1-12
    int32_t day;      // 1-31
    int32_t hour;     // 0-23
    int32_t minute;
    int32_t second;
    int32_t weekday;  // 0 = Sunday
};

}  // namespace Zant::Core

extern int64_t g_PerformanceFrequency;
extern int64_t g_PerformanceCounter;
extern uint32_t g_SleepThreshold;

// Sleeps n microseconds on the calling thread's high-resolution timer; below
// the measured threshold it only yields. Returns the SwitchToThread result.
int SleepMicroseconds(uint32_t microseconds);
uint32_t GetSleepThreshold();
int64_t GetPerformanceCounter();
void GetLocalDateTime(Zant::Core::CDateTime* dateTime);

void StartVirtualVBlank();
void StopVirtualVBlank();
