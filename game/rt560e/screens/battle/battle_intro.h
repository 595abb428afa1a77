#pragma once
// The camera tour before the first turn of a random floor (phases 10010 to
// 10018): the listed units one by one, the floor's kind-12 gimmick, at most
// one floor event (an object, a habit unit or a special enemy placed on a
// random cell, a scripted event or the event-area talk) and the way back to
// the start marker, ending in the start phase 10001. One handler a frame,
// each counting `introTimer` by the running frames. Main thread only.

#include <cstdint>

void gIntroShowUnitsPhase();          // 10010
void gIntroShipTourPhase();           // 10011
void gIntroGimmickViewStep();         // 10012
void gIntroObjectEventPhase();        // 10013
void gIntroHabitEventPhase();         // 10014
void gIntroSpecialEnemyEventPhase();  // 10015
void gIntroReturnPhase();             // 10016
void gIntroScriptEventPhase();        // 10017
void gIntroTalkEventPhase();          // 10018

// The phase that follows the shown units: 10012 for the kind-12 gimmick
// (when `withGimmick`), else the first floor event whose switch is set
// (10013, 10014, 10015, 10017), else 10018 with an event area; 0 for none.
int32_t gIntroNextEventPhase(bool withGimmick);

// The habit unit of phase 10014 (gPlaceFloorHabitUnit): one unit of the
// floor's habit table on cell (cx, cz); up to 100 random rows are tried, a
// row must be present and not yet placed. The unit index, -1 when none was
// placed.
int32_t gPlaceFloorHabitUnit(int32_t cx, int32_t cz);

// The floor boss of the floor events' boss exit (gPlaceFloorBoss): the
// random floors' enemy placement with the boss kind and position kind; 1
// when a unit was made, 0 (or -1 without the random floors) when none.
int32_t gPlaceFloorBoss(int32_t cx, int32_t cz, int32_t kind, int32_t positionKind);

// The floor events' prize object (gSpawnFloorPrizeObject): an object unit
// of class 5000 + type on the cell, with the random floors' ship-floor rules
// (type re-rolled, level raised) and its level at most 9999; true when a
// unit was placed.
bool gSpawnFloorPrizeObject(void* record, int32_t cx, int32_t cz, int32_t level, int32_t type);
// The floor events' class-5222 enemy (gPlaceFloorSpecialEnemy): on the cell,
// with the random floors' ship-floor level rule, at most 9999, a random
// facing. The unit index, -1 when none was placed.
int32_t gPlaceFloorSpecialEnemy(void* record, int32_t cx, int32_t cz, int32_t level);
// The floor events' resident (gSpawnFloorResident): the floor item's habit
// entry `slot` (filled first by the caller when new) as a unit on the cell,
// at the floor's enemy level. 1.
int32_t gSpawnFloorResident(void* record, int32_t cx, int32_t cz, int32_t slot, int32_t isNew);

// The random floors' placements the intro and the floor events use: the
// habit unit over the floor's own list of habit rows placed
// (gSpawnRandomHabitUnit), the floor boss (gPlaceFloorEnemy), the prize
// object (gSpawnFloorObjectUnit), the class-5222 enemy (gSpawnClass5222Unit)
// and the resident (gSpawnHabitUnitAt), each answering the unit index (the
// boss 1 or 0, the resident 1).
// Installed by the game's start-up (gInstallGameHooks); the default places
// none.
struct stcIntroPlacementHooks {
    int32_t (*mPlaceHabitUnit)(int32_t cx, int32_t cz);
    int32_t (*mPlaceFloorBoss)(int32_t cx, int32_t cz, int32_t kind, int32_t positionKind);
    int32_t (*mPlacePrizeObject)(int32_t cx, int32_t cz, int32_t level, int32_t type);
    int32_t (*mPlaceSpecialEnemy)(int32_t cx, int32_t cz, int32_t level);
    int32_t (*mPlaceResident)(int32_t cx, int32_t cz, int32_t slot);
};
const stcIntroPlacementHooks& gIntroPlacementHooks();
// Null puts the default back.
void gSetIntroPlacementHooks(const stcIntroPlacementHooks* hooks);
