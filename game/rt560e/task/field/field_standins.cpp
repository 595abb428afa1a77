#include "game/rt560e/task/field/field_standins.h"

void gStepIllustCounter() {}
void gStepRewardCounter() {}
void gAssemblyPrepare() {}
void gAssemblyStepState12() {}
