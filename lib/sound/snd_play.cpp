/*
 * Plays one sound through an XAudio2 source voice. The main thread attaches the data, a worker job
 * computes the start values, and start creates the voice, submits the first buffer and queues the
 * player on a decoder thread. From then on that thread calls voiceStep to refill, pause and
 * finally destroy the voice, while the main thread only leaves requests in atomics and follows
 * them up in update. mStopStage carries the player back to the main thread, and the last release
 * returns it to the manager's pool.
 */
#include "sound/snd_play.h"

#include <cmath>
#include <cstring>
#include <new>

#include "core/job.h"
#include "core/time.h"
#include "file/file_mgr.h"
#include "sound/snd_mgr.h"
#include "sound/snd_ogg.h"
#include "sound/snd_wave.h"

namespace Zant::Sound {

namespace audio = platform::audio;
using audio::HResult;

namespace {

// Allocations of the calling thread go to the main heap while it lives.
class CMainHeapScope {
public:
    CMainHeapScope() { MemUseMainHeap(true); }
    ~CMainHeapScope() { MemUseMainHeap(false); }
    CMainHeapScope(const CMainHeapScope&) = delete;
    CMainHeapScope& operator=(const CMainHeapScope&) = delete;
};

// The pause between two looks at mState while prepareNow waits on the worker for the data to
// arrive.
constexpr uint32_t kPrepareWaitMicroseconds = 100;
// A stream that keeps failing, or parts that keep ending without a sample,
// end one refill instead of holding the decoder thread.
constexpr int32_t kMaxDecodeErrors = 16;
constexpr int32_t kMaxEmptyPartEnds = 4;

// NaN and both infinities give the lowest ratio, so positive infinity does not end up at the upper
// limit.
float ClampRatio(float ratio) {
    if (!std::isfinite(ratio) || ratio < audio::kMinFrequencyRatio) return audio::kMinFrequencyRatio;
    return ratio > audio::kMaxFrequencyRatio ? audio::kMaxFrequencyRatio : ratio;
}

void CancelDataReads(CSndData* data) {
    if (data && data->file() && g_FileMgr) g_FileMgr->cancelAll(data->file());
}

}  // namespace

// --- Base: parameters, fades, preparing ---------------------------------------------

CSndPlayBase::~CSndPlayBase() {
    // The object is going: the self-reference is only forgotten.
    mSelf = nullptr;
    mData.reset();
}

// fetch_sub returns the count before the subtraction, so 1 means this was the last reference. The
// acquire-release order makes the other holders' writes visible before onLastRelease clears the
// player.
void CSndPlayBase::release() {
    if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) onLastRelease();
}

// A rate of 0 makes prepareNow take the data's own sample rate, and a start time of 0 makes it use
// mStartSample instead.
void CSndPlayBase::reset() {
    mLoopCount = 0;
    mRate = 0;
    setVolume(1.0f, 1.0f);
    mStartTimeMs = 0;
    mStartSample = 0;
    mFlagBytes[0] = 0;
    mFlagBytes[1] = 0;
}

// Attaches the data and, if it is loaded already, goes straight on to onDataReady. Otherwise
// update makes that call later. mState has to be stored first, because onDataReady moves it on
// only from the attached state.
void CSndPlayBase::setData(CSndData* data) {
    if (!data || data->loadState() == kSndLoadEmpty) return;
    mWaitingForData.store(true);
    mData = data;
    mState.store(kSndStateDataAttached);
    mStage.store(static_cast<int32_t>(data->loadState()));
    if (data->isReady()) onDataReady();
}

void CSndPlayBase::prepare() {
    if (mPrepared.load() || mPrepareJob || !mMgr || !mMgr->prepareWorker()) return;
    auto* job = new Zant::Core::CFunctionJob([this] { prepareNow(); });
    if (!job) return;
    mPrepareJob = job;
    mMgr->prepareWorker()->submit(job);
}

// Starts at once when the player is prepared. Otherwise it only sets mStartPending, and update
// calls start when mPrepared turns true. A second call while pending or playing changes nothing.
void CSndPlayBase::play() {
    if (!mData) {
        // Nothing will ever play: finished, so that the manager reclaims it.
        mState.store(kSndStateFinished);
        return;
    }
    if (mStartPending.load() || IsSndPlayingStage(mStage.load())) return;
    mFadeCurrent[0] = mRequestedLevel[0];
    mFadeCurrent[1] = mRequestedLevel[1];
    mFadeElapsed = 0.0f;
    mFadeDuration = 0.0f;
    if (mPrepared.load()) {
        start();
    } else {
        mStartPending.store(true);
    }
}

