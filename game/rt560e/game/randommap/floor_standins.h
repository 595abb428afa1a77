#pragma once
// What random-floor placement calls of work that other hands build, in the
// least form it needs.

#include <cstdint>

class clsHexMap;

// The dock cell of the ship of a side: 1 with the cell when the side has a
// ship, 0 when not.
// Stand-in until the pirate ship is built: no side has a ship.
int32_t gFloorShipDockCell(int32_t side, int32_t* x, int32_t* z);
// The cell of the side's ship model (its world position / 12): 1 with the
// cell when the side has a ship, 0 when not.
// Stand-in until the pirate ship is built: no side has a ship.
int32_t gFloorShipModelCell(int32_t side, int32_t* x, int32_t* z);

// The survival attack run's boss row counter and current boss class (the
// floor boss table's rows taken in turn), kept with the floor placement.
extern int32_t g_SurvivalBossCounter;
extern int32_t g_SurvivalBossClass;
