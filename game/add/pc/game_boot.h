#pragma once
// The start-up task (TASK_STARTUP_LOAD): once a run it opens the start-up
// packs, makes the Nowloading sprite and the on-demand model manager and
// resets the game flow; then, once a frame, it runs the start-up loader
// until it ends and hands over to the title (TASK_TITLE). Main thread only.

#include <cstdint>

// The task's entry, once a frame; the answer is ignored.
int32_t gGameBoot();
// Releases what the boot holds for the run (the game's shut-down) and readies
// it for another run.
void gReleaseStartupResources();
