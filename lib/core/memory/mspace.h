#pragma once
// The allocator inside one engine heap region. An mspace covers exactly the
// region its caller gives it and never asks the system for more: a request
// the region cannot satisfy gives null. Its state lives at the start of the
// region; every block it hands out is 32-byte aligned.
//
// Design: boundary tags (each chunk has a 16-byte header holding its size and
// two flags, and a free chunk's size is repeated at the head of the chunk
// after it), so freeing merges a block with free neighbours in O(1). Free
// chunks up to 2 KiB sit in exact-size bins; larger ones in bins of 1/32 of a
// power of two, found through two levels of bitmaps. The untouched space at
// the end of the region (the top) serves requests no bin can. Every operation
// holds the mspace's lock: a waiter spins a little, reading the lock word
// before it tries to take it, and then sleeps until the holder wakes it.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Zant::Core::Memory {

inline constexpr size_t kMspaceAlignment = 32;

#if defined(ZANT_SANITIZE_ADDRESS)
// The checking build keeps this many poisoned bytes after every block.
inline constexpr size_t kMspaceRedzone = 32;
#else
inline constexpr size_t kMspaceRedzone = 0;
#endif
// The size of the chunk that holds a block of `request` bytes, header and
// the checking build's red zone included, for requests well below any
// region size.
constexpr size_t MspaceChunkSizeFor(size_t request) { return (request + 16 + kMspaceRedzone + 31) & ~size_t(31); }
// The bytes a block of a chunk of that size may use.
constexpr size_t MspaceUsableOfChunk(size_t chunkSize) { return chunkSize - 16 - kMspaceRedzone; }
// The size of the chunk of an in-use block, read from its header without the
// lock (the mspace writes header words atomically). The header lies in memory
// the address checker is told no block owns.
#if defined(ZANT_SANITIZE_ADDRESS)
__attribute__((no_sanitize("address")))
#endif
inline size_t MspaceChunkSizeOf(const void* block) {
    return __atomic_load_n(static_cast<const size_t*>(block) - 1, __ATOMIC_RELAXED) & ~size_t(31);
}

class CMspace {
public:
    // Builds an mspace over [base, base + size); null when the region cannot
    // hold the state and one block.
    static CMspace* create(void* base, size_t size);
    // Ends the mspace; the region stays the caller's. Nothing is given back.
    void destroy();

    void* malloc(size_t size);
    void* memalign(size_t alignment, size_t size);
    void free(void* pointer);
    // Up to `count` blocks of `size` bytes under one hold of the lock; the
    // number made. For callers that keep blocks of their own in front.
    size_t mallocMany(size_t size, size_t count, void** blocks);
    // Frees a chain of blocks linked through their first 8 bytes (the last
    // one's link null) under one hold of the lock.
    void freeChain(void* first);
    // Resizes in place when the block or its free neighbour allows it,
    // otherwise moves the contents to a new block. Null (the block kept)
    // when the region has no room.
    void* realloc(void* pointer, size_t size);

    size_t usableSize(const void* pointer);  // 0 for a block not in use
    size_t footprint() const;                // the bytes of the region
    uint64_t bytesInUse();                   // chunk sizes, headers included

    // Walks every chunk and every bin and checks that they agree. For tests.
    bool verify();

private:
    struct Chunk;
    static constexpr int kSmallBinCount = 64;
    static constexpr int kFirstLargeLevel = 11;  // log2 of the smallest large chunk
    static constexpr int kLargeLevelCount = 29;  // chunk sizes up to 2^40
    static constexpr int kLargeSubBinShift = 5;
    static constexpr int kLargeSubBinCount = 1 << kLargeSubBinShift;

    static int smallBinIndex(size_t chunkSize);
    static int largeBinIndex(size_t chunkSize);

    CMspace(size_t regionSize, char* first, char* end);

    void lock();
    void unlock();

    Chunk* allocateChunk(size_t chunkSize);
    Chunk* takeSmall(size_t chunkSize);
    Chunk* takeLarge(size_t chunkSize);
    Chunk* takeFromTop(size_t chunkSize);
    Chunk* fitInBin(int index, size_t chunkSize, int limit);
    Chunk* claim(Chunk* chunk, size_t chunkSize);
    Chunk* alignChunk(Chunk* chunk, size_t alignment);
    void trimChunk(Chunk* chunk, size_t chunkSize);
    bool growInPlace(Chunk* chunk, size_t chunkSize);
    void releaseChunk(Chunk* chunk);

    Chunk** binHead(size_t chunkSize);
    void insert(Chunk* chunk);
    void unlink(Chunk* chunk);
    int firstLargeBinFrom(int index) const;

    void poisonAhead(char* limit);

    bool verifyChunks(size_t* freeChunks);
    bool verifyBins(size_t freeChunks);
    bool verifyBin(Chunk** bin, bool marked, size_t* binned);

    std::atomic<uint32_t> mLock{0};  // 0 free, 1 held, 2 held with sleepers
    uint32_t mMagic;
    size_t mRegionSize;
    char* mFirst;  // the first chunk
    char* mTop;    // start of the untouched space; chunks end here
    char* mEnd;    // end of the top
    char* mPoisonedEnd;  // under AddressSanitizer: how far the top is poisoned
    uint64_t mBytesInUse = 0;
    uint64_t mSmallMap = 0;
    uint64_t mLargeLevelMap = 0;
    uint32_t mLargeSubMap[kLargeLevelCount] = {};
    Chunk* mSmallBins[kSmallBinCount] = {};
    Chunk* mLargeBins[kLargeLevelCount * kLargeSubBinCount] = {};
};

// Under AddressSanitizer the mspaces keep every byte that is not part of a
// live block poisoned. Code that copies a whole block's usable size (which
// may run past what its owner asked for) exposes the block first.
void ExposeBlock(const void* pointer, size_t size);

}  // namespace Zant::Core::Memory
