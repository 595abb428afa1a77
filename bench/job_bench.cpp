// Job dispatch cost: rounds of many tiny function jobs, each round submitted,
// kicked and drained with waitIdle, on pools of 1 and 4 workers, with and
// without batching. "per_job" is the wall time of a round over its jobs
// (job creation, event, queueing, wake-up, run and deletion included).
#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "core/job.h"

using Zant::Core::CFunctionJob;
using Zant::Core::CJobWorker;

namespace {

void BM_FunctionJobDispatch(benchmark::State& state) {
    const auto threads = static_cast<int32_t>(state.range(0));
    const auto jobsPerRound = static_cast<size_t>(state.range(1));
    CJobWorker pool(threads, "BenchJob");
    pool.setBatchThreshold(static_cast<uint32_t>(state.range(2)));
    std::atomic<uint64_t> calls{0};
    std::vector<CFunctionJob*> jobs(jobsPerRound);

    for (auto _ : state) {
        for (CFunctionJob*& job : jobs) {
            job = new CFunctionJob([&calls] { calls.fetch_add(1, std::memory_order_relaxed); });
            pool.submit(job);
        }
        pool.kick();
        pool.waitIdle();
        for (CFunctionJob* job : jobs) delete job;
    }

    const auto totalJobs = static_cast<double>(state.iterations() * jobsPerRound);
    state.SetItemsProcessed(static_cast<int64_t>(totalJobs));
    state.counters["per_job"] = benchmark::Counter(totalJobs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (calls.load() != state.iterations() * jobsPerRound) state.SkipWithError("jobs were lost");
}

}  // namespace

// Arguments: worker threads, jobs per round, batch threshold.
BENCHMARK(BM_FunctionJobDispatch)->ArgsProduct({{1, 4}, {1000}, {0, 50}})->UseRealTime();
