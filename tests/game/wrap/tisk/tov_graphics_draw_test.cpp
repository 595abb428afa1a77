// The 2D draw interface without a device: the packets and vertices each
// builder queues.
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "tests/game/wrap/tisk/packet_fixture.h"

using packet_test::PacketTest;

namespace {

// The layout in which textured vertices are read back from a packet, 24 bytes each. The field
// order and sizes must match what the builders write, because the cast from mVertices checks
// nothing.
struct SpriteVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
// The untextured layout, 16 bytes each. Reading such a packet as SpriteVertex would be wrong from
// the second vertex on.
struct ColorVertex {
    float x, y, z;
    uint32_t color;
};

class DrawTest : public PacketTest {
protected:
    // Gives the newest packet, or null when the queue is empty. The two vertex accessors below
    // follow the result without a check, so a test asserts the queued count before using them.
    stcDrawPacket* last() {
        const uint64_t n = manager().mGetQueuedCount();
        return n ? manager().mGetQueued(n - 1) : nullptr;
    }
    const SpriteVertex* sprite() { return static_cast<const SpriteVertex*>(last()->mVertices); }
    const ColorVertex* colored() { return static_cast<const ColorVertex*>(last()->mVertices); }

    clsTovTexture texture;
};

TEST_F(DrawTest, FullScreenSpriteCoversNormalisedCorners) {
    ASSERT_EQ(tovDrawSprite(0, 0, 0.25f, 960, 544, &texture, 0, 0, 16, 16, 0x80808080, 0x100, 1, 1), 0);
    ASSERT_EQ(manager().mGetQueuedCount(), 1u);
    const stcDrawPacket* packet = last();
    EXPECT_EQ(packet->mKind, kTovPacketSprite);
    EXPECT_EQ(packet->mPrimitive, 3);
    EXPECT_EQ(packet->mVertexCount, 4u);
    EXPECT_EQ(packet->mTexture, &texture);
    EXPECT_EQ(packet->mDepth, 0.25f);
    // Calling tovMakeSortKey now, with one packet queued, gives a key one higher than the packet
    // got while the queue was empty, hence the subtraction.
    EXPECT_EQ(packet->mSortKey, tovMakeSortKey(0x100, tovDepthSortBits(0.25f)) - 1);  // made at position 0
    // Pixels map to x / 480 - 1 and 1 - y / 272, so the 960 x 544 rectangle reaches exactly -1 and
    // 1 with y pointing up. The corners come as top left, top right, bottom left, bottom right,
    // the order a four-vertex strip needs.
    const float expected[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(sprite()[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(sprite()[i].y, expected[i][1]) << i;
        EXPECT_EQ(sprite()[i].z, 0.25f);
    }
    // The render-state block every builder writes.
    const stcDrawRenderState& s = packet->mState;
    EXPECT_EQ(s.mDepthTest, 1);
    EXPECT_EQ(s.mDepthWrite, 1);
    EXPECT_EQ(s.mDepthFunc, 3);
    EXPECT_EQ(s.mWinding, 0);
    EXPECT_EQ(s.mCullMode, 0);
    EXPECT_EQ(s.mAddressing, 0);
    EXPECT_EQ(s.mFlag0, 1);
    EXPECT_EQ(s.mFlag1, 1);
}

TEST_F(DrawTest, ColoursOfTexturedAndUntexturedBuilders) {
    struct Case {
        uint32_t packed;
        bool textured;
        uint32_t vertex;
    };
    // The lowest byte of the packed colour moves to the top and the other three shift down, so
    // 0x11223344 becomes 0x44112233. Without a texture each channel is first doubled and capped at
    // 255: 0x40 gives 0x80, while 0x80 and 0xff both give 0xff. Textured vertices keep the
    // undoubled values.
    const Case cases[] = {
        {0x80808080, false, 0xffffffffu},
        {0x40404040, false, 0x80808080u},
        {0x11223344, true, 0x44112233u},  // bytes 0x33 0x22 0x11 0x44: red, green, blue, alpha
        {0xff7f0180, false, 0xfffffe02u},  // channels 255, 254, 2, 255, then in memory order
        {0x80402010, true, 0x10804020u},
    };
    for (const Case& c : cases) {
        tovDropPackets();
        // The texture argument decides both the packet kind and the vertex layout, so the colour
        // below has to be read through the matching struct.
        tovDrawSprite(10, 20, 0.5f, 30, 40, c.textured ? &texture : nullptr, 0, 0, 1, 1, c.packed, 0x100, 0, 0);
        ASSERT_EQ(manager().mGetQueuedCount(), 1u);
        EXPECT_EQ(last()->mKind, c.textured ? kTovPacketSprite : kTovPacketColor);
        const uint32_t color = c.textured ? sprite()[0].color : colored()[0].color;
        EXPECT_EQ(color, c.vertex) << std::hex << c.packed;
    }
    // The conversion alone doubles and reorders: 11 22 33 44 becomes 22 44 66 88, and the last
    // byte then moves to the front.
    EXPECT_EQ(tovColorTo255(0x11223344), 0x88224466u);
}

TEST_F(DrawTest, BlendArgumentToPacketFields) {
    struct Case {
        int32_t blend;
        uint8_t requested;
        uint16_t type;
    };
    // Blend 0 is the one row that requests no blending. 1 to 4 keep their number, 5 becomes 6, and
    // 6 and 7 fall back to 1. Values outside 0 to 7, negative ones included, still request
    // blending but with type 0, so the type alone cannot tell whether blending is on.
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 2}, {3, 1, 3}, {4, 1, 4}, {5, 1, 6},
                          {6, 1, 1}, {7, 1, 1}, {8, 1, 0}, {99, 1, 0}, {-1, 1, 0}};
    for (const Case& c : cases) {
        tovDropPackets();
        tovDrawRect(0, 0, 0.5f, 8, 8, 0x80808080, 0x100, c.blend, 0);
        ASSERT_EQ(manager().mGetQueuedCount(), 1u);
        EXPECT_EQ(last()->mState.mBlendRequested, c.requested) << c.blend;
        EXPECT_EQ(last()->mState.mBlendType, c.type) << c.blend;
        EXPECT_EQ(tovGetBlendType(c.blend), c.type) << c.blend;
        // The last argument of tovDrawRect is 0 here, which leaves depth writing off whatever the
        // blend value is.
        EXPECT_EQ(last()->mState.mDepthWrite, 0);
    }
}

TEST_F(DrawTest, RotatedSprite) {
    struct Case {
        float angle;
        float same;  // the angle it must draw as
    };
    // 90 degrees about the centre of (100, 100, 40 x 20): the pivot is
    // (120, 110) and the top-left corner lands on (130, 90).
    tovDrawSpriteRotated(100, 100, 0.5f, 40, 20, &texture, 0, 0, 1, 1, 0x80808080, 0x100, 0, 90.0f, 0, 0, 0);
    ASSERT_EQ(manager().mGetQueuedCount(), 1u);
    // From the pivot the corner lies at (-20, -10); a quarter turn maps (x, y) to (-y, x), giving
    // (10, -20) and so pixel (130, 90). On the screen scale that is about (-0.729, 0.669).
    EXPECT_NEAR(sprite()[0].x, (130.0f - 480.0f) / 480.0f, 1e-5);
    EXPECT_NEAR(sprite()[0].y, (90.0f - 272.0f) / -272.0f, 1e-5);
    EXPECT_EQ(last()->mKind, kTovPacketSprite);
    // Angles a full turn apart must draw alike, on the negative side too: 450 as 90 and -370 as
    // -10. The -45 row compares a call with itself and shows that repeating it changes nothing.
    const Case cases[] = {{450, 90}, {-370, -10}, {360, 0}, {720, 360}, {-45, -45}};
    for (const Case& c : cases) {
        tovDropPackets();
        tovDrawSpriteRotated(100, 100, 0.5f, 40, 20, &texture, 0, 0, 1, 1, 0, 0x100, 0, c.angle, 3, -2, 0);
        tovDrawSpriteRotated(100, 100, 0.5f, 40, 20, &texture, 0, 0, 1, 1, 0, 0x100, 0, c.same, 3, -2, 0);
        ASSERT_EQ(manager().mGetQueuedCount(), 2u);
        const auto* a = static_cast<const SpriteVertex*>(manager().mGetQueued(0)->mVertices);
        const auto* b = static_cast<const SpriteVertex*>(manager().mGetQueued(1)->mVertices);
        for (int i = 0; i < 4; ++i) {
            // The tolerance is needed because the sine and cosine of angles a full turn apart may
            // differ in their last bits.
            EXPECT_NEAR(a[i].x, b[i].x, 1e-4) << c.angle << " corner " << i;
            EXPECT_NEAR(a[i].y, b[i].y, 1e-4) << c.angle << " corner " << i;
        }
    }
}

TEST_F(DrawTest, EveryBuilderQueuesItsKind) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture; the texture comes
        // in as an argument and the other data must be static.
        void (*draw)(clsTovTexture* texture);
        int8_t kind;
        uint32_t vertices;
        // In this table 1 goes with the two-vertex line, 2 with vertex counts in threes, and 3
        // with four-corner shapes.
        uint8_t primitive;
    };
    static const uint32_t four[4] = {0x80808080, 0x80000080, 0x00800080, 0x00008080};
    static const int32_t tx[4] = {0, 8, 0, 8}, ty[4] = {0, 0, 8, 8};
    // Four rim points and then the centre, as x, y pairs. Shape 4 yields a four-vertex strip,
    // while shape 5 yields four triangles of three vertices, hence 12.
    static const float points[10] = {-10, 10, 10, 10, 10, -10, -10, -10, 0, 0};
    static const int16_t offsets[10] = {};
    static const uint32_t five[5] = {0x80808080, 0x80808080, 0x80808080, 0x80808080, 0x80808080};
    static const float quad[4][4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    static const float from[3] = {0, 0, 0}, to[3] = {1, 1, 1};
    static const float values[6] = {1, 1, 1, 1, 0, 0};
    static const float tris[18] = {};
    // The same builder can queue different kinds: tovDrawSpriteTinted gives 21 with a texture and
    // 4 without, and tovDrawQuad3DPlain gives 5 or 4.
    const Case cases[] = {
        {"gradient", [](clsTovTexture* t) { tovDrawSpriteGradient(0, 0, 0.5f, 8, 8, t, 0, 0, 8, 8, four, 1, 1, 0); },
         18, 4, 3},
        {"rect gradient", [](clsTovTexture*) { tovDrawRectGradient(0, 0, 0.5f, 8, 8, four, 1, 1, 0); }, 4, 4, 3},
        {"uv", [](clsTovTexture* t) { tovDrawSpriteUV(0, 0, 0.5f, 8, 8, t, tx, ty, 0x80808080, 1, 1, 0); }, 18, 4, 3},
        {"two colour",
         [](clsTovTexture* t) { tovDrawSpriteTwoColor(0, 0, 0.5f, 8, 8, t, 0, 0, 8, 8, 0x80808080, four, 1, 1, 0); },
         20, 4, 3},
        {"palette",
         [](clsTovTexture* t) { tovDrawSpritePalette(0, 0, 0.5f, 8, 8, t, t, 0, 0, 8, 8, 0x80808080, 1, 1, 0); }, 13,
         4, 3},
        {"frame",
         [](clsTovTexture* t) { tovDrawSpriteFrame(0, 0, 0.5f, 8, 8, t, 7, 0, 0, 8, 8, 0x80808080, 1, 1, 0); }, 18, 4,
         3},
        {"tinted", [](clsTovTexture* t) { tovDrawSpriteTinted(0, 0, 0.5f, 8, 8, t, 0, 0, 8, 8, 0x80808080, 1, 1, 0); },
         21, 4, 3},
        {"tinted without texture",
         [](clsTovTexture*) { tovDrawSpriteTinted(0, 0, 0.5f, 8, 8, nullptr, 0, 0, 8, 8, 0x80808080, 1, 1, 0); }, 4,
         4, 3},
        {"anim quad 4",
         [](clsTovTexture* t) {
             tovDrawAnimQuad(points, 0.5f, 4, t, nullptr, 0, 0, 0, 1, 1, offsets, five, 1, 1, 0);
         },
         13, 4, 3},
        {"anim quad 5",
         [](clsTovTexture* t) {
             tovDrawAnimQuad(points, 0.5f, 5, t, nullptr, 2, 0, 0, 1, 1, offsets, five, 1, 1, 0);
         },
         13, 12, 2},
        {"quad 3D", [](clsTovTexture* t) { tovDrawQuad3D(quad, 0.5f, 0.0f, t, 0, 0, 8, 8, 0x80808080, 1, 0); }, 16, 4,
         3},
        {"quad 3D plain",
         [](clsTovTexture* t) { tovDrawQuad3DPlain(quad, 0.5f, t, 0, 0, 8, 8, 0x80808080, 1, 0); }, 5, 4, 3},
        {"quad 3D plain untextured",
         [](clsTovTexture*) { tovDrawQuad3DPlain(quad, 0.5f, nullptr, 0, 0, 8, 8, 0x80808080, 1, 0); }, 4, 4, 3},
        {"line 3D", [](clsTovTexture*) { tovDrawLine3D(from, to, 0x80808080, 0x80000080, 1, 0); }, 4, 2, 1},
        {"triangles 3D",
         [](clsTovTexture* t) { tovDrawTriangles3D(t, 0.5f, tris, 3, nullptr, 0, 0, nullptr, values, 1, 1); }, 16, 3,
         2},
        {"mesh",
         [](clsTovTexture* t) {
             tovDrawMesh(t, 0.5f, 0, 0, 0, 0, tris, 3, nullptr, 0, 0, nullptr, nullptr, 1, 1, 1, 1, nullptr, 0, 0, 9,
                         1, 0, 1, 0, nullptr);
         },
         17, 3, 2},
    };
    for (const Case& c : cases) {
        // The queue is emptied before each row, so a count of 1 proves that this builder queued
        // exactly one packet.
        tovDropPackets();
        c.draw(&texture);
        ASSERT_EQ(manager().mGetQueuedCount(), 1u) << c.name;
        EXPECT_EQ(last()->mKind, c.kind) << c.name;
        EXPECT_EQ(last()->mVertexCount, c.vertices) << c.name;
        EXPECT_EQ(last()->mPrimitive, c.primitive) << c.name;
    }
    // The textured-only builders queue nothing without a texture.
    tovDropPackets();
    tovDrawSpriteUV(0, 0, 0.5f, 8, 8, nullptr, tx, ty, 0x80808080, 1, 1, 0);
    tovDrawSpriteTwoColor(0, 0, 0.5f, 8, 8, nullptr, 0, 0, 8, 8, 0x80808080, four, 1, 1, 0);
    tovDrawSpritePalette(0, 0, 0.5f, 8, 8, nullptr, nullptr, 0, 0, 8, 8, 0x80808080, 1, 1, 0);
    tovDrawSpriteFrame(0, 0, 0.5f, 8, 8, nullptr, 0, 0, 0, 8, 8, 0x80808080, 1, 1, 0);
    tovDrawSpriteRotated(0, 0, 0.5f, 8, 8, nullptr, 0, 0, 8, 8, 0x80808080, 1, 1, 30.0f, 0, 0, 0);
    // This call does have a texture; it is the shape number 3 that makes it queue nothing.
    tovDrawAnimQuad(points, 0.5f, 3, &texture, nullptr, 0, 0, 0, 1, 1, offsets, five, 1, 1, 0);
    EXPECT_EQ(manager().mGetQueuedCount(), 0u);
}

