#pragma once
// The 2D draw interface: every draw builds one packet (and its vertices) in
// the frame's draw buffer and queues it; nothing reaches the screen before
// the scene is flushed. While the frame's drawing is skipped every operation
// returns at once, and when the draw buffer has no room the draw is left out.
//
// Screen space is the 960 x 544 virtual screen, origin top left, in pixels.
// Depth is the game's 0-65535 divided by 65536, smaller nearer; it is the
// vertex z and the depth of the sort key. Colours are packed blue (bits
// 24-31), green, red, alpha (bits 0-7) with 128 as full intensity. The blend
// argument: 0 (and 8 upward) opaque, 1, 6 and 7 alpha, 2 additive,
// 3 reverse-subtractive, 4 multiplicative, 5 subtractive.

#include <cstdint>

#include "core/intrusive_ptr.h"

class clsTovTexture;
struct stcDrawPacket;

namespace Zant::Gra {
class CGraVertexBuffer;
}

// The sprite builders return non-zero when nothing was drawn because the
// frame's drawing is skipped.
int32_t tovDrawSprite(int32_t x, int32_t y, float depth, int32_t width, int32_t height, clsTovTexture* texture,
                      int32_t u, int32_t v, int32_t w, int32_t h, uint32_t color, uint16_t layer, int32_t blend,
                      int32_t depthWrite);
int32_t tovDrawRect(int32_t x, int32_t y, float depth, int32_t width, int32_t height, uint32_t color, uint16_t layer,
                    int32_t blend, int32_t depthWrite);
// Colours: top-left, top-right, bottom-left, bottom-right.
int32_t tovDrawSpriteGradient(int32_t x, int32_t y, float depth, int32_t width, int32_t height,
                              clsTovTexture* texture, int32_t u, int32_t v, int32_t w, int32_t h,
                              const uint32_t colors[4], uint16_t layer, int32_t blend, int32_t depthWrite);
int32_t tovDrawRectGradient(int32_t x, int32_t y, float depth, int32_t width, int32_t height,
                            const uint32_t colors[4], uint16_t layer, int32_t blend, int32_t depthWrite);
// Per-vertex texel positions, in the corner order above.
int32_t tovDrawSpriteUV(int32_t x, int32_t y, float depth, int32_t width, int32_t height, clsTovTexture* texture,
                        const int32_t texelX[4], const int32_t texelY[4], uint32_t color, uint16_t layer,
                        int32_t blend, int32_t depthWrite);
int32_t tovDrawSpriteTwoColor(int32_t x, int32_t y, float depth, int32_t width, int32_t height,
                              clsTovTexture* texture, int32_t u, int32_t v, int32_t w, int32_t h, uint32_t color,
                              const uint32_t secondColors[4], uint16_t layer, int32_t blend, int32_t depthWrite);
int32_t tovDrawSpritePalette(int32_t x, int32_t y, float depth, int32_t width, int32_t height,
                             clsTovTexture* texture, clsTovTexture* palette, int32_t u, int32_t v, int32_t w,
                             int32_t h, uint32_t color, uint16_t layer, int32_t blend, int32_t depthWrite);
int32_t tovDrawSpriteFrame(int32_t x, int32_t y, float depth, int32_t width, int32_t height, clsTovTexture* texture,
                           uint32_t frameIndex, int32_t u, int32_t v, int32_t w, int32_t h, uint32_t color,
                           uint16_t layer, int32_t blend, int32_t depthWrite);
// Angle in degrees, positive turns clockwise; the pivot is the sprite's
// centre moved by the centre offset.
int32_t tovDrawSpriteRotated(int32_t x, int32_t y, float depth, int32_t width, int32_t height,
                             clsTovTexture* texture, int32_t u, int32_t v, int32_t w, int32_t h, uint32_t color,
                             uint16_t layer, int32_t blend, float angle, int32_t centreX, int32_t centreY,
                             int32_t depthWrite);
int32_t tovDrawSpriteTinted(int32_t x, int32_t y, float depth, int32_t width, int32_t height, clsTovTexture* texture,
                            int32_t u, int32_t v, int32_t w, int32_t h, uint32_t color, uint16_t layer, int32_t blend,
                            int32_t depthWrite);

// The animation library's quad. Points are (x, y) pairs in pixels relative
// to the screen centre, y down; shape 4 uses points 0-3 as the corners (quad order),
// shape 5 point 4 as the centre and 0-3 as the perimeter (top-left,
// top-right, bottom-right, bottom-left). Colours are alpha, blue, green, red
// in memory. Texture coordinates are in texture units, offsets in texels.
void tovDrawAnimQuad(const float points[10], float depth, int32_t shape, clsTovTexture* texture,
                     clsTovTexture* palette, int8_t paletteSelector, float u, float v, float w, float h,
                     const int16_t offsets[10], const uint32_t colors[5], uint16_t layer, int32_t blend,
                     int32_t depthWrite);

// Quads, lines and triangles in the 3D world (positions x, y, z; the fourth
// float of a position is not read), drawn with the camera.
void tovDrawQuad3D(const float positions[4][4], float depth, float value1, clsTovTexture* texture, int32_t u,
                   int32_t v, int32_t w, int32_t h, uint32_t color, uint16_t layer, int32_t blend);
void tovDrawQuad3DPlain(const float positions[4][4], float depth, clsTovTexture* texture, int32_t u, int32_t v,
                        int32_t w, int32_t h, uint32_t color, uint16_t layer, int32_t blend);
void tovDrawLine3D(const float from[3], const float to[3], uint32_t fromColor, uint32_t toColor, uint16_t layer,
                   int32_t blend);
// Values 2 to 7 of the program: colour multiplier (2-5) and texture scroll (6, 7).
void tovDrawTriangles3D(clsTovTexture* texture, float depth, const void* vertices, uint16_t vertexCount,
                        const uint16_t* indices, float value1, uint32_t frameIndex, const float* matrix,
                        const float values2to7[6], uint16_t layer, int32_t blend);
// One lit mesh; world and rotation matrices come transposed. With a vertex
// buffer the draw uses it from the first vertex on.
void tovDrawMesh(clsTovTexture* texture, float depth, int32_t unused1, int32_t unused2, int32_t unused3,
                 uint32_t firstVertex, const void* vertices, uint16_t vertexCount, const uint16_t* indices,
                 float depthBias, uint32_t frameIndex, const float* world, const float* rotation, float red,
                 float green, float blue, float alpha, const float material[4], float uOffset, float vOffset,
                 int32_t cullMode, uint16_t layer, int32_t blend, int32_t depthWrite, uint64_t boundingBox,
                 Zant::Core::intrusive_ptr<Zant::Gra::CGraVertexBuffer>* vertexBuffer);

// Each channel of 128 or more becomes 255, any other is doubled; the bytes
// come out red, green, blue, alpha in memory.
uint32_t tovColorTo255(uint32_t color);
void tovSetPacketBlend(stcDrawPacket* packet, int32_t blend);
uint16_t tovGetBlendType(int32_t blend);
