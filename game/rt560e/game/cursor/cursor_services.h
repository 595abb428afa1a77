#pragma once
// What the map cursor, the cursor and camera input and the actor pool take
// from the rest of the game, in one replaceable table: the game buttons and
// sticks, the PC mouse (which lives in the PC layer above; it installs its
// queries with gSetCursorServices), the battle field's pointer-over-cell
// test, the stand heights, the open popups and a few facts of the base
// field. The defaults read the game buttons and the stand heights and see
// no mouse, no popups and no field objects; tests install their own and
// put the defaults back with gSetCursorServices(nullptr). Main thread only.

#include <cstdint>

class clsCharacter;

struct stcCursorServices {
    // Game buttons of player 0: held now; 2 newly pressed, 1 a repeat
    // pulse, 0 otherwise (with `repeat` false a pulse answers 0).
    bool (*mButtonHeld)(int32_t button);
    int32_t (*mButtonPressed)(int32_t button, bool repeat);
    // Stick axes (stick 0 left, 1 right).
    void (*mStick)(int32_t stick, int32_t* x, int32_t* y);
    // The PC mouse: pointer in the 960 x 544 screen, moved this frame, any
    // of the event bits this frame (false under scripted input), the
    // system cursor inside the client area, clearing the frame's events
    // and gestures.
    bool (*mMouseMoved)();
    bool (*mMouseButtons)(uint32_t mask);
    void (*mMousePosition)(int32_t* x, int32_t* y);
    bool (*mMouseInClient)();
    void (*mMouseClearEvents)();
    // The pointer lies over the cell's screen projection.
    bool (*mMouseOverCell)(int32_t cx, int32_t cz);
    // Stand heights at a point and of the cell of size `cell` holding it,
    // the unit excluded (null: none).
    float (*mStandHeight)(float x, float z);
    float (*mStandHeightScaled)(float x, float z, const clsCharacter* excluded, int32_t cell);
    // Popups, message windows and character popups open.
    int32_t (*mOpenPopups)();
    // The base field's facility query (number) and its field objects storing
    // their positions.
    int32_t (*mFacilityQuery)(int32_t number);
    void (*mStoreFieldObjects)();
    // The two play-record counters a jump counts.
    void (*mCountJump)();
};

const stcCursorServices& gCursorServices();
// Null puts the defaults back.
void gSetCursorServices(const stcCursorServices* services);
