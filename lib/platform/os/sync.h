#pragma once
// Mutexes (recursive, owned by a thread), events (manual or auto reset) and
// semaphores. Names are process-local labels: creating an object under a
// name that a live object of the same kind already carries opens that object
// and sets the last error to kErrorAlreadyExists.

#include <atomic>
#include <cstdint>

#include "platform/os/handle.h"

namespace platform::os {

void WakeByAddressSingle(const void* address);
void WakeByAddressAll(const void* address);

// A full memory barrier on every running thread of the process, for
// protocols whose frequent side orders a store before a load with a compiler
// barrier alone and whose rare side pays for both: a store the frequent side
// made before this returns is seen by the caller, or the frequent side's
// later load sees what the caller stored before the call. Only when
// ProcessWideFenceAvailable(), which is the same all through a process.
bool ProcessWideFenceAvailable();
void FlushProcessWriteBuffers();

// The state of an event in one 32-bit word, so that an event can live in its
// owner's memory (see CreateNumberedEvent) and be signalled there without a
// handle. Bit 0: signalled; bit 31: manual reset; the bits between count the
// threads waiting.
struct EventWord {
    static constexpr uint32_t kSignalled = 1;
    static constexpr uint32_t kManualReset = 0x80000000u;
    static constexpr uint32_t kOneWaiter = 2;
    static constexpr uint32_t kWaiters = ~(kSignalled | kManualReset);

    std::atomic<uint32_t> state;

    void init(bool manualReset, bool signalled) {
        state.store((manualReset ? kManualReset : 0) | (signalled ? kSignalled : 0), std::memory_order_relaxed);
    }
    // A manual-reset event wakes every waiter, an auto-reset one a single one.
    // Setting a signalled event changes nothing, so it is only read: threads
    // that wait by reading the word keep their copy of it.
    void set() {
        if (state.load(std::memory_order_acquire) & kSignalled) return;
        const uint32_t before = state.fetch_or(kSignalled, std::memory_order_release);
        if ((before & kSignalled) != 0 || (before & kWaiters) == 0) return;
        if (before & kManualReset) {
            WakeByAddressAll(&state);
        } else {
            WakeByAddressSingle(&state);
        }
    }
    void reset() {
        if (state.load(std::memory_order_relaxed) & kSignalled) state.fetch_and(~kSignalled, std::memory_order_relaxed);
    }
    // Looks without waiting and without taking an auto-reset signal.
    bool isSet() const { return (state.load(std::memory_order_acquire) & kSignalled) != 0; }
    // kWaitObject0, or kWaitTimeout when the time-out (milliseconds) passed;
    // an auto-reset signal is taken.
    uint32_t wait(uint32_t timeoutMs);
};

Handle CreateMutex(bool initiallyOwned, const char* name);
bool ReleaseMutex(Handle mutex);  // false when the caller does not own it

Handle CreateEvent(bool manualReset, bool initiallySignalled, const char* name);
// CreateEvent under the name "<prefix><number>_<tag>" (the number in decimal,
// the whole cut to 255 characters), for callers that number their events:
// the name is not printed, and the event is cheap to make, signal and close.
// A creation under a name finds it like any other event. The caller keeps
// the numbers of live events apart; should another event carry the name
// already, it is opened only when it was made under a name of its own.
// With a word, the event's state lives there: the caller may signal, reset
// and wait on the word directly, and keeps it until it has closed the handle
// (handles opened by name then carry on with a copy of the state).
Handle CreateNumberedEvent(bool manualReset, bool initiallySignalled, const char* prefix, uint32_t number,
                           const char* tag, EventWord* word = nullptr);
// A numbered event kept in its creator's memory: the word that holds its
// state and the parts of its name. The creator keeps the record, and does not
// touch it, until it has closed the event's handle.
struct NumberedEventRecord {
    EventWord word;
    uint32_t number;
    const char* prefix;  // kept by the layer for the life of the process
    const char* tag;
    Handle twin;  // the event that opening it by name made, if any
};
// CreateNumberedEvent over a record: making and closing the event touch the
// record and one word of the layer's, and nothing else; only a creation under
// its name, which opens it, makes the layer's own record of it. The event's
// state is in record->word, as with CreateNumberedEvent over a word.
// `textsKept` says that prefix and tag stay, unchanged, for the life of the
// process (literals): the layer then keeps no copy of them.
Handle CreateNumberedEventIn(NumberedEventRecord* record, bool manualReset, bool initiallySignalled,
                             const char* prefix, uint32_t number, const char* tag, bool textsKept = false);
// The bits that mark a handle CreateNumberedEventIn gave that keeps the
// state in its record's word.
inline constexpr uint64_t kRecordEventHandleBits = (uint64_t{1} << 63) | (uint64_t{1} << 61);
// Whether the handle is one CreateNumberedEventIn gave that keeps the state
// in its record's word (without looking the record up).
inline bool IsRecordEventHandle(Handle event) {
    return (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(event)) & kRecordEventHandleBits) ==
           kRecordEventHandleBits;
}
// Closes a numbered event made over `record` (CloseHandle of its creator's
// handle): for an event kept in the record this skips the look-up of the
// record through the handle, since the creator names it.
bool CloseNumberedEventIn(NumberedEventRecord* record, Handle event);
// The word that holds the state of a numbered event made over one; null for
// any other handle (a numbered event whose name met an event made under a
// name of its own is such an event: its state is reached by its handle).
EventWord* GetEventWord(Handle event);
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

}  // namespace platform::os
