#pragma once
// Graphics start-up, per-frame update and shut-down.

#include <cstdint>

#include "core/string.h"

struct GraInitParams {
    uint32_t firstSizeWord;       // not read
    uint32_t staticRegionSize;    // MiB
    uint32_t dynamicRegionSize;   // MiB
    uint32_t generalArenaSize;    // MiB per frame region
    uint32_t recordArenaSize;     // MiB per frame region
    uint32_t renderWidth;
    uint32_t renderHeight;
    uint8_t ignored;
    uint32_t screenMode;          // 0 windowed, 1 full screen
    void* windowParameter;        // handed to the window creation
    uint32_t reservedValue;
    int32_t lowestFeatureLevel;
    int32_t highestFeatureLevel;
    Zant::Core::CString title;
    uint32_t iconResource;
    uint32_t cursorResource;
    uint8_t vsync;
    uint8_t resizeHandling;
    uint8_t windowFlag;
};

GraInitParams* InitGraParams(GraInitParams* params);
int InitGra(const GraInitParams* params);
int UpdateGra();
int TermGra();
