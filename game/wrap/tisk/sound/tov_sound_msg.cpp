/*
 * Keeps a record and a state for each channel and takes a line from loading, through an optional
 * wait, to its player. request() loads a line ahead of time; play() uses that data when the number
 * matches and otherwise loads the line itself. If a delay is asked for or the data is not ready,
 * play() parks its arguments in the record, and update() calls it again when the delay runs out.
 * update() also frees channels whose line has finished, so it has to be called regularly.
 */
#include "game/wrap/tisk/sound/tov_sound_msg.h"

#include <cmath>

#include "sound/snd_mgr.h"

using Zant::Sound::CSndDataPtr;
using Zant::Sound::CSndPlay;

clsSound_Msg::~clsSound_Msg() {
    for (auto& record : mRecords) {
        if (record && record->mPlayer) tovSoundStopAndWait(record->mPlayer.get());
        record.reset();
    }
}

void clsSound_Msg::reset() {
    for (int32_t c = 0; c < kChannels; ++c) {
        mRecords[c].reset();
        mStates[c] = 0;
    }
}

CSndDataPtr clsSound_Msg::LoadLine(int32_t number) {
    if (!g_SndMgr) return {};
    char name[64];
    tovSoundMsgName(name, number, tovSoundIsJapanese());
    return g_SndMgr->loadData(name, false);
}

void clsSound_Msg::request(int32_t channel, int32_t number) {
    if (!ValidChannel(channel)) return;
    // An unknown number is refused before the channel is touched, so a line already there goes on.
    if (number == 0 || !tovSoundMsgTable().mFind(number)) return;
    QueuePtr& record = mRecords[channel];
    if (record) {
        if (record->mPlayer) {
            record->mPlayer->stop();
            mStates[channel] = 0;
        }
        record.reset();
    }
    QueuePtr line(new stcMsgPlayQueue());
    if (!line) return;
    line->mData = LoadLine(number);
    line->mNumber = static_cast<uint32_t>(number);
    record = line;
    // State 1 does not promise that the data has arrived; play() tests that itself.
    mStates[channel] = 1;
}

// A preloaded line with the same number keeps its record and data. One that is already playing is
// stopped and loaded anew.
void clsSound_Msg::play(int32_t channel, int32_t number, float volume, int32_t delay, uint8_t noMaster) {
    if (!tovIsSoundGateOpen() || !ValidChannel(channel)) return;
    QueuePtr& record = mRecords[channel];
    if (record && record->mNumber != static_cast<uint32_t>(number)) {
        record = new stcMsgPlayQueue();
        mStates[channel] = 0;
    } else if (!record) {
        record = new stcMsgPlayQueue();
        // stop() on a preloaded line leaves state 1 behind. Without setting it back, the load
        // further down would be skipped.
        mStates[channel] = 0;
    } else if (mStates[channel] == 2) {
        stop(channel);
    }
    // Neither the table nor the bank is consulted yet, so a line that was not preloaded begins to
    // load only when the delay is over.
    if (delay >= 1) {
        if (!record) record = new stcMsgPlayQueue();
        if (!record) return;
        record->mNumber = static_cast<uint32_t>(number);
        record->mVolume = volume;
        record->mDelay = delay;
        record->mNoMaster = noMaster;
        return;
    }
    const stcMsgData* row = tovSoundMsgTable().mFind(number);
    if (!row) return;
    if (mStates[channel] == 0) {
        QueuePtr line(new stcMsgPlayQueue());
        if (!line) return;
        line->mData = LoadLine(number);
        record = line;
        mStates[channel] = 1;
    }
    if (!record || !record->mData) return;
    if (!record->mData->isReady()) {
        // The number is stored so that update() can pass it back on its next call. The state stays
        // 1, so the retry goes on with this data and does not load it again.
        record->mNumber = static_cast<uint32_t>(number);
        record->mVolume = volume;
        record->mDelay = 1;
        record->mNoMaster = noMaster;
        return;
    }
    // The table volume is a percentage: volume 0.8 with a table value of 50 gives 102, and a
    // master of 0.5 makes that 51. A nonzero noMaster keeps the 102.
    double raw = static_cast<double>(volume) * 255.0 * row->mVolume / 100.0;
    if (noMaster == 0) raw *= mMaster;
    // Clamped before rounding: a NaN or huge volume from the table must not
    // reach the conversion.
    if (!(raw > 0.0)) raw = 0.0;
    // NaN fails every comparison, so the negated test above turns it into 0, where a plain raw <
    // 0.0 would let it through.
    if (raw > 255.0) raw = 255.0;
    const long level = std::lround(raw);
    const float factor = tovSoundLevel(static_cast<int32_t>(level));
    if (g_SndMgr) record->mPlayer = g_SndMgr->play(record->mData.get(), factor, factor, 0, 0, 0, 0, 0);
    mStates[channel] = 2;
}

