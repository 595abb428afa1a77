#include "core/memory/mspace.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/os/sync.h"

#if defined(ZANT_SANITIZE_ADDRESS)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
// The allocator reads and writes its headers and free lists inside poisoned
// memory; only the blocks' owners are checked.
#define MSPACE_INTERNAL __attribute__((no_sanitize("address")))
#else
#define MSPACE_INTERNAL
#endif

#ifdef NDEBUG
#define MSPACE_CHECK(condition) ((void)0)
#else
#define MSPACE_CHECK(condition) ((condition) ? (void)0 : CheckFailed(#condition, __LINE__))
#endif

namespace Zant::Core::Memory {

namespace {

constexpr size_t kHeaderSize = 16;
constexpr size_t kMinChunkSize = 32;
constexpr size_t kSmallMaxChunkSize = 2048;
constexpr size_t kMaxRegionSize = size_t(1) << 40;
constexpr int kLargeBinScanLimit = 16;
constexpr uint32_t kMagic = 0x4d535043;

constexpr size_t kInUse = 1;
constexpr size_t kPrevInUse = 2;
constexpr size_t kFlagMask = kMinChunkSize - 1;

#if defined(ZANT_SANITIZE_ADDRESS)
// Poisoned bytes kept after every block on top of its neighbour's header.
constexpr size_t kRedzoneSize = kMspaceRedzone;
// The top is poisoned a step at a time ahead of its use, so a large region
// costs shadow memory only for what the heap has touched.
constexpr size_t kPoisonStep = size_t(1) << 20;
void Poison(const void* pointer, size_t size) { ASAN_POISON_MEMORY_REGION(pointer, size); }
void Unpoison(const void* pointer, size_t size) { ASAN_UNPOISON_MEMORY_REGION(pointer, size); }
// The leak checker scans only memory it knows: blocks of the system's heap
// that engine blocks point to would look leaked unless the used part of the
// region is shown to it.
void ShowToLeakChecker(const void* pointer, size_t size) { __lsan_register_root_region(pointer, size); }
void HideFromLeakChecker(const void* pointer, size_t size) { __lsan_unregister_root_region(pointer, size); }
#else
constexpr size_t kRedzoneSize = kMspaceRedzone;
constexpr size_t kPoisonStep = 0;
void Poison(const void*, size_t) {}
void Unpoison(const void*, size_t) {}
void ShowToLeakChecker(const void*, size_t) {}
void HideFromLeakChecker(const void*, size_t) {}
#endif

[[maybe_unused]] [[noreturn]] void CheckFailed(const char* expression, int line) {
    std::fprintf(stderr, "Assertion failed: %s, file lib\\core\\memory\\dlmalloc, line %d\n", expression, line);
    std::abort();
}

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

MSPACE_INTERNAL uintptr_t AlignUp(uintptr_t value, size_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

// The chunk size for a request, or 0 when no region could hold it.
MSPACE_INTERNAL size_t ChunkSizeFor(size_t request) {
    if (request >= kMaxRegionSize) return 0;
    return std::max(kMinChunkSize, AlignUp(request + kHeaderSize + kRedzoneSize, kMspaceAlignment));
}

}  // namespace

// A chunk: a 16-byte header, then the block. Chunk addresses are 16 modulo
// 32 so that blocks are 32-byte aligned, and sizes are multiples of 32. The
// previous chunk's size is valid only when that chunk is free; a free
// chunk's links overlay its block. The header word is read without the lock
// by the heaps' thread caches (the size of an in-use block) while a
// neighbour's change, under the lock, sets or clears its kPrevInUse flag: it
// is accessed as an atomic word.
struct CMspace::Chunk {
    size_t prevSize;
    size_t headWord;  // size | kInUse | kPrevInUse
    Chunk* next;
    Chunk* prev;

