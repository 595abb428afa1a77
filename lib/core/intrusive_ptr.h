#pragma once
// Intrusive reference counting: a 32-bit count inside the object, changed
// with atomic add and subtract. The holder that drops it to 0 destroys the
// object through its virtual deleting destructor, which may hand the object
// back to its pool.

#include <atomic>
#include <cstdint>
#include <utility>

namespace Zant::Core {

// Pooled classes give themselves an operator new and delete of their own. On
// a speculatively devirtualised path GCC takes the base's deleting destructor
// for the one that runs and reports a mismatch; the virtual destructor always
// reaches the pooled class's.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

template <class T>
class RefCountForIntrusivePtr {
public:
    RefCountForIntrusivePtr() = default;
    RefCountForIntrusivePtr(const RefCountForIntrusivePtr&) : mRefCount(0) {}  // a copy starts unowned
    RefCountForIntrusivePtr& operator=(const RefCountForIntrusivePtr&) { return *this; }
    virtual ~RefCountForIntrusivePtr() = default;

    void addRef() { mRefCount.fetch_add(1, std::memory_order_relaxed); }
    void release() {
        if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    int32_t refCount() const { return mRefCount.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> mRefCount{0};
};

#pragma GCC diagnostic pop

template <class T>
void intrusive_ptr_add_ref(RefCountForIntrusivePtr<T>* object) {
    object->addRef();
}
template <class T>
void intrusive_ptr_release(RefCountForIntrusivePtr<T>* object) {
    object->release();
}

// Holds one counted reference to a T (or none).
template <class T>
class intrusive_ptr {
public:
    intrusive_ptr() = default;
    intrusive_ptr(T* object, bool addReference = true) : mObject(object) {  // NOLINT: implicit, like the engine's
        if (mObject && addReference) intrusive_ptr_add_ref(mObject);
    }
    intrusive_ptr(const intrusive_ptr& other) : intrusive_ptr(other.mObject) {}
    intrusive_ptr(intrusive_ptr&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
    ~intrusive_ptr() {
        if (mObject) intrusive_ptr_release(mObject);
    }
    intrusive_ptr& operator=(const intrusive_ptr& other) {
        intrusive_ptr(other).swap(*this);
        return *this;
    }
    intrusive_ptr& operator=(intrusive_ptr&& other) noexcept {
        intrusive_ptr(std::move(other)).swap(*this);
        return *this;
    }
    intrusive_ptr& operator=(T* object) {
        intrusive_ptr(object).swap(*this);
        return *this;
    }

    void reset() { intrusive_ptr().swap(*this); }
    void swap(intrusive_ptr& other) noexcept { std::swap(mObject, other.mObject); }
    // Gives up the reference without releasing it.
    T* detach() { return std::exchange(mObject, nullptr); }

    T* get() const { return mObject; }
    T& operator*() const { return *mObject; }
    T* operator->() const { return mObject; }
    explicit operator bool() const { return mObject != nullptr; }
    bool operator==(const intrusive_ptr& other) const { return mObject == other.mObject; }

private:
    T* mObject = nullptr;
};

}  // namespace Zant::Core
