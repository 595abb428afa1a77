#pragma once
// The frame meter, a development aid: the time of each game frame and of its
// drawing against a budget, averaged and maxed over 10 frames, and bars that
// show them.

#include <cstdint>

// Frames whose drawing the game frame skipped in the previous period of 60
// frames; the game frame publishes it at each 60-frame boundary.
extern int32_t g_SkippedFramesPer60;

// Budget 33333, everything else 0; at game init.
void gInitFrameMeter();
// Stores the time at the start of the game frame.
void gFrameMeterBegin();

// Measures the frame time since gFrameMeterBegin.
void gFrameMeterEnd();
// Measures the time since the previous mark, then `gpuMicroseconds`
// (the graphics manager's figure) as the second time.
void gFrameMeterRenderEnd(uint32_t gpuMicroseconds);
// Bars at (32, 12) for the frame time and (24, 12) for the second time.
void gDrawFrameMeterBar();
void gDrawFrameMeterBar2();

struct stcFrameMeterTime {
    uint32_t mTime;
    uint32_t mAverage;
    uint32_t mMax;
    uint32_t mSum;
    uint32_t mRunMax;
};

struct stcFrameMeter {
    uint32_t mBudget;
    int64_t mFrameStart;
    int64_t mLastMark;
    stcFrameMeterTime mFrame;
    stcFrameMeterTime mSecond;
    uint32_t mFrames;
    uint32_t mSecondFrames;
};
stcFrameMeter* gGetFrameMeter();

// A measurement into the record: the running sum and maximum restart every
// 10 frames, when the average and the maximum are stored.
void gFrameMeterAdd(stcFrameMeterTime* record, uint32_t* frames, uint32_t microseconds);
// The bar's length in pixels (0..520) and its colour for a time.
int32_t gFrameMeterBarLength(uint32_t time, uint32_t budget);
uint32_t gFrameMeterBarColor(uint32_t time, uint32_t budget);
