// The start-up task driven frame by frame over the sample Data/ folder: the
// start-up items one a frame, the wait for the load queue, the 10 fade
// frames, the final frame and the hand-over to the title; the pulsing
// Nowloading sprite; a start-up file that cannot be read ends the program.

#include "game/add/pc/game_boot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "anm/anm_file.h"
#include "core/byte_order.h"
#include "core/system_frame.h"
#include "file/file_mgr.h"
#include "game/add/pc/game_main.h"
#include "game/add/pc/pc_status_layouts.h"
#include "game/add/system/load/loadqueue/font_manager.h"
#include "game/add/system/load/loadqueue/loadqueue.h"
#include "game/add/system/load/loadqueue/pc_tables.h"
#include "game/add/system/load/loadqueue/resource_registry.h"
#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/loading/startup_loader.h"
#include "game/rt560e/game/noresidentobjmanager/noresidentobjmanager.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/randommap/item_symbols.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/script/effects/particle_manager.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/loadeffecttable/loadeffecttable.h"
#include "game/rt560e/system/name_entry_tables.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/task.h"
#include "game/wrap/tisk/sound/tov_sound.h"
#include "game/wrap/tisk/sound/tov_sound_se.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "game/wrap/tisk/utility/tov_utility_font.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "tests/file/file_system_fixture.h"
#include "game/rt560e/game/database/database_tables.h"
#include "tests/fixtures/environment.h"
#include "tests/fixtures/sample_data.h"
#include "tests/game/add/pc/game_settings_scope.h"

namespace {

int64_t g_BootNow = 0;
int64_t BootClock() { return g_BootNow; }

// What one frame of the boot left behind.
struct BootFrame {
    int32_t itemsDone;
    bool queueBusy;
    int32_t fadeTarget;
    float fadeFramesLeft;
    int32_t pulseAlpha;
    int32_t pendingTask;
    int32_t scriptCount;       // scripts parsed
    bool startupAnimeLoaded;  // the start-up's animation file in its slot
};

class GameBootTest : public filetest::FileSystemTest {
protected:
    void SetUp() override {
        start();
        ASSERT_TRUE(fixtures::WriteSampleData(std::filesystem::current_path()));
        g_QuitRequested.store(false);
        g_QuitExitCode.store(0);
        g_BootNow = 5000000;
        gSetGameFrameClock(BootClock);
        gSetStartupClock(BootClock);
        gGameInit();
        gSetLanguageInfo(gGetLanguageInfo(), 0);
    }
    void TearDown() override {
        gGameTerm();
        // The start-up's fade to black is the title's to lift; the tests
        // after this one start from a clear screen.
        gStartFade(0, 1);
        // The backdrop's draws go back to off, as before the boot's final frame.
        g_Bg.mEnabled = 0;
        // The game texts the final frame bound stay bound for the run; the
        // tests after this one start before any are read.
        g_GameText.mRelease();
        gSetStartupClock(nullptr);
        gSetGameFrameClock(nullptr);
        g_QuitRequested.store(false);
        g_QuitExitCode.store(0);
        stop();
    }

    pc_test::GameSettingsScope settings;

    static BootFrame Frame() {
        g_BootNow += 16667;
        gGameLoopPass();
        return {gGetStartupItemsDone(), g_LoadQueueMgr != nullptr && g_LoadQueueMgr->mIsAnyQueued(),
                gGetFadeTarget(), g_ScreenFade.mFramesLeft, gGetStartupPulseAlpha(), gGetPendingTaskId(),
                script.ScriptCount, g_AnimeFileTables[2].mFindEntry(fixtures::kSampleStartupAnimeId) != nullptr};
    }

