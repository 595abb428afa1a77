// The music player: requests, starts from silence with a fade, loops, start
// positions, delays, preloads, restarts and the tracked position, asserted
// on the sound manager's players.

#include "tests/game/wrap/tisk/sound/game_sound_fixture.h"

namespace gamesound {
namespace {

// Adds a music table and bank to the base fixture. The helpers read the player's state directly,
// so tests can tell the current record, which has a player, from the pending one, which waits for
// data or for its delay.
class MusicTest : public GameSoundTest {
protected:
    // Tracks 7, 8, 9 and 1234 (8 at 80 percent, 1234 without a row), five
    // seconds each.
    void SetUp() override {
        // Must come first: the base SetUp empties g_Tables, which would drop the rows bound below.
        GameSoundTest::SetUp();
        g_Tables.bgm = BindTable<stcBGMData>(fixtures::MakeBgmTable({{7, 100.0f}, {8, 80.0f}, {9, 100.0f}}));
        writeBanks({7, 8, 9, 1234}, {}, {}, 5 * kJpRate);
    }

    static clsSound_BGM& bgm() { return *g_SoundBGM; }
    // Null both when there is no current record and when that record has no player.
    static CSndPlay* Current() { return bgm().mCurrent ? bgm().mCurrent->mPlayer.get() : nullptr; }
    static uint32_t CurrentNumber() { return bgm().mCurrent ? bgm().mCurrent->mNumber : 0; }

