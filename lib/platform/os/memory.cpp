#include "platform/os/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "platform/os/handle.h"

// The engine heap sits on these calls and reserves its regions before the
// program entry, so nothing here allocates: the reservations are kept in a
// fixed table, and the lock needs no construction at run time.

namespace platform::os {
namespace {

struct Reservation {
    uintptr_t base;
    size_t size;
};

constexpr size_t kMaxReservations = 64;
constinit Reservation gReservations[kMaxReservations]{};
constinit std::mutex gReservationsLock;

uintptr_t RoundDown(uintptr_t value, size_t unit) { return value / unit * unit; }

constexpr uintptr_t kLargePage = 2 << 20;

// The slot of the reservation that starts at base, or null.
Reservation* FindReservation(uintptr_t base) {
    for (Reservation& entry : gReservations) {
        if (entry.size != 0 && entry.base == base) return &entry;
    }
    return nullptr;
}

Reservation* FreeSlot() {
    for (Reservation& entry : gReservations) {
        if (entry.size == 0) return &entry;
    }
    return nullptr;
}

// Maps `size` bytes without access at a multiple of the allocation
// granularity, as reservations start on Windows: maps a little more, then
// trims the ends.
void* MapAligned(size_t size) {
    const size_t granularity = GetAllocationGranularity();
    const size_t padded = size + granularity - GetPageSize();
    void* mapped = mmap(nullptr, padded, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t base = RoundDown(start + granularity - 1, granularity);
    if (base > start) munmap(mapped, base - start);
    if (const size_t tail = start + padded - (base + size); tail != 0) munmap(reinterpret_cast<void*>(base + size), tail);
    return reinterpret_cast<void*>(base);
}

// Whether [begin, end) lies inside one reservation.
bool IsReserved(uintptr_t begin, uintptr_t end) {
    for (const Reservation& entry : gReservations) {
        if (entry.size != 0 && begin >= entry.base && end <= entry.base + entry.size) return true;
    }
    return false;
}

// Applies `change` to the whole pages that cover [base, base + size), which
// must lie inside one reservation.
template <class Change>
bool ChangePages(void* base, size_t size, Change change) {
    const size_t page = GetPageSize();
    const uintptr_t begin = RoundDown(reinterpret_cast<uintptr_t>(base), page);
    const uintptr_t last = reinterpret_cast<uintptr_t>(base) + size - 1;
    if (size == 0 || last < begin) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    const uintptr_t end = RoundDown(last, page) + page;
    std::lock_guard guard(gReservationsLock);
    if (!IsReserved(begin, end)) {
        SetLastError(kErrorInvalidAddress);
        return false;
    }
    if (!change(reinterpret_cast<void*>(begin), end - begin)) {
        SetLastError(kErrorNotEnoughMemory);
        return false;
    }
    return true;
}

}  // namespace

void* ReserveRegion(size_t size) {
    const size_t page = GetPageSize();
    if (size == 0 || size > SIZE_MAX / 2) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    size = RoundDown(size + page - 1, page);
    std::lock_guard guard(gReservationsLock);
    Reservation* slot = FreeSlot();
    void* base = slot != nullptr ? MapAligned(size) : nullptr;
    if (base == nullptr) {
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }
    *slot = {reinterpret_cast<uintptr_t>(base), size};
    return base;
}

bool CommitRegion(void* base, size_t size) {
    return ChangePages(base, size, [](void* begin, size_t length) {
        return mprotect(begin, length, PROT_READ | PROT_WRITE) == 0;
    });
}

bool DecommitRegion(void* base, size_t size) {
    return ChangePages(base, size, [](void* begin, size_t length) {
        return madvise(begin, length, MADV_DONTNEED) == 0 && mprotect(begin, length, PROT_NONE) == 0;
    });
}

bool ReleaseRegion(void* base) {
    std::lock_guard guard(gReservationsLock);
    Reservation* entry = base != nullptr ? FindReservation(reinterpret_cast<uintptr_t>(base)) : nullptr;
    if (entry == nullptr) {
        SetLastError(kErrorInvalidAddress);
        return false;
    }
    munmap(base, entry->size);
    *entry = {};
    return true;
}

size_t GetPageSize() {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

size_t GetAllocationGranularity() { return 64 * 1024; }

void AdviseLargePages(void* base, size_t size) {
    const auto begin = reinterpret_cast<uintptr_t>(base);
    const uintptr_t first = RoundDown(begin + kLargePage - 1, kLargePage);
    const uintptr_t end = RoundDown(begin + size, kLargePage);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void PrepareLibraryHeap() {
    constexpr int kLargestHeapBlock = 32 << 20;
    constexpr int kGrowthStep = 128 << 20;
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, kGrowthStep);
    mallopt(M_TOP_PAD, kGrowthStep);
    // A block that does not fit the heap's top makes it grow by a step now,
    // while the range can still be advised before anything is written there.
    const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
    void* volatile grow = std::malloc(1 << 20);
    std::free(grow);
    const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
    if (before == static_cast<uintptr_t>(-1) || after <= before) return;
    AdviseLargePages(reinterpret_cast<void*>(before), after - before);
}

}  // namespace platform::os
