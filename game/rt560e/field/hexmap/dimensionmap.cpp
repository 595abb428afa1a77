/*
 * Turns a cell count and one base height into a textured block mesh and two corner-height grids,
 * then lets callers shift, tint, draw and query the result. A build fills mHeightsA, generates the
 * vertices from it and copies it to mHeightsB. A move changes mHeightsB and the mesh position, and
 * height queries read those two. Colour requests store values in the map; the per-frame step
 * advances them and hands bytes to the mesh. A map must be built before a query finds ground on
 * it, and a reset leaves it initialised but empty.
 */
#include "game/rt560e/field/hexmap/dimensionmap.h"

#include <cmath>
#include <cstring>

#include "core/assert.h"
#include "game/rt560e/records/game/game_random.h"

clsDimensionMap g_DimensionMaps[2];

namespace {

constexpr uint8_t kDimNeutral = 128;

struct Corner {
    float x, y, z;
};

stcTerrainMeshVertex Vertex(float x, float y, float z, float u, float v) {
    stcTerrainMeshVertex out{};
    out.x = x;
    out.y = y;
    out.z = z;
    for (uint8_t& c : out.colour) c = kDimNeutral;
    out.u = u;
    out.v = v;
    return out;
}

// Height at (x, z) on the plane through three corners, from the cross product of two edges. Level
// corners return their height exactly, without rounding; a plane standing upright has n[1] = 0 and
// falls back to a.y instead of dividing by zero.
float PlaneAt(const Corner& a, const Corner& b, const Corner& c, float x, float z) {
    if (a.y == b.y && b.y == c.y) return a.y;
    const float e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    if (n[1] == 0.0f) return a.y;
    return a.y + (n[0] * (a.x - x) + n[2] * (a.z - z)) / n[1];
}

// Truncates, so 0.5 gives 127. The negated test also sends a NaN to 0, since converting one to an
// integer is undefined.
uint8_t DimColourByte(float v) {
    const float b = v * 255.0f;
    if (!(b > 0.0f)) return 0;
    return b >= 255.0f ? 255 : static_cast<uint8_t>(b);
}

float DimClamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

int32_t DimensionIndex(int32_t cx, int32_t cz) { return clsDimensionMap::mGridIndex(cx, cz); }

}  // namespace

// With split set the diagonal joins corners 0 and 3, otherwise 1 and 2. For heights {0, 0, 12, 0}
// at (9, 6), split picks corners 0, 3, 2 and gives 3; unsplit, 12 - 9 = 3 is not above 6, so
// corners 2, 1, 3 give 6. Points on the diagonal may go to either triangle, as both share that
// edge.
float gCellTriangleHeight(const stcHexVertex& h, bool split, float dx, float dz) {
    const Corner c0{0.0f, h.h[0], 0.0f}, c1{0.0f, h.h[1], 12.0f}, c2{12.0f, h.h[2], 0.0f}, c3{12.0f, h.h[3], 12.0f};
    if (split) return dx > dz ? PlaneAt(c0, c3, c2, dx, dz) : PlaneAt(c0, c1, c3, dx, dz);
    return 12.0f - dx > dz ? PlaneAt(c0, c2, c1, dx, dz) : PlaneAt(c2, c1, c3, dx, dz);
}

