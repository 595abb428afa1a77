/*
 * Draws a dungeon's icon by the index in its dungeon.dat row, which picks both the texture and the
 * cell; the textures must be bound beforehand, or nothing is drawn.
 */
#include "game/rt560e/screens/menu/dungeon_icons.h"

#include "core/byte_order.h"
#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/rt560e/rules/gamefuncs/progress_tables.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

clsTovTexture* g_DungeonIconTextures[kDungeonIconTextureCount] = {};

void gRestoreDungeonIconTextures() {
    for (int32_t i = 0; i < kDungeonIconTextureCount; ++i) g_DungeonIconTextures[i] = g_MapWfTextures[i];
}

void gDungeonIconCell(int32_t n, int32_t* u, int32_t* v) {
    // Icon 75 has place 11, column 3 of row 1, so u is 384 and v is 128.
    const int32_t place = n % kDungeonIconsPerTexture;
    *u = kDungeonIconCell * (place % 8);
    *v = kDungeonIconCell * (place / 8);
}

bool gDrawDungeonIcon(int32_t x, int32_t y, uint32_t depth, uint16_t mapId, int32_t width, int32_t height) {
    if (mapId == 0) return false;
    const uint8_t* row = gFindDungeonRowByMap(mapId);
    if (row == nullptr) return false;
    // Read as signed, so that 0xFFFF becomes -1 and is refused below.
    const int32_t n = static_cast<int16_t>(Zant::Core::ReadU16(row + kDungeonRowIconIndex));
    if (n < 0 || n / kDungeonIconsPerTexture >= kDungeonIconTextureCount) return false;
    // Icon 75 lies in texture 75 / 64 = 1.
    clsTovTexture* texture = g_DungeonIconTextures[n / kDungeonIconsPerTexture];
    if (texture == nullptr) return false;
    int32_t u = 0, v = 0;
    gDungeonIconCell(n, &u, &v);
    tovDrawSprite(x, y, static_cast<float>(depth) / 65535.0f, width, height, texture, u, v, kDungeonIconCell,
                  kDungeonIconCell, 0x80808080u, 0x7000, 1, 1);
    return true;
}
