// The sound-effect player: the bank loader, the queue, the limiter, delays,
// rates, levels and loops, asserted on the sound manager's players.

#include "tests/game/wrap/tisk/sound/game_sound_fixture.h"

namespace gamesound {
namespace {

// The tests call play on g_SoundSE and then read three things from it: mBank, the loaded sounds by
// number; mSlots, the requests that wait or sound; and mLimits, the windows that count starts.
// Time for the limiter is g_NowMs, which the tests move by hand, and GameFrame runs the step that
// counts delays down, closes windows and empties finished slots.
class SoundEffectTest : public GameSoundTest {
protected:
    // Effects 1-60 at 22050 Hz, volume 100 percent; 50 and 51 loop; 52 at
    // 80 percent; 53 at 44100 Hz. Effects 1-3 last 5 seconds (they are still
    // sounding whenever a test looks), the others 0.1 second.
    void SetUp() override {
        GameSoundTest::SetUp();
        std::vector<fixtures::SeRow> rows;
        std::vector<fixtures::DsarcEntryBytes> entries;
        for (int32_t n = 1; n <= 60; ++n) {
            fixtures::SeRow row{n, 100.0f, 22050};
            if (n == 50 || n == 51) row.loop = 1;
            if (n == 52) row.volume = 80.0f;
            if (n == 53) row.baseRate = 44100;
            rows.push_back(row);
            // The entry name is the plain decimal number, which is how the loader ties an entry to
            // its effect.
            entries.push_back({std::to_string(n), fixtures::MakeShortSound(n <= 3 ? 5 * kJpRate : kFrames, kJpRate)});
        }
        g_Tables.se = BindTable<stcSEData>(fixtures::MakeSeTable(rows));
        writeFile(kSoundBankSe, fixtures::MakeDsarc(entries, false));
        // LoadEffects answers how many loader calls it took, so a value above 0 means the loader
        // came to its end. The bank file has to be written before this.
        ASSERT_GT(LoadEffects(), 0);
    }

