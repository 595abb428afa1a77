/*
 * Checks an allocator that lives entirely inside a region given to it by the caller. The fixture
 * makes a fresh space for each test and verifies its structure before destroying it, so a test
 * must leave the space consistent and free what it took. Many tests arrange blocks side by side
 * and use the returned addresses to tell whether a chunk was merged, split, extended or moved.
 * Others fill blocks with tags to find overlapping or damaged contents, in one thread or several,
 * and the byte count has to return to zero once all blocks are freed.
 */
#include "core/memory/mspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "tests/core/memory/heap_test_region.h"

namespace mspace_test {

using Zant::Core::Memory::CMspace;

namespace {

bool IsAligned(const void* pointer, size_t alignment) {
    return reinterpret_cast<uintptr_t>(pointer) % alignment == 0;
}

// A block the test owns, filled with a tag so that damage shows.
struct TaggedBlock {
    // The struct only refers to the block and does not free it; the test does that through the
    // space.
    unsigned char* data;
    size_t size;
    unsigned char tag;

    void fill() const { std::memset(data, tag, size); }
    // Checks the requested size, not the usable one, since fill wrote no more than that. An empty
    // block counts as intact.
    bool intact() const {
        return std::all_of(data, data + size, [this](unsigned char byte) { return byte == tag; });
    }
};

class MspaceTest : public testing::Test {
protected:
    static constexpr size_t kSize = 1 << 20;

    void SetUp() override {
        space = CMspace::create(region.base(), kSize);
        ASSERT_NE(space, nullptr);
    }
    void TearDown() override {
        // Runs after each test of the fixture, so damage to the structure is reported even where
        // the test itself looks only at addresses.
        EXPECT_TRUE(space->verify());
        space->destroy();
    }

    // Takes every byte the region can still give, largest blocks first.
    std::vector<void*> fill() {
        std::vector<void*> blocks;
        // The size halves down to 0, and each size is repeated until it fails. After the last
        // failure not even an empty request can be met, so a chunk freed later is the only place a
        // new block can come from.
        for (size_t size = kSize;; size /= 2) {
            while (void* block = space->malloc(size)) blocks.push_back(block);
            if (size == 0) return blocks;
        }
    }
    void freeAll(const std::vector<void*>& blocks) {
        for (void* block : blocks) space->free(block);
    }

