#include "game/wrap/tisk/sound/tov_sound.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/time.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/common/tov_random.h"
#include "game/wrap/tisk/sound/tov_sound_bgm.h"
#include "game/wrap/tisk/sound/tov_sound_msg.h"
#include "game/wrap/tisk/sound/tov_sound_se.h"
#include "game/wrap/tisk/sound/tov_sound_voice.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "gramovie/movie.h"
#include "sound/snd_mgr.h"

clsSound_BGM* g_SoundBGM = nullptr;
clsSound_Msg* g_SoundMsg = nullptr;
clsSound_SE* g_SoundSE = nullptr;
clsSound_Voice* g_SoundVoice = nullptr;

namespace {

constexpr float kFramesPerSecond = 60.0f;

stcSoundTableSource g_Tables = {};
SoundLanguageHook g_Language = nullptr;
SoundRandomHook g_Random = nullptr;
SoundClockHook g_Clock = nullptr;

// Set once the opening has ended; the movie player's flag counts beside it.
bool g_GateOpened = false;
const char* g_GateHow = "";
// What the per-frame step last saw, for the trace.
bool g_GateSeen = false;

template <class T>
stcSoundTable<T> Table(stcSoundTable<T> (*source)()) {
    return source ? source() : stcSoundTable<T>{};
}
template <class T>
stcSoundTable<T> Table(stcSoundTable<T> (*source)(bool), bool japanese) {
    return source ? source(japanese) : stcSoundTable<T>{};
}

bool MovieFlag() { return g_GraMovie != nullptr && g_GraMovie->outputsReady.load() != 0; }

// The gate's opening is written to standard error under ZANT_TRACE_SOUND,
// once per change, so that a run can be checked from outside.
void TraceGate() {
    const bool open = tovIsSoundGateOpen();
    if (open == g_GateSeen) return;
    g_GateSeen = open;
    if (std::getenv("ZANT_TRACE_SOUND") == nullptr) return;
    std::fprintf(stderr, "sound: gate %s (%s)\n", open ? "open" : "closed",
                 MovieFlag() ? "movie started" : g_GateHow);
    std::fflush(stderr);
}

}  // namespace

void tovSetSoundTables(const stcSoundTableSource* source) { g_Tables = source ? *source : stcSoundTableSource{}; }
void tovSetSoundLanguageHook(SoundLanguageHook hook) { g_Language = hook; }
void tovSetSoundRandomHook(SoundRandomHook hook) { g_Random = hook; }
void tovSetSoundClock(SoundClockHook hook) { g_Clock = hook; }

bool tovSoundIsJapanese() { return g_Language != nullptr && g_Language() == 1; }
stcSoundTable<stcBGMData> tovSoundBgmTable() { return Table(g_Tables.mBgm); }
stcSoundTable<stcSEData> tovSoundSeTable() { return Table(g_Tables.mSe); }
stcSoundTable<stcMsgData> tovSoundMsgTable() { return Table(g_Tables.mMsg, tovSoundIsJapanese()); }
stcSoundTable<stcVoiceData> tovSoundVoiceTable() { return Table(g_Tables.mVoice, tovSoundIsJapanese()); }

int32_t tovSoundRandom(int32_t n) {
    if (n <= 0) return 0;
    if (g_Random) return g_Random(n);
    return static_cast<int32_t>(tovRand(static_cast<uint32_t>(n)));
}

int64_t tovSoundNow() {
    if (g_Clock) return g_Clock();
    return (tovGetTimeMicroseconds() - tovGetStartTime()) / 1000;
}

bool tovIsSoundGateOpen() { return g_GateOpened || MovieFlag(); }
void tovOpenSoundGate(const char* how) {
    if (!g_GateOpened) g_GateHow = how ? how : "";
    g_GateOpened = true;
}
void tovResetSoundGate() {
    g_GateOpened = false;
    g_GateSeen = false;
}

void tovSoundBgmName(char* out, int32_t number) { std::snprintf(out, 64, "BGM_%03d.qbsd", number); }
void tovSoundMsgName(char* out, int32_t number, bool japanese) {
    std::snprintf(out, 64, japanese ? "Jp/MSG_%05d.qbsd" : "En/MSG_%05d.qbsd", number);
}
void tovSoundVoiceName(char* out, int32_t folder, int32_t number, bool japanese) {
    std::snprintf(out, 64, japanese ? "Jp/%d/VOICE_%05d.qbsd" : "En/%d/VOICE_%05d.qbsd", folder, number);
}

