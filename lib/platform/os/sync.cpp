#include "platform/os/sync.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>

#include "platform/os/kernel_object.h"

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

    void set(bool signalled) {
        std::lock_guard guard(mLock);
        mSignalled = signalled;
        if (signalled) mChanged.notify_all();
    }

private:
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

bool SetEvent(Handle event) {
    ObjectRef<EventObject> object = ObjectAs<EventObject>(event);
    if (object == nullptr) return false;
    object->set(true);
    return true;
}

bool ResetEvent(Handle event) {
    ObjectRef<EventObject> object = ObjectAs<EventObject>(event);
    if (object == nullptr) return false;
    object->set(false);
    return true;
}

Handle CreateSemaphore(int32_t initialCount, int32_t maximumCount, const char* name) {
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    return RegisterObject(new SemaphoreObject(initialCount, maximumCount), name);
}

bool ReleaseSemaphore(Handle semaphore, int32_t count, int32_t* previousCount) {
    ObjectRef<SemaphoreObject> object = ObjectAs<SemaphoreObject>(semaphore);
    if (object == nullptr) return false;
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

bool WaitOnAddress(const void* address, uint32_t undesired, uint32_t timeoutMs) {
    if (timeoutMs == kInfinite) {
        Futex(address, FUTEX_WAIT, undesired, nullptr);
        return true;
    }
    const timespec timeout{static_cast<time_t>(timeoutMs / 1000), static_cast<long>(timeoutMs % 1000) * 1'000'000};
    return !(Futex(address, FUTEX_WAIT, undesired, &timeout) != 0 && errno == ETIMEDOUT);
}

void WakeByAddressSingle(const void* address) { Futex(address, FUTEX_WAKE, 1, nullptr); }

void WakeByAddressAll(const void* address) { Futex(address, FUTEX_WAKE, INT_MAX, nullptr); }

}  // namespace platform::os
