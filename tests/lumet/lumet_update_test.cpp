// Effect player update: the timeline along loops, stops and ends; the node
// walk into draw nodes with node states, groups, nested animations, emitter
// slots and key events; the post-update's order and hit shapes.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gra/gra_frame_allocator.h"
#include "gra/gra_frame_heap.h"
#include "lumet/frame_block.h"
#include "lumet/hit_shape.h"
#include "lumet/lumet_mgr.h"
#include "lumet/player.h"
#include "tests/fixtures/lumet_writer.h"
#include "tests/lumet/lumet_update_fixture.h"

namespace {

using namespace Zant::Lumet;
using lumet_test::LumetUpdate;
using fixtures::LumetKeyDesc;
using fixtures::LumetMarkerDesc;
using fixtures::LumetNodeDesc;

// Gives the raw 16-byte marker records as the package writer lays them out, so the timeline can be
// tested without a player. Offsets in the block count from its start, while body lacks the first
// 16 bytes: block offset 44 is body[28], and the table offset read there also has 16 taken off.
std::vector<uint8_t> MarkerBytes(const std::vector<LumetMarkerDesc>& list) {
    fixtures::LumetAnimationDesc a;
    a.entries = {{1, 0, 0, list}};
    const std::vector<uint8_t> body = fixtures::LumetAnimationTablesBody(a);
    // The marker table sits at the block offset stored at block 44 (body 28).
    const uint32_t at = body[28] | body[29] << 8 | body[30] << 16 | uint32_t(body[31]) << 24;
    return std::vector<uint8_t>(body.begin() + (at - 16), body.begin() + (at - 16) + 16 * list.size());
}

// One call of advance. A negative time keeps the time the previous call left; zero or more sets it
// first.
struct Advance {
    float time;
    float step;
    uint8_t resume;
};

// The markers and calls come first, then the state expected after the last call; nothing is
// checked between calls.
struct TimelineCase {
    const char* name;
    std::vector<LumetMarkerDesc> markers;
    std::vector<Advance> advances;
    float time;
    int32_t loopCount;
    uint8_t stopped;
    uint8_t ended;
    uint8_t counter;  // loop counter of label 0 afterwards
};

class LumetTimelineAdvance : public ::testing::TestWithParam<TimelineCase> {};

TEST_P(LumetTimelineAdvance, EndsWhereTheMarkersSay) {
    const TimelineCase& c = GetParam();
    const std::vector<uint8_t> m = MarkerBytes(c.markers);
    CLumetTimeline t;
    t.reset();
    // The same timeline object goes through all the calls, so loop counters and the stopped state
    // carry over from one to the next.
    for (const Advance& a : c.advances) {
        if (a.time >= 0.0f) t.mTime = a.time;
        t.mStep = a.step;
        t.mResumeRequest = a.resume;
        t.advance(m.data(), static_cast<uint32_t>(c.markers.size()));
    }
    EXPECT_NEAR(t.mTime, c.time, 2e-3f);
    EXPECT_EQ(t.mLoopCount, c.loopCount);
    EXPECT_EQ(t.mStopped, c.stopped);
    EXPECT_EQ(t.mEnded, c.ended);
    EXPECT_EQ(t.mLoopCounters[0], c.counter);
}

// The first number of a marker is its time and the second its kind. As the cases below show, 1 is
// where a loop starts, 2 where it jumps back, 4 a stop, 8 the end and 16 a loop that repeats until
// resumed. The third number of a kind 2 marker is the loop's count, with 0 for endless.
const std::vector<LumetMarkerDesc> kLoopThree = {{0, 1, 0, 0}, {10, 2, 3, 0}, {30, 8, 0, 0}};
const std::vector<LumetMarkerDesc> kEndless = {{5, 1, 0, 0}, {20, 2, 0, 0}, {100, 8, 0, 0}};
const std::vector<LumetMarkerDesc> kStop = {{0, 0, 0, 0}, {10, 4, 0, 0}, {50, 8, 0, 0}};
const std::vector<LumetMarkerDesc> kWait = {{0, 1, 0, 0}, {10, 16, 0, 0}, {50, 8, 0, 0}};

INSTANTIATE_TEST_SUITE_P(
    Table, LumetTimelineAdvance,
    ::testing::Values(
        TimelineCase{"LoopThreeFirstArrivalJumps", kLoopThree, {{9.5f, 1, 0}}, 0.5f, 1, 0, 0, 1},
        TimelineCase{"LoopThreeThirdArrivalPasses", kLoopThree, {{9.5f, 1, 0}, {9.5f, 1, 0}, {9.5f, 1, 0}}, 10.5f, 2,
                     0, 0, 0},
        TimelineCase{"CarryPastTheLoopEnd", kEndless, {{19.0f, 2.5f, 0}}, 6.5f, 1, 0, 0, 0},
        TimelineCase{"StopHolds", kStop, {{9.5f, 1, 0}, {-1, 1, 0}}, 10.0f, 0, 1, 0, 0},
        TimelineCase{"ResumePassesTheStop", kStop, {{9.5f, 1, 0}, {-1, 1, 1}, {-1, 1, 0}}, 11.0f, 0, 0, 0, 0},
        TimelineCase{"EndStays", kStop, {{49.5f, 2, 0}, {-1, 3, 0}}, 50.0f, 0, 1, 1, 0},
        TimelineCase{"WaitLoopRepeats", kWait, {{9.5f, 1, 0}, {9.5f, 1, 0}}, 0.5f, 2, 0, 0, 0},
        TimelineCase{"WaitLoopResumed", kWait, {{9.5f, 1, 1}}, 10.5f, 0, 0, 0, 0},
        TimelineCase{"NaNStepIsDropped", kEndless, {{7.0f, std::numeric_limits<float>::quiet_NaN(), 0}}, 7.0f, 0, 0,
                     0, 0}),
    [](const ::testing::TestParamInfo<TimelineCase>& info) { return std::string(info.param.name); });

using lumet_test::Key;

// The end at 1000 lies far beyond the times used below, so neither a loop nor an end disturbs
// those tests.
const std::vector<LumetMarkerDesc> kLong = {{0, 0, 0, 0}, {1000, 8, 0, 0}};

// A node description gives id, first child, next sibling and keys, with -1 for no link. Node 10
// has its first key at time 10, so at time 5 it has neither draw node nor block, and its child
// hangs directly from block 0. At time 12 both nodes draw, which makes three blocks with the root.
TEST_F(LumetUpdate, ANodeBeforeItsFirstKeyDrawsNothingButItsChildrenDo) {
    fixtures::LumetAnimationDesc a;
    a.entries = {{1, 0, 0, kLong}};
    a.nodes = {LumetNodeDesc{10, 1, -1, {Key(10)}}, LumetNodeDesc{20, -1, -1, {Key(0)}}};
    load(a);
    frameAt(5);
    EXPECT_EQ(drawnIds(), std::vector<uint64_t>{20});
    ASSERT_EQ(player->blockCount(), 2);
    EXPECT_EQ(player->drawNode(0)->block->parent, player->block(0));
    frameAt(12);
    EXPECT_EQ(player->drawNodeCount(), 2);
    EXPECT_EQ(player->blockCount(), 3);
    // The time moved by one frame of speed 1.
    EXPECT_NEAR(player->mTimeline.mTime, 13.0f, 1e-4f);
}

// A node state is found by node id and its bases are added to the node's own values: priority 10 +
// 3 = 13, depth 2.0 + the player's 0.5 = 2.5. Node 42 comes first in the table, so its second
// place in the draw list shows that the list was sorted.
TEST_F(LumetUpdate, NodeStatesGivePriorityAndDepthBasesAndHide) {
    fixtures::LumetAnimationDesc a;
    a.entries = {{1, 0, 0, kLong}};
    LumetKeyDesc k = Key(0);
    k.priority = 3;
    a.nodes = {LumetNodeDesc{42, -1, 1, {k}}, LumetNodeDesc{0, -1, -1, {k}}};
    a.nodes[1].keys[0].hitKind = 1;  // registered without an id
    load(a);
    player->mZ = 0.5f;
    CLumetNodeState* s = player->nodeState(42);
    s->priorityBase = 10;
    s->depthBase = 2.0f;
    frameAt(1);
    ASSERT_EQ(player->drawNodeCount(), 2);
    // Sorted by priority: the anonymous node (3) before node 42 (13).
    EXPECT_EQ(player->drawNode(0)->nodeId, 0u);
    EXPECT_EQ(player->drawNode(1)->priority, 13);
    EXPECT_FLOAT_EQ(player->drawNode(1)->depth, 2.5f);
    EXPECT_FLOAT_EQ(player->drawNode(0)->depth, 0.5f);
    // Hiding does not take the node out of the list; it stays in its sorted place with the flag
    // set.
    s->hidden = 1;
    frameAt(1);
    EXPECT_EQ(player->drawNode(1)->hidden, 1);
}

// Twelve siblings in one chain give twelve draw nodes, and thirteen blocks because the root has
// one too. Both entries start at node 0 but differ in their third field, 0 and 3, and must end
// with the same count.
TEST_F(LumetUpdate, DrawAndBlockListsGrowPastTheirHint) {
    fixtures::LumetAnimationDesc a;
    a.entries = {{1, 0, 0, kLong}, {2, 0, 3, kLong}};
    // More nodes than either capacity: the list grows rather than overflow.
    for (int i = 0; i < 12; ++i) a.nodes.push_back(LumetNodeDesc{uint64_t(100 + i), -1, int16_t(i < 11 ? i + 1 : -1), {Key(0)}});
    load(a);
    frameAt(0);
    EXPECT_EQ(player->drawNodeCount(), 12);
    EXPECT_EQ(player->mBlockList.count, 13);
    EXPECT_GE(player->mDrawList.capacity, 12);
    ASSERT_TRUE(player->play(2, false, true));
    // Done by hand instead of through frameAt, which would overwrite the time set by play and
    // advance it. A step of 0 still has to build the full draw list.
    g_GraFrameAllocator->reset(true);
    LumetRefreshFrameBlocks();
    player->update(0.0f);
    EXPECT_EQ(player->drawNodeCount(), 12);
}

// Following the links alone would never finish, so the walk needs a bound of its own. The test
// fixes only the limits, at least one draw node and at most 8192, not the exact number.
TEST_F(LumetUpdate, ACycleInTheNodeTableEndsTheWalk) {
    fixtures::LumetAnimationDesc a;
    a.entries = {{1, 0, 0, kLong}};
    a.nodes = {LumetNodeDesc{1, 0, 0, {Key(0)}}};  // its own child and sibling
    load(a);
    frameAt(0);
    EXPECT_GT(player->drawNodeCount(), 0);
    EXPECT_LE(player->drawNodeCount(), 8192);
}

// A group record pairs a selection value with a resource: {77, 2} leads to resource 2, the emitter
// "em". The first frame enters the group in mGroupSelections with value 0, which matches no
// record, and the test then edits that single entry to switch the emitter on and off.
TEST_F(LumetUpdate, GroupsResolveByTheirSelectionToEmitterSlots) {
    fixtures::LumetAnimationDesc a;
    a.entries = {{1, 0, 0, kLong}};
    LumetKeyDesc k = Key(0);
    k.resource = 1;        // the group
    k.params[0] = 1;       // loop the emitter
    k.params[4] = 50;      // time scale 0.5
    k.params[5] = 200;     // rate scale 2
    a.nodes = {LumetNodeDesc{0, -1, -1, {k}}};
    fixtures::LumetEmitterDesc e;
    e.rate = 10;
    load(a, {{"grp", fixtures::kLumetBlockGroup, fixtures::LumetGroupRecordsBody({{77, 2}})},
             {"em", fixtures::kLumetBlockEmitter, fixtures::LumetEmitterRecordsBody({e}, 2.0f)}});
    frameAt(0);
    EXPECT_EQ(player->drawNodeCount(), 0);  // selection 0: no resource
    EXPECT_TRUE(player->mAttached.empty());
    EXPECT_EQ(player->mGroupSelections.size(), 1u);
    player->mGroupSelections.begin()->second = 77;
    frameAt(0);
    ASSERT_EQ(player->mAttached.size(), 1u);
    const LumetEmitterSlot& slot = player->mAttached.begin()->second;
    EXPECT_EQ(slot.emitter->mState, 1);
    EXPECT_EQ(slot.emitter->mLoopMode, 2u);
    EXPECT_FLOAT_EQ(slot.emitter->mTimeScale, 0.5f);
    EXPECT_FLOAT_EQ(slot.emitter->mRateScale, 2.0f);
    EXPECT_EQ(slot.emitter->mSkipUpdate, 1);
    EXPECT_EQ(player->drawNodeCount(), 1);
    // The selection goes: the emitter is detached and stopping.
    CLumetEfctPlayer* emitter = slot.emitter;
    // The emitter pointer was copied out of the slot beforehand, because the next frame removes
    // the map entry that the slot reference points into.
    player->mGroupSelections.begin()->second = 0;
    frameAt(0);
    EXPECT_TRUE(player->mAttached.empty());
    ASSERT_EQ(player->mDetached.size(), 1u);
    EXPECT_EQ(emitter->mState, 2);
    // Stopping all emitters also gives up the detached ones, which brings the reference count down
    // to 0.
    player->stopAllEmitters();
    EXPECT_TRUE(player->mDetached.empty());
    EXPECT_EQ(emitter->mRefCount.load(), 0);
}

// A global, because the hook is a plain function pointer and can carry no state of its own. The
// test clears it before use.
std::vector<std::string> g_Events;
int32_t RecordEvent(const char* text, CLumetPlayer*) {
    g_Events.emplace_back(text);
    return 0;
}

// An event fires when the current key changes, not on each frame spent on it: times 0, 1 and 2
// give a single "boom". Going back to time 0 reaches the first key anew and fires it again. The
// third key is given no text and adds nothing.
TEST_F(LumetUpdate, KeyEventsFireOncePerKeyReached) {
    fixtures::LumetAnimationDesc a;
    a.entries = {{1, 0, 0, kLong}};
    // Event texts are byte offsets into this block: "boom" and its terminator take 5 bytes, so
    // "bang" starts at 5. The terminator is appended as a character, since a string literal would
    // be cut there.
    a.texts = std::string("boom") + '\0' + "bang";
    LumetKeyDesc k0 = Key(0), k1 = Key(5), k2 = Key(9);
    k0.eventText = 0;
    k1.eventText = 5;
    a.nodes = {LumetNodeDesc{0, -1, -1, {k0, k1, k2}}};
    load(a);
    g_Events.clear();
    player->mKeyEventHook = RecordEvent;
    for (float t : {0.0f, 1.0f, 2.0f, 5.0f, 6.0f, 9.0f, 10.0f, 0.0f}) frameAt(t);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"boom", "bang", "boom"}));
}

