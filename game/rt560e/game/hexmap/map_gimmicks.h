#pragma once
// The gimmicks of a battle map as the game rules read them: the start marker
// (the deployment cell), four sub-gimmicks, the gimmicks of presence slots
// 11 and 12, and three further positions, all as world x and z (-1.0 when
// unset) with a presence byte each.
//
// Stand-in until the map gimmick set is built: the positions are set by whoever
// sets up a map (tests, a tool); nothing is drawn.

#include <cstdint>

struct stcGimmickPos {
    float mX = -1.0f;
    float mZ = -1.0f;
    uint8_t mPresent = 0;
};

class clsMapGimmickSet {
public:
    // True when the gimmick is present and stands on the cell (x / 12 and
    // z / 12 truncated).
    bool mIsStartMarkerOnCell(int32_t cx, int32_t cz) const;
    bool mIsSubOnCell(int32_t cx, int32_t cz) const;
    bool mIsAnyOnCell(int32_t cx, int32_t cz) const;
    // Every position unset and absent.
    void mReset();

    stcGimmickPos mStart;
    stcGimmickPos mSub[4];
    stcGimmickPos mSlot11;
    stcGimmickPos mSlot12;
    stcGimmickPos mFurther[3];
};

extern clsMapGimmickSet g_MapGimmicks;
