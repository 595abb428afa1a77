// The questions every rule asks the terrain: the ground height at a world
// point and a cell's attribute; the random choice of a free cell for
// scattering enemies, items and objects; and the edits of single cells.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/reserved_areas.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"

namespace {

// Bounds the random search, so a map with no free cell gives up instead of looping for ever.
constexpr int32_t kPickTries = 9999;
constexpr int32_t kInnerMargin = 24;

struct TerrainPoint {
    float x, h, z;
};

// The height of the plane through the triangle (origin, a, b) at (x, z).
float PlaneHeight(const TerrainPoint& o, const TerrainPoint& a, const TerrainPoint& b, float x, float z) {
    // A level triangle returns its exact height, free of the rounding of the steps below.
    if (o.h == a.h && a.h == b.h) return o.h;
    const auto unit = [](float v[3]) {
        const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (len > 0.0f)
            for (int32_t i = 0; i < 3; ++i) v[i] /= len;
    };
    float e1[3] = {a.x - o.x, a.h - o.h, a.z - o.z};
    float e2[3] = {b.x - o.x, b.h - o.h, b.z - o.z};
    unit(e1);
    unit(e2);
    // The cross product of two edges is the plane's normal. Its length and sign cancel in the
    // division below, so the order of a and b does not matter.
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    unit(n);
    // Solves the plane equation for the height. With o (0, 0, 0), a (12, 12, 0), b (0, 0, 12) as
    // x, h, z, the point x 6, z 3 gives 6. n[1] would be 0 only for a triangle with no area seen
    // from above, which the corners of a cell never form.
    return o.h + (n[0] * (o.x - x) + n[2] * (o.z - z)) / n[1];
}

// The cell of a stored gimmick position (clsMapGimmickSet's rule for every
// gimmick but the markers).
bool GimmickAt(const stcGimmickPos& g, int32_t cx, int32_t cz) {
    // The presence test comes first, since a gimmick that is not there still has a stored position
    // and would rule out that cell.
    return g.mPresent != 0 && clsMapGimmickSet::mCellOf(g.mX) == cx && clsMapGimmickSet::mCellOf(g.mZ) == cz;
}

}  // namespace

float clsHexMap::mGetHeightAt(float x, float z) const { return mHeightOnCell(x, z, x, z); }

float clsHexMap::mGetHeightAtShifted(float x, float z) const {
    const float* at = m_terrainArray.mPosition;
    return mHeightOnCell(x - at[0] - 6.0f, z - at[2] - 6.0f, x, z);
}

// cellX and cellZ choose the cell, x and z the point on its plane. When the point lies outside
// that cell, the plane is simply extended to it.
float clsHexMap::mHeightOnCell(float cellX, float cellZ, float x, float z) const {
    // Compares equal to 0, so a caller cannot tell a point off the map from ground at height 0
    // with a plain comparison.
    constexpr float kOutside = -0.0f;
    // Beyond the grid (or not a number) is outside every map.
    constexpr float kGridEnd = kHexCellSize * kHexMapCells;
    // The negated comparisons also catch NaN, which fails any ordered test. They must come before
    // the casts, because converting a float that does not fit an int is undefined.
    if (!(cellX >= 0.0f) || !(cellZ >= 0.0f) || !(cellX < kGridEnd) || !(cellZ < kGridEnd)) return kOutside;
    const int32_t cx = static_cast<int32_t>(cellX) / 12;
    const int32_t cz = static_cast<int32_t>(cellZ) / 12;
    // A floor may claim the grid's full 80 cells, but the bordered grid
    // holds 79: the last row and column have no corners of their own.
    if (cx >= m_width || cz >= m_height || cx >= kHexMapMaxCells || cz >= kHexMapMaxCells) return kOutside;

    const int32_t at = mCellIndex(cx, cz);
    const float* h = m_cornerHeights[at].h;
    const float x0 = static_cast<float>(12 * cx), x1 = x0 + 12.0f;
    const float z0 = static_cast<float>(12 * cz), z1 = z0 + 12.0f;
    const float fx = x - x0, fz = z - z0;
    const TerrainPoint c00{x0, h[0], z0}, c01{x0, h[1], z1}, c10{x1, h[2], z0}, c11{x1, h[3], z1};
    // Split 0 cuts the cell from c10 to c01. The point fx 3, fz 4 lies on the c00 side (4 < 9); fx
    // 10, fz 5 lies on the c11 side.
    if (m_splitGrid[at] == 0 && cx + 1 < kHexMapCells && cz + 1 < kHexMapCells) {
        if (fz < 12.0f - fx) return PlaneHeight(c00, c10, c01, x, z);
        return PlaneHeight(c10, c01, c11, x, z);
    }
    // A non-zero split cuts from c00 to c11. The point fx 8, fz 3 falls in the c10 half; points on
    // the cut have the same height in both.
    if (fx > fz) return PlaneHeight(c00, c11, c10, x, z);
    return PlaneHeight(c00, c01, c11, x, z);
}

