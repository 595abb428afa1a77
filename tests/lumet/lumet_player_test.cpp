// The effect manager's packages by id, its player and emitter pools, player
// lifetime and reset defaults, and the timeline seek over marker lists.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "core/system_frame.h"
#include "lumet/lumet.h"
#include "lumet/lumet_mgr.h"
#include "lumet/package.h"
#include "lumet/efct_player.h"
#include "lumet/player.h"
#include "tests/fixtures/lumet_writer.h"

namespace {

using namespace Zant::Lumet;

// Builds small effect packages in memory, feeds them to a manager and checks what lookups, pools,
// players and emitters report. Put32 and Markers write little-endian records, AnimationWithEntries
// wraps them in an animation block, and the fixture's SetUp makes the image that cases pass to
// insertPackageImage before creating players from it. The seek and lookup cases need no manager
// and run the timeline directly on marker bytes.
void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// In the seek cases kind 1 opens a loop, kind 2 jumps back and kind 8 ends the timeline; repeat is
// the number of passes, with 0 for endless.
struct MarkerDesc {
    int32_t frame;
    uint32_t kind;
    uint16_t repeat;
    uint16_t label;
};

std::vector<uint8_t> Markers(const std::vector<MarkerDesc>& list) {
    // A record takes 16 bytes: frame at 0, kind at 4, repeat at 8, label at 10, the rest zero.
    // Only the label's low byte is written, so labels must stay below 256.
    std::vector<uint8_t> out(16 * list.size(), 0);
    for (size_t i = 0; i < list.size(); ++i) {
        Put32(&out, 16 * i, static_cast<uint32_t>(list[i].frame));
        Put32(&out, 16 * i + 4, list[i].kind);
        out[16 * i + 8] = static_cast<uint8_t>(list[i].repeat);
        out[16 * i + 9] = static_cast<uint8_t>(list[i].repeat >> 8);
        out[16 * i + 10] = static_cast<uint8_t>(list[i].label);
    }
    return out;
}

// An animation block body with entries {id, marker count, first marker} and
// a marker table: entries at block offset 84, markers after them.
std::vector<uint8_t> AnimationWithEntries(const std::vector<std::array<uint16_t, 3>>& entries,
                                          const std::vector<MarkerDesc>& markers) {
    // The body lacks the block's first 16 bytes, so block offset n is body index n - 16. The
    // offsets stored in the header still count from the block's start.
    std::vector<uint8_t> body = fixtures::LumetAnimationBody({});
    const size_t entriesAt = 84;
    const size_t markersAt = entriesAt + 16 * entries.size();
    // With two entries and three markers the markers start at block offset 84 + 32 = 116, and the
    // body becomes 116 - 16 + 48 = 148 bytes long.
    body.resize(markersAt - 16 + 16 * markers.size(), 0);
    body[8 - 0] = static_cast<uint8_t>(entries.size());  // header offset 8 = block 24 = body 8
    Put32(&body, 40 - 16, entriesAt);
    Put32(&body, 44 - 16, static_cast<uint32_t>(markersAt));
    for (size_t i = 0; i < entries.size(); ++i) {
        for (int f = 0; f < 3; ++f) {
            body[entriesAt - 16 + 16 * i + 2 * f] = static_cast<uint8_t>(entries[i][f]);
            body[entriesAt - 16 + 16 * i + 2 * f + 1] = static_cast<uint8_t>(entries[i][f] >> 8);
        }
    }
    const std::vector<uint8_t> m = Markers(markers);
    // Without markers the body ends at markersAt - 16, so taking that element's address would
    // index past the end.
    if (!m.empty()) std::memcpy(&body[markersAt - 16], m.data(), m.size());
    return body;
}

// Every manager case runs with 0, 1 and 2 worker threads.
class LumetMgrTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        fixtures::LumetPackageDesc desc;
        // Animation 1 has three markers, the last at frame 120; animation 4 has none. Block order
        // matters too, since resource index 0 must be the animation.
        desc.typed = {{"fx", fixtures::kLumetBlockAnimation,
                       AnimationWithEntries({{1, 3, 0}, {4, 0, 0}}, {{0, 1, 0, 0}, {10, 2, 3, 0}, {120, 8, 0, 0}})},
                      {"emit", fixtures::kLumetBlockEmitter, fixtures::LumetEmitterBody({})}};
        bytes = fixtures::WriteLumetPackage(desc);
        // The 4 gives the player and emitter pools four slots each, which the pool cases count on;
        // the test parameter is the number of worker threads.
        mgr = new CLumetMgr(0x40000, 4, 256, GetParam());
    }
    void TearDown() override { delete mgr; }

    std::vector<uint8_t> bytes;
    CLumetMgr* mgr = nullptr;
};

