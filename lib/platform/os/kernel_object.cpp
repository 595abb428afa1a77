#include "platform/os/kernel_object.h"

#include <sys/prctl.h>

#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace platform::os {
namespace {

thread_local uint32_t tLastError = kErrorSuccess;

// Linux lets a sleeping thread wake up to 50 us late so that wake-ups can be
// grouped. The engine's short sleeps wait on timers and need their due times
// kept closely, as a raised Windows timer resolution keeps them: a thread
// that waits for a timer drops that slack, once.
void WakeUpPrecisely() {
    thread_local bool precise = false;
    if (precise) return;
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    precise = true;
}

// The open handles (with how many are open on each object) and, per kind, the
// names of live objects. One lock keeps opening by name and closing the last
// handle from crossing each other.
class ObjectTable {
public:
    Handle enter(KernelObject* object, const char* name) {
        std::lock_guard guard(mLock);
        if (name != nullptr && name[0] != '\0') {
            Names& names = mNames[static_cast<int>(object->kind)];
            if (auto found = names.find(name); found != names.end()) {
                KernelObject* existing = found->second;
                existing->retain();
                ++mHandles[existing];
                delete object;
                SetLastError(kErrorAlreadyExists);
                return existing;
            }
            object->name = strdup(name);
            if (object->name == nullptr) {
                delete object;
                SetLastError(kErrorNotEnoughMemory);
                return nullptr;
            }
            names.emplace(object->name, object);
        }
        mHandles.emplace(object, 1);
        SetLastError(kErrorSuccess);
        return object;
    }

    // False when the handle is not open.
    bool close(Handle handle) {
        std::lock_guard guard(mLock);
        auto found = mHandles.find(handle);
        if (found == mHandles.end()) return false;
        if (--found->second == 0) {
            mHandles.erase(found);
            if (handle->name != nullptr) mNames[static_cast<int>(handle->kind)].erase(handle->name);
        }
        return true;
    }

private:
    template <class Key, class Value>
    using Map = std::unordered_map<Key, Value, std::hash<Key>, std::equal_to<Key>,
                                   SystemAllocator<std::pair<const Key, Value>>>;
    using Names = Map<std::string_view, KernelObject*>;

    std::mutex mLock;
    Map<KernelObject*, uint32_t> mHandles;
    Names mNames[kObjectKindCount];
};

// Never destroyed: detached threads and the main thread's exit routines close
// handles while the process exits.
ObjectTable& Objects() {
    alignas(ObjectTable) static unsigned char storage[sizeof(ObjectTable)];
    static ObjectTable* table = new (storage) ObjectTable();
    return *table;
}

}  // namespace

KernelObject::~KernelObject() { std::free(name); }

Handle RegisterObject(KernelObject* object, const char* name) {
    if (object == nullptr) {
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }
    return Objects().enter(object, name);
}

uint32_t GetLastError() { return tLastError; }
void SetLastError(uint32_t error) { tLastError = error; }

uint32_t WaitForSingleObject(Handle handle, uint32_t timeoutMs) {
    if (handle == nullptr) {
        SetLastError(kErrorInvalidHandle);
        return kWaitFailed;
    }
    // The wait keeps the object alive should its last handle be closed meanwhile.
    handle->retain();
    uint32_t result = handle->wait(timeoutMs);
    handle->release();
    return result;
}

bool CloseHandle(Handle handle) {
    if (handle == nullptr || !Objects().close(handle)) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    handle->release();
    return true;
}

uint32_t Waitable::wait(uint32_t timeoutMs) {
    const Clock::time_point deadline = timeoutMs == kInfinite
        ? Clock::time_point::max()
        : Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock guard(mLock);
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (acquire(now)) return kWaitObject0;
        if (now >= deadline) return kWaitTimeout;
        const Clock::time_point signalTime = selfSignalTime();
        if (signalTime != Clock::time_point::max()) WakeUpPrecisely();
        const Clock::time_point wake = std::min(deadline, signalTime);
        if (wake == Clock::time_point::max()) {
            mChanged.wait(guard);
        } else {
            mChanged.wait_until(guard, wake);
        }
    }
}

}  // namespace platform::os