void CSndPlayBase::prepareNow() {
    // The state moves on the main thread: to 2 once the data has arrived, to
    // 6 when the player is stopped, to 0 when it is reclaimed.
    for (;;) {
        uint8_t state = mState.load();
        // stop can write the finished state between the load and the exchange. The exchange then
        // fails, and the next turn of the loop sees the new state and returns.
        if (state == kSndStateDataReady) {
            if (mState.compare_exchange_strong(state, kSndStatePreparing)) break;
            continue;
        }
        if (state == kSndStateFinished || state == kSndStateIdle) return;
        SleepMicroseconds(kPrepareWaitMicroseconds);
    }
    mLoopsLeft = mLoopCount;
    mLooping = mLoopCount != 0;
    for (int i = 0; i < 2; ++i) {
        const float requested = mRequestedLevel[i].load();
        mCurrentLevel[i].store(requested < 0.0f ? 0.0f : requested);
    }
    if (mRate == 0 && mData) mRate = mData->sampleRate();
    const uint64_t rate = mRate > 0 ? static_cast<uint64_t>(mRate) : 0;
    // A start time takes precedence over a start sample: 500 ms at a rate of 48000 gives frame
    // 24000. A position beyond the sample count goes back to 0.
    uint64_t position = mStartTimeMs != 0 ? rate * mStartTimeMs / 1000 : mStartSample;
    if (mData && position > mData->sampleCount()) position = 0;
    mStartPosition = position;
    // Stored after the values above, because the main thread may call start as soon as it reads
    // true.
    mPrepared.store(true);
    uint8_t preparing = kSndStatePreparing;
    // An exchange instead of a store, so that a finished state written by stop in the meantime is
    // kept.
    mState.compare_exchange_strong(preparing, kSndStatePrepared);
}

// Moves a running fade on by the time since the last tick and sets the resulting levels. A
// duration of 0 means that no fade is running.
void CSndPlayBase::fadeStep() {
    if (mFadeDuration == 0.0f) return;
    // A pause holds an ordinary fade. One with a negative target goes on, since it is to end in a
    // stop.
    if (mPaused.load() && mFadeTarget[0] >= 0.0f && mFadeTarget[1] >= 0.0f) return;
    const int64_t now = GetPerformanceCounter();
    const int64_t micro = g_PerformanceFrequency > 0 ? (now - mFadeLastTick) * 1000000 / g_PerformanceFrequency : 0;
    mFadeElapsed += static_cast<float>(micro) / 1000000.0f;
    if (mFadeElapsed >= mFadeDuration) {
        for (int i = 0; i < 4; ++i) mFadeCurrent[i] = mFadeTarget[i];
        mFadeElapsed = 0.0f;
        mFadeDuration = 0.0f;
    } else {
        for (int i = 0; i < 4; ++i) {
            // Linear between start and target: from 1 to 0 over 2 seconds, the level after 0.5
            // seconds is 1 + (0 - 1) * 0.5 / 2 = 0.75.
            mFadeCurrent[i] = mFadeStart[i] + (mFadeTarget[i] - mFadeStart[i]) * mFadeElapsed / mFadeDuration;
        }
    }
    mFadeLastTick = now;
    // A level below zero stops the player. A fade from 1 to -1 over 2 seconds therefore reaches
    // silence after 1 second and stops at the first step after that, not at the full duration.
    if (mFadeCurrent[0] >= 0.0f && mFadeCurrent[1] >= 0.0f) {
        setVolume(mFadeCurrent[0], mFadeCurrent[1]);
    } else {
        stop();
        mFadeElapsed = 0.0f;
        mFadeDuration = 0.0f;
        for (float& value : mFadeCurrent) value = 0.0f;
    }
}

