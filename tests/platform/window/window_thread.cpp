/*
 * Makes a window and runs its message loop on a separate thread, while a test thread watches and
 * steers it. The window is entered in a global map, through which the static procedure finds the
 * object it belongs to. Messages flow out through received_, guarded by lock_, with changed_
 * waking whoever waits. Work flows in through run(), which posts it as a message and waits for the
 * procedure to carry it out. A quit message ends the loop, after which join() or the destructor
 * collects the thread.
 */
#include "tests/platform/window/window_thread.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>

namespace window_test {
namespace {

// Long enough for a loaded CI machine; only a broken loop waits this long.
constexpr auto kPatience = std::chrono::seconds(20);

std::mutex g_threadsLock;
std::map<pw::WindowHandle, WindowThread*> g_threads;

// Null for a window not yet in the map, as while CreateWindow is still running; messages arriving
// then are handled but not recorded.
WindowThread* ThreadOf(pw::WindowHandle window) {
    std::lock_guard<std::mutex> guard(g_threadsLock);
    auto found = g_threads.find(window);
    return found == g_threads.end() ? nullptr : found->second;
}

// Owned jointly by run() and the posted message, so that work finishing after run() has stopped
// waiting still has a lock and a flag to use.
struct Work {
    std::function<void()> work;
    std::mutex lock;
    std::condition_variable doneChanged;
    bool done = false;
};

}  // namespace

// Looks only at the variable; an address that no server answers still counts as a display.
bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

std::string UniqueTitle(const char* what) {
    std::random_device random;
    return std::string("zant-test-") + what + "-" + std::to_string(random()) + std::to_string(random());
}

WindowThread::WindowThread() : WindowThread(Options{}) {}

WindowThread::WindowThread(Options options) : options_(options), title_(UniqueTitle("window")) {
    // Started in the body, when the other members are already initialised, because threadMain uses
    // them at once.
    thread_ = std::thread([this] { threadMain(); });
    // Without a time limit: the thread always gets there, with a window or
    // without, and window() and the destructor read what it set only then.
    // (Under a sanitizer on a busy machine the first window, which loads
    // the window system's and the GL libraries, can take longer than any
    // patience meant for messages.)
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return started_; });
}

WindowThread::~WindowThread() {
    // Posted, not destroyed directly, because only the owning thread may destroy the window.
    if (window_) pw::PostMessage(window_, pw::kWmClose, 0, 0);
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> guard(g_threadsLock);
    // Only after the thread has ended, since the procedure looks itself up here until then.
    // Without a window the key is null and nothing is erased.
    g_threads.erase(window_);
}

void WindowThread::threadMain() {
    const pw::InstanceHandle instance = pw::GetModuleHandle();
    const pw::WindowClass windowClass{pw::kCsOwnDc | pw::kCsHRedraw | pw::kCsVRedraw,
                                      &WindowThread::Procedure,
                                      instance,
                                      pw::LoadIcon(instance, 101),
                                      pw::LoadIcon(instance, 101),
                                      nullptr,
                                      title_.c_str()};
    pw::WindowHandle window = nullptr;
    if (pw::RegisterClass(windowClass)) {
        window = pw::CreateWindow(pw::kWsExAppWindow, title_.c_str(), title_.c_str(), options_.style, options_.x,
                                  options_.y, options_.width, options_.height, nullptr, instance);
    }
    if (window) {
        std::lock_guard<std::mutex> guard(g_threadsLock);
        // Entered before the window is shown, so that the messages caused by showing it are
        // recorded.
        g_threads[window] = this;
    }
    if (window && options_.show) {
        pw::ShowWindow(window, pw::kSwShow);
        pw::SetForegroundWindow(window);
        pw::SetFocus(window);
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        window_ = window;
        started_ = true;
        // Without a window there is no loop to wait for, and join() can return at once.
        loopEnded_ = !window;
    }
    changed_.notify_all();
    if (!window) return;

    pw::Message message{};
    while (pw::GetMessage(&message)) {
        pw::TranslateMessage(&message);
        pw::DispatchMessage(&message);
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        // GetMessage gave false for the quit message, whose wParam carries the exit code.
        exitCode_ = static_cast<int>(message.wParam);
        loopEnded_ = true;
    }
    changed_.notify_all();
}

