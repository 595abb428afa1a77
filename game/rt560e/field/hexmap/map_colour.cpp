/*
 * Defines the shared map colour switches, all starting at 0.
 */
#include "game/rt560e/field/hexmap/map_colour.h"

stcMapColour g_MapColour;
uint8_t g_MapColourSwitchCopy = 0;