    // The opening hands over to the boot; the boot's frames until it asks for
    // another task (at most `limit`).
    static std::vector<BootFrame> RunBoot(int limit = 3000) {
        std::vector<BootFrame> frames;
        if (ChangeTask(TASK_STARTUP_LOAD) != 0) return frames;
        Frame();  // the switch is applied at the frame's end
        // That frame was the opening's first: its logos begin on black. The
        // start-up here follows at once, on a clear screen.
        gStartFade(0, 1);
        while (static_cast<int>(frames.size()) < limit) {
            frames.push_back(Frame());
            if (frames.back().pendingTask != TASK_STARTUP_LOAD) break;
            // Reads the items and the queue issued finish before the next poll.
            UpdateFile();
        }
        return frames;
    }
};

TEST_F(GameBootTest, TheBootStepsItsItemsWaitsFadesForTenFramesAndHandsOverToTheTitle) {
    testing::internal::CaptureStderr();
    const std::vector<BootFrame> frames = RunBoot();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(frames.empty());
    ASSERT_EQ(frames.back().pendingTask, TASK_TITLE) << err;
    EXPECT_FALSE(gStartupFailed()) << err;
    // The archives the start-up holds open for later screens are in the
    // sample data, and open.
    EXPECT_EQ(err.find("startup: pack"), std::string::npos) << err;
    EXPECT_EQ(err.find("mappack: archive"), std::string::npos) << err;
    // The start pack's three object files load.
    EXPECT_EQ(err.find("startup: 3D object"), std::string::npos) << err;
    EXPECT_FALSE(g_QuitRequested.load());

    // One item a frame at most, each over three frames at the least.
    size_t lastItemFrame = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_LE(frames[i].itemsDone - frames[i - 1].itemsDone, 1) << "frame " << i;
        if (frames[i].itemsDone > frames[i - 1].itemsDone) lastItemFrame = i;
    }
    EXPECT_EQ(frames.back().itemsDone, gGetStartupItemCount());
    EXPECT_GE(lastItemFrame + 1, static_cast<size_t>(3 * gGetStartupItemCount()));

    // The fade to black starts once every item has finished and the queue is
    // empty; ten fade frames, then the final frame hands over.
    size_t fadeStart = 0;
    while (fadeStart < frames.size() && frames[fadeStart].fadeTarget != 255) ++fadeStart;
    ASSERT_LT(fadeStart, frames.size());
    EXPECT_GE(fadeStart, lastItemFrame);
    EXPECT_FALSE(frames[fadeStart].queueBusy);
    EXPECT_EQ(frames.size() - fadeStart, static_cast<size_t>(kStartupFadeOutFrames + 1));
    for (size_t i = fadeStart; i + 1 < frames.size(); ++i) EXPECT_EQ(frames[i].pendingTask, TASK_STARTUP_LOAD);

