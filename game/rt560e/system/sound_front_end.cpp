/*
 * Turns the game's sound requests into calls on the music, message-voice, effect and voice
 * players. A volume is usually scaled by its category's level of 0 to 10 and then divided by 255
 * into the factor the player takes. g_SoundLevels holds those levels along with the current
 * music's volume, position and stored number. Setting a level does not touch what is already
 * playing; it counts from the next play or volume call. Each player is tested for null before use,
 * so a request made without one plays nothing.
 */
#include "game/rt560e/system/sound_front_end.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/convenience/convenience.h"
#include "game/wrap/tisk/sound/tov_sound.h"
#include "game/wrap/tisk/sound/tov_sound_bgm.h"
#include "game/wrap/tisk/sound/tov_sound_msg.h"
#include "game/wrap/tisk/sound/tov_sound_se.h"
#include "game/wrap/tisk/sound/tov_sound_voice.h"

stcSoundLevels g_SoundLevels = {};
int32_t g_DefaultBgmVolume = 0;
int32_t g_DefaultSeVolume = 0;

namespace {

constexpr int32_t kOptionVoiceLanguage = 1;
constexpr int32_t kMaxLevel = 10;
constexpr float kVolumeUnit = 1.0f / 255.0f;

int32_t VoiceLanguage() { return gGetOption(kOptionVoiceLanguage); }
int32_t RandomDraw(int32_t n) { return gRand(n); }

int32_t SetLevel(uint8_t* level, int32_t n) {
    // The unsigned comparison refuses negative numbers as well, since -1 becomes the largest
    // value. A refused level leaves the old one in place.
    if (static_cast<uint32_t>(n) > static_cast<uint32_t>(kMaxLevel)) return -1;
    *level = static_cast<uint8_t>(n);
    return 1;
}

// 255 gives about 1.0 and 127 about 0.5; larger volumes are not clamped.
float Factor(int32_t volume) { return static_cast<float>(volume) * kVolumeUnit; }

// lv+ under the level as a factor, 0.0 while the level is 0.
float LevelFactorPlus(int32_t volume, uint8_t level) {
    return level != 0 ? Factor(gSoundLevelScalePlus(volume, level)) : 0.0f;
}

struct stcFlagVoice {
    int32_t flag;
    int32_t voice;
};

// Entries are grouped by flag, and gPlayRandomMsgVoice picks from the front of the list. If the
// flags are set in table order, the entries it can reach are exactly those whose flag is set, so
// keep this order when adding voices.
constexpr stcFlagVoice kRandomVoicesA[] = {
    {101, 500}, {101, 501}, {101, 502}, {101, 503}, {101, 510}, {101, 511}, {101, 512},
    {101, 513}, {299, 520}, {299, 522}, {299, 523}, {299, 524}, {399, 530}, {399, 531},
    {399, 532}, {399, 533}, {499, 540}, {499, 541}, {499, 542}, {602, 550}, {602, 551},
};
constexpr stcFlagVoice kRandomVoicesB[] = {
    {1300, 234}, {1300, 235}, {1300, 523}, {1300, 236}, {1300, 237}, {1300, 238}, {1300, 239}, {1300, 240},
    {1300, 550}, {1319, 241}, {1319, 242}, {1319, 541}, {1339, 243}, {1339, 500}, {1339, 244},
};
constexpr int32_t kFlagRandomVoicesB = 1300;

VoicePlayedHook g_VoicePlayedHook = nullptr;

int32_t PlayVoiceKind(int32_t character, int32_t kind, int32_t partner, int32_t volume) {
    // The hook runs before the player is tested, so it sees requests that play nothing, and it
    // gets the volume before the level is applied.
    if (g_VoicePlayedHook != nullptr) g_VoicePlayedHook(kind, character, volume);
    if (!g_SoundVoice) return 0;
    const float factor = Factor(gSoundLevelScale(volume, g_SoundLevels.mVoice));
    g_SoundVoice->play(character, kind, partner, 0, factor, 1.0f);
    return 1;
}

}  // namespace

void gSetVoicePlayedHook(VoicePlayedHook hook) { g_VoicePlayedHook = hook; }

// Gives the sound library the game's voice language and random numbers. The option is read at each
// query, so a changed language counts from the next one; each random draw moves the state of
// gRand.
void gInstallSoundHooks() {
    tovSetSoundLanguageHook(&VoiceLanguage);
    tovSetSoundRandomHook(&RandomDraw);
}

