#pragma once
// The 2D animation library as the game's frame drives it: pause, step and
// draw of every playing animation object, the shadow resources and the file
// tables.
//
// Stand-in until the animation library is built: no animation object plays.

#include <cstdint>

// The pause state: while set, a step advances nothing.
void anmSetPaused(uint8_t paused);
bool anmIsPaused();
// Steps every playing animation object.
void anmUpdateAll();
// Transforms and draws every playing animation object at the camera distance
// (converted to an integer); nothing while the frame's drawing is skipped.
void anmDrawAll(float cameraDistance);
// Loads the library's shadow data file and texture.
void anmInitShadow();
// Unloads each of the animation file tables.
void anmUnloadAllFiles();
