// The file manager's queue: ordering and parallelism rules, enqueue modes,
// completions on worker threads, synchronous waits, cancellation, the
// handle pool, the per-frame step and shut-down with work in flight.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/background_work.h"
#include "core/memory/heap.h"
#include "core/system/win_target_system.h"

#include "tests/file/file_system_fixture.h"

namespace {

using namespace filetest;
using namespace Zant::File;

class FileMgrTest : public FileSystemTest {
protected:
    // An open file handle of `size` bytes, its open already run.
    CFileHandlePtr openFile(const std::string& name, size_t size = 64) {
        writeFile(name, fixtures::PatternBytes(size));
        CFileHandlePtr handle = open(name);
        if (handle) WaitFileIdle(handle.get());
        return handle;
    }

    uint8_t buffer[64] = {};
};

// --- Where the work runs ---------------------------------------------------------------

TEST_F(FileMgrTest, CompletionsRunOnWorkerThreadsNamedAfterTheManager) {
    start();
    CFileHandlePtr handle = openFile("a.bin");
    ASSERT_TRUE(handle);
    CallbackLog log;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(handle->read(buffer + 4 * i, i, 4, kFileModeAsync, CallbackLog::Record, log.call(i)));
    }
    WaitFileIdle(handle.get());
    ASSERT_EQ(log.size(), 8u);
    for (std::thread::id thread : log.threads()) EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(manager()->workerCount(), 4u);
}

TEST_F(FileMgrTest, SynchronousReadReturnsAfterItsCallbackRan) {
    start();
    CFileHandlePtr handle = openFile("a.bin");
    const std::vector<uint8_t> expected = fixtures::PatternBytes(64);
    CallbackLog log;
    ASSERT_TRUE(handle->read(buffer, 10, 20, kFileModeSync, CallbackLog::Record, log.call(1)));
    EXPECT_EQ(log.order(), std::vector<int>{1});
    EXPECT_TRUE(std::equal(buffer, buffer + 20, expected.begin() + 10));
    EXPECT_FALSE(handle->isBusy());
}

TEST_F(FileMgrTest, IdleWaitOutlastsCallbacksDeferredBehindIt) {
    // Each caller callback goes to the end of the queue once its read ran;
    // the idle wait must not return before those have run too.
    start();
    CFileHandlePtr handle = openFile("a.bin");
    CallbackLog log;
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 5; ++i) handle->read(buffer + i, i, 1, kFileModeAsync, CallbackLog::Record, log.call(i));
        WaitFileIdle(handle.get());
        ASSERT_EQ(log.size(), 5u * (round + 1)) << "round " << round;
        EXPECT_FALSE(handle->isBusy());
    }
}

TEST_F(FileMgrTest, AReadQueuesACallbackCommandOnlyForACallback) {
    start(64, 1);
    CFileHandlePtr handle = openFile("a.bin");
    Hold hold;
    holdWorker(&hold, openFile("blocker.bin"));
    handle->read(buffer, 0, 4, kFileModeAsync);
    EXPECT_EQ(manager()->pendingCount(), 1u);
    CallbackLog log;
    handle->read(buffer + 4, 4, 4, kFileModeAsync, CallbackLog::Record, log.call(1));
    EXPECT_EQ(manager()->pendingCount(), 3u);
    hold.release.open();
    WaitFileIdle(handle.get());
    EXPECT_EQ(log.order(), std::vector<int>{1});
}

TEST_F(FileMgrTest, CommandsQueuedTogetherSpreadOverEveryWorker) {
    // Each callback waits until all four run at once, which needs every
    // worker awake.
    start(64, 4);
    struct Meeting {
        std::mutex mutex;
        std::condition_variable arrived;
        int count = 0;
        bool allMet = false;
    } meeting;
    auto meet = [](void* user) {
        auto* m = static_cast<Meeting*>(user);
        std::unique_lock<std::mutex> lock(m->mutex);
        ++m->count;
        m->arrived.notify_all();
        if (m->arrived.wait_for(lock, kDeadline, [m] { return m->count == 4; })) m->allMet = true;
    };
    std::vector<CFileHandlePtr> handles;
    for (int round = 0; round < 3; ++round) {
        meeting.count = 0;
        meeting.allMet = false;
        handles.clear();
        for (int i = 0; i < 4; ++i) handles.push_back(openFile("h" + std::to_string(i) + ".bin"));
        for (const CFileHandlePtr& handle : handles) handle->queueCallback(kFileModeAsync, meet, &meeting, 1);
        for (const CFileHandlePtr& handle : handles) WaitFileIdle(handle.get());
        std::lock_guard<std::mutex> lock(meeting.mutex);
        EXPECT_TRUE(meeting.allMet) << "round " << round;
    }
}

