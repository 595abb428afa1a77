#include "platform/os/thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/os/kernel_object.h"

namespace platform::os {
namespace {

// Linux nice values for the engine's priorities, lowest to highest.
constexpr int kNiceByPriority[] = {10, 5, 0, -5, -10};

// Routines registered with AtThreadExit, newest first, on the C heap so that
// they outlive the engine heap on the main thread.
class ExitRoutines {
public:
    ~ExitRoutines() { runAll(); }

    void add(void (*routine)(void*), void* argument) {
        auto* entry = static_cast<Entry*>(std::malloc(sizeof(Entry)));
        if (entry == nullptr) return;
        *entry = {routine, argument, mNewest};
        mNewest = entry;
    }

    // A routine may register another one; that one runs too.
    void runAll() {
        while (Entry* entry = mNewest) {
            mNewest = entry->next;
            entry->routine(entry->argument);
            std::free(entry);
        }
    }

private:
    struct Entry {
        void (*routine)(void*);
        void* argument;
        Entry* next;
    };
    Entry* mNewest = nullptr;
};

// Routines of AtEveryThreadStart; a slot once set stays.
constexpr int kMaxStartRoutines = 8;
std::atomic<void (*)()> gStartRoutines[kMaxStartRoutines];

void RunStartRoutines() {
    for (auto& slot : gStartRoutines) {
        void (*routine)() = slot.load(std::memory_order_acquire);
        if (routine == nullptr) break;
        routine();
    }
}

// Its destructor runs the routines of threads that CreateThread did not make,
// the main thread's among them when the process exits.
thread_local ExitRoutines tExitRoutines;

class ThreadObject final : public Waitable {
public:
    static constexpr ObjectKind kKind = ObjectKind::kThread;

    ThreadObject(ThreadRoutine routine, void* argument, bool suspended)
        : Waitable(kKind), mRoutine(routine), mArgument(argument), mSuspendCount(suspended ? 1 : 0) {}

    // The last reference may be dropped by the thread itself as it ends.
    ~ThreadObject() override {
        if (!mStarted) return;
        if (pthread_equal(mThread, pthread_self())) {
            pthread_detach(mThread);
        } else {
            pthread_join(mThread, nullptr);
        }
    }

    // Starts the thread (held at its gate when suspended) and waits until it
    // has told its id.
    bool start(size_t stackSize) {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        // A Windows thread's stack size is only its first commit: the stack
        // never reserves less than the program's default, and engine threads
        // that ask for 16 KiB are written with that in mind. Only larger
        // requests change the size here.
        size_t defaultSize = 0;
        pthread_attr_getstacksize(&attributes, &defaultSize);
        if (stackSize > defaultSize) {
            const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
            pthread_attr_setstacksize(&attributes, (stackSize + page - 1) / page * page);
        }
        retain();  // the running thread's own reference
        const int error = pthread_create(&mThread, &attributes, &ThreadObject::entry, this);
        pthread_attr_destroy(&attributes);
        if (error != 0) {
            release();
            return false;
        }
        mStarted = true;
        std::unique_lock guard(mLock);
        mChanged.wait(guard, [this] { return mId != 0; });
        return true;
    }

    int32_t resume() {
        std::lock_guard guard(mLock);
        const int32_t previous = mSuspendCount;
        if (mSuspendCount > 0 && --mSuspendCount == 0) mChanged.notify_all();
        return previous;
    }

    uint32_t exitCode() {
        std::lock_guard guard(mLock);
        return mEnded ? mExitCode : kStillActive;
    }

    // The thread while it runs; false (last error set) once it has ended.
    bool running() {
        std::lock_guard guard(mLock);
        if (mEnded) SetLastError(kErrorInvalidHandle);
        return !mEnded;
    }

    pthread_t native() const { return mThread; }
    uint64_t id() const { return mId; }

    bool setPriority(int priority) {
        if (!running()) return false;
        // Raising needs privileges that a game does not have: the value is
        // kept all the same and the call succeeds, as nothing depends on it.
        setpriority(PRIO_PROCESS, static_cast<id_t>(mId), kNiceByPriority[priority - kPriorityLowest]);
        std::lock_guard guard(mLock);
        mPriority = priority;
        return true;
    }

