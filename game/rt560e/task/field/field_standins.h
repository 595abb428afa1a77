#pragma once
// What the walkable field calls of work that is not built yet, each in the
// least form the field needs. Each line names the work that replaces it.
// Main thread only.

#include <cstdint>


// ---- random floors, pirates and facility records
// Stand-in until the survival mode object is built: nothing to sync.
void gSurvivalSyncChapter();
// Stand-in until the play records are built: the illustration and reward
// counters and the treasure trophy are not kept.
void gStepIllustCounter();
void gStepRewardCounter();
void gCheckTreasureTrophy();

// ---- save data
// Stand-in until the autosave is built: its enable flag is never set, a
// request is never pending, update and cancel do nothing.
int32_t gAutoSaveEnabled();
void gAutoSaveClearEnabled();
void gAutoSaveRequest();
void gAutoSaveCancel();
void gAutoSaveStep();
int32_t gAutoSavePending();
// Stand-in until the battle-return record is built: no battle ended.
int32_t gBattleReturnEnded();
void gBattleReturnClearEnded();
// Stand-in until the assembly's entry from the field is built: nothing to
// prepare.
void gAssemblyPrepare();
// Stand-in until the assembly's vote return is built: nothing to step.
void gAssemblyStepState12();
