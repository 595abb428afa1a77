#pragma once
// The players' camera controls: quarter turns of 15 frames, three
// distances with their pitches, the layout toggle, and the view and cursor
// position kept in the game work when the field is left. Once a frame from
// the screens that allow camera control; main thread.

#include <cstdint>

class clsGameCamera;

inline constexpr int32_t kCameraTurnFrames = 15;
inline constexpr float kCameraTurnStep = 0.10471976f;  // 6 degrees

extern int32_t g_CameraTurnFrames;
extern float g_CameraTurnStep;
extern int32_t g_CameraZoomFrames;

// No turn or zoom carries over to the next screen.
void gResetCameraRotation();
bool gIsCameraRotating();
bool gIsCameraZooming();
// The band of the distance value (0 below 1300, 1 below 1900, else 2).
int32_t gCameraZoomBandOf(int32_t distance);
// Eases g_GameCamera to the band's distance and pitch: 0 when a distance
// change started, else the distance it already has.
int32_t gSetCameraZoomBand(int32_t distance, int32_t frames);
void gHandleCameraZoomInput();
// Non-zero while the zoom modifier (button 6) or the right turn is held.
int32_t gReadCameraRotateInput();
void gCameraRotateStep(clsGameCamera* camera);
// The yaw kept for the field, rounded to 45 degrees at 15-degree steps.
int32_t gRoundSavedYaw(float yawDegrees);
int32_t gSaveCameraState();
// The second kept view (the game work's baseFieldPos): pitch in degrees, the
// yaw rounded as above, the zoom distance and the camera target's x and z.
void gSaveCameraStateB();
