#include "game/rt560e/task/field/field_standins.h"

void gSurvivalSyncChapter() {}
void gStepIllustCounter() {}
void gStepRewardCounter() {}
void gCheckTreasureTrophy() {}
int32_t gAutoSaveEnabled() { return 0; }
void gAutoSaveClearEnabled() {}
void gAutoSaveRequest() {}
void gAutoSaveCancel() {}
void gAutoSaveStep() {}
int32_t gAutoSavePending() { return 0; }
int32_t gBattleReturnEnded() { return 0; }
void gBattleReturnClearEnded() {}
void gAssemblyPrepare() {}
void gAssemblyStepState12() {}
