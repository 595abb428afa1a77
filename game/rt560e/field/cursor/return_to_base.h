#pragma once
// The set-up the facility command runs when a script returns the player to
// the base: camera and backdrop back to the field's defaults, map type 0,
// and the map cursor and the camera placed from the game work's saved
// cursor slot (the one gSaveCameraState fills). Main thread.

// Runs every step at once; the camera takes its target, angles and distance
// without easing.
void gReturnToBaseSetup();
