// CSpinLock against a mutex that each thread has to itself (the cost of a
// lock nobody else wants), by turns (see by_turns.h). Each call takes the
// lock, updates a small record and lets go. Arguments: the threads; whether
// they share one spin lock (1) or each has its own (0); the steps of private
// work between two calls (0: the threads do nothing but take the lock).
// `ratio` is spin lock / mutex, as throughput of all threads together. A
// shared lock serialises its sections, so with four threads it cannot do
// better than about four times one thread's cost of a call. Where the threads
// share the lock, one std::mutex shared the same way is timed by turns with
// both and printed beside (`shared_mutex_ns`, `ratio_shared_mutex`): what
// a shared section costs with the standard lock.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "bench/by_turns.h"
#include "core/sync.h"

namespace {

constexpr int kCallsPerTurn = 50000;

// What the lock guards: a list splice's worth of loads and stores.
struct alignas(64) Record {
    uint64_t count = 0;
    uint64_t head = 0;
    uint64_t tail = 0;
};

void Update(Record& record) {
    ++record.count;
    record.tail = record.head;
    record.head = record.count;
}

uint64_t PrivateWork(uint64_t value, int steps) {
    for (int i = 0; i < steps; ++i) value = value * 6364136223846793005u + 1442695040888963407u;
    return value;
}

struct alignas(64) PaddedMutex {
    std::mutex mutex;
    Record record;
};

struct alignas(64) PaddedSpinLock {
    Zant::Core::CSpinLock lock;
    Record record;
};

void BM_SpinLock_vs_OwnMutex(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const bool shared = state.range(1) != 0;
    const int work = static_cast<int>(state.range(2));
    bench::ThreadTeam team(threads);

    std::vector<PaddedSpinLock> spinLocks(shared ? 1 : threads);
    std::vector<PaddedMutex> mutexes(threads);

    const std::function<void(int)> ours = [&](int index) {
        PaddedSpinLock& used = spinLocks[shared ? 0 : index];
        uint64_t value = 1;
        for (int i = 0; i < kCallsPerTurn; ++i) {
            used.lock.acquire();
            Update(used.record);
            used.lock.release();
            value = PrivateWork(value, work);
        }
        benchmark::DoNotOptimize(value);
    };
    const std::function<void(int)> theirs = [&](int index) {
        PaddedMutex& own = mutexes[index];
        uint64_t value = 1;
        for (int i = 0; i < kCallsPerTurn; ++i) {
            own.mutex.lock();
            Update(own.record);
            own.mutex.unlock();
            value = PrivateWork(value, work);
        }
        benchmark::DoNotOptimize(value);
    };
    PaddedMutex sharedMutex;
    const std::function<void(int)> sharedStandard = [&](int) {
        uint64_t value = 1;
        for (int i = 0; i < kCallsPerTurn; ++i) {
            sharedMutex.mutex.lock();
            Update(sharedMutex.record);
            sharedMutex.mutex.unlock();
            value = PrivateWork(value, work);
        }
        benchmark::DoNotOptimize(value);
    };
    if (shared) {
        bench::CompareTurnsWithReference(state, [&] { return team.run(ours); }, [&] { return team.run(theirs); },
                                         [&] { return team.run(sharedStandard); }, kCallsPerTurn, "shared_mutex");
    } else {
        bench::CompareTurns(state, [&] { return team.run(ours); }, [&] { return team.run(theirs); }, kCallsPerTurn);
    }
    uint64_t counted = 0;
    for (const PaddedSpinLock& used : spinLocks) counted += used.record.count;
    if (counted != static_cast<uint64_t>(state.iterations()) * kCallsPerTurn * threads) {
        state.SkipWithError("the spin lock lost an update");
    }
}

}  // namespace

BENCHMARK(BM_SpinLock_vs_OwnMutex)->Args({1, 0, 0})->Args({4, 0, 0})->Args({4, 1, 0})->Args({4, 1, 20})
    ->UseManualTime();
