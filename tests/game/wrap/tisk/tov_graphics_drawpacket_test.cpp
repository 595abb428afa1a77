// Draw packets without a device: keys, queue, culling, the walk with its
// post-effect boundary, execution into a recording renderer, resource sets.
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/job.h"
#include "gra/gra_buffer.h"
#include "gra/gra_mesh.h"
#include "gra/gra_shader_param.h"
#include "gra/gra_shader_resource_buffer.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "tests/game/wrap/tisk/packet_fixture.h"

using packet_test::g_Events;
using packet_test::PacketTest;
using packet_test::ProgramId;
using packet_test::WhichProgram;
using Zant::Gra::Renderer::CGraRenderCommand;

namespace {

// --- Keys ----------------------------------------------------------------------

TEST(DrawPacketKey, DepthBits) {
    // Depth given to the function and the 32-bit pattern expected back. Patterns are compared as
    // unsigned integers, so a smaller one is drawn earlier.
    struct Case {
        float depth;
        uint32_t bits;
    };
    // Depths without a sign bit come back complemented with the top bit set, which reverses their
    // order; depths with the sign bit keep their float pattern. For 0.5 the float is 0x3f000000
    // and its complement 0xc0ffffff. Zero and minus zero therefore land far apart, at 0xffffffff
    // and 0x80000000.
    const Case cases[] = {
        {0.0f, 0xffffffffu},                   // nearest non-negative depth sorts last
        {1.0f, 0xc07fffffu},                   // complement of 0x3f800000 with the top bit
        {0.5f, 0xc0ffffffu},                   // smaller than 1.0: drawn later
        {65535.0f / 65536.0f, ~0x3f7fff00u | 0x80000000u},
        {-0.0f, 0x80000000u},                  // sign set: pattern unchanged
        {-1.0f, 0xbf800000u},
        {-4.0f, 0xc0800000u},
        {std::numeric_limits<float>::infinity(), ~0x7f800000u},
    };
    for (const Case& c : cases) EXPECT_EQ(tovDepthSortBits(c.depth), c.bits) << c.depth;
    // Among non-negative depths a larger one sorts earlier.
    EXPECT_LT(tovDepthSortBits(0.75f), tovDepthSortBits(0.25f));
    // The ranges overlap: -1 < +1 < -4.
    EXPECT_LT(tovDepthSortBits(-1.0f), tovDepthSortBits(1.0f));
    // As patterns the three are 0xbf800000 for -1, 0xc07fffff for +1 and 0xc0800000 for -4. Mixing
    // signs within one layer therefore gives neither a near-to-far nor a far-to-near order, and
    // the sort test below depends on exactly this sequence.
    EXPECT_LT(tovDepthSortBits(1.0f), tovDepthSortBits(-4.0f));
}

// The key packs the layer into bits 48-63, the depth pattern into bits 16-47 and the number of
// packets already queued into bits 0-15. Comparing whole keys thus compares layer first, then
// depth, and lets the queue position settle ties.
TEST_F(PacketTest, SortKeyHoldsLayerDepthAndQueuePosition) {
    struct Case {
        uint16_t layer;
        uint32_t depthBits;
        uint64_t queued;  // packets queued before the key is made
        uint64_t key;
    };
    // Fourth row: layer 0x6000 shifted up by 48, pattern 0xbf800000 shifted up by 16 and three
    // packets queued before give 0x6000bf8000000003. The last row fills layer and depth completely
    // to show that neither spills into its neighbour.
    const Case cases[] = {
        {0x0000, 0x00000000u, 0, 0x0000000000000000ull},
        {0x7000, 0x00000000u, 0, 0x7000000000000000ull},
        {0xb000, 0xc07fffffu, 0, 0xb000c07fffff0000ull},
        {0x6000, 0xbf800000u, 3, 0x6000bf8000000003ull},
        {0xffff, 0xffffffffu, 7, 0xffffffffffff0007ull},
    };
    for (const Case& c : cases) {
        // The position part comes from the live queue count, so packets left from the previous row
        // would shift the low 16 bits of this one.
        tovDropPackets();
        for (uint64_t i = 0; i < c.queued; ++i) queue(18, 0, 0.5f);
        EXPECT_EQ(tovMakeSortKey(c.layer, c.depthBits), c.key) << std::hex << c.layer;
    }
}

// Layer 0x050 comes first, ordered -1, +1, -4 by the overlapping depth patterns. In layer 0x100
// the depths run 0.75, 0.5, 0.5, 0.25, and the two equal ones keep queue order because their
// positions, 0 and 3, are the lowest part of the key. Layer 0x200 is last although its depth of
// 0.9 is the largest in the two upper layers.
TEST_F(PacketTest, SortOrdersByLayerThenDepthThenQueueOrder) {
    // Tag, layer, depth; the expected order below.
    queueTagged("far-equal-1", 0x100, 0.5f);
    queueTagged("top-layer", 0x200, 0.9f);
    queueTagged("near", 0x100, 0.25f);
    queueTagged("far-equal-2", 0x100, 0.5f);
    queueTagged("plus-one", 0x050, 1.0f);
    queueTagged("minus-four", 0x050, -4.0f);
    queueTagged("minus-one", 0x050, -1.0f);
    queueTagged("far", 0x100, 0.75f);
    tovFlushPackets();
    const std::vector<std::string> expected = {
        "draw:minus-one", "draw:plus-one", "draw:minus-four", "draw:far",   "draw:far-equal-1",
        "draw:far-equal-2", "draw:near",   "draw:top-layer", "post",  // all below 0x7000
    };
    EXPECT_EQ(g_Events, expected);
}

// --- Queue ---------------------------------------------------------------------------

TEST_F(PacketTest, The5121stPacketIsNotQueuedNorDrawn) {
    // Keeps each pointer the helper returns, including the one for the packet over the limit, so
    // that the last queue slot can be compared with the packet that should be in it.
    std::vector<stcDrawPacket*> packets;
    for (int i = 0; i < kTovPacketQueueSize + 1; ++i) packets.push_back(queue(4, 0x100, 0.5f));
    ASSERT_EQ(manager().mGetQueuedCount(), uint64_t{kTovPacketQueueSize});
    EXPECT_EQ(manager().mGetQueued(kTovPacketQueueSize - 1), packets[kTovPacketQueueSize - 1]);
    // Nothing past the queue was written: the fields behind it are as built.
    EXPECT_EQ(manager().mGetStoreHandedOut(), 0u);
    // Still the start-up size: sets are taken from the pool at flush time, not when a packet is
    // queued.
    EXPECT_EQ(manager().mGetPoolSize(4, 0), 100);
    tovFlushPackets();
    // Each queued packet draws although the kind 4 pool starts with 100 sets, so the pool has to
    // grow during the walk.
    EXPECT_EQ(draws().size(), size_t{kTovPacketQueueSize});
    EXPECT_EQ(manager().mGetQueuedCount(), 0u);
}

// Running out of store is reported by a null result and leaves the handed-out count as it was, so
// a caller has to test the pointer before filling the packet.
TEST_F(PacketTest, AllocPacketFromTheEmptyStoreGivesNull) {
    EXPECT_EQ(tovAllocPacket(), nullptr);
    EXPECT_EQ(manager().mGetStoreHandedOut(), 0u);
}

TEST_F(PacketTest, FlushAndDropEmptyTheQueue) {
    // Both ways of ending a scene must leave the same bookkeeping: queue empty, store count at
    // zero, and the scene's packet count of 2 remembered. Only their drawing differs, which the
    // total after the loop shows, since the recording is not restarted between the two passes.
    for (const bool flush : {true, false}) {
        queue(18, 0x100, 0.5f);
        queue(4, 0x100, 0.5f);
        if (flush) {
            tovFlushPackets();
        } else {
            tovDropPackets();
        }
        EXPECT_EQ(manager().mGetQueuedCount(), 0u) << flush;
        EXPECT_EQ(manager().mGetStoreHandedOut(), 0u) << flush;
        EXPECT_EQ(tovGetLastScenePacketCount(), 2) << flush;
    }
    // Dropped packets draw nothing; the flushed two did.
    EXPECT_EQ(draws().size(), 2u);
    // An empty drop only waits.
    EXPECT_EQ(tovDropPackets(), 0);
    // The drop must leave the suspend flag clear; while it is set, culling jobs return without
    // writing their result, as a later test shows.
    EXPECT_EQ(g_PacketCullingSuspended, 0);
}

// --- Kinds ----------------------------------------------------------------------------

TEST_F(PacketTest, OnlyKinds1To22Draw) {
    struct Case {
        int8_t kind;
        size_t draws;
    };
    // The kind is a signed byte, so both ends of its range are tried next to the limits 0, 1, 22
    // and 23. A kind outside 1 to 22 is accepted into the queue and skipped at draw time.
    const Case cases[] = {
        {-128, 0}, {-1, 0}, {0, 0}, {1, 1},  {4, 1},  {5, 1},  {12, 1}, {13, 1},  {14, 1},
        {15, 1},   {16, 1}, {18, 1}, {20, 1}, {21, 1}, {22, 1}, {23, 0}, {100, 0}, {127, 0},
    };
    for (const Case& c : cases) {
        // Starts a new recording, so that the count below belongs to this row alone.
        renderer->beginFrame();
        queue(c.kind, 0x100, 0.5f);
        tovFlushPackets();
        // The cast to int makes a failure print the kind as a number; an int8_t would be streamed
        // as a character.
        EXPECT_EQ(draws().size(), c.draws) << int{c.kind};
    }
}

// Kinds up to 12 use program group 0 with index kind - 1; kinds from 13 use group 1, where 13 to
// 18 subtract 13 and 20 to 22 subtract 14. Kind 5 gives index 4, kind 16 index 3 and kind 22 index
// 8.
TEST_F(PacketTest, KindAndBlendSelectProgramAndVariant) {
    struct Case {
        int8_t kind;
        uint16_t blendType;
        ProgramId program;
    };
    // The third number of a program is its blend variant. Types 0 to 5, and 6 in group 1, select
    // the variant of the same number; the larger types tried here, 7 and 9, fall back to variant
    // 1.
    const Case cases[] = {
        {4, 0, {0, 3, 0}},  {4, 1, {0, 3, 1}},  {5, 2, {0, 4, 2}},  {1, 3, {0, 0, 3}},  {12, 4, {0, 11, 4}},
        {4, 5, {0, 3, 5}},  {4, 7, {0, 3, 1}},  {13, 0, {1, 0, 0}}, {14, 1, {1, 1, 1}}, {15, 2, {1, 2, 2}},
        {16, 6, {1, 3, 6}}, {18, 4, {1, 5, 4}}, {18, 9, {1, 5, 1}}, {20, 5, {1, 6, 5}}, {21, 3, {1, 7, 3}},
        {22, 1, {1, 8, 1}}, {22, 0, {1, 8, 0}},
    };
    for (const Case& c : cases) {
        renderer->beginFrame();
        stcDrawPacket* packet = queue(c.kind, 0x100, 0.5f);
        // The packet already waits in the queue. Its state is read at the flush, so changes made
        // between queueing and flushing take effect.
        packet->mState.mBlendType = c.blendType;
        tovFlushPackets();
        const auto recorded = draws();
        ASSERT_EQ(recorded.size(), 1u) << int{c.kind};
        EXPECT_EQ(WhichProgram(recorded[0]->parameterBuffer->shader.get()), c.program)
            << int{c.kind} << " blend " << c.blendType;
    }
    // The engine's 2D programs have no subtractive variant: no shader, no draw.
    renderer->beginFrame();
    // Group 0 stops at variant 5, while kind 16 with the same type 6 does draw in the table above.
    // A missing program skips the packet instead of falling back to another variant.
    queue(4, 0x100, 0.5f)->mState.mBlendType = 6;
    tovFlushPackets();
    EXPECT_TRUE(draws().empty());
}

TEST_F(PacketTest, RenderStateBlockReachesTheRendererWords) {
    struct Case {
        stcDrawRenderState state;
        uint32_t word0Low;  // bits 0-7
        uint32_t blend;     // bits 2-4 of word 1
        uint32_t winding;
        uint32_t cull;
    };
    // In the low byte the first state value adds 0x10, the second 0x40, and the third fills the
    // lowest bits. Row one gives 0x10 + 0x40 + 3 = 0x53, and row three, with its first value 0,
    // gives 0x40 + 7 = 0x47. The fourth value appears as the client mode, the sixth as winding and
    // the seventh as cull mode.
    const Case cases[] = {
        {{1, 1, 3, 0, 0, 0, 0, 0, 1, 1, 0}, 0x53, 0, 0, 0},
        {{1, 0, 1, 1, 1, 0, 2, 0, 1, 1, 0}, 0x11, 1, 0, 2},
        {{0, 1, 7, 1, 2, 1, 1, 0, 1, 1, 0}, 0x47, 1, 1, 1},
        {{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0}, 0x00, 0, 0, 0},
    };
    for (const Case& c : cases) {
        renderer->beginFrame();
        // A recognisable pattern in the upper half shows that the block is merged into the word
        // the renderer already has, not written over it.
        renderer->renderState.word[0] = 0xabcd0000u;
        stcDrawPacket* packet = queue(18, 0x100, 0.5f);
        packet->mState = c.state;
        tovFlushPackets();
        const auto recorded = draws();
        ASSERT_EQ(recorded.size(), 1u);
        const auto& state = recorded[0]->state;
        EXPECT_EQ(state.word[0] & 0xffu, c.word0Low);
        EXPECT_EQ(state.word[0] & 0xffff0000u, 0xabcd0000u);  // other bits untouched
        EXPECT_EQ(state.clientMode(), c.blend);
        EXPECT_EQ(state.winding(), c.winding);
        EXPECT_EQ(state.cullMode(), c.cull);
        // This word is the same for all rows, so it does not depend on the values that vary
        // between them.
        EXPECT_EQ(state.word[2], 0x01000007u);
    }
}

// --- Culling ---------------------------------------------------------------------------

struct CullCase {
    // One culling input: the packet's kind, its vertex positions as x and y, and the flag expected
    // after the job. The name is printed on failure.
    const char* name;
    int8_t kind;
    std::vector<std::pair<float, float>> xy;
    uint8_t culled;
};

// Writes x, y and a fixed depth at a stride of six floats and leaves the other three as the caller
// set them. The store needs room for 6 * xy.size() floats. The packet keeps only the pointer, so
// the store must stay alive until the culling job and the flush are over.
void FillVertices(stcDrawPacket* packet, const std::vector<std::pair<float, float>>& xy, float* store) {
    for (size_t i = 0; i < xy.size(); ++i) {
        store[i * 6] = xy[i].first;
        store[i * 6 + 1] = xy[i].second;
        store[i * 6 + 2] = 0.5f;
    }
    packet->mVertices = store;
    packet->mVertexCount = static_cast<uint32_t>(xy.size());
}

TEST_F(PacketTest, CullingCases) {
    // A packet is culled when all its vertices lie beyond the same edge of the -1 to 1 square. In
    // "off in corners only" each vertex is outside, but no edge has all four beyond it, so the
    // packet stays. The comparison is strict: x = -1.0 counts as inside. No vertices means culled,
    // and kinds 17 and 18 are kept wherever they are.
    const CullCase cases[] = {
        {"wholly left", 15, {{-1.5f, 0.5f}, {-1.1f, 0.5f}, {-1.5f, -0.5f}, {-1.1f, -0.5f}}, 1},
        {"wholly right", 15, {{1.01f, 0.5f}, {2.0f, 0.5f}, {1.01f, -0.5f}, {2.0f, -0.5f}}, 1},
        {"wholly above", 13, {{0.0f, 1.5f}, {0.5f, 1.5f}, {0.0f, 1.2f}, {0.5f, 1.2f}}, 1},
        {"wholly below", 14, {{0.0f, -1.5f}, {0.5f, -1.5f}, {0.0f, -1.2f}, {0.5f, -1.2f}}, 1},
        {"straddles the left edge", 15, {{-1.5f, 0.5f}, {-0.9f, 0.5f}, {-1.5f, -0.5f}, {-0.9f, -0.5f}}, 0},
        {"touches the edge exactly", 15, {{-2.0f, 0.5f}, {-1.0f, 0.5f}, {-2.0f, -0.5f}, {-1.0f, -0.5f}}, 0},
        {"larger than the screen", 15, {{-3.0f, 3.0f}, {3.0f, 3.0f}, {-3.0f, -3.0f}, {3.0f, -3.0f}}, 0},
        {"off in corners only", 13, {{-2.0f, 2.0f}, {2.0f, 2.0f}, {-2.0f, -2.0f}, {2.0f, -2.0f}}, 0},
        {"no vertices", 13, {}, 1},
        {"lit mesh", 17, {{-5.0f, -5.0f}, {-5.0f, -5.0f}, {-5.0f, -5.0f}}, 0},
        {"common sprite", 18, {{-5.0f, -5.0f}, {-5.0f, -5.0f}, {-5.0f, -5.0f}, {-5.0f, -5.0f}}, 0},
    };
    std::vector<std::vector<float>> stores;
    std::vector<stcDrawPacket*> packets;
    for (const CullCase& c : cases) {
        // Growing the outer vector moves the inner ones, which keeps their heap blocks in place,
        // so pointers given to earlier packets stay valid. Each block holds 24 floats, enough for
        // four vertices.
        stores.emplace_back(24, 0.0f);
        stcDrawPacket* packet = queue(c.kind, 0x100, 0.5f);
        FillVertices(packet, c.xy, stores.back().data());
        packet->mCulled = 7;  // submission clears it
        tovSubmitPacketCulling(packet);
        packets.push_back(packet);
    }
    // The flags are written by the worker and may be read only after this wait. Eleven jobs do not
    // fill a batch of 50, so the wait has to cover a partly filled batch too.
    manager().mGetCullingWorker()->waitIdle();
    for (size_t i = 0; i < packets.size(); ++i) EXPECT_EQ(packets[i]->mCulled, cases[i].culled) << cases[i].name;
    // Culled packets are skipped by the walk.
    tovFlushPackets();
    // Six of the eleven rows are kept. The kind 17 packet is among them and counts as an ordinary
    // draw because it has no vertex buffer.
    size_t drawn = 0;
    for (const CullCase& c : cases) drawn += c.culled ? 0 : 1;
    EXPECT_EQ(draws().size(), drawn);
}

// The job is called directly on this thread, so no wait is needed. All four vertices have x = -5,
// which would normally be culled; the odd start value 9 tells "not written" apart from both
// possible results.
TEST_F(PacketTest, ASuspendedCullingJobLeavesItsPacket) {
    float store[24] = {-5, 0, 0, 0, 0, 0, -5, 0, 0, 0, 0, 0, -5, 0, 0, 0, 0, 0, -5, 0, 0, 0, 0, 0};
    stcDrawPacket packet{};
    packet.mKind = 15;
    packet.mVertices = store;
    packet.mVertexCount = 4;
    packet.mCulled = 9;
    g_PacketCullingSuspended = 1;
    tovCullPacket(&packet);
    // The flag is global, so it has to be cleared before the second call, and before later tests,
    // for culling to work again.
    g_PacketCullingSuspended = 0;
    EXPECT_EQ(packet.mCulled, 9);
    tovCullPacket(&packet);
    EXPECT_EQ(packet.mCulled, 1);
}

TEST_F(PacketTest, CullingJobsRunInBatchesOf50) {
    // 49 jobs stay in the batch; the 50th hands them over.
    float store[24] = {-5, 0, 0, 0, 0, 0, -5, 0, 0, 0, 0, 0, -5, 0, 0, 0, 0, 0, -5, 0, 0, 0, 0, 0};
    // 120 jobs make two full batches and leave 20 waiting. The flush must hand over and finish
    // those 20 as well, otherwise their packets would still read 0 and be drawn.
    std::vector<stcDrawPacket*> packets;
    for (int i = 0; i < 120; ++i) {
        stcDrawPacket* packet = queue(15, 0x100, 0.5f);
        // All the packets can share one array because culling only reads the vertices.
        packet->mVertices = store;
        packet->mVertexCount = 4;
        tovSubmitPacketCulling(packet);
        packets.push_back(packet);
    }
    tovFlushPackets();  // waits for all of them before the walk
    for (stcDrawPacket* packet : packets) EXPECT_EQ(packet->mCulled, 1);
    EXPECT_TRUE(draws().empty());
}

// --- The walk -----------------------------------------------------------------------------

TEST_F(PacketTest, PostEffectRunsAtTheBoundary) {
    // Layers to queue and the events expected. The tag is the index in the layer list, so "draw:1"
    // before "draw:0" means that sorting changed the order.
    struct Case {
        const char* name;
        std::vector<uint16_t> layers;
        std::vector<std::string> events;
    };
    // The post effect runs once, before the first packet at 0x7000 or above, provided something
    // below that layer came first. With only lower layers it runs after the last packet. With no
    // lower layer, or an empty queue, it does not run at all.
    const Case cases[] = {
        {"below then at", {0x6fff, 0x7000}, {"draw:0", "post", "draw:1"}},
        {"queued out of order", {0x7000, 0x6fff, 0x8000}, {"draw:1", "post", "draw:0", "draw:2"}},
        {"all at or above", {0x7000, 0x7001, 0xb000}, {"draw:0", "draw:1", "draw:2"}},
        {"all below", {0x0000, 0x6000, 0x6fff}, {"draw:0", "draw:1", "draw:2", "post"}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        g_Events.clear();
        for (size_t i = 0; i < c.layers.size(); ++i) queueTagged(std::to_string(i).c_str(), c.layers[i]);
        tovFlushPackets();
        EXPECT_EQ(g_Events, c.events) << c.name;
        // The flag has to agree with the event list after each flush. It is therefore reset per
        // scene: the "empty" row expects false right after a row that set it.
        EXPECT_EQ(manager().mPostEffectDone(), c.events.end() != std::find(c.events.begin(), c.events.end(), "post"))
            << c.name;
    }
}

// A packet whose texture has capture kind 2 needs the picture as it is before its own draw, so the
// copy comes first; with kind 1 the copy follows the draw. Each kind has its own switch. Culling
// removes the draw but keeps the copy, since later packets may use the captured picture.
TEST_F(PacketTest, CapturesBeforeAndAfterTheirPackets) {
    clsTovTexture frameBuffer, backBuffer, plain;
    frameBuffer.mCaptureKind = 2;
    backBuffer.mCaptureKind = 1;
    struct Case {
        const char* name;
        bool frameBufferOn, backBufferOn;
        clsTovTexture* texture;
        bool culled;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"frame buffer: copy before", true, true, &frameBuffer, false, {"draw:a", "copy:2", "draw:b", "draw:c"}},
        {"frame buffer, switch off", false, true, &frameBuffer, false, {"draw:a", "draw:b", "draw:c"}},
        {"frame buffer, culled", true, false, &frameBuffer, true, {"draw:a", "copy:2", "draw:c"}},
        {"back buffer: copy after", true, true, &backBuffer, false, {"draw:a", "draw:b", "copy:1", "draw:c"}},
        {"back buffer, switch off", true, false, &backBuffer, false, {"draw:a", "draw:b", "draw:c"}},
        {"back buffer, culled", false, true, &backBuffer, true, {"draw:a", "copy:1", "draw:c"}},
        {"ordinary texture", true, true, &plain, false, {"draw:a", "draw:b", "draw:c"}},
    };
    for (const Case& c : cases) {
        g_Events.clear();
        packet_test::g_FrameBufferCapture = c.frameBufferOn;
        packet_test::g_BackBufferCapture = c.backBufferOn;
        // Depths 0.9, 0.5 and 0.1 in one layer fix the order a, b, c. Layer 0x7000 keeps the post
        // effect out of the event list.
        queueTagged("a", 0x7000, 0.9f);
        stcDrawPacket* b = queueTagged("b", 0x7000, 0.5f);
        b->mTexture = c.texture;
        b->mCulled = c.culled ? 1 : 0;
        queueTagged("c", 0x7000, 0.1f);
        // Cleared so that the state checked after the flush must have been set during it and
        // cannot be left over from the previous row.
        renderer->renderState.word[0] = 0;
        renderer->renderState.word[1] = 0;
        tovFlushPackets();
        EXPECT_EQ(g_Events, c.events) << c.name;
        // A copy runs in the default 2D state.
        if (c.events.size() == 4) {
            // Four events mean three draws and one copy, so these checks cover the rows where the
            // capturing packet is also drawn.
            EXPECT_EQ(renderer->renderState.depthFunc(), 3u) << c.name;
            EXPECT_TRUE(renderer->renderState.depthTest()) << c.name;
            EXPECT_EQ(renderer->renderState.clientMode(), 1u) << c.name;
        }
    }
}

TEST_F(PacketTest, EffectPacketLeavesIdentityMatrices) {
    // Values that differ from identity, so the checks below can pass only if the flush replaces
    // both matrices.
    renderer->projectionMatrix.row[0].x = 5.0f;
    renderer->viewMatrix.row[1].y = 7.0f;
    queueTagged("fx", 0x7000);
    tovFlushPackets();
    ASSERT_EQ(g_Events, std::vector<std::string>{"draw:fx"});
    for (const auto* m : {&renderer->projectionMatrix, &renderer->viewMatrix}) {
        EXPECT_EQ(m->row[0].x, 1.0f);
        EXPECT_EQ(m->row[1].y, 1.0f);
        EXPECT_EQ(m->row[3].x, 0.0f);
    }
    // The fixed projection: pixel (480, 272, 10) is the centre at depth 0,
    // (0, 0, 65536) the top-left at depth 1.
    const Zant::Core::CMatrix44& p = manager().mGet2DProjection();
    // Applies only the diagonal and the translation in row 3. The two points checked fix the
    // numbers: x is scaled by 1/480 and moved by -1, y is scaled by -1/272 and moved by +1, which
    // covers 960 by 544 pixels with y pointing down. Depth is (z - 10) / 65526.
    auto map = [&](float x, float y, float z) {
        return std::array<float, 3>{x * p.row[0].x + p.row[3].x, y * p.row[1].y + p.row[3].y,
                                    z * p.row[2].z + p.row[3].z};
    };
    const auto centre = map(480, 272, 10);
    EXPECT_NEAR(centre[0], 0.0f, 1e-6);
    EXPECT_NEAR(centre[1], 0.0f, 1e-6);
    EXPECT_NEAR(centre[2], 0.0f, 1e-6);
    const auto corner = map(0, 0, 65536);
    EXPECT_FLOAT_EQ(corner[0], -1.0f);
    EXPECT_FLOAT_EQ(corner[1], 1.0f);
    EXPECT_NEAR(corner[2], 1.0f, 1e-5);
}

// --- Execution ------------------------------------------------------------------------------

TEST_F(PacketTest, MeshDrawsSplitIntoChunks) {
    struct Case {
        uint32_t count;
        uint32_t first;
        std::vector<std::pair<uint32_t, uint32_t>> meshes;  // base vertex, index count
    };
    // Up to 65535 vertices go out as one mesh; from 65536 on they are cut into pieces of 21000,
    // each starting where the last one ended. 65536 from vertex 5 gives bases 5, 21005, 42005 and
    // 63005, with 65536 - 63000 = 2536 left for the last. A count of zero still makes one empty
    // mesh.
    const Case cases[] = {
        {70000, 10, {{10, 21000}, {21010, 21000}, {42010, 21000}, {63010, 7000}}},
        {65535, 0, {{0, 65535}}},
        {65536, 5, {{5, 21000}, {21005, 21000}, {42005, 21000}, {63005, 2536}}},
        {0, 3, {{3, 0}}},
        {300, 0, {{0, 300}}},
    };
    Zant::Core::intrusive_ptr<Zant::Gra::CGraVertexBuffer> buffer(new Zant::Gra::CGraVertexBuffer(nullptr, 1, 1));
    for (const Case& c : cases) {
        renderer->beginFrame();
        stcDrawPacket* packet = queue(17, 0x100, 0.5f);
        // The packet stores the address of the smart pointer, so the pointer itself must outlive
        // the flush. With a buffer set, kind 17 is recorded as mesh instances and not as an
        // ordinary draw, which is why the plain list is empty at the end.
        packet->mVertexBuffer = &buffer;
        packet->mVertexCount = c.count;
        packet->mFirstVertex = c.first;
        packet->mPrimitive = 2;
        tovFlushPackets();
        const auto recorded = draws(Zant::Gra::Renderer::CmdDrawMeshInstance);
        ASSERT_EQ(recorded.size(), c.meshes.size()) << c.count;
        for (size_t i = 0; i < recorded.size(); ++i) {
            const Zant::Gra::CGraMesh* mesh = recorded[i]->meshInstance->mesh.get();
            EXPECT_EQ(mesh->firstVertex, c.meshes[i].first) << c.count << " mesh " << i;
            EXPECT_EQ(mesh->drawCount, c.meshes[i].second) << c.count << " mesh " << i;
            EXPECT_EQ(mesh->primitive, 2);
        }
        EXPECT_TRUE(draws().empty());
    }
}

TEST_F(PacketTest, EqualConsecutiveQuad3DBuffersAreShared) {
    static const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static const float other[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // All four packets share layer and depth, so they are drawn in queue order. Sharing depends on
    // the packet just before: the second repeats the first, while the third and fourth each differ
    // from their predecessor and get another buffer.
    const float* matrices[] = {matrix, matrix, other, matrix};
    for (int i = 0; i < 4; ++i) {
        stcDrawPacket* packet = queue(16, 0x100, 0.5f);
        packet->mMatrix = matrices[i];
        const float values[7] = {0.25f, 1, 1, 1, 1, 0, 0};
        // The shader values are copied into the packet and may go out of scope here. The matrix is
        // held by pointer, hence the static arrays.
        std::memcpy(packet->mShaderValues, values, sizeof values);
    }
    tovFlushPackets();
    const auto recorded = draws();
    ASSERT_EQ(recorded.size(), 4u);
    auto bound = [&](size_t i) { return recorded[i]->parameterBuffer->stages[0].constantBuffers[0].get(); };
    EXPECT_EQ(bound(0), bound(1));  // equal contents: one buffer
    EXPECT_NE(bound(1), bound(2));
    EXPECT_NE(bound(2), bound(3));
    // The buffer's layout: matrix, values 2, 4, 3, 5, then 6, 7, 1, 1.0.
    const auto* data = static_cast<const float*>(bound(2)->copies[bound(2)->currentCopy]);
    EXPECT_EQ(data[0], 2.0f);
    // Shader value 1 (0.25) moves behind the others to slot 6, followed by a constant 1.0. Sixteen
    // matrix floats and these eight make 24 floats, the 96 bytes checked for kind 16 further down.
    const float tail[8] = {1, 1, 1, 1, 0, 0, 0.25f, 1.0f};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(data[16 + i], tail[i]) << i;
}

// A game vertex array is drawn from copies in the frame's memory: the game
// fills the same array again (or releases it) before the frame is drawn.
TEST_F(PacketTest, AVertexArrayDrawsFromCopiesOfItsVerticesAndTransform) {
    // Ten floats per vertex; only the first is set, to 1 through 6, so that each vertex can be
    // recognised in the copy.
    float vertices[6][10] = {};
    for (int v = 0; v < 6; ++v) vertices[v][0] = static_cast<float>(v + 1);
    stcTovVertexBufferDraw draw{};
    draw.vertices = vertices;
    draw.count = 6;
    draw.depth = 3.0f;
    for (int i = 0; i < 4; ++i) draw.transform[i][i] = 1.0f;
    draw.transform[0][3] = 12.0f;
    const float colour[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    std::memcpy(draw.color, colour, sizeof colour);
    tovDrawVertexBuffer(draw);
    ASSERT_EQ(tovGetQueuedPacketCount(), 1);
    // The caller changes its array and its transform before the scene ends.
    for (auto& vertex : vertices) vertex[0] = -99.0f;
    // Like the vertices, the transform must have been copied when the draw was queued. If the
    // packet still referred to the caller's structure, the block would hold -99 and not 12.
    draw.transform[0][3] = -99.0f;
    tovFlushPackets();
    const auto recorded = draws();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0]->draw.vertexCount, 6u);
    EXPECT_EQ(recorded[0]->draw.topology, 2);
    ASSERT_NE(recorded[0]->draw.vertices, static_cast<const void*>(vertices));
    const auto* drawn = static_cast<const float*>(recorded[0]->draw.vertices);
    for (int v = 0; v < 6; ++v) EXPECT_EQ(drawn[v * 10], static_cast<float>(v + 1)) << v;
    // The same program that the table above gives for kind 22 with blend type 1.
    EXPECT_EQ(WhichProgram(recorded[0]->parameterBuffer->shader.get()), (ProgramId{1, 8, 1}));
    // In this block the transform starts at float 16, the colour at 32 and the texture switch at
    // 36. The translation from row 0, column 3 of the caller's transform is thus found at 16 + 3 =
    // 19.
    const auto* buffer = recorded[0]->parameterBuffer->stages[0].constantBuffers[0].get();
    const auto* block = static_cast<const float*>(buffer->copies[buffer->currentCopy]);
    EXPECT_EQ(block[16 + 3], 12.0f);  // the translation as it was drawn
    for (int i = 0; i < 4; ++i) EXPECT_EQ(block[32 + i], colour[i]) << i;
    EXPECT_EQ(block[36], 0.0f);  // no texture
}

// Both halves of the guard are tried: a count without an array, then an array with a count of
// zero. Either one alone is enough to queue nothing.
TEST_F(PacketTest, AVertexArrayWithoutVerticesQueuesNothing) {
    stcTovVertexBufferDraw draw{};
    draw.count = 6;
    tovDrawVertexBuffer(draw);
    float vertices[10] = {};
    draw.vertices = vertices;
    draw.count = 0;
    tovDrawVertexBuffer(draw);
    EXPECT_EQ(tovGetQueuedPacketCount(), 0);
}

TEST_F(PacketTest, MeshBufferLayout) {
    // Static because the packet keeps only pointers to the matrices and the vector. Distinct
    // numbers make each source recognisable in the finished buffer.
    static const float a[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    static const float b[16] = {21};
    static const float c[16] = {31};
    static const float vec[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    stcDrawPacket* packet = queue(17, 0x100, 0.5f);
    packet->mMatrix = a;
    packet->mMatrix2 = b;
    packet->mMatrix3 = c;
    packet->mVector = vec;
    const float values[7] = {9, 2, 3, 4, 5, 6, 7};
    std::memcpy(packet->mShaderValues, values, sizeof values);
    const float extra[4] = {41, 42, 43, 44};
    std::memcpy(packet->mExtraValues, extra, sizeof extra);
    tovFlushPackets();
    const auto recorded = draws();
    ASSERT_EQ(recorded.size(), 1u);
    const auto* buffer = recorded[0]->parameterBuffer->stages[0].constantBuffers[0].get();
    ASSERT_NE(buffer, nullptr);
    // 320 bytes are 80 floats: three matrices at 0, 16 and 32, the shader values from 48, the
    // vector from 72 and the extra values from 76 to 79.
    EXPECT_EQ(buffer->byteSize, 320u);
    const auto* data = static_cast<const float*>(buffer->copies[buffer->currentCopy]);
    EXPECT_EQ(data[15], 16.0f);
    EXPECT_EQ(data[16], 21.0f);
    EXPECT_EQ(data[32], 31.0f);
    // Values 3 and 4 change places and value 1 (here 9) moves behind value 7, followed by a
    // constant 1. It is the same order as in the kind 16 buffer, starting at float 48 instead of
    // 16.
    const float ordered[8] = {2, 4, 3, 5, 6, 7, 9, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(data[48 + i], ordered[i]) << i;
    EXPECT_EQ(data[72], 0.1f);
    EXPECT_EQ(data[79], 44.0f);
}

// --- Resource sets ----------------------------------------------------------------------------

TEST_F(PacketTest, StartUpSetsPerKindAndParity) {
    // Indexed by kind, with the same size for both parities. Zero does not mean that a kind cannot
    // draw: kinds 1, 12 and 14 start empty and still draw in the tests above, getting their sets
    // on demand.
    const int32_t expected[kTovPacketKindCount] = {0, 0, 0, 0, 100, 100, 0, 0, 0, 0, 0,
                                                   0, 0, 100, 0, 10, 100, 2000, 100, 10, 1, 1, 10};
    for (int32_t kind = 0; kind < kTovPacketKindCount; ++kind) {
        for (int32_t parity = 0; parity < 2; ++parity) {
            EXPECT_EQ(manager().mGetPoolSize(kind, parity), expected[kind]) << kind << " " << parity;
        }
        EXPECT_EQ(manager().mGetUsedSets(kind), 0);
    }
    EXPECT_EQ(manager().mGetParity(), 0);
    // Own structured buffers: 96 bytes for kind 16, 320 for kind 17, none else.
    EXPECT_EQ(manager().mGetPoolSet(16, 1, 0)->mOwnVertexStageBuffer->byteSize, 96u);
    // Index 1999 is the last of the 2000 sets built for kind 17, so this also shows that the pool
    // is filled to its end.
    EXPECT_EQ(manager().mGetPoolSet(17, 0, 1999)->mOwnVertexStageBuffer->byteSize, 320u);
    EXPECT_EQ(manager().mGetPoolSet(18, 0, 0)->mOwnVertexStageBuffer.get(), nullptr);
    // Kind 22: the camera, the translation, the colour and the texture switch.
    EXPECT_EQ(manager().mGetPoolSet(22, 1, 9)->mOwnVertexStageBuffer->byteSize, 160u);
}

TEST_F(PacketTest, PoolsGrowOnceAndAlternateByParity) {
    // Draws n packets and returns the parameter buffers they used, in draw order. The addresses
    // are collected before the move to the next frame, which switches the parity and so the pool
    // used by the next call.
    auto frame = [&](int n) {
        for (int i = 0; i < n; ++i) queue(18, 0x100, 0.5f);
        tovFlushPackets();
        std::vector<const void*> used;
        for (auto* draw : draws()) used.push_back(draw->parameterBuffer.get());
        nextFrame();
        return used;
    };
    const auto first = frame(101);  // parity 0: one set more than built
    EXPECT_EQ(manager().mGetPoolSize(18, 0), 101);
    EXPECT_EQ(manager().mGetPoolSize(18, 1), 100);
    const auto second = frame(1);  // parity 1: a set of the other pool
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second[0], first[0]);
    const auto third = frame(101);  // parity 0 again: the same 101 sets, none made
    EXPECT_EQ(manager().mGetPoolSize(18, 0), 101);
    // Compares addresses and order: sets are handed out from the start of the pool again,
    // including the one added in the first frame, so a repeated load needs no new sets.
    EXPECT_EQ(third, first);
}

TEST_F(PacketTest, SizeBufferCache) {
    // The cache goes by contents, not by address: a second array with equal values finds the first
    // buffer, while a difference in the third value alone makes another. Two entries remain after
    // the three lookups.
    const float a[4] = {256, 128, 1.00390625f, 0};
    const float same[4] = {256, 128, 1.00390625f, 0};
    const float otherSelector[4] = {256, 128, 2.0078125f, 0};
    const auto first = manager().mGetSizeBuffer(a);
    EXPECT_EQ(manager().mGetSizeBuffer(same).get(), first.get());
    EXPECT_NE(manager().mGetSizeBuffer(otherSelector).get(), first.get());
    EXPECT_EQ(manager().mGetSizeBufferCount(), 2u);
    ASSERT_NE(first.get(), nullptr);
    EXPECT_EQ(first->byteSize, 24u);
    const auto* data = static_cast<const float*>(first->copies[0]);
    EXPECT_EQ(data[0], 256.0f);
    EXPECT_EQ(data[1], 128.0f);
    EXPECT_EQ(data[2], 1.00390625f);
    EXPECT_EQ(data[4], 0.0f);
}

TEST_F(PacketTest, FrameEndReleaseUnbindsTexturesAndFlipsParity) {
    for (int i = 0; i < 3; ++i) queue(18, 0x100, 0.5f);
    tovFlushPackets();
    EXPECT_EQ(manager().mGetUsedSets(18), 3);
    // Releasing puts the used count back to zero and switches to the other parity, but the sets
    // stay in their pool for later frames.
    tovReleaseFrameDrawResources();
    EXPECT_EQ(manager().mGetUsedSets(18), 0);
    EXPECT_EQ(manager().mGetParity(), 1);
    for (int i = 0; i < 3; ++i) {
        // Parity 0 is named explicitly because the manager has already moved on to 1. A set
        // outlives its frame, so a texture left in either slot would stay referenced until that
        // set was used again.
        auto* params = manager().mGetPoolSet(18, 0, i)->mParameters.get();
        EXPECT_EQ(params->stages[2].textures[0].texture.get(), nullptr);
        EXPECT_EQ(params->stages[2].textures[1].texture.get(), nullptr);
    }
    tovReleaseFrameDrawResources();
    EXPECT_EQ(manager().mGetParity(), 0);
}

}  // namespace
