/*
 * Checks a heap that carves blocks from the high end of a free block in a region the caller
 * supplies. Each block is preceded by a pointer to its header, which records the carved range, and
 * getUsage reports the totals that the tests compare after each step. Most expectations are exact
 * offsets, worked out from one rule: a request takes its size rounded up to the alignment, plus
 * one more alignment, with 8 as the smallest alignment. Later tests cover zeroed blocks and use by
 * several threads at once.
 */
#include "core/memory/link_block_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

using Zant::Core::Memory::CLinkBlockHeap;
using Header = CLinkBlockHeap::CLinkBlockHeapHeader;

namespace {

// The fields stand in the order of getUsage's parameters, and the brace lists in the tests rely on
// it: free bytes, free blocks, used blocks, used bytes. Free and used bytes together always make
// up the region's size in the expected values.
struct Usage {
    uint32_t freeBytes, freeBlocks, usedBlocks, usedBytes;
    bool operator==(const Usage&) const = default;
};

// The test framework finds this by argument lookup and prints readable numbers when two usages
// differ.
void PrintTo(const Usage& u, std::ostream* out) {
    *out << "{free " << u.freeBytes << " in " << u.freeBlocks << ", used " << u.usedBytes << " in " << u.usedBlocks
         << "}";
}

class LinkBlockHeap : public testing::Test {
protected:
    static constexpr uint32_t kRegionSize = 1000;

    void SetUp() override { heap.init(region, kRegionSize); }

    // Offsets from the region's start make the expected places independent of where the fixture
    // object lies in memory.
    uintptr_t offsetOf(const void* address) const {
        return reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(region);
    }
    // The pointer to the header sits directly below the block's first byte. It is copied out with
    // memcpy, so no object of pointer type has to exist at that place.
    static const Header* headerOf(const void* address) {
        const Header* header;
        std::memcpy(&header, static_cast<const char*>(address) - sizeof header, sizeof header);
        return header;
    }
    Usage usage() {
        Usage u;
        heap.getUsage(&u.freeBytes, &u.freeBlocks, &u.usedBlocks, &u.usedBytes);
        return u;
    }
    // Six blocks of 128 bytes, from the region's end down to offset 232.
    std::vector<void*> carveSix() {
        // A request of 100 at alignment 16 takes 112 + 16 = 128 bytes. The blocks start at 872,
        // 744, 616, 488, 360 and 232, in the order of their indices, and the 232 bytes below them
        // stay free.
        std::vector<void*> blocks;
        for (int i = 0; i < 6; ++i) blocks.push_back(heap.alloc(100, 16));
        return blocks;
    }

