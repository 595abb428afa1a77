#include "game/rt560e/game/hexmap/map_gimmicks.h"

clsMapGimmickSet g_MapGimmicks;

namespace {

bool On(const stcGimmickPos& g, int32_t cx, int32_t cz) {
    return g.mPresent != 0 && static_cast<int32_t>(g.mX / 12.0f) == cx && static_cast<int32_t>(g.mZ / 12.0f) == cz;
}

}  // namespace

bool clsMapGimmickSet::mIsStartMarkerOnCell(int32_t cx, int32_t cz) const { return On(mStart, cx, cz); }

bool clsMapGimmickSet::mIsSubOnCell(int32_t cx, int32_t cz) const {
    for (const stcGimmickPos& g : mSub)
        if (On(g, cx, cz)) return true;
    return false;
}

bool clsMapGimmickSet::mIsAnyOnCell(int32_t cx, int32_t cz) const {
    if (On(mStart, cx, cz) || mIsSubOnCell(cx, cz) || On(mSlot11, cx, cz) || On(mSlot12, cx, cz)) return true;
    for (const stcGimmickPos& g : mFurther)
        if (On(g, cx, cz)) return true;
    return false;
}

void clsMapGimmickSet::mReset() { *this = clsMapGimmickSet(); }
