#include "game/add/pc/game_main.h"
#include "game/rt560e/game/battle/battle_entry.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/task/facility/enhancement_room.h"
#include "game/rt560e/task/facility/committee_screen.h"
#include "game/rt560e/task/facility/item_shop.h"
#include "game/rt560e/task/facility/music_list.h"
#include "game/rt560e/task/facility/one_time_shop.h"
#include "game/rt560e/task/facility/cheat_shop.h"
#include "game/rt560e/task/facility/colour_variant.h"
#include "game/rt560e/task/facility/family_look.h"
#include "game/rt560e/task/facility/facility_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <iterator>

#include "game/rt560e/game/noresidentobjmanager/noresidentobjmanager.h"

#include <string>
#include <vector>

#include "anm/tovanm.h"
#include "core/system_frame.h"
#include "core/task.h"
#include "game/add/pc/effect_popups.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/trophy.h"
#include "game/add/system/load/loadqueue/loadqueue.h"
#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/add/task/savetask/save_screens.h"
#include "game/add/task/window_form.h"
#include "game/rt560e/game/script/system/system_commands.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/environmental/environmental.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/character/unit/item_world_units.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/battle/field/battle_results.h"
#include "game/rt560e/game/gamefuncs/squad.h"
#include "game/rt560e/task/battle/battle_end_flow.h"
#include "game/rt560e/task/battle/pirate_arrival.h"
#include "game/rt560e/task/facility/services/facility_services.h"
#include "game/rt560e/task/facility/skill_facility.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/loading/startup_loader.h"
#include "game/rt560e/system/model_effect_pool.h"
#include "game/rt560e/game/script/effects/particle_manager.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/frame_meter.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/task/menu/chara_world_entry.h"
#include "game/rt560e/task/menu/survival_entry.h"
#include "game/rt560e/task/opening/opening.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_shader.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "file/file_mgr.h"
#include "gra/gra_frame_allocator.h"
#include "gra/gra_frame_heap.h"
#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/pirate_rows.h"
#include "tests/fixtures/sample_data.h"
#include "tests/fixtures/script_writer.h"
#include "tests/fixtures/talk_writer.h"
#include "tests/fixtures/map_pack_writer.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/fixtures/wait.h"
#include "tests/game/add/pc/game_settings_scope.h"

namespace {

// The injected clock: the test moves it before each frame.
int64_t g_Now = 0;
int64_t TestClock() { return g_Now; }

// Game flags and options the frame step reads.
constexpr int32_t kFlagSkipOff = 2208;
constexpr int32_t kFlagSkipOn = 2207;
constexpr int32_t kFlagTasksWhileLoading = 2071;
constexpr int32_t kFlagEventFastForwardable = 3599;  // the script stand-in's source of the byte
constexpr int32_t kOptionButtonMode = 19;
constexpr int32_t kOptionStrength = 20;

// The test's screen tasks: each call is logged ("A0": task A with
// first-call flag 0), and a task may ask for a switch on a given call.
std::vector<std::string> g_Log;
std::vector<int32_t> g_Answers;

constexpr int32_t kTaskA = 4;
constexpr int32_t kTaskB = 6;
constexpr int32_t kTaskC = 12;
constexpr int32_t kUnregistered = 3;

void EndHookB(int32_t value) { g_Log.push_back("endB" + std::to_string(value)); }

void TaskA(int32_t firstCall) {
    g_Log.push_back("A" + std::to_string(firstCall));
    // Leaves for B on its second call.
    if (firstCall == 1) g_Answers.push_back(ChangeTask(kTaskB));
}

int32_t g_TaskBCalls = 0;
void TaskB(int32_t firstCall) {
    g_Log.push_back("B" + std::to_string(firstCall));
    if (firstCall == 0) {
        g_TaskBCalls = 0;
        SetTaskEndHook(EndHookB);
    }
    ++g_TaskBCalls;
    // Asks for a task that is not there, then for C.
    if (g_TaskBCalls == 2) g_Answers.push_back(ChangeTask(kUnregistered));
    if (g_TaskBCalls == 3) g_Answers.push_back(ChangeTask(kTaskC));
}

void TaskC(int32_t firstCall) { g_Log.push_back("C" + std::to_string(firstCall)); }

// The game runs in a folder of its own over the sample data, with the file
// system started as the engine starts it.
class GameMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fixtures::WriteSampleData(folder.path()));
        const FileInitParams params = {64, 1, 4, 1, nullptr};
        InitFile(&params);
        g_QuitRequested.store(false);
        g_QuitExitCode.store(0);
        g_Now = 1000000;
        gSetGameFrameClock(TestClock);
        gClearGameFlags();
        g_EventSkipAvailable = 0;
        gSetOption(kOptionButtonMode, 0);
        gSetOption(kOptionStrength, 0);
        gSetButtonHeld(g_CancelButton, false);
        gBgSetLoading(false);
        gSetGamePaused(0);
        gRequestFrameFreeze(0);
        gGameInit();
        g_Log.clear();
        g_Answers.clear();
    }
    void TearDown() override {
        gGameTerm();
        // A boot that reached its fade to black leaves the screen covered:
        // the tests after it start from a clear screen.
        gStartFade(0, 0);
        // The backdrop's draws go back to off, as before the boot's final frame.
        g_Bg.mEnabled = 0;
        // The game texts the final frame bound stay bound for the run; the
        // tests after this one start before any are read.
        g_GameText.mRelease();
        // So do the database tables a start-up load bound.
        gClearDatabaseTables();
        gSetGameFrameClock(nullptr);
        gClearGameFlags();
        gRequestFrameFreeze(0);
        gLatchFrameFreeze();
        gSetButtonHeld(g_CancelButton, false);
        g_QuitRequested.store(false);
        g_QuitExitCode.store(0);
        TermFile();
    }

    fixtures::TempFolder folder;
    fixtures::CurrentFolder current{folder.path()};

    // Made with the fixture, before the game starts.
    pc_test::GameSettingsScope settings;

    // The test's tasks in place of the game's, A current.
    static void UseTestTasks() {
        gResetTasks();
        ASSERT_EQ(RegisterTask(kTaskA, TaskA), 0);
        ASSERT_EQ(RegisterTask(kTaskB, TaskB), 0);
        ASSERT_EQ(RegisterTask(kTaskC, TaskC), 0);
        ASSERT_EQ(StartTask(kTaskA), 0);
    }

    // One loop pass whose frame took `microseconds`; true when its drawing
    // was skipped.
    static bool Frame(int64_t microseconds = kGameFrameBudgetMicroseconds) {
        g_Now += microseconds;
        gGameLoopPass();
        return tovIsDrawSkipped();
    }

    // The skip pattern of `count` frames: 'S' skipped, 'D' drawn.
    static std::string Frames(int count, int64_t microseconds = kGameFrameBudgetMicroseconds) {
        std::string pattern;
        for (int i = 0; i < count; ++i) pattern += Frame(microseconds) ? 'S' : 'D';
        return pattern;
    }

    // Runs a first frame (in which flags give the skip permission), then
    // frames until one is drawn: the first frame with permission is skipped,
    // as the boot's lag, measured from 0, is far behind.
    static void UntilDrawn() {
        Frame();
        for (int i = 0; i < 10 && Frame(); ++i) {
        }
    }
};

