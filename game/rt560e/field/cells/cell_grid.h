#pragma once
// The per-cell structures of the battle map that every movement, placement
// and effect query reads: the cell stand-height grid (g_CellStandHeight,
// gamefuncs/stand_height.h) and the area effect table.
//
// Map areas: on a random floor every cell is its own area, cx + cz x 80
// (0..6399). On other maps a cell with a panel colour (marker kind 1..8)
// belongs to that colour's area, a cell with ground and no colour to its own
// area 9 + cx + cz x 80 (9..6408), and a cell without ground to none (-1).
// For each of the 6409 areas the table counts, per geo effect kind 0..80,
// the geo symbols standing on it (8-bit counters that wrap).
//
// The operations that walk the battle units (gRebuildCellOccupancy,
// gCanStandOnCell, gIsCellFreeForPlacement, ...) are the unit library's:
// character/unit/unit_cell_grid.h. Main thread only.

#include <cstdint>

inline constexpr int32_t kMapAreaCount = 6409;
inline constexpr int32_t kGeoEffectKinds = 81;
inline constexpr int32_t kPanelColourCount = 9;  // index 0..8, colour 0 unused

// Counter k of record a: geo symbols of effect kind k standing on area a.
extern uint8_t g_AreaEffects[kMapAreaCount][kGeoEffectKinds];

// The values kept beside the table.
struct stcAreaSummary {
    // Cells with ground of each panel colour (other maps only; index 0 stays 0).
    int16_t mColourCells[kPanelColourCount];
    // Colour counts above 0.
    int32_t mColoursPresent;
    // The lowest area whose 81 counters are all 0.
    int32_t mFirstFreeArea;
    // Written by the geo layouts; cleared here.
    int16_t mGeoLayoutCounts[2];
    int16_t mGeoLayoutColours[2][kPanelColourCount];
};
extern stcAreaSummary g_AreaSummary;

// The world z and x of each grid entry's cell centre, as the last full
// build stored them (index cz x 80 + cx).
extern float g_CellCentreZ[6400];
extern float g_CellCentreX[6400];

// Builds the stand-height grid: every cell (onlyExisting false), or only the
// cells that have ground already, which keeps the set of cells with ground.
void gBuildCellHeightGrid(bool onlyExisting);
// The stand height at the cell's centre, into the grid. Cells outside the
// map are ignored.
void gUpdateCellStandHeight(int32_t cx, int32_t cz);
// The stand height at the point into its cell's entry; returns it (also
// for a point outside the map, whose cell is left alone).
float gUpdateCellStandHeightAt(float x, float z);
// The height, truncated, into the cell's entry; cells outside are ignored.
void gSetCellStandHeight(int32_t cx, int32_t cz, float height);

// Empties the table and every summary value (the game reset).
void gClearAreaEffects();
// cx + cz x 80 on a random floor, else the cell's marker kind (0 without
// one).
int32_t gGetCellIndex(int32_t cx, int32_t cz);
// Counter k of area a; 0 for an area outside 0..6408 or a kind outside 0..80.
int32_t gGetCellRecordByte(int32_t area, int32_t kind);
// 1 when a unit with no footing rule may stand on the cell (inside the map,
// and its area carries neither effect 15 nor 55), else 0. The unit's own
// footing is added by gCanStandOnCell (character/unit/unit_cell_grid.h).
int32_t gCanStandOnCellAnyUnit(int32_t cx, int32_t cz);
// Whether a geo effect kind may be drawn at random (1) or must be redrawn (0).
int32_t gIsRandomGeoEffectAllowed(int32_t kind);
// Gives the cells of the present sub-gimmicks terrain attribute 1 (flag set)
// or 0; cells outside the map are left alone.
void gMarkReservedCells(int32_t flag);
// Adds, changes or (kind bit 0x80) removes the cell's overlay mark.
void gSetOverlayCellMarker(int32_t cx, int32_t cz, int32_t kind, int32_t value);
// Marks the cells of an attack area placed at (cx, cz) and turned to the
// direction 0..3 on the overlay (value 1), inside the map with ground only.
void gMarkAttackAreaCells(int32_t area, int32_t direction, int32_t cx, int32_t cz);
// The overlay kind of an attack-area cell kind: 3, 2, 4 for kinds 1, 2, 3,
// else 1.
int32_t gAttackCellOverlayKind(int32_t cellKind);

// The random floor's terrain events over every cell, with the ground height
// at the cell's corner (12 i, 12 j): fired by the battle task, advanced at the
// turn change. 1 when any event fired (advanced), else 0; 0 at once without
// events.
int32_t gTriggerTerrainEvents();
int32_t gAdvanceTerrainEvents();
