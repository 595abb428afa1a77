#pragma once
// Native threads. A thread is created suspended or running, can be named for
// debuggers, prioritised and bound to processors, and its handle is waitable
// (signalled when the thread has ended).

#include <cstddef>
#include <cstdint>

#include "platform/os/handle.h"

namespace platform::os {

using ThreadRoutine = uint32_t (*)(void* argument);

// Creates a thread running routine(argument). A stack size of 0, or one
// smaller than the default, takes the default: as on Windows, where the size
// asked for is a first commit and the stack never reserves less than the
// program's default. Null on failure.
Handle CreateThread(size_t stackSize, ThreadRoutine routine, void* argument, bool suspended);
// Lets a suspended thread run. Returns the previous suspend count (1 or 0),
// or -1 on failure.
int32_t ResumeThread(Handle thread);
// The routine's result once the thread has ended, kStillActive before.
inline constexpr uint32_t kStillActive = 259;
bool GetExitCodeThread(Handle thread, uint32_t* exitCode);

// Names the thread for debuggers and tools (the system keeps 15 characters).
bool SetThreadName(Handle thread, const char* name);
bool GetThreadName(Handle thread, char* buffer, size_t size);

uint64_t GetThreadId(Handle thread);
uint64_t GetCurrentThreadId();

// Priorities as the engine names them, from -2 (lowest) to 2 (highest).
enum ThreadPriority : int { kPriorityLowest = -2, kPriorityBelowNormal = -1, kPriorityNormal = 0,
                            kPriorityAboveNormal = 1, kPriorityHighest = 2 };
inline constexpr int kPriorityError = 0x7FFFFFFF;  // GetThreadPriority on a bad handle
bool SetThreadPriority(Handle thread, int priority);
int GetThreadPriority(Handle thread);

// Binds the thread to the processors of the mask (bit n = processor n).
// Returns the previous mask, 0 on failure.
uint64_t SetThreadAffinityMask(Handle thread, uint64_t mask);
uint64_t SetCurrentThreadAffinityMask(uint64_t mask);
uint32_t GetProcessorCount();
// The processors the process may run on (its affinity, as taskset or a
// container's processor set leaves it), at least 1: what pools of worker
// threads are sized by, since threads beyond it only take turns.
uint32_t GetUsableProcessorCount();

// The calling thread's whole processor set, beyond the 64 processors a mask
// holds, so that a temporary binding can be undone exactly.
struct ProcessorSet {
    alignas(8) unsigned char bits[128];
};
bool GetCurrentThreadProcessors(ProcessorSet* set);
bool SetCurrentThreadProcessors(const ProcessorSet& set);

void Sleep(uint32_t ms);  // 0 yields the rest of the time slice
bool SwitchToThread();    // true when another thread was ready to run

// Routines run on a thread's exit, in reverse order of registration, on the
// thread that registered them (threads made by CreateThread and the main
// thread at process exit).
void AtThreadExit(void (*routine)(void*), void* argument);

// Routines run at the start of every thread that CreateThread makes, on that
// thread, before its own routine, in order of registration (at most 8; false
// when full). Process-wide and never removed: for per-thread set-up that
// must come before any code of the thread runs, such as a signal stack.
bool AtEveryThreadStart(void (*routine)());

}  // namespace platform::os