    // Requests the track and steps frames until it has started.
    static void Start(int32_t number, float volume = 1.0f, int32_t start = 0, int32_t fade = 0, uint8_t plays = 0) {
        // The fourth argument is the delay, fixed at 0 here, so only loading can hold the start
        // back.
        bgm().request(number, volume, start, 0, fade, plays);
        // The number is compared as well, because the previous track may still be current while
        // the new one loads. A failed assert leaves only this helper, so the calling test goes on.
        ASSERT_TRUE(GameFrameUntil([&] { return Current() && CurrentNumber() == static_cast<uint32_t>(number); }))
            << "track " << number << " did not start";
    }
    // Preloads and waits until its data is ready, without stepping the player.
    static void Preload(int32_t number, int32_t start = 0) {
        bgm().load(number, start);
        ASSERT_TRUE(WaitFor([] { return bgm().isReady(); }));
    }
};

// Expected levels are whole 255ths: track 9 at 0.5 gives 127 from 127.5. Track 8 at 0.25 expects
// 50, one below the exact 255 * 0.8 * 0.25 = 51, so these numbers cannot be swapped for a rounded
// product. The loop count is plays minus one: 3 gives 2, and 0 gives -1. A start of -1 counts as
// 0.
TEST_F(MusicTest, ATrackStartsFromSilenceAndFadesToItsLevel) {
    struct Case {
        int32_t number;
        float volume;
        int32_t start;
        int32_t fade;
        uint8_t plays;
        int32_t raw;
        uint32_t startTime;
        int32_t loopCount;
    } cases[] = {
        {7, 1.0f, 0, 0, 0, 255, 0, -1},     {8, 1.0f, 1500, 30, 1, 204, 1500, 0},
        {9, 0.5f, -1, 60, 2, 127, 0, 1},    {1234, 1.0f, 250, 0, 0, 255, 250, -1},
        {8, 0.25f, 0, 90, 3, 50, 0, 2},
    };
    for (const Case& c : cases) {
        bgm().stop();
        Start(c.number, c.volume, c.start, c.fade, c.plays);
        CSndPlay* player = Current();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->mLoopCount, c.loopCount) << c.number;
        EXPECT_EQ(player->mStartTimeMs, c.startTime) << c.number;
        EXPECT_EQ(player->mFlagBytes[0], 1);
        EXPECT_FALSE(bgm().mCurrent->mData) << "the record lets its data go once a player has it";
        if (c.fade == 0) {
            EXPECT_FLOAT_EQ(player->mCurrentLevel[0].load(), Level(c.raw)) << c.number;
        } else {
            EXPECT_FLOAT_EQ(player->mFadeStart[0], 0.0f) << "rises from silence";
            EXPECT_FLOAT_EQ(player->mFadeTarget[0], Level(c.raw)) << c.number;
            EXPECT_FLOAT_EQ(player->mFadeTarget[1], Level(c.raw));
            // Fades are given in 60ths of a second and stored in seconds: 30 becomes 0.5.
            EXPECT_FLOAT_EQ(player->mFadeDuration, c.fade / 60.0f);
        }
        EXPECT_EQ(bgm().mLastStarted, c.number);
        EXPECT_EQ(bgm().mTracked, c.number);
        EXPECT_FLOAT_EQ(bgm().mVolume, c.volume);
        EXPECT_EQ(bgm().mPlays, c.plays);
        // The start time is set back by the start position: with the clock at 1000, a start of
        // 1500 gives -500.
        EXPECT_EQ(bgm().mStartTime, g_NowMs - std::max(c.start, 0));
        EXPECT_FALSE(bgm().mPending);
    }
}

TEST_F(MusicTest, RequestingThePlayingTrackRestartsItOnTheSameData) {
    Start(7);
    // Holding a reference keeps the old player alive, so the new one cannot reuse its address and
    // the comparison below means something.
    const Zant::Sound::CSndPlayPtr old(Current());
    CSndData* data = old->mData.get();
    bgm().request(7, 1.0f, 2000, 0, 30, 0);
    // No frame is stepped in between: the data is already there, so the request itself makes the
    // new player.
    ASSERT_NE(Current(), nullptr);
    EXPECT_NE(Current(), old.get());
    EXPECT_EQ(Current()->mData.get(), data) << "no second load";
    EXPECT_EQ(Current()->mStartTimeMs, 2000u);
    EXPECT_FLOAT_EQ(Current()->mFadeTarget[0], 1.0f);
    // Fails only if the old player has no stop under way and is not finished either; being in one
    // of these states is enough.
    EXPECT_NE(old->mStopStage.load() == Zant::Sound::kSndStopNone && !tovSoundPlayerFinished(old.get()), true)
        << "the old player was stopped";
}

TEST_F(MusicTest, ADelayedRequestStartsAtItsStep) {
    Start(7);
    for (int32_t delay : {1, 3}) {
        // Each delay uses a number that is not yet current, so a change of CurrentNumber can only
        // come from this request.
        const int32_t number = delay == 1 ? 8 : 9;
        bgm().request(number, 1.0f, 0, delay, 0, 0);
        ASSERT_TRUE(bgm().mPending);
        // Let the data arrive without stepping the player, so the count is exact.
        ASSERT_TRUE(WaitFor([] { return bgm().isReady(); }));
        // With delay 3, steps 1 and 2 must not start the track and step 3 must; with delay 1 this
        // loop does not run.
        for (int32_t step = 1; step < delay; ++step) {
            GameFrame();
            EXPECT_NE(CurrentNumber(), static_cast<uint32_t>(number)) << "started before step " << step;
        }
        GameFrame();
        EXPECT_EQ(CurrentNumber(), static_cast<uint32_t>(number)) << "delay " << delay;
        EXPECT_FALSE(bgm().mPending);
    }
}

TEST_F(MusicTest, ADelayedRequestOfTheTrackedNumberParksWhenItsDataIsInMemory) {
    // Data whose body is all in memory and holds no file (load state 3
    // without a file) parks the request; data read from the bank, which
    // keeps its file, starts the track again.
    for (const bool inMemory : {true, false}) {
        bgm().stop();
        // stop() keeps a pending request, so the one parked by the first pass has to be dropped by
        // hand.
        bgm().mPending.reset();
        Start(7, 0.5f);
        CSndPlay* player = Current();
        bgm().request(7, 1.0f, 0, 2, 0, 0);
        ASSERT_TRUE(bgm().mPending);
        // Replaces the bank's data with an image held in memory before the first of the two
        // counted frames.
        if (inMemory) bgm().mPending->mData = image(fixtures::MakeShortSound(kFrames, kJpRate));
        GameFrame();
        GameFrame();
        if (!inMemory) {
            EXPECT_NE(Current(), player) << "the track started again";
            EXPECT_EQ(bgm().mTracked, 7);
            EXPECT_FALSE(bgm().mPending);
            continue;
        }
        EXPECT_EQ(Current(), player) << "the track was not restarted";
        EXPECT_EQ(bgm().mTracked, -1);
        ASSERT_TRUE(bgm().mPending);
        GameFrame();
        EXPECT_EQ(bgm().mPending->mDelay, -1) << "parked: never counted again";
        for (int i = 0; i < 3; ++i) GameFrame();
        EXPECT_EQ(bgm().mPending->mDelay, -1);
        // While parked, play only stores the factor in it.
        bgm().play(0.25f, 0);
        EXPECT_FLOAT_EQ(bgm().mPending->mVolume, 0.25f);
        // Still the level from Start: 0.5 of 255 is 127.5, taken as 127. The 0.25 went to the
        // parked request only.
        EXPECT_FLOAT_EQ(Current()->mCurrentLevel[0].load(), Level(127));
    }
}

// Number, data and start position come from the preload, while volume, fade and plays come from
// the request. The request's start of 0 does not replace 1200, and the level is 255 * 0.8 = 204.
TEST_F(MusicTest, APreloadIsStartedByTheRequestOfItsNumber) {
    Preload(8, 1200);
    EXPECT_EQ(bgm().mPending->mPreloaded, 1);
    CSndData* data = bgm().mPending->mData.get();
    for (int i = 0; i < 3; ++i) GameFrame();
    EXPECT_FALSE(Current()) << "a preload does not start by itself";
    bgm().request(8, 1.0f, 0, 0, 10, 1);
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->mData.get(), data);
    EXPECT_EQ(Current()->mStartTimeMs, 1200u) << "the preload's start position";
    EXPECT_EQ(Current()->mLoopCount, 0) << "the request's plays";
    EXPECT_FLOAT_EQ(Current()->mFadeTarget[0], Level(204));
}

