#pragma once
// The battle's event cells: pending events that some map objects leave on
// their cell. Once no object stands there any more (lifted, thrown or
// destroyed) and the cell is free for a new unit, the cell fires: a unit is
// created on it and an event script runs for it. Up to 32 cells, in the
// order they were added; the battle flow alternates gFindActiveEventCell
// and gIsEventCellScriptRunning so that one cell fires at a time. Main
// thread only.

#include <cstddef>
#include <cstdint>

struct stcBattleAction;
struct stcItemWork;

inline constexpr int32_t kEventCellCapacity = 32;
inline constexpr int32_t kEventCellReadyKind = 5;

struct stcEventCell {
    int32_t kind;  // 5: ready when no object stands on the cell
    int16_t classId;
    int16_t level;
    int16_t x, z;
    int32_t side;
    int16_t reserved0;
    uint8_t direction;  // facing quarter 0..3
    int32_t stateKind;
    int32_t secondStateKind;
    uint8_t stateParam;
    int32_t habit;  // -1 none
    int32_t reserved1[2];
    int32_t script;
};
static_assert(sizeof(stcEventCell) == 48);
static_assert(offsetof(stcEventCell, script) == 44);

extern stcEventCell g_EventCells[kEventCellCapacity];
extern int16_t g_EventCellCount;
// The script started by the last fired cell; 0 when none is pending.
extern int32_t g_EventCellScript;
// The action record the fired cells' scripts run with.
extern stcBattleAction g_EventCellAction;

// Every entry to its cleared values, no cells, no pending script.
void gClearEventCells();
// The used entries and the count only.
void gClearUsedEventCells();
// Gives one event cell of kind 5 without a habit, drawn at random, a habit
// drawn for the item: the habit id; the number of used entries when none
// qualifies; 0 when the list is empty.
int32_t gAssignEventCellHabit(const stcItemWork* item);
// Fires the first ready cell: 1 when a unit was created and its script
// started; 0 when none is ready or no battle unit is free (the entry stays).
int32_t gFindActiveEventCell();
// 1 while the last fired cell's script runs; when it has ended the pending
// script is forgotten and 0 answered.
int32_t gIsEventCellScriptRunning();
// Whether a new unit may appear on the cell: it has ground, attribute 0, a
// unit may stand there and no active fighter covers it.
bool gIsCellFreeForSpawn(int32_t x, int32_t z);
