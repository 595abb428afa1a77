#pragma once
// Geo layouts of generated maps: coloured panels painted on the cells with
// geo symbols on them (the panel layout), or clusters of geo symbols whose
// effect holds on their own cells (the symbol-cluster layout). A geo symbol
// is an object unit of class 4810 or 4811 whose effect kind is its object
// variant - 1. Every roll comes from gRand in a fixed order (the panel
// layout's facings from gRandFixed). A layout first takes the previous
// one's symbols off the map and rebuilds the area effects at the end.
//
// The terrain's colourable cells are its second attribute grid
// (clsHexMap::m_cellFlags2, not 0: a panel may be painted there; a ship's
// open deck clears it), its panel display is the cell-marker overlay the
// panels are drawn with, and the random floor's two symbol appearance lists
// are those of the gimmick set (g_MapGimmicks.mSymbolAppearanceCounts).
// What the layouts read of the map editor comes through one replaceable
// table. Main thread only.

#include <cstdint>

class clsHexMap;

struct stcGeoLayoutHooks {
    // The map editor has an entry for the effect kind and its game flag is set.
    bool (*mIsEditorKindUnlocked)(int32_t kind);
};

const stcGeoLayoutHooks& gGeoLayoutHooks();
// Null puts the default back: no editor kind unlocked. The game's start-up
// (gInstallGameHooks) sets the editor's kind entries.
void gSetGeoLayoutHooks(const stcGeoLayoutHooks* hooks);

// Whether a geo panel may be painted on the map's cell: its colourable byte
// is set (cells outside the grid are not colourable).
bool gIsGeoCellColourable(const clsHexMap& map, int32_t cx, int32_t cz);
// The terrain's panel display follows the painted colours: the marker
// overlay is rebuilt while a map is loaded.
void gRefreshGeoPanelDisplay(const clsHexMap& map);

inline constexpr int32_t kPlacementCandidateCapacity = 6400;

// The cells both layouts may draw from, and the candidates drawn so far.
struct stcPlacementCandidates {
    float mCellX[kPlacementCandidateCapacity];
    float mCellZ[kPlacementCandidateCapacity];
    int16_t mCount;
    int16_t mUsed[kPlacementCandidateCapacity];
    int16_t mUsedCount;
};
extern stcPlacementCandidates g_PlacementCandidates;

// Per cell (cz x 80 + cx): byte p is 1 once a symbol of pose p stands there,
// and the number of symbols placed there.
extern uint8_t g_SymbolColourGrid[6400][8];
extern uint8_t g_SymbolCountGrid[6400];

// The panel layout: rolls a theme (none while game flag 3437 is set) and a
// panel share, places the layout and clears the start marker's 3 x 3 cells
// of the effects 14, 15 and 55. The theme, 0 for none.
int32_t gRollGeoLayout(clsHexMap* map, int32_t level);
// Paints share percent of the free cells in 3-6 colours (1-3 under flag
// 3437) and stands one symbol per colour on a painted candidate cell.
void gPlaceGeoLayout(clsHexMap* map, int32_t theme, int32_t share, int32_t level);

// The symbol-cluster layout: mode 1 is the map editor's, 0 the random
// floors'; `test` picks the cell test (0 gIsCellFreeForPlacement, 1
// gIsSymbolCellFree, else gIsSymbolCellSpaced). `unused` is not read.
int32_t gRollGeoLayoutAlt(clsHexMap* map, int32_t mode, int32_t level, int32_t unused, int32_t test);
// countArg is the symbol count while game flag 3435 is set.
void gPlaceGeoSymbols(clsHexMap* map, int32_t theme, int32_t countArg, int32_t level, int32_t test, int32_t mode);

// 0 when a symbol may stand on the cell, -1 when not.
int32_t gIsSymbolCellFree(const clsHexMap* map, int32_t cx, int32_t cz);
int32_t gIsSymbolCellSpaced(const clsHexMap* map, int32_t cx, int32_t cz);
