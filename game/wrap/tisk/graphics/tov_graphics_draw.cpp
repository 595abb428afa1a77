/*
 * Builds draw packets for flat rectangles, textured sprites, animation quads and 3D geometry. Each
 * public draw leaves first when the frame's drawing is skipped, then takes a packet from
 * NewPacket, fills the vertices and packet fields, and hands it to Queue, which makes the sort key
 * and passes it to the packet manager. The plain sprite calls meet in Sprite and TexturedQuad;
 * kinds with another vertex layout or extra packet fields are filled in place. Drawing happens
 * later, so textures, matrices and outside vertex arrays stored by pointer must stay valid until
 * the queue is flushed.
 */
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

#include <cmath>
#include <cstring>

#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket_scene.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"

namespace {

// Written straight into draw-buffer memory, so the member order is the vertex layout that reaches
// the program. Palette and direct packets are also walked by tovCullPacket, which reads x and y at
// the start of each 24-byte step; a change of size here needs the same change to kCullStride.
struct SpriteVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
struct TwoColorVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
    uint32_t color2;
};
struct ColorVertex {
    float x, y, z;
    uint32_t color;
};
// The vertices travel on as raw bytes, so padding or a new member would shift each vertex after
// the first. The build stops here instead.
static_assert(sizeof(SpriteVertex) == 24 && sizeof(TwoColorVertex) == 28 && sizeof(ColorVertex) == 16);

constexpr float kInvWidth = 1.0f / 960.0f;
constexpr float kInvHeight = 1.0f / 544.0f;

// Pixel x becomes the range -1 to 1: 0 gives -1, 480 gives 0 and 960 gives 1. ScreenY runs the
// other way because pixel y grows downwards: 0 gives 1, 272 gives 0 and 544 gives -1.
float ScreenX(float x) { return (x * kInvWidth - 0.5f) * 2.0f; }
float ScreenY(float y) { return (0.5f - y * kInvHeight) * 2.0f; }

// Bytes red, green, blue, alpha in memory, 128-based.
uint32_t Rotate(uint32_t color) { return (color >> 8) | (color << 24); }

// Divides a texel position by the texture width, so texel 64 of a 256-wide texture gives 0.25. A
// width of zero gives 0 instead of a division by zero; TexelV treats the height the same way.
float TexelU(const clsTovTexture* texture, float texel) {
    const int32_t w = tov_packet::Width(texture);
    return w > 0 ? texel / static_cast<float>(w) : 0.0f;
}
float TexelV(const clsTovTexture* texture, float texel) {
    const int32_t h = tov_packet::Height(texture);
    return h > 0 ? texel / static_cast<float>(h) : 0.0f;
}

// A packet from the draw buffer with its vertex memory, the render-state
// block written and everything after it cleared; null when the buffer has
// no room (the draw is then left out).
stcDrawPacket* NewPacket(uint64_t vertexBytes, void** vertices, int32_t blend, int32_t depthWrite) {
    auto* packet = static_cast<stcDrawPacket*>(tov_packet::DrawBufferAlloc(kTovPacketBytes, 32));
    if (!packet) return nullptr;
    void* memory = nullptr;
    // Callers that bring their own vertex memory (tovDrawTriangles3D and tovDrawMesh) pass null
    // here and set mVertices themselves afterwards.
    if (vertices) {
        memory = tov_packet::DrawBufferAlloc(vertexBytes, 32);
        // The packet taken above has not been queued yet, so leaving here simply means nothing is
        // drawn for this call.
        if (!memory) return nullptr;
        *vertices = memory;
    }
    // Draw-buffer memory is not assumed to be zero. Fields a builder leaves alone must read as
    // null or 0 later: mExecutePacket skips a packet with mCulled set and chooses the camera path
    // when mMatrix is set. Starting at sizeof(stcDrawRenderState) relies on mState being the
    // packet's first member, which is assigned as a whole below.
    std::memset(reinterpret_cast<uint8_t*>(packet) + sizeof(stcDrawRenderState), 0,
                sizeof(stcDrawPacket) - sizeof(stcDrawRenderState));
    stcDrawRenderState state{};
    state.mDepthTest = 1;
    // The caller's value is reduced to 0 or 1, so any non-zero argument turns depth writing on.
    state.mDepthWrite = depthWrite ? 1 : 0;
    state.mDepthFunc = 3;
    state.mFlag0 = 1;
    state.mFlag1 = 1;
    packet->mState = state;
    tovSetPacketBlend(packet, blend);
    packet->mVertices = memory;
    return packet;
}