    int priority() {
        std::lock_guard guard(mLock);
        return mPriority;
    }

private:
    // Ends the thread's life as a kernel object from the destructor of the
    // thread's first thread-local object, which runs after every other one:
    // whoever waits for the thread sees its thread-local state (the window
    // layer's windows, the exit routines) already gone.
    struct EndOfThread {
        ThreadObject* thread = nullptr;
        ~EndOfThread() {
            if (!thread) return;
            thread->finish();
            thread->release();
        }
    };

    static void* entry(void* self) {
        auto* thread = static_cast<ThreadObject*>(self);
        // The id goes to the creator first: registering the destructor of a
        // thread-local object takes the dynamic loader's lock, which a library
        // being loaded on another thread holds for the whole load (the
        // graphics driver's, at start-up, for some hundred milliseconds). The
        // creator goes on meanwhile; only this thread waits.
        thread->tellId();
        thread_local EndOfThread endOfThread;
        endOfThread.thread = thread;
        thread->run();
        return nullptr;
    }

    void finish() {
        tExitRoutines.runAll();
        std::lock_guard guard(mLock);
        mEnded = true;
        mChanged.notify_all();
    }

    void tellId() {
        std::lock_guard guard(mLock);
        mId = static_cast<uint64_t>(gettid());
        mChanged.notify_all();
    }

    void run() {
        {
            std::unique_lock guard(mLock);
            mChanged.wait(guard, [this] { return mSuspendCount == 0; });
        }
        RunStartRoutines();
        const uint32_t exitCode = mRoutine(mArgument);
        // Before the thread-local objects go, so that they may still be used.
        tExitRoutines.runAll();
        std::lock_guard guard(mLock);
        mExitCode = exitCode;
    }

    bool acquire(Clock::time_point) override { return mEnded; }

