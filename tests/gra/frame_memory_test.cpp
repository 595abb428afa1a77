// The graphics frame heap, the frame allocator and the deferred-free ring.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "core/memory/heap.h"
#include "gra/gra_deferred_free.h"
#include "gra/gra_frame_allocator.h"
#include "gra/gra_frame_heap.h"

using Zant::Gra::CGraDeferredFree;
using Zant::Gra::CGraFrameAllocator;
using Zant::Gra::CGraFrameHeap;

namespace {

// Exercises the memory behind one graphics frame: a heap with a static and a dynamic region, an
// allocator that gives three frames in turn their own arenas, and a ring that frees blocks some
// updates after they were pushed. Each test gets a fresh pair of 4 and 8 MiB regions, reachable
// through the global g_GraFrameHeap, which has to be set before a test makes its allocator or
// ring. Leaks and early frees show up as changes in the heaps' used-block counts. Allocators and
// rings are locals of the tests, so they are gone before TearDown deletes the heap.
constexpr uint32_t kMiB = 1u << 20;

uint32_t UsedBlocks(Zant::Core::Memory::CLinkBlockHeap& heap) {
    uint32_t freeBytes, freeBlocks, usedBlocks, usedBytes;
    heap.getUsage(&freeBytes, &freeBlocks, &usedBlocks, &usedBytes);
    return usedBlocks;
}

// A small frame heap installed as g_GraFrameHeap, as the graphics start-up does.
class FrameMemory : public testing::Test {
protected:
    void SetUp() override {
        heap = new CGraFrameHeap(4, 8);
        ASSERT_NE(heap->staticBase, nullptr);
        ASSERT_NE(heap->dynamicBase, nullptr);
        g_GraFrameHeap = heap;
    }
    // Runs even when an ASSERT in SetUp failed, so a heap that was never published is deleted too.
    // The global is cleared first so that it never points at a deleted heap.
    void TearDown() override {
        g_GraFrameHeap = nullptr;
        delete heap;
    }

    CGraFrameHeap* heap = nullptr;
};

TEST_F(FrameMemory, RegionsAreCommittedAndFreesFindTheirHeap) {
    EXPECT_EQ(heap->staticSize, 4 * kMiB);
    EXPECT_EQ(heap->dynamicSize, 8 * kMiB);

    void* fromStatic = heap->staticHeap.alloc(1000, 16);
    void* fromDynamic = heap->dynamicHeap.alloc(1000, 16);
    void* fromEngine = MemAlloc(1000);
    ASSERT_TRUE(fromStatic && fromDynamic && fromEngine);
    std::memset(fromStatic, 0xAB, 1000);  // committed: writable at once
    EXPECT_TRUE(heap->inStaticRegion(fromStatic));
    EXPECT_TRUE(heap->inDynamicRegion(fromDynamic));
    EXPECT_FALSE(heap->inStaticRegion(fromEngine));
    EXPECT_FALSE(heap->inDynamicRegion(fromEngine));

    // free is static and gets no heap, so the address alone has to tell it which of the three
    // owners the block goes back to.
    CGraFrameHeap::free(fromStatic);
    CGraFrameHeap::free(fromDynamic);
    CGraFrameHeap::free(fromEngine);  // through MemFree; the sanitizer builds see a double or wrong free
    EXPECT_EQ(UsedBlocks(heap->staticHeap), 0u);
    EXPECT_EQ(UsedBlocks(heap->dynamicHeap), 0u);
}

TEST_F(FrameMemory, AllocatorLaysOutThreeFrameRegionsAndGivesThemBack) {
    {
        // The inner scope ends the allocator's life before the last count, which checks that its
        // destructor returned the block.
        CGraFrameAllocator allocator(1, 2);
        EXPECT_EQ(allocator.generalCapacity, 1 * kMiB);
        EXPECT_EQ(allocator.recordCapacity, 2 * kMiB);
        ASSERT_NE(allocator.generalArena[0], nullptr);
        ASSERT_NE(allocator.recordArena[0], nullptr);
        EXPECT_TRUE(heap->inDynamicRegion(allocator.generalArena[0]));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(allocator.generalArena[0]) % kMiB, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(allocator.recordArena[0]) % kMiB, 0u);
        for (int i = 1; i < 3; ++i) {
            EXPECT_EQ(allocator.generalArena[i], allocator.generalArena[0] + i * kMiB);
            EXPECT_EQ(allocator.recordArena[i], allocator.recordArena[0] + i * 2 * kMiB);
        }
        // Filling the last frame's regions to their end shows that the whole span is writable, not
        // just its start.
        std::memset(allocator.generalArena[2], 1, kMiB);
        std::memset(allocator.recordArena[2], 1, 2 * kMiB);
        EXPECT_EQ(UsedBlocks(heap->dynamicHeap), 1u);
    }
    EXPECT_EQ(UsedBlocks(heap->dynamicHeap), 0u);
}

TEST_F(FrameMemory, AllocationRoundsOffsetAndSizeToTheAlignment) {
    CGraFrameAllocator allocator(1, 1);
    uint8_t* base = allocator.generalArena[0];
    EXPECT_EQ(allocator.alloc(16, 10), base);
    EXPECT_EQ(allocator.generalUsed, 16u);
    // The count of 16 rounds up to offset 256 and the size of 1 rounds up to 256, so the arena
    // stands at 512 afterwards.
    EXPECT_EQ(allocator.alloc(256, 1), base + 256);
    EXPECT_EQ(allocator.generalUsed, 512u);
    // Size 0: the region address at the rounded count, which stays rounded.
    EXPECT_EQ(allocator.alloc(1, 3), base + 512);
    // The 3 bytes taken before left the count at 515; the next multiple of 128 is 640, and size 0
    // adds nothing to it.
    EXPECT_EQ(allocator.alloc(128, 0), base + 640);
    EXPECT_EQ(allocator.generalUsed, 640u);
    // The record arena counts on its own.
    EXPECT_EQ(allocator.allocRecord(128, 8), allocator.recordArena[0]);
    EXPECT_EQ(allocator.recordUsed, 128u);
    EXPECT_EQ(allocator.generalUsed, 640u);
}

