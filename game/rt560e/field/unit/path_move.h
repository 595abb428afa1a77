#pragma once
// Movement of a battle unit along its route (clsCharacter::mRouteX/mRouteZ,
// mRouteLength the index of the last cell, mRouteStep the position): one
// cell at a time, with a motion chosen per cell from the height difference
// and the unit's way of moving (walk, rise, jump or warp), an eased move to
// the cell centre, and the advance along the route once the move has begun.
// gMoveUnitAlongPath is the player's move (terrain damage or healing per
// cell, climbing onto units on the last cell, footsteps, pushing units off
// the final cell); gStepUnitAlongPath the computer units'. Main thread only.

#include <cstdint>

class clsCharacter;

// Motions of a route step.
inline constexpr int16_t kPathMotionStand = 0;
inline constexpr int16_t kPathMotionWalk = 1;
inline constexpr int16_t kPathMotionWarpOut = 10;
inline constexpr int16_t kPathMotionWarpIn = 11;
inline constexpr int16_t kPathMotionRise = 100;
inline constexpr int16_t kPathMotionJump = 103;

// Set by the field and move phases while the unit may turn freely: the
// player's move then does not wait for a turn.
extern uint8_t g_BattleFreeTurn;
// The frames of the last eased step (read by other movement code).
extern int32_t g_PathMoveFrames;

// One frame of the player's move of the unit; 1 at the route's end (the
// frame the position passes the length), else 0.
int32_t gMoveUnitAlongPath(int32_t unitIndex);
// One frame of a computer unit's move; 1 when the route has ended (also when
// called again after the end), else 0.
int32_t gStepUnitAlongPath(int32_t unitIndex);

// The frames a walk across one cell takes: computer units 12 / (option 15
// + 1); the player's unit 12, 5 with option 15 = 1, 3 with option 15 = 2.
int32_t gPathWalkFrames(bool player);

// What the route reads of a record that no other rule names: the move type
// (0 jumps both ways, 1 rises up and jumps down, 2 warps) is record byte
// 9060.
int32_t gGetRecordMoveType(const clsCharacter* unit);