    // The final frame set the game up: the game texts of the language are
    // bound, the on-demand model manager holds the object pack.
    EXPECT_STREQ(gGetText(50090), "Sample hero");
    // The database pack's tables are bound: the class rows (the leader's,
    // the sortie's enemies', the facility keeper's, the assembly's
    // newcomer's, the town's resident's and the two geo symbols'), the item
    // and skill rows.
    EXPECT_EQ(g_CharacterDat.mCount, 7);
    EXPECT_NE(g_ItemDat.mFindRow(fixtures::kSampleItemId), nullptr);
    EXPECT_NE(g_MagicDat.mFindRow(fixtures::kSampleSkillId), nullptr);
    // Every other table is in the pack and bound, and so are the PC tables
    // (the interface parts and the effect list among them).
    EXPECT_EQ(err.find("database:"), std::string::npos) << err;
    EXPECT_EQ(err.find("left empty"), std::string::npos) << err;
    // The shared texture pack's window frames are registered as textures 8
    // and 9.
    ASSERT_NE(g_ResourceRegistry, nullptr);
    EXPECT_NE(g_ResourceRegistry->mGetTexture(8), nullptr);
    EXPECT_NE(g_ResourceRegistry->mGetTexture(9), nullptr);
    // Every picture the start-up reads is there: the shared pack's (the
    // status picture, 0), the English pack's (the system picture, 18), the
    // face pictures and the save icons.
    EXPECT_EQ(err.find("its images are left out"), std::string::npos) << err;
    EXPECT_EQ(err.find("load: image"), std::string::npos) << err;
    EXPECT_NE(g_ResourceRegistry->mGetTexture(0), nullptr);
    EXPECT_NE(g_ResourceRegistry->mGetTexture(18), nullptr);
    // The six sound tables are read and bound.
    EXPECT_EQ(err.find("Data/SOUND/"), std::string::npos) << err;
    ASSERT_NE(g_PcTables, nullptr);
    EXPECT_NE(g_PcTables->mBgm.mFind(fixtures::kSampleSoundId), nullptr);
    EXPECT_NE(g_PcTables->mSe.mFind(fixtures::kSampleSoundId), nullptr);
    for (const auto* table : {&g_PcTables->mMsgJp, &g_PcTables->mMsgEn}) {
        EXPECT_NE(table->mFind(fixtures::kSampleSoundId), nullptr);
    }
    for (const auto* table : {&g_PcTables->mVoiceJp, &g_PcTables->mVoiceEn}) {
        EXPECT_NE(table->mFind(fixtures::kSampleSoundId), nullptr);
    }
    EXPECT_NE(g_PcTables->mTextureInfo.mFind(fixtures::kSampleInterfacePartId), nullptr);
    // The four fonts are read: each language's glyph table is there.
    EXPECT_EQ(err.find("font pack"), std::string::npos) << err;
    ASSERT_NE(g_FontManager, nullptr);
    for (uint32_t language : {0u, 3u, 4u, 5u}) {
        EXPECT_TRUE(g_FontManager->mGetFont()->mHasTable(tovFontSlotOfLanguage(language))) << language;
    }
    EXPECT_EQ(g_PcTables->mAnimeInfo.mCount, 1);
    EXPECT_EQ(g_Bg.mEnabled, 1);
    ASSERT_NE(g_NoResidentObjMgr, nullptr);
    EXPECT_NE(gGetNoResidentArchive(), nullptr);
}

// The resident data of the sample folder loads whole, none of it reported
// and left out: the four resident animation banks in their slots, the map
// parts, both item symbol sets, a block of each ship part kind, the sound
// banks mounted, the effect bank read and the effect banks the start-up
// decodes in their rows.
TEST_F(GameBootTest, TheResidentBanksPartsSymbolsAndSoundBanksOfTheSampleDataLoad) {
    int32_t shipBlocksBefore[kShipKindCount];
    for (int32_t k = 0; k < kShipKindCount; ++k) shipBlocksBefore[k] = g_PirateShip.mKindBlockCount[k];
    testing::internal::CaptureStderr();
    const std::vector<BootFrame> frames = RunBoot();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(frames.empty());
    ASSERT_EQ(frames.back().pendingTask, TASK_TITLE) << err;
    for (const char* message : {"startup: animation", "startup: \"", "startup: map parts", "startup: ship part",
                                "ship part pack", "startup: item symbols", "item symbols \"", "startup: no ",
                                "sound: "}) {
        EXPECT_EQ(err.find(message), std::string::npos) << message << "\n" << err;
    }

    const int32_t slots[] = {1240, 1241, 1242, 0};
    for (size_t i = 0; i < std::size(slots); ++i) {
        EXPECT_NE(g_AnimeFileTables[slots[i]].mFindEntry(fixtures::kSampleResidentAnimes[i].id), nullptr)
            << fixtures::kSampleResidentAnimes[i].file;
    }
    EXPECT_NE(anmFindEntry(9013), nullptr) << "the map editor's status icons, resident with the first bank";
    const uint8_t* part = g_HexMap.mPartRecord(0);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(static_cast<int32_t>(Zant::Core::ReadU32(part + 16)), fixtures::kSampleMapPartId);
    EXPECT_EQ(g_HexMap.mPartRecord(1), nullptr);
    for (const stcItemSymbolSet& set : g_FloorModelLists) EXPECT_EQ(set.mDataCount, 1);
    for (int32_t k = 0; k < kShipKindCount; ++k) {
        EXPECT_EQ(g_PirateShip.mKindBlockCount[k], shipBlocksBefore[k] + 1) << "ship part kind " << k;
    }

    ASSERT_NE(g_FileMgr, nullptr);
    for (const char* name : {"BGM_001.qbsd", "Jp/MSG_00001.qbsd", "En/MSG_00001.qbsd", "Jp/1/VOICE_00001.qbsd",
                             "En/1/VOICE_00001.qbsd"}) {
        EXPECT_GT(g_FileMgr->getFileSize(name, g_FileMgr->packDevice()), 0u) << name;
    }
    ASSERT_NE(g_SoundSE, nullptr);
    EXPECT_EQ(g_SoundSE->mBank.count(static_cast<uint32_t>(fixtures::kSampleSoundId)), 1u);

    // Each effect bank the start-up decodes is read from the language's
    // effect pack, unpacked into its own row as a resident bank, and its
    // model found; a bank the start-up only reads stays undecoded.
    for (int16_t bank : fixtures::kSampleEffectBanks) {
        const clsLoadEffectTable::stcDataBank& data = g_LoadEffectTable.mBank(bank);
        EXPECT_EQ(data.mLoaded, 1) << "effect bank " << bank;
        EXPECT_NE(data.mDecoded, nullptr) << "effect bank " << bank;
        EXPECT_EQ(data.mRow, kEffectRowBase + bank) << "effect bank " << bank;
        EXPECT_EQ(data.mMode, 1) << "effect bank " << bank;
        const stcEffectModelRef model = g_LoadEffectTable.mFindModel(bank);
        EXPECT_EQ(model.mFound, 1) << "effect bank " << bank;
        EXPECT_EQ(model.mRow, kEffectRowBase + bank) << "effect bank " << bank;
        EXPECT_NE(gGetModelRowRecord(kEffectRowBase + bank), nullptr) << "effect bank " << bank;
    }
    EXPECT_EQ(g_LoadEffectTable.mBank(0).mLoaded, 0);
    EXPECT_EQ(g_LoadEffectTable.mFindModel(0).mFound, 0);
}

