#pragma once
// What the screen commands keep beside the backdrop: the saved copy of the
// gradient's four target colours and the colour fade of the backdrop
// texture that the tile pattern shows (stepped by the game frame).

#include <cstdint>

#include "game/rt560e/records/game/game_work.h"

// R, G, B, A of corners 0-3; zero until a script saves the gradient.
extern int32_t g_BgGradientSaved[4][4];
extern stcVec4Fade g_BgTextureColourFade;

// The game frame's step of the backdrop texture colour.
void gStepBgTextureColourFade();
