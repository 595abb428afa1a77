#pragma once
// The frame records of an effect player's update (constant blocks, draw nodes,
// vertices), the step that turns them into geometry, the two interpolations
// it rests on, and the per-thread random source of the emitters.

#include <cstddef>
#include <cstdint>

#include "core/mtx/matrix.h"
#include "core/mtx/vector.h"

namespace Zant::Lumet {

class CLumetPlayer;
class CLumetResTex;

inline constexpr size_t kLumetKeySize = 160;
inline constexpr size_t kLumetGridSize = 1328;
inline constexpr int kLumetGridMaxPoints = 41;
inline constexpr int kLumetGridMaxCells = 4;  // columns and rows each

// Key record fields (byte offsets); keys live in package data, read in place.
namespace LumetKey {
inline constexpr size_t kResource = 0;
inline constexpr size_t kStartFrame = 4;
inline constexpr size_t kFlags = 12;
inline constexpr size_t kPriorityOffset = 14;
inline constexpr size_t kParams = 16;  // P0 to P5
inline constexpr size_t kValue = 40;   // x, y, scale x, scale y
inline constexpr size_t kAngle = 56;
inline constexpr size_t kAttributeW = 128;
inline constexpr size_t kAttributeU = 129;
inline constexpr size_t kEasing = 130;
inline constexpr size_t kAttributeD = 132;
inline constexpr size_t kHitKind = 133;
inline constexpr size_t kHitGroup = 134;
inline constexpr size_t kGridMode = 135;
inline constexpr size_t kHoldRect = 136;
inline constexpr size_t kGrid = 144;
inline constexpr size_t kReference = 148;
inline constexpr size_t kEventText = 152;
}  // namespace LumetKey

enum LumetKeyFlags : uint16_t {
    kLumetKeyMirrorU = 1u << 0,
    kLumetKeyMirrorV = 1u << 1,
    kLumetKeyAlwaysDraw = 1u << 3,
    kLumetKeyMarked = 1u << 4,
};

float LumetReadF32(const uint8_t* bytes);
uint32_t LumetKeyStart(const uint8_t* key);
uint16_t LumetKeyFlagsOf(const uint8_t* key);

// One grid point: offset from its lattice place (pixels), texture offset
// (texels) and colour.
struct LumetGridPoint {
    float offsetX, offsetY, texU, texV;
    float r, g, b, a;
};

// A colour grid in the package's layout; nc and nr are at most 4 in a sound
// package and are checked before use.
struct LumetColourGrid {
    LumetGridPoint points[kLumetGridMaxPoints];
    int32_t nc;
    int32_t nr;
    uint8_t pad[8];
};
static_assert(sizeof(LumetColourGrid) == kLumetGridSize);

// Columns and rows of a grid, both 0 when the grid is absent, empty or
// claims more cells than a grid holds.
void LumetGridCells(const LumetColourGrid* grid, int32_t* nc, int32_t* nr);
inline int32_t LumetGridVertexCount(int32_t nc, int32_t nr) { return nc * nr == 0 ? 1 : (nc + 1) * (nr + 1) + nc * nr; }

struct LumetVertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};
static_assert(sizeof(LumetVertex) == 36);

// 18 rows of four floats: the block a node hands down to its children.
struct alignas(16) LumetNodeConstants {
    Zant::Core::CMatrix44 world;          // rows 0-3
    Zant::Core::CVector4 colours[4];      // rows 4-7: top left, top right, bottom left, bottom right
    Zant::Core::CVector4 value;           // row 8: x, y, scale x, scale y
    float angle, startFrame, pad9[2];     // row 9
    Zant::Core::CVector4 nextColours[4];  // rows 10-13
    Zant::Core::CVector4 nextValue;       // row 14
    float nextAngle, nextStartFrame, pad15[2];
    float time;
    int32_t workIndex;  // the block's place in the list during the transform step
    const LumetNodeConstants* parent;
    uint8_t noInherit;  // row 17: colours do not take the parent's
    uint8_t pad273;
    uint8_t attributeW;  // interpolation mode
    uint8_t marked;
    uint16_t easing;
    uint8_t pad278[10];
};
static_assert(sizeof(LumetNodeConstants) == 288);

// One node shown this frame (zero-filled when made).
struct CLumetDrawNode {
    const void* context;  // the nested animation it belongs to (none at top level)
    const uint8_t* node;
    CLumetResTex* texture;
    LumetNodeConstants* block;
    uint8_t attributeU, attributeW, attributeD, hidden;
    Zant::Core::CVector4 colours[4];  // corner colours of a quad node with an id
    float extents[4][2];              // hit-shape extents
    float position[3];
    float scale[2];
    float angle;
    uint8_t flip;  // bit 0: accumulated scale x below 0, bit 1: scale y
    float source[4];
    float keyFloat60;
    uint64_t nodeId;
    uint64_t instanceKey;
    LumetVertex* vertices;
    const uint16_t* indices;
    int32_t vertexCount;
    int32_t indexCount;
    float depth;
    int16_t texWidth, texHeight;
    const uint8_t* key;
    const LumetColourGrid* grid;
    const uint8_t* nextKey;
    const LumetColourGrid* nextGrid;
    CLumetResTex* refTexture;
    const uint8_t* refRecord;
    int32_t priority;
    uint8_t flagH;
    uint8_t tintMode;  // 0 multiply, 1 replace, 255 none
    uint8_t marked;
    Zant::Core::CVector4 tint;
};

struct LumetConstantsResult {
    Zant::Core::CVector4 colours[4];
    Zant::Core::CVector4 value;
    float angle;
};

struct LumetShapeResult {
    Zant::Core::CVector4 rect;   // P0-P3: source x, y, width, height
    Zant::Core::CVector4 pivot;  // P4, P5, value x, value y
    Zant::Core::CVector4 rest;   // value z, w, angle, the key float at 60
};

// The easing factor of fraction t in mode 2 to 6 with strength e; modes 5
// and 6 take their linear limit at e = 0.
float LumetEase(float t, uint32_t mode, uint16_t e);
void LumetInterpolateConstants(LumetConstantsResult* result, const LumetNodeConstants& block);
void LumetInterpolateShape(LumetShapeResult* result, LumetColourGrid* gridResult, const uint8_t* key,
                           const uint8_t* nextKey, const LumetColourGrid* grid, const LumetColourGrid* nextGrid,
                           float time, uint32_t mode);

using LumetVertexHook = int32_t (*)(CLumetPlayer* player, LumetVertex** vertices, int32_t* count);

struct LumetTransformFrame {
    LumetNodeConstants** blocks;
    int32_t blockCount;
    CLumetDrawNode** drawNodes;
    int32_t drawCount;
    uint8_t worldSpace;
    float z;
    LumetVertexHook hook;
    CLumetPlayer* player;
};
// World matrices and accumulated values of every block, then the vertices
// and outputs of every draw node.
void LumetTransformNodes(const LumetTransformFrame& frame);

// The calling thread's MT19937: a float in [0, 1] of one draw, and four
// draws r1..r4 as (r4, r3, r2, r1).
float LumetRandomFloat();
Zant::Core::CVector4 LumetRandomVector();
// A raw draw as a float: its low 24 bits times one unit above 2^-24.
float LumetRandomUnit(uint32_t draw);
// Restarts the calling thread's generator from the standard default seed.
void LumetSeedRandom(uint32_t seed);
// First step of an effect worker: default seed, then the performance counter.
void SeedLumetWorkerRandom();
// The next raw output of the calling thread's generator.
uint32_t LumetRandomNext();

}  // namespace Zant::Lumet