// Without a positive duration the levels apply at once, or the player stops if either is negative.
// A fade starts from the current levels, so a new one takes over where a running one has got to.
void CSndPlayBase::setVolumeFade(CSndPlay* player, float levelA, float levelB, float seconds) {
    if (!player) return;
    if (seconds > 0.0f) {
        player->mFadeStart[0] = player->mCurrentLevel[0];
        player->mFadeStart[1] = player->mCurrentLevel[1];
        player->mFadeStart[2] = player->mFadeStart[3] = 0.0f;
        for (int i = 0; i < 4; ++i) player->mFadeCurrent[i] = player->mFadeStart[i];
        player->mFadeTarget[0] = levelA;
        player->mFadeTarget[1] = levelB;
        player->mFadeTarget[2] = player->mFadeTarget[3] = 0.0f;
        player->mFadeElapsed = 0.0f;
        player->mFadeDuration = seconds;
        player->mFadeLastTick = GetPerformanceCounter();
    } else if (levelA >= 0.0f && levelB >= 0.0f) {
        player->setVolume(levelA, levelB);
    } else {
        player->stop();
    }
}

// --- Windows part: the voice, the parts, the decoder step -------------------------------

CSndPlayWin::~CSndPlayWin() {
    // XAudio2 reads submitted audio in place, so the voice has to go before the decode buffers are
    // freed.
    if (mVoice) mVoice->destroyVoice();
    mVoice.reset();
    closeStreams();
    MemFree(mSubmission);
    mSubmission = nullptr;
    MemFree(mDecodeBuffer[0]);
    MemFree(mDecodeBuffer[1]);
    mDecodeBuffer[0] = mDecodeBuffer[1] = nullptr;
}

void CSndPlayWin::prepare() {
    if (mPrepared.load()) return;
    Zant::Core::CJobWorker* worker = mMgr ? mMgr->prepareWorker() : nullptr;
    // The job holds a reference, so the player cannot be reclaimed and handed
    // out again while the job still looks at it; the pool deletes the job.
    addRef();
    auto* job = worker ? new Zant::Core::CFunctionJobWithDelete([this] {
        prepareNow();
        release();
    })
                       : nullptr;
    // Without a job the player would never become prepared, so the extra reference is returned and
    // the player is marked finished.
    if (!job) {
        release();
        finishUnstarted();
        return;
    }
    worker->submit(job);
}

// Before preparation the levels are also kept as the requested ones, which prepareNow and play
// read. For a starting or playing sound they are left in mChannelLevel for the decoder thread,
// which alone sets them on the voice.
void CSndPlayWin::setVolume(float levelA, float levelB) {
    if (!mPrepared.load()) {
        mRequestedLevel[0] = levelA;
        mRequestedLevel[1] = levelB;
    }
    if (mStartPending.load() || IsSndPlayingStage(mStage.load())) {
        mChannelLevel[0].store(levelA);
        mChannelLevel[1].store(levelB);
        // Set after both levels, with release order, so that applyLevels reads the new values once
        // it sees the flag.
        mLevelsChanged.store(true, std::memory_order_release);
    }
    mCurrentLevel[0] = levelA;
    mCurrentLevel[1] = levelB;
}

void CSndPlayWin::onDataReady() {
    CMainHeapScope mainHeap;
    mWaitingForData.store(false);
    mStage.store(mData ? static_cast<int32_t>(mData->loadState()) : 0);
    uint8_t attached = kSndStateDataAttached;
    // Only an attached player moves on. One that was stopped meanwhile keeps its finished state.
    mState.compare_exchange_strong(attached, kSndStateDataReady);
}

// Ends a player that no decoder thread holds, which is why the voice and the streams can be
// released right here. Once QueueOnDecoder has succeeded, ending goes through stop and voiceStep
// instead.
void CSndPlayWin::finishUnstarted() {
    if (mVoice) mVoice->destroyVoice();
    mVoice.reset();
    closeStreams();
    mStartPending.store(false);
    mStage.store(mData ? static_cast<int32_t>(mData->loadState()) : 0);
    mState.store(kSndStateFinished);
}

// Empty parts are skipped and keep a null stream. On failure the parts opened so far stay open,
// and start closes them through finishUnstarted.
bool CSndPlayWin::openStreams() {
    for (uint32_t i = 0; i < kSndPartCount; ++i) {
        const uint32_t size = mData->partSize(i);
        if (size == 0) continue;
        mParts[i].mStream = CSndOggStream::open(mData.get(), mData->body(), mData->partOffset(i), size);
        // A part that is not a stream makes the sound unplayable.
        if (!mParts[i].mStream) return false;
    }
    return true;
}

