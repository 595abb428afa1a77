#pragma once
// Cursor and camera input: the direction buttons read as map directions
// relative to the turned camera, the map cursor stepped one cell a press,
// glided by the stick or set on the cell under the mouse, values stepped
// with two buttons, and the depth bias that keeps a figure drawn in front of
// higher terrain beside it. Map directions: 0 toward smaller z (facing 0),
// 1 toward smaller x (90), 2 toward larger z (180), 3 toward larger x (-90).
// Once a frame, main thread.

#include <cstdint>

class ChrAnmObj;
class clsCursor;
class clsGameCamera;

// Game button of player 0: 2 newly pressed, 1 an auto-repeat pulse, 0
// otherwise; with `repeat` false a pulse answers 0.
int32_t gCursorButtonPressed(int32_t button, bool repeat);
// Stick axes of player 0 (stick 0 left, 1 right).
void gCursorStick(int32_t stick, int32_t* x, int32_t* y);

// The camera's yaw in whole degrees as the input reads it (radians times
// -180 / pi, truncated).
int32_t gCameraYawDegrees(const clsGameCamera* camera);
// Direction buttons held (the alternate ones counted unless ignored) as a
// map direction of g_GameCamera, -1 for none.
int32_t gCameraReadDirection(bool ignoreAlternates);
// Newly pressed or repeating direction buttons as a map direction.
int32_t gCameraReadDirectionPressed(const clsGameCamera* camera);
// The stick decides while an alternate button is held and it is deflected.
int32_t gReadDirectionWithStick(const clsGameCamera* camera, bool ignoreAlternates);
// 0..3: the quarter the camera looks from.
int32_t gGetCameraQuadrant(const clsGameCamera* camera);
// Cell x in the low 16 bits, z in the high ones.
bool gIsCellInPlayArea(uint32_t packedCell);

// One frame of cursor input on the 12-unit grid: frames a step takes for a
// button, the stick's divisor, 0 otherwise. `free` lets it leave the map.
int32_t gMoveCursorByInput(const clsGameCamera* camera, clsCursor* cursor, bool free);
// The same on a 24-unit grid over half the map.
int32_t gMoveCursorByInputWide(const clsGameCamera* camera, clsCursor* cursor, bool free);

// Steps a value with an up and a down button between min and max; at an
// end it stops (clamp) or wraps.
int32_t gStepValueByButtons(int32_t value, int32_t up, int32_t down, int32_t min, int32_t max, bool clamp,
                            bool repeat);
int32_t gStepValueByButtonsBy(int32_t value, int32_t up, int32_t down, int32_t min, int32_t max, int32_t step,
                              bool clamp, bool repeat);
float gStepFloatByButtons(float value, int32_t up, int32_t down, float min, float max, float step, bool clamp,
                          bool repeat);

// Sets the figure's depth from a base and the terrain beside it (as seen
// from g_GameCamera); returns the offset added to the base.
int32_t gUpdateUnitDepthBias(ChrAnmObj* unit, int32_t base);