// --- The game's start ---------------------------------------------------------

TEST_F(GameMainTest, InitRegistersTheScreenTasksAndStartsTheOpening) {
    // The save screens (23, 24, 25) are registered last, so the base menu's
    // save and delete-save entries lead there.
    const int32_t expected[] = {1,  2,  4,  5,  6,  7,  8,  9,  10, 11, 15, 16, 13, 26, 12, 14, 52, 27, 37, 38,
                                39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 53, 54, 57, 55, 23, 24, 25};
    constexpr int32_t kRegistered = static_cast<int32_t>(std::size(expected));
    for (int32_t i = 0; i < kTaskTableSize; ++i) {
        const int32_t id = i < kRegistered ? expected[i] : -1;
        EXPECT_EQ(g_TaskTable.mEntries[i].mId, id) << i;
        EXPECT_EQ(g_TaskTable.mEntries[i].mFunction != nullptr, i < kRegistered) << i;
    }
    g_FieldMenuState.mSubSet = 1;
    gFieldSystemWindowEntries();
    EXPECT_EQ(g_FieldMenuState.mSubEnabled[0], 1);
    EXPECT_EQ(g_FieldMenuState.mSubEnabled[1], 1);
    g_FieldMenuState = {};
    EXPECT_EQ(gGetCurrentTaskId(), TASK_OPENING);
    EXPECT_EQ(gGetPendingTaskId(), -1);
    EXPECT_EQ(g_TaskTable.mFirstCall, 0);
    EXPECT_EQ(gGetOpeningNextTask(), TASK_STARTUP_LOAD);
    EXPECT_EQ(gIsFrameSkipAllowed(), 0);
    EXPECT_FALSE(tovIsFastForward());
    EXPECT_EQ(gGetGameFrameTiming().mLag, 0);
    EXPECT_NE(g_GfxContext, nullptr);
    ASSERT_NE(g_LoadQueueMgr, nullptr);
    EXPECT_EQ(g_LoadQueueMgr->mMaxFinishPerUpdate, 5);
    ASSERT_NE(g_WindowForms, nullptr);
    EXPECT_EQ(g_WindowForms->mCount, 0);
    EXPECT_STREQ(gGetLanguageInfo()->mFolder, "Data/DATA/EN/");
}

