#pragma once
// What the game data calls of the town and ship editors.
//
// Stand-in until the editors are built: the background colour set has no
// default of its own to go back to.

// Resets the background and light colours to their built-in default.
extern void (*g_ResetBgColoursHook)();
void gResetBgColours();

// ---- What the map script commands use of the stored town, in its least form.
// The town record of the game work (offset 3,203,408): the map id of a
// whole-map town (0 for a parts-built one) and the placed objects, each a
// MapEditShop.dat category-1 position, x, y, z in world units, a pile level
// and a facing in degrees.
#include <cstdint>

struct stcTownPlacement {
    int16_t mEntry;
    int16_t mX, mY, mZ;
    uint8_t mPile;
    int16_t mFacing;
};
inline constexpr int32_t kTownPlacementCapacity = 32;
int32_t gGetTownMapId();
// The stored count, held to 0..32.
int32_t gGetTownPlacementCount();
stcTownPlacement gGetTownPlacement(int32_t i);
// A 20 x 20 map of open cells from the town layout, and the map colour
// switch 1.
// Stand-in until the town editor is built: the layout's map parts are not
// stamped, the cells stay flat.
void gBuildTownMap();
