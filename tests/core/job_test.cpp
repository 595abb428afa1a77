#include "core/job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/thread.h"
#include "platform/os/handle.h"
#include "platform/os/sync.h"
#include "platform/os/thread.h"
#include "tests/core/named_object_names.h"
#include "tests/fixtures/wait.h"

namespace os = platform::os;
using Zant::Core::CFunctionJob;
using Zant::Core::CFunctionJobWithDelete;
using Zant::Core::CJob;
using Zant::Core::CJobWorker;
using Zant::Core::CNamedEvent;
using Zant::Core::kJobFinished;
using Zant::Core::kJobFinishedDelete;
using Zant::Core::kJobNotFinished;

namespace {

// Generous bound for a wait that must succeed; a lost wake-up shows as a
// failed wait instead of a hung test.
constexpr uint32_t kWaitMs = 10000;

bool IsSignalled(const CNamedEvent* event) {
    return event && os::WaitForSingleObject(event->handle, 0) == os::kWaitObject0;
}

bool WaitFinished(const CJob& job) {
    return job.mFinishEvent && os::WaitForSingleObject(job.mFinishEvent->handle, kWaitMs) == os::kWaitObject0;
}

// Watches the finish event without sleeping, to react the moment it is set.
bool PollFinished(const CJob& job) {
    return fixtures::WaitUntil([&] { return IsSignalled(job.mFinishEvent); }, std::chrono::milliseconds(kWaitMs),
                               std::chrono::milliseconds(0));
}

// What a job saw of itself when the pool deleted it.
struct DeletionProbe {
    std::atomic<int> deleted{0};
    std::atomic<bool> signalledWhenDeleted{false};
};

// Returns the codes of its script one per run (the last one for ever after).
class ScriptedJob : public CJob {
public:
    ScriptedJob(std::vector<int32_t> script, DeletionProbe* probe = nullptr)
        : CJob(true), mScript(std::move(script)), mProbe(probe) {}
    ~ScriptedJob() override {
        if (!mProbe) return;
        mProbe->signalledWhenDeleted = IsSignalled(mFinishEvent);
        ++mProbe->deleted;
    }
    int32_t execute() override {
        const size_t step = std::min<size_t>(runs, mScript.size() - 1);
        ++runs;
        return mScript[step];
    }

    std::atomic<int> runs{0};

private:
    std::vector<int32_t> mScript;
    DeletionProbe* mProbe;
};

// Appends its number to a shared log, then finishes.
class LoggingJob : public CJob {
public:
    LoggingJob(int id, std::vector<int>* log, std::mutex* logLock, int32_t firstCode = kJobFinished)
        : CJob(true), mId(id), mLog(log), mLogLock(logLock), mNextCode(firstCode) {}
    int32_t execute() override {
        {
            std::lock_guard<std::mutex> guard(*mLogLock);
            mLog->push_back(mId);
        }
        return std::exchange(mNextCode, kJobFinished);
    }

private:
    int mId;
    std::vector<int>* mLog;
    std::mutex* mLogLock;
    int32_t mNextCode;
};

// Holds the pool's only worker until released, so that the order in which
// the queued jobs then run can be seen.
class GateJob : public CJob {
public:
    GateJob() : CJob(true) {}
    int32_t execute() override {
        entered.store(true);
        entered.notify_all();
        open.wait(false);
        return kJobFinished;
    }
    void waitEntered() { entered.wait(false); }
    void release() {
        open.store(true);
        open.notify_all();
    }

private:
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
};

struct Log {
    std::vector<int> ids;
    std::mutex lock;

    std::vector<int> snapshot() {
        std::lock_guard<std::mutex> guard(lock);
        return ids;
    }
};

}  // namespace

// --- Results of execute -------------------------------------------------------

struct ResultCase {
    const char* name;
    std::vector<int32_t> script;
    int expectedRuns;
    bool expectSignalled;
    bool expectDeleted;
};

