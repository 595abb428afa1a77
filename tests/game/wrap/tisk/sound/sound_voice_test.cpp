// The voice player: choosing a voice, the package cache and its eviction,
// the limiter and the one-start-a-frame rule, delays, levels and rates, the
// voice language, and voices that outlive their package's place in the
// cache, asserted on the sound manager's players.

#include "tests/game/wrap/tisk/sound/game_sound_fixture.h"

namespace gamesound {
namespace {

using PackagePtr = clsSound_Voice::PackagePtr;

class VoiceTest : public GameSoundTest {
protected:
    // Character 10: voices 101 (kinds 0, 1; volume 30), 102 (kind 1), 103
    // (kind 2), 123 and 124 (its lines for partner 20). Character 20: 201 and
    // 221. Character 30: voices 301-322, for the cache. Voice 150 of
    // character 10 has a row and no file. Three seconds each.
    void SetUp() override {
        GameSoundTest::SetUp();
        std::vector<fixtures::VoiceRow> rows = {
            {101, 10, 30.0f, 22050, {0, 1}}, {102, 10, 50.0f, 22050, {1}}, {103, 10, 50.0f, 22050, {2}},
            {123, 10, 50.0f, 22050, {}},     {124, 10, 50.0f, 22050, {}},  {150, 10, 50.0f, 22050, {}},
            {201, 20, 50.0f, 22050, {0}},    {221, 20, 50.0f, 22050, {}},
        };
        std::vector<std::pair<int32_t, int32_t>> files = {{10, 101}, {10, 102}, {10, 103}, {10, 123},
                                                          {10, 124}, {20, 201}, {20, 221}};
        for (int32_t n = 301; n <= 322; ++n) {
            rows.push_back({n, 30, 50.0f, 22050, {3}});
            files.push_back({30, n});
        }
        // Rows out of order: binding sorts them.
        std::reverse(rows.begin(), rows.end());
        g_Tables.voice[0] = BindTable<stcVoiceData>(fixtures::MakeVoiceTable(rows));
        g_Tables.voice[1] = g_Tables.voice[0];
        writeBanks({}, {}, files, 3 * kJpRate);
    }

