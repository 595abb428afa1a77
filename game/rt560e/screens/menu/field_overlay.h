#pragma once
// The event-scene field (task 53): event scripts stage scenes on the
// current terrain. The screen takes no input; each frame it steps the game
// camera and the active event actors, and the game frame's hook draws the
// background and the terrain while the task is current. Scripts enter it
// through the open-facility command and leave it by switching tasks.
// Main thread only.

#include <cstdint>

// The camera band the actors fit by: the unit band of the field's camera.
int32_t gFieldOverlayCameraBand();
void gFieldOverlayTask(int32_t firstCall);
// The scene drawing, called by the game frame every frame that is not
// frozen; nothing unless task 53 is current.
void gFieldOverlayDraw();
