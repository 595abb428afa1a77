#pragma once
// The PC layer's part of the item shop, the hospital and the music list:
// their popups, item and music rows, gauge, trophy and status window. Run by
// gInstallGameHooks and gRemoveGameHooks.

void gInstallShopScreenHooks();
void gRemoveShopScreenHooks();
