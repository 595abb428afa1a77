#pragma once
// The two background dimension maps: small height grids of up to 63 x 63
// cells of 12 units, each drawn as one textured mesh, that give scenes
// without a battle map a ground. Script commands build, move and reset
// them; the game frame steps their colour and draws both; the ground
// height query falls back to them when no battle map is loaded.
//
// Each map is initialised on its first use (its initialised byte is clear
// until then). The corner grids hold 65 x 65 records, so that a 63-cell map
// and its move stay inside them. Main thread only.

#include <cstdint>

#include "game/rt560e/kit/graphics/tovvertexarray.h"
#include "game/rt560e/field/hexmap/hexmap.h"

class clsTovTexture;

// The vertex of the terrain meshes, in the vertex arrays' "USER_VNCT" layout
// (40 bytes): position, a normal the drawing does not read, the colour bytes
// R, G, B, A (128 full) and the texture coordinates.
struct stcTerrainMeshVertex {
    float x, y, z;
    float normal[4];
    uint8_t colour[4];
    float u, v;
};
static_assert(sizeof(stcTerrainMeshVertex) == stcVertexArray::kVertexSize);

inline constexpr int32_t kDimensionMapMaxCells = 63;
inline constexpr int32_t kDimensionMapGrid = kDimensionMapMaxCells + 2;
inline constexpr int32_t kDimensionMapMaxVertices = 65535;
inline constexpr int32_t kDimensionMapTextures = 4;

class clsDimensionMap {
public:
    // A built map (width -1 when empty) of an initialised object.
    bool mIsLoaded() const { return mInitialised != 0 && mWidth >= 0; }
    // gGetDimensionMapHeight for this map.
    float mGetHeightAt(float x, float z) const;
    static constexpr int32_t mGridIndex(int32_t cx, int32_t cz) {
        return (cx + 1) * kDimensionMapGrid + (cz + 1);
    }

    int32_t mWidth = -1;
    int32_t mHeight = -1;
    uint8_t mSplit[kDimensionMapGrid * kDimensionMapGrid] = {};
    stcHexVertex mHeightsA[kDimensionMapGrid * kDimensionMapGrid] = {};
    // The grid the queries read.
    stcHexVertex mHeightsB[kDimensionMapGrid * kDimensionMapGrid] = {};
    stcVertexArray mMesh;
    // The four texture slots the map draws with (the slots, not copies, so
    // that a reload into them is seen); bound at start-up.
    clsTovTexture** mTextureSet = nullptr;
    int32_t mBaseHeight = 0;
    uint8_t mInitialised = 0;
    uint8_t mVisible = 0;
    // Colour 0..1 with its fade: steps per frame and frames left.
    float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mColourStep[4] = {};
    int32_t mFadeFrames = 0;
    // Set by the script command that claims a free map.
    int32_t mInUse = 0;
};

extern clsDimensionMap g_DimensionMaps[2];

// Width -1, grids zeroed, the mesh initialised, visible, colour white, no
// fade, initialised.
void gInitDimensionMap(clsDimensionMap* map);
// Builds the mesh of width x height cells at the base height with texture
// `texture` of the set; false without building when a side is outside
// 0..63; otherwise true when the mesh has at most 65,535 vertices.
bool gBuildDimensionMap(clsDimensionMap* map, int32_t texture, int32_t width, int32_t height, int32_t baseHeight);
// The mesh translation, and y added to every corner of the queried grid.
void gMoveDimensionMap(clsDimensionMap* map, float x, float y, float z);
// Back to empty (the texture set is kept).
void gResetDimensionMap(clsDimensionMap* map);
// Draws the mesh while shown.
void gDrawDimensionMap(clsDimensionMap* map);
// The colour towards (r, g, b, a) over `frames` (0: at once).
void gSetDimensionMapColour(clsDimensionMap* map, float r, float g, float b, float a, int32_t frames);
// One fade step (components held to 0..1), then the mesh colour.
void gStepDimensionMapColour(clsDimensionMap* map);
// The ground height at a world point; -0.0 outside the map.
float gGetDimensionMapHeight(const clsDimensionMap* map, float x, float z);

// The mesh builder the dimension maps and the event area mesh share: top
// faces of width x height cells from the corner grid (indexed by `index`),
// then, for a negative base, the wall faces. Writes at most `capacity`
// vertices; answers the number written.
int32_t gWriteTerrainBlockMesh(stcTerrainMeshVertex* out, int32_t capacity, const stcHexVertex* grid,
                               int32_t (*index)(int32_t cx, int32_t cz), int32_t width, int32_t height,
                               int32_t wallLevels, bool eventArea);
// The height of the triangle of a cell's corners (x0, z0 at the origin)
// that holds the point (dx, dz) inside the cell.
float gCellTriangleHeight(const stcHexVertex& corners, bool split, float dx, float dz);