uint8_t clsHexMap::mGetCellAttr(int32_t cx, int32_t cz) const {
    // A cell past the map's width or height answers 1, so callers see it like one closed by
    // mSetCellBlockHeight.
    if (cx + 1 > m_width || cz + 1 > m_height || cx + 1 < 0 || cz + 1 < 0 || cx >= kHexMapMaxCells ||
        cz >= kHexMapMaxCells)
        return 1;
    return m_cellAttr[mCellIndex(cx, cz)];
}

// Takes a given cell, where mPickRandomFreeCell looks for one. Both share m_cellTaken, so neither
// hands out a cell the other has marked, and a second claim on the same cell returns 0.
int32_t clsHexMap::mClaimFreeCell(int32_t cx, int32_t cz) {
    if (cx + 1 > m_width || cz + 1 > m_height || cx + 1 < 0 || cz + 1 < 0 || cx >= kHexMapMaxCells ||
        cz >= kHexMapMaxCells)
        return 0;
    const int32_t at = mCellIndex(cx, cz);
    // Any non-zero attribute refuses the cell here, while mPickRandomFreeCell refuses only the
    // value 1.
    if (m_cellAttr[at] != 0 || g_MapGimmicks.mIsAnyOnCell(cx, cz)) return 0;
    if (cx == m_floorValues[1] && cz == m_floorValues[2]) return 0;
    if (m_cellTaken[at] != 0) return 0;
    m_cellTaken[at] = 1;
    return 1;
}

// Draws random cells until one passes every test, then marks it taken. The outputs are cell
// numbers as floats, not world positions. They are 0, 0 on failure, which could also be a real
// cell, so the return value has to be checked.
int32_t clsHexMap::mPickRandomFreeCell(float* outX, float* outZ, int32_t inner, int32_t mustStand) {
    *outX = 0.0f;
    *outZ = 0.0f;
    const clsMapGimmickSet& g = g_MapGimmicks;
    const int32_t k12x = clsMapGimmickSet::mCellOf(g.mKind12.mX), k12z = clsMapGimmickSet::mCellOf(g.mKind12.mZ);
    for (int32_t attempt = 0; attempt < kPickTries; ++attempt) {
        int32_t cx, cz;
        if (inner != 0) {
            // Leaves 24 cells on both sides, so the map has to be more than 48 cells wide and
            // deep: at 80 the draw is over 32 cells.
            cx = kInnerMargin + gRand(m_width - 2 * kInnerMargin);
            cz = kInnerMargin + gRand(m_height - 2 * kInnerMargin);
        } else {
            cx = gRand(m_width);
            cz = gRand(m_height);
        }
        if (cx + 1 > m_width || cz + 1 > m_height || cx + 1 < 0 || cz + 1 < 0 || cx >= kHexMapMaxCells ||
            cz >= kHexMapMaxCells)
            continue;
        const int32_t at = mCellIndex(cx, cz);
        if (m_cellAttr[at] == 1) continue;
        if (g.mIsStartMarkerOnCell(cx, cz)) continue;
        if (GimmickAt(g.mKind11, cx, cz)) continue;
        // Keeps off the gimmick's cell and its four side neighbours. With the gimmick at (10, 10),
        // (9, 10) is refused, but the diagonal (11, 11) is at distance 2 and allowed.
        if (g.mKind12.mPresent != 0 && std::abs(cx - k12x) + std::abs(cz - k12z) <= 1) continue;
        if (GimmickAt(g.mFloor[0], cx, cz) || GimmickAt(g.mFloor[1], cx, cz) || GimmickAt(g.mFloor[2], cx, cz))
            continue;
        if (inner != 0) {
            // The cell in m_floorValues and the reserved rectangles are tested only for inner
            // picks; with inner 0 they can be chosen.
            bool reserved = cx == m_floorValues[1] && cz == m_floorValues[2];
            const int32_t rects = gGetReservedRectCount();
            for (int32_t i = 0; i < rects && !reserved; ++i) reserved = gIsCellInReservedRect(cx, cz, i);
            if (reserved) continue;
        }
        if (m_cellTaken[at] != 0) continue;
        if (mustStand != 0 && gCanStandOnCellAnyUnit(cx, cz) == 0) continue;
        *outX = static_cast<float>(cx);
        *outZ = static_cast<float>(cz);
        // Marked only after the last test, so a rejected cell stays available to later calls.
        m_cellTaken[at] = 1;
        return 1;
    }
    return 0;
}

