#pragma once
// The frame gate: whether the frames from now on reach the rasteriser, and
// the picture of a coming present kept in a file. A replay that nobody
// watches (an input script played under a test) still runs all of the
// game's and the engine's drawing code on every frame, so that the game
// comes to the same state, while the device asks nothing of the rasteriser
// on the frames whose picture nobody reads: with the gate shut, draws and
// clears do nothing, copies out of render targets and depth buffers are
// left out, and a present neither shows the back buffer nor swaps. Uploads,
// copies of uploaded pictures, compute dispatches, queries and maps run as
// always, so every texture and buffer holds what it would.
//
// The gate is open unless someone shuts it. It is set between frames, on
// the thread that issues the commands (the device's GL thread), and read
// where the commands are issued: a command issued while it is shut never
// runs, whenever its GL work would.

#include <cstdint>

namespace platform::gpu {

void SetFramesDrawn(bool drawn);
bool FramesDrawn();

// The picture that the next present shows (the back buffer as the window
// shows it, at the window's drawable size: 960 x 544 for the game's default
// window) is written to the file at `path`, as a binary PPM (P6, 8 bits a
// channel, rows from the top). The file is written beside under a name of
// its own and renamed over `path`, so that a reader never sees half a
// picture. That present shows the picture even while the gate is shut. A
// second request before that present replaces the first. A path longer
// than 4095 bytes is refused (false).
bool CapturePresent(const char* path);
// True between a request and the present that writes it.
bool CapturePending();

// For the swap chain, on the GL thread, after the back buffer has been
// shown into the window's back buffer and before the swap: writes the
// picture asked for, if any, and ends the request. A failure to write is
// named on standard error.
void WritePendingCapture(int32_t width, int32_t height);

}  // namespace platform::gpu
