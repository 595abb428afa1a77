// The engine heaps against the system allocator: one block allocated and
// freed at a time, and batches of mixed small sizes freed in random order,
// on one thread and on several.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/memory/heap.h"

namespace {

struct EngineHeap {
    static void* allocate(size_t size) { return MemAlloc(size); }
    static void release(void* pointer) { MemFree(pointer); }
};

struct SystemHeap {
    static void* allocate(size_t size) { return std::malloc(size); }
    static void release(void* pointer) { std::free(pointer); }
};

template <class Heap>
void AllocFree(benchmark::State& state) {
    const auto size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* block = Heap::allocate(size);
        benchmark::DoNotOptimize(block);
        Heap::release(block);
    }
    state.SetItemsProcessed(state.iterations());
}

// 1000 blocks of 16 to 1024 bytes, allocated, then freed in a shuffled order.
template <class Heap>
void MixedBatch(benchmark::State& state) {
    constexpr int kBlocks = 1000;
    std::mt19937 random(static_cast<unsigned>(state.thread_index()) + 1);
    std::vector<size_t> sizes(kBlocks);
    for (size_t& size : sizes) size = 16 + random() % 1009;
    std::vector<int> order(kBlocks);
    for (int i = 0; i < kBlocks; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    std::vector<void*> blocks(kBlocks);
    for (auto _ : state) {
        for (int i = 0; i < kBlocks; ++i) blocks[i] = Heap::allocate(sizes[i]);
        benchmark::ClobberMemory();
        for (int i : order) Heap::release(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    for (int size : {16, 64, 256, 1024, 4096, 32768, 65536}) benchmark->Arg(size);
}

BENCHMARK(AllocFree<EngineHeap>)->Name("MemAllocFree")->Apply(Sizes);
BENCHMARK(AllocFree<SystemHeap>)->Name("MallocFree")->Apply(Sizes);
BENCHMARK(AllocFree<EngineHeap>)->Name("MemAllocFree")->Arg(64)->Threads(2)->Threads(4);
BENCHMARK(AllocFree<SystemHeap>)->Name("MallocFree")->Arg(64)->Threads(2)->Threads(4);
BENCHMARK(MixedBatch<EngineHeap>)->Name("MemMixedBatch")->Threads(1)->Threads(2)->Threads(4);
BENCHMARK(MixedBatch<SystemHeap>)->Name("MallocMixedBatch")->Threads(1)->Threads(2)->Threads(4);

}  // namespace
