#pragma once
// The frame meter: the time at the start of each game frame.
//
// Stand-in until the frame meter is built: it keeps the start time only.

#include <cstdint>

// Frames whose drawing the game frame skipped in the previous period of 60
// frames; the game frame publishes it at each 60-frame boundary.
extern int32_t g_SkippedFramesPer60;

// Budget 33333, everything else 0; at game init.
void gInitFrameMeter();
// Stores the time at the start of the game frame.
void gFrameMeterBegin();