TEST_F(GameMainTest, TheBootTasksFirstFrameQueuesTheStartUpLoadProgramAndTheLoopRunsItToItsEnd) {
    // The opening hands over to the boot at the end of a frame.
    ASSERT_EQ(ChangeTask(TASK_STARTUP_LOAD), 0);
    Frame();
    EXPECT_FALSE(g_LoadQueueMgr->mIsAnyQueued());
    testing::internal::CaptureStderr();
    Frame();
    EXPECT_TRUE(g_LoadQueueMgr->mIsRingBusy(1));
    int frames = 1;
    // The sample data holds no database, texture or sound files: each of
    // those finishes with its message and the program still reaches its end.
    while (g_LoadQueueMgr->mIsAnyQueued() && frames < 600) {
        Frame();
        UpdateFile();
        ++frames;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(g_LoadQueueMgr->mIsAnyQueued()) << err;
    EXPECT_EQ(g_LoadQueueMgr->mFreeCount, kLoadQueueSlotCount);
    EXPECT_EQ(g_LoadQueueMgr->mMaxFinishPerUpdate, 5);
    // The boot made the on-demand model manager over the object pack.
    ASSERT_NE(g_NoResidentObjMgr, nullptr);
    EXPECT_NE(gGetNoResidentArchive(), nullptr);
    EXPECT_FALSE(g_QuitRequested.load()) << err;
}

TEST_F(GameMainTest, WithoutTheNowloadingImageTheBootEndsTheProgramAtItsFirstFrame) {
    std::filesystem::remove("Data/DATA/NOWLOADING.dat");
    ASSERT_EQ(ChangeTask(TASK_STARTUP_LOAD), 0);
    Frame();
    testing::internal::CaptureStderr();
    Frame();
    Frame();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(g_QuitRequested.load());
    EXPECT_EQ(g_QuitExitCode.load(), kQuitExitFailure);
    EXPECT_NE(err.find("\"Nowloading.qbtx\" in \"Data/DATA/NOWLOADING.dat\" could not be read"), std::string::npos)
        << err;
    // Nothing else was started.
    EXPECT_FALSE(g_LoadQueueMgr->mIsAnyQueued());
    EXPECT_EQ(gGetStartupItemsDone(), 0);
    EXPECT_EQ(gGetCurrentTaskId(), TASK_STARTUP_LOAD);
}

TEST_F(GameMainTest, TheBootStepsOneStartUpItemAFrameUntilTheLastHasFinished) {
    ASSERT_EQ(ChangeTask(TASK_STARTUP_LOAD), 0);
    Frame();
    EXPECT_EQ(gGetStartupItemsDone(), 0);
    testing::internal::CaptureStderr();
    int frames = 0;
    int32_t done = 0;
    while (done < gGetStartupItemCount() && frames < 600) {
        Frame();
        UpdateFile();
        ++frames;
        const int32_t now = gGetStartupItemsDone();
        // An item takes a frame to start, one or more to poll and one to finish.
        EXPECT_LE(now - done, 1);
        done = now;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(done, gGetStartupItemCount()) << err;
    EXPECT_GE(frames, 3 * gGetStartupItemCount());
}

TEST_F(GameMainTest, FromTheBootsEndTheParticlesStepEachFrameUnlessPaused) {
    ASSERT_EQ(ChangeTask(TASK_STARTUP_LOAD), 0);
    testing::internal::CaptureStderr();
    for (int frames = 0; gGetCurrentTaskId() != TASK_TITLE && frames < 800; ++frames) {
        Frame();
        UpdateFile();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(gGetCurrentTaskId(), TASK_TITLE) << err;
    // The boot made the particle manager and gave it the particle texture.
    stcParticleManager& m = gGetParticleManager();
    EXPECT_EQ(m.mEmitterCount, kParticleEmitterCount);
    EXPECT_EQ(m.mPlayerCount, kParticlePlayerCount);
    EXPECT_EQ(m.mTexture, g_ParticleTexture);
    stcParticleEmitter* e = m.mGetEmitter(0);
    e->Active = 1;
    e->TimeStep = 1.0f;
    clsParticlePlayer* p = m.mFindPlayer(-1);
    p->mStart(&m, e, 4);
    p->mLife = 10;
    m.mAdvanceRing(p);
    Frame();
    EXPECT_FLOAT_EQ(p->mTime, 1.0f);
    gSetGamePaused(1);
    Frame();
    EXPECT_FLOAT_EQ(p->mTime, 1.0f) << "paused: the player stands still";
    gSetGamePaused(0);
    Frame();
    EXPECT_FLOAT_EQ(p->mTime, 2.0f);
    m.mClearAll();
}

TEST_F(GameMainTest, EachFrameStepsTheBackdropsGradientFade) {
    UseTestTasks();
    const int32_t black[4] = {0, 0, 0, 128};
    gBgSetGradientColours(black, black, black, black);
    const int32_t grey[4][4] = {{128, 0, 0, 128}, {128, 0, 0, 128}, {128, 0, 0, 128}, {128, 0, 0, 128}};
    gBgStartGradientFade(grey, 4);
    std::vector<int32_t> reds;
    for (int i = 0; i < 4; ++i) {
        Frame();
        reds.push_back(g_Bg.mGradient[0][0]);
    }
    EXPECT_EQ(reds, (std::vector<int32_t>{32, 64, 96, 128}));
    gBgInit();
}

// The scripts' open-facility command with types 110 and 180 enters the save
// and the delete screen through the program's task table; each is made on
// its first frame and released when the game moves on.
TEST_F(GameMainTest, TheOpenFacilityCommandEntersTheSaveAndDeleteScreens) {
    struct Case {
        short type;
        int32_t task;
        const clsSaveSlotScreen* (*screen)();
    };
    const Case cases[] = {
        {110, TASK_SAVE_GAME, []() -> const clsSaveSlotScreen* { return g_SaveTask; }},
        {180, TASK_DELETE_SAVE, []() -> const clsSaveSlotScreen* { return g_DeleteTask; }},
    };
    // From a screen of the game's own in place of the opening, the program's
    // task table as it is.
    g_TaskTable.mCurrentFunction = nullptr;
    ASSERT_EQ(StartTask(TASK_TITLE), 0);
    Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Script::SystemHandlers::OpenFacility(nullptr, nullptr, c.type), 1);
        Frame();
        EXPECT_EQ(gGetCurrentTaskId(), c.task);
        Frame();
        EXPECT_NE(c.screen(), nullptr);
        ChangeTask(TASK_TITLE);
        Frame();
        EXPECT_EQ(c.screen(), nullptr);
    }
}

// The open-facility command with types 200, 170 and 300 enters the
// survival-attack entry, the character-world entry and the event-scene field
// through the program's task table; the survival entry is reset by the
// command, the character-world entry by its first frame.
TEST_F(GameMainTest, TheOpenFacilityCommandEntersTheEntryScreensAndTheEventScene) {
    const struct {
        short type;
        int32_t task;
    } cases[] = {{200, TASK_ROSTER_SELECT}, {170, TASK_ROSTER_SKILL_SCREEN}, {300, TASK_FIELD_OVERLAY}};
    g_TaskTable.mCurrentFunction = nullptr;
    ASSERT_EQ(StartTask(TASK_TITLE), 0);
    Frame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        gSurvivalEntryGetState()->mMode = kSurvivalEntryLeft;
        gCharaWorldEntryGetState()->mMode = kCharaWorldTalk;
        EXPECT_EQ(Script::SystemHandlers::OpenFacility(nullptr, nullptr, c.type), 1);
        if (c.type == 200) {
            EXPECT_EQ(gSurvivalEntryGetState()->mMode, kSurvivalEntryMenu);
        }
        Frame();
        EXPECT_EQ(gGetCurrentTaskId(), c.task);
        Frame();
        if (c.type == 170) {
            EXPECT_EQ(gCharaWorldEntryGetState()->mMode, kCharaWorldMenu);
        }
        ChangeTask(TASK_TITLE);
        Frame();
    }
}