bool MountSoundArchives() {
    // A bank that does not mount leaves its sounds silent; the game goes on
    // and says which.
    for (const char* bank : {kSoundBankBgm, kSoundBankMsgJp, kSoundBankMsgEn, kSoundBankVoiceJp, kSoundBankVoiceEn}) {
        if (!tovMountPack(bank)) {
            std::fprintf(stderr, "sound: bank \"%s\" could not be mounted; its sounds are silent\n", bank);
        }
    }
    return true;
}

namespace {
// Truncation toward zero, with the value first held inside 0 .. limit (a
// table's volume or rate comes from a file: NaN and huge values must not
// reach an integer conversion).
double TruncClamped(double value, double limit) {
    if (!(value > 0.0)) return 0.0;
    if (value > limit) return limit;
    return std::trunc(value);
}
constexpr double kRawLimit = 1.0e9;
constexpr double kMaxRate = 192000.0;
}  // namespace

int32_t tovSoundRawLevel(float factor, float master, const float* percent) {
    // The factor x 255 x master product is taken in single precision, as the
    // players always have, then truncated.
    double raw = TruncClamped(static_cast<double>(factor * 255.0f * master), kRawLimit);
    if (percent) raw = TruncClamped(raw * static_cast<double>(*percent) / 100.0, kRawLimit);
    if (raw > 255.0) raw = 255.0;
    return static_cast<int32_t>(raw);
}

int32_t tovSoundRate(int32_t baseRate, float factor) {
    return static_cast<int32_t>(TruncClamped(static_cast<double>(static_cast<float>(baseRate) * factor), kMaxRate));
}

float tovSoundLevel(int32_t raw) {
    float level = static_cast<float>(raw) * (1.0f / 255.0f);
    if (level < 0.0f) level = 0.0f;
    if (level > 1.0f) level = 1.0f;
    return level;
}

float tovSoundFadeSeconds(int32_t frames) { return static_cast<float>(frames) / kFramesPerSecond; }

bool tovSoundPlayerFinished(const Zant::Sound::CSndPlay* player) {
    if (player->mWaitingForData.load() || player->mStartPending.load()) return false;
    const int32_t stage = player->mStage.load();
    if (stage == 1 || stage == 9 || Zant::Sound::IsSndPlayingStage(stage)) return false;
    const uint8_t state = player->mState.load();
    return state < 1 || state > 5;
}

bool tovSoundPlayerBusy(const Zant::Sound::CSndPlay* player) {
    return player->mStartPending.load() || Zant::Sound::IsSndPlayingStage(player->mStage.load());
}

bool tovSoundStopAndWait(Zant::Sound::CSndPlay* player) {
    if (!player) return true;
    player->stop();
    // The voice is let go on a decoder thread and recorded by the manager's
    // step; about 20 ms normally, bounded so that a stuck device cannot hold
    // the shut-down.
    for (int i = 0; i < 500 && g_SndMgr; ++i) {
        if (player->mState.load() == Zant::Sound::kSndStateFinished ||
            player->mState.load() == Zant::Sound::kSndStateIdle) {
            return true;
        }
        g_SndMgr->update();
        SleepMicroseconds(1000);
    }
    return player->mState.load() == Zant::Sound::kSndStateFinished ||
           player->mState.load() == Zant::Sound::kSndStateIdle;
}

void InitWrapSound() {
    g_SoundBGM = new clsSound_BGM();
    g_SoundMsg = new clsSound_Msg();
    g_SoundSE = new clsSound_SE();
    g_SoundVoice = new clsSound_Voice();
    if (g_SoundBGM) g_SoundBGM->reset();
    if (g_SoundMsg) g_SoundMsg->reset();
    if (g_SoundSE) g_SoundSE->reset();
    if (g_SoundVoice) g_SoundVoice->reset();
}

void UpdateWrapSound() {
    TraceGate();
    if (g_SoundBGM) g_SoundBGM->update();
    if (g_SoundMsg) g_SoundMsg->update();
    if (g_SoundSE) g_SoundSE->update();
    if (g_SoundVoice) g_SoundVoice->update();
}

void TermWrapSound() {
    delete g_SoundBGM;
    g_SoundBGM = nullptr;
    delete g_SoundMsg;
    g_SoundMsg = nullptr;
    delete g_SoundSE;
    g_SoundSE = nullptr;
    // The loader's stage was the deleted player's: the next player's bank
    // is read from its start.
    tovResetSoundBankLoader();
    delete g_SoundVoice;
    g_SoundVoice = nullptr;
}