// Acts only on a line that has a player; the volume stored for a waiting line stays as it was. A
// negative volume counts as silence.
void clsSound_Msg::setVolume(int32_t channel, float volume, int32_t fade) {
    if (!ValidChannel(channel)) return;
    const QueuePtr& record = mRecords[channel];
    if (!record || !record->mPlayer) return;
    const stcMsgData* row = tovSoundMsgTable().mFind(static_cast<int32_t>(record->mNumber));
    const int32_t raw = volume < 0.0f ? 0 : tovSoundRawLevel(volume, mMaster, row ? &row->mVolume : nullptr);
    const float level = tovSoundLevel(raw);
    CSndPlay::setVolumeFade(record->mPlayer.get(), level, level, tovSoundFadeSeconds(fade));
}

// Also cancels a line that is only preloaded or still waiting for its delay.
void clsSound_Msg::stop(int32_t channel) {
    if (!ValidChannel(channel)) return;
    QueuePtr& record = mRecords[channel];
    if (!record) return;
    if (record->mPlayer) {
        record->mPlayer->stop();
        mStates[channel] = 0;
    }
    record.reset();
}

// Names the channels outright, so it has to change along with kChannels.
void clsSound_Msg::stopAll() {
    stop(0);
    stop(1);
}

bool clsSound_Msg::isPlaying(int32_t channel) const {
    if (!ValidChannel(channel)) return false;
    const QueuePtr& record = mRecords[channel];
    return record && record->mPlayer && tovSoundPlayerBusy(record->mPlayer.get());
}

bool clsSound_Msg::isReady(int32_t channel) const {
    if (!ValidChannel(channel)) return false;
    const QueuePtr& record = mRecords[channel];
    return record && record->mData && record->mData->isReady();
}

void clsSound_Msg::update() {
    for (int32_t c = 0; c < kChannels; ++c) {
        // Holds its own reference, because play() may put another record into the channel.
        const QueuePtr record = mRecords[c];
        if (!record || record->mNumber == 0xFFFFFFFFu || record->mDelay <= 0) continue;
        // A delay of 2 leads to play() on the second call.
        record->mDelay -= 1;
        if (record->mDelay == 0) {
            play(c, static_cast<int32_t>(record->mNumber), record->mVolume, 0, record->mNoMaster);
        }
    }
    for (int32_t c = 0; c < kChannels; ++c) {
        if (mStates[c] != 2) continue;
        QueuePtr& record = mRecords[c];
        if (!record) {
            mStates[c] = 0;
            continue;
        }
        CSndPlay* player = record->mPlayer.get();
        if (!player) continue;
        // A player that is neither busy nor finished keeps its channel and is looked at again on
        // the next call.
        if (tovSoundPlayerBusy(player) || !tovSoundPlayerFinished(player)) continue;
        mStates[c] = 0;
        // The player pointer is borrowed from the record, so it is used before the record is
        // released.
        player->stop();
        record.reset();
    }
}
