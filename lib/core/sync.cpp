#include "core/sync.h"

#include <cstdio>

#include "core/memory/heap.h"
#include "platform/os/sync.h"
#include "platform/os/thread.h"

namespace Zant::Core {

namespace {

// Every kernel object name is printed into a buffer of this size; longer
// names are cut to 255 characters.
constexpr size_t kNameBufferSize = 256;

// Per-kind name counters. Objects are made on several threads, so each
// creation takes its number with one atomic step.
std::atomic<uint32_t> g_MutexNameCounter{0};
std::atomic<uint32_t> g_EventNameCounter{0};
std::atomic<uint32_t> g_SemaphoreNameCounter{0};

struct ObjectName {
    char text[kNameBufferSize];
};

ObjectName TakeName(const char* prefix, std::atomic<uint32_t>& counter, const char* tag) {
    ObjectName name;
    const uint32_t number = counter.fetch_add(1);
    std::snprintf(name.text, sizeof name.text, "%s%d_%s", prefix, static_cast<int>(number), tag);
    return name;
}

// An unusable lock leaves its owner's data unguarded: that must not pass
// unseen.
void ReportUnusable(const char* kind, const ObjectName& name) {
    std::fprintf(stderr, "Cannot make the %s %s (error %u): what it guards is not guarded.\n", kind, name.text,
                 platform::os::GetLastError());
}

// Records live in the engine heap; a failed allocation gives null and takes
// no number, since the name is only printed once the record exists.
template <class Record>
Record* AllocateRecord() {
    return static_cast<Record*>(MemAlloc(sizeof(Record)));
}

}  // namespace

// --- Spin lock -------------------------------------------------------------

namespace {

// A waiter that finds the flag held reads it again a few times, waiting
// twice as long before each read (1, 2, 4, 8 pauses: some 15 pauses in all,
// about as long as a short section and a hand-over take), and then sleeps.
// Few reads, spread out, leave the flag's cache line with its holder, so
// that a thread that takes the lock again and again keeps it on its core; a
// waiter that read it at every pause pulled it away on nearly every call.
constexpr uint32_t kReadsBeforeSleeping = 4;

}  // namespace

void CSpinLock::acquireContended() {
    uint32_t pauses = 1;
    for (uint32_t read = 0; read < kReadsBeforeSleeping; ++read, pauses *= 2) {
        for (uint32_t pause = 0; pause < pauses; ++pause) CpuRelax();
        int32_t state = mFlag.load(std::memory_order_relaxed);
        if (state == 0 && mFlag.compare_exchange_weak(state, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
            return;
        }
    }
    // From here the flag says that someone may sleep on it, so the release
    // that frees it wakes one. The sleep returns at once when the flag is no
    // longer 2 by then, so a release between the mark and the sleep is seen.
    // A woken sleeper marks the flag again at once: should the lock be held
    // again, it sleeps on, and the next release wakes one of the sleepers.
    while (mFlag.exchange(2, std::memory_order_acquire) != 0) {
        platform::os::WaitOnAddress(&mFlag, 2, platform::os::kInfinite);
    }
}

void CSpinLock::wakeOne() { platform::os::WakeByAddressSingle(&mFlag); }

// --- Mutex ---------------------------------------------------------------

bool CNamedMutex::create(const char* tag) {
    const ObjectName name = TakeName("ZantMutex", g_MutexNameCounter, tag);
    handle = platform::os::CreateMutex(false, name.text);
    unusable = handle == nullptr;
    if (unusable) ReportUnusable("mutex", name);
    return !unusable;
}

void CNamedMutex::close() {
    if (!unusable) platform::os::CloseHandle(handle);
}

CNamedMutex* CNamedMutex::createNew(const char* tag) {
    CNamedMutex* mutex = AllocateRecord<CNamedMutex>();
    if (mutex) mutex->create(tag);
    return mutex;
}

void CNamedMutex::destroy(CNamedMutex* mutex) {
    if (!mutex) return;
    mutex->close();
    MemFree(mutex);
}

void CNamedMutex::lock() {
    if (!unusable) platform::os::WaitForSingleObject(handle, platform::os::kInfinite);
}

void CNamedMutex::unlock() {
    if (!unusable) platform::os::ReleaseMutex(handle);
}

// --- Event ---------------------------------------------------------------

void CNamedEvent::set() {
    if (direct) {
        record.word.set();
    } else {
        platform::os::SetEvent(handle);
    }
}

void CNamedEvent::reset() {
    if (direct) {
        record.word.reset();
    } else {
        platform::os::ResetEvent(handle);
    }
}

void CNamedEvent::wait() {
    if (direct) {
        record.word.wait(platform::os::kInfinite);
    } else {
        platform::os::WaitForSingleObject(handle, platform::os::kInfinite);
    }
}

bool CNamedEvent::isSet() const {
    if (direct) return record.word.isSet();
    return platform::os::WaitForSingleObject(handle, 0) == platform::os::kWaitObject0;
}

void CNamedEvent::close() {
    if (direct) {
        platform::os::CloseNumberedEventIn(&record, handle);
    } else {
        platform::os::CloseHandle(handle);
    }
    direct = false;
}

void CNamedEvent::destroy(CNamedEvent* event) {
    if (!event) return;
    event->close();
    MemFree(event);
}

// Jobs make and drop an event each, so the name is not printed: the event
// lives in the cell, and the platform forms its name only when someone
// looks for it.
CNamedEvent* CreateNamedEvent(CNamedEvent* cell, const char* tag, bool tagKept) {
    if (!cell) return nullptr;
    const uint32_t number = g_EventNameCounter.fetch_add(1);
    // Every engine event is manual-reset and starts not signalled.
    cell->handle = platform::os::CreateNumberedEventIn(&cell->record, true, false, "ZantEv", number, tag, tagKept);
    cell->direct = cell->handle && (platform::os::IsRecordEventHandle(cell->handle) ||
                                    platform::os::GetEventWord(cell->handle) == &cell->record.word);
    return cell;
}

CNamedEvent* CreateNamedEvent(const char* tag) {
    return CreateNamedEvent(AllocateRecord<CNamedEvent>(), tag);
}

// --- Semaphore -----------------------------------------------------------

bool CNamedSemaphore::create(int32_t initialCount, int32_t maximumCount, const char* tag) {
    const ObjectName name = TakeName("ZantSema", g_SemaphoreNameCounter, tag);
    handle = platform::os::CreateSemaphore(initialCount, maximumCount, name.text);
    unusable = handle == nullptr;
    if (unusable) ReportUnusable("semaphore", name);
    return !unusable;
}

void CNamedSemaphore::close() {
    if (!unusable) platform::os::CloseHandle(handle);
}

CNamedSemaphore* CNamedSemaphore::createNew(int32_t initialCount, int32_t maximumCount, const char* tag) {
    CNamedSemaphore* semaphore = AllocateRecord<CNamedSemaphore>();
    if (semaphore) semaphore->create(initialCount, maximumCount, tag);
    return semaphore;
}

void CNamedSemaphore::destroy(CNamedSemaphore* semaphore) {
    if (!semaphore) return;
    semaphore->close();
    MemFree(semaphore);
}

void CNamedSemaphore::wait() {
    if (!unusable) platform::os::WaitForSingleObject(handle, platform::os::kInfinite);
}

void CNamedSemaphore::post() {
    if (!unusable) platform::os::ReleaseSemaphore(handle, 1, nullptr);
}

}  // namespace Zant::Core