TEST_P(LumetMgrTest, PackagesLoadLookUpAndUnloadById) {
    EXPECT_FALSE(mgr->isPackageLoaded(7));
    ASSERT_TRUE(mgr->insertPackageImage(7, bytes.data(), bytes.size(), false, 1));
    EXPECT_TRUE(mgr->isPackageLoaded(7));
    EXPECT_FALSE(mgr->isPackageLoaded(-7));
    EXPECT_NE(mgr->findAnimation(7, MakeLumetResourceId("fx")), nullptr);
    EXPECT_EQ(mgr->findAnimation(7, MakeLumetResourceId("nope")), nullptr);
    EXPECT_EQ(mgr->findAnimation(8, MakeLumetResourceId("fx")), nullptr);
    EXPECT_NE(mgr->findEmitter(7, MakeLumetResourceId("emit")), nullptr);
    // The image holds two resources, so only indices 0 and 1 are valid; one step outside on either
    // side gives null.
    EXPECT_EQ(mgr->getResource(7, -1), nullptr);
    EXPECT_EQ(mgr->getResource(7, 2), nullptr);
    EXPECT_EQ(mgr->getResource(7, 0), mgr->findAnimation(7, MakeLumetResourceId("fx")));
    // None of these three calls takes package 7 away, not even unloadAllResources: the id still
    // counts as loaded afterwards.
    mgr->updatePackages();
    mgr->clearAllHolds();
    mgr->unloadAllResources();
    mgr->unloadPackage(3);  // never loaded: nothing changes
    EXPECT_TRUE(mgr->isPackageLoaded(7));
    mgr->unloadPackage(7);
    EXPECT_FALSE(mgr->isPackageLoaded(7));
    EXPECT_EQ(mgr->findAnimation(7, MakeLumetResourceId("fx")), nullptr);
}

TEST_P(LumetMgrTest, DamagedPackageIsRefusedAndTheIdStaysUnloaded) {
    // The word at byte 32 now lies 100 beyond the image's length, so the load must fail and leave
    // the id unloaded.
    Put32(&bytes, 32, static_cast<uint32_t>(bytes.size() + 100));
    EXPECT_FALSE(mgr->insertPackageImage(2, bytes.data(), bytes.size(), false, 1));
    EXPECT_FALSE(mgr->isPackageLoaded(2));
    EXPECT_FALSE(mgr->loadPackage(2, "no/such/file.bin", true, 1));
}

TEST_P(LumetMgrTest, PoolHandsOutTheLastSlotFirstAndReusesReturnedSlots) {
    const CLumetPlayer* slots = mgr->playerPool().slots;
    CLumetPlayer* first = mgr->createPlayer(0, 0);
    ASSERT_EQ(first, &slots[3]);
    CLumetPlayer* second = mgr->createPlayer(0, 0);
    EXPECT_EQ(second, &slots[2]);
    EXPECT_EQ(mgr->playerPool().firstActive(), second);
    EXPECT_EQ(mgr->playerPool().activeCount, 2);
    // This was the only reference, so the slot goes back at once: the active count falls to 1, the
    // peak keeps 2, and the next creation gets this same slot.
    CLumetPlayer::release(first);
    EXPECT_EQ(mgr->playerPool().activeCount, 1);
    EXPECT_EQ(mgr->playerPool().peakCount, 2);
    EXPECT_EQ(mgr->createPlayer(0, 0), first);
    // Every slot taken: the next creation has no slot and gives null.
    EXPECT_NE(mgr->createPlayer(0, 0), nullptr);
    EXPECT_NE(mgr->createPlayer(0, 0), nullptr);
    EXPECT_EQ(mgr->createPlayer(0, 0), nullptr);
    EXPECT_EQ(mgr->playerPool().activeCount, 4);
}

