#include "game/rt560e/task/field/field.h"

void gFieldScriptTask(int32_t) {}
int32_t gGetFieldCurrentUnit() { return -1; }
