/*
 * Treats the throw chain as a list with one open entry at index mCount. The setters write to that
 * entry, mCommit closes it by raising the count, and mContains looks only at closed ones. mUndo
 * goes one step back, and each test calls mReset before anything else because a local chain starts
 * with undefined contents.
 */
#include "game/rt560e/records/battle/throw_chain.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void Record(stcThrowChain& c, int32_t unit, int32_t distance, float x, float z) {
    c.mSetUnit(unit);
    c.mSetDistance(distance);
    c.mSetPoint(x, z);
    c.mCommit();
}

TEST(ThrowChain, ResetEmptiesEveryEntryToNoUnit) {
    stcThrowChain c;
    // Fills the chain with a nonzero pattern first, so a field that the reset passed over would
    // show up, padding included.
    std::memset(&c, 0x5A, sizeof c);
    c.mReset();
    EXPECT_EQ(c.mGetMode(), 0);
    EXPECT_EQ(c.mCount, 0);
    for (int32_t i = 0; i < kThrowChainCapacity; ++i) {
        const stcThrowChainEntry* e = c.mGetEntry(i);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->mUnit, -1);
        EXPECT_EQ(e->mDistance, 0);
        EXPECT_EQ(e->mX, 0.0f);
        EXPECT_EQ(e->mOffsetX, 0);
        EXPECT_EQ(e->mPad[0], 0);
    }
    EXPECT_EQ(c.mGetEntry(-1), nullptr);
    EXPECT_EQ(c.mGetEntry(kThrowChainCapacity), nullptr);
}

TEST(ThrowChain, CommittedEntriesAreFoundAndTheOpenOneIsNot) {
    stcThrowChain c;
    c.mReset();
    Record(c, -1, 3, 246.0f, 246.0f);
    Record(c, 7, 2, 270.0f, 246.0f);
    c.mSetUnit(9);  // open, not committed
    EXPECT_EQ(c.mCount, 2);
    EXPECT_TRUE(c.mContains(7));
    EXPECT_FALSE(c.mContains(9));
    EXPECT_EQ(c.mGetEntry(1)->mDistance, 2);
    EXPECT_EQ(c.mGetEntry(1)->mX, 270.0f);
}

TEST(ThrowChain, UndoClearsTheOpenEntryAndReopensTheLastCommitted) {
    stcThrowChain c;
    c.mReset();
    Record(c, 1, 3, 10.0f, 20.0f);
    Record(c, 2, 4, 30.0f, 40.0f);
    // Two entries are closed, so this writes to index 2, the entry the undo must wipe while
    // lowering the count to 1.
    c.mSetUnit(5);
    c.mUndo();
    EXPECT_EQ(c.mCount, 1);
    EXPECT_EQ(c.mGetEntry(2)->mUnit, -1);  // the open entry was cleared
    EXPECT_EQ(c.mGetEntry(1)->mUnit, 2);   // the last committed one is open again
    EXPECT_FALSE(c.mContains(2));
    c.mUndo();
    c.mUndo();  // at 0 nothing more happens
    EXPECT_EQ(c.mCount, 0);
}

TEST(ThrowChain, SettersAndCommitsPastThirtyTwoEntriesAreIgnored) {
    stcThrowChain c;
    c.mReset();
    // Runs five records past the capacity. Entry 31 must still hold unit 31, so the surplus
    // neither overwrites the last entry nor raises the count.
    for (int32_t i = 0; i < kThrowChainCapacity + 5; ++i) Record(c, i, i, 1.0f, 1.0f);
    EXPECT_EQ(c.mCount, kThrowChainCapacity);
    EXPECT_EQ(c.mGetEntry(kThrowChainCapacity - 1)->mUnit, kThrowChainCapacity - 1);
    EXPECT_FALSE(c.mContains(kThrowChainCapacity));
    // A full chain still undoes: the last entry opens again and takes setters.
    c.mUndo();
    EXPECT_EQ(c.mCount, kThrowChainCapacity - 1);
    c.mSetUnit(99);
    EXPECT_EQ(c.mGetEntry(kThrowChainCapacity - 1)->mUnit, 99);
}

}  // namespace
