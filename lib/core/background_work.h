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

// Settled polls (a replay's): a poll of background work that is still in
// flight (a file handle's isBusy, a save worker's poll) waits for it to end
// before it answers, so that work is always over when it is first asked
// about, however fast or loaded the machine, as on one that does it at
// once. A poll on a thread of the work's own never waits. Off unless a
// replay turns it on.
void SetBackgroundPollsSettled(bool on);
bool BackgroundPollsSettled();
// A settled poll waits this long at most; then it answers as things stand.
inline constexpr uint32_t kSettledPollLimitMs = 60000;

// Waits until no background work is in flight, at most `limitMs`; false,
// with a line on standard error, when some is still in flight then.
bool WaitBackgroundWorkIdle(uint32_t limitMs);

}  // namespace Zant::Core