// The key contains the number of packets queued so far, so it has to be made immediately before
// the packet is queued. Two packets that made their keys first and were queued afterwards would
// share the same low bits and lose their defined order.
void Queue(stcDrawPacket* packet, float depth, uint16_t layer) {
    packet->mSortKey = tovMakeSortKey(layer, tovDepthSortBits(depth));
    packet->mDepth = depth;
    tovQueuePacket(packet);
}

// The four corners in quad order (top-left, top-right, bottom-left,
// bottom-right) of a screen rectangle.
void Corners(int32_t x, int32_t y, int32_t width, int32_t height, float out[4][2]) {
    // The right and bottom edges are added up in whole pixels before the conversion. The full
    // screen (0, 0, 960, 544) gives left -1, right 1, top 1 and bottom -1.
    const float left = ScreenX(static_cast<float>(x)), right = ScreenX(static_cast<float>(x + width));
    const float top = ScreenY(static_cast<float>(y)), bottom = ScreenY(static_cast<float>(y + height));
    out[0][0] = left, out[0][1] = top;
    out[1][0] = right, out[1][1] = top;
    out[2][0] = left, out[2][1] = bottom;
    out[3][0] = right, out[3][1] = bottom;
}

// Fills the same corner order as Corners, so index i means the same corner in both arrays. On a
// 256 x 128 texture, u 64, v 0, w 64, h 32 gives 0.25 to 0.5 across and 0 to 0.25 down. A negative
// w or h swaps the edges and mirrors the image.
void TexelRect(const clsTovTexture* texture, int32_t u, int32_t v, int32_t w, int32_t h, float out[4][2]) {
    const float u0 = TexelU(texture, static_cast<float>(u)), u1 = TexelU(texture, static_cast<float>(u + w));
    const float v0 = TexelV(texture, static_cast<float>(v)), v1 = TexelV(texture, static_cast<float>(v + h));
    out[0][0] = u0, out[0][1] = v0;
    out[1][0] = u1, out[1][1] = v0;
    out[2][0] = u0, out[2][1] = v1;
    out[3][0] = u1, out[3][1] = v1;
}

// A four-vertex textured quad of the given kind.
int32_t TexturedQuad(int8_t kind, const float pos[4][2], float depth, clsTovTexture* texture, const float uv[4][2],
                     const uint32_t colors[4], uint16_t layer, int32_t blend, int32_t depthWrite, uint32_t frameIndex) {
    void* memory = nullptr;
    stcDrawPacket* packet = NewPacket(4 * sizeof(SpriteVertex), &memory, blend, depthWrite);
    // A full draw buffer also returns 0: the result tells the caller whether drawing was skipped,
    // not whether a packet was made.
    if (!packet) return 0;
    auto* vertex = static_cast<SpriteVertex*>(memory);
    // The depth is stored as z in all four corners and is the same value Queue puts in the sort
    // key, so depth test and draw order work from one number. The colours stay 128-based here;
    // only their byte order changes.
    for (int i = 0; i < 4; ++i) vertex[i] = {pos[i][0], pos[i][1], depth, Rotate(colors[i]), uv[i][0], uv[i][1]};
    packet->mTexture = texture;
    packet->mFrameIndex = frameIndex;
    packet->mVertexCount = 4;
    // Primitive 3 goes with four corners in quad order. Elsewhere in these builders 2 goes with
    // separate triangles of three vertices each, and 1 with a two-point line.
    packet->mPrimitive = 3;
    packet->mKind = kind;
    Queue(packet, depth, layer);
    return 0;
}