void CSndPlayWin::closeStreams() {
    for (CSndPart& part : mParts) {
        CSndOggStream::close(part.mStream);
        part.mStream = nullptr;
    }
}

// Runs on the main thread and sets up everything the decoder thread will use, with queueing as the
// last step. Each failure on the way ends in finishUnstarted, so the player is never left between
// states.
void CSndPlayWin::start() {
    CMainHeapScope mainHeap;
    // The job must have finished before it is deleted, as it works on this player.
    // CSndPlayWin::prepare does not set mPrepareJob, since its job is deleted by the pool.
    if (mPrepareJob) {
        mPrepareJob->wait();
        delete mPrepareJob;
        mPrepareJob = nullptr;
    }
    mState.store(kSndStateStarting);
    mLooping = mLoopCount != 0;
    mLoopsLeft = mLoopCount;
    closeStreams();
    for (uint32_t i = 0; i < kSndPartCount; ++i) {
        mParts[i].mFinished.store(0);
        mParts[i].mMode = static_cast<int32_t>(i);
        mSubmittedBytes[i].store(0);
    }
    if (!mData) {
        finishUnstarted();
        return;
    }

    const uint32_t codec = mData->codec();
    if (codec == kSndCodecRiff) {
        // Playback begins with the loop part.
        mCurrentPart = 1;
        mDecoder = kSndDecoderRiff;
    } else if (codec == kSndCodecOgg) {
        // Replaces the position from prepareNow, using the data's rate and not mRate, because the
        // streams are seeked in their own frames: 1500 ms at 44100 is frame 66150.
        mStartPosition = uint64_t(mData->sampleRate()) * mStartTimeMs / 1000;
        if (!openStreams()) {
            finishUnstarted();
            return;
        }
        bool found = false;
        uint64_t before = 0;
        // Looks for the part that holds the start position, with the frames of the earlier parts
        // summed in before. With parts of 1000, 5000 and 2000 frames, position 1500 lies in part
        // 1, which is seeked to frame 500.
        for (uint32_t i = 0; i < kSndPartCount && !found; ++i) {
            CSndOggStream* stream = mParts[i].mStream;
            if (!stream) continue;
            const int64_t total = stream->pcmTotal();
            if (total < 0) break;
            if (mStartPosition >= before && mStartPosition < before + uint64_t(total)) {
                stream->pcmSeek(static_cast<int64_t>(mStartPosition - before));
                mCurrentPart = i;
                found = true;
            }
            before += uint64_t(total);
        }
        // Reached when the position is at or past the end of all parts, or when a stream could not
        // tell its length.
        if (!found) {
            mCurrentPart = kSndPartCount;
            stop();
            finishUnstarted();
            return;
        }
        mDecoder = kSndDecoderStream;
    } else {
        finishUnstarted();
        return;
    }

    // Creates the voice and submits the first buffer before the decoder thread sees the player,
    // because its first step needs both the voice and mSubmission.
    if (preparePart(mCurrentPart, true) < 0) {
        finishUnstarted();
        return;
    }
    // The requests and steps of an earlier run are cleared before queueing, as the thread may step
    // the player at once.
    mStopDeadline.store(0);
    mVoiceStep.store(kSndVoiceStart);
    mPauseRequest.store(false);
    mResumeRequest.store(false);
    mPaused.store(false);
    mStopStage.store(kSndStopNone);
    mStartPending.store(false);
    setVolume(mCurrentLevel[0], mCurrentLevel[1]);
    // Queueing fails when the decoders are not running or the list cannot grow. The player then
    // still belongs to this thread and can be ended here.
    if (!QueueOnDecoder(mDecoder, static_cast<CSndPlay*>(this))) finishUnstarted();
}

// Tells whether a part's last buffer ends the whole sound. Part 0 never does, and part 1 does only
// with no loops left and an empty part 2. A negative loop count is never counted down, so such a
// loop does not end by itself.
uint32_t CSndPlayWin::endOfStreamFlag(uint32_t part) const {
    switch (mParts[part].mMode) {
    case 0:
        return 0;
    case 1:
        return mLoopsLeft == 0 && mData->partSize(2) == 0 ? audio::kEndOfStream : 0;
    default:
        return audio::kEndOfStream;
    }
}

