// The pacing rule: the due time and its self-correction toward 16667 us.
#include "gra/gra_pacing.h"

#include <gtest/gtest.h>

#include <random>

using Zant::Gra::GetGraPacingConstants;
using Zant::Gra::GraPacingState;
using Zant::Gra::PaceGraFrame;
using Zant::Gra::ScheduleGraFrame;

namespace {

const auto k60 = GetGraPacingConstants(60);

struct CorrectionCase {
    const char* name;
    bool onTime;
    uint64_t elapsed;   // now - last stamp, read before the wait
    uint64_t measured;  // after the wait - last stamp
    int32_t period;
    int32_t expectedPeriod;
};

class PacingCorrection : public testing::TestWithParam<CorrectionCase> {};

TEST_P(PacingCorrection, MovesThePeriodByATenthOfTheError) {
    const CorrectionCase& c = GetParam();
    const uint64_t last = 1000000;
    GraPacingState state{last, c.onTime};
    int32_t period = c.period;
    const int64_t due = PaceGraFrame(state, period, k60, last + c.elapsed, true, last + c.measured);
    EXPECT_EQ(due, -c.period) << "the timer is armed with the period from before the correction";
    EXPECT_EQ(period, c.expectedPeriod);
    EXPECT_EQ(state.lastStamp, last + c.measured) << "the measurement restarts after the wait";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PacingCorrection,
    testing::Values(CorrectionCase{"late_lowers", true, 16000, 17000, 160000, 160000 - 33},
                    CorrectionCase{"early_raises_by_half", true, 15000, 16000, 160000, 160000 + 33},
                    CorrectionCase{"exact_keeps", true, 16000, 16667, 160000, 160000},
                    CorrectionCase{"elapsed_at_target_still_corrects", true, 16667, 17667, 150000, 150000 - 100},
                    CorrectionCase{"not_on_time_keeps", false, 16000, 17000, 160000, 160000},
                    CorrectionCase{"elapsed_over_target_keeps", true, 16668, 30000, 160000, 160000},
                    CorrectionCase{"clamped_low", true, 100, 500000, 100100, 100000},
                    CorrectionCase{"clamped_high", true, 100, 200, 166600, 166667},
                    CorrectionCase{"out_of_range_pulled_in", true, 16000, 16667, 90000, 100000}),
    [](const testing::TestParamInfo<CorrectionCase>& info) { return info.param.name; });

TEST(Pacing, OnTimeNeedsTheTimerAndAShortFrame) {
    GraPacingState state{0, false};
    int32_t period = 160000;
    // The first paced frame: the timer never fired, so the wait timed out.
    PaceGraFrame(state, period, k60, 5000000, false, 5017000);
    EXPECT_FALSE(state.onTime);
    EXPECT_EQ(state.lastStamp, 5017000u);
    // A frame with the timer fired but too long since the last stamp.
    PaceGraFrame(state, period, k60, 5017000 + 20000, true, 5017000 + 21000);
    EXPECT_FALSE(state.onTime);
    // Fired in time: on time from here, and the next frame corrects.
    PaceGraFrame(state, period, k60, 5038000 + 10000, true, 5038000 + 16000);
    EXPECT_TRUE(state.onTime);
    EXPECT_EQ(period, 160000);
    PaceGraFrame(state, period, k60, 5054000 + 10000, true, 5054000 + 18667);
    EXPECT_EQ(period, 160000 - 200);
}

TEST(Pacing, ConvergesTowardTheFrameFromAnyStart) {
    // A simulated timer that fires `period` (100 ns) after it was armed, and
    // 700 us of work per frame: the measured frame settles near 16667 us.
    for (int32_t start : {100000, 130000, 166667}) {
        GraPacingState state{0, false};
        int32_t period = start;
        uint64_t clock = 1000000;
        int64_t due = -period;
        uint64_t frame = 0;
        for (int i = 0; i < 3000; ++i) {
            const uint64_t armedAt = clock;
            clock += 700;  // the frame's work
            const uint64_t now = clock;
            const uint64_t fires = armedAt + static_cast<uint64_t>(-due) / 10;
            const bool signalled = fires <= now + 17000;
            clock = signalled ? std::max(clock, fires) : now + 17000;
            const uint64_t before = state.lastStamp;
            due = PaceGraFrame(state, period, k60, now, signalled, clock);
            frame = clock - before;
            EXPECT_GE(period, k60.periodMin);
            EXPECT_LE(period, k60.periodMax);
        }
        EXPECT_NEAR(static_cast<double>(frame), 16667.0, 40.0) << "from a period of " << start;
    }
}

// --- The schedule of deadlines ----------------------------------------------

TEST(PacingSchedule, FirstFrameStartsOnePeriodOnAndLaterOnesATargetFrameApart) {
    GraPacingState state{0, false};
    EXPECT_EQ(ScheduleGraFrame(state, -160000, k60, 1000000), -160000) << "the period, from now";
    EXPECT_EQ(state.deadline, 1016000u);
    // Woken 300 us late: the next frame is shorter by as much.
    EXPECT_EQ(ScheduleGraFrame(state, -160000, k60, 1016300), -(16667 - 300) * 10);
    EXPECT_EQ(state.deadline, 1016000u + 16667);
    // Woken early (the wait timed out first): the schedule holds.
    EXPECT_EQ(ScheduleGraFrame(state, -160000, k60, 1032000), -(1016000 + 2 * 16667 - 1032000) * 10);
}

// A frame missed by a whole frame starts the schedule again a target frame
// on, whatever the period has come to: a period walked down to its minimum
// would make the frame after every long one come 6.7 ms early.
TEST(PacingSchedule, AFrameMissedByAWholeFrameStartsAgainATargetFrameOn) {
    for (const int64_t period : {-166667, -155000, -100000}) {
        GraPacingState state{0, false};
        ScheduleGraFrame(state, -160000, k60, 1000000);
        const uint64_t missed = state.deadline + 16667;
        EXPECT_EQ(ScheduleGraFrame(state, period, k60, missed), -166670) << "period " << period;
        EXPECT_EQ(state.deadline, missed + 16667);
        // Just short of a whole frame late: catches up instead.
        const uint64_t late = state.deadline + 16666;
        ScheduleGraFrame(state, period, k60, late);
        EXPECT_EQ(state.deadline, missed + 2 * 16667);
    }
}

// Paced presents on a simulated clock: each frame's work, then the wait on a
// timer that fires up to 0.5 ms after the deadline (the first frame's timer,
// never armed, times out), the correction and the schedule.
struct SimulatedPresents {
    explicit SimulatedPresents(uint32_t seed) : random(seed) {}