int32_t gWriteTerrainBlockMesh(stcTerrainMeshVertex* out, int32_t capacity, const stcHexVertex* grid,
                               int32_t (*index)(int32_t cx, int32_t cz), int32_t width, int32_t height,
                               int32_t wallLevels, bool eventArea) {
    int32_t n = 0;
    // n also counts vertices dropped for lack of room, so the result can exceed capacity and the
    // caller has to clamp it.
    auto put = [&](const stcTerrainMeshVertex& v) {
        if (n < capacity) out[n] = v;
        ++n;
    };
    // Top faces, one random texture column per cell.
    const float vTop = eventArea ? 0.0f : 0.01f, vBottom = eventArea ? 0.245f : 0.249f;
    for (int32_t cx = 0; cx < width; ++cx) {
        for (int32_t cz = 0; cz < height; ++cz) {
            const stcHexVertex& c = grid[index(cx, cz)];
            // Drawn once per cell, so the loop order decides which cell gets which column. Column
            // k covers u from k / 4 to (k + 1) / 4, for example 0.5 to 0.75 for k = 2.
            const int32_t k = eventArea ? gRand(3) + 1 : gRand(4);
            const float u0 = 0.25f * static_cast<float>(k), u1 = u0 + 0.25f;
            const float x0 = 12.0f * static_cast<float>(cx), x1 = x0 + 12.0f;
            const float z0 = 12.0f * static_cast<float>(cz), z1 = z0 + 12.0f;
            // Both triangles share the diagonal between corners 1 and 2, the one
            // gCellTriangleHeight uses for a clear split byte.
            put(Vertex(x0, c.h[0], z0, u0, vBottom));
            put(Vertex(x1, c.h[2], z0, u1, vBottom));
            put(Vertex(x0, c.h[1], z1, u0, vTop));
            put(Vertex(x1, c.h[2], z0, u1, vBottom));
            put(Vertex(x0, c.h[1], z1, u0, vTop));
            put(Vertex(x1, c.h[3], z1, u1, vTop));
        }
    }
    // Walls: a quad per level of 12 units down to 0 along every cell edge:
    // the low x edge of the first row, the low z edge of the first column,
    // then the high x and the high z edge of every cell.
    auto wall = [&](float ax, float ay, float az, float bx, float by, float bz, float v0, float v1) {
        for (int32_t level = 0; level < wallLevels; ++level) {
            const float ta = ay + 12.0f * static_cast<float>(level), tb = by + 12.0f * static_cast<float>(level);
            // Negative y is up, so adding 12 goes down. The last level ends at exactly 0 whatever
            // is left: from -30 with one level, a single quad spans -30 to 0.
            const float da = level + 1 == wallLevels ? 0.0f : ta + 12.0f;
            const float db = level + 1 == wallLevels ? 0.0f : tb + 12.0f;
            put(Vertex(ax, ta, az, 0.0f, v0));
            put(Vertex(bx, tb, bz, 1.0f, v0));
            put(Vertex(ax, da, az, 0.0f, v1));
            put(Vertex(bx, tb, bz, 1.0f, v0));
            put(Vertex(ax, da, az, 0.0f, v1));
            put(Vertex(bx, db, bz, 1.0f, v1));
        }
    };
    if (wallLevels <= 0) return n;
    for (int32_t cz = 0; cz < height; ++cz) {
        const stcHexVertex& c = grid[index(0, cz)];
        const float z0 = 12.0f * static_cast<float>(cz);
        // The top faces use the first quarter of the texture's v range; the walls use the other
        // three, chosen by the edge they stand on.
        wall(0.0f, c.h[0], z0, 0.0f, c.h[1], z0 + 12.0f, 0.25f, 0.5f);
    }
    for (int32_t cx = 0; cx < width; ++cx) {
        const stcHexVertex& c = grid[index(cx, 0)];
        const float x0 = 12.0f * static_cast<float>(cx);
        wall(x0, c.h[0], 0.0f, x0 + 12.0f, c.h[2], 0.0f, 0.5f, 0.75f);
    }
    for (int32_t cx = 0; cx < width; ++cx) {
        for (int32_t cz = 0; cz < height; ++cz) {
            const stcHexVertex& c = grid[index(cx, cz)];
            const float x1 = 12.0f * static_cast<float>(cx + 1), z0 = 12.0f * static_cast<float>(cz);
            wall(x1, c.h[2], z0, x1, c.h[3], z0 + 12.0f, 0.75f, 1.0f);
        }
    }
    for (int32_t cx = 0; cx < width; ++cx) {
        for (int32_t cz = 0; cz < height; ++cz) {
            const stcHexVertex& c = grid[index(cx, cz)];
            const float x0 = 12.0f * static_cast<float>(cx), z1 = 12.0f * static_cast<float>(cz + 1);
            wall(x0, c.h[1], z1, x0 + 12.0f, c.h[3], z1, 0.75f, 1.0f);
        }
    }
    return n;
}

