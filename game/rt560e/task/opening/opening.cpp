/*
 * Stores one task id, 0 at first, for a setter and a getter.
 */
#include "game/rt560e/task/opening/opening.h"

namespace {
int32_t g_OpeningNextTask = 0;
}

void OpeningTask(int32_t) {}
void gSetOpeningNextTask(int32_t taskId) { g_OpeningNextTask = taskId; }
int32_t gGetOpeningNextTask() { return g_OpeningNextTask; }
