#pragma once
// The opening (logos and opening movie), the first screen task.
//
// Stand-in until the opening is built: the task shows nothing and stays.

#include <cstdint>

// Task entry of TASK_OPENING.
void OpeningTask(int32_t firstCall);
// The task the opening switches to when it ends.
void gSetOpeningNextTask(int32_t taskId);
int32_t gGetOpeningNextTask();
