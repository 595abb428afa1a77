#pragma once
// A file system and a sound manager started for one test, frame steps that
// run the file and sound updates, a way to hold the file workers so that
// loads stay in flight, and the sound files the tests play.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/xaudio2.h"
#include "sound/snd_mgr.h"
#include "sound/sound.h"
#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/environment.h"
#include "tests/fixtures/sound_writer.h"

namespace soundtest {

using Zant::Sound::CSndData;
using Zant::Sound::CSndDataPtr;
using Zant::Sound::CSndPlay;
using Zant::Sound::CSndPlayPtr;

inline constexpr uint32_t kRate = 22050;

// Short sounds, so that a test plays several to their end in well under a second.
struct Sounds {
    // 2,205 frames (0.1 s) of 16-bit mono PCM as the loop part of a RIFF sound.
    static std::vector<uint8_t> riffPcm(uint32_t frames = 2205, uint16_t channels = 1) {
        fixtures::SoundFile file;
        file.codec = fixtures::kSoundCodecRiff;
        file.sampleRate = kRate;
        file.stereo = channels == 2;
        file.sampleCount = frames;
        file.parts[1] = fixtures::MakeWavePcm(fixtures::ToneSamples(frames, channels, kRate, 440), channels, kRate);
        return fixtures::MakeSoundFile(file);
    }
    static std::vector<uint8_t> riffAdpcm(uint32_t frames, uint16_t channels) {
        fixtures::SoundFile file;
        file.codec = fixtures::kSoundCodecRiff;
        file.sampleRate = kRate;
        file.stereo = channels == 2;
        file.sampleCount = frames;
        file.parts[1] = fixtures::MakeWaveAdpcm(fixtures::ToneSamples(frames, channels, kRate, 440), channels, kRate);
        return fixtures::MakeSoundFile(file);
    }
    // An Ogg Vorbis sound with the parts of the given lengths in frames (0: absent).
    static std::vector<uint8_t> ogg(uint32_t intro, uint32_t loop, uint32_t ending, uint32_t rate = kRate,
                                    uint16_t channels = 1) {
        fixtures::SoundFile file;
        file.codec = fixtures::kSoundCodecOgg;
        file.sampleRate = static_cast<uint16_t>(rate);
        file.stereo = channels == 2;
        file.sampleCount = intro + loop + ending;
        const uint32_t lengths[3] = {intro, loop, ending};
        for (int i = 0; i < 3; ++i) {
            if (lengths[i] == 0) continue;
            file.parts[i] = fixtures::EncodeOggVorbis(
                fixtures::ToneSamples(lengths[i], channels, rate, 300.0 + 200 * i), channels, rate, 10 + i);
        }
        return fixtures::MakeSoundFile(file);
    }
};

class SoundTest : public filetest::FileSystemTest {
protected:
    fixtures::ScopedTestAudio mTestAudio;

    void TearDown() override {
        TermSound();
        platform::audio::SetInstalledRuntimes(platform::audio::kRuntimeAll);
        filetest::FileSystemTest::TearDown();
    }

    // The file system first (sound data is read through it), then the sound manager.
    void startSound(uint32_t players = 96, uint32_t datas = 1024, uint32_t heldSlots = 4, uint16_t fileWorkers = 2) {
        start(64, fileWorkers);
        SoundInitParams params{{players, datas, heldSlots}};
        InitSound(&params);
        ASSERT_NE(g_SndMgr, nullptr);
    }

    // Frame steps: the file manager's, then the sound manager's.
    static void Frame() {
        UpdateFile();
        UpdateSound();
    }
    static bool FrameUntil(const std::function<bool()>& condition) {
        return filetest::WaitUntil([&] {
            Frame();
            return condition();
        });
    }

    static Zant::Sound::CSndMgr& mgr() { return *g_SndMgr; }

    // A data record over an image that lives as long as the test.
    CSndDataPtr image(std::vector<uint8_t> bytes) {
        images.push_back(std::move(bytes));
        return mgr().createData(images.back().data(), images.back().size());
    }

    CSndPlayPtr play(CSndData* data, int32_t loopCount = 0, int32_t rate = 0, uint32_t startTimeMs = 0) {
        return mgr().play(data, 1.0f, 1.0f, loopCount, rate, startTimeMs, 0, 0);
    }

    static bool Finished(const CSndPlayPtr& player) {
        return player->mState.load() == Zant::Sound::kSndStateFinished;
    }

    // Holds every file worker in a callback on a handle of its own until
    // release(), so that loads queued meanwhile stay in flight.
    struct WorkerHold {
        filetest::Gate entered[4];
        filetest::Gate gate;
        std::vector<Zant::File::CFileHandlePtr> handles;
        int count = 0;
        struct Call {
            WorkerHold* hold;
            int index;
        } calls[4];
        static void Run(void* user) {
            auto* call = static_cast<Call*>(user);
            call->hold->entered[call->index].open();
            call->hold->gate.wait();
        }
        void release() { gate.open(); }
        // Lets the workers go (also after a failed test) and waits until they
        // have left the gate.
        ~WorkerHold() {
            gate.open();
            for (auto& handle : handles) Zant::File::WaitFileIdle(handle.get());
        }
    };
    void holdWorkers(WorkerHold* hold, int workers) {
        for (int i = 0; i < workers; ++i) {
            const std::string name = "hold" + std::to_string(i) + ".bin";
            writeFile(name, fixtures::PatternBytes(16));
            Zant::File::CFileHandlePtr handle = open(name);
            ASSERT_TRUE(handle);
            Zant::File::WaitFileIdle(handle.get());
            hold->calls[i] = {hold, i};
            handle->queueCallback(Zant::File::kFileModeAsync, &WorkerHold::Run, &hold->calls[i], 1);
            ASSERT_TRUE(hold->entered[i].wait());
            hold->handles.push_back(handle);
        }
        hold->count = workers;
    }

    std::vector<std::vector<uint8_t>> images;
};

}  // namespace soundtest
