#include "core/memory/link_block_heap.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "core/memory/free_list.h"

namespace Zant::Core::Memory {

namespace {

using Header = CLinkBlockHeap::CLinkBlockHeapHeader;

// Shared by every block heap; taken inside a heap's own lock.
CFreeListThreadSafe<Header, 256>& HeaderList() {
    static CFreeListThreadSafe<Header, 256> list;
    return list;
}

void ReleaseHeader(Header* header) { HeaderList().free(header); }

}  // namespace

CLinkBlockHeap::CLinkBlockHeap()
    : mFirst{0, 0, kTagFree, nullptr}, mRegionStart(0), mRegionEnd(0), mUntouchedEnd(0), mBlocksInUse(0) {
    mLock.init();
}

void CLinkBlockHeap::init(void* start, uint32_t length, bool zeroed) {
    mRegionStart = reinterpret_cast<uintptr_t>(start);
    mRegionEnd = mRegionStart + length;
    mUntouchedEnd = zeroed ? mRegionEnd : mRegionStart;
    mFirst = {mRegionStart, length, kTagFree, nullptr};
    mBlocksInUse = 0;
}

void* CLinkBlockHeap::alloc(size_t size, uint32_t alignment) {
    CSpinLockGuard guard(mLock);
    uintptr_t untouchedEnd;
    return allocLocked(size, alignment, &untouchedEnd);
}

void* CLinkBlockHeap::allocZeroed(size_t size, uint32_t alignment) {
    uintptr_t untouchedEnd;
    void* block;
    {
        CSpinLockGuard guard(mLock);
        block = allocLocked(size, alignment, &untouchedEnd);
    }
    if (!block) return nullptr;
    // Blocks are carved downwards: the block's part at and above the old
    // mark may hold what an earlier block wrote; below it, zero.
    const auto start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t dirty = std::max(start, untouchedEnd);
    if (dirty < start + size) std::memset(reinterpret_cast<void*>(dirty), 0, start + size - dirty);
    return block;
}

// Under the lock; *untouchedEnd gets the mark as it was before this block.
void* CLinkBlockHeap::allocLocked(size_t size, uint32_t alignment, uintptr_t* untouchedEnd) {
    *untouchedEnd = mUntouchedEnd;
    // Worked in 64 bits so that a huge request cannot wrap round to a small
    // one; anything needing 4 GiB or more fits no region.
    constexpr uint64_t kLimit = std::numeric_limits<uint32_t>::max();
    if (size > kLimit) return nullptr;
    const uint64_t a = std::max<uint32_t>(alignment, 8);
    const uint64_t rounded = (size + a - 1) / a * a;
    // Room for the back pointer before the block, kept a multiple of a.
    const uint64_t need = (8 + a - 1) / a * a + rounded;
    if (need > kLimit) return nullptr;

    const Fit fit = findBestFit(static_cast<uint32_t>(need));
    if (!fit.block) return nullptr;
    void* slot = HeaderList().alloc();
    if (!slot) return nullptr;

    // Carved from the end of the chosen block; the block sits at the end of
    // the carved range.
    Header* block = fit.block;
    const uintptr_t end = block->start + block->length;
    Header* used = new (slot) Header{end - need, static_cast<uint32_t>(need), kTagInUse, nullptr};
    const uintptr_t address = (end - rounded) / a * a;
    std::memcpy(reinterpret_cast<void*>(address - sizeof(Header*)), &used, sizeof used);
    mUntouchedEnd = std::min(mUntouchedEnd, end - need);

    block->length -= static_cast<uint32_t>(need);
    unlinkIfEmpty(fit);
    ++mBlocksInUse;
    return reinterpret_cast<void*>(address);
}

void CLinkBlockHeap::free(void* address) {
    if (!address) return;
    Header* freed;
    std::memcpy(&freed, static_cast<const char*>(address) - sizeof freed, sizeof freed);

    CSpinLockGuard guard(mLock);
    Header* before = &mFirst;
    while (before->next && before->next->start <= freed->start) before = before->next;

    const uint32_t length = freed->length;
    Header* holder = before;  // the free block that now holds the space
    if (freed->start == before->start) {
        // The region's first block: the embedded header stands for it.
        before->length = length;
        ReleaseHeader(freed);
    } else if (before->start + before->length == freed->start) {
        before->length += length;
        ReleaseHeader(freed);
    } else {
        freed->tag = kTagFree;
        freed->next = before->next;
        before->next = freed;
        holder = freed;
    }
    --mBlocksInUse;
    absorbFollowing(holder);
}

void CLinkBlockHeap::getUsage(uint64_t* freeBytes, uint64_t* freeBlocks, uint64_t* usedBlocks, uint64_t* usedBytes) {
    CSpinLockGuard guard(mLock);
    uint64_t sum = 0;
    uint64_t count = 0;
    for (const Header* block = &mFirst; block; block = block->next) {
        sum += block->length;
        ++count;
    }
    *freeBytes = sum;
    *freeBlocks = count;
    *usedBlocks = mBlocksInUse;
    *usedBytes = mRegionEnd - mRegionStart - sum;
}

void CLinkBlockHeap::getUsage(uint32_t* freeBytes, uint32_t* freeBlocks, uint32_t* usedBlocks, uint32_t* usedBytes) {
    uint64_t wide[4];
    getUsage(&wide[0], &wide[1], &wide[2], &wide[3]);
    *freeBytes = static_cast<uint32_t>(wide[0]);
    *freeBlocks = static_cast<uint32_t>(wide[1]);
    *usedBlocks = static_cast<uint32_t>(wide[2]);
    *usedBytes = static_cast<uint32_t>(wide[3]);
}

// Smallest free block of at least need bytes; the lowest address wins a tie.
CLinkBlockHeap::Fit CLinkBlockHeap::findBestFit(uint32_t need) {
    Fit best{nullptr, nullptr};
    Header* before = nullptr;
    for (Header* block = &mFirst; block; before = block, block = block->next) {
        if (block->length >= need && (!best.block || block->length < best.block->length)) best = {block, before};
    }
    return best;
}

// Only the embedded first block may stay on the list with length 0.
void CLinkBlockHeap::unlinkIfEmpty(const Fit& fit) {
    if (fit.block->length != 0 || fit.block == &mFirst) return;
    fit.before->next = fit.block->next;
    ReleaseHeader(fit.block);
}

void CLinkBlockHeap::absorbFollowing(Header* block) {
    Header* following = block->next;
    if (!following || block->start + block->length != following->start) return;
    block->length += following->length;
    block->next = following->next;
    ReleaseHeader(following);
}

}  // namespace Zant::Core::Memory