int32_t gSetBgmLevel(int32_t n) { return SetLevel(&g_SoundLevels.mBgm, n); }
int32_t gSetBgmLevel2(int32_t n) { return SetLevel(&g_SoundLevels.mBgm2, n); }
int32_t gSetMsgLevel(int32_t n) { return SetLevel(&g_SoundLevels.mMsg, n); }
int32_t gSetVoiceLevel(int32_t n) { return SetLevel(&g_SoundLevels.mVoice, n); }
int32_t gSetSeLevel(int32_t n) { return SetLevel(&g_SoundLevels.mSe, n); }
int32_t gGetBgmLevel() { return g_SoundLevels.mBgm; }
int32_t gGetBgmLevel2() { return g_SoundLevels.mBgm2; }
int32_t gGetMsgLevel() { return g_SoundLevels.mMsg; }
int32_t gGetVoiceLevel() { return g_SoundLevels.mVoice; }
int32_t gGetSeLevel() { return g_SoundLevels.mSe; }
// Resets the whole record, so the current music's volume, position and stored number go with the
// levels.
void gResetSoundLevels() { g_SoundLevels = {}; }

// Forgets the music but keeps the levels. With the stored number at 0, the next gPlayBgm of any
// other number starts from position 0.
void gResetCurrentBgm() {
    g_SoundLevels.mBgmVolume = 0;
    g_SoundLevels.mBgmPosition = 0;
    g_SoundLevels.mStoredNumber = 0;
}

// Integer division rounds toward zero: volume 127 at level 5 gives 63, and volume 1 at level 5
// gives 0.
int32_t gSoundLevelScale(int32_t volume, int32_t level) { return volume * level / kMaxLevel; }
int32_t gSoundLevelScalePlus(int32_t volume, int32_t level) {
    const int32_t scaled = gSoundLevelScale(volume, level);
    // Keeps a quiet sound from vanishing through rounding: volume 1 at level 5 gives 1 instead of
    // 0. Level 0 gives 1 too, so callers that want silence must test the level themselves.
    return scaled == 0 && volume != 0 ? 1 : scaled;
}

// ---- Music ----
// Before the game sound starts (or after it has gone) there is no music or
// message-voice player: requests are refused and nothing plays.

namespace {
// Each music request is written to standard error under ZANT_TRACE_SOUND
// ("sound: bgm 42"), so that a run can tell which track a place plays.
void TraceBgmRequest(int32_t number) {
    // The variable is looked up once, at the first request; later changes to the environment have
    // no effect.
    static const bool trace = std::getenv("ZANT_TRACE_SOUND") != nullptr;
    if (!trace) return;
    std::fprintf(stderr, "sound: bgm %d\n", number);
    std::fflush(stderr);
}
}  // namespace

// Expects a volume already scaled by the music level, as gPlayBgm and gPlayBgmFrom pass it. The
// request must come before play, which sets the factor and the fade.
int32_t gStartBgm(int32_t number, int32_t position, int32_t volume) {
    if (!g_SoundBGM) return 0;
    TraceBgmRequest(number);
    g_SoundBGM->request(number, Factor(volume), position, 0, 0, 0);
    // Level 0 needs its own test because the scaled volume passed in is then 1, not 0. The track
    // is still requested, at factor 0.0.
    g_SoundBGM->play(g_SoundLevels.mBgm != 0 ? Factor(volume) : 0.0f, 0);
    return 1;
}

int32_t gPlayBgm(int32_t number, int32_t volume) {
    // The volume is remembered before scaling, so it can be scaled again when the level changes.
    g_SoundLevels.mBgmVolume = volume;
    int32_t position = 0;
    // Music whose number gPreloadBgm stored starts from the remembered position; any other number
    // clears that position and starts at 0.
    if (number == g_SoundLevels.mStoredNumber) {
        position = g_SoundLevels.mBgmPosition;
    } else {
        g_SoundLevels.mBgmPosition = 0;
    }
    return gStartBgm(number, position, gSoundLevelScalePlus(volume, g_SoundLevels.mBgm));
}

int32_t gPlayBgmFrom(int32_t number, int32_t position, int32_t volume) {
    g_SoundLevels.mBgmVolume = volume;
    return gStartBgm(number, position, gSoundLevelScalePlus(volume, g_SoundLevels.mBgm));
}

int32_t gPreloadBgm(int32_t number, int32_t position) {
    // The number is stored even when there is no player. The position goes only to the load and is
    // not remembered for gPlayBgm.
    g_SoundLevels.mStoredNumber = number;
    if (!g_SoundBGM) return 0;
    g_SoundBGM->load(number, position);
    return 1;
}

