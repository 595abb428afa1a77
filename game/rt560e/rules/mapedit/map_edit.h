#pragma once
// What the game rules call of the map editor.

#include <cstdint>

// Unlocks the editor shop's object row of the class (its game flag 2000 +
// flag number); nothing when no row links to it. Installed by the game's
// start-up (gInstallGameHooks: the editor's gMapEditUnlockObject).
extern void (*g_MarkMapEditShopClassHook)(int32_t classId);
void gMarkMapEditShopClass(int32_t classId);
// Shows an object variant in the editor (nothing without the editor).
// Installed by the game's start-up (gInstallGameHooks).
extern void (*g_MapEditSelectVariantHook)(int32_t variant);
void gMapEditSelectVariant(int32_t variant);

// The editor shop's texture unlock, which the random floors' layout calls.
// Marks a floor texture entry as seen by the editor's themes: sets game flag
// 2000 plus the flag number of the MapEditShop.dat theme row whose id is
// 300 + 2 set + entry / 2, among the rows of ids 300-399 other than 358 that
// the text language offers. Nothing when no row matches.
void gMarkFloorThemeSeen(int32_t set, int32_t entry);
