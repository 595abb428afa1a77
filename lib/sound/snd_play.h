#pragma once
// Sound players: one player plays one sound data record through one source
// voice. It waits for the data, is prepared on a "SoundPrepare" worker, starts
// on the main thread and is then fed by a decoder thread every 2 ms, which
// queues RIFF/WAVE parts as they are or decodes Ogg Vorbis parts into two
// small buffers. A sound has up to three parts (intro, loop part, ending);
// the loop part repeats a given number of times or endlessly. Two levels (the
// volumes of the first two channels) are set at once or faded; a negative
// level stops the player.
//
// Players come from the sound manager's pool. A player in use holds a
// reference to itself; the manager drops it once the player has finished and
// nobody else holds it, which returns the player to the pool.

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/intrusive_ptr.h"
#include "core/memory/heap.h"
#include "core/mtx/vector.h"
#include "platform/audio/xaudio2.h"
#include "sound/snd_data.h"

namespace Zant::Core {
class CJob;
}

namespace Zant::Sound {

class CSndMgr;
class CSndPlay;
class CSndOggStream;

enum ESndPlayState : uint8_t {
    kSndStateIdle = 0,
    kSndStateDataAttached = 1,
    kSndStateDataReady = 2,
    kSndStatePreparing = 3,
    kSndStatePrepared = 4,
    kSndStateStarting = 5,
    kSndStateFinished = 6,
};

// Stages: 0 none; 1-3 the attached data's load state; 10 playing RIFF/WAVE;
// 12 playing Ogg Vorbis.
inline constexpr int32_t kSndStageRiff = 10;
inline constexpr int32_t kSndStageOgg = 12;
inline bool IsSndPlayingStage(int32_t stage) { return (stage >= 4 && stage <= 8) || (stage >= 10 && stage <= 14); }

enum ESndStopStage : uint8_t {
    kSndStopNone = 0,
    kSndStopRequested = 1,
    kSndStopVoiceReleased = 2,
};

// The voice step that a decoder thread runs for a player.
enum ESndVoiceStep : int32_t {
    kSndVoiceStart = 0,
    kSndVoiceRunning = 1,
    kSndVoiceStopping = 2,
    kSndVoiceWaiting = 3,  // 10 ms before the voice is destroyed
    kSndVoiceReleased = 4,
};

enum ESndPlayerKind : int32_t {
    kSndPlayerReturned = 0,  // held by the caller
    kSndPlayerOneShot = 1,   // held by nobody
};

// The decoder threads: index 0 serves RIFF/WAVE players, index 1 Ogg Vorbis.
inline constexpr int32_t kSndDecoderRiff = 0;
inline constexpr int32_t kSndDecoderStream = 1;

inline constexpr uint32_t kSndDecodeBufferSize = 0xC000;
// What one refill of an Ogg player decodes at most.
inline constexpr uint32_t kSndDecodeChunk = 4096;

class CSndPlayBase : public Zant::Core::CZeroFillNew {
public:
    CSndPlayBase() = default;
    virtual ~CSndPlayBase();
    CSndPlayBase(const CSndPlayBase&) = delete;
    CSndPlayBase& operator=(const CSndPlayBase&) = delete;

    // Unless prepared, hands the prepare step to a "SoundPrepare" worker; this
    // form keeps the job, and start waits for it.
    virtual void prepare();
    // Starts now when prepared, else marks a start pending; nothing without
    // data, with a start pending or while playing.
    virtual void play();
    // Answers the stage when the player was not playing.
    virtual int32_t stop() = 0;
    virtual int32_t query() { return 0; }
    virtual Zant::Core::CVector4 queryVector() { return {}; }
    virtual void setVolume(float levelA, float levelB) = 0;
    virtual void setData(CSndData* data);
    virtual void onDataReady() = 0;
    virtual void start() = 0;
    virtual void update() = 0;
    virtual void stopStep() = 0;
    virtual void onLastRelease() {}
    // Parameters back to their defaults.
    virtual void reset();
    virtual void prepareNow();

    void addRef() { mRefCount.fetch_add(1, std::memory_order_relaxed); }
    // The decrement that reaches 0 calls onLastRelease.
    void release();
    int32_t refCount() const { return mRefCount.load(std::memory_order_relaxed); }

    // Starts a fade from the current levels to (A, B) over `seconds`; with no
    // time sets the levels at once, or stops the player when either is negative.
    static void setVolumeFade(CSndPlay* player, float levelA, float levelB, float seconds);