TEST_F(MusicTest, PlayWhileARequestWaitsChangesNothingAudible) {
    Start(7);
    CSndPlay* player = Current();
    // The delay of 30 keeps this request pending for the whole test, as no frame is stepped after
    // it.
    bgm().request(8, 1.0f, 0, 30, 0, 0);
    bgm().play(0.1f, 10);
    EXPECT_FLOAT_EQ(player->mCurrentLevel[0].load(), 1.0f);
    EXPECT_FLOAT_EQ(player->mFadeDuration, 0.0f);
    EXPECT_FLOAT_EQ(bgm().mPending->mVolume, 0.1f);
    // Waiting for track 8 ends the tracking of 7, although 7 is still the one being heard.
    EXPECT_EQ(bgm().mTracked, -1);
}

// The level combines the row's 80 percent, the master volume and the factor. Master 2.0 would give
// 408 and is held at 255; half volume expects 101, one below the exact 102.
TEST_F(MusicTest, VolumeChangesFadeTheCurrentTrack) {
    struct Case {
        float master;
        float volume;
        int32_t fade;
        int32_t raw;
    } cases[] = {{1.0f, 0.5f, 30, 101}, {1.0f, 1.0f, 0, 204}, {0.5f, 1.0f, 60, 101}, {2.0f, 1.0f, 6, 255},
                 {1.0f, 0.0f, 12, 0}};
    Start(8);  // 80 percent
    for (const Case& c : cases) {
        // Written straight to the field, so it is the play call below that applies it.
        bgm().mMaster = c.master;
        bgm().play(c.volume, c.fade);
        if (c.fade == 0) {
            EXPECT_FLOAT_EQ(Current()->mCurrentLevel[0].load(), Level(c.raw));
        } else {
            EXPECT_FLOAT_EQ(Current()->mFadeTarget[0], Level(c.raw)) << c.volume << " " << c.master;
            EXPECT_FLOAT_EQ(Current()->mFadeDuration, c.fade / 60.0f);
        }
        EXPECT_FLOAT_EQ(bgm().mVolume, c.volume);
    }
    // The master volume re-applies the current factor at once.
    bgm().play(1.0f, 0);
    bgm().setMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(Current()->mCurrentLevel[0].load(), Level(101));
}

