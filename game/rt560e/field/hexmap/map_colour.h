#pragma once
// The map colour switches: while the apply switch is 1 the battle units take
// the map colour. A second byte is kept for the editors. The colour itself
// and its fade are the terrain's (`clsHexMap::m_colour`), stepped by its
// frame update.

#include <cstdint>

struct stcMapColour {
    uint8_t mApply = 0;
    uint8_t mSecond = 0;
};

extern stcMapColour g_MapColour;
// A second copy of the apply switch.
extern uint8_t g_MapColourSwitchCopy;