    void frame(uint64_t work) {
        clock += work;
        const uint64_t now = clock;
        const uint64_t fires = state.deadline == 0 ? now + 17000 : state.deadline + random() % 500;
        const bool signalled = state.deadline != 0 && fires <= now + 17000;
        clock = signalled ? std::max(clock, fires) : now + 17000;
        ScheduleGraFrame(state, PaceGraFrame(state, period, k60, now, signalled, clock), k60, clock);
    }

    std::mt19937 random;
    GraPacingState state{0, false};
    int32_t period = 160000;
    uint64_t clock = 1000000;
};

// Wake-ups scattered around the deadlines, as on a machine with other work:
// the frames keep the target on average while the correction walks the
// period down (a late frame takes a tenth of its error off, an early one
// gives back half that). A run long enough to reach the minimum, then one
// long frame: the frame after it is a whole target frame, not the period.
TEST(PacingSchedule, ThePeriodTheCorrectionWalksDownPlacesNoFrame) {
    SimulatedPresents presents(5);
    for (int i = 0; i < 20000; ++i) presents.frame(2000);
    EXPECT_EQ(presents.period, k60.periodMin) << "the correction has no hold on a schedule of deadlines";
    presents.frame(40000);  // a hitch: the frame ends more than a whole frame late
    const uint64_t afterHitch = presents.clock;
    presents.frame(2000);
    EXPECT_GE(presents.clock - afterHitch, 16667u);
    EXPECT_LT(presents.clock - afterHitch, 16667u + 500);
}

// Wake-ups up to 0.5 ms late and 2 ms of work a frame: the frames keep the
// target on average, without drifting, and the period stays within its bounds.
TEST(PacingSchedule, LateWakeUpsDoNotAddUp) {
    SimulatedPresents presents(3);
    uint64_t firstEnd = 0;
    constexpr int kFrames = 3000;
    for (int i = 0; i < kFrames; ++i) {
        presents.frame(2000);
        if (i == 100) firstEnd = presents.clock;
    }
    const double mean = static_cast<double>(presents.clock - firstEnd) / (kFrames - 1 - 100);
    EXPECT_NEAR(mean, 16667.0, 16667.0 * 0.0005);
    EXPECT_GE(presents.period, k60.periodMin);
    EXPECT_LE(presents.period, k60.periodMax);
}

TEST(Pacing, ConstantsOfOtherFrameRates) {
    const auto k30 = GetGraPacingConstants(30);
    EXPECT_EQ(k60.waitTimeoutMs, 17u);
    EXPECT_EQ(k60.targetMicroseconds, 16667u);
    EXPECT_EQ(k30.waitTimeoutMs, 34u);
    EXPECT_EQ(k30.targetMicroseconds, 33334u);
    EXPECT_EQ(k30.periodMin, 200000);
    EXPECT_EQ(k30.periodMax, 333334);
}

}  // namespace
