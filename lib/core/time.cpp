#include "core/time.h"

#include <algorithm>
#include <atomic>

#include "core/thread.h"
#include "core/time_internal.h"
#include "platform/os/clock.h"
#include "platform/os/handle.h"
#include "platform/os/library.h"
#include "platform/os/thread.h"
#include "platform/os/timer.h"

namespace os = platform::os;

int64_t g_PerformanceFrequency = os::QueryPerformanceFrequency();
int64_t g_PerformanceCounter = 0;
uint32_t g_SleepThreshold = 0;

namespace Zant::Core {

namespace {

// --- Timer resolution and the sleep threshold ------------------------------

constexpr int kThresholdSamples = 200;
constexpr int64_t kShortestDueTime = -1;  // one 100-ns unit from now

enum ResolutionState : int32_t { kResolutionNotStarted = 0, kResolutionInProgress = 1, kResolutionDone = 2 };
std::atomic<int32_t> g_ResolutionState{kResolutionNotStarted};

// The native resolution calls, kept while the thread that raised the
// resolution lives. Values are in 100-ns units.
using QueryTimerResolutionFn = int32_t (*)(uint32_t* maximum, uint32_t* minimum, uint32_t* current);
using SetTimerResolutionFn = int32_t (*)(uint32_t resolution, uint8_t set, uint32_t* current);
struct NativeTimerResolution {
    os::Library* module;
    QueryTimerResolutionFn query;
    SetTimerResolutionFn set;
};
NativeTimerResolution g_NativeResolution{};

struct ThreadTimer {
    os::Handle timer;
    bool ownsResolution;
};
thread_local ThreadTimer t_ThreadTimer{nullptr, false};

bool LoadNativeTimerResolution() {
    os::Library* module = os::LoadLibrary("ntdll.dll");
    if (!module) return false;
    const auto query = reinterpret_cast<QueryTimerResolutionFn>(os::GetProcAddress(module, "NtQueryTimerResolution"));
    const auto set = reinterpret_cast<SetTimerResolutionFn>(os::GetProcAddress(module, "NtSetTimerResolution"));
    if (!query || !set) {
        os::FreeLibrary(module);
        return false;
    }
    g_NativeResolution = {module, query, set};
    return true;
}

// Asks for the finest resolution the system offers, so that short timer
// waits are not rounded up to the system tick.
void RaiseTimerResolution() {
    if (!LoadNativeTimerResolution()) {
        os::TimeBeginPeriod(1);
        return;
    }
    uint32_t maximum = 0, minimum = 0, current = 0;
    g_NativeResolution.query(&maximum, &minimum, &current);
    g_NativeResolution.set(std::min(maximum, minimum), 1, &current);
}

void RestoreTimerResolution() {
    if (!g_NativeResolution.module) {
        os::TimeEndPeriod(1);
        return;
    }
    uint32_t current = 0;
    g_NativeResolution.set(0, 0, &current);
    os::FreeLibrary(g_NativeResolution.module);
    g_NativeResolution = {};
}

// Mean length, in microseconds, of a wait on the timer armed with the
// shortest due time: shorter sleeps cannot be delivered and only yield.
uint32_t MeasureSleepThreshold(os::Handle timer) {
    const int64_t frequency = os::QueryPerformanceFrequency();
    int64_t total = 0;
    for (int i = 0; i < kThresholdSamples; ++i) {
        const int64_t begin = os::QueryPerformanceCounter();
        os::SetWaitableTimer(timer, kShortestDueTime, 0);
        os::WaitForSingleObject(timer, os::kInfinite);
        total += os::QueryPerformanceCounter() - begin;
    }
    return static_cast<uint32_t>(total / kThresholdSamples * 1000000 / frequency);
}

// Done once per process by the first thread that gets here; any other thread
// arriving meanwhile waits until it is finished.
void SetUpTimerResolution(ThreadTimer& state) {
    if (g_ResolutionState.load() == kResolutionDone) return;
    int32_t expected = kResolutionNotStarted;
    if (!g_ResolutionState.compare_exchange_strong(expected, kResolutionInProgress)) {
        while (g_ResolutionState.load() != kResolutionDone) os::Sleep(1000);
        return;
    }
    state.ownsResolution = true;
    RaiseTimerResolution();
    if (g_SleepThreshold == 0) g_SleepThreshold = MeasureSleepThreshold(state.timer);
    g_ResolutionState.exchange(kResolutionDone);
}

void ReleaseThreadTimer(void*) {
    ThreadTimer& state = t_ThreadTimer;
    os::CloseHandle(state.timer);
    // A sleep after this point (a late destructor) returns at once instead of
    // waiting on a closed handle.
    state.timer = nullptr;
    if (state.ownsResolution) RestoreTimerResolution();
    state.ownsResolution = false;
}

// --- Virtual vertical blank ------------------------------------------------

constexpr size_t kVBlankStackSize = 0x4000;
constexpr uint32_t kVBlankWaitLimitMs = 34;
constexpr int64_t kFileTimeUnitsPerSecond = 10000000;
constexpr int64_t kVBlankRate = 60;

std::atomic<uint8_t> g_VBlankStop{0};
std::atomic<uint64_t> g_VBlankTicks{0};
CThread* g_VBlankThread = nullptr;

void RunVirtualVBlank() {
    const int64_t start = os::FileTimeNow();
    const os::Handle timer = os::CreateWaitableTimer(false, "VCounter");
    // Due times are absolute multiples of 1/60 s from the start, so the ticks
    // do not drift: a late tick is followed by an early one.
    for (int64_t k = 1; g_VBlankStop.load() == 0; ++k) {
        os::SetWaitableTimer(timer, start + k * kFileTimeUnitsPerSecond / kVBlankRate, 0);
        os::WaitForSingleObject(timer, kVBlankWaitLimitMs);
        g_VBlankTicks.fetch_add(1, std::memory_order_relaxed);
    }
    os::CloseHandle(timer);
    g_VBlankStop.exchange(0);  // acknowledges the stop
}

}  // namespace

void SetUpThreadTimer() {
    ThreadTimer& state = t_ThreadTimer;
    state.ownsResolution = false;
    state.timer = os::CreateWaitableTimer(false, nullptr);
    SetUpTimerResolution(state);
    os::AtThreadExit(ReleaseThreadTimer, nullptr);
}

uint64_t GetVirtualVBlankTickCount() {
    return g_VBlankTicks.load(std::memory_order_relaxed);
}

}  // namespace Zant::Core

