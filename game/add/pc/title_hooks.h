#pragma once
// The opening's and the title's PC-layer services (the window mode switch
// around the opening movie, the options screen, the notice popup, the
// trophies), installed and removed with the game's other hook tables.

void gInstallTitleHooks();
void gRemoveTitleHooks();