// Makes sure that the submission, the buffers and the voice exist, and submits the part's first
// buffer if asked. The voice is created once, so later parts play with the format of the part that
// created it.
HResult CSndPlayWin::preparePart(uint32_t part, bool submit) {
    if (part >= kSndPartCount || !mData) return audio::kFail;
    const uint16_t dataRate = mData->sampleRate();
    // The player's rate over the data's rate: 48000 over 24000 gives 2, which plays twice as fast.
    // A data rate of 0 counts as 1.
    const float ratio = ClampRatio(dataRate ? static_cast<float>(mRate) / static_cast<float>(dataRate) : 1.0f);
    // A voice created with this flag has no pitch control, so it is used only when the ratio is
    // exactly 1.
    const uint32_t voiceFlags = ratio == 1.0f ? audio::kVoiceNoPitch : 0;
    const uint32_t size = mData->partSize(part);
    if (size == 0) return audio::kFail;
    mParts[part].mMode = static_cast<int32_t>(part);
    const uint8_t* bytes = mData->body() + mData->partOffset(part);
    CXAudio2* engine = mMgr ? mMgr->engine().get() : nullptr;

    if (!mSubmission) {
        mSubmission = static_cast<audio::AudioBuffer*>(MemAlloc(sizeof(audio::AudioBuffer)));
        if (!mSubmission) return audio::kFail;
        new (mSubmission) audio::AudioBuffer();
    }
    if (mData->codec() == kSndCodecRiff) {
        mStage.store(kSndStageRiff);
        if (!mVoice) {
            CWaveChunk chunk;
            audio::WaveFormat format;
            if (!engine || !FindWaveChunk(bytes, size, "fmt ", &chunk) || !ReadWaveFormat(chunk, &format)) {
                return audio::kFail;
            }
            const HResult made = engine->createSourceVoice(format, voiceFlags, &mVoice);
            if (made < 0) return made;
        }
        if (submit) {
            submitPart(part, mBufferIndex, true);
            mBufferIndex ^= 1;
        }
    } else {
        mStage.store(kSndStageOgg);
        mCurrentPart = part;
        if (!mBuffersAllocated) {
            for (uint8_t*& buffer : mDecodeBuffer) {
                // A buffer left from an attempt that failed halfway is used again, so a retry does
                // not leak it.
                if (!buffer) buffer = static_cast<uint8_t*>(MemAlloc(kSndDecodeBufferSize));
                if (!buffer) return audio::kFail;
                std::memset(buffer, 0, kSndDecodeBufferSize);
            }
            mBuffersAllocated = true;
        }
        if (!mVoice) {
            CSndOggStream* stream = mParts[part].mStream;
            if (!engine || !stream) return audio::kFail;
            // The voice takes the stream as it is; the player's rate is the
            // frequency ratio below, applied once.
            const int32_t channels = stream->channels();
            const int32_t rate = stream->rate();
            // The channel limit keeps blockAlign within 16 bits: 0xFFFF / 2 is 32767, and two
            // bytes for each channel make 65534.
            if (channels <= 0 || channels > 0xFFFF / 2 || rate <= 0) return audio::kFail;
            audio::WaveFormat format;
            format.formatTag = audio::kFormatPcm;
            format.channels = static_cast<uint16_t>(channels);
            format.samplesPerSec = static_cast<uint32_t>(rate);
            format.bitsPerSample = 16;
            format.blockAlign = static_cast<uint16_t>(channels * 2);
            // For stereo at 44100 the block is 4 bytes, which makes 176400 bytes a second.
            format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;
            const HResult made = engine->createSourceVoice(format, voiceFlags, &mVoice);
            if (made < 0) return made;
        }
        if (submit) {
            // Flipped before submitting, as in refill, so mBufferIndex names the buffer submitted
            // last and the next refill writes to the other one.
            mBufferIndex ^= 1;
            submitPart(part, mBufferIndex, true);
        }
    }
    if (!mVoice) return audio::kFail;
    mVoice->setFrequencyRatio(ratio, audio::kCommitNow);
    return audio::kOk;
}

uint32_t CSndPlayWin::frameBytes() const {
    if (!mVoice) return 0;
    return mVoice->format().blockAlign;
}

