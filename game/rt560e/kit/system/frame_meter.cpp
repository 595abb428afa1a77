/*
 * Times frames and draws the results as bars. gInitFrameMeter comes first, since without a budget
 * no bar is drawn; gFrameMeterBegin and gFrameMeterEnd then bracket a frame, and
 * gFrameMeterRenderEnd measures onward from the last mark. The measurements pass through
 * gFrameMeterAdd into the shared g_Meter.
 */
#include "game/rt560e/kit/system/frame_meter.h"

#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"

int32_t g_SkippedFramesPer60 = 0;

namespace {

stcFrameMeter g_Meter{};

void DrawBar(int32_t x, int32_t y, uint32_t time) {
    const uint32_t budget = g_Meter.mBudget;
    if (budget == 0) return;
    const uint32_t color = gFrameMeterBarColor(time, budget);
    const uint32_t colors[4] = {color, color, color, color};
    tovDrawSpriteGradient(x, y, 0.0f, gFrameMeterBarLength(time, budget), 2, nullptr, 0, 0, 0, 0, colors, 0, 1, 1);
}

}  // namespace

void gInitFrameMeter() {
    g_Meter = stcFrameMeter{};
    g_Meter.mBudget = 33333;
}

void gFrameMeterBegin() { g_Meter.mFrameStart = tovGetTimeMicroseconds(); }

void gFrameMeterAdd(stcFrameMeterTime* record, uint32_t* frames, uint32_t microseconds) {
    record->mTime = microseconds;
    record->mSum += microseconds;
    if (microseconds > record->mRunMax) record->mRunMax = microseconds;
    // The stored average and maximum hold still until ten more measurements are in: a sum of
    // 330000 gives the average 33000.
    if (++*frames >= 10) {
        record->mAverage = record->mSum / *frames;
        record->mMax = record->mRunMax;
        record->mSum = 0;
        record->mRunMax = 0;
        *frames = 0;
    }
}

void gFrameMeterEnd() {
    const int64_t now = tovGetTimeMicroseconds();
    g_Meter.mLastMark = now;
    gFrameMeterAdd(&g_Meter.mFrame, &g_Meter.mFrames, static_cast<uint32_t>(now - g_Meter.mFrameStart));
}

void gFrameMeterRenderEnd(uint32_t gpuMicroseconds) {
    const int64_t now = tovGetTimeMicroseconds();
    // A mark of 0 means nothing was measured yet, so the time is 0 and not the whole clock value.
    const int64_t since = g_Meter.mLastMark ? now - g_Meter.mLastMark : 0;
    g_Meter.mLastMark = now;
    gFrameMeterAdd(&g_Meter.mFrame, &g_Meter.mFrames, static_cast<uint32_t>(since));
    gFrameMeterAdd(&g_Meter.mSecond, &g_Meter.mSecondFrames, gpuMicroseconds);
}

int32_t gFrameMeterBarLength(uint32_t time, uint32_t budget) {
    if (budget == 0) return 0;
    // Capped at the budget, with a 64-bit product: 16666 of 33333 gives 259.
    const uint64_t shown = time < budget ? time : budget;
    return static_cast<int32_t>(shown * 520 / budget);
}

uint32_t gFrameMeterBarColor(uint32_t time, uint32_t budget) {
    if (time >= budget) return 0xff0000ffu;
    // Doubling in 64 bits cannot wrap. With budget 33333 this colour starts at 16667.
    if (static_cast<uint64_t>(time) * 2 >= budget) return 0xffff00ffu;
    return 0x0000ffffu;
}

void gDrawFrameMeterBar() { DrawBar(32, 12, g_Meter.mFrame.mTime); }
void gDrawFrameMeterBar2() { DrawBar(24, 12, g_Meter.mSecond.mTime); }

stcFrameMeter* gGetFrameMeter() { return &g_Meter; }
