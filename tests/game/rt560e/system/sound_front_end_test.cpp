// The game's sound front end and its music changes and delayed effects:
// level scaling and the calls forwarded to the four players, asserted on the
// players' records and the sound manager's players.

#include <string>

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/sound_front_end.h"
#include "tests/game/wrap/tisk/sound/game_sound_fixture.h"

namespace {

using gamesound::BindTable;
using gamesound::g_Tables;
using Zant::Sound::CSndPlay;

// RecordHeard is a free function with no state of its own, so the track numbers it receives are
// kept here; SetUp empties the list for each test.
std::vector<int32_t> g_Heard;
void RecordHeard(int32_t number) { g_Heard.push_back(number); }

// Turns a volume of 0 to 255 into the factor the players hold: 255 gives 1 and 51 gives 0.2. Tests
// pass the volume after level scaling, so 255 at level 5 is written Factor(127).
float Factor(int32_t volume) { return static_cast<float>(volume) * (1.0f / 255.0f); }

class SoundFrontEndTest : public gamesound::GameSoundTest {
protected:
    // The levels, queues, flags and recorded music are globals that outlive a test, so each is
    // brought to a known state before the tables and banks are built.
    void SetUp() override {
        GameSoundTest::SetUp();
        gResetSoundLevels();
        gResetSoundQueues();
        gClearGameFlags();
        g_SeVolume = 115;
        g_CurrentBgmId = 0;
        g_CurrentBgmVolume = 0;
        g_Heard.clear();
        gSetMusicHeardHook(&RecordHeard);
        // The reset above leaves levels at 0, where a sound gets factor 0. Level 10 passes a
        // volume through unchanged, so a test that sets no level can expect the plain factor.
        for (auto setter : {&gSetBgmLevel, &gSetBgmLevel2, &gSetMsgLevel, &gSetVoiceLevel, &gSetSeLevel}) setter(10);

        g_Tables.bgm = BindTable<stcBGMData>(fixtures::MakeBgmTable({{5, 100.0f}, {7, 100.0f}, {9, 100.0f}, {12, 100.0f}}));
        // The third value is the effect's own rate, used when a call asks for rate 0; effect 8
        // differs from the others so that a test can tell its own rate from a requested one.
        // Effects 20 to 39 give the delayed-effect tests enough different numbers to fill the
        // queue.
        std::vector<fixtures::SeRow> effects = {{7, 100.0f, 22050}, {8, 100.0f, 44100}, {9, 100.0f, 22050}};
        for (int32_t n = 20; n < 40; ++n) effects.push_back({n, 100.0f, 22050});
        g_Tables.se = BindTable<stcSEData>(fixtures::MakeSeTable(effects));
        std::vector<fixtures::MsgRow> lines;
        for (int32_t n : {12, 500, 501, 502, 503, 510, 511, 512, 513, 234, 235, 523, 236, 237, 238, 239, 240, 550}) {
            lines.push_back({n, 100.0f});
        }
        g_Tables.msg[0] = BindTable<stcMsgData>(fixtures::MakeMsgTable(lines));
        // Voice 101 of character 10, and voice 1000 + k of character 10 in kind k.
        std::vector<fixtures::VoiceRow> voices = {{101, 10, 50.0f, 22050, {}}};
        std::vector<std::pair<int32_t, int32_t>> files = {{10, 101}};
        // The trailing value marks the kind, so a search for character 10 and kind k can only find
        // voice 1000 + k.
        for (int32_t k = 0; k < 12; ++k) {
            voices.push_back({1000 + k, 10, 50.0f, 22050, {k}});
            files.push_back({10, 1000 + k});
        }
        g_Tables.voice[0] = BindTable<stcVoiceData>(fixtures::MakeVoiceTable(voices));
        // The bank's line numbers are taken from the table rows themselves, so the two cannot
        // drift apart when a line is added above.
        std::vector<int32_t> lineNumbers;
        for (const auto& row : lines) lineNumbers.push_back(row.id);
        writeBanks({5, 7, 9, 12}, lineNumbers, files, 3 * gamesound::kJpRate);
        std::vector<std::string> names;
        for (const auto& row : effects) names.push_back(std::to_string(row.id));
        writeEffectBank(names);
        // A fatal failure in SetUp skips the test body, so no test runs against an empty effect
        // bank.
        ASSERT_GT(LoadEffects(), 0);
    }
    // The hook and the globals are cleared before the base fixture is torn down, so nothing of
    // this test reaches the next one.
    void TearDown() override {
        gSetMusicHeardHook(nullptr);
        gResetSoundQueues();
        gResetSoundLevels();
        gClearGameFlags();
        GameSoundTest::TearDown();
    }