int32_t ColorQuad(int32_t x, int32_t y, float depth, int32_t width, int32_t height, const uint32_t colors[4],
                  uint16_t layer, int32_t blend, int32_t depthWrite) {
    void* memory = nullptr;
    stcDrawPacket* packet = NewPacket(4 * sizeof(ColorVertex), &memory, blend, depthWrite);
    if (!packet) return 0;
    float pos[4][2];
    Corners(x, y, width, height, pos);
    auto* vertex = static_cast<ColorVertex*>(memory);
    // Flat quads widen their colours to the 0-255 range with tovColorTo255, unlike the textured
    // sprites, which pass the 128-based values on. mTexture keeps the null that NewPacket left.
    for (int i = 0; i < 4; ++i) vertex[i] = {pos[i][0], pos[i][1], depth, tovColorTo255(colors[i])};
    packet->mVertexCount = 4;
    packet->mPrimitive = 3;
    packet->mKind = kTovPacketColor;
    Queue(packet, depth, layer);
    return 0;
}

// Joins screen corners and texel rectangle and leaves the rest to TexturedQuad. The kind decides
// which program the manager picks, so sprite and tinted draws share this whole path.
int32_t Sprite(int8_t kind, int32_t x, int32_t y, float depth, int32_t width, int32_t height, clsTovTexture* texture,
               int32_t u, int32_t v, int32_t w, int32_t h, const uint32_t colors[4], uint16_t layer, int32_t blend,
               int32_t depthWrite, uint32_t frameIndex) {
    float pos[4][2], uv[4][2];
    Corners(x, y, width, height, pos);
    TexelRect(texture, u, v, w, h, uv);
    return TexturedQuad(kind, pos, depth, texture, uv, colors, layer, blend, depthWrite, frameIndex);
}

}  // namespace

// Turns the caller's blend request into the type that mGetShader uses to pick a program variant.
// The numbers are not one to one: 5 becomes 6, while 6 and 7 fold into 1. Negative values and
// those from 8 up give 0.
uint16_t tovGetBlendType(int32_t blend) {
    switch (blend) {
        case 1: case 6: case 7: return 1;
        case 2: return 2;
        case 3: return 3;
        case 4: return 4;
        case 5: return 6;
        default: return 0;
    }
}

void tovSetPacketBlend(stcDrawPacket* packet, int32_t blend) {
    // This flag follows the request itself, not the resulting type: a request of 8 sets it
    // although its type is 0. mBeginDraw passes it to the renderer as the client mode.
    packet->mState.mBlendRequested = blend != 0 ? 1 : 0;
    packet->mState.mBlendType = tovGetBlendType(blend);
}

// Example: 0x80402010 has the channels 0x80, 0x40, 0x20 and 0x10, which become 0xff, 0x80, 0x40
// and 0x20. Rotate then turns 0xff804020 into 0x20ff8040. Doubling cannot spill into the next
// channel, because the largest value doubled is 127, giving 254.
uint32_t tovColorTo255(uint32_t color) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t channel = (color >> shift) & 0xffu;
        out |= (channel >= 128 ? 255u : channel * 2) << shift;
    }
    return Rotate(out);
}

int32_t tovDrawRect(int32_t x, int32_t y, float depth, int32_t width, int32_t height, uint32_t color, uint16_t layer,
                    int32_t blend, int32_t depthWrite) {
    if (tovIsDrawSkipped()) return 1;
    const uint32_t colors[4] = {color, color, color, color};
    return ColorQuad(x, y, depth, width, height, colors, layer, blend, depthWrite);
}

int32_t tovDrawRectGradient(int32_t x, int32_t y, float depth, int32_t width, int32_t height,
                            const uint32_t colors[4], uint16_t layer, int32_t blend, int32_t depthWrite) {
    if (tovIsDrawSkipped()) return 1;
    return ColorQuad(x, y, depth, width, height, colors, layer, blend, depthWrite);
}

