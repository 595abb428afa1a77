// Free-list take and give against the engine heaps and the C library's
// allocator, on one thread and on four sharing one list.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/memory/free_list.h"
#include "core/memory/heap.h"

namespace {

using Zant::Core::Memory::CFreeListThreadSafe;
using Zant::Core::Memory::CFreeListThreadSafeWithTLS;

// One loop, TakeAndGive, times four allocators through a pair of take and give callables, so the
// cases differ only in what those call. Each case handles blocks of sizeof(Object), 64 bytes. The
// two lists are function statics, so the threads of a case share one list, and its state carries
// over from one run to the next.
struct Object {
    char bytes[64];
};

// Each iteration takes a burst of blocks and gives them all back.
constexpr int kBurst = 64;

template <class Take, class Give>
void TakeAndGive(benchmark::State& state, Take take, Give give) {
    void* blocks[kBurst];
    for (auto _ : state) {
        for (void*& block : blocks) block = take();
        // Makes the pointers count as used, so the compiler can't drop a malloc and free pair
        // whose block is never read.
        benchmark::DoNotOptimize(blocks);
        // Blocks go back in the order taken; with four threads up to 4 * 64 = 256 are out at once.
        for (void* block : blocks) give(block);
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}

CFreeListThreadSafeWithTLS<Object, 256, 32>& CachedList() {
    static CFreeListThreadSafeWithTLS<Object, 256, 32> list;
    return list;
}

CFreeListThreadSafe<Object, 256>& LockedList() {
    static CFreeListThreadSafe<Object, 256> list;
    return list;
}

void BM_FreeListWithCache(benchmark::State& state) {
    TakeAndGive(state, [] { return CachedList().alloc(); }, [](void* block) { CachedList().free(block); });
}

void BM_FreeListLocked(benchmark::State& state) {
    TakeAndGive(state, [] { return LockedList().alloc(); }, [](void* block) { LockedList().free(block); });
}

void BM_MemAllocFree(benchmark::State& state) {
    TakeAndGive(state, [] { return MemAlloc(sizeof(Object)); }, [](void* block) { MemFree(block); });
}

void BM_StdMallocFree(benchmark::State& state) {
    TakeAndGive(state, [] { return std::malloc(sizeof(Object)); }, [](void* block) { std::free(block); });
}

// Real time makes the rate count time a thread spends blocked, which CPU time would miss.
BENCHMARK(BM_FreeListWithCache)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_FreeListLocked)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_MemAllocFree)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_StdMallocFree)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
