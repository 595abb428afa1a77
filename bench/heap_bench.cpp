// The engine heaps against the C library's allocator, by turns (see
// by_turns.h): one block allocated and freed at a time, on one thread for
// each size and on several threads for 64 bytes, and batches of 1000 mixed
// small blocks freed in random order. `ratio` is engine / malloc.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/by_turns.h"
#include "core/memory/heap.h"

namespace {

// Gives the engine heap the same two static functions as SystemHeap, so the turn templates take
// the allocator as a type argument and both sides run the same loop, with no indirect call added.
struct EngineHeap {
    static void* allocate(size_t size) { return MemAlloc(size); }
    static void release(void* pointer) { MemFree(pointer); }
};

struct SystemHeap {
    static void* allocate(size_t size) { return std::malloc(size); }
    static void release(void* pointer) { std::free(pointer); }
};

constexpr int kPairsPerTurn = 20000;

template <class Heap>
void AllocFreeTurn(size_t size) {
    for (int i = 0; i < kPairsPerTurn; ++i) {
        void* block = Heap::allocate(size);
        // Makes the pointer count as used; otherwise the compiler may drop an allocation that is
        // freed at once, and the loop would time nothing.
        benchmark::DoNotOptimize(block);
        Heap::release(block);
    }
}

// 1000 blocks of 16 to 1024 bytes, allocated, then freed in a shuffled order.
class MixedBatch {
public:
    static constexpr int kBlocks = 1000;

    // The seed alone fixes the sizes and the release order, both drawn here, so the two heaps get
    // the same work and run() spends no time on random numbers.
    explicit MixedBatch(unsigned seed) : mSizes(kBlocks), mOrder(kBlocks), mBlocks(kBlocks) {
        std::mt19937 random(seed);
        // The remainder is 0 to 1008, so sizes run from 16 to 1024 inclusive.
        for (size_t& size : mSizes) size = 16 + random() % 1009;
        for (int i = 0; i < kBlocks; ++i) mOrder[i] = i;
        std::shuffle(mOrder.begin(), mOrder.end(), random);
    }

    template <class Heap>
    void run(int rounds) {
        for (int round = 0; round < rounds; ++round) {
            // Overwrites the last round's pointers, which is sound because mOrder holds each index
            // once, so every block was released exactly once.
            for (int i = 0; i < kBlocks; ++i) mBlocks[i] = Heap::allocate(mSizes[i]);
            benchmark::ClobberMemory();
            for (int i : mOrder) Heap::release(mBlocks[i]);
        }
    }

private:
    std::vector<size_t> mSizes;
    std::vector<int> mOrder;
    // Scratch for the round in progress: two threads must not run the same batch at once.
    std::vector<void*> mBlocks;
};

constexpr int kBatchRoundsPerTurn = 10;

void BM_AllocFree_vs_Malloc(benchmark::State& state) {
    const auto size = static_cast<size_t>(state.range(0));
    bench::CompareTurns(
        state, [&] { return bench::TimeTurn([&] { AllocFreeTurn<EngineHeap>(size); }); },
        [&] { return bench::TimeTurn([&] { AllocFreeTurn<SystemHeap>(size); }); }, kPairsPerTurn);
}

void BM_AllocFreeThreads_vs_Malloc(benchmark::State& state) {
    bench::ThreadTeam team(static_cast<int>(state.range(0)));
    const std::function<void(int)> ours = [](int) { AllocFreeTurn<EngineHeap>(64); };
    const std::function<void(int)> theirs = [](int) { AllocFreeTurn<SystemHeap>(64); };
    bench::CompareTurns(state, [&] { return team.run(ours); }, [&] { return team.run(theirs); }, kPairsPerTurn);
}

void BM_MixedBatch_vs_Malloc(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    bench::ThreadTeam team(threads);
    std::vector<MixedBatch> batches;
    // One batch per thread, seeded 1, 2 and so on. All are built before the team runs, since
    // growing the vector would move them.
    for (int i = 0; i < threads; ++i) batches.emplace_back(static_cast<unsigned>(i) + 1);
    const std::function<void(int)> ours = [&](int index) { batches[index].run<EngineHeap>(kBatchRoundsPerTurn); };
    const std::function<void(int)> theirs = [&](int index) { batches[index].run<SystemHeap>(kBatchRoundsPerTurn); };
    // The count is one thread's share: 10 rounds of 1000 blocks, 10,000 pairs, whatever the number
    // of threads.
    bench::CompareTurns(state, [&] { return team.run(ours); }, [&] { return team.run(theirs); },
                        int64_t{kBatchRoundsPerTurn} * MixedBatch::kBlocks);
}

}  // namespace

BENCHMARK(BM_AllocFree_vs_Malloc)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096)->Arg(32768)->Arg(65536)
    ->UseManualTime();
BENCHMARK(BM_AllocFreeThreads_vs_Malloc)->Arg(2)->Arg(4)->UseManualTime();
BENCHMARK(BM_MixedBatch_vs_Malloc)->Arg(1)->Arg(2)->Arg(4)->UseManualTime();
