// The 3D object-file manager without a graphics device: rows built over
// checked images (plain and LZS-packed), their vertex conversion, the
// delayed release counted in drawn frames, and the node pool.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "game/wrap/tisk/graphics/tov_graphics_vertexbuffer.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "tests/fixtures/lzs_writer.h"
#include "tests/fixtures/obf_writer.h"

namespace tov3dmanager_test {
namespace {

// Values are copied out with memcpy because the converted vertices are plain bytes, where reading
// through a cast pointer would break the alignment and aliasing rules.
uint32_t U32(const void* at) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

float F32(const void* at) {
    float value;
    std::memcpy(&value, at, 4);
    return value;
}

class Tov3DManagerTest : public testing::Test {
protected:
    void SetUp() override {
        manager.reset(new clsTov3DManager());
        ASSERT_NE(manager, nullptr);
        // Five units and 100 spare bytes, the spare part being expected not to yield a sixth node.
        // The 0xAB filling lets the pool test see that mInit clears the memory it is given.
        pool.assign(kTovModelNodeUnit * 5 + 100, 0xAB);
        manager->mInit(pool.data(), pool.size());
        tovFrameBegin();
    }
    void TearDown() override {
        // Members are destroyed in reverse order, pool before manager, so the manager is deleted
        // here while the memory it was given still exists.
        manager.reset();
        g_Tov3DManager = nullptr;
        // A test that stops between tovSetDrawSkip and its own tovFrameBegin would otherwise hand
        // the skipped state on to the next test.
        tovFrameBegin();
    }

    // Frame steps until the pending list is empty; how many it took.
    int stepsUntilReleased(int limit = 10) {
        // Counting starts at 1, so the result is the number of steps run; a list that is empty
        // from the start still costs one step and gives 1. Passing the limit gives -1, which
        // matches no expected count.
        for (int step = 1; step <= limit; ++step) {
            tov3DManagerFrameStep();
            if (manager->mPendingCount() == 0) return step;
        }
        return -1;
    }