// Fills mSubmission and passes it to the voice. A RIFF part goes out as one buffer that points at
// its data chunk. An Ogg part is decoded piece by piece into one of two buffers, and bufferIndex
// matters only there.
HResult CSndPlayWin::submitPart(uint32_t part, uint32_t bufferIndex, bool submit) {
    if (part >= kSndPartCount || !mSubmission) return audio::kFail;
    if (mData->codec() == kSndCodecRiff) {
        CWaveChunk chunk;
        const uint32_t size = mData->partSize(part);
        if (size == 0 || !FindWaveChunk(mData->body() + mData->partOffset(part), size, "data", &chunk)) {
            *mSubmission = {};
            return audio::kFail;
        }
        *mSubmission = {};
        mSubmission->audioData = chunk.data;
        mSubmission->audioBytes = chunk.size;
        mSubmission->flags = endOfStreamFlag(part);
        mParts[part].mFinished.store(1);
    } else {
        uint8_t* buffer = mDecodeBuffer[bufferIndex & 1];
        if (!buffer) return audio::kFail;
        uint32_t filled = 0;
        int32_t errors = 0;
        int32_t emptyEnds = 0;
        bool decoding = true;
        // One buffer may run across the end of a part into the next part or loop, so that the
        // joins have no gap.
        while (decoding && filled < kSndDecodeChunk && mCurrentPart < kSndPartCount) {
            CSndOggStream* stream = mParts[mCurrentPart].mStream;
            int32_t got = stream ? stream->read(buffer + filled, static_cast<int32_t>(kSndDecodeChunk - filled)) : 0;
            if (got < 0) {
                // A damaged stretch is read past up to 16 times in a row. The next error counts as
                // the end of the part.
                if (++errors <= kMaxDecodeErrors) continue;
                got = 0;
            }
            if (got > 0) {
                filled += static_cast<uint32_t>(got);
                mSubmittedBytes[mCurrentPart].fetch_add(static_cast<uint64_t>(got));
                errors = 0;
                emptyEnds = 0;
                continue;
            }
            // The current part has ended.
            if (++emptyEnds > kMaxEmptyPartEnds) break;
            switch (mParts[mCurrentPart].mMode) {
            case 0:
                mCurrentPart = 1;
                break;
            case 1:
                // A count of 2 plays the part three times: once, then twice more as the count
                // falls to 0. A negative count seeks back each time without changing.
                if (mLoopsLeft != 0 && stream) {
                    stream->pcmSeek(0);
                    if (mLoopsLeft > 0) --mLoopsLeft;
                } else if (mData->partSize(2) == 0) {
                    decoding = false;
                } else {
                    mCurrentPart = 2;
                }
                break;
            default:
                decoding = false;
                break;
            }
        }
        *mSubmission = {};
        mSubmission->audioData = buffer;
        mSubmission->audioBytes = filled;
        const uint32_t current = mCurrentPart < kSndPartCount ? mCurrentPart : kSndPartCount - 1;
        CSndOggStream* stream = mParts[current].mStream;
        // With frames left in the current part the buffer cannot be the last. With none left, the
        // end flag goes on this very buffer, so no extra empty one is needed to end the sound.
        const int64_t left = stream ? stream->pcmTotal() - stream->pcmTell() : 0;
        if (left > 0) {
            mParts[current].mFinished.store(0);
        } else {
            mParts[current].mFinished.store(1);
            mSubmission->flags = endOfStreamFlag(current);
        }
        if (submit && mVoice) return mVoice->submitSourceBuffer(mSubmission);
        return audio::kOk;
    }
    if (!submit || !mVoice) return audio::kOk;
    const HResult result = mVoice->submitSourceBuffer(mSubmission);
    // Counted only after a successful submit. The Ogg branch has already counted its bytes by part
    // while decoding.
    if (result >= 0) mSubmittedBytes[part].fetch_add(mSubmission->audioBytes);
    return result;
}

void CSndPlayWin::applyLevels() {
    // The exchange clears the flag before the levels are read, so a change that comes in during
    // this call sets it again for the next step.
    if (!mVoice || !mLevelsChanged.exchange(false, std::memory_order_acquire)) return;
    audio::VoiceState state;
    mVoice->getState(&state, 0);
    if (state.buffersQueued == 0) return;
    const float levels[2] = {mChannelLevel[0].load(), mChannelLevel[1].load()};
    // For a sound that is not stereo only the first level is used.
    mVoice->setChannelVolumes(mData && mData->isStereo() ? 2 : 1, levels, audio::kCommitNow);
}

