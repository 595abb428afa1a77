// The sound commands (group 0x46) run from scripts through the game's own
// command table and wiring; what they asked for is read from the sound
// players' own records.

#include <cstring>
#include <string>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/facility_work.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/script/sound/sound_commands.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/script_writer.h"
#include "tests/game/wrap/tisk/sound/game_sound_fixture.h"

namespace {

using fixtures::Imm;
using fixtures::ScriptAssembler;
using gamesound::BindTable;
using gamesound::g_Tables;

float Factor(int32_t volume) { return static_cast<float>(volume) * (1.0f / 255.0f); }

class SoundCommands : public gamesound::GameSoundTest {
protected:
    void SetUp() override {
        GameSoundTest::SetUp();
        if (HasFatalFailure()) return;
        gResetSoundLevels();
        gResetSoundQueues();
        gClearGameFlags();
        for (auto setter : {&gSetBgmLevel, &gSetBgmLevel2, &gSetMsgLevel, &gSetVoiceLevel, &gSetSeLevel}) setter(10);
        g_Tables.bgm = BindTable<stcBGMData>(fixtures::MakeBgmTable({{5, 100.0f}, {16, 100.0f}}));
        g_Tables.se = BindTable<stcSEData>(fixtures::MakeSeTable({{7, 100.0f, 22050}, {8, 100.0f, 22050}}));
        g_Tables.msg[0] = BindTable<stcMsgData>(fixtures::MakeMsgTable({{12, 100.0f}, {13, 50.0f}}));
        // Character voice key 10: voice 1000 + k in kind k.
        std::vector<fixtures::VoiceRow> voices;
        std::vector<std::pair<int32_t, int32_t>> files;
        for (int32_t k = 0; k < 12; ++k) {
            voices.push_back({1000 + k, 10, 100.0f, 22050, {k}});
            files.push_back({10, 1000 + k});
        }
        g_Tables.voice[0] = BindTable<stcVoiceData>(fixtures::MakeVoiceTable(voices));
        writeBanks({5, 16}, {12, 13}, files, 3 * gamesound::kJpRate);
        writeEffectBank({"7", "8"});
        ASSERT_GT(LoadEffects(), 0);

        g_CurrentBgmId = 0;
        gClearDrawCallbacks();
        gSetGamePaused(0);
        gInstallGameHooks();
    }
    void TearDown() override {
        script.mFreeData();
        script.mDecoder.mInit();
        script.AllReset = 0;
        gRemoveGameHooks();
        gClearDrawCallbacks();
        gClearGameFlags();
        gResetSoundQueues();
        gResetSoundLevels();
        for (clsCharacter& unit : g_BattleUnits) {
            unit.mActive = 0;
            unit.mRecord = nullptr;
        }
        g_CharacterDat.mClear();
        GameSoundTest::TearDown();
    }

    // Loads the script as number 1 (which clears the game flags).
    static void Load(ScriptAssembler& a) {
        a.End();
        const std::vector<uint8_t> dat = fixtures::WriteScriptDat({{1, a.Bytes()}});
        script.mFreeData();
        ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), 16));
        std::memset(script.mTalkData, 0, 16);
        std::memcpy(script.mScriptData, dat.data(), dat.size());
        script.mLoadData();
    }
    // Loads the script and starts it (its first step runs).
    static void Run(ScriptAssembler& a) {
        Load(a);
        gStartScript(1, nullptr);
    }
    // Loads the script, sets the game flags and starts it.
    static void RunWithFlags(ScriptAssembler& a, const std::vector<int32_t>& flags) {
        Load(a);
        for (int32_t flag : flags) gPutGameFlag(flag, 1);
        gStartScript(1, nullptr);
    }
    static void NextWindow() {
        gamesound::g_NowMs += 500;
        GameFrame();
        g_SoundSE->stopAll();
    }
    static clsSound_SE::stcSEPlayQueue* Effect(int32_t number) {
        for (const auto& slot : g_SoundSE->mSlots) {
            if (slot && slot->mNumber == number) return slot.get();
        }
        return nullptr;
    }
    static clsSound_Voice::stcVoicePlayQueue* Voice(int32_t number) {
        for (const auto& slot : g_SoundVoice->mSlots) {
            if (slot && slot->mRow && slot->mRow->mId == number) return slot.get();
        }
        return nullptr;
    }
    static uint32_t PendingOrCurrentMusic() {
        const clsSound_BGM& bgm = *g_SoundBGM;
        if (bgm.mPending) return bgm.mPending->mNumber;
        return bgm.mCurrent ? bgm.mCurrent->mNumber : 0;
    }
};

