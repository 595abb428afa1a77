#pragma once
// Phase 21, the walk of an accepted move order: each frame the acting unit
// (activeUnit) turns or takes its step along its route; once it stands at
// the route's end and no unit glides any more, the move is settled: a mover
// headed for another unit is lifted on top of it, a unit that ends on the
// base panel leaves the field, and a player unit on one of the floor's exit
// gimmicks ends the floor or the battle. Arrival replaces the whole phase
// stack: phase 0 with the unit wait (phase 180) on it, or the end phase the
// exit chose. Main thread only.

#include <cstdint>

// One frame of phase 21. `value` is passed through and returned, raised by
// the delays of the notices an exit starts.
int32_t gBattleUnitWalk(int32_t value);
