/*
 * Pins down how the task manager orders, changes and shares its tasks. Tasks made on the test
 * thread register themselves with the global manager while being constructed, so most tests just
 * create tasks, run a frame and compare the logged ids. The manager owns what is still registered
 * and deletes it when it is destroyed. Tasks made on other threads are not registered by
 * construction and must be handed over with post.
 */
#include "core/task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/wait.h"

using Zant::Core::CTask;
using Zant::Core::CTaskMgr;
using Zant::Core::kTaskDefaultPriority;

namespace {

// Records every update and destruction in a shared log; what it does on
// update is up to the test.
class LogTask : public CTask {
public:
    LogTask(int id, std::vector<int>* log, uint16_t priority = kTaskDefaultPriority,
            std::function<void(LogTask*)> onUpdate = {})
        : mId(id), mLog(log), mOnUpdate(std::move(onUpdate)) {
        // The base constructor has already registered the task when this runs. The manager must
        // therefore take the priority into account later than at registration, as the ordering
        // tests show it does.
        mPriority = priority;
    }
    ~LogTask() override {
        // Null unless a test asks for it, so ordinary teardown records nothing.
        if (mDestroyLog) mDestroyLog->push_back(mId);
    }
    void update() override {
        // Logged before the callback, which may delete this task; no member may be touched once it
        // has returned.
        mLog->push_back(mId);
        if (mOnUpdate) mOnUpdate(this);
    }

    int mId;
    std::vector<int>* mLog;
    std::vector<int>* mDestroyLog = nullptr;
    std::function<void(LogTask*)> mOnUpdate;
};

// Owns the global manager for one test. Deleting it in TearDown also deletes the tasks still
// registered, which is why tests do not free them.
class TaskMgrTest : public testing::Test {
protected:
    void SetUp() override {
        g_TaskMgr = new CTaskMgr();
        ASSERT_NE(g_TaskMgr, nullptr);
    }
    void TearDown() override {
        delete g_TaskMgr;
        g_TaskMgr = nullptr;
    }

    // Runs one update and returns the ids it called, in order. The log is cleared first, so a
    // frame's result never includes the frame before.
    std::vector<int> runFrame() {
        log.clear();
        g_TaskMgr->update();
        return log;
    }

    std::vector<int> log;
};

}  // namespace

// --- Order ----------------------------------------------------------------------

TEST_F(TaskMgrTest, EmptyManagerCallsNothing) {
    EXPECT_TRUE(runFrame().empty());
}

// By priority: 0xFFFF is task 6, 0x9000 tasks 1 and 4, 0x8000 tasks 0, 2 and 5, and 0x0100 task 3.
TEST_F(TaskMgrTest, HigherPriorityRunsFirstAndEqualOnesInTheOrderAdded) {
    const uint16_t priorities[] = {0x8000, 0x9000, 0x8000, 0x0100, 0x9000, 0x8000, 0xFFFF};
    for (int i = 0; i < 7; ++i) new LogTask(i, &log, priorities[i]);
    const std::vector<int> expected = {6, 1, 4, 0, 2, 5, 3};
    EXPECT_EQ(runFrame(), expected);
    EXPECT_EQ(runFrame(), expected) << "the order holds from frame to frame";
}

TEST_F(TaskMgrTest, OrderIsStableBeyondThirtyTwoTasks) {
    // Three priority levels spread over 100 tasks.
    std::vector<int> expected[3];
    for (int i = 0; i < 100; ++i) {
        // Neighbouring tasks land on different levels: 0, 1, 2, 0 and so on, for priorities
        // 0x7000, 0x8000 and 0x9000. The index 2 - level puts the highest priority first in
        // expected.
        const int level = (i * 7) % 3;
        new LogTask(i, &log, static_cast<uint16_t>(0x7000 + level * 0x1000));
        expected[2 - level].push_back(i);
    }
    std::vector<int> order;
    for (const auto& ids : expected) order.insert(order.end(), ids.begin(), ids.end());
    EXPECT_EQ(runFrame(), order);
}

