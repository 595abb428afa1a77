/*
 * Checks that per-thread set-up runs exactly once on each kind of thread, and that CThread names,
 * starts, resumes and joins its thread as asked. Thread bodies write what they see into locals
 * captured by reference or into atomics, and the test checks them after the join. A counting
 * initialiser, registered before the tests run, shows when set-up took place. Each thread has its
 * own counter, so a body must copy its value out for the test to see it.
 */
#include "core/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/time.h"
#include "platform/os/clock.h"
#include "platform/os/sync.h"
#include "platform/os/thread.h"

namespace os = platform::os;
using Zant::Core::CThread;
using Zant::Core::InitThreadLocalState;

namespace {

// A per-thread initialiser registered the way other libraries register
// theirs, from a global initialiser: it counts its runs on each thread.
thread_local int t_TestInitialiserRuns = 0;
void CountTestInitialiserRun() { ++t_TestInitialiserRuns; }
// Initialising this constant makes the registration call; the result is kept so that the first
// test can assert it.
const bool g_TestInitialiserRegistered = Zant::Core::RegisterThreadLocalInitialiser(CountTestInitialiserRun);

uint32_t CountRun(void* argument) {
    // The argument must point to a std::atomic<int> that outlives the thread.
    ++*static_cast<std::atomic<int>*>(argument);
    return 7;  // dropped: the thread's exit code is 0
}

int64_t MicrosecondsSince(int64_t begin) {
    // Multiplying before dividing keeps the fraction of a second. The result rounds down: 205
    // ticks at 10,000,000 per second give 20.
    return (os::QueryPerformanceCounter() - begin) * 1000000 / os::QueryPerformanceFrequency();
}

}  // namespace

// --- Per-thread state -------------------------------------------------------------

TEST(ThreadLocalState, MainThreadWasSetUpOnceBeforeTheProgramEntry) {
    ASSERT_TRUE(g_TestInitialiserRegistered);
    EXPECT_EQ(t_TestInitialiserRuns, 1);
    InitThreadLocalState();
    EXPECT_EQ(t_TestInitialiserRuns, 1);
}

TEST(ThreadLocalState, CThreadIsSetUpBeforeItsBodyAndOnlyOnce) {
    // No count of runs can be -1, so a body that never ran fails the checks.
    int runsAtStart = -1, runsAfterSecondCall = -1;
    int64_t sleptMicroseconds = 0;
    CThread thread(
        [&] {
            runsAtStart = t_TestInitialiserRuns;
            InitThreadLocalState();
            runsAfterSecondCall = t_TestInitialiserRuns;
            // The thread's own sleep timer is there: the sleep really waits.
            const int64_t begin = os::QueryPerformanceCounter();
            SleepMicroseconds(20000);
            sleptMicroseconds = MicrosecondsSince(begin);
        },
        0, true, "ThrLocalState");
    ASSERT_NE(thread.handle, nullptr);
    // The join makes the body's writes to these plain variables visible here, so they need no
    // atomics.
    thread.join();
    EXPECT_EQ(runsAtStart, 1);
    EXPECT_EQ(runsAfterSecondCall, 1);
    EXPECT_GE(sleptMicroseconds, 20000);
}

TEST(ThreadLocalState, OtherThreadsAreSetUpOnTheirFirstSleep) {
    int runsBefore = -1, runsAfter = -1;
    int64_t sleptMicroseconds = 0;
    // A plain std::thread bypasses CThread, so its count is still 0 until the sleep sets the
    // thread up.
    std::thread foreign([&] {
        runsBefore = t_TestInitialiserRuns;
        const int64_t begin = os::QueryPerformanceCounter();
        SleepMicroseconds(20000);
        sleptMicroseconds = MicrosecondsSince(begin);
        runsAfter = t_TestInitialiserRuns;
    });
    foreign.join();
    EXPECT_EQ(runsBefore, 0);
    EXPECT_EQ(runsAfter, 1);
    EXPECT_GE(sleptMicroseconds, 20000);
}

// --- CThread ----------------------------------------------------------------------

TEST(CThread, SuspendedThreadIsNamedAndRunsItsBodyOnceWhenResumed) {
    std::atomic<int> runs{0};
    CThread thread(CountRun, &runs, 0, false, "ThrSuspended");
    ASSERT_NE(thread.handle, nullptr);

    char name[32] = {};
    ASSERT_TRUE(os::GetThreadName(thread.handle, name, sizeof name));
    EXPECT_STREQ(name, "ThrSuspended");
    EXPECT_EQ(runs, 0);

    // The result is the suspend count before the call: 1 means suspended once, so this call lets
    // it run.
    EXPECT_EQ(os::ResumeThread(thread.handle), 1);
    thread.join();
    EXPECT_EQ(runs, 1);
    // 99 is neither the body's 7 nor the expected 0, so an unwritten result shows.
    uint32_t exitCode = 99;
    ASSERT_TRUE(os::GetExitCodeThread(thread.handle, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

TEST(CThread, StartedThreadIsNamedWhileItRunsAndJoinWaitsForIt) {
    // Holds the body in its loop, so the thread is still alive when its name is read.
    std::atomic<bool> release{false};
    std::atomic<int> runs{0};
    CThread thread(
        [&] {
            while (!release) SleepMicroseconds(100);
            ++runs;
            return 5u;
        },
        64 * 1024, true, "ThrStarted");
    ASSERT_NE(thread.handle, nullptr);

    char name[32] = {};
    ASSERT_TRUE(os::GetThreadName(thread.handle, name, sizeof name));
    EXPECT_STREQ(name, "ThrStarted");

    // Must come before the join, which would otherwise wait forever.
    release = true;
    thread.join();
    EXPECT_EQ(runs, 1);
    uint32_t exitCode = 99;
    ASSERT_TRUE(os::GetExitCodeThread(thread.handle, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

namespace {

TEST(ThreadLocalState, EveryThreadGetsItsOwnFileWaitEvent) {
    platform::os::Handle mainEvent = Zant::Core::GetThreadFileWaitEvent();
    ASSERT_NE(mainEvent, nullptr);
    EXPECT_EQ(Zant::Core::GetThreadFileWaitEvent(), mainEvent);

    platform::os::Handle workerEvent = nullptr;
    bool autoReset = false;
    Zant::Core::CThread worker(
        [&] {
            workerEvent = Zant::Core::GetThreadFileWaitEvent();
            // Auto-reset: one signal releases one wait.
            platform::os::SetEvent(workerEvent);
            // A timeout of 0 polls without blocking. The first wait consumes the signal, so the
            // second times out; a manual-reset event would satisfy both.
            autoReset = platform::os::WaitForSingleObject(workerEvent, 0) == platform::os::kWaitObject0 &&
                        platform::os::WaitForSingleObject(workerEvent, 0) == platform::os::kWaitTimeout;
        },
        0, true, "FileWaitEventTest");
    worker.join();
    EXPECT_NE(workerEvent, nullptr);
    EXPECT_NE(workerEvent, mainEvent);
    EXPECT_TRUE(autoReset);
}

}  // namespace
