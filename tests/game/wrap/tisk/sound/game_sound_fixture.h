#pragma once
// The game sound players over a real sound manager (dummy audio driver) and
// file system: sound tables bound from table files the fixtures write, the
// banks under Data/SOUND/ written as pack images and a DSARC archive, a clock
// the test moves by hand, a voice language and random draws the test sets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "game/wrap/tisk/sound/tov_sound.h"
#include "game/wrap/tisk/sound/tov_sound_bgm.h"
#include "game/wrap/tisk/sound/tov_sound_msg.h"
#include "game/wrap/tisk/sound/tov_sound_se.h"
#include "game/wrap/tisk/sound/tov_sound_voice.h"
#include "tests/fixtures/pack_writer.h"
#include "tests/fixtures/sound_table_writer.h"
#include "tests/sound/sound_fixture.h"

namespace gamesound {

using Zant::Sound::CSndData;
using Zant::Sound::CSndPlay;

// Rates that tell the two languages' recordings apart.
inline constexpr uint16_t kJpRate = 22050;
inline constexpr uint16_t kEnRate = 11025;
inline constexpr uint32_t kFrames = 2205;

// A table file bound as the loader binds it: the records sorted by key.
template <class T>
std::vector<T> BindTable(const std::vector<uint8_t>& image) {
    uint32_t count = 0;
    std::memcpy(&count, image.data() + 4, 4);
    std::vector<T> rows(count);
    if (count) std::memcpy(rows.data(), image.data() + fixtures::kPcTableHeaderSize, count * sizeof(T));
    std::sort(rows.begin(), rows.end(), [](const T& a, const T& b) { return a.mId < b.mId; });
    return rows;
}

template <class T>
stcSoundTable<T> View(const std::vector<T>& rows) {
    return {rows.data(), static_cast<int32_t>(rows.size())};
}

struct Tables {
    std::vector<stcBGMData> bgm;
    std::vector<stcSEData> se;
    std::vector<stcMsgData> msg[2];  // English, Japanese
    std::vector<stcVoiceData> voice[2];
};
inline Tables g_Tables;
inline int64_t g_NowMs = 0;
inline int32_t g_Language = 0;
inline std::deque<int32_t> g_Draws;

inline stcSoundTable<stcBGMData> BgmTable() { return View(g_Tables.bgm); }
inline stcSoundTable<stcSEData> SeTable() { return View(g_Tables.se); }
inline stcSoundTable<stcMsgData> MsgTable(bool japanese) { return View(g_Tables.msg[japanese]); }
inline stcSoundTable<stcVoiceData> VoiceTable(bool japanese) { return View(g_Tables.voice[japanese]); }
inline int64_t Clock() { return g_NowMs; }
inline int32_t Language() { return g_Language; }
// The scripted draws in order (each taken modulo n), then 0.
inline int32_t Draw(int32_t n) {
    if (g_Draws.empty()) return 0;
    const int32_t value = g_Draws.front();
    g_Draws.pop_front();
    return value % n;
}

class GameSoundTest : public soundtest::SoundTest {
protected:
    void SetUp() override {
        startSound(256, 1024, 8);
        // Without a sound manager the players below would be made over none.
        if (HasFatalFailure()) return;
        g_Tables = {};
        g_NowMs = 1000;
        g_Language = 0;
        g_Draws.clear();
        static const stcSoundTableSource source = {&BgmTable, &SeTable, &MsgTable, &VoiceTable};
        tovSetSoundTables(&source);
        tovSetSoundClock(&Clock);
        tovSetSoundLanguageHook(&Language);
        tovSetSoundRandomHook(&Draw);
        tovResetSoundGate();
        tovOpenSoundGate();
        tovResetSoundBankLoader();
        InitWrapSound();
        ASSERT_NE(g_SoundBGM, nullptr);
        ASSERT_NE(g_SoundMsg, nullptr);
        ASSERT_NE(g_SoundSE, nullptr);
        ASSERT_NE(g_SoundVoice, nullptr);
    }
    void TearDown() override {
        TermWrapSound();
        tovSetSoundTables(nullptr);
        tovSetSoundClock(nullptr);
        tovSetSoundLanguageHook(nullptr);
        tovSetSoundRandomHook(nullptr);
        tovResetSoundGate();
        tovResetSoundBankLoader();
        soundtest::SoundTest::TearDown();
    }