// Adds one more buffer behind the one still playing. Ogg data decodes into the other buffer, while
// RIFF data moves from part to part here.
void CSndPlayWin::refill() {
    if (mData->codec() != kSndCodecRiff) {
        mBufferIndex ^= 1;
        submitPart(mCurrentPart, mBufferIndex, true);
        return;
    }
    if (mCurrentPart >= kSndPartCount) return;
    switch (mParts[mCurrentPart].mMode) {
    case 0:
        preparePart(1, true);
        mCurrentPart = (mCurrentPart + 1) % kSndPartCount;
        break;
    case 1:
        if (mLoopsLeft != 0) {
            if (mLoopsLeft > 0) --mLoopsLeft;
            // A loop submits the same audio again, as mSubmission still describes part 1. Only the
            // flag is worked out anew, so that the last round ends the sound when no part 2
            // follows.
            mSubmission->flags = mLoopsLeft == 0 && mData->partSize(2) == 0 ? audio::kEndOfStream : 0;
            if (mVoice->submitSourceBuffer(mSubmission) >= 0) mSubmittedBytes[1].fetch_add(mSubmission->audioBytes);
        } else {
            const HResult result = preparePart(2, true);
            if (result >= 0 || result == audio::kPointer) mCurrentPart = (mCurrentPart + 1) % kSndPartCount;
        }
        break;
    default:
        break;
    }
}

// One step of the voice on the decoder thread. True keeps the player in the thread's list and
// false drops it, which happens only after the voice has been destroyed.
bool CSndPlayWin::voiceStep() {
    const int64_t now = GetPerformanceCounter();
    switch (mVoiceStep.load()) {
    case kSndVoiceStart:
        if (!mVoice || !mSubmission) {
            mVoiceStep.store(kSndVoiceStopping);
            return true;
        }
        applyLevels();
        mVoice->start(0, audio::kCommitNow);
        mVoiceStep.store(kSndVoiceRunning);
        [[fallthrough]];
    case kSndVoiceRunning: {
        if (mStopStage.load() == kSndStopRequested) mVoiceStep.store(kSndVoiceStopping);
        applyLevels();
        audio::VoiceState state;
        mVoice->getState(&state, 0);
        // An empty queue alone may just mean a late refill. The sound is over only if the last
        // buffer submitted also carried the end flag.
        if (state.buffersQueued == 0 && (mSubmission->flags & audio::kEndOfStream)) {
            mVoiceStep.store(kSndVoiceStopping);
        }
        if (mVoiceStep.load() == kSndVoiceStopping) return true;
        // The exchange uses up the request, so it acts once. Stopping the voice keeps its queued
        // buffers, and a later start goes on from the same place.
        if (mPauseRequest.exchange(false) && !mPaused.load()) {
            mVoice->stop(0, audio::kCommitNow);
            mPaused.store(true);
        }
        if (mResumeRequest.exchange(false) && mPaused.load()) {
            mVoice->start(0, audio::kCommitNow);
            mPaused.store(false);
        }
        // With two buffers queued, both decode buffers may still be read by the voice, so a refill
        // now would overwrite audio that has yet to play.
        if ((mSubmission->flags & audio::kEndOfStream) || state.buffersQueued > 1) return true;
        refill();
        return true;
    }
    case kSndVoiceStopping:
        if (mVoice) {
            mVoice->stop(0, audio::kCommitNow);
            mVoice->flushSourceBuffers();
        }
        mVoiceStep.store(kSndVoiceWaiting);
        // One hundredth of the counter's frequency is 10 ms: at 10000000 ticks a second, 100000
        // ticks. The voice is destroyed only after that time.
        mStopDeadline.store(now + g_PerformanceFrequency / 100);
        return true;
    case kSndVoiceWaiting:
        if (now < mStopDeadline.load()) return true;
        if (mVoice) mVoice->destroyVoice();
        mVoice.reset();
        mVoiceStep.store(kSndVoiceReleased);
        // The thread's last write to the player: once the main thread sees
        // it, the player is the main thread's alone.
        mStopStage.store(kSndStopVoiceReleased, std::memory_order_release);
        return false;
    default:
        return true;
    }
}

