#pragma once
// What the attack, item and partner choices call of work that is not built
// yet, each in the least form they need; that work's own code replaces
// them. Main thread only.

#include <cstdint>

// Stand-in until the battle flow's HUD is built: nothing is refreshed.
void gHudRefresh();
