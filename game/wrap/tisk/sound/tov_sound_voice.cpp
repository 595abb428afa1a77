#include "game/wrap/tisk/sound/tov_sound_voice.h"

#include <algorithm>

#include "file/file_handle.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "sound/snd_mgr.h"

using Zant::Sound::CSndPlay;

namespace {

struct stcVoicePair {
    int32_t speaker;
    int32_t partner;
    int32_t voice;
};

constexpr stcVoicePair kVoicePairs[] = {
    {10, 20, 123},   {10, 20, 124},   {20, 10, 221},   {20, 30, 222},   {30, 10, 322},   {30, 20, 323},
    {40, 50, 422},   {50, 40, 522},   {60, 10, 620},   {60, 20, 621},   {60, 40, 622},   {60, 50, 623},
    {60, 30, 624},   {90, 100, 923},  {90, 110, 924},  {110, 100, 1122}, {110, 90, 1123}, {110, 120, 1123},
    {120, 100, 1224}, {120, 110, 1225}, {-1, -1, -1},
};

constexpr const char* kVoiceAllocTag = "game/wrap/tisk/sound/tov_sound_voice";
constexpr int kVoiceAllocLine = 618;

}  // namespace

clsSound_Voice::stcVoicePackage::~stcVoicePackage() {
    mData.reset();
    tovMemFree(mBuffer);
    mBuffer = nullptr;
}

clsSound_Voice::~clsSound_Voice() {
    for (auto& slot : mSlots) {
        if (slot && slot->mPlayer) tovSoundStopAndWait(slot->mPlayer.get());
        slot.reset();
    }
    for (auto& package : mPackages) package.reset();
    for (auto& limit : mLimits) limit.reset();
}

void clsSound_Voice::reset() {
    for (auto& package : mPackages) package.reset();
    for (auto& slot : mSlots) {
        if (slot && slot->mPlayer) slot->mPlayer->stop();
    }
    for (auto& slot : mSlots) slot.reset();
    mStartedThisFrame.clear();
}

int32_t clsSound_Voice::gatherCandidates(int32_t character, int32_t kind, int32_t* out) const {
    const stcSoundTable<stcVoiceData> table = tovSoundVoiceTable();
    int32_t count = 0;
    for (int32_t i = 0; i < table.mCount && count < kMaxCandidates; ++i) {
        const stcVoiceData& row = table.mRows[i];
        if (row.mCharacter != character) continue;
        if (kind != -1) {
            // A kind outside the twelve columns selects nothing.
            if (kind < 0 || kind >= kVoiceKindCount || row.mKinds[kind] == 0) continue;
        }
        out[count++] = row.mId;
    }
    return count;
}

int32_t clsSound_Voice::collect(int32_t character, int32_t kind, int32_t* out) const {
    return gatherCandidates(character, kind, out);
}

int32_t clsSound_Voice::findPair(int32_t speaker, int32_t partner) {
    for (const stcVoicePair& pair : kVoicePairs) {
        if (pair.speaker <= 0) break;
        if (pair.speaker == speaker && pair.partner == partner) return pair.voice;
    }
    return -1;
}

void clsSound_Voice::play(int32_t character, int32_t kind, int32_t partner, int32_t delay, float volume,
                          float rate) {
    int32_t candidates[kMaxCandidates];
    const int32_t count = gatherCandidates(character, kind, candidates);
    if (count == 0) return;
    const int32_t index = std::clamp(tovSoundRandom(count), 0, kMaxCandidates - 1);
    int32_t pick = candidates[index];
    if (partner >= 0) {
        const int32_t draw = tovSoundRandom(2);
        const int32_t paired = findPair(character, partner);
        // A partner without a dedicated line keeps the random pick.
        if (paired >= 0 && draw != 0) pick = paired;
    }
    request(pick, delay, volume, rate);
}

void clsSound_Voice::start(stcVoicePlayQueue* record) {
    const stcVoiceData* row = record->mRow;
    const float percent = row->mVolume + 50.0f;
    const int32_t raw = tovSoundRawLevel(record->mVolume, mMaster, &percent);
    const float level = tovSoundLevel(raw);
    const int32_t rate = tovSoundRate(row->mBaseRate, record->mRate);
    if (g_SndMgr) {
        record->mPlayer = g_SndMgr->play(record->mData.get(), level, level, 0, rate, 0, 0, 0);
    }
    record->mState = 1;
}

void clsSound_Voice::request(int32_t number, int32_t delay, float volume, float rate) {
    if (!tovIsSoundGateOpen()) return;
    const stcVoiceData* row = tovSoundVoiceTable().mFind(number);
    if (!row) return;
    if (std::find(mStartedThisFrame.begin(), mStartedThisFrame.end(), number) != mStartedThisFrame.end()) return;
    if (!checkLimit(-1)) return;

    PackagePtr package = findPackage(number);
    if (!package) {
        loadPackage(row->mCharacter, number);
        package = findPackage(number);
    }
    if (!package || !package->mData) return;

    QueuePtr* free = nullptr;
    for (auto& slot : mSlots) {
        if (!slot) {
            free = &slot;
            break;
        }
    }
    if (!free) return;
    QueuePtr record(new stcVoicePlayQueue());
    if (!record) return;
    record->mVolume = volume;
    record->mRate = rate;
    record->mDelay = delay;
    record->mPackage = package;
    record->mSet = 1;
    record->mState = 0;
    record->mRow = row;
    record->mData = package->mData;
    *free = record;
    if (delay < 1) {
        start(record.get());
        mStartedThisFrame.push_back(number);
    }
}

