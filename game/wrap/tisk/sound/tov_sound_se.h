#pragma once
// The sound-effect player: every effect lives in "Data/SOUND/se.dat", read
// whole into memory at start-up and indexed by effect number. Up to 128
// effects wait or sound at once; a limiter lets one number start at most 10
// times, and all numbers together at most 40 times, within 500 ms of clock
// time. The one instance is g_SoundSE. Main thread only.

#include <cstdint>
#include <unordered_map>

#include "core/intrusive_ptr.h"
#include "core/memory/engine_allocator.h"
#include "file/dsarc.h"
#include "game/wrap/tisk/sound/tov_sound.h"
#include "sound/snd_data.h"
#include "sound/snd_play.h"

// A rate-limit window, shared with the voice player.
struct stcSoundLifeData : Zant::Core::RefCountForIntrusivePtr<stcSoundLifeData> {
    int32_t mKey = 0;  // -1: the window that counts every key
    int64_t mLastTime = 0;
    int64_t mElapsed = 0;
    int64_t mLife = 0;
    int16_t mCount = 0;  // requests after the one that opened the window
};
using SoundLifePtr = Zant::Core::intrusive_ptr<stcSoundLifeData>;

inline constexpr int64_t kSoundLimitLifeMs = 500;

// The window check of a key: counts the request and answers whether it may
// go on (see the players); opens a window when the key has none.
bool tovSoundCheckLimit(SoundLifePtr* slots, int32_t slotCount, int32_t key, int32_t limit);
// Advances every window by the clock and closes those whose life is over.
void tovSoundAgeLimits(SoundLifePtr* slots, int32_t slotCount);

class clsSound_SE {
public:
    static constexpr int32_t kPlaySlots = 128;
    static constexpr int32_t kLimitSlots = 128;
    static constexpr int32_t kLimitAll = 40;
    static constexpr int32_t kLimitOne = 10;
    // Entries created per call of load.
    static constexpr int32_t kLoadStep = 16;

    struct stcSEPlayQueue : Zant::Core::RefCountForIntrusivePtr<stcSEPlayQueue> {
        Zant::Sound::CSndPlayPtr mPlayer;
        Zant::Sound::CSndDataPtr mData;
        int32_t mNumber = 0;
        float mVolume = 0.0f;
        float mRate = 0.0f;
        int32_t mDelay = 0;
        uint8_t mLoops = 0;
        uint32_t mState = 0;  // 1 queued, 2 playing, 3 finished
    };
    using QueuePtr = Zant::Core::intrusive_ptr<stcSEPlayQueue>;
    using Bank = std::unordered_map<uint32_t, Zant::Sound::CSndDataPtr, std::hash<uint32_t>, std::equal_to<uint32_t>,
                                    Zant::Core::CEngineAllocator<std::pair<const uint32_t, Zant::Sound::CSndDataPtr>>>;

    clsSound_SE() = default;
    ~clsSound_SE();
    clsSound_SE(const clsSound_SE&) = delete;
    clsSound_SE& operator=(const clsSound_SE&) = delete;

    void reset() { stopAll(); }
    // The incremental bank loader: true exactly once, when every entry has
    // been read.
    bool load();
    void play(int32_t number, int32_t delay, float volume, float rate);
    void setVolume(int32_t number, float volume, int32_t fade);
    void stop(int32_t number);
    void stopAll();
    bool isPlaying(int32_t number) const;
    void setMasterVolume(float factor) { mMaster = factor; }
    void update();

    float mMaster = 1.0f;
    QueuePtr mSlots[kPlaySlots];
    Zant::Core::intrusive_ptr<Zant::File::CDsarcArchive> mArchive;
    Bank mBank;
    SoundLifePtr mLimits[kLimitSlots];

private:
    void startQueued();
    void start(stcSEPlayQueue* record);
};

// The loader's stage and entry index, shared by the whole process (0 at
// program start); for tests that load a bank again.
void tovResetSoundBankLoader();