    const ThreadRoutine mRoutine;
    void* const mArgument;
    pthread_t mThread{};
    bool mStarted = false;
    uint64_t mId = 0;
    int32_t mSuspendCount;
    bool mEnded = false;
    uint32_t mExitCode = kStillActive;
    int mPriority = kPriorityNormal;
};

ObjectRef<ThreadObject> RunningThread(Handle handle) {
    ObjectRef<ThreadObject> thread = ObjectAs<ThreadObject>(handle);
    if (thread == nullptr || !thread->running()) return {};
    return thread;
}

uint64_t ToMask(const cpu_set_t& set) {
    uint64_t mask = 0;
    for (int cpu = 0; cpu < 64; ++cpu) {
        if (CPU_ISSET(cpu, &set)) mask |= uint64_t{1} << cpu;
    }
    return mask;
}

uint64_t SetAffinity(pthread_t thread, uint64_t mask) {
    const uint32_t processors = GetProcessorCount();
    if (processors < 64) mask &= (uint64_t{1} << processors) - 1;
    cpu_set_t previous;
    if (mask == 0 || pthread_getaffinity_np(thread, sizeof previous, &previous) != 0) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    cpu_set_t wanted;
    CPU_ZERO(&wanted);
    for (int cpu = 0; cpu < 64; ++cpu) {
        if (mask & (uint64_t{1} << cpu)) CPU_SET(cpu, &wanted);
    }
    if (pthread_setaffinity_np(thread, sizeof wanted, &wanted) != 0) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    return ToMask(previous);
}

// Voluntary and forced context switches of the calling thread so far.
long ContextSwitches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

}  // namespace

Handle CreateThread(size_t stackSize, ThreadRoutine routine, void* argument, bool suspended) {
    if (routine == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    auto* thread = new ThreadObject(routine, argument, suspended);
    if (thread != nullptr && !thread->start(stackSize)) {
        delete thread;
        thread = nullptr;
    }
    return RegisterObject(thread, nullptr);
}

int32_t ResumeThread(Handle thread) {
    ObjectRef<ThreadObject> object = ObjectAs<ThreadObject>(thread);
    return object != nullptr ? object->resume() : -1;
}

bool GetExitCodeThread(Handle thread, uint32_t* exitCode) {
    ObjectRef<ThreadObject> object = ObjectAs<ThreadObject>(thread);
    if (object == nullptr) return false;
    if (exitCode == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    *exitCode = object->exitCode();
    return true;
}

bool SetThreadName(Handle thread, const char* name) {
    ObjectRef<ThreadObject> object = RunningThread(thread);
    if (object == nullptr) return false;
    if (name == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    char shortName[16] = {};
    std::strncpy(shortName, name, sizeof shortName - 1);
    return pthread_setname_np(object->native(), shortName) == 0;
}

bool GetThreadName(Handle thread, char* buffer, size_t size) {
    ObjectRef<ThreadObject> object = RunningThread(thread);
    if (object == nullptr) return false;
    char name[16] = {};
    if (pthread_getname_np(object->native(), name, sizeof name) != 0) return false;
    if (buffer == nullptr || std::strlen(name) >= size) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    std::strcpy(buffer, name);
    return true;
}

uint64_t GetThreadId(Handle thread) {
    ObjectRef<ThreadObject> object = ObjectAs<ThreadObject>(thread);
    return object != nullptr ? object->id() : 0;
}

uint64_t GetCurrentThreadId() { return static_cast<uint64_t>(gettid()); }

bool SetThreadPriority(Handle thread, int priority) {
    ObjectRef<ThreadObject> object = ObjectAs<ThreadObject>(thread);
    if (object == nullptr) return false;
    if (priority < kPriorityLowest || priority > kPriorityHighest) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    return object->setPriority(priority);
}

int GetThreadPriority(Handle thread) {
    ObjectRef<ThreadObject> object = ObjectAs<ThreadObject>(thread);
    return object != nullptr ? object->priority() : kPriorityError;
}

uint64_t SetThreadAffinityMask(Handle thread, uint64_t mask) {
    ObjectRef<ThreadObject> object = RunningThread(thread);
    return object != nullptr ? SetAffinity(object->native(), mask) : 0;
}

uint64_t SetCurrentThreadAffinityMask(uint64_t mask) { return SetAffinity(pthread_self(), mask); }

static_assert(sizeof(ProcessorSet) >= sizeof(cpu_set_t));

bool GetCurrentThreadProcessors(ProcessorSet* set) {
    if (set == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    cpu_set_t current;
    if (pthread_getaffinity_np(pthread_self(), sizeof current, &current) != 0) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    std::memset(set->bits, 0, sizeof set->bits);
    std::memcpy(set->bits, &current, sizeof current);
    return true;
}

bool SetCurrentThreadProcessors(const ProcessorSet& set) {
    cpu_set_t wanted;
    std::memcpy(&wanted, set.bits, sizeof wanted);
    if (pthread_setaffinity_np(pthread_self(), sizeof wanted, &wanted) != 0) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    return true;
}

uint32_t GetProcessorCount() {
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<uint32_t>(count) : 1;
}

uint32_t GetUsableProcessorCount() {
    // The set of the calling thread: read before any thread is bound on its
    // own (at start-up, from the main thread), it is the process's.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<uint32_t>(count);
    }
    return GetProcessorCount();
}

void Sleep(uint32_t ms) {
    if (ms == 0) {
        sched_yield();
        return;
    }
    timespec remaining{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

bool SwitchToThread() {
    const long before = ContextSwitches();
    sched_yield();
    return ContextSwitches() != before;
}

void AtThreadExit(void (*routine)(void*), void* argument) {
    if (routine != nullptr) tExitRoutines.add(routine, argument);
}

bool AtEveryThreadStart(void (*routine)()) {
    if (routine == nullptr) return false;
    for (auto& slot : gStartRoutines) {
        void (*expected)() = nullptr;
        if (slot.compare_exchange_strong(expected, routine, std::memory_order_acq_rel)) return true;
    }
    return false;
}

}  // namespace platform::os