    // The 24 spare bytes let a test start the heap at region + 8 and still end inside the array,
    // at 1008 of 1024.
    alignas(64) unsigned char region[kRegionSize + 24];
    CLinkBlockHeap heap;
};

TEST_F(LinkBlockHeap, FirstBlockIsCarvedFromTheRegionEnd) {
    void* block = heap.alloc(100, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    // The carved range starts at 1000 - 128 = 872, and the header pointer needs 8 bytes of it, so
    // the block can begin at 880 at the earliest.
    EXPECT_GE(offsetOf(block), kRegionSize - 128 + 8);
    EXPECT_LE(offsetOf(block) + 100, kRegionSize);

    const Header* header = headerOf(block);
    EXPECT_EQ(header->start, reinterpret_cast<uintptr_t>(region) + 872);
    EXPECT_EQ(header->length, 128u);
    EXPECT_EQ(header->tag, CLinkBlockHeap::kTagInUse);
    EXPECT_EQ(usage(), (Usage{872, 1, 1, 128}));
}

TEST_F(LinkBlockHeap, SmallestFittingBlockWinsAndTheLowerAddressBreaksTies) {
    std::vector<void*> blocks = carveSix();  // first free block: 232 bytes at 0
    heap.free(blocks[1]);                    // hole of 128 at 744
    heap.free(blocks[3]);                    // hole of 128 at 488
    ASSERT_EQ(usage(), (Usage{232 + 256, 3, 4, 512}));

    // Both holes fit the needed 128 bytes exactly, while the first free block has 232 and would
    // also do. The tie goes to the hole at 488, and the next request gets the one at 744.
    void* lower = heap.alloc(100, 16);
    EXPECT_GE(offsetOf(lower), 488u);
    EXPECT_LT(offsetOf(lower), 616u);
    void* upper = heap.alloc(100, 16);
    EXPECT_GE(offsetOf(upper), 744u);
    EXPECT_LT(offsetOf(upper), 872u);
    EXPECT_EQ(usage(), (Usage{232, 1, 6, 768}));
}

TEST_F(LinkBlockHeap, RequestThatFitsNowhereChangesNothing) {
    carveSix();
    const Usage before = usage();
    // 300 bytes at alignment 8 need 304 + 8 = 312, more than the 232 left.
    EXPECT_EQ(heap.alloc(300, 8), nullptr);
    EXPECT_EQ(heap.alloc(SIZE_MAX, 8), nullptr);
    // The need is 0xFFFFFFF0 + 16 = 2^32, which cut to 32 bits is 0 and would seem to fit
    // anywhere.
    EXPECT_EQ(heap.alloc(0xFFFFFFF0u, 16), nullptr);  // would wrap in 32 bits
    EXPECT_EQ(usage(), before);
}

TEST_F(LinkBlockHeap, NeighboursCoalesceOnFree) {
    std::vector<void*> blocks = carveSix();
    heap.free(blocks[2]);
    heap.free(blocks[4]);
    EXPECT_EQ(usage().freeBlocks, 3u);
    // The holes at 360 and 616 and the block at 488 between them become one free block of 3 * 128
    // = 384 bytes.
    heap.free(blocks[3]);  // joins both holes into one
    EXPECT_EQ(usage(), (Usage{232 + 384, 2, 3, 384}));
    heap.free(blocks[5]);  // joins the first block
    EXPECT_EQ(usage(), (Usage{232 + 512, 1, 2, 256}));
}

TEST_F(LinkBlockHeap, FreeingEverythingInAnyOrderRestoresOneWholeBlock) {
    // The seeds are fixed, so a failing order can be repeated. The same heap serves all rounds,
    // which works because each round must leave it whole.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        std::vector<void*> blocks;
        while (void* block = heap.alloc(random() % 40, 8u << (random() % 3))) blocks.push_back(block);
        // Makes sure the shuffle has something to mix. The largest need here is 64 + 32 = 96
        // bytes, so ten blocks fit at the least.
        ASSERT_GT(blocks.size(), 5u);
        std::shuffle(blocks.begin(), blocks.end(), random);
        for (void* block : blocks) heap.free(block);
        ASSERT_EQ(usage(), (Usage{kRegionSize, 1, 0, 0})) << "seed " << seed;
    }
}

TEST_F(LinkBlockHeap, UsingUpTheFirstBlockKeepsItWithLengthZero) {
    // Each request of 120 takes 128 bytes, so two of them use up the 256 exactly.
    heap.init(region, 256);
    void* high = heap.alloc(120, 8);
    void* low = heap.alloc(120, 8);
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(headerOf(low)->start, reinterpret_cast<uintptr_t>(region));
    // No byte is free, yet one free block is still counted: the first one stays in the list with
    // length zero.
    EXPECT_EQ(usage(), (Usage{0, 1, 2, 256}));
    // Even an empty request needs 8 bytes for its header pointer.
    EXPECT_EQ(heap.alloc(0, 8), nullptr);

    heap.free(low);
    EXPECT_EQ(usage(), (Usage{128, 1, 1, 128}));
    EXPECT_EQ(heap.alloc(120, 8), low);
    // The upper block is freed while the lower one is in use, so it cannot join the empty first
    // block yet. Freeing the lower one then closes the gap and merges all into one.
    heap.free(high);
    heap.free(low);
    EXPECT_EQ(usage(), (Usage{256, 1, 0, 0}));
}

TEST_F(LinkBlockHeap, BlocksAreAlignedAndStayInsideTheirCarvedRange) {
    struct Case {
        size_t size;
        uint32_t alignment;
        uint32_t need;  // bytes carved
    };
    // The third column follows the carving rule: 33 bytes at alignment 32 give 64 + 32 = 96, and 9
    // bytes at alignment 4, raised to 8, give 16 + 8 = 24.
    const Case cases[] = {
        {1, 0, 16},   {8, 1, 16},    {9, 4, 24},     {100, 16, 128},
        {33, 32, 96}, {1, 64, 128},  {200, 256, 512}, {0, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " alignment " << c.alignment);
        heap.init(region + 8, kRegionSize);  // region end off any large alignment
        void* block = heap.alloc(c.size, c.alignment);
        ASSERT_NE(block, nullptr);
        const uint32_t a = std::max<uint32_t>(c.alignment, 8);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % a, 0u);
        const Header* header = headerOf(block);
        EXPECT_EQ(header->length, c.need);
        // The 8 bytes in front of the block, which hold the header pointer, must lie in the carved
        // range too.
        EXPECT_GE(reinterpret_cast<uintptr_t>(block) - 8, header->start);
        EXPECT_LE(reinterpret_cast<uintptr_t>(block) + c.size, header->start + header->length);
        heap.free(block);
        EXPECT_EQ(usage(), (Usage{kRegionSize, 1, 0, 0}));
    }
}

