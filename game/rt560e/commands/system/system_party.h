#pragma once
// The steps that the party, unit and item commands share with their twin
// system calls.

#include <cstdint>

namespace Script::SystemParty {

// Flag 1586 := the free places of the bag and the warehouse (1063 in all)
// are fewer than `count`.
void TestItemSpace(int32_t count);
// The deployable count + 1, at most the deploy limit.
void RaiseDeployable();
// Join by class: a departed member of the class comes back (deployable + 1),
// else a reserve record of it, else a new character is made (at the level;
// with `items`, level, points and the four equipment items scaled by story
// progress); flag 3 and false when the roster is full. The party snapshot is
// taken afterwards.
bool Join(int32_t classId, int32_t level, int32_t points, const int16_t* items);
// The roster character of the class: current HP := its maximum, and SP too.
void ClassHpSpFull(int32_t classId, bool sp);
// The base field's cell-marker switch := `value` when on (0 off), alpha 80
// or 0, the markers rebuilt.
void SetCellMarkers(bool on, uint8_t value);
// Flags 1954-1957 by the count of marked kind-25 items; the command leaves
// 1954 clear for 15-24, the system call sets it. Then the ship-part check.
void CountKind25Items(bool systemCall);

}  // namespace Script::SystemParty
