#include "core/thread.h"

#include <atomic>

#include "core/time_internal.h"
#include "platform/os/sync.h"
#include "platform/os/thread.h"

namespace os = platform::os;

namespace Zant::Core {

namespace {

// --- Per-thread initialisers ----------------------------------------------

// The event this thread's synchronous file transfers wait on.
thread_local os::Handle t_FileWaitEvent = nullptr;

void CloseThreadFileWaitEvent(void*) {
    os::CloseHandle(t_FileWaitEvent);
    t_FileWaitEvent = nullptr;
}

// Unnamed, auto-reset, not signalled. Closed when the thread ends, so that
// threads started and ended during the run leave no handles behind.
void SetUpThreadFileWaitEvent() {
    t_FileWaitEvent = os::CreateEvent(false, false, nullptr);
    if (t_FileWaitEvent) os::AtThreadExit(CloseThreadFileWaitEvent, nullptr);
}

constexpr uint32_t kMaxThreadLocalInitialisers = 8;
constexpr uint32_t kBuiltInThreadLocalInitialisers = 2;

// Entries are written before the count that publishes them.
ThreadLocalInitialiser g_ThreadLocalInitialisers[kMaxThreadLocalInitialisers] = {SetUpThreadTimer,
                                                                                  SetUpThreadFileWaitEvent};
std::atomic<uint32_t> g_ThreadLocalInitialiserCount{kBuiltInThreadLocalInitialisers};

// How many of the list's initialisers have run on this thread.
thread_local uint32_t t_InitialisersRun = 0;

// The main thread's state is set up before the program entry.
struct MainThreadStateSetUp {
    MainThreadStateSetUp() { InitThreadLocalState(); }
} g_MainThreadStateSetUp;

// --- Thread entry -----------------------------------------------------------

uint32_t RunThread(void* argument) {
    InitThreadLocalState();
    static_cast<CThread::Body*>(argument)->run();
    return 0;
}

}  // namespace

void InitThreadLocalState() {
    const uint32_t count = g_ThreadLocalInitialiserCount.load(std::memory_order_acquire);
    while (t_InitialisersRun < count) {
        // Counted before it runs, so an initialiser that sleeps does not
        // start the list again.
        const uint32_t index = t_InitialisersRun++;
        g_ThreadLocalInitialisers[index]();
    }
}

os::Handle GetThreadFileWaitEvent() {
    InitThreadLocalState();
    return t_FileWaitEvent;
}

bool RegisterThreadLocalInitialiser(ThreadLocalInitialiser initialiser) {
    const uint32_t index = g_ThreadLocalInitialiserCount.load(std::memory_order_relaxed);
    if (index == kMaxThreadLocalInitialisers) return false;
    g_ThreadLocalInitialisers[index] = initialiser;
    g_ThreadLocalInitialiserCount.store(index + 1, std::memory_order_release);
    // Global initialisers run in link order, so the main thread may be set up
    // before a later library registers; it catches up here.
    if (t_InitialisersRun != 0) InitThreadLocalState();
    return true;
}

// --- CThread ----------------------------------------------------------------

CThread::CThread(uint32_t (*function)(void*), void* argument, size_t stackSize, bool startNow, const char* name)
    : handle(nullptr), body(nullptr) {
    auto bound = [function, argument] { return function(argument); };
    start(new CallableBody<decltype(bound)>(bound), stackSize, startNow, name);
}

CThread::~CThread() {
    os::CloseHandle(handle);
    delete body;
}

void CThread::start(Body* newBody, size_t stackSize, bool startNow, const char* name) {
    body = newBody;
    // Without a body (its allocation failed) no thread is made, exactly as
    // when the creation itself fails: the handle stays null.
    if (!body) return;
    handle = os::CreateThread(stackSize, RunThread, body, true);
    Zant::Core::SetThreadName(handle, name);
    if (startNow) os::ResumeThread(handle);
}

void CThread::join() {
    os::WaitForSingleObject(handle, os::kInfinite);
}

void SetThreadName(os::Handle thread, const char* name) {
    os::SetThreadName(thread, name);
}

}  // namespace Zant::Core