// Entry 1 starts at node 0 and walks nodes 0 and 3; entry 2 starts at node 1 and walks nodes 1 and
// 2. Node 0 therefore plays nodes 1 and 2 as a nested animation, while node 3 asks for entry 1,
// which is already playing, and adds neither a draw node nor a sub-animation.
TEST_F(LumetUpdate, NestedAnimationsPlayAsOneBlockAndNeverThemselves) {
    fixtures::LumetAnimationDesc a;
    a.entries = {{1, 0, 0, kLong}, {2, 1, 0, kLong}};
    LumetKeyDesc nest = Key(0, 0, 0);  // P2 and P3 0: keep the nested time, sort as one block
    nest.resource = 0;  // this animation resource, entry 2
    nest.params[0] = 2;
    nest.priority = 7;
    LumetKeyDesc self = nest;
    self.params[0] = 1;  // its own animation: not started
    LumetKeyDesc inner1 = Key(0), inner2 = Key(0);
    inner1.priority = 9;
    inner2.priority = -9;
    a.nodes = {LumetNodeDesc{0, -1, 3, {nest}}, LumetNodeDesc{301, -1, 2, {inner1}}, LumetNodeDesc{302, -1, -1, {inner2}},
               LumetNodeDesc{0, -1, -1, {self}}};
    load(a);
    frameAt(0);
    // Priority -9 puts 302 before 301 within the nested animation. Both then carry the outer key's
    // 7 in place of their own values, so the outer sort cannot pull them apart.
    ASSERT_EQ(player->drawNodeCount(), 2);
    EXPECT_EQ(player->mSubAnims.size(), 1u);
    // Sorted inside, then all at the key's priority offset.
    EXPECT_EQ(player->drawNode(0)->nodeId, 302u);
    EXPECT_EQ(player->drawNode(1)->nodeId, 301u);
    EXPECT_EQ(player->drawNode(0)->priority, 7);
    EXPECT_NE(player->drawNode(0)->context, nullptr);
    const CLumetSubAnim& sub = player->mSubAnims.begin()->second;
    EXPECT_NEAR(sub.time, 1.0f, 1e-4f);  // advanced with the player's step
}

