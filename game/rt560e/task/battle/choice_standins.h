#pragma once
// What the attack, item and partner choices call of work that is not built
// yet, each in the least form they need; that work's own code replaces
// them. Main thread only.

#include <cstdint>

// Stand-in until the battle HUD record is laid out (the battle flow names
// gHudRefresh only): nothing is refreshed.
void gHudRefresh();