    // The region is a member, so it exists before SetUp creates the space in it and is released
    // only after TearDown has destroyed the space.
    TestRegion region{kSize};
    CMspace* space = nullptr;
};

TEST_F(MspaceTest, BlocksAreAlignedLargeEnoughAndDisjoint) {
    const size_t sizes[] = {0, 1, 15, 16, 17, 31, 32, 33, 100, 2000, 2032, 2048, 2049, 5000, 40000, 300000};
    std::vector<TaggedBlock> blocks;
    for (size_t size : sizes) {
        auto* data = static_cast<unsigned char*>(space->malloc(size));
        ASSERT_NE(data, nullptr) << size;
        EXPECT_TRUE(IsAligned(data, 32)) << size;
        EXPECT_GE(space->usableSize(data), size);
        // The tags run from 1 to 16, a different one for each block, so a write across a boundary
        // shows in the neighbour.
        blocks.push_back({data, size, static_cast<unsigned char>(blocks.size() + 1)});
        blocks.back().fill();
    }
    // In address order it is enough to compare each block's usable end with the start of the next
    // one, and the last block's end with the end of the region.
    std::sort(blocks.begin(), blocks.end(), [](auto& a, auto& b) { return a.data < b.data; });
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_TRUE(blocks[i].intact());
        EXPECT_GE(blocks[i].data, reinterpret_cast<unsigned char*>(region.base()));
        const auto* limit = i + 1 < blocks.size() ? blocks[i + 1].data : reinterpret_cast<unsigned char*>(region.end());
        EXPECT_LE(blocks[i].data + space->usableSize(blocks[i].data), limit);
    }
    for (auto& block : blocks) space->free(block.data);
    EXPECT_EQ(space->bytesInUse(), 0u);
}

// The heaps' thread caches bin blocks by the chunk size a request takes and
// hand them to requests by the same rule: it must be the mspace's own, red
// zone of the checking build included, or a cached block would be given to
// a request it is too small for.
TEST_F(MspaceTest, TheChunkSizeOfARequestIsTheOneItsBlockTakes) {
    using Zant::Core::Memory::MspaceChunkSizeFor;
    using Zant::Core::Memory::MspaceChunkSizeOf;
    using Zant::Core::Memory::MspaceUsableOfChunk;
    for (size_t size : {0, 1, 15, 16, 17, 31, 32, 33, 100, 2000, 2032, 2048, 5000, 262128}) {
        SCOPED_TRACE(size);
        void* block = space->malloc(size);
        ASSERT_NE(block, nullptr);
        // Three answers have to agree: the size stored for the real chunk, the size computed from
        // the request, and the usable bytes derived from it. The block is freed each time, so each
        // size meets an empty space.
        EXPECT_EQ(MspaceChunkSizeOf(block), MspaceChunkSizeFor(size));
        EXPECT_EQ(space->usableSize(block), MspaceUsableOfChunk(MspaceChunkSizeFor(size)));
        EXPECT_GE(MspaceUsableOfChunk(MspaceChunkSizeFor(size)), size);
        space->free(block);
    }
}

TEST_F(MspaceTest, FullRegionGivesNullAndFreesMergeBackToOneSpace) {
    std::vector<void*> blocks = fill();
    EXPECT_EQ(space->malloc(0), nullptr);
    EXPECT_TRUE(space->verify());

    // The shuffled order makes frees meet free neighbours below, above, on both sides or not at
    // all.
    std::shuffle(blocks.begin(), blocks.end(), std::mt19937(7));
    freeAll(blocks);
    EXPECT_EQ(space->bytesInUse(), 0u);
    // Only a fully merged region can give one block of nearly all of it.
    void* whole = space->malloc(kSize - 16 * 1024);
    EXPECT_NE(whole, nullptr);
    space->free(whole);
}

// The count includes each chunk's overhead of at least 16 bytes, and chunks come in multiples of
// 32.
TEST_F(MspaceTest, BytesInUseCountsWholeChunks) {
    void* block = space->malloc(100);
    uint64_t used = space->bytesInUse();
    EXPECT_GT(used, 100u);
    EXPECT_EQ(used % 32, 0u);
    EXPECT_GE(used, space->usableSize(block) + 16);
    void* aligned = space->memalign(4096, 100);
    // An aligned block of 100 bytes adds exactly what a plain one did. The space skipped to reach
    // the 4096 boundary is therefore given back and not counted as used.
    EXPECT_EQ(space->bytesInUse() - used, used);
    space->free(aligned);
    space->free(block);
    EXPECT_EQ(space->bytesInUse(), 0u);
}

// Blocks made and freed in batches count and merge as single ones do.
TEST_F(MspaceTest, BatchesCountAndMergeLikeSingleBlocks) {
    void* single = space->malloc(100);
    // The cost of one block is measured, not assumed, because it depends on the overhead of the
    // build.
    const uint64_t perBlock = space->bytesInUse();
    space->free(single);

    void* blocks[10];
    ASSERT_EQ(space->mallocMany(100, 10, blocks), 10u);
    EXPECT_EQ(space->bytesInUse(), 10 * perBlock);
    // The loop also links the blocks into the list that freeChain walks: the first word of each
    // block holds the address of the next one, and the last holds null.
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(IsAligned(blocks[i], 32));
        EXPECT_GE(space->usableSize(blocks[i]), 100u);
        *static_cast<void**>(blocks[i]) = i + 1 < 10 ? blocks[i + 1] : nullptr;
    }
    space->freeChain(blocks[0]);
    EXPECT_EQ(space->bytesInUse(), 0u);
    EXPECT_TRUE(space->verify());
    // What the region cannot give is left out of the count.
    std::vector<void*> all = fill();
    // The result is the number of blocks really made, so a caller must not use entries of the
    // array beyond it.
    EXPECT_EQ(space->mallocMany(100, 10, blocks), 0u);
    freeAll(all);
    space->freeChain(nullptr);
    EXPECT_EQ(space->bytesInUse(), 0u);
}

TEST_F(MspaceTest, FreedNeighboursMergeIntoOneBlock) {
    void* first = space->malloc(1000);
    void* middle = space->malloc(1000);
    void* last = space->malloc(1000);
    void* guard = space->malloc(10);  // keeps the three away from the top
    space->free(first);
    space->free(last);
    // The middle block goes last, so both of its neighbours are already free. Only the three
    // joined can give 3000 bytes starting at the address of the first.
    space->free(middle);  // merges with both sides
    void* joined = space->malloc(3000);
    EXPECT_EQ(joined, first);
    space->free(joined);
    space->free(guard);
}

