#pragma once
// The engine's thread object. Every thread of the program except the main
// thread is a CThread: created suspended, named for debuggers, then started.
// Its entry routine sets up the thread's per-thread engine state before the
// body runs.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "platform/os/handle.h"

namespace Zant::Core {

class CThread {
public:
    // The body: called once on the new thread; its result is dropped.
    class Body {
    public:
        virtual ~Body() = default;
        virtual uint32_t run() = 0;
    };

    CThread(uint32_t (*function)(void*), void* argument, size_t stackSize, bool startNow, const char* name);
    template <class Callable>
    CThread(Callable callable, size_t stackSize, bool startNow, const char* name) : handle(nullptr), body(nullptr) {
        start(new CallableBody<Callable>(std::move(callable)), stackSize, startNow, name);
    }
    ~CThread();  // closes the handle; does not wait for the thread
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    void join();

    platform::os::Handle handle;
    Body* body;

private:
    template <class Callable>
    class CallableBody final : public Body {
    public:
        explicit CallableBody(Callable c) : mCallable(std::move(c)) {}
        uint32_t run() override {
            if constexpr (std::is_void_v<decltype(mCallable())>) {
                mCallable();
                return 0;
            } else {
                return static_cast<uint32_t>(mCallable());
            }
        }

    private:
        Callable mCallable;
    };

    void start(Body* body, size_t stackSize, bool startNow, const char* name);
};

// Names a thread for debuggers.
void SetThreadName(platform::os::Handle thread, const char* name);

// Sets up the calling thread's engine state (its sleep timer and the other
// per-thread records) and registers their release at thread exit, by running
// the per-thread initialisers in registration order. CThread's entry routine
// calls it; the main thread calls it before the program entry; a thread made
// otherwise gets it on its first SleepMicroseconds. A second call on the same
// thread does nothing (except to run initialisers registered since).
void InitThreadLocalState();

// The calling thread's file-wait event: unnamed and auto-reset, made when the
// thread starts; the synchronous file transfers wait on it.
platform::os::Handle GetThreadFileWaitEvent();

// Adds an initialiser to the end of the per-thread list; the sleep-timer
// set-up and the file-wait event are always the first two. Register from a global initialiser, before
// other threads start; the calling thread, if already set up, runs it at
// once. False when the list is full.
using ThreadLocalInitialiser = void (*)();
bool RegisterThreadLocalInitialiser(ThreadLocalInitialiser initialiser);

}  // namespace Zant::Core
