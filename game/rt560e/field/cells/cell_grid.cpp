/*
 * Maintains the map's grid of standing heights, where 0 stands for no ground, and answers what
 * holds on a cell: its area effects, whether units may stand there, which cells an attack covers
 * and which terrain events fire. Heights are computed as floats at points 12 units per cell apart
 * and stored through ToEntry as 16-bit whole numbers. A full gBuildCellHeightGrid also stores the
 * cell centres, which a later pass over existing cells reuses. Area questions go through
 * gGetCellIndex, whose result selects the row that gGetCellRecordByte reads.
 */
#include "game/rt560e/field/cells/cell_grid.h"

#include <cstring>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/field/layout/field_pieces.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"

uint8_t g_AreaEffects[kMapAreaCount][kGeoEffectKinds];
stcAreaSummary g_AreaSummary;
float g_CellCentreZ[6400];
float g_CellCentreX[6400];

namespace {

bool Inside(int32_t cx, int32_t cz) { return cx >= 0 && cz >= 0 && cx < kCellGridSize && cz < kCellGridSize; }

// A height truncated toward zero into the grid's 16 bits; a height past
// them is held at the edge and one that is no number is no ground.
int16_t ToEntry(float h) {
    // Only NaN differs from itself. It has to be caught first, since both range tests are false
    // for it and converting it to an integer is undefined.
    if (!(h == h)) return 0;
    if (h <= -32768.0f) return -32768;
    if (h >= 32767.0f) return 32767;
    // Any height between -1 and 1 becomes 0 here and so counts as no ground.
    return static_cast<int16_t>(h);
}

// The unit tops of every cell, taken in one pass over the units for a build.
float g_UnitTopsOfCells[kCellGridCells];

// The grid's formula at a centre: min(ground + piece, ground, unit tops).
// With `tops`, the unit part of a point of the grid's cells comes from there.
int16_t CentreHeight(float x, float z, const float* tops) {
    const float g = gGetGroundHeight(x, z);
    const float f = gFieldHeightAtPiece(x, z);
    const int32_t cx = gTruncToCell(x), cz = gTruncToCell(z);
    float u;
    if (tops == nullptr || cx < 0 || cz < 0 || cx >= kCellGridSize || cz >= kCellGridSize) {
        u = gGetUnitsTopHeightExcept(x, z, -1);
    } else {
        // A point just before the origin truncates to cell 0 but has no units.
        u = x < 0.0f || z < 0.0f ? 0.0f : tops[cz * kCellGridSize + cx];
    }
    // The smallest value wins. Ground -20, piece -5 and unit top 0 give -25; with a unit top of
    // -32 the result is -32.
    float h = g + f;
    const float lower = u < g ? u : g;
    if (lower < h) h = lower;
    return ToEntry(h);
}

// The cell of a world coordinate, truncated toward zero.
int32_t CellOf(float v) { return gTruncToCell(v); }

}  // namespace

void gBuildCellHeightGrid(bool onlyExisting) {
    // The unit tops are gathered once for the whole pass. If that fails, null makes CentreHeight
    // ask for the units at each centre instead.
    const float* tops = gGetUnitsTopGrid(g_UnitTopsOfCells) ? g_UnitTopsOfCells : nullptr;
    for (int32_t cz = 0; cz < kCellGridSize; ++cz) {
        for (int32_t cx = 0; cx < kCellGridSize; ++cx) {
            const int32_t i = cz * kCellGridSize + cx;
            // A full pass writes the centres, for example 12 * 3 + 6 = 42 for cell 3, and must run
            // before a pass with onlyExisting, which only reads them. That later pass leaves cells
            // at 0 untouched, so it never opens a cell, and one whose height comes out as 0 stays
            // closed to further such passes.
            if (!onlyExisting) {
                g_CellCentreX[i] = static_cast<float>(12 * cx + 6);
                g_CellCentreZ[i] = static_cast<float>(12 * cz + 6);
            } else if (g_CellStandHeight[i] == 0) {
                continue;
            }
            g_CellStandHeight[i] = CentreHeight(g_CellCentreX[i], g_CellCentreZ[i], tops);
        }
    }
}

void gUpdateCellStandHeight(int32_t cx, int32_t cz) {
    if (!Inside(cx, cz)) return;
    // The single-cell update takes its height from gGetStandHeight at the centre, not from
    // CentreHeight.
    g_CellStandHeight[cz * kCellGridSize + cx] =
        ToEntry(gGetStandHeight(static_cast<float>(12 * cx + 6), static_cast<float>(12 * cz + 6)));
}

// Measures at the exact point, not at the cell's centre, and stores that as the cell's height. The
// caller gets the height before truncation, even when the point is off the map and nothing is
// stored.
float gUpdateCellStandHeightAt(float x, float z) {
    const float h = gGetStandHeight(x, z);
    const int32_t cx = CellOf(x), cz = CellOf(z);
    // A point just before the origin truncates to cell 0: it is no cell of
    // the map either.
    if (Inside(cx, cz) && x >= 0.0f && z >= 0.0f) g_CellStandHeight[cz * kCellGridSize + cx] = ToEntry(h);
    return h;
}

void gSetCellStandHeight(int32_t cx, int32_t cz, float height) {
    if (!Inside(cx, cz)) return;
    g_CellStandHeight[cz * kCellGridSize + cx] = ToEntry(height);
}