    // Counts waiting requests as well as sounding ones.
    static int TakenSlots() {
        int taken = 0;
        for (const auto& slot : g_SoundSE->mSlots) taken += slot ? 1 : 0;
        return taken;
    }
    // Answers the first slot with this number. One number can hold several slots, so tests that
    // look at a single player start each number once.
    static clsSound_SE::stcSEPlayQueue* SlotOf(int32_t number) {
        for (const auto& slot : g_SoundSE->mSlots) {
            if (slot && slot->mNumber == number) return slot.get();
        }
        return nullptr;
    }
    // The key is the effect number, or -1 for the overall window that all numbers share. Null
    // means that no such window is open.
    static const stcSoundLifeData* WindowOf(int32_t key) {
        for (const auto& slot : g_SoundSE->mLimits) {
            if (slot && slot->mKey == key) return slot.get();
        }
        return nullptr;
    }
};

TEST_F(SoundEffectTest, TheLoaderReadsTheBankOnceAndAnswersTrueExactlyOnce) {
    // 60 entries: open, ready, then 16 a call (four calls) - the last answers true.
    EXPECT_EQ(g_SoundSE->mBank.size(), 60u);
    // SetUp has already used up the single true answer, so each further call has to say false and
    // leave the bank alone.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(g_SoundSE->load()) << "after its end the loader answers false";
    for (uint32_t n = 1; n <= 60; ++n) {
        ASSERT_TRUE(g_SoundSE->mBank.count(n)) << n;
        EXPECT_TRUE(g_SoundSE->mBank[n]->isReady());
        EXPECT_EQ(g_SoundSE->mBank[n]->sampleCount(), n <= 3 ? 5u * kJpRate : kFrames);
    }
}

// A second start of the sound players (a game started again in the same
// process) reads its bank again instead of waiting for it for ever.
TEST_F(SoundEffectTest, ARestartedEffectPlayerReadsItsBankAgain) {
    for (int run = 0; run < 2; ++run) {
        // The restart alone has to be enough here: tovResetSoundBankLoader is not called, unlike
        // in the tests that swap the bank file. The second run repeats it on players that were
        // themselves restarted.
        TermWrapSound();
        InitWrapSound();
        EXPECT_GT(LoadEffects(), 0) << "run " << run;
        EXPECT_EQ(g_SoundSE->mBank.size(), 60u) << "run " << run;
    }
}

TEST_F(SoundEffectTest, EntryNamesAreDecimalNumbersAndTheLaterEntryOfANumberWins) {
    // The loader has finished with SetUp's bank, so the players are taken down and the loader
    // reset. The new file may be written after InitWrapSound because the bank is opened by the
    // first load call, inside LoadEffects.
    TermWrapSound();
    tovResetSoundBankLoader();
    InitWrapSound();
    // 16 per call: 21 entries take two calls of the third stage.
    std::vector<fixtures::DsarcEntryBytes> entries = {
        {"0042", fixtures::MakeShortSound(100, kJpRate)},  {"5", fixtures::MakeShortSound(200, kJpRate)},
        {"005", fixtures::MakeShortSound(300, kJpRate)},   {"abc", fixtures::MakeShortSound(400, kJpRate)},
        {"12x", fixtures::MakeShortSound(500, kJpRate)},   {"99999999999", fixtures::MakeShortSound(600, kJpRate)},
        {"2147483647", fixtures::MakeShortSound(700, kJpRate)},
    };
    // Brings the total to 21 entries, which the third stage reads as 16 and then 5. Every entry of
    // the first list has its own sample count, so the bank shows which of them was kept.
    for (int i = 0; i < 14; ++i) entries.push_back({std::to_string(100 + i), fixtures::MakeShortSound(800, kJpRate)});
    writeFile(kSoundBankSe, fixtures::MakeDsarc(entries, false));
    const int calls = LoadEffects();
    EXPECT_EQ(calls, 4) << "open, ready, then two calls of 16 entries";

    // Leading zeros do not matter, so "0042" is effect 42. "abc" and "12x" are not wholly digits
    // and 99999999999 lies above 2147483647, the largest number taken, so these three are passed
    // over.
    EXPECT_EQ(g_SoundSE->mBank.count(42), 1u);
    EXPECT_EQ(g_SoundSE->mBank[42]->sampleCount(), 100u);
    EXPECT_EQ(g_SoundSE->mBank.count(2147483647u), 1u);
    // 5, 42, the largest number and the 14 others; the rest name no effect.
    EXPECT_EQ(g_SoundSE->mBank.size(), 17u);
    // "5" and "005" are one number: the entry later in the archive's order wins.
    const int32_t five = g_SoundSE->mArchive->find("5");
    const int32_t padded = g_SoundSE->mArchive->find("005");
    ASSERT_GE(five, 0);
    ASSERT_GE(padded, 0);
    EXPECT_EQ(g_SoundSE->mBank[5]->sampleCount(), five > padded ? 200u : 300u);
}

TEST_F(SoundEffectTest, AMissingOrDamagedBankFinishesEmptyAndEffectsPlayNothing) {
    std::vector<uint8_t> truncated = fixtures::MakeDsarc({{"1", fixtures::MakeShortSound(100, kJpRate)}}, false);
    truncated.resize(40);
    std::vector<uint8_t> badMagic = fixtures::MakeDsarc({{"1", fixtures::MakeShortSound(100, kJpRate)}}, false);
    badMagic[0] = 'X';
    // Null stands for no file at all, the other two for a file cut to 40 bytes and one with a
    // wrong first byte. All three must end the loader, with the same message and an empty bank.
    const std::vector<uint8_t>* banks[] = {nullptr, &truncated, &badMagic};
    for (const auto* bank : banks) {
        TermWrapSound();
        tovResetSoundBankLoader();
        InitWrapSound();
        if (bank) {
            writeFile(kSoundBankSe, *bank);
        } else {
            // SetUp wrote a whole bank at this path, which would otherwise be read again.
            std::filesystem::remove(kSoundBankSe);
        }
        testing::internal::CaptureStderr();
        EXPECT_GT(LoadEffects(), 0) << "the loader must end";
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("sound: effect bank \"Data/SOUND/se.dat\" is missing or damaged"), std::string::npos)
            << "the bank left out is named: " << said;
        EXPECT_TRUE(g_SoundSE->mBank.empty());
        g_NowMs += 500;
        GameFrame();
        // The row for effect 1 exists, so the request passes the table and the limiter and fails
        // only at the empty bank.
        g_SoundSE->play(1, 0, 1.0f, 1.0f);
        EXPECT_EQ(TakenSlots(), 0);
        EXPECT_NE(WindowOf(1), nullptr) << "the limiter counted it before the bank was asked";
    }
}

TEST_F(SoundEffectTest, RequestsStartWithTheirRowsLevelRateAndLoop) {
    // Fractions are cut off, so a volume of 0.5 gives 127 here, where a message voice gives 128.
    // The rate is the row's base rate times the factor: 44100 x 0.5 is 22050 for effect 53.
    // Volumes outside 0 to 1 are held to that range, and a looping row gives a loop count of -1.
    struct Case {
        int32_t number;
        float volume;
        float rate;
        int32_t raw;
        int32_t expectedRate;
        int32_t loopCount;
    } cases[] = {
        {1, 1.0f, 1.0f, 255, 22050, 0},  {2, 0.5f, 1.0f, 127, 22050, 0}, {3, 1.0f, 0.5f, 255, 11025, 0},
        {52, 1.0f, 1.0f, 204, 22050, 0}, {53, 1.0f, 0.5f, 255, 22050, 0}, {50, 1.0f, 1.0f, 255, 22050, -1},
        {4, 1.5f, 1.0f, 255, 22050, 0},  {5, -1.0f, 1.0f, 0, 22050, 0},
    };
    for (const Case& c : cases) {
        // With a delay of 0 the player exists as soon as the call returns, so no frame is needed
        // before the checks. Each case has its own number, which lets SlotOf find the right slot.
        g_SoundSE->play(c.number, 0, c.volume, c.rate);
        const auto* slot = SlotOf(c.number);
        ASSERT_NE(slot, nullptr) << c.number;
        ASSERT_TRUE(slot->mPlayer) << c.number;
        EXPECT_EQ(slot->mState, 2u);
        EXPECT_FLOAT_EQ(slot->mPlayer->mCurrentLevel[0].load(), Level(c.raw)) << c.number;
        EXPECT_FLOAT_EQ(slot->mPlayer->mCurrentLevel[1].load(), Level(c.raw)) << c.number;
        EXPECT_EQ(slot->mPlayer->mRate, c.expectedRate) << c.number;
        EXPECT_EQ(slot->mPlayer->mLoopCount, c.loopCount) << c.number;
        // The player uses the bank's own data object, not a copy of it.
        EXPECT_EQ(slot->mPlayer->mData.get(), g_SoundSE->mBank[static_cast<uint32_t>(c.number)].get());
    }
}

TEST_F(SoundEffectTest, RequestsThatPlayNothing) {
    g_SoundSE->play(0, 0, 1.0f, 1.0f);   // number 0
    g_SoundSE->play(99, 0, 1.0f, 1.0f);  // no row
    EXPECT_EQ(TakenSlots(), 0);
    // A request that got as far as the limiter would have opened the overall window.
    EXPECT_EQ(WindowOf(-1), nullptr) << "neither reached the limiter";
    // A row the bank does not hold.
    g_Tables.se.push_back(stcSEData{70, 0, 100.0f, 22050, 0, 0, {}});
    // The row was added after the bank had been read, and the bank ends at 60. The limiter
    // therefore counts the request before the bank turns it away, which leaves a window but no
    // slot.
    g_SoundSE->play(70, 0, 1.0f, 1.0f);
    EXPECT_EQ(TakenSlots(), 0);
    EXPECT_NE(WindowOf(70), nullptr);
}

TEST_F(SoundEffectTest, DelaysCountDownOneStepAFrame) {
    for (int32_t delay : {1, 2, 3}) {
        // A number of its own for each delay (11, 12 and 13), so that SlotOf cannot find an
        // earlier request.
        const int32_t number = 10 + delay;
        g_SoundSE->play(number, delay, 1.0f, 1.0f);
        for (int32_t step = 1; step <= delay; ++step) {
            auto* slot = SlotOf(number);
            ASSERT_NE(slot, nullptr);
            // Checked before the frame of this step: with a delay of 3 there is no player after 0,
            // 1 or 2 frames, and there is one after the third.
            EXPECT_FALSE(slot->mPlayer) << "delay " << delay << " started before step " << step;
            GameFrame();
        }
        auto* slot = SlotOf(number);
        ASSERT_NE(slot, nullptr);
        EXPECT_TRUE(slot->mPlayer) << "delay " << delay << " did not start at its step";
    }
    // A delay of 0 starts within the call; a negative one never starts.
    g_SoundSE->play(20, 0, 1.0f, 1.0f);
    ASSERT_NE(SlotOf(20), nullptr);
    EXPECT_TRUE(SlotOf(20)->mPlayer);
    // A negative delay keeps its slot without ever getting a player. The full-queue test below
    // relies on this to hold slots.
    g_SoundSE->play(21, -1, 1.0f, 1.0f);
    for (int i = 0; i < 5; ++i) GameFrame();
    ASSERT_NE(SlotOf(21), nullptr);
    EXPECT_FALSE(SlotOf(21)->mPlayer);
}

TEST_F(SoundEffectTest, OneNumberStartsTenTimesInAWindowAndAgainAfterItCloses) {
    // The clock stands still during the loop, so all eleven requests fall into one window and the
    // last of them is refused.
    for (int i = 0; i < 11; ++i) g_SoundSE->play(7, 0, 1.0f, 1.0f);
    EXPECT_EQ(TakenSlots(), 10);
    // The refused one still counted in the overall window.
    ASSERT_NE(WindowOf(-1), nullptr);
    EXPECT_EQ(WindowOf(-1)->mCount, 10);
    EXPECT_EQ(WindowOf(7)->mCount, 10);

    g_NowMs += 499;
    GameFrame();
    g_SoundSE->play(7, 0, 1.0f, 1.0f);
    // At most ten, not exactly ten: the effects last 0.1 second and may have left their slots by
    // now. What must not happen is an eleventh.
    EXPECT_LE(TakenSlots(), 10) << "the window is still open at 499 ms";
    // 499 + 1 makes the full 500 ms, and the frame after it removes both windows.
    g_NowMs += 1;
    GameFrame();
    EXPECT_EQ(WindowOf(7), nullptr);
    EXPECT_EQ(WindowOf(-1), nullptr);
    // Slots from the first round may still be taken, so the second round is measured as a
    // difference.
    const int before = TakenSlots();
    for (int i = 0; i < 11; ++i) g_SoundSE->play(7, 0, 1.0f, 1.0f);
    EXPECT_EQ(TakenSlots(), before + 10);
}

TEST_F(SoundEffectTest, FortyNumbersStartInAWindowAndTheFortyFirstIsRefused) {
    // Each number is asked for once and stays far below its own limit of ten, so only the overall
    // limit of forty can refuse number 41.
    for (int32_t n = 1; n <= 41; ++n) g_SoundSE->play(n, 0, 1.0f, 1.0f);
    EXPECT_EQ(TakenSlots(), 40);
    EXPECT_EQ(SlotOf(41), nullptr) << "refused by the overall window though it had none of its own";
    // The overall window is asked first; a refusal there ends the request before a window for the
    // number is opened.
    EXPECT_EQ(WindowOf(41), nullptr);
}

TEST_F(SoundEffectTest, FinishedEffectsLeaveTheirSlots) {
    g_SoundSE->play(4, 0, 1.0f, 1.0f);
    g_SoundSE->play(5, 0, 1.0f, 1.0f);
    ASSERT_EQ(TakenSlots(), 2);
    EXPECT_TRUE(GameFrameUntil([] { return TakenSlots() == 0; }));
    EXPECT_FALSE(g_SoundSE->isPlaying(4));
}

TEST_F(SoundEffectTest, SettingAVolumeFadesOrStopsByTheLoopFlag) {
    g_SoundSE->play(50, 0, 1.0f, 1.0f);  // loops
    g_SoundSE->play(1, 0, 1.0f, 1.0f);   // once
    ASSERT_TRUE(GameFrameUntil([] { return g_SoundSE->isPlaying(50) && g_SoundSE->isPlaying(1); }));
    // Plain pointers, good only while the slots hold their players. The looping one is not used
    // after the frame below, which drops its slot.
    CSndPlay* looping = SlotOf(50)->mPlayer.get();
    CSndPlay* once = SlotOf(1)->mPlayer.get();

    g_SoundSE->setVolume(52, 0.5f, 30);  // nothing of 52 plays
    g_SoundSE->setVolume(1, 0.0f, 30);
    EXPECT_FLOAT_EQ(once->mFadeTarget[0], 0.0f);
    EXPECT_FLOAT_EQ(once->mFadeDuration, 0.5f);
    // The slot takes over the new factor, where a message-voice record keeps the one it was played
    // with.
    EXPECT_FLOAT_EQ(SlotOf(1)->mVolume, 0.0f);

    // The fade of one second is set up, but the next step removes the slot without waiting for it
    // to run out.
    g_SoundSE->setVolume(50, 0.0f, 60);
    EXPECT_FLOAT_EQ(looping->mFadeDuration, 1.0f);
    GameFrame();
    EXPECT_EQ(SlotOf(50), nullptr) << "a looping effect brought to 0.0 stops at the next step";
    EXPECT_NE(SlotOf(1), nullptr) << "a non-looping one fades and finishes on its own";
}

TEST_F(SoundEffectTest, StopAndStopAllEmptyTheSlots) {
    g_SoundSE->play(50, 0, 1.0f, 1.0f);
    g_SoundSE->play(51, 0, 1.0f, 1.0f);
    g_SoundSE->play(2, 5, 1.0f, 1.0f);  // waits
    ASSERT_TRUE(GameFrameUntil([] { return g_SoundSE->isPlaying(50) && g_SoundSE->isPlaying(51); }));
    g_SoundSE->stop(50);
    // stop passes over a request that has no player yet, while stopAll further down clears waiting
    // slots too.
    g_SoundSE->stop(2);  // not busy: stays
    EXPECT_EQ(SlotOf(50), nullptr);
    EXPECT_NE(SlotOf(51), nullptr);
    EXPECT_NE(SlotOf(2), nullptr);
    CSndPlay* player = SlotOf(51)->mPlayer.get();
    // Keeps the player alive after stopAll has emptied its slot, so that its end can still be
    // seen.
    const Zant::Sound::CSndPlayPtr held(player);
    g_SoundSE->stopAll();
    EXPECT_EQ(TakenSlots(), 0);
    EXPECT_TRUE(GameFrameUntil([&] { return tovSoundPlayerFinished(held.get()); }));
}

TEST_F(SoundEffectTest, AFullQueueDropsTheRequest) {
    // 128 slots taken by waiting effects (many numbers, in windows of their own).
    for (int32_t i = 0; i < 128; ++i) {
        // Opens a fresh window before requests 0, 40, 80 and 120. Each window then sees at most
        // forty requests, all with different numbers, and neither limit refuses one before the 128
        // slots are full.
        if (i % 40 == 0) {
            g_NowMs += 500;
            GameFrame();
        }
        g_SoundSE->play(1 + i % 40, -1, 1.0f, 1.0f);
    }
    EXPECT_EQ(TakenSlots(), 128);
    // With the windows closed again the limiter would let this request through, so only the full
    // queue can be what drops it.
    g_NowMs += 500;
    GameFrame();
    g_SoundSE->play(1, 0, 1.0f, 1.0f);
    EXPECT_EQ(TakenSlots(), 128);
}

}  // namespace
}  // namespace gamesound
