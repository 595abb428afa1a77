#pragma once
// The event-area object of the battle maps, as the start-up binds its
// texture.
//
// Stand-in until the event areas are built: it holds its texture slot only.

#include <cstdint>

class clsTovTexture;

class clsEventArea {
public:
    // The slot it draws with; none until the start-up binds it.
    clsTovTexture** mTexture = nullptr;

    // The raised block of a reserved area: its size (width and depth in
    // cells, height in world units), its world placement and the two bytes
    // that make it rebuild its quads.
    void mSetArea(int32_t width, int32_t depth, int32_t height, float x, float y, float z);
    int32_t mWidth = 0;
    int32_t mDepth = 0;
    int32_t mHeight = 0;
    float mPlacement[3] = {};
    uint8_t mRefresh[2] = {};
};

extern clsEventArea g_EventArea;

// Back to no areas (the texture slot is kept).
void gResetEventArea(clsEventArea* area);
