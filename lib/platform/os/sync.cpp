/*
 * Implements waitable mutexes, events and semaphores behind handles, and an event held in one
 * atomic word that sleeps on a futex. The three object classes share one pattern: the state
 * changes under mLock, a change that may let a waiter through notifies mChanged, and acquire
 * decides whether a wait succeeds and takes what it needs. Numbered events normally go to the
 * arena, so the event calls look at the kind of handle before they turn to the handle table. The
 * process-wide memory barrier at the end has to be registered with the kernel before use.
 */
#include "platform/os/sync.h"

#include <linux/futex.h>
#include <linux/membarrier.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>

#include "platform/os/kernel_object.h"
#include "platform/os/light_event.h"

namespace platform::os {
namespace {

// Recursive and owned by a thread: the owner may take it again and must
// release it as often; only the owner may release it.
class MutexObject final : public Waitable {
public:
    static constexpr ObjectKind kKind = ObjectKind::kMutex;

    explicit MutexObject(bool initiallyOwned) : Waitable(kKind) {
        if (initiallyOwned) {
            mOwner = pthread_self();
            mCount = 1;
        }
    }

    // The count is tested before the owner because mOwner keeps its old value after the last
    // release and means nothing while mCount is 0. Waiters are notified only by the release that
    // brings the count to 0: after two acquires, the first release leaves 1 and wakes nobody.
    bool releaseByCaller() {
        std::lock_guard guard(mLock);
        if (mCount == 0 || !pthread_equal(mOwner, pthread_self())) return false;
        if (--mCount == 0) mChanged.notify_all();
        return true;
    }

private:
    bool acquire(Clock::time_point) override {
        if (mCount != 0 && !pthread_equal(mOwner, pthread_self())) return false;
        mOwner = pthread_self();
        ++mCount;
        return true;
    }

    pthread_t mOwner{};
    uint32_t mCount = 0;
};

class EventObject final : public Waitable {
public:
    static constexpr ObjectKind kKind = ObjectKind::kEvent;

    EventObject(bool manualReset, bool signalled)
        : Waitable(kKind), mManualReset(manualReset), mSignalled(signalled) {}

    // Resetting notifies nobody, as no waiter can gain from it.
    void set(bool signalled) {
        std::lock_guard guard(mLock);
        mSignalled = signalled;
        if (signalled) mChanged.notify_all();
    }

private:
    // An auto-reset event is cleared by the waiter that gets it, so although set wakes every
    // waiter, one signal lets one through. A manual-reset event stays signalled until set(false).
    bool acquire(Clock::time_point) override {
        if (!mSignalled) return false;
        if (!mManualReset) mSignalled = false;
        return true;
    }

    const bool mManualReset;
    bool mSignalled;
};

class SemaphoreObject final : public Waitable {
public:
    static constexpr ObjectKind kKind = ObjectKind::kSemaphore;

    SemaphoreObject(int32_t count, int32_t maximum) : Waitable(kKind), mCount(count), mMaximum(maximum) {}

    bool post(int32_t count, int32_t* previousCount) {
        std::lock_guard guard(mLock);
        // Written as a subtraction so that a large count cannot overflow: mCount stays between 0
        // and mMaximum. With 3 of 5 in use as the count, posting 3 is refused (3 > 2), and neither
        // mCount nor *previousCount is touched.
        if (count > mMaximum - mCount) return false;
        if (previousCount != nullptr) *previousCount = mCount;
        mCount += count;
        mChanged.notify_all();
        return true;
    }

private:
    bool acquire(Clock::time_point) override {
        if (mCount == 0) return false;
        --mCount;
        return true;
    }