class JobResultTest : public testing::TestWithParam<std::tuple<int, ResultCase>> {};

TEST_P(JobResultTest, PoolActsOnTheCodeExecuteReturns) {
    const auto& [threads, c] = GetParam();
    DeletionProbe probe;
    auto* job = new ScriptedJob(c.script, &probe);
    {
        CJobWorker pool(threads, "JobResult");
        pool.submit(job);
        pool.waitIdle();
    }
    EXPECT_EQ(probe.deleted.load(), c.expectDeleted ? 1 : 0);
    if (c.expectDeleted) {
        EXPECT_FALSE(probe.signalledWhenDeleted.load()) << "a deleted job's event is never signalled";
        return;
    }
    EXPECT_EQ(job->runs.load(), c.expectedRuns);
    EXPECT_EQ(IsSignalled(job->mFinishEvent), c.expectSignalled);
    if (threads > 0) {
        EXPECT_EQ(job->mResult, c.script.back());
    }
    delete job;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, JobResultTest,
    testing::Combine(testing::Values(0, 1, 4),
                     testing::Values(ResultCase{"finished", {kJobFinished}, 1, true, false},
                                     ResultCase{"finished_on_the_third_run",
                                                {kJobNotFinished, kJobNotFinished, kJobFinished},
                                                3,
                                                true,
                                                false},
                                     ResultCase{"deleted", {kJobFinishedDelete}, 1, false, true},
                                     ResultCase{"deleted_on_the_second_run",
                                                {kJobNotFinished, kJobFinishedDelete},
                                                2,
                                                false,
                                                true},
                                     ResultCase{"other_code", {7}, 1, false, false},
                                     ResultCase{"negative_code", {-1}, 1, false, false})),
    [](const testing::TestParamInfo<JobResultTest::ParamType>& info) {
        return std::to_string(std::get<0>(info.param)) + "_threads_" + std::get<1>(info.param).name;
    });

// The pools take one thread per processor the process may use, within 1 to
// 32, so that a game pinned to two cores of a large machine makes two a pool.
TEST(JobWorker, PoolSizeFollowsTheUsableProcessors) {
    const std::pair<uint32_t, int32_t> cases[] = {{0, 1}, {1, 1}, {2, 2}, {15, 15}, {32, 32}, {33, 32}, {256, 32}};
    for (const auto& [usable, workers] : cases) EXPECT_EQ(WorkerThreadCountFor(usable), workers) << usable;
    // Read on the main thread, as at start-up, before anything bound it.
    EXPECT_EQ(g_WorkerThreadCount, WorkerThreadCountFor(os::GetUsableProcessorCount()));
}

TEST(JobWorker, PoolWithoutThreadsRunsTheJobInsideSubmit) {
    CJobWorker pool(0, "JobInline");
    pool.setBatchThreshold(50);  // never batches: there is nobody to kick
    ScriptedJob job({kJobNotFinished, kJobFinished});
    pool.submit(&job);
    EXPECT_EQ(job.runs.load(), 2);
    EXPECT_TRUE(IsSignalled(job.mFinishEvent));
    EXPECT_EQ(pool.threadCount(), 0);
}

TEST(JobWorker, RequeuedJobGoesBehindTheJobsAlreadyQueued) {
    Log log;
    CJobWorker pool(1, "JobRequeue");
    GateJob gate;
    pool.submit(&gate);
    gate.waitEntered();
    LoggingJob first(1, &log.ids, &log.lock, kJobNotFinished);
    LoggingJob second(2, &log.ids, &log.lock);
    LoggingJob front(3, &log.ids, &log.lock);
    pool.submit(&first);
    pool.submit(&second);
    pool.submitFront(&front);
    gate.release();
    pool.waitIdle();
    EXPECT_EQ(log.snapshot(), (std::vector<int>{3, 1, 2, 1}));
    EXPECT_EQ(first.mResult, kJobFinished);
}

