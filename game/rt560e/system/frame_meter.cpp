/*
 * Records when the current game frame began, in microseconds, and holds the published count of
 * skipped frames.
 */
#include "game/rt560e/system/frame_meter.h"

#include "game/wrap/tisk/utility/tov_utility_framework.h"

int32_t g_SkippedFramesPer60 = 0;

namespace {
int64_t g_FrameBegin = 0;
int32_t g_Budget = 0;
}  // namespace

void gInitFrameMeter() {
    g_Budget = 33333;
    g_FrameBegin = 0;
}

void gFrameMeterBegin() { g_FrameBegin = tovGetTimeMicroseconds(); }
