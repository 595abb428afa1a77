#pragma once
// Installs what the walkable field (task 14) asks of the PC layer: the popup
// counters, the unit summary window, the message and item popups, the name
// popups and the base menu. Called by gInstallGameHooks.

void gInstallFieldWalkHooks();
void gRemoveFieldWalkHooks();
