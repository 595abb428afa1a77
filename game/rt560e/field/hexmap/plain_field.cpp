// The plain generated field and the terrain mesh built from its corners.

#include <cstdlib>
#include <cstring>

#include "core/assert.h"
#include "game/rt560e/field/environmental/environmental.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/dimensionmap.h"
#include "game/rt560e/field/hexmap/hexmap.h"

namespace {

using PlainFieldVertex = stcTerrainMeshVertex;

// Two triangles without shared vertices. The mesh holds its cells in order of cx, then cz, and
// both functions that write it depend on that order and on this stride.
constexpr int32_t kVerticesPerCell = 6;
constexpr int32_t kVerticesReserved = 48;
constexpr uint8_t kNeutral = 128;

// Touches height and colour only, so a rebuild keeps the x, z and texture coordinates that
// mMakePlainField wrote.
void SetHeightAndColour(PlainFieldVertex& vertex, float y) {
    vertex.y = y;
    for (uint8_t& c : vertex.colour) c = kNeutral;
}

}  // namespace

// The size is written after the reset and the optional init, so neither can overwrite it. The
// marker and dimension map meshes are emptied before gRebuildCellMarkers runs on the new size.
void clsHexMap::mResetToSize(int32_t width, int32_t depth, bool full) {
    mReset();
    if (full) mInit();
    m_width = width;
    m_height = depth;
    m_markerArray.mSetCount(0);
    for (clsDimensionMap& map : g_DimensionMaps) map.mMesh.mSetCount(0);
    gRebuildCellMarkers();
}

void clsHexMap::mMakePlainField(int32_t textureIndex, int32_t width, int32_t depth, int32_t height,
                                int32_t roughness) {
    // The corner rows and columns 0..W and 0..D must fit the grids.
    if (width < 0 || depth < 0 || width > kHexMapMaxCells || depth > kHexMapMaxCells) return;
    // 1.
    std::memset(m_builtCornerHeights, 0, 20 * kHexMapCells * sizeof(stcHexVertex));
    // 2.
    clsTovTexture* pTex = g_CellMarkerTextureHook != nullptr ? g_CellMarkerTextureHook(textureIndex) : nullptr;
    if (pTex == nullptr) ::Zant::Core::ReportAssertion("pTex", "c_hexmap", 533);
    // 3.
    m_width = width;
    // m_height is the number of cells along z, not an elevation; the elevation goes to
    // m_plainFieldHeight.
    m_height = depth;
    m_plainFieldHeight = static_cast<float>(height);
    // 4.
    // The reset releases the buffer: a new one takes the storage.
    m_terrainArray.mReset();
    m_terrainArray.mInit();
    m_terrainArray.mTexture = pTex;
    // Room is asked for 48 vertices a cell while 6 are counted as used: a 10 x 10 field asks for
    // 4800 and uses 600.
    m_terrainArray.mResize(width * depth * kVerticesReserved);
    m_terrainArray.mSetCount(width * depth * kVerticesPerCell);
    auto* vertices = static_cast<PlainFieldVertex*>(m_terrainArray.mGetVertexData());
    // 5.
    const float h = static_cast<float>(height);
    // The bounds are inclusive, so a 10 x 10 field fills 11 x 11 entries, the last row and column
    // being a border. This is why the size may not exceed kHexMapMaxCells.
    for (int32_t r = 0; r <= width; ++r)
        for (int32_t c = 0; c <= depth; ++c)
            for (float& corner : m_builtCornerHeights[r * kHexMapCells + c].h) corner = h;
    // 6.
    if (roughness != 0) {
        // Each cell may read the one before it in r and in c, so both loops have to run upwards:
        // the cells read are then already settled.
        for (int32_t r = 0; r <= width; ++r) {
            for (int32_t c = 0; c <= depth; ++c) {
                stcHexVertex& v = m_builtCornerHeights[r * kHexMapCells + c];
                if (gRand(7) == 0) {
                    // Each corner gets its own draw, so the cell can tilt. It starts from the flat
                    // height and skips the copying below, so drops do not add up from cell to
                    // cell.
                    for (float& corner : v.h) corner -= static_cast<float>(gRand(roughness + 1));
                    continue;
                }
                if (r > 0) {
                    const stcHexVertex& before = m_builtCornerHeights[(r - 1) * kHexMapCells + c];
                    v.h[0] = before.h[1];
                    v.h[2] = before.h[3];
                }
                if (c > 0) v.h[1] = m_builtCornerHeights[r * kHexMapCells + c - 1].h[3];
                // The fourth corner repeats one of two heights the cell already has, so new
                // heights come only from the cells dropped above; the others pass existing ones
                // on.
                v.h[3] = (std::rand() & 1) != 0 ? v.h[2] : v.h[1];
            }
        }
    }
    // 7.
    if (vertices != nullptr) {
        PlainFieldVertex* out = vertices;
        for (int32_t cx = 0; cx < width; ++cx) {
            for (int32_t cz = 0; cz < depth; ++cz, out += kVerticesPerCell) {
                const stcHexVertex& c = m_builtCornerHeights[mCellIndex(cx, cz)];
                const float x0 = 12.0f * static_cast<float>(cx), x1 = x0 + 12.0f;
                const float z0 = 12.0f * static_cast<float>(cz), z1 = z0 + 12.0f;
                // Picks one of four texture columns at random to vary the ground: q = 2 gives u
                // from 0.5 to 0.75.
                const float q = static_cast<float>(std::rand() % 4);
                const float u0 = q / 4.0f, u1 = (q + 1.0f) / 4.0f;
                const PlainFieldVertex a{x0, c.h[0], z0, {}, {kNeutral, kNeutral, kNeutral, kNeutral}, u0, 0.245f};
                const PlainFieldVertex b{x1, c.h[2], z0, {}, {kNeutral, kNeutral, kNeutral, kNeutral}, u1, 0.245f};
                const PlainFieldVertex d{x0, c.h[1], z1, {}, {kNeutral, kNeutral, kNeutral, kNeutral}, u0, 0.0f};
                const PlainFieldVertex e{x1, c.h[3], z1, {}, {kNeutral, kNeutral, kNeutral, kNeutral}, u1, 0.0f};
                // The triangles a, b, d and b, d, e share the diagonal from b to d. mHeightOnCell
                // cuts a cell with split 0 along the same line, so queried heights match the drawn
                // surface.
                out[0] = a;
                out[1] = b;
                out[2] = d;
                out[3] = b;
                out[4] = d;
                out[5] = e;
            }
        }
    }
    // 8.
    mBuildTerrainMesh();
    // 9.
    gSetEnvMapSize(&g_EnvLayers, width, depth);
}

