#pragma once
// Kernel objects of the platform layer: threads, mutexes, events, semaphores
// and waitable timers are all reached through one opaque handle, waited on
// with WaitForSingleObject and closed with CloseHandle, as the engine expects.

#include <cstdint>

namespace platform::os {

// Opaque: a slot of the layer's handle table and the generation of that slot,
// never the object's address. A handle that has been closed stays refused
// even after its slot serves another object.
struct HandleValue;
using Handle = HandleValue*;

inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;

enum WaitResult : uint32_t {
    kWaitObject0 = 0,
    kWaitAbandoned = 0x80,
    kWaitTimeout = 0x102,
    kWaitFailed = 0xFFFFFFFFu,
};

// Error numbers reported through GetLastError (the Windows values the engine tests).
inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorPathNotFound = 3;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorHandleEof = 38;
inline constexpr uint32_t kErrorFileExists = 80;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorDiskFull = 112;
inline constexpr uint32_t kErrorFileTooLarge = 223;
inline constexpr uint32_t kErrorAlreadyExists = 183;
inline constexpr uint32_t kErrorNotOwner = 288;
inline constexpr uint32_t kErrorTooManyPosts = 298;
inline constexpr uint32_t kErrorInvalidAddress = 487;

// The calling thread's last error, set by the calls of this layer.
uint32_t GetLastError();
void SetLastError(uint32_t error);

// Waits until the object is signalled or the time-out (milliseconds) passes.
// A thread handle is signalled when the thread has ended; a mutex is taken
// (recursively) by the waiter; an auto-reset event, a semaphore count or an
// auto-reset timer is consumed by the waiter that it releases.
uint32_t WaitForSingleObject(Handle handle, uint32_t timeoutMs);

// Releases the caller's reference; the object goes with its last handle.
// Closing null or an already closed handle fails (kErrorInvalidHandle), as
// does waiting on one.
bool CloseHandle(Handle handle);

// For tests: the calling thread's next `count` creations of kernel objects
// fail as when memory runs out (null, kErrorNotEnoughMemory).
void DebugFailObjectCreations(int count);

}  // namespace platform::os
