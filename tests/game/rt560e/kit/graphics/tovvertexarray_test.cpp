/*
 * Drives the vertex array through its life and checks its public fields, the last packet in the
 * draw queue and the count of live vertex buffers. The tests rely on one order: mInit makes a
 * buffer without storage, mResize gives it storage, then come the setters and mDraw. Until there
 * is storage a draw queues nothing, so many checks compare the packet count with 0 or 1. The queue
 * and the live count are global, so the fixture clears the one and compares the other around each
 * test, and a leaked buffer fails the test that made it.
 */
#include "game/rt560e/kit/graphics/tovvertexarray.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/graphics/tov_graphics_vertexbuffer.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"

namespace {

class VertexArrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        tovClearPacketQueue();
        // A baseline rather than an assumed 0, so buffers held elsewhere in the process do not
        // disturb the check in TearDown.
        liveBefore = tovGetLiveVertexBufferCount();
    }
    void TearDown() override {
        // Must come before the count below. Tests that have already released the array pass here
        // too, since a second release changes nothing.
        array.mRelease();
        tovClearPacketQueue();
        EXPECT_EQ(tovGetLiveVertexBufferCount(), liveBefore);
    }

    stcVertexArray array;
    int32_t liveBefore = 0;
};

TEST_F(VertexArrayTest, ConstructionAndInitGiveTheDefaults) {
    EXPECT_EQ(array.mVertexBuffer, nullptr);
    // -1 stands for no storage. mCheck answers 1 as long as that holds and 0 once a resize has
    // succeeded.
    EXPECT_EQ(array.mCapacity, -1);
    EXPECT_EQ(array.mDrawCount, -1);
    EXPECT_EQ(array.mPrimitiveKind, 3);
    EXPECT_EQ(array.mPrimitiveMode, 0);
    EXPECT_EQ(array.mTexture, nullptr);
    EXPECT_EQ(array.mCheck(), 1);
    array.mInit();
    // The buffer object exists now but is empty, so mCheck stays 1 and the vertex data stays null.
    EXPECT_NE(array.mVertexBuffer, nullptr);
    EXPECT_EQ(array.mCheck(), 1);
    EXPECT_EQ(array.mGetVertexData(), nullptr);
}

TEST_F(VertexArrayTest, ResizeGivesStorageOfFortyBytesAVertex) {
    array.mInit();
    array.mResize(12);
    EXPECT_EQ(array.mCapacity, 12);
    EXPECT_EQ(array.mDrawCount, 12);
    EXPECT_EQ(array.mCheck(), 0);
    ASSERT_NE(array.mGetVertexData(), nullptr);
    // 12 vertices of 40 bytes make 480. The storage must also start on a 32-byte boundary.
    EXPECT_EQ(array.mVertexBuffer->size, 12u * 40u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(array.mGetVertexData()) % 32, 0u);
    EXPECT_EQ(array.mVertexData, array.mGetVertexData());
}

