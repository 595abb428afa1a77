#pragma once
// Inside the GPU layer: a context made current on a thread with no
// drawable at all. A second context bound to the window's drawable on
// another thread is not safe with the software driver: making it current
// checks the drawable's size, and when the window has just changed size it
// replaces the drawable's buffers while the device's thread draws into
// them, which corrupts the C heap. A context that only compiles needs no
// drawable. GL 3.0 contexts made through GLX may be current without one.

#include <atomic>

namespace platform::gpu {

// The GLX display of an SDL window whose current context (on the calling
// thread) is `current`, or null when the window is not drawn through GLX.
void* GlxDisplayWithoutDrawable(void* sdlWindow, void* current);
// Makes `context` current on the calling thread with no drawable (null:
// releases the thread's context); false when GLX refuses.
bool MakeCurrentWithoutDrawable(void* display, void* context);
// Whether the calling thread's current GLX context is bound to a drawable.
bool DrawableCurrentOnThisThread();

// Optional hook, observed by tests only: called on the program-compiling
// thread once its context is current, with whether a drawable is current
// there.
extern std::atomic<void (*)(bool drawableCurrent)> g_ProgramThreadCurrent;

}  // namespace platform::gpu
