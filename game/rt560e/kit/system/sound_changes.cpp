/*
 * Changes music and plays effects, either at once or after a count of frames. A schedule call
 * fills g_BgmChange and starts the fade-out, then gUpdateBgmChange counts down and swaps the
 * music. gPlaySeDelayed takes a g_DelayedSe entry, which gUpdateDelayedSe plays and frees. Nothing
 * scheduled or delayed happens unless those two update functions keep being called.
 */
#include "game/rt560e/kit/system/sound_changes.h"

#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/game/music_list.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/wrap/tisk/sound/tov_sound_bgm.h"

int32_t g_SeVolume = 115;
int32_t g_LastBgmId = 0;
stcBgmChange g_BgmChange = {};
// Every entry is spelled out because one left to default would be {0, 0}, which IsFree refuses
// until an update lowers it to -1. Raising kDelayedSeCount needs more initialisers.
stcDelayedSe g_DelayedSe[kDelayedSeCount] = {
    {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0},
    {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0},
};

namespace {

constexpr int32_t kScheduledVolume = 90;
MusicHeardHook g_MusicHeard = nullptr;

void MarkHeard(int32_t number) {
    gMusicListMarkHeard(number);
    if (g_MusicHeard) g_MusicHeard(number);
}

void RecordBgm(int32_t number, int32_t volume) {
    // The two casts differ in sign: 40000 becomes -25536 here but stays 40000 in g_LastBgmId.
    g_CurrentBgmId = static_cast<int16_t>(number);
    g_LastBgmId = static_cast<uint16_t>(number);
    g_CurrentBgmVolume = static_cast<int16_t>(volume);
}

bool IsFree(const stcDelayedSe& entry) { return entry.mFramesLeft == -1 && entry.mNumber == 0; }

}  // namespace

void gSetMusicHeardHook(MusicHeardHook hook) { g_MusicHeard = hook; }

void gMarkMusicHeard(int32_t number) { MarkHeard(number); }

void gApplyBgmVolume(int32_t) {
    // Level 0 is tested first because gSoundLevelScalePlus answers 1, not 0, for a non-zero
    // volume, which would leave the music faintly audible. Volume 90 at level 5 gives 45, a factor
    // of about 0.18.
    const float factor = g_SoundLevels.mBgm != 0
                             ? static_cast<float>(gSoundLevelScalePlus(g_SoundLevels.mBgmVolume, g_SoundLevels.mBgm)) *
                                   (1.0f / 255.0f)
                             : 0.0f;
    if (g_SoundBGM) g_SoundBGM->play(factor, 0);
}

void gSetBgmIdAndVolume(int32_t number, int32_t volume) {
    RecordBgm(number, volume);
    gSetBgmVolume(volume, 0, 1);
    if (number != 0 && volume != 0) MarkHeard(number);
}

void gChangeBgm(int32_t number, int32_t volume) {
    RecordBgm(number, volume);
    if (number == 0) {
        gStopBgm();
        return;
    }
    gPlayBgm(number, volume);
    if (volume != 0) MarkHeard(number);
}

void gScheduleBgmChange(int32_t number, int32_t frames) {
    g_BgmChange.mNext = static_cast<int16_t>(number);
    g_BgmChange.mFade = frames;
    g_BgmChange.mFramesLeft = frames;
    g_BgmChange.mNextVolume = kScheduledVolume;
    g_BgmChange.mPending = 1;
    gSetBgmVolume(0, frames, 1);
}

void gScheduleBgmChangeVol(int32_t number, int32_t frames, int32_t volume) {
    g_BgmChange.mNext = static_cast<int16_t>(number);
    g_BgmChange.mNextVolume = static_cast<int16_t>(volume);
    g_BgmChange.mFramesLeft = frames;
    g_BgmChange.mFade = 0;
    g_BgmChange.mPending = 1;
    gSetBgmVolume(0, frames, 1);
}

// The count is lowered before the test: 30 frames switch on the 30th call, 0 or fewer on the
// first. New music starts at volume 1, and the change to mNextVolume is asked for last so that it
// acts on that music.
void gUpdateBgmChange() {
    if (!g_BgmChange.mPending) return;
    g_BgmChange.mFramesLeft -= 1;
    if (g_BgmChange.mFramesLeft > 0) return;
    gStopBgm();
    const int32_t next = g_BgmChange.mNext;
    RecordBgm(next, 1);
    if (next != 0) {
        gPlayBgm(next, 1);
        MarkHeard(next);
    } else {
        gStopBgm();
    }
    g_BgmChange.mPending = 0;
    gSetBgmVolume(g_BgmChange.mNextVolume, g_BgmChange.mFade, 1);
}

namespace {
SePlayedHook g_SePlayedHook = nullptr;
}  // namespace

void gSetSePlayedHook(SePlayedHook hook) { g_SePlayedHook = hook; }

int32_t gPlaySe(int32_t number) {
    if (g_SePlayedHook != nullptr) g_SePlayedHook(number);
    return gPlaySeById(number, g_SeVolume, 0, 0);
}
int32_t gPlaySeRate(int32_t number, int32_t rate) {
    if (g_SePlayedHook != nullptr) g_SePlayedHook(number);
    return gPlaySeById(number, g_SeVolume, rate, 0);
}

int32_t gPlaySeDelayed(int32_t number, int32_t frames) {
    for (int32_t i = 0; i < kDelayedSeCount; ++i) {
        if (!IsFree(g_DelayedSe[i])) continue;
        // A count of 0 or less would be lowered past 0 without ever playing
        // and keep its entry taken: it plays at the next step instead.
        g_DelayedSe[i].mFramesLeft = frames < 1 ? 1 : frames;
        g_DelayedSe[i].mNumber = number;
        return i;
    }
    return -1;
}

void gUpdateDelayedSe() {
    for (stcDelayedSe& entry : g_DelayedSe) {
        if (entry.mFramesLeft < 0) continue;
        entry.mFramesLeft -= 1;
        if (entry.mFramesLeft != 0) continue;
        // The volume is read now, not when the effect was queued. The call bypasses gPlaySe, so
        // g_SePlayedHook is not told.
        gPlaySeById(entry.mNumber, g_SeVolume, 0, 0);
        entry.mNumber = 0;
        entry.mFramesLeft = -1;
    }
}

// mFade can keep its old value, since both schedule functions set it again.
void gResetSoundQueues() {
    g_BgmChange.mNext = 0;
    g_BgmChange.mNextVolume = 0;
    g_BgmChange.mFramesLeft = 0;
    g_BgmChange.mPending = 0;
    for (stcDelayedSe& entry : g_DelayedSe) entry = {-1, 0};
    gClearHeldValue(0);
}

namespace {
int32_t g_HeldValue = -1;
}  // namespace

void gSetHeldValue(int32_t value) { g_HeldValue = value; }
int32_t gGetHeldValue() { return g_HeldValue; }
void gClearHeldValue(int32_t) { g_HeldValue = -1; }