TEST_F(MspaceTest, AFittingChunkDeepInABinIsFoundWhenTheTopIsGone) {
    // Twenty chunks just smaller than the request are freed after the one that
    // fits, so it sits at the end of their bin's list.
    void* fitting = space->malloc(3020);
    // The 16-byte blocks stay in use between the large ones, so the freed chunks cannot merge into
    // something bigger.
    std::vector<void*> keep{space->malloc(16)};
    std::vector<void*> smaller;
    for (int i = 0; i < 20; ++i) {
        smaller.push_back(space->malloc(2990));
        keep.push_back(space->malloc(16));
    }
    // Takes the top and all other free space, so the later request can be met only from the chunks
    // freed after this.
    std::vector<void*> rest = fill();
    space->free(fitting);
    freeAll(smaller);
    // The twenty others were made for 2990 bytes and are too small, so the search has to go past
    // them to the one chunk that fits.
    EXPECT_EQ(space->malloc(3020), fitting);
    space->free(fitting);
    freeAll(keep);
    freeAll(rest);
}

TEST_F(MspaceTest, ShrinkingKeepsTheBlockAndFreesTheTail) {
    auto* block = static_cast<char*>(space->malloc(4000));
    std::memset(block, 'x', 100);
    // Keeps the block away from the top. Otherwise the tail cut off below would flow into the top
    // and not remain a free chunk of its own.
    void* guard = space->malloc(10);
    EXPECT_EQ(space->realloc(block, 100), block);
    EXPECT_EQ(block[99], 'x');
    // The tail has about 3900 bytes, so the request fits there and must land inside the old
    // block's 4000 bytes.
    auto* tail = static_cast<char*>(space->malloc(3000));
    EXPECT_GT(tail, block);
    EXPECT_LT(tail, block + 4000);
    space->free(tail);
    space->free(guard);
    space->free(block);
}

TEST_F(MspaceTest, GrowingUsesTheTopOrAFreeNeighbourInPlace) {
    auto* last = static_cast<char*>(space->malloc(100));
    std::memset(last, 'a', 100);
    // Nothing has been allocated after this block yet, so it borders on the top and can grow
    // without moving.
    EXPECT_EQ(space->realloc(last, 50000), last);  // over the top
    EXPECT_EQ(last[99], 'a');

    auto* block = static_cast<char*>(space->malloc(100));
    void* neighbour = space->malloc(5000);
    // Stops the freed neighbour from merging with the top, so the growth below can use only the
    // neighbour's own 5000 bytes.
    void* guard = space->malloc(10);
    std::memset(block, 'b', 100);
    space->free(neighbour);
    EXPECT_EQ(space->realloc(block, 4000), block);  // over the freed neighbour
    EXPECT_EQ(block[99], 'b');
    for (void* p : {static_cast<void*>(last), static_cast<void*>(block), guard}) space->free(p);
}

TEST_F(MspaceTest, GrowingPastAnInUseNeighbourMovesTheContents) {
    auto* block = static_cast<char*>(space->malloc(100));
    // Still in use when the block grows, so there is no room in place and the contents have to be
    // copied elsewhere.
    void* neighbour = space->malloc(100);
    for (int i = 0; i < 100; ++i) block[i] = static_cast<char>(i);
    auto* moved = static_cast<char*>(space->realloc(block, 5000));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, block);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(moved[i], static_cast<char>(i));
    EXPECT_EQ(space->usableSize(block), 0u);  // the old block is free
    space->free(moved);
    space->free(neighbour);
}

TEST_F(MspaceTest, FailedReallocKeepsTheBlock) {
    auto* block = static_cast<char*>(space->malloc(100));
    std::memset(block, 'k', 100);
    void* neighbour = space->malloc(100);
    // The request equals the whole region and cannot be met. Null here means that the old block
    // still belongs to the caller, with its contents, and must still be freed.
    EXPECT_EQ(space->realloc(block, kSize), nullptr);
    EXPECT_GE(space->usableSize(block), 100u);
    EXPECT_EQ(std::count(block, block + 100, 'k'), 100);
    space->free(block);
    space->free(neighbour);
}