TEST_F(DrawTest, DepthWriteRules) {
    static const float quad[4][4] = {};
    static const float p[3] = {};
    struct Case {
        const char* name;
        void (*draw)();
        uint8_t depthWrite;
    };
    // Blending turns depth writing off for tovDrawQuad3D, but not for the plain quad or the line.
    // For tovDrawRect the last argument decides, and a value of 7 is stored as 1.
    const Case cases[] = {
        {"quad 3D opaque", [] { tovDrawQuad3D(quad, 0.5f, 0, nullptr, 0, 0, 1, 1, 0, 1, 0); }, 1},
        {"quad 3D blended", [] { tovDrawQuad3D(quad, 0.5f, 0, nullptr, 0, 0, 1, 1, 0, 1, 1); }, 0},
        {"quad 3D plain blended", [] { tovDrawQuad3DPlain(quad, 0.5f, nullptr, 0, 0, 1, 1, 0, 1, 2); }, 1},
        {"line blended", [] { tovDrawLine3D(p, p, 0, 0, 1, 1); }, 1},
        {"rect flag 7", [] { tovDrawRect(0, 0, 0.5f, 1, 1, 0, 1, 1, 7); }, 1},
    };
    for (const Case& c : cases) {
        tovDropPackets();
        c.draw();
        ASSERT_EQ(manager().mGetQueuedCount(), 1u) << c.name;
        EXPECT_EQ(last()->mState.mDepthWrite, c.depthWrite) << c.name;
    }
}

