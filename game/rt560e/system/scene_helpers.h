#pragma once
// The scene helpers the frame step and the game's start-up use: the
// frame-skip permission and the boot mutex.
//
// The boot mutex is a stand-in until the scene helpers are built: none is
// made.

#include <cstdint>

// Whether the frame step may skip drawing to catch up or fast-forward; 0 at
// boot.
int32_t gIsFrameSkipAllowed();
void gSetFrameSkipAllowed(int32_t value);

// Creates the named mutex the game's start-up code takes.
void gCreateBootMutex();
