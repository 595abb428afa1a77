// Pools, play managers and their transitions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/anm/anm_test_util.h"

namespace {

using anmtest::AnmTest;
using fixtures::AnmRecordDesc;

// A record whose animations 1 and 2 start at headers 0 and 2 and share the same two keys, at
// frames 0 and 20. The tests take only a few steps, so playback stays well before frame 20, and a
// change between the two can be told by the animation id alone.
AnmRecordDesc TwoAnimations(uint16_t id) {
    AnmRecordDesc r;
    r.id = id;
    r.anims = {{1, 0}, {2, 2}};
    r.keys = anmtest::ControlKeys({{0, 1}, {20, 2}});
    r.headers = {{0, 0, 0, 2}, {}, {0, 0, 0, 2}, {}};
    r.sprites = {{}};
    r.transforms = {{}};
    return r;
}

// ---- pools -----------------------------------------------------------------------------------------

using PoolTest = AnmTest;

TEST_F(PoolTest, The257thManagerIsRefusedUntilOneIsReturned) {
    std::vector<clsAnimPlayManager*> managers;
    for (int i = 0; i < kAnmManagerCount; ++i) {
        managers.push_back(anmCreatePlayManager());
        ASSERT_NE(managers.back(), nullptr) << i;
    }
    EXPECT_EQ(anmCreatePlayManager(), nullptr);
    // With the pool full, the one returned manager is the only one that can be handed out, so the
    // next create must give exactly this pointer.
    anmReleasePlayManager(managers[100]);
    EXPECT_EQ(anmCreatePlayManager(), managers[100]);
    // Returning null is allowed and must not lower the count.
    anmReleasePlayManager(nullptr);
    EXPECT_EQ(g_AnmTableControl.managers.mUsed, kAnmManagerCount);
}

TEST_F(PoolTest, ANewManagerHasTheDefaults) {
    clsAnimPlayManager* m = anmCreatePlayManager();
    EXPECT_EQ(m->variant1, 255);
    EXPECT_EQ(m->drawClass, 6);
    EXPECT_EQ(m->speed, 0x10000);
    EXPECT_EQ(m->colour, 0x80808080u);
    // Scales are whole numbers with 256 for 1.0: setting 2.0 ends at 512 in the transition tests
    // below.
    EXPECT_EQ(m->scaleX, 256);
    EXPECT_EQ(m->scale2Y, 256);
    EXPECT_EQ(m->blendOverride, -1);
    EXPECT_EQ(m->blend1, 1);
    EXPECT_EQ(m->scale3D[2], 256);
    EXPECT_EQ(m->world[3][3], 1.0f);
    EXPECT_EQ(m->parts[31].variant2, -1);
    // A new manager has nothing to play; the item appears with mSetAnimation and mPlay.
    EXPECT_EQ(m->item, nullptr);
}

TEST_F(PoolTest, ReturningAnItemReturnsItsSubtreeAndMovesTheListEnds) {
    clsAnmTableControl& c = g_AnmTableControl;
    clsAnimPlayItem* a = c.mTakeItem();
    clsAnimPlayItem* b = c.mTakeItem();
    // The tree is now a, b and, once d is taken, d at the top, with child below b and grandchild
    // below child. Returning b must give back three of the five items and join a to d.
    clsAnimPlayItem* child = c.mTakeChildItem(b);
    clsAnimPlayItem* grandchild = c.mTakeChildItem(child);
    clsAnimPlayItem* d = c.mTakeItem();
    ASSERT_NE(grandchild, nullptr);
    EXPECT_EQ(c.items.mUsed, 5);
    EXPECT_EQ(c.mFirstItem(), a);
    EXPECT_EQ(c.mReleaseItem(b), d) << "the result is the next sibling";
    EXPECT_EQ(c.items.mUsed, 2);
    EXPECT_EQ(a->mNext(), d);
    // Removing the first item has to move the head to d; removing d, the last one left, has to
    // empty both ends.
    EXPECT_EQ(c.mReleaseItem(a), d);
    EXPECT_EQ(c.mFirstItem(), d);
    EXPECT_EQ(c.items.mTail, &d->links);
    c.mReleaseItem(d);
    EXPECT_EQ(c.items.mHead, nullptr);
    EXPECT_EQ(c.items.mTail, nullptr);
    EXPECT_EQ(c.items.mUsed, 0);
}

TEST_F(PoolTest, ReturningAnElementThatIsNotTakenChangesNothing) {
    clsAnmTableControl& c = g_AnmTableControl;
    clsAnimPlayItem* a = c.mTakeItem();
    clsAnimPlayItem* b = c.mTakeItem();
    c.mReleaseItem(a);
    // Copies the pointers of the whole capacity, not just of the taken part, so a reshuffle among
    // the free elements would show up too.
    std::vector<stcAnmNode*> before(c.items.mPointers, c.items.mPointers + c.items.mCapacity);
    // Item a was already given back above. A second return that lowered the count or swapped
    // pointers would make b look free while it is still in the list.
    c.items.mRelease(&a->links);
    EXPECT_EQ(c.items.mUsed, 1);
    EXPECT_EQ(std::vector<stcAnmNode*>(c.items.mPointers, c.items.mPointers + c.items.mCapacity), before);
    EXPECT_EQ(c.mFirstItem(), b);
}

// A release finds its element by its place, whatever order the elements
// were taken and given back in: after every release the taken elements are
// exactly the first ones of the pool's list, and a pointer into an element
// (or past the storage) is no element and changes nothing.
TEST_F(PoolTest, ReleasesInAnyOrderKeepTheTakenElementsFirst) {
    clsAnmPool& pool = g_AnmTableControl.tracks;
    std::vector<stcAnmNode*> taken;
    for (int32_t i = 0; i < kAnmTrackCount; ++i) {
        stcAnmNode* node = pool.mTake();
        ASSERT_NE(node, nullptr) << i;
        // Taking an element only reserves it; appending links it into the list, here at the top
        // level, as the releases below expect to unlink it.
        pool.mAppend(node, nullptr);
        taken.push_back(node);
    }
    // Lies inside the storage but 8 bytes into an element, so a range check alone would accept it;
    // the place must also fall on the start of an element.
    auto* inside = reinterpret_cast<stcAnmNode*>(reinterpret_cast<uint8_t*>(taken[5]) + 8);
    // The first byte behind the last element, the smallest address beyond the range.
    auto* past = reinterpret_cast<stcAnmNode*>(pool.mStorage + pool.mElementSize * size_t(pool.mCapacity));
    for (stcAnmNode* foreign : {inside, past}) {
        EXPECT_EQ(pool.mRelease(foreign), nullptr);
        EXPECT_EQ(pool.mUsed, kAnmTrackCount);
    }
    std::vector<stcAnmNode*> order;
    // Builds a mixed order that holds each element once: first the indexes 0, 7, 14 and so on,
    // then the multiples of 3 still left (3, 6, 9, ...), then the rest. Chosen places are set to
    // null so that later rounds skip them.
    for (size_t stride : {7u, 3u, 1u}) {
        for (size_t i = 0; i < taken.size(); ++i) {
            if (taken[i] != nullptr && i % stride == 0) {
                order.push_back(taken[i]);
                taken[i] = nullptr;
            }
        }
    }
    ASSERT_EQ(order.size(), size_t(kAnmTrackCount));
    for (size_t n = 0; n < order.size(); ++n) {
        pool.mRelease(order[n]);
        ASSERT_EQ(pool.mUsed, kAnmTrackCount - int32_t(n) - 1);
        std::vector<stcAnmNode*> left(order.begin() + n + 1, order.end());
        std::vector<stcAnmNode*> first(pool.mPointers, pool.mPointers + pool.mUsed);
        // The pool may keep its taken elements in a different order than the test, so both lists
        // are sorted and compared as sets.
        std::sort(left.begin(), left.end());
        std::sort(first.begin(), first.end());
        // The full comparison is made at n = 0, 97, 194 and so on and after the last release; the
        // count is checked after every one.
        if (n % 97 == 0 || n + 1 == order.size()) {
            ASSERT_EQ(first, left) << n;
        }
        // Released once, a second release changes nothing.
        EXPECT_EQ(pool.mRelease(order[n]), nullptr);
        ASSERT_EQ(pool.mUsed, kAnmTrackCount - int32_t(n) - 1);
    }
    EXPECT_EQ(pool.mHead, nullptr);
    // After all the mixed releases every element must be available again, with none lost and none
    // doubled.
    for (int32_t i = 0; i < kAnmTrackCount; ++i) ASSERT_NE(pool.mTake(), nullptr) << i;
    EXPECT_EQ(pool.mTake(), nullptr);
    // These elements were taken but not linked into the list, so the pool is reset as a whole
    // instead of releasing them one by one.
    pool.mReset();
}

TEST_F(PoolTest, ChildTracksAreTakenFirstAndHitAreasHangUnderTheirRoot) {
    clsAnmTableControl& c = g_AnmTableControl;
    clsAnimPlayThread* root = c.mTakeTrack(nullptr);
    clsAnimPlayThread* first = c.mTakeChildTrack(root);
    clsAnimPlayThread* second = c.mTakeChildTrack(root);
    // mTakeChildTrack puts the new track in front of its siblings, while mTakeTrack with a parent
    // puts it behind them. The children of root end up as second, first, last.
    EXPECT_EQ(root->mFirstChild(), second);
    EXPECT_EQ(second->mNext(), first);
    clsAnimPlayThread* last = c.mTakeTrack(root);
    EXPECT_EQ(first->mNext(), last);
    stcAnmHitArea* areaRoot = c.mTakeHitArea();
    ASSERT_NE(areaRoot, nullptr);
    stcAnmHitArea* a = c.mTakeChildHitArea(areaRoot);
    stcAnmHitArea* b = c.mTakeChildHitArea(areaRoot);
    EXPECT_EQ(areaRoot->links.child, &a->links);
    // Unlike child tracks, child hit areas are added at the end: a stays first and b follows.
    EXPECT_EQ(a->links.next, &b->links);
    EXPECT_EQ(c.hitAreas.mUsed, 3);
    c.mReleaseHitArea(areaRoot);
    EXPECT_EQ(c.hitAreas.mUsed, 0);
    // The pool is bounded: the take after the last element fails.
    for (int32_t i = 0; i < kAnmHitAreaCount; ++i) ASSERT_NE(c.mTakeHitArea(), nullptr) << i;
    // The pool is full at this point, so the take returns null. The reset that follows returns all
    // the areas at once.
    EXPECT_EQ(c.mTakeChildHitArea(nullptr), nullptr);
    anmResetHitAreaPool();
    EXPECT_EQ(c.hitAreas.mUsed, 0);
    // One release is enough for the four tracks, since the children go back with their root.
    c.mReleaseTrack(root);
    EXPECT_EQ(c.tracks.mUsed, 0);
}

TEST_F(PoolTest, AttachedManagersLeaveTheRootChainAndComeBack) {
    clsAnimPlayManager* a = anmCreatePlayManager();
    clsAnimPlayManager* b = anmCreatePlayManager();
    clsAnimPlayManager* c = anmCreatePlayManager();  // head: c, b, a
    EXPECT_EQ(g_AnmTableControl.mFirstManager(), c);
    c->mAttachTo(a);
    EXPECT_EQ(a->mGetFirstChild(), c);
    // A manager is in either the top chain or a child list, not both: c was the head, so the head
    // moves on to b.
    EXPECT_EQ(g_AnmTableControl.mFirstManager(), b);
    EXPECT_EQ(b->mGetNext(), a);
    EXPECT_EQ(a->mGetNext(), nullptr);
    a->mAttachTo(c);  // would close a circle
    // c already hangs below a, so attaching a to c must be refused and leave a at the top. A
    // circle would give walks over parents or children no end.
    EXPECT_EQ(a->mGetParent(), nullptr);
    c->mAttachTo(nullptr);
    EXPECT_EQ(c->mGetParent(), nullptr);
    // A detached manager returns to the end of the top chain, not to the head where new ones are
    // put.
    EXPECT_EQ(a->mGetNext(), c);
    EXPECT_EQ(g_AnmTableControl.managers.mTail, &c->links);
}

struct QuadCase {
    const char* name;
    // The corners run row by row, as (0,0), (10,0), (0,10), (10,10), and not round the outline.
    // The array is copied byte for byte into stcAnmHitArea::corner, so order and type must match
    // it.
    float a[4][2];
    float b[4][2];
    bool overlap;
};

// The first case fixes a limit of the method: the small quad lies fully inside the large one but
// meets none of its edges, and with x + y between 7 and 9 and y below x it misses both diagonals
// too, so it does not count as an overlap. Touching in a single point, as at (10,10), does.
const QuadCase kQuads[] = {
    {"InsideWithoutCrossing", {{0, 0}, {10, 0}, {0, 10}, {10, 10}}, {{6, 1}, {7, 1}, {6, 2}, {7, 2}}, false},
    {"EdgesCross", {{0, 0}, {10, 0}, {0, 10}, {10, 10}}, {{5, 5}, {15, 5}, {5, 15}, {15, 15}}, true},
    {"BoxesApart", {{0, 0}, {10, 0}, {0, 10}, {10, 10}}, {{20, 0}, {30, 0}, {20, 10}, {30, 10}}, false},
    {"TouchingCorners", {{0, 0}, {10, 0}, {0, 10}, {10, 10}}, {{10, 10}, {20, 10}, {10, 20}, {20, 20}}, true},
};

class QuadTest : public testing::TestWithParam<QuadCase> {};

TEST_P(QuadTest, QuadsOverlapWhenTheirEdgesOrDiagonalsCross) {
    stcAnmHitArea a = {}, b = {};
    std::memcpy(a.corner, GetParam().a, sizeof a.corner);
    std::memcpy(b.corner, GetParam().b, sizeof b.corner);
    EXPECT_EQ(anmQuadsOverlap(a, b), GetParam().overlap);
    // The order of the two areas must not matter, so each case is also run the other way round.
    EXPECT_EQ(anmQuadsOverlap(b, a), GetParam().overlap);
}

INSTANTIATE_TEST_SUITE_P(HitAreas, QuadTest, testing::ValuesIn(kQuads),
                         [](const testing::TestParamInfo<QuadCase>& info) { return info.param.name; });

TEST(CircleTest, CirclesOverlapWithinTheSumOfTheirRadii) {
    // A circle uses the corner fields differently from a quad: corner 0 holds the centre, and the
    // first number of corner 1 the radius.
    auto circle = [](float x, float y, float r) {
        stcAnmHitArea area = {};
        area.corner[0][0] = x;
        area.corner[0][1] = y;
        area.corner[1][0] = r;
        return area;
    };
    // The distance 8 equals 5 + 3, so circles that just touch count as overlapping; 8.5 is already
    // apart.
    EXPECT_TRUE(anmCirclesOverlap(circle(0, 0, 5), circle(8, 0, 3)));
    EXPECT_FALSE(anmCirclesOverlap(circle(0, 0, 5), circle(8.5f, 0, 3)));
    // The centres are 6 apart on each axis, less than 8, but their true distance is the root of
    // 72, about 8.49.
    EXPECT_FALSE(anmCirclesOverlap(circle(0, 0, 5), circle(6, 6, 3))) << "boxes meet, circles do not";
    // Without areas the answer is no overlap.
    EXPECT_FALSE(anmHitAreasOverlap(nullptr, nullptr, 0, 0));
}

// ---- play control ----------------------------------------------------------------------------------

using PlayTest = AnmTest;

TEST_F(PlayTest, ChangingToTheAnimationAlreadyPlayingChangesNothing) {
    LoadSlot(10, {TwoAnimations(600)});
    clsAnimPlayManager* m = Play(600, 1);
    anmStepAll();
    anmStepAll();
    // The second argument asks for a fresh start, yet the request is dropped because animation 1
    // is already playing. Callers can therefore ask for the same animation each frame without
    // holding it at frame 0.
    EXPECT_FALSE(m->mChangeAnimation(1, false, 0));
    EXPECT_EQ(m->mGetFrame(), 2.0f);
    EXPECT_TRUE(m->mChangeAnimation(2, true, 0));
    EXPECT_EQ(m->item->mAnimId(), 2);
    EXPECT_EQ(m->mGetFrame(), 2.0f) << "kept its time";
    EXPECT_TRUE(m->mChangeAnimation(0, false, 0)) << "id 0 always selects again";
    EXPECT_EQ(m->item->mAnimId(), 1) << "an id not in the directory takes its first animation";
    // Time was not to be kept this time, so the selected animation starts at 0, unlike the change
    // before it.
    EXPECT_EQ(m->mGetFrame(), 0.0f);
}

TEST_F(PlayTest, ATimedAnimationChangeHappensWhenItsTransitionEnds) {
    LoadSlot(10, {TwoAnimations(600)});
    clsAnimPlayManager* m = Play(600, 1);
    m->mChangeAnimation(2, false, 3);
    for (int i = 0; i < 2; ++i) {
        // The draw pass advances the transitions here; no step is made. With a length of 3 the old
        // animation stays for two passes and the third switches it.
        anmDrawAll(5120.0f);
        EXPECT_EQ(m->item->mAnimId(), 1);
    }
    anmDrawAll(5120.0f);
    EXPECT_EQ(m->item->mAnimId(), 2);
    // The wait for the change occupies a transition of the shared pool, which must be back once
    // the change is made.
    EXPECT_EQ(anmFreeTweenCount(), kAnmTweenCount);
}

// Stopping every animation hands the play items and tracks back, but not the
// managers: their holders keep them and can start them again.
TEST_F(PlayTest, StoppingEveryAnimationKeepsTheManagersWithTheirHolders) {
    LoadSlot(10, {TwoAnimations(600)});
    clsAnimPlayManager* root = Play(600, 1);
    clsAnimPlayManager* attached = Play(600, 2);
    attached->mAttachTo(root);
    anmStepAll();
    ASSERT_NE(root->item, nullptr);
    ASSERT_NE(attached->item, nullptr);
    ASSERT_GT(g_AnmTableControl.tracks.mUsed, 0);
    const int32_t managersUsed = g_AnmTableControl.managers.mUsed;
    anmStopAllPlayManagers();
    EXPECT_EQ(root->item, nullptr);
    EXPECT_EQ(attached->item, nullptr) << "a manager attached below another stops too";
    EXPECT_EQ(g_AnmTableControl.items.mUsed, 0);
    EXPECT_EQ(g_AnmTableControl.tracks.mUsed, 0);
    EXPECT_EQ(g_AnmTableControl.managers.mUsed, managersUsed);
    EXPECT_EQ(attached->mGetParent(), root);
    // A step and a draw with managers that have no item must pass without bringing anything back
    // to life.
    anmStepAll();
    anmDrawAll(5120.0f);
    // No mSetAnimation is needed: the manager still knows its entry and animation, and only the
    // item is made anew.
    EXPECT_EQ(root->mPlay(0), 1) << "a stopped manager plays again";
    ASSERT_NE(root->item, nullptr);
    EXPECT_EQ(root->item->mAnimId(), 1);
    // Had the stop returned the manager to its pool, a create could hand it out to a second
    // holder.
    EXPECT_NE(anmCreatePlayManager(), root) << "the stopped manager is still held";
}

TEST_F(PlayTest, AnEntryInNoTableLeavesTheManagerWithoutItemAfterTheNextStep) {
    clsAnimPlayManager* m = anmCreatePlayManager();
    m->mSetAnimation(4321, 1, 255, 255);
    // The result 0 reports that nothing can be shown, but an item is still made and stays until
    // the next step removes it.
    EXPECT_EQ(m->mPlay(0), 0);
    ASSERT_NE(m->item, nullptr);
    anmStepAll();
    EXPECT_EQ(m->item, nullptr);
    // Without an item these calls must answer with false or 0, and mRestart must not take a new
    // item from the pool.
    EXPECT_FALSE(m->mSetVisible(1));
    EXPECT_EQ(m->mGetKeyKind(), 0);
    EXPECT_EQ(m->mGetFrame(), 0.0f);
    m->mRestart(3);
    EXPECT_EQ(g_AnmTableControl.items.mUsed, 0);
}

// A file table unloaded under items still showing its entries (a mode's
// bank replaced while the last screen's objects stand): the items forget
// the freed records, those of other tables play on, and the rebuild after
// the reload starts the animation again on the new records.
TEST_F(PlayTest, ItemsOfAnUnloadedTableForgetItsEntriesAndTheRebuildStartsAfresh) {
    LoadSlot(10, {TwoAnimations(600)});
    LoadSlot(11, {TwoAnimations(700)});
    clsAnimPlayManager* gone = Play(600, 2);
    clsAnimPlayManager* kept = Play(700, 2);
    anmStepAll();
    ASSERT_NE(gone->item, nullptr);
    ASSERT_NE(gone->item->root, nullptr);
    g_AnimeFileTables[10].mUnload();
    // The items have to drop their pointers by now, as the records they showed are gone; the next
    // step would otherwise read freed memory.
    g_AnimeFileTables[10].mClear();
    EXPECT_EQ(gone->item->entry, nullptr);
    EXPECT_EQ(gone->item->anim, -1);
    EXPECT_EQ(gone->item->root, nullptr) << "its tracks went with it";
    // Only items of the unloaded slot are touched: slot 11 and its item go on as before.
    EXPECT_EQ(kept->item->entry, g_AnimeFileTables[11].mFindEntry(700));
    EXPECT_EQ(kept->item->mAnimId(), 2);

    LoadSlot(10, {TwoAnimations(600)});
    // Id and animation are the same as before the unload, but the item no longer has an entry, so
    // the request must take effect and find the records of the new load.
    gone->mSetAnimation(600, 2, 255, 255);
    EXPECT_EQ(gone->mPlay(0), 1);
    EXPECT_EQ(gone->item->entry, g_AnimeFileTables[10].mFindEntry(600));
    EXPECT_EQ(gone->item->mAnimId(), 2);
    Frame();
    EXPECT_EQ(kept->item->mAnimId(), 2);
}

TEST_F(PlayTest, ChangingTheEntryKeepsTheAnimationAndTheFirstSlotServesIt) {
    LoadSlot(10, {TwoAnimations(600), TwoAnimations(601)});
    clsAnimPlayManager* m = Play(600, 2);
    anmStepAll();
    m->mChangeEntry(601, 0);
    EXPECT_EQ(m->item->entry->id, 601);
    // Animation 2 is looked up again in the new entry by its id, so both entries must have it for
    // the animation to stay.
    EXPECT_EQ(m->item->mAnimId(), 2);
    EXPECT_EQ(m->item->table, 10);
}

TEST_F(PlayTest, PartsShowHideAndOverride) {
    clsAnimPlayManager* m = anmCreatePlayManager();
    m->mSetPartOverride(3, 0x8005, 77);
    m->mSetPartOverride(40, 9, 9);
    // The top bit of 0x8005 is not part of the stored number: slot 3 holds part 5. Parts are asked
    // for by that number and not by slot, and this one stays hidden until it is shown.
    EXPECT_EQ(m->parts[3].part, 5);
    EXPECT_EQ(m->parts[3].entry, 77);
    EXPECT_FALSE(m->mIsPartShown(5));
    EXPECT_TRUE(m->mSetPartShown(5, 1));
    EXPECT_TRUE(m->mIsPartShown(5));
    // No slot has been given part 6, so there is nothing to show.
    EXPECT_FALSE(m->mSetPartShown(6, 1));
    m->mSetVariant(4, 9, 5);
    EXPECT_EQ(m->parts[3].variant1, 4);
    EXPECT_EQ(m->parts[3].variant2, 9);
    m->mSetVariant2(2, 5);
    EXPECT_EQ(m->parts[3].variant1, 255) << "the part takes the manager's first variant";
    m->mSetPartValue(1234, 0);
    // Part 0 means the manager itself, so the value goes to its own layer and not into a slot.
    EXPECT_EQ(m->layer, 1234);
    EXPECT_FALSE(m->mSetPartShown(0, 1)) << "part 0 is the item, and there is none";
}

// ---- transitions -----------------------------------------------------------------------------------

TEST_F(PlayTest, AColourTransitionMovesEachChannelOnItsOwnAndEndsAtTheTarget) {
    clsAnimPlayManager* m = anmCreatePlayManager();
    m->mSetColourBytes(0x20, 0xFF, 0x80, 0x00, 10);  // R, G, B, A
    // Starting a timed change leaves the colour as it is; the first step makes the first move.
    EXPECT_EQ(m->colour, 0x80808080u);
    std::vector<uint32_t> seen;
    for (int i = 0; i < 10; ++i) {
        m->mStepTweens();
        seen.push_back(m->colour);
    }
    // A, R, G, B in memory: 00 20 FF 80.
    EXPECT_EQ(seen[9], 0x80FF2000u);
    // Half way: A 0x80 -> 0x40, R 0x80 -> 0x50, G 0x80 -> 0xBF, B stays.
    EXPECT_EQ(seen[4], 0x80BF5040u);
    EXPECT_EQ(anmFreeTweenCount(), kAnmTweenCount);
}

// One transition: start begins it, read picks the watched field. The test makes as many steps as
// there are values and then expects no transition left, so the list must reach the last step.
struct TweenCase {
    const char* name;
    void (*start)(clsAnimPlayManager* m);
    int32_t (*read)(const clsAnimPlayManager* m);
    std::vector<int32_t> values;  // after each step
};

// ScaleX goes from 256 to 512 in 4 steps, 64 at a time. Targets are cut to whole numbers first:
// 45.7 degrees becomes 45 and moves by 15, 100.9 becomes 100 and moves by 25. The pivot does not
// move gradually; 2.0 is stored as 32, sixteen per unit, and is there from the first step. A
// length of 1 frame sets the value at once.
const TweenCase kTweens[] = {
    {"ScaleX", [](clsAnimPlayManager* m) { m->mSetScale(2.0f, 0.5f, 4); },
     [](const clsAnimPlayManager* m) { return m->scaleX; }, {320, 384, 448, 512}},
    {"ScaleY", [](clsAnimPlayManager* m) { m->mSetScale(2.0f, 0.5f, 4); },
     [](const clsAnimPlayManager* m) { return m->scaleY; }, {224, 192, 160, 128}},
    {"SecondScale", [](clsAnimPlayManager* m) { m->mSetScale2(0.0f, 1.0f, 2); },
     [](const clsAnimPlayManager* m) { return m->scale2X; }, {128, 0}},
    {"Rotation", [](clsAnimPlayManager* m) { m->mSetRotation(-90.0f, 1.0f, 2.0f, 3); },
     [](const clsAnimPlayManager* m) { return int32_t(m->rotation); }, {-30, -60, -90}},
    {"PivotAtOnce", [](clsAnimPlayManager* m) { m->mSetRotation(-90.0f, 1.0f, 2.0f, 3); },
     [](const clsAnimPlayManager* m) { return m->pivotY; }, {32, 32, 32}},
    {"OffsetX", [](clsAnimPlayManager* m) { m->mSetOffset(-10, 20, 2); },
     [](const clsAnimPlayManager* m) { return m->offsetX; }, {-5, -10}},
    {"OffsetY", [](clsAnimPlayManager* m) { m->mSetOffset(-10, 20, 2); },
     [](const clsAnimPlayManager* m) { return m->offsetY; }, {10, 20}},
    {"Rotation3DZ", [](clsAnimPlayManager* m) { m->mSetRotation3D(0, 0, 45.7f, 3); },
     [](const clsAnimPlayManager* m) { return int32_t(m->rotation3D[2]); }, {15, 30, 45}},
    {"Scale3DY", [](clsAnimPlayManager* m) { m->mSetScale3D(1, 0.5f, 1, 2); },
     [](const clsAnimPlayManager* m) { return int32_t(m->scale3D[1]); }, {192, 128}},
    {"PositionX", [](clsAnimPlayManager* m) { m->mSetPositionXYZ(100.9f, 0, 0, 4); },
     [](const clsAnimPlayManager* m) { return int32_t(m->position[0]); }, {25, 50, 75, 100}},
    {"OneFrameIsAtOnce", [](clsAnimPlayManager* m) { m->mSetScale(3.0f, 1.0f, 1); },
     [](const clsAnimPlayManager* m) { return m->scaleX; }, {768}},
};

class TweenTest : public AnmTest, public testing::WithParamInterface<TweenCase> {};

TEST_P(TweenTest, ValuesMoveInWholeStepsToTheTarget) {
    clsAnimPlayManager* m = anmCreatePlayManager();
    GetParam().start(m);
    std::vector<int32_t> seen;
    for (size_t i = 0; i < GetParam().values.size(); ++i) {
        m->mStepTweens();
        seen.push_back(GetParam().read(m));
    }
    EXPECT_EQ(seen, GetParam().values);
    // The last step must also unlink the finished transition from the manager, not just reach the
    // target.
    EXPECT_EQ(m->tweens, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Transitions, TweenTest, testing::ValuesIn(kTweens),
                         [](const testing::TestParamInfo<TweenCase>& info) { return info.param.name; });

TEST_F(PlayTest, ATimedMoveNeedsThreeFreeTransitions) {
    clsAnimPlayManager* m = anmCreatePlayManager();
    // A second manager holds nearly all transitions, so m itself has none and its own list shows
    // whether the move began.
    clsAnimPlayManager* other = anmCreatePlayManager();
    while (anmFreeTweenCount() > 2) other->mAddTween()->mInit(other, 99, 100, 0, 0);
    m->mSetPositionXYZ(50, 60, 70, 10);
    // A move needs one transition for each axis. With two free it is dropped as a whole, instead
    // of moving x and y and leaving z behind.
    EXPECT_EQ(m->tweens, nullptr);
    EXPECT_EQ(m->position[0], 0.0f);
    other->mClearTweens();
    m->mSetPositionXYZ(50, 60, 70, 10);
    EXPECT_EQ(anmFreeTweenCount(), kAnmTweenCount - 3);
    m->mSetPositionXYZ(1, 2, 3, 0);
    EXPECT_EQ(anmFreeTweenCount(), kAnmTweenCount) << "a new position drops the pending move";
    EXPECT_EQ(m->position[2], 3.0f);
}

TEST_F(PlayTest, InScreenModeATimedMoveIsAtOnce) {
    clsAnimPlayManager* m = anmCreatePlayManager();
    m->screenMode = 1;
    m->mSetPositionXYZ(50, 60, 70, 10);
    // The position is there without any step, and the later mMoveBy adds to it directly: 50 + 5 =
    // 55.
    EXPECT_EQ(m->position[1], 60.0f);
    EXPECT_EQ(m->tweens, nullptr);
    m->mMoveBy(5, 5, 5, 10);
    EXPECT_EQ(m->position[0], 55.0f);
}

TEST_F(PlayTest, ReturningAManagerDropsItsTransitions) {
    clsAnimPlayManager* m = anmCreatePlayManager();
    m->mSetColour(0, 30);
    m->mSetScale(2, 2, 30);
    // One transition carries all channels of the colour and one carries both axes of the scale, so
    // the two calls use two.
    EXPECT_EQ(anmFreeTweenCount(), kAnmTweenCount - 2);
    // Transitions come from a pool shared by all managers; any left with a returned manager would
    // be lost to the others.
    anmReleasePlayManager(m);
    EXPECT_EQ(anmFreeTweenCount(), kAnmTweenCount);
}

// ---- scale factor ----------------------------------------------------------------------------------

struct FactorCase {
    int32_t entry;
    int32_t option31;
    float factor;
};

class FactorTest : public AnmTest, public testing::WithParamInterface<FactorCase> {};

// Options is a plain function without state of its own, so the value of the current case reaches
// it through this variable, which each test sets first.
int32_t g_Option31 = 0;
int32_t Options(int32_t number) { return number == 31 ? g_Option31 : 0; }

TEST_P(FactorTest, WorldSpritesOfMostEntriesAreDrawnThreeTimesLarger) {
    g_Option31 = GetParam().option31;
    anmSetOptionQuery(Options);
    clsAnimPlayManager* m = anmCreatePlayManager();
    m->entryId = static_cast<int16_t>(GetParam().entry);
    EXPECT_EQ(m->mGetScaleFactor(), GetParam().factor);
}

// The cases stand at the edges of the ranges. With option 31 at 0 the factor is 1 for 9000 to 9179
// and for 9200 to 9999, and 3 outside them, including the gap from 9180 to 9199. Option value 1
// gives 1 for entries that would otherwise get 3, while value 2 leaves the 3 in place.
INSTANTIATE_TEST_SUITE_P(Entries, FactorTest,
                         testing::Values(FactorCase{8999, 0, 3}, FactorCase{9000, 0, 1}, FactorCase{9179, 0, 1},
                                         FactorCase{9180, 0, 3}, FactorCase{9199, 0, 3}, FactorCase{9200, 0, 1},
                                         FactorCase{9999, 0, 1}, FactorCase{10000, 0, 3}, FactorCase{9180, 1, 1},
                                         FactorCase{5, 1, 1}, FactorCase{5, 2, 3}),
                         [](const testing::TestParamInfo<FactorCase>& info) {
                             // Entries 9180 and 5 each occur twice, so the option is needed to
                             // keep the test names unique.
                             return "Entry" + std::to_string(info.param.entry) + "Option" +
                                    std::to_string(info.param.option31);
                         });

}  // namespace
