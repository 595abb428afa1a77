#pragma once
// Move orders: a unit of the player is sent to a cell. The destination is
// checked against the move range built for the unit (its tactics code, its
// reach steps and the jump reach mask) and, when accepted, the unit either
// walks there along a route (phase 21) or is set down at once. Phase 20
// takes the destination under the map cursor; the field phase's mouse drop
// takes the cell under the pointer. Main thread only.

#include <cstdint>

class clsCharacter;

// The order check and the order for the unit and the cell (x, z), with the
// move budget, whether the unit may end its move on top of another unit,
// and whether the base panel stands on the cell. True when accepted.
bool gOrderUnitMove(clsCharacter& unit, int32_t x, int32_t z, int32_t budget, bool tower, bool onMarker);
// One frame of phase 20, the move destination choice for activeUnit.
void gBattleMoveDestination();
// The field phase's drop of the picked unit on the cell under the pointer.
void gMouseDropUnit(int32_t picked);

// The direction of a route's first step from (fromX, fromZ): 1 along +x and
// 3 along -x where x changes more, else 0 along +z and 2 otherwise.
uint8_t gFirstStepDirection(int32_t fromX, int32_t fromZ, int32_t toX, int32_t toZ);

// The play record's count of orders whose destination lies in the start
// cell's row or column (held to 9,999).
int32_t gGetStraightMoveCount();
