// Job dispatch against a plain condition-variable pool, by turns (see
// by_turns.h): rounds of 1000 tiny jobs, each round submitted and drained,
// on pools of 1 and 4 workers, one job at a time and in batches of 50.
//
// The engine's round makes a CFunctionJob per job (with its finish event),
// submits it, kicks, waits for the pool to be idle and deletes the jobs; the
// peer's pool queues std::function objects under one mutex and wakes its
// workers through a condition variable (a batch: the 50 jobs under one hold
// and one broadcast). `ratio` is engine / plain pool, per job, in wall
// time; `cpu_ratio` the same in processor time (the process's: the
// submitting thread and the workers, spinning included), with the medians
// per job in `project_cpu_ns` and `peer_cpu_ns`.
#include <benchmark/benchmark.h>
#include <time.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/by_turns.h"
#include "core/job.h"

using Zant::Core::CFunctionJob;
using Zant::Core::CJobWorker;

namespace {

// The process's processor time, in seconds.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Times a turn in wall time (returned) and processor time (added to `cpu`).
template <class Turn>
double TimeTurnWithCpu(Turn turn, std::vector<double>& cpu) {
    const double start = ProcessCpuSeconds();
    const double wall = bench::TimeTurn(turn);
    cpu.push_back(ProcessCpuSeconds() - start);
    return wall;
}

constexpr int kJobsPerRound = 1000;
constexpr int kRoundsPerTurn = 4;
constexpr int kBatch = 50;

class PlainPool {
public:
    explicit PlainPool(int threads) {
        for (int i = 0; i < threads; ++i) mThreads.emplace_back([this] { serve(); });
    }
    ~PlainPool() {
        {
            std::lock_guard lock(mMutex);
            mStopping = true;
        }
        mWork.notify_all();
        for (std::thread& thread : mThreads) thread.join();
    }

    void submit(std::function<void()> job) {
        {
            std::lock_guard lock(mMutex);
            mQueue.push_back(std::move(job));
        }
        mWork.notify_one();
    }

    void submitBatch(std::vector<std::function<void()>>& jobs) {
        {
            std::lock_guard lock(mMutex);
            for (auto& job : jobs) mQueue.push_back(std::move(job));
        }
        jobs.clear();
        mWork.notify_all();
    }

    void waitIdle() {
        std::unique_lock lock(mMutex);
        mIdle.wait(lock, [this] { return mQueue.empty() && mActive == 0; });
    }

private:
    void serve() {
        std::unique_lock lock(mMutex);
        for (;;) {
            mWork.wait(lock, [this] { return mStopping || !mQueue.empty(); });
            if (mQueue.empty()) return;
            std::function<void()> job = std::move(mQueue.front());
            mQueue.pop_front();
            ++mActive;
            lock.unlock();
            job();
            lock.lock();
            if (--mActive == 0 && mQueue.empty()) mIdle.notify_all();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWork;
    std::condition_variable mIdle;
    std::deque<std::function<void()>> mQueue;
    int mActive = 0;
    bool mStopping = false;
    std::vector<std::thread> mThreads;
};

void BM_FunctionJobs_vs_PlainPool(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const bool batched = state.range(1) != 0;
    CJobWorker pool(threads, "BenchJob");
    pool.setBatchThreshold(batched ? kBatch : 0);
    PlainPool plain(threads);
    std::atomic<uint64_t> calls{0};
    std::vector<CFunctionJob*> jobs(kJobsPerRound);
    std::vector<std::function<void()>> batch;
    const auto count = [&calls] { calls.fetch_add(1, std::memory_order_relaxed); };

    const auto ours = [&] {
        for (int round = 0; round < kRoundsPerTurn; ++round) {
            for (CFunctionJob*& job : jobs) {
                job = new CFunctionJob(count);
                pool.submit(job);
            }
            pool.kick();
            pool.waitIdle();
            for (CFunctionJob* job : jobs) delete job;
        }
    };
    const auto theirs = [&] {
        for (int round = 0; round < kRoundsPerTurn; ++round) {
            for (int i = 0; i < kJobsPerRound; ++i) {
                if (!batched) {
                    plain.submit(count);
                    continue;
                }
                batch.emplace_back(count);
                if (batch.size() == kBatch) plain.submitBatch(batch);
            }
            if (!batch.empty()) plain.submitBatch(batch);
            plain.waitIdle();
        }
    };
    std::vector<double> ourCpu;
    std::vector<double> theirCpu;
    constexpr int64_t kJobsPerTurn = int64_t{kRoundsPerTurn} * kJobsPerRound;
    bench::CompareTurns(
        state, [&] { return TimeTurnWithCpu(ours, ourCpu); }, [&] { return TimeTurnWithCpu(theirs, theirCpu); },
        kJobsPerTurn);
    const double ourCpuMedian = bench::Median(ourCpu);
    const double theirCpuMedian = bench::Median(theirCpu);
    state.counters["project_cpu_ns"] = ourCpuMedian * 1e9 / kJobsPerTurn;
    state.counters["peer_cpu_ns"] = theirCpuMedian * 1e9 / kJobsPerTurn;
    state.counters["cpu_ratio"] = theirCpuMedian > 0 ? ourCpuMedian / theirCpuMedian : 0;
    if (calls.load() != 2 * static_cast<uint64_t>(state.iterations()) * kRoundsPerTurn * kJobsPerRound) {
        state.SkipWithError("jobs were lost");
    }
}

}  // namespace

// Arguments: worker threads, batched (0 or 1).
BENCHMARK(BM_FunctionJobs_vs_PlainPool)->ArgsProduct({{1, 4}, {0, 1}})->UseManualTime();

namespace {

// What a job's finish event costs over the job's own life: rounds of 1000
// function jobs made and deleted on one thread, beside as many jobs of the
// same shape that have no event (the kind the pool deletes itself). `ratio`
// is job with its event / job without.
void BM_FunctionJobLife_vs_JobWithoutEvent(benchmark::State& state) {
    std::vector<CFunctionJob*> withEvent(kJobsPerRound);
    std::vector<Zant::Core::CFunctionJobWithDelete*> without(kJobsPerRound);
    const auto nothing = [] {};
    const auto ours = [&] {
        for (int round = 0; round < kRoundsPerTurn; ++round) {
            for (CFunctionJob*& job : withEvent) job = new CFunctionJob(nothing);
            for (CFunctionJob* job : withEvent) delete job;
        }
    };
    const auto theirs = [&] {
        for (int round = 0; round < kRoundsPerTurn; ++round) {
            for (auto*& job : without) job = new Zant::Core::CFunctionJobWithDelete(nothing);
            for (auto* job : without) delete job;
        }
    };
    bench::CompareTurns(
        state, [&] { return bench::TimeTurn(ours); }, [&] { return bench::TimeTurn(theirs); },
        int64_t{kRoundsPerTurn} * kJobsPerRound);
}

}  // namespace

BENCHMARK(BM_FunctionJobLife_vs_JobWithoutEvent)->UseManualTime();
