#pragma once
// The floor events of random floors in the special modes: once the player's
// units meet a floor's condition, an exit gimmick is placed or moved, prize
// objects or enemies are put on the map, or a resident of the explored item
// is spawned; then a message names the event, the cursor and camera go to
// it and the floor event script runs with its position. The battle's
// per-frame overlay step runs them after the end tests. Main thread only.

#include <cstdint>

struct stcItemWork;

// The floor's event state beside the reserved areas' bytes.
struct stcFloorEventState {
    uint8_t mExitFired;        // an exit-area event fired on this floor
    int16_t mExitStep;         // cleared when the exit gimmick is placed
    uint8_t mSpawn5222;        // cleared before a class-5222 enemy spawns
    int16_t mPointsNeeded;     // mode points that open the mode-points exit
    uint8_t mStageEventDone;   // the stage exit fired in this battle
    int32_t mStageDone[10];    // the stage-done markers of character floors
};
extern stcFloorEventState g_FloorEventState;

// 3600020 in survival mode (game flag 3433), else 3600001.
int32_t gGetFloorEventScript();

void gRunExitAreaEvent();
void gRunSurvivalExitEvent();
void gRunModePointsEvent();
void gRunStageExitEvent();

// The events the overlay step runs this frame, by the mode flags.
void gRunFloorEvents();

// The candidate cells of the events (x, z), z outer and x inner; the
// survival rule keeps the cells outside every zone. Their number.
int32_t gBuildFloorEventCells(bool survival, bool stage, int16_t (*out)[2], int32_t capacity);

// The first empty resident slot among the item's slots, -1 none.
int32_t gFirstEmptyResidentSlot(const stcItemWork& item);
// A random resident in the slot: its id, a random byte, not subdued, its
// level by the resident's formula.
void gFillNewResident(stcItemWork* item, int32_t slot);

// A prize drawn from a single list of `count` cells: index of a cell not yet
// drawn (marked in `used`), -1 when every cell is used. Draws stop after
// 1,000 tries.
int32_t gDrawUnusedCell(int32_t count, bool* used);