// Volume and pitch through the effect commands: the SE level scales the
// volume, the pitch commands turn a percentage into a rate over their own
// base (22050 for 0x4612, 22100 for 0x4648).
TEST_F(SoundCommands, EffectVolumeAndPitch) {
    struct Case {
        const char* name;
        int32_t level;
        int32_t opcode;
        int32_t volume;
        int32_t rateOperand;  // Hz for 0x4610, tenths of a percent for the pitch commands
        float factor;
        int32_t rate;
    } cases[] = {
        {"FullLevelKeepsTheRowRate", 10, 0x4610, 255, 0, Factor(255), 22050},
        {"LevelFiveHalvesTheVolume", 5, 0x4610, 255, 0, Factor(127), 22050},
        {"AGivenFrequency", 10, 0x4610, 200, 11025, Factor(200), 11025},
        {"PitchDoubles", 10, 0x4612, 255, 2000, Factor(255), 44100},
        {"SecondPitchHasItsOwnBase", 10, 0x4648, 255, 2000, Factor(255), 44200},
        {"HalfPitch", 5, 0x4612, 100, 500, Factor(50), 11025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NextWindow();
        gSetSeLevel(c.level);
        ScriptAssembler a;
        if (c.opcode == 0x4648) {
            a.Op(c.opcode, {Imm(0), Imm(7), Imm(c.volume), Imm(c.rateOperand)});
        } else {
            a.Op(c.opcode, {Imm(7), Imm(c.volume), Imm(c.rateOperand)});
        }
        Run(a);
        auto* slot = Effect(7);
        ASSERT_NE(slot, nullptr);
        EXPECT_FLOAT_EQ(slot->mVolume, c.factor);
        ASSERT_TRUE(slot->mPlayer);
        EXPECT_EQ(slot->mPlayer->mRate, c.rate);
    }
}

TEST_F(SoundCommands, EffectsStopByNumberAndAll) {
    ScriptAssembler a;
    a.Op(0x4610, {Imm(7), Imm(255), Imm(0)}).Op(0x4610, {Imm(8), Imm(255), Imm(0)}).Op(0x4618, {Imm(7), Imm(0), Imm(10)});
    Run(a);
    EXPECT_EQ(Effect(7), nullptr);
    EXPECT_NE(Effect(8), nullptr);
    ScriptAssembler b;
    b.Op(0x461d);
    Run(b);
    EXPECT_EQ(Effect(8), nullptr);
    // An id the table lacks plays nothing.
    ScriptAssembler c;
    c.Op(0x4610, {Imm(99), Imm(255), Imm(0)});
    Run(c);
    EXPECT_EQ(Effect(99), nullptr);
}

// 0x4604 waits while the loaded music is not ready, then plays it; the
// commands after it run only then.
TEST_F(SoundCommands, PlayWhenReadyWaitsForTheMusicToLoad) {
    ScriptAssembler a;
    // The effect after the wait shows when the script has gone on.
    a.Op(0x4600, {Imm(5)}).Op(0x4604, {Imm(5), Imm(0)}).Op(0x4610, {Imm(8), Imm(255), Imm(0)});
    Run(a);
    EXPECT_EQ(g_SoundLevels.mStoredNumber, 5);
    // The music's data is read on the file thread, which may finish before
    // the command runs on a quick machine: the wait is seen while it loads.
    if (gIsBgmLoading() == 1) {
        EXPECT_EQ(Effect(8), nullptr) << "the command after the wait has not run";
        EXPECT_EQ(g_CurrentBgmId, 0);
        gRunDrawCallbacks();
        EXPECT_EQ(Effect(8), nullptr) << "still waiting until a game frame";
    }
    ASSERT_TRUE(GameFrameUntil([] {
        gRunDrawCallbacks();
        return Effect(8) != nullptr;
    }));
    EXPECT_EQ(gIsBgmLoading(), 0);
    EXPECT_EQ(g_CurrentBgmId, 5);
    EXPECT_EQ(PendingOrCurrentMusic(), 5u);
    // Volume 0 plays at volume 1.
    EXPECT_EQ(g_SoundLevels.mBgmVolume, 1);
}

TEST_F(SoundCommands, MusicPlayStopAndVolume) {
    ScriptAssembler a;
    a.Op(0x4606, {Imm(16), Imm(0)});
    Run(a);
    EXPECT_EQ(g_CurrentBgmId, 16);
    EXPECT_EQ(g_SoundLevels.mBgmVolume, 1) << "volume 0 plays at 1";
    ScriptAssembler b;
    b.Op(0x4608, {Imm(128), Imm(0)});
    Run(b);
    EXPECT_EQ(g_SoundLevels.mBgmVolume, 128);
    EXPECT_EQ(g_CurrentBgmId, -1) << "a volume set at once forgets the current music";
    ScriptAssembler c;
    c.Op(0x4606, {Imm(0), Imm(90)});
    Run(c);
    EXPECT_EQ(g_CurrentBgmId, 0) << "id 0 stops the music";
    gSetHeldValue(7);
    ScriptAssembler d;
    d.Op(0x460c, {Imm(3)});
    Run(d);
    EXPECT_EQ(gGetHeldValue(), -1);
}

TEST_F(SoundCommands, MessageVoicesThroughTheirChannel) {
    gSetMsgLevel(8);
    ScriptAssembler a;
    a.Op(0x4620, {Imm(1), Imm(13)});
    Run(a);
    ASSERT_TRUE(g_SoundMsg->mRecords[1]);
    EXPECT_EQ(g_SoundMsg->mRecords[1]->mNumber, 13u);
    ASSERT_TRUE(WaitFor([] { return g_SoundMsg->isReady(1); }));
    ScriptAssembler b;
    b.Op(0x4626, {Imm(1), Imm(127), Imm(0)});
    Run(b);
    ASSERT_TRUE(g_SoundMsg->mRecords[1]->mPlayer) << "the requested line starts";
    // 127 at level 8 is 101, at the line's own 50 %.
    EXPECT_NEAR(g_SoundMsg->mRecords[1]->mPlayer->mCurrentLevel[0].load(), Level(51), 1.0f / 255);
    ScriptAssembler c;
    c.Op(0x4624, {Imm(1)});
    Run(c);
    EXPECT_FALSE(g_SoundMsg->mRecords[1]);
    // Starting a channel that holds no line does nothing.
    ScriptAssembler d;
    d.Op(0x4626, {Imm(0), Imm(127), Imm(0)});
    Run(d);
    EXPECT_FALSE(g_SoundMsg->mRecords[0]);
}

// The story music: the base slot (2) falls back by the story flags until
// the player may set it (flag 3701); flags 1300 and 1400 choose slots 3 and
// 4, which have no fallback; play 0 only resolves.
TEST_F(SoundCommands, StoryMusicFollowsTheStoryFlags) {
    const struct {
        const char* name;
        std::vector<int32_t> flags;
        int32_t play;
        int32_t bgm;
    } cases[] = {
        {"early in the story", {}, 1, 1},
        {"after flag 399", {399}, 1, 103},
        {"play 0 changes nothing", {399}, 0, 0},
        {"flag 1300 reads slot 3", {399, 1300}, 1, 0},
        {"flag 1400 reads slot 4", {1400}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_CurrentBgmId = 0;
        ScriptAssembler a;
        a.Op(0x4650, {Imm(c.play), Imm(90)});
        RunWithFlags(a, c.flags);
        EXPECT_EQ(g_CurrentBgmId, c.bgm);
    }
}

// The crew music: on the random floors the selected saved crew's (16 when
// it has none); elsewhere the working crew's when it is the player's ship,
// else 13.
TEST_F(SoundCommands, CrewMusicComesFromTheCrews) {
    const struct {
        const char* name;
        bool randomFloor;
        uint8_t savedBgm;
        uint16_t workingKind;
        uint8_t workingBgm;
        int32_t bgm;
    } cases[] = {
        {"random floor: the saved crew's", true, 22, kOwnCrewKind, 31, 22},
        {"random floor, a crew without music", true, 0, kOwnCrewKind, 31, 16},
        {"the player's ship", false, 22, kOwnCrewKind, 31, 31},
        {"another crew's ship", false, 22, 5, 31, 13},
    };
    const uint8_t selected = g_SelectedCrewIndex;
    const uint8_t savedBgm = g_GameWork.pirates[1].mBgm;
    const uint16_t workingKind = g_FloorPirateCrewA.mKind;
    const uint8_t workingBgm = g_FloorPirateCrewA.mBgm;
    g_SelectedCrewIndex = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_GameWork.pirates[1].mBgm = c.savedBgm;
        g_FloorPirateCrewA.mKind = c.workingKind;
        g_FloorPirateCrewA.mBgm = c.workingBgm;
        ScriptAssembler a;
        a.Op(0x4642, {Imm(0)});
        RunWithFlags(a, c.randomFloor ? std::vector<int32_t>{3430} : std::vector<int32_t>{});
        EXPECT_EQ(g_CurrentBgmId, c.bgm);
        EXPECT_EQ(g_SoundLevels.mBgmVolume, 1) << "volume 0 plays at 1";
    }
    g_SelectedCrewIndex = selected;
    g_GameWork.pirates[1].mBgm = savedBgm;
    g_FloorPirateCrewA.mKind = workingKind;
    g_FloorPirateCrewA.mBgm = workingBgm;
}

// A character's voice: kind = code / 10000, actor = code % 10000; the voice
// key is the class row's model number plus the record's variation.
class CharacterVoices : public SoundCommands {
protected:
    void SetUp() override {
        SoundCommands::SetUp();
        if (HasFatalFailure()) return;
        fixtures::RowBytes voiced = fixtures::ClassRow(2010);
        voiced.u16(kCharDatModelNumber, 7);
        member_ = fixtures::MakePlainMember({voiced, fixtures::ClassRow(2020)});
        g_CharacterDat.mCount = 2;
        g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(member_.data() + 4);
        record_.mClear();
        record_.classId = 2010;
        record_.variant = 3;
        clsCharacter& unit = g_BattleUnits[7];
        unit.mActive = 1;
        unit.mRecord = &record_;
    }
    std::vector<uint8_t> member_;
    stcCharaRecord record_;
};

TEST_F(CharacterVoices, KindAndActorComeFromTheCode) {
    gSetVoiceLevel(10);
    ScriptAssembler a;
    a.Op(0x4632, {Imm(30007), Imm(255)});
    Run(a);
    auto* voice = Voice(1003);
    ASSERT_NE(voice, nullptr) << "kind 3 of key 7 + 3";
    EXPECT_FLOAT_EQ(voice->mVolume, Factor(255));
}

TEST_F(CharacterVoices, NoClassOrNoRowPlaysNothing) {
    struct Case {
        const char* name;
        uint16_t classId;
    } cases[] = {{"ClassZero", 0}, {"ClassWithoutARow", 2030}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record_.classId = c.classId;
        ScriptAssembler a;
        a.Op(0x4632, {Imm(30007), Imm(255)}).Op(0x4636, {Imm(30007), Imm(0), Imm(255)});
        Run(a);
        for (int32_t k = 0; k < 12; ++k) EXPECT_EQ(Voice(1000 + k), nullptr) << k;
    }
}

// The linked character lends its voice; one whose class is 0 or has no row
// has none to lend and nothing plays; without its record the character's
// own voice plays.
TEST_F(CharacterVoices, LinkedCharactersLendTheirVoice) {
    g_GameWork.roster[5].mClear();
    g_GameWork.roster[5].classId = 2010;
    g_GameWork.roster[5].variant = 2;  // key 7 + 2 = 9: no voice of that key
    record_.linkActive = 1;
    record_.linkPartner[0] = 5;
    struct Case {
        const char* name;
        uint16_t linkedClass;
        int16_t linked;
        int32_t expected;  // the voice that plays, 0 none
    } cases[] = {
        {"ClassZeroPlaysNothing", 0, 5, 0},
        {"ClassWithoutARowPlaysNothing", 2030, 5, 0},
        {"NoRecordKeepsTheOwnVoice", 2010, -1, 1004},
        {"TheLinkedKeyHasNoRecording", 2010, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NextWindow();
        g_SoundVoice->reset();
        g_GameWork.roster[5].classId = c.linkedClass;
        record_.linkPartner[0] = c.linked;
        ScriptAssembler a;
        a.Op(0x4636, {Imm(40007), Imm(1), Imm(255)});
        Run(a);
        for (int32_t k = 0; k < 12; ++k) {
            EXPECT_EQ(Voice(1000 + k) != nullptr, 1000 + k == c.expected) << k;
        }
    }
    // The linked character of key 10 lends kind 4.
    NextWindow();
    g_SoundVoice->reset();
    g_GameWork.roster[5].classId = 2010;
    g_GameWork.roster[5].variant = 3;
    record_.variant = 0;
    record_.linkPartner[0] = 5;
    ScriptAssembler b;
    b.Op(0x4636, {Imm(40007), Imm(1), Imm(255)});
    Run(b);
    EXPECT_NE(Voice(1004), nullptr);
}

TEST_F(CharacterVoices, KindsAboveElevenPlayNothing) {
    ScriptAssembler a;
    a.Op(0x4632, {Imm(120007), Imm(255)});
    Run(a);
    for (int32_t k = 0; k < 12; ++k) EXPECT_EQ(Voice(1000 + k), nullptr) << k;
}

TEST_F(CharacterVoices, SelectedCharactersUseTheirOwnVoice) {
    ScriptAssembler a;
    a.Op(0x4636, {Imm(50007), Imm(0), Imm(255)});
    Run(a);
    EXPECT_NE(Voice(1005), nullptr);
}

}  // namespace

// The music list's setting slots: a track set in a slot plays where the
// story music asks for that slot, and a slot set to the random row plays the
// one track of the random pool; a music change marks its track heard.
TEST_F(SoundCommands, TheStoryMusicPlaysTheSlotsTrackAndAChangeMarksItHeard) {
    std::vector<uint8_t> music = fixtures::MakePlainMember(
        {fixtures::MusicListRow({0, 16, 0, "sixteen", "", 3}), fixtures::MusicListRow({0, 120, 0, "random", "", 4}),
         fixtures::MusicListRow({0, 5, 0, "five", "", 5})});
    ASSERT_TRUE(gBindDataBase(&g_MusicDat, music.data(), music.size(), "music.dat"));
    uint8_t* flags = gMusicFlagByte(0);
    std::memset(flags, 0, kMusicFlagCount);
    const uint32_t kept[3] = {gGetMusicSlot(2), gGetMusicSlot(3), gGetMusicSlot(4)};
    gSetMusicSlot(3, 16);
    gSetMusicSlot(2, 120);
    flags[5] = kMusicHeard | kMusicBought;
    const struct {
        const char* name;
        std::vector<int32_t> flags;
        int32_t bgm;
    } cases[] = {{"flag 1300: slot 3", {1300}, 16}, {"flag 3701: slot 2, the random row", {3701}, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_CurrentBgmId = 0;
        ScriptAssembler a;
        a.Op(0x4650, {Imm(1), Imm(90)});
        RunWithFlags(a, c.flags);
        EXPECT_EQ(g_CurrentBgmId, c.bgm);
    }
    EXPECT_EQ(flags[3], kMusicHeard) << "track 16 started: heard";
    ScriptAssembler b;
    b.Op(0x4606, {Imm(0), Imm(90)});
    Run(b);
    EXPECT_EQ(flags[4], 0) << "no track";
    for (int32_t i = 0; i < 3; ++i) gSetMusicSlot(2 + i, kept[i]);
    std::memset(flags, 0, kMusicFlagCount);
    g_MusicDat.mClear();
}
