#pragma once
// What the four game sound players share: the rows of the sound tables they
// read, the sound banks under "Data/SOUND/", the playback gate, the voice
// language, the clock they measure time with and the volume arithmetic.
//
// The tables, the voice language and the random draw belong to the game,
// which sits above this layer: it installs them here as hooks. Until it
// does, every table is empty (nothing is found, so nothing plays), the voice
// language is English and the draw is the presentation layer's own.
//
// Main thread only.

#include <cstdint>

#include "game/wrap/tisk/common/tov_sorted_rows.h"

namespace Zant::Sound {
class CSndPlay;
}

// ---- Table rows --------------------------------------------------------------------
// Each row begins with its signed 32-bit key; bytes not named are carried
// and not read.

struct stcBGMData {
    int32_t mId;          // music number
    uint32_t mNameOffset;  // of the name in the table's string area
    float mVolume;        // percent
    int32_t mUnknown12;
    uint32_t mSampleCount;  // the length in samples
};
static_assert(sizeof(stcBGMData) == 20);

struct stcMsgData {
    int32_t mId;  // message-voice number
    int32_t mUnknown4;
    float mVolume;  // percent
};
static_assert(sizeof(stcMsgData) == 12);

struct stcSEData {
    int32_t mId;  // effect number
    int32_t mUnknown4;
    float mVolume;      // percent
    int32_t mBaseRate;  // Hz
    int32_t mUnknown16;
    uint8_t mLoop;      // non-zero: loops without end
    uint8_t mUnknown21[3];
};
static_assert(sizeof(stcSEData) == 24);

inline constexpr int32_t kVoiceKindCount = 12;

struct stcVoiceData {
    int32_t mId;          // voice number
    int32_t mCharacter;   // character voice key (the folder of the entry name)
    float mVolume;        // the player applies mVolume + 50 percent
    int32_t mBaseRate;    // Hz
    int32_t mKinds[kVoiceKindCount];  // non-zero: the voice belongs to that kind
};
static_assert(sizeof(stcVoiceData) == 64);

// A bound table: rows sorted ascending by key.
template <class T>
struct stcSoundTable {
    const T* mRows = nullptr;
    int32_t mCount = 0;

    // Binary search by key; key 0 finds nothing.
    const T* mFind(int32_t key) const {
        return tovFindSortedRow(mRows, mCount, key);
    }
};

// ---- Hooks the game installs ------------------------------------------------------

struct stcSoundTableSource {
    stcSoundTable<stcBGMData> (*mBgm)();
    stcSoundTable<stcSEData> (*mSe)();
    // Of the given language: true Japanese, false English.
    stcSoundTable<stcMsgData> (*mMsg)(bool japanese);
    stcSoundTable<stcVoiceData> (*mVoice)(bool japanese);
};
// Null (or a null member) leaves that table empty.
void tovSetSoundTables(const stcSoundTableSource* source);

// The voice language (the game's option 1): 1 Japanese, any other value
// English. Null restores the default (0).
using SoundLanguageHook = int32_t (*)();
void tovSetSoundLanguageHook(SoundLanguageHook hook);
// A draw 0 .. n - 1 (0 for n <= 0). Null restores tovRand.
using SoundRandomHook = int32_t (*)(int32_t n);
void tovSetSoundRandomHook(SoundRandomHook hook);
// The players' clock in milliseconds. Null restores the presentation
// layer's: (tovGetTimeMicroseconds - tovGetStartTime) / 1000.
using SoundClockHook = int64_t (*)();
void tovSetSoundClock(SoundClockHook hook);

// ---- What the players read ----------------------------------------------------------

bool tovSoundIsJapanese();
stcSoundTable<stcBGMData> tovSoundBgmTable();
stcSoundTable<stcSEData> tovSoundSeTable();
// Of the current voice language.
stcSoundTable<stcMsgData> tovSoundMsgTable();
stcSoundTable<stcVoiceData> tovSoundVoiceTable();
int32_t tovSoundRandom(int32_t n);
int64_t tovSoundNow();

// ---- Playback gate ------------------------------------------------------------------
// Play requests are ignored until the gate opens: when the movie player has
// started a movie with its picture and sound outputs (its flag), or when the
// opening has ended in any way (a movie finished, skipped or failed, or none
// at all), so that a run without a movie is not silent. Under
// ZANT_TRACE_SOUND the per-frame step writes "sound: gate open (...)" to
// standard error when it first finds the gate open.

bool tovIsSoundGateOpen();
// Opens the gate for the rest of the run; `how` says how the opening ended
// (for the trace).
void tovOpenSoundGate(const char* how = "opening ended");
// Closes what tovOpenSoundGate opened (for tests; the movie flag still counts).
void tovResetSoundGate();

// ---- Banks --------------------------------------------------------------------------

inline constexpr const char* kSoundBankBgm = "Data/SOUND/bgm.dat";
inline constexpr const char* kSoundBankMsgJp = "Data/SOUND/JP/msg.dat";
inline constexpr const char* kSoundBankMsgEn = "Data/SOUND/EN/msg.dat";
inline constexpr const char* kSoundBankVoiceJp = "Data/SOUND/JP/voice.dat";
inline constexpr const char* kSoundBankVoiceEn = "Data/SOUND/EN/voice.dat";
inline constexpr const char* kSoundBankSe = "Data/SOUND/se.dat";

// Entry names; the buffer holds at least 64 bytes.
void tovSoundBgmName(char* out, int32_t number);
void tovSoundMsgName(char* out, int32_t number, bool japanese);
void tovSoundVoiceName(char* out, int32_t folder, int32_t number, bool japanese);

// Mounts the music, message-voice and voice banks (both languages); true.
bool MountSoundArchives();

// ---- Volume arithmetic --------------------------------------------------------------

// raw = f x 255 x master, truncated; then x percent / 100 when a row gave one
// (truncated); clamped to 0-255.
int32_t tovSoundRawLevel(float factor, float master, const float* percent);
// (base rate x factor) truncated, as a player's rate: 0 (the data's own
// rate) for what is not a positive number, at most 192,000 Hz.
int32_t tovSoundRate(int32_t baseRate, float factor);
// raw / 255 clamped to 0.0-1.0.
float tovSoundLevel(int32_t raw);
// Frames of a fade as seconds at the fixed 60 frames per second.
float tovSoundFadeSeconds(int32_t frames);

// The per-frame release test: the player has finished (nothing pending, no
// playing stage, no live state).
bool tovSoundPlayerFinished(const Zant::Sound::CSndPlay* player);
// Busy: a start is pending or it is in a playing stage.
bool tovSoundPlayerBusy(const Zant::Sound::CSndPlay* player);
// Stops the player and, at shut-down, steps the sound manager until the
// player has let go of its data (bounded): true once it has finished.
bool tovSoundStopAndWait(Zant::Sound::CSndPlay* player);

// ---- Set-up -------------------------------------------------------------------------

class clsSound_BGM;
class clsSound_Msg;
class clsSound_SE;
class clsSound_Voice;

extern clsSound_BGM* g_SoundBGM;
extern clsSound_Msg* g_SoundMsg;
extern clsSound_SE* g_SoundSE;
extern clsSound_Voice* g_SoundVoice;

// Creates the four players (music, message voice, effect, voice) and resets
// them; the presentation framework's start-up calls it.
void InitWrapSound();
// The per-frame step of the four players, in the same order.
void UpdateWrapSound();
// Destroys the four players and empties the globals.
void TermWrapSound();
