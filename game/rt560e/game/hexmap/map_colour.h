#pragma once
// The map colour state: while its apply switch is 1 the battle units take
// the map colour. A second byte is kept for the editors, the colour is held
// as factors (1.0 neutral) with a fade of per-frame steps.
//
// Stand-in until the map terrain's colour is built: nothing steps the fade
// or draws the terrain in the colour yet.

#include <cstdint>

struct stcMapColour {
    uint8_t mApply = 0;
    uint8_t mSecond = 0;
    float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mStep[4] = {};
    int32_t mFadeFrames = 0;
};

extern stcMapColour g_MapColour;
// A second copy of the apply switch.
extern uint8_t g_MapColourSwitchCopy;
