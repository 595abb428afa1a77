/*
 * Ends each frame by waiting on a timer that the previous frame armed, then arms it for the next
 * one. PaceGraFrame runs first and hands its due time to ScheduleGraFrame, which turns it into the
 * first deadline. Both work on one process-wide state.
 */
#include "gra/gra_pacing.h"

#include <algorithm>

#include "core/background_work.h"
#include "core/time.h"
#include "file/file_mgr.h"
#include "platform/input/input_script.h"
#include "platform/os/timer.h"

namespace Zant::Gra {

namespace {

// Shared by every paced present of the process.
GraPacingState g_PacingState{0, false};

// Far above any load or save of the game: work that never ends is reported
// and no longer waited for, and the replay goes on without it.
constexpr uint32_t kSettleLimitMs = 60000;

}  // namespace

uint64_t GetGraMicroseconds() {
    const auto counter = static_cast<uint64_t>(GetPerformanceCounter());
    // The frequency must be at least 1000, or the divisor is 0. At 10,000,000 ticks a second,
    // 25,000,000 ticks give 2,500,000 us.
    return counter * 1000 / (static_cast<uint64_t>(g_PerformanceFrequency) / 1000);
}

void PaceGraFrameOnTimer(platform::os::Handle timer, int32_t& period, uint32_t frameRate) {
    const GraPacingConstants constants = GetGraPacingConstants(frameRate);
    // Read before the wait, so that the time since the last wake-up covers the frame's work
    // without the idle time.
    const uint64_t now = GetGraMicroseconds();
    const bool signalled =
        platform::os::WaitForSingleObject(timer, constants.waitTimeoutMs) == platform::os::kWaitObject0;
    const int64_t due = PaceGraFrame(g_PacingState, period, constants, now, signalled, GetGraMicroseconds());
    platform::os::SetWaitableTimer(timer, ScheduleGraFrame(g_PacingState, due, constants, GetGraMicroseconds()), 0);
}

void EndGraFrame(bool paced, platform::os::Handle timer, int32_t& period, uint32_t frameRate) {
    if (platform::input::InputScriptActive()) {
        Core::SetBackgroundPollsSettled(true);
        Core::WaitBackgroundWorkIdle(kSettleLimitMs);
        // Leaves the timer and the pacing state untouched, even when pacing is on.
        if (platform::input::InputScriptUnpaced()) return;
    }
    if (paced) PaceGraFrameOnTimer(timer, period, frameRate);
}

GraPacingConstants GetGraPacingConstants(uint32_t frameRate) {
    if (frameRate == 60) return {17, 16667, 100000, 166667};
    return {34, 33334, 200000, 333334};
}

int64_t PaceGraFrame(GraPacingState& state, int32_t& period, const GraPacingConstants& constants, uint64_t now,
                     bool signalled, uint64_t afterWait) {
    const int64_t due = -static_cast<int64_t>(period);
    const uint64_t target = constants.targetMicroseconds;
    const uint64_t elapsed = now - state.lastStamp;
    // A correction needs two frames in a row whose work fitted the target, so an overrun does not
    // distort the period. The zero state at start fails this test.
    if (state.onTime && elapsed <= target) {
        const uint64_t measured = afterWait - state.lastStamp;
        int64_t corrected = period;
        // With a target of 16667, a measured 17667 takes 100 off the period and 15667 adds 50. The
        // cap keeps a huge gap within the signed range.
        if (measured > target)
            corrected -= static_cast<int64_t>(std::min<uint64_t>((measured - target) / 10, INT32_MAX));
        else if (measured < target)
            corrected += static_cast<int64_t>((target - measured) / 10 / 2);
        period = static_cast<int32_t>(std::clamp<int64_t>(corrected, constants.periodMin, constants.periodMax));
    }
    state.lastStamp = afterWait;
    state.onTime = signalled && elapsed <= target;
    return due;
}

int64_t ScheduleGraFrame(GraPacingState& state, int64_t due, const GraPacingConstants& constants, uint64_t now) {
    const uint64_t target = constants.targetMicroseconds;
    if (state.deadline == 0) {
        state.deadline = now + static_cast<uint64_t>(-due) / 10;
    } else if (now >= state.deadline + target) {
        state.deadline = now + target;
    } else {
        state.deadline += target;
    }
    // The comparison keeps the unsigned difference from wrapping; the factor 10 turns microseconds
    // into 100-ns units.
    return state.deadline > now ? -static_cast<int64_t>(state.deadline - now) * 10 : 0;
}

}  // namespace Zant::Gra
