// The message-voice player: preloads, plays at once or after a delay, the
// voice language of the lines, levels, stops and the channel states,
// asserted on the sound manager's players and data.

#include "tests/game/wrap/tisk/sound/game_sound_fixture.h"

namespace gamesound {
namespace {

// Each test drives g_SoundMsg on channel 0 or 1 and then reads that channel's record and state
// straight from the manager. A request creates the record, sets state 1 and starts the load; play
// gives the record its player and state 2; a stop drops the record. Players and data are looked at
// through the record, so a test that needs either after a stop has to hold its own pointer.
class MessageVoiceTest : public GameSoundTest {
protected:
    // Lines 12, 13 (80 percent), 14 (81 percent) and 15 (banks hold no 15),
    // three seconds each, in both languages; the tables differ in line 16,
    // which only the Japanese one has.
    void SetUp() override {
        GameSoundTest::SetUp();
        const std::vector<fixtures::MsgRow> rows = {{12, 100.0f}, {13, 80.0f}, {14, 81.0f}, {15, 100.0f}};
        // Index 1 is read when g_Language is 1, index 0 for the other values the tests use.
        g_Tables.msg[0] = BindTable<stcMsgData>(fixtures::MakeMsgTable(rows));
        std::vector<fixtures::MsgRow> japanese = rows;
        japanese.push_back({16, 100.0f});
        g_Tables.msg[1] = BindTable<stcMsgData>(fixtures::MakeMsgTable(japanese));
        // 16 is in the banks though only one table lists it, so an English request for it is
        // turned away by the table and not by a missing entry. 15 is the reverse: both tables have
        // it, and only the load can fail.
        writeBanks({}, {12, 13, 14, 16}, {}, 3 * kJpRate);
    }