    // The builtins, not std::atomic_ref: their code stays inside these
    // functions, which the address checker leaves alone (headers lie in
    // memory it is told no block owns).
    MSPACE_INTERNAL size_t head() const { return __atomic_load_n(&headWord, __ATOMIC_RELAXED); }
    MSPACE_INTERNAL void setHead(size_t value) { __atomic_store_n(&headWord, value, __ATOMIC_RELAXED); }
    MSPACE_INTERNAL size_t size() const { return head() & ~kFlagMask; }
    MSPACE_INTERNAL bool inUse() const { return head() & kInUse; }
    MSPACE_INTERNAL bool prevInUse() const { return head() & kPrevInUse; }
    MSPACE_INTERNAL void setSize(size_t size) { setHead(size | (head() & kFlagMask)); }
    MSPACE_INTERNAL void setFlags(size_t flags) { setHead(head() | flags); }
    MSPACE_INTERNAL void clearFlags(size_t flags) { setHead(head() & ~flags); }
    MSPACE_INTERNAL Chunk* at(size_t offset) {
        return reinterpret_cast<Chunk*>(reinterpret_cast<char*>(this) + offset);
    }
    MSPACE_INTERNAL Chunk* after() { return at(size()); }
    MSPACE_INTERNAL Chunk* before() { return reinterpret_cast<Chunk*>(reinterpret_cast<char*>(this) - prevSize); }
    MSPACE_INTERNAL char* block() { return reinterpret_cast<char*>(this) + kHeaderSize; }
    MSPACE_INTERNAL size_t usable() const { return size() - kHeaderSize - kRedzoneSize; }
    MSPACE_INTERNAL static Chunk* of(const void* block) {
        return reinterpret_cast<Chunk*>(const_cast<char*>(static_cast<const char*>(block)) - kHeaderSize);
    }
};

MSPACE_INTERNAL CMspace* CMspace::create(void* base, size_t size) {
    if (!base || size >= kMaxRegionSize) return nullptr;
    auto start = reinterpret_cast<uintptr_t>(base);
    uintptr_t limit = start + size;
    uintptr_t state = AlignUp(start, alignof(CMspace));
    uintptr_t first = AlignUp(state + sizeof(CMspace) + kHeaderSize, kMspaceAlignment) - kHeaderSize;
    if (limit < first + kMinChunkSize) return nullptr;
    uintptr_t end = ((limit - kHeaderSize) & ~(kMspaceAlignment - 1)) + kHeaderSize;
    return new (reinterpret_cast<void*>(state))
        CMspace(size, reinterpret_cast<char*>(first), reinterpret_cast<char*>(end));
}

MSPACE_INTERNAL CMspace::CMspace(size_t regionSize, char* first, char* end)
    : mMagic(kMagic), mRegionSize(regionSize), mFirst(first), mTop(first), mEnd(end),
      mPoisonedEnd(first) {
    poisonAhead(first);
}

MSPACE_INTERNAL void CMspace::destroy() {
    MSPACE_CHECK(mMagic == kMagic);
    mMagic = 0;
    if (mPoisonedEnd == mFirst) return;
    HideFromLeakChecker(mFirst, mPoisonedEnd - mFirst);
    Unpoison(mFirst, mPoisonedEnd - mFirst);
}

// Sections are short, so a waiter first spins a while on reads of the lock
// word, which leave its cache line with the holder. Then it marks the lock
// as having sleepers and sleeps until the holder's release wakes one.
constexpr int kLockSpins = 100;

MSPACE_INTERNAL void CMspace::lock() {
    for (int spin = 0; spin < kLockSpins; ++spin) {
        uint32_t state = mLock.load(std::memory_order_relaxed);
        if (state == 0 && mLock.compare_exchange_weak(state, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
            return;
        }
        CpuRelax();
    }
    while (mLock.exchange(2, std::memory_order_acquire) != 0) platform::os::WaitOnAddress(&mLock, 2, platform::os::kInfinite);
}

MSPACE_INTERNAL void CMspace::unlock() {
    if (mLock.exchange(0, std::memory_order_release) == 2) platform::os::WakeByAddressSingle(&mLock);
}

// ---- public operations -----------------------------------------------------

MSPACE_INTERNAL void* CMspace::malloc(size_t size) {
    size_t chunkSize = ChunkSizeFor(size);
    if (chunkSize == 0) return nullptr;
    lock();
    MSPACE_CHECK(mMagic == kMagic);
    Chunk* chunk = allocateChunk(chunkSize);
    if (chunk) mBytesInUse += chunk->size();
    unlock();
    if (!chunk) return nullptr;
    Unpoison(chunk->block(), size);
    return chunk->block();
}

MSPACE_INTERNAL void* CMspace::memalign(size_t alignment, size_t size) {
    if (alignment <= kMspaceAlignment) return malloc(size);
    if (alignment >= kMaxRegionSize) return nullptr;
    alignment = std::bit_ceil(alignment);
    size_t chunkSize = ChunkSizeFor(size);
    if (chunkSize == 0) return nullptr;
    lock();
    MSPACE_CHECK(mMagic == kMagic);
    // The block may start up to alignment - 32 bytes into the chunk; what lies
    // before and after it goes back to the bins.
    Chunk* chunk = allocateChunk(chunkSize + alignment - kMspaceAlignment);
    if (chunk) {
        chunk = alignChunk(chunk, alignment);
        trimChunk(chunk, chunkSize);
        mBytesInUse += chunk->size();
    }
    unlock();
    if (!chunk) return nullptr;
    Unpoison(chunk->block(), size);
    return chunk->block();
}

MSPACE_INTERNAL void CMspace::free(void* pointer) {
    if (!pointer) return;
    Chunk* chunk = Chunk::of(pointer);
    lock();
    MSPACE_CHECK(mMagic == kMagic);
    MSPACE_CHECK(reinterpret_cast<uintptr_t>(pointer) % kMspaceAlignment == 0);
    MSPACE_CHECK(reinterpret_cast<char*>(chunk) >= mFirst && reinterpret_cast<char*>(chunk) < mTop);
    MSPACE_CHECK(chunk->inUse());
    MSPACE_CHECK(chunk->size() >= kMinChunkSize && reinterpret_cast<char*>(chunk) + chunk->size() <= mTop);
    MSPACE_CHECK(reinterpret_cast<char*>(chunk->after()) == mTop || chunk->after()->prevInUse());
    mBytesInUse -= chunk->size();
    Poison(pointer, chunk->size() - kHeaderSize);
    releaseChunk(chunk);
    unlock();
}

MSPACE_INTERNAL size_t CMspace::mallocMany(size_t size, size_t count, void** blocks) {
    size_t chunkSize = ChunkSizeFor(size);
    if (chunkSize == 0) return 0;
    size_t made = 0;
    lock();
    MSPACE_CHECK(mMagic == kMagic);
    for (; made < count; ++made) {
        Chunk* chunk = allocateChunk(chunkSize);
        if (!chunk) break;
        mBytesInUse += chunk->size();
        blocks[made] = chunk->block();
    }
    unlock();
    for (size_t i = 0; i < made; ++i) Unpoison(blocks[i], size);
    return made;
}

MSPACE_INTERNAL void CMspace::freeChain(void* first) {
    if (!first) return;
    lock();
    MSPACE_CHECK(mMagic == kMagic);
    for (void* pointer = first; pointer;) {
        void* next = *static_cast<void**>(pointer);
        Chunk* chunk = Chunk::of(pointer);
        MSPACE_CHECK(reinterpret_cast<char*>(chunk) >= mFirst && reinterpret_cast<char*>(chunk) < mTop);
        MSPACE_CHECK(chunk->inUse());
        mBytesInUse -= chunk->size();
        Poison(pointer, chunk->size() - kHeaderSize);
        releaseChunk(chunk);
        pointer = next;
    }
    unlock();
}

MSPACE_INTERNAL void* CMspace::realloc(void* pointer, size_t size) {
    if (!pointer) return malloc(size);
    size_t chunkSize = ChunkSizeFor(size);
    if (chunkSize == 0) return nullptr;
    Chunk* chunk = Chunk::of(pointer);
    lock();
    MSPACE_CHECK(mMagic == kMagic);
    MSPACE_CHECK(chunk->inUse());
    size_t oldSize = chunk->size();
    if (chunkSize <= oldSize || growInPlace(chunk, chunkSize)) {
        Poison(pointer, oldSize - kHeaderSize);
        trimChunk(chunk, chunkSize);
        mBytesInUse += chunk->size() - oldSize;
        unlock();
        Unpoison(pointer, size);
        return pointer;
    }
    // Moving: the copy runs without the lock.
    size_t oldUsable = chunk->usable();
    unlock();
    void* moved = malloc(size);
    if (!moved) return nullptr;
    Unpoison(pointer, oldUsable);
    std::memcpy(moved, pointer, std::min(oldUsable, size));
    free(pointer);
    return moved;
}

MSPACE_INTERNAL size_t CMspace::usableSize(const void* pointer) {
    if (!pointer) return 0;
    Chunk* chunk = Chunk::of(pointer);
    lock();
    size_t usable = chunk->inUse() ? chunk->usable() : 0;
    unlock();
    return usable;
}

size_t CMspace::footprint() const { return mRegionSize; }

MSPACE_INTERNAL uint64_t CMspace::bytesInUse() {
    lock();
    uint64_t bytes = mBytesInUse;
    unlock();
    return bytes;
}

// ---- chunk management (the lock is held) -----------------------------------

MSPACE_INTERNAL CMspace::Chunk* CMspace::allocateChunk(size_t chunkSize) {
    if (chunkSize > static_cast<size_t>(mEnd - mFirst)) return nullptr;
    if (chunkSize <= kSmallMaxChunkSize) {
        if (Chunk* chunk = takeSmall(chunkSize)) return chunk;
        return takeFromTop(chunkSize);
    }
    if (Chunk* chunk = takeLarge(chunkSize)) return chunk;
    if (Chunk* chunk = takeFromTop(chunkSize)) return chunk;
    // The last resort: a fitting chunk deep in the request's own bin.
    return fitInBin(largeBinIndex(chunkSize), chunkSize, INT_MAX);
}

// Any chunk in an exact bin at or above the request's fits, and so does any
// large chunk.
MSPACE_INTERNAL CMspace::Chunk* CMspace::takeSmall(size_t chunkSize) {
    uint64_t candidates = mSmallMap & (~uint64_t(0) << smallBinIndex(chunkSize));
    Chunk* chunk = nullptr;
    if (candidates) {
        chunk = mSmallBins[std::countr_zero(candidates)];
    } else if (int index = firstLargeBinFrom(0); index >= 0) {
        chunk = mLargeBins[index];
    } else {
        return nullptr;
    }
    return claim(chunk, chunkSize);
}

// The request's own bin holds sizes on both sides of it, so only a few of its
// chunks are tried; every chunk in a higher bin fits.
MSPACE_INTERNAL CMspace::Chunk* CMspace::takeLarge(size_t chunkSize) {
    int index = largeBinIndex(chunkSize);
    if (Chunk* chunk = fitInBin(index, chunkSize, kLargeBinScanLimit)) return chunk;
    int higher = firstLargeBinFrom(index + 1);
    return higher >= 0 ? claim(mLargeBins[higher], chunkSize) : nullptr;
}

MSPACE_INTERNAL CMspace::Chunk* CMspace::fitInBin(int index, size_t chunkSize, int limit) {
    Chunk* chunk = mLargeBins[index];
    for (int tried = 0; chunk && tried < limit; chunk = chunk->next, ++tried) {
        if (chunk->size() >= chunkSize) return claim(chunk, chunkSize);
    }
    return nullptr;
}

MSPACE_INTERNAL CMspace::Chunk* CMspace::takeFromTop(size_t chunkSize) {
    if (static_cast<size_t>(mEnd - mTop) < chunkSize) return nullptr;
    auto* chunk = reinterpret_cast<Chunk*>(mTop);
    // The chunk before the top is always in use: a free one would have merged.
    chunk->setHead(chunkSize | kInUse | kPrevInUse);
    mTop += chunkSize;
    poisonAhead(mTop);
    return chunk;
}

// Takes a free chunk out of its bin, marks it in use and returns its excess
// to the bins.
MSPACE_INTERNAL CMspace::Chunk* CMspace::claim(Chunk* chunk, size_t chunkSize) {
    MSPACE_CHECK(!chunk->inUse() && chunk->size() >= chunkSize);
    unlink(chunk);
    chunk->setFlags(kInUse);
    chunk->after()->setFlags(kPrevInUse);
    trimChunk(chunk, chunkSize);
    return chunk;
}

// Moves the block of an in-use chunk to the first multiple of the alignment
// in it; the bytes before become a free chunk.
MSPACE_INTERNAL CMspace::Chunk* CMspace::alignChunk(Chunk* chunk, size_t alignment) {
    auto block = reinterpret_cast<uintptr_t>(chunk->block());
    size_t gap = AlignUp(block, alignment) - block;
    if (gap == 0) return chunk;
    Chunk* aligned = chunk->at(gap);
    aligned->setHead((chunk->size() - gap) | kInUse | kPrevInUse);
    chunk->setSize(gap);
    releaseChunk(chunk);
    return aligned;
}

// Shrinks an in-use chunk to the given size when the excess can be a chunk.
MSPACE_INTERNAL void CMspace::trimChunk(Chunk* chunk, size_t chunkSize) {
    size_t excess = chunk->size() - chunkSize;
    if (excess < kMinChunkSize) return;
    Chunk* tail = chunk->at(chunkSize);
    tail->setHead(excess | kInUse | kPrevInUse);
    chunk->setSize(chunkSize);
    releaseChunk(tail);
}

// Extends an in-use chunk over the top or a free chunk after it.
MSPACE_INTERNAL bool CMspace::growInPlace(Chunk* chunk, size_t chunkSize) {
    size_t size = chunk->size();
    Chunk* next = chunk->after();
    if (reinterpret_cast<char*>(next) == mTop) {
        if (static_cast<size_t>(mEnd - mTop) < chunkSize - size) return false;
        chunk->setSize(chunkSize);
        mTop = reinterpret_cast<char*>(chunk->after());
        poisonAhead(mTop);
        return true;
    }
    if (next->inUse() || size + next->size() < chunkSize) return false;
    unlink(next);
    chunk->setSize(size + next->size());
    chunk->after()->setFlags(kPrevInUse);
    return true;
}

// Frees an in-use chunk, merging it with free neighbours and the top.
MSPACE_INTERNAL void CMspace::releaseChunk(Chunk* chunk) {
    size_t size = chunk->size();
    Chunk* next = chunk->after();
    if (!chunk->prevInUse()) {
        Chunk* prev = chunk->before();
        unlink(prev);
        size += prev->size();
        chunk = prev;
    }
    if (reinterpret_cast<char*>(next) == mTop) {
        mTop = reinterpret_cast<char*>(chunk);
        return;
    }
    if (!next->inUse()) {
        unlink(next);
        size += next->size();
        next = next->after();
    } else {
        next->clearFlags(kPrevInUse);
    }
    chunk->setHead(size | kPrevInUse);
    next->prevSize = size;
    insert(chunk);
}

// ---- bins ------------------------------------------------------------------

MSPACE_INTERNAL int CMspace::smallBinIndex(size_t chunkSize) { return static_cast<int>(chunkSize / kMinChunkSize) - 1; }

// Bins of a power of two split in kLargeSubBinCount equal parts.
MSPACE_INTERNAL int CMspace::largeBinIndex(size_t chunkSize) {
    int level = static_cast<int>(std::bit_width(chunkSize)) - 1;
    int subBin = static_cast<int>(chunkSize >> (level - kLargeSubBinShift)) & (kLargeSubBinCount - 1);
    return (level - kFirstLargeLevel) * kLargeSubBinCount + subBin;
}

MSPACE_INTERNAL CMspace::Chunk** CMspace::binHead(size_t chunkSize) {
    if (chunkSize <= kSmallMaxChunkSize) return &mSmallBins[smallBinIndex(chunkSize)];
    return &mLargeBins[largeBinIndex(chunkSize)];
}

MSPACE_INTERNAL void CMspace::insert(Chunk* chunk) {
    size_t size = chunk->size();
    Chunk** head = binHead(size);
    chunk->prev = nullptr;
    chunk->next = *head;
    if (*head) (*head)->prev = chunk;
    *head = chunk;
    if (size <= kSmallMaxChunkSize) {
        mSmallMap |= uint64_t(1) << smallBinIndex(size);
    } else {
        int index = largeBinIndex(size);
        mLargeSubMap[index / kLargeSubBinCount] |= uint32_t(1) << (index % kLargeSubBinCount);
        mLargeLevelMap |= uint64_t(1) << (index / kLargeSubBinCount);
    }
}

MSPACE_INTERNAL void CMspace::unlink(Chunk* chunk) {
    size_t size = chunk->size();
    Chunk** head = binHead(size);
    MSPACE_CHECK(chunk->prev ? chunk->prev->next == chunk : *head == chunk);
    MSPACE_CHECK(!chunk->next || chunk->next->prev == chunk);
    if (chunk->next) chunk->next->prev = chunk->prev;
    if (chunk->prev) {
        chunk->prev->next = chunk->next;
        return;
    }
    *head = chunk->next;
    if (*head) return;
    if (size <= kSmallMaxChunkSize) {
        mSmallMap &= ~(uint64_t(1) << smallBinIndex(size));
    } else {
        int index = largeBinIndex(size);
        int level = index / kLargeSubBinCount;
        mLargeSubMap[level] &= ~(uint32_t(1) << (index % kLargeSubBinCount));
        if (mLargeSubMap[level] == 0) mLargeLevelMap &= ~(uint64_t(1) << level);
    }
}

// The first non-empty large bin at or after the index, or -1.
MSPACE_INTERNAL int CMspace::firstLargeBinFrom(int index) const {
    int level = index / kLargeSubBinCount;
    if (level >= kLargeLevelCount) return -1;
    uint32_t subBins = mLargeSubMap[level] & (~uint32_t(0) << (index % kLargeSubBinCount));
    if (subBins) return level * kLargeSubBinCount + std::countr_zero(subBins);
    uint64_t levels = mLargeLevelMap & (~uint64_t(0) << (level + 1));
    if (!levels) return -1;
    level = std::countr_zero(levels);
    return level * kLargeSubBinCount + std::countr_zero(mLargeSubMap[level]);
}

// Keeps the poisoned (and leak-checked) part of the top at least half a step
// ahead of the limit.
MSPACE_INTERNAL void CMspace::poisonAhead(char* limit) {
    if (kPoisonStep == 0 || mPoisonedEnd == mEnd) return;
    if (mPoisonedEnd > limit && static_cast<size_t>(mPoisonedEnd - limit) >= kPoisonStep / 2) return;
    char* poisonedEnd = static_cast<size_t>(mEnd - limit) > kPoisonStep ? limit + kPoisonStep : mEnd;
    Poison(mPoisonedEnd, poisonedEnd - mPoisonedEnd);
    if (mPoisonedEnd != mFirst) HideFromLeakChecker(mFirst, mPoisonedEnd - mFirst);
    ShowToLeakChecker(mFirst, poisonedEnd - mFirst);
    mPoisonedEnd = poisonedEnd;
}

// ---- self-check ------------------------------------------------------------

MSPACE_INTERNAL bool CMspace::verify() {
    lock();
    size_t freeChunks = 0;
    bool ok = mMagic == kMagic && verifyChunks(&freeChunks) && verifyBins(freeChunks);
    unlock();
    return ok;
}

// Every chunk from the first to the top: sane sizes and flags, no two free
// ones together, and the in-use total matches the count.
MSPACE_INTERNAL bool CMspace::verifyChunks(size_t* freeChunks) {
    uint64_t inUse = 0;
    bool prevInUse = true;
    char* at = mFirst;
    while (at < mTop) {
        auto* chunk = reinterpret_cast<Chunk*>(at);
        size_t size = chunk->size();
        if (size < kMinChunkSize || size % kMinChunkSize != 0 || at + size > mTop) return false;
        if (chunk->prevInUse() != prevInUse) return false;
        if (chunk->inUse()) {
            inUse += size;
        } else {
            ++*freeChunks;
            if (!prevInUse || at + size == mTop || chunk->after()->prevSize != size) return false;
        }
        prevInUse = chunk->inUse();
        at += size;
    }
    return at == mTop && prevInUse && inUse == mBytesInUse && mTop <= mEnd;
}

// Every bin holds free chunks of its sizes, its bitmap bits agree, and the
// bins hold every free chunk.
MSPACE_INTERNAL bool CMspace::verifyBins(size_t freeChunks) {
    size_t binned = 0;
    for (int i = 0; i < kSmallBinCount; ++i) {
        if (!verifyBin(&mSmallBins[i], (mSmallMap >> i) & 1, &binned)) return false;
    }
    for (int i = 0; i < kLargeLevelCount * kLargeSubBinCount; ++i) {
        uint32_t subMap = mLargeSubMap[i / kLargeSubBinCount];
        if ((subMap != 0) != bool((mLargeLevelMap >> (i / kLargeSubBinCount)) & 1)) return false;
        if (!verifyBin(&mLargeBins[i], (subMap >> (i % kLargeSubBinCount)) & 1, &binned)) return false;
    }
    return binned == freeChunks;
}

MSPACE_INTERNAL bool CMspace::verifyBin(Chunk** bin, bool marked, size_t* binned) {
    if (marked != (*bin != nullptr)) return false;
    for (Chunk* chunk = *bin; chunk; chunk = chunk->next, ++*binned) {
        auto* at = reinterpret_cast<char*>(chunk);
        if (at < mFirst || at >= mTop || chunk->inUse() || binHead(chunk->size()) != bin) return false;
        if (chunk->next && chunk->next->prev != chunk) return false;
    }
    return true;
}

void ExposeBlock(const void* pointer, size_t size) { Unpoison(pointer, size); }

}  // namespace Zant::Core::Memory