// Far more jobs than the run list first holds, queued behind a busy worker
// from both ends, with jobs that come back: the order is the one a plain
// double-ended queue gives, through every growth of the list.
TEST(JobWorker, LongRunListKeepsItsOrderFromBothEnds) {
    constexpr int kJobs = 5000;
    Log log;
    CJobWorker pool(1, "JobLong");
    GateJob gate;
    pool.submit(&gate);
    gate.waitEntered();
    std::vector<std::unique_ptr<LoggingJob>> jobs;
    std::deque<int> expected;
    std::vector<int> requeued;
    for (int i = 0; i < kJobs; ++i) {
        const bool front = i % 97 == 0;
        const bool comesBack = i % 13 == 0;
        jobs.push_back(std::make_unique<LoggingJob>(i, &log.ids, &log.lock, comesBack ? kJobNotFinished : kJobFinished));
        if (front) {
            pool.submitFront(jobs.back().get());
            expected.push_front(i);
        } else {
            pool.submit(jobs.back().get());
            expected.push_back(i);
        }
    }
    // A job that comes back queues behind everything queued before it ran.
    for (const int id : expected) {
        if (id % 13 == 0) requeued.push_back(id);
    }
    gate.release();
    pool.waitIdle();
    std::vector<int> order(expected.begin(), expected.end());
    order.insert(order.end(), requeued.begin(), requeued.end());
    EXPECT_EQ(log.snapshot(), order);
}

// A lone worker takes every queued job at once; a job queued at the front
// while it runs the first of them still runs next, as from the list.
TEST(JobWorker, FrontJobQueuedWhileTheLoneWorkerRunsItsTakenJobsGoesNext) {
    Log log;
    CJobWorker pool(1, "JobFrontRun");
    GateJob gate;
    pool.submit(&gate);
    gate.waitEntered();
    GateJob holding;  // the first of the jobs the worker takes together
    LoggingJob second(2, &log.ids, &log.lock);
    LoggingJob third(3, &log.ids, &log.lock);
    LoggingJob front(9, &log.ids, &log.lock);
    pool.submit(&holding);
    pool.submit(&second);
    pool.submit(&third);
    gate.release();
    holding.waitEntered();
    pool.submitFront(&front);
    holding.release();
    pool.waitIdle();
    EXPECT_EQ(log.snapshot(), (std::vector<int>{9, 2, 3}));
}