TEST_F(FileMgrTest, BlockingReadOfAnIdleHandleRunsOnTheCallerWhileTheWorkersAreBusy) {
    // Nothing of the handle is queued or running, and the read has no
    // callback: the caller reads itself instead of waiting for a worker.
    start(64, 1);
    CFileHandlePtr handle = openFile("a.bin");
    Hold hold;
    holdWorker(&hold, openFile("blocker.bin"));
    const std::vector<uint8_t> expected = fixtures::PatternBytes(64);
    ASSERT_TRUE(handle->read(buffer, 8, 16, kFileModeSync));
    EXPECT_TRUE(std::equal(buffer, buffer + 16, expected.begin() + 8));
    EXPECT_FALSE(handle->isBusy());
    EXPECT_EQ(manager()->pendingCount(), 0u);
    hold.release.open();
}

TEST_F(FileMgrTest, BlockingReadWaitsForWorkQueuedBeforeItOnItsHandle) {
    // A read already queued on the handle keeps the blocking read behind
    // it: the blocking one may not overtake it on the caller's thread.
    start(64, 1);
    CFileHandlePtr handle = openFile("a.bin");
    Hold hold;
    holdWorker(&hold, openFile("blocker.bin"));
    CallbackLog log;
    handle->read(buffer, 0, 4, kFileModeAsync, CallbackLog::Record, log.call(1));
    std::atomic<bool> returned{false};
    std::thread reader([&] {
        handle->read(buffer + 4, 4, 4, kFileModeSync);
        returned.store(true);
    });
    ASSERT_TRUE(WaitUntil([&] { return manager()->pendingCount() == 3u; }));  // read, callback, the blocking read
    EXPECT_FALSE(returned.load());
    hold.release.open();
    reader.join();
    WaitFileIdle(handle.get());
    EXPECT_EQ(log.order(), std::vector<int>{1});
    const std::vector<uint8_t> expected = fixtures::PatternBytes(64);
    EXPECT_TRUE(std::equal(buffer, buffer + 8, expected.begin()));
}

// --- A replay's settled polls ---------------------------------------------------------------

// The manager is idle only when no command is queued or running: a command
// a worker has taken (here, held inside its callback) keeps it busy though
// nothing is left in the pending list. With settled polls, a poll of a busy
// handle waits until it is idle, except on a worker, which never waits.
TEST_F(FileMgrTest, SettledPollsAnswerOnceTheHandleIsIdleAndIdleCountsTheCommandInFlight) {
    start(64, 2);
    EXPECT_TRUE(g_FileMgr->isIdle());
    CFileHandlePtr held = openFile("held.bin");
    Hold hold;
    holdWorker(&hold, held);
    EXPECT_EQ(manager()->pendingCount(), 0u);
    EXPECT_FALSE(g_FileMgr->isIdle()) << "a command in flight left the manager idle";
    EXPECT_TRUE(held->isBusy()) << "unsettled polls answer at once";

    Zant::Core::SetBackgroundPollsSettled(true);
    // A worker's poll of the held handle does not wait for it.
    CFileHandlePtr other = openFile("other.bin");
    struct WorkerPoll {
        CFileHandlePtr handle;
        std::atomic<int> answer{-1};
        static void Run(void* user) {
            auto* poll = static_cast<WorkerPoll*>(user);
            poll->answer.store(poll->handle->isBusy() ? 1 : 0);
        }
    } poll{held};
    other->queueCallback(kFileModeAsync, WorkerPoll::Run, &poll, 1);
    ASSERT_TRUE(WaitUntil([&] { return poll.answer.load() >= 0; }));
    EXPECT_EQ(poll.answer.load(), 1);

    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        hold.release.open();
    });
    EXPECT_FALSE(held->isBusy()) << "a settled poll answered before the handle was idle";
    EXPECT_EQ(hold.inside.load(), 0);
    releaser.join();
    EXPECT_TRUE(WaitUntil([] { return g_FileMgr->isIdle(); }));
    Zant::Core::SetBackgroundPollsSettled(false);
}

