#pragma once
// Delayed deletion: objects kept alive for a number of frames after their
// owner let go of them, so that work already recorded against them (render
// commands, GPU buffers, frame contexts) can finish first. Main thread only.
//
//   g_DelayDeleteMgr->push<CDelayDeleteMgr::CDelayDelete<Foo>>(foo, 3);
//
// An entry pushed with n frames survives n updates and releases its object
// during the (n + 1)-th. When there is no memory to keep it waiting, it
// releases its object at once.

#include <cstddef>
#include <cstdint>
#include <new>

#include "core/memory/free_list.h"

namespace Zant::Core::Memory {

class CDelayDeleteMgr {
public:
    class CDelayDeleteBase {
    public:
        virtual ~CDelayDeleteBase() = default;
        // Counts one frame down; false when the entry has released its object
        // and itself.
        virtual bool tick() = 0;
    };

    // Owns the object and deletes it.
    template <class T>
    class CDelayDelete;
    // Holds one intrusive reference (RefCountForIntrusivePtr, through
    // intrusive_ptr_add_ref/_release) and drops it.
    template <class T>
    class CDelayDeleteIntrusive;

    CDelayDeleteMgr();
    ~CDelayDeleteMgr();  // flushes
    CDelayDeleteMgr(const CDelayDeleteMgr&) = delete;
    CDelayDeleteMgr& operator=(const CDelayDeleteMgr&) = delete;

    // Without memory for the entry the object is let go at once, as if its
    // frames had run out: it is never lost. An intrusive object keeps the
    // references its owners hold.
    template <class Entry, class T>
    void push(T* object, int32_t frames) {
        if (Entry* entry = new Entry(object, frames)) {
            append(entry);
            return;
        }
        alignas(Entry) unsigned char storage[sizeof(Entry)];
        releaseAtOnce(::new (storage) Entry(object, frames));
    }

    // Once per frame: every entry counts down; those run out release their
    // objects. The others keep their push order.
    void update();
    // Updates until no entry is left.
    void flush();

    // Entries waiting.
    uint32_t count() const { return mCount; }

private:
    void append(CDelayDeleteBase* entry);
    // Destroys an entry made in place (not in its pool), which lets its
    // object go.
    static void releaseAtOnce(CDelayDeleteBase* entry);

    CDelayDeleteBase** mEntries;
    uint32_t mCount;
    uint32_t mCapacity;
};

namespace DelayDeleteDetail {

// Entries of one type share one thread-safe free list; the deleting
// destructor gives the slot back.
template <class Entry>
class CPooled : public CDelayDeleteMgr::CDelayDeleteBase {
public:
    static void* operator new(size_t) noexcept { return freeList().alloc(); }
    static void operator delete(void* slot) noexcept { freeList().free(slot); }

private:
    static CFreeListThreadSafe<Entry, 256>& freeList() {
        static CFreeListThreadSafe<Entry, 256> list;
        return list;
    }
};

// Frames left, counted down by tick; the entry deletes itself when they have
// run out.
template <class Entry>
class CCountdown : public CPooled<Entry> {
public:
    explicit CCountdown(int32_t frames) : mFramesLeft(frames) {}
    bool tick() override {
        const int32_t frames = mFramesLeft--;
        if (frames > 0) return true;
        delete this;
        return false;
    }

private:
    int32_t mFramesLeft;
};

}  // namespace DelayDeleteDetail

template <class T>
class CDelayDeleteMgr::CDelayDelete final : public DelayDeleteDetail::CCountdown<CDelayDelete<T>> {
public:
    CDelayDelete(T* object, int32_t frames) : DelayDeleteDetail::CCountdown<CDelayDelete>(frames), mObject(object) {}
    ~CDelayDelete() override { delete mObject; }

private:
    T* mObject;
};

template <class T>
class CDelayDeleteMgr::CDelayDeleteIntrusive final
    : public DelayDeleteDetail::CCountdown<CDelayDeleteIntrusive<T>> {
public:
    CDelayDeleteIntrusive(T* object, int32_t frames)
        : DelayDeleteDetail::CCountdown<CDelayDeleteIntrusive>(frames), mObject(object) {
        if (mObject) intrusive_ptr_add_ref(mObject);
    }
    ~CDelayDeleteIntrusive() override {
        if (mObject) intrusive_ptr_release(mObject);
    }

private:
    T* mObject;
};

}  // namespace Zant::Core::Memory

extern Zant::Core::Memory::CDelayDeleteMgr* g_DelayDeleteMgr;
