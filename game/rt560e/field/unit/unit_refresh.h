#pragma once
// Refreshing battle units after a change (a move, equipment, an action, a
// new turn): the situational bonus, the recalculation with the battle flag
// and the magic passes, for one unit, its neighbours, an area or the whole
// map; the per-turn upkeep of a character's status counters; the
// recalculation of the characters on the seats a character's seat links
// to; and the transformation into class 2080. Main thread only; no two
// refreshes run at once.
//
// A unit qualifies for the situational passes while it is active, has a
// record, is not carried and is no object class (groups 51 and 52, family
// 481). A unit keeps the bonus in `mBonusLevel` and the throw range in
// `mThrowRange`.

#include <cstdint>

class clsCharacter;
struct stcCharaRecord;

bool gUnitQualifiesForRefresh(const clsCharacter* unit);
// Bonus, recalculation and throw range of the unit whether it qualifies or
// not, then its magic from allies and what it teaches.
void gRefreshUnitParams(clsCharacter* unit);
// After the unit moved: the unit itself when its bonus changed (or force is
// 1), every qualifying unit within distance 1, then the cell occupancy and
// the magic learning around the unit.
void gRefreshUnitAndNeighbours(clsCharacter* unit, int32_t force);
// Every qualifying unit with a footprint cell within 1 of cell (x, z).
void gRefreshUnitsInArea(int32_t x, int32_t z);
// Every active unit with a record and HP above 0 (with skipObjects, no
// object classes): bonus (0 for a unit that does not qualify),
// recalculation, throw range and map areas. Units that are down are not
// touched.
void gRefreshAllUnits(int32_t ignored, bool skipObjects);
// One turn of the status counters (slots 1-5, 8-16, 20-30, 32-37, 39-42,
// 44-47 and 50-63 by their rules), then status 1 for class 5386 under game
// flag 1380.
void gTickStatusCounters(stcCharaRecord* record);
// Recalculates the roster characters sitting on the seat types that the
// character's placed seat links to (once per listed type).
void gRecalcLinkedSeatOccupants(const stcCharaRecord* record);
// Turns the character into class 2080 (team 1 when the unit carries the
// conversion mark, else 3): links, merge, equipment and magic cleared, the
// magic learnt again by level and fixed. The learning's result; -1, and the
// record untouched, when char.dat has no row for class 2080.
int32_t gTransformToClass2080(stcCharaRecord* record, const clsCharacter* unit);