// The open-facility command with types 1500 and 120 enters the squad
// selection and the spell and skill facility through the program's task
// table; the squad selection's first frame resets the squad, which switches
// squad mode on.
TEST_F(GameMainTest, TheOpenFacilityCommandEntersTheSquadSelectionAndTheSkillFacility) {
    const struct {
        short type;
        int32_t task;
    } cases[] = {{1500, TASK_SQUAD_SELECT}, {120, TASK_SKILL_FACILITY}};
    g_TaskTable.mCurrentFunction = nullptr;
    ASSERT_EQ(StartTask(TASK_TITLE), 0);
    Frame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        gGetSquad()->mState = kSquadDone;
        g_SkillFacility.mState = 0;
        g_SkillFacility.mMenuCount = 0;
        gClearGameFlag(8611);
        EXPECT_EQ(Script::SystemHandlers::OpenFacility(nullptr, nullptr, c.type), 1);
        Frame();
        EXPECT_EQ(gGetCurrentTaskId(), c.task);
        Frame();
        if (c.type == 1500) {
            EXPECT_EQ(gGetSquad()->mState, kSquadTopMenu);
            EXPECT_NE(gCheckGameFlag(8611), 0);
        } else {
            EXPECT_EQ(g_SkillFacility.mState, 1) << "the facility's first frame shows its menu";
            EXPECT_GE(g_SkillFacility.mMenuCount, 2);
        }
        ChangeTask(TASK_TITLE);
        Frame();
    }
    gClearGameFlag(8611);
}

// The open-facility command with the types of the colour variant, family
// look, committee, item exchange, save icon and one-time shops, cheat shop
// and enhancement room enters each through the program's task table, and
// each screen's first frame runs its own set-up. The enhancement room opened
// from a random-floor room offers that room's kind.
TEST_F(GameMainTest, TheOpenFacilityCommandEntersTheShopsAndTheEnhancementRoom) {
    const struct {
        short type;
        int32_t task;
    } cases[] = {{140, TASK_FACILITY_VARIANT}, {150, TASK_CLASS_LIST},     {260, TASK_CLASS_PRICE_LIST},
                 {160, TASK_COMMITTEE},        {190, TASK_ITEM_EXCHANGE},  {210, TASK_SAVE_ICON_SELECT},
                 {220, TASK_ONE_TIME_SHOP},    {310, TASK_CHEAT_SHOP}};
    const uint8_t room = g_CurrentRoomId;
    g_TaskTable.mCurrentFunction = nullptr;
    ASSERT_EQ(StartTask(TASK_TITLE), 0);
    Frame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // A random floor's room, as the floor's set-up leaves it; the screens'
        // states as no first frame leaves them.
        g_CurrentRoomId = 83;
        gClearGameFlag(9007);
        g_EnhancementRoom.mState = 9;
        g_CommitteeScreen.mState = 9;
        g_ColourVariant.mState = 9;
        g_FamilyLook.mState = 9;
        g_OneTimeShop.mState = 9;
        gCheatShop().mState = 9;
        EXPECT_EQ(Script::SystemHandlers::OpenFacility(nullptr, nullptr, c.type), 1);
        Frame();
        EXPECT_EQ(gGetCurrentTaskId(), c.task);
        Frame();
        switch (c.type) {
            case 140:
                EXPECT_EQ(g_EnhancementRoom.mState, 1) << "the room's set-up ran";
                EXPECT_EQ(g_EnhancementRoom.mMenuCount, 1);
                EXPECT_EQ(g_EnhancementRoom.mMenuKinds[0], 3) << "room 83 offers kind 3";
                break;
            case 150: EXPECT_EQ(g_ColourVariant.mState, 1) << "the lists built"; break;
            case 260: EXPECT_EQ(g_FamilyLook.mState, 1) << "the list built"; break;
            case 160: EXPECT_EQ(g_CommitteeScreen.mState, 1); break;
            case 210: EXPECT_EQ(gCheckGameFlag(9007), 1) << "the shop's entry unlocks icon 7"; break;
            case 220: EXPECT_EQ(g_OneTimeShop.mState, 0); break;
            case 310: EXPECT_EQ(gCheatShop().mState, 0); break;
            default: break;
        }
        ChangeTask(TASK_TITLE);
        Frame();
    }
    g_CurrentRoomId = room;
}

// A random floor's end picks the next room from room.dat and starts the
// room's script: a room of kind 83, whose script opens screen 140, enters
// the enhancement room through the program's task table with the room's
// kind (3) on its menu; nothing but the floor's end set the room.
TEST_F(GameMainTest, ARandomFloorsRoomOpensTheEnhancementRoomOfItsKind) {
    constexpr uint32_t kRoomScript = 3000083;
    std::vector<uint8_t> rooms = fixtures::MakePlainMember({fixtures::RoomRow(kRoomScript, 83, {}, 1)});
    ASSERT_TRUE(gBindDataBase(&g_RoomDat, rooms.data(), rooms.size(), "room.dat"));
    const std::vector<uint8_t> dat = fixtures::WriteScriptDat(
        {{kRoomScript, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(140)}).End().Bytes()}});
    const std::vector<uint8_t> talk = fixtures::WriteTalkDat({});
    ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), static_cast<int32_t>(talk.size())));
    std::memcpy(script.mScriptData, dat.data(), dat.size());
    std::memcpy(script.mTalkData, talk.data(), talk.size());
    script.mLoadData();
    const uint8_t keptRoom = g_CurrentRoomId;
    const stcFloorCrews keptCrews = g_FloorCrews;
    const int32_t keptGain = g_PendingLevelGain;
    g_CurrentRoomId = 0;
    g_TaskTable.mCurrentFunction = nullptr;
    ASSERT_EQ(StartTask(TASK_TITLE), 0);
    Frame();
    // The floor's kind-2 room event with the pending level counter at 8
    // asks for the room its byte names.
    g_BattleWork.roomEventKind = 2;
    g_PendingLevelGain = 8;
    g_FloorCrews.mRoomByte = 83;
    g_EnhancementRoom.mState = 9;
    gEndScriptPhase();
    EXPECT_EQ(g_CurrentRoomId, 83) << "the room the floor's end chose";
    Frame();
    EXPECT_EQ(gGetCurrentTaskId(), TASK_FACILITY_VARIANT) << "the room's script opened screen 140";
    Frame();
    EXPECT_EQ(g_EnhancementRoom.mState, 1);
    ASSERT_EQ(g_EnhancementRoom.mMenuCount, 1);
    EXPECT_EQ(g_EnhancementRoom.mMenuKinds[0], 3) << "room 83 offers kind 3";
    ChangeTask(TASK_TITLE);
    Frame();
    g_CurrentRoomId = keptRoom;
    g_FloorCrews = keptCrews;
    g_PendingLevelGain = keptGain;
    g_BattleWork.roomEventKind = 0;
    gResetScripts();
    script.mFreeData();
    g_RoomDat.mClear();
}

