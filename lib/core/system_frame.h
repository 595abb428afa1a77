#pragma once
// The engine core's step of one frame and the quit flag that ends the
// program's frame loops. The game's frame loop calls both without knowing the
// start-up code that brings the engine up.

#include <atomic>

namespace Zant::Core {
struct CDateTime;
}

// False when the program starts; set once, by whatever ends the program (the
// window procedure on a close of the game window), never cleared. The frame
// loops and the window thread's message loop end when it is true.
extern std::atomic<bool> g_QuitRequested;

// The local date and time, refreshed every frame; null outside the engine's
// run.
extern Zant::Core::CDateTime* g_DateTime;

// One frame of the engine core: the task manager's tasks, delayed deletion,
// the date.
void UpdateSystemFrame();
