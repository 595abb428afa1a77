// The map gimmick set: which cell each gimmick's stored position stands on,
// placing on a cell another gimmick takes, the skip index that lets a
// gimmick be placed again on its own cell, and what a clear keeps.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/rt560e/field/hexmap/map_gimmicks.h"

namespace {

// Observes the set's calls on its actors.
struct ActorLog {
    // One entry of placed, models, settled and cellSet is pushed per place call, so the same index
    // in each describes the same call. The resets list grows on its own.
    std::vector<int32_t> placed, models, resets;
    std::vector<bool> settled, cellSet;
    bool rising[kGimmickCount] = {};
};
// The hooks are plain functions with no context argument, so what they record has to live in a
// global.
ActorLog g_Log;

void LogReset(int32_t n) { g_Log.resets.push_back(n); }
void LogPlace(int32_t n, int32_t model, float, float, bool settle, bool setCell) {
    g_Log.placed.push_back(n);
    g_Log.models.push_back(model);
    g_Log.settled.push_back(settle);
    g_Log.cellSet.push_back(setCell);
}
void NoReseat(int32_t) {}
void NoUpdate(int32_t, bool) {}
bool Rising(int32_t n) { return g_Log.rising[n]; }
const stcGimmickActorHooks kLogged = {LogReset, LogPlace, NoReseat, NoUpdate, Rising};

class GimmickTest : public testing::Test {
protected:
    void SetUp() override {
        g_Log = ActorLog{};
        // The hooks go in before the clear, so that its resets reach the log instead of whatever
        // was installed earlier.
        gSetGimmickActorHooks(&kLogged);
        g_MapGimmicks.mClear();
        // mClear keeps both companions, so they are emptied by hand here and in TearDown.
        // Otherwise one placed by an earlier test would still take its cell.
        g_MapGimmicks.mKind11Companion = {};
        g_MapGimmicks.mKind12Companion = {};
        // Drops the resets logged by the clear above. ClearKeepsTheCompanions counts resets
        // exactly and would otherwise find too many.
        g_Log = ActorLog{};
    }
    void TearDown() override {
        g_MapGimmicks.mClear();
        g_MapGimmicks.mKind11Companion = {};
        g_MapGimmicks.mKind12Companion = {};
        gSetGimmickActorHooks(nullptr);
    }
    clsMapGimmickSet& G() { return g_MapGimmicks; }
};

TEST_F(GimmickTest, TheStartMarkerRefusesASubMarkersCellButTakesItsOwnAgain) {
    // 36 / 12 = 3 and 48 / 12 = 4, so sub marker 2 takes cell (3, 4).
    ASSERT_EQ(G().mPlaceSub(36, 48, 2), 1);
    EXPECT_TRUE(G().mIsSubNOnCell(3, 4, 2));
    EXPECT_EQ(G().mPlaceStartMarker(36, 48), 0) << "a sub marker stands there";
    EXPECT_EQ(G().mStart.mPresent, 0) << "nothing changed";
    ASSERT_EQ(G().mPlaceStartMarker(60, 72), 1);
    EXPECT_EQ(G().mPlaceStartMarker(60, 72), 1) << "its own index is skipped";
    EXPECT_TRUE(G().mIsStartMarkerOnCell(5, 6));
    // Four placements were tried but three are logged: the refused one must not reach the actor.
    // Sub marker 2 is logged as actor 3, the start marker as 0.
    EXPECT_EQ(g_Log.placed, (std::vector<int32_t>{3, 0, 0}));
    EXPECT_EQ(g_Log.models, (std::vector<int32_t>{721, 720, 720}));
    EXPECT_EQ(g_Log.settled, (std::vector<bool>{false, true, true})) << "sub markers are not settled";
}

TEST_F(GimmickTest, SkipIndexFiveCoversTheKind11GimmickAndItsCompanion) {
    ASSERT_EQ(G().mPlaceKind11(120, 120), 1);
    EXPECT_EQ(G().mPlaceKind11Companion(120, 120), 0) << "index 5 covers the gimmick";
    ASSERT_EQ(G().mPlaceKind11Companion(132, 120), 1);
    EXPECT_EQ(G().mPlaceKind11(132, 120), 1) << "its skip index leaves out its own companion";
    EXPECT_TRUE(G().mIsKind11OnCell(11, 10));
    // The gimmick has moved onto its companion's cell, so this cell counts as free only if the
    // skip index leaves out both.
    EXPECT_FALSE(G().mIsCellTakenExcept(11, 10, kGimmickKind11));
    EXPECT_TRUE(G().mIsCellTakenExcept(11, 10, kGimmickKind11Companion)) << "7 has nothing of its own";
    ASSERT_EQ(G().mPlaceKind12(240, 0), 1);
    EXPECT_EQ(g_Log.cellSet.back(), false) << "the kind-12 gimmick keeps its actor's cell";
}

TEST_F(GimmickTest, MarkersStandOnTheCellOfTheirCentreOthersOnTheCellOfTheirCorner) {
    struct Case {
        const char* what;
        float p;
        // At 18 the corner gives 18 / 12 = 1.5, cell 1, while the centre at 18 + 6 = 24 gives cell
        // 2. Negative quotients round down: -13 / 12 gives -2. The unset -1 answers -1 for a
        // marker too, although adding half a cell would reach cell 0.
        int32_t markerCell, otherCell;
    } cases[] = {
        {"x = 18", 18.0f, 2, 1},
        {"a corner", 24.0f, 2, 2},
        {"just before a centre", 5.9f, 0, 0},
        {"unset", -1.0f, -1, -1},
        {"negative", -13.0f, -1, -2},
        {"far beyond any map", 1.0e30f, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clsMapGimmickSet::mMarkerCellOf(c.p), c.markerCell) << c.what;
        EXPECT_EQ(clsMapGimmickSet::mCellOf(c.p), c.otherCell) << c.what;
    }
    G().mStart = {18.0f, 18.0f, 1};
    G().mFloor[0] = {18.0f, 18.0f, 1};
    EXPECT_TRUE(G().mIsStartMarkerOnCell(2, 2));
    EXPECT_FALSE(G().mIsStartMarkerOnCell(1, 1));
    EXPECT_TRUE(G().mIsFloorGimmick1OnCell(1, 1));
    EXPECT_TRUE(G().mIsOtherOnCell(1, 1));
    // 30 / 12 and 25 / 12 both round down to 2, the cell of the marker's centre.
    EXPECT_TRUE(G().mIsStartMarkerAtPos(30.0f, 25.0f));
    int32_t x = 0, z = 0;
    G().mGetStartMarkerCell(&x, &z);
    EXPECT_EQ(x, 1) << "the stored position / 12";
    // Only the flag drops and the position stays, so the lookups must test the flag first. The
    // floor gimmick on (1, 1) does not count for (2, 2).
    G().mStart.mPresent = 0;
    EXPECT_FALSE(G().mIsStartMarkerAtPos(30.0f, 25.0f));
    EXPECT_FALSE(G().mIsAnyOnCell(2, 2));
}

TEST_F(GimmickTest, ClearKeepsTheCompanions) {
    ASSERT_EQ(G().mPlaceKind12Companion(0, 12), 1);
    ASSERT_EQ(G().mPlaceFloorGimmick3(24, 24), 1);
    G().mSubCount = 3;
    G().mFloorRequests[2] = 7;
    G().mClear();
    EXPECT_FALSE(G().mIsFloorGimmick3OnCell(2, 2));
    EXPECT_EQ(G().mSubCount, 0);
    EXPECT_EQ(G().mFloorRequests[2], 0);
    EXPECT_TRUE(G().mIsAnyOnCell(0, 1)) << "the companion stays until its flag is cleared elsewhere";
    EXPECT_EQ(g_Log.resets.size(), static_cast<size_t>(kGimmickCount)) << "every actor reset";
}

TEST_F(GimmickTest, OnlyAPresentGimmickRises) {
    g_Log.rising[kGimmickKind11] = true;
    // The actor reports rising, but no kind-11 gimmick is present yet, so its answer must not
    // count.
    EXPECT_FALSE(G().mIsAnyGimmickRising());
    ASSERT_EQ(G().mPlaceKind11(0, 0), 1);
    EXPECT_TRUE(G().mIsAnyGimmickRising());
}

}  // namespace
