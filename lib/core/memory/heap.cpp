#include "core/memory/heap.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/memory/heap_pair.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"

using Zant::Core::Memory::CHeapPair;

namespace {

constexpr size_t kRegionGranule = 0x400000;  // 4 MiB

constinit CHeapPair g_heaps;

// The heaps must exist before the first allocation, but the order in which
// the initialisers of different files run is unspecified, and the runtime,
// the test framework and other globals call operator new before any given
// initialiser of ours. So every allocation checks that the heaps exist (one
// acquire load) and reserves them on first use; the initialiser below also
// reserves them at start-up. It lives in this file so that whatever links
// MemAlloc or the operators links it too.
void EnsureHeaps() {
    if (!g_heaps.started()) [[unlikely]] MemReserveHeaps();
}

[[maybe_unused]] const bool g_heapsReservedAtStart = (MemReserveHeaps(), true);

}  // namespace

// ---- reservation and lifetime ------------------------------------------------

void* MemReserveRegion(size_t size) {
    if (size == 0 || size > SIZE_MAX - (kRegionGranule - 1)) return nullptr;
    size = (size + kRegionGranule - 1) & ~(kRegionGranule - 1);
    void* base = platform::os::ReserveRegion(size);
    if (!base) return nullptr;
    if (!platform::os::CommitRegion(base, size)) {
        platform::os::ReleaseRegion(base);
        return nullptr;
    }
    // The heaps' pages are first written while the engine starts (its pools,
    // free lists and work records): a fault per 2 MiB instead of per 4 KiB.
    platform::os::AdviseLargePages(base, size);
    return base;
}

// Releasing the reservation drops its committed pages with it. The engine
// heaps' own regions stay mapped until the process ends (see MemTermHeaps).
void MemReleaseRegion(void* base) {
    if (!base || base == g_heaps.mainBase() || base == g_heaps.smallBase()) return;
    platform::os::ReleaseRegion(base);
}

// Runs once, whoever calls first; a caller that comes while another thread
// reserves waits for it.
void MemReserveHeaps() {
    static constinit std::atomic<int> state{0};  // 0 not run, 1 running, 2 done
    int expected = 0;
    if (!state.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
        while (state.load(std::memory_order_acquire) != 2) platform::os::Sleep(0);
        return;
    }
    if (!g_heaps.started()) {
        void* mainBase = MemReserveRegion(kMemMainHeapSize);
        void* smallBase = MemReserveRegion(kMemSmallHeapSize);
        if (!mainBase || !smallBase) {
            std::fputs("Cannot reserve the engine heaps.\n", stderr);
            std::abort();
        }
        MemInitHeaps(mainBase, kMemMainHeapSize, smallBase, kMemSmallHeapSize, kMemSmallBlockThreshold);
    }
    state.store(2, std::memory_order_release);
}

void MemInitHeaps(void* mainBase, size_t mainSize, void* smallBase, size_t smallSize, size_t threshold) {
    g_heaps.init(mainBase, mainSize, smallBase, smallSize, threshold);
}

// Nothing to do: an mspace over a caller's region has nothing to give back,
// and the heaps must keep serving what runs after the program entry: the
// destructors of globals and the exit handlers of libraries (the GL driver's
// C++ code allocates through the operators below too) still read, free and
// allocate their blocks.
void MemTermHeaps() {}

// ---- allocation ----------------------------------------------------------------

void* MemAlloc(size_t size) {
    EnsureHeaps();
    return g_heaps.alloc(size);
}

void* MemAllocAligned(size_t alignment, size_t size) {
    EnsureHeaps();
    return g_heaps.allocAligned(alignment, size);
}

void* MemCalloc(size_t count, size_t size) {
    EnsureHeaps();
    return g_heaps.calloc(count, size);
}

void* MemRealloc(void* pointer, size_t size) {
    EnsureHeaps();
    return g_heaps.realloc(pointer, size);
}

void* MemRealloc(void* pointer, size_t, size_t size) { return MemRealloc(pointer, size); }

void MemFree(void* pointer) { g_heaps.free(pointer); }

void MemUseMainHeap(bool flag) { CHeapPair::useMainHeap(flag); }

void* MemAllocOrEnd(size_t alignment, size_t count, size_t size) {
    size_t total = 0;
    if (!__builtin_mul_overflow(count, size, &total)) {
        void* block = MemAllocAligned(alignment, total);
        if (block) return block;
        std::fprintf(stderr, "Out of memory: the %s heap cannot give %zu bytes.\n",
                     g_heaps.choosesMainHeap(total) ? "main" : "small-block", total);
    } else {
        std::fprintf(stderr, "Out of memory: %zu blocks of %zu bytes exceed the address space.\n", count, size);
    }
    std::abort();
}

// ---- queries ---------------------------------------------------------------------

bool MemIsEnginePointer(const void* pointer) {
    return g_heaps.isMainPointer(pointer) || g_heaps.isSmallPointer(pointer);
}
bool MemIsMainHeapPointer(const void* pointer) { return g_heaps.isMainPointer(pointer); }
bool MemIsSmallHeapPointer(const void* pointer) { return g_heaps.isSmallPointer(pointer); }
void* MemGetMainHeapBase() { return g_heaps.mainBase(); }
void* MemGetSmallHeapBase() { return g_heaps.smallBase(); }
size_t MemGetMainHeapSize() { return g_heaps.mainSize(); }
size_t MemGetSmallHeapSize() { return g_heaps.smallSize(); }
uint32_t MemGetBlockSize(const void* pointer) { return g_heaps.blockSize(pointer); }
bool MemHeapStats(MemStats* stats) { return g_heaps.mainStats(stats); }
bool MemSmallHeapStats(MemStats* stats) { return g_heaps.smallStats(stats); }

// ---- the program's allocation operators ----------------------------------------------
// Never throwing: an exhausted heap gives null and the new-expression skips
// the constructor (the program is built with -fcheck-new).

void* operator new(size_t size) { return MemAlloc(size); }
void* operator new[](size_t size) { return MemAlloc(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return MemAlloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return MemAlloc(size); }
void* operator new(size_t size, std::align_val_t alignment) {
    return MemAllocAligned(static_cast<size_t>(alignment), size);
}
void* operator new[](size_t size, std::align_val_t alignment) {
    return MemAllocAligned(static_cast<size_t>(alignment), size);
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return MemAllocAligned(static_cast<size_t>(alignment), size);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return MemAllocAligned(static_cast<size_t>(alignment), size);
}

void operator delete(void* pointer) noexcept { MemFree(pointer); }
void operator delete[](void* pointer) noexcept { MemFree(pointer); }
void operator delete(void* pointer, size_t) noexcept { MemFree(pointer); }
void operator delete[](void* pointer, size_t) noexcept { MemFree(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { MemFree(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { MemFree(pointer); }
void operator delete(void* pointer, size_t, std::align_val_t) noexcept { MemFree(pointer); }
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept { MemFree(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { MemFree(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { MemFree(pointer); }
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { MemFree(pointer); }
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { MemFree(pointer); }

// ---- zero-filled engine objects --------------------------------------------------------

namespace Zant::Core {

void* CZeroFillNew::operator new(size_t size) noexcept {
    void* storage = MemAlloc(size);
    if (storage) std::memset(storage, 0, size);
    return storage;
}

void* CZeroFillNew::operator new[](size_t size) noexcept { return CZeroFillNew::operator new(size); }
void CZeroFillNew::operator delete(void* pointer) noexcept { MemFree(pointer); }
void CZeroFillNew::operator delete[](void* pointer) noexcept { MemFree(pointer); }

}  // namespace Zant::Core
