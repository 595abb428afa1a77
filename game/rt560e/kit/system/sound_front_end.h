#pragma once
// The game's sound front end: the free functions through which the game code
// asks for music, message voices, sound effects and voices, in the console
// program's calling style (volumes 0-255, delays and fades in frames). Every
// volume is scaled by the player's sound level of its kind (0-10) and handed
// to the presentation layer's four players as a factor of 1/255.
//
// lv(v) = v x level / 10 (integer division); lv+(v) is lv(v), but 1 when that
// is 0 and v is not. Main thread only; the players must exist
// (InitWrapSound) before the first call.

#include <cstdint>

#include "game/rt560e/kit/system/sound_changes.h"

struct stcSoundLevels {
    uint8_t mBgm;    // 0-10
    uint8_t mBgm2;   // set with the music level, read only by its getter
    uint8_t mMsg;
    uint8_t mVoice;
    uint8_t mSe;
    uint8_t mSixth;  // set and read only by its own setter and getter
    int32_t mBgmVolume;    // the last music volume given (0-255)
    int32_t mBgmPosition;  // start in ms that gPlayBgm passes for the stored number
    int32_t mStoredNumber; // the music last preloaded
};
extern stcSoundLevels g_SoundLevels;

// The volumes the screens pass to gPlayBgm and gPlaySeById (0 until the
// start-up sets 90 and 115).
extern int32_t g_DefaultBgmVolume;
extern int32_t g_DefaultSeVolume;

// Hands the game's voice language (option 1) and its random draw to the
// sound players; the game's init calls it.
void gInstallSoundHooks();

// ---- Levels: n above 10 (as unsigned) answers -1 and changes nothing, else 1.
int32_t gSetBgmLevel(int32_t n);
int32_t gSetBgmLevel2(int32_t n);
int32_t gSetMsgLevel(int32_t n);
int32_t gSetVoiceLevel(int32_t n);
int32_t gSetSeLevel(int32_t n);
int32_t gGetBgmLevel();
int32_t gGetBgmLevel2();
int32_t gGetMsgLevel();
int32_t gGetVoiceLevel();
int32_t gGetSeLevel();
void gResetSoundLevels();

// lv and lv+ of a volume under a level.
int32_t gSoundLevelScale(int32_t volume, int32_t level);
int32_t gSoundLevelScalePlus(int32_t volume, int32_t level);

// ---- Music ----
int32_t gStartBgm(int32_t number, int32_t position, int32_t volume);
int32_t gPlayBgm(int32_t number, int32_t volume);
int32_t gPlayBgmFrom(int32_t number, int32_t position, int32_t volume);
int32_t gPreloadBgm(int32_t number, int32_t position);
void gSetBgmVolume(int32_t volume, int32_t fade, int32_t ignored);
void gStopBgm();
int32_t gIsBgmPlaying();
int32_t gIsBgmLoading();
// Clears the current music state: the last music volume, the stored
// (preloaded) number and its position go back to 0.
void gResetCurrentBgm();

// ---- Message voices (channel 0 or 1) ----
int32_t gPlayMsgVoice(int32_t channel, int32_t number, int32_t volume);
int32_t gRequestMsgVoice(int32_t channel, int32_t number);
void gSetMsgVoiceVolume(int32_t channel, int32_t volume, int32_t fade);
void gStopMsgVoice(int32_t channel);
// Starts the line already requested on the channel at the volume (scaled
// further by the line's own table percentage); nothing when the channel
// holds no line. The value is the caller's and changes nothing here.
int32_t gStartMsgVoice(int32_t channel, int32_t volume, int32_t value);
int32_t gIsMsgVoicePlaying(int32_t channel);
int32_t gIsMsgVoiceStopped(int32_t channel);
// Always 0: callers that would wait for the load never wait.
int32_t gIsMsgVoiceLoading(int32_t channel);
// One of a fixed list of lines on channel 0, chosen among those whose game
// flags the story has reached.
void gPlayRandomMsgVoice();

// ---- Sound effects ----
// Optional hook, observed by tests only: told the number and volume of
// every effect gPlaySeById plays, whoever asked (a sound log for the tests
// of steps that play effects at a volume of their own). Null for none; the
// program never installs it.
using SeByIdPlayedHook = void (*)(int32_t number, int32_t volume);
void gSetSeByIdPlayedHook(SeByIdPlayedHook hook);
// Rate in Hz, 0 for the row's base rate. 0 when the number has no row.
int32_t gPlaySeById(int32_t number, int32_t volume, int32_t rate, int32_t ignored);
int32_t gPlaySeByIdRaw(int32_t number, int32_t volume, int32_t rate);
int32_t gSetSeVolume(int32_t number, int32_t volume, int32_t fade);
void gStopAllSe();
// Stops the players of the effect number; the volume and the frames are the
// caller's, the players stop at once.
void gStopSe(int32_t number, int32_t volume, int32_t frames);

// ---- Voices; the character key is base + offset. Every call answers 1.
// Optional hook, observed by tests only: told the kind, the character key
// and the volume of every voice a kind call plays (a sound log, as
// gSetSePlayedHook is for effects). Null for none; the program never
// installs it.
using VoicePlayedHook = void (*)(int32_t kind, int32_t character, int32_t volume);
void gSetVoicePlayedHook(VoicePlayedHook hook);
int32_t gPlayVoice(int32_t ignored, int32_t number, int32_t volume, int32_t ignored2);
int32_t gPlayVoiceKind(int32_t base, int32_t offset, int32_t volume, int32_t kind, int32_t partner);
int32_t gPlayVoiceKind8(int32_t base, int32_t offset, int32_t partner, int32_t volume);
int32_t gPlayVoiceKind0(int32_t base, int32_t offset, int32_t volume, int32_t ignored);
int32_t gPlayVoiceKind1(int32_t base, int32_t offset, int32_t volume, int32_t ignored);
int32_t gPlayVoiceKind2(int32_t base, int32_t offset, int32_t volume, int32_t ignored);
int32_t gPlayVoiceKind3(int32_t base, int32_t offset, int32_t volume, int32_t ignored);
int32_t gPlayVoiceKind4(int32_t base, int32_t offset, int32_t volume, int32_t ignored);
int32_t gPlayVoiceKind5(int32_t base, int32_t offset, int32_t volume, int32_t ignored);
int32_t gPlayVoiceKind6(int32_t base, int32_t offset, int32_t volume, int32_t ignored);
int32_t gPlayVoiceKind7(int32_t base, int32_t offset, int32_t volume, int32_t ignored);
int32_t gPlayVoiceKind9(int32_t base, int32_t offset, int32_t volume, int32_t ignored);
int32_t gPlayVoiceKind10(int32_t base, int32_t offset, int32_t volume, int32_t ignored);
int32_t gPlayVoiceKind11(int32_t base, int32_t offset, int32_t volume, int32_t ignored);
int32_t gStopAllVoices(int32_t ignored);

// ---- Entry points other code calls for their fixed answer ----
void gSoundStubNop();
int32_t gSoundStubTrue(int32_t ignored);
int32_t gSoundStubMinusOne(int32_t ignored);
// A script command waits until this answers 1 or -1, then plays an effect.
int32_t gSoundStubReady(int32_t ignored, int32_t ignored2);
int32_t gSoundStubZero(int32_t ignored, int32_t ignored2);
int32_t gSoundStubOne();
int32_t gSoundStubTrue2(int32_t ignored, int32_t ignored2);
void gSoundStubNop2();
int32_t gSoundStubStartup(int32_t ignored);
// Called after the effect level is set.
void gSoundStubApplySe(int32_t ignored);