int32_t tovDrawSprite(int32_t x, int32_t y, float depth, int32_t width, int32_t height, clsTovTexture* texture,
                      int32_t u, int32_t v, int32_t w, int32_t h, uint32_t color, uint16_t layer, int32_t blend,
                      int32_t depthWrite) {
    if (tovIsDrawSkipped()) return 1;
    // Without a texture the sprite becomes a flat rectangle of the same size and colour, and the
    // texel rectangle is ignored. Several of the other sprite calls leave the draw out instead and
    // return 0.
    if (!texture) return tovDrawRect(x, y, depth, width, height, color, layer, blend, depthWrite);
    const uint32_t colors[4] = {color, color, color, color};
    return Sprite(kTovPacketSprite, x, y, depth, width, height, texture, u, v, w, h, colors, layer, blend, depthWrite, 0);
}

int32_t tovDrawSpriteTinted(int32_t x, int32_t y, float depth, int32_t width, int32_t height, clsTovTexture* texture,
                            int32_t u, int32_t v, int32_t w, int32_t h, uint32_t color, uint16_t layer, int32_t blend,
                            int32_t depthWrite) {
    if (tovIsDrawSkipped()) return 1;
    if (!texture) return tovDrawRect(x, y, depth, width, height, color, layer, blend, depthWrite);
    const uint32_t colors[4] = {color, color, color, color};
    return Sprite(kTovPacketTinted, x, y, depth, width, height, texture, u, v, w, h, colors, layer, blend, depthWrite, 0);
}

int32_t tovDrawSpriteGradient(int32_t x, int32_t y, float depth, int32_t width, int32_t height,
                              clsTovTexture* texture, int32_t u, int32_t v, int32_t w, int32_t h,
                              const uint32_t colors[4], uint16_t layer, int32_t blend, int32_t depthWrite) {
    if (tovIsDrawSkipped()) return 1;
    // The four corner colours carry over unchanged because both gradient calls use the same corner
    // order.
    if (!texture) return tovDrawRectGradient(x, y, depth, width, height, colors, layer, blend, depthWrite);
    return Sprite(kTovPacketSprite, x, y, depth, width, height, texture, u, v, w, h, colors, layer, blend, depthWrite, 0);
}

int32_t tovDrawSpriteUV(int32_t x, int32_t y, float depth, int32_t width, int32_t height, clsTovTexture* texture,
                        const int32_t texelX[4], const int32_t texelY[4], uint32_t color, uint16_t layer,
                        int32_t blend, int32_t depthWrite) {
    if (tovIsDrawSkipped()) return 1;
    if (!texture) return 0;
    float pos[4][2], uv[4][2];
    Corners(x, y, width, height, pos);
    for (int i = 0; i < 4; ++i) {
        // Each corner has its own texel position, so the sampled area may be turned, mirrored or
        // skewed while the quad on screen stays an upright rectangle.
        uv[i][0] = TexelU(texture, static_cast<float>(texelX[i]));
        uv[i][1] = TexelV(texture, static_cast<float>(texelY[i]));
    }
    const uint32_t colors[4] = {color, color, color, color};
    return TexturedQuad(kTovPacketSprite, pos, depth, texture, uv, colors, layer, blend, depthWrite, 0);
}

int32_t tovDrawSpriteFrame(int32_t x, int32_t y, float depth, int32_t width, int32_t height, clsTovTexture* texture,
                           uint32_t frameIndex, int32_t u, int32_t v, int32_t w, int32_t h, uint32_t color,
                           uint16_t layer, int32_t blend, int32_t depthWrite) {
    if (tovIsDrawSkipped()) return 1;
    if (!texture) return 0;
    const uint32_t colors[4] = {color, color, color, color};
    // frameIndex travels in the packet and is resolved in mBeginDraw, which binds that frame of
    // the texture. The other rectangle-based sprite calls pass frame 0.
    return Sprite(kTovPacketSprite, x, y, depth, width, height, texture, u, v, w, h, colors, layer, blend, depthWrite,
                  frameIndex);
}

