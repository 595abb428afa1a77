#pragma once
// What the walkable field calls of work that is not built yet, each in the
// least form the field needs. Each line names the work that replaces it.
// Main thread only.

#include <cstdint>

class clsCharacter;

// ---- field result tally and notices
// Stand-in until the field result tally and notices are built: no talk is
// pending, nothing is queued, the tally keeps no counters.
int32_t gFieldPendingTalkCheck();
int32_t gFieldUnlockNotices(int32_t placed);
int32_t gFieldClassNotices(int32_t placed);
int32_t gFieldNamePopups(int32_t placed);
void gFieldTallyStep();
void gClearFieldTallyCounters();

// ---- field residents, talk scripts and the torture room
// Stand-in until the field residents and floor population are built: no
// town object is loaded.
void gLoadFieldTownObjects();
// Stand-in until the field talk scripts are built: no talk starts.
void gFieldTalkScript(clsCharacter* unit);
// Stand-in until the torture and negotiation room is built: the room is
// never open (its step answers 0) and poses nobody.
void gRefreshTortureRoomFlag();
int32_t gTortureRoomStep();
void gTortureRoomPose();

// ---- random floors, pirates and facility records
// Stand-in until the survival mode object is built: nothing to sync.
void gSurvivalSyncChapter();
// Stand-in until the play records are built: the illustration and reward
// counters and the treasure trophy are not kept.
void gStepIllustCounter();
void gStepRewardCounter();
void gCheckTreasureTrophy();

// ---- units and actors
// Stand-in until the station unit and the actor pool are built: nothing to
// release.
void gResetStationUnit();
void gReleasePoolActors();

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