TEST_F(DrawTest, AnimQuadShapeFiveFansFromTheCentre) {
    static const float points[10] = {-10, 10, 10, 10, 10, -10, -10, -10, 1, 2};
    static const int16_t offsets[10] = {};
    const uint32_t colors[5] = {0x01020304, 0x11121314, 0x21222324, 0x31323334, 0x41424344};
    tovDrawAnimQuad(points, 0.5f, 5, &texture, nullptr, 0, 0.0f, 0.0f, 1.0f, 1.0f, offsets, colors, 1, 1, 0);
    ASSERT_EQ(manager().mGetQueuedCount(), 1u);
    const SpriteVertex* v = sprite();
    // Triangles (centre, 0, 1), (centre, 1, 2), (centre, 2, 3), (centre, 3, 0).
    const int rim[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    // Triangle t takes vertices 3t to 3t + 2, and the shared centre comes first. The points count
    // from the middle of the screen with y down, so the centre (1, 2) becomes (2 / 960, -4 / 544).
    for (int t = 0; t < 4; ++t) {
        EXPECT_FLOAT_EQ(v[3 * t].x, 1 * 2.0f / 960.0f);
        EXPECT_FLOAT_EQ(v[3 * t].y, -2 * 2.0f / 544.0f);
        // The four bytes are fully reversed here, 0x41424344 to 0x44434241, whereas the sprite
        // builder only moves the lowest byte to the top.
        EXPECT_EQ(v[3 * t].color, 0x44434241u);  // byte order reversed
        EXPECT_FLOAT_EQ(v[3 * t + 1].x, points[2 * rim[t][0]] * 2.0f / 960.0f);
        EXPECT_FLOAT_EQ(v[3 * t + 2].y, -points[2 * rim[t][1] + 1] * 2.0f / 544.0f);
    }
    // The centre gets the middle of the texture range passed in, halfway between 0 and 1 on both
    // axes.
    EXPECT_FLOAT_EQ(v[0].u, 0.5f);
    EXPECT_FLOAT_EQ(v[0].v, 0.5f);
}

TEST_F(DrawTest, SkippedDrawingTouchesNothing) {
    static const float quad[4][4] = {};
    tovSetDrawSkip();
    // Taken after the skip is set, so the comparison below shows that the builders return before
    // they reserve draw-buffer memory, not merely before they queue.
    const uint32_t used = allocator->generalUsed;
    EXPECT_NE(tovDrawSprite(0, 0, 0.5f, 8, 8, &texture, 0, 0, 8, 8, 0, 1, 0, 0), 0);
    EXPECT_NE(tovDrawRect(0, 0, 0.5f, 8, 8, 0, 1, 0, 0), 0);
    tovDrawQuad3D(quad, 0.5f, 0, nullptr, 0, 0, 1, 1, 0, 1, 0);
    EXPECT_EQ(allocator->generalUsed, used);
    EXPECT_EQ(manager().mGetQueuedCount(), 0u);
    // Beginning a frame clears the skip, and the same kind of call then returns 0 and queues its
    // packet.
    tovFrameBegin();
    EXPECT_EQ(tovDrawRect(0, 0, 0.5f, 8, 8, 0, 1, 0, 0), 0);
    EXPECT_EQ(manager().mGetQueuedCount(), 1u);
}

TEST_F(DrawTest, AFullDrawBufferQueuesNothing) {
    // Use up the frame's draw buffer, leaving less than one packet.
    while (allocator->alloc(32, 4096)) {
    }
    // The result is 0 although nothing gets queued. A non-zero result marks skipped drawing, so
    // callers cannot take 0 as proof that a packet exists.
    EXPECT_EQ(tovDrawSprite(0, 0, 0.5f, 8, 8, &texture, 0, 0, 8, 8, 0, 1, 0, 0), 0);
    EXPECT_EQ(tovDrawRect(0, 0, 0.5f, 8, 8, 0, 1, 0, 0), 0);
    EXPECT_EQ(manager().mGetQueuedCount(), 0u);
    // Room for the packet but not its vertices: still nothing queued.
    allocator->reset(false);
    while (allocator->generalCapacity - allocator->generalUsed > 256 + 32) allocator->alloc(32, 32);
    // The loop stops with 257 to 288 bytes left. The packet takes 224 of them, which leaves at
    // most 64, too little for four vertices of 24 bytes, 96 in all. The packet must therefore be
    // queued only after its vertices have been obtained.
    tovDrawSprite(0, 0, 0.5f, 8, 8, &texture, 0, 0, 8, 8, 0, 1, 0, 0);
    EXPECT_EQ(manager().mGetQueuedCount(), 0u);
    // Flushing after the failed builds must issue no draw, so a packet without vertices does not
    // reach the drawing code.
    tovFlushPackets();
    EXPECT_TRUE(draws().empty());
}

}  // namespace
