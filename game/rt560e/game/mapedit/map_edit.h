#pragma once
// What the game rules call of the map editor.

#include <cstdint>

// Sets the game flag of the editor shop entry for the class; 8800 when no
// entry matches (always, until the editor installs its search).
// Stand-in until the map editor's shop unlocks are built.
extern int32_t (*g_MarkMapEditShopClassHook)(int32_t classId);
int32_t gMarkMapEditShopClass(int32_t classId);
// Shows an object variant in the editor (nothing without the editor).
// Installed by the game's start-up (gInstallGameHooks).
extern void (*g_MapEditSelectVariantHook)(int32_t variant);
void gMapEditSelectVariant(int32_t variant);

// Marks a floor texture entry as seen by the editor's themes: sets game flag
// 2000 plus the flag number of the MapEditShop.dat theme row whose id is
// 300 + 2 set + entry / 2, among the rows of ids 300-399 other than 358 that
// the text language offers. Nothing when no row matches.
void gMarkFloorThemeSeen(int32_t set, int32_t entry);
