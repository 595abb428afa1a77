#pragma once
// The game's start-up loader as the boot task runs it, once a frame: its
// first call sets the start-up items up, opens the shared start-up packs
// and queues the load queue's start-up program; every call steps the
// current item once. Main thread only.
//
// Least form until the game flow is built: it neither draws the loading
// sprite nor fades; the boot task waits for the queue and reads the game
// texts itself.

#include <cstdint>

// Steps the start-up; true once every item has finished.
bool gGameStartupLoad();
// The number of items finished so far, and how many there are.
int32_t gGetStartupItemsDone();
int32_t gGetStartupItemCount();
// Releases what the items and the loader hold and readies the loader for
// another run (the game's shut-down).
void gReleaseStartupItems();
