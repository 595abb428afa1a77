#pragma once
// Timing pieces shared inside the core and with its tests.

#include <cstdint>

namespace Zant::Core {

// Per-thread initialiser: the calling thread's sleep timer, the one-time
// timer-resolution set-up and sleep-threshold measurement, and the release of
// both at thread exit. Always the first entry of the per-thread list.
void SetUpThreadTimer();

// Ticks the virtual vertical blank has made since the process started.
uint64_t GetVirtualVBlankTickCount();

}  // namespace Zant::Core
