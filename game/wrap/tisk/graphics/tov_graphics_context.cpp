#include "game/wrap/tisk/graphics/tov_graphics_context.h"

clsTovGfxContext* g_GfxContext = nullptr;