    static clsSound_Msg& msg() { return *g_SoundMsg; }
    static clsSound_Msg::stcMsgPlayQueue* Record(int c) { return msg().mRecords[c].get(); }
    // Null means either no record or a record that has not started yet; tests that care about the
    // difference ask Record as well.
    static CSndPlay* Player(int c) { return Record(c) ? Record(c)->mPlayer.get() : nullptr; }
    // The language the line was loaded in, told by its sample rate.
    static uint16_t RateOf(int c) { return Record(c) && Record(c)->mData ? Record(c)->mData->sampleRate() : 0; }
    // The fatal assertion leaves only this helper, so after a timeout the calling test runs on
    // with the failure recorded.
    static void Ready(int c) { ASSERT_TRUE(WaitFor([c] { return msg().isReady(c); })); }
};

TEST_F(MessageVoiceTest, TheLanguageIsChosenAtEveryRequestAndALoadedLineKeepsIts) {
    struct Case {
        int32_t language;
        // Only the exact value 1 selects Japanese; 0, 2 and -1 all fall to English. Every round
        // asks for the same line on the same channel, so a request that kept the data of the round
        // before would fail at the second case, where the rate changes.
        uint16_t rate;
    } cases[] = {{1, kJpRate}, {0, kEnRate}, {2, kEnRate}, {-1, kEnRate}};
    for (const Case& c : cases) {
        g_Language = c.language;
        msg().request(0, 12);
        Ready(0);
        EXPECT_EQ(RateOf(0), c.rate) << "language " << c.language;
        EXPECT_FALSE(msg().mRecords[0]->mData->isRefused());
    }
    // Changing the language between request and play keeps the line loaded.
    g_Language = 1;
    msg().request(1, 12);
    Ready(1);
    g_Language = 0;
    // The language is read at the request and not at play; a second look-up here would bring in
    // the English data and its rate.
    msg().play(1, 12, 1.0f, 0, 0);
    ASSERT_NE(Player(1), nullptr);
    EXPECT_EQ(Player(1)->mData->sampleRate(), kJpRate);
    // A line of one language's table only.
    g_Language = 0;
    msg().request(0, 16);
    EXPECT_EQ(Record(0)->mNumber, 12u) << "no English row: nothing happens";
    g_Language = 1;
    msg().request(0, 16);
    EXPECT_EQ(Record(0)->mNumber, 16u);
}

TEST_F(MessageVoiceTest, APreloadedLineIsPlayedWithoutASecondLoad) {
    msg().request(0, 12);
    // State 1 is set by the request itself, before the load has ended. The factor stays 0 until
    // play supplies one.
    EXPECT_EQ(msg().mStates[0], 1);
    EXPECT_FLOAT_EQ(Record(0)->mVolume, 0.0f);
    Ready(0);
    CSndData* data = Record(0)->mData.get();
    msg().play(0, 12, 1.0f, 0, 0);
    ASSERT_NE(Player(0), nullptr);
    EXPECT_EQ(Player(0)->mData.get(), data);
    EXPECT_EQ(Record(0)->mData.get(), data);
    EXPECT_EQ(msg().mStates[0], 2);
    EXPECT_TRUE(GameFrameUntil([] { return msg().isPlaying(0); }));
}

TEST_F(MessageVoiceTest, LevelsRoundToNearestAndTheMasterAppliesOnRequest) {
    struct Case {
        // The level is factor x master x row percentage x 255, rounded and held to 0-255: 81
        // percent gives 206.55 and so 207, half of 255 gives 127.5 and so 128. With noMaster at 1
        // the master of 0.5 is left out and the level stays at 255.
        int32_t number;
        float volume;
        float master;
        uint8_t noMaster;
        int32_t raw;
    } cases[] = {
        {12, 1.0f, 1.0f, 0, 255}, {13, 1.0f, 1.0f, 0, 204}, {14, 1.0f, 1.0f, 0, 207}, {12, 0.5f, 1.0f, 0, 128},
        {12, 1.0f, 0.5f, 0, 128}, {12, 1.0f, 0.5f, 1, 255}, {12, 2.0f, 1.0f, 0, 255}, {12, -1.0f, 1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        msg().mMaster = c.master;
        msg().request(0, c.number);
        Ready(0);
        msg().play(0, c.number, c.volume, 0, c.noMaster);
        ASSERT_NE(Player(0), nullptr) << c.number;
        EXPECT_FLOAT_EQ(Player(0)->mCurrentLevel[0].load(), Level(c.raw)) << c.number << " " << c.volume;
        EXPECT_EQ(Player(0)->mLoopCount, 0);
        // Drops the record, so that the next case starts from an empty channel even when it uses
        // the same line.
        msg().stop(0);
    }
}

TEST_F(MessageVoiceTest, ADelayedLineStartsAtItsStep) {
    msg().request(1, 13);
    Ready(1);
    msg().play(1, 13, 1.0f, 5, 0);
    // Steps 1 to 4 only count the delay of 5 down; the line is already loaded, so nothing but the
    // delay holds it back.
    for (int step = 1; step < 5; ++step) {
        GameFrame();
        EXPECT_EQ(Player(1), nullptr) << "started at step " << step;
    }
    GameFrame();
    EXPECT_NE(Player(1), nullptr) << "the fifth step starts it";
    EXPECT_EQ(msg().mStates[1], 2);
}

TEST_F(MessageVoiceTest, AnUnloadedLineIsLoadedAndStartedOnceReady) {
    msg().play(0, 14, 1.0f, 0, 0);
    ASSERT_TRUE(Record(0));
    // The load may or may not end within the play call, so both outcomes are accepted. While it is
    // pending, a delay of 1 makes the next step try again.
    if (!Player(0)) {
        EXPECT_EQ(msg().mStates[0], 1) << "loading";
        EXPECT_EQ(Record(0)->mNumber, 14u);
        EXPECT_EQ(Record(0)->mDelay, 1) << "tried again at the next step";
    }
    EXPECT_TRUE(GameFrameUntil([] { return Player(0) != nullptr; }));
    EXPECT_EQ(msg().mStates[0], 2);
    EXPECT_FLOAT_EQ(Player(0)->mCurrentLevel[0].load(), Level(207));
}

TEST_F(MessageVoiceTest, PlayingTheSameLineAgainStopsItAndPlaysItFromTheStart) {
    msg().request(0, 12);
    Ready(0);
    msg().play(0, 12, 1.0f, 0, 0);
    // Held here as well, because the second play takes this player out of the record. The finish
    // check needs the object alive, and the last comparison needs its address not to be reused.
    const Zant::Sound::CSndPlayPtr first(Player(0));
    ASSERT_TRUE(first);
    msg().play(0, 12, 1.0f, 0, 0);
    EXPECT_TRUE(GameFrameUntil([&] { return tovSoundPlayerFinished(first.get()); })) << "the first was stopped";
    EXPECT_TRUE(GameFrameUntil([] { return Player(0) != nullptr && msg().isPlaying(0); }));
    EXPECT_NE(Player(0), first.get());
}

TEST_F(MessageVoiceTest, StopsAndStatesOfTheChannels) {
    EXPECT_FALSE(msg().isReady(0)) << "a channel never used";
    EXPECT_FALSE(msg().isPlaying(1));
    // A loaded but silent channel: the record goes, the state stays 1.
    msg().request(0, 12);
    // There is no wait for the load before this stop, so it may come while the data is still on
    // its way.
    msg().stop(0);
    EXPECT_FALSE(Record(0));
    EXPECT_EQ(msg().mStates[0], 1);
    // A playing one: stopped, state 0.
    msg().request(1, 12);
    Ready(1);
    msg().play(1, 12, 1.0f, 0, 0);
    const Zant::Sound::CSndPlayPtr player(Player(1));
    msg().stopAll();
    EXPECT_FALSE(Record(1));
    EXPECT_EQ(msg().mStates[1], 0);
    EXPECT_TRUE(GameFrameUntil([&] { return tovSoundPlayerFinished(player.get()); }));
    // Channels outside 0 and 1 are ignored.
    msg().request(2, 12);
    msg().play(-1, 12, 1.0f, 0, 0);
    EXPECT_FALSE(msg().isReady(2));
}

TEST_F(MessageVoiceTest, AFinishedLineReturnsTheChannelToIdle) {
    // The players are taken down before the bank is replaced, so no line from the three-second
    // bank of SetUp carries over into this test.
    TermWrapSound();
    InitWrapSound();
    writeBanks({}, {12}, {}, 2205);  // 0.1 second
    msg().request(0, 12);
    Ready(0);
    msg().play(0, 12, 1.0f, 0, 0);
    ASSERT_EQ(msg().mStates[0], 2);
    // The per-frame step is what notices the end of the line, drops the record and sets the state
    // back to 0.
    EXPECT_TRUE(GameFrameUntil([] { return msg().mStates[0] == 0; }));
    EXPECT_FALSE(Record(0));
}

TEST_F(MessageVoiceTest, VolumeChangesFadeTheChannelsPlayer) {
    msg().request(0, 13);
    Ready(0);
    msg().play(0, 13, 1.0f, 0, 0);
    const float kept = Record(0)->mVolume;
    struct Case {
        float volume;
        int32_t fade;
        int32_t raw;
    } cases[] = {{0.5f, 30, 101}, {1.0f, 60, 204}, {-0.5f, 6, 0}, {0.0f, 0, 0}};
    for (const Case& c : cases) {
        msg().setVolume(0, c.volume, c.fade);
        // Without a fade the level changes within the call. With one, only the target and the
        // length are checked, at 60 steps a second: 30 steps are 0.5 second.
        if (c.fade == 0) {
            EXPECT_FLOAT_EQ(Player(0)->mCurrentLevel[0].load(), Level(c.raw));
        } else {
            EXPECT_FLOAT_EQ(Player(0)->mFadeTarget[0], Level(c.raw)) << c.volume;
            EXPECT_FLOAT_EQ(Player(0)->mFadeDuration, c.fade / 60.0f);
        }
        EXPECT_FLOAT_EQ(Record(0)->mVolume, kept) << "the record keeps its factor";
    }
}

TEST_F(MessageVoiceTest, ALineMissingFromTheBankLeavesTheChannelLoaded) {
    // Both tables have a row for 15, so the request is accepted and the state becomes 1; the banks
    // have no entry, so no player ever follows.
    msg().play(0, 15, 1.0f, 0, 0);
    EXPECT_EQ(msg().mStates[0], 1);
    for (int i = 0; i < 5; ++i) GameFrame();
    EXPECT_EQ(Player(0), nullptr);
    EXPECT_FALSE(msg().isPlaying(0));
}

}  // namespace
}  // namespace gamesound