    // Fields, in the record's order. Those that the decoder thread or a
    // prepare worker touch while the main thread does are atomic.
    CSndDataPtr mData;
    std::atomic<int32_t> mRefCount{0};
    std::atomic<int32_t> mStage{0};
    std::atomic<uint8_t> mStopStage{kSndStopNone};
    std::atomic<float> mCurrentLevel[2] = {};
    Zant::Core::CJob* mPrepareJob = nullptr;
    float mFadeCurrent[4] = {};
    float mFadeTarget[4] = {};
    float mFadeStart[4] = {};
    float mFadeElapsed = 0.0f;
    float mFadeDuration = 0.0f;
    int64_t mFadeLastTick = 0;
    int32_t mLoopCount = 0;
    int32_t mRate = 0;
    std::atomic<float> mRequestedLevel[2] = {};
    uint32_t mStartTimeMs = 0;
    uint32_t mStartSample = 0;
    std::atomic<bool> mWaitingForData{false};
    std::atomic<bool> mStartPending{false};
    uint8_t mFlagBytes[2] = {};
    std::atomic<bool> mPauseRequest{false};
    std::atomic<bool> mResumeRequest{false};
    std::atomic<bool> mPaused{false};
    bool mLooping = false;
    int32_t mLoopsLeft = 0;
    // In sample frames; 64 bits, so that rate x start time cannot wrap.
    uint64_t mStartPosition = 0;
    std::atomic<bool> mPrepared{false};
    std::atomic<uint8_t> mState{kSndStateIdle};
    CSndPlay* mSelf = nullptr;  // one counted reference while the player is in use
    CSndMgr* mMgr = nullptr;    // the owning manager, set with the pool

protected:
    // The fade's part of the per-frame step.
    void fadeStep();
};

// One part of the sound as the player walks it.
struct CSndPart {
    std::atomic<int32_t> mFinished{0};
    int32_t mMode = 0;  // 0 intro, 1 loop part, 2 ending: the part's number
    CSndOggStream* mStream = nullptr;
};

class CSndPlayWin : public CSndPlayBase {
public:
    ~CSndPlayWin() override;

    void prepare() override;
    int32_t stop() override;
    void setVolume(float levelA, float levelB) override;
    void onDataReady() override;
    void start() override;
    void update() override;
    void stopStep() override;
    void onLastRelease() override;

    // One tick of the decoder thread for this player; false when it leaves
    // the thread's active list.
    bool voiceStep();

    std::atomic<int64_t> mStopDeadline{0};
    std::atomic<int32_t> mVoiceStep{kSndVoiceStart};
    std::atomic<bool> mLevelsChanged{false};
    std::atomic<float> mChannelLevel[8] = {};
    CSndPart mParts[kSndPartCount];
    uint32_t mCurrentPart = 0;
    std::shared_ptr<CXAudio2SourceVoice> mVoice;
    platform::audio::AudioBuffer* mSubmission = nullptr;
    uint8_t* mDecodeBuffer[2] = {};
    uint32_t mBufferIndex = 0;
    bool mBuffersAllocated = false;
    // Which decoder thread the player was handed to.
    int32_t mDecoder = kSndDecoderRiff;
    // Bytes queued on the voice from each part since the start: what shows
    // which parts played how often.
    std::atomic<uint64_t> mSubmittedBytes[kSndPartCount] = {};

protected:
    // Hands the voice the part (RIFF: its "data" chunk; Ogg: up to one chunk
    // decoded); false when there is nothing to submit.
    platform::audio::HResult preparePart(uint32_t part, bool submit);
    platform::audio::HResult submitPart(uint32_t part, uint32_t bufferIndex, bool submit);
    void applyLevels();
    void refill();
    bool openStreams();
    void closeStreams();
    // A player that cannot reach a decoder thread ends here, so that the
    // manager reclaims it.
    void finishUnstarted();
    uint32_t endOfStreamFlag(uint32_t part) const;
    uint32_t frameBytes() const;
};

class CSndPlay final : public CSndPlayWin {
public:
    CSndPlay* mNext = nullptr;
    CSndPlay* mPrev = nullptr;
};

inline void intrusive_ptr_add_ref(CSndPlayBase* player) { player->addRef(); }
inline void intrusive_ptr_release(CSndPlayBase* player) { player->release(); }
using CSndPlayPtr = Zant::Core::intrusive_ptr<CSndPlay>;

}  // namespace Zant::Sound
