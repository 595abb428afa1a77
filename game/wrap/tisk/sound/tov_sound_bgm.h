#pragma once
// The music player: one track at a time from the music bank. A current
// request whose player sounds now, and a pending one that waits for its
// delay, for its data to load, or for a later request after a preload. A new
// track replaces the old one at once and rises from silence over its fade;
// fading the old one out first is the caller's business. The one instance is
// g_SoundBGM. Main thread only.

#include <cstdint>

#include "core/intrusive_ptr.h"
#include "game/wrap/tisk/sound/tov_sound.h"
#include "sound/snd_data.h"
#include "sound/snd_play.h"

class clsSound_BGM {
public:
    struct stcBGMQueue : Zant::Core::RefCountForIntrusivePtr<stcBGMQueue> {
        Zant::Sound::CSndDataPtr mData;
        Zant::Sound::CSndPlayPtr mPlayer;
        uint32_t mNumber = 0;
        int32_t mStart = 0;  // ms into the track
        float mVolume = 0.0f;
        int32_t mDelay = 0;
        int32_t mFade = 0;
        uint8_t mPlays = 0;  // 0 loops without end
        uint8_t mPreloaded = 0;
    };
    using QueuePtr = Zant::Core::intrusive_ptr<stcBGMQueue>;

    clsSound_BGM() = default;
    ~clsSound_BGM();
    clsSound_BGM(const clsSound_BGM&) = delete;
    clsSound_BGM& operator=(const clsSound_BGM&) = delete;

    void reset();
    void request(int32_t number, float volume, int32_t start, int32_t delay, int32_t fade, uint8_t plays);
    void load(int32_t number, int32_t start);
    void play(float volume, int32_t fade);
    void stop();
    void update();
    bool isPlaying() const;
    bool isReady() const;
    // The current player with a reference added, or null.
    Zant::Sound::CSndPlayPtr getPlayer() const;
    void setMasterVolume(float factor);
    void restart();
    void restartAt(int32_t start);
    void crossFade(int32_t number, int32_t fadeOut, int32_t fadeIn, float volume, int32_t start, uint8_t plays);

    float mMaster = 1.0f;
    float mVolume = 1.0f;  // factor last applied to the current track
    int32_t mLastStarted = -1;
    int32_t mTracked = -1;
    QueuePtr mPending;
    QueuePtr mCurrent;
    uint8_t mPlays = 0;
    int64_t mStartTime = 0;  // clock ms at which position 0 would have sounded
    uint32_t mPosition = 0;  // samples at 48,000 per second

private:
    static Zant::Sound::CSndDataPtr LoadTrack(int32_t number);
    void dropCurrent();
};
