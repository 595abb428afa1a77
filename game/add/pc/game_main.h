#pragma once
// The game main: the game's start-up, then one frame per loop until the quit
// flag is set, then the game's shut-down.

void gGameMain();
