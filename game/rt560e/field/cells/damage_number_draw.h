#pragma once
// The drawing of the map presentations the rules drive
// (gamefuncs/damage_numbers.h, gamefuncs/reserved_areas.h): each number
// popup as a draw callback of its own, the full-screen flash, the help mode
// icon and the reserved-area notice. Main thread.

#include <cstdint>

struct stcDamagePopup;

// Hands the popups the text language kind and their start: a draw callback
// at priority 10 per popup.
void gInstallDamageNumberDrawing();
void gRemoveDamageNumberDrawing();

// One frame of a popup: its step, then its digits over the projected
// position; false (the record freed) once it has ended.
bool gPopDamageNumberTask(stcDamagePopup* popup);
// Where digit k (0 the leftmost) of a popup stands on the 960 x 544 screen
// this frame, with its drawn size in percent; false while the popup waits
// or when the digit is hidden.
struct stcPopupDigitPlace {
    int32_t mX, mY;
    int32_t mPercent;
    int32_t mPart;  // interface part id
    uint32_t mColour;
};
bool gPlacePopupDigit(const stcDamagePopup* popup, int32_t k, stcPopupDigitPlace* place);

// Once a frame from the game frame: the flash steps (not while paused) and
// covers the screen.
void gStepScreenFlash();

// The icon of the current help display mode.
void gDrawHelpModeIcon(int32_t x, int32_t y, uint32_t depth);

// The notice of the reserved area holding cell (x, z), drawn from row y: the
// y below it, or 0 when nothing is drawn (no area there, the table disabled
// or the notices off).
int32_t gDrawReservedAreaNotice(int32_t x, int32_t z, int32_t y);
