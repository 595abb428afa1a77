/*
 * Handles the event area in two halves: a block mesh that is built, placed and drawn, and the
 * rectangles in g_HexMap that say where event areas lie. Building fills the block's corner heights
 * and its vertices, and stamping then copies those heights into the battle map's cells, so a build
 * must come before a stamp. For the rectangles, gRollEventArea picks size, position and height,
 * and gPlaceEventAreaAtEdge can then move one against the walkable floor. Mesh functions other
 * than drawing and colour initialise the mesh on first use.
 */
#include "game/rt560e/game/hexmap/eventarea.h"

#include <cstring>

#include "core/assert.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/hexmap/dimensionmap.h"
#include "game/rt560e/game/hexmap/map_parts.h"

clsEventArea g_EventArea;

namespace {

constexpr int32_t kFlagItemWorld = 3430;
constexpr int32_t kInner = 24;
constexpr int32_t kRollTries = 32;

int32_t AreaIndex(int32_t cx, int32_t cz) { return clsEventArea::mGridIndex(cx, cz); }

float AreaClamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The negated test also catches NaN, which would be undefined to convert. Fractions are cut off:
// 0.5 gives 127.5 and so 127.
uint8_t AreaColourByte(float v) {
    const float b = v * 255.0f;
    if (!(b > 0.0f)) return 0;
    return b >= 255.0f ? 255 : static_cast<uint8_t>(b);
}

void InitOnFirstUse(clsEventArea* mesh) {
    if (mesh->mInitialised == 0) gInitEventAreaMesh(mesh);
}

}  // namespace

// A width and depth of -1 mean that no block is built; the cell loops of gStampEventArea then do
// nothing. Setting mInitialised last marks the mesh ready for InitOnFirstUse and for drawing.
void gInitEventAreaMesh(clsEventArea* mesh) {
    if (mesh == nullptr) return;
    mesh->mWidth = -1;
    mesh->mDepth = -1;
    std::memset(mesh->mHeightsA, 0, sizeof mesh->mHeightsA);
    std::memset(mesh->mHeightsB, 0, sizeof mesh->mHeightsB);
    mesh->mMesh.mInit();
    mesh->mVisible = 1;
    for (float& c : mesh->mColour) c = 1.0f;
    for (float& s : mesh->mColourStep) s = 0.0f;
    mesh->mFadeFrames = 0;
    mesh->mInitialised = 1;
}

void gBuildEventAreaMesh(clsEventArea* mesh, int32_t texture, int32_t width, int32_t depth, int32_t base) {
    if (mesh == nullptr) return;
    InitOnFirstUse(mesh);
    // The block's corners must fit the 64 x 64 grids.
    if (width < 0 || depth < 0 || width >= kEventAreaGrid || depth >= kEventAreaGrid) return;
    std::memset(mesh->mHeightsA, 0, sizeof mesh->mHeightsA);
    // Only texture 0 can be resolved, and only once the texture slot is bound; anything else is
    // reported below.
    clsTovTexture* pTex = mesh->mTexture != nullptr && texture == 0 ? *mesh->mTexture : nullptr;
    if (pTex == nullptr) ::Zant::Core::ReportAssertion("pTex", "eventarea", 38);
    mesh->mWidth = width;
    mesh->mDepth = depth;
    mesh->mBaseHeight = base;
    // Room for six vertices per top cell and six per cell edge for each 12 units of height. A 2 x
    // 4 block at -36 has 48 for the top and 4 * 3 + 2 * 5 = 22 edges over 3 levels, 22 * 3 * 6 =
    // 396, so 444 in all.
    const int32_t count = width * depth * 6 - base * (depth * (width + 1) + width * (depth + 1)) * 6 / 12;
    mesh->mMesh.mReset();
    mesh->mMesh.mInit();
    mesh->mMesh.mTexture = pTex;
    mesh->mMesh.mResize(count);
    auto* vertices = static_cast<stcTerrainMeshVertex*>(mesh->mMesh.mGetVertexData());
    const int32_t capacity = vertices != nullptr && mesh->mMesh.mCapacity > 0 ? mesh->mMesh.mCapacity : 0;
    // The whole buffer is zeroed, so vertices the writer does not reach hold no leftovers.
    if (vertices != nullptr) std::memset(vertices, 0, static_cast<size_t>(capacity) * sizeof *vertices);
    // The loops include width and depth themselves, so one more row of cells on the far sides gets
    // the base height. This is why a side may be at most 63.
    for (int32_t cx = 0; cx <= width; ++cx)
        for (int32_t cz = 0; cz <= depth; ++cz)
            for (float& h : mesh->mHeightsA[AreaIndex(cx, cz)].h) h = static_cast<float>(base);
    int32_t written = 0;
    if (vertices != nullptr)
        written = gWriteTerrainBlockMesh(vertices, capacity, mesh->mHeightsA, AreaIndex, width, depth,
                                         base < 0 ? -base / 12 : 0, true);
    // Copied after the mesh is written; gStampEventArea reads this second array, not the first.
    std::memcpy(mesh->mHeightsB, mesh->mHeightsA, sizeof mesh->mHeightsB);
    // The count is held to the buffer's capacity, so drawing cannot run past it.
    mesh->mMesh.mSetCount(written < capacity ? written : capacity);
}

