// Players under SDL's dummy audio driver: sounds play to their end through
// the decoder threads, loop, stop, fade, pause, and go back to the pool.
#include <chrono>
#include <thread>

#include "sound/snd_wave.h"
#include "tests/sound/sound_fixture.h"

namespace {

using namespace soundtest;
namespace audio = platform::audio;

// Plays short sounds and compares the bytes submitted for each part with the size worked out from
// the sound itself. A test starts a player, runs frames until it reaches a stage or finishes, and
// then reads its counters, levels or voice. The counters are indexed by part: 0 is the intro, 1
// the part that loops, 2 the ending. Tests that need a steady player loop it without end and must
// stop it themselves.
class SndPlayTest : public SoundTest {
protected:
    // The size of the "data" chunk of a RIFF part built by the fixtures.
    static uint32_t DataChunkSize(const std::vector<uint8_t>& sound, uint32_t part) {
        const auto header = Zant::Sound::DecodeSndHeader(sound.data());
        // The parts lie back to back after a 28-byte header, so part 1 starts at 28 + partSize[0];
        // with an empty part 0 that is still 28.
        uint32_t offset = 28;
        for (uint32_t i = 0; i < part; ++i) offset += header.partSize[i];
        Zant::Sound::CWaveChunk chunk;
        // A part without a "data" chunk gives 0, which then fails the comparison for a sound that
        // did play.
        if (!Zant::Sound::FindWaveChunk(sound.data() + offset, header.partSize[part], "data", &chunk)) return 0;
        return chunk.size;
    }

    bool allPlayersFree() { return mgr().freePlayerCount() == mgr().playerCount(); }
};

}  // namespace

