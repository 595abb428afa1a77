/*
 * Drives a pair of heaps, each over a fixed region, where request size and a per-thread flag pick
 * the heap for an allocation and the address picks it for a free. The fixture builds a fresh pair
 * around a test and ends it afterwards, while the lifetime tests at the end make their own pairs
 * because they end one early or leave a region out. Leaks and lost blocks are found by comparing
 * the not-in-use byte counts before and after, and damage by filling blocks with known bytes and
 * reading them back. The cache tests rely on order: small blocks are freed first to fill a
 * thread's cache, then large requests must fail before the cached memory is taken back.
 */
#include "core/memory/heap_pair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "tests/core/memory/heap_test_region.h"

using Zant::Core::Memory::CHeapPair;

namespace heap_pair_test {
namespace {

// 1,048,576 bytes, four times the small region. Tests depend on these totals, for example 2 *
// kMainSize as a request that cannot fit.
constexpr size_t kMainSize = 1 << 20;
constexpr size_t kSmallSize = 256 << 10;

bool IsAligned(const void* pointer, size_t alignment) {
    return reinterpret_cast<uintptr_t>(pointer) % alignment == 0;
}

// A pair over a 1 MiB main and a 256 KiB small-block region of its own.
class HeapPairTest : public testing::Test {
protected:
    // The last argument is the largest size that still goes to the small heap: the cases below
    // expect 32768 to be small and 32769 to be main.
    void SetUp() override {
        heaps.init(mainRegion.base(), kMainSize, smallRegion.base(), kSmallSize, kMemSmallBlockThreshold);
    }
    // The flag belongs to the thread and outlives the pair, so a test that ends with it set, even
    // through a failed ASSERT, would otherwise steer the next test's small requests to the main
    // heap.
    void TearDown() override {
        MemUseMainHeap(false);
        heaps.term();
    }

    // Word 5 of the stats holds the bytes not in use, which equals the whole region size when
    // nothing is allocated. Blocks sitting in a thread's cache are included, so a freed block
    // shows up here at once.
    uint64_t mainNotInUse() {
        MemStats stats;
        EXPECT_TRUE(heaps.mainStats(&stats));
        return stats.word[5];
    }
    uint64_t smallNotInUse() {
        MemStats stats;
        EXPECT_TRUE(heaps.smallStats(&stats));
        return stats.word[5];
    }
    // Allocates blocks of the size until the heap it goes to is full.
    std::vector<void*> exhaust(size_t size) {
        // The loop stops at the first null, so what remains has no room for another block of this
        // size, though a smaller one may still fit. The caller owns the blocks and must hand them
        // to freeAll.
        std::vector<void*> blocks;
        while (void* block = heaps.alloc(size)) blocks.push_back(block);
        return blocks;
    }
    void freeAll(const std::vector<void*>& blocks) {
        for (void* block : blocks) heaps.free(block);
    }