// --- Tasks in the frame ---------------------------------------------------------

TEST_F(GameMainTest, TasksRunOnceAFrameAndSwitchAtTheFramesEnd) {
    UseTestTasks();
    for (int i = 0; i < 7; ++i) Frame();
    // A leaves on its second call; B's first call gets 0; the unknown id is
    // refused without calling B's end hook, and the hook runs when C is
    // asked for.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"A0", "A1", "B0", "B1", "B1", "endB0", "C0", "C1"}));
    EXPECT_EQ(g_Answers, (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(gGetCurrentTaskId(), kTaskC);
}

// A draw buffer and packet queue for a test that runs without graphics;
// whatever the presentation layer already has is kept.
class PacketScene {
public:
    PacketScene() {
        if (!g_GraFrameHeap) g_GraFrameHeap = mHeap = new Zant::Gra::CGraFrameHeap(4, 8);
        if (!g_GraFrameAllocator) g_GraFrameAllocator = mAllocator = new Zant::Gra::CGraFrameAllocator(1, 1);
        if (!g_DrawPacketManager) mOwnsManager = tovCreateDrawPacketManager(nullptr) == 0;
    }
    ~PacketScene() {
        if (mOwnsManager) tovDestroyDrawPacketManager();
        if (mAllocator) {
            g_GraFrameAllocator = nullptr;
            delete mAllocator;
        }
        if (mHeap) {
            g_GraFrameHeap = nullptr;
            delete mHeap;
        }
    }
    PacketScene(const PacketScene&) = delete;
    PacketScene& operator=(const PacketScene&) = delete;

private:
    Zant::Gra::CGraFrameHeap* mHeap = nullptr;
    Zant::Gra::CGraFrameAllocator* mAllocator = nullptr;
    bool mOwnsManager = false;
};

TEST_F(GameMainTest, FrozenFrameShowsBlackInPlaceOfTheTask) {
    PacketScene scene;
    UseTestTasks();
    Frame();
    EXPECT_EQ(tovGetLastScenePacketCount(), 0);
    // The frame latches the request made before it.
    gRequestFrameFreeze(1);
    const uint32_t playFrames = g_PlayTime.mTotalFrames;
    Frame();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"A0"}));
    // One black rectangle, the only packet of the frame.
    EXPECT_EQ(tovGetLastScenePacketCount(), 1);
    EXPECT_EQ(g_PlayTime.mTotalFrames, playFrames + 1);
    // A frozen frame counts as paused.
    EXPECT_TRUE(anmIsPaused());
    gRequestFrameFreeze(0);
    Frame();
    Frame();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"A0", "A1", "B0"}));
}

TEST_F(GameMainTest, LoadingBackgroundStopsTasksUnlessFlag2071IsSet) {
    UseTestTasks();
    gBgSetLoading(true);
    const uint32_t playFrames = g_PlayTime.mTotalFrames;
    Frame();
    Frame();
    EXPECT_TRUE(g_Log.empty());
    // The play time still advances.
    EXPECT_EQ(g_PlayTime.mTotalFrames, playFrames + 2);
    gPutGameFlag(kFlagTasksWhileLoading, 1);
    Frame();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"A0"}));
    gBgSetLoading(false);
}

TEST_F(GameMainTest, PauseLeavesTasksRunningAndPausesTheAnimations) {
    UseTestTasks();
    gSetGamePaused(1);
    Frame();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"A0"}));
    EXPECT_TRUE(anmIsPaused());
    EXPECT_FALSE(tovIs3DAnimationEnabled());
    gSetGamePaused(0);
    Frame();
    EXPECT_FALSE(anmIsPaused());
}

TEST_F(GameMainTest, TheWeatherStepsEachFrameUnlessPausedOrABackgroundLoads) {
    UseTestTasks();
    gAllocEnvParticles(&g_EnvLayers, kEnvParticlesPerLayer);
    gSetEnvMapSize(&g_EnvLayers, 10, 10);
    gSetEnvPreset(&g_EnvLayers, 0, 2, 1.0f, 1.0f, 1.57f, 20, 20, 3, 24);
    const stcEnvParticle* particles = g_EnvLayers.mLayers[0].mParticles;
    const auto falling = [particles] {
        int32_t n = 0;
        for (int32_t i = 0; i < kEnvParticlesPerLayer; ++i) n += particles[i].mAge != 0 ? 1 : 0;
        return n;
    };
    Frame();
    EXPECT_EQ(falling(), 1);
    gSetGamePaused(1);
    Frame();
    EXPECT_EQ(falling(), 1);
    EXPECT_EQ(particles[0].mAge, 1) << "paused: the flake stands still";
    gSetGamePaused(0);
    gBgSetLoading(true);
    Frame();
    EXPECT_EQ(falling(), 1);
    gBgSetLoading(false);
    Frame();
    EXPECT_EQ(falling(), 2);
    EXPECT_EQ(particles[0].mAge, 2);
    gAllocEnvParticles(&g_EnvLayers, 0);
}

// --- Frame timing ---------------------------------------------------------------

TEST_F(GameMainTest, LaggingFramesSkipEveryThirdDrawing) {
    gSetFrameSkipAllowed(1);
    // The first frame measures from 0: far behind, so it is skipped. Then at
    // 20,000 us a frame the lag grows by 3,334 and passes 10,000 every third
    // frame.
    EXPECT_EQ(Frames(10, 20000), "SDDSDDSDDS");
    EXPECT_EQ(gGetGameFrameTiming().mLag, 0);
}

TEST_F(GameMainTest, OneStallSkipsOneDrawingAndIsNotMadeUp) {
    gSetFrameSkipAllowed(1);
    UntilDrawn();
    EXPECT_EQ(Frames(3), "DDD");
    EXPECT_EQ(Frame(100000 + kGameFrameBudgetMicroseconds), true);
    EXPECT_EQ(Frames(3), "DDD");
    // Two stalls in a row: at most one skip in a row, and the lag is reset
    // even when the second is drawn.
    EXPECT_EQ(Frame(100000), true);
    EXPECT_EQ(Frame(100000), false);
    EXPECT_EQ(gGetGameFrameTiming().mLag, 0);
    // Short frames never pay the lag back.
    EXPECT_EQ(Frames(2, 1000), "DD");
    EXPECT_EQ(gGetGameFrameTiming().mLag, 0);
}

