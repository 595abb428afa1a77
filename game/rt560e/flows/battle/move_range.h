#pragma once
// Move ranges and routes: which cells a unit can reach and in how many
// steps, and the route to a chosen cell. A build marks the tactics map for
// the unit (battle/field/tactics_map.h), closes the cells its restrictions
// forbid and floods breadth first from its cell, writing the step count
// (up to 64) of every reachable cell into g_ReachSteps and, where a move may
// end, into the tactics cell codes; callers compare the counts with the
// unit's move themselves. A route can be traced only for the unit of the
// last build. Main thread only.

#include <cstdint>

class clsCharacter;
class clsHexMap;

inline constexpr int32_t kFillLevels = 64;

// The main build for a unit (terrain is always g_HexMap).
void gBuildUnitMoveRange(clsHexMap* terrain, clsCharacter& unit, int32_t flags);
// The climb build: the same marking, then the second fill, from the cell
// under the unit's world position, into g_ClimbReachSteps. Run it just
// before gBuildUnitMoveRange of the same unit.
void gBuildUnitClimbRange(clsHexMap* terrain, clsCharacter& unit, int32_t flags);
// Traces the route to (x, z) over the last build into the unit's route. On
// entry the route length holds the steps the unit may walk; on return the
// steps it walks. 0, or -1 when there is no route.
int32_t gFindUnitRoute(clsCharacter& unit, int32_t x, int32_t z);
