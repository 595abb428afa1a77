#pragma once
// The opening (logos and opening movie), the first screen task.
//
// Stand-in until the opening is built: no logos; the opening movie of the
// text language plays when there is one (and "MovieSkip" is not set), then
// the opening ends. However it ends (the movie finished or failed, or none
// played), the game sound's playback gate opens and the task switches to the
// next task.

#include <cstdint>

// Task entry of TASK_OPENING.
void OpeningTask(int32_t firstCall);
// The task the opening switches to when it ends.
void gSetOpeningNextTask(int32_t taskId);
int32_t gGetOpeningNextTask();
// The movie of a text language (0-5; French plays the English one).
const char* gGetOpeningMoviePath(uint32_t textLanguage);