// Several threads submit at once, batched and not, to one and to four
// workers; without batching some jobs come back once (batched, one that
// comes back may wait in the batch after a drain). Every job runs exactly
// as often as it asks, and a single waitIdle after the last submission sees
// them all done.
TEST(JobWorker, ManySubmittersLoseNoJobAndRunNoneTwice) {
    constexpr int kSubmitters = 4;
    constexpr int kJobsPerSubmitter = 3000;
    struct Case {
        int workers;
        uint32_t threshold;
        bool someComeBack;
    };
    for (const Case c : {Case{1, 0, true}, Case{1, 50, false}, Case{4, 0, true}, Case{4, 50, false}}) {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, threshold " << c.threshold);
        const auto comesBack = [&c](size_t i) { return c.someComeBack && i % 5 == 0; };
        std::vector<std::unique_ptr<ScriptedJob>> jobs;
        for (size_t i = 0; i < size_t{kSubmitters} * kJobsPerSubmitter; ++i) {
            jobs.push_back(std::make_unique<ScriptedJob>(comesBack(i) ? std::vector<int32_t>{kJobNotFinished, kJobFinished}
                                                                      : std::vector<int32_t>{kJobFinished}));
        }
        CJobWorker pool(c.workers, "JobMany");
        pool.setBatchThreshold(c.threshold);
        std::vector<std::thread> submitters;
        for (int s = 0; s < kSubmitters; ++s) {
            submitters.emplace_back([&, s] {
                for (int i = s * kJobsPerSubmitter; i < (s + 1) * kJobsPerSubmitter; ++i) pool.submit(jobs[i].get());
            });
        }
        for (std::thread& submitter : submitters) submitter.join();
        pool.waitIdle();
        int wrong = 0;
        for (size_t i = 0; i < jobs.size(); ++i) {
            const int expected = comesBack(i) ? 2 : 1;
            if (jobs[i]->runs.load() != expected || !IsSignalled(jobs[i]->mFinishEvent)) {
                if (++wrong <= 5) ADD_FAILURE() << "job " << i << " ran " << jobs[i]->runs.load() << " times";
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// --- Batching -------------------------------------------------------------------

TEST(JobWorker, BatchMovesToTheRunListWhenItReachesTheThreshold) {
    constexpr int kThreshold = 50;
    Log log;
    CJobWorker pool(1, "JobBatch");
    pool.setBatchThreshold(kThreshold);
    std::vector<std::unique_ptr<LoggingJob>> jobs;
    for (int i = 0; i < kThreshold; ++i) jobs.push_back(std::make_unique<LoggingJob>(i, &log.ids, &log.lock));

    for (int i = 0; i < kThreshold - 1; ++i) pool.submit(jobs[i].get());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(log.snapshot().empty()) << "jobs ran before the batch was full";

    pool.submit(jobs.back().get());
    for (auto& job : jobs) ASSERT_TRUE(WaitFinished(*job));
    std::vector<int> expected(kThreshold);
    for (int i = 0; i < kThreshold; ++i) expected[i] = i;
    EXPECT_EQ(log.snapshot(), expected);
}

TEST(JobWorker, KickAndWaitIdleRunAnUnfinishedBatch) {
    CJobWorker pool(2, "JobKick");
    pool.setBatchThreshold(50);
    ScriptedJob kicked({kJobFinished});
    pool.submit(&kicked);
    pool.kick();
    EXPECT_TRUE(WaitFinished(kicked));

    ScriptedJob drained({kJobFinished});
    pool.submit(&drained);
    pool.waitIdle();
    EXPECT_TRUE(IsSignalled(drained.mFinishEvent));
}

TEST(JobWorker, ThresholdOfOneDoesNotBatch) {
    CJobWorker pool(1, "JobNoBatch");
    pool.setBatchThreshold(1);
    ScriptedJob job({kJobFinished});
    pool.submit(&job);
    EXPECT_TRUE(WaitFinished(job));
}

// --- Waking and waiting ------------------------------------------------------------

// A submitter that only waits on its job's finish event must always be woken:
// the worker that has just found the list empty must not swallow the signal
// of a submission that comes right then. The submitter watches the job
// closely and submits it again at once, with a varying short delay, so that
// submissions land at every point of the worker's way back to sleep. With
// several workers, some look for jobs while others sleep: a submission left
// to a looking worker must still be taken when that one goes to sleep too.
TEST(JobWorker, EverySubmissionIsPickedUpWithoutAnotherWakeUp) {
    constexpr int kSubmissions = 20000;
    for (const int workers : {1, 4}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        ScriptedJob job({kJobFinished});  // outlives the pool, which drains it after a failure
        CJobWorker pool(workers, "JobWake");
        for (int i = 0; i < kSubmissions; ++i) {
            job.mFinishEvent->reset();  // the job is ours again once it has finished
            pool.submit(&job);
            ASSERT_TRUE(PollFinished(job)) << "submission " << i << " was never run";
            std::atomic<int> spin{0};
            while (spin.fetch_add(1, std::memory_order_relaxed) < i % 64 * (i % 7 == 0 ? 200 : 1)) {
            }
        }
        EXPECT_EQ(job.runs.load(), kSubmissions);
    }
}

TEST(JobWorker, WaitIdleReturnsWhenEveryJobOfSeveralWorkersHasRun) {
    constexpr int kRounds = 20;
    constexpr int kJobsPerRound = 300;
    std::atomic<int> done{0};
    CJobWorker pool(4, "JobIdle");
    for (int round = 1; round <= kRounds; ++round) {
        for (int i = 0; i < kJobsPerRound; ++i) {
            auto* job = new CFunctionJobWithDelete([&done] { done.fetch_add(1); });
            ASSERT_NE(job, nullptr);
            pool.submit(job);
        }
        pool.waitIdle();
        ASSERT_EQ(done.load(), round * kJobsPerRound);
    }
}

TEST(JobWorker, JobsSubmittedFromWorkersAndOtherThreadsAllRun) {
    constexpr int kProducers = 3;
    constexpr int kJobsPerProducer = 200;
    std::atomic<int> done{0};
    CJobWorker pool(4, "JobMany");
    pool.setBatchThreshold(8);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&] {
            for (int i = 0; i < kJobsPerProducer; ++i) {
                // Each job queues a follow-up from its worker thread.
                pool.submit(new CFunctionJobWithDelete([&] {
                    pool.submit(new CFunctionJobWithDelete([&done] { done.fetch_add(1); }));
                    done.fetch_add(1);
                }));
            }
        });
    }
    for (auto& producer : producers) producer.join();
    // Follow-ups may still be arriving in the batch after one drain.
    while (done.load() != 2 * kProducers * kJobsPerProducer) pool.waitIdle();
    EXPECT_EQ(done.load(), 2 * kProducers * kJobsPerProducer);
}

// --- Pool life ----------------------------------------------------------------------

// A pool takes six event numbers: one for each list sentinel's finish event,
// then the idle and the start event. An event's name is seen by making an
// event under it: the platform then opens the live one.
TEST(JobWorker, EventsAreNumberedSentinelsFirstThenIdleThenStart) {
    using named_object_names::ExpectedName;
    using named_object_names::Kind;
    const auto nameExists = [](const std::string& name) { return named_object_names::NameExists(Kind::kEvent, name); };
    CNamedEvent* marker = Zant::Core::CreateNamedEvent("JobNumberMarker");
    ASSERT_NE(marker, nullptr);
    const int markerNumber = named_object_names::FindNumber(Kind::kEvent, "JobNumberMarker");
    const int first = markerNumber + 1;
    ASSERT_GE(markerNumber, 0);
    {
        CJobWorker pool(1, "JobNumber");
        const char* const tags[] = {"CJobFinishFlag", "CJobFinishFlag", "CJobFinishFlag", "CJobFinishFlag",
                                    "JobWorkerIdleSignal", "JobWorkerStartSignal"};
        for (int i = 0; i < 6; ++i) {
            EXPECT_TRUE(nameExists(ExpectedName(Kind::kEvent, first + i, tags[i]))) << tags[i];
        }
        CFunctionJob* job = new CFunctionJob([] {});
        ASSERT_NE(job, nullptr);
        EXPECT_TRUE(nameExists(ExpectedName(Kind::kEvent, first + 6, "CJobFinishFlag")));
        delete job;
        EXPECT_FALSE(nameExists(ExpectedName(Kind::kEvent, first + 6, "CJobFinishFlag"))) << "closed with its job";
    }
    CNamedEvent::destroy(marker);
}

TEST(JobWorker, ThreadsAreNamedFromThePrefixAndTheirNumber) {
    CJobWorker pool(3, "JobName");
    ASSERT_EQ(pool.threadCount(), 3);
    for (int i = 0; i < 3; ++i) {
        char name[64] = {};
        ASSERT_TRUE(os::GetThreadName(pool.thread(i)->handle, name, sizeof name));
        EXPECT_EQ(std::string(name), "JobName0" + std::to_string(i));
    }
}

TEST(JobWorker, DestructionDrainsQueuedJobsAndStopsTheWorkers) {
    std::atomic<int> done{0};
    {
        CJobWorker pool(4, "JobDrain");
        pool.setBatchThreshold(50);
        for (int i = 0; i < 30; ++i) pool.submit(new CFunctionJobWithDelete([&done] { done.fetch_add(1); }));
    }
    EXPECT_EQ(done.load(), 30);
}

TEST(JobWorker, IdlePoolsAreDestroyedRightAway) {
    for (int threads : {1, 2, 4}) {
        auto* pool = new CJobWorker(threads, "JobStop");
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->threadCount(), threads);
        delete pool;
    }
}

