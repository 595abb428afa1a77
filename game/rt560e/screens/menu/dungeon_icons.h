#pragma once
// The icons of the dungeon.dat rows: four textures of 64 icons each, in 8 x 8
// cells of 128 x 128 texels, bound from the start-up's map textures before a
// screen draws them. Main thread only.

#include <cstdint>

class clsTovTexture;

inline constexpr int32_t kDungeonIconTextureCount = 4;
inline constexpr int32_t kDungeonIconsPerTexture = 64;
inline constexpr int32_t kDungeonIconCell = 128;
// The icon index of a dungeon.dat row (int16, -1 none).
inline constexpr int32_t kDungeonRowIconIndex = 18;

extern clsTovTexture* g_DungeonIconTextures[kDungeonIconTextureCount];

// Binds the four icon textures the start-up loaded ("map_wf_01.ztt" to
// "map_wf_04.ztt").
void gRestoreDungeonIconTextures();

// The texel cell of icon n within its texture: x, y of the 128 x 128 cell.
// Icons 64 and above take the cell of their place within their own texture.
void gDungeonIconCell(int32_t n, int32_t* u, int32_t* v);

// Draws the icon of the dungeon.dat row of the map id at (x, y) with depth
// 0-65535, at the given size. Nothing for id 0, an id no row has, an index
// below 0 or past the fourth texture, or a texture not bound. Answers
// whether a sprite was drawn.
bool gDrawDungeonIcon(int32_t x, int32_t y, uint32_t depth, uint16_t mapId, int32_t width, int32_t height);
