#pragma once
// The throw chain: the landing points of one throw, in order. Entry 0 is
// the thrower's place, entry 1 the first landing; every knock-on and relay
// adds one. The entry at `mCount` is the open one the next step fills; a
// relay that finds no landing switches the chain to fall-back (`mMode` 1)
// and walks back along the recorded points. Setters and commits beyond 32
// entries are ignored. Main thread only.

#include <cstdint>

inline constexpr int32_t kThrowChainCapacity = 32;

struct stcThrowChainEntry {
    int16_t mUnit;       // -1 none
    int16_t mDistance;   // cells of this step
    float mX, mZ;        // landing point in world units
    int8_t mOffsetX, mOffsetZ;  // cell offset of a merged receiver
    uint8_t mPad[2];
};
static_assert(sizeof(stcThrowChainEntry) == 16);

struct stcThrowChain {
    int8_t mMode;   // 0 searching forward, 1 falling back
    int8_t mCount;  // committed entries, 0..32
    uint8_t mPad[2];
    stcThrowChainEntry mEntries[kThrowChainCapacity];

    void mReset();
    // Entry 0..31, else null.
    stcThrowChainEntry* mGetEntry(int32_t index);
    int32_t mGetMode() const { return mMode; }
    void mSetMode(int32_t mode) { mMode = static_cast<int8_t>(mode); }
    // The unit is named by a committed entry.
    bool mContains(int32_t unit) const;
    void mCommit();
    // The open entry cleared and the last committed one opened again.
    void mUndo();
    // Setters of the open entry.
    void mSetUnit(int32_t unit);
    void mSetDistance(int32_t distance);
    void mSetPoint(float x, float z);
    void mSetOffsets(int32_t dx, int32_t dz);
};
static_assert(sizeof(stcThrowChain) == 4 + 16 * kThrowChainCapacity);

extern stcThrowChain g_ThrowChain;