void clsHexMap::mSetCellBlockHeight(int32_t cx, int32_t cz, float height) {
    if (cx + 1 < 0 || cz + 1 < 0 || cx >= kHexMapMaxCells || cz >= kHexMapMaxCells) return;
    const int32_t at = mCellIndex(cx, cz);
    m_cellAttr[at] = 1;
    // Writes both grids, so height queries see the block at once and mBuildTerrainMesh keeps it.
    // The mesh vertices do not change until that rebuild.
    for (int32_t k = 0; k < 4; ++k) m_cornerHeights[at].h[k] = m_builtCornerHeights[at].h[k] = height;
}

void clsHexMap::mSetBuiltCornerHeight(int32_t cx, int32_t cz, int32_t corner, int32_t value) {
    if (!mInside(cx, cz) || corner < 0 || corner > 3) return;
    // Only the built grid changes: mHeightOnCell sees the new corner after mBuildTerrainMesh has
    // copied it over.
    m_builtCornerHeights[mCellIndex(cx, cz)].h[corner] = static_cast<float>(value);
}

void clsHexMap::mRaiseTerrain(float x, float y, float z) {
    m_terrainArray.mSetPosition(x, y, z);
    // Grid rows 0..width and columns 0..height: the map's cells with the
    // stored border row and column.
    const int32_t rows = std::min(m_width, kHexMapCells - 1);
    const int32_t columns = std::min(m_height, kHexMapCells - 1);
    for (int32_t row = 0; row <= rows; ++row) {
        for (int32_t column = 0; column <= columns; ++column) {
            // y is added to the heights, while the position above is replaced: two calls with 5
            // leave the position at 5 and the corners 10 higher, unless mBuildTerrainMesh copies
            // the built heights back in between.
            for (float& h : m_cornerHeights[row * kHexMapCells + column].h) h += y;
        }
    }
}

// Shapes the corners within radius of the centre: mode 0 adds the profile to the present heights,
// any other mode replaces them. The result counts written corners, so a point shared by four cells
// counts four times. The mesh vertices are not updated here.
int32_t clsHexMap::mDeformTerrain(float centreX, float centreZ, float baseHeight, int32_t mode, float peak,
                                  float radius, float slope, float curve) {
    if (!(radius > 0.0f) || !std::isfinite(centreX) || !std::isfinite(centreZ)) return 0;
    // The reference of a replacing deformation: the terrain's own height,
    // where mRaiseTerrain last put it.
    const float offset = mode != 0 ? m_terrainArray.mPosition[1] - baseHeight : 0.0f;
    const auto cellOf = [](float p) {
        // Clamped to -1..80 while still a float, so a far-off centre or a huge radius cannot
        // overflow the cast.
        const float c = std::floor(p / kHexCellSize);
        return static_cast<int32_t>(std::clamp(c, -1.0f, static_cast<float>(kHexMapCells)));
    };
    // Starts one cell early because a cell also owns the corners on its far side. If centreX -
    // radius is 24, cellOf gives 2, but cell 1 has corners at x 24 too.
    const int32_t firstX = std::max(0, cellOf(centreX - radius) - 1);
    const int32_t firstZ = std::max(0, cellOf(centreZ - radius) - 1);
    const int32_t endX = std::min(m_width - 1, cellOf(centreX + radius));
    const int32_t endZ = std::min(m_height - 1, cellOf(centreZ + radius));
    int32_t changed = 0;
    for (int32_t cx = firstX; cx <= endX; ++cx) {
        for (int32_t cz = firstZ; cz <= endZ; ++cz) {
            const int32_t at = mCellIndex(cx, cz);
            for (int32_t k = 0; k < 4; ++k) {
                // Corner k lies at (x0 + 12 (k / 2), z0 + 12 (k % 2)).
                const float px = kHexCellSize * static_cast<float>(cx + k / 2);
                const float pz = kHexCellSize * static_cast<float>(cz + k % 2);
                // Measured from the corner's own position, so the copies of a shared point in
                // neighbouring cells get the same profile and the surface does not tear.
                const float d = std::hypot(px - centreX, pz - centreZ);
                if (d > radius) continue;
                const float t = d / radius;
                // Falls from peak at the centre to peak - slope - curve at the rim. With peak 10,
                // slope 4 and curve 6 it is 10 at the centre, 6.5 halfway and 0 at the rim.
                const float profile = peak - t * slope - t * t * curve;
                if (mode == 0) {
                    m_cornerHeights[at].h[k] += profile;
                    m_builtCornerHeights[at].h[k] += profile;
                } else {
                    // The old height is dropped in both grids, so repeating the call with the same
                    // values changes nothing more, while mode 0 adds up.
                    m_cornerHeights[at].h[k] = m_builtCornerHeights[at].h[k] = profile + offset;
                }
                ++changed;
            }
        }
    }
    return changed;
}
