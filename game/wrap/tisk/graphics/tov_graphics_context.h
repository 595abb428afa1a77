#pragma once
// The presentation layer's shader set and vertex formats (g_GfxContext)
// live in tov_graphics_shader.h.

#include "game/wrap/tisk/graphics/tov_graphics_shader.h"
