// Per-thread message queues: GetMessage, PeekMessage, PostMessage and the
// quit message.

#include "platform/os/clock.h"
#include "platform/os/containers.h"
#include "platform/window/window_internal.h"

namespace platform::window {
namespace {

// Holds the thread's queue; when the thread ends, its windows go with it.
struct ThreadState {
    std::shared_ptr<ThreadQueue> queue;

    ~ThreadState() {
        if (!queue) return;
        RetireThreadWindows(queue.get());
        std::lock_guard<std::mutex> guard(queue->lock);
        queue->alive = false;
        for (PendingCall* call : queue->calls) {
            call->result = false;
            call->done = true;
        }
        queue->calls.clear();
        queue->changed.notify_all();
    }
};

thread_local ThreadState t_state;

void WakeThread(ThreadQueue& queue) {
    queue.changed.notify_all();
    if (!VideoReady()) return;
    SDL_Event wake{};
    wake.type = WakeEventType();
    SDL_PushEvent(&wake);
}

void RunPendingCalls(ThreadQueue& queue) {
    std::unique_lock<std::mutex> guard(queue.lock);
    while (!queue.calls.empty()) {
        PendingCall* call = queue.calls.front();
        queue.calls.pop_front();
        guard.unlock();
        const bool result = (*call->work)();
        guard.lock();
        call->result = result;
        call->done = true;
        queue.changed.notify_all();
    }
}

constexpr int kWakeCheckMs = 10;

bool TakeSdlEvent(SDL_Event* event) {
    return SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
}

// Pulls one SDL event into the ready list; with wait, sleeps until one comes.
// (Not SDL_PollEvent: it reports an empty queue at the end of each of its
// poll cycles even when events were pushed after the cycle began, which would
// let the quit message overtake them.)
bool PumpOneEvent(ThreadQueue& queue, bool wait) {
    SDL_Event event;
    bool got = false;
    if (wait) {
        // Never an endless wait: the main thread's GL calls share the X
        // connection and may read the wake-up SDL sends for a pushed event
        // before this thread's poll sees it. The caller simply waits again.
        got = SDL_WaitEventTimeout(&event, kWakeCheckMs) == 1;
    } else {
        got = TakeSdlEvent(&event);
        if (!got) {
            SDL_PumpEvents();
            got = TakeSdlEvent(&event);
        }
    }
    if (got) TranslateEvent(event, queue.ready);
    return got;
}

void WaitForCalls(ThreadQueue& queue) {
    std::unique_lock<std::mutex> guard(queue.lock);
    queue.changed.wait(guard, [&] { return !queue.calls.empty(); });
}

Message QuitMessage(const ThreadQueue& queue) {
    const auto exitCode = static_cast<uintptr_t>(static_cast<intptr_t>(queue.quitCode));
    return Message{nullptr, kWmQuit, exitCode, 0, platform::os::GetTickCount()};
}

// The next message in arrival order. Cross-thread calls run first; the quit
// message comes only when nothing else is queued, as on Windows.
bool NextMessage(Message* message, bool wait, bool remove) {
    ThreadQueue& queue = CurrentQueue();
    for (;;) {
        RunPendingCalls(queue);
        if (!queue.ready.empty()) {
            *message = queue.ready.front();
            if (remove) queue.ready.pop_front();
            return true;
        }
        if (queue.ownsVideo && PumpOneEvent(queue, false)) continue;
        if (queue.quitPending) {
            *message = QuitMessage(queue);
            if (remove) queue.quitPending = false;
            return true;
        }
        if (!wait) return false;
        if (queue.ownsVideo) {
            PumpOneEvent(queue, true);
        } else {
            WaitForCalls(queue);
        }
    }
}

// Posted messages travel as SDL user events (window 0: the thread itself).
bool PushPosted(uint32_t sdlId, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    SDL_Event event{};
    event.type = PostedEventType();
    event.user.windowID = sdlId;
    event.user.code = static_cast<Sint32>(message);
    event.user.data1 = reinterpret_cast<void*>(wParam);
    event.user.data2 = reinterpret_cast<void*>(lParam);
    return SDL_PushEvent(&event) == 1;
}

bool PostToWindow(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    uint32_t sdlId = 0;
    {
        std::lock_guard<std::mutex> guard(RegistryLock());
        NativeWindow* record = FindLiveWindow(window);
        if (!record) return false;
        sdlId = record->sdlId;
    }
    return PushPosted(sdlId, message, wParam, lParam);
}

// A message for the calling thread itself. A thread that owns SDL video
// sends it through SDL's queue, to keep its place among the window messages.
bool PostToCurrentThread(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ThreadQueue& queue = CurrentQueue();
    if (queue.ownsVideo) return PushPosted(0, message, wParam, lParam);
    queue.ready.push_back(Message{nullptr, message, wParam, lParam, platform::os::GetTickCount()});
    return true;
}

}  // namespace

std::shared_ptr<ThreadQueue> CurrentQueueShared() {
    if (!t_state.queue) t_state.queue = platform::MakeShared<ThreadQueue>();
    return t_state.queue;
}

ThreadQueue& CurrentQueue() { return *CurrentQueueShared(); }

bool IsCurrentQueue(const ThreadQueue* queue) { return t_state.queue.get() == queue; }

bool CallOnThread(ThreadQueue& queue, const ThreadCall& work) {
    PendingCall call{&work, false, false};
    std::unique_lock<std::mutex> guard(queue.lock);
    if (!queue.alive) return false;
    queue.calls.push_back(&call);
    guard.unlock();
    WakeThread(queue);
    guard.lock();
    queue.changed.wait(guard, [&] { return call.done; });
    return call.result;
}

bool GetMessage(Message* message) {
    if (!message) return false;
    NextMessage(message, true, true);
    return message->message != kWmQuit;
}

bool PeekMessage(Message* message, bool remove) {
    if (!message) return false;
    return NextMessage(message, false, remove);
}

bool TranslateMessage(const Message* message) {
    // Characters come from SDL's text input, not from key messages.
    if (!message) return false;
    switch (message->message) {
        case kWmKeyDown:
        case kWmKeyUp:
        case kWmSysKeyDown:
        case kWmSysKeyUp:
            return true;
        default:
            return false;
    }
}

intptr_t DispatchMessage(const Message* message) {
    if (!message || !message->window) return 0;
    WindowProc procedure = nullptr;
    {
        std::lock_guard<std::mutex> guard(RegistryLock());
        NativeWindow* record = FindLiveWindow(message->window);
        if (!record) return 0;
        procedure = record->procedure;
    }
    return procedure(message->window, message->message, message->wParam, message->lParam);
}

bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!window) return PostToCurrentThread(message, wParam, lParam);
    return PostToWindow(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    ThreadQueue& queue = CurrentQueue();
    queue.quitPending = true;
    queue.quitCode = exitCode;
}

intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t, intptr_t) {
    if (message == kWmClose) DestroyWindow(window);
    return 0;
}

}  // namespace platform::window