// A removal reorders tasks of equal priority by address, and tasks added after it go behind them
// until the next removal. The expected order is worked out from the actual pointers, since the
// allocator decides the addresses.
TEST_F(TaskMgrTest, AfterARemovalEqualPrioritiesRunInAddressOrderThenTheOnesAddedSince) {
    std::vector<LogTask*> tasks;
    for (int i = 0; i < 40; ++i) tasks.push_back(new LogTask(i, &log));
    // Allocation order is not address order: made in reverse address order
    // the tasks would run backwards after the removal.
    std::vector<LogTask*> held;
    for (int i = 0; i < 6; ++i) held.push_back(new LogTask(100 + i, &log));
    std::reverse(held.begin(), held.end());
    for (LogTask* task : held) {
        // Taking a task out and adding it again changes its place in the order added without
        // changing its address, so the two orders are sure to differ.
        g_TaskMgr->remove(task);
        g_TaskMgr->add(task);
    }
    runFrame();
    delete tasks[0];
    delete tasks[17];
    delete tasks[39];
    auto* high = new LogTask(41, &log, 0x9000);
    new LogTask(40, &log);

    std::vector<LogTask*> present;
    for (int i = 1; i < 39; ++i) {
        if (i != 17) present.push_back(tasks[i]);
    }
    present.insert(present.end(), held.begin(), held.end());
    // std::less gives a total order over pointers from separate allocations, which the built-in
    // comparison does not promise.
    std::sort(present.begin(), present.end(), std::less<LogTask*>());
    // The higher priority comes first, then the 43 survivors by address (37 of the first 40 and
    // the 6 held), then task 40, added after the last removal.
    std::vector<int> expected = {high->mId};
    for (LogTask* task : present) expected.push_back(task->mId);
    expected.push_back(40);
    EXPECT_EQ(runFrame(), expected);
    EXPECT_EQ(runFrame(), expected) << "the order holds until the next change";
}

// --- Changes during an update ----------------------------------------------------

TEST_F(TaskMgrTest, SelfDeletingTasksDoNotDisturbTheOthers) {
    auto deleteSelf = [](LogTask* self) { delete self; };
    new LogTask(0, &log, kTaskDefaultPriority, deleteSelf);
    LogTask* one = new LogTask(1, &log);
    new LogTask(2, &log, kTaskDefaultPriority, deleteSelf);
    new LogTask(3, &log, kTaskDefaultPriority, deleteSelf);
    LogTask* four = new LogTask(4, &log);
    EXPECT_EQ(runFrame(), (std::vector<int>{0, 1, 2, 3, 4}));
    // The removals left the survivors in address order.
    EXPECT_EQ(runFrame(), std::less<LogTask*>()(one, four) ? (std::vector<int>{1, 4}) : (std::vector<int>{4, 1}));
}

TEST_F(TaskMgrTest, TaskAddedDuringAnUpdateRunsFromTheNextOne) {
    new LogTask(0, &log, kTaskDefaultPriority, [this](LogTask* self) {
        new LogTask(10, &log, 0xFFFF);  // would run first if it were called at once
        // Cleared so that just one task is added; the second frame would otherwise add another.
        self->mOnUpdate = nullptr;
    });
    new LogTask(1, &log);
    EXPECT_EQ(runFrame(), (std::vector<int>{0, 1}));
    EXPECT_EQ(runFrame(), (std::vector<int>{10, 0, 1}));
}

// The deleted task lies before the running one in the order, so its removal must neither repeat
// nor skip a call in this frame.
TEST_F(TaskMgrTest, TaskMayDeleteOneThatAlreadyRan) {
    auto* early = new LogTask(0, &log, 0x9000);
    new LogTask(1, &log, kTaskDefaultPriority, [&early](LogTask* self) {
        delete early;
        self->mOnUpdate = nullptr;
    });
    EXPECT_EQ(runFrame(), (std::vector<int>{0, 1}));
    EXPECT_EQ(runFrame(), (std::vector<int>{1}));
}

// --- Registration ---------------------------------------------------------------

TEST_F(TaskMgrTest, RemovingAnUnregisteredTaskChangesNothing) {
    new LogTask(0, &log);
    new LogTask(1, &log);
    CTaskMgr* manager = g_TaskMgr;
    // With no global manager set, construction cannot register the task. The real manager is put
    // back before anything else uses it.
    g_TaskMgr = nullptr;
    LogTask* outsider = new LogTask(9, &log);  // made without a manager: unregistered
    g_TaskMgr = manager;

    EXPECT_FALSE(g_TaskMgr->contains(outsider));
    g_TaskMgr->remove(outsider);
    EXPECT_EQ(runFrame(), (std::vector<int>{0, 1}));
    // Deleting an unregistered task while a manager is set must leave the other entries alone.
    delete outsider;
    EXPECT_EQ(runFrame(), (std::vector<int>{0, 1}));
}

// Both ways in are tried at the limit, the constructor and an explicit add. The refused task has
// the highest priority, so it would be first in the frame if it had got in.
TEST_F(TaskMgrTest, AddBeyondTheLimitIsRefused) {
    for (uint32_t i = 0; i < CTaskMgr::kMaxTasks; ++i) ASSERT_NE(new LogTask(static_cast<int>(i), &log), nullptr);

    // The failed registration in the constructor reports an assertion on standard error and
    // carries on, so the text is captured and checked.
    testing::internal::CaptureStderr();
    LogTask* extra = new LogTask(-1, &log, 0xFFFF);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Assertion failed"), std::string::npos);
    EXPECT_FALSE(g_TaskMgr->add(extra));
    EXPECT_FALSE(g_TaskMgr->contains(extra));

    const std::vector<int> frame = runFrame();
    EXPECT_EQ(frame.size(), CTaskMgr::kMaxTasks);
    EXPECT_EQ(frame.front(), 0) << "the refused task is not called";
    EXPECT_EQ(frame.back(), static_cast<int>(CTaskMgr::kMaxTasks) - 1);
    // The manager never took this task, so it will not delete it.
    delete extra;
}

