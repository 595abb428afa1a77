#pragma once
// Work that runs beside the frames on threads of its own (file reads, save
// jobs): a replay (an input script in force) waits at each frame's end until
// none is in flight, so that the frame on which the game first sees it done
// is the same on every run, however fast or loaded the machine. Players'
// frames never wait for it.
//
// Work counts itself in two ways: an owner whose work has a count of its own
// (the file manager's commands) registers a query at its start-up; a thread
// that runs one operation counts itself from its launch until its result is
// published (BeginBackgroundWork and EndBackgroundWork, on any thread).

#include <cstdint>

namespace Zant::Core {

// True while the owner's work is in flight. Registered once by its owner's
// start-up (registering the same query again does nothing); at most 8.
using BackgroundWorkQuery = bool (*)();
void RegisterBackgroundWork(BackgroundWorkQuery busy);
void UnregisterBackgroundWork(BackgroundWorkQuery busy);

void BeginBackgroundWork();
void EndBackgroundWork();

// True while counted work is in flight or a registered query says so.
bool BackgroundWorkBusy();

// Waits until no background work is in flight, at most `limitMs`; false,
// with a line on standard error, when some is still in flight then.
bool WaitBackgroundWorkIdle(uint32_t limitMs);

}  // namespace Zant::Core