// --- Ordering rules ----------------------------------------------------------------------

TEST_F(FileMgrTest, CommandsOfOneRequestRunInQueueOrderNeverTogether) {
    start();
    CFileHandlePtr handle = openFile("a.bin");
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::mutex orderMutex;
    std::vector<int> order;
    struct Step {
        std::atomic<int>* inside;
        std::atomic<bool>* overlapped;
        std::mutex* orderMutex;
        std::vector<int>* order;
        int id;
    };
    auto run = [](void* user) {
        auto* step = static_cast<Step*>(user);
        if (step->inside->fetch_add(1) != 0) step->overlapped->store(true);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        {
            std::lock_guard<std::mutex> lock(*step->orderMutex);
            step->order->push_back(step->id);
        }
        step->inside->fetch_sub(1);
    };
    std::vector<Step> steps;
    for (int i = 0; i < 24; ++i) steps.push_back({&inside, &overlapped, &orderMutex, &order, i});
    // queueCallback keeps the request counter: all 24 share one tag.
    for (Step& step : steps) handle->queueCallback(kFileModeAsync, run, &step, 1);
    WaitFileIdle(handle.get());
    EXPECT_FALSE(overlapped.load());
    std::vector<int> expected(24);
    for (int i = 0; i < 24; ++i) expected[i] = i;
    EXPECT_EQ(order, expected);
}

TEST_F(FileMgrTest, TwoRequestsOnAnOpenHandleRunSideBySide) {
    // The first request's callback holds its worker until the second
    // request's callback has run, which only a second worker can do.
    start();
    CFileHandlePtr handle = openFile("a.bin");
    Gate secondRan;
    struct First {
        Gate* secondRan;
        std::atomic<bool> sawSecond{false};
    } first{&secondRan};
    auto waitForSecond = [](void* user) {
        auto* state = static_cast<First*>(user);
        state->sawSecond = state->secondRan->wait();
    };
    auto openGate = [](void* gate) { static_cast<Gate*>(gate)->open(); };
    ASSERT_TRUE(handle->read(buffer, 0, 4, kFileModeAsync, waitForSecond, &first));
    ASSERT_TRUE(handle->read(buffer + 4, 4, 4, kFileModeAsync, openGate, &secondRan));
    // An idle wait now would itself keep the two apart: wait for the second first.
    ASSERT_TRUE(secondRan.wait());
    WaitFileIdle(handle.get());
    EXPECT_TRUE(first.sawSecond.load());
}

TEST_F(FileMgrTest, NoTwoCommandsOfAHandleRunWhileSomeoneWaitsForIt) {
    // The first waiter's signal comes before the probes, the second's after
    // them: the probes run while the second waits, and it returns once they
    // all ran.
    start();
    CFileHandlePtr handle = openFile("a.bin");
    Hold hold;
    holdWorker(&hold, handle);
    std::thread first([&] { WaitFileIdle(handle.get()); });
    // The idle signal is queued once the waiter count is up.
    ASSERT_TRUE(WaitUntil([&] { return manager()->pendingCount() == 1; }));

    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::atomic<int> ran{0};
    struct Probe {
        std::atomic<int>* inside;
        std::atomic<bool>* overlapped;
        std::atomic<int>* ran;
    } probe{&inside, &overlapped, &ran};
    auto run = [](void* user) {
        auto* p = static_cast<Probe*>(user);
        if (p->inside->fetch_add(1) != 0) p->overlapped->store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        p->inside->fetch_sub(1);
        p->ran->fetch_add(1);
    };
    for (int i = 0; i < 6; ++i) handle->read(buffer + 1 + i, 1 + i, 1, kFileModeAsync, run, &probe);
    std::thread second([&] { WaitFileIdle(handle.get()); });
    ASSERT_TRUE(WaitUntil([&] { return manager()->pendingCount() == 14; }));  // a signal, 6 reads and callbacks, a signal
    hold.release.open();
    first.join();
    second.join();
    EXPECT_EQ(ran.load(), 6);
    EXPECT_FALSE(handle->isBusy());
    EXPECT_FALSE(overlapped.load());
}

// Several threads waiting for one handle at once: each idle signal waits only
// for the commands queued before it, so no signal waits for another that
// waits for it.
class FileMgrIdleWaitersTest : public FileMgrTest, public testing::WithParamInterface<int> {};