TEST_F(GameMainTest, WithoutPermissionNothingIsSkippedAndFastForwardIsCleared) {
    gPutGameFlag(kFlagSkipOff, 1);
    gSetFrameSkipAllowed(1);  // the flag takes it away in the first frame
    Frame();
    for (int i = 0; i < 5; ++i) {
        tovSetFastForward(1);
        EXPECT_FALSE(Frame(100000));
        EXPECT_FALSE(tovIsFastForward());
    }
    // The lag kept growing meanwhile: the first frame with permission skips.
    gPutGameFlag(kFlagSkipOn, 1);
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(Frame());
}

TEST_F(GameMainTest, FlagsSetThePermissionAnd2207Wins) {
    gPutGameFlag(kFlagSkipOff, 1);
    gPutGameFlag(kFlagSkipOn, 1);
    Frame();
    EXPECT_EQ(gIsFrameSkipAllowed(), 1);
    gPutGameFlag(kFlagSkipOn, 0);
    Frame();
    EXPECT_EQ(gIsFrameSkipAllowed(), 0);
}

// Fast-forward of an event scene: while the cancel button is held, the
// strength option gives the skipped frames in a row before each drawn one.
struct FastForwardCase {
    int32_t strength;
    const char* pattern;
};

class FastForwardTest : public GameMainTest, public ::testing::WithParamInterface<FastForwardCase> {};

TEST_P(FastForwardTest, SkipsUpToTheStrengthThenDrawsOne) {
    gPutGameFlag(kFlagSkipOn, 1);
    gPutGameFlag(kFlagEventFastForwardable, 1);
    gSetOption(kOptionStrength, GetParam().strength);
    gSetButtonHeld(g_CancelButton, true);
    UntilDrawn();
    EXPECT_EQ(Frames(15), GetParam().pattern);
    EXPECT_TRUE(tovIsFastForward());
}

INSTANTIATE_TEST_SUITE_P(Strengths, FastForwardTest,
                         ::testing::Values(FastForwardCase{1, "SSSDSSSDSSSDSSS"},  // three in a row
                                           FastForwardCase{2, "SSSSDSSSSDSSSSD"},  // four
                                           FastForwardCase{0, "SDSDSDSDSDSDSDS"},  // one
                                           FastForwardCase{7, "SDSDSDSDSDSDSDS"}));

TEST_F(GameMainTest, ButtonModeOneFastForwardsWhileTheButtonIsUp) {
    gPutGameFlag(kFlagSkipOn, 1);
    gPutGameFlag(kFlagEventFastForwardable, 1);
    gSetOption(kOptionButtonMode, 1);
    gSetOption(kOptionStrength, 1);
    UntilDrawn();
    EXPECT_EQ(Frames(5), "SSSDS");
    // Pressed: the flag stays set until the next drawn frame clears it.
    gSetButtonHeld(g_CancelButton, true);
    EXPECT_EQ(Frames(6), "SSDDDD");
    EXPECT_FALSE(tovIsFastForward());
}

TEST_F(GameMainTest, NoFastForwardOutsideAFastForwardableEvent) {
    gPutGameFlag(kFlagSkipOn, 1);
    gSetOption(kOptionStrength, 2);
    gSetButtonHeld(g_CancelButton, true);
    UntilDrawn();
    EXPECT_EQ(Frames(6), "DDDDDD");
    // Nor while the frame is frozen: no input is polled.
    gPutGameFlag(kFlagEventFastForwardable, 1);
    gRequestFrameFreeze(1);
    EXPECT_EQ(Frames(6), "DDDDDD");
}

TEST_F(GameMainTest, SkippedFramesArePublishedEverySixtyFrames) {
    gSetFrameSkipAllowed(1);
    // 59 frames: the boot skip and 19 lag skips so far, not yet published.
    Frames(59, 20000);
    EXPECT_EQ(g_SkippedFramesPer60, 0);
    Frame(20000);
    EXPECT_EQ(g_SkippedFramesPer60, 20);
    EXPECT_EQ(gGetGameFrameTiming().mFramesCounted, 0);
    EXPECT_EQ(gGetGameFrameTiming().mSkippedThisPeriod, 0);
}

// --- The whole loop -------------------------------------------------------------

// An engine task that ends the loop after a number of frames, as closing the
// window does.
class QuitAfter : public Zant::Core::CTask {
public:
    explicit QuitAfter(int frames) : remaining(frames) {}
    void update() override {
        ++seen;
        if (--remaining == 0) g_QuitRequested.store(true);
    }
    int remaining;
    int seen = 0;
};

TEST_F(GameMainTest, MainRunsFramesUntilTheQuitFlagThenShutsTheGameDown) {
    gGameTerm();
    g_TaskMgr = new Zant::Core::CTaskMgr();
    ASSERT_NE(g_TaskMgr, nullptr);
    auto* quit = new QuitAfter(5);
    const uint32_t playFrames = g_PlayTime.mTotalFrames;
    gGameMain();
    // The flag is tested after each pass: the fifth pass is the last.
    EXPECT_EQ(quit->seen, 5);
    EXPECT_EQ(g_PlayTime.mTotalFrames, playFrames + 5);
    // Without a movie player the opening ends at its first pass and hands
    // over to the start-up loader.
    EXPECT_EQ(gGetCurrentTaskId(), TASK_STARTUP_LOAD);
    EXPECT_EQ(g_LoadQueueMgr, nullptr);
    EXPECT_EQ(g_WindowForms, nullptr);
    EXPECT_EQ(g_GfxContext, nullptr);
    delete quit;
    delete g_TaskMgr;
    g_TaskMgr = nullptr;
    gGameInit();  // for the fixture's own shut-down
}

// --- The game's own wiring, nothing faked -------------------------------------