    // The regions are declared before the pair so that they are destroyed after it.
    TestRegion mainRegion{kMainSize};
    TestRegion smallRegion{kSmallSize};
    CHeapPair heaps;
};

// The flag can only pull a small request over to the main heap: 16 bytes with the flag go to main,
// while 32769 bytes go there without it. Size 32768 is the last one on the small side.
TEST_F(HeapPairTest, SizeAndThreadFlagChooseTheHeap) {
    struct Case {
        size_t size;
        bool mainFlag;
        bool expectMain;
    };
    const Case cases[] = {
        {0, false, false},     {16, false, false},   {32768, false, false},
        {32769, false, true},  {16, true, true},     {100000, true, true},
    };
    for (const Case& c : cases) {
        MemUseMainHeap(c.mainFlag);
        void* block = heaps.alloc(c.size);
        ASSERT_NE(block, nullptr) << c.size;
        // Both predicates are checked so that a block counted in neither heap, or in both, fails
        // as well.
        EXPECT_EQ(heaps.isMainPointer(block), c.expectMain) << c.size << " flag " << c.mainFlag;
        EXPECT_EQ(heaps.isSmallPointer(block), !c.expectMain) << c.size << " flag " << c.mainFlag;
        EXPECT_TRUE(IsAligned(block, 32));
        heaps.free(block);
    }
}

// Setting the flag twice and clearing it once must leave it clear. A nesting counter would still
// stand at one here and send the 16 bytes to the main heap.
TEST_F(HeapPairTest, MainHeapFlagIsAPlainPerThreadBoolean) {
    MemUseMainHeap(true);
    MemUseMainHeap(true);
    MemUseMainHeap(false);
    void* cleared = heaps.alloc(16);
    EXPECT_TRUE(heaps.isSmallPointer(cleared));

    MemUseMainHeap(true);
    void* otherThreads = nullptr;
    // The new thread starts with its own flag clear although this thread's is set, so its block is
    // small. The join makes the pointer ready to read.
    std::thread([&] { otherThreads = heaps.alloc(16); }).join();
    EXPECT_TRUE(heaps.isSmallPointer(otherThreads));
    void* flagged = heaps.alloc(16);
    EXPECT_TRUE(heaps.isMainPointer(flagged));
    MemUseMainHeap(false);

    // Frees go by address whatever the flag says now.
    uint64_t mainBefore = mainNotInUse();
    // The flag is clear by now, so the rise in the main heap's count shows that the address alone
    // decided where the block went.
    heaps.free(flagged);
    EXPECT_GT(mainNotInUse(), mainBefore);
    heaps.free(cleared);
    heaps.free(otherThreads);
}

// An alignment of 8 is raised to the 32 bytes that blocks have anyway. The last case asks for
// 65536 alignment with 32768 bytes and stays small, since the alignment does not count towards the
// threshold.
TEST_F(HeapPairTest, AlignedRequestsChooseTheHeapBySizeOnly) {
    struct Case {
        size_t alignment;
        size_t size;
        size_t expectedAlignment;
        bool expectMain;
    };
    const Case cases[] = {
        {8, 100, 32, false}, {4096, 100, 4096, false}, {16, 40000, 32, true}, {65536, 32768, 65536, false}};
    for (const Case& c : cases) {
        void* block = heaps.allocAligned(c.alignment, c.size);
        ASSERT_NE(block, nullptr) << c.alignment << " " << c.size;
        EXPECT_TRUE(IsAligned(block, c.expectedAlignment)) << c.alignment << " " << c.size;
        EXPECT_EQ(heaps.isMainPointer(block), c.expectMain) << c.alignment << " " << c.size;
        EXPECT_GE(heaps.blockSize(block), c.size);
        heaps.free(block);
    }
}

TEST_F(HeapPairTest, AFullHeapGivesNullEvenWhenTheOtherHasRoom) {
    // Holding more than 1000 blocks in 262,144 bytes means each 100-byte request costs less than
    // about 262 bytes with its overhead.
    std::vector<void*> small = exhaust(100);
    EXPECT_GT(small.size(), 1000u);
    EXPECT_EQ(heaps.alloc(100), nullptr);
    // The aligned path must give null too instead of falling over to the main heap, which still
    // has room, as the next request proves.
    EXPECT_EQ(heaps.allocAligned(64, 100), nullptr);
    void* large = heaps.alloc(40000);
    EXPECT_TRUE(heaps.isMainPointer(large));
    heaps.free(large);
    freeAll(small);

    std::vector<void*> main = exhaust(40000);
    // At most 26 blocks of 40000 bytes fit in the main region, and the gap left over might still
    // take a 32769-byte one. This second pass closes such a gap and may well return no blocks.
    std::vector<void*> rest = exhaust(32769);
    EXPECT_EQ(heaps.alloc(32769), nullptr);
    void* block = heaps.alloc(100);
    EXPECT_TRUE(heaps.isSmallPointer(block));
    heaps.free(block);
    freeAll(main);
    freeAll(rest);
    EXPECT_EQ(mainNotInUse(), kMainSize);
}

TEST_F(HeapPairTest, ReallocMovesBlocksBetweenHeapsWithTheirContents) {
    uint64_t smallFree = smallNotInUse();
    uint64_t mainFree = mainNotInUse();
    auto* block = static_cast<unsigned char*>(heaps.alloc(1000));
    // Multiplying by 7 gives 256 different byte values before the pattern repeats, so a copy from
    // a shifted position would not match.
    for (int i = 0; i < 1000; ++i) block[i] = static_cast<unsigned char>(i * 7);

    // 100000 bytes lie above the threshold, so the block has to move to the main heap. Only the
    // first 1000 bytes have defined contents afterwards.
    auto* large = static_cast<unsigned char*>(heaps.realloc(block, 100000));
    ASSERT_TRUE(heaps.isMainPointer(large));
    EXPECT_EQ(smallNotInUse(), smallFree);  // the old block went back
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(large[i], static_cast<unsigned char>(i * 7));

    auto* back = static_cast<unsigned char*>(heaps.realloc(large, 50));
    ASSERT_TRUE(heaps.isSmallPointer(back));
    EXPECT_EQ(mainNotInUse(), mainFree);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(back[i], static_cast<unsigned char>(i * 7));

    MemUseMainHeap(true);
    // The size alone would keep 60 bytes in the small heap. The flag applies to realloc as it does
    // to alloc, so the block moves to main with its 50 old bytes.
    auto* flagged = static_cast<unsigned char*>(heaps.realloc(back, 60));
    MemUseMainHeap(false);
    ASSERT_TRUE(heaps.isMainPointer(flagged));
    EXPECT_EQ(flagged[49], static_cast<unsigned char>(49 * 7));
    heaps.free(flagged);
    EXPECT_EQ(smallNotInUse(), smallFree);
    EXPECT_EQ(mainNotInUse(), mainFree);
}

TEST_F(HeapPairTest, ReallocOfNullAllocatesAndAFailedOneKeepsTheBlock) {
    auto* block = static_cast<char*>(heaps.realloc(nullptr, 100));
    ASSERT_TRUE(heaps.isSmallPointer(block));
    std::memset(block, 'r', 100);
    // The result is compared without overwriting block, because after a failed realloc the old
    // pointer is still the owner of the memory.
    EXPECT_EQ(heaps.realloc(block, 2 * kMainSize), nullptr);  // too large for the main heap
    EXPECT_EQ(std::count(block, block + 100, 'r'), 100);
    // 20000 is below the threshold, so growth stays in the small heap. From here on only grown may
    // be used and freed.
    auto* grown = static_cast<char*>(heaps.realloc(block, 20000));  // within the small heap
    ASSERT_TRUE(heaps.isSmallPointer(grown));
    EXPECT_EQ(std::count(grown, grown + 100, 'r'), 100);
    heaps.free(grown);
}

TEST_F(HeapPairTest, PointersOutsideBothHeapsAreLeftAlone) {
    int local = 0;
    // This is a real heap block, but from other regions than this pair's. The pair has to tell it
    // apart by address range, as it does a stack variable.
    void* elsewhere = MemAlloc(64);  // from the process's heaps
    uint64_t smallFree = smallNotInUse();
    uint64_t mainFree = mainNotInUse();
    heaps.free(nullptr);
    heaps.free(&local);
    heaps.free(elsewhere);
    EXPECT_EQ(heaps.realloc(&local, 10), nullptr);
    // A refused realloc neither frees nor moves the foreign block, which is why MemFree can still
    // release it at the end.
    EXPECT_EQ(heaps.realloc(elsewhere, 100000), nullptr);
    EXPECT_EQ(heaps.blockSize(nullptr), 0u);
    EXPECT_EQ(heaps.blockSize(&local), 0u);
    EXPECT_EQ(smallNotInUse(), smallFree);
    EXPECT_EQ(mainNotInUse(), mainFree);
    MemFree(elsewhere);
}

TEST_F(HeapPairTest, CallocZeroesAndRefusesOverflowingCounts) {
    // Leaves 0xff bytes behind in a freed block of the same total size, 30, so that a calloc
    // served from it has something to clear.
    void* dirty = heaps.alloc(30);
    std::memset(dirty, 0xff, 30);
    heaps.free(dirty);
    auto* zeroed = static_cast<unsigned char*>(heaps.calloc(3, 10));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_TRUE(std::all_of(zeroed, zeroed + 30, [](unsigned char byte) { return byte == 0; }));
    heaps.free(zeroed);
    EXPECT_EQ(heaps.calloc(SIZE_MAX / 2, 3), nullptr);
    // The product is 2^66, which wraps to 0 in a 64-bit size_t. Unchecked it would look like a
    // request for zero bytes, and those are granted, so the caller would get a tiny block.
    EXPECT_EQ(heaps.calloc(size_t(1) << 33, size_t(1) << 33), nullptr);
}

// Zero bytes still yield a block with a usable size, and two such blocks held at once have
// different addresses. Each must be freed like any other.
TEST_F(HeapPairTest, AllocOfZeroGivesADistinctMinimumBlock) {
    void* first = heaps.alloc(0);
    void* second = heaps.alloc(0);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(heaps.isSmallPointer(first));
    EXPECT_GT(heaps.blockSize(first), 0u);
    heaps.free(first);
    heaps.free(second);
}

TEST_F(HeapPairTest, StatsReportFreeBytesAndTheirPeak) {
    MemStats stats;
    // Word 0 is the region size, word 5 the bytes free now and word 2 the highest that free count
    // has been. On a fresh pair all three equal the region size.
    ASSERT_TRUE(heaps.smallStats(&stats));
    EXPECT_EQ(stats.word[0], kSmallSize);
    EXPECT_EQ(stats.word[5], kSmallSize);  // nothing in use yet
    EXPECT_EQ(stats.word[2], kSmallSize);
    for (int i : {1, 3, 4, 6}) EXPECT_EQ(stats.word[i], 0u) << i;

    void* block = heaps.alloc(1000);
    ASSERT_TRUE(heaps.smallStats(&stats));
    // An upper bound and not an exact value, as the block also costs its rounding and overhead.
    EXPECT_LE(stats.word[5], kSmallSize - 1000);
    EXPECT_EQ(stats.word[2], kSmallSize);  // the peak stays
    heaps.free(block);

    ASSERT_TRUE(heaps.mainStats(&stats));
    EXPECT_EQ(stats.word[0], kMainSize);
    EXPECT_EQ(stats.word[5], kMainSize);
}

// The last byte of a region belongs to it and the address just past it does not. With both ends
// included, two adjoining regions would claim the same address.
TEST_F(HeapPairTest, RegionBoundsAreHalfOpen) {
    EXPECT_EQ(heaps.mainBase(), mainRegion.base());
    EXPECT_EQ(heaps.smallBase(), smallRegion.base());
    EXPECT_EQ(heaps.mainSize(), kMainSize);
    EXPECT_EQ(heaps.smallSize(), kSmallSize);
    EXPECT_TRUE(heaps.isMainPointer(mainRegion.base()));
    EXPECT_TRUE(heaps.isMainPointer(mainRegion.base() + kMainSize - 1));
    EXPECT_FALSE(heaps.isMainPointer(mainRegion.base() + kMainSize));
    EXPECT_TRUE(heaps.isSmallPointer(smallRegion.base()));
    EXPECT_FALSE(heaps.isSmallPointer(smallRegion.base() + kSmallSize));
    EXPECT_FALSE(heaps.isSmallPointer(mainRegion.base()));
}

// Every block is filled with its tag and checked before it is resized or freed, so a block given
// to two holders or a bad copy during realloc shows as a wrong byte.
TEST_F(HeapPairTest, ThreadsMixingBothHeapsKeepContentsAndCounts) {
    uint64_t smallFree = smallNotInUse();
    uint64_t mainFree = mainNotInUse();
    struct Block {
        unsigned char* data;
        size_t size;
        unsigned char tag;
        bool intact() const {
            return std::all_of(data, data + size, [this](unsigned char byte) { return byte == tag; });
        }
    };
    auto work = [this](unsigned seed, bool* ok) {
        MemUseMainHeap(seed == 1);  // one thread sends everything to the main heap
        std::mt19937 random(seed);
        std::vector<Block> live;
        // Seven draws in eight give 0 to 511 bytes, the rest 30000 to 37999. That upper range
        // straddles the 32768 threshold, so reallocs cross between the heaps in both directions.
        auto pickSize = [&] { return random() % 8 ? random() % 512 : 30000 + random() % 8000; };
        for (int step = 0; step < 10000; ++step) {
            unsigned action = random() % 4;
            // An empty list always takes this branch, so the modulo by live.size() below never
            // divides by zero. With 32 blocks held, action 0 falls through and frees one instead.
            if (live.size() < 32 && (live.empty() || action == 0)) {
                size_t size = pickSize();
                void* data = heaps.alloc(size);
                if (!data) continue;
                live.push_back({static_cast<unsigned char*>(data), size, static_cast<unsigned char>(step)});
                std::memset(data, live.back().tag, size);
                continue;
            }
            size_t index = random() % live.size();
            Block& block = live[index];
            if (!block.intact()) *ok = false;
            if (action == 1) {
                size_t size = pickSize();
                void* data = heaps.realloc(block.data, size);
                // On failure the old block is still valid and still listed with its old size and
                // tag.
                if (!data) continue;
                // Only the bytes carried over can be checked: growing 400 to 31000 checks 400,
                // shrinking 400 to 50 checks 50. After that the entry takes the full new size and
                // all of it is tagged again.
                block = {static_cast<unsigned char*>(data), std::min(size, block.size), block.tag};
                if (!block.intact()) *ok = false;
                block.size = size;
                std::memset(data, block.tag, size);
            } else {
                heaps.free(block.data);
                // The last entry fills the hole, which keeps removal cheap. Order in the list does
                // not matter.
                block = live.back();
                live.pop_back();
            }
        }
        for (Block& block : live) {
            if (!block.intact()) *ok = false;
            heaps.free(block.data);
        }
    };
    // Each thread writes just its own element, and the array is read after the joins, so no lock
    // is needed.
    bool ok[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < 4; ++i) threads.emplace_back(work, i + 1, &ok[i]);
    for (auto& thread : threads) thread.join();
    for (bool threadOk : ok) EXPECT_TRUE(threadOk);
    EXPECT_EQ(smallNotInUse(), smallFree);
    EXPECT_EQ(mainNotInUse(), mainFree);
}

// --- Per-thread caches of small blocks ----------------------------------------------

TEST_F(HeapPairTest, CachedBlocksCountAsNotInUseAndComeBackFirst) {
    // Freeing into the cache must restore the count exactly, even though the block has not gone
    // back to the heap. Getting the same address again is expected only in builds that have the
    // caches.
    const uint64_t before = smallNotInUse();
    void* block = heaps.alloc(100);
    EXPECT_LT(smallNotInUse(), before);
    heaps.free(block);
    EXPECT_EQ(smallNotInUse(), before);
    void* again = heaps.alloc(100);
    if (Zant::Core::Memory::kHeapCachesBuilt) {
        EXPECT_EQ(again, block);
    }
    heaps.free(again);
    EXPECT_EQ(smallNotInUse(), before);
}

// Large blocks have a few slots: a freed block comes back for a request of
// its chunk size only, and past the slots the block freed longest ago goes
// back to its heap. Cached or not, they count as not in use.
TEST_F(HeapPairTest, LargeCachedBlocksComeBackForTheirSizeOnly) {
    for (const size_t size : {size_t{4096}, size_t{32768}, size_t{65536}}) {
        SCOPED_TRACE(size);
        // The sizes fall on both sides of the threshold, 65536 being a main block, so the two
        // counts are added and the checks need not know which heap served them.
        const uint64_t before = mainNotInUse() + smallNotInUse();
        void* block = heaps.alloc(size);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xA5, size);
        heaps.free(block);
        EXPECT_EQ(mainNotInUse() + smallNotInUse(), before);
        void* larger = heaps.alloc(size + 64);
        if (Zant::Core::Memory::kHeapCachesBuilt) {
            // A slot keeps the block from a larger request; without the
            // caches (the AddressSanitizer build) the block went back to its
            // heap, which may carve the larger one at the same place.
            EXPECT_NE(larger, block);
        }
        void* again = heaps.alloc(size);
        if (Zant::Core::Memory::kHeapCachesBuilt) {
            EXPECT_EQ(again, block);
        }
        void* another = heaps.alloc(size);
        EXPECT_NE(another, again) << "a slotted block is handed out once";
        heaps.free(another);
        heaps.free(again);
        heaps.free(larger);
        EXPECT_EQ(mainNotInUse() + smallNotInUse(), before);
    }
    const uint64_t before = mainNotInUse() + smallNotInUse();
    std::vector<void*> blocks;
    // Twenty different sizes from 4096 to 4704 bytes in steps of 32. They are freed in the same
    // order, so the 4704-byte block is the newest in the slots.
    for (int i = 0; i < 20; ++i) blocks.push_back(heaps.alloc(4096 + 32 * static_cast<size_t>(i)));
    freeAll(blocks);
    EXPECT_EQ(mainNotInUse() + smallNotInUse(), before);
    // The last ones freed are still there for their sizes.
    void* last = heaps.alloc(4096 + 32 * 19);
    if (Zant::Core::Memory::kHeapCachesBuilt) {
        EXPECT_EQ(last, blocks[19]);
    }
    heaps.free(last);
}

// Blocks a thread keeps for itself must not make a request fail that the
// whole region could meet.
TEST_F(HeapPairTest, AFailingRequestTakesBackTheThreadsCachedBlocks) {
    std::vector<void*> large = exhaust(30000);
    // The number of 30000-byte blocks an untouched small heap can hold, at most 8 in 262,144
    // bytes. Getting this number again later proves that no cached small block still splits the
    // region.
    const size_t fresh = large.size();
    freeAll(large);

    // Fills the region with small blocks and frees them all, which leaves some in this thread's
    // cache, scattered where large blocks need to go.
    freeAll(exhaust(100));
    large = exhaust(30000);
    EXPECT_EQ(large.size(), fresh);
    freeAll(large);
    EXPECT_EQ(smallNotInUse(), kSmallSize);
}

TEST_F(HeapPairTest, AThreadsCachedBlocksGoBackWhenItEnds) {
    std::vector<void*> large = exhaust(30000);
    const size_t fresh = large.size();
    freeAll(large);

    // The cache is handed back as the thread ends, so the join has to come before the count and
    // the large requests.
    std::thread([this] { freeAll(exhaust(100)); }).join();
    EXPECT_EQ(smallNotInUse(), kSmallSize);
    large = exhaust(30000);
    EXPECT_EQ(large.size(), fresh);
    freeAll(large);
}

// The blocks another thread caches count too: the request takes them back
// while that thread lives on, and the thread goes on using its cache.
TEST_F(HeapPairTest, AFailingRequestTakesBackOtherLiveThreadsCachedBlocks) {
    std::vector<void*> large = exhaust(30000);
    const size_t fresh = large.size();
    freeAll(large);

    // Stage 1 says the other thread has filled its cache, stage 2 lets it continue. It has to stay
    // alive in between, since ending would return its cache and hide whether the failing request
    // did.
    std::atomic<int> stage{0};
    std::thread other([this, &stage] {
        freeAll(exhaust(100));
        stage.store(1);
        while (stage.load() != 2) std::this_thread::yield();
        // Its cache keeps working after it was emptied from outside.
        std::vector<void*> again;
        for (int i = 0; i < 50; ++i) again.push_back(heaps.alloc(100));
        for (void* block : again) EXPECT_NE(block, nullptr);
        freeAll(again);
    });
    while (stage.load() != 1) std::this_thread::yield();
    large = exhaust(30000);
    EXPECT_EQ(large.size(), fresh) << "every cached block came back for the large requests";
    // The large blocks are freed before stage 2 is set, or the other thread's 50 allocations would
    // find the heap full.
    freeAll(large);
    stage.store(2);
    other.join();
    EXPECT_EQ(smallNotInUse(), kSmallSize);
}

// Threads keep making and dropping small blocks in their caches while
// another fills the heap again and again, so that its failing requests take
// their caches over many times mid-use: no block is handed out twice or
// written by anyone but its holder, and every byte comes back.
TEST_F(HeapPairTest, CachesTakenBackWhileTheirThreadsUseThemKeepEveryBlockWhole) {
    auto filledWith = [](const void* data, size_t size, unsigned char tag) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        return std::all_of(bytes, bytes + size, [tag](unsigned char byte) { return byte == tag; });
    };
    std::atomic<bool> done{false};
    std::atomic<int> damaged{0};
    auto churn = [&](unsigned seed) {
        std::mt19937 random(seed);
        struct Held {
            void* data;
            size_t size;
            unsigned char tag;
        };
        std::vector<Held> held;
        // Runs until the filling thread is done and for at least 20000 steps, so there is a fair
        // amount of work whichever side is faster.
        for (unsigned step = 0; !done.load(std::memory_order_relaxed) || step < 20000; ++step) {
            if (held.size() < 24 && random() % 2 == 0) {
                const size_t size = 16 + random() % 497;
                void* data = heaps.alloc(size);
                if (!data) continue;  // the filling thread holds the heap just now
                // Seeds 1, 2 and 3 give the tag ranges 64 to 127, 128 to 191 and 192 to 255. The
                // churning threads never share a tag, so a write by one into another's block is
                // noticed.
                const auto tag = static_cast<unsigned char>(seed * 64 + step % 64);
                std::memset(data, tag, size);
                held.push_back({data, size, tag});
            } else if (!held.empty()) {
                const size_t index = random() % held.size();
                if (!filledWith(held[index].data, held[index].size, held[index].tag)) damaged.fetch_add(1);
                heaps.free(held[index].data);
                held[index] = held.back();
                held.pop_back();
            }
        }
        for (const Held& block : held) {
            if (!filledWith(block.data, block.size, block.tag)) damaged.fetch_add(1);
            heaps.free(block.data);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned seed = 1; seed <= 3; ++seed) threads.emplace_back(churn, seed);
    for (int round = 0; round < 300; ++round) {
        // Each round ends with a request that fails, and that failure is what takes the other
        // threads' caches. 30000 is under the threshold, so this competes for the same heap as the
        // churn.
        std::vector<void*> large = exhaust(30000);
        for (void* block : large) std::memset(block, 0xEE, 30000);
        // The check starts after all the blocks are filled, so overlapping memory or a late write
        // by a churning thread has had the chance to show.
        for (void* block : large) {
            if (!filledWith(block, 30000, 0xEE)) damaged.fetch_add(1);
        }
        freeAll(large);
    }
    done.store(true);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(damaged.load(), 0);
    EXPECT_EQ(smallNotInUse(), kSmallSize);
}

// The checking build runs the same caches, whose own check ends the program
// before the sanitizer sees the second free.
TEST_F(HeapPairTest, ABlockFreedTwiceEndsTheProgram) {
    // In this style the child process runs the test program afresh up to the death statement
    // instead of carrying on from a plain fork, which is unreliable once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const size_t size : {size_t{100}, size_t{5000}}) {
        SCOPED_TRACE(size);
        void* block = heaps.alloc(size);
        void* other = heaps.alloc(size);
        // Freeing other in between means block is no longer the most recently freed one when its
        // second free comes, so comparing with the latest block alone would not catch it. The two
        // sizes cover the small cached blocks and the slotted large ones.
        EXPECT_DEATH(
            {
                heaps.free(block);
                heaps.free(other);
                heaps.free(block);
            },
            "freed twice");
        // The frees above happened in the child process. Here both blocks are still held and are
        // freed once.
        heaps.free(block);
        heaps.free(other);
    }
}

