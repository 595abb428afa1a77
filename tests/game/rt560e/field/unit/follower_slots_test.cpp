/*
 * Tests the global follower slots, which keep each follower within a leash of the leader and
 * answer questions about it by index. The fixture fills slots 0 and 1, ties each to a walker
 * object and sets the leader as target. An update then carries the objects' positions into the
 * slots, and the free functions read or write them there. Game flags can switch updates, copies
 * and presets off, and an index at or above the slot count is ignored. Since the slots and flags
 * are global, both are reset around every test.
 */
#include "game/rt560e/field/unit/follower_slots.h"

#include <gtest/gtest.h>

#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/gamefuncs/class_unlocks.h"
#include "game/rt560e/field/traceobj/chranmobj.h"

namespace {

// A leader at the origin and two follower objects; slots 0 and 1 in use.
class FollowerSlots : public ::testing::Test {
protected:
    void SetUp() override {
        gClearGameFlags();
        // A fresh list counts two slots, both empty, with no target.
        g_FollowerSlots = stcFollowerSlots{};
        leader.mPos[0] = leader.mPos[1] = leader.mPos[2] = 0.0f;
        // The fifth value is the state: 1 is in use and -1 is empty.
        const stcFollowerSlot used = {0, 0, 0, 0, 1, nullptr};
        for (int32_t i = 0; i < 2; ++i) {
            g_FollowerSlots.mSetSlot(i, used);
            g_FollowerSlots.mSetObject(i, &walker[i]);
            // The class ids 100 and 101 are what gGetFollowerValue gives back after an update.
            walker[i].mClassId = static_cast<int16_t>(100 + i);
        }
        g_FollowerSlots.mSetTarget(&leader);
    }
    void TearDown() override {
        // The list points at the leader and the walkers, which die with the fixture, so it must
        // not outlive them as it stands.
        g_FollowerSlots = stcFollowerSlots{};
        gClearGameFlags();
    }
    void Place(ChrAnmObj& o, float x, float y, float z) { o.mPos[0] = x, o.mPos[1] = y, o.mPos[2] = z; }

