#pragma once
// Frame pacing at 60 frames per second on a waitable timer. Frames end on a
// schedule of absolute deadlines one target frame apart, so that no error
// adds up from frame to frame; a frame that misses its deadline by a whole
// frame starts the schedule again one target frame later. The pacing period
// corrects itself toward the 16667 us frame and places only the first
// deadline: on the schedule the frames average the target whatever the
// period, and the correction, a full tenth for a late frame and half that for
// an early one, walks the period down toward its minimum as wake-ups scatter
// around the deadlines. The rules are pure steps over clock readings so that
// they can be checked without waiting.

#include <cstdint>

#include "platform/os/handle.h"

namespace Zant::Gra {

struct GraPacingState {
    uint64_t lastStamp;  // microseconds, 0 at start
    bool onTime;
    uint64_t deadline = 0;  // microseconds: when the frame being made ends; 0 before the first
};

struct GraPacingConstants {
    uint32_t waitTimeoutMs;
    uint64_t targetMicroseconds;
    int32_t periodMin;  // 100-ns units
    int32_t periodMax;
};

// The constants of a frame rate: those of 60 frames per second, or of 30 for
// any other rate.
GraPacingConstants GetGraPacingConstants(uint32_t frameRate);

// One paced frame after the timer wait. `now` was read before the wait,
// `afterWait` after it; `signalled` tells whether the timer fired within the
// timeout. Corrects `period` by a tenth of the error (half of that when the
// frame came early), clamped, and returns the relative due time to arm the
// timer with: the period as it was before this frame's correction.
int64_t PaceGraFrame(GraPacingState& state, int32_t& period, const GraPacingConstants& constants, uint64_t now,
                     bool signalled, uint64_t afterWait);

// Arms the schedule after PaceGraFrame (which gave `due`), at `now`: the next
// deadline is the last one plus the target frame; for the first frame `now`
// plus the pacing period, and after a frame that ended a whole frame late
// `now` plus the target frame. Returns the relative due time (100-ns units)
// that reaches the deadline.
int64_t ScheduleGraFrame(GraPacingState& state, int64_t due, const GraPacingConstants& constants, uint64_t now);

// The microsecond clock: the performance counter x 1000 / (frequency / 1000).
uint64_t GetGraMicroseconds();

// The present's pacing step on a real waitable timer: waits for it (at most
// the frame rate's timeout), corrects the period through the process-wide
// pacing state and arms the timer for the next deadline.
void PaceGraFrameOnTimer(platform::os::Handle timer, int32_t& period, uint32_t frameRate);

// The present's end of a frame. A player's frame waits on the timer when
// pacing is on (PaceGraFrameOnTimer). A replay's (an input script in
// force) first waits until the work beside the frames is done (file reads
// and writes, save jobs: core/background_work.h), and turns the polls of
// such work settled, so that every load or save a pass starts is over when
// the game first asks, and by the next pass in any case, however fast the
// machine goes: the frames they take are the same on every run. An unpaced
// script's frame then ends at once.
void EndGraFrame(bool paced, platform::os::Handle timer, int32_t& period, uint32_t frameRate);

}  // namespace Zant::Gra