// A pair that ended leaves blocks in the threads' caches; a pair made after
// it (taking the same cache column) must never hand them out.
TEST(HeapPairLifetimeTest, ANewPairNeverHandsOutAnEndedPairsCachedBlocks) {
    // Both regions stay reserved for the whole test, so their addresses cannot coincide and a
    // stale block from the first pair fails the isSmallPointer check on the second.
    TestRegion firstSmall(kSmallSize);
    TestRegion secondSmall(kSmallSize);
    CHeapPair first;
    first.init(nullptr, 0, firstSmall.base(), kSmallSize, kMemSmallBlockThreshold);
    // Puts one block of each size into this thread's cache just before the pair ends. The second
    // pair is then asked for the same sizes, which is when a leftover would be picked.
    for (size_t size : {16, 100, 1000}) first.free(first.alloc(size));
    first.term();

    CHeapPair second;
    second.init(nullptr, 0, secondSmall.base(), kSmallSize, kMemSmallBlockThreshold);
    for (size_t size : {16, 100, 1000}) {
        void* block = second.alloc(size);
        EXPECT_TRUE(second.isSmallPointer(block)) << size;
        second.free(block);
    }
    second.term();
}

// The program releases the regions after MemTermHeaps while late destructors
// may still free: nothing may reach the released memory then.
TEST(HeapPairLifetimeTest, AfterTermNothingTouchesTheRegions) {
    // Reserved by hand and not through TestRegion, because the test itself releases the regions
    // while the pair object lives on.
    void* mainBase = MemReserveRegion(kMainSize);
    void* smallBase = MemReserveRegion(kSmallSize);
    CHeapPair heaps;
    heaps.init(mainBase, kMainSize, smallBase, kSmallSize, kMemSmallBlockThreshold);
    void* small = heaps.alloc(100);
    void* large = heaps.alloc(100000);
    heaps.term();
    MemReleaseRegion(smallBase);
    MemReleaseRegion(mainBase);

    // These addresses no longer belong to the program. The frees pass if they return without
    // reading a block header or cache link there.
    heaps.free(small);
    heaps.free(large);
    EXPECT_EQ(heaps.realloc(small, 200), nullptr);
    EXPECT_EQ(heaps.realloc(nullptr, 200), nullptr);
    EXPECT_EQ(heaps.alloc(16), nullptr);
    EXPECT_EQ(heaps.calloc(2, 8), nullptr);
    EXPECT_EQ(heaps.allocAligned(64, 16), nullptr);
    EXPECT_EQ(heaps.blockSize(small), 0u);
    MemStats stats;
    EXPECT_FALSE(heaps.mainStats(&stats));
    EXPECT_EQ(heaps.mainBase(), mainBase);  // the program releases through these
    EXPECT_EQ(heaps.smallBase(), smallBase);
}

// A null base switches the small heap off even though a size is given, and its size is then
// reported as 0. Small requests fail and are not sent to the main heap.
TEST(HeapPairLifetimeTest, AMissingRegionLeavesItsHeapOut) {
    TestRegion mainRegion(kMainSize);
    CHeapPair heaps;
    heaps.init(mainRegion.base(), kMainSize, nullptr, kSmallSize, kMemSmallBlockThreshold);
    EXPECT_EQ(heaps.alloc(16), nullptr);
    void* large = heaps.alloc(40000);
    EXPECT_TRUE(heaps.isMainPointer(large));
    // 16 bytes would have to move to the absent small heap, so this fails and large stays valid
    // for the free below.
    EXPECT_EQ(heaps.realloc(large, 16), nullptr);
    EXPECT_EQ(heaps.smallBase(), nullptr);
    EXPECT_EQ(heaps.smallSize(), 0u);
    heaps.free(large);
    heaps.term();
}

}  // namespace

}  // namespace heap_pair_test
