// What the four game sound players share: entry names, the level
// arithmetic, the playback gate, their creation and per-frame step.

#include <cmath>
#include <string>

#include "file/file_mgr.h"
#include "tests/game/wrap/tisk/sound/game_sound_fixture.h"

namespace gamesound {
namespace {

// The number is padded with zeros to three digits for music and to five for both kinds of voice,
// and a longer one is written in full: 1234 becomes BGM_1234. The folder of a voice is not padded,
// and music names carry no language, so those columns are unused for kind 0.
TEST(GameSoundNames, EntryNamesOfTheBanks) {
    char name[64];
    struct Case {
        int kind;  // 0 music, 1 message voice, 2 voice
        int32_t folder;
        int32_t number;
        bool japanese;
        const char* expected;
    } cases[] = {
        {0, 0, 7, false, "BGM_007.qbsd"},           {0, 0, 1234, false, "BGM_1234.qbsd"},
        {0, 0, 0, false, "BGM_000.qbsd"},           {1, 0, 12, true, "Jp/MSG_00012.qbsd"},
        {1, 0, 12, false, "En/MSG_00012.qbsd"},     {1, 0, 123456, false, "En/MSG_123456.qbsd"},
        {2, 20, 345, true, "Jp/20/VOICE_00345.qbsd"}, {2, 7, 12, false, "En/7/VOICE_00012.qbsd"},
    };
    for (const Case& c : cases) {
        if (c.kind == 0) tovSoundBgmName(name, c.number);
        if (c.kind == 1) tovSoundMsgName(name, c.number, c.japanese);
        if (c.kind == 2) tovSoundVoiceName(name, c.folder, c.number, c.japanese);
        EXPECT_STREQ(name, c.expected);
    }
}

// The level is worked out in two stages, each cutting off its fraction: first the factors times
// 255, then the row's percentage. A factor of 0.5 gives 127, and 90.5 percent of that is 114.9, so
// 114; a single stage would give 115. The result is held to 0-255.
TEST(GameSoundLevels, FactorsBecomeLevels) {
    const float eighty = 80.0f, ninety = 90.5f, over = 300.0f, voice30 = 80.0f;
    struct Case {
        float factor;
        float master;
        // Null leaves the percentage stage out.
        const float* percent;
        int32_t raw;
    } cases[] = {
        {1.0f, 1.0f, nullptr, 255}, {0.5f, 1.0f, nullptr, 127}, {1.0f, 1.0f, &eighty, 204},
        {1.0f, 0.5f, &eighty, 101}, {0.5f, 1.0f, &ninety, 114}, {1.0f, 1.0f, &over, 255},
        {2.0f, 1.0f, nullptr, 255}, {-0.5f, 1.0f, nullptr, 0},  {1.0f, 1.0f, &voice30, 204},
        {0.0f, 1.0f, &eighty, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tovSoundRawLevel(c.factor, c.master, c.percent), c.raw) << c.factor << " " << c.master;
    }
    // Volumes from a damaged table.
    const float nan = std::nanf(""), huge = 1.0e30f, negative = -50.0f;
    // Converting NaN or a float beyond the integer range to an integer is undefined in C++, so
    // such values have to be dealt with before the conversion: NaN becomes 0 and a huge value the
    // top level.
    EXPECT_EQ(tovSoundRawLevel(1.0f, 1.0f, &nan), 0);
    EXPECT_EQ(tovSoundRawLevel(1.0f, 1.0f, &huge), 255);
    EXPECT_EQ(tovSoundRawLevel(1.0f, 1.0f, &negative), 0);
    EXPECT_EQ(tovSoundRawLevel(huge, 1.0f, nullptr), 255);
    EXPECT_EQ(tovSoundRawLevel(nan, 1.0f, nullptr), 0);
    // Rates are cut off as well: 22051 x 0.5 is 11025.5 and gives 11025. A base of 0 or below and
    // a NaN factor give 0, and 192000 is the upper bound.
    struct Rate {
        int32_t base;
        float factor;
        int32_t rate;
    } rates[] = {{44100, 1.0f, 44100}, {44100, 0.5f, 22050}, {22051, 0.5f, 11025}, {22050, 0.0f, 0},
                 {0, 2.0f, 0},         {-8000, 1.0f, 0},     {44100, huge, 192000}, {44100, nan, 0}};
    for (const Rate& r : rates) EXPECT_EQ(tovSoundRate(r.base, r.factor), r.rate) << r.base << " x " << r.factor;
    // The raw level divided by 255, with raw values outside 0-255 brought to the nearer end first.
    EXPECT_FLOAT_EQ(tovSoundLevel(255), 1.0f);
    EXPECT_FLOAT_EQ(tovSoundLevel(0), 0.0f);
    EXPECT_FLOAT_EQ(tovSoundLevel(300), 1.0f);
    EXPECT_FLOAT_EQ(tovSoundLevel(-3), 0.0f);
    // Fades are given in steps, 60 to the second.
    EXPECT_FLOAT_EQ(tovSoundFadeSeconds(30), 0.5f);
    EXPECT_FLOAT_EQ(tovSoundFadeSeconds(0), 0.0f);
}

// A plain TEST without the fixture, so the players are created here with no sound manager behind
// them. The check that follows also depends on earlier tests having destroyed theirs.
TEST(GameSoundSetUp, InitCreatesTheFourPlayersAndTermDestroysThem) {
    EXPECT_EQ(g_SoundBGM, nullptr);
    InitWrapSound();
    ASSERT_NE(g_SoundBGM, nullptr);
    ASSERT_NE(g_SoundMsg, nullptr);
    ASSERT_NE(g_SoundSE, nullptr);
    ASSERT_NE(g_SoundVoice, nullptr);
    EXPECT_FLOAT_EQ(g_SoundBGM->mMaster, 1.0f);
    EXPECT_EQ(g_SoundBGM->mLastStarted, -1);
    EXPECT_EQ(g_SoundBGM->mTracked, -1);
    EXPECT_FLOAT_EQ(g_SoundSE->mMaster, 1.0f);
    EXPECT_FLOAT_EQ(g_SoundMsg->mMaster, 1.0f);
    EXPECT_FLOAT_EQ(g_SoundVoice->mMaster, 1.0f);
    // Without a sound manager every step and request does nothing.
    tovOpenSoundGate();
    // The gate was opened first so that the requests below are not already turned away there and
    // do reach the missing manager. The second update then steps over whatever they left behind.
    UpdateWrapSound();
    g_SoundBGM->request(1, 1.0f, 0, 0, 0, 0);
    g_SoundMsg->play(0, 1, 1.0f, 0, 0);
    g_SoundSE->play(1, 0, 1.0f, 1.0f);
    g_SoundVoice->request(1, 0, 1.0f, 1.0f);
    UpdateWrapSound();
    // The gate is opened and reset by free functions, apart from creating and destroying the
    // players, so the test closes it again itself.
    tovResetSoundGate();
    TermWrapSound();
    EXPECT_EQ(g_SoundBGM, nullptr);
    EXPECT_EQ(g_SoundMsg, nullptr);
    EXPECT_EQ(g_SoundSE, nullptr);
    EXPECT_EQ(g_SoundVoice, nullptr);
}

class SoundGateTest : public GameSoundTest {
protected:
    void SetUp() override {
        GameSoundTest::SetUp();
        g_Tables.bgm = BindTable<stcBGMData>(fixtures::MakeBgmTable({{7, 100.0f}}));
        // Only index 0 is bound here. With g_Language at 1 the line would be looked up in msg[1],
        // which this set-up leaves alone.
        g_Tables.msg[0] = BindTable<stcMsgData>(fixtures::MakeMsgTable({{12, 100.0f}}));
        g_Tables.se = BindTable<stcSEData>(fixtures::MakeSeTable({{1, 100.0f, 22050, 1}}));
        g_Tables.voice[0] = BindTable<stcVoiceData>(fixtures::MakeVoiceTable({{101, 10, 50.0f, 22050, {0}}}));
        writeBanks({7}, {12}, {{10, 101}}, 3 * kJpRate);
        writeEffectBank({"1"});
        ASSERT_GT(LoadEffects(), 0);
    }

