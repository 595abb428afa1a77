#pragma once
// The engine core's step of one frame and the quit flag that ends the
// program's frame loops. The game's frame loop calls both without knowing the
// start-up code that brings the engine up.

#include <atomic>

namespace Zant::Core {
struct CDateTime;
}

// False when the program starts; set once, by whatever ends the program (the
// window procedure on a close of the game window, a termination signal, a
// failure the program cannot go on from), never cleared. The frame loops and
// the window thread's message loop end when it is true.
extern std::atomic<bool> g_QuitRequested;

// Set by a termination signal (SIGTERM, SIGINT) wherever the program stands.
// The next frame step (below) takes it and closes the game window as the
// game's own exit does, so that the settings are saved as on a close by the
// player; without a window it ends the frame loops at once.
extern std::atomic<bool> g_TerminationRequested;

// The program's exit code: 0, or kQuitExitFailure once a quit was requested
// on failure.
inline constexpr int kQuitExitFailure = 1;
extern std::atomic<int> g_QuitExitCode;

namespace Zant::Core {
// Ends the frame loops because the program cannot go on (the graphics did not
// start, a lost device cannot be made again), so that it shuts down in order
// and ends with kQuitExitFailure instead of running on with nothing to show.
void RequestQuitOnFailure();
}  // namespace Zant::Core

// The local date and time, refreshed every frame; null outside the engine's
// run.
extern Zant::Core::CDateTime* g_DateTime;

// One frame of the engine core: a termination request passed on (once), the
// task manager's tasks, delayed deletion, the date.
void UpdateSystemFrame();
