/*
 * Takes each track through two places: a request or preload waits in mPending, and once its delay
 * is over and its data is ready it moves to mCurrent and gets a player. update() has to be called
 * regularly, because it counts delays down, retries requests whose data was not ready and advances
 * mPosition. While a record is pending, play() writes the volume into that record and leaves the
 * sounding track alone, so a change to the sounding track has to come before the next one is
 * queued. mTracked holds the sounding track's number, and -1 freezes mPosition.
 */
#include "game/wrap/tisk/sound/tov_sound_bgm.h"

#include "sound/snd_mgr.h"

using Zant::Sound::CSndDataPtr;
using Zant::Sound::CSndPlay;
using Zant::Sound::CSndPlayPtr;

namespace {
constexpr uint32_t kPositionRate = 48000;
}

clsSound_BGM::~clsSound_BGM() {
    mPending.reset();
    if (mCurrent && mCurrent->mPlayer) tovSoundStopAndWait(mCurrent->mPlayer.get());
    mCurrent.reset();
}

void clsSound_BGM::reset() {
    mPending.reset();
    mCurrent.reset();
    mPlays = 0;
}

CSndDataPtr clsSound_BGM::LoadTrack(int32_t number) {
    if (!g_SndMgr) return {};
    char name[64];
    tovSoundBgmName(name, number);
    return g_SndMgr->loadData(name, false);
}

// A record without a player stays in mCurrent, and play() can request its track again from the
// stored fields.
void clsSound_BGM::dropCurrent() {
    if (mCurrent && mCurrent->mPlayer) {
        mCurrent->mPlayer->stop();
        mCurrent.reset();
    }
}

// When the same number is already pending, its record keeps its values. A start made in this call
// then takes volume, fade and plays from the arguments, but the start position from the record.
void clsSound_BGM::request(int32_t number, float volume, int32_t start, int32_t delay, int32_t fade,
                           uint8_t plays) {
    if (!tovIsSoundGateOpen()) return;
    if (!mPending) {
        mPending = new stcBGMQueue();
        if (!mPending) return;
        if (mCurrent && mCurrent->mNumber == static_cast<uint32_t>(number) && mCurrent->mPlayer) {
            // A started record has given up its own data reference, so the one held by the
            // sounding player is used and the track need not be loaded again.
            mPending->mData = mCurrent->mData ? mCurrent->mData : mCurrent->mPlayer->mData;
            if (!mPending->mData) load(number, start);
        } else {
            mPending->mData = LoadTrack(number);
        }
        // load() replaces mPending and may leave it empty, so it is tested again.
        if (!mPending) return;
        mPending->mNumber = static_cast<uint32_t>(number);
        mPending->mStart = start;
        mPending->mVolume = volume;
        mPending->mDelay = delay;
        mPending->mFade = fade;
        mPending->mPlays = plays;
        mPosition = 0;
    } else if (mPending->mNumber != static_cast<uint32_t>(number)) {
        mPending->mData = LoadTrack(number);
        mPending->mNumber = static_cast<uint32_t>(number);
        mPending->mStart = start;
        mPending->mVolume = volume;
        mPending->mDelay = delay;
        mPending->mFade = fade;
        mPending->mPlays = plays;
    }
    if (delay > 0) return;
    if (!mPending->mData || !mPending->mData->isReady()) {
        // Raising the delay from 0 to 1 brings update() back here on its next call. The preload
        // flag has to go because update() passes over preloaded records.
        mPending->mDelay += 1;
        mPending->mPreloaded = 0;
        return;
    }

    dropCurrent();
    mLastStarted = -1;
    mTracked = -1;
    mCurrent = std::move(mPending);
    // play() below must find mPending empty, or it would store the volume there and leave the new
    // player at level 0.
    mPending.reset();

    if (mCurrent->mData) {
        const int32_t from = mCurrent->mStart < 0 ? 0 : mCurrent->mStart;
        CSndPlayPtr player;
        if (g_SndMgr) {
            // The player starts silent and play() raises it. The fourth argument counts repeats
            // after the first pass: plays 1 gives 0, 3 gives 2, and 0 gives -1, the endless loop.
            player = g_SndMgr->play(mCurrent->mData.get(), 0.0f, 0.0f, static_cast<int32_t>(plays) - 1, 0,
                                    static_cast<uint32_t>(from), 1, 0);
        }
        mCurrent->mPlayer = player;
        mCurrent->mData.reset();
        // Backdated by the start offset: starting 5000 ms in at clock 100000 stores 95000, so two
        // seconds later the position is worked out from 7000 ms.
        mStartTime = tovSoundNow() - from;
        if (player) {
            play(volume, fade);
            mLastStarted = number;
            mVolume = volume;
            mPlays = plays;
            mTracked = number;
            return;
        }
    }
    dropCurrent();
    mLastStarted = -1;
    mTracked = -1;
}