TEST_F(MspaceTest, MemalignGivesBlocksOnTheAlignment) {
    struct Case {
        size_t alignment;
        size_t expected;
    };
    // Alignments below 32 are raised to 32, and others are rounded up to a power of two: 48
    // becomes 64 and 1000 becomes 1024.
    const Case cases[] = {{1, 32}, {32, 32}, {48, 64}, {64, 64}, {1000, 1024}, {4096, 4096}, {65536, 65536}};
    std::vector<void*> blocks;
    for (const Case& c : cases) {
        for (size_t size : {size_t(1), size_t(100), size_t(5000)}) {
            void* block = space->memalign(c.alignment, size);
            ASSERT_NE(block, nullptr) << c.alignment << " " << size;
            EXPECT_TRUE(IsAligned(block, c.expected)) << c.alignment << " " << size;
            EXPECT_GE(space->usableSize(block), size);
            std::memset(block, 0x5a, size);
            blocks.push_back(block);
        }
    }
    // All blocks are still live and written to their full size, so a block reaching into a
    // neighbour's header would show here.
    EXPECT_TRUE(space->verify());
    freeAll(blocks);
    EXPECT_EQ(space->bytesInUse(), 0u);
}

TEST_F(MspaceTest, RequestsLargerThanTheRegionGiveNull) {
    // The region also has to hold the space's own data and the chunk's overhead, so its full size
    // is too much for one block.
    EXPECT_EQ(space->malloc(kSize), nullptr);
    EXPECT_EQ(space->malloc(SIZE_MAX), nullptr);
    EXPECT_EQ(space->memalign(64, SIZE_MAX - 16), nullptr);
    // This alignment is 2^63, the highest power of two a 64-bit size can hold. Adding it to a size
    // or doubling it must not wrap into a small request.
    EXPECT_EQ(space->memalign(SIZE_MAX / 2 + 1, 16), nullptr);
    EXPECT_EQ(space->bytesInUse(), 0u);
}

TEST_F(MspaceTest, RandomWorkKeepsContentsAndStructure) {
    std::mt19937 random(1234);
    std::vector<TaggedBlock> live;
    // Of 100 rolls, 70 give sizes below 256, 25 below 8192 and 5 below 65536, so small blocks
    // dominate but large ones keep splitting and merging the space.
    auto pickSize = [&] {
        unsigned roll = random() % 100;
        if (roll < 70) return size_t(random() % 256);
        if (roll < 95) return size_t(random() % 8192);
        return size_t(random() % 65536);
    };
    for (int step = 0; step < 20000; ++step) {
        // The values 0 to 4 allocate, with 0 taking the aligned form, 5 to 7 free, and 8 and 9
        // resize. With no live block, each value allocates.
        unsigned action = random() % 10;
        if (action < 5 || live.empty()) {
            size_t size = pickSize();
            // The aligned requests use 64 up to 64 << 5 = 2048.
            void* data = action == 0 ? space->memalign(size_t(64) << (random() % 6), size) : space->malloc(size);
            if (!data) continue;
            live.push_back({static_cast<unsigned char*>(data), size, static_cast<unsigned char>(step)});
            live.back().fill();
            continue;
        }
        size_t index = random() % live.size();
        TaggedBlock& block = live[index];
        ASSERT_TRUE(block.intact()) << step;
        if (action < 8) {
            space->free(block.data);
            // The last entry takes the freed one's place, which avoids moving the rest. The order
            // of the list has no meaning.
            block = live.back();
            live.pop_back();
        } else {
            size_t size = pickSize();
            auto* data = static_cast<unsigned char*>(space->realloc(block.data, size));
            // A failed resize leaves the old block and its entry valid, so its contents are
            // checked again later.
            if (!data) continue;
            // Only the smaller of the two sizes is sure to hold the old pattern: after growing
            // from 100 to 300, the first 100 bytes are checked. The block is then filled again to
            // its new size.
            TaggedBlock kept{data, std::min(size, block.size), block.tag};
            ASSERT_TRUE(kept.intact()) << step;
            block = {data, size, block.tag};
            block.fill();
        }
        if (step % 1000 == 0) {
            ASSERT_TRUE(space->verify()) << step;
        }
    }
    for (auto& block : live) {
        EXPECT_TRUE(block.intact());
        space->free(block.data);
    }
    EXPECT_EQ(space->bytesInUse(), 0u);
}