int32_t tovDrawSpriteTwoColor(int32_t x, int32_t y, float depth, int32_t width, int32_t height,
                              clsTovTexture* texture, int32_t u, int32_t v, int32_t w, int32_t h, uint32_t color,
                              const uint32_t secondColors[4], uint16_t layer, int32_t blend, int32_t depthWrite) {
    if (tovIsDrawSkipped()) return 1;
    if (!texture) return 0;
    void* memory = nullptr;
    stcDrawPacket* packet = NewPacket(4 * sizeof(TwoColorVertex), &memory, blend, depthWrite);
    if (!packet) return 0;
    float pos[4][2], uv[4][2];
    Corners(x, y, width, height, pos);
    TexelRect(texture, u, v, w, h, uv);
    auto* vertex = static_cast<TwoColorVertex*>(memory);
    for (int i = 0; i < 4; ++i) {
        // One main colour is shared by the four corners and the second colour varies per corner.
        // The extra colour makes a 28-byte vertex, which is why this call cannot go through
        // TexturedQuad.
        vertex[i] = {pos[i][0], pos[i][1], depth, Rotate(color), uv[i][0], uv[i][1], Rotate(secondColors[i])};
    }
    packet->mTexture = texture;
    packet->mVertexCount = 4;
    packet->mPrimitive = 3;
    packet->mKind = kTovPacketTwoColor;
    Queue(packet, depth, layer);
    return 0;
}

int32_t tovDrawSpritePalette(int32_t x, int32_t y, float depth, int32_t width, int32_t height,
                             clsTovTexture* texture, clsTovTexture* palette, int32_t u, int32_t v, int32_t w,
                             int32_t h, uint32_t color, uint16_t layer, int32_t blend, int32_t depthWrite) {
    if (tovIsDrawSkipped()) return 1;
    if (!texture) return 0;
    float pos[4][2], uv[4][2];
    Corners(x, y, width, height, pos);
    TexelRect(texture, u, v, w, h, uv);
    void* memory = nullptr;
    stcDrawPacket* packet = NewPacket(4 * sizeof(SpriteVertex), &memory, blend, depthWrite);
    if (!packet) return 0;
    auto* vertex = static_cast<SpriteVertex*>(memory);
    for (int i = 0; i < 4; ++i) vertex[i] = {pos[i][0], pos[i][1], depth, Rotate(color), uv[i][0], uv[i][1]};
    packet->mTexture = texture;
    // The palette is kept beside the index texture and bound in mDrawPaletted. mPaletteSelector
    // keeps the 0 set by NewPacket.
    packet->mPaletteTexture = palette;
    packet->mVertexCount = 4;
    packet->mPrimitive = 3;
    packet->mKind = kTovPacketPalette;
    Queue(packet, depth, layer);
    return 0;
}

int32_t tovDrawSpriteRotated(int32_t x, int32_t y, float depth, int32_t width, int32_t height,
                             clsTovTexture* texture, int32_t u, int32_t v, int32_t w, int32_t h, uint32_t color,
                             uint16_t layer, int32_t blend, float angle, int32_t centreX, int32_t centreY,
                             int32_t depthWrite) {
    if (tovIsDrawSkipped()) return 1;
    if (!texture) return 0;
    // Brings large angles back within one turn before the conversion to radians: 725 becomes 5 and
    // -400 becomes -40. Angles from -360 to 360 are used as they are.
    if (angle > 360.0f || angle < -360.0f) angle = std::fmod(angle, 360.0f);
    const float radians = angle / 180.0f * 3.1415927f;
    const float c = std::cos(radians), s = std::sin(radians);
    // hw and hh are the distances from the top-left corner to the pivot. With x 100, width 64 and
    // centreX 10, hw is 42 and the pivot lies at 142; the corner offsets are -42 and 22, so at
    // angle 0 the edges are still at 100 and 164.
    const float hw = static_cast<float>(width) * 0.5f + static_cast<float>(centreX);
    const float hh = static_cast<float>(height) * 0.5f + static_cast<float>(centreY);
    const float px = static_cast<float>(x) + hw, py = static_cast<float>(y) + hh;
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);
    const float offsets[4][2] = {{-hw, -hh}, {fw - hw, -hh}, {-hw, fh - hh}, {fw - hw, fh - hh}};
    float pos[4][2], uv[4][2];
    for (int i = 0; i < 4; ++i) {
        const float dx = offsets[i][0], dy = offsets[i][1];
        // Rotation is done in pixels, before the conversion to the -1 to 1 range, because the two
        // axes have different scales there and the sprite would shear. At 90 degrees an offset of
        // (32, 0) becomes (0, 32), which is below the pivot since y grows downwards.
        const float sx = px + dx * c - dy * s, sy = py + dx * s + dy * c;
        pos[i][0] = (sx - 480.0f) / 480.0f;
        pos[i][1] = (sy - 272.0f) / -272.0f;
    }
    TexelRect(texture, u, v, w, h, uv);
    const uint32_t colors[4] = {color, color, color, color};
    return TexturedQuad(kTovPacketSprite, pos, depth, texture, uv, colors, layer, blend, depthWrite, 0);
}

