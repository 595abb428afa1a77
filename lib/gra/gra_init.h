#pragma once
// Graphics start-up, per-frame update and shut-down. The start-up creates the
// graphics globals in a fixed order: the frame heap, the frame allocator, the
// deferred-free ring, the device manager g_GraMgr and the texture manager
// g_GraTexMgr; the device manager's set-up opens the game window, the device
// and the swap chain.

#include <cstdint>

#include "core/string.h"

struct GraInitParams {
    uint32_t staticRegionSize;   // MiB of the frame heap's static region
    uint32_t dynamicRegionSize;  // MiB of the frame heap's dynamic region
    uint32_t generalArenaSize;   // MiB per frame region of the frame allocator's general arena
    uint32_t recordArenaSize;    // MiB per frame region of its record arena
    uint32_t renderWidth;        // the render size, and the first window and back-buffer size
    uint32_t renderHeight;
    uint32_t screenMode;         // 0 windowed, 1 full screen
    void* windowParameter;       // handed to the window creation
    int32_t lowestFeatureLevel;  // indices into 11_1, 11_0, 10_1, 10_0, 9_3, 9_2, 9_1
    int32_t highestFeatureLevel;
    Zant::Core::CString title;  // the window title
    uint32_t iconResource;      // 0: the system default
    uint32_t cursorResource;    // 0: the system arrow
    uint8_t vsync;              // present on the vertical blank at the display mode's rate
    uint8_t resizeHandling;     // the game framework handles window resizing
    uint8_t windowFlag;
};

// Writes every default into the record; its title becomes an owned empty text.
GraInitParams* InitGraParams(GraInitParams* params);
// Null takes the defaults. Returns 0, or -1 when the device manager did not
// come up (its set-up has shown the error box): nothing can be drawn, and the
// program cannot run.
int InitGra(const GraInitParams* params);
int UpdateGra();
int TermGra();
