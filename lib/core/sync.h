#pragma once
// Named kernel mutexes, events and semaphores, and the spin lock on a 32-bit
// flag. Names are "ZantMutex%d_%s", "ZantEv%d_%s" and "ZantSema%d_%s" from
// a per-kind counter and a tag; a mutex or semaphore whose creation failed is
// unusable and every operation on it is skipped. Such a failure is reported
// on standard error and to the creator, since what the object was to guard
// then goes unguarded.

#include <atomic>
#include <cstdint>

#include "platform/os/handle.h"
#include "platform/os/sync.h"

namespace Zant::Core {

// Tells the processor that the thread is spinning, which frees resources of
// its core for the other thread there and slows the spin down.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

inline constexpr const char* kDefaultMutexTag = "LW_NO_NAME";
inline constexpr const char* kDefaultEventTag = "EVTFLG_NO_NAME";
inline constexpr const char* kDefaultSemaphoreTag = "SEMA_NO_NAME";

class CNamedMutex {
public:
    platform::os::Handle handle;
    bool unusable;

    // An embedded record: create in place, close when done. False when the
    // mutex could not be made (the record is then unusable).
    bool create(const char* tag = kDefaultMutexTag);
    void close();
    // A separately allocated record; null when the allocation failed.
    static CNamedMutex* createNew(const char* tag = kDefaultMutexTag);
    static void destroy(CNamedMutex* mutex);  // close and free; null is ignored

    void lock();    // re-entrant for the owning thread
    void unlock();
};

// Locks for the life of a block; a null mutex is skipped.
class CScopedLock {
public:
    explicit CScopedLock(CNamedMutex* mutex) : mMutex(mutex) { if (mMutex) mMutex->lock(); }
    explicit CScopedLock(CNamedMutex& mutex) : CScopedLock(&mutex) {}
    ~CScopedLock() { if (mMutex) mMutex->unlock(); }
    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;

private:
    CNamedMutex* mMutex;
};

// A manual-reset event in a cell of its own; a null cell stands for a missing
// event, a null handle for one whose creation failed (its calls then do
// nothing, and a wait returns at once). The event's state normally lives in
// the cell, so that signalling it touches nothing else.
class CNamedEvent {
public:
    platform::os::Handle handle;
    bool direct;  // the state is in `record.word`
    // After `direct`, so that a job's worker finds the flag and the word on
    // the job's first cache line when it signals the event.
    platform::os::NumberedEventRecord record;

    void set();
    void reset();
    void wait();
    bool isSet() const;  // without waiting
    void close();        // for a cell that is part of its owner
    static void destroy(CNamedEvent* event);  // close and free the cell; null is ignored
};
// Makes the event in a cell that the caller allocated; returns the cell.
// `tagKept`: the tag stays, unchanged, for the life of the process (a
// literal), so no copy of it is kept for the event's name.
CNamedEvent* CreateNamedEvent(CNamedEvent* cell, const char* tag = kDefaultEventTag, bool tagKept = false);
// Allocates the cell and makes the event; null when the cell cannot be had.
CNamedEvent* CreateNamedEvent(const char* tag = kDefaultEventTag);

class CNamedSemaphore {
public:
    platform::os::Handle handle;
    bool unusable;

    // False when the semaphore could not be made (the record is then unusable).
    bool create(int32_t initialCount, int32_t maximumCount, const char* tag = kDefaultSemaphoreTag);
    void close();
    static CNamedSemaphore* createNew(int32_t initialCount, int32_t maximumCount,
                                      const char* tag = kDefaultSemaphoreTag);
    static void destroy(CNamedSemaphore* semaphore);

    void wait();
    void post();
};

// Lock for short sections on a 32-bit flag: 0 free, 1 held, 2 held and
// someone may sleep on it; not re-entrant. A waiter reads the flag a few
// times, pausing twice as long before each read, and takes it when it looks
// free; after that it marks the flag 2 and sleeps on it until a release wakes
// it.
// Sleepers leave the flag's and the section's cache lines with the running
// threads, so that a thread that takes the lock again and again keeps them,
// and a holder that was preempted costs its waiters no processor time.
//
// A release swaps the flag to 0 in one step and wakes one sleeper when it
// swapped out a 2. A plain store would not do: a waiter could mark the flag
// and fall asleep between the release's read and its store, and nobody
// would wake it. A thread that took the lock after sleeping keeps the mark,
// as other sleepers may remain, so every sleeper is woken by some release.
class CSpinLock {
public:
    void acquire() {
        // A compare, never a plain exchange: writing 1 over the 2 of a
        // contended holder would lose the mark of its sleepers, and its
        // release would then wake none of them.
        int32_t free = 0;
        if (mFlag.compare_exchange_strong(free, 1, std::memory_order_acquire, std::memory_order_relaxed)) return;
        acquireContended();
    }
    void release() {
        if (mFlag.exchange(0, std::memory_order_release) == 2) [[unlikely]] wakeOne();
    }
    void init() { mFlag.store(0); }

private:
    void acquireContended();
    void wakeOne();

    std::atomic<int32_t> mFlag{0};
};

class CSpinLockGuard {
public:
    explicit CSpinLockGuard(CSpinLock& lock) : mLock(lock) { mLock.acquire(); }
    ~CSpinLockGuard() { mLock.release(); }
    CSpinLockGuard(const CSpinLockGuard&) = delete;
    CSpinLockGuard& operator=(const CSpinLockGuard&) = delete;

private:
    CSpinLock& mLock;
};

}  // namespace Zant::Core