    // These are plain function pointers, so the lambdas in Kinds() cannot capture anything and
    // work on the global players alone. player answers only what has started, while queued also
    // covers what still waits.
    struct Kind {
        const char* name;
        void (*request)();
        CSndPlay* (*player)();
        void (*fadeOut)();
        void (*stop)();
        bool (*queued)();  // anything waiting or sounding
    };
    // A template because the effect and voice slots hold different types; it needs no more than a
    // slot that can be tested for being empty.
    template <class Slots>
    static bool AnySlot(const Slots& slots) {
        for (const auto& slot : slots) {
            if (slot) return true;
        }
        return false;
    }
    static CSndPlay* MusicPlayer() { return g_SoundBGM->mCurrent ? g_SoundBGM->mCurrent->mPlayer.get() : nullptr; }
    static CSndPlay* LinePlayer() { return g_SoundMsg->mRecords[0] ? g_SoundMsg->mRecords[0]->mPlayer.get() : nullptr; }
    // Skips slots that still wait. The first player found is the right one as long as a test has
    // only one effect in play.
    static CSndPlay* EffectPlayer() {
        for (const auto& slot : g_SoundSE->mSlots) {
            if (slot && slot->mPlayer) return slot->mPlayer.get();
        }
        return nullptr;
    }
    static CSndPlay* VoicePlayer() {
        for (const auto& slot : g_SoundVoice->mSlots) {
            if (slot && slot->mPlayer) return slot->mPlayer.get();
        }
        return nullptr;
    }
    // Music has its volume changed through play, the others through setVolume. Each fade takes 30
    // steps, so a change that was accepted leaves a fade duration above 0.
    static std::vector<Kind> Kinds() {
        return {
            {"music", [] { g_SoundBGM->request(7, 1.0f, 0, 0, 0, 0); }, &MusicPlayer,
             [] { g_SoundBGM->play(0.0f, 30); }, [] { g_SoundBGM->stop(); },
             [] { return g_SoundBGM->mPending || g_SoundBGM->mCurrent; }},
            {"message voice", [] { g_SoundMsg->play(0, 12, 1.0f, 0, 0); }, &LinePlayer,
             [] { g_SoundMsg->setVolume(0, 0.0f, 30); }, [] { g_SoundMsg->stop(0); },
             [] { return static_cast<bool>(g_SoundMsg->mRecords[0]); }},
            {"effect", [] { g_SoundSE->play(1, 0, 1.0f, 1.0f); }, &EffectPlayer,
             [] { g_SoundSE->setVolume(1, 0.5f, 30); }, [] { g_SoundSE->stopAll(); },
             [] { return AnySlot(g_SoundSE->mSlots); }},
            {"voice", [] { g_SoundVoice->request(101, 0, 1.0f, 1.0f); }, &VoicePlayer,
             [] { g_SoundVoice->setVolume(101, 0.0f, 30); }, [] { g_SoundVoice->stopPlayers(); },
             [] { return AnySlot(g_SoundVoice->mSlots); }},
        };
    }
};

// A bank that does not mount is named (its sounds stay silent); the others
// mount and their entries open.
TEST_F(GameSoundTest, MountingNamesEachBankThatDoesNotMount) {
    // Two of the five banks are written, so the other three must be the ones named.
    writePack(kSoundBankBgm, {{"BGM_001.qbsd", fixtures::MakeShortSound(kFrames, kJpRate)}});
    writePack(kSoundBankMsgEn, {{"En/MSG_00001.qbsd", fixtures::MakeShortSound(kFrames, kEnRate)}});
    testing::internal::CaptureStderr();
    // Mounting answers true although three banks are absent.
    EXPECT_TRUE(MountSoundArchives());
    const std::string said = testing::internal::GetCapturedStderr();
    for (const char* bank : {kSoundBankMsgJp, kSoundBankVoiceJp, kSoundBankVoiceEn}) {
        EXPECT_NE(said.find(std::string("sound: bank \"") + bank + "\" could not be mounted"), std::string::npos)
            << bank << "\n" << said;
    }
    for (const char* bank : {kSoundBankBgm, kSoundBankMsgEn}) {
        // Looks for the quoted name alone, so any message about a mounted bank would fail here,
        // whatever its wording.
        EXPECT_EQ(said.find(std::string("\"") + bank + "\""), std::string::npos) << bank << "\n" << said;
    }
    ASSERT_NE(g_FileMgr, nullptr);
    // A size above 0 shows that the entry can be found through the pack device, beyond the mount
    // having raised no complaint.
    EXPECT_GT(g_FileMgr->getFileSize("BGM_001.qbsd", g_FileMgr->packDevice()), 0u);
}

TEST_F(SoundGateTest, AClosedGateIgnoresPlayRequestsAndLetsVolumesAndStopsAct) {

    // Each round closes the gate twice while a sound plays: first to show that stop still acts and
    // new requests do not, then to show that a volume change acts.
    for (const Kind& kind : Kinds()) {
        // Something plays, started while the gate was open.
        tovOpenSoundGate();
        kind.request();
        ASSERT_TRUE(GameFrameUntil([&] { return kind.player() != nullptr; })) << kind.name;
        const Zant::Sound::CSndPlayPtr playing(kind.player());

        tovResetSoundGate();
        EXPECT_FALSE(tovIsSoundGateOpen());
        kind.stop();
        // Waits for queued and not just for the player to go, since a request still waiting would
        // make the check below fail.
        ASSERT_TRUE(GameFrameUntil([&] { return !kind.queued(); })) << kind.name << ": stop acts";
        for (int i = 0; i < 4; ++i) {
            kind.request();
            // Checked before the frame, so the request must not even have been queued. The frame
            // then gives a delayed start the chance to show in the next pass.
            EXPECT_FALSE(kind.queued()) << kind.name << ": a request passed the closed gate";
            GameFrame();
        }

        tovOpenSoundGate();
        kind.request();
        ASSERT_TRUE(GameFrameUntil([&] { return kind.player() != nullptr; })) << kind.name;
        tovResetSoundGate();
        kind.fadeOut();
        EXPECT_GT(kind.player()->mFadeDuration, 0.0f) << kind.name << ": a volume change acts";
        kind.stop();
        ASSERT_TRUE(GameFrameUntil([&] { return !kind.queued(); }));
        // Moves the clock past the 500 ms window of the effect limiter, so that starts counted in
        // this round do not weigh on the next.
        g_NowMs += 500;
    }
}

TEST_F(SoundGateTest, TheGateStaysOpenOnceOpened) {
    // SetUp leaves the gate open, as TermStopsWhatPlays relies on, so it has to be closed here
    // first.
    tovResetSoundGate();
    EXPECT_FALSE(tovIsSoundGateOpen()) << "no movie player, no opening ended";
    tovOpenSoundGate("opening ended: movie failed");
    EXPECT_TRUE(tovIsSoundGateOpen());
    // Opening an open gate again with another reason must neither close it nor switch it over.
    tovOpenSoundGate("opening ended: movie finished");
    for (int i = 0; i < 3; ++i) GameFrame();
    EXPECT_TRUE(tovIsSoundGateOpen());
}

TEST_F(SoundGateTest, TermStopsWhatPlays) {
    g_SoundBGM->request(7, 1.0f, 0, 0, 0, 0);
    g_SoundSE->play(1, 0, 1.0f, 1.0f);
    g_SoundVoice->request(101, 0, 1.0f, 1.0f);
    // Music and voice may need some frames to load before they have a player, so all three are
    // awaited together.
    ASSERT_TRUE(GameFrameUntil([] { return MusicPlayer() && VoicePlayer() && EffectPlayer(); }));
    // Held by the test because TermWrapSound destroys the records and slots that own these
    // players.
    const Zant::Sound::CSndPlayPtr players[] = {MusicPlayer(), EffectPlayer(), VoicePlayer()};
    TermWrapSound();
    // No frame runs in between: the players must already be finished when TermWrapSound returns.
    for (const auto& player : players) EXPECT_TRUE(tovSoundPlayerFinished(player.get()));
    // Puts the four players back, so that the test ends with them in existence, as SetUp left
    // them.
    InitWrapSound();
}

}  // namespace
}  // namespace gamesound
