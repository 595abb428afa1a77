#include "game/rt560e/game/hexmap/hexmap.h"

#include <cmath>

clsHexMap g_HexMap;

void clsHexMap::mReset(int32_t width, int32_t height) {
    mWidth = width < 0 ? 0 : width > kHexMapCells ? kHexMapCells : width;
    mHeight = height < 0 ? 0 : height > kHexMapCells ? kHexMapCells : height;
    for (float& h : mHeights) h = 0.0f;
    for (uint8_t& a : mAttrs) a = 0;
    mTerrainEventCount = 0;
    mLoaded = 1;
}

float clsHexMap::mGetHeightAt(float x, float z) const {
    if (!(x >= 0.0f) || !(z >= 0.0f)) return 0.0f;
    const float cx = std::floor(x / 12.0f);
    const float cz = std::floor(z / 12.0f);
    if (cx >= static_cast<float>(mWidth) || cz >= static_cast<float>(mHeight)) return 0.0f;
    return mHeights[static_cast<int32_t>(cx) * kHexMapCells + static_cast<int32_t>(cz)];
}

uint8_t clsHexMap::mGetCellAttr(int32_t cx, int32_t cz) const {
    return mInside(cx, cz) ? mAttrs[cx * kHexMapCells + cz] : 0;
}

void clsHexMap::mSetCellAttr(int32_t cx, int32_t cz, uint8_t value) {
    if (mInside(cx, cz)) mAttrs[cx * kHexMapCells + cz] = value;
}

void clsHexMap::mSetCellHeight(int32_t cx, int32_t cz, float height) {
    if (mInside(cx, cz)) mHeights[cx * kHexMapCells + cz] = height;
}

float clsHexMap::mGetCellHeight(int32_t cx, int32_t cz) const {
    return mInside(cx, cz) ? mHeights[cx * kHexMapCells + cz] : 0.0f;
}

void clsHexMap::mAppendCellList(int32_t cx, int32_t cz) {
    if (mCellListCount < 0 || mCellListCount >= 32) return;
    mCellList[mCellListCount][0] = static_cast<int16_t>(cx);
    mCellList[mCellListCount][1] = static_cast<int16_t>(cz);
    ++mCellListCount;
}

bool clsHexMap::mAddTerrainEvent(const stcTerrainEvent& event) {
    if (mTerrainEventCount < 0 || mTerrainEventCount >= kTerrainEventCapacity) return false;
    mTerrainEvents[mTerrainEventCount++] = event;
    return true;
}

namespace {

bool Due(const stcTerrainEvent& e, int32_t cx, float height, int32_t cz) {
    return e.mCellX == cx && e.mCellZ == cz && e.mThreshold <= static_cast<int32_t>(height / 12.0f);
}

}  // namespace

bool clsHexMap::mTriggerTerrainEvents(int32_t cx, float height, int32_t cz) {
    bool fired[kTerrainEventCapacity] = {};
    bool any = false;
    for (;;) {
        int32_t next = -1;
        for (int32_t i = 0; i < mTerrainEventCount; ++i) {
            if (fired[i] || !Due(mTerrainEvents[i], cx, height, cz)) continue;
            if (next < 0 || mTerrainEvents[i].mThreshold < mTerrainEvents[next].mThreshold) next = i;
        }
        if (next < 0) return any;
        fired[next] = true;
        any = true;
        if (mFireTerrainEvent != nullptr) mFireTerrainEvent(mTerrainEvents[next]);
    }
}

bool clsHexMap::mAdvanceTerrainEvents(int32_t cx, float height, int32_t cz) {
    bool any = false;
    for (int32_t i = 0; i < mTerrainEventCount;) {
        stcTerrainEvent& e = mTerrainEvents[i];
        if (!Due(e, cx, height, cz)) {
            ++i;
            continue;
        }
        any = true;
        if (++e.mThreshold != 0) {
            ++i;
            continue;
        }
        for (int32_t j = i + 1; j < mTerrainEventCount; ++j) mTerrainEvents[j - 1] = mTerrainEvents[j];
        --mTerrainEventCount;
    }
    return any;
}
