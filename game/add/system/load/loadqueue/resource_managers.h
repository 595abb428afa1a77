#pragma once
// The resource registry, the font and animation managers and the PC data
// table set, as the game's start-up and shut-down make and free them.
//
// Stand-in until resource loading is built: they hold nothing. The PC data
// table set is in pc_tables.h.

#include "game/add/system/load/loadqueue/pc_tables.h"

class clsResourceRegistry {
public:
    // Releases every texture it holds, before it is deleted.
    void mRelease() {}
};

class clsFontManager {
public:
    void mRelease() {}
};

class clsAnimeManager {
public:
    void mRelease() {}
};


extern clsResourceRegistry* g_ResourceRegistry;
extern clsFontManager* g_FontManager;
extern clsAnimeManager* g_AnimeManager;