TEST_P(FileMgrIdleWaitersTest, EveryWaiterReturnsOnceTheWorkBeforeItRan) {
    const int waiters = GetParam();
    start(64, 1);  // the reads wait behind the held worker
    CFileHandlePtr handle = openFile("a.bin");
    Hold hold;
    holdWorker(&hold, handle);
    CallbackLog log;
    for (int i = 0; i < 3; ++i) handle->read(buffer + i, i, 1, kFileModeAsync, CallbackLog::Record, log.call(i));
    std::atomic<int> returned{0};
    std::atomic<size_t> callbacksSeen{100};
    std::vector<std::thread> threads;
    for (int i = 0; i < waiters; ++i) {
        threads.emplace_back([&] {
            WaitFileIdle(handle.get());
            // Every read queued before the wait has run, its callback too.
            callbacksSeen.store(std::min(callbacksSeen.load(), log.size()));
            returned.fetch_add(1);
        });
    }
    // Three reads with their callbacks, then one signal per waiter.
    EXPECT_TRUE(WaitUntil([&] { return manager()->pendingCount() == 6u + waiters; }));
    hold.release.open();
    const bool allReturned = WaitUntil([&] { return returned.load() == waiters; });
    if (!allReturned) stop();  // drops the signals, so the threads can be joined
    for (std::thread& thread : threads) thread.join();
    EXPECT_TRUE(allReturned);
    EXPECT_EQ(callbacksSeen.load(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Waiters, FileMgrIdleWaitersTest, testing::Values(1, 2, 3),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

TEST_F(FileMgrTest, TwoThreadsMakingSynchronousCallsOnOneHandleBothFinish) {
    start();
    const std::vector<uint8_t> expected = fixtures::PatternBytes(64);
    CFileHandlePtr handle = openFile("a.bin");
    std::atomic<int> finished{0};
    std::atomic<int> wrong{0};
    auto caller = [&](int id) {
        uint8_t own[16];
        CallbackLog log;
        for (int i = 0; i < 200; ++i) {
            const int offset = (i + id) % 48;
            const bool ok = i % 2 == 0 ? handle->read(own, offset, 16, kFileModeSync)
                                       : handle->read(own, offset, 16, kFileModeSync, CallbackLog::Record,
                                                      log.call(i));
            if (!ok || !std::equal(own, own + 16, expected.begin() + offset)) wrong.fetch_add(1);
        }
        if (log.size() != 100) wrong.fetch_add(1);
        finished.fetch_add(1);
    };
    std::thread first(caller, 0);
    std::thread second(caller, 1);
    const bool bothFinished = WaitUntil([&] { return finished.load() == 2; });
    if (!bothFinished) stop();
    first.join();
    second.join();
    EXPECT_TRUE(bothFinished);
    EXPECT_EQ(wrong.load(), 0);
}

// --- Enqueue modes (one worker, held while the queue is filled) ---------------------------

TEST_F(FileMgrTest, UrgentGoesFirstAndBehindRequestFollowsItsRequest) {
    start(64, 1);
    CFileHandlePtr a = openFile("a.bin");
    CFileHandlePtr b = openFile("b.bin");
    CFileHandlePtr c = openFile("c.bin");
    Hold hold;
    holdWorker(&hold, openFile("blocker.bin"));

    CallbackLog log;
    a->queueCallback(kFileModeAsync, CallbackLog::Record, log.call(1), 1);
    b->queueCallback(kFileModeAsync, CallbackLog::Record, log.call(2), 1);
    a->queueCallback(kFileModeBehindRequest, CallbackLog::Record, log.call(3), 1);  // right behind 1
    b->queueCallback(kFileModeUrgent, CallbackLog::Record, log.call(4), 1);          // before everything
    // No pending command of c's new request: its read goes to the head,
    // and its callback right behind it.
    c->read(buffer, 0, 1, kFileModeBehindRequest);
    c->queueCallback(kFileModeBehindRequest, CallbackLog::Record, log.call(5), 1);
    hold.release.open();
    for (CFileHandle* handle : {a.get(), b.get(), c.get()}) WaitFileIdle(handle);
    EXPECT_EQ(log.order(), (std::vector<int>{5, 4, 1, 3, 2}));
}

// --- Cancellation --------------------------------------------------------------------------

TEST_F(FileMgrTest, CancelledCommandsRunNothingButReleaseTheirWaiter) {
    start(64, 1);
    CFileHandlePtr handle = openFile("a.bin");
    Hold hold;
    holdWorker(&hold, openFile("blocker.bin"));
    CallbackLog log;
    uint8_t target[8] = {};
    handle->read(target, 0, 8, kFileModeAsync, CallbackLog::Record, log.call(1));
    CFileHandlePtr waiterReference = handle;
    std::thread waiter([&] {
        g_FileMgr->queueCallback(std::move(waiterReference), kFileModeSync, CallbackLog::Record, log.call(2), 1);
    });
    ASSERT_TRUE(WaitUntil([&] { return manager()->pendingCount() == 3; }));  // read, its callback, the waiter's
    g_FileMgr->cancelAll(handle);
    hold.release.open();
    waiter.join();
    WaitFileIdle(handle.get());
    EXPECT_TRUE(log.order().empty());
    EXPECT_EQ(std::vector<uint8_t>(target, target + 8), std::vector<uint8_t>(8, 0));
    EXPECT_GE(handle->error(), 0);
}

TEST_F(FileMgrTest, CancelPendingCancelsOnlyCallbackCommands) {
    start(64, 1);
    CFileHandlePtr handle = openFile("a.bin");
    Hold hold;
    holdWorker(&hold, openFile("blocker.bin"));
    CallbackLog log;
    uint8_t target[8] = {};
    handle->read(target, 0, 8, kFileModeAsync, CallbackLog::Record, log.call(1));
    g_FileMgr->cancelPending(handle, 0);
    hold.release.open();
    WaitFileIdle(handle.get());
    EXPECT_TRUE(log.order().empty());
    const std::vector<uint8_t> expected = fixtures::PatternBytes(64);
    EXPECT_TRUE(std::equal(target, target + 8, expected.begin()));
}

// --- Handle pool and the per-frame step ---------------------------------------------------

TEST_F(FileMgrTest, PoolHandsOutTheLastHandleFirstAndRefusesWhenEmpty) {
    start(4, 2);
    const uint8_t memory[4] = {1, 2, 3, 4};
    std::vector<CFileHandlePtr> held;
    for (uint32_t expectedIndex : {3u, 2u, 1u, 0u}) {
        held.push_back(g_FileMgr->openMemory(memory, 0));
        ASSERT_TRUE(held.back());
        EXPECT_EQ(held.back()->poolIndex(), expectedIndex);
    }
    EXPECT_FALSE(g_FileMgr->openMemory(memory, 0));
    writeFile("a.bin", {1});
    EXPECT_FALSE(open("a.bin"));

    // A dropped handle goes back to the pool at the next frame step, not before.
    const uint32_t released = held[1]->poolIndex();
    held[1].reset();
    EXPECT_FALSE(g_FileMgr->openMemory(memory, 0));
    UpdateFile();
    CFileHandlePtr again = g_FileMgr->openMemory(memory, 0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->poolIndex(), released);
    EXPECT_EQ(again->state(), kFileStateMemory);
}

TEST_F(FileMgrTest, LastReferenceClosesTheFileOnlyAfterItsQueuedWorkRan) {
    start(8, 1);
    CFileHandlePtr handle = openFile("a.bin");
    ASSERT_NE(handle->platformHandle(), nullptr);
    Hold hold;
    CFileHandlePtr blocker = openFile("blocker.bin");
    holdWorker(&hold, blocker);
    CallbackLog log;
    handle->read(buffer, 0, 4, kFileModeAsync, CallbackLog::Record, log.call(1));
    CFileHandle* raw = handle.get();
    const uint32_t freeBefore = g_FileMgr->freeHandleCount();
    // The queued commands hold the handle: dropping the caller's reference
    // neither closes it nor gives it back yet.
    handle.reset();
    UpdateFile();
    EXPECT_EQ(raw->state(), kFileStateOpen);
    EXPECT_EQ(g_FileMgr->freeHandleCount(), freeBefore);
    hold.release.open();
    // Then the last command's reference queues the close, which runs on a
    // worker; the next frame step returns the handle.
    EXPECT_TRUE(StepUntil([&] { return g_FileMgr->freeHandleCount() == freeBefore + 1; }));
    EXPECT_EQ(log.order(), std::vector<int>{1});
    EXPECT_EQ(raw->state(), kFileStateNone);
    EXPECT_EQ(raw->platformHandle(), nullptr);
}

TEST_F(FileMgrTest, CloseNowCancelsQueuedWorkAndClosesBehindIt) {
    start(8, 1);
    CFileHandlePtr handle = openFile("a.bin");
    Hold hold;
    holdWorker(&hold, openFile("blocker.bin"));
    CallbackLog log;
    handle->read(buffer, 0, 4, kFileModeAsync, CallbackLog::Record, log.call(1));
    handle->closeNow();
    EXPECT_EQ(handle->state(), kFileStateClosing);
    hold.release.open();
    WaitFileIdle(handle.get());
    EXPECT_TRUE(log.order().empty());
    EXPECT_EQ(handle->state(), kFileStateNone);
    EXPECT_EQ(handle->platformHandle(), nullptr);
}

TEST_F(FileMgrTest, DeferredReleaseFreesABufferAtTheSecondFlip) {
    start();
    ASSERT_NE(g_FileDeferredFree, nullptr);
    const int32_t current = g_FileDeferredFree->index();
    Zant::File::ReleaseAfterFrame(MemAlloc(100));
    Zant::File::ReleaseAfterFrame(MemAlloc(200));
    EXPECT_EQ(g_FileDeferredFree->count(current), 2u);
    UpdateFile();
    EXPECT_EQ(g_FileDeferredFree->count(current), 2u);  // still held through the next frame
    UpdateFile();
    EXPECT_EQ(g_FileDeferredFree->count(current), 0u);
}

// --- Shut-down ------------------------------------------------------------------------------

TEST_F(FileMgrTest, WorkersKeepServingAfterTheQuitRequest) {
    // A save still being written when the window closes must complete, and
    // a caller waiting for it must come back.
    start();
    CFileHandlePtr handle = open("save.bin", kFileOpenWrite);
    ASSERT_TRUE(handle);
    g_QuitRequested.store(true);
    const std::vector<uint8_t> bytes = fixtures::PatternBytes(5000);
    const bool written = handle->write(bytes.data(), 0, static_cast<uint32_t>(bytes.size()), kFileModeSync);
    g_QuitRequested.store(false);
    EXPECT_TRUE(written);
    handle.reset();
    EXPECT_TRUE(StepUntil([&] { return fixtures::ReadFileBytes(folder.path() / "save.bin") == bytes; }));
}

TEST_F(FileMgrTest, TermFileDropsQueuedWorkAndReleasesBlockedCallers) {
    // Without workers nothing runs: everything is still queued at TermFile.
    start(16, 0);
    CFileHandlePtr handle = open("a.bin", kFileOpenWrite);
    ASSERT_TRUE(handle);
    CallbackLog log;
    handle->read(buffer, 0, 1, kFileModeAsync, CallbackLog::Record, log.call(1));
    CFileMgr* mgr = g_FileMgr;
    CFileHandlePtr reference = handle;
    std::thread blocked([mgr, &reference, &log] {
        mgr->queueCallback(std::move(reference), kFileModeSync, CallbackLog::Record, log.call(2), 1);
    });
    ASSERT_TRUE(WaitUntil([&] { return manager()->pendingCount() == 4; }));  // open, read, callback, the waiter's
    handle.detach();  // the manager's handles go with it
    stop();
    blocked.join();
    EXPECT_TRUE(log.order().empty());
}

TEST_F(FileMgrTest, TermFileLetsTheCommandInFlightFinish) {
    start(16, 1);
    CFileHandlePtr handle = openFile("a.bin");
    struct Slow {
        Hold hold;
        std::atomic<bool> finished{false};
    } slow;
    handle->queueCallback(
        kFileModeAsync,
        [](void* user) {
            auto* s = static_cast<Slow*>(user);
            Hold::Run(&s->hold);
            s->finished.store(true);
        },
        &slow, 1);
    ASSERT_TRUE(slow.hold.entered.wait());
    CallbackLog log;
    for (int i = 0; i < 4; ++i) handle->read(buffer + i, i, 1, kFileModeAsync, CallbackLog::Record, log.call(i));
    handle.detach();
    std::thread terminating([this] { stop(); });
    slow.hold.release.open();
    terminating.join();
    EXPECT_TRUE(slow.finished.load());
}

}  // namespace
