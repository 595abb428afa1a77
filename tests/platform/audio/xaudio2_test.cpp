// The XAudio2 layer on FAudio, driven for real: under SDL's dummy audio
// driver the voices mix in real time without a device.
#include "platform/audio/xaudio2.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/fixtures/environment.h"
#include "tests/fixtures/sound_writer.h"

namespace audio = platform::audio;
using Zant::Sound::CXAudio2;
using Zant::Sound::CXAudio2MasteringVoice;
using Zant::Sound::CXAudio2SourceVoice;

namespace {

// Upper limit for a wait, not a delay: playback runs in real time, and the mono tone below takes
// 8820 / 22050 = 0.4 s.
constexpr auto kDeadline = std::chrono::seconds(20);

// Polls about once a millisecond and tests the condition before the clock, so a condition that
// already holds succeeds at once. The condition is called many times and may keep state between
// calls, as PlayToTheEnd does. The steady clock keeps a change of system time from cutting the
// wait short.
template <class Condition>
bool WaitUntil(Condition condition) {
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

using CreateFunction = audio::HResult (*)(uint32_t, std::shared_ptr<CXAudio2>*);

// installed is a bit mask of the runtimes that are present, while flags goes to the create
// function. The two counts are attempts, so they include those that fail.
struct RuntimeCase {
    const char* name;
    CreateFunction create;
    uint32_t installed;
    uint32_t flags;
    bool succeeds;
    uint32_t moduleLoads;
    uint32_t classCreations;
};

class RuntimeTest : public testing::TestWithParam<RuntimeCase> {
protected:
    fixtures::ScopedTestAudio mTestAudio;

    // Installed runtimes and attempt counts are set through free functions and outlive the test
    // object, so they are put back here for the tests that follow.
    void TearDown() override {
        audio::SetInstalledRuntimes(audio::kRuntimeAll);
        audio::ResetRuntimeAttempts();
    }
};

// Each create function must use its own runtime and never fall back to another that is installed.
// The attempt counts show which way it went: XA29 and XA28 load modules, XA27 creates a class.
TEST_P(RuntimeTest, CreatesTheEngineOnlyFromItsOwnRuntime) {
    const RuntimeCase& c = GetParam();
    audio::SetInstalledRuntimes(c.installed);
    // Cleared just before the call, so the counts below belong to this one creation.
    audio::ResetRuntimeAttempts();
    std::shared_ptr<CXAudio2> engine;
    const audio::HResult result = c.create(c.flags, &engine);
    EXPECT_EQ(result >= 0, c.succeeds) << std::hex << result;
    EXPECT_EQ(engine != nullptr, c.succeeds);
    const audio::RuntimeAttempts attempts = audio::GetRuntimeAttempts();
    EXPECT_EQ(attempts.moduleLoads, c.moduleLoads);
    EXPECT_EQ(attempts.classCreations, c.classCreations);
    if (!c.succeeds) {
        // A missing module is the quiet failure -1; a missing class its own code.
        EXPECT_LT(result, 0);
        return;
    }
    std::shared_ptr<CXAudio2MasteringVoice> master;
    ASSERT_GE(engine->createMasteringVoice(&master), 0);
    ASSERT_TRUE(master);
    EXPECT_GT(master->channelCount(), 0u);
    EXPECT_GE(master->setVolume(0.5f, audio::kCommitNow), 0);
    // Destroying ends the voice but not the object, which the shared pointer still holds; later
    // calls on it are refused with a code. The engine's release must then return 0, meaning that
    // no reference is left.
    master->destroyVoice();
    EXPECT_EQ(master->setVolume(1.0f, audio::kCommitNow), audio::kInvalidCall);
    EXPECT_EQ(engine->release(), 0u);
}

// With the debug flag, XA29 and XA28 make two module loads instead of one, and XA29 still
// succeeds. XA27 fails with that flag even when every runtime is installed, after a single class
// creation.
INSTANTIATE_TEST_SUITE_P(
    Runtimes, RuntimeTest,
    testing::Values(
        RuntimeCase{"v29", &Zant::Sound::XA29::CreateXAudio2, audio::kRuntimeAll, 0, true, 1, 0},
        RuntimeCase{"v29Debug", &Zant::Sound::XA29::CreateXAudio2, audio::kRuntimeAll, audio::kDebugEngine, true, 2, 0},
        RuntimeCase{"v29Missing", &Zant::Sound::XA29::CreateXAudio2, audio::kRuntime28 | audio::kRuntime27, 0, false,
                    1, 0},
        RuntimeCase{"v28", &Zant::Sound::XA28::CreateXAudio2, audio::kRuntime28, 0, true, 1, 0},
        RuntimeCase{"v28Missing", &Zant::Sound::XA28::CreateXAudio2, audio::kRuntime27, audio::kDebugEngine, false, 2,
                    0},
        RuntimeCase{"v27", &Zant::Sound::XA27::CreateXAudio2, audio::kRuntime27, 0, true, 0, 1},
        RuntimeCase{"v27DebugClass", &Zant::Sound::XA27::CreateXAudio2, audio::kRuntimeAll, audio::kDebugEngine, false,
                    0, 1},
        RuntimeCase{"v27Missing", &Zant::Sound::XA27::CreateXAudio2, audio::kRuntime29, 0, false, 0, 1}),
    [](const testing::TestParamInfo<RuntimeCase>& info) { return std::string(info.param.name); });

// An engine with its mastering voice, released at the end.
class VoiceTest : public testing::Test {
protected:
    // Declared before the engine and the voices, so it is destroyed after them: members go in
    // reverse order of declaration.
    fixtures::ScopedTestAudio mTestAudio;

    void SetUp() override {
        ASSERT_GE(Zant::Sound::XA29::CreateXAudio2(0, &engine), 0);
        ASSERT_GE(engine->createMasteringVoice(&master), 0);
    }
    // Goes from the source voice to the master it sends to, and then to the engine. The null
    // checks matter because TearDown also runs when an assertion in SetUp has failed.
    void TearDown() override {
        if (voice) voice->destroyVoice();
        if (master) master->destroyVoice();
        if (engine) engine->release();
    }

    // A frame is one 16-bit sample per channel, so blockAlign is channels * 2 and the byte rate
    // follows from it: mono at 22050 Hz gives 2 and 44100.
    static audio::WaveFormat Pcm16(uint16_t channels, uint32_t rate) {
        audio::WaveFormat format;
        format.formatTag = audio::kFormatPcm;
        format.channels = channels;
        format.samplesPerSec = rate;
        format.bitsPerSample = 16;
        format.blockAlign = static_cast<uint16_t>(channels * 2);
        format.avgBytesPerSec = rate * format.blockAlign;
        return format;
    }

    // Queues the bytes as one buffer that ends the stream, starts the voice
    // and watches it: the played-sample count must rise while the buffer
    // plays, and the queue must drain.
    void PlayToTheEnd(const uint8_t* bytes, uint32_t size) {
        // XAudio2 does not copy sample data, so the bytes must stay alive until the queue has
        // drained. The wait below sees to that before returning to the caller.
        audio::AudioBuffer buffer;
        buffer.flags = audio::kEndOfStream;
        buffer.audioBytes = size;
        buffer.audioData = bytes;
        ASSERT_GE(voice->submitSourceBuffer(&buffer), 0);
        ASSERT_GE(voice->start(0, audio::kCommitNow), 0);
        // Distinct non-zero counts seen, each above the one before.
        int rises = 0;
        uint64_t last = 0;
        // The condition also records progress: each poll that finds a higher sample count adds a
        // rise. At least two are asked for, so a voice that dropped its buffer or jumped straight
        // to the end would not pass.
        ASSERT_TRUE(WaitUntil([&] {
            audio::VoiceState state;
            voice->getState(&state, 0);
            if (state.samplesPlayed > last) {
                ++rises;
                last = state.samplesPlayed;
            }
            return state.buffersQueued == 0;
        }));
        EXPECT_GE(rises, 2);
    }

    std::shared_ptr<CXAudio2> engine;
    std::shared_ptr<CXAudio2MasteringVoice> master;
    std::shared_ptr<CXAudio2SourceVoice> voice;
};

// The tone is 8820 mono frames of 2 bytes. Header bytes are skipped, because the voice takes bare
// samples and would play the header as sound.
TEST_F(VoiceTest, PcmVoicePlaysItsBufferToTheEnd) {
    ASSERT_GE(engine->createSourceVoice(Pcm16(1, 22050), 0, &voice), 0);
    const std::vector<uint8_t> wave = fixtures::MakeWavePcm(fixtures::ToneSamples(8820, 1, 22050, 440), 1, 22050);
    // The fixture's "data" chunk body starts after RIFF, WAVE, fmt (8 + 16) and the data header.
    const size_t dataAt = 12 + 24 + 8;
    PlayToTheEnd(wave.data() + dataAt, static_cast<uint32_t>(wave.size() - dataAt));
}

// Unlike the PCM test, this one reads the format from the file itself, since the byte rate, block
// size and coefficient table come from the encoder. fmt points at the format's first byte, after
// 12 bytes of RIFF and WAVE and the 8-byte chunk header.
TEST_F(VoiceTest, AdpcmVoicePlaysItsBlocks) {
    const uint16_t channels = 2;
    const std::vector<uint8_t> wave =
        fixtures::MakeWaveAdpcm(fixtures::ToneSamples(11025, channels, 22050, 330), channels, 22050);
    // RIFF header, WAVE, "fmt " header, the 50-byte ADPCM format, "data" header.
    const uint8_t* fmt = wave.data() + 20;
    audio::WaveFormat format;
    format.formatTag = audio::kFormatAdpcm;
    format.channels = channels;
    format.samplesPerSec = 22050;
    // Little-endian fields at their WAVEFORMATEX offsets: byte rate at 8, block size at 12. Three
    // bytes are enough for a byte rate this small.
    format.avgBytesPerSec = fmt[8] | fmt[9] << 8 | fmt[10] << 16;
    format.blockAlign = static_cast<uint16_t>(fmt[12] | fmt[13] << 8);
    format.bitsPerSample = 4;
    format.extraSize = 32;
    // The 32 extra bytes follow the 18-byte base format, which together make the 50 bytes counted
    // in dataAt. The pointer refers into wave, so wave has to outlive format.
    format.extra = fmt + 18;
    ASSERT_TRUE(audio::IsPlayableFormat(format));
    ASSERT_GE(engine->createSourceVoice(format, 0, &voice), 0);
    const size_t dataAt = 20 + 50 + 8;
    PlayToTheEnd(wave.data() + dataAt, static_cast<uint32_t>(wave.size() - dataAt));
}

// A ratio above the maximum is cut down to it and not ignored: after 3.0 the voice reports the
// maximum, not the earlier 0.5.
TEST_F(VoiceTest, FrequencyRatioStopsAtTheVoiceMaximum) {
    ASSERT_GE(engine->createSourceVoice(Pcm16(2, 44100), 0, &voice), 0);
    EXPECT_GE(voice->setFrequencyRatio(0.5f, audio::kCommitNow), 0);
    EXPECT_FLOAT_EQ(voice->frequencyRatio(), 0.5f);
    voice->setFrequencyRatio(3.0f, audio::kCommitNow);
    EXPECT_FLOAT_EQ(voice->frequencyRatio(), audio::kMaxFrequencyRatio);
}

TEST_F(VoiceTest, CallsOutsideTheVoiceFormatAreRefused) {
    ASSERT_GE(engine->createSourceVoice(Pcm16(1, 22050), 0, &voice), 0);
    const float levels[2] = {0.5f, 0.5f};
    // The channel count must match the voice. This voice is mono, so two levels are refused
    // although the array does hold two.
    EXPECT_EQ(voice->setChannelVolumes(2, levels, audio::kCommitNow), audio::kInvalidCall);
    EXPECT_GE(voice->setChannelVolumes(1, levels, audio::kCommitNow), 0);

    const uint8_t samples[400] = {};
    audio::AudioBuffer buffer;
    buffer.audioData = samples;
    buffer.audioBytes = sizeof samples;  // 200 frames
    // The play region may end exactly at the buffer's end but not beyond it: 150 + 51 = 201 is
    // over the 200 frames, 150 + 50 = 200 is accepted.
    buffer.playBegin = 150;
    buffer.playLength = 51;
    EXPECT_EQ(voice->submitSourceBuffer(&buffer), audio::kInvalidArgument);
    buffer.playLength = 50;
    EXPECT_GE(voice->submitSourceBuffer(&buffer), 0);
    // Clears the play region as well, so the missing address is what gets this buffer refused.
    buffer = {};
    buffer.audioBytes = 4;
    EXPECT_EQ(voice->submitSourceBuffer(&buffer), audio::kInvalidArgument);  // bytes without an address
    EXPECT_EQ(voice->submitSourceBuffer(nullptr), audio::kInvalidArgument);

    // The accepted buffer still points at the local samples array, so the voice is ended before
    // that array goes out of scope.
    voice->destroyVoice();
    EXPECT_EQ(voice->start(0, 0), audio::kInvalidCall);
    EXPECT_EQ(voice->setFrequencyRatio(1.0f, 0), audio::kInvalidCall);
    audio::VoiceState state;
    // A non-zero start value shows that getState writes a cleared state for a destroyed voice and
    // does not leave the caller's record untouched.
    state.buffersQueued = 7;
    voice->getState(&state, 0);
    EXPECT_EQ(state.buffersQueued, 0u);
    // Emptied so that TearDown does not destroy the voice a second time.
    voice.reset();
}

struct FormatCase {
    const char* name;
    audio::WaveFormat format;
    bool playable;
};

// The byte rate is derived from the alignment passed in, even a wrong one. For ADPCM it is
// therefore not the true rate, because a block holds many samples, and the playable ADPCM cases
// show that this does not get a format refused.
audio::WaveFormat MakeFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align, uint16_t bits) {
    audio::WaveFormat format;
    format.formatTag = tag;
    format.channels = channels;
    format.samplesPerSec = rate;
    format.avgBytesPerSec = rate * align;
    format.blockAlign = align;
    format.bitsPerSample = bits;
    return format;
}

// The standard MS-ADPCM description of 500-sample blocks.
const std::vector<uint8_t>& AdpcmExtra() {
    static const std::vector<uint8_t> extra = {
        0xF4, 0x01, 7, 0, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00,
        0x40, 0x00, 0xF0, 0x00, 0x00, 0x00, 0xCC, 0x01, 0x30, 0xFF, 0x88, 0x01, 0x18, 0xFF};
    return extra;
}

// The format keeps the bare pointer, so the table must outlive it. The size is passed separately,
// which lets a case claim fewer bytes than the table has.
audio::WaveFormat Adpcm(uint16_t channels, uint16_t align, const uint8_t* extra, uint16_t extraSize) {
    audio::WaveFormat format = MakeFormat(audio::kFormatAdpcm, channels, 22050, align, 4);
    format.extra = extra;
    format.extraSize = extraSize;
    return format;
}

// Copies the standard table and changes one byte. The index is a byte offset into the whole table,
// not the number of a coefficient.
std::vector<uint8_t> WithCoefficient(size_t byte, uint8_t value) {
    std::vector<uint8_t> extra = AdpcmExtra();
    extra[byte] = value;
    return extra;
}

// Each refused case is meant to break one rule: nineChannels has the right alignment of 9 * 2 =
// 18, while alignmentLies gives 2 where two 16-bit channels need 4. The rates 999 and 200001 lie
// just outside XAudio2's range of 1000 to 200000.
TEST(WaveFormatTest, OnlyFormatsTheMixerCanTakeArePlayable) {
    static const std::vector<uint8_t> badCoefficient = WithCoefficient(6, 1);
    static const std::vector<uint8_t> sixCoefficients = WithCoefficient(2, 6);
    const uint8_t* extra = AdpcmExtra().data();
    // An ADPCM block must hold the 500 samples its table states: (bytes - 7 * channels) * 2 /
    // channels + 2. Mono 256 gives 249 * 2 + 2 = 500 and stereo 512 gives 498 + 2 = 500, but mono
    // 512 gives 1012. Three channels at 768 also give 500, so that case fails on the channel count
    // alone.
    const FormatCase cases[] = {
        {"pcm16Mono", MakeFormat(1, 1, 22050, 2, 16), true},
        {"pcm8Stereo", MakeFormat(1, 2, 44100, 2, 8), true},
        {"float", MakeFormat(3, 2, 48000, 8, 32), true},
        {"adpcmMono", Adpcm(1, 256, extra, 32), true},
        {"adpcmStereo", Adpcm(2, 512, extra, 32), true},
        {"noChannels", MakeFormat(1, 0, 22050, 0, 16), false},
        {"nineChannels", MakeFormat(1, 9, 22050, 18, 16), false},
        {"rateTooLow", MakeFormat(1, 1, 999, 2, 16), false},
        {"rateTooHigh", MakeFormat(1, 1, 200001, 2, 16), false},
        {"odd bits", MakeFormat(1, 1, 22050, 2, 12), false},
        {"alignmentLies", MakeFormat(1, 2, 22050, 2, 16), false},
        {"unknownTag", MakeFormat(0x55, 2, 44100, 4, 16), false},
        {"adpcmWithoutTable", Adpcm(1, 256, nullptr, 0), false},
        {"adpcmShortTable", Adpcm(1, 256, extra, 30), false},
        {"adpcmBlockDisagrees", Adpcm(1, 512, extra, 32), false},
        {"adpcmTinyBlock", Adpcm(1, 7, extra, 32), false},
        {"adpcmThreeChannels", Adpcm(3, 768, extra, 32), false},
        {"adpcmOwnCoefficients", Adpcm(1, 256, badCoefficient.data(), 32), false},
        {"adpcmSixCoefficients", Adpcm(1, 256, sixCoefficients.data(), 32), false},
    };
    for (const FormatCase& c : cases) EXPECT_EQ(audio::IsPlayableFormat(c.format), c.playable) << c.name;
}

// The bit depth of 12 is refused at creation, and the output pointer stays empty, so TearDown
// finds no voice to destroy.
TEST_F(VoiceTest, UnplayableFormatMakesNoVoice) {
    EXPECT_EQ(engine->createSourceVoice(MakeFormat(1, 1, 22050, 2, 12), 0, &voice), audio::kInvalidArgument);
    EXPECT_FALSE(voice);
}

}  // namespace

TEST_F(VoiceTest, NoSourceVoiceWithoutALiveMasteringVoice) {
    // Without an output device there is no mastering voice; a source voice
    // then has nothing to send to and is refused, as it is once the master
    // has gone.
    std::shared_ptr<CXAudio2> bare;
    ASSERT_GE(Zant::Sound::XA29::CreateXAudio2(0, &bare), 0);
    EXPECT_EQ(bare->createSourceVoice(Pcm16(1, 22050), 0, &voice), audio::kInvalidCall);
    EXPECT_FALSE(voice);
    bare->release();

    master->destroyVoice();
    // Emptied as well as destroyed, so TearDown does not touch the old master if making the new
    // one fails.
    master.reset();
    EXPECT_EQ(engine->createSourceVoice(Pcm16(1, 22050), 0, &voice), audio::kInvalidCall);
    // The loss is not final: the same engine takes a new master, and after that source voices can
    // be made again.
    ASSERT_GE(engine->createMasteringVoice(&master), 0);
    EXPECT_GE(engine->createSourceVoice(Pcm16(1, 22050), 0, &voice), 0);
}