TEST_P(LumetMgrTest, LastReleaseResetsToDefaultsAndDropsTheHolder) {
    ASSERT_TRUE(mgr->insertPackageImage(1, bytes.data(), bytes.size(), false, 0));
    mgr->setPlayerDefaults(0, 1);
    CLumetPlayer* player = mgr->createPlayer(1, MakeLumetResourceId("fx"));
    ASSERT_NE(player, nullptr);
    EXPECT_NE(player->mAnimation, nullptr);
    EXPECT_TRUE(player->mHolder);
    EXPECT_EQ(player->mDrawImmediately, 1);
    player->mScaleX = 3.0f;
    player->mColour[1] = 0.5f;
    player->mVisible = 0;
    player->mDrawMask = 2;
    // createPlayer gave the first reference and this adds a second, so only the second release
    // below returns the player to the pool.
    CLumetPlayer::addRef(player);
    CLumetPlayer::release(player);
    EXPECT_EQ(player->mScaleX, 3.0f);  // another reference remains
    EXPECT_EQ(mgr->playerPool().activeCount, 1);
    // A weak pointer does not keep the holder alive, so it can show that the release dropped the
    // last owner.
    std::weak_ptr<CResourceHolder> holder = player->mHolder;
    CLumetPlayer::release(player);
    // Reading the player after its last release is valid because the pool owns the slot and resets
    // it instead of freeing it.
    EXPECT_EQ(player->mScaleX, 1.0f);
    EXPECT_EQ(player->mColour[1], 1.0f);
    EXPECT_EQ(player->mVisible, 1);
    EXPECT_EQ(player->mDrawMask, 0xFFFFFFFFu);
    EXPECT_TRUE(holder.expired());
    EXPECT_EQ(mgr->playerPool().activeCount, 0);
    EXPECT_EQ(mgr->playerPool().firstFree(), player);
    CLumetPlayer::release(nullptr);
}

// Players and emitters keep what they use through their holders: the id is
// unloaded (or loaded again) at once, the old package lives on until the
// last holder of its resources goes. Drawing after it is covered by the
// device tests.
TEST_P(LumetMgrTest, AnUnloadedOrReplacedPackageLivesUntilItsLastHolderGoes) {
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "unloaded");
        ASSERT_TRUE(mgr->insertPackageImage(1, bytes.data(), bytes.size(), false, 1));
        // This pointer stays valid after the id is gone, because the player and emitter created
        // next hold the package's resources.
        CLumetPackage* old = mgr->findPackage(1);
        CLumetPlayer* player = mgr->createPlayer(1, MakeLumetResourceId("fx"));
        CLumetEfctPlayer* emitter = mgr->createEmitter(1, MakeLumetResourceId("emit"));
        ASSERT_NE(player->mAnimation, nullptr);
        ASSERT_NE(emitter->mResource, nullptr);
        ASSERT_TRUE(emitter->mHolder);
        if (replace) {
            ASSERT_TRUE(mgr->insertPackageImage(1, bytes.data(), bytes.size(), false, 1));
            // The old package is still alive here, so the new one cannot have taken its address
            // and the comparison means something.
            EXPECT_NE(mgr->findPackage(1), old);
        } else {
            mgr->unloadPackage(1);
            EXPECT_FALSE(mgr->isPackageLoaded(1));
        }
        EXPECT_EQ(player->mAnimation->mPackage, old);
        EXPECT_EQ(emitter->mResource->mPackage, old);
        EXPECT_TRUE(player->play(1, false, true)) << "the player goes on with its animation";
        std::weak_ptr<CResourceHolder> playerHolder = player->mHolder;
        CLumetPlayer::release(player);
        CLumetEfctPlayer::release(emitter);
        EXPECT_TRUE(playerHolder.expired());
        mgr->unloadPackage(1);
    }
    // The manager's end with a player still holding an unloaded package's
    // resources is clean too.
    ASSERT_TRUE(mgr->insertPackageImage(1, bytes.data(), bytes.size(), false, 1));
    // This player is never released: TearDown deletes the manager while it still has its holder.
    CLumetPlayer* kept = mgr->createPlayer(1, MakeLumetResourceId("fx"));
    ASSERT_TRUE(kept->mHolder);
    mgr->unloadPackage(1);
}

TEST_P(LumetMgrTest, MissingPackageOrAnimationGivesAPlayerWithoutResource) {
    // Package 9 was never loaded. The player still takes a slot, so callers get an object whose
    // play returns false, not a null pointer.
    CLumetPlayer* player = mgr->createPlayer(9, MakeLumetResourceId("fx"));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->mAnimation, nullptr);
    EXPECT_FALSE(player->mHolder);
    EXPECT_FALSE(player->play(1, false, true));
    EXPECT_EQ(player->mAnimationNumber, 0);
    CLumetPlayer::release(player);
}