// The start-up's texture slots hold the pool's textures; the shut-down gives
// them back and empties the slots (and the particles' texture) before the
// pool goes, so no screen drawn after it meets a texture of the old pool.
TEST_F(GameBootTest, TheShutDownEmptiesTheStartupTextureSlots) {
    const std::vector<BootFrame> frames = RunBoot();
    ASSERT_FALSE(frames.empty());
    ASSERT_EQ(frames.back().pendingTask, TASK_TITLE);
    EXPECT_NE(g_Sys1ZttTexture, nullptr);
    EXPECT_NE(g_DimensionTextures[3], nullptr);
    EXPECT_NE(gGetParticleManager().mTexture, nullptr);
    gGameTerm();
    std::vector<clsTovTexture*> slots = {g_MinistryMapTexture, g_EditTexWfTexture,   g_Sys1ZttTexture,
                                         g_PanelTexture,       g_ParticleTexture,    g_WeatherPicTexture,
                                         g_PartsStatusTexture, g_EventAreaTexture};
    for (clsTovTexture* const* group : {g_MapWfTextures, g_WorldMapTextures, g_DimensionTextures}) {
        slots.insert(slots.end(), group, group + 4);
    }
    for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i], nullptr) << "slot " << i;
    EXPECT_EQ(gGetParticleManager().mTexture, nullptr);
    gGameInit();
}

TEST_F(GameBootTest, TheFortyFrameFadeStartsWhenTheEffectTablesEnd) {
    const std::vector<BootFrame> frames = RunBoot();
    ASSERT_FALSE(frames.empty());
    // No long fade runs until the fourth item (the effect tables) ends; on
    // that frame a fade to level 0 over 40 frames starts.
    size_t fourth = 0;
    while (fourth < frames.size() && frames[fourth].itemsDone < 4) {
        EXPECT_LT(frames[fourth].fadeFramesLeft, 30.0f) << "frame " << fourth;
        ++fourth;
    }
    ASSERT_LT(fourth, frames.size());
    EXPECT_EQ(frames[fourth].fadeTarget, 0);
    EXPECT_GE(frames[fourth].fadeFramesLeft, 39.0f);
    EXPECT_LE(frames[fourth].fadeFramesLeft, 40.0f);
}