intptr_t WindowThread::Procedure(pw::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    WindowThread* self = ThreadOf(window);
    // Recorded before it is handled, so a waiting test may wake while the handling is still going
    // on.
    if (self) self->record(Received{window, message, wParam, lParam});
    if (self && self->options_.inspect) self->options_.inspect(message, wParam, lParam);
    switch (message) {
        case kRunOnThread: {
            // Takes over the pointer that run() gave away and frees it when the block ends.
            std::unique_ptr<std::shared_ptr<Work>> holder(reinterpret_cast<std::shared_ptr<Work>*>(wParam));
            Work& work = **holder;
            work.work();
            // Declared after holder and so released first: holder may be the last owner of the
            // Work that contains this mutex.
            std::lock_guard<std::mutex> guard(work.lock);
            work.done = true;
            work.doneChanged.notify_all();
            return 0;
        }
        case pw::kWmClose:
            if (self && !self->options_.closeQuits) break;
            pw::PostQuitMessage(0);
            return 0;
        case pw::kWmDestroy: pw::PostQuitMessage(0); return 0;
        default: break;
    }
    return pw::DefWindowProc(window, message, wParam, lParam);
}

void WindowThread::record(const Received& message) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        received_.push_back(message);
    }
    changed_.notify_all();
}

bool WindowThread::waitUntil(const std::function<bool()>& done) {
    std::unique_lock<std::mutex> guard(lock_);
    // The condition runs with lock_ held, so it must not call received() or clearReceived(), which
    // would lock it again. False after 20 seconds without success.
    return changed_.wait_for(guard, kPatience, done);
}

std::vector<Received> WindowThread::received() const {
    std::lock_guard<std::mutex> guard(lock_);
    return received_;
}

std::vector<Received> WindowThread::received(uint32_t message) const {
    std::vector<Received> matching;
    for (const Received& one : received()) {
        if (one.message == message) matching.push_back(one);
    }
    return matching;
}

void WindowThread::clearReceived() {
    std::lock_guard<std::mutex> guard(lock_);
    received_.clear();
}

bool WindowThread::waitFor(const std::function<bool(const std::vector<Received>&)>& done) {
    // Reads received_ directly, as waitUntil already holds the lock.
    return waitUntil([&] { return done(received_); });
}

bool WindowThread::waitForMessage(uint32_t message, size_t count) {
    return waitFor([&](const std::vector<Received>& received) {
        return static_cast<size_t>(std::count_if(received.begin(), received.end(),
                                                 [&](const Received& one) { return one.message == message; })) >=
               count;
    });
}

bool WindowThread::run(const std::function<void()>& work) {
    auto shared = std::make_shared<Work>();
    shared->work = work;
    // A message carries only integers, so the shared pointer travels as the address of a heap
    // copy.
    auto* holder = new std::shared_ptr<Work>(shared);
    if (!pw::PostMessage(window_, kRunOnThread, reinterpret_cast<uintptr_t>(holder), 0)) {
        // A refused message never reaches the procedure, so the copy is still ours to free.
        delete holder;
        return false;
    }
    std::unique_lock<std::mutex> guard(shared->lock);
    // False means only that the wait ran out; the work may still run later. Calling run() on the
    // window thread would wait for a loop that cannot turn.
    return shared->doneChanged.wait_for(guard, kPatience, [&] { return shared->done; });
}

bool WindowThread::join() {
    // The time limit applies to this wait, since joining a thread has none.
    if (!waitUntil([this] { return loopEnded_; })) return false;
    // Its windows go when the thread ends.
    if (thread_.joinable()) thread_.join();
    return true;
}

}  // namespace window_test