    // A game frame's sound steps: the file completions, the engine's sound
    // step, then the four players.
    static void GameFrame() {
        UpdateFile();
        UpdateSound();
        UpdateWrapSound();
    }
    static bool GameFrameUntil(const std::function<bool()>& condition) {
        return filetest::WaitUntil([&] {
            GameFrame();
            return condition();
        });
    }
    // Waits without stepping the players (file workers and the sound
    // manager's threads go on).
    static bool WaitFor(const std::function<bool()>& condition) {
        return filetest::WaitUntil([&] {
            UpdateFile();
            return condition();
        });
    }

    // ---- banks ----
    void writePack(const std::string& path, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
        std::vector<fixtures::PackEntryBytes> packed;
        for (const auto& [name, bytes] : entries) packed.push_back(fixtures::PlainPackEntry(name, bytes));
        writeFile(path, fixtures::MakeFullFsImage(packed));
    }
    // Music tracks BGM_%03d of the numbers (Ogg Vorbis), message lines and
    // voices of both languages (RIFF/WAVE, Japanese at kJpRate, English at
    // kEnRate), mounted.
    void writeBanks(const std::vector<int32_t>& music, const std::vector<int32_t>& lines,
                    const std::vector<std::pair<int32_t, int32_t>>& voices, uint32_t frames = kFrames) {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> bgm, msg[2], voice[2];
        char name[64];
        for (int32_t n : music) {
            tovSoundBgmName(name, n);
            // Music streams as Ogg Vorbis, as the game's bank holds it.
            bgm.push_back({name, soundtest::Sounds::ogg(0, frames, 0, kJpRate)});
        }
        for (int jp = 0; jp < 2; ++jp) {
            const uint16_t rate = jp ? kJpRate : kEnRate;
            for (int32_t n : lines) {
                tovSoundMsgName(name, n, jp);
                msg[jp].push_back({name, fixtures::MakeShortSound(frames, rate)});
            }
            for (const auto& [folder, n] : voices) {
                tovSoundVoiceName(name, folder, n, jp);
                voice[jp].push_back({name, fixtures::MakeShortSound(frames, rate)});
            }
        }
        writePack(kSoundBankBgm, bgm);
        writePack(kSoundBankMsgEn, msg[0]);
        writePack(kSoundBankMsgJp, msg[1]);
        writePack(kSoundBankVoiceEn, voice[0]);
        writePack(kSoundBankVoiceJp, voice[1]);
        ASSERT_TRUE(MountSoundArchives());
    }
    // The effect bank: one entry per name, each its own short sound.
    void writeEffectBank(const std::vector<std::string>& names, uint32_t frames = kFrames) {
        std::vector<fixtures::DsarcEntryBytes> entries;
        for (const std::string& name : names) entries.push_back({name, fixtures::MakeShortSound(frames, kJpRate)});
        writeFile(kSoundBankSe, fixtures::MakeDsarc(entries, false));
    }
    // Runs the effect loader to its end; the number of calls it took.
    static int LoadEffects() {
        int calls = 0;
        while (calls < 1000) {
            ++calls;
            if (g_SoundSE->load()) return calls;
            UpdateFile();
        }
        return -1;
    }

    static float Level(int32_t raw) { return static_cast<float>(raw) / 255.0f; }
};

// The game's effect player over the real sound manager, for a test whose
// fixture is another one: held as a member, started and stopped from that
// fixture's SetUp and TearDown, its bank holding the effects given.
class EffectSound : public GameSoundTest {
public:
    void start(const std::vector<int32_t>& numbers) {
        GameSoundTest::SetUp();
        std::vector<fixtures::SeRow> rows;
        std::vector<std::string> names;
        for (int32_t n : numbers) {
            rows.push_back({n, 100.0f, kJpRate});
            names.push_back(std::to_string(n));
        }
        g_Tables.se = BindTable<stcSEData>(fixtures::MakeSeTable(rows));
        writeEffectBank(names);
        ASSERT_GT(LoadEffects(), 0);
    }
    void stop() { GameSoundTest::TearDown(); }
    // The effects the player has started since the last call, in slot
    // order; then stops them and lets the player's repeat window pass, so
    // the same effect can start again.
    static std::vector<int32_t> takeStarted() {
        std::vector<int32_t> numbers;
        for (const auto& slot : g_SoundSE->mSlots) {
            if (slot && slot->mPlayer) numbers.push_back(slot->mNumber);
        }
        g_SoundSE->stopAll();
        g_NowMs += 500;
        GameFrame();
        return numbers;
    }
    void TestBody() override {}
};

}  // namespace gamesound
