#pragma once
// The message-voice player: the voiced lines of the message window and of
// scripted scenes, one recorded line per number from the message bank of the
// voice language. Two channels, each holding at most one line, which can be
// preloaded, played at once or after a delay, faded, stopped and queried.
// The one instance is g_SoundMsg. Main thread only.

#include <cstdint>

#include "core/intrusive_ptr.h"
#include "game/wrap/tisk/sound/tov_sound.h"
#include "sound/snd_data.h"
#include "sound/snd_play.h"

class clsSound_Msg {
public:
    static constexpr int32_t kChannels = 2;

    struct stcMsgPlayQueue : Zant::Core::RefCountForIntrusivePtr<stcMsgPlayQueue> {
        Zant::Sound::CSndDataPtr mData;
        Zant::Sound::CSndPlayPtr mPlayer;
        uint32_t mNumber = 0;
        float mVolume = 0.0f;
        int32_t mDelay = 0;
        uint8_t mNoMaster = 0;
    };
    using QueuePtr = Zant::Core::intrusive_ptr<stcMsgPlayQueue>;

    clsSound_Msg() = default;
    ~clsSound_Msg();
    clsSound_Msg(const clsSound_Msg&) = delete;
    clsSound_Msg& operator=(const clsSound_Msg&) = delete;

    void reset();
    void request(int32_t channel, int32_t number);
    void play(int32_t channel, int32_t number, float volume, int32_t delay, uint8_t noMaster);
    void setVolume(int32_t channel, float volume, int32_t fade);
    void stop(int32_t channel);
    void stopAll();
    bool isPlaying(int32_t channel) const;
    bool isReady(int32_t channel) const;
    void setMasterVolume(float factor) { mMaster = factor; }
    void update();

    float mMaster = 1.0f;
    QueuePtr mRecords[kChannels];
    int32_t mStates[kChannels] = {};  // 0 idle, 1 loaded or loading, 2 playing

private:
    static bool ValidChannel(int32_t channel) { return channel >= 0 && channel < kChannels; }
    static Zant::Sound::CSndDataPtr LoadLine(int32_t number);
};
