#include "game/rt560e/task/assembly/assembly.h"

void gAssemblyTask(int32_t) {}
void gAssemblySessionTask(int32_t) {}
int32_t gAssemblyGetState() { return 0; }
void gAssemblyStepState11() {}
