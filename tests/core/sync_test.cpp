#include "core/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/handle.h"
#include "platform/os/sync.h"
#include "tests/core/named_object_names.h"
#include "tests/fixtures/wait.h"

namespace sync_test {

namespace os = platform::os;
using Zant::Core::CNamedEvent;
using Zant::Core::CNamedMutex;
using Zant::Core::CNamedSemaphore;
using Zant::Core::CreateNamedEvent;
using Zant::Core::CScopedLock;
using Zant::Core::CSpinLock;
using Zant::Core::CSpinLockGuard;

// Other code of the test process may have made named objects already, so
// the tests find the number an object took and check the numbers that
// follow it.
using named_object_names::ExpectedName;
using named_object_names::FindNumber;
using named_object_names::Kind;
using named_object_names::NameExists;
using named_object_names::Prefix;

// Whether another thread can take the object at once (a mutex it takes is
// given back).
bool TakenByOtherThread(os::Handle handle, bool isMutex = true) {
    uint32_t result = os::kWaitFailed;
    std::thread other([&] {
        result = os::WaitForSingleObject(handle, 0);
        if (isMutex && result == os::kWaitObject0) os::ReleaseMutex(handle);
    });
    other.join();
    return result == os::kWaitObject0;
}

bool SignalledNow(os::Handle handle) {
    return os::WaitForSingleObject(handle, 0) == os::kWaitObject0;
}

// --- Names and counters ------------------------------------------------------

TEST(NamedObjectNames, EachKindCountsOnItsOwnWhateverTheTags) {
    CNamedMutex firstMutex, secondMutex;
    CNamedSemaphore firstSemaphore, secondSemaphore;

    firstMutex.create("ThrCountMutex");
    CNamedEvent* firstEvent = CreateNamedEvent("ThrCountEvent");
    firstSemaphore.create(0, 1, "ThrCountSema");
    // The second of each kind, with the default tag, after the other kinds
    // have made objects in between.
    secondMutex.create();
    CNamedEvent* secondEvent = CreateNamedEvent();
    secondSemaphore.create(0, 1);
    ASSERT_NE(firstEvent, nullptr);
    ASSERT_NE(secondEvent, nullptr);

    const struct {
        Kind kind;
        const char* firstTag;
        const char* defaultTag;
    } cases[] = {
        {Kind::kMutex, "ThrCountMutex", "LW_NO_NAME"},
        {Kind::kEvent, "ThrCountEvent", "EVTFLG_NO_NAME"},
        {Kind::kSemaphore, "ThrCountSema", "SEMA_NO_NAME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Prefix(c.kind));
        const int first = FindNumber(c.kind, c.firstTag);
        ASSERT_GE(first, 0);
        EXPECT_TRUE(NameExists(c.kind, ExpectedName(c.kind, first + 1, c.defaultTag)));
    }

    firstMutex.close();
    secondMutex.close();
    CNamedEvent::destroy(firstEvent);
    CNamedEvent::destroy(secondEvent);
    firstSemaphore.close();
    secondSemaphore.close();
}

TEST(NamedObjectNames, EventWithoutCellTakesNoNumber) {
    CNamedEvent* before = CreateNamedEvent("ThrNoCellBefore");
    EXPECT_EQ(CreateNamedEvent(static_cast<CNamedEvent*>(nullptr), "ThrNoCellMissing"), nullptr);
    CNamedEvent* after = CreateNamedEvent("ThrNoCellAfter");
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);

    const int first = FindNumber(Kind::kEvent, "ThrNoCellBefore");
    ASSERT_GE(first, 0);
    EXPECT_TRUE(NameExists(Kind::kEvent, ExpectedName(Kind::kEvent, first + 1, "ThrNoCellAfter")));

    CNamedEvent::destroy(before);
    CNamedEvent::destroy(after);
}

TEST(NamedObjectNames, LongNameIsCutAt255Characters) {
    const std::string tag(300, 'y');
    CNamedMutex mutex;
    mutex.create(tag.c_str());
    ASSERT_FALSE(mutex.unusable);

    const int number = FindNumber(Kind::kMutex, tag);
    ASSERT_GE(number, 0);
    const std::string cut = ExpectedName(Kind::kMutex, number, tag);
    ASSERT_EQ(cut.size(), 255u);
    EXPECT_FALSE(NameExists(Kind::kMutex, cut + "y"));
    EXPECT_FALSE(NameExists(Kind::kMutex, cut.substr(0, 254)));

    mutex.close();
}

// --- Mutex -----------------------------------------------------------------------

TEST(NamedMutex, ExistingNameGivesUsableRecordOnThatObject) {
    CNamedMutex marker;
    marker.create("ThrExistingMarker");
    const int number = FindNumber(Kind::kMutex, "ThrExistingMarker");
    ASSERT_GE(number, 0);
    // The next mutex the wrappers make takes number + 1; make that object first.
    const os::Handle existing = os::CreateMutex(false, ExpectedName(Kind::kMutex, number + 1, "ThrExisting").c_str());
    ASSERT_NE(existing, nullptr);

    CNamedMutex* opened = CNamedMutex::createNew("ThrExisting");
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(opened->unusable);
    opened->lock();
    EXPECT_FALSE(TakenByOtherThread(existing));
    opened->unlock();
    EXPECT_TRUE(TakenByOtherThread(existing));

    CNamedMutex::destroy(opened);
    marker.close();
    EXPECT_TRUE(os::CloseHandle(existing));
}

TEST(NamedMutex, OwnerMayLockAgainAndMustUnlockAsOften) {
    CNamedMutex* mutex = CNamedMutex::createNew();
    ASSERT_NE(mutex, nullptr);
    ASSERT_FALSE(mutex->unusable);

    mutex->lock();
    mutex->lock();
    mutex->unlock();
    EXPECT_FALSE(TakenByOtherThread(mutex->handle));
    mutex->unlock();
    EXPECT_TRUE(TakenByOtherThread(mutex->handle));

    CNamedMutex::destroy(mutex);
}

TEST(NamedMutex, UnusableRecordSkipsEveryCall) {
    const os::Handle handle = os::CreateMutex(false, nullptr);
    ASSERT_NE(handle, nullptr);
    CNamedMutex mutex{handle, true};

    mutex.lock();
    EXPECT_TRUE(TakenByOtherThread(handle));
    mutex.unlock();
    mutex.close();
    EXPECT_TRUE(os::CloseHandle(handle)) << "close must not have closed the handle";
}

// A lock that cannot be made is told to its creator and on the error stream;
// the record is then unusable and skips every call, as above.
TEST(NamedMutex, FailedCreationIsReported) {
    const std::string tag = "FailedCreation";
    CNamedMutex mutex;
    os::DebugFailObjectCreations(1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mutex.create(tag.c_str()));
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(mutex.unusable);
    EXPECT_NE(report.find("Cannot make the mutex ZantMutex"), std::string::npos) << report;
    EXPECT_NE(report.find("_" + tag), std::string::npos) << report;
    mutex.lock();
    mutex.unlock();
    mutex.close();

    CNamedSemaphore semaphore;
    os::DebugFailObjectCreations(1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(semaphore.create(1, 1, tag.c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot make the semaphore ZantSema"), std::string::npos);
    EXPECT_TRUE(semaphore.unusable);
    semaphore.close();

    // The failure was for those two only.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(mutex.create(tag.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    mutex.close();
}

TEST(NamedMutex, ScopedLockHoldsForTheBlockAndLetsGoOnException) {
    CNamedMutex mutex;
    mutex.create();
    {
        CScopedLock lock(mutex);
        EXPECT_FALSE(TakenByOtherThread(mutex.handle));
    }
    EXPECT_TRUE(TakenByOtherThread(mutex.handle));

    try {
        CScopedLock lock(&mutex);
        throw std::runtime_error("leave the block");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(TakenByOtherThread(mutex.handle));

    CScopedLock skipped(static_cast<CNamedMutex*>(nullptr));
    mutex.close();
}

TEST(NamedMutex, DestroyIgnoresNull) {
    constexpr uint32_t kEarlierError = 0x1234;
    os::SetLastError(kEarlierError);
    CNamedMutex::destroy(nullptr);
    CNamedEvent::destroy(nullptr);
    CNamedSemaphore::destroy(nullptr);
    EXPECT_EQ(os::GetLastError(), kEarlierError) << "no handle was closed";
}

// --- Event -------------------------------------------------------------------------

TEST(NamedEvent, StartsClearAndStaysSetUntilReset) {
    CNamedEvent* event = CreateNamedEvent("ThrEventReset");
    ASSERT_NE(event, nullptr);
    ASSERT_NE(event->handle, nullptr);

    EXPECT_FALSE(SignalledNow(event->handle));
    event->set();
    event->wait();
    event->wait();  // manual reset: the waits do not consume it
    EXPECT_TRUE(SignalledNow(event->handle));
    event->reset();
    EXPECT_FALSE(SignalledNow(event->handle));

    CNamedEvent::destroy(event);
}

TEST(NamedEvent, WaitReturnsWhenAnotherThreadSets) {
    CNamedEvent* event = CreateNamedEvent();
    ASSERT_NE(event, nullptr);
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        event->wait();
        woke = true;
    });
    event->set();
    waiter.join();
    EXPECT_TRUE(woke);
    CNamedEvent::destroy(event);
}

// --- Semaphore -------------------------------------------------------------------

TEST(NamedSemaphore, WaitBlocksUntilPost) {
    CNamedSemaphore* semaphore = CNamedSemaphore::createNew(0, 1);
    ASSERT_NE(semaphore, nullptr);
    ASSERT_FALSE(semaphore->unusable);

    std::atomic<bool> passed{false};
    std::thread waiter([&] {
        semaphore->wait();
        passed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(passed) << "the wait must block while the count is 0";
    semaphore->post();
    waiter.join();
    EXPECT_TRUE(passed);

    CNamedSemaphore::destroy(semaphore);
}

TEST(NamedSemaphore, CountStaysWithinMaximum) {
    CNamedSemaphore semaphore;
    semaphore.create(2, 2);
    ASSERT_FALSE(semaphore.unusable);

    semaphore.wait();
    semaphore.wait();
    EXPECT_FALSE(SignalledNow(semaphore.handle));
    semaphore.post();
    semaphore.post();
    semaphore.post();  // past the maximum: refused, and the result is not looked at
    EXPECT_TRUE(SignalledNow(semaphore.handle));
    EXPECT_TRUE(SignalledNow(semaphore.handle));
    EXPECT_FALSE(SignalledNow(semaphore.handle));

    semaphore.close();
}

TEST(NamedSemaphore, UnusableRecordSkipsEveryCall) {
    const os::Handle handle = os::CreateSemaphore(0, 1, nullptr);
    ASSERT_NE(handle, nullptr);
    CNamedSemaphore semaphore{handle, true};

    semaphore.wait();  // would block for ever if it waited
    semaphore.post();
    EXPECT_FALSE(SignalledNow(handle));
    semaphore.close();
    EXPECT_TRUE(os::CloseHandle(handle)) << "close must not have closed the handle";
}

// --- Mutual exclusion under contention -------------------------------------------

// Several threads add to a plain counter under the lock; any lost update or
// (under ThreadSanitizer) any unsynchronised access shows a broken lock.
template <class Guard, class Lock>
int CountUnderContention(Lock& lock) {
    constexpr int kThreads = 4;
    constexpr int kIncrements = 20000;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kIncrements; ++i) {
                Guard guard(lock);
                ++counter;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    return counter;
}

// Holders that now and then keep the lock for a while send the waiters to
// sleep on it; every release must still let one of them in.
TEST(LockContention, SpinLockWaitersThatSleepAreLetIn) {
    CSpinLock lock;
    constexpr int kThreads = 6;
    constexpr int kRounds = 300;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                CSpinLockGuard guard(lock);
                ++counter;
                if ((i + t) % 50 == 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter, kThreads * kRounds);
}

// Many more threads than processors, each often holding the lock while the
// others go to sleep on it: a release between a waiter's mark and its sleep
// must not leave it asleep, since sleepers never look again by themselves.
// The window is a few instructions wide, so a release that could lose a
// sleeper fails here only now and then (a preempted release); should one be
// lost, the test fails at its bound instead of hanging (the stuck threads
// are left behind with the state they share).
TEST(LockContention, EverySpinLockSleeperIsWokenByARelease) {
    struct Shared {
        CSpinLock lock;
        int counter = 0;
        std::atomic<int> finished{0};
    };
    constexpr int kThreads = 24;
    constexpr int kRounds = 10000;
    auto shared = std::make_shared<Shared>();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([shared, t] {
            for (int i = 0; i < kRounds; ++i) {
                CSpinLockGuard guard(shared->lock);
                ++shared->counter;
                if ((i + t) % 8 == 0) std::this_thread::yield();
            }
            shared->finished.fetch_add(1);
        });
    }
    const bool allDone = fixtures::WaitUntil([&] { return shared->finished.load() == kThreads; },
                                             std::chrono::milliseconds(120000));
    for (auto& thread : threads) {
        if (allDone) {
            thread.join();
        } else {
            thread.detach();
        }
    }
    ASSERT_TRUE(allDone) << "a waiter was never woken";
    EXPECT_EQ(shared->counter, kThreads * kRounds);
}

// A thread that takes the lock again the moment it lets go (it keeps the
// lock's line on its core, and a sleeper woken by its release finds the lock
// mostly taken again) must not shut the others out: three threads beside it
// each get their turns. Should one starve, the test fails at its bound
// instead of hanging (the threads are left behind with the state they share).
TEST(LockContention, SpinLockWaitersGetTheirTurnsBesideAThreadThatRetakesIt) {
    struct Shared {
        CSpinLock lock;
        uint64_t counter = 0;
        std::atomic<bool> stop{false};
        std::atomic<int> finished{0};
    };
    constexpr int kWaiters = 3;
    constexpr int kTurns = 300;
    auto shared = std::make_shared<Shared>();
    std::vector<std::thread> threads;
    threads.emplace_back([shared] {
        while (!shared->stop.load(std::memory_order_relaxed)) {
            CSpinLockGuard guard(shared->lock);
            ++shared->counter;
        }
    });
    for (int t = 0; t < kWaiters; ++t) {
        threads.emplace_back([shared] {
            for (int i = 0; i < kTurns; ++i) {
                CSpinLockGuard guard(shared->lock);
                ++shared->counter;
            }
            shared->finished.fetch_add(1);
        });
    }
    const bool allDone = fixtures::WaitUntil([&] { return shared->finished.load() == kWaiters; },
                                             std::chrono::milliseconds(120000));
    shared->stop.store(true);
    for (auto& thread : threads) {
        if (allDone) {
            thread.join();
        } else {
            thread.detach();
        }
    }
    ASSERT_TRUE(allDone) << "a waiter was shut out by the thread that retakes the lock";
    EXPECT_GE(shared->counter, static_cast<uint64_t>(kWaiters * kTurns));
}

// A thread that waits long for the lock sleeps: it spends a small part of
// the wait on a processor (spinning would spend all of it, on an idle
// machine). The part allowed leaves room for the short spin before the
// sleep under a sanitizer and on a loaded machine.
TEST(LockContention, SpinLockWaiterSleepsWhileTheLockIsHeld) {
    CSpinLock lock;
    lock.acquire();
    std::atomic<bool> started{false};
    double waiterCpuSeconds = -1;
    std::thread waiter([&] {
        timespec before{}, after{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
        started.store(true);
        lock.acquire();
        lock.release();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
        waiterCpuSeconds = static_cast<double>(after.tv_sec - before.tv_sec) + (after.tv_nsec - before.tv_nsec) * 1e-9;
    });
    while (!started.load()) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    lock.release();
    waiter.join();
    EXPECT_GE(waiterCpuSeconds, 0.0);
    EXPECT_LT(waiterCpuSeconds, 0.2) << "the waiter spun instead of sleeping";
}

TEST(LockContention, SpinLockAndMutexLoseNoUpdate) {
    CSpinLock spinLock;
    EXPECT_EQ(CountUnderContention<CSpinLockGuard>(spinLock), 4 * 20000);

    CNamedMutex mutex;
    mutex.create("ThrContention");
    ASSERT_FALSE(mutex.unusable);
    EXPECT_EQ(CountUnderContention<CScopedLock>(mutex), 4 * 20000);
    mutex.close();
}

}  // namespace sync_test
