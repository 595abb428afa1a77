#pragma once
// Trophy conditions the frame step and the task table reach.

#include <cstdint>

// Unlocks the all-classes trophy once its condition holds. Stand-in until
// the trophy conditions are built: it checks nothing.
void gCheckAllClassesTrophy();
// Task entry of TASK_RETURN_TO_OPENING: asks for TASK_OPENING on every call.
void gReturnToOpeningTask(int32_t firstCall);
