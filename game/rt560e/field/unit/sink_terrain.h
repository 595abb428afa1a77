#pragma once
// Sinking terrain: on maps of type 5 (while game flag 4230 is clear) the
// play region's ground can lie below zero, and a cell 24 or more units below
// it counts as sunk. Battle effects raise single cells or every sunk cell of
// the region; each raise moves the cell's corners, its standing height and
// the map part placed on it together. Works on g_HexMap and the
// standing-height grid. Main thread only.

#include <cstdint>

class clsCharacter;

// The play region of the sinking terrain, in cells (ends inclusive).
inline constexpr int32_t kSinkRegionFirstX = 25;
inline constexpr int32_t kSinkRegionLastX = 41;
inline constexpr int32_t kSinkRegionFirstZ = 25;
inline constexpr int32_t kSinkRegionLastZ = 46;

// Whether the terrain at the world point lies sunk: the sinking mode is on
// (gIsSinkTerrainMode) and the ground there is at -24 or lower.
bool gIsCellSunk(int32_t x, int32_t z);
// Raises the cell holding the world point by n cells (12 units each).
void gRaiseCell(int32_t x, int32_t z, int32_t n);
// Raises every region cell lower than n cells below zero by n cells, then
// rebuilds the reach count grids.
void gRaiseSinkArea(int32_t n);
// Raises every region cell lower than one cell below zero to -12 and less,
// by trunc((height + 12) / -12) cells, then rebuilds the reach count grids.
void gLiftAllSunkCells();

// ---------------------------------------------------------------- landings
// Units, thrown units and cleared or broken geo symbols that come down on
// the ground mark the cell they land on and the cells one level below next
// to it; the fill (battle/field/geo_sink.h) raises every sunk marked cell by
// one level per recorded landing. Cells are indexed [z][x]. Outside the
// sinking mode every operation here does nothing.

inline constexpr int32_t kSinkCells = 80;
// Heights recorded per cell; a landing past them is still marked but its
// height is not kept.
inline constexpr int32_t kSinkHeightsPerCell = 8;
// The candidates one unit can add (its own cell and three levels of twelve
// neighbours), for every battle unit.
inline constexpr int32_t kSinkCandidatesPerUnit = 37;
inline constexpr int32_t kSinkCandidateCapacity = kSinkCandidatesPerUnit * 162;

struct stcSinkCandidate {
    int16_t mX;
    int16_t mHeight;
    int16_t mZ;
};

extern uint8_t g_SinkLandingMarks[kSinkCells][kSinkCells];
extern int16_t g_SinkLandingCount[kSinkCells][kSinkCells];
extern int16_t g_SinkLandingHeights[kSinkCells][kSinkCells][kSinkHeightsPerCell];
extern stcSinkCandidate g_SinkCandidates[kSinkCandidateCapacity];
extern int16_t g_SinkCandidateCount;
// Candidates committed since the last clearing commit.
extern int16_t g_SinkCandidateTotal;
// Special objects found one level above or below a landing.
extern int16_t g_SinkOnRaisedCount;
// How many geo symbols were cleared or broke, or landings were marked, in
// each cell during the current clearing pass ([z][x]); it multiplies the
// clearing damage of the geo blocks.
extern int32_t g_GeoCellHits[kSinkCells][kSinkCells];

// Empties the landing marks and counts; no special object found.
void gSinkClearLandingMarks();
// No candidates.
void gSinkClearCandidates();
// Whether a candidate is taken: in the sinking mode, always.
bool gSinkAcceptCandidate(int32_t x, int32_t height, int32_t z);
// keep 0 first empties the marks and restarts the total; then every
// candidate's height joins its cell's list, the cell's mark and hit count
// grow, and the candidates are emptied.
void gSinkCommitCandidates(int32_t keep);
// The special object of the sinking terrain: a present, living unit of
// geo colour 7 with the special-object flag.
bool gIsSinkSpecialObject(const clsCharacter* unit);
