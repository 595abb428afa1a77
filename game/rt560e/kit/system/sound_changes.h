#pragma once
// The game's own sound helpers above the front end: music changes with a
// fade-out and a fade-in spread over frames, the music the game state says
// plays, the common sound effects at the game's effect volume, and effects
// played a number of frames later. The game frame steps the scheduled change
// and the delayed effects once per frame (not while paused). Main thread only.

#include <cstdint>

// Volume (0-255) of gPlaySe, gPlaySeRate and the delayed effects.
extern int32_t g_SeVolume;
// The music number last set here, as an unsigned 16-bit value.
extern int32_t g_LastBgmId;

struct stcBgmChange {
    int16_t mNext;        // music started when the change is due (0: none)
    int16_t mNextVolume;  // volume the new music fades to
    int32_t mFramesLeft;
    int32_t mFade;        // frames of the fade to the next volume
    uint8_t mPending;
};
extern stcBgmChange g_BgmChange;

struct stcDelayedSe {
    int32_t mFramesLeft;  // -1 for a free entry
    int32_t mNumber;      // 0 for a free entry
};
inline constexpr int32_t kDelayedSeCount = 16;
extern stcDelayedSe g_DelayedSe[kDelayedSeCount];

// Optional hook, observed by tests only: told every music number marked
// heard. Null for none; the program never installs it.
using MusicHeardHook = void (*)(int32_t number);
void gSetMusicHeardHook(MusicHeardHook hook);
// Marks the music number heard in the music list (gMusicListMarkHeard).
void gMarkMusicHeard(int32_t number);

void gApplyBgmVolume(int32_t ignored);
void gSetBgmIdAndVolume(int32_t number, int32_t volume);
void gChangeBgm(int32_t number, int32_t volume);
// Fades the music out over `frames`, then starts `number` and fades it in to
// volume 90 over as many frames (number 0: stops it).
void gScheduleBgmChange(int32_t number, int32_t frames);
// The same, the new music set to `volume` at once.
void gScheduleBgmChangeVol(int32_t number, int32_t frames, int32_t volume);
void gUpdateBgmChange();

int32_t gPlaySe(int32_t number);
// Optional hook, observed by tests only: told the number of every effect gPlaySe and
// gPlaySeRate play (a sound log for the tests of the screens that sound their choices).
// Null for none; the program never installs it.
using SePlayedHook = void (*)(int32_t number);
void gSetSePlayedHook(SePlayedHook hook);
int32_t gPlaySeRate(int32_t number, int32_t rate);
// Plays the effect `frames` steps later (a delay of 0 or less: at the next
// step); answers the entry taken, -1 when all 16 wait and it is dropped.
int32_t gPlaySeDelayed(int32_t number, int32_t frames);
void gUpdateDelayedSe();
// Clears the scheduled change, frees every delayed effect and clears the
// held trophy value.
void gResetSoundQueues();

// The held value of the music selection's trophy (-1 when cleared).
void gSetHeldValue(int32_t value);
int32_t gGetHeldValue();
void gClearHeldValue(int32_t ignored);