TEST_F(VertexArrayTest, DrawQueuesOnePacketOfTheArray) {
    array.mInit();
    array.mResize(8);
    array.mSetPosition(1.0f, 2.0f, 3.0f);
    array.mSetColor(255, 0, 51, 255);
    // Set as the integer 7; the packet carries it as the float 7.0.
    array.mDepth = 7;
    array.mPrimitiveKind = 4;
    array.mPrimitiveMode = 1;
    clsTovTexture texture;
    array.mSetTexture(&texture);
    array.mDraw();
    ASSERT_EQ(tovGetQueuedPacketCount(), 1);
    const stcTovVertexBufferDraw* draw = tovGetLastVertexBufferDraw();
    ASSERT_NE(draw, nullptr);
    // Compared by address: the packet must name this very texture and, below, the array's own
    // buffer and storage.
    EXPECT_EQ(draw->texture, &texture);
    EXPECT_EQ(draw->buffer, array.mVertexBuffer);
    EXPECT_EQ(draw->vertices, array.mGetVertexData());
    EXPECT_EQ(draw->count, 8);
    EXPECT_FLOAT_EQ(draw->depth, 7.0f);
    // The translation, transposed: it stands in the last column.
    EXPECT_FLOAT_EQ(draw->transform[0][3], 1.0f);
    EXPECT_FLOAT_EQ(draw->transform[1][3], 2.0f);
    EXPECT_FLOAT_EQ(draw->transform[2][3], 3.0f);
    EXPECT_FLOAT_EQ(draw->transform[3][3], 1.0f);
    // Without the transpose the x translation of 1 would stand here.
    EXPECT_FLOAT_EQ(draw->transform[3][0], 0.0f);
    // Colour bytes are divided by 255, so 255 gives 1.0 and 51 gives 0.2.
    EXPECT_FLOAT_EQ(draw->color[0], 1.0f);
    EXPECT_FLOAT_EQ(draw->color[1], 0.0f);
    EXPECT_FLOAT_EQ(draw->color[2], 0.2f);
    EXPECT_FLOAT_EQ(draw->value1, 1.0f);
    EXPECT_FLOAT_EQ(draw->value2, 5.0f);
    EXPECT_EQ(draw->primitiveKind, 4);
    EXPECT_EQ(draw->primitiveMode, 1);
    EXPECT_EQ(draw->strip, 1);
}

TEST_F(VertexArrayTest, StripFlagByModeAndKind) {
    struct Case {
        int32_t kind;
        int32_t mode;
        uint8_t strip;
    };
    // Neither field settles the flag alone: mode 0 is a strip for kind 3 but not for kind 6, and
    // kind 3 stops being a strip in mode 2.
    for (const Case& c : {Case{3, 0, 1}, Case{3, 1, 1}, Case{3, 2, 0}, Case{6, 0, 0}, Case{6, 3, 0}}) {
        stcVertexArray local;
        local.mInit();
        local.mResize(3);
        local.mPrimitiveKind = c.kind;
        local.mPrimitiveMode = c.mode;
        local.mDraw();
        ASSERT_NE(tovGetLastVertexBufferDraw(), nullptr);
        EXPECT_EQ(tovGetLastVertexBufferDraw()->strip, c.strip) << c.kind << " " << c.mode;
        // Released by hand, as TearDown releases only the fixture's own array.
        local.mRelease();
    }
}

TEST_F(VertexArrayTest, DrawCountDecidesWhatIsDrawn) {
    array.mInit();
    array.mResize(10);
    struct Case {
        int32_t count;
        int32_t drawn;  // 0: no packet
    };
    // -1 draws all; 0 draws nothing; more than the storage holds draws the
    // storage.
    for (const Case& c : {Case{-1, 10}, Case{4, 4}, Case{0, 0}, Case{25, 10}}) {
        // Without this the case of 0 would still see the packet of the case before it.
        tovClearPacketQueue();
        // Only the count changes from case to case; the storage stays at 10 vertices, which is why
        // 25 is cut to 10.
        array.mSetCount(c.count);
        array.mDraw();
        if (c.drawn == 0) {
            EXPECT_EQ(tovGetQueuedPacketCount(), 0) << c.count;
        } else {
            ASSERT_NE(tovGetLastVertexBufferDraw(), nullptr) << c.count;
            EXPECT_EQ(tovGetLastVertexBufferDraw()->count, c.drawn) << c.count;
        }
    }
}

TEST_F(VertexArrayTest, NothingIsDrawnBeforeResizeOrWhileTheFrameIsSkipped) {
    // Two empty states are drawn before the one check: no buffer at all, then a buffer without
    // storage.
    array.mDraw();
    array.mInit();
    array.mDraw();
    EXPECT_EQ(tovGetQueuedPacketCount(), 0);
    array.mResize(4);
    tovSetDrawSkip();
    array.mDraw();
    EXPECT_EQ(tovGetQueuedPacketCount(), 0);
    // The skip holds until the next frame begins; the same array then draws with no further
    // set-up.
    tovFrameBegin();
    array.mDraw();
    EXPECT_EQ(tovGetQueuedPacketCount(), 1);
}