// A player still waiting for data or for its start is finished at once. For a playing one the
// voice belongs to the decoder thread, so this only leaves a request, and the finished state
// follows from stopStep in a later update.
int32_t CSndPlayWin::stop() {
    if (mWaitingForData.load()) {
        CancelDataReads(mData.get());
        mStage.store(0);
    } else if (mStartPending.load()) {
        CancelDataReads(mData.get());
        mStage.store(mData ? static_cast<int32_t>(mData->loadState()) : 0);
    }
    mWaitingForData.store(false);
    mStartPending.store(false);
    if (IsSndPlayingStage(mStage.load())) {
        setVolume(0.0f, 0.0f);
        mStopStage.store(kSndStopRequested);
        stopStep();
        return mStage.load();
    }
    // Stopped before it reached a decoder thread: it has finished, and a
    // prepare step still waiting for its data gives up.
    mState.store(kSndStateFinished);
    return mStage.load();
}

void CSndPlayWin::stopStep() {
    // The sound may have ended by itself just before stop wrote its request over the released
    // mark. The thread has then dropped the player and will not answer, so the voice step shows
    // that the release is done.
    if (mStopStage.load(std::memory_order_acquire) == kSndStopRequested && mVoiceStep.load() > kSndVoiceWaiting) {
        mStopStage.store(kSndStopVoiceReleased);
        CancelDataReads(mData.get());
        mState.store(kSndStateFinished);
    }
    const int32_t stage = mStage.load();
    // The acquire load pairs with the thread's last store, after which the player belongs to the
    // main thread again. Resetting the stage and mStopStage here lets this run once for each
    // playback.
    if (mStopStage.load(std::memory_order_acquire) == kSndStopVoiceReleased &&
        (stage == 4 || stage == 10 || stage == 11 || stage == 12)) {
        mStage.store(mData ? static_cast<int32_t>(mData->loadState()) : 0);
        mPaused.store(false);
        mStopStage.store(kSndStopNone);
        setVolume(0.0f, 0.0f);
        mState.store(kSndStateFinished);
    }
}

void CSndPlayWin::update() {
    // The fade comes first because it can call stop, whose request is then followed up in the same
    // update.
    if ((mStartPending.load() || IsSndPlayingStage(mStage.load())) && mStopStage.load() == kSndStopNone) fadeStep();
    // Also covers a sound that ended by itself, where the thread stores the released mark without
    // any call to stop.
    if (mStopStage.load() != kSndStopNone) stopStep();
    if (mStopStage.load() == kSndStopNone && mWaitingForData.load() && mData && mData->isReady()) onDataReady();
    if (mStartPending.load() && mPrepared.load()) {
        start();
        mStartPending.store(false);
    }
    // Data whose reads were cancelled or failed never arrives: the player
    // would wait for ever and never be reclaimed.
    if (mWaitingForData.load() && mData && mData->isLoadAbandoned()) stop();
}

// Returns the player to the manager's pool. The object is not destroyed but used again, so what
// its next owner must not see is cleared here, with the voice going before the buffers it reads.
void CSndPlayWin::onLastRelease() {
    if (mVoice) mVoice->destroyVoice();
    mVoice.reset();
    closeStreams();
    for (CSndPart& part : mParts) {
        part.mFinished.store(0);
        part.mMode = 0;
    }
    MemFree(mSubmission);
    mSubmission = nullptr;
    MemFree(mDecodeBuffer[0]);
    MemFree(mDecodeBuffer[1]);
    mDecodeBuffer[0] = mDecodeBuffer[1] = nullptr;
    mCurrentPart = 0;
    mBufferIndex = 0;
    mBuffersAllocated = false;
    mStage.store(0);
    mStopStage.store(kSndStopNone);
    mData.reset();
    mCurrentLevel[0] = mCurrentLevel[1] = 0.0f;
    mPauseRequest.store(false);
    mResumeRequest.store(false);
    mPaused.store(false);
    // Everything else a new owner must not inherit.
    mWaitingForData.store(false);
    mStartPending.store(false);
    mPrepared.store(false);
    mState.store(kSndStateIdle);
    mVoiceStep.store(kSndVoiceStart);
    mLevelsChanged.store(false);
    mFadeElapsed = mFadeDuration = 0.0f;
    for (auto& bytes : mSubmittedBytes) bytes.store(0);
    // Comes last, because the manager may hand the player out again once it is free.
    if (mMgr) mMgr->freePlayer(static_cast<CSndPlay*>(this));
}

}  // namespace Zant::Sound
