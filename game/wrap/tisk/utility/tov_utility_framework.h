#pragma once
// The presentation layer's framework: its start-up and shut-down, the frame
// cycle the game's main loop drives (frame begin, scene begin, flush or drop,
// frame end), the frame's draw-skip and fast-forward bytes, the microsecond
// clock and the renderer's lights.
//
// Stand-in: the presentation layer is not built yet. This is the least the
// game's frame loop needs: a frame whose drawing is not skipped is presented
// through the graphics manager (which paces it to 60 frames per second), a
// skipped one is not; scenes queue and draw nothing of their own.

#include <cstdint>

// Start-up and shut-down of the presentation layer. Both return 0.
int tovFrameworkInit();
int tovFrameworkTerm();

// Run by the main loop before the game frame: steps the four game sound
// players, then clears the draw-skip byte.
void tovFrameBegin();
// Run after the game frame: presents unless the draw-skip byte is set, then
// rotates the frame heap.
void tovFrameEnd();

// Scene begin of a drawn frame; scene end of a drawn frame (sorts and runs
// the queued draw packets); scene end of a skipped frame (drops them, 0).
void tovSceneBegin();
void tovSceneFlush();
int tovDropFrame();

// The draw-skip byte: set for the rest of the frame; while set every draw
// request returns at once.
void tovSkipDraw();
bool tovIsDrawSkipped();

// The fast-forward byte; only the game frame reads and writes it.
bool tovIsFastForward();
void tovSetFastForward(uint8_t flag);

// The performance counter in microseconds, and the clock base fixed at
// start-up.
int64_t tovGetTimeMicroseconds();
int64_t tovGetTimeBase();

// The 64 KiB character-code conversion table of the text conversions.
void tovSetCodeTable(const void* begin, const void* end);

// The renderer context's light direction and three light colours.
void tovSetLightDirection(float x, float y, float z);
void tovSetLightColor(float r, float g, float b);
void tovSetLightColor2(float r, float g, float b);
void tovSetLightColor3(float r, float g, float b);

// When 0, 3D model motions and UV scrolls do not advance.
void tovSet3DAnimationEnabled(uint8_t enabled);
bool tovIs3DAnimationEnabled();