TEST_P(LumetMgrTest, PlayKeepsTimeModuloTheLastMarkerAndSetFrameAppliesMarkers) {
    ASSERT_TRUE(mgr->insertPackageImage(1, bytes.data(), bytes.size(), false, 0));
    CLumetPlayer* player = mgr->createPlayer(1, MakeLumetResourceId("fx"));
    ASSERT_TRUE(player->play(1, false, true));
    EXPECT_EQ(player->mAnimationNumber, 1);
    // The last marker is at frame 120, so playing again with the time kept wraps 250 to 250 - 2 x
    // 120 = 10.
    player->mTimeline.mTime = 250.0f;
    player->mTimeline.mStep = 2.0f;
    ASSERT_TRUE(player->play(1, true, true));
    EXPECT_FLOAT_EQ(player->mTimeline.mTime, 10.0f);
    EXPECT_FLOAT_EQ(player->mTimeline.mStep, 2.0f);
    // The package has entries 1 and 4 only. Asking for 2 fails and also clears the number that was
    // playing.
    EXPECT_FALSE(player->play(2, false, true));
    EXPECT_EQ(player->mAnimationNumber, 0);
    ASSERT_TRUE(player->play(1, false, true));
    player->setFrame(120);
    EXPECT_EQ(player->mTimeline.mEnded, 1);
    EXPECT_EQ(player->mTimeline.mStopped, 1);
    CLumetPlayer::release(player);
}

