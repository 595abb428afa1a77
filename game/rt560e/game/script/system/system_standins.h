#pragma once
// What the system and payment commands call of work that is not built yet,
// each in the least form the commands need; the work's own code replaces
// them. Main thread only.

#include <cstdint>

#include "game/rt560e/task/battle/battle.h"
#include "game/rt560e/task/field/field_setup.h"
#include "game/rt560e/task/field/field_walk.h"

class clsCharacter;

// ---- base field
// The field mode, the field state reset, the keep-set-up flag and the
// entry camera are the field's own (field_walk.h, field_setup.h).
// The base field's cell-marker switch and setting (1 at start), its notice
// counter and its two habit id bytes. Stand-in until the base field's own
// values are built: values of their own here.
extern uint8_t g_CellMarkerSwitch;
extern uint8_t g_CellMarkerSetting;
extern uint8_t g_BaseNoticeCounter;
extern uint8_t g_BaseHabitBytes[2];

// ---- information windows and game flow
// The field lock mask the battle and field screens test bit by bit.
// Stand-in until the field screens that test it are built: a value of its own.
extern int32_t g_FieldLockMask;
// Recomputes the base's derived values. Stand-in until the base values are
// built: does nothing.
void gRecalcBaseValues();

// ---- battle flow
// The battle bonus counter (0 at start) and the battle-end bookkeeping: its
// units back to idle and the counter raised by 2. Stand-in until the battle
// flow's battle-end records are built: its capped counters and further
// records are not kept. The tracked actor is the battle task's
// (g_BattleTrackedActor, task/battle/battle.h).
extern int32_t g_BattleBonusCounter;
void gBattleEndBookkeeping();

// ---- assembly and menu screens
// Stand-in until the assembly and the menu screens are built: the entry and
// session modes and the dungeon list's state are kept here, the facility 60
// and 200 states and the title actors do nothing.
struct stcDungeonListState {
    int32_t mKind;
    int32_t mMode;
    uint8_t mClosing;
};
stcDungeonListState* gGetDungeonListState();
void gDungeonListSetMode(stcDungeonListState* state, int32_t mode);
void gDungeonListSetKind(stcDungeonListState* state, int32_t kind);
extern int32_t g_AssemblyEntryMode;
extern int32_t g_AssemblySessionMode;
void gSetAssemblyEntryMode(int32_t mode);
void gSetAssemblySessionMode(int32_t mode);
void gInitFacility60State();
void gInitFacility200State();
void gResetTitleActors();

// ---- facility screens
// Stand-in until the encyclopedia's trophy checks are built: the trophy
// check of the base objects does nothing.
void gCheckTrophyBaseObjects(int32_t trophy);

// ---- game rules
// Stand-in until the placed base objects and the unit transfer are built:
// they do nothing.
void gRemoveBaseObjects7001();
void gRemoveBaseObjects1701();
void gTransferUnit(clsCharacter* to, clsCharacter* from);

// ---- background
// The saved background mode that the battle entry copies the current mode
// into. Stand-in until the background modes are built: a value of its own.
extern int32_t g_SavedBgMode;

// ---- random floors, pirates and item habits
// The habit word of the game work's 8-byte entry i (the base field's second
// habit byte chooses it). Stand-in until those entries are laid out: 0.
int32_t gGetHabitEntryWord(int32_t i);
// The random floor's area entry that the current area index selects, and the
// stage name the battle set-up keeps. Stand-in until the random floor's area
// list and the battle set-up's stage name are built: 200 and the empty text.
int32_t gGetRandomFloorAreaEntry();
const char* gGetBattleStageName();

// ---- field walk
// The field-walk value of battle unit 0-161 (a 16-bit value the field walk
// task reads). Stand-in until the field walk's unit value is built: a table
// of its own.
extern int16_t g_UnitFieldWalkValues[162];
// The game work's facility grade byte. Stand-in until its byte is laid out:
// a byte of its own.
extern uint8_t g_FacilityGradeByte;
void gSetFacilityGradeByte(int32_t grade);
