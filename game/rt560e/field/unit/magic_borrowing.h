#pragma once
// Magic that battle units lend each other while a battle lasts: a player
// character borrows the magic (ids 701-899) of the members of its committee
// groups that name it as leader and stand within its range (passive 194
// plus 1), or of its kind-3 relation partner anywhere on the map; a unit
// with passive 688 raises the upgradable magic of the units next to it. The
// borrowed entries gain no experience of their own and fall away at the
// next clean-up of the list. Main thread only.

#include <cstdint>

class clsCharacter;

// The magic additions attempted for one learner (0 when it does not
// qualify); unless skipRelearn, its list is brought up to date and sorted
// first.
int32_t gLearnMagicFromAllies(clsCharacter* unit, int32_t skipRelearn);
// The same for every unit in index order; 0.
int32_t gLearnMagicInBattle(int32_t skipRelearn);
// The cell occupancy rebuilt, then the unit and every active, not carried
// unit with a record within its range learn.
void gLearnMagicAroundUnit(clsCharacter* unit);
// Every active, not carried unit with a record none of whose cells lies
// within n of cell (x, z) learns again.
void gRelearnMagicOutsideArea(int32_t x, int32_t z, int32_t n);
// The passive-688 raise from one teacher, and from every unit in turn.
void gTeachMagicFromUnit(clsCharacter* teacher);
void gTeachMagicToAllies();
