/*
 * Defines three global pointers, which are null until start-up sets them.
 */
#include "game/add/system/load/loadqueue/resource_managers.h"

clsResourceRegistry* g_ResourceRegistry = nullptr;
clsFontManager* g_FontManager = nullptr;
clsAnimeManager* g_AnimeManager = nullptr;
