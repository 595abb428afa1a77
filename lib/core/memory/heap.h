#pragma once
// The engine heaps: a main heap and a small-block heap, each an mspace over
// one region reserved before the program entry. Requests up to 32 KiB go to
// the small-block heap unless the calling thread asked for the main heap;
// frees find their heap from the address. Every block is 32-byte aligned.
//
// The global operators new and delete are replaced to use these heaps and
// never throw: an exhausted heap gives null. Standard containers cannot take
// null; those inside engine objects use CEngineAllocator
// (core/memory/engine_allocator.h), which ends the program instead.

#include <cstddef>
#include <cstdint>

inline constexpr size_t kMemMainHeapSize = 0x60000000;   // 1.5 GiB
inline constexpr size_t kMemSmallHeapSize = 0x4000000;   // 64 MiB
inline constexpr size_t kMemSmallBlockThreshold = 0x8000;

// Reservation and lifetime.
void* MemReserveRegion(size_t size);
void MemReleaseRegion(void* base);
void MemReserveHeaps();
void MemInitHeaps(void* mainBase, size_t mainSize, void* smallBase, size_t smallSize, size_t threshold);
void MemTermHeaps();

// Allocation.
void* MemAlloc(size_t size);
void* MemAllocAligned(size_t alignment, size_t size);
void* MemCalloc(size_t count, size_t size);
void* MemRealloc(void* pointer, size_t size);
void* MemRealloc(void* pointer, size_t unused, size_t size);
void MemFree(void* pointer);
void MemUseMainHeap(bool flag);
// count blocks of size bytes, aligned to at least `alignment`, for a caller
// that cannot take null: when the heap is exhausted (or the total overflows)
// the request and the heap are written to standard error and the program
// ends.
void* MemAllocOrEnd(size_t alignment, size_t count, size_t size);

// Queries.
bool MemIsEnginePointer(const void* pointer);
bool MemIsMainHeapPointer(const void* pointer);
bool MemIsSmallHeapPointer(const void* pointer);
void* MemGetMainHeapBase();
void* MemGetSmallHeapBase();
size_t MemGetMainHeapSize();
size_t MemGetSmallHeapSize();
uint32_t MemGetBlockSize(const void* pointer);

struct MemStats {
    uint64_t word[7];  // 0 region size, 2 peak of word 5, 5 bytes not in use
};
bool MemHeapStats(MemStats* stats);
bool MemSmallHeapStats(MemStats* stats);

namespace Zant::Core {

// Base of engine classes whose members start at zero: the storage is cleared
// before the constructor runs.
class CZeroFillNew {
public:
    static void* operator new(size_t size) noexcept;
    static void* operator new[](size_t size) noexcept;
    static void operator delete(void* pointer) noexcept;
    static void operator delete[](void* pointer) noexcept;
};

}  // namespace Zant::Core
