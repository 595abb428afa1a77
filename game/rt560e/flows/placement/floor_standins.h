#pragma once
// What random-floor placement calls of work that other hands build, in the
// least form it needs.

#include <cstdint>

class clsHexMap;

// The ship's dock cell and model cell of a side: gFloorShipDockCell and
// gFloorShipModelCell (randommap/pirate_ship.h).
#include "game/rt560e/field/randommap/pirate_ship.h"

// The survival attack run's boss row counter and current boss class (the
// floor boss table's rows taken in turn), kept with the floor placement.
extern int32_t g_SurvivalBossCounter;
extern int32_t g_SurvivalBossClass;