    int32_t mCount;
    const int32_t mMaximum;
};

}  // namespace

Handle CreateMutex(bool initiallyOwned, const char* name) {
    return RegisterObject(new MutexObject(initiallyOwned), name);
}

bool ReleaseMutex(Handle mutex) {
    ObjectRef<MutexObject> object = ObjectAs<MutexObject>(mutex);
    if (object == nullptr) return false;
    if (!object->releaseByCaller()) {
        SetLastError(kErrorNotOwner);
        return false;
    }
    return true;
}

Handle CreateEvent(bool manualReset, bool initiallySignalled, const char* name) {
    return RegisterObject(new EventObject(manualReset, initiallySignalled), name);
}

// Callers must go by the return value, not by *made: true with a null handle means the creation
// was dealt with and failed.
bool CreateOutsideTheArena(bool manualReset, bool initiallySignalled, const char* prefix, uint32_t number,
                           const char* tag, Handle* made) {
    if (StringNamedEventsLive() || !FitsLightEventPrefix(prefix)) {
        char name[256];
        FormatNumberedName(name, prefix, number, tag);
        *made = CreateEvent(manualReset, initiallySignalled, name);
        return true;
    }
    // Asked last because it uses up one of the requested failures; a creation that goes through
    // CreateEvent has already returned.
    if (TakeFailingCreation()) {
        SetLastError(kErrorNotEnoughMemory);
        *made = nullptr;
        return true;
    }
    return false;
}

Handle CreateNumberedEvent(bool manualReset, bool initiallySignalled, const char* prefix, uint32_t number,
                           const char* tag, EventWord* word) {
    // An event made under a name of its own may carry this name: then the
    // name is printed and the two meet in the handle table. So are events of
    // prefixes too long for the arena.
    Handle made = nullptr;
    if (CreateOutsideTheArena(manualReset, initiallySignalled, prefix, number, tag, &made)) return made;
    return CreateLightEvent(manualReset, initiallySignalled, prefix, number, tag, word);
}

bool SetEvent(Handle event) {
    if (IsLightHandle(event)) return SetLightEvent(event, true);
    ObjectRef<EventObject> object = ObjectAs<EventObject>(event);
    if (object == nullptr) return false;
    object->set(true);
    return true;
}

bool ResetEvent(Handle event) {
    if (IsLightHandle(event)) return SetLightEvent(event, false);
    ObjectRef<EventObject> object = ObjectAs<EventObject>(event);
    if (object == nullptr) return false;
    object->set(false);
    return true;
}

Handle CreateSemaphore(int32_t initialCount, int32_t maximumCount, const char* name) {
    // Establishes the range 0 to maximum that the subtraction in post relies on.
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    return RegisterObject(new SemaphoreObject(initialCount, maximumCount), name);
}

bool ReleaseSemaphore(Handle semaphore, int32_t count, int32_t* previousCount) {
    ObjectRef<SemaphoreObject> object = ObjectAs<SemaphoreObject>(semaphore);
    if (object == nullptr) return false;
    // Must be refused here: a negative count would pass the test in post and lower the semaphore.
    if (count <= 0) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    if (!object->post(count, previousCount)) {
        SetLastError(kErrorTooManyPosts);
        return false;
    }
    return true;
}

namespace {

long Futex(const void* address, int operation, uint32_t value, const timespec* timeout) {
    return syscall(SYS_futex, address, operation | FUTEX_PRIVATE_FLAG, value, timeout, nullptr, 0);
}

}  // namespace

// False only on a timeout. True does not prove a wake: the futex call also returns when the word
// no longer equals `undesired` or a signal handler ran, so callers must check their condition
// again. 1500 ms becomes 1 s and 500,000,000 ns.
bool WaitOnAddress(const void* address, uint32_t undesired, uint32_t timeoutMs) {
    if (timeoutMs == kInfinite) {
        Futex(address, FUTEX_WAIT, undesired, nullptr);
        return true;
    }
    const timespec timeout{static_cast<time_t>(timeoutMs / 1000), static_cast<long>(timeoutMs % 1000) * 1'000'000};
    return !(Futex(address, FUTEX_WAIT, undesired, &timeout) != 0 && errno == ETIMEDOUT);
}

// Loops until the word shows the signal or the deadline passes. The signal is tested first in each
// round, so one that arrives just as time runs out still counts. A zero timeout neither reads the
// clock nor sleeps.
uint32_t EventWord::wait(uint32_t timeoutMs) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline{};
    bool deadlineKnown = false;
    for (;;) {
        uint32_t current = state.load(std::memory_order_acquire);
        if (current & kSignalled) {
            if (current & kManualReset) return kWaitObject0;
            // Clears only the signal bit and keeps the waiter count. The exchange fails when
            // another thread took the signal or changed the count, and may fail for no reason,
            // hence the fresh load.
            if (state.compare_exchange_weak(current, current & ~kSignalled, std::memory_order_acquire)) {
                return kWaitObject0;
            }
            continue;
        }
        if (timeoutMs == 0) return kWaitTimeout;
        uint32_t waitMs = kInfinite;
        if (timeoutMs != kInfinite) {
            const Clock::time_point now = Clock::now();
            // Fixed once, so that early wakes do not extend the total wait.
            if (!deadlineKnown) {
                deadline = now + std::chrono::milliseconds(timeoutMs);
                deadlineKnown = true;
            }
            if (now >= deadline) return kWaitTimeout;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            // A remainder under 1 ms is cut to 0, which would make the loop spin until the
            // deadline; sleeping 1 ms avoids that.
            waitMs = static_cast<uint32_t>(left < 1 ? 1 : left);
        }
        // The value slept on includes this waiter. A signal set after this step changes the word,
        // so the futex call returns at once and no wake is lost; another waiter joining merely
        // costs an extra round.
        const uint32_t expected = state.fetch_add(kOneWaiter, std::memory_order_acquire) + kOneWaiter;
        if ((expected & kSignalled) == 0) WaitOnAddress(&state, expected, waitMs);
        state.fetch_sub(kOneWaiter, std::memory_order_relaxed);
    }
}

void WakeByAddressSingle(const void* address) { Futex(address, FUTEX_WAKE, 1, nullptr); }

void WakeByAddressAll(const void* address) { Futex(address, FUTEX_WAKE, INT_MAX, nullptr); }

namespace {

// The kernel refuses the private expedited barrier to a process that has not registered for it, so
// support is queried first and then the process is registered.
bool RegisterProcessWideFence() {
    const long commands = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    if (commands < 0 || (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0) return false;
    return syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
}

}  // namespace

bool ProcessWideFenceAvailable() {
    // The static makes registration happen once, even when several threads ask together.
    static const bool ready = RegisterProcessWideFence();
    return ready;
}

// Call only after ProcessWideFenceAvailable has returned true; the result is not checked here. On
// success, every running thread of the process has passed a full memory barrier by the time this
// returns.
void FlushProcessWriteBuffers() { syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0); }

}  // namespace platform::os
