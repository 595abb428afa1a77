#pragma once
// Standing heights: where a unit, the cursor or a falling object stands at a
// world point. y grows downward, so the highest surface is the smallest y;
// a figure stands on the highest of the terrain, the offset of a placed
// base-field piece and the tops of the object units (crates, blocks) in the
// point's cell. 0 means no ground.
//
// The terrain part is answered here; the unit tops come from the battle
// units, which install their walker with gSetUnitTopsSource (the unit
// library's gInstallUnitStandHeights). Until one is installed no unit
// counts. Main thread only.

#include <cstdint>

inline constexpr int32_t kCellGridSize = 80;
inline constexpr int32_t kCellGridCells = kCellGridSize * kCellGridSize;

// One stand height per cell, index cz x 80 + cx: the stand height at the
// cell's centre truncated toward zero; 0 when the cell has no ground. Built
// and kept by the cell grids (gamefuncs/cell_grid.h).
extern int16_t g_CellStandHeight[kCellGridCells];

// A world coordinate divided by the cell size and truncated toward zero; a
// coordinate far off the map (or no number) gives a cell just as far off,
// never an out-of-range conversion.
inline int32_t gTruncToCell(float v, float cellSize = 12.0f) {
    const float c = v / cellSize;
    if (!(c > -1000.0f)) return -1000;
    if (!(c < 1000.0f)) return 1000;
    return static_cast<int32_t>(c);
}

// 1 while the battle map (g_HexMap) serves the height queries. Every terrain
// build of the battle map sets it (a map pack's terrain, a random floor, an
// empty or restored floor, a stored map's parts); the editors clear it while
// they take their scenes down and set it again once their terrain stands.
// While it is 0 the queries fall back to the background dimension maps.
extern uint8_t g_BattleMapLoaded;
// Whether the battle map answers height queries: it holds a map and
// g_BattleMapLoaded is set.
bool gBattleMapServesHeights();

// The terrain at a point: the battle map when it serves heights, else the
// first loaded background dimension map that answers, else 0.
float gGetGroundHeight(float x, float z);
// The stored height of a cell; 0 outside 0..79.
float gGetCellStandHeight(int32_t cx, int32_t cz);

// min(ground + piece offset, ground, unit tops) at a point.
float gGetStandHeight(float x, float z);
// The same with one unit (-1 none) not counted.
float gGetStandHeightExcept(float x, float z, int32_t excluded);
// Over the lower levels of towers: units whose tower height is not above the
// maximum count, by their ground heights; the unit excluded.
float gGetStandHeightWithUnits(float x, float z, int32_t excluded, int32_t maxTowerHeight);
// Counting every surface unit, carried ones included.
float gGetStandHeightOnUnits(float x, float z);
// On the ground heights of the surface units nobody carries.
float gGetStandHeightOnGround(float x, float z);
// The highest top among surface units (carried ones included); 0 none.
float gGetUnitsTopHeight(float x, float z, int32_t excluded);
// The highest ground-height top of the uncarried, unlifted units; 0 none.
float gGetHomeTopHeightExcept(float x, float z, int32_t excluded);
// The highest top among uncarried surface units; 0 none.
float gGetUnitsTopHeightExcept(float x, float z, int32_t excluded);
// The ground at the cell's centre raised by the displayed tops of the
// object units on the cell.
float gGetStandHeightAtCell(int32_t cx, int32_t cz, int32_t excluded);
// The same for the cell (x / s, z / s) of a world point.
float gGetStandHeightScaled(float x, float z, int32_t excluded, float cellSize);

// What the unit walker is asked: which units count and how their tops are
// taken (see the battle units' gInstallUnitStandHeights).
enum eUnitTopKind : int32_t {
    kUnitTopsExcept = 0,    // uncarried; by y
    kUnitTopsAll = 1,       // carried too; by y
    kUnitTopsHome = 2,      // uncarried, not being lifted; by ground height
    kUnitTopsWithUnits = 3, // uncarried, tower height up to the maximum; by ground height
    kUnitTopsAtCell = 4,    // any object unit shown on the cell; by display height
};
// min(start, the tops of the units of that kind covering the cell).
using UnitTopsSource = float (*)(int32_t cx, int32_t cz, int32_t kind, int32_t excluded, int32_t maxTowerHeight,
                                 float start);
// The same for kind kUnitTopsExcept with no unit excluded over the whole grid
// at once, in one pass over the units: each entry tops[cz x 80 + cx] lowered to
// the tops of the units covering that cell.
using UnitTopsGridSource = void (*)(float* tops);
// Null puts "no units" back. Without a grid walker the grid is asked cell by
// cell.
void gSetUnitTopsSource(UnitTopsSource source, UnitTopsGridSource gridSource = nullptr);
// The unit part of gGetStandHeight at every cell's centre (as
// gGetUnitsTopHeightExcept(12 cx + 6, 12 cz + 6, -1)) into tops[cz x 80 + cx];
// false when the installed walker answers only cell by cell (tops is then
// left as it was).
bool gGetUnitsTopGrid(float* tops);
