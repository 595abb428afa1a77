/*
 * Fills a map of sound data from the effect bank in small steps and plays its entries through a
 * fixed set of slots. load() has to be called until it returns true; play() drops an effect whose
 * entry has not been read yet. play() checks the rate limits, takes a free slot and queues a
 * record there, which starts at once for delay 0 and is otherwise counted down by update().
 * update() also frees finished slots and ages the limit windows, so it has to be called regularly.
 */
#include "game/wrap/tisk/sound/tov_sound_se.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/wrap/tisk/common/tov_file.h"
#include "sound/snd_mgr.h"

using Zant::Sound::CSndPlay;

namespace {

int32_t g_LoadStage = 0;
int32_t g_LoadIndex = 0;

// An entry name as an effect number: decimal digits only (leading zeros
// allowed), within the signed 32-bit range; anything else names no effect.
bool ParseEffectNumber(const char* name, uint32_t* out) {
    if (name[0] == '\0') return false;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
    }
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // make a valid name fail.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(name, &end, 10);
    // The name 007 gives 7, while 2147483648 is one too large and is refused.
    if (errno != 0 || value > INT32_MAX) return false;
    *out = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

// Leaves mBank and mArchive as they are; the next load() opens the archive again.
void tovResetSoundBankLoader() {
    g_LoadStage = 0;
    g_LoadIndex = 0;
}

// The request that opens a window passes with a count of 0. With limit 10 the next nine get counts
// 1 to 9 and pass, which makes ten, and the eleventh gets 10 and is refused. Refused requests are
// counted too.
bool tovSoundCheckLimit(SoundLifePtr* slots, int32_t slotCount, int32_t key, int32_t limit) {
    for (int32_t i = 0; i < slotCount; ++i) {
        if (slots[i] && slots[i]->mKey == key) {
            slots[i]->mCount = static_cast<int16_t>(slots[i]->mCount + 1);
            return slots[i]->mCount < limit;
        }
    }
    for (int32_t i = 0; i < slotCount; ++i) {
        if (slots[i]) continue;
        SoundLifePtr window(new stcSoundLifeData());
        if (!window) return true;
        window->mKey = key;
        window->mLastTime = tovSoundNow();
        window->mElapsed = 0;
        window->mLife = kSoundLimitLifeMs;
        window->mCount = 0;
        slots[i] = window;
        return true;
    }
    // With no slot left for a window, the request passes without a limit.
    return true;
}

void tovSoundAgeLimits(SoundLifePtr* slots, int32_t slotCount) {
    const int64_t now = tovSoundNow();
    for (int32_t i = 0; i < slotCount; ++i) {
        if (!slots[i]) continue;
        // The life runs from the opening and later requests do not extend it: a window at 490 ms
        // that gains 16 reaches 506 and closes.
        slots[i]->mElapsed += now - slots[i]->mLastTime;
        slots[i]->mLastTime = now;
        if (slots[i]->mElapsed >= slots[i]->mLife) slots[i].reset();
    }
}

clsSound_SE::~clsSound_SE() {
    for (auto& slot : mLimits) slot.reset();
    // The bank's data point into the archive image: let every player go
    // before the image does.
    for (auto& slot : mSlots) {
        if (slot && slot->mPlayer) tovSoundStopAndWait(slot->mPlayer.get());
        slot.reset();
    }
    mBank.clear();
    mArchive.reset();
}

// Does one step of the work per call. A bank of 40 entries takes three calls in stage 2, for 16,
// 16 and 8 entries, and the third returns true.
bool clsSound_SE::load() {
    switch (g_LoadStage) {
        case 0:
            mArchive = tovLoadDsarc(kSoundBankSe, 0);
            g_LoadStage = 1;
            return false;
        case 1:
            // A bank that cannot be opened, or that is damaged, holds no
            // entries: the loader finishes with an empty bank instead of
            // waiting for it for ever. (The bank is read synchronously, so
            // the wait below only ever meets a read that is already over.)
            if (mArchive && !mArchive->isReady()) {
                mArchive->waitLoaded();
                if (!mArchive->isReady() && mArchive->entryCount() == 0) mArchive.reset();
                // An archive that has entries but is not ready is kept, and this stage runs again
                // on the next call.
                if (mArchive && !mArchive->isReady()) return false;
            }
            if (!mArchive) {
                std::fprintf(stderr, "sound: effect bank \"%s\" is missing or damaged; no effects\n", kSoundBankSe);
            }
            g_LoadStage = 2;
            g_LoadIndex = 0;
            return false;
        case 2: {
            const int32_t count = mArchive ? mArchive->entryCount() : 0;
            // A skipped entry also uses up a step and moves the index on, so an unusable entry
            // cannot hold up the loader.
            for (int32_t n = 0; n < kLoadStep && g_LoadIndex < count; ++n, ++g_LoadIndex) {
                const Zant::File::stcDsarcEntry* entry = mArchive->entry(g_LoadIndex);
                const void* data = mArchive->entryData(g_LoadIndex);
                if (!entry || !data) continue;
                // The extra byte stays zero and ends a name that fills all kDsarcNameSize
                // characters.
                char name[Zant::File::kDsarcNameSize + 1] = {};
                std::memcpy(name, entry->name, Zant::File::kDsarcNameSize);
                uint32_t key = 0;
                if (!ParseEffectNumber(name, &key)) continue;
                Zant::Sound::CSndDataPtr sound;
                if (g_SndMgr) sound = g_SndMgr->createData(data, mArchive->sizeAt(g_LoadIndex));
                // Names of equal value, such as 7 and 007, share a key, and the later entry wins.
                // The stored pointer may be empty, which play() tests for.
                mBank[key] = sound;
            }
            // A missing or empty bank arrives here with count 0 and finishes at once.
            if (g_LoadIndex >= count) {
                g_LoadStage = 3;
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

// Level and rate are worked out at the start, not when the effect is queued, so a master volume
// changed during the delay still takes effect.
void clsSound_SE::start(stcSEPlayQueue* record) {
    const stcSEData* row = tovSoundSeTable().mFind(record->mNumber);
    const int32_t raw = tovSoundRawLevel(record->mVolume, mMaster, row ? &row->mVolume : nullptr);
    const float level = tovSoundLevel(raw);
    const int32_t rate = row ? tovSoundRate(row->mBaseRate, record->mRate) : 0;
    if (g_SndMgr) {
        record->mPlayer = g_SndMgr->play(record->mData.get(), level, level, record->mLoops ? -1 : 0, rate, 0, 0, 0);
    }
    // Set even when no player was made; update() then finds a playing record without a player and
    // frees its slot.
    record->mState = 2;
}

void clsSound_SE::startQueued() {
    for (auto& slot : mSlots) {
        if (slot && slot->mState == 1 && slot->mDelay == 0) start(slot.get());
    }
}

void clsSound_SE::play(int32_t number, int32_t delay, float volume, float rate) {
    if (!tovIsSoundGateOpen() || number == 0) return;
    const stcSEData* row = tovSoundSeTable().mFind(number);
    if (!row) return;
    // The shared window is counted first, so a request refused by the number's own window has
    // still used up part of the total. So has one that finds no slot or no data below.
    if (!tovSoundCheckLimit(mLimits, kLimitSlots, -1, kLimitAll)) return;
    if (!tovSoundCheckLimit(mLimits, kLimitSlots, number, kLimitOne)) return;

    QueuePtr* free = nullptr;
    for (auto& slot : mSlots) {
        if (!slot) {
            free = &slot;
            break;
        }
    }
    // No sounding effect is pushed out: with all 128 slots taken, the new request is dropped.
    if (!free) return;
    const auto found = mBank.find(static_cast<uint32_t>(number));
    if (found == mBank.end() || !found->second) return;
    QueuePtr record(new stcSEPlayQueue());
    if (!record) return;
    record->mData = found->second;
    record->mNumber = number;
    record->mVolume = volume;
    record->mRate = rate;
    record->mDelay = delay;
    record->mLoops = row->mLoop;
    record->mState = 1;
    *free = record;
    // Delay 0 has to be started here, because update() decrements before it tests and would take
    // it to -1.
    startQueued();
}

// Changes only records that have a player; a queued one keeps the volume it was given.
void clsSound_SE::setVolume(int32_t number, float volume, int32_t fade) {
    const stcSEData* row = tovSoundSeTable().mFind(number);
    const int32_t raw = tovSoundRawLevel(volume, mMaster, row ? &row->mVolume : nullptr);
    const float level = tovSoundLevel(raw);
    for (auto& slot : mSlots) {
        if (!slot || slot->mNumber != number || !slot->mPlayer) continue;
        CSndPlay::setVolumeFade(slot->mPlayer.get(), level, level, tovSoundFadeSeconds(fade));
        slot->mVolume = volume;
    }
}

// Passes over effects still waiting for their delay, so those can sound after this call.
void clsSound_SE::stop(int32_t number) {
    for (auto& slot : mSlots) {
        if (!slot || slot->mNumber != number || !slot->mPlayer) continue;
        if (!tovSoundPlayerBusy(slot->mPlayer.get())) continue;
        slot->mPlayer->stop();
        slot.reset();
    }
}

// Unlike stop(), this discards queued records as well.
void clsSound_SE::stopAll() {
    for (auto& slot : mSlots) {
        if (slot && slot->mPlayer) slot->mPlayer->stop();
    }
    for (auto& slot : mSlots) slot.reset();
}

bool clsSound_SE::isPlaying(int32_t number) const {
    for (const auto& slot : mSlots) {
        if (slot && slot->mNumber == number && slot->mPlayer && tovSoundPlayerBusy(slot->mPlayer.get())) return true;
    }
    return false;
}

void clsSound_SE::update() {
    for (auto& slot : mSlots) {
        if (!slot) continue;
        CSndPlay* player = slot->mPlayer.get();
        if (player && tovSoundPlayerBusy(player)) {
            // A looping effect does not end by itself, so a volume of exactly 0 is taken as its
            // end and frees the slot.
            if (slot->mLoops && slot->mVolume == 0.0f) {
                player->stop();
                slot.reset();
            }
            continue;
        }
        if (player && tovSoundPlayerFinished(player)) {
            slot->mState = 3;
            player->stop();
            slot.reset();
            continue;
        }
        if (slot->mState == 1) {
            // A delay of 3 starts the effect on the third call.
            slot->mDelay -= 1;
            if (slot->mDelay == 0) start(slot.get());
            continue;
        }
        // Queued records have no player either, so they have to be handled above before this test
        // frees the slot.
        if (!player) slot.reset();
    }
    tovSoundAgeLimits(mLimits, kLimitSlots);
}