// Takes the place of whatever was pending. The new record is not counted down by update() and
// waits for a request() with the same number.
void clsSound_BGM::load(int32_t number, int32_t start) {
    QueuePtr record(new stcBGMQueue());
    mPending = record;
    if (!record) return;
    record->mData = LoadTrack(number);
    record->mNumber = static_cast<uint32_t>(number);
    record->mStart = start;
    record->mVolume = 0.0f;
    record->mDelay = 0;
    record->mFade = 0;
    record->mPlays = 0;
    record->mPreloaded = 1;
}

void clsSound_BGM::play(float volume, int32_t fade) {
    if (mPending && !mPending->mData) load(static_cast<int32_t>(mPending->mNumber), mPending->mStart);
    if (mPending) {
        mPending->mVolume = volume;
        mTracked = -1;
        return;
    }
    const stcBGMData* row = nullptr;
    if (mCurrent && mCurrent->mNumber != 0) row = tovSoundBgmTable().mFind(static_cast<int32_t>(mCurrent->mNumber));
    const int32_t raw = tovSoundRawLevel(volume, mMaster, row ? &row->mVolume : nullptr);
    // Tries again to start a track that got no player. The recursion is bounded, since request()
    // calls play() only once a player exists.
    if (mCurrent && !mCurrent->mPlayer) {
        // Hold the record: the request below replaces mCurrent.
        const QueuePtr current = mCurrent;
        request(static_cast<int32_t>(current->mNumber), volume, current->mStart, current->mDelay, current->mFade,
                current->mPlays);
    }
    if (mCurrent && mCurrent->mPlayer) {
        const float level = tovSoundLevel(raw);
        CSndPlay::setVolumeFade(mCurrent->mPlayer.get(), level, level, tovSoundFadeSeconds(fade));
    }
    mVolume = volume;
}

// A pending record survives this and can still start. restart() does nothing until another track
// has started.
void clsSound_BGM::stop() {
    dropCurrent();
    mLastStarted = -1;
    mTracked = -1;
}

void clsSound_BGM::update() {
    const int64_t now = tovSoundNow();
    // Dividing first drops part seconds, so the position moves in steps of 48000: 2500 ms gives 2
    // and then 96000.
    if (mTracked >= 0) mPosition = static_cast<uint32_t>((now - mStartTime) / 1000 * kPositionRate);
    if (!mPending || mPending->mDelay < 0 || mPending->mPreloaded) return;
    mPending->mDelay -= 1;
    if (mPending->mDelay != 0) return;
    if (!mPending->mData) load(static_cast<int32_t>(mPending->mNumber), mPending->mStart);
    const QueuePtr pending = mPending;
    const uint32_t state = pending->mData ? pending->mData->loadState() : 0;
    const bool loaded = state == Zant::Sound::kSndLoadPartly ||
                        (state == Zant::Sound::kSndLoadLoaded && !pending->mData->file());
    if (static_cast<int32_t>(pending->mNumber) == mTracked && loaded) {
        play(pending->mVolume, pending->mFade);
        if (mPending && mPending->mPlayer) mPending.reset();
        return;
    }
    // The number matches mPending, so request() keeps the record and goes on to the readiness
    // test.
    request(static_cast<int32_t>(pending->mNumber), pending->mVolume, pending->mStart, 0, pending->mFade,
            pending->mPlays);
}

bool clsSound_BGM::isPlaying() const {
    return mCurrent && mCurrent->mPlayer && tovSoundPlayerBusy(mCurrent->mPlayer.get());
}

bool clsSound_BGM::isReady() const {
    if (!mPending) return true;
    return mPending->mData && mPending->mData->isReady();
}

CSndPlayPtr clsSound_BGM::getPlayer() const {
    if (!mCurrent) return {};
    return mCurrent->mPlayer;
}

void clsSound_BGM::setMasterVolume(float factor) {
    mMaster = factor;
    // With nothing pending, this applies the new master to the sounding track at once.
    play(mVolume, 0);
}

void clsSound_BGM::restart() {
    // request() clamps the start of -1 to 0.
    if (mLastStarted >= 0) request(mLastStarted, 1.0f, -1, 0, 0, 0);
}

void clsSound_BGM::restartAt(int32_t start) { request(mTracked, mVolume, start, 0, 0, 0); }

void clsSound_BGM::crossFade(int32_t number, int32_t fadeOut, int32_t fadeIn, float volume, int32_t start,
                             uint8_t plays) {
    // The fade has to come before the request, while play() can still reach the sounding track.
    // With fadeOut 30 the new track is due on the 31st update().
    play(0.0f, fadeOut);
    request(number, volume, start, fadeOut + 1, fadeIn, plays);
}
