#pragma once
// The texture the field and battle screens draw behind the 3D field, by id;
// 0 draws the background's tile pattern instead. Script commands and the
// field set it; releasing the map pack clears it.

#include <cstdint>

extern int32_t g_MapBackdropTextureId;
// The texture the backdrop draws now; the battle entry takes the map's.
extern int32_t g_MapBackdropCurrentTextureId;