// Each start-up seeds the generators from the clock: two runs of the game do
// not repeat the facings and other fixed draws.
TEST_F(GameMainTest, TwoStartUpsDrawDifferentFixedSequences) {
    auto draws = [] {
        std::vector<uint32_t> out;
        for (int i = 0; i < 16; ++i) out.push_back(gRandFixed(1000000));
        return out;
    };
    const std::vector<uint32_t> first = draws();
    gGameTerm();
    // The clock has moved on by the second start-up.
    const auto before = tovGetTimeMicroseconds();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return tovGetTimeMicroseconds() != before; }));
    gGameInit();
    EXPECT_NE(draws(), first);
}

// An achievement store that records the unlocks in g_Unlocked, empty at first.
std::vector<int32_t> g_Unlocked;
void UseRecordingTrophyStore() {
    static const stcTrophyStore store{[](int32_t key) { g_Unlocked.push_back(key); },
                                      [](int32_t key) {
                                          return std::find(g_Unlocked.begin(), g_Unlocked.end(), key) !=
                                                 g_Unlocked.end();
                                      }};
    gSetTrophyStore(&store);
    g_Unlocked.clear();
}

// The trophies hear the game work: money above 99,999,999 through mAddMoney
// unlocks key 49, the hundredth count of record 22 key 48. The store records
// the unlocks.
TEST_F(GameMainTest, TheGameWorkReportsItsTrophies) {
    UseRecordingTrophyStore();
    g_GameWork.money = 99999998;
    g_GameWork.mAddMoney(1);
    EXPECT_FALSE(gIsTrophyUnlocked(49));
    g_GameWork.mAddMoney(1);
    EXPECT_TRUE(gIsTrophyUnlocked(49));
    g_GameWork.playRecords.counters8[7] = 99;
    g_GameWork.mCountRecord22();
    EXPECT_TRUE(gIsTrophyUnlocked(48));
    gSetTrophyStore(nullptr);
    g_GameWork.money = 0;
    g_GameWork.playRecords.counters8[7] = 0;
}

// A first start: the frames run their trophy checks from the first on, before
// the start-up has bound a table; none of them awards anything.
TEST_F(GameMainTest, AFirstStartsFramesAwardNoTrophyBeforeTheTablesLoad) {
    UseRecordingTrophyStore();
    ASSERT_EQ(g_CharacterDat.mCount, 0u);
    for (int i = 0; i < 150; ++i) Frame();
    EXPECT_EQ(g_Unlocked, std::vector<int32_t>{});
    gSetTrophyStore(nullptr);
}

// The map cursor's camera input holds the mouse while the PC services show an
// effect popup or message window: the start-up installed that query.
TEST_F(GameMainTest, TheCursorSeesTheEffectPopupsOfThePcServices) {
    gResetEffectPopups();
    EXPECT_EQ(gCursorServices().mOpenPopups(), 0);
    gEffectMessageWindow(-1, 164, -1, 2, 3, nullptr, "line 1", "line 2", 0);
    EXPECT_EQ(gCursorServices().mOpenPopups(), 1);
    // The frames run the window to its end: the cursor sees it gone.
    for (int32_t i = 0; i < 4; ++i) gRunDrawCallbacks();
    EXPECT_EQ(g_EffectMessageCount, 0);
    EXPECT_EQ(gCursorServices().mOpenPopups(), 0);
}

// A random floor's object asks the game's on-demand models for its class's
// model on request list 1: the model file of a pack written for the test is
// loaded into the model's row of the program's 3D manager and listed.
TEST_F(GameMainTest, TheSpawnsModelRequestReachesTheOnDemandModels) {
    // The boot's first frame makes the manager.
    ASSERT_EQ(ChangeTask(TASK_STARTUP_LOAD), 0);
    testing::internal::CaptureStderr();
    Frame();
    Frame();
    testing::internal::GetCapturedStderr();
    ASSERT_NE(g_NoResidentObjMgr, nullptr);
    ASSERT_NE(g_Tov3DManager, nullptr);
    const stcNoResidentModel& model = g_NoResidentModels[0];
    std::vector<uint8_t> rows = fixtures::MakePlainMember(
        {fixtures::ClassRow(5100).u16(kCharDatModelNumber, static_cast<uint16_t>(model.mModelId))});
    ASSERT_TRUE(gBindDataBase(&g_CharacterDat, rows.data(), rows.size(), "char.dat"));
    // The file system the model pack is read through (the tests' game runs
    // without one of its own).
    const bool ownFiles = g_FileMgr == nullptr;
    const FileInitParams files = {64, 1, 4, 1, nullptr};
    if (ownFiles) {
        ASSERT_EQ(InitFile(&files), 0);
    }
    fixtures::TempFolder folder;
    fixtures::CurrentFolder inFolder(folder.path());
    fixtures::WriteFileBytes(folder.path() / "OBJ.dat",
                             fixtures::MakeArchive({{model.mFileName, fixtures::WriteObf(fixtures::SmallObfSpec())}}));
    clsFileBasePtr archive(new clsFile_Archive());
    ASSERT_TRUE(archive->mOpen("OBJ.dat"));
    gSetNoResidentArchive(archive.get());
    gSpawnHooks().mRequestClassModel(5100);
    EXPECT_TRUE(g_Tov3DManager->mIsLoaded(model.mModelId));
    EXPECT_TRUE(g_NoResidentObjMgr->mIsLoaded(0));
    EXPECT_EQ(g_NoResidentObjMgr->mGetList(1), std::vector<int32_t>{0});
    g_NoResidentObjMgr->mReleaseAll();
    EXPECT_FALSE(g_Tov3DManager->mIsLoaded(model.mModelId));
    gSetNoResidentArchive(nullptr);
    tovWaitFileIdle(archive.get());
    archive = nullptr;
    if (ownFiles) TermFile();
    g_CharacterDat.mClear();
}

