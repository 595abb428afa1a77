#pragma once
// Small answers about a battle unit that the rules ask everywhere: its life
// state, the mode's target test, and the animation number it shows.

#include <cstdint>

class clsCharacter;
struct stcCharaRecord;

// 2 for a unit that is not active, 0 for one without a record (a map
// object), else the record's life state (0 standing, 1 with status slot 2,
// 2 down).
int32_t gGetUnitLifeState(const clsCharacter* unit);

// Whether `target` may be chosen by `unit` in the current game mode: never
// in mode 7; in mode 6 not when the target is marked (`origin`), the unit is
// not, and the target stands on area effect 30, 37 or 42 or `fatal` is set.
int32_t gPassesModeTargetTest(const clsCharacter* unit, const clsCharacter* target, int32_t fatal);

// The stat-ratio bonus: its per-unit condition never holds here, so 0.
int32_t gCalcStatRatioBonus(const clsCharacter* unit, const clsCharacter* target);

// ---- the battle units by what scripts and battles look them up by

// The unit in use (active) whose character record is `record`; null none.
clsCharacter* gFindBattleUnitByCharacter(const stcCharaRecord* record);
// For a unique class id: the unit in use whose character has the class and
// whose team (side byte) is `team`; null otherwise.
clsCharacter* gFindUnitByClassId(int32_t classId, int32_t team);
// The first unit not in use from index 0 (from 161 down), its index word
// set; null (-1) when all 162 are used.
clsCharacter* gTakeFreeBattleUnit();
int32_t gGetFreeBattleUnitIndex();
clsCharacter* gTakeFreeBattleUnitFromEnd();
// Busy tests of the battle flow: an active unit still counting down one of
// its two motion timers (the timed motion and the delayed motion), still rising (a positive
// vertical speed) or still moving (move frames left), an active event actor
// still loading its body or weapon animation.
bool gIsAnyUnitCounting();
bool gIsAnyUnitRising();
bool gIsAnyUnitMoving();
bool gIsAnyEventActorAnimLoading();
// A cell a unit may be put on: it has a standing height, its attribute is
// 0, a unit may stand there, and no unit in use other than an object unit
// stands on it.
bool gIsCellFreeForUnit(int32_t cx, int32_t cz);
// After the roster was reordered: every unit in use that has a record and a
// roster link (not -1) takes its record's roster-index byte as its link, and
// the record's second roster-index byte (the slot byte) takes it too.
void gSyncUnitRosterLinks();
// After the camera turned: every active event actor (ids 1000-1095), or
// every active battle unit, refreshes its motion for the game camera.
void gRefreshEventActorMotions();
void gRefreshUnitMotions();