    ChrAnmObj leader;
    ChrAnmObj walker[2];
};

TEST_F(FollowerSlots, AStrayFollowerIsPutBehindTheLeaderByItsOwnLeash) {
    // Slot i may stand 20 x (i + 1) from the leader; a stray one goes
    // 12 x (i + 1) behind it.
    const struct {
        int32_t slot;
        float distance;
        bool near;
        // The slot's z after the update: the walker's own when near, otherwise the leader's 0 less
        // 12 x (slot + 1), so -12 or -24.
        int16_t z;
    } cases[] = {
        {0, 15.0f, true, 15}, {0, 25.0f, false, -12}, {1, 25.0f, true, 25}, {1, 45.0f, false, -24},
    };
    for (const auto& c : cases) {
        Place(leader, 6.0f, 2.0f, 0.0f);
        // The walker differs from the leader in z and by 7 in height. The height cannot tip a
        // case: 15 away in z is about 16.6 in all, still under 20.
        Place(walker[c.slot], 6.0f, 9.0f, c.distance);
        // Asked before the update, which is the step that brings a stray follower back.
        EXPECT_EQ(gIsFollowerNear(c.slot), c.near) << c.slot << " at " << c.distance;
        g_FollowerSlots.mUpdate();
        int32_t x = -1, y = -1, z = -1;
        ASSERT_TRUE(gGetFollowerPosition(c.slot, &x, &y, &z));
        EXPECT_EQ(x, 6);
        EXPECT_EQ(y, c.near ? 9 : 2) << "the leader's height when stray";
        EXPECT_EQ(z, c.z) << c.slot << " at " << c.distance;
        EXPECT_EQ(gGetFollowerValue(c.slot), 100 + c.slot) << "the object's kind value";

        // Writes over the place the update just gave. For the stray rows the write is dropped, so
        // slot 0 still reads -12 and not 32.
        gSetFollowerPosition(c.slot, 30, 31, 32);
        ASSERT_TRUE(gGetFollowerPosition(c.slot, &x, &y, &z));
        EXPECT_EQ(z, c.near ? 32 : c.z) << "a given place is kept only while the follower is near";
    }
}

TEST_F(FollowerSlots, GameFlags3413And3416SwitchTheSlotsOff) {
    g_FollowerSlots.mPresetSlots[0] = {7, 8, 9, 0, 1, nullptr};
    ASSERT_NE(gGetFollowerPreset(0), nullptr);
    EXPECT_EQ(gGetFollowerPreset(0)->mZ, 9);
    for (int32_t flag : {3413, 3416}) {
        gSetGameFlag(flag);
        Place(walker[0], 50.0f, 0.0f, 50.0f);
        g_FollowerSlots.mUpdate();
        int32_t x = -1;
        // A null output pointer is allowed and that coordinate is skipped.
        ASSERT_TRUE(gGetFollowerPosition(0, &x, nullptr, nullptr));
        EXPECT_EQ(x, 0) << "no update under flag " << flag;
        EXPECT_EQ(gGetFollowerPreset(0), nullptr) << flag;
        // With false the flags count and the slot is unusable; with true only the slot's own state
        // is asked.
        EXPECT_FALSE(gIsFollowerSlotUsable(0, false)) << flag;
        EXPECT_TRUE(gIsFollowerSlotUsable(0, true)) << "the slot stays in use";
        // The slot offered here is empty. Had it been copied, slot 1 would read as null
        // afterwards, so a non-null answer shows the copy was refused.
        g_FollowerSlots.mSetSlot(1, stcFollowerSlot{1, 1, 1, 5, -1, nullptr});
        EXPECT_NE(g_FollowerSlots.mGetSlot(1), nullptr) << "no copy under flag " << flag;
        // Cleared at the end of the round so that 3416 is tested without 3413.
        gClearGameFlag(flag);
    }
}

TEST_F(FollowerSlots, IndicesOutsideTheCountAreIgnored) {
    // The count is 2, so 2 is the first index past it; 9 lies inside the array but beyond the
    // count, and 10 lies outside both.
    for (int32_t i : {-1, 2, 9, 10}) {
        EXPECT_EQ(g_FollowerSlots.mGetSlot(i), nullptr) << i;
        EXPECT_EQ(gGetFollowerPreset(i), nullptr) << i;
        // An index without a slot counts as near, so a caller does not take it for a stray
        // follower.
        EXPECT_TRUE(gIsFollowerNear(i)) << i;
        EXPECT_FALSE(gIsFollowerSlotUsable(i, false)) << i;
        gSetFollowerPosition(i, 1, 2, 3);
        gSetFollowerValue(i, 9);
        EXPECT_EQ(gGetFollowerValue(i), 0) << i;
        // A failed read must leave the caller's variable as it was, hence a start value no slot
        // holds.
        int32_t x = -7;
        EXPECT_FALSE(gGetFollowerPosition(i, &x, nullptr, nullptr)) << i;
        EXPECT_EQ(x, -7);
    }
    // Ten slots counted: index 9 is reached, 10 still is not.
    g_FollowerSlots.mSlotCount = kFollowerSlotCount;
    g_FollowerSlots.mSetSlot(9, stcFollowerSlot{1, 2, 3, 4, 1, nullptr});
    EXPECT_NE(g_FollowerSlots.mGetSlot(9), nullptr);
    g_FollowerSlots.mSetSlot(10, stcFollowerSlot{1, 2, 3, 4, 1, nullptr});
    EXPECT_EQ(g_FollowerSlots.mGetSlot(10), nullptr);
}

TEST_F(FollowerSlots, ConstructionAndClearingEmptyEverySlot) {
    const stcFollowerSlots fresh;
    EXPECT_EQ(fresh.mSlotCount, 2);
    EXPECT_EQ(fresh.mTarget, nullptr);
    for (const stcFollowerSlot& s : fresh.mSlots) EXPECT_EQ(s.mState, -1);
    for (const stcFollowerSlot& s : fresh.mPresetSlots) EXPECT_EQ(s.mState, -1);
    // Clearing sets the states back to empty, and mGetSlot gives null for an empty slot just as
    // for a bad index.
    gClearFollowerList(g_FollowerSlots.mSlots);
    EXPECT_EQ(g_FollowerSlots.mGetSlot(0), nullptr);
    g_FollowerSlots.mSetTarget(nullptr);
    EXPECT_EQ(g_FollowerSlots.mTarget, &leader) << "null keeps the target";
    // Since a null target is ignored, this call is the way to drop the leader.
    g_FollowerSlots.mClearTarget();
    EXPECT_EQ(g_FollowerSlots.mTarget, nullptr);
}

TEST_F(FollowerSlots, AChapterChangeAsksForARebuild) {
    g_FollowerSlots.mCheckChapter();
    EXPECT_EQ(g_FollowerSlots.mRefresh, 0) << "nothing without flag 3835";
    gSetGameFlag(3835);
    gSetGameFlag(3836);
    // The check uses up flag 3835 even while 3836 holds the rebuild back, so the request is lost
    // and has to be set again below.
    g_FollowerSlots.mCheckChapter();
    EXPECT_EQ(g_FollowerSlots.mRefresh, 0) << "flag 3836 holds it";
    EXPECT_EQ(gCheckGameFlag(3835), 0);
    gClearGameFlag(3836);
    gSetGameFlag(3835);
    g_FollowerSlots.mCheckChapter();
    // The check that asks for the rebuild also stores the current chapter.
    EXPECT_EQ(g_FollowerSlots.mRefresh, 1);
    EXPECT_EQ(g_FollowerSlots.mChapter, gGetStoryChapter());
}

}  // namespace
