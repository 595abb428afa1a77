// The track interpreter: control-key sequences, key events at every passed
// frame, child items and their frame limits, seeking.

#include <gtest/gtest.h>

#include <vector>

#include "tests/anm/anm_test_util.h"

namespace anm_track_test {

namespace {

using anmtest::AnmTest;
using anmtest::ControlKeys;
using fixtures::AnmKeyDesc;
using fixtures::AnmRecordDesc;

constexpr uint16_t kEntry = 500;

// Animation 1 with the given control keys and an empty drawing root.
AnmRecordDesc Controlled(const std::vector<std::array<int32_t, 2>>& control) {
    AnmRecordDesc r;
    r.id = kEntry;
    // The second value picks the control track's header; the drawing root is the header after it,
    // left empty here so that only the control keys are at work.
    r.anims = {{1, 0}};
    r.keys = ControlKeys(control);
    r.headers = {{0, 0, 0, int16_t(r.keys.size())}, {}};
    r.sprites = {{}};
    r.transforms = {{}};
    return r;
}

// Asking for the key kind is more than a read: at a hold or a conditional loop the item moves on
// only in a step that the question came before.
struct Step {
    int32_t keyKindBefore;  // -1: not asked; else mGetKeyKind is called first and must give this
    int32_t frameAfter;
};

// Pairs of frame and key kind, with the steps they must give from frame 0. By the traces below, 1
// is a label, 2 loops back, 3 loops back until released, 4 holds until released and 5 ends.
struct SequenceCase {
    const char* name;
    std::vector<std::array<int32_t, 2>> control;
    std::vector<Step> steps;
};

// A key's frame is reached before the key acts: with a loop at 10, the frames run up to 10 and the
// next step gives 0, not 11. In the conditional case, frame 6 first goes back to 2; the second
// time the kind is asked for, gives 3, and the step goes on to 7. At an end key the question
// releases nothing.
const SequenceCase kSequences[] = {
    {"LoopBackToTheLabel",
     {{0, 1}, {10, 2}},
     {{-1, 1}, {-1, 2}, {-1, 3}, {-1, 4}, {-1, 5}, {-1, 6}, {-1, 7}, {-1, 8}, {-1, 9}, {-1, 10}, {2, 0}, {-1, 1}}},
    {"LoopBackToTheNearestLabelBefore",
     {{0, 1}, {3, 1}, {5, 2}},
     {{-1, 1}, {-1, 2}, {-1, 3}, {-1, 4}, {-1, 5}, {-1, 3}, {-1, 4}, {-1, 5}, {-1, 3}}},
    {"LoopBackWithoutLabelGoesToZero", {{2, 0}, {4, 2}}, {{-1, 1}, {-1, 2}, {-1, 3}, {-1, 4}, {-1, 0}, {-1, 1}}},
    {"HoldUntilReleasedThenOneFrameOn",
     {{0, 1}, {5, 4}, {9, 5}},
     {{-1, 1}, {-1, 2}, {-1, 3}, {-1, 4}, {-1, 5}, {-1, 5}, {-1, 5}, {4, 6}, {-1, 7}, {-1, 8}, {-1, 9}, {5, 9}, {5, 9}}},
    {"ConditionalLoopUntilReleased",
     {{0, 1}, {2, 1}, {6, 3}, {8, 5}},
     {{-1, 1}, {-1, 2}, {-1, 3}, {-1, 4}, {-1, 5}, {-1, 6}, {-1, 2}, {-1, 3}, {-1, 4}, {-1, 5}, {-1, 6}, {3, 7},
      {-1, 8}, {-1, 8}}},
    {"EndKeyHoldsForever", {{0, 1}, {3, 5}}, {{-1, 1}, {-1, 2}, {-1, 3}, {5, 3}, {-1, 3}, {-1, 3}}},
    {"KeysLateInTheFirstFrames", {{2, 1}, {4, 2}}, {{-1, 1}, {-1, 2}, {-1, 3}, {-1, 4}, {-1, 2}, {-1, 3}}},
};

class SequenceTest : public AnmTest, public testing::WithParamInterface<SequenceCase> {};

TEST_P(SequenceTest, FramesFollowTheControlKeys) {
    LoadSlot(10, {Controlled(GetParam().control)});
    clsAnimPlayManager* manager = Play(kEntry, 1);
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->item, nullptr);
    std::vector<int32_t> frames;
    for (const Step& step : GetParam().steps) {
        if (step.keyKindBefore >= 0) {
            EXPECT_EQ(manager->mGetKeyKind(), step.keyKindBefore) << frames.size();
        }
        anmStepAll();
        ASSERT_NE(manager->item, nullptr);
        frames.push_back(int32_t(manager->mGetFrame()));
    }
    std::vector<int32_t> expected;
    for (const Step& step : GetParam().steps) expected.push_back(step.frameAfter);
    EXPECT_EQ(frames, expected);
}

INSTANTIATE_TEST_SUITE_P(Control, SequenceTest, testing::ValuesIn(kSequences),
                         [](const testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

// ---- frame limits ----------------------------------------------------------------------------------

struct LimitCase {
    const char* name;
    std::vector<std::array<int32_t, 2>> control;
    // Counted in steps, not in frames moved, so holding and looping use it up too; -1 sets no
    // limit. With 12, the thirteenth step is the first to return false.
    int32_t limit;
    int32_t aliveSteps;  // steps that return true before the first false; -1: never false within 40
};

const LimitCase kLimits[] = {
    {"RunsOutWhileRunning", {{0, 1}, {50, 5}}, 12, 12},
    {"RunsOutWhileHoldingAtTheEnd", {{0, 1}, {5, 5}}, 9, 9},
    {"RunsOutWhileLooping", {{0, 1}, {3, 2}}, 7, 7},
    {"NoLimitHoldsForever", {{0, 1}, {5, 5}}, -1, -1},
};

class LimitTest : public AnmTest, public testing::WithParamInterface<LimitCase> {};

// Runs an item from the table without a manager, so the test itself has to clear it, start it and
// give it back.
TEST_P(LimitTest, AnItemWithAFrameLimitEndsWhenItRunsOut) {
    LoadSlot(10, {Controlled(GetParam().control)});
    clsAnimPlayItem* item = g_AnmTableControl.mTakeItem();
    ASSERT_NE(item, nullptr);
    item->mClear();
    ASSERT_TRUE(item->mStart(kEntry, 1, 0, GetParam().limit, kAnmTimeOne, 6, 255, 255, nullptr, nullptr));
    // Forty steps stand for "forever"; the limits in the table are well below that, so an ending
    // item ends inside the loop.
    int32_t alive = 0;
    while (alive < 40 && item->mStep(false)) ++alive;
    EXPECT_EQ(alive, GetParam().aliveSteps < 0 ? 40 : GetParam().aliveSteps);
    if (GetParam().aliveSteps >= 0) {
        EXPECT_EQ(item->ended, 1);
    }
    g_AnmTableControl.mReleaseItem(item);
}

INSTANTIATE_TEST_SUITE_P(Limits, LimitTest, testing::ValuesIn(kLimits),
                         [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

// ---- key events and child items ------------------------------------------------------------------

// Animation 1 runs long; its drawing root spawns the child animations the
// keys name. Animations 2 to 4 share a control track.
AnmRecordDesc Spawning(const std::vector<std::array<int32_t, 4>>& spawns, std::vector<std::array<int32_t, 2>> child) {
    AnmRecordDesc r;
    r.id = kEntry;
    r.anims = {{1, 0}, {2, 2}, {3, 2}, {4, 2}};
    r.keys = ControlKeys({{0, 1}, {100, 5}});
    // A spawn is the key's frame, then the child's animation, start frame and frame limit. The
    // last three go into params, and key.param must be taken before the insert, while the size is
    // still the index of the first of them.
    for (const auto& s : spawns) {
        AnmKeyDesc key;
        key.frame = int16_t(s[0]);
        key.action = 1;
        key.param = int16_t(r.params.size());
        r.keys.push_back(key);
        r.params.insert(r.params.end(), {s[1], s[2], s[3]});
    }
    // Read once the spawn keys are in: after two control keys and three spawns, the child's keys
    // start at index 5.
    const int16_t childKeys = int16_t(r.keys.size());
    for (const AnmKeyDesc& key : ControlKeys(child)) r.keys.push_back(key);
    // Two pairs of control track and drawing root, the parent's and the children's. Both literal
    // 2s are the number of parent control keys above and must change with it.
    r.headers = {{0, 0, 0, 2}, {0, 0, 2, int16_t(spawns.size())}, {0, 0, childKeys, int16_t(child.size())}, {}};
    r.sprites = {{}};
    r.transforms = {{}};
    return r;
}

// Walks the sibling list; an item without children gives 0.
int32_t ChildCount(const clsAnimPlayItem* item) {
    int32_t count = 0;
    for (const clsAnimPlayItem* c = item->mFirstChild(); c != nullptr; c = c->mNext()) ++count;
    return count;
}

struct EventCase {
    const char* name;
    int32_t speed;
    std::vector<int32_t> childAnimAfterStep;  // 0: none
};

// Speeds are 16.16 fixed point and the keys sit at frames 2, 5 and 8. At one and a half the time
// goes 1.5, 3, 4.5, 6, 7.5, 9, so no step lands on a key: steps 2, 4 and 6 must fire the keys they
// passed.
const EventCase kEvents[] = {
    {"SpeedOne", 0x10000, {0, 2, 2, 2, 3, 3, 3, 4, 4}},
    {"SpeedOneAndAHalfStillFiresEveryKey", 0x18000, {0, 2, 2, 3, 3, 4}},
    {"DoubleSpeed", 0x20000, {2, 2, 3, 4}},
};

class EventTest : public AnmTest, public testing::WithParamInterface<EventCase> {};

// The child's track runs to 50 and has no limit, so within these few steps a child changes only
// when a later key replaces it.
TEST_P(EventTest, EveryPassedKeySpawnsItsChild) {
    LoadSlot(10, {Spawning({{2, 2, 0, -1}, {5, 3, 0, -1}, {8, 4, 0, -1}}, {{0, 1}, {50, 5}})});
    clsAnimPlayManager* manager = anmCreatePlayManager();
    manager->screenMode = 1;
    manager->speed = GetParam().speed;
    manager->mSetAnimation(kEntry, 1, 255, 255);
    ASSERT_EQ(manager->mPlay(0), 1);
    std::vector<int32_t> seen;
    for (size_t i = 0; i < GetParam().childAnimAfterStep.size(); ++i) {
        anmStepAll();
        const clsAnimPlayItem* child = manager->item->mFirstChild();
        EXPECT_LE(ChildCount(manager->item), 1) << "a new spawn of the same track returns the old child";
        seen.push_back(child != nullptr ? child->mAnimId() : 0);
    }
    EXPECT_EQ(seen, GetParam().childAnimAfterStep);
}

INSTANTIATE_TEST_SUITE_P(Events, EventTest, testing::ValuesIn(kEvents),
                         [](const testing::TestParamInfo<EventCase>& info) { return info.param.name; });

using ChildTest = AnmTest;

// The child loops at 10 and the parent runs to 100, so only the limit can end the child, on step
// 31. The count of used items falling by one shows that the child's item was given back and the
// parent's kept.
TEST_F(ChildTest, AChildWithAFrameLimitOfThirtyEndsAfterThirtyFrames) {
    LoadSlot(10, {Spawning({{0, 2, 0, 30}}, {{0, 1}, {10, 2}})});
    clsAnimPlayManager* manager = Play(kEntry, 1);
    ASSERT_NE(manager->item, nullptr);
    ASSERT_NE(manager->item->mFirstChild(), nullptr) << "the key at the start frame spawns at once";
    const int32_t usedWithChild = g_AnmTableControl.items.mUsed;
    for (int32_t step = 1; step <= 30; ++step) {
        anmStepAll();
        ASSERT_NE(manager->item->mFirstChild(), nullptr) << step;
    }
    anmStepAll();
    EXPECT_EQ(manager->item->mFirstChild(), nullptr);
    EXPECT_EQ(g_AnmTableControl.items.mUsed, usedWithChild - 1);
}

// The key at frame 0 of animation 1 names animation 1. If it were obeyed, the child would meet the
// same key at its own start and spawn again without end.
TEST_F(ChildTest, ASpawnOfItsOwnAnimationIsRefused) {
    LoadSlot(10, {Spawning({{0, 1, 0, -1}}, {{0, 1}, {10, 2}})});
    clsAnimPlayManager* manager = Play(kEntry, 1);
    ASSERT_NE(manager->item, nullptr);
    EXPECT_EQ(manager->item->mFirstChild(), nullptr);
}

TEST_F(ChildTest, AStartFrameInTheKeyStartsTheChildLater) {
    LoadSlot(10, {Spawning({{0, 2, 7, -1}}, {{0, 1}, {50, 5}})});
    clsAnimPlayManager* manager = Play(kEntry, 1);
    ASSERT_NE(manager->item->mFirstChild(), nullptr);
    // Read before any step: the child is already at frame 7 of its own animation. The shift drops
    // the fraction bits.
    EXPECT_EQ(manager->item->mFirstChild()->time >> 16, 7);
}

// A seek to 50 stops at the end key's frame 10, while one to 4 is taken as it is, although it goes
// backwards.
TEST_F(ChildTest, SeekingBeyondTheLastControlKeyClampsToIt) {
    LoadSlot(10, {Controlled({{0, 1}, {10, 5}})});
    clsAnimPlayManager* manager = Play(kEntry, 1);
    manager->mRestart(50);
    EXPECT_EQ(manager->mGetFrame(), 10.0f);
    manager->mRestart(4);
    EXPECT_EQ(manager->mGetFrame(), 4.0f);
}

// The table holds two keys while both headers claim 30000. The control track still loops from 3 to
// 0 on its real keys, and the drawing root, which starts at key 1, reports the table's final index
// as its last key.
TEST_F(ChildTest, KeysNamedBeyondTheKeyTableAreNotThere) {
    AnmRecordDesc r = Controlled({{0, 1}, {3, 2}});
    r.headers[0].keyCount = 30000;
    r.headers[1] = {0, 0, 1, 30000};
    LoadSlot(10, {r});
    clsAnimPlayManager* manager = Play(kEntry, 1);
    std::vector<int32_t> frames;
    for (int i = 0; i < 5; ++i) {
        anmStepAll();
        frames.push_back(int32_t(manager->mGetFrame()));
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 3, 0, 1}));
    int32_t first = 0, last = 0;
    ASSERT_TRUE(manager->item->root->mKeyRange(&first, &last));
    EXPECT_EQ(last, 1);
}

// The two paused steps are dropped, not caught up: the first step after the pause gives 2, not 4.
TEST_F(ChildTest, PausingStopsTheTimeStep) {
    LoadSlot(10, {Controlled({{0, 1}, {10, 2}})});
    clsAnimPlayManager* manager = Play(kEntry, 1);
    anmStepAll();
    anmSetPaused(1);
    anmStepAll();
    anmStepAll();
    EXPECT_EQ(manager->mGetFrame(), 1.0f);
    anmSetPaused(0);
    anmStepAll();
    EXPECT_EQ(manager->mGetFrame(), 2.0f);
}

// A conditional loop counts as a hold here: from 0 the next such key is at 4, which gives 5, and
// from 5 it is the one at 9, which gives 10.
TEST_F(ChildTest, SkipToHoldMovesPastTheNextHoldKey) {
    LoadSlot(10, {Controlled({{0, 1}, {4, 3}, {9, 4}, {12, 5}})});
    clsAnimPlayManager* manager = Play(kEntry, 1);
    manager->mSkipToHold();
    EXPECT_EQ(manager->mGetFrame(), 5.0f);
    manager->mSkipToHold();
    EXPECT_EQ(manager->mGetFrame(), 10.0f);
}

}  // namespace

}  // namespace anm_track_test