void gSetBgmVolume(int32_t volume, int32_t fade, int32_t) {
    g_SoundLevels.mBgmVolume = volume;
    // At level 0 the factor is 0.0, while any other level keeps a nonzero volume at 1/255 or more.
    if (g_SoundBGM) g_SoundBGM->play(LevelFactorPlus(volume, g_SoundLevels.mBgm), fade);
}

void gStopBgm() {
    if (g_SoundBGM) g_SoundBGM->stop();
}
int32_t gIsBgmPlaying() { return g_SoundBGM && g_SoundBGM->isPlaying() ? 1 : 0; }
// Without a player this answers 0, so a caller waiting for the load to end is not held up.
int32_t gIsBgmLoading() { return g_SoundBGM && !g_SoundBGM->isReady() ? 1 : 0; }

// ---- Message voices ----

int32_t gPlayMsgVoice(int32_t channel, int32_t number, int32_t volume) {
    if (!g_SoundMsg) return 0;
    g_SoundMsg->play(channel, number, LevelFactorPlus(volume, g_SoundLevels.mMsg), 0, 0);
    return 1;
}

int32_t gRequestMsgVoice(int32_t channel, int32_t number) {
    if (!g_SoundMsg) return 0;
    g_SoundMsg->request(channel, number);
    return 1;
}

void gSetMsgVoiceVolume(int32_t channel, int32_t volume, int32_t fade) {
    if (g_SoundMsg) g_SoundMsg->setVolume(channel, LevelFactorPlus(volume, g_SoundLevels.mMsg), fade);
}

void gStopMsgVoice(int32_t channel) {
    if (g_SoundMsg) g_SoundMsg->stop(channel);
}
// Plays the number that the channel's record already holds. An invalid channel, an empty record or
// the number 0 is refused with 0.
int32_t gStartMsgVoice(int32_t channel, int32_t volume, int32_t) {
    if (!g_SoundMsg || channel < 0 || channel >= clsSound_Msg::kChannels) return 0;
    const clsSound_Msg::QueuePtr& record = g_SoundMsg->mRecords[channel];
    if (!record || record->mNumber == 0) return 0;
    const int32_t number = static_cast<int32_t>(record->mNumber);
    g_SoundMsg->play(channel, number, LevelFactorPlus(volume, g_SoundLevels.mMsg), 0, 0);
    return 1;
}

int32_t gIsMsgVoicePlaying(int32_t channel) { return g_SoundMsg && g_SoundMsg->isPlaying(channel) ? 1 : 0; }
// The exact opposite of the query above, so it answers 1 when there is no player.
int32_t gIsMsgVoiceStopped(int32_t channel) { return gIsMsgVoicePlaying(channel) ? 0 : 1; }
int32_t gIsMsgVoiceLoading(int32_t) { return 0; }

void gPlayRandomMsgVoice() {
    // Flag 1300 also guards the first nine entries of the second list, so the count is at least 9
    // there.
    const bool later = gCheckGameFlag(kFlagRandomVoicesB) != 0;
    const stcFlagVoice* list = later ? kRandomVoicesB : kRandomVoicesA;
    const int32_t size = later ? static_cast<int32_t>(std::size(kRandomVoicesB))
                               : static_cast<int32_t>(std::size(kRandomVoicesA));
    uint32_t count = 0;
    for (int32_t i = 0; i < size; ++i) {
        if (gCheckGameFlag(list[i].flag)) ++count;
    }
    // The choice ranges over the first `count` entries, whichever flags are set.
    const uint32_t index = gRandClock(count);
    if (g_SoundMsg) g_SoundMsg->play(0, list[index].voice, LevelFactorPlus(127, g_SoundLevels.mMsg), 0, 0);
}

// ---- Sound effects ----

namespace {
int32_t PlaySe(int32_t number, float factor, int32_t rate) {
    // Number 0 and numbers without a table row are refused before the player is asked.
    if (number == 0) return 0;
    const stcSEData* row = tovSoundSeTable().mFind(number);
    if (!row) return 0;
    const float base = static_cast<float>(row->mBaseRate);
    // A row without a base rate plays at the data's own rate whatever is asked.
    const float rateFactor = base > 0.0f ? (rate != 0 ? static_cast<float>(rate) : base) / base : 1.0f;
    if (!g_SoundSE) return 0;
    g_SoundSE->play(number, 0, factor, rateFactor);
    return 1;
}
}  // namespace

