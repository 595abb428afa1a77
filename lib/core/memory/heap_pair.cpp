#include "core/memory/heap_pair.h"

#include <algorithm>
#include <cstring>

#include "core/memory/mspace.h"

namespace Zant::Core::Memory {

namespace {

// Per thread and constant-initialised: reading it needs no set-up call.
constinit thread_local bool t_useMainHeap = false;

}  // namespace

void CHeapPair::init(void* mainBase, size_t mainSize, void* smallBase, size_t smallSize, size_t threshold) {
    mMain.init(mainBase, mainSize);
    mSmall.init(smallBase, smallSize);
    mThreshold = threshold;
    mStarted.store(true, std::memory_order_release);
}

void CHeapPair::Heap::init(void* base, size_t size) {
    space = size ? CMspace::create(base, size) : nullptr;
    start = space ? reinterpret_cast<uintptr_t>(base) : 0;
    end = space ? start + size : 0;
    peakNotInUse.store(0, std::memory_order_relaxed);
}

void CHeapPair::term() {
    for (Heap* heap : {&mMain, &mSmall}) {
        if (heap->space) heap->space->destroy();
        heap->space = nullptr;
    }
}

void CHeapPair::useMainHeap(bool flag) { t_useMainHeap = flag; }

bool CHeapPair::choosesMainHeap(size_t size) const { return t_useMainHeap || size > mThreshold; }

CHeapPair::Heap& CHeapPair::choose(size_t size) { return choosesMainHeap(size) ? mMain : mSmall; }

// The live heap whose region holds the pointer, or null.
CHeapPair::Heap* CHeapPair::owner(const void* pointer) {
    if (mMain.contains(pointer)) return mMain.space ? &mMain : nullptr;
    if (mSmall.contains(pointer)) return mSmall.space ? &mSmall : nullptr;
    return nullptr;
}

void* CHeapPair::alloc(size_t size) {
    CMspace* space = choose(size).space;
    return space ? space->malloc(size) : nullptr;
}

void* CHeapPair::allocAligned(size_t alignment, size_t size) {
    CMspace* space = choose(size).space;
    return space ? space->memalign(std::max(alignment, kMspaceAlignment), size) : nullptr;
}

void* CHeapPair::calloc(size_t count, size_t size) {
    size_t total;
    if (__builtin_mul_overflow(count, size, &total)) return nullptr;
    void* block = alloc(total);
    if (block) std::memset(block, 0, total);
    return block;
}

// A block from the other heap moves to the chosen one; a pointer that lies in
// neither heap is not ours to resize and gives null.
void* CHeapPair::realloc(void* pointer, size_t size) {
    Heap& chosen = choose(size);
    if (!pointer) return chosen.space ? chosen.space->malloc(size) : nullptr;
    Heap* from = owner(pointer);
    if (!from || !chosen.space) return nullptr;
    if (from != &chosen) return move(*from, chosen, pointer, size);
    return chosen.space->realloc(pointer, size);
}

void* CHeapPair::move(Heap& from, Heap& to, void* pointer, size_t size) {
    void* moved = to.space->malloc(size);
    if (!moved) return nullptr;
    size_t usable = from.space->usableSize(pointer);
    ExposeBlock(pointer, usable);
    std::memcpy(moved, pointer, std::min(usable, size));
    from.space->free(pointer);
    return moved;
}

void CHeapPair::free(void* pointer) {
    if (Heap* heap = owner(pointer)) heap->space->free(pointer);
}

uint32_t CHeapPair::blockSize(const void* pointer) {
    Heap* heap = owner(pointer);
    if (!heap) return 0;
    return static_cast<uint32_t>(heap->space->usableSize(pointer) & 0x7FFFFFFF);
}

// Word 2 is the largest "not in use" figure this call has reported for the
// heap.
bool CHeapPair::Heap::stats(MemStats* stats) {
    if (!space) return false;
    uint64_t size = end - start;
    uint64_t notInUse = size - space->bytesInUse();
    uint64_t peak = peakNotInUse.load(std::memory_order_relaxed);
    while (notInUse > peak && !peakNotInUse.compare_exchange_weak(peak, notInUse, std::memory_order_relaxed)) {
    }
    *stats = MemStats{};
    stats->word[0] = size;
    stats->word[2] = std::max(peak, notInUse);
    stats->word[5] = notInUse;
    return true;
}

}  // namespace Zant::Core::Memory
