// Effect drawing without a device: which nodes become items, of which list,
// with which passes and program inputs; batching; emitters that lose their
// node; and the tables of blend presets and state nibbles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumet/draw_item.h"
#include "tests/lumet/lumet_update_fixture.h"

namespace {

using namespace Zant::Lumet;
using fixtures::LumetKeyDesc;
using fixtures::LumetNodeDesc;
using lumet_test::Key;
using lumet_test::LumetUpdate;

const std::vector<fixtures::LumetMarkerDesc> kLong = {{0, 0, 0, 0}, {1000, 8, 0, 0}};

TEST(LumetDrawTables, BlendPresetsAndStateNibbles) {
    const int32_t presets[8] = {1, 2, 3, 4, 0, 0, 0, 0};
    for (uint8_t d = 0; d < 8; ++d) EXPECT_EQ(LumetBlendPreset(d), presets[d]) << int(d);
    const uint32_t nibbles[7] = {7, 2, 5, 1, 3, 6, 4};
    for (uint8_t k = 0; k < 7; ++k) EXPECT_EQ(LumetStateNibble(k), nibbles[k]) << int(k);
}

struct ItemCase {
    const char* name;
    int32_t resource;      // key resource index
    uint16_t flags;        // key flags
    uint8_t draw[7];       // key bytes 137 to 143
    int32_t list;          // 0 main, 1 second, 2 not drawn
    uint8_t maskPass;
    uint8_t passFlags;
    uint32_t stateBits;    // state word bits 4 to 19
    uint8_t copyBefore;
};

class LumetDrawItems : public LumetUpdate, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(LumetDrawItems, FollowTheKeyBytes) {
    const ItemCase& c = GetParam();
    fixtures::LumetAnimationDesc a;
    a.entries = {{1, 0, 0, kLong}};
    LumetKeyDesc k = Key(0);
    k.resource = c.resource;
    k.flags = c.flags;
    for (int i = 0; i < 7; ++i) k.draw[i] = c.draw[i];
    a.nodes = {LumetNodeDesc{9, -1, -1, {k}}};
    load(a);
    frameAt(0);
    ASSERT_EQ(player->drawNodeCount(), 1);
    CLumetDrawItem item;
    EXPECT_EQ(player->buildDrawItem(player->drawNode(0), &item), c.list);
    if (c.list != 2) {
        EXPECT_EQ(item.maskPass, c.maskPass);
        EXPECT_EQ(item.passFlags, c.passFlags);
        EXPECT_EQ(item.stateWord & 0xFFFF0u, c.stateBits);
        EXPECT_EQ(item.copyBefore, c.copyBefore);
        EXPECT_EQ(item.vertexCount, 4);
        EXPECT_EQ(item.indexCount, 6);
        EXPECT_EQ(item.stateWord & 3u, 1u);  // attribute U from the root attributes
    }
    item.release();
}

INSTANTIATE_TEST_SUITE_P(
    Table, LumetDrawItems,
    ::testing::Values(ItemCase{"NoTextureNotDrawn", -1, 0, {0, 0, 0, 0, 0, 0, 0}, 2, 0, 0, 0, 0},
                      ItemCase{"AlwaysDrawnFlag", -1, 8, {0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0},
                      ItemCase{"ResourceMinusTwo", -2, 0, {0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0},
                      ItemCase{"ReadsTheAlphaMask", -2, 0, {9, 0, 0, 0, 0, 0, 0}, 0, 0, 1, 0, 0},
                      ItemCase{"WritesTheMask", -2, 0, {8, 0, 0, 0, 0, 0, 0}, 0, 16, 0, 0, 0},
                      ItemCase{"ClearsAndWritesTheMask", -2, 0, {8, 0, 1, 0, 0, 0, 0}, 0, 17, 0, 0, 0},
                      ItemCase{"StateSwitchWithExtraBit", -2, 0, {3, 1, 0, 0, 0, 0, 0}, 0, 0, 0x10, 0x20010, 0},
                      ItemCase{"StateSwitchNibbleOnly", -2, 0, {0, 2, 0, 0, 0, 0, 0}, 0, 0, 0x10, 0x20070, 0},
                      ItemCase{"DistortionReadsTheCopy", -2, 0, {0, 0, 0, 0, 0, 1, 1}, 0, 0, 0x40, 0, 1},
                      ItemCase{"DistortionAfterwards", -2, 0, {0, 0, 0, 0, 0, 1, 2}, 1, 0, 0x40, 0, 0}),
    [](const ::testing::TestParamInfo<ItemCase>& info) { return std::string(info.param.name); });

TEST_F(LumetUpdate, HiddenAndTransparentPlayersDrawNothingButCountAsDisplayed) {
    fixtures::LumetAnimationDesc a;
    a.entries = {{1, 0, 0, kLong}};
    LumetKeyDesc k = Key(0);
    k.resource = -2;
    a.nodes = {LumetNodeDesc{9, -1, -1, {k}}};
    load(a);
    frameAt(0);
    player->draw(0xFFFFFFFFu);
    EXPECT_EQ(player->mMainItems.size(), 1u);
    player->mColour[3] = 0.0f;
    player->draw(0xFFFFFFFFu);
    EXPECT_TRUE(player->mMainItems.empty());
    EXPECT_EQ(player->mDisplayedThisFrame, 1);
    player->mColour[3] = 1.0f;
    player->mDrawMask = 2;
    player->mDisplayedThisFrame = 0;
    player->draw(1);
    EXPECT_TRUE(player->mMainItems.empty());
    EXPECT_EQ(player->mDisplayedThisFrame, 1);
}

TEST_F(LumetUpdate, BatchingMergesRunsOfEqualItems) {
    fixtures::LumetAnimationDesc a;
    a.entries = {{1, 0, 0, kLong}};
    LumetKeyDesc k = Key(0), other = Key(0);
    k.resource = other.resource = -2;
    other.draw[0] = 3;  // another state word: starts a run of its own
    a.nodes = {LumetNodeDesc{1, -1, 1, {k}}, LumetNodeDesc{2, -1, 2, {k}}, LumetNodeDesc{3, -1, -1, {other}}};
    load(a);
    player->mBatch = 1;
    frameAt(0);
    player->draw(0xFFFFFFFFu);
    // Walk order registers the last sibling first: the other node, then the
    // two equal ones, merged into the first of them.
    ASSERT_EQ(player->mMainItems.size(), 3u);
    EXPECT_EQ(player->mMainItems[0].vertexCount, 4);
    const CLumetDrawItem& run = player->mMainItems[1];
    EXPECT_EQ(run.vertexCount, 8);
    EXPECT_EQ(run.indexCount, 12);
    // The second quad's indices follow the first quad's four vertices.
    EXPECT_EQ(run.indices[6], run.indices[0] + 4);
    EXPECT_EQ(player->mMainItems[2].vertexCount, 0);
}

TEST_F(LumetUpdate, AnEmitterThatLosesItsNodeDrawsUntilItsParticlesAreGone) {
    fixtures::LumetAnimationDesc a;
    a.entries = {{1, 0, 0, kLong}};
    LumetKeyDesc on = Key(0), off = Key(5);
    on.resource = 1;
    on.params[4] = on.params[5] = 100;  // time and rate scale 1
    off.resource = -1;
    a.nodes = {LumetNodeDesc{4, -1, -1, {on, off}}};
    fixtures::LumetEmitterDesc e;
    e.rate = 60;
    e.duration = 100;
    e.base[0][0] = 0.1f;  // particles live a tenth of a second
    load(a, {{"em", fixtures::kLumetBlockEmitter, fixtures::LumetEmitterRecordsBody({e}, 100.0f)}});
    for (float t : {0.0f, 1.0f, 2.0f, 3.0f}) {
        frameAt(t);
        player->draw(0xFFFFFFFFu);
    }
    ASSERT_EQ(player->mAttached.size(), 1u);
    CLumetEfctPlayer* emitter = player->mAttached.begin()->second.emitter;
    EXPECT_GT(emitter->particleCount(), 0);
    EXPECT_EQ(player->mMainItems.size(), 1u);  // the emitter's item
    frameAt(5);  // the node's key no longer names the emitter
    player->draw(0xFFFFFFFFu);
    EXPECT_TRUE(player->mAttached.empty());
    ASSERT_EQ(player->mDetached.size(), 1u);
    EXPECT_EQ(emitter->mState, 2);
    int frames = 0;
    while (!player->mDetached.empty() && frames < 60) {
        frameAt(6);
        player->draw(0xFFFFFFFFu);
        ++frames;
    }
    EXPECT_TRUE(player->mDetached.empty());
    EXPECT_GT(frames, 1);
    EXPECT_EQ(emitter->particleCount(), 0);
    EXPECT_EQ(emitter->mRefCount.load(), 0);
}

}  // namespace
