/*
 * Exercises platform::os thread handles from creation to exit: exit codes, suspension, names,
 * priority, processor binding, stack size and exit routines. Tests usually pass the address of a
 * local callable to StartThread, so that callable has to outlive the thread; Join then waits,
 * reads the exit code and closes the handle. Where a live target is needed, ParkedThread holds one
 * blocked on an event until the test's scope ends. Tests that rebind the calling thread do so
 * inside a temporary std::thread, which keeps the test runner's own binding unchanged.
 */
#include "platform/os/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/sync.h"
#include "tests/fixtures/wait.h"

namespace os = platform::os;
using namespace std::chrono_literals;

namespace {

// A thread made by CreateThread that runs `Body` and waits at the end.
template <class Body>
os::Handle StartThread(Body* body, bool suspended = false, size_t stackSize = 0) {
    // The lambda captures nothing, so it converts to a plain function pointer, and the callable's
    // address travels as the void* argument. Nothing is copied: `body` must stay alive until the
    // thread returns.
    return os::CreateThread(stackSize, [](void* argument) { return (*static_cast<Body*>(argument))(); }, body,
                            suspended);
}

// Waits for the thread and returns its exit code.
uint32_t Join(os::Handle thread) {
    // EXPECT is used because ASSERT needs a function returning void. After a failed wait the
    // handle is still closed.
    EXPECT_EQ(os::WaitForSingleObject(thread, 20'000), os::kWaitObject0);
    uint32_t exitCode = 0;
    EXPECT_TRUE(os::GetExitCodeThread(thread, &exitCode));
    EXPECT_TRUE(os::CloseHandle(thread));
    return exitCode;
}

// A thread that runs until the test lets it go.
class ParkedThread {
public:
    // The event is manual-reset and starts unsignalled. The thread is started in the constructor
    // body, once mRelease and mBody are both initialised, because it uses them at once.
    ParkedThread() : mRelease(os::CreateEvent(true, false, nullptr)) {
        mHandle = StartThread(&mBody);
    }
    ~ParkedThread() {
        // The order matters: signal, wait for the thread to end, then close the event. Closing it
        // earlier would take it away from a thread still waiting on it.
        os::SetEvent(mRelease);
        Join(mHandle);
        os::CloseHandle(mRelease);
    }
    os::Handle handle() const { return mHandle; }

private:
    os::Handle mRelease;
    // Captures `this`, so the object has to stay at one address while its thread runs.
    std::function<uint32_t()> mBody = [this] { return os::WaitForSingleObject(mRelease, os::kInfinite); };
    os::Handle mHandle = nullptr;
};

TEST(ThreadTest, ExitCodeIsStillActiveUntilTheRoutineReturns) {
    ParkedThread parked;
    uint32_t exitCode = 0;
    ASSERT_TRUE(os::GetExitCodeThread(parked.handle(), &exitCode));
    EXPECT_EQ(exitCode, os::kStillActive);
    // A running thread's handle is not signalled, so even a short wait has to time out.
    EXPECT_EQ(os::WaitForSingleObject(parked.handle(), 30), os::kWaitTimeout);

    auto answer = [] { return uint32_t{42}; };
    EXPECT_EQ(Join(StartThread(&answer)), 42u);
}

TEST(ThreadTest, SuspendedThreadWaitsForResume) {
    std::atomic<bool> ran{false};
    auto body = [&] {
        ran = true;
        return uint32_t{7};
    };
    os::Handle thread = StartThread(&body, true);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(os::GetThreadId(thread), 0u);  // known before it runs
    // The timeout shows that the thread has not ended, and the flag below that its body never
    // started.
    EXPECT_EQ(os::WaitForSingleObject(thread, 50), os::kWaitTimeout);
    EXPECT_FALSE(ran.load());

    // The result is the suspend count before the call: 1 for a thread created suspended, 0 below
    // for one that was never suspended.
    EXPECT_EQ(os::ResumeThread(thread), 1);
    EXPECT_EQ(Join(thread), 7u);
    EXPECT_TRUE(ran.load());

    auto quick = [] { return uint32_t{0}; };
    os::Handle running = StartThread(&quick);
    EXPECT_EQ(os::ResumeThread(running), 0);
    Join(running);
}

TEST(ThreadTest, IdsMatchBetweenCreatorAndThread) {
    std::atomic<uint64_t> seen{0};
    auto body = [&] {
        seen = os::GetCurrentThreadId();
        return uint32_t{0};
    };
    os::Handle thread = StartThread(&body);
    // The id is read before Join, which closes the handle.
    const uint64_t id = os::GetThreadId(thread);
    Join(thread);
    EXPECT_EQ(seen.load(), id);
    EXPECT_NE(id, os::GetCurrentThreadId());
    EXPECT_EQ(os::GetThreadId(nullptr), 0u);
}

TEST(ThreadTest, NamesAreCutToFifteenCharactersAndSeenBySystemTools) {
    ParkedThread parked;
    // The name has 17 characters, so the last two, "tr", are dropped and 15 remain.
    ASSERT_TRUE(os::SetThreadName(parked.handle(), "VirtualVBlankIntr"));
    char name[32] = {};
    ASSERT_TRUE(os::GetThreadName(parked.handle(), name, sizeof name));
    EXPECT_STREQ(name, "VirtualVBlankIn");

    // Linux lists each thread under its kernel thread id, so this path only opens if GetThreadId
    // returns that id.
    std::ifstream comm("/proc/self/task/" + std::to_string(os::GetThreadId(parked.handle())) + "/comm");
    std::string shown;
    std::getline(comm, shown);
    EXPECT_EQ(shown, "VirtualVBlankIn");

    // Four bytes cannot hold 15 characters and a terminator; the call has to fail rather than
    // return a shortened name.
    char small[4] = {};
    EXPECT_FALSE(os::GetThreadName(parked.handle(), small, sizeof small));
    EXPECT_FALSE(os::SetThreadName(parked.handle(), nullptr));
}

TEST(ThreadTest, EndedThreadCannotBeNamedOrBound) {
    auto body = [] { return uint32_t{0}; };
    os::Handle thread = StartThread(&body);
    // Waits directly instead of calling Join, because the handle must stay open for the calls on
    // the ended thread.
    ASSERT_EQ(os::WaitForSingleObject(thread, 20'000), os::kWaitObject0);
    EXPECT_FALSE(os::SetThreadName(thread, "late"));
    EXPECT_EQ(os::SetThreadAffinityMask(thread, 1), 0u);
    os::CloseHandle(thread);
}

TEST(ThreadTest, PriorityIsKeptForEveryLevel) {
    ParkedThread parked;
    EXPECT_EQ(os::GetThreadPriority(parked.handle()), os::kPriorityNormal);
    // Normal comes last, so the rejected value below can be shown to leave the priority at normal.
    for (int priority : {os::kPriorityHighest, os::kPriorityLowest, os::kPriorityAboveNormal,
                         os::kPriorityBelowNormal, os::kPriorityNormal}) {
        EXPECT_TRUE(os::SetThreadPriority(parked.handle(), priority)) << priority;
        EXPECT_EQ(os::GetThreadPriority(parked.handle()), priority);
    }
    EXPECT_FALSE(os::SetThreadPriority(parked.handle(), 3));
    EXPECT_EQ(os::GetLastError(), os::kErrorInvalidParameter);
    EXPECT_EQ(os::GetThreadPriority(parked.handle()), os::kPriorityNormal);
    EXPECT_EQ(os::GetThreadPriority(nullptr), os::kPriorityError);
}

TEST(ThreadTest, AffinityMaskIsAppliedAndThePreviousOneReturned) {
    ParkedThread parked;
    const uint32_t processors = os::GetProcessorCount();
    ASSERT_GE(processors, 1u);

    // Bits past the machine's processors are dropped.
    const uint64_t original = os::SetThreadAffinityMask(parked.handle(), ~uint64_t{0});
    ASSERT_NE(original, 0u);
    // Each call returns the mask it replaces. Putting `original` back therefore reveals which bits
    // of the all-ones request were really applied.
    const uint64_t all = os::SetThreadAffinityMask(parked.handle(), original);
    ASSERT_NE(all, 0u);
    // Shifting a 64-bit value by 64 is undefined, hence the guard. With 8 processors, `all >> 8`
    // must be 0.
    if (processors < 64) {
        EXPECT_EQ(all >> processors, 0u);
    }

    // Isolates the lowest set bit by ANDing with the two's complement negation: 0b1100 gives
    // 0b0100. A processor from the original mask is known to be allowed.
    const uint64_t lowest = original & (~original + 1);
    EXPECT_EQ(os::SetThreadAffinityMask(parked.handle(), lowest), original);
    EXPECT_EQ(os::SetThreadAffinityMask(parked.handle(), original), lowest);

    if (processors < 64) {
        // The only bit set is just past the last processor, so nothing is left to bind to and the
        // call fails.
        EXPECT_EQ(os::SetThreadAffinityMask(parked.handle(), uint64_t{1} << processors), 0u);
        EXPECT_EQ(os::GetLastError(), os::kErrorInvalidParameter);
    }
    EXPECT_EQ(os::SetThreadAffinityMask(nullptr, 1), 0u);
}

TEST(ThreadTest, CurrentThreadAffinity) {
    std::thread([] {
        const uint64_t original = os::SetCurrentThreadAffinityMask(~uint64_t{0});
        ASSERT_NE(original, 0u);
        const uint64_t lowest = original & (~original + 1);
        os::SetCurrentThreadAffinityMask(lowest);
        // Only the return value is checked: it must be the mask set by the call before.
        EXPECT_EQ(os::SetCurrentThreadAffinityMask(original), lowest);
    }).join();
}

// The usable count follows the calling thread's binding, as a process
// started under taskset sees it, whatever the machine's processor count.
TEST(ThreadTest, UsableProcessorsAreThoseTheThreadMayRunOn) {
    std::thread([] {
        const uint64_t original = os::SetCurrentThreadAffinityMask(~uint64_t{0});
        ASSERT_NE(original, 0u);
        EXPECT_LE(os::GetUsableProcessorCount(), os::GetProcessorCount());
        const uint64_t lowest = original & (~original + 1);
        const uint64_t rest = original & ~lowest;
        // Adds the second lowest bit: for 0b1101, `lowest` is 0b0001, `rest` 0b1100 and the result
        // 0b0101. With a single processor `rest` is 0, so the mask equals `lowest` and the
        // expected count is 1.
        const uint64_t lowestTwo = lowest | (rest & (~rest + 1));
        struct Case {
            uint64_t mask;
            uint32_t usable;
        };
        const Case cases[] = {{lowest, 1}, {lowestTwo, rest ? 2u : 1u}};
        for (const Case& c : cases) {
            ASSERT_NE(os::SetCurrentThreadAffinityMask(c.mask), 0u);
            EXPECT_EQ(os::GetUsableProcessorCount(), c.usable) << std::hex << c.mask;
        }
        os::SetCurrentThreadAffinityMask(original);
    }).join();
}

// A processor set saved whole and put back restores the thread's binding
// exactly, whatever binding came in between.
TEST(ThreadTest, SavedProcessorSetIsRestoredExactly) {
    std::thread([] {
        os::ProcessorSet saved;
        ASSERT_TRUE(os::GetCurrentThreadProcessors(&saved));
        const uint64_t original = os::SetCurrentThreadAffinityMask(1);
        // GTEST_SKIP returns from the lambda only, so the null check after the join still runs.
        if (original == 0) GTEST_SKIP() << "processor 0 is not available to this process";
        os::ProcessorSet pinned;
        ASSERT_TRUE(os::GetCurrentThreadProcessors(&pinned));
        // If the thread was bound to processor 0 alone from the start, pinning changes nothing and
        // the sets may be equal.
        if (original != 1) {
            EXPECT_NE(std::memcmp(saved.bits, pinned.bits, sizeof saved.bits), 0);
        }

        ASSERT_TRUE(os::SetCurrentThreadProcessors(saved));
        os::ProcessorSet restored;
        ASSERT_TRUE(os::GetCurrentThreadProcessors(&restored));
        EXPECT_EQ(std::memcmp(saved.bits, restored.bits, sizeof saved.bits), 0);
        EXPECT_EQ(os::SetCurrentThreadAffinityMask(original), original);
    }).join();
    EXPECT_FALSE(os::GetCurrentThreadProcessors(nullptr));
}

// Has no lock: the ending thread writes it, and the test reads it only after waiting for that
// thread.
struct ExitLog {
    std::vector<int> order;
    void add(int id) { order.push_back(id); }
};

// The id is a template argument so that each instance is a separate function with the signature
// AtThreadExit takes, leaving the void* free for the log.
template <int kId>
void LogExit(void* log) {
    static_cast<ExitLog*>(log)->add(kId);
}

// Registers another routine while the exit routines are already running. The new one is then the
// newest and must run next.
void RegisterLateRoutine(void* log) {
    static_cast<ExitLog*>(log)->add(0);
    os::AtThreadExit(&LogExit<9>, log);
}

TEST(ThreadTest, ExitRoutinesRunNewestFirstBeforeTheThreadIsSignalled) {
    ExitLog log;
    auto body = [&] {
        os::AtThreadExit(&LogExit<1>, &log);
        os::AtThreadExit(&RegisterLateRoutine, &log);
        os::AtThreadExit(&LogExit<3>, &log);
        return uint32_t{0};
    };
    os::Handle thread = StartThread(&body);
    ASSERT_EQ(os::WaitForSingleObject(thread, 20'000), os::kWaitObject0);
    // Registered as 1, late, 3. Newest first, 3 runs, then the late routine logs 0 and adds 9,
    // which goes ahead of the older 1.
    EXPECT_EQ(log.order, (std::vector<int>{3, 0, 9, 1}));
    os::CloseHandle(thread);
}

TEST(ThreadTest, ExitRoutinesRunOnThreadsMadeElsewhere) {
    ExitLog log;
    std::thread([&] {
        os::AtThreadExit(&LogExit<1>, &log);
        os::AtThreadExit(&LogExit<2>, &log);
    }).join();
    EXPECT_EQ(log.order, (std::vector<int>{2, 1}));
}

// A global because the exit routines below are captureless lambdas. It is set in the child process
// of the death test, not in the test runner.
bool gSecondRan = false;

// Exit code 42 needs both routines to run in the right order. The wrong order gives 1, and
// routines that never run leave the 0 passed to std::exit.
TEST(ThreadTest, MainThreadRunsItsExitRoutinesWhenTheProcessExits) {
    // The routine registered first runs last and reports what it saw.
    EXPECT_EXIT(
        {
            os::AtThreadExit([](void*) { std::_Exit(gSecondRan ? 42 : 1); }, nullptr);
            os::AtThreadExit([](void*) { gSecondRan = true; }, nullptr);
            std::exit(0);
        },
        testing::ExitedWithCode(42), "");
}

TEST(ThreadTest, HandleClosedBeforeTheThreadEnds) {
    os::Handle go = os::CreateEvent(true, false, nullptr);
    std::atomic<bool> finished{false};
    auto body = [&] {
        os::WaitForSingleObject(go, os::kInfinite);
        os::AtThreadExit([](void* flag) { *static_cast<std::atomic<bool>*>(flag) = true; }, &finished);
        return uint32_t{0};
    };
    os::Handle thread = StartThread(&body);
    EXPECT_TRUE(os::CloseHandle(thread));
    os::SetEvent(go);
    // With the handle closed there is nothing to wait on, so the flag set by the exit routine is
    // the only sign that the thread got that far. The event is closed after it, when the thread
    // has finished waiting.
    EXPECT_TRUE(fixtures::WaitUntil([&] { return finished.load(); }));
    os::CloseHandle(go);
}

// Uses about 4 KiB of stack per level.
uint32_t DeepRecursion(int depth) {
    // volatile keeps the compiler from removing the array, which is there to take up stack.
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth == 0) return frame[0];
    // The addition and subtraction cancel, so the result is 0 at any depth. Using the frame after
    // the call also prevents a tail call that would reuse the stack.
    return DeepRecursion(depth - 1) + frame[0] - static_cast<char>(depth);
}

TEST(ThreadTest, StackIsNeverSmallerThanTheDefaultAndGrowsOnRequest) {
    // 64 levels of 4 KiB need about 256 KiB, far more than the 16 KiB requested, so the request
    // must be raised for this to survive.
    auto quarterMegabyte = [] { return DeepRecursion(64); };
    os::Handle small = StartThread(&quarterMegabyte, false, 16 * 1024);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(Join(small), 0u);

    // 4096 levels of 4 KiB need about 16 MiB; asking for 32 MiB leaves room for the rest of each
    // frame.
    auto sixteenMegabytes = [] { return DeepRecursion(4096); };
    os::Handle large = StartThread(&sixteenMegabytes, false, 32 * 1024 * 1024);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(Join(large), 0u);
}

TEST(ThreadTest, CreateThreadNeedsARoutine) {
    EXPECT_EQ(os::CreateThread(0, nullptr, nullptr, false), nullptr);
    EXPECT_EQ(os::GetLastError(), os::kErrorInvalidParameter);
}

TEST(ThreadTest, SleepLastsAtLeastItsTime) {
    const auto start = std::chrono::steady_clock::now();
    os::Sleep(25);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 25ms);
    // Sleep(0) and SwitchToThread have no result to check here; they only have to return.
    os::Sleep(0);
    os::SwitchToThread();
}

}  // namespace