    std::unique_ptr<clsTov3DManager> manager;
    std::vector<uint8_t> pool;
};

TEST_F(Tov3DManagerTest, ARowBuiltOverAnImageHasTheFilesCountsAndConvertedVertices) {
    // Both versions go through the same row, so each pass has to leave it empty for the next.
    for (uint32_t version : {1u, 2u}) {
        fixtures::ObfSpec spec = fixtures::SmallObfSpec();
        spec.version = version;
        // A nonzero y is needed to tell the versions apart, since negating 0 would compare equal.
        spec.vertices[1].position[1] = 2.0f;
        const float colour[4] = {1.0f, 0.5f, 0.25f, 0.0f};
        std::memcpy(spec.vertices[1].colour, colour, sizeof colour);
        spec.vertices[1].uv[0] = 0.75f;
        const std::vector<uint8_t> file = fixtures::WriteObf(spec);
        const int32_t row = 7;
        ASSERT_TRUE(tovBuildObjectRowFromImage(file.data(), file.size(), row)) << version;
        const stcObfFile* built = tovGetObjectFileRow(row);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(built->version, version);
        EXPECT_EQ(built->ownsData, 0) << "over a caller's image";
        // The row points into the caller's bytes just past the first 48, so the file vector has to
        // outlive the built row.
        EXPECT_EQ(built->modelData, file.data() + 48);
        EXPECT_EQ(built->sectionCount[kObfMeshes], 2u);
        EXPECT_EQ(built->sectionCount[kObfPrimitives], 2u);
        EXPECT_EQ(built->vertexCount, 6u);
        EXPECT_EQ(built->textureCount, 0u);
        EXPECT_EQ(built->convertedState, 1);
        ASSERT_FALSE(tovRowHasNoVertexData(row));
        const auto* converted = static_cast<const uint8_t*>(tovGetRowVertexData(row));
        // A version 1 vertex takes 28 bytes, with its colour at 16 and texture coordinates at 20.
        // Version 2 takes 40: the normal from 12 on pushes the colour to 28 and the coordinates to
        // 32. One stride in lies vertex 1, the one changed above.
        const uint32_t stride = version == 1 ? 28 : 40;
        const uint8_t* vertex = converted + stride;
        EXPECT_FLOAT_EQ(F32(vertex), 1.0f);
        if (version == 1) {
            EXPECT_FLOAT_EQ(F32(vertex + 4), 2.0f) << "version 1 keeps y";
            EXPECT_FLOAT_EQ(F32(vertex + 12), 1.0f);
            // The channels 1, 0.5, 0.25 and 0 become FF, 7F, 3F and 00. From the low byte up,
            // version 1 stores channels 0, 3, 2, 1, while version 2 below stores 1, 2, 3, 0.
            EXPECT_EQ(U32(vertex + 16), 0x7F3F00FFu);
            EXPECT_FLOAT_EQ(F32(vertex + 20), 0.75f);
        } else {
            EXPECT_FLOAT_EQ(F32(vertex + 4), -2.0f) << "version 2 negates y";
            EXPECT_FLOAT_EQ(F32(vertex + 20), 1.0f) << "normal z";
            EXPECT_FLOAT_EQ(F32(vertex + 24), 1.0f);
            EXPECT_EQ(U32(vertex + 28), 0xFF003F7Fu);
            EXPECT_FLOAT_EQ(F32(vertex + 32), 0.75f);
        }
        // Immediate release is set before the unload, so the row gives up its buffers now instead
        // of after three drawn frames, by which time this pass's file vector is gone.
        manager->mSetReleaseImmediate(row, 1);
        manager->mUnloadRow(row);
        EXPECT_EQ(tovGetObjectFileRow(row)->modelData, nullptr);
        EXPECT_TRUE(tovRowHasNoVertexData(row));
    }
}

// A colour channel is the low byte of channel x 255 truncated; a file's
// channel too large for any integer counts as the largest 64-bit one, a
// channel too small as the smallest, NaN as 0, instead of a conversion that
// is undefined.
TEST_F(Tov3DManagerTest, ColoursBeyondAnyIntegerAreClampedBeforeTheirByteIsTaken) {
    const struct {
        uint32_t version;
        uint32_t stride, colourAt, expected;
    } cases[] = {{1, 28, 16, 0xFF007E00u}, {2, 40, 28, 0x007E00FFu}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        fixtures::ObfSpec spec = fixtures::SmallObfSpec();
        spec.version = c.version;
        // In channel order the bytes are 00 for NaN, FF for the largest integer, 00 for the
        // smallest, and 7E for 1.5: 1.5 x 255 is 382.5, cut to 382 or 0x17E, whose low byte is 7E.
        const float colour[4] = {std::numeric_limits<float>::quiet_NaN(), 4.04e31f, -4.04e31f, 1.5f};
        std::memcpy(spec.vertices[1].colour, colour, sizeof colour);
        const std::vector<uint8_t> file = fixtures::WriteObf(spec);
        const int32_t row = 7;
        ASSERT_TRUE(tovBuildObjectRowFromImage(file.data(), file.size(), row));
        const auto* converted = static_cast<const uint8_t*>(tovGetRowVertexData(row));
        ASSERT_NE(converted, nullptr);
        EXPECT_EQ(U32(converted + c.stride + c.colourAt), c.expected);
        manager->mSetReleaseImmediate(row, 1);
        manager->mUnloadRow(row);
    }
}

TEST_F(Tov3DManagerTest, ADamagedImageLeavesTheRowEmpty) {
    std::vector<uint8_t> file = fixtures::WriteObf(fixtures::SmallObfSpec());
    const uint32_t primitive = fixtures::ObfRecordOffset(file, kObfPrimitives, 0);
    // One bad index is enough to refuse the whole file, and the row must then show no trace of the
    // attempt.
    file[primitive + 48] = 200;  // a vertex index past the vertex data
    EXPECT_FALSE(tovBuildObjectRowFromImage(file.data(), file.size(), 3));
    EXPECT_EQ(tovGetObjectFileRow(3)->modelData, nullptr);
    EXPECT_TRUE(tovRowHasNoVertexData(3));
    // 47 bytes is one short of the 48 that precede the model data.
    EXPECT_FALSE(tovBuildObjectRowFromImage(file.data(), 47, 3));
    // These are the first numbers outside either end of the table; looking them up gives null, not
    // a pointer beyond the rows.
    for (int32_t row : {-1, kTovObfRowCount}) {
        EXPECT_FALSE(manager->mBuildFromImage(file.data(), file.size(), row)) << row;
        EXPECT_EQ(tovGetObjectFileRow(row), nullptr) << row;
    }
}

TEST_F(Tov3DManagerTest, AnUnloadedRowKeepsItsBuffersUntilTheThirdDrawnFrame) {
    const std::vector<uint8_t> file = fixtures::WriteObf(fixtures::SmallObfSpec());
    const std::vector<uint8_t> copy = file;
    // The live count is compared with its value at the start, so buffers that exist outside this
    // test do not matter.
    const int32_t live = tovGetLiveVertexBufferCount();
    ASSERT_TRUE(tovBuildObjectRowFromImage(file.data(), file.size(), 15));
    EXPECT_EQ(tovGetLiveVertexBufferCount(), live + 1);
    tovUnloadObjectRow(15);
    EXPECT_EQ(tovGetObjectFileRow(15)->modelData, nullptr) << "empty at once";
    EXPECT_EQ(manager->mPendingCount(), 1);
    tov3DManagerFrameStep();
    // The step above was the first drawn frame. The five steps under the skip must not count, so
    // the step after tovFrameBegin is only the second, and the one after that, the third,
    // releases.
    tovSetDrawSkip();
    for (int skipped = 0; skipped < 5; ++skipped) tov3DManagerFrameStep();
    tovFrameBegin();
    tov3DManagerFrameStep();
    EXPECT_EQ(tovGetLiveVertexBufferCount(), live + 1) << "two drawn frames: still held";
    tov3DManagerFrameStep();
    EXPECT_EQ(manager->mPendingCount(), 0);
    EXPECT_EQ(tovGetLiveVertexBufferCount(), live);
    EXPECT_EQ(file, copy) << "the caller's image is neither freed nor changed";
}

TEST_F(Tov3DManagerTest, ASecondUnloadOverTheSameBlockRestartsItsEntry) {
    const std::vector<uint8_t> file = fixtures::WriteObf(fixtures::SmallObfSpec());
    const int32_t live = tovGetLiveVertexBufferCount();
    ASSERT_TRUE(tovBuildObjectRowFromImage(file.data(), file.size(), 2));
    tovUnloadObjectRow(2);
    // Two of the three frames are used up here. If the second unload kept the old count, one more
    // step would release the entry; the restart makes it three again.
    tov3DManagerFrameStep();
    tov3DManagerFrameStep();
    ASSERT_TRUE(tovBuildObjectRowFromImage(file.data(), file.size(), 2));
    tovUnloadObjectRow(2);
    EXPECT_EQ(manager->mPendingCount(), 1);
    EXPECT_EQ(stepsUntilReleased(), 3);
    EXPECT_EQ(tovGetLiveVertexBufferCount(), live);
    // A different row over the same block is an entry of its own.
    ASSERT_TRUE(tovBuildObjectRowFromImage(file.data(), file.size(), 2));
    // Both rows point at the same image, so the block alone cannot identify an entry. Unloaded
    // together, the two entries also run out on the same step.
    ASSERT_TRUE(tovBuildObjectRowFromImage(file.data(), file.size(), 4));
    manager->mUnloadAll();
    EXPECT_EQ(manager->mPendingCount(), 2);
    EXPECT_EQ(stepsUntilReleased(), 3);
    EXPECT_EQ(tovGetLiveVertexBufferCount(), live);
}

TEST_F(Tov3DManagerTest, APackedFileBuildsARowThatOwnsItsData) {
    fixtures::ObfSpec spec = fixtures::SmallObfSpec();
    const std::vector<uint8_t> plain = fixtures::WriteObf(spec);
    // The packed form carries four bytes ahead of the LZS stream, so the three-byte input tried
    // further down ends before any stream begins.
    std::vector<uint8_t> packed = {0, 0, 0, 0};
    const std::vector<uint8_t> stream = fixtures::EncodeLzs(plain);
    packed.insert(packed.end(), stream.begin(), stream.end());
    ASSERT_TRUE(manager->mBuildFromCompressed(packed.data(), packed.size(), 9));
    const stcObfFile* row = manager->mGetRow(9);
    // Here the unpacked block belongs to the row, unlike a row built over a caller's image, where
    // the flag is 0.
    EXPECT_EQ(row->ownsData, 1);
    EXPECT_EQ(row->vertexCount, 6u);
    EXPECT_EQ(std::memcmp(row->modelData, plain.data() + 48, plain.size() - 48), 0);
    EXPECT_TRUE(manager->mIsLoaded(9));
    EXPECT_TRUE(manager->mIsIdle());
    manager->mReleaseRow(9);
    // The row reads as unloaded at once, although its data stays on the pending list for three
    // more steps.
    EXPECT_EQ(manager->mLoadState(9), -1);
    EXPECT_FALSE(manager->mIsLoaded(9));
    EXPECT_EQ(stepsUntilReleased(), 3);
    // Damaged streams and damaged files inside sound streams both fail.
    std::vector<uint8_t> truncated(packed.begin(), packed.end() - 3);
    EXPECT_FALSE(manager->mBuildFromCompressed(truncated.data(), truncated.size(), 9));
    std::vector<uint8_t> bad = plain;
    // The stream itself unpacks properly, so the refusal has to come from checking the file inside
    // it; the versions built in these tests are 1 and 2.
    bad[4] = 7;  // version
    std::vector<uint8_t> badPacked = {0, 0, 0, 0};
    const std::vector<uint8_t> badStream = fixtures::EncodeLzs(bad);
    badPacked.insert(badPacked.end(), badStream.begin(), badStream.end());
    EXPECT_FALSE(manager->mBuildFromCompressed(badPacked.data(), badPacked.size(), 9));
    EXPECT_FALSE(manager->mBuildFromCompressed(packed.data(), 3, 9));
    EXPECT_EQ(manager->mGetRow(9)->modelData, nullptr);
}

TEST_F(Tov3DManagerTest, TheNodePoolHandsOutEveryUnitOnceAndFindsAFreedOne) {
    ASSERT_EQ(manager->mNodeCapacity(), 5u);
    // Each byte is checked, the 100 spare ones included, so mInit has to clear the full size it
    // was given and not just the five units.
    for (uint8_t byte : pool) ASSERT_EQ(byte, 0) << "zero-filled";
    std::vector<uint8_t*> nodes;
    for (int i = 0; i < 5; ++i) {
        auto* node = static_cast<uint8_t*>(manager->mAllocNode());
        ASSERT_NE(node, nullptr) << i;
        EXPECT_EQ((node - pool.data()) % kTovModelNodeUnit, 0);
        nodes.push_back(node);
    }
    EXPECT_EQ(manager->mAllocNode(), nullptr) << "full";
    EXPECT_EQ(manager->mNodesInUse(), 5u);
    // Freeing has to wipe these bytes, as the zero read back below shows; otherwise a later owner
    // would start with the old links.
    std::memset(nodes[2], 0x55, 16);  // parent and next set by a model
    manager->mFreeNode(nodes[2]);
    manager->mFreeNode(nodes[2]);  // twice: counted once
    EXPECT_EQ(manager->mNodesInUse(), 4u);
    EXPECT_EQ(U32(nodes[2]), 0u);
    // With the other four units in use, the only place left is the freed one in the middle, so the
    // search must find a hole and not just extend past the last node.
    EXPECT_EQ(manager->mAllocNode(), nodes[2]);
    EXPECT_EQ(manager->mAllocNode(), nullptr);
    // Without a pool there are no nodes.
    clsTov3DManager* bare = new clsTov3DManager();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->mAllocNode(), nullptr);
    // Each shared index is expected to equal its own position; 65535 is the last one that 16 bits
    // can hold.
    EXPECT_EQ(bare->mSharedIndices()[65535], 65535);
    delete bare;
}

}  // namespace
}  // namespace tov3dmanager_test