TEST(MspaceStandaloneTest, StaysInsideAnUnalignedRegion) {
    TestRegion region(1 << 20);
    // Neither the start, 4103 bytes in, nor the end, 104116 bytes in, is aligned, so the space has
    // to round both inwards.
    constexpr size_t kOffset = 4096 + 7;
    constexpr size_t kSize = 100000 + 13;
    // Paints the whole region first. Bytes outside the part given to the space must still have
    // this value after all blocks have been made and filled.
    std::memset(region.base(), 0xee, region.size());
    CMspace* space = CMspace::create(region.base() + kOffset, kSize);
    ASSERT_NE(space, nullptr);
    std::vector<TaggedBlock> blocks;
    for (size_t size = kSize; size > 0; size /= 2) {
        while (void* data = space->malloc(size)) {
            blocks.push_back({static_cast<unsigned char*>(data), size, 0x11});
            blocks.back().fill();
        }
    }
    auto untouched = [](const char* begin, const char* end) {
        return std::all_of(begin, end, [](char byte) { return static_cast<unsigned char>(byte) == 0xee; });
    };
    EXPECT_TRUE(untouched(region.base(), region.base() + kOffset));
    EXPECT_TRUE(untouched(region.base() + kOffset + kSize, region.end()));
    for (auto& block : blocks) space->free(block.data);
    EXPECT_TRUE(space->verify());
    space->destroy();
}

TEST(MspaceStandaloneTest, RegionsTooSmallOrMissingAreRefused) {
    TestRegion region(64 * 1024);
    EXPECT_EQ(CMspace::create(nullptr, region.size()), nullptr);
    // A region that cannot hold the space's own data is refused with null, just like a missing
    // one.
    EXPECT_EQ(CMspace::create(region.base(), 1024), nullptr);
    CMspace* space = CMspace::create(region.base(), region.size());
    ASSERT_NE(space, nullptr);
    // The footprint is the size of the region as given, including what the space needs for itself.
    EXPECT_EQ(space->footprint(), region.size());
    // An empty request still gives a real block, which has to be freed.
    void* block = space->malloc(0);
    EXPECT_NE(block, nullptr);
    space->free(block);
    space->destroy();
}

TEST(MspaceStandaloneTest, ThreadsSharingOneMspaceKeepTheirContents) {
    TestRegion region(4 << 20);
    CMspace* space = CMspace::create(region.base(), region.size());
    ASSERT_NE(space, nullptr);
    // Each thread has its own seed, list and result flag, and shares only the space. The test
    // takes no lock, so malloc and free have to do their own locking.
    auto work = [space](unsigned seed, bool* ok) {
        std::mt19937 random(seed);
        std::vector<TaggedBlock> live;
        for (int step = 0; step < 20000; ++step) {
            // An empty list forces an allocation, and 64 live blocks force a free. In between, a
            // coin decides.
            if (live.size() < 64 && (live.empty() || random() % 2)) {
                size_t size = random() % 3 ? random() % 200 : random() % 20000;
                void* data = space->malloc(size);
                // 4 threads with 64 blocks of up to 19999 bytes could ask for more than the 4 MiB
                // region holds, so null only skips the step.
                if (!data) continue;
                live.push_back({static_cast<unsigned char*>(data), size, static_cast<unsigned char>(seed * 16 + step)});
                live.back().fill();
            } else {
                size_t index = random() % live.size();
                // The check comes before the free, as another thread may be given the bytes
                // straight after it.
                if (!live[index].intact()) *ok = false;
                space->free(live[index].data);
                live[index] = live.back();
                live.pop_back();
            }
        }
        for (auto& block : live) {
            if (!block.intact()) *ok = false;
            space->free(block.data);
        }
    };
    bool ok[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < 4; ++i) threads.emplace_back(work, i + 1, &ok[i]);
    // The flags and the byte count are read only after all threads have ended.
    for (auto& thread : threads) thread.join();
    for (bool threadOk : ok) EXPECT_TRUE(threadOk);
    EXPECT_EQ(space->bytesInUse(), 0u);
    EXPECT_TRUE(space->verify());
    space->destroy();
}

#ifndef NDEBUG
TEST_F(MspaceTest, DoubleFreeIsCaughtByTheDebugChecks) {
    void* block = space->malloc(100);
    // Lies behind the block, so that its first free does not merge it into the top.
    void* guard = space->malloc(100);
    // Both frees happen in a child process. The expected text is a regular expression in a raw
    // string, where each pair of backslashes matches one backslash of the source path in the
    // message.
    EXPECT_DEATH(
        {
            space->free(block);
            space->free(block);
        },
        R"(lib\\core\\memory\\dlmalloc)");
    // In the parent process the block is still live, so this is its first and only free.
    space->free(block);
    space->free(guard);
}
#endif

}  // namespace

}  // namespace mspace_test