// Shapes come from keys with a hit kind, and a node with an id also reports its position: the
// player's x of 100 plus the key's 30 gives 130. Group 20 sets no bit in the mask, though its
// shape is still made, so the mask alone does not tell how many shapes there are.
TEST_F(LumetUpdate, PostUpdateMakesHitShapesAndFillsNodeStates) {
    fixtures::LumetAnimationDesc a;
    a.entries = {{1, 0, 0, kLong}};
    LumetKeyDesc q = Key(0, 4, 4), c = Key(0, 6, 6);
    q.hitKind = 1;
    q.hitGroup = 2;
    c.hitKind = 2;
    c.hitGroup = 20;
    c.value[0] = 30;
    a.nodes = {LumetNodeDesc{5, -1, 1, {q}}, LumetNodeDesc{6, -1, -1, {c}}};
    load(a);
    player->mX = 100;
    frameAt(0);
    int32_t shapes = 0;
    for (const CLumetHitShape* s = player->mHitShapes.first; s != nullptr; s = s->next) ++shapes;
    EXPECT_EQ(shapes, 2);
    EXPECT_EQ(player->mHitShapes.groupMask, 1u << 2);
    EXPECT_FLOAT_EQ(player->nodeState(6)->outPosition[0], 130.0f);
    EXPECT_EQ(LumetHitShapesInUse(), 2);
    // The switch takes effect at the next frame, which also returns the shapes of the frame before
    // to the pool.
    player->mHitShapesDisabled = 1;
    frameAt(0);
    EXPECT_EQ(LumetHitShapesInUse(), 0);
}

}  // namespace
