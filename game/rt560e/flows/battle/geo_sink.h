#pragma once
// The fill of the sinking terrain: every sunk cell that landings marked
// (unit/sink_terrain.h) rises one level of 12 units per recorded landing,
// while it is still sunk; with damage the units on marked cells are hurt as
// by a geo clearing, and a special object right above or below a landing
// raises the whole sinking area. Main thread only.

#include <cstdint>

// True when a cell was raised or a special object reacted; false (and
// nothing done) outside the sinking mode.
bool gSinkApplyFill(int32_t damage);