void clsHexMap::mBuildTerrainMesh() {
    // The built heights replace the current ones, so edits made only to m_cornerHeights, as by
    // mRaiseCellCorners or mRaiseTerrain, are lost here. The copy happens even when there is no
    // vertex data to update.
    std::memcpy(m_cornerHeights, m_builtCornerHeights, sizeof m_cornerHeights);
    auto* vertices = static_cast<PlainFieldVertex*>(m_terrainArray.mGetVertexData());
    if (vertices == nullptr || m_width < 0 || m_height < 0 || m_width > kHexMapMaxCells || m_height > kHexMapMaxCells)
        return;
    // Only the cells the array holds.
    const int64_t capacity = m_terrainArray.mCapacity;
    PlainFieldVertex* out = vertices;
    for (int32_t cx = 0; cx < m_width; ++cx) {
        for (int32_t cz = 0; cz < m_height; ++cz, out += kVerticesPerCell) {
            // Stops before a cell that would fit only in part: a capacity of 20 vertices takes
            // three cells (18) and leaves out the fourth.
            if ((out - vertices) + kVerticesPerCell > capacity) return;
            const stcHexVertex& c = m_cornerHeights[mCellIndex(cx, cz)];
            // The corner order 0, 2, 1, 2, 1, 3 has to match the vertex order written in
            // mMakePlainField, or heights would land on the wrong x and z.
            SetHeightAndColour(out[0], c.h[0]);
            SetHeightAndColour(out[1], c.h[2]);
            SetHeightAndColour(out[2], c.h[1]);
            SetHeightAndColour(out[3], c.h[2]);
            SetHeightAndColour(out[4], c.h[1]);
            SetHeightAndColour(out[5], c.h[3]);
        }
    }
}