void tovDrawAnimQuad(const float points[10], float depth, int32_t shape, clsTovTexture* texture,
                     clsTovTexture* palette, int8_t paletteSelector, float u, float v, float w, float h,
                     const int16_t offsets[10], const uint32_t colors[5], uint16_t layer, int32_t blend,
                     int32_t depthWrite) {
    if (tovIsDrawSkipped()) return;
    // Shape 5 is drawn as four triangles around the centre, three vertices each, hence 12. Shape 4
    // needs its four corners.
    const uint32_t count = shape == 5 ? 12 : 4;
    void* memory = nullptr;
    stcDrawPacket* packet = NewPacket(count * sizeof(SpriteVertex), &memory, blend, depthWrite);
    // Any other shape ends here without a queued packet.
    if (!packet || (shape != 4 && shape != 5)) return;
    // Points are measured from the screen centre, so there is no half-screen shift: x 480 gives 1,
    // and y -272, the top edge, gives 1 after the sign change. Colours arrive alpha first in
    // memory, so a full byte swap gives red, green, blue, alpha where Rotate would not.
    auto point = [&](int i, float uu, float vv, uint32_t color) {
        return SpriteVertex{points[2 * i] * 2.0f / 960.0f, -points[2 * i + 1] * 2.0f / 544.0f, depth,
                            __builtin_bswap32(color), uu, vv};
    };
    auto* vertex = static_cast<SpriteVertex*>(memory);
    if (shape == 4) {
        vertex[0] = point(0, u, v, colors[0]);
        vertex[1] = point(1, u + w, v, colors[1]);
        vertex[2] = point(2, u, v + h, colors[2]);
        vertex[3] = point(3, u + w, v + h, colors[3]);
        packet->mPrimitive = 3;
    } else {
        const float W = static_cast<float>(tov_packet::Width(texture));
        const float H = static_cast<float>(tov_packet::Height(texture));
        // Offsets are stored as x and y pairs, so du takes even indices and dv odd ones, with 8
        // and 9 belonging to the centre. On a 128-wide texture an offset of 4 moves u by 0.03125.
        auto du = [&](int i) { return W > 0 ? offsets[i] / W : 0.0f; };
        auto dv = [&](int i) { return H > 0 ? offsets[i] / H : 0.0f; };
        const SpriteVertex centre = point(4, u + w / 2 + du(8), v + h / 2 + dv(9), colors[4]);
        const SpriteVertex rim[4] = {point(0, u + du(0), v + dv(1), colors[0]),
                                     point(1, u + w + du(2), v + dv(3), colors[1]),
                                     point(2, u + w + du(4), v + h + dv(5), colors[2]),
                                     point(3, u + du(6), v + h + dv(7), colors[3])};
        // Each triangle joins the centre to two neighbouring rim points, and the remainder closes
        // the ring: t = 3 uses rim[3] and rim[0]. This needs the rim in perimeter order; quad
        // order would make triangles overlap.
        for (int t = 0; t < 4; ++t) {
            vertex[3 * t] = centre;
            vertex[3 * t + 1] = rim[t];
            vertex[3 * t + 2] = rim[(t + 1) % 4];
        }
        packet->mPrimitive = 2;
    }
    packet->mTexture = texture;
    packet->mPaletteTexture = palette;
    packet->mPaletteSelector = paletteSelector;
    packet->mVertexCount = count;
    // The first frame's format chooses between the two kinds: direct packets skip the palette
    // set-up in mDrawPaletted, and the others take their colours through the palette texture.
    packet->mKind = tov_packet::FirstFrameFormat(texture) == 0x2000001u ? kTovPacketDirect : kTovPacketPalette;
    Queue(packet, depth, layer);
    // Culling comes last because the job may run at once on another thread and reads the kind,
    // vertex count and vertices. The packet must not be changed after this call.
    tovSubmitPacketCulling(packet);
}