namespace {

TEST_F(SndPlayTest, RiffSoundPlaysToItsEndAndIsReclaimedOnceReleased) {
    startSound();
    const std::vector<uint8_t> bytes = Sounds::riffPcm();
    CSndDataPtr data = image(bytes);
    CSndPlayPtr player = play(data.get());
    ASSERT_TRUE(player);
    EXPECT_FALSE(mgr().isIdle());
    ASSERT_TRUE(FrameUntil([&] { return Finished(player); }));
    // An exact match: the end of the sound is not cut off and no buffer is sent twice.
    EXPECT_EQ(player->mSubmittedBytes[1].load(), DataChunkSize(bytes, 1));
    EXPECT_EQ(player->mSubmittedBytes[0].load(), 0u);
    EXPECT_FALSE(player->mVoice);
    EXPECT_EQ(player->mStopStage.load(), Zant::Sound::kSndStopNone);
    EXPECT_TRUE(mgr().isIdle());

    // Finished, but its caller still holds it: it stays out of the pool.
    for (int frame = 0; frame < 3; ++frame) Frame();
    EXPECT_EQ(mgr().freePlayerCount(), mgr().playerCount() - 1);
    player.reset();
    // A single frame is enough to reclaim a finished player once its last handle is gone.
    Frame();
    EXPECT_TRUE(allPlayersFree());
}

TEST_F(SndPlayTest, OneShotIsReclaimedAfterItFinishes) {
    startSound();
    CSndDataPtr data = image(Sounds::riffPcm());
    mgr().playOneShot(data.get(), 0.5f, 0.5f, 0, 0, 0, 0);
    EXPECT_EQ(mgr().freePlayerCount(), mgr().playerCount() - 1);
    // The test has no handle to release here, so finishing is all it takes to free the slot.
    EXPECT_TRUE(FrameUntil([&] { return allPlayersFree(); }));
    // A negative loop count plays nothing.
    mgr().playOneShot(data.get(), 1.0f, 1.0f, -1, 0, 0, 0);
    // Checked before any frame runs: the call either took no slot or gave it back before it
    // returned.
    EXPECT_TRUE(allPlayersFree());
}

TEST_F(SndPlayTest, AdpcmSoundsPlayToTheirEnd) {
    startSound();
    for (uint16_t channels : {1, 2}) {
        const std::vector<uint8_t> bytes = Sounds::riffAdpcm(3000, channels);
        CSndDataPtr data = image(bytes);
        CSndPlayPtr player = play(data.get());
        ASSERT_TRUE(player);
        ASSERT_TRUE(FrameUntil([&] { return Finished(player); })) << channels;
        // ADPCM is counted as stored: the total matches the compressed chunk, not the larger size
        // of the decoded samples.
        EXPECT_EQ(player->mSubmittedBytes[1].load(), DataChunkSize(bytes, 1)) << channels;
    }
}

TEST_F(SndPlayTest, SoundLoadedFromAFilePlaysOnceItArrives) {
    startSound();
    const std::vector<uint8_t> bytes = Sounds::riffPcm(1000, 2);
    writeFile("se.qbsd", bytes);
    CSndDataPtr data = mgr().loadData("se.qbsd", false);
    ASSERT_TRUE(data);
    // The file may still be loading at this point, so the player has to wait for its data and then
    // play all of it, not fail or skip the start.
    CSndPlayPtr player = play(data.get());
    ASSERT_TRUE(player);
    ASSERT_TRUE(FrameUntil([&] { return Finished(player); }));
    EXPECT_EQ(player->mSubmittedBytes[1].load(), DataChunkSize(bytes, 1));
}

TEST_F(SndPlayTest, RiffLoopPartPlaysOnceMoreThanTheLoopCount) {
    startSound();
    const std::vector<uint8_t> bytes = Sounds::riffPcm(1500);
    CSndDataPtr data = image(bytes);
    CSndPlayPtr player = play(data.get(), 2);
    ASSERT_TRUE(player);
    ASSERT_TRUE(FrameUntil([&] { return Finished(player); }));
    // The count gives the repeats after the first pass, so 2 means three passes over the same
    // chunk.
    EXPECT_EQ(player->mSubmittedBytes[1].load(), 3u * DataChunkSize(bytes, 1));
}

TEST_F(SndPlayTest, OggPlaysIntroLoopPartAndEndingInOrder) {
    startSound();
    CSndDataPtr data = image(Sounds::ogg(3000, 4000, 2000));
    CSndPlayPtr player = play(data.get(), 1);
    ASSERT_TRUE(player);
    ASSERT_TRUE(FrameUntil([&] { return Finished(player); }));
    // 16-bit mono: two bytes a frame.
    EXPECT_EQ(player->mSubmittedBytes[0].load(), 3000u * 2);
    // A loop count of 1 plays this part twice: 2 * 4,000 frames * 2 bytes = 16,000 bytes. The
    // intro and the ending play once, for 6,000 and 4,000 bytes.
    EXPECT_EQ(player->mSubmittedBytes[1].load(), 2u * 4000 * 2);
    EXPECT_EQ(player->mSubmittedBytes[2].load(), 2000u * 2);
    player.reset();
    EXPECT_TRUE(FrameUntil([&] { return allPlayersFree(); }));
}

TEST_F(SndPlayTest, EndlessLoopRepeatsUntilStopped) {
    startSound();
    // Both codecs have to loop. The Ogg sound has an empty intro, so it starts in the loop part,
    // and an ending that must stay unplayed while the loop runs.
    for (const auto& bytes : {Sounds::ogg(0, 1500, 1000), Sounds::riffPcm(1500)}) {
        CSndDataPtr data = image(bytes);
        CSndPlayPtr player = play(data.get(), -1);
        ASSERT_TRUE(player);
        const uint64_t loopBytes = 1500u * 2;
        // One pass is 3,000 bytes, so more than 9,000 means that a fourth pass has begun.
        ASSERT_TRUE(FrameUntil([&] { return player->mSubmittedBytes[1].load() > 3 * loopBytes; }));
        EXPECT_FALSE(Finished(player));
        EXPECT_EQ(player->mSubmittedBytes[2].load(), 0u);
        player->stop();
        ASSERT_TRUE(FrameUntil([&] { return Finished(player); }));
        EXPECT_FALSE(player->mVoice);
        player.reset();
        EXPECT_TRUE(FrameUntil([&] { return allPlayersFree(); }));
    }
}

TEST_F(SndPlayTest, StartTimeBeginsInsideTheLoopPart) {
    startSound();
    // 1000 ms at 44,100 Hz is frame 44,100: 14,100 frames into the loop part.
    CSndDataPtr data = image(Sounds::ogg(30000, 20000, 0, 44100));
    CSndPlayPtr player = play(data.get(), 0, 0, 1000);
    ASSERT_TRUE(player);
    ASSERT_TRUE(FrameUntil([&] { return Finished(player); }));
    EXPECT_EQ(player->mSubmittedBytes[0].load(), 0u);
    // 5,900 frames of the loop part are left, so 11,800 bytes; the 30,000 frames of the intro are
    // skipped whole.
    EXPECT_EQ(player->mSubmittedBytes[1].load(), (20000u - 14100) * 2);
}

TEST_F(SndPlayTest, StartTimeBeyondThePartsFinishesAtOnce) {
    startSound();
    CSndDataPtr data = image(Sounds::ogg(2000, 2000, 0));
    // 4,000 frames at 22,050 Hz last 181 ms; a start far beyond, where 32
    // bits would wrap (rate x time), plays nothing either.
    for (uint32_t startTime : {200u, 0xFFFFFFF0u}) {
        CSndPlayPtr player = play(data.get(), 0, 0, startTime);
        ASSERT_TRUE(player);
        ASSERT_TRUE(FrameUntil([&] { return Finished(player); })) << startTime;
        // Nothing is submitted for either part, yet the player did take a slot, which the last
        // check of the test wants back.
        EXPECT_EQ(player->mSubmittedBytes[0].load() + player->mSubmittedBytes[1].load(), 0u);
        EXPECT_FALSE(player->mVoice);
    }
    EXPECT_TRUE(FrameUntil([&] { return allPlayersFree(); }));
}

TEST_F(SndPlayTest, PlayedSampleCountAdvancesWhilePlaying) {
    startSound();
    CSndDataPtr data = image(Sounds::riffPcm());
    CSndPlayPtr player = play(data.get(), -1);
    ASSERT_TRUE(player);
    ASSERT_TRUE(FrameUntil([&] { return player->mStage.load() == Zant::Sound::kSndStageRiff; }));
    // The decoder thread keeps the voice until the player is stopped.
    std::shared_ptr<Zant::Sound::CXAudio2SourceVoice> voice = player->mVoice;
    ASSERT_TRUE(voice);
    int rises = 0;
    uint64_t last = 0;
    ASSERT_TRUE(filetest::WaitUntil([&] {
        audio::VoiceState state;
        voice->getState(&state, 0);
        if (state.samplesPlayed > last) {
            ++rises;
            last = state.samplesPlayed;
        }
        // Three separate rises are needed, so a count that jumps once and then stands still does
        // not pass.
        return rises >= 3;
    }));
    player->stop();
    EXPECT_TRUE(FrameUntil([&] { return Finished(player); }));
}

TEST_F(SndPlayTest, OggVoiceRunsAtTheStreamRateWithTheRateAsRatio) {
    startSound();
    struct Case {
        // Goes into the sound's header only; the stream itself is encoded at 44,100 Hz in each
        // case.
        uint32_t headerRate;
        // The playback rate asked for through play, where 0 leaves the sound at its own rate.
        int32_t rate;
        // The rate asked for over the stream's rate: 22,050 / 44,100 = 0.5. For 100,000 that would
        // be about 2.27, which is held at 2.
        float ratio;
    } cases[] = {
        {44100, 22050, 0.5f},   // half speed: the ratio alone does it
        {44100, 0, 1.0f},       // the data's own rate
        {44100, 100000, 2.0f},  // beyond the voice's maximum: held there
        {22050, 0, 1.0f},       // a header rate unlike the stream's: the voice still takes the stream's
    };
    for (const Case& c : cases) {
        fixtures::SoundFile file;
        file.codec = fixtures::kSoundCodecOgg;
        file.sampleRate = static_cast<uint16_t>(c.headerRate);
        file.sampleCount = 4000;
        file.parts[1] = fixtures::EncodeOggVorbis(fixtures::ToneSamples(4000, 1, 44100, 440), 1, 44100);
        CSndDataPtr data = image(fixtures::MakeSoundFile(file));
        // Endless, because the 4,000 samples could otherwise run out before the voice is read.
        CSndPlayPtr player = play(data.get(), -1, c.rate);
        ASSERT_TRUE(player);
        ASSERT_TRUE(FrameUntil([&] { return player->mStage.load() == Zant::Sound::kSndStageOgg; }));
        // The copy keeps the voice alive for the checks, even if the player lets go of its own
        // pointer.
        std::shared_ptr<Zant::Sound::CXAudio2SourceVoice> voice = player->mVoice;
        ASSERT_TRUE(voice);
        EXPECT_EQ(voice->format().samplesPerSec, 44100u) << c.rate;
        EXPECT_FLOAT_EQ(voice->frequencyRatio(), c.ratio) << c.rate;
        player->stop();
        ASSERT_TRUE(FrameUntil([&] { return Finished(player); }));
    }
}

TEST_F(SndPlayTest, FadeTowardsANegativeLevelStopsThePlayer) {
    startSound();
    CSndDataPtr data = image(Sounds::riffPcm());
    CSndPlayPtr player = play(data.get(), -1);
    ASSERT_TRUE(player);
    ASSERT_TRUE(FrameUntil([&] { return player->mStage.load() == Zant::Sound::kSndStageRiff; }));
    // Only the first level is negative while the second stays at 1.0: one negative level is enough
    // to stop the player when the fade is done.
    CSndPlay::setVolumeFade(player.get(), -1.0f, 1.0f, 0.3f);
    float lowest = 1.0f;
    ASSERT_TRUE(FrameUntil([&] {
        // Keeps the lowest level seen in any frame, since the value after the end would not show
        // whether the level moved during the fade.
        lowest = std::min(lowest, player->mCurrentLevel[0].load());
        return Finished(player);
    }));
    EXPECT_LT(lowest, 1.0f);
    // A fade of no time sets the levels at once, or stops with a negative one.
    CSndPlayPtr second = play(data.get(), -1);
    ASSERT_TRUE(FrameUntil([&] { return second->mStage.load() == Zant::Sound::kSndStageRiff; }));
    CSndPlay::setVolumeFade(second.get(), 0.25f, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(second->mCurrentLevel[0].load(), 0.25f);
    EXPECT_FLOAT_EQ(second->mChannelLevel[1].load(), 0.5f);
    // This time the second level is the negative one, so a stop must not depend on the first
    // channel alone.
    CSndPlay::setVolumeFade(second.get(), 0.25f, -0.5f, 0.0f);
    EXPECT_TRUE(FrameUntil([&] { return Finished(second); }));
}

TEST_F(SndPlayTest, PauseAndResumeReachEveryPlayer) {
    startSound();
    CSndDataPtr data = image(Sounds::riffPcm());
    CSndPlayPtr returned = play(data.get(), -1);
    // The test holds no handle to this one-shot, so only the calls that reach all players can stop
    // it early; the isIdle check after stopAll covers it.
    mgr().playOneShot(data.get(), 1.0f, 1.0f, 5, 0, 0, 0);
    ASSERT_TRUE(returned);
    ASSERT_TRUE(FrameUntil([&] { return returned->mStage.load() == Zant::Sound::kSndStageRiff; }));
    mgr().pauseAll();
    // The pause may take some frames to arrive, so the voice is read only after the flag is set;
    // an earlier reading could still rise.
    ASSERT_TRUE(FrameUntil([&] { return returned->mPaused.load(); }));
    std::shared_ptr<Zant::Sound::CXAudio2SourceVoice> voice = returned->mVoice;
    audio::VoiceState before, after;
    voice->getState(&before, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    voice->getState(&after, 0);
    // Playback would raise the count within 30 ms, so equal values show that the voice itself
    // stands still and not just the player's flag.
    EXPECT_EQ(after.samplesPlayed, before.samplesPlayed);
    mgr().resumeAll();
    ASSERT_TRUE(FrameUntil([&] { return !returned->mPaused.load(); }));
    mgr().stopAll();
    EXPECT_TRUE(FrameUntil([&] { return Finished(returned) && mgr().isIdle(); }));
    returned.reset();
    EXPECT_TRUE(FrameUntil([&] { return allPlayersFree(); }));
}

TEST_F(SndPlayTest, PartWithoutFormatNeverReachesADecoderAndIsReclaimed) {
    startSound();
    fixtures::SoundFile file;
    file.codec = fixtures::kSoundCodecRiff;
    file.sampleRate = kRate;
    // A "data" chunk alone, with no "fmt " chunk to say how to read it.
    file.parts[1] = fixtures::MakeRiff({{"data", std::vector<uint8_t>(400, 0)}});
    CSndDataPtr noFormat = image(fixtures::MakeSoundFile(file));
    // Here the format chunk is present, but it gives 12 bits a sample in two-byte blocks, so its
    // values have to be checked and not just its presence.
    file.parts[1] = fixtures::MakeRiff({{"fmt ", fixtures::WaveFormatBytes(1, 1, kRate, 2 * kRate, 2, 12)},
                                        {"data", std::vector<uint8_t>(400, 0)}});
    CSndDataPtr badFormat = image(fixtures::MakeSoundFile(file));
    file.codec = fixtures::kSoundCodecOgg;
    // The codec says Ogg but the bytes are only a pattern, so the fault shows when the stream is
    // opened and not in the header.
    file.parts[1] = fixtures::PatternBytes(3000);
    CSndDataPtr notOgg = image(fixtures::MakeSoundFile(file));
    for (CSndData* data : {noFormat.get(), badFormat.get(), notOgg.get()}) {
        // Each bad sound is played both ways, as a one-shot and through a held player, so a failed
        // start has to free the slot with and without a handle.
        mgr().playOneShot(data, 1.0f, 1.0f, 0, 0, 0, 0);
        CSndPlayPtr player = play(data);
        ASSERT_TRUE(player);
        ASSERT_TRUE(FrameUntil([&] { return Finished(player); }));
        EXPECT_FALSE(player->mVoice);
    }
    EXPECT_TRUE(FrameUntil([&] { return allPlayersFree(); }));
}

}  // namespace
