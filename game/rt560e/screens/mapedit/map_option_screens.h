#pragma once
// The map editor's option menus (the placement menu, state 2, and the
// terrain menu, state 3), the map settings screens (lights 17, gradient 18,
// clear condition 19, deploy limit 20, geo symbol level option 21, author
// profile 23), the map texture choice (34) and the guest screens (guest
// list 52, guest settings 53).
// Main thread only.

#include <cstdint>

class clsMapEdit;

void gMapEditPlaceMenu(clsMapEdit* editor);
void gMapEditTerrainMenu(clsMapEdit* editor);

void gMapEditLightScreen(clsMapEdit* editor);
void gMapEditGradientScreen(clsMapEdit* editor);
void gMapEditConditionScreen(clsMapEdit* editor);
void gMapEditDeployLimitScreen(clsMapEdit* editor);
void gMapEditOptionScreen(clsMapEdit* editor);
void gMapEditProfileScreen(clsMapEdit* editor);

// State 34: the map texture choice.
void gMapEditTextureStep(clsMapEdit* editor);

void gMapEditGuestList(clsMapEdit* editor);
void gMapEditGuestSettings(clsMapEdit* editor);

// The settings' value rules: a light value 0-2.5 (past either end to the
// other), a gradient byte 0-128 (stepped as a byte: above 240 to 128, else
// above 128 to 0), a number 1-99 (0 or less plus 99, 100 or more minus 99),
// the deploy limit 1-10 (0 or less to 10, above 10 to 1), and a row of a
// table of `count` rows stepped with wrap (0 for an empty table).
float gMapEditStepLight(float value, float step);
int32_t gMapEditStepGradient(int32_t value, int32_t step);
int32_t gMapEditStepNumber(int32_t value, int32_t step);
int32_t gMapEditStepDeployLimit(int32_t value, int32_t step);
int32_t gMapEditStepTableRow(int32_t row, int32_t step, int32_t count);

// The profile screen's cursor row.
extern int16_t g_ProfileCursor;