TEST_F(GameBootTest, TheSpritePulsesFromFortyUpward) {
    const std::vector<BootFrame> frames = RunBoot(3);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].pulseAlpha, 42);
    EXPECT_EQ(frames[1].pulseAlpha, 45);
    EXPECT_EQ(frames[2].pulseAlpha, 48);
    EXPECT_NE(gGetNowloadingTexture(), nullptr);
}

// What the start-up keeps for the run and what it sets up on its last frame:
// the name-entry pages of the text language from the first frame, the
// start-up's animation file until the last, the script data parsed on the
// last frame only (not as its load ends), the status page, the music state,
// the screens' volumes and the random-floor state with its default names from
// the texts just bound; the script data goes at shut-down.
TEST_F(GameBootTest, TheLastFrameParsesTheScriptDataAndSetsUpTheRunsState) {
    g_StatusPage = 3;
    g_SurvivalWork.mSubMode = 2;
    g_SurvivalWork.mScore = 40;
    std::strcpy(g_SurvivalWork.mModeNames[0], "stale");
    std::strcpy(g_SurvivalWork.mModeText, "stale");
    g_DefaultBgmVolume = g_DefaultSeVolume = 0;
    g_BgmChange.mNext = 12;
    g_BgmChange.mPending = 1;
    g_SoundLevels.mStoredNumber = 77;
    g_SoundLevels.mBgmPosition = 500;
    g_DelayedSe[0] = {30, 9};
    std::memset(g_NameEntryPageLabels, 0, sizeof g_NameEntryPageLabels);

    testing::internal::CaptureStderr();
    const std::vector<BootFrame> frames = RunBoot();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_GE(frames.size(), 2u);
    ASSERT_EQ(frames.back().pendingTask, TASK_TITLE) << err;

    EXPECT_TRUE(frames.front().startupAnimeLoaded) << err;
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
        EXPECT_EQ(frames[i].scriptCount, 0) << "frame " << i << ": parsed before the last frame";
        EXPECT_TRUE(frames[i].startupAnimeLoaded) << "frame " << i;
    }
    EXPECT_EQ(frames.back().scriptCount, fixtures::kSampleScriptCount);
    EXPECT_FALSE(frames.back().startupAnimeLoaded) << "the last frame unloads the slot";
    EXPECT_STREQ(g_NameEntryPageLabels[0], "English");
    EXPECT_STREQ(g_NameEntryPageLabels[3], "Icon");

    EXPECT_EQ(g_StatusPage, 1);
    EXPECT_EQ(g_DefaultBgmVolume, 90);
    EXPECT_EQ(g_DefaultSeVolume, 115);
    EXPECT_EQ(g_BgmChange.mPending, 0);
    EXPECT_EQ(g_BgmChange.mNext, 0);
    EXPECT_EQ(g_DelayedSe[0].mNumber, 0);
    EXPECT_EQ(g_SoundLevels.mStoredNumber, 0);
    EXPECT_EQ(g_SoundLevels.mBgmPosition, 0);

    EXPECT_EQ(g_SurvivalWork.mSubMode, kSurvivalNoMode);
    EXPECT_EQ(g_SurvivalWork.mScore, 0);
    EXPECT_STREQ(g_SurvivalWork.mModeNames[0], "Sample hero");
    EXPECT_STREQ(g_SurvivalWork.mModeNames[4], "Sample pirate 4");
    EXPECT_STREQ(g_SurvivalWork.mModeText, "Sample pirate 5");

    ASSERT_NE(script.mScriptData, nullptr);
    gGameTerm();
    EXPECT_EQ(script.mScriptData, nullptr) << "the shut-down gives the script data back";
    EXPECT_EQ(script.mTalkData, nullptr);
    EXPECT_EQ(script.ScriptCount, 0);
    gGameInit();
}

int64_t g_SeedClock = 0;
int64_t SeedClock() { return g_SeedClock; }

