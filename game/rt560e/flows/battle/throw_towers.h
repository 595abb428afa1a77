#pragma once
// The small unit walks the throw's judging and landing share: towers,
// object stacks, the unit found at a landing and the special-unit tests.
// A unit counts in the tower walks while it is active and its record is not
// down. Main thread only.

#include <cstdint>

class clsCharacter;

// The units above the unit along its carrying links, bottom first
// (room for 162); the count, or its complement (-count - 1) when a unit of
// another team than the unit's is among them.
int32_t gListTowerTeam(const clsCharacter* unit, int32_t* out);
// The units the unit carries, bottom first; the count.
int32_t gListTowerFromBottom(const clsCharacter* unit, int32_t* out);
// The topmost unit of the unit's tower (itself when it carries nobody).
int32_t gGetTowerTop(const clsCharacter* unit);
// The object unit on top of the unit's tower; -1 when the top is not one
// (or the unit carries nobody).
int32_t gGetTopObjectUnit(const clsCharacter* unit);
// Among the active object units covering the cell, the one with the highest
// top (y minus its body height); -1 none.
int32_t gGetTopObjectUnitAt(int32_t cx, int32_t cz);
// Object units above (upward true) or below the unit along its links.
int32_t gCountObjectStack(const clsCharacter* unit, bool upward);
// Whether the unit is an object unit (an object character or a map object).
bool gIsThrowObjectUnit(const clsCharacter& unit);
// Object units stacked with the lander on the unit (or on the ground for
// -1) stay below 10.
bool gObjectStackFits(const clsCharacter* lander, int32_t unit);
// Not inactive, not `other`, not carried, alive, not of class family 370 or
// 523, not an object unit; outside maps of area 11 a special unit (other
// passing the special-unit test) takes no landing.
bool gIsLandingCandidate(const clsCharacter* unit, const clsCharacter* other);
// The first active unit other than mover and lander that is not carried,
// alive, not of class family 370 or 523, not an object unit, and whose
// footprint touches the lander's footprint placed at world (x, z); -1 none.
int32_t gFindUnitNearLanding(const clsCharacter* mover, const clsCharacter* lander, float x, float z);
// 0..3 from (x1, z1) toward (x0, z0): with d = 0 - 1, 0 for dz > 0 and 2
// otherwise when |dz| >= |dx|, else 1 for dx > 0 and 3 otherwise.
int32_t gGetCellDirection(int32_t x0, int32_t z0, int32_t x1, int32_t z1);
// The special-unit test: special units cannot land on other units.
bool gIsSpecialThrowUnit(const clsCharacter& unit);
// The class 5290 group of the unit's record.
bool gIsClass5290Group(const clsCharacter& unit);
// Takes the unit off the field's play: its queued actions are removed, the
// unit below it carries nobody any more, the unit above it stands free, and
// its own links become -1.
void gWithdrawUnit(clsCharacter* unit);
