#pragma once
// Mutexes (recursive, owned by a thread), events (manual or auto reset) and
// semaphores. Names are process-local labels: creating an object under a
// name that a live object of the same kind already carries opens that object
// and sets the last error to kErrorAlreadyExists.

#include <cstdint>

#include "platform/os/handle.h"

namespace platform::os {

Handle CreateMutex(bool initiallyOwned, const char* name);
bool ReleaseMutex(Handle mutex);  // false when the caller does not own it

Handle CreateEvent(bool manualReset, bool initiallySignalled, const char* name);
bool SetEvent(Handle event);
bool ResetEvent(Handle event);

Handle CreateSemaphore(int32_t initialCount, int32_t maximumCount, const char* name);
// Adds `count` to the semaphore; fails (kErrorTooManyPosts) past the maximum.
bool ReleaseSemaphore(Handle semaphore, int32_t count, int32_t* previousCount);

// Waiting on an address, for locks and events that live in a 32-bit word of
// their own. WaitOnAddress blocks while the word at `address` holds
// `undesired`, until a wake for that address or the time-out (milliseconds)
// passes. It may also return for no reason, so callers look at the word
// again. False on time-out. The word must be 4-byte aligned.
bool WaitOnAddress(const void* address, uint32_t undesired, uint32_t timeoutMs);
void WakeByAddressSingle(const void* address);
void WakeByAddressAll(const void* address);

}  // namespace platform::os
