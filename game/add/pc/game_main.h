#pragma once
// The game's heartbeat: gGameMain starts the game once, runs one pass of
// every engine service and of the game frame per loop until the quit flag is
// set, and shuts the game down. The loop never sleeps itself: the present at
// the end of each drawn frame waits for the 60-frames-per-second period, and
// a frame whose drawing is skipped is not presented, so the loop catches up.
//
// Main thread only.

#include <cstdint>

inline constexpr int64_t kGameFrameBudgetMicroseconds = 16666;

// gGameInit, loop passes until the quit flag is set (tested after each
// pass), gGameTerm. With ZANT_TRACE_FRAMES set it writes the passes and
// drawn frames so far and the time since the first pass to standard error
// every 60 passes and when the loop ends.
void gGameMain();
// The game layer's start: its managers and objects, the window hooks, the
// configuration and language, the presentation layer, the screen tasks, and
// the opening as the first task.
void gGameInit();
// Releases what gGameInit made. A task running when the quit flag is set is
// not told: its end hook is not called.
void gGameTerm();

// One pass of the main loop: gGameEngineStep, the presentation layer's frame
// begin, gGameFrame, the frame end.
void gGameLoopPass();
// The per-frame steps of the engine and the load queue, in their fixed
// order: Steam callbacks, the core, graphics, file completions, input,
// sound, effects, movies, the developer view, graphics utilities, the system
// utilities, the load queue.
void gGameEngineStep();
// One game frame: frame time and the skip decision, input, the current
// screen task with its switch, the game's per-frame services, the drawing
// steps and the scene end.
void gGameFrame();

// The frame step's timing state, all zero at program start.
struct stcGameFrameTiming {
    int64_t mPreviousTime;      // microseconds, read at the start of the previous frame
    int64_t mLag;               // microseconds by which frames overran the budget
    int32_t mSkipsInRow;        // frames in a row whose drawing was skipped
    int32_t mFramesCounted;     // since the last 60-frame boundary
    int32_t mSkippedThisPeriod; // skipped since the last 60-frame boundary
};
const stcGameFrameTiming& gGetGameFrameTiming();
void gResetGameFrameTiming();

// The clock the frame is measured with, in microseconds: the presentation
// layer's, or another (a test's); null restores the presentation layer's.
using GameFrameClock = int64_t (*)();
void gSetGameFrameClock(GameFrameClock clock);
