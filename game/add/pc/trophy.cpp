#include "game/add/pc/trophy.h"

#include "game/rt560e/system/task.h"

void gCheckAllClassesTrophy() {}

void gReturnToOpeningTask(int32_t) { ChangeTask(TASK_OPENING); }