// Position is whole seconds since the start times 48000, whatever the data's own rate: 2900 ms
// counts as 2 seconds, so 96000.
TEST_F(MusicTest, ThePositionCountsWholeSecondsOfPlay) {
    Start(7);
    struct Case {
        int64_t after;
        uint32_t position;
    } cases[] = {{0, 0}, {999, 0}, {1000, 48000}, {2500, 96000}, {2900, 96000}, {3000, 144000}};
    const int64_t started = bgm().mStartTime;
    for (const Case& c : cases) {
        // Time moves only through this clock, so the result does not depend on how fast the test
        // runs.
        g_NowMs = started + c.after;
        GameFrame();
        EXPECT_EQ(bgm().mPosition, c.position) << c.after;
    }
    bgm().stop();
    g_NowMs += 5000;
    GameFrame();
    EXPECT_EQ(bgm().mPosition, 144000u) << "kept while nothing is tracked";
}

TEST_F(MusicTest, StopKeepsThePendingRequestAndQueriesFollowTheState) {
    EXPECT_TRUE(bgm().isReady()) << "nothing pending";
    EXPECT_FALSE(bgm().isPlaying());
    Start(7);
    EXPECT_TRUE(GameFrameUntil([] { return bgm().isPlaying(); }));
    // This reference outlives the stop below, which lets go of the current record, so the end of
    // the player can still be observed.
    const Zant::Sound::CSndPlayPtr held = bgm().getPlayer();
    EXPECT_EQ(held.get(), Current());
    bgm().request(8, 1.0f, 0, 50, 0, 0);
    bgm().stop();
    EXPECT_FALSE(bgm().mCurrent);
    EXPECT_TRUE(bgm().mPending);
    EXPECT_EQ(bgm().mLastStarted, -1);
    EXPECT_FALSE(bgm().isPlaying());
    // Stopping takes effect over time, hence the polling. Track 8 may start meanwhile, but the
    // check looks only at the held player.
    EXPECT_TRUE(GameFrameUntil([&] { return tovSoundPlayerFinished(held.get()); }));
}

TEST_F(MusicTest, RestartAndCrossFade) {
    Start(7, 0.5f);
    CSndPlay* first = Current();
    bgm().restart();
    ASSERT_NE(Current(), nullptr);
    EXPECT_NE(Current(), first);
    EXPECT_FLOAT_EQ(Current()->mCurrentLevel[0].load(), 1.0f) << "restart plays at full volume";

    bgm().crossFade(9, 20, 40, 1.0f, 0, 0);
    EXPECT_FLOAT_EQ(Current()->mFadeTarget[0], 0.0f);
    EXPECT_FLOAT_EQ(Current()->mFadeDuration, 20 / 60.0f);
    ASSERT_TRUE(bgm().mPending);
    // The delay is the fade-out plus one step, 20 + 1 = 21, so the new track starts once the old
    // one has had its full fade.
    EXPECT_EQ(bgm().mPending->mDelay, 21);
    EXPECT_EQ(bgm().mPending->mFade, 40);
    // The data is loaded without stepping the player, so exactly 21 frames use up the delay.
    ASSERT_TRUE(WaitFor([] { return bgm().isReady(); }));
    for (int i = 0; i < 21; ++i) GameFrame();
    EXPECT_EQ(CurrentNumber(), 9u);
    EXPECT_FLOAT_EQ(Current()->mFadeDuration, 40 / 60.0f);
}

// Track 55 is in neither the table nor the bank. A missing row alone would not stop it, as 1234
// shows; without data the request stays pending, is not ready and makes no player.
TEST_F(MusicTest, AMissingTrackPlaysNothingAndIsTriedAgain) {
    bgm().request(55, 1.0f, 0, 0, 0, 0);
    ASSERT_TRUE(bgm().mPending);
    EXPECT_FALSE(bgm().mPending->mData);
    EXPECT_FALSE(bgm().isReady());
    for (int i = 0; i < 5; ++i) GameFrame();
    EXPECT_FALSE(Current());
    ASSERT_TRUE(bgm().mPending);
    EXPECT_EQ(bgm().mPending->mNumber, 55u);
    EXPECT_FALSE(bgm().isPlaying());
}

}  // namespace
}  // namespace gamesound
