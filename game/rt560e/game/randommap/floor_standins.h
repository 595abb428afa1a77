#pragma once
// What random-floor placement calls of work that other hands build, in the
// least form it needs.

#include <cstdint>

class clsHexMap;

// The ship's dock cell and model cell of a side: gFloorShipDockCell and
// gFloorShipModelCell (randommap/pirate_ship.h).
#include "game/rt560e/game/randommap/pirate_ship.h"

// The survival attack run's sub-mode (0..4) and its boss list counter and
// current boss class.
// Stand-in until the survival attack mode is built: sub-mode 0; the counter
// and class are kept here.
int32_t gSurvivalSubMode();
extern int32_t g_SurvivalBossCounter;
extern int32_t g_SurvivalBossClass;