// Writes the block into the battle map as open floor. The mesh sits at the exact point while the
// cells are cut to whole numbers, so x and z should be multiples of 12 for the two to agree: x =
// 300 and x = 305 both start at cell 25.
void gStampEventArea(clsEventArea* mesh, float x, float y, float z) {
    if (mesh == nullptr) return;
    InitOnFirstUse(mesh);
    mesh->mMesh.mSetPosition(x, y, z);
    const int32_t firstX = static_cast<int32_t>(x) / 12, firstZ = static_cast<int32_t>(z) / 12;
    for (int32_t i = 0; i < mesh->mWidth; ++i) {
        for (int32_t j = 0; j < mesh->mDepth; ++j) {
            const int32_t cx = firstX + i, cz = firstZ + j;
            // A block that hangs over the map's border is stamped only where cells exist.
            if (!clsHexMap::mHoldsCell(cx, cz)) continue;
            const int32_t at = clsHexMap::mCellIndex(cx, cz);
            g_HexMap.m_cellClosed[at] = 0;
            g_HexMap.m_cellAttr[at] = 0;
            const stcHexVertex& block = mesh->mHeightsB[AreaIndex(i, j)];
            // Block heights are relative to the placement: y = -12 with a block corner of -36
            // gives -48.
            for (int32_t k = 0; k < 4; ++k) g_HexMap.m_cornerHeights[at].h[k] = y + block.h[k];
        }
    }
    // The cell heights are rebuilt once, after all corners are in place, since they would
    // otherwise still describe the old floor.
    gBuildCellHeightGrid(false);
}

// Takes the block away but keeps visibility, colour, fade and texture, so the next build appears
// with the same look.
void gResetEventAreaMesh(clsEventArea* mesh) {
    if (mesh == nullptr) return;
    InitOnFirstUse(mesh);
    mesh->mMesh.mReset();
    mesh->mWidth = -1;
    mesh->mDepth = -1;
    std::memset(mesh->mHeightsA, 0, sizeof mesh->mHeightsA);
    std::memset(mesh->mHeightsB, 0, sizeof mesh->mHeightsB);
}

void gDrawEventAreaMesh(clsEventArea* mesh) {
    if (mesh != nullptr && mesh->mInitialised != 0 && mesh->mVisible != 0) mesh->mMesh.mDraw();
}

// Sets the target only; the mesh itself takes the new colour at the next gStepEventAreaColour,
// even when frames is 0.
void gSetEventAreaColour(clsEventArea* mesh, float r, float g, float b, float a, int32_t frames) {
    if (mesh == nullptr) return;
    const float target[4] = {r, g, b, a};
    if (frames == 0) {
        for (int32_t i = 0; i < 4; ++i) {
            mesh->mColour[i] = target[i];
            mesh->mColourStep[i] = 0.0f;
        }
        mesh->mFadeFrames = 0;
        return;
    }
    // From 1.0 to 0.2 over 4 frames the step is -0.2, and the fourth step call lands on the
    // target.
    for (int32_t i = 0; i < 4; ++i) mesh->mColourStep[i] = (target[i] - mesh->mColour[i]) / static_cast<float>(frames);
    mesh->mFadeFrames = frames;
}

void gStepEventAreaColour(clsEventArea* mesh) {
    if (mesh == nullptr) return;
    if (mesh->mFadeFrames > 0) {
        --mesh->mFadeFrames;
        for (int32_t i = 0; i < 4; ++i) mesh->mColour[i] = AreaClamp01(mesh->mColour[i] + mesh->mColourStep[i]);
    }
    // The colour is sent on every call, also when no fade runs, which is how an immediate change
    // reaches the mesh.
    mesh->mMesh.mSetColor(AreaColourByte(mesh->mColour[0]), AreaColourByte(mesh->mColour[1]), AreaColourByte(mesh->mColour[2]),
                          AreaColourByte(mesh->mColour[3]));
}

