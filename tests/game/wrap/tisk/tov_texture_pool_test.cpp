// The texture pool without a device: its limit, the order of takes and
// releases, and the entry points when it is exhausted.

#include <gtest/gtest.h>

#include <vector>

#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture_create.h"

namespace {

// Checks how the pool hands out and takes back its fixed array of texture objects, with no
// graphics device started. The fixture makes a new pool for each of its tests and destroys it
// afterwards, so slot numbers and counts start from nothing. The tests fill the pool, release in
// odd ways and look at what a reused slot still holds. The two tests at the end use no fixture,
// because they need the global pool pointer to be null when they begin.
class TexturePoolTest : public testing::Test {
protected:
    void SetUp() override {
        tovCreateTexturePool();
        ASSERT_NE(g_TexturePool, nullptr);
        ASSERT_NE(g_TexturePool->mTextures, nullptr);
    }
    void TearDown() override { tovDestroyTexturePool(); }
};

TEST_F(TexturePoolTest, TakesAllThenNullThenTheOneGivenBack) {
    std::vector<clsTovTexture*> taken;
    for (int32_t i = 0; i < clsTovTexturePool::kCapacity; ++i) {
        clsTovTexture* texture = g_TexturePool->mTake();
        ASSERT_NE(texture, nullptr) << i;
        // A new pool hands out its slots in ascending order, so take i returns slot i.
        EXPECT_EQ(texture->mPoolIndex, i);
        taken.push_back(texture);
    }
    EXPECT_EQ(g_TexturePool->mGetUsedCount(), 16384);
    EXPECT_EQ(g_TexturePool->mTake(), nullptr);
    tovReleaseTexture(taken[77]);
    tovReleaseTexture(taken[5]);
    // Slot 77 was given back before slot 5, yet 5 comes out first, so free slots are not served
    // oldest first. The third take gives null again, as only two were returned.
    EXPECT_EQ(g_TexturePool->mTake(), taken[5]);
    EXPECT_EQ(g_TexturePool->mTake(), taken[77]);
    EXPECT_EQ(g_TexturePool->mTake(), nullptr);
}

TEST_F(TexturePoolTest, EveryEntryPointCopesWithAnExhaustedPool) {
    for (int32_t i = 0; i < clsTovTexturePool::kCapacity; ++i) ASSERT_NE(tovNewEmptyTexture(), nullptr);
    const uint8_t data[64] = {};
    EXPECT_EQ(tovCreateTexture(data, kTovTextureTxf, "full", 0, sizeof data), nullptr);
    // Type 7 with null data would give an empty texture while slots are left, so the null here is
    // due to the full pool.
    EXPECT_EQ(tovCreateTexture(nullptr, 7, "full", 0, 0), nullptr);
    EXPECT_EQ(tovNewEmptyTexture(), nullptr);
    EXPECT_EQ(tovNewRenderTargetTexture(0, 960, 544, "full"), nullptr);
    EXPECT_EQ(tovNewTextureFromEngine({}), nullptr);
    // What the callers then hand on does nothing.
    tovReleaseTexture(nullptr);
    tovLoadTextureImage(nullptr, data, sizeof data, "full");
    EXPECT_FALSE(tovCreateTextureZtt(nullptr, data, sizeof data, "full"));
    EXPECT_FALSE(tovCreateTextureTxf(nullptr, data, sizeof data, "full", 0));
    EXPECT_FALSE(tovCreateTexturePalette(nullptr, data, sizeof data, "full"));
    EXPECT_FALSE(tovCreateRenderTargetTexture(nullptr, 0, "full"));
    // The count is still full, so neither the failed takes nor the release of null changed it.
    EXPECT_EQ(g_TexturePool->mGetUsedCount(), 16384);
}

TEST_F(TexturePoolTest, ReleaseIgnoresForeignPointersAndSecondReleases) {
    clsTovTexture* a = g_TexturePool->mTake();
    clsTovTexture* b = g_TexturePool->mTake();
    // A real texture object, but on the stack and not in the pool's array, so its release must not
    // touch the count.
    clsTovTexture outside;
    tovReleaseTexture(&outside);
    // Inside the array but not an object's start.
    tovReleaseTexture(reinterpret_cast<clsTovTexture*>(reinterpret_cast<char*>(a) + 4));
    EXPECT_EQ(g_TexturePool->mGetUsedCount(), 2);
    tovReleaseTexture(a);
    tovReleaseTexture(a);
    EXPECT_EQ(g_TexturePool->mGetUsedCount(), 1);
    EXPECT_EQ(g_TexturePool->mTake(), a);
    // Had the second release put the slot on offer twice, this take would return it again and two
    // owners would share one object.
    EXPECT_NE(g_TexturePool->mTake(), a);
    EXPECT_EQ(g_TexturePool->mContains(b), 1);
    EXPECT_EQ(g_TexturePool->mContains(&outside), 0);
    EXPECT_EQ(g_TexturePool->mContains(&g_TexturePool->mTextures[clsTovTexturePool::kCapacity - 1]), 1);
    // The address one past the last slot is the upper bound and must count as outside.
    EXPECT_EQ(g_TexturePool->mContains(&g_TexturePool->mTextures[clsTovTexturePool::kCapacity]), 0);
}

TEST_F(TexturePoolTest, FreshObjectsAndTheEmptyTextureTypes) {
    clsTovTexture fresh;
    EXPECT_EQ(fresh.mGetFrameCount(), 0);
    EXPECT_EQ(fresh.mRenderTarget, nullptr);
    EXPECT_EQ(fresh.mPendingLoad, nullptr);
    EXPECT_EQ(fresh.mWidth, 0);
    EXPECT_EQ(fresh.mCaptureKind, 0);
    EXPECT_EQ(fresh.mFilter, 1);

    // A taken object is cleared by the entry points, whatever it held before.
    clsTovTexture* texture = g_TexturePool->mTake();
    // These values are left in the slot on purpose. The loop below gets the same slot back and
    // must find them reset.
    texture->mFilter = 0;
    texture->mCaptureKind = 2;
    texture->mWidth = 5;
    tovReleaseTexture(texture);
    const uint8_t data[4] = {};
    // Two type numbers that make no frames and one known type without data; each must still give
    // an empty texture.
    for (const auto& [type, hasData] : {std::pair{7, true}, std::pair{-1, true}, std::pair{0, false}}) {
        clsTovTexture* made = tovCreateTexture(hasData ? data : nullptr, type, "none", 0, sizeof data);
        // The checks on cleared fields mean something only if this is the very slot that was
        // dirtied.
        ASSERT_EQ(made, texture) << type;
        EXPECT_EQ(made->mGetFrameCount(), 0) << type;
        EXPECT_EQ(made->mFilter, 1) << type;
        EXPECT_EQ(made->mCaptureKind, 0) << type;
        EXPECT_EQ(made->mWidth, 0) << type;
        // Dirtied again for the next round. The values of the last round are the ones the empty
        // texture is checked for after the loop.
        made->mFilter = 0;
        made->mCaptureKind = 1;
        tovReleaseTexture(made);
    }
    // The empty texture leaves capture kind and filter as they were.
    clsTovTexture* empty = tovNewEmptyTexture();
    ASSERT_EQ(empty, texture);
    EXPECT_EQ(empty->mFilter, 0);
    EXPECT_EQ(empty->mCaptureKind, 1);
}

TEST(TexturePoolWithoutPoolTest, GraphicsStartUpMakesThePoolAndShutDownDestroysIt) {
    // Holds only if whatever ran before has destroyed its pool and cleared the pointer.
    ASSERT_EQ(g_TexturePool, nullptr);
    tovGraphicsInit();
    ASSERT_NE(g_TexturePool, nullptr);
    EXPECT_NE(tovNewEmptyTexture(), nullptr);
    // One texture is still taken here, so shut-down has to manage with a pool in use.
    tovGraphicsTerm();
    EXPECT_EQ(g_TexturePool, nullptr);
}

TEST(TexturePoolWithoutPoolTest, EntryPointsReturnNull) {
    ASSERT_EQ(g_TexturePool, nullptr);
    // With no pool at all the entry points answer as they do for a full one, with null.
    EXPECT_EQ(tovNewEmptyTexture(), nullptr);
    EXPECT_EQ(tovCreateTexture(nullptr, 0, "x", 0, 0), nullptr);
    tovReleaseTexture(nullptr);
}

}  // namespace