TEST_F(TaskMgrTest, DestroyingTheManagerDeletesTheRemainingTasksByPriority) {
    std::vector<int> destroyed;
    const uint16_t priorities[] = {0x8000, 0xA000, 0x8000, 0x1000};
    for (int i = 0; i < 4; ++i) (new LogTask(i, &log, priorities[i]))->mDestroyLog = &destroyed;
    // Done here and not in TearDown, because the tasks write to the local destroyed list from
    // their destructors. The pointer is then cleared, which makes the delete in TearDown do
    // nothing.
    delete g_TaskMgr;
    g_TaskMgr = nullptr;
    EXPECT_EQ(destroyed, (std::vector<int>{1, 0, 2, 3}));
}

// Registrations from other threads are serialised with the frame's update:
// each worker adds and removes one more entry for a task over and over, and
// once they are done every task is called exactly once again.
TEST_F(TaskMgrTest, RegistrationsFromOtherThreadsWaitForTheUpdate) {
    LogTask* shared = new LogTask(0, &log);
    new LogTask(1, &log);
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w) {
        workers.emplace_back([shared, &stop] {
            while (!stop.load()) {
                g_TaskMgr->add(shared);
                g_TaskMgr->remove(shared);
            }
        });
    }
    for (int frame = 0; frame < 200; ++frame) {
        const std::vector<int> calls = runFrame();
        // Just task 1 is counted: task 0 may hold extra entries from the workers at that moment
        // and be called more than once.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), 1), 1);
    }
    stop.store(true);
    for (auto& worker : workers) worker.join();
    std::vector<int> calls = runFrame();
    // Removals may have put the two tasks in address order, so the ids are sorted before
    // comparing.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<int>{0, 1}));
}

// A task made on another thread runs only once it is whole: its maker posts
// it after construction, and from then on the main thread owns it. Each task
// checks on its update that its derived part was built and deletes itself.
TEST_F(TaskMgrTest, TasksMadeOnOtherThreadsRunOnlyWhenWholeAndOnce) {
    struct BuiltTask : CTask {
        explicit BuiltTask(std::atomic<int>* runs) : mRuns(runs), mText("built") {
            // A slow derived constructor widens the window a half-built
            // registration would leave open.
            for (int i = 0; i < 200; ++i) mText += static_cast<char>('a' + i % 26);
        }
        void update() override {
            // Fails if update runs before the derived constructor has set mText.
            EXPECT_EQ(mText.compare(0, 5, "built"), 0);
            mRuns->fetch_add(1);
            delete this;
        }
        std::atomic<int>* mRuns;
        std::string mText;
    };
    constexpr int kPerWorker = 2000;
    std::atomic<int> runs{0};
    std::atomic<int> made{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w) {
        workers.emplace_back([&] {
            for (int i = 0; i < kPerWorker; ++i) {
                auto* task = new BuiltTask(&runs);
                EXPECT_FALSE(g_TaskMgr->contains(task)) << "not registered before it is posted";
                // Ownership passes here: the main thread may run and delete the task at once, so
                // the worker must not use the pointer afterwards.
                ASSERT_TRUE(g_TaskMgr->post(task));
                made.fetch_add(1);
            }
        });
    }
    // The main thread keeps updating while the workers make tasks.
    EXPECT_TRUE(fixtures::WaitUntil(
        [&] {
            // The wait condition itself runs the updates, with no pause between polls, so posted
            // tasks are taken while the workers are still making more. It ends at 2 * 2000 = 4000
            // runs.
            g_TaskMgr->update();
            return runs.load() == 2 * kPerWorker;
        },
        fixtures::kWaitLimit, std::chrono::milliseconds(0)));
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(made.load(), 2 * kPerWorker);
    EXPECT_EQ(runs.load(), 2 * kPerWorker);
    EXPECT_TRUE(runFrame().empty());
}

// Posting reports success but makes no second entry, so the task is still called once per frame.
TEST_F(TaskMgrTest, PostingARegisteredTaskChangesNothing) {
    LogTask* task = new LogTask(0, &log);
    EXPECT_TRUE(g_TaskMgr->post(task));
    EXPECT_EQ(runFrame(), (std::vector<int>{0}));
}
