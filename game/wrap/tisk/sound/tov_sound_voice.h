#pragma once
// The character-voice player: short recordings from the voice bank of the
// voice language, asked for by number, or as any voice of a character and
// kind picked at random (a few pairs of characters have dedicated lines).
// Voice files are read whole, on demand, into a cache of the 20 most
// recently loaded; up to 64 voices wait or sound at once. At most 3 voices
// start within 500 ms, and one number starts at most once a frame. The one
// instance is g_SoundVoice. Main thread only.
//
// A cached package's buffer lives as long as anything holds the package:
// the cache, and every voice that sounds from it, so dropping it from the
// cache never pulls the bytes from under a voice that still plays.

#include <cstdint>

#include "core/intrusive_ptr.h"
#include "core/memory/engine_allocator.h"
#include "game/wrap/tisk/sound/tov_sound.h"
#include "game/wrap/tisk/sound/tov_sound_se.h"
#include "sound/snd_data.h"
#include "sound/snd_play.h"

class clsSound_Voice {
public:
    static constexpr int32_t kPackageSlots = 64;
    static constexpr int32_t kPackagesUsed = 20;
    static constexpr int32_t kPlaySlots = 64;
    static constexpr int32_t kLimitSlots = 64;
    static constexpr int32_t kLimit = 3;
    static constexpr int32_t kMaxCandidates = 512;

    struct stcVoicePackage : Zant::Core::RefCountForIntrusivePtr<stcVoicePackage> {
        ~stcVoicePackage() override;
        int32_t mInUse = 0;
        int32_t mFolder = 0;
        int32_t mNumber = 0;
        int32_t mSequence = 0;
        Zant::Sound::CSndDataPtr mData;
        void* mBuffer = nullptr;  // the whole voice file, freed with the package
    };
    using PackagePtr = Zant::Core::intrusive_ptr<stcVoicePackage>;

    struct stcVoicePlayQueue : Zant::Core::RefCountForIntrusivePtr<stcVoicePlayQueue> {
        PackagePtr mPackage;
        Zant::Sound::CSndPlayPtr mPlayer;
        Zant::Sound::CSndDataPtr mData;
        uint8_t mSet = 0;
        const stcVoiceData* mRow = nullptr;
        float mVolume = 0.0f;
        float mRate = 0.0f;
        int32_t mDelay = 0;
        uint32_t mState = 0;  // 0 queued, 1 playing, 2 ended
    };
    using QueuePtr = Zant::Core::intrusive_ptr<stcVoicePlayQueue>;

    clsSound_Voice() = default;
    ~clsSound_Voice();
    clsSound_Voice(const clsSound_Voice&) = delete;
    clsSound_Voice& operator=(const clsSound_Voice&) = delete;

    void reset();
    void play(int32_t character, int32_t kind, int32_t partner, int32_t delay, float volume, float rate);
    void request(int32_t number, int32_t delay, float volume, float rate);
    // Empties the package cache; voices still sounding keep their package.
    void stopAll();
    void update();
    void loadPackage(int32_t folder, int32_t number);
    PackagePtr findPackage(int32_t number) const;
    void setMasterVolume(float factor) { mMaster = factor; }
    void setVolume(int32_t number, float volume, int32_t fade);
    void stop(int32_t number);
    void stopCharacter(int32_t character);
    void stopPlayers();
    bool isPlaying(int32_t number) const;
    bool isAnyPlaying() const;
    bool isOtherPlaying(int32_t number) const;
    // The voice numbers play would choose from (at most kMaxCandidates).
    int32_t collect(int32_t character, int32_t kind, int32_t* out) const;
    static int32_t findPair(int32_t speaker, int32_t partner);
    bool checkLimit(int32_t key) { return tovSoundCheckLimit(mLimits, kLimitSlots, key, kLimit); }

    float mMaster = 1.0f;
    PackagePtr mPackages[kPackageSlots];
    QueuePtr mSlots[kPlaySlots];
    Zant::Core::CEngineVector<int32_t> mStartedThisFrame;
    uint32_t mLoadCounter = 0;
    SoundLifePtr mLimits[kLimitSlots];

private:
    void start(stcVoicePlayQueue* record);
    int32_t gatherCandidates(int32_t character, int32_t kind, int32_t* out) const;
};
