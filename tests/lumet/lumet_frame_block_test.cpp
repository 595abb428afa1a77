// Per-thread frame blocks: what a thread gets with and without the graphics
// frame allocator, and requests that do not fit.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "gra/gra_frame_allocator.h"
#include "lumet/frame_block.h"

namespace {

class LumetFrameBlocks : public ::testing::Test {
protected:
    void SetUp() override { saved = g_GraFrameAllocator; }
    void TearDown() override {
        LumetDropFrameBlocks();
        g_GraFrameAllocator = saved;
    }
    Zant::Gra::CGraFrameAllocator* saved = nullptr;
};

TEST_F(LumetFrameBlocks, WithoutAnAllocatorEveryRequestGivesNull) {
    g_GraFrameAllocator = nullptr;
    LumetRefreshFrameBlocks();
    EXPECT_EQ(LumetFrameAllocA(16), nullptr);
    EXPECT_EQ(LumetFrameAllocB(16), nullptr);
}

TEST_F(LumetFrameBlocks, RequestsFitTheBlockOrGiveNull) {
    Zant::Gra::CGraFrameAllocator allocator(0, 1);  // no general arena: block A cannot be had
    g_GraFrameAllocator = &allocator;
    LumetRefreshFrameBlocks();
    EXPECT_EQ(LumetFrameAllocA(16), nullptr);
    struct Case {
        size_t size;
        size_t alignment;
        bool fits;
    };
    const Case cases[] = {
        {1, 16, true},
        {100, 128, true},
        {kLumetFrameBlockSize, 16, false},  // more than what is left
        {8, 3, false},                      // not a power of two
        {8, 0, false},
        {SIZE_MAX, 16, false},
        {1000, 256, true},
    };
    for (const Case& c : cases) {
        void* p = LumetFrameAllocB(c.size, c.alignment);
        EXPECT_EQ(p != nullptr, c.fits) << c.size << " " << c.alignment;
        if (p != nullptr) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u);
        }
    }
    // A fresh block holds a whole block's worth once.
    LumetTakeFrameBlockB();
    EXPECT_NE(LumetFrameAllocB(kLumetFrameBlockSize, 16), nullptr);
    EXPECT_EQ(LumetFrameAllocB(1, 1), nullptr);
    // Another thread has blocks of its own: none until it takes them.
    bool otherHadNone = false;
    std::thread other([&] { otherHadNone = LumetFrameAllocB(1, 1) == nullptr; });
    other.join();
    EXPECT_TRUE(otherHadNone);
    // When the arena is used up, the thread is left without a block.
    for (int i = 0; i < 64; ++i) LumetTakeFrameBlockB();
    LumetTakeFrameBlockB();
    EXPECT_EQ(LumetFrameAllocB(1, 1), nullptr);
}

}  // namespace
