#pragma once
// The reach mask of the battle map: a yes/no grid of the cells a unit can
// reach (g_HexMap.m_reachMask, indexed x x 80 + z), filled from the step
// counts of the last move-range search with a step limit, asked for single
// cells and drawn as blue quads 1.2 above the cells. Main thread only.

#include <cstdint>

// The mask from the climb step counts (how far the unit may jump) or the
// move step counts: cell (x, z) is set when its count is at most the limit
// (an unreached 255 never is).
void gBuildJumpReachMask(int32_t limit);
void gBuildMoveReachMask(int32_t limit);
void gClearReachMask();
// The mask entry; 0 outside the map's width and height.
int32_t gIsReachMaskSet(int32_t x, int32_t z);
// Draws the set cells, but for cells a unit holds or where the mover may
// not stop (tactics codes 253 and 252): blue with the reach alpha, teal
// where the mover stands only by pushing units aside. Nothing while the
// reach overlay is switched off or its alpha is 0.
void gDrawReachOverlay();

// Whether the tactics map marks (x, z) as a cell where the mover stands only
// by pushing units aside. The tactics map lies above the terrain; installed
// by the game's start-up (gInstallGameHooks); unset, no cell is.
extern bool (*g_PushStandCellHook)(int32_t x, int32_t z);