void gClearAreaEffects() {
    std::memset(g_AreaEffects, 0, sizeof g_AreaEffects);
    std::memset(&g_AreaSummary, 0, sizeof g_AreaSummary);
}

int32_t gGetCellIndex(int32_t cx, int32_t cz) {
    // On a random floor the cell's own position is the index, so each cell has a separate one;
    // otherwise cells with the same marker kind share an index, and a negative kind becomes 0.
    if (g_HexMap.mRandomFloor != 0) return cx + cz * kCellGridSize;
    const int32_t kind = gGetCellMarkerKind(cx, cz);
    return kind < 0 ? 0 : kind;
}

int32_t gGetCellRecordByte(int32_t area, int32_t kind) {
    // An area or kind out of range reads as 0, the same as an effect that is absent, so callers
    // may pass an index unchecked.
    if (area < 0 || area >= kMapAreaCount || kind < 0 || kind >= kGeoEffectKinds) return 0;
    return g_AreaEffects[area][kind];
}

int32_t gIsRandomGeoEffectAllowed(int32_t kind) {
    // The list names the refused kinds; any other number, even one outside the table's range, is
    // allowed.
    static constexpr int32_t kRefused[] = {15, 16, 17, 34, 35, 42, 44, 45, 50, 55, 58, 59, 60, 61};
    for (int32_t k : kRefused)
        if (k == kind) return 0;
    return 1;
}

int32_t gCanStandOnCellAnyUnit(int32_t cx, int32_t cz) {
    if (cx < 0 || cz < 0 || cx >= kCellGridSize || cz >= kCellGridSize) return 0;
    const int32_t a = gGetCellIndex(cx, cz);
    // Index 0 counts as no area, so the cell is free without a look at the records. Elsewhere a
    // nonzero byte of kind 15 or 55 is enough to refuse it.
    if (a == 0) return 1;
    return gGetCellRecordByte(a, 15) != 0 || gGetCellRecordByte(a, 55) != 0 ? 0 : 1;
}

void gMarkReservedCells(int32_t flag) {
    for (const stcGimmickPos& g : g_MapGimmicks.mSub) {
        if (g.mPresent == 0) continue;
        int32_t cx = gTruncToCell(g.mX);
        int32_t cz = gTruncToCell(g.mZ);
        // Truncation toward zero would put a gimmick at -6 into cell 0; the step back moves it to
        // -1, off the map's first cell.
        if (g.mX < 0.0f) --cx;
        if (g.mZ < 0.0f) --cz;
        g_HexMap.mSetCellAttr(cx, cz, flag != 0 ? 1 : 0);
    }
}

void gSetOverlayCellMarker(int32_t cx, int32_t cz, int32_t kind, int32_t value) {
    gSetOverlayMarker(cx, cz, static_cast<uint8_t>(kind), static_cast<uint8_t>(value));
}

int32_t gAttackCellOverlayKind(int32_t cellKind) {
    switch (cellKind) {
        case 1: return 3;
        case 2: return 2;
        case 3: return 4;
        // Every kind other than 1 to 3, including 0, falls back to overlay 1.
        default: return 1;
    }
}

void gMarkAttackAreaCells(int32_t area, int32_t direction, int32_t cx, int32_t cz) {
    const int32_t count = g_AttackMapDataBase.mGetCellCount(static_cast<int16_t>(area));
    for (int32_t k = 0; k < count; ++k) {
        const int32_t index = g_AttackMapDataBase.mGetCellIndex(static_cast<int16_t>(area), k);
        if (index < 0) continue;
        // Filled with the cell's x, its z and its attack kind, in that order.
        uint8_t cell[3];
        g_AttackMapDataBase.mGetCell(cell, index, direction, static_cast<uint8_t>(cx), static_cast<uint8_t>(cz));
        // Inside must be tested before the height is looked up. Cells with height 0 have no ground
        // and get no mark.
        if (!Inside(cell[0], cell[1]) || gGetCellStandHeight(cell[0], cell[1]) == 0.0f) continue;
        gSetOverlayCellMarker(cell[0], cell[1], gAttackCellOverlayKind(cell[2]), 1);
    }
}

namespace {

// Calls one of the two event methods for every cell and returns 1 if at least one call reported a
// hit. The walk does not stop at the first hit, so the remaining cells still get their call.
int32_t WalkTerrainEvents(bool advance) {
    if (g_HexMap.mTerrainEventCount <= 0) return 0;
    int32_t any = 0;
    for (int32_t i = 0; i < kCellGridSize; ++i) {
        for (int32_t j = 0; j < kCellGridSize; ++j) {
            // The ground is sampled at the cell's corner, 12 * i, and not at the centre that the
            // height grid uses.
            const float h = gGetGroundHeight(static_cast<float>(12 * i), static_cast<float>(12 * j));
            const bool hit = advance ? g_HexMap.mAdvanceTerrainEvents(i, h, j) : g_HexMap.mTriggerTerrainEvents(i, h, j);
            if (hit) any = 1;
        }
    }
    return any;
}

}  // namespace

int32_t gTriggerTerrainEvents() { return WalkTerrainEvents(false); }

int32_t gAdvanceTerrainEvents() { return WalkTerrainEvents(true); }