    static clsSound_Voice& voice() { return *g_SoundVoice; }
    static int TakenSlots() {
        int taken = 0;
        for (const auto& slot : voice().mSlots) taken += slot ? 1 : 0;
        return taken;
    }
    static clsSound_Voice::stcVoicePlayQueue* SlotOf(int32_t number) {
        for (const auto& slot : voice().mSlots) {
            if (slot && slot->mRow && slot->mRow->mId == number) return slot.get();
        }
        return nullptr;
    }
    static std::vector<int32_t> Started() { return {voice().mStartedThisFrame.begin(), voice().mStartedThisFrame.end()}; }
    // A new limiter window, so that the next three requests pass.
    static void NextWindow() {
        g_NowMs += 500;
        GameFrame();
    }
};

TEST_F(VoiceTest, ARequestLoadsThePackageAndStartsWithTheRowsLevelAndRate) {
    struct Case {
        int32_t number;
        float volume;
        float rate;
        float master;
        int32_t raw;
        int32_t expectedRate;
    } cases[] = {
        {101, 1.0f, 1.0f, 1.0f, 204, 22050}, {102, 1.0f, 0.5f, 1.0f, 255, 11025}, {103, 0.5f, 1.0f, 1.0f, 127, 22050},
        {201, 1.0f, 1.0f, 0.5f, 127, 22050}, {221, 2.0f, 2.0f, 1.0f, 255, 44100},
    };
    for (const Case& c : cases) {
        NextWindow();
        voice().mMaster = c.master;
        voice().request(c.number, 0, c.volume, c.rate);
        auto* slot = SlotOf(c.number);
        ASSERT_NE(slot, nullptr) << c.number;
        ASSERT_TRUE(slot->mPlayer) << c.number;
        EXPECT_EQ(slot->mState, 1u);
        EXPECT_EQ(slot->mSet, 1);
        EXPECT_FLOAT_EQ(slot->mPlayer->mCurrentLevel[0].load(), Level(c.raw)) << c.number;
        EXPECT_EQ(slot->mPlayer->mRate, c.expectedRate) << c.number;
        EXPECT_EQ(slot->mPlayer->mLoopCount, 0);
        const PackagePtr package = voice().findPackage(c.number);
        ASSERT_TRUE(package);
        EXPECT_EQ(slot->mPackage, package);
        EXPECT_EQ(slot->mPlayer->mData.get(), package->mData.get()) << "plays straight from the cached file";
        EXPECT_EQ(package->mFolder, c.number / 100 * 10);
        EXPECT_EQ(package->mInUse, 1);
    }
}

TEST_F(VoiceTest, TheLanguageOfAPackageIsTheOneItWasLoadedIn) {
    struct Case {
        int32_t language;
        int32_t number;
        uint16_t rate;
    } cases[] = {{1, 101, kJpRate}, {0, 102, kEnRate}, {3, 103, kEnRate}, {0, 101, kJpRate}};
    for (const Case& c : cases) {
        NextWindow();
        g_Language = c.language;
        voice().request(c.number, 0, 1.0f, 1.0f);
        const PackagePtr package = voice().findPackage(c.number);
        ASSERT_TRUE(package && package->mData) << c.number;
        EXPECT_EQ(package->mData->sampleRate(), c.rate) << c.number << " in language " << c.language;
    }
}

TEST_F(VoiceTest, ThreeVoicesStartWithinAWindow) {
    for (int32_t n : {101, 102, 103, 201}) voice().request(n, 0, 1.0f, 1.0f);
    EXPECT_EQ(TakenSlots(), 3);
    EXPECT_EQ(SlotOf(201), nullptr);
    EXPECT_EQ(Started(), (std::vector<int32_t>{101, 102, 103}));
    g_NowMs += 499;
    GameFrame();
    voice().request(201, 0, 1.0f, 1.0f);
    EXPECT_EQ(SlotOf(201), nullptr) << "the window is open for 500 ms";
    g_NowMs += 1;
    GameFrame();
    for (int32_t n : {201, 221, 123, 124}) voice().request(n, 0, 1.0f, 1.0f);
    EXPECT_NE(SlotOf(201), nullptr);
    EXPECT_NE(SlotOf(221), nullptr);
    EXPECT_NE(SlotOf(123), nullptr);
    EXPECT_EQ(SlotOf(124), nullptr);
}

TEST_F(VoiceTest, ANumberStartsOnceAFrame) {
    voice().request(101, 0, 1.0f, 1.0f);
    voice().request(101, 0, 1.0f, 1.0f);
    EXPECT_EQ(TakenSlots(), 1);
    GameFrame();
    EXPECT_TRUE(Started().empty()) << "each step empties the list";
    voice().request(101, 0, 1.0f, 1.0f);
    EXPECT_EQ(TakenSlots(), 2) << "a later frame may start it again";
}

TEST_F(VoiceTest, ADelayedVoiceStartsAtItsStepAndIsNotCountedAsStartedThisFrame) {
    voice().request(102, 1, 1.0f, 1.0f);
    ASSERT_NE(SlotOf(102), nullptr);
    EXPECT_FALSE(SlotOf(102)->mPlayer);
    EXPECT_EQ(SlotOf(102)->mState, 0u);
    EXPECT_TRUE(Started().empty());
    voice().request(103, 3, 1.0f, 1.0f);
    GameFrame();
    EXPECT_TRUE(SlotOf(102)->mPlayer) << "delay 1 starts at the next step";
    EXPECT_EQ(SlotOf(102)->mState, 1u);
    EXPECT_FALSE(SlotOf(103)->mPlayer);
    GameFrame();
    EXPECT_FALSE(SlotOf(103)->mPlayer);
    GameFrame();
    EXPECT_TRUE(SlotOf(103)->mPlayer) << "delay 3 at the third";
}

TEST_F(VoiceTest, TheTwentyFirstPackageEvictsTheFirstLoaded) {
    for (int32_t n = 301; n <= 320; ++n) voice().loadPackage(30, n);
    EXPECT_EQ(voice().mLoadCounter, 20u);
    for (int32_t n = 301; n <= 320; ++n) {
        ASSERT_TRUE(voice().findPackage(n)) << n;
        EXPECT_EQ(voice().findPackage(n)->mSequence, n - 300);
    }
    // Asking for 301 again does not make it younger: eviction follows load order.
    voice().request(301, 0, 1.0f, 1.0f);
    EXPECT_EQ(voice().mLoadCounter, 20u) << "a cached package is not read again";
    voice().loadPackage(30, 321);
    EXPECT_FALSE(voice().findPackage(301));
    EXPECT_TRUE(voice().findPackage(321));
    EXPECT_EQ(voice().findPackage(321)->mSequence, 21);
    voice().loadPackage(30, 322);
    EXPECT_FALSE(voice().findPackage(302));
    EXPECT_EQ(voice().mLoadCounter, 22u);
}

TEST_F(VoiceTest, AVoiceKeepsItsPackageAfterTheCacheLetsItGo) {
    // Emptying the cache, or evicting from it, while voices sound from its
    // packages: the voices play on from their buffers, which go once they end.
    for (const bool evict : {false, true}) {
        NextWindow();
        voice().request(101, 0, 1.0f, 1.0f);
        auto* slot = SlotOf(101);
        ASSERT_NE(slot, nullptr);
        const Zant::Sound::CSndPlayPtr player = slot->mPlayer;
        ASSERT_TRUE(player);
        EXPECT_EQ(slot->mPackage->refCount(), 2) << "the cache and the voice";
        if (evict) {
            for (int32_t n = 301; n <= 320; ++n) voice().loadPackage(30, n);
        } else {
            voice().stopAll();
        }
        EXPECT_FALSE(voice().findPackage(101));
        ASSERT_TRUE(slot->mPackage);
        EXPECT_EQ(slot->mPackage->refCount(), 1) << "only the voice holds it";
        EXPECT_NE(slot->mPackage->mBuffer, nullptr);
        EXPECT_TRUE(slot->mPackage->mData);
        EXPECT_EQ(player->mStopStage.load(), Zant::Sound::kSndStopNone) << "the voice was not stopped";
        EXPECT_TRUE(GameFrameUntil([&] { return tovSoundPlayerBusy(player.get()); }));
        voice().stopPlayers();
        EXPECT_TRUE(GameFrameUntil([] { return SlotOf(101) == nullptr; }));
        EXPECT_TRUE(tovSoundPlayerFinished(player.get()));
        voice().stopAll();
    }
}

TEST_F(VoiceTest, AMissingVoiceFileGivesNoPackageAndIsTriedAgain) {
    voice().request(150, 0, 1.0f, 1.0f);
    EXPECT_FALSE(voice().findPackage(150));
    EXPECT_EQ(TakenSlots(), 0);
    EXPECT_EQ(voice().mLoadCounter, 0u);
    voice().loadPackage(10, 150);
    EXPECT_FALSE(voice().findPackage(150));
    // A voice number without a row never reaches the bank.
    voice().request(999, 0, 1.0f, 1.0f);
    EXPECT_EQ(TakenSlots(), 0);
}

TEST_F(VoiceTest, PlayChoosesAmongTheCharactersRowsOfTheKind) {
    struct Case {
        int32_t character;
        int32_t kind;
        int32_t partner;
        std::vector<int32_t> draws;
        int32_t voice;  // 0: nothing sounds
    } cases[] = {
        // A random pick among the rows (150 has no file: nothing sounds).
        {10, -1, -1, {0}, 101},      {10, -1, -1, {5}, 150},       {10, 1, -1, {1}, 102},
        {10, 2, -1, {5}, 103},
        // No candidate: no draw, nothing sounds.
        {10, 5, -1, {}, 0},          {10, 12, -1, {}, 0},          {99, -1, -1, {}, 0},
        // With a partner, a second draw: not 0 takes the first pair row.
        {10, -1, 20, {0, 1}, 123},   {10, -1, 20, {2, 0}, 103},    {10, 1, 20, {1, 1}, 123},
        {20, 0, 10, {0, 1}, 221},
        // A partner without a pair row keeps the random pick.
        {20, 0, 40, {0, 1}, 201},    {10, -1, 30, {1, 1}, 102},
    };
    for (const Case& c : cases) {
        NextWindow();
        voice().stopPlayers();
        ASSERT_TRUE(GameFrameUntil([] { return TakenSlots() == 0; }));
        g_Draws.assign(c.draws.begin(), c.draws.end());
        voice().play(c.character, c.kind, c.partner, 0, 1.0f, 1.0f);
        if (c.voice == 0 || c.voice == 150) {
            EXPECT_EQ(TakenSlots(), 0) << c.character << " kind " << c.kind;
        } else {
            EXPECT_NE(SlotOf(c.voice), nullptr) << c.character << " kind " << c.kind << " partner " << c.partner;
        }
        EXPECT_TRUE(g_Draws.empty()) << "the draws taken: a pick, then the pair draw with a partner";
    }
}

TEST_F(VoiceTest, CollectAndThePairTable) {
    int32_t out[clsSound_Voice::kMaxCandidates];
    struct Collect {
        int32_t character;
        int32_t kind;
        std::vector<int32_t> voices;
    } collects[] = {
        {10, -1, {101, 102, 103, 123, 124, 150}}, {10, 1, {101, 102}}, {10, 0, {101}}, {20, 0, {201}}, {10, 11, {}},
        {40, -1, {}},
    };
    for (const Collect& c : collects) {
        const int32_t count = voice().collect(c.character, c.kind, out);
        EXPECT_EQ(std::vector<int32_t>(out, out + count), c.voices) << c.character << " kind " << c.kind;
    }
    struct Pair {
        int32_t speaker;
        int32_t partner;
        int32_t voice;
    } pairs[] = {{10, 20, 123}, {20, 10, 221}, {60, 30, 624}, {110, 90, 1123}, {110, 120, 1123},
                 {120, 110, 1225}, {10, 30, -1}, {0, 0, -1}, {-1, -1, -1}};
    for (const Pair& p : pairs) EXPECT_EQ(clsSound_Voice::findPair(p.speaker, p.partner), p.voice);
}

TEST_F(VoiceTest, VolumeStopsAndQueriesByNumberAndCharacter) {
    for (int32_t n : {101, 102, 201}) voice().request(n, 0, 1.0f, 1.0f);
    ASSERT_EQ(TakenSlots(), 3);
    EXPECT_TRUE(voice().isPlaying(101));
    EXPECT_FALSE(voice().isPlaying(103));
    EXPECT_TRUE(voice().isAnyPlaying());
    EXPECT_TRUE(voice().isOtherPlaying(101));

    voice().setVolume(101, 0.5f, 30);
    EXPECT_FLOAT_EQ(SlotOf(101)->mPlayer->mFadeTarget[0], Level(101));  // 127 x 80 percent
    EXPECT_FLOAT_EQ(SlotOf(101)->mPlayer->mFadeDuration, 0.5f);

    voice().stopCharacter(10);
    EXPECT_NE(SlotOf(101), nullptr) << "a stop leaves the slot to the step";
    EXPECT_TRUE(GameFrameUntil([] { return SlotOf(101) == nullptr && SlotOf(102) == nullptr; }));
    EXPECT_NE(SlotOf(201), nullptr);
    EXPECT_FALSE(voice().isOtherPlaying(201));
    voice().stop(201);
    EXPECT_TRUE(GameFrameUntil([] { return TakenSlots() == 0; }));
    EXPECT_FALSE(voice().isAnyPlaying());
}

TEST_F(VoiceTest, ASixtyFifthVoiceFindsNoSlot) {
    for (int i = 0; i < 64; ++i) {
        if (i % 3 == 0) NextWindow();
        voice().request(301 + i % 20, 30, 1.0f, 1.0f);  // waiting voices
    }
    EXPECT_EQ(TakenSlots(), 64);
    NextWindow();
    voice().request(101, 0, 1.0f, 1.0f);
    EXPECT_EQ(SlotOf(101), nullptr);
    EXPECT_TRUE(voice().findPackage(101)) << "the package stays cached";
}

}  // namespace
}  // namespace gamesound
