#include "game/rt560e/task/field/field_standins.h"

int32_t gFieldPendingTalkCheck() { return 0; }
int32_t gFieldUnlockNotices(int32_t) { return 0; }
int32_t gFieldClassNotices(int32_t) { return 0; }
int32_t gFieldNamePopups(int32_t) { return 0; }
void gFieldTallyStep() {}
void gClearFieldTallyCounters() {}
void gLoadFieldTownObjects() {}
void gFieldTalkScript(clsCharacter*) {}
void gRefreshTortureRoomFlag() {}
int32_t gTortureRoomStep() { return 0; }
void gTortureRoomPose() {}
void gSurvivalSyncChapter() {}
void gStepIllustCounter() {}
void gStepRewardCounter() {}
void gCheckTreasureTrophy() {}
void gResetStationUnit() {}
void gReleasePoolActors() {}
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
