#pragma once
// Loading the system's OpenGL driver (for a software renderer: the driver and
// its code generator, some hundred megabytes of shared objects to map and
// relocate) is most of what making the first GL-capable window costs. A
// program that knows it will make one can have the driver loaded on a
// thread of its own while it starts its other parts; the first window then
// finds the driver in memory. Nothing else changes: the window, its context
// and every message come as before, and the first GL-capable window waits
// for the loading to finish before it is made, so that the driver is never
// started twice at once.

namespace platform::window {

// The software OpenGL driver (Mesa's llvmpipe, which every run under a
// virtual X server draws with) frees a fence on the drawing thread as soon as
// it reads the fence as signalled, while the rasteriser thread that
// signalled it may still be unlocking the fence's mutex: those late writes
// into freed memory corrupt the C library's heap (aborts such as
// "malloc(): smallbin double linked list corrupted", the more often the
// busier the machine). Rasterising on the drawing thread itself leaves no
// other thread to signal. Unless the environment already sets it, this sets
// the driver's rasteriser thread count (LP_NUM_THREADS) to 0; other drivers
// ignore it. The environment must not be written once threads run: the
// program calls it first thing, before PrepareGraphicsDriver.
void PrepareGraphicsDriverOptions();

// Starts loading the driver, once per process, and returns at once. Where no
// driver can be loaded this way nothing happens and the window loads its own
// as it always did.
void PrepareGraphicsDriver();

// Waits until a loading that PrepareGraphicsDriver started has finished;
// returns at once when none was started. A program that may end before its
// first window (a second instance turned away) calls it before it returns
// from main: the driver's libraries register their exit handlers as they
// load, and an exit runs those before any registered earlier, so an exit in
// the middle of the loading would destroy what the loading is still making.
void AwaitGraphicsDriver();

}  // namespace platform::window