int SleepMicroseconds(uint32_t microseconds) {
    // Threads not made by CThread get their timer on their first sleep.
    Zant::Core::InitThreadLocalState();
    if (microseconds < g_SleepThreshold) {
        os::Sleep(0);
        return 0;
    }
    const os::Handle timer = Zant::Core::t_ThreadTimer.timer;
    os::SetWaitableTimer(timer, -10 * static_cast<int64_t>(microseconds), 0);
    os::WaitForSingleObject(timer, os::kInfinite);
    return os::SwitchToThread();
}

uint32_t GetSleepThreshold() {
    return g_SleepThreshold;
}

int64_t GetPerformanceCounter() {
    const int64_t counter = os::QueryPerformanceCounter();
    // Stored by callers on several threads at once; each caller uses the
    // value it was returned, so only the store itself must not tear.
    std::atomic_ref<int64_t>(g_PerformanceCounter).store(counter, std::memory_order_relaxed);
    return counter;
}

void GetLocalDateTime(Zant::Core::CDateTime* dateTime) {
    const os::LocalTime local = os::GetLocalTime();
    dateTime->year = local.year + 1900;
    dateTime->month = local.month + 1;
    dateTime->day = local.day;
    dateTime->hour = local.hour;
    dateTime->minute = local.minute;
    dateTime->second = local.second;
    dateTime->weekday = local.weekday;
}

void StartVirtualVBlank() {
    using namespace Zant::Core;
    g_VBlankStop.exchange(0);
    g_VBlankThread = new CThread([] { RunVirtualVBlank(); }, kVBlankStackSize, true, "VirtualVBlankIntr");
}

void StopVirtualVBlank() {
    using namespace Zant::Core;
    g_VBlankStop.exchange(1);
    // Only a running tick thread can acknowledge; without one (never
    // started, or its creation failed) waiting would never end.
    if (g_VBlankThread && g_VBlankThread->handle) {
        while (g_VBlankStop.load() != 0) SleepMicroseconds(10000);
    }
    delete g_VBlankThread;
    g_VBlankThread = nullptr;
}