TEST_F(VertexArrayTest, ReleaseReleasesTheBufferOnce) {
    array.mInit();
    array.mResize(5);
    EXPECT_EQ(tovGetLiveVertexBufferCount(), liveBefore + 1);
    array.mRelease();
    EXPECT_EQ(tovGetLiveVertexBufferCount(), liveBefore);
    EXPECT_EQ(array.mCapacity, -1);
    EXPECT_EQ(array.mSpare, 0);
    // Neither a second release nor a reset of the released array may lower the live count again.
    array.mRelease();
    array.mReset();
    EXPECT_EQ(tovGetLiveVertexBufferCount(), liveBefore);
    array.mDraw();
    EXPECT_EQ(tovGetQueuedPacketCount(), 0);
}

TEST_F(VertexArrayTest, BufferWithoutStorageIsReleasedToo) {
    array.mInit();
    // An empty buffer counts as live, so it has to be released like a sized one.
    EXPECT_EQ(tovGetLiveVertexBufferCount(), liveBefore + 1);
    array.mRelease();
    EXPECT_EQ(tovGetLiveVertexBufferCount(), liveBefore);
    // A second init does not lose the first buffer.
    array.mInit();
    array.mInit();
    EXPECT_EQ(tovGetLiveVertexBufferCount(), liveBefore + 1);
}

// The overlays' set-up: initialised, reset, coloured, sized. The reset of an
// array without storage keeps its empty buffer, so the size that follows
// gets storage; a reset of a sized array releases it.
TEST_F(VertexArrayTest, AResetBeforeTheFirstSizeKeepsTheBufferForIt) {
    array.mInit();
    array.mReset();
    EXPECT_EQ(tovGetLiveVertexBufferCount(), liveBefore + 1);
    array.mSetColor(255, 255, 255, 128);
    array.mResize(6);
    EXPECT_EQ(array.mCapacity, 6);
    EXPECT_EQ(array.mCheck(), 0);
    ASSERT_NE(array.mGetVertexData(), nullptr);
    // The alpha was set before the array had storage, and the resize must not disturb it.
    EXPECT_EQ(array.mColor[3], 128);
    array.mReset();
    EXPECT_EQ(array.mVertexBuffer, nullptr);
    EXPECT_EQ(array.mCapacity, -1);
    EXPECT_EQ(tovGetLiveVertexBufferCount(), liveBefore);
}

TEST_F(VertexArrayTest, FailedResizeLeavesNoStorage) {
    array.mInit();
    // A good size comes first, so the failure has to take the capacity from 4 back to -1.
    array.mResize(4);
    // A negative count cannot be had: reported, and the array keeps nothing
    // it could draw past.
    array.mResize(-3);
    EXPECT_EQ(array.mCapacity, -1);
    // Asks the buffer itself for the expected pointer, so the check is that array and buffer
    // agree, whatever the buffer holds after the failure.
    EXPECT_EQ(array.mGetVertexData(), tovVertexBufferGetData(array.mVertexBuffer, 0));
    array.mDraw();
    EXPECT_EQ(tovGetQueuedPacketCount(), 0);
    // Without a buffer at all.
    stcVertexArray bare;
    bare.mResize(4);
    EXPECT_EQ(bare.mCapacity, -1);
    EXPECT_EQ(bare.mGetVertexData(), nullptr);
}

TEST_F(VertexArrayTest, SettersStoreTheirValues) {
    const float position[4] = {4.0f, 5.0f, 6.0f, 7.0f};
    array.mSetPositionVec(position);
    EXPECT_FLOAT_EQ(array.mPosition[3], 7.0f);
    // Writes x, y and z only; the fourth component keeps the 7 of the vector set before it.
    array.mSetPosition(1.0f, 2.0f, 3.0f);
    EXPECT_FLOAT_EQ(array.mPosition[0], 1.0f);
    EXPECT_FLOAT_EQ(array.mPosition[3], 7.0f);
    array.mSetColor(1, 2, 3, 4);
    EXPECT_EQ(array.mColor[3], 4);
    // A null texture is reported and stored.
    array.mSetTexture(nullptr);
    EXPECT_EQ(array.mTexture, nullptr);
}

}  // namespace
