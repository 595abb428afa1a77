#include "game/rt560e/task/field/field_standins.h"

void gStepIllustCounter() {}
void gStepRewardCounter() {}
void gCheckTreasureTrophy() {}
void gAssemblyPrepare() {}
void gAssemblyStepState12() {}