clsSound_Voice::PackagePtr clsSound_Voice::findPackage(int32_t number) const {
    for (int32_t i = 0; i < kPackagesUsed; ++i) {
        if (mPackages[i] && mPackages[i]->mNumber == number) return mPackages[i];
    }
    return {};
}

void clsSound_Voice::loadPackage(int32_t folder, int32_t number) {
    if (findPackage(number)) return;
    PackagePtr package(new stcVoicePackage());
    if (!package) return;
    package->mInUse = 1;
    package->mFolder = folder;
    package->mNumber = number;

    char name[64];
    tovSoundVoiceName(name, folder, number, tovSoundIsJapanese());
    Zant::File::CFileHandlePtr file = tovOpenFile(name);
    if (!file) return;
    Zant::File::WaitFileIdle(file.get());
    // A voice file that is missing or empty gives no package: nothing is
    // cached, so a later request tries the file again.
    if (file->error() < 0 || file->size() == 0) return;
    const uint32_t size = file->size();
    package->mBuffer = tovMemAlloc(size, 16, kVoiceAllocTag, kVoiceAllocLine);
    if (!package->mBuffer) return;
    const bool read = file->read(package->mBuffer, 0, size, Zant::File::kFileModeSync);
    Zant::File::WaitFileIdle(file.get());
    if (read && file->error() >= 0 && g_SndMgr) package->mData = g_SndMgr->createData(package->mBuffer, size);
    file.reset();

    mLoadCounter += 1;
    package->mSequence = static_cast<int32_t>(mLoadCounter);
    for (int32_t i = 0; i < kPackagesUsed; ++i) {
        if (!mPackages[i]) {
            mPackages[i] = package;
            return;
        }
    }
    const int32_t oldest = static_cast<int32_t>(mLoadCounter) - kPackagesUsed;
    for (int32_t i = 0; i < kPackagesUsed; ++i) {
        if (mPackages[i] && mPackages[i]->mSequence == oldest) {
            // Voices still sounding from the evicted package hold it.
            mPackages[i] = package;
            return;
        }
    }
}

void clsSound_Voice::stopAll() {
    for (int32_t i = 0; i < kPackagesUsed; ++i) mPackages[i].reset();
}

void clsSound_Voice::update() {
    for (auto& slot : mSlots) {
        if (!slot) continue;
        if (slot->mState == 0) {
            slot->mDelay -= 1;
            if (slot->mDelay == 0) start(slot.get());
            continue;
        }
        CSndPlay* player = slot->mPlayer.get();
        if (player && (tovSoundPlayerBusy(player) || !tovSoundPlayerFinished(player))) continue;
        if (player) player->stop();
        slot->mPlayer.reset();
        slot->mState = 2;
        if (slot->mPackage) slot->mPackage->mInUse = 0;
        slot.reset();
    }
    tovSoundAgeLimits(mLimits, kLimitSlots);
    mStartedThisFrame.clear();
}

void clsSound_Voice::setVolume(int32_t number, float volume, int32_t fade) {
    const stcVoiceData* row = tovSoundVoiceTable().mFind(number);
    if (!row) return;
    const float percent = row->mVolume + 50.0f;
    const float level = tovSoundLevel(tovSoundRawLevel(volume, mMaster, &percent));
    for (auto& slot : mSlots) {
        if (!slot || slot->mRow != row || !slot->mPlayer) continue;
        CSndPlay::setVolumeFade(slot->mPlayer.get(), level, level, tovSoundFadeSeconds(fade));
    }
}

void clsSound_Voice::stop(int32_t number) {
    const stcVoiceData* row = tovSoundVoiceTable().mFind(number);
    if (!row) return;
    for (auto& slot : mSlots) {
        if (slot && slot->mRow == row && slot->mPlayer) slot->mPlayer->stop();
    }
}

void clsSound_Voice::stopCharacter(int32_t character) {
    const stcSoundTable<stcVoiceData> table = tovSoundVoiceTable();
    for (int32_t i = 0; i < table.mCount; ++i) {
        if (table.mRows[i].mCharacter == character) stop(table.mRows[i].mId);
    }
}

void clsSound_Voice::stopPlayers() {
    for (auto& slot : mSlots) {
        if (slot && slot->mPlayer) slot->mPlayer->stop();
    }
}

bool clsSound_Voice::isPlaying(int32_t number) const {
    const stcVoiceData* row = tovSoundVoiceTable().mFind(number);
    if (!row) return false;
    for (const auto& slot : mSlots) {
        if (slot && slot->mRow == row && slot->mPlayer && !tovSoundPlayerFinished(slot->mPlayer.get())) return true;
    }
    return false;
}

bool clsSound_Voice::isAnyPlaying() const {
    for (const auto& slot : mSlots) {
        if (slot && slot->mPlayer && !tovSoundPlayerFinished(slot->mPlayer.get())) return true;
    }
    return false;
}

bool clsSound_Voice::isOtherPlaying(int32_t number) const {
    const stcVoiceData* row = tovSoundVoiceTable().mFind(number);
    for (const auto& slot : mSlots) {
        if (slot && slot->mRow != row) return true;
    }
    return false;
}
