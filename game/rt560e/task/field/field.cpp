#include "game/rt560e/task/field/field.h"

void gFieldWalkTask(int32_t) {}
void gFieldScriptTask(int32_t) {}
void gFieldFrameHook() {}
int32_t gGetFieldCurrentUnit() { return -1; }
