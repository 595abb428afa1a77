#pragma once
// What the map cursor, the cursor and camera input and the actor pool take
// from work above them, in one replaceable table: the PC mouse and the open
// popups and the pointer-over-cell test (the PC layer installs them with
// gInstallCursorMouse). The game buttons, sticks, stand heights, the base
// facility query (gFacilityQuery, base_layout.h) and the followers' saved
// places (follower_positions.h) are called directly. Tests put the
// defaults back with gSetCursorServices(nullptr). Main thread only.

#include <cstdint>

class clsCharacter;

struct stcCursorServices {
    // The PC mouse: pointer in the 960 x 544 screen, moved this frame, any
    // of the event bits this frame (false under scripted input), the
    // system cursor inside the client area, clearing the frame's events
    // and gestures.
    bool (*mMouseMoved)();
    bool (*mMouseButtons)(uint32_t mask);
    void (*mMousePosition)(int32_t* x, int32_t* y);
    bool (*mMouseInClient)();
    void (*mMouseClearEvents)();
    // The pointer lies over the cell's screen projection (installed by the
    // PC layer with gInstallCursorMouse; the default: no cell).
    bool (*mMouseOverCell)(int32_t cx, int32_t cz);
    // Popups, message windows and character popups open (the default: none).
    int32_t (*mOpenPopups)();
};

const stcCursorServices& gCursorServices();
// Null puts the defaults back.
void gSetCursorServices(const stcCursorServices* services);
