// The sound manager: start-up with its pools and device, the player pool's
// limits, reclaiming, stops before a player starts, and a device that
// cannot be had.
#include <vector>

#include "tests/sound/sound_fixture.h"

namespace {

using namespace soundtest;
namespace audio = platform::audio;

// Runs a live sound manager frame by frame and checks how it hands out, refuses and takes back
// players. A test starts the manager, builds sound data in memory or in a file, starts players
// through play or playOneShot, and runs frames until a condition holds. A player goes back to the
// pool only when it has finished and its handle is gone, so tests drop their handles before they
// wait for a full pool.
class SndMgrTest : public SoundTest {
protected:
    bool allPlayersFree() { return mgr().freePlayerCount() == mgr().playerCount(); }
};

TEST_F(SndMgrTest, DefaultsAndEngineSizes) {
    SoundInitParams params;
    EXPECT_EQ(InitSoundParams(&params), &params);
    EXPECT_EQ(params.poolSize[0], 256u);
    EXPECT_EQ(params.poolSize[1], 256u);
    EXPECT_EQ(params.poolSize[2], 128u);

    // The first two arguments come back as the player and data counts. Both differ from the
    // default of 256, so the checks can tell them from defaults.
    startSound(96, 1024, 4);
    EXPECT_EQ(mgr().freePlayerCount(), 96u);
    EXPECT_EQ(mgr().freeDataCount(), 1024u);
    EXPECT_FALSE(mgr().deviceFailed());
    EXPECT_TRUE(mgr().engine());
    ASSERT_TRUE(mgr().masteringVoice());
    EXPECT_GT(mgr().masteringVoice()->channelCount(), 0u);
    EXPECT_TRUE(mgr().isIdle());
    EXPECT_EQ(TermSound(), 0);
    EXPECT_EQ(g_SndMgr, nullptr);

    // Null parameters mean the defaults: poolSize[0] and poolSize[1], 256 each, become the player
    // and data counts.
    EXPECT_EQ(InitSound(nullptr), 0);
    ASSERT_NE(g_SndMgr, nullptr);
    EXPECT_EQ(mgr().playerCount(), 256u);
    EXPECT_EQ(mgr().dataCount(), 256u);
}

TEST_F(SndMgrTest, NinetySeventhPlayerIsRefusedAndNothingElseChanges) {
    startSound();
    CSndDataPtr data = image(Sounds::riffPcm());
    std::vector<CSndPlayPtr> players;
    for (int i = 0; i < 96; ++i) {
        // Looped without end, so none of the 96 can finish and give its slot back while the
        // refusals are checked.
        players.push_back(play(data.get(), -1));
        ASSERT_TRUE(players.back()) << i;
    }
    EXPECT_EQ(mgr().freePlayerCount(), 0u);
    EXPECT_FALSE(play(data.get()));
    EXPECT_FALSE(mgr().createPlayer(data.get()));
    mgr().playOneShot(data.get(), 1.0f, 1.0f, 0, 0, 0, 0);
    EXPECT_EQ(mgr().freePlayerCount(), 0u);
    // All 96 must still reach the playing stage, which shows that the refused requests disturbed
    // none of them.
    ASSERT_TRUE(FrameUntil([&] {
        for (const CSndPlayPtr& player : players) {
            if (player->mStage.load() != Zant::Sound::kSndStageRiff) return false;
        }
        return true;
    }));
    for (const CSndPlayPtr& player : players) EXPECT_FALSE(Finished(player));
    mgr().stopAll();
    players.clear();
    EXPECT_TRUE(FrameUntil([&] { return allPlayersFree(); }));
}

TEST_F(SndMgrTest, OneShotsInARowDoNotLeakThePool) {
    startSound();
    CSndDataPtr data = image(Sounds::riffPcm(500));
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 96; ++i) mgr().playOneShot(data.get(), 0.2f, 0.2f, 0, 0, 0, 0);
        EXPECT_EQ(mgr().freePlayerCount(), 0u) << round;
        ASSERT_TRUE(FrameUntil([&] { return allPlayersFree(); })) << round;
        EXPECT_TRUE(mgr().isIdle());
    }
    // Only the test's own reference is left: all 3 * 96 = 288 one-shots have let go of the data.
    EXPECT_EQ(data->refCount(), 1);
}

TEST_F(SndMgrTest, StopWhileWaitingForDataFinishesAndFreesThePrepareWorkers) {
    startSound(96, 1024, 4, 1);
    writeFile("slow.qbsd", Sounds::riffPcm());
    // Built in memory, so it needs no file read and can play while the file worker is held.
    CSndDataPtr ready = image(Sounds::riffPcm(500));
    WorkerHold hold;
    holdWorkers(&hold, 1);
    CSndDataPtr slow = mgr().loadData("slow.qbsd", false);
    ASSERT_TRUE(slow);
    // More waiting players than prepare workers: both workers wait.
    std::vector<CSndPlayPtr> waiting;
    for (int i = 0; i < 3; ++i) waiting.push_back(play(slow.get()));
    for (int frame = 0; frame < 3; ++frame) Frame();
    for (const CSndPlayPtr& player : waiting) {
        EXPECT_TRUE(player->mWaitingForData.load());
        EXPECT_EQ(player->mState.load(), Zant::Sound::kSndStateDataAttached);
    }
    EXPECT_FALSE(mgr().isIdle());
    for (const CSndPlayPtr& player : waiting) {
        player->stop();
        // No frame runs between stop and this check, so stop itself has to end a player that is
        // still waiting for data.
        EXPECT_TRUE(Finished(player));
        EXPECT_FALSE(player->mWaitingForData.load());
    }
    // Prepared only if a worker left its wait.
    CSndPlayPtr next = play(ready.get());
    ASSERT_TRUE(FrameUntil([&] { return Finished(next); }));
    EXPECT_GT(next->mSubmittedBytes[1].load(), 0u);
    EXPECT_TRUE(mgr().isIdle());
    waiting.clear();
    next.reset();
    EXPECT_TRUE(FrameUntil([&] { return allPlayersFree(); }));
    // Released only here, so everything above had to work without slow.qbsd being read.
    hold.release();
}

