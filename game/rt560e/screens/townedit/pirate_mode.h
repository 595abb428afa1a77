#pragma once
// The crew menu's ship mode screen (state 12: the designed ship's mode set
// to 1 or 2, never 3) and the crew's profile screen (state 13: location,
// favourite food and hobby rows, each wrapping over its table). Main thread
// only.

#include <cstdint>

class clsPirateEdit;

void gPirateShipModeStep(clsPirateEdit* editor);
void gPirateProfileStep(clsPirateEdit* editor);

// The profile screen's cursor row (0-2).
extern int16_t g_PirateProfileCursor;
