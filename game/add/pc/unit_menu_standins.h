#pragma once
// What the unit screens and their information windows call of work that is
// not built yet.

#include <cstdint>

struct stcDungeonDat;

// The icon of a dungeon.dat row at (x, y), w x h.
// Stand-in until the title and menu screens' dungeon icons are built:
// nothing is drawn.
inline void gDrawDungeonIcon(const stcDungeonDat*, int32_t, int32_t, uint32_t, int32_t, int32_t) {}