TEST_F(FrameMemory, AFullArenaFailsForTheRestOfTheFrame) {
    CGraFrameAllocator allocator(1, 1);
    // Leaves 64 bytes of the arena: too few for the 128 asked next, though the 16 after that would
    // have fitted.
    ASSERT_NE(allocator.alloc(16, kMiB - 64), nullptr);
    EXPECT_EQ(allocator.alloc(16, 128), nullptr);
    EXPECT_EQ(allocator.alloc(16, 16), nullptr) << "a smaller request after a failure fails too";
    // Many failures in one frame must never wrap the count back into the region.
    for (int i = 0; i < 5000; ++i) EXPECT_EQ(allocator.alloc(16, 8 * kMiB), nullptr);
    // The 5000 requests of 8 MiB add up to about 39 GiB, so a 32-bit count that went on adding
    // would have wrapped several times by now.
    EXPECT_EQ(allocator.alloc(16, 16), nullptr);
    // Rounding SIZE_MAX up to a multiple of 16 would wrap to 0 and make the request look empty.
    EXPECT_EQ(allocator.alloc(16, SIZE_MAX), nullptr);

    allocator.reset(true);
    EXPECT_EQ(allocator.frameIndex, 1);
    EXPECT_EQ(allocator.alloc(16, 16), allocator.generalArena[1]);
}

TEST_F(FrameMemory, AFrameBlockLastsUntilItsRegionComesBack) {
    CGraFrameAllocator allocator(1, 1);
    // Three regions in rotation: from index 0, four resets lead to 1, 2, 0 and 1.
    const int expectedIndex[] = {1, 2, 0, 1};
    void* first = allocator.alloc(16, 64);
    ASSERT_EQ(first, allocator.generalArena[0]);
    for (int frame = 0; frame < 4; ++frame) {
        allocator.reset(true);
        EXPECT_EQ(allocator.frameIndex, expectedIndex[frame]);
        void* block = allocator.alloc(16, 64);
        if (frame < 2) {
            EXPECT_NE(block, first);
        } else if (frame == 2) {
            // The count starts again at zero, so the first request in the returned region gets the
            // very address of the old block.
            EXPECT_EQ(block, first);
        }
    }
    // With false the count is cleared but the region stays the same.
    allocator.reset(false);
    EXPECT_EQ(allocator.frameIndex, 1);
    EXPECT_EQ(allocator.generalUsed, 0u);
}

TEST_F(FrameMemory, DeferredFreeRunsAtTheThirdUpdate) {
    CGraDeferredFree ring;
    void* block = heap->staticHeap.alloc(256, 16);
    void* dynamicBlock = heap->dynamicHeap.alloc(256, 16);
    // This block lies in neither frame heap, so the counts below do not cover it.
    void* engineBlock = MemAlloc(64);
    ring.push(block, CGraDeferredFree::kStaticHeap);
    ring.push(dynamicBlock, CGraDeferredFree::kDynamicHeap);
    ring.push(engineBlock, CGraDeferredFree::kEngineHeap);
    for (int update = 1; update <= 2; ++update) {
        ring.update();
        EXPECT_EQ(UsedBlocks(heap->staticHeap), 1u) << "still in use after update " << update;
        EXPECT_EQ(UsedBlocks(heap->dynamicHeap), 1u);
    }
    ring.update();
    EXPECT_EQ(UsedBlocks(heap->staticHeap), 0u);
    EXPECT_EQ(UsedBlocks(heap->dynamicHeap), 0u);
    EXPECT_EQ(ring.slots[0].count, 0u);
}

TEST_F(FrameMemory, ABusyFrameGrowsItsSlotInsteadOfOverflowing) {
    CGraDeferredFree ring;
    // More than twice a slot's nominal entries, all pushed without an update in between, so one
    // slot has to take them all.
    constexpr uint32_t kBlocks = CGraDeferredFree::kSlotEntries * 2 + 100;
    for (uint32_t i = 0; i < kBlocks; ++i) {
        void* block = heap->dynamicHeap.alloc(64, 16);
        ASSERT_NE(block, nullptr);
        ring.push(block, CGraDeferredFree::kDynamicHeap);
    }
    EXPECT_EQ(ring.slots[0].count, kBlocks);
    EXPECT_EQ(ring.slots[1].count, 0u) << "the other slots are untouched";
    for (int i = 0; i < 3; ++i) ring.update();
    EXPECT_EQ(UsedBlocks(heap->dynamicHeap), 0u) << "every entry was kept and freed";
}

TEST_F(FrameMemory, DestroyingTheRingLeavesPendingBlocksAlone) {
    void* block = heap->staticHeap.alloc(64, 16);
    {
        CGraDeferredFree ring;
        ring.push(block, CGraDeferredFree::kStaticHeap);
    }
    EXPECT_EQ(UsedBlocks(heap->staticHeap), 1u);
    // The ring's destructor dropped the entry without freeing the block, so the test still owns
    // it.
    heap->staticHeap.free(block);
}

}  // namespace
