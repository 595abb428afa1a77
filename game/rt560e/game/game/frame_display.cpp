/*
 * Holds the shared display values and screen-state word; the full reset includes the values' own
 * reset.
 */
#include "game/rt560e/game/game/frame_display.h"

stcFrameDisplayValues g_FrameDisplayValues;
int32_t g_ScreenStateWord = kScreenStateRest;

void gResetFrameDisplayValues() { g_FrameDisplayValues = stcFrameDisplayValues{}; }

void gResetScreenColourState() {
    gResetFrameDisplayValues();
    g_ScreenStateWord = kScreenStateRest;
}