float clsDimensionMap::mGetHeightAt(float x, float z) const { return gGetDimensionMapHeight(this, x, z); }

void gInitDimensionMap(clsDimensionMap* map) {
    if (map == nullptr) return;
    map->mWidth = -1;
    map->mHeight = -1;
    std::memset(map->mHeightsA, 0, sizeof map->mHeightsA);
    std::memset(map->mHeightsB, 0, sizeof map->mHeightsB);
    std::memset(map->mSplit, 0, sizeof map->mSplit);
    map->mMesh.mInit();
    map->mVisible = 1;
    for (float& c : map->mColour) c = 1.0f;
    for (float& s : map->mColourStep) s = 0.0f;
    map->mFadeFrames = 0;
    map->mInitialised = 1;
}

bool gBuildDimensionMap(clsDimensionMap* map, int32_t texture, int32_t width, int32_t height, int32_t baseHeight) {
    if (map == nullptr) return false;
    if (map->mInitialised == 0) gInitDimensionMap(map);
    // Tested before the grids or mesh are touched, so a refused size leaves an already built map
    // as it was. A side of 0 is accepted.
    if (width < 0 || height < 0 || width > kDimensionMapMaxCells || height > kDimensionMapMaxCells) return false;
    // 1.
    std::memset(map->mHeightsA, 0, sizeof map->mHeightsA);
    clsTovTexture* pTex = map->mTextureSet != nullptr && texture >= 0 && texture < kDimensionMapTextures
                              ? map->mTextureSet[texture]
                              : nullptr;
    if (pTex == nullptr) ::Zant::Core::ReportAssertion("pTex", "dimensionmap", 125);
    map->mWidth = width;
    map->mHeight = height;
    map->mBaseHeight = baseHeight;
    // 2.
    const int32_t count = baseHeight < 0 ? height * (width + 1) * 6 + (height * 12 + 6) * width : width * height * 6;
    // The reset releases the buffer: a new one takes the storage.
    map->mMesh.mReset();
    map->mMesh.mInit();
    map->mMesh.mTexture = pTex;
    map->mMesh.mResize(count);
    auto* vertices = static_cast<stcTerrainMeshVertex*>(map->mMesh.mGetVertexData());
    // Without a buffer the capacity is 0 and no vertices are written, but the grids are still
    // filled, so height queries work.
    const int32_t capacity = vertices != nullptr && map->mMesh.mCapacity > 0 ? map->mMesh.mCapacity : 0;
    if (vertices != nullptr) std::memset(vertices, 0, static_cast<size_t>(capacity) * sizeof *vertices);
    // 3.
    const float base = static_cast<float>(baseHeight);
    // The inclusive ends fill one extra row and column, the same range gMoveDimensionMap shifts.
    // For 63 cells the last index is 64 x 65 + 64 = 4224, the final record.
    for (int32_t cx = 0; cx <= width; ++cx)
        for (int32_t cz = 0; cz <= height; ++cz)
            for (float& h : map->mHeightsA[DimensionIndex(cx, cz)].h) h = base;
    // Clear split bytes keep the queries on the diagonal that the mesh's top faces are cut along.
    std::memset(map->mSplit, 0, sizeof map->mSplit);
    // 4. and 6.
    int32_t written = 0;
    if (vertices != nullptr)
        written = gWriteTerrainBlockMesh(vertices, capacity, map->mHeightsA, DimensionIndex, width, height,
                                         baseHeight < 0 ? 1 : 0, false);
    // 5.
    std::memcpy(map->mHeightsB, map->mHeightsA, sizeof map->mHeightsB);
    // 7.
    map->mMesh.mSetCount(written < capacity ? written : capacity);
    // Judged after the build, so the map is in place even when this is false. With walls, 60 x 60
    // needs 65,520 vertices and passes; 61 x 61 needs 67,710 and does not.
    return count <= kDimensionMapMaxVertices;
}