namespace {
SeByIdPlayedHook g_SeByIdPlayedHook = nullptr;
}  // namespace

void gSetSeByIdPlayedHook(SeByIdPlayedHook hook) { g_SeByIdPlayedHook = hook; }

int32_t gPlaySeById(int32_t number, int32_t volume, int32_t rate, int32_t) {
    // Called ahead of every refusal and with the unscaled volume, so the hook also sees requests
    // that make no sound.
    if (g_SeByIdPlayedHook != nullptr) g_SeByIdPlayedHook(number, volume);
    // Uses the plain scale, so a small volume may round down to silence, unlike music and message
    // voices.
    return PlaySe(number, Factor(gSoundLevelScale(volume, g_SoundLevels.mSe)), rate);
}

// Skips both the effect level and the hook; the volume goes to the player as given.
int32_t gPlaySeByIdRaw(int32_t number, int32_t volume, int32_t rate) { return PlaySe(number, Factor(volume), rate); }

int32_t gSetSeVolume(int32_t number, int32_t volume, int32_t fade) {
    // Before the game sound starts (or after it has gone) there is no
    // effect player to reach.
    if (!g_SoundSE) return 0;
    g_SoundSE->setVolume(number, Factor(gSoundLevelScale(volume, g_SoundLevels.mSe)), fade);
    return 1;
}

void gStopSe(int32_t number, int32_t, int32_t) {
    if (g_SoundSE) g_SoundSE->stop(number);
}

void gStopAllSe() {
    if (g_SoundSE) g_SoundSE->stopAll();
}

// ---- Voices ----

int32_t gPlayVoice(int32_t, int32_t number, int32_t volume, int32_t) {
    if (!g_SoundVoice) return 0;
    // A rate factor of 0 plays at the data's own sample rate.
    g_SoundVoice->request(number, 0, Factor(gSoundLevelScale(volume, g_SoundLevels.mVoice)), 0.0f);
    return 1;
}

// The character is base + offset. Mind the argument order: volume comes before kind here but last
// in PlayVoiceKind, and the types would not reveal a mix-up.
int32_t gPlayVoiceKind(int32_t base, int32_t offset, int32_t volume, int32_t kind, int32_t partner) {
    return PlayVoiceKind(base + offset, kind, partner, volume);
}

// Kind 8 takes a partner from the caller, which is why the generated functions below leave it out.
int32_t gPlayVoiceKind8(int32_t base, int32_t offset, int32_t partner, int32_t volume) {
    return gPlayVoiceKind(base, offset, volume, 8, partner);
}

// Makes one function per kind; each passes -1 as the partner and ignores its last argument.
#define ZANT_VOICE_KIND(kind)                                                                  \
    int32_t gPlayVoiceKind##kind(int32_t base, int32_t offset, int32_t volume, int32_t) {     \
        return PlayVoiceKind(base + offset, kind, -1, volume);                                 \
    }
ZANT_VOICE_KIND(0)
ZANT_VOICE_KIND(1)
ZANT_VOICE_KIND(2)
ZANT_VOICE_KIND(3)
ZANT_VOICE_KIND(4)
ZANT_VOICE_KIND(5)
ZANT_VOICE_KIND(6)
ZANT_VOICE_KIND(7)
ZANT_VOICE_KIND(9)
ZANT_VOICE_KIND(10)
ZANT_VOICE_KIND(11)
#undef ZANT_VOICE_KIND

int32_t gStopAllVoices(int32_t) {
    // Without a voice player nothing plays, as for the effects above.
    if (g_SoundVoice) g_SoundVoice->stopAll();
    // The answer is 1 whether or not there was a player to stop.
    return 1;
}

// ---- Stubs ----

void gSoundStubNop() {}
// These ignore their arguments and touch no sound state; only the fixed answer differs, so callers
// depend on the exact value.
int32_t gSoundStubTrue(int32_t) { return 1; }
int32_t gSoundStubMinusOne(int32_t) { return -1; }
int32_t gSoundStubReady(int32_t, int32_t) { return 1; }
int32_t gSoundStubZero(int32_t, int32_t) { return 0; }
int32_t gSoundStubOne() { return 1; }
int32_t gSoundStubTrue2(int32_t, int32_t) { return 1; }
void gSoundStubNop2() {}
int32_t gSoundStubStartup(int32_t) { return 0; }
void gSoundStubApplySe(int32_t) {}