    static clsSound_BGM& bgm() { return *g_SoundBGM; }
    // Null while no track is current. A request may wait in mPending first, which is why tests run
    // frames until this answers.
    static CSndPlay* Music() { return bgm().mCurrent ? bgm().mCurrent->mPlayer.get() : nullptr; }
    static uint32_t MusicNumber() { return bgm().mCurrent ? bgm().mCurrent->mNumber : 0; }
    // Waits for the number as well as a player, because the player of an earlier track would
    // satisfy the first condition alone. A failed ASSERT leaves only this helper, and the calling
    // test goes on.
    static void StartMusic(int32_t number, int32_t volume) {
        gPlayBgm(number, volume);
        ASSERT_TRUE(GameFrameUntil([&] { return Music() && MusicNumber() == static_cast<uint32_t>(number); }));
    }
    // The slot keeps ownership and the pointer is good only while the slot holds the effect, so
    // tests look it up again after each stop. Null means that the effect is not playing.
    static clsSound_SE::stcSEPlayQueue* Effect(int32_t number) {
        for (const auto& slot : g_SoundSE->mSlots) {
            if (slot && slot->mNumber == number) return slot.get();
        }
        return nullptr;
    }
    static clsSound_Voice::stcVoicePlayQueue* Voice(int32_t number) {
        for (const auto& slot : g_SoundVoice->mSlots) {
            if (slot && slot->mRow && slot->mRow->mId == number) return slot.get();
        }
        return nullptr;
    }
    // Moves the fixture's clock on by 500 ms and runs one frame, so that the next request does not
    // fall at the same moment as the last.
    static void NextWindow() {
        gamesound::g_NowMs += 500;
        GameFrame();
    }
};

TEST(SoundLevels, SettersRefuseLevelsAboveTen) {
    struct Setter {
        int32_t (*set)(int32_t);
        int32_t (*get)();
    } setters[] = {{&gSetBgmLevel, &gGetBgmLevel}, {&gSetBgmLevel2, &gGetBgmLevel2}, {&gSetMsgLevel, &gGetMsgLevel},
                   {&gSetVoiceLevel, &gGetVoiceLevel}, {&gSetSeLevel, &gGetSeLevel}};
    // The cases build on each other: a refused value must leave the level of the last accepted
    // one, so 11 and -1 still read 8. 256 must be refused as a whole number, although its low byte
    // is 0.
    struct Case {
        int32_t value;
        int32_t answer;
        int32_t level;
    } cases[] = {{8, 1, 8}, {11, -1, 8}, {-1, -1, 8}, {10, 1, 10}, {0, 1, 0}, {256, -1, 0}};
    for (const Setter& s : setters) {
        for (const Case& c : cases) {
            EXPECT_EQ(s.set(c.value), c.answer) << c.value;
            EXPECT_EQ(s.get(), c.level) << c.value;
        }
    }
    gSetBgmLevel(4);
    gResetSoundLevels();
    EXPECT_EQ(gGetBgmLevel(), 0);
    EXPECT_EQ(g_SoundLevels.mBgmVolume, 0);
}

// The scale is volume * level / 10 rounded down: 127 at level 8 is 101.6 and gives 101. The plus
// form lifts a result of 0 to 1 unless the volume itself is 0, so 5 at level 1 gives 1, and even
// 255 at level 0 gives 1.
TEST(SoundLevels, ScalingAndItsAudibleForm) {
    struct Case {
        int32_t volume;
        int32_t level;
        int32_t lv;
        int32_t lvPlus;
    } cases[] = {{127, 8, 101, 101}, {5, 1, 0, 1}, {0, 1, 0, 0}, {255, 10, 255, 255}, {255, 0, 0, 1}, {90, 5, 45, 45}};
    for (const Case& c : cases) {
        EXPECT_EQ(gSoundLevelScale(c.volume, c.level), c.lv) << c.volume << " at " << c.level;
        EXPECT_EQ(gSoundLevelScalePlus(c.volume, c.level), c.lvPlus) << c.volume << " at " << c.level;
    }
}

TEST_F(SoundFrontEndTest, MusicIsRequestedAtTheScaledVolume) {
    struct Case {
        int32_t level;
        int32_t volume;
        int32_t scaled;  // the factor's volume, before the level gate
        float current;   // the factor the track ends at
    } cases[] = {{8, 127, 101, Factor(101)}, {1, 5, 1, Factor(1)}, {10, 0, 0, 0.0f}, {0, 200, 1, 0.0f}};
    for (const Case& c : cases) {
        // Clears both the current and the waiting track. Every case asks for track 7, so music
        // left from the case before could otherwise pass for the new request.
        gStopBgm();
        bgm().mPending.reset();
        gSetBgmLevel(c.level);
        EXPECT_EQ(gPlayBgm(7, c.volume), 1);
        EXPECT_EQ(g_SoundLevels.mBgmVolume, c.volume);
        // The request may still be waiting or may already have become the current track, so either
        // is accepted and the waiting volume is checked only if there is one.
        ASSERT_TRUE(bgm().mPending || bgm().mCurrent);
        if (bgm().mPending) {
            EXPECT_FLOAT_EQ(bgm().mPending->mVolume, c.current) << "level " << c.level;
        }
        ASSERT_TRUE(GameFrameUntil([] { return Music() != nullptr; }));
        EXPECT_FLOAT_EQ(bgm().mVolume, c.current) << "level " << c.level;
        if (c.current == 0.0f) {
            EXPECT_FLOAT_EQ(Music()->mCurrentLevel[0].load(), 0.0f);
        }
    }
    // Level 0: volume changes fade to silence.
    gSetBgmVolume(200, 30, 1);
    // The volume is stored as it was asked for, before scaling, so that a later level can be
    // applied to it; only the fade target shows level 0.
    EXPECT_EQ(g_SoundLevels.mBgmVolume, 200);
    EXPECT_FLOAT_EQ(Music()->mFadeTarget[0], 0.0f);
    // Fades are given in frames at 60 a second: 30 frames are 0.5 seconds, and the 60 below are 1.
    EXPECT_FLOAT_EQ(Music()->mFadeDuration, 0.5f);
    gSetBgmLevel(10);
    gSetBgmVolume(51, 60, 1);
    EXPECT_FLOAT_EQ(bgm().mVolume, Factor(51));
    EXPECT_FLOAT_EQ(Music()->mFadeDuration, 1.0f);
}

TEST_F(SoundFrontEndTest, PreloadPlayFromAndTheQueries) {
    EXPECT_EQ(gPreloadBgm(9, 1500), 1);
    EXPECT_EQ(g_SoundLevels.mStoredNumber, 9);
    // Loading may or may not have finished by now, so the answer is compared with the player's own
    // state and not with a fixed value.
    EXPECT_EQ(gIsBgmLoading(), bgm().isReady() ? 0 : 1);
    ASSERT_TRUE(WaitFor([] { return gIsBgmLoading() == 0; }));
    // This call names no start position, so the 1500 ms can only come from the preload.
    gPlayBgm(9, 255);
    ASSERT_NE(Music(), nullptr);
    EXPECT_EQ(Music()->mStartTimeMs, 1500u) << "the preload's start";
    EXPECT_TRUE(GameFrameUntil([] { return gIsBgmPlaying() == 1; }));
    gPlayBgmFrom(7, 800, 255);
    ASSERT_TRUE(GameFrameUntil([] { return MusicNumber() == 7u && Music(); }));
    EXPECT_EQ(Music()->mStartTimeMs, 800u);
    gStopBgm();
    EXPECT_EQ(gIsBgmPlaying(), 0);
}

// A rate of 0 means the effect's own rate, so effect 8 plays at 44100 unless another rate is asked
// for. Level 0 does not refuse an effect: it answers 1 and takes a slot with factor 0. Numbers 0
// and 99 have no row in the table and answer 0.
TEST_F(SoundFrontEndTest, EffectsAtTheirLevelAndRate) {
    struct Case {
        int32_t number;
        int32_t volume;
        int32_t rate;
        int32_t level;
        int32_t answer;
        float factor;
        int32_t expectedRate;
    } cases[] = {
        {8, 255, 22050, 10, 1, Factor(255), 22050}, {8, 255, 0, 10, 1, Factor(255), 44100},
        {7, 255, 11025, 5, 1, Factor(127), 11025},  {9, 100, 0, 0, 1, 0.0f, 22050},
        {0, 255, 0, 10, 0, 0.0f, 0},                {99, 255, 0, 10, 0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        NextWindow();
        g_SoundSE->stopAll();
        gSetSeLevel(c.level);
        EXPECT_EQ(gPlaySeById(c.number, c.volume, c.rate, 12345), c.answer) << c.number;
        // A refused effect has no slot, so the checks below would have nothing to read.
        if (c.answer == 0) continue;
        auto* slot = Effect(c.number);
        ASSERT_NE(slot, nullptr) << c.number << ": queued also at level 0";
        EXPECT_FLOAT_EQ(slot->mVolume, c.factor) << c.number;
        ASSERT_TRUE(slot->mPlayer);
        EXPECT_EQ(slot->mPlayer->mRate, c.expectedRate) << c.number;
    }
    // Without the level, and the game's effect volume.
    NextWindow();
    gSetSeLevel(5);
    // The raw form passes its volume on unscaled: 200 stays 200 at level 5, while gPlaySe below
    // turns the game's 115 into 57.
    EXPECT_EQ(gPlaySeByIdRaw(7, 200, 0), 1);
    EXPECT_FLOAT_EQ(Effect(7)->mVolume, Factor(200));
    g_SoundSE->stopAll();
    EXPECT_EQ(gPlaySe(9), 1);
    EXPECT_FLOAT_EQ(Effect(9)->mVolume, Factor(57));  // 115 at level 5
    EXPECT_EQ(gPlaySeRate(8, 11025), 1);
    EXPECT_EQ(Effect(8)->mPlayer->mRate, 11025);
    // A volume change goes through the level too, so 255 at level 5 becomes 127.
    EXPECT_EQ(gSetSeVolume(9, 255, 6), 1);
    EXPECT_FLOAT_EQ(Effect(9)->mVolume, Factor(127));
    gStopAllSe();
    EXPECT_EQ(Effect(8), nullptr);
}

TEST_F(SoundFrontEndTest, VoicesByNumberAndByKind) {
    gSetVoiceLevel(5);
    // Neither 777 nor 888 occurs in the tables, so the voice must be found by its number 101
    // alone.
    EXPECT_EQ(gPlayVoice(777, 101, 255, 888), 1);
    ASSERT_NE(Voice(101), nullptr);
    EXPECT_FLOAT_EQ(Voice(101)->mVolume, Factor(127));
    EXPECT_FLOAT_EQ(Voice(101)->mRate, 0.0f) << "the data's own rate";

    using KindCall = int32_t (*)(int32_t, int32_t, int32_t, int32_t);
    // Kind 8 has no entry because its arguments stand in another order. It has the same type, so
    // it would compile here, but the volume of 255 would land in the wrong place; the loop calls
    // it separately.
    const KindCall kinds[12] = {&gPlayVoiceKind0, &gPlayVoiceKind1, &gPlayVoiceKind2, &gPlayVoiceKind3,
                                &gPlayVoiceKind4, &gPlayVoiceKind5, &gPlayVoiceKind6, &gPlayVoiceKind7,
                                nullptr,          &gPlayVoiceKind9, &gPlayVoiceKind10, &gPlayVoiceKind11};
    for (int32_t k = 0; k < 12; ++k) {
        NextWindow();
        // Character 4 + 6 = 10.
        const int32_t answer = k == 8 ? gPlayVoiceKind8(4, 6, -1, 255) : kinds[k](4, 6, 255, 0);
        EXPECT_EQ(answer, 1);
        auto* slot = Voice(1000 + k);
        ASSERT_NE(slot, nullptr) << "kind " << k;
        EXPECT_FLOAT_EQ(slot->mRate, 1.0f);
        EXPECT_FLOAT_EQ(slot->mVolume, Factor(127));
    }
    NextWindow();
    // The general form adds its first two arguments in the same way: 3 + 7 is character 10, and
    // kind 5 leads to voice 1005.
    EXPECT_EQ(gPlayVoiceKind(3, 7, 255, 5, -1), 1);
    EXPECT_TRUE(Voice(1005));
    EXPECT_EQ(gStopAllVoices(0), 1);
    EXPECT_FALSE(g_SoundVoice->findPackage(1005));
}

TEST_F(SoundFrontEndTest, MessageVoicesAtTheirLevel) {
    gSetMsgLevel(8);
    // The line is requested first and played only once its record is ready, since the data is
    // loaded in the background.
    EXPECT_EQ(gRequestMsgVoice(1, 12), 1);
    ASSERT_TRUE(WaitFor([] { return g_SoundMsg->isReady(1); }));
    EXPECT_EQ(gPlayMsgVoice(1, 12, 127), 1);
    ASSERT_TRUE(g_SoundMsg->mRecords[1]->mPlayer);
    EXPECT_FLOAT_EQ(g_SoundMsg->mRecords[1]->mPlayer->mCurrentLevel[0].load(), Level(101));
    EXPECT_TRUE(GameFrameUntil([] { return gIsMsgVoicePlaying(1) == 1; }));
    EXPECT_EQ(gIsMsgVoiceStopped(1), 0);
    EXPECT_EQ(gIsMsgVoiceLoading(1), 0);
    gSetMsgVoiceVolume(1, 255, 30);
    // 255 at level 8 is 204. The fade target is checked because the change takes 30 frames and the
    // current level does not show it yet.
    EXPECT_FLOAT_EQ(g_SoundMsg->mRecords[1]->mPlayer->mFadeTarget[0], Level(204));
    gSetMsgLevel(0);
    gSetMsgVoiceVolume(1, 255, 30);
    EXPECT_FLOAT_EQ(g_SoundMsg->mRecords[1]->mPlayer->mFadeTarget[0], 0.0f);
    gStopMsgVoice(1);
    EXPECT_EQ(gIsMsgVoicePlaying(1), 0);
    EXPECT_EQ(gIsMsgVoiceStopped(1), 1);
}

TEST_F(SoundFrontEndTest, TheRandomLineFollowsTheStorysFlags) {
    struct Case {
        std::vector<int32_t> flags;
        std::vector<int32_t> lines;  // the lines it may choose
    } cases[] = {
        {{}, {500}},
        {{101}, {500, 501, 502, 503, 510, 511, 512, 513}},
        {{1300}, {234, 235, 523, 236, 237, 238, 239, 240, 550}},
    };
    for (const Case& c : cases) {
        gClearGameFlags();
        for (int32_t flag : c.flags) gPutGameFlag(flag, 1);
        // The choice is random, so it is repeated. Eight rounds can catch a line outside the list
        // but do not prove that every listed line is reached.
        for (int round = 0; round < 8; ++round) {
            g_SoundMsg->stopAll();
            gPlayRandomMsgVoice();
            const auto& record = g_SoundMsg->mRecords[0];
            ASSERT_TRUE(record && record->mData && record->mData->file());
            const std::string name = record->mData->file()->name();
            // The record holds a file and not a line number, so the name each allowed line would
            // have is built and compared with it.
            bool listed = false;
            char expected[64];
            for (int32_t line : c.lines) {
                tovSoundMsgName(expected, line, false);
                listed = listed || name == expected;
            }
            EXPECT_TRUE(listed) << name;
        }
    }
}

TEST_F(SoundFrontEndTest, AScheduledChangeFadesOutThenStartsTheNextTrack) {
    StartMusic(7, 255);
    CSndPlay* old = Music();
    gScheduleBgmChange(12, 30);
    EXPECT_EQ(g_BgmChange.mPending, 1);
    EXPECT_FLOAT_EQ(old->mFadeTarget[0], 0.0f);
    EXPECT_FLOAT_EQ(old->mFadeDuration, 0.5f);
    // Runs steps 1 to 29, during which the old track must stay. The single call after the loop is
    // step 30, where the change happens.
    for (int step = 1; step < 30; ++step) {
        gUpdateBgmChange();
        ASSERT_EQ(Music(), old) << "changed at step " << step;
    }
    gUpdateBgmChange();
    EXPECT_EQ(g_BgmChange.mPending, 0);
    EXPECT_EQ(g_CurrentBgmId, 12);
    EXPECT_EQ(g_LastBgmId, 12);
    // Two records are kept: this one is set to 1 by a scheduled change, while mBgmVolume holds the
    // 90 that the track is really played at.
    EXPECT_EQ(g_CurrentBgmVolume, 1);
    EXPECT_EQ(g_Heard, (std::vector<int32_t>{12}));
    EXPECT_EQ(g_SoundLevels.mBgmVolume, 90);
    ASSERT_TRUE(GameFrameUntil([] { return MusicNumber() == 12u && Music(); }));
    EXPECT_FLOAT_EQ(bgm().mVolume, Factor(90)) << "rises to volume 90";
}

TEST_F(SoundFrontEndTest, ScheduledChangesToSilenceAndToAVolume) {
    StartMusic(7, 255);
    // Number 0 asks for silence: the music stops on the last step, no new request is left waiting
    // and the heard hook is not called.
    gScheduleBgmChange(0, 20);
    for (int step = 0; step < 20; ++step) gUpdateBgmChange();
    EXPECT_EQ(Music(), nullptr) << "stopped";
    EXPECT_FALSE(bgm().mPending);
    EXPECT_EQ(g_CurrentBgmId, 0);
    EXPECT_TRUE(g_Heard.empty());

    // Five frames to track 9 at volume 200. Unlike gScheduleBgmChange, this form stores a fade of
    // 0.
    gScheduleBgmChangeVol(9, 5, 200);
    EXPECT_EQ(g_BgmChange.mFade, 0);
    for (int step = 0; step < 5; ++step) gUpdateBgmChange();
    EXPECT_EQ(g_CurrentBgmId, 9);
    ASSERT_TRUE(GameFrameUntil([] { return MusicNumber() == 9u && Music(); }));
    EXPECT_FLOAT_EQ(bgm().mVolume, Factor(200));

    // With no frames the change happens at the first step.
    gScheduleBgmChange(5, 0);
    gUpdateBgmChange();
    EXPECT_EQ(g_CurrentBgmId, 5);
    EXPECT_EQ(g_BgmChange.mPending, 0);
}

TEST_F(SoundFrontEndTest, RecordedMusicAndTheHeardList) {
    // Track 5 becomes the current music although it is silent; only the heard list leaves out a
    // track at volume 0.
    gChangeBgm(5, 0);
    EXPECT_EQ(g_CurrentBgmId, 5);
    EXPECT_EQ(g_CurrentBgmVolume, 0);
    EXPECT_TRUE(g_Heard.empty()) << "volume 0 is not heard";
    ASSERT_TRUE(GameFrameUntil([] { return MusicNumber() == 5u && Music(); }));
    EXPECT_FLOAT_EQ(bgm().mVolume, 0.0f);
    gChangeBgm(7, 100);
    EXPECT_EQ(g_Heard, (std::vector<int32_t>{7}));
    ASSERT_TRUE(GameFrameUntil([] { return MusicNumber() == 7u && Music(); }));
    CSndPlay* player = Music();
    // Records track 9 and applies its volume, but leaves the player of track 7 running. It still
    // counts as heard, which is why the list grows to 7 and 9.
    gSetBgmIdAndVolume(9, 50);
    EXPECT_EQ(g_CurrentBgmId, 9);
    EXPECT_EQ(g_LastBgmId, 9);
    EXPECT_EQ(g_CurrentBgmVolume, 50);
    EXPECT_EQ(Music(), player) << "the music is not restarted";
    EXPECT_FLOAT_EQ(bgm().mVolume, Factor(50));
    EXPECT_EQ(g_Heard, (std::vector<int32_t>{7, 9}));
    gSetBgmIdAndVolume(12, 0);
    EXPECT_EQ(g_Heard.size(), 2u);
    // The saved volume is applied again.
    g_SoundLevels.mBgmVolume = 30;
    // 30 at level 5 is 15. Setting the level here is followed by gApplyBgmVolume, which scales the
    // stored volume again for the running track.
    gSetBgmLevel(5);
    gApplyBgmVolume(0);
    EXPECT_FLOAT_EQ(bgm().mVolume, Factor(15));
    // Number 0 stops the music whatever the volume.
    gChangeBgm(0, 99);
    EXPECT_EQ(Music(), nullptr);
    EXPECT_EQ(g_CurrentBgmId, 0);
}

TEST_F(SoundFrontEndTest, DelayedEffectsPlayAtTheirStep) {
    // A wait of 0 or less acts like a wait of 1 and plays at the first step; nothing plays at the
    // moment of the request itself.
    struct Case {
        int32_t number;
        int32_t frames;
        int32_t step;  // the step that plays it
    } cases[] = {{7, 3, 3}, {9, 1, 1}, {20, 0, 1}, {21, -3, 1}, {22, 5, 5}};
    for (const Case& c : cases) {
        NextWindow();
        EXPECT_EQ(gPlaySeDelayed(c.number, c.frames), 0) << "the first free entry";
        for (int32_t step = 1; step <= c.step; ++step) {
            EXPECT_EQ(Effect(c.number), nullptr) << c.number << " played before step " << step;
            gUpdateDelayedSe();
        }
        EXPECT_NE(Effect(c.number), nullptr) << c.number << " did not play at step " << c.step;
        // A played entry goes back to -1 frames and number 0, which marks it as free; that is why
        // each case gets entry 0 again.
        EXPECT_EQ(g_DelayedSe[0].mFramesLeft, -1);
        EXPECT_EQ(g_DelayedSe[0].mNumber, 0);
    }
}

TEST_F(SoundFrontEndTest, SixteenDelayedEffectsWaitAndTheResetFreesThem) {
    // The answer is the index of the entry taken, so with all of them free the requests get 0 to
    // 15 in order.
    for (int32_t i = 0; i < kDelayedSeCount; ++i) EXPECT_EQ(gPlaySeDelayed(20 + i, 10), i);
    EXPECT_EQ(gPlaySeDelayed(7, 1), -1) << "a seventeenth is dropped";
    gScheduleBgmChange(9, 40);
    gSetHeldValue(17);
    gResetSoundQueues();
    EXPECT_EQ(gGetHeldValue(), -1) << "the held trophy value is cleared too";
    for (const stcDelayedSe& entry : g_DelayedSe) {
        EXPECT_EQ(entry.mFramesLeft, -1);
        EXPECT_EQ(entry.mNumber, 0);
    }
    EXPECT_EQ(g_BgmChange.mPending, 0);
    EXPECT_EQ(g_BgmChange.mNext, 0);
    EXPECT_EQ(g_BgmChange.mFade, 40) << "the fade keeps its value";
    // Twelve steps are more than the ten frames the effects were to wait, so an entry that
    // survived the reset would have played by now.
    for (int i = 0; i < 12; ++i) gUpdateDelayedSe();
    EXPECT_EQ(Effect(20), nullptr);
    EXPECT_EQ(gPlaySeDelayed(7, 1), 0);
}

TEST_F(SoundFrontEndTest, TheGamesVoiceLanguageReachesThePlayers) {
    gInstallSoundHooks();
    // Option 1 holds the voice language for the whole program, so the old value is put back at the
    // end. Of the values tried here only 1 means Japanese.
    const int32_t saved = gGetOption(1);
    for (const auto& [option, japanese] : {std::pair{1, true}, std::pair{0, false}, std::pair{2, false}}) {
        gSetOption(1, option);
        EXPECT_EQ(tovSoundIsJapanese(), japanese) << option;
    }
    gSetOption(1, saved);
}

// Screens stop and tune effects whether or not the game sound has started:
// without the effect player those calls do nothing.
TEST(SoundEffectsWithoutAPlayer, StopAndVolumeAreNoOps) {
    // The player pointer is a global shared with other tests, so it is only set aside and must be
    // put back at the end.
    clsSound_SE* saved = g_SoundSE;
    g_SoundSE = nullptr;
    gStopAllSe();
    EXPECT_EQ(gSetSeVolume(1, 255, 0), 0);
    EXPECT_EQ(gPlaySeByIdRaw(1, 255, 0), 0);
    g_SoundSE = saved;
}

// The same holds for the voices: a new game stops them all whether or not the
// game sound has started.
TEST(SoundVoicesWithoutAPlayer, StopAllIsANoOp) {
    auto* saved = g_SoundVoice;
    g_SoundVoice = nullptr;
    // Unlike the play calls, which answer 0 without their player, stopping all voices still
    // answers 1.
    EXPECT_EQ(gStopAllVoices(0), 1);
    g_SoundVoice = saved;
}

// Music and message voices are asked for by screens and scripts that may run
// before the game sound starts (a talk's voice test, a battle's crew music):
// without their players every request is refused, every query answers
// "nothing plays", and nothing is reached through a missing player.
TEST(SoundMusicAndMessageVoicesWithoutAPlayer, RequestsAreRefusedAndQueriesAnswerSilence) {
    auto* savedBgm = g_SoundBGM;
    auto* savedMsg = g_SoundMsg;
    auto* savedVoice = g_SoundVoice;
    g_SoundBGM = nullptr;
    g_SoundMsg = nullptr;
    g_SoundVoice = nullptr;
    EXPECT_EQ(gStartBgm(3, 0, 255), 0);
    EXPECT_EQ(gPlayBgm(3, 255), 0);
    EXPECT_EQ(gPlayBgmFrom(3, 100, 255), 0);
    EXPECT_EQ(gPreloadBgm(3, 0), 0);
    gSetBgmVolume(100, 10, 0);
    gApplyBgmVolume(0);
    gStopBgm();
    EXPECT_EQ(gIsBgmPlaying(), 0);
    EXPECT_EQ(gIsBgmLoading(), 0);
    EXPECT_EQ(gPlayMsgVoice(0, 7, 127), 0);
    EXPECT_EQ(gRequestMsgVoice(1, 7), 0);
    gSetMsgVoiceVolume(0, 100, 10);
    gStopMsgVoice(0);
    gPlayRandomMsgVoice();
    EXPECT_EQ(gIsMsgVoicePlaying(0), 0);
    // With no player a line counts as stopped, the same answer as after gStopMsgVoice, so the two
    // queries stay opposites.
    EXPECT_EQ(gIsMsgVoiceStopped(0), 1);
    EXPECT_EQ(gPlayVoice(0, 5, 255, 0), 0);
    EXPECT_EQ(gPlayVoiceKind(100, 1, 255, 2, -1), 0);
    g_SoundBGM = savedBgm;
    g_SoundMsg = savedMsg;
    g_SoundVoice = savedVoice;
}

}  // namespace