// --- Function jobs ----------------------------------------------------------------

TEST(FunctionJob, RunsItsFunctionAndRecyclesItsSlot) {
    CJobWorker pool(1, "JobFunc");
    int calls = 0;
    auto* job = new CFunctionJob([&calls] { ++calls; });
    ASSERT_NE(job, nullptr);
    pool.submit(job);
    job->wait();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(job->mResult, kJobFinished);
    void* slot = job;
    delete job;
    auto* again = new CFunctionJob([] {});
    EXPECT_EQ(static_cast<void*>(again), slot) << "a deleted job's slot is handed out again";
    delete again;
}

TEST(FunctionJob, WithDeleteIsDeletedByThePoolAndReleasesItsFunction) {
    auto token = std::make_shared<int>(0);
    CJobWorker pool(2, "JobFuncDel");
    pool.submit(new CFunctionJobWithDelete([token] { ++*token; }));
    pool.waitIdle();
    EXPECT_EQ(*token, 1);
    EXPECT_EQ(token.use_count(), 1) << "the job and its function are gone";

    CFunctionJobWithDelete unsubmitted([] {});
    EXPECT_EQ(unsubmitted.mFinishEvent, nullptr);
    unsubmitted.wait();  // no event: returns at once
}

// On an exhausted heap a function job is either refused (null from new) or
// made whole: its function object lives in the job's own slot, so a job
// that was made runs the function it was given.
void FunctionJobsOnAnExhaustedHeap() {
    struct Captured {
        uint64_t words[5];
    };
    const Captured captured{{1, 2, 3, 4, 5}};
    uint64_t sum = 0;
    CJobWorker pool(0, "JobExhausted");  // runs each job inside submit
    // Slots left over in the lists' chunks are made with what the heap has.
    delete new CFunctionJob([] {});
    delete new CFunctionJobWithDelete([] {});
    for (size_t size = kMemSmallBlockThreshold * 64; size > 0; size /= 2) {
        MemUseMainHeap(size > kMemSmallBlockThreshold);
        while (MemAlloc(size) != nullptr) {
        }
    }
    MemUseMainHeap(false);
    int refused = 0;
    for (int i = 0; i < 1000; ++i) {
        auto* job = new CFunctionJob([captured, &sum] {
            for (uint64_t word : captured.words) sum += word;
        });
        auto* deleted = new CFunctionJobWithDelete([captured, &sum] { sum += captured.words[4]; });
        if (job == nullptr) ++refused;
        if (deleted == nullptr) ++refused;
        if (job) {
            pool.submit(job);
            job->wait();
        }
        if (deleted) pool.submit(deleted);
        // Held on purpose, so that the lists must grow and be refused.
    }
    if (refused == 0) std::_Exit(2);
    if (sum == 0 || sum % 5 != 0) std::_Exit(3);
    std::_Exit(0);
}

TEST(FunctionJobDeathTest, OnAnExhaustedHeapAJobIsRefusedOrMadeWhole) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FunctionJobsOnAnExhaustedHeap(), testing::ExitedWithCode(0), "");
}

TEST(FunctionJobDeathTest, EmptyFunctionOnAWorkerEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            CJobWorker pool(1, "JobDeath");
            auto* job = new CFunctionJob(std::function<void()>());
            pool.submit(job);
            job->wait();
        },
        "");
}
