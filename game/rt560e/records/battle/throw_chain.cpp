/*
 * Keeps one shared chain as a stack with an open entry on top. A step fills that entry through the
 * setters, then mCommit makes it visible to mContains. mReset has to run before the first throw,
 * since static zeroing leaves unit 0 in the entries.
 */
#include "game/rt560e/records/battle/throw_chain.h"

#include <cstring>

stcThrowChain g_ThrowChain = {};

namespace {

bool ThrowChainOpen(const stcThrowChain& c) { return c.mCount >= 0 && c.mCount < kThrowChainCapacity; }

void ClearThrowChainEntry(stcThrowChainEntry& e) {
    std::memset(&e, 0, sizeof e);
    // Zero is a unit index, so the empty mark must be written after the memset.
    e.mUnit = -1;
}

}  // namespace
void stcThrowChain::mReset() {
    mMode = 0;
    mCount = 0;
    mPad[0] = mPad[1] = 0;
    for (stcThrowChainEntry& e : mEntries) ClearThrowChainEntry(e);
}

stcThrowChainEntry* stcThrowChain::mGetEntry(int32_t index) {
    return index >= 0 && index < kThrowChainCapacity ? &mEntries[index] : nullptr;
}

bool stcThrowChain::mContains(int32_t unit) const {
    for (int32_t i = 0; i < mCount && i < kThrowChainCapacity; ++i)
        if (mEntries[i].mUnit == unit) return true;
    return false;
}

void stcThrowChain::mCommit() {
    if (mCount < kThrowChainCapacity) ++mCount;
}

void stcThrowChain::mUndo() {
    if (mCount <= 0) return;
    // With mCount 3, entry 3 is wiped and entry 2 reopens with its old data. At 32 no entry is
    // open, so only the count drops.
    if (ThrowChainOpen(*this)) ClearThrowChainEntry(mEntries[mCount]);
    --mCount;
}

void stcThrowChain::mSetUnit(int32_t unit) {
    if (ThrowChainOpen(*this)) mEntries[mCount].mUnit = static_cast<int16_t>(unit);
}

void stcThrowChain::mSetDistance(int32_t distance) {
    if (ThrowChainOpen(*this)) mEntries[mCount].mDistance = static_cast<int16_t>(distance);
}

void stcThrowChain::mSetPoint(float x, float z) {
    if (!ThrowChainOpen(*this)) return;
    mEntries[mCount].mX = x;
    mEntries[mCount].mZ = z;
}

void stcThrowChain::mSetOffsets(int32_t dx, int32_t dz) {
    if (!ThrowChainOpen(*this)) return;
    mEntries[mCount].mOffsetX = static_cast<int8_t>(dx);
    mEntries[mCount].mOffsetZ = static_cast<int8_t>(dz);
}
