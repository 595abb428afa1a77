// CSpinLock shared by several threads against a mutex that each thread has
// to itself (the cost of a lock nobody else wants), by turns (see
// by_turns.h). Each call takes the lock, updates a small record and lets go;
// `work` is the number of steps of private work between two calls (0: the
// threads do nothing but take the lock). `ratio` is spin lock / mutex, as
// throughput of all threads together.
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

void BM_SharedSpinLock_vs_OwnMutex(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const int work = static_cast<int>(state.range(1));
    bench::ThreadTeam team(threads);

    Zant::Core::CSpinLock spinLock;
    Record shared;
    std::vector<PaddedMutex> mutexes(threads);

    const std::function<void(int)> ours = [&](int) {
        uint64_t value = 1;
        for (int i = 0; i < kCallsPerTurn; ++i) {
            spinLock.acquire();
            Update(shared);
            spinLock.release();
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
    bench::CompareTurns(state, [&] { return team.run(ours); }, [&] { return team.run(theirs); }, kCallsPerTurn);
    if (shared.count != static_cast<uint64_t>(state.iterations()) * kCallsPerTurn * threads) {
        state.SkipWithError("the spin lock lost an update");
    }
}

}  // namespace

// Arguments: threads, steps of private work between two calls.
BENCHMARK(BM_SharedSpinLock_vs_OwnMutex)->ArgsProduct({{1, 4}, {0, 20}})->UseManualTime();