// The model effects stand still in a frame in which an animation bank is
// loading: a running effect whose bank was released under it is freed by
// the first update after the load, not before.
TEST_F(GameMainTest, ModelEffectsStandStillWhileAnAnimationBankLoads) {
    UseTestTasks();
    gResetModelEffects();
    stcModelEffect* effect = &g_ModelEffects[0];
    effect->mInUse = 1;
    effect->mState = 1;
    stcAnimeTableBank* bank = gGetAnimeTableBank(0);
    ASSERT_NE(bank, nullptr);
    bank->mRequest(fixtures::kSampleStartupAnimeId, 1, 0);
    Frame();
    const int32_t index = bank->mFindSlot(fixtures::kSampleStartupAnimeId);
    ASSERT_GE(index, 0);
    ASSERT_EQ(bank->mSlots[index].mState, kAnimeSlotLoading) << "the read started in the frame";
    EXPECT_EQ(effect->mInUse, 1);
    EXPECT_EQ(effect->mState, 1);
    gWaitAnimeTables();
    Frame();
    EXPECT_EQ(effect->mInUse, 0);
    bank->mReleaseById(fixtures::kSampleStartupAnimeId);
    gResetModelEffects();
}

// --- The battle state and the terrain in the running game ----------------------

TEST_F(GameMainTest, TheBootsFirstFrameResetsTheBattleState) {
    g_BattleWork.cursorUnit = 5;
    g_BattleWork.actionCount = 4;
    g_BattleWork.cameraZoomFrames = 3;
    gSetBattlePhaseClear(BATTLE_PHASE_TURN_FLOW);
    ASSERT_EQ(ChangeTask(TASK_STARTUP_LOAD), 0);
    testing::internal::CaptureStderr();
    Frame();
    Frame();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_BattleWork.cursorUnit, 0);
    EXPECT_EQ(g_BattleWork.actionCount, 0);
    EXPECT_EQ(g_BattleWork.cameraZoomFrames, 10);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_TURN_FLOW) << "the phase machine is the battle task's";
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
}

TEST_F(GameMainTest, ATerrainsLightBlockFillsTheScenesFirstLightSlot) {
    fixtures::HexEntry e;
    e.Resize(4, 4);
    for (int i = 0; i < 48; ++i) e.light[size_t(i)] = 0.5f * float(i);
    gClearSceneColorSlot(0);
    const std::vector<uint8_t> bytes = fixtures::MakeHexEntry(e);
    ASSERT_TRUE(g_HexMap.mReadHex(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 0));
    stcSceneLight* slot = gGetSceneColorSlot(0);
    ASSERT_EQ(slot, &g_SceneLights.mSlots[0]) << "slot 0 is set";
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(slot->mPosition[k], 0.5f * float(4 + k));
        EXPECT_EQ(slot->mDirection[k], 0.5f * float(8 + k)) << "vector 2 is the direction";
        EXPECT_EQ(slot->mAmbient[k], 0.5f * float(16 + k));
        EXPECT_EQ(slot->mDiffuse[k], 0.5f * float(20 + k));
        EXPECT_EQ(slot->mSpecular[k], 0.5f * float(24 + k));
        EXPECT_EQ(slot->mViewMatrix[3][k], 0.5f * float(44 + k));
    }
    EXPECT_EQ(slot->mPower, 0.5f * 28);
    EXPECT_EQ(slot->mValue3, 0.5f * 30);
    gClearSceneColorSlot(0);
    g_HexMap.mInit();
}

TEST_F(GameMainTest, TheBattleEntrySetsTheDeployLimitThenCountsTheDeployableMembers) {
    g_DeployLimit = 99;
    g_GameWork.rosterCount = 3;
    for (int32_t i = 0; i < 3; ++i) {
        g_GameWork.roster[i].hp = 10;
        g_GameWork.roster[i].stat[0] = 10;
    }
    auto* map = reinterpret_cast<uint8_t*>(g_GameWork.mGetCurrentMapRecord());
    map[32] = 4;  // property code 4: five may be deployed
    map[127] = 1;
    g_GameWork.g_MapType = 0;
    gResetBattleOnEntry();
    EXPECT_EQ(g_DeployLimit, 5);
    EXPECT_EQ(gGetDeployCount(), 3);
    map[32] = 5;  // code 5: one
    gResetBattleOnEntry();
    EXPECT_EQ(g_DeployLimit, 1);
    EXPECT_EQ(gGetDeployCount(), 1) << "counted under the new limit";
    std::memset(map, 0, sizeof(stcMapRecord));
    for (int32_t i = 0; i < 3; ++i) g_GameWork.roster[i].mClear();
    g_GameWork.rosterCount = 0;
    g_DeployLimit = 0;
}

}  // namespace

// The open-facility command with types 70, 80 and 130 enters the item shop,
// the hospital and the music list through the program's task table; each
// screen's first frame runs its own set-up (the shop rolls its stock and
// offers the lost item back, the music list forgets the track listened to).
TEST_F(GameMainTest, TheOpenFacilityCommandEntersTheShopTheHospitalAndTheMusicList) {
    g_TaskTable.mCurrentFunction = nullptr;
    ASSERT_EQ(StartTask(TASK_TITLE), 0);
    Frame();
    const stcItemWork keptLost = g_LostItem;
    g_LostItem.mClear();
    g_LostItem.itemId = 7;
    g_LostItemRow = -1;
    g_MusicScreen.mListening = 5;
    const struct {
        short type;
        int32_t task;
    } cases[] = {{70, TASK_FACILITY_SCRIPT_MENU}, {80, TASK_HOSPITAL}, {130, TASK_MUSIC_LIST}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Script::SystemHandlers::OpenFacility(nullptr, nullptr, c.type), 1);
        Frame();
        EXPECT_EQ(gGetCurrentTaskId(), c.task);
        Frame();
        EXPECT_EQ(g_FacilityState, 0);
        ChangeTask(TASK_TITLE);
        Frame();
    }
    EXPECT_EQ(g_ShopItemList[g_LostItemRow < 0 ? 0 : g_LostItemRow].itemId, 7);
    EXPECT_EQ(g_MusicScreen.mListening, -1);
    g_LostItem = keptLost;
    for (stcItemWork& e : g_ShopItemList) e.mClear();
    g_GameWork.shopItemCount = 0;
}