void tovDrawQuad3D(const float positions[4][4], float depth, float value1, clsTovTexture* texture, int32_t u,
                   int32_t v, int32_t w, int32_t h, uint32_t color, uint16_t layer, int32_t blend) {
    if (tovIsDrawSkipped()) return;
    void* memory = nullptr;
    // Depth is written only for opaque quads, so a blended quad does not hide what is drawn after
    // it at a greater distance.
    stcDrawPacket* packet = NewPacket(4 * sizeof(SpriteVertex), &memory, blend, blend == 0);
    if (!packet) return;
    // With no texture the four corners sample the same middle coordinate.
    float uv[4][2] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    if (texture) TexelRect(texture, u, v, w, h, uv);
    auto* vertex = static_cast<SpriteVertex*>(memory);
    for (int i = 0; i < 4; ++i) {
        vertex[i] = {positions[i][0], positions[i][1], positions[i][2], Rotate(color), uv[i][0], uv[i][1]};
    }
    packet->mTexture = texture;
    packet->mVertexCount = 4;
    packet->mPrimitive = 3;
    packet->mKind = kTovPacketQuad3D;
    packet->mMatrix = tov_packet::ViewProjMatrixT();
    // Slot 0 holds value1, slots 1 to 4 a colour multiplier of one and slots 5 and 6 a texture
    // scroll of zero. mExecutePacket copies them into the program's block in its own order. Here
    // depth affects only sorting, since each vertex has its own z.
    const float values[7] = {value1, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f};
    std::memcpy(packet->mShaderValues, values, sizeof values);
    Queue(packet, depth, layer);
}

void tovDrawQuad3DPlain(const float positions[4][4], float depth, clsTovTexture* texture, int32_t u, int32_t v,
                        int32_t w, int32_t h, uint32_t color, uint16_t layer, int32_t blend) {
    if (tovIsDrawSkipped()) return;
    const uint32_t converted = tovColorTo255(color);
    void* memory = nullptr;
    // The vertex size depends on whether there is a texture, so the allocation and the branch
    // below must agree: 96 bytes with one, 64 without. Depth is written here whatever the blend.
    stcDrawPacket* packet =
        NewPacket(4 * (texture ? sizeof(SpriteVertex) : sizeof(ColorVertex)), &memory, blend, 1);
    if (!packet) return;
    if (texture) {
        float uv[4][2];
        TexelRect(texture, u, v, w, h, uv);
        auto* vertex = static_cast<SpriteVertex*>(memory);
        for (int i = 0; i < 4; ++i) {
            vertex[i] = {positions[i][0], positions[i][1], positions[i][2], converted, uv[i][0], uv[i][1]};
        }
        packet->mKind = kTovPacketColorTex;
    } else {
        auto* vertex = static_cast<ColorVertex*>(memory);
        for (int i = 0; i < 4; ++i) vertex[i] = {positions[i][0], positions[i][1], positions[i][2], converted};
        packet->mKind = kTovPacketColor;
    }
    packet->mTexture = texture;
    packet->mVertexCount = 4;
    packet->mPrimitive = 3;
    packet->mMatrix = tov_packet::ViewProjMatrixT();
    packet->mShaderValues[0] = depth;
    Queue(packet, depth, layer);
}