TEST_F(SndMgrTest, PlayerOnDataWhoseReadsWereCancelledFinishes) {
    startSound(96, 1024, 4, 1);
    writeFile("shared.qbsd", Sounds::riffPcm());
    WorkerHold hold;
    holdWorkers(&hold, 1);
    CSndDataPtr data = mgr().loadData("shared.qbsd", false);
    CSndPlayPtr stopped = play(data.get());
    // This second player on the same data gets no stop of its own. It has to notice that the load
    // was given up, or the pool would never fill again.
    mgr().playOneShot(data.get(), 1.0f, 1.0f, 0, 0, 0, 0);
    ASSERT_TRUE(stopped);
    // Stopping one player cancels the shared data's queued reads.
    stopped->stop();
    stopped.reset();
    hold.release();
    EXPECT_TRUE(FrameUntil([&] { return allPlayersFree(); }));
    EXPECT_FALSE(data->isReady());
    EXPECT_TRUE(data->isLoadAbandoned());
}

TEST_F(SndMgrTest, WithoutADeviceEveryPlayerFinishesSilently) {
    // Set before the manager starts, so that its start-up finds no audio runtime and has to go on
    // without a device.
    audio::SetInstalledRuntimes(0);
    startSound();
    EXPECT_TRUE(mgr().deviceFailed());
    EXPECT_FALSE(mgr().engine());
    mgr().setMasterVolume(0.5f);
    CSndDataPtr data = image(Sounds::riffPcm());
    CSndPlayPtr player = play(data.get());
    ASSERT_TRUE(player);
    mgr().playOneShot(data.get(), 1.0f, 1.0f, 0, 0, 0, 0);
    ASSERT_TRUE(FrameUntil([&] { return Finished(player); }));
    EXPECT_FALSE(player->mVoice);
    player.reset();
    EXPECT_TRUE(FrameUntil([&] { return allPlayersFree(); }));
    EXPECT_TRUE(mgr().isIdle());
}

TEST_F(SndMgrTest, OlderRuntimeIsUsedWhenNewerOnesAreMissing) {
    for (uint32_t installed : {uint32_t(audio::kRuntime28), uint32_t(audio::kRuntime27)}) {
        audio::SetInstalledRuntimes(installed);
        startSound();
        EXPECT_FALSE(mgr().deviceFailed()) << installed;
        CSndDataPtr data = image(Sounds::riffPcm(500));
        CSndPlayPtr player = play(data.get());
        ASSERT_TRUE(FrameUntil([&] { return Finished(player); })) << installed;
        EXPECT_GT(player->mSubmittedBytes[1].load(), 0u);
        // Handles are dropped before TermSound, so none outlives the manager that made it.
        player.reset();
        data.reset();
        TermSound();
        stop();
    }
}

TEST_F(SndMgrTest, PlayerWithoutDataFinishes) {
    startSound();
    CSndPlayPtr player = play(nullptr);
    ASSERT_TRUE(player);
    // A player with null data still takes a slot but is finished before any frame runs; it is
    // released and reclaimed like the others.
    EXPECT_TRUE(Finished(player));
    player.reset();
    EXPECT_TRUE(FrameUntil([&] { return allPlayersFree(); }));
}

TEST_F(SndMgrTest, ShutDownWithSoundsPlayingAndLoading) {
    startSound(96, 1024, 4, 1);
    writeFile("late.qbsd", Sounds::riffPcm());
    CSndDataPtr data = image(Sounds::riffPcm());
    CSndPlayPtr playing = play(data.get(), -1);
    mgr().playOneShot(data.get(), 1.0f, 1.0f, 3, 0, 0, 0);
    ASSERT_TRUE(FrameUntil([&] { return playing->mStage.load() == Zant::Sound::kSndStageRiff; }));
    {
        WorkerHold hold;
        holdWorkers(&hold, 1);
        CSndDataPtr late = mgr().loadData("late.qbsd", false);
        // No frame runs between this call and TermSound, so the shutdown can meet a one-shot that
        // still waits for its data.
        mgr().playOneShot(late.get(), 1.0f, 1.0f, 0, 0, 0, 0);
    }
    // The handle goes without a stop, so TermSound has to end the endless sound itself.
    playing.reset();
    data.reset();
    TermSound();
    EXPECT_EQ(g_SndMgr, nullptr);
}

}  // namespace
