#include "game/rt560e/game/hexmap/eventarea.h"

clsEventArea g_EventArea;

void gResetEventArea(clsEventArea*) {}

void clsEventArea::mSetArea(int32_t width, int32_t depth, int32_t height, float x, float y, float z) {
    mWidth = width;
    mDepth = depth;
    mHeight = height;
    mPlacement[0] = x;
    mPlacement[1] = y;
    mPlacement[2] = z;
    mRefresh[0] = mRefresh[1] = 1;
}