void tovDrawLine3D(const float from[3], const float to[3], uint32_t fromColor, uint32_t toColor, uint16_t layer,
                   int32_t blend) {
    if (tovIsDrawSkipped()) return;
    void* memory = nullptr;
    stcDrawPacket* packet = NewPacket(2 * sizeof(ColorVertex), &memory, blend, 1);
    if (!packet) return;
    auto* vertex = static_cast<ColorVertex*>(memory);
    vertex[0] = {from[0], from[1], from[2], Rotate(fromColor)};
    vertex[1] = {to[0], to[1], to[2], Rotate(toColor)};
    packet->mVertexCount = 2;
    packet->mPrimitive = 1;
    packet->mKind = kTovPacketColor;
    packet->mMatrix = tov_packet::ViewProjMatrixT();
    // A depth of 0 gives the largest sort bits of any non-negative depth, so lines come after the
    // other packets of their layer that have a positive depth.
    Queue(packet, 0.0f, layer);
}

void tovDrawTriangles3D(clsTovTexture* texture, float depth, const void* vertices, uint16_t vertexCount,
                        const uint16_t* indices, float value1, uint32_t frameIndex, const float* matrix,
                        const float values2to7[6], uint16_t layer, int32_t blend) {
    if (tovIsDrawSkipped()) return;
    // Vertices, indices and matrix are stored by pointer and not copied, so the caller must leave
    // them in place until the flush. The six values are copied below, into slots 1 to 6 behind
    // value1.
    stcDrawPacket* packet = NewPacket(0, nullptr, blend, blend == 0);
    if (!packet) return;
    packet->mTexture = texture;
    packet->mVertices = vertices;
    packet->mVertexCount = vertexCount;
    packet->mIndices = indices;
    packet->mFrameIndex = frameIndex;
    packet->mMatrix = matrix;
    packet->mShaderValues[0] = value1;
    std::memcpy(packet->mShaderValues + 1, values2to7, 6 * sizeof(float));
    packet->mPrimitive = 2;
    packet->mKind = kTovPacketQuad3D;
    Queue(packet, depth, layer);
}

void tovDrawMesh(clsTovTexture* texture, float depth, int32_t, int32_t, int32_t, uint32_t firstVertex,
                 const void* vertices, uint16_t vertexCount, const uint16_t* indices, float depthBias,
                 uint32_t frameIndex, const float* world, const float* rotation, float red, float green, float blue,
                 float alpha, const float material[4], float uOffset, float vOffset, int32_t cullMode,
                 uint16_t layer, int32_t blend, int32_t depthWrite, uint64_t boundingBox,
                 Zant::Core::intrusive_ptr<Zant::Gra::CGraVertexBuffer>* vertexBuffer) {
    if (tovIsDrawSkipped()) return;
    stcDrawPacket* packet = NewPacket(0, nullptr, blend, depthWrite);
    if (!packet) return;
    // Cull modes outside 0 to 3 fall back to 0; mBeginDraw keeps just the low two bits, so 4 would
    // otherwise also look like a valid mode.
    packet->mState.mCullMode = cullMode >= 0 && cullMode <= 3 ? static_cast<uint8_t>(cullMode) : 0;
    packet->mTexture = texture;
    packet->mVertices = vertices;
    packet->mVertexCount = vertexCount;
    packet->mIndices = indices;
    packet->mFirstVertex = firstVertex;
    packet->mFrameIndex = frameIndex;
    // This is a pointer to the caller's smart pointer, not a reference of its own: the holder must
    // outlive the flush. When it is set, mDraw ignores mVertices and mIndices and draws from the
    // buffer, starting at firstVertex.
    packet->mVertexBuffer = vertexBuffer;
    packet->mMatrix = tov_packet::ViewProjMatrixT();
    packet->mMatrix2 = world;
    packet->mMatrix3 = rotation;
    // Values 2, 4, 3, 5 land in the program's material colour as red, green,
    // blue, alpha.
    const float values[7] = {depthBias, red, blue, green, alpha, uOffset, vOffset};
    std::memcpy(packet->mShaderValues, values, sizeof values);
    packet->mVector = tov_packet::ViewDirection();
    // Without a material the extra values stay at the zeros written by NewPacket.
    if (material) std::memcpy(packet->mExtraValues, material, sizeof packet->mExtraValues);
    packet->mUserValue = boundingBox;
    packet->mPrimitive = 2;
    packet->mKind = kTovPacketMesh;
    Queue(packet, depth, layer);
    tovSubmitPacketCulling(packet);
}