TEST_F(LinkBlockHeap, NullIsIgnored) {
    heap.free(nullptr);
    EXPECT_EQ(usage(), (Usage{kRegionSize, 1, 0, 0}));
}

// allocZeroed over a region that was zero when the heap took it, or that held
// old bytes: whatever earlier blocks (zeroed or not) wrote where the new
// block lies, its bytes are zero; of a zeroed region, bytes that no block
// ever covered are not written again.
struct ZeroedCase {
    const char* name;
    bool regionZeroed;
    bool earlierZeroed;     // how the earlier block was taken
    uint32_t earlierSize;   // 0: no earlier block
    bool earlierKept;       // the earlier block stays in use
    uint32_t size;
};

void PrintTo(const ZeroedCase& c, std::ostream* out) { *out << c.name; }

class LinkBlockHeapZeroed : public testing::TestWithParam<ZeroedCase> {};

TEST_P(LinkBlockHeapZeroed, BlockIsZeroWhateverEarlierBlocksWrote) {
    constexpr uint32_t kSize = 4096;
    constexpr unsigned char kUntouched = 0x5A;  // only where no block ever was
    const ZeroedCase& c = GetParam();
    // The array is static and shared by all cases, so each case has to refill it before the heap
    // takes it.
    alignas(64) static unsigned char region[kSize];
    std::memset(region, c.regionZeroed ? 0 : 0xAB, kSize);
    CLinkBlockHeap heap;
    // The third argument tells the heap that the region is already zero, so it must agree with the
    // fill above.
    heap.init(region, kSize, c.regionZeroed);
    uintptr_t lowestWritten = reinterpret_cast<uintptr_t>(region) + kSize;
    if (c.earlierSize != 0) {
        auto* earlier = static_cast<unsigned char*>(c.earlierZeroed ? heap.allocZeroed(c.earlierSize, 16)
                                                                    : heap.alloc(c.earlierSize, 16));
        ASSERT_NE(earlier, nullptr);
        std::memset(earlier, 0xCD, c.earlierSize);
        // Steps back over the space in front of the block, which belongs to its carved range and
        // may have been written as well.
        lowestWritten = reinterpret_cast<uintptr_t>(earlier) - 16;
        if (!c.earlierKept) heap.free(earlier);
    }
    // A mark in the never-covered part of a zeroed region shows whether
    // allocZeroed writes there.
    unsigned char* const mark = region + 64;
    // This breaks the promise of a zeroed region on purpose, after the earlier block and before
    // the tested one. The mark at 64 lies below all blocks: the deepest case ends at 4096 - 320 -
    // 3024 = 752.
    if (c.regionZeroed) *mark = kUntouched;

    auto* block = static_cast<unsigned char*>(heap.allocZeroed(c.size, 16));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(std::all_of(block, block + c.size, [](unsigned char b) { return b == 0; }));
    if (c.regionZeroed && reinterpret_cast<uintptr_t>(mark) < reinterpret_cast<uintptr_t>(block)) {
        EXPECT_EQ(*mark, kUntouched);
    }
    // Confirms that the earlier block did not reach the mark, as otherwise the mark would prove
    // nothing.
    ASSERT_LT(reinterpret_cast<uintptr_t>(mark), lowestWritten);
}