// ---- the map's event area rectangles ---------------------------------------------------

bool gGetEventAreaAt(int32_t x, int32_t z, int32_t* outHeight) {
    const int32_t count = g_HexMap.m_eventAreaCount < kEventAreaCapacity ? g_HexMap.m_eventAreaCount : kEventAreaCapacity;
    for (int32_t i = 0; i < count; ++i) {
        const stcEventArea& a = g_HexMap.m_eventAreas[i];
        // The far sides are exclusive: x = 30 with width 3 covers cells 30 to 32. Where areas
        // overlap, the lower index answers.
        if (a.x <= x && x < a.x + a.width && a.z <= z && z < a.z + a.depth) {
            if (outHeight != nullptr) *outHeight = a.height;
            return true;
        }
    }
    return false;
}

void gSetEventAreaCount(int32_t n) {
    // The unsigned cast turns a negative count into a large one, so -1 becomes 65535 and is
    // refused along with 4; the old count then stays.
    if (static_cast<uint16_t>(n) < 4) g_HexMap.m_eventAreaCount = static_cast<int16_t>(n);
}

void gSetEventAreaMode(int32_t mode) { g_HexMap.m_eventAreaMode = static_cast<int16_t>(mode); }

// Rolls size first, because the position roll needs it to stay inside the map. On a failed
// position the new size and the last tried corner are already stored, and the height is still the
// old one.
bool gRollEventArea(int32_t i, int32_t kind, int32_t row) {
    if (i < 0 || i >= kEventAreaCapacity) return false;
    clsHexMap& map = g_HexMap;
    stcEventArea& a = map.m_eventAreas[i];
    // 1. Size (the survival floors' table is not built: they take the
    // ordinary roll).
    if (gCheckGameFlag(kFlagItemWorld) != 0) {
        a.width = 3;
        a.depth = gRand(2) + 3;
    } else {
        // A roll of 0 gives a 2 x 4 area, otherwise it is 3 x 3.
        const int32_t f = gRand(2);
        a.width = f == 0 ? 2 : 3;
        a.depth = f == 0 ? 4 : 3;
    }
    // 2. Position.
    if (kind != 3 || map.m_eventAreaMode == 2) {
        bool placed = false;
        for (int32_t attempt = 0; attempt < kRollTries && !placed; ++attempt) {
            if (map.m_eventAreaMode == 1 || map.m_eventAreaMode == 2) {
                // The margin of 24 cells is kept on both sides: a map 80 wide and an area 3 wide
                // leave 80 - 3 - 48 = 29 as the range of the roll.
                a.x = kInner + gRand(map.m_width - a.width - 2 * kInner);
                a.z = kInner + gRand(map.m_height - a.depth - 2 * kInner);
            } else {
                // Otherwise the corner falls on a 3 x 3 raster inside the margin. For a map 80
                // wide a third is 32 / 3 = 10, so the corners are 24, 34 or 44.
                const int32_t thirdW = (map.m_width - 2 * kInner) / 3, thirdD = (map.m_height - 2 * kInner) / 3;
                a.x = kInner + thirdW * gRand(3);
                a.z = kInner + thirdD * gRand(3);
            }
            placed = map.mOverlapsEventArea(a.x, a.z, a.width, a.depth, i) == 0;
        }
        if (!placed) return false;
    }
    // 3. Height.
    if (kind == 6 || kind == 7) {
        // Heights are negative because y grows downward; -36 is three levels of 12 units up.
        a.height = -36;
    } else if (g_GameWork.g_MapType == 5 || gCheckGameFlag(kFlagItemWorld) != 0) {
        a.height = gRand(2) == 0 ? -24 : -36;
    } else {
        const uint8_t* record = gRouteRecord(row);
        a.height = -gRand(record != nullptr ? record[13] : 0);
    }
    return true;
}

