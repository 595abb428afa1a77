// The framework's small services without a device: the frame heaps and
// their rotation, the draw buffer, the graphics-heap request sizes, the
// frame flags, the named mutexes, the clock, and the render context's lights
// and view state.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

#include "core/time.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "gra/gra_frame_allocator.h"
#include "gra/gra_frame_heap.h"

namespace {

// Turns a pointer into an integer so the tests can take remainders for alignment and add byte
// offsets to a heap's base.
uintptr_t Address(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

// SetUp gives the test two fresh heaps with heap 0 current. TearDown terminates them even when the
// test has already done so, so tovFrameHeapTerm has to bear a second call in a row.
class TovFrameHeap : public testing::Test {
protected:
    void SetUp() override { tovFrameHeapInit(2, kSize); }
    void TearDown() override { tovFrameHeapTerm(); }
    static constexpr uint32_t kSize = 4096;
};

TEST_F(TovFrameHeap, HeapsAreAlignedAndTheFirstIsCurrent) {
    ASSERT_EQ(g_FrameHeapCount, 2);
    EXPECT_EQ(g_FrameHeapIndex, 0);
    EXPECT_EQ(g_CurrentFrameHeap, &g_FrameHeaps[0]);
    EXPECT_EQ(Address(g_FrameHeaps) % 16, 0u);
    for (int i = 0; i < 2; ++i) {
        // With the base on a 1024-byte boundary, rounding an offset and rounding the address give
        // the same block; the LargeAlignment row below counts on this.
        EXPECT_EQ(Address(g_FrameHeaps[i].base) % 1024, 0u) << i;
        EXPECT_EQ(g_FrameHeaps[i].capacity, kSize);
        EXPECT_EQ(g_FrameHeaps[i].used, 0u);
    }
}

struct AllocationCase {
    const char* name;
    // Written straight into the current heap before the call, so no row depends on what an earlier
    // row left behind.
    uint32_t usedBefore;
    uint32_t size;
    uint32_t alignment;
    bool succeeds;
    uint32_t offset;     // of the block from the base, when it succeeds
    uint32_t usedAfter;  // the heap's used offset afterwards
};

TEST_F(TovFrameHeap, AllocationRules) {
    // The used offset is rounded up to the alignment first, then the size is tested. 100 at
    // alignment 64 becomes 128, and 8 bytes more leave 136. 90 at alignment 32 becomes 96, and
    // 4000 bytes then end exactly at 4096. If the size does not fit, the rounded offset stays, so
    // 90 still becomes 96. In the last row 16 + 0xFFFFFFF0 is 0 in 32 bits, so a plain 32-bit sum
    // would seem to fit.
    const AllocationCase cases[] = {
        {"FirstBlock", 0, 100, 16, true, 0, 100},
        {"RoundsUpToTheAlignment", 100, 8, 64, true, 128, 136},
        {"AlignmentOneTakesTheNextByte", 101, 3, 1, true, 101, 104},
        {"ExactlyTheRemainingSpace", 96, kSize - 96, 32, true, 96, kSize},
        {"ExactFitAfterRounding", 90, kSize - 96, 32, true, 96, kSize},
        {"OneByteMoreFails", 96, kSize - 95, 32, false, 0, 96},
        {"FailureKeepsTheRoundedOffset", 90, kSize, 32, false, 0, 96},
        {"SizeZeroRoundsTheOffset", 33, 0, 16, true, 48, 48},
        {"SizeZeroAtTheEnd", kSize, 0, 16, true, kSize, kSize},
        {"LargeAlignment", 1, 4, 1024, true, 1024, 1028},
        {"HugeSizeDoesNotWrap", 16, 0xFFFFFFF0u, 16, false, 0, 16},
    };
    for (const AllocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_CurrentFrameHeap->used = c.usedBefore;
        // A failed request reports on stderr and a good one must stay silent, so the output is
        // captured around this one call and checked both ways.
        testing::internal::CaptureStderr();
        void* block = tovFrameHeapAlloc(c.size, c.alignment);
        const std::string reported = testing::internal::GetCapturedStderr();
        if (c.succeeds) {
            EXPECT_EQ(Address(block), Address(g_CurrentFrameHeap->base) + c.offset);
            EXPECT_TRUE(reported.empty()) << reported;
        } else {
            EXPECT_EQ(block, nullptr);
            EXPECT_NE(reported.find("tov_frameheap"), std::string::npos) << reported;
        }
        EXPECT_EQ(g_CurrentFrameHeap->used, c.usedAfter);
    }
}

// The refused 4097 bytes start at offset 0, which rounds to 0, so the whole heap is still free for
// the 4096 bytes that follow.
TEST_F(TovFrameHeap, LaterSmallerRequestsStillSucceedAfterAFailure) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(tovFrameHeapAlloc(kSize + 1, 16), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(tovFrameHeapAlloc(kSize, 16), nullptr);
}

// With two heaps, a block survives one call of tovFrameHeapNextFrame and is given up at the
// second, when heap 0 comes round again with its offset at 0. The last request then returns the
// first block's address, so a pointer kept for two frames would see new data.
TEST_F(TovFrameHeap, RotationKeepsLastFramesMemoryForOneFrame) {
    auto* first = static_cast<uint8_t*>(tovFrameHeapAlloc(64, 16));
    ASSERT_NE(first, nullptr);
    std::memset(first, 0x5A, 64);
    tovFrameHeapNextFrame();
    EXPECT_EQ(g_FrameHeapIndex, 1);
    auto* second = static_cast<uint8_t*>(tovFrameHeapAlloc(64, 16));
    ASSERT_NE(second, nullptr);
    std::memset(second, 0x11, 64);
    EXPECT_EQ(first[63], 0x5A) << "the previous frame's block stays untouched";
    tovFrameHeapNextFrame();
    EXPECT_EQ(g_FrameHeapIndex, 0);
    EXPECT_EQ(g_CurrentFrameHeap->used, 0u) << "the same heap again, empty";
    EXPECT_EQ(tovFrameHeapAlloc(64, 16), first);
}

// The count stays at 2 after termination, so it cannot tell whether the heaps are live; the null
// base pointers can.
TEST_F(TovFrameHeap, TermFreesTheHeapsAndKeepsTheDescriptors) {
    tovFrameHeapTerm();
    EXPECT_EQ(g_FrameHeapCount, 2);
    EXPECT_EQ(g_FrameHeaps[0].base, nullptr);
    EXPECT_EQ(g_FrameHeaps[1].base, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(tovFrameHeapAlloc(1, 1), nullptr);
    testing::internal::GetCapturedStderr();
}

// The index goes from 0 to 1 after the skipped frame and back to 0 after the drawn one. Skipping
// must not stop the rotation, or the next frame would reuse the heap of the frame before it.
TEST(TovFrameEnd, RotatesTheFrameHeapWhetherOrNotTheFrameIsDrawn) {
    tovFrameHeapInit(2, 1024);
    tovFrameBegin();
    EXPECT_EQ(tovIsDrawSkipped(), 0);
    tovSetDrawSkip();
    EXPECT_EQ(tovIsDrawSkipped(), 1);
    tovFrameEnd();
    EXPECT_EQ(g_FrameHeapIndex, 1);
    EXPECT_EQ(tovIsDrawSkipped(), 1) << "only the next frame begin clears it";
    tovFrameBegin();
    EXPECT_EQ(tovIsDrawSkipped(), 0);
    tovFrameEnd();
    EXPECT_EQ(g_FrameHeapIndex, 0);
    tovFrameHeapTerm();
}

// Unlike the draw-skip flag, this one survives tovFrameBegin.
TEST(TovFrameFlags, FastForwardIsOnlyStored) {
    tovSetFastForward(1);
    tovFrameBegin();
    EXPECT_EQ(tovIsFastForward(), 1);
    tovSetFastForward(0);
    EXPECT_EQ(tovIsFastForward(), 0);
}

TEST(TovDrawBuffer, RoundsTheStartAndTheSizeUpToTheAlignment) {
    // The heap and the allocator are process-wide globals, so the earlier pointers are put back at
    // the end; later tests would otherwise reach deleted objects.
    Zant::Gra::CGraFrameHeap* savedHeap = g_GraFrameHeap;
    Zant::Gra::CGraFrameAllocator* savedAllocator = g_GraFrameAllocator;
    g_GraFrameHeap = new Zant::Gra::CGraFrameHeap(1, 4);
    g_GraFrameAllocator = new Zant::Gra::CGraFrameAllocator(1, 1);

    // A start of 5 makes both roundings show: the start moves to 32 and the 216 bytes grow to 224,
    // so the used count ends at 256.
    g_GraFrameAllocator->generalUsed = 5;
    void* packet = tovDrawBufferAlloc(216, 32);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(Address(packet), Address(g_GraFrameAllocator->generalArena[g_GraFrameAllocator->frameIndex]) + 32);
    EXPECT_EQ(g_GraFrameAllocator->generalUsed, 32u + 224u) << "a 216-byte packet at 32 takes 224 bytes";
    EXPECT_EQ(tovDrawBufferAlloc(8, 0), nullptr);
    // Past the capacity: null, and the space stays taken.
    EXPECT_EQ(tovDrawBufferAlloc(g_GraFrameAllocator->generalCapacity, 16), nullptr);
    // Unlike the frame heap, this buffer does not undo a failed request: the used count is now
    // past the capacity, so even 16 bytes are refused.
    EXPECT_EQ(tovDrawBufferAlloc(16, 16), nullptr);

    delete g_GraFrameAllocator;
    delete g_GraFrameHeap;
    g_GraFrameAllocator = savedAllocator;
    g_GraFrameHeap = savedHeap;
}

TEST(TovGraphicsHeap, RequestSizes) {
    struct Case {
        uint64_t size, alignment, requested;
    };
    // The size is rounded up to a multiple of the alignment, and size zero still takes one unit:
    // 40 at 32 gives 64, 0 at 16 gives 16. A result of 0 means the alignment was refused, as for 0
    // and for 3, which is not a power of two.
    const Case cases[] = {{10, 32, 32}, {40, 32, 64}, {32, 32, 32}, {0, 16, 16}, {1, 1, 1}, {100, 3, 0}, {8, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(tovGraphicsHeapBlockSize(c.size, c.alignment), c.requested) << c.size << " at " << c.alignment;
    }
    Zant::Gra::CGraFrameHeap* saved = g_GraFrameHeap;
    g_GraFrameHeap = new Zant::Gra::CGraFrameHeap(1, 1);
    void* block = tovGraphicsHeapAlloc(10, 256);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Address(block) % 256, 0u);
    EXPECT_TRUE(g_GraFrameHeap->inStaticRegion(block));
    tovGraphicsHeapFree(block);
    EXPECT_EQ(tovGraphicsHeapAlloc(10, 3), nullptr);
    delete g_GraFrameHeap;
    g_GraFrameHeap = saved;
    // The saved pointer is back in place, so this holds only if no graphics heap was installed
    // before the test began.
    EXPECT_EQ(tovGraphicsHeapAlloc(10, 32), nullptr) << "no heap, no block";
}

// Zero means the caller now owns the mutex and owes an unlock; 1 means another thread holds it.
// This is the reverse of a try-lock that returns true on success.
TEST(TovMutex, TryLockTellsWhetherOwnershipWasTaken) {
    stcTovMutex* mutex = tovMutexCreate("TovTest");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(tovMutexTryLock(mutex), 0);
    tovMutexUnlock(mutex);

    // A two-way handshake: the holder sets 1 once it has the lock, and the main thread sets 2 once
    // it has tried it. Without it the try could run before the lock was taken or after its
    // release.
    std::atomic<int> stage{0};
    std::thread holder([&] {
        tovMutexLock(mutex);
        stage = 1;
        while (stage != 2) std::this_thread::yield();
        tovMutexUnlock(mutex);
    });
    while (stage != 1) std::this_thread::yield();
    EXPECT_EQ(tovMutexTryLock(mutex), 1) << "held by another thread";
    stage = 2;
    holder.join();
    EXPECT_EQ(tovMutexTryLock(mutex), 0);
    tovMutexUnlock(mutex);
    EXPECT_EQ(tovMutexDestroy(mutex), 0);
    EXPECT_EQ(tovMutexDestroy(nullptr), 0);
}

TEST(TovTime, MicrosecondsFollowTheCounter) {
    const uint64_t before = tovGetTimeMicroseconds();
    // Read between two clock calls, so its converted value must lie between theirs however long
    // the calls take.
    const uint64_t counter = static_cast<uint64_t>(GetPerformanceCounter());
    const uint64_t after = tovGetTimeMicroseconds();
    EXPECT_LE(before, after);
    const uint64_t perMillisecond = static_cast<uint64_t>(g_PerformanceFrequency) / 1000;
    ASSERT_GT(perMillisecond, 0u);
    // Whole milliseconds and the rest are converted apart, so a large counter is not multiplied by
    // 1000 and cannot overflow that way. With 10000 ticks per millisecond, 123456789 gives
    // 12345000 + 678 = 12345678.
    const uint64_t expected = counter / perMillisecond * 1000 + counter % perMillisecond * 1000 / perMillisecond;
    EXPECT_LE(before, expected);
    EXPECT_GE(after, expected);
    tovResetStartTime();
    EXPECT_GE(tovGetStartTime(), after);
}

TEST(TovRenderContext, LightsAndScreenWithoutADevice) {
    tovGraphicsInit();
    ASSERT_NE(g_RenderContext, nullptr);
    EXPECT_EQ(tovGetRenderer(), nullptr);
    uint32_t bits;
    // The bits are compared so that an error in the last place fails too; the two patterns are
    // 1/960 and 1/544 rounded to the nearest float.
    std::memcpy(&bits, &g_RenderContext->inverseScreenWidth, 4);
    EXPECT_EQ(bits, 0x3a888889u);
    std::memcpy(&bits, &g_RenderContext->inverseScreenHeight, 4);
    EXPECT_EQ(bits, 0x3af0f0f1u);
    const float defaults[4][4] = {{0, 0, 1, 1}, {0, 0, 0, 1}, {0, 1, 1, 1}, {0, 1, 1, 1}};
    // Getter i is checked against row i of the defaults, so both lists must keep the same order.
    const float* (*getters[4])() = {tovGetLightDirection, tovGetLightColor, tovGetLightColor2, tovGetLightColor3};
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(getters[i]()[c], defaults[i][c]) << i << " " << c;
    }
    // The setter takes three components; the fourth must stay at 1.
    tovSetLightColor2(0.5f, 0.5f, 0.5f);
    EXPECT_EQ(tovGetLightColor2()[0], 0.5f);
    EXPECT_EQ(tovGetLightColor2()[3], 1.0f);
    tovSetLightDirection(1, 2, 3);
    EXPECT_EQ(tovGetLightDirection()[2], 3.0f);
    EXPECT_EQ(tovGetLightDirection()[3], 1.0f);
    int32_t width = 0, height = 0;
    tovGetScreenSize(&width, &height);
    EXPECT_EQ(width, 960);
    EXPECT_EQ(height, 544);
    EXPECT_FLOAT_EQ(tovGetInvScreenWidth(), 1.0f / 960);
    // A zero side changes nothing.
    tovResizeRenderTargets(0, 720);
    tovGraphicsTerm();
    EXPECT_EQ(g_RenderContext, nullptr);
    EXPECT_EQ(g_ViewState, nullptr);
}

TEST(TovViewState, DefaultsAndCameraMatrices) {
    ASSERT_EQ(tovCreateViewState(), 0);
    ASSERT_NE(g_ViewState, nullptr);
    const float* eye = tovGetCameraEye();
    EXPECT_EQ(eye[2], -50.0f);
    EXPECT_EQ(tovGetViewDirection()[2], 1.0f);
    EXPECT_EQ(tovGetViewDirection()[3], 1.0f);
    EXPECT_EQ(g_ViewState->frustumLeft, -0.48f);
    EXPECT_EQ(g_ViewState->frustumFar, 512.0f);
    // Looking from z = -50 towards the origin: the target is 50 in front.
    const stcTovVector origin{0, 0, 0, 1};
    stcTovVector seen;
    tovVecTransformPoint(&seen, &origin, reinterpret_cast<const stcTovMatrix*>(tovGetViewMatrix()));
    // View space looks along negative z, so a point 50 units ahead of the eye comes out at -50.
    EXPECT_NEAR(seen.z, -50.0f, 1e-4f);
    // The products and the transposed forms.
    stcTovMatrix product, transposed;
    // The order is view times projection. The byte comparison leaves no tolerance, so the stored
    // matrix must match this multiplication bit for bit.
    tovMatrixMultiply(&product, &g_ViewState->view, &g_ViewState->projection);
    EXPECT_EQ(std::memcmp(&product, tovGetViewProjMatrix(), sizeof product), 0);
    tovMatrixTranspose(&transposed, &g_ViewState->projection);
    EXPECT_EQ(std::memcmp(&transposed, tovGetProjectionMatrixT(), sizeof transposed), 0);

    // Moving the eye alone changes no matrix.
    float view[16];
    tovCopyViewMatrix(view);
    const float newEye[4] = {10, 0, 0, 1};
    tovSetCameraEye(newEye);
    EXPECT_EQ(tovGetCameraEye()[0], 10.0f);
    EXPECT_EQ(std::memcmp(view, tovGetViewMatrix(), sizeof view), 0);

    stcTovMatrix cameraView, cameraProjection;
    tovMatrixTranslation(&cameraView, 1, 2, 3);
    tovMatrixScaling(&cameraProjection, 2, 2, 2);
    tovSetCameraMatrices(&cameraView, &cameraProjection);
    tovCopyViewProjMatrix(view);
    // The translation's x of 1 sits in row 3 and is scaled by 2, which puts 2 in element 12.
    EXPECT_EQ(view[12], 2.0f);  // row 3 of view x projection
    // Transposing moves that 1 from row 3, column 0 to row 0, column 3, which is element 3.
    EXPECT_EQ(tovGetViewMatrixT()[3], 1.0f);
    EXPECT_EQ(tovGetCameraEye()[0], 10.0f) << "the camera vectors stay";
    EXPECT_EQ(tovDestroyViewState(), 0);
    EXPECT_EQ(g_ViewState, nullptr);
}

}  // namespace