TEST_P(LumetMgrTest, FinishedEmittersGoBackAfterTheirLastReference) {
    // Package 1 is not loaded in this case, yet an emitter is still handed out, so slot handling
    // is checked without resources.
    CLumetEfctPlayer* a = mgr->createEmitter(1, MakeLumetResourceId("emit"));
    CLumetEfctPlayer* b = mgr->createEmitter(1, MakeLumetResourceId("emit"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    b->mLiveParticles = 5;
    CLumetEfctPlayer::release(a);
    CLumetEfctPlayer::release(b);
    // The last release only changes the state; the slot stays in the active list until
    // returnFinishedEmitters collects it.
    EXPECT_EQ(a->mState, 2);
    mgr->returnFinishedEmitters();
    EXPECT_EQ(mgr->emitterPool().activeCount, 1);  // b still has live particles
    EXPECT_EQ(mgr->emitterPool().firstFree(), a);
    b->mVisible = 0;
    mgr->returnFinishedEmitters();
    EXPECT_EQ(mgr->emitterPool().activeCount, 0);
}

// GoogleTest ties an instantiation to its suite by name when tests are registered at start, so the
// cases defined below this line also run with each worker count.
INSTANTIATE_TEST_SUITE_P(Workers, LumetMgrTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Workers" + std::to_string(info.param);
                         });

TEST_P(LumetMgrTest, EmitterSlotsComeLastFirstAndAnEmptyPoolGivesNull) {
    const CLumetEfctPlayer* slots = mgr->emitterPool().slots;
    CLumetEfctPlayer* taken[4];
    for (int i = 0; i < 4; ++i) {
        taken[i] = mgr->createEmitter(1, MakeLumetResourceId("emit"));
        EXPECT_EQ(taken[i], &slots[3 - i]);
    }
    // No slot left: the caller skips the effect.
    EXPECT_EQ(mgr->createEmitter(1, MakeLumetResourceId("emit")), nullptr);
    EXPECT_EQ(mgr->takeEmitterSlot(), nullptr);
    EXPECT_EQ(mgr->emitterPool().activeCount, 4);
    // After the sweep this is the only free slot, so the next emitter must land in it. taken[1]
    // then has a new reference, and the loop below can release each entry once.
    CLumetEfctPlayer::release(taken[1]);
    mgr->returnFinishedEmitters();
    EXPECT_EQ(mgr->createEmitter(1, MakeLumetResourceId("emit")), taken[1]);
    for (CLumetEfctPlayer* e : taken) CLumetEfctPlayer::release(e);
    mgr->returnFinishedEmitters();
    EXPECT_EQ(mgr->emitterPool().activeCount, 0);
    EXPECT_EQ(mgr->emitterPool().peakCount, 4);
}

TEST_P(LumetMgrTest, TheFrameStepReturnsEmittersNobodyReferences) {
    // UpdateLumet reaches the manager through this global. It must be null again before TearDown
    // deletes the manager, or it would point at freed memory.
    g_LumetMgr = mgr;
    CLumetEfctPlayer* kept = mgr->createEmitter(1, MakeLumetResourceId("emit"));
    CLumetEfctPlayer* dropped = mgr->createEmitter(1, MakeLumetResourceId("emit"));
    CLumetEfctPlayer::release(dropped);
    EXPECT_EQ(mgr->emitterPool().activeCount, 2);  // stopped, still in the active list
    // The flag is global. Left set, it would make later UpdateLumet calls leave their emitters
    // untouched.
    g_QuitRequested.store(true);
    UpdateLumet();  // shutting down: nothing is touched
    EXPECT_EQ(mgr->emitterPool().activeCount, 2);
    g_QuitRequested.store(false);
    UpdateLumet();
    EXPECT_EQ(mgr->emitterPool().activeCount, 1);
    EXPECT_EQ(mgr->emitterPool().firstActive(), kept);
    EXPECT_EQ(mgr->emitterPool().firstFree(), dropped);
    CLumetEfctPlayer::release(kept);
    UpdateLumet();
    EXPECT_EQ(mgr->emitterPool().activeCount, 0);
    g_LumetMgr = nullptr;
}

// With markers present, t counts from the first marker's frame: a list starting at frame 10 and t
// = 25 lead to time 35.
struct SeekCase {
    const char* name;
    std::vector<MarkerDesc> markers;
    float t;
    float time;
    bool ended;
};

class LumetSeek : public ::testing::TestWithParam<SeekCase> {};

TEST_P(LumetSeek, EndsAtTheExpectedTime) {
    const SeekCase& c = GetParam();
    const std::vector<uint8_t> markers = Markers(c.markers);
    CLumetTimeline timeline;
    timeline.reset();
    timeline.seek(c.t, markers.empty() ? nullptr : markers.data(), static_cast<uint32_t>(c.markers.size()));
    EXPECT_FLOAT_EQ(timeline.mTime, c.time);
    EXPECT_EQ(timeline.mEnded != 0, c.ended);
}

// RepeatThreeTwoJumps goes back twice at frame 10, so 25 becomes 15 and then 5.
// RepeatTwoPassesToTheLast goes back once, 45 to 35, and has ended past the last marker at 30 but
// keeps 35. EndMarkerStops meets its kind 8 marker before the last one and is held at 5.
// LoopWithoutStartJumpsToFirst begins at 2, so t = 9 reaches 11; the jump at 6 returns to 2 with 5
// left, giving 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, LumetSeek,
    ::testing::Values(
        SeekCase{"NoMarkers", {}, 17.5f, 17.5f, false},
        SeekCase{"RepeatThreeTwoJumps", {{0, 1, 0, 0}, {10, 2, 3, 0}, {30, 8, 0, 0}}, 25, 5, false},
        SeekCase{"EndlessLoop", {{0, 1, 0, 0}, {10, 2, 0, 0}, {30, 8, 0, 0}}, 25, 5, false},
        SeekCase{"RepeatTwoPassesToTheLast", {{0, 1, 0, 0}, {10, 2, 2, 0}, {30, 8, 0, 0}}, 45, 35, true},
        SeekCase{"EndMarkerStops", {{0, 0, 0, 0}, {5, 8, 0, 0}, {30, 4, 0, 0}}, 25, 5, true},
        SeekCase{"ZeroLengthEndlessLoopCountsAsPassed", {{10, 1, 0, 0}, {10, 2, 0, 0}, {30, 8, 0, 0}}, 25, 35, true},
        SeekCase{"LoopWithoutStartJumpsToFirst", {{2, 0, 0, 0}, {6, 2, 2, 1}, {40, 8, 0, 0}}, 9, 7, false},
        SeekCase{"LabelBeyondCountersPasses", {{0, 1, 0, 9}, {10, 2, 0, 9}, {30, 8, 0, 0}}, 25, 25, false},
        SeekCase{"UnsortedMarkersStillEnd", {{0, 1, 0, 0}, {50, 0, 0, 0}, {10, 2, 0, 0}, {60, 8, 0, 0}}, 500, 50, false}),
    [](const ::testing::TestParamInfo<SeekCase>& info) { return std::string(info.param.name); });

