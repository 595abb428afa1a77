#pragma once
// What the title screen calls of the opening: the task the opening switches
// to when it ends. Defined by the opening's own screen. Main thread only.

#include <cstdint>

// The task the opening switches to when it ends.
void gSetOpeningNextTask(int32_t taskId);
