#pragma once
// Inside the OS layer: the objects behind a Handle, their open-handle and name
// tables, and the wait shared by every waitable kind. Not for engine code.
//
// The layer's own bookkeeping lives on the C heap (malloc), not on the
// engine heap that replaces operator new: handles are still closed while the
// process exits, after the engine heap has been released.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include "platform/os/handle.h"

namespace platform::os {

// An allocator for the layer's tables that takes its memory from malloc.
template <class T>
struct SystemAllocator {
    using value_type = T;
    SystemAllocator() = default;
    template <class U>
    SystemAllocator(const SystemAllocator<U>&) {}
    T* allocate(size_t count) {
        if (void* memory = std::malloc(count * sizeof(T))) return static_cast<T*>(memory);
        throw std::bad_alloc();
    }
    void deallocate(T* pointer, size_t) { std::free(pointer); }
    template <class U>
    bool operator==(const SystemAllocator<U>&) const { return true; }
};

enum class ObjectKind : uint8_t { kThread, kMutex, kEvent, kSemaphore, kTimer, kInstanceLock };
inline constexpr int kObjectKindCount = 6;

// What a Handle stands for. Each open handle holds one reference (however
// often a named object was opened through it); a running thread and a call in
// progress hold one more, so the object outlives them.
struct KernelObject {
    explicit KernelObject(ObjectKind kind) : kind(kind) {}
    virtual ~KernelObject();
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    // WaitForSingleObject on this object.
    virtual uint32_t wait(uint32_t timeoutMs) = 0;

    void retain() { mReferences.fetch_add(1, std::memory_order_relaxed); }
    void release() {
        if (mReferences.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

    static void* operator new(size_t size) noexcept { return std::malloc(size); }
    static void operator delete(void* pointer) noexcept { std::free(pointer); }

    const ObjectKind kind;
    char* name = nullptr;  // malloc'd, set while the object is in a name table

private:
    std::atomic<uint32_t> mReferences{1};
};

// Enters a freshly made object (one reference, owned by the new handle) in the
// handle table. With a non-empty name, a live object of the same kind under
// that name is opened instead (the fresh one is discarded): its handle is
// returned again, holding one more open, and the last error becomes
// kErrorAlreadyExists; otherwise kErrorSuccess. A null object (its allocation
// failed) gives null and kErrorNotEnoughMemory.
Handle RegisterObject(KernelObject* object, const char* name);

// The object behind an open handle with one more reference, or null (last
// error kErrorInvalidHandle) for null, a closed or a made-up handle.
KernelObject* RetainObject(Handle handle);

// A counted reference to the object behind a handle, for the length of one
// call: a handle closed meanwhile on another thread cannot free the object
// under the call.
template <class T>
class ObjectRef {
public:
    ObjectRef() = default;
    explicit ObjectRef(T* retained) : mObject(retained) {}
    ~ObjectRef() {
        if (mObject != nullptr) mObject->release();
    }
    ObjectRef(ObjectRef&& other) noexcept : mObject(other.mObject) { other.mObject = nullptr; }
    ObjectRef(const ObjectRef&) = delete;
    ObjectRef& operator=(const ObjectRef&) = delete;
    ObjectRef& operator=(ObjectRef&&) = delete;

    T* operator->() const { return mObject; }
    T* get() const { return mObject; }
    explicit operator bool() const { return mObject != nullptr; }
    friend bool operator==(const ObjectRef& ref, std::nullptr_t) { return ref.mObject == nullptr; }

private:
    T* mObject = nullptr;
};

// The object behind the handle as kind T, or an empty reference (last error
// kErrorInvalidHandle).
template <class T>
ObjectRef<T> ObjectAs(Handle handle) {
    KernelObject* object = RetainObject(handle);
    if (object == nullptr) return {};
    if (object->kind != T::kKind) {
        object->release();
        SetLastError(kErrorInvalidHandle);
        return {};
    }
    return ObjectRef<T>(static_cast<T*>(object));
}

// A kernel object that waiters block on until it is signalled.
class Waitable : public KernelObject {
public:
    using KernelObject::KernelObject;
    uint32_t wait(uint32_t timeoutMs) final;

protected:
    using Clock = std::chrono::steady_clock;

    // With mLock held: whether the object is signalled for the calling thread;
    // when it is, the waiter takes what it consumes (a mutex's ownership, an
    // auto-reset signal, a semaphore count).
    virtual bool acquire(Clock::time_point now) = 0;
    // With mLock held: when the object becomes signalled by itself (an armed
    // timer), or time_point::max() when only another thread can signal it.
    virtual Clock::time_point selfSignalTime() const { return Clock::time_point::max(); }

    std::mutex mLock;
    std::condition_variable mChanged;  // notified whenever the state changes
};

}  // namespace platform::os