void gMoveDimensionMap(clsDimensionMap* map, float x, float y, float z) {
    if (map == nullptr) return;
    map->mMesh.mSetPosition(x, y, z);
    if (map->mWidth < 0 || map->mHeight < 0) return;
    for (int32_t cx = 0; cx <= map->mWidth; ++cx)
        for (int32_t cz = 0; cz <= map->mHeight; ++cz)
            for (float& h : map->mHeightsB[DimensionIndex(cx, cz)].h) h += y;
}

// mInitialised stays set, so the next build skips gInitDimensionMap, and visibility, colour and a
// running fade carry over to the new map.
void gResetDimensionMap(clsDimensionMap* map) {
    if (map == nullptr || map->mInitialised == 0) return;
    map->mMesh.mReset();
    map->mWidth = -1;
    map->mHeight = -1;
    std::memset(map->mHeightsA, 0, sizeof map->mHeightsA);
    std::memset(map->mHeightsB, 0, sizeof map->mHeightsB);
}

void gDrawDimensionMap(clsDimensionMap* map) {
    if (map != nullptr && map->mInitialised != 0 && map->mVisible != 0) map->mMesh.mDraw();
}

// Nothing reaches the mesh here; gStepDimensionMapColour passes the colour on.
void gSetDimensionMapColour(clsDimensionMap* map, float r, float g, float b, float a, int32_t frames) {
    if (map == nullptr) return;
    const float target[4] = {r, g, b, a};
    if (frames == 0) {
        for (int32_t i = 0; i < 4; ++i) {
            map->mColour[i] = target[i];
            map->mColourStep[i] = 0.0f;
        }
        map->mFadeFrames = 0;
        return;
    }
    // Steps start from the current colour, so a call during a fade continues from where it stands:
    // 1.0 to 0.4 over 3 frames gives -0.2 a frame.
    for (int32_t i = 0; i < 4; ++i) map->mColourStep[i] = (target[i] - map->mColour[i]) / static_cast<float>(frames);
    map->mFadeFrames = frames;
}

void gStepDimensionMapColour(clsDimensionMap* map) {
    if (map == nullptr) return;
    if (map->mFadeFrames > 0) {
        --map->mFadeFrames;
        for (int32_t i = 0; i < 4; ++i) map->mColour[i] = DimClamp01(map->mColour[i] + map->mColourStep[i]);
    }
    // Sent on every call, fade or not, which is how a colour set at once gets to the mesh.
    map->mMesh.mSetColor(DimColourByte(map->mColour[0]), DimColourByte(map->mColour[1]), DimColourByte(map->mColour[2]),
                         DimColourByte(map->mColour[3]));
}

float gGetDimensionMapHeight(const clsDimensionMap* map, float x, float z) {
    if (map == nullptr || !map->mIsLoaded()) return -0.0f;
    // The point in the map's own frame.
    const float lx = x - map->mMesh.mPosition[0], lz = z - map->mMesh.mPosition[2];
    const float fx = (lx - 6.0f) / 12.0f, fz = (lz - 6.0f) / 12.0f;
    // Off the map before any conversion to a cell: a point far beyond it, or
    // not a number, has no cell of its own.
    if (!(fx > -1.0f && fz > -1.0f && fx < static_cast<float>(map->mWidth) && fz < static_cast<float>(map->mHeight)))
        return -0.0f;
    // The cast truncates towards zero, so fx between -1 and 0 also lands in cell 0 and the index
    // never goes negative. For lx = 20, fx is about 1.17, which gives cell 1 and dx = 8.
    const int32_t cx = static_cast<int32_t>(fx), cz = static_cast<int32_t>(fz);
    const float dx = lx - 12.0f * static_cast<float>(cx), dz = lz - 12.0f * static_cast<float>(cz);
    return gCellTriangleHeight(map->mHeightsB[DimensionIndex(cx, cz)], map->mSplit[DimensionIndex(cx, cz)] != 0, dx,
                               dz);
}