namespace {

bool Walkable(int32_t cx, int32_t cz) { return g_HexMap.mGetCellAttr(cx, cz) == 0; }

// True only when every cell of the rectangle has attribute 1 exactly; other attributes, not just
// the walkable 0, turn it down.
bool RectBlocked(int32_t x, int32_t z, int32_t w, int32_t d) {
    for (int32_t cx = x; cx < x + w; ++cx)
        for (int32_t cz = z; cz < z + d; ++cz)
            if (g_HexMap.mGetCellAttr(cx, cz) != 1) return false;
    return true;
}

// The 2-cell gap to every other area.
bool KeepsGap(int32_t i, int32_t x, int32_t z, int32_t w, int32_t d) {
    for (int32_t k = 0; k < kEventAreaCapacity; ++k) {
        const stcEventArea& o = g_HexMap.m_eventAreas[k];
        // A corner at 0, 0 marks an area that has no place yet. The loop covers the whole capacity
        // and not the count, so corners left in unused entries also keep their distance.
        if (k == i || (o.x == 0 && o.z == 0)) continue;
        // With another area at x = 30 and width 3, a new one may start at 35, leaving 33 and 34
        // free; one 2 wide on the other side may start at 26, leaving 28 and 29. Clearing the gap
        // on one axis is enough.
        if (o.x - 2 < x + w && x < o.x + o.width + 2 && o.z - 2 < z + d && z < o.z + o.depth + 2) return false;
    }
    return true;
}

// Goes column by column from cell 24, so the result is the walkable cell with the smallest x, and
// the smallest z within that column.
bool FirstWalkable(int32_t* outX, int32_t* outZ) {
    for (int32_t x = kInner; x < g_HexMap.m_width; ++x)
        for (int32_t z = kInner; z < g_HexMap.m_height; ++z)
            if (Walkable(x, z)) {
                *outX = x;
                *outZ = z;
                return true;
            }
    return false;
}

}  // namespace

// Puts an already sized area against the walkable floor, with a different side for each index when
// there are several. The gap test uses the corners the other areas hold at that moment, so place
// them in index order.
bool gPlaceEventAreaAtEdge(int32_t i) {
    if (i < 0 || i >= kEventAreaCapacity) return false;
    stcEventArea& a = g_HexMap.m_eventAreas[i];
    const int32_t w = a.width, d = a.depth;
    int32_t fx = 0, fz = 0;
    if (g_HexMap.m_eventAreaCount == 1) {
        if (FirstWalkable(&fx, &fz)) {
            // A single area starts directly left of the first walkable column and moves left. With
            // that column at 30 and a width of 3 the first try is 27, testing cell 29 for
            // attribute 1 and cell 30 for walkable floor.
            for (int32_t f = fx - w < 0 ? 0 : fx - w; f >= 0; --f) {
                for (int32_t z = 0; z < g_HexMap.m_height; ++z) {
                    if (g_HexMap.mGetCellAttr(f + w - 1, z) == 1 && Walkable(f + w, z)) {
                        a.x = f;
                        a.z = z;
                        return true;
                    }
                }
            }
        }
    } else if (i == 0) {
        if (FirstWalkable(&fx, &fz)) {
            // The first of several areas takes the place left of the first walkable cell without a
            // further test.
            a.x = fx - w;
            a.z = fz;
            return true;
        }
    } else if (i == 1) {
        // The second area searches from the highest z downward, so it lies just past the far edge
        // of the floor, starting at z + 1. One end of its width must touch a walkable cell.
        for (int32_t z = g_HexMap.m_height - 1; z >= kInner; --z)
            for (int32_t x = kInner; x < g_HexMap.m_width; ++x)
                if ((Walkable(x, z) || Walkable(x + w - 1, z)) && RectBlocked(x, z + 1, w, d) &&
                    KeepsGap(i, x, z + 1, w, d)) {
                    a.x = x;
                    a.z = z + 1;
                    return true;
                }
    } else {
        // Further areas search from the low side and lie in front of the floor, their last row at
        // z - 1. Starting at 23 lets the row just before the inner margin count as floor.
        for (int32_t z = kInner - 1; z < g_HexMap.m_height; ++z)
            for (int32_t x = kInner; x < g_HexMap.m_width; ++x)
                if ((Walkable(x, z) || Walkable(x + w - 1, z)) && RectBlocked(x, z - d, w, d) &&
                    KeepsGap(i, x, z - d, w, d)) {
                    a.x = x;
                    a.z = z - d;
                    return true;
                }
    }
    // Without a place the area still gets the corner 24, 24, which later gap tests count as
    // placed; only the return value tells the difference.
    a.x = kInner;
    a.z = kInner;
    return false;
}

// Derived from the count, so the count has to be set before this call.
void gSwitchFloorEventAreas() { g_HexMap.m_eventAreaSwitch = g_HexMap.m_eventAreaCount > 0 ? 1 : 0; }
