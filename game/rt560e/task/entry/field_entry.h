#pragma once
// What the screens outside the walkable field call of it: the reset that
// takes the field's scene down before another screen builds its own, the
// skip of the next set-up, the grid overlay switch, the torture room the
// base field hosts as one of its modes, and the camera bands and event
// actors the field's overlay steps. Defined by the field's own screens.
// Main thread only.

#include <cstdint>

// ---- Set-up and reset
// Takes every unit, actor and pooled object off the field; non-zero `keep`
// makes the next entry to task 14 skip the field's set-up.
void gResetFieldState();
void gSetFieldKeepSetup(int32_t keep);

// The field's cell grid overlay is shown, and the copy the battle and
// assembly screens read (1 at program start).
extern uint8_t g_FieldGridShown;
extern uint8_t g_GridOverlayOption;

// ---- The torture room (base field mode 221, field mode 50)
// One frame of the room (false once it closed) and the pose of its actors.
bool gTortureRoomStep(bool active);
void gTortureRoomPose();

// ---- The walk's scene
// The camera-fit bands of this frame.
void gFieldCameraBands(int32_t* avatarBand, int32_t* unitBand);
// The active event actors stood on the ground under them, then animated
// only (while their remove timer runs) or moved with the camera, placed on
// their cells and faded by the camera band.
void gStepEventActors(int32_t band);