// The final frame seeds the runtime's generator and the game's from one read
// of the start-up's clock (the game's draws then go on through the new game's
// set-up); the runtime's next number is the first of that seed.
TEST_F(GameBootTest, TheFinalFrameSeedsTheGeneratorsFromTheStartupClock) {
    for (int64_t clock : {int64_t{0x12345678}, int64_t{0x7700000042}}) {
        g_SeedClock = clock;
        gSetStartupClock(SeedClock);
        const std::vector<BootFrame> frames = RunBoot();
        ASSERT_FALSE(frames.empty());
        ASSERT_EQ(frames.back().pendingTask, TASK_TITLE);
        const int drawn = std::rand();
        std::srand(static_cast<unsigned>(static_cast<uint32_t>(clock)));
        EXPECT_EQ(drawn, std::rand()) << clock;
        gGameTerm();
        gGameInit();
    }
}

// The start-up's developer lines, each behind its trace switch: its timings
// under ZANT_TRACE_FRAMES, its items' marks and its hand-over under
// ZANT_TRACE_LIFECYCLE, none in a plain run.
struct BootTraceCase {
    const char* name;
    const char* frames;
    const char* lifecycle;
    std::vector<std::string> shown;
};

class GameBootTraceTest : public GameBootTest, public testing::WithParamInterface<BootTraceCase> {};

TEST_P(GameBootTraceTest, TheStartUpsDeveloperLinesWaitForTheirSwitch) {
    const fixtures::ScopedEnv frames("ZANT_TRACE_FRAMES", GetParam().frames);
    const fixtures::ScopedEnv lifecycle("ZANT_TRACE_LIFECYCLE", GetParam().lifecycle);
    testing::internal::CaptureStderr();
    const std::vector<BootFrame> booted = RunBoot();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(booted.empty());
    ASSERT_EQ(booted.back().pendingTask, TASK_TITLE) << err;
    for (const char* line : {"start.dat start", "start.dat , ", "not draw time = ", "Fulltime = ", "startup: over",
                             "anime load start", "effect load end", "3DOject Load End"}) {
        const bool shown = std::find(GetParam().shown.begin(), GetParam().shown.end(), line) != GetParam().shown.end();
        EXPECT_EQ(err.find(line) != std::string::npos, shown) << line << "\n" << err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Switches, GameBootTraceTest,
    testing::Values(BootTraceCase{"plain", nullptr, nullptr, {}},
                    BootTraceCase{"frames", "1", nullptr, {"start.dat start", "start.dat , ", "not draw time = ", "Fulltime = "}},
                    BootTraceCase{"lifecycle", nullptr, "1",
                                  {"startup: over", "anime load start", "effect load end", "3DOject Load End"}}),
    [](const testing::TestParamInfo<BootTraceCase>& info) { return std::string(info.param.name); });

struct MissingFileCase {
    const char* removed;
    const char* named;
};

class GameBootMissingFileTest : public GameBootTest, public testing::WithParamInterface<MissingFileCase> {};

TEST_P(GameBootMissingFileTest, AStartUpFileThatCannotBeReadEndsTheProgramWithItsName) {
    std::filesystem::remove(GetParam().removed);
    testing::internal::CaptureStderr();
    const std::vector<BootFrame> frames = RunBoot(400);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(gStartupFailed()) << err;
    EXPECT_TRUE(g_QuitRequested.load());
    EXPECT_EQ(g_QuitExitCode.load(), kQuitExitFailure);
    EXPECT_NE(err.find(GetParam().named), std::string::npos) << err;
    EXPECT_NE(err.find("Error"), std::string::npos) << err;
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().pendingTask, TASK_STARTUP_LOAD);
}

INSTANTIATE_TEST_SUITE_P(Files, GameBootMissingFileTest,
                         testing::Values(MissingFileCase{"Data/DATA/NOWLOADING.dat", "Nowloading.qbtx"},
                                         MissingFileCase{"Data/DATA/EN/EN_GameString.dat", "EN_GameString.dat"}));

}  // namespace