// In PartlyWhereABlockWas the freed block covered the top 320 bytes, and the new one takes 1216,
// from 2880 up. Its upper end is dirty and the rest was never used, so one block meets both
// conditions.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkBlockHeapZeroed,
    testing::Values(ZeroedCase{"FreshRegion", true, false, 0, false, 1000},
                    ZeroedCase{"WhereAPlainBlockWasFreed", true, false, 500, false, 500},
                    ZeroedCase{"WhereAZeroedBlockWasFreed", true, true, 500, false, 500},
                    ZeroedCase{"PartlyWhereABlockWas", true, false, 300, false, 1200},
                    ZeroedCase{"BelowABlockInUse", true, false, 300, true, 1000},
                    ZeroedCase{"RegionNotZeroed", false, false, 0, false, 1000},
                    ZeroedCase{"RegionNotZeroedWhereABlockWas", false, false, 500, false, 500},
                    ZeroedCase{"RegionNotZeroedBelowABlockInUse", false, true, 300, true, 3000}),
    [](const testing::TestParamInfo<ZeroedCase>& info) { return std::string(info.param.name); });

// Threads allocate, fill and free on one heap; every block must keep the
// pattern its owner wrote.
TEST(LinkBlockHeapThreads, ConcurrentUseKeepsBlocksApart) {
    constexpr uint32_t kSize = 1 << 20;
    std::vector<unsigned char> region(kSize + 64);
    CLinkBlockHeap heap;
    heap.init(region.data(), kSize);

    // The mark is both the random seed and the fill byte. It differs between threads, so a write
    // by another thread into a held block changes its pattern. The heap is shared without a lock
    // in the test.
    auto worker = [&](unsigned char mark) {
        std::mt19937 random(mark);
        std::vector<std::pair<unsigned char*, size_t>> held;
        bool intact = true;
        for (int round = 0; round < 5000; ++round) {
            if (held.size() < 32 && random() % 2) {
                const size_t size = 1 + random() % 512;
                auto* block = static_cast<unsigned char*>(heap.alloc(size, 8u << (random() % 4)));
                if (!block) continue;
                std::memset(block, mark, size);
                held.emplace_back(block, size);
            } else if (!held.empty()) {
                // The pair is copied, so it stays valid while the entry is searched for by value
                // and erased. The pattern is checked before the free, since afterwards another
                // thread may already own the bytes.
                auto [block, size] = held[random() % held.size()];
                intact = intact && std::all_of(block, block + size, [&](unsigned char b) { return b == mark; });
                heap.free(block);
                held.erase(std::find(held.begin(), held.end(), std::make_pair(block, size)));
            }
        }
        // Everything still held goes back, so that the usage after the threads have ended can be
        // compared with an unused heap.
        for (auto [block, size] : held) heap.free(block);
        EXPECT_TRUE(intact);
    };
    std::vector<std::thread> threads;
    for (unsigned char mark = 1; mark <= 4; ++mark) threads.emplace_back(worker, mark);
    for (std::thread& thread : threads) thread.join();

    uint32_t freeBytes, freeBlocks, usedBlocks, usedBytes;
    heap.getUsage(&freeBytes, &freeBlocks, &usedBlocks, &usedBytes);
    EXPECT_EQ(freeBytes, kSize);
    EXPECT_EQ(freeBlocks, 1u);
    EXPECT_EQ(usedBlocks, 0u);
}

}  // namespace