TEST(LumetLookup, FindsTheMarkerInEffect) {
    const std::vector<uint8_t> m = Markers({{5, 1, 2, 3}, {10, 4, 0, 1}, {20, 8, 7, 2}});
    struct Case {
        int32_t f;
        uint32_t kind;
        uint16_t label;
    };
    // A frame right on a marker reports its kind. Between markers the kind is 0 but the label
    // passed last stays, so 7 gives label 3. Before the first marker both are 0, and past the end
    // the last marker's kind and label hold.
    const Case cases[] = {{0, 0, 0}, {5, 1, 3}, {7, 0, 3}, {10, 4, 1}, {19, 0, 1}, {20, 8, 2}, {99, 8, 2}};
    for (const Case& c : cases) {
        const LumetLookup r = CLumetTimeline::lookupInList(m.data(), 3, c.f);
        EXPECT_EQ(r.kind, c.kind) << c.f;
        EXPECT_EQ(r.label, c.label) << c.f;
        EXPECT_NE(r.marker, nullptr) << c.f;
    }
    EXPECT_EQ(CLumetTimeline::lookupInList(nullptr, 0, 3).marker, nullptr);
}

}  // namespace

namespace {

using namespace Zant::Lumet;

class LumetWorkers : public ::testing::TestWithParam<int> {};

TEST_P(LumetWorkers, EveryActivePlayerAndEmitterIsSteppedOncePerHandOff) {
    std::unique_ptr<CLumetMgr> owner(new CLumetMgr(0x40000, 8, 256, GetParam()));
    CLumetMgr& mgr = *owner;
    EXPECT_EQ(mgr.workerCount(), GetParam());
    // The players play an animation: an update without one does nothing.
    fixtures::LumetPackageDesc desc;
    desc.typed = {{"fx", fixtures::kLumetBlockAnimation, AnimationWithEntries({{1, 1, 0}}, {{100, 8, 0, 0}})}};
    const std::vector<uint8_t> bytes = fixtures::WriteLumetPackage(desc);
    ASSERT_TRUE(mgr.insertPackageImage(1, bytes.data(), bytes.size(), false, 0));
    CLumetPlayer* players[3];
    for (CLumetPlayer*& p : players) {
        p = mgr.createPlayer(1, MakeLumetResourceId("fx"));
        ASSERT_TRUE(p->play(1, false, true));
    }
    players[2]->mStandAlone = 1;
    CLumetEfctPlayer* emitters[3];
    for (CLumetEfctPlayer*& e : emitters) e = mgr.createEmitter(0, 0);
    emitters[1]->mSkipUpdate = 1;
    for (int frame = 1; frame <= 3; ++frame) {
        players[0]->mNeedsPostUpdate = 1;
        mgr.updatePlayers(0.016666668f);
        EXPECT_EQ(players[0]->mUpdatedThisFrame, 1);
        EXPECT_EQ(players[1]->mUpdatedThisFrame, 1);
        EXPECT_EQ(players[2]->mUpdatedThisFrame, 0);
        // The seconds hold the latest step, not a sum, so the value is the same in all three
        // rounds.
        EXPECT_FLOAT_EQ(players[0]->mTimeline.mSeconds, 0.016666668f);
        // The count grows by exactly one per call: an emitter stepped by two workers would show 2
        // in the first round, a missed one 0.
        EXPECT_EQ(emitters[0]->mUpdateCount, frame);
        EXPECT_EQ(emitters[1]->mUpdateCount, 0);
        EXPECT_EQ(emitters[2]->mUpdateCount, frame);
        mgr.postUpdatePlayers();
        EXPECT_EQ(players[0]->mUpdatedThisFrame, 0);
        EXPECT_EQ(players[0]->mNeedsPostUpdate, 0);
    }
    for (CLumetPlayer* p : players) CLumetPlayer::release(p);
    for (CLumetEfctPlayer* e : emitters) CLumetEfctPlayer::release(e);
    // Players return to their pool on the last release, but emitters need this sweep before their
    // active count can reach 0.
    mgr.returnFinishedEmitters();
    EXPECT_EQ(mgr.playerPool().activeCount, 0);
    EXPECT_EQ(mgr.emitterPool().activeCount, 0);
    mgr.updatePlayers(0.0f);  // nothing active: returns at once
}

INSTANTIATE_TEST_SUITE_P(Counts, LumetWorkers, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Workers" + std::to_string(info.param);
                         });

}  // namespace
