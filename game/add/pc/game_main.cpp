#include "game/add/pc/game_main.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "core/deve_view.h"
#include "core/system_frame.h"
#include "file/file_mgr.h"
#include "framework/gra_util.h"
#include "game/add/settings/anti_alias.h"
#include "game/add/settings/configmanager.h"
#include "game/add/pc/cursor_mouse.h"
#include "game/add/pc/game_boot.h"
#include "game/add/pc/game_hooks.h"
#include "game/add/pc/interface_hooks.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/steam_manager.h"
#include "game/add/pc/trophy.h"
#include "game/add/pc/window_hook.h"
#include "game/add/system/load/loadqueue/loadqueue.h"
#include "game/add/system/load/loadqueue/game_text_file.h"
#include "game/add/system/load/loadqueue/loadqueue_database.h"
#include "game/add/system/load/loadqueue/resource_managers.h"
#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/add/task/savetask/savetask.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/stuffed_roll.h"
#include "game/add/task/window_form.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/character/unit/survival_units.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/cursor/actor_pool.h"
#include "game/rt560e/game/environmental/environmental.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_flow.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/savedata/save_files.h"
#include "game/rt560e/game/loading/startup_loader.h"
#include "game/rt560e/game/noresidentobjmanager/noresidentobjmanager.h"
#include "game/rt560e/game/character/chara_utils.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/system/damage_number_draw.h"
#include "game/rt560e/game/hexmap/dimensionmap.h"
#include "game/rt560e/game/randommap/item_symbols.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/script/effects/effect_object.h"
#include "game/rt560e/game/script/effects/particle_manager.h"
#include "game/rt560e/system/model_effect_pool.h"
#include "game/rt560e/game/script/effects/screen_commands.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/graphics/screen_buffer.h"
#include "game/rt560e/system/arc_motion.h"
#include "game/rt560e/system/config_options.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/frame_meter.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/loadeffecttable/loadeffecttable.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/task.h"
#include "game/wrap/tisk/common/tov_code.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/rt560e/task/assembly/assembly.h"
#include "game/rt560e/task/basefield/base_field.h"
#include "game/rt560e/task/battle/battle.h"
#include "game/rt560e/task/battle/map/mappack/mappack.h"
#include "game/rt560e/task/facility/facility_screens.h"
#include "game/rt560e/task/field/field.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "game/rt560e/task/itemworld/item_world_gate.h"
#include "game/rt560e/task/menu/menu_screens.h"
#include "game/rt560e/task/opening/opening.h"
#include "game/rt560e/task/townedit/town_edit.h"
#include "game/rt560e/task/townedit/pirate_edit.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_shader.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "gra/gra_init.h"
#include "gra/gra_mgr.h"
#include "game/rt560e/game/cursor/title_objects.h"
#include "gramovie/movie.h"
#include "input/input.h"
#include "lumet/lumet.h"
#include "sound/sound.h"
#include "framework/moji_font_scalable.h"
#include "sysutil/save_util.h"
#include "sysutil/sysutil.h"

namespace {

// Drawing is skipped once the lag passes this, at most once in a row.
constexpr int64_t kLagThresholdMicroseconds = 10000;

// Game flags the frame reads.
constexpr int32_t kFlagFrameSkipOff = 2208;
constexpr int32_t kFlagFrameSkipOn = 2207;
constexpr int32_t kFlagTasksWhileLoading = 2071;
constexpr int32_t kFlagFirstNumberedScript = 3501;
constexpr int32_t kNumberedScriptCount = 96;
constexpr int32_t kFirstNumberedScript = 1000001;

// Options the frame reads.
constexpr int32_t kOptionFastForwardButtonMode = 19;  // 1: while the cancel button is up
constexpr int32_t kOptionFastForwardStrength = 20;     // 1: 3 skips in a row, 2: 4, else 1

stcGameFrameTiming g_Timing{};
GameFrameClock g_FrameClock = nullptr;

int64_t FrameNow() { return g_FrameClock ? g_FrameClock() : tovGetTimeMicroseconds(); }

struct TaskRow {
    int32_t id;
    TaskFunction function;
};

// The start-up task's entry.
void GameBootTask(int32_t) { gGameBoot(); }

// The screen tasks in the order of their registration.
constexpr TaskRow kTasks[] = {
    {TASK_STARTUP_LOAD, GameBootTask},
    {TASK_IDLE, gIdleTask},
    {TASK_TITLE, TitleTask},
    {TASK_TITLE_RELOAD, TitleReloadTask},
    {TASK_BATTLE, BattleTask},
    {TASK_BASE_FIELD, gBaseFieldTask},
    {TASK_ASSEMBLY, gAssemblyTask},
    {TASK_ASSEMBLY_SESSION, gAssemblySessionTask},
    {TASK_DUNGEON_SELECT, gDungeonSelectTask},
    {TASK_FACILITY_SCRIPT_MENU, gFacilityScriptMenuTask},
    {TASK_SUBSCREEN_MENU, gSubscreenMenuTask},
    {TASK_ROSTER_SKILL_SCREEN, gRosterSkillScreenTask},
    {TASK_SKILL_FACILITY, gSkillFacilityTask},
    {TASK_EMPTY, gEmptyTask},
    {TASK_HOSPITAL, gHospitalTask},
    {TASK_FIELD_WALK, gFieldWalkTask},
    {TASK_FIELD_SCRIPT, gFieldScriptTask},
    {TASK_OPENING, OpeningTask},
    {TASK_MUSIC_LIST, gMusicListTask},
    {TASK_FACILITY_VARIANT, gEnhancementRoomTask},
    {TASK_CLASS_LIST, gColourVariantTask},
    {TASK_CLASS_PRICE_LIST, gFamilyLookTask},
    {TASK_COMMITTEE, gCommitteeTask},
    {TASK_ITEM_EXCHANGE, gItemExchangeTask},
    {TASK_ROSTER_SELECT, gRosterSelectTask},
    {TASK_SAVE_ICON_SELECT, gSaveIconShopTask},
    {TASK_ONE_TIME_SHOP, gOneTimeShopTask},
    {TASK_ENCYCLOPEDIA, gEncyclopediaTask},
    {TASK_PIRATE_EDIT, PirateEditTask},
    {TASK_MAP_EDIT, MapEditTask},
    {TASK_TOWN_EDIT, TownEditTask},
    {TASK_EVENT_VIEWER_SETUP, gEventViewerSetupTask},
    {TASK_EVENT_VIEWER, gEventViewerTask},
    {TASK_FIELD_OVERLAY, gFieldOverlayTask},
    {TASK_CHEAT_SHOP, gCheatShopTask},
    {TASK_SQUAD_SELECT, gSquadSelectTask},
    {TASK_RETURN_TO_OPENING, gReturnToOpeningTask},
    {TASK_SAVE_GAME, gSaveTaskSaveEntry},
    {TASK_LOAD_GAME, gSaveTaskLoadEntry},
    {TASK_DELETE_SAVE, gSaveTaskDeleteEntry},
};

template <class T>
void Create(T*& object) {
    if (!object) object = new T();
}

template <class T>
void Delete(T*& object) {
    delete object;
    object = nullptr;
}

// Steps 1-3 of the frame: measure the frame against the budget and decide
// whether its drawing is skipped.
void MeasureFrame() {
    gFrameMeterBegin();
    const int64_t now = FrameNow();
    const int64_t overrun = now - g_Timing.mPreviousTime - kGameFrameBudgetMicroseconds;
    g_Timing.mPreviousTime = now;
    // A frame shorter than the budget never pays the lag back.
    if (overrun >= 0) g_Timing.mLag += overrun;

    bool skipped = false;
    if (gIsFrameSkipAllowed()) {
        int64_t threshold = kLagThresholdMicroseconds;
        int32_t maxInRow = 1;
        if (tovIsFastForward()) {
            threshold = -1;
            const int32_t strength = gGetOption(kOptionFastForwardStrength);
            maxInRow = strength == 1 ? 3 : strength == 2 ? 4 : 1;
        }
        if (g_Timing.mLag > threshold) {
            // Reset even when the maximum stops the skip: the lag is never
            // made up.
            g_Timing.mLag = 0;
            if (g_Timing.mSkipsInRow < maxInRow) {
                ++g_Timing.mSkippedThisPeriod;
                ++g_Timing.mSkipsInRow;
                tovSetDrawSkip();
                skipped = true;
            }
        }
    }
    if (!skipped) {
        g_Timing.mSkipsInRow = 0;
        tovSetFastForward(0);
    }

    if (++g_Timing.mFramesCounted == 60) {
        g_SkippedFramesPer60 = g_Timing.mSkippedThisPeriod;
        g_Timing.mFramesCounted = 0;
        g_Timing.mSkippedThisPeriod = 0;
    }
}

// Step 12: the game's per-frame services.
void RunServices() {
    const bool paused = gIsGamePaused();
    if (!paused) {
        gUpdateEnvLayers(&g_EnvLayers);
        for (stcVec4Fade& fade : g_SharedFades) gVec4FadeStep(&fade);
        gStepBgTextureColourFade();
        gUpdateArcMotions();
        gUpdateEffectObjects();
    }
    script.mUpdateTalk();
    if (!gIsFrameFrozen()) {
        gRunDrawCallbacks();
        gFieldFrameHook();
        gFieldOverlayDraw();
        gBattleFrameHook();
    }
    gUpdateWindowForms(g_WindowForms);
    gCheckAllClassesTrophy();
    if (!gIsGamePaused()) {
        gUpdateFade();
        gUpdateBgmChange();
        gUpdateDelayedSe();
        // The flags stay set; the interpreter refuses a number whose script
        // still runs.
        for (int32_t i = 0; i < kNumberedScriptCount; ++i) {
            if (gCheckGameFlag(kFlagFirstNumberedScript + i)) gStartScript(kFirstNumberedScript + i, nullptr);
        }
    }
    gSurvivalTick();
    gUpdateAnimeTables();
    // The model effects stand still in a frame in which an animation bank is
    // still loading.
    if (!gIsAnimeTableLoading()) gUpdateModelEffects();
    gDrawEnvLayers(&g_EnvLayers);
    gUpdateActorPool();
    gUpdateActorPoolDepth();
}

void GameViewport(int32_t rect[4]) {
    stcViewportRect viewport = gGetViewport();
    // Before the first size message none was applied: the back buffer's.
    if ((viewport.mRight <= viewport.mLeft || viewport.mBottom <= viewport.mTop) && g_GraMgr) {
        viewport = gComputeViewport(static_cast<int32_t>(g_GraMgr->windowWidth),
                                    static_cast<int32_t>(g_GraMgr->windowHeight));
    }
    rect[0] = viewport.mLeft;
    rect[1] = viewport.mTop;
    rect[2] = viewport.mRight;
    rect[3] = viewport.mBottom;
}

// What the presentation layer's scene reads of the game: the anti-aliasing
// setting and the options.
const stcTovGameHooks kTovGameHooks = [] {
    stcTovGameHooks hooks{};
    hooks.getGameViewport = GameViewport;
    hooks.placeWindow = gPlaceWindowFromConfig;
    hooks.applyPendingClientSize = gApplyPendingViewport;
    hooks.setAntiAlias = gSetAntiAlias;
    hooks.isAntiAliasOn = gGetAntiAlias;
    hooks.getOption = gGetOption;
    hooks.animeSetRenderer = gAnimeSetRenderer;
    hooks.animeSceneBegin = gAnimeSceneBegin;
    hooks.animeUpdate = gAnimeUpdate;
    return hooks;
}();

}  // namespace

void gGameMain() {
    gGameInit();
    // The frame count, every 60 passes and when the loop ends, so that the
    // frame rate can be followed from outside.
    const bool trace = std::getenv("ZANT_TRACE_FRAMES") != nullptr;
    const int64_t start = tovGetTimeMicroseconds();
    long long passes = 0;
    long long drawn = 0;
    const auto report = [&] {
        const long long elapsed = static_cast<long long>(tovGetTimeMicroseconds() - start);
        std::fprintf(stderr, "frames: %lld passes, %lld drawn at %lld us\n", passes, drawn, elapsed);
    };
    do {
        gGameLoopPass();
        ++passes;
        if (!tovIsDrawSkipped()) ++drawn;
        if (trace && passes % 60 == 0) report();
    } while (!g_QuitRequested.load());
    if (trace) report();
    gGameTerm();
}

void gGameEngineStep() {
    if (g_SteamManager) g_SteamManager->mRunCallbacks();
    UpdateSystemFrame();
    UpdateGra();
    UpdateFile();
    UpdateInput();
    UpdateSound();
    UpdateLumet();
    UpdateMovie();
    UpdateDeveView();
    UpdateGraUtil();
    UpdateSysUtil();
    if (g_LoadQueueMgr) g_LoadQueueMgr->mUpdate();
}

void gGameLoopPass() {
    gGameEngineStep();
    tovFrameBegin();
    gGameFrame();
    tovFrameEnd();
}

void gGameFrame() {
    // The scripts' budget of commands and starts is the frame's.
    gBeginScriptFrame();
    MeasureFrame();
    if (!tovIsDrawSkipped()) tovSceneBegin();
    gLatchFrameFreeze();
    gBgSwapLayers();
    // 2207 wins when both are set; the change counts from the next frame.
    if (gCheckGameFlag(kFlagFrameSkipOff)) gSetFrameSkipAllowed(0);
    if (gCheckGameFlag(kFlagFrameSkipOn)) gSetFrameSkipAllowed(1);
    anmSetPaused(gIsGamePaused());
    anmUpdateAll();

    if (!gIsFrameFrozen()) {
        if (g_PcMouse) g_PcMouse->mUpdate();
        gPollInput();
        if (gIsFrameSkipAllowed() && gIsEventFastForwardable()) {
            const bool held = gIsKeyHeld(g_CancelButton, 0);
            const bool whileUp = gGetOption(kOptionFastForwardButtonMode) == 1;
            // Takes effect at the next frame's skip decision.
            if (whileUp != held) tovSetFastForward(1);
        }
    }
    if (!gIsGamePaused()) gUpdateScreenEffects();

    if (!gBgIsLoading() || gCheckGameFlag(kFlagTasksWhileLoading)) {
        gStepScreenFlash();
        if (gIsFrameFrozen()) {
            tovDrawRect(0, 0, 3.0f / 65536.0f, 960, 544, 0x000000FF, 0xB000, 1, 0);
        } else {
            RunTasks();
        }
    }
    if (!gBgIsLoading()) RunServices();

    gDrawFade();
    anmSetPaused(gIsGamePaused());
    anmDrawAll(g_GameCamera.mGetEasedDistance());
    // Their colour fades are stepped by the battle and base field scenes.
    for (clsDimensionMap& map : g_DimensionMaps) gDrawDimensionMap(&map);
    gDrawScreenEffects();
    gDrawModelEffects();

    if (tovIsDrawSkipped()) {
        tovDropFrame();
    } else {
        tovSceneFlush();
    }
    tov3DManagerFrame();
    gTickPlayTime();
    // A close waits here for the loading tasks to end before the system save.
    gServiceSystemSaveRequest();
}

void gGameInit() {
    // Both generators start from the microsecond clock, a new sequence each
    // run (an input script's seed instead while one is in force).
    gSeedRandForRun(static_cast<int64_t>(tovGetTimeMicroseconds()));
    gResetGameFrameTiming();
    Create(g_GfxContext);

    Create(g_LoadQueueMgr);
    if (g_LoadQueueMgr) g_LoadQueueMgr->mInit();
    Create(g_ResourceRegistry);
    Create(g_FontManager);
    Create(g_AnimeManager);

    gCreateSaveUtilTask();
    Create(g_AutoSave);

    Create(g_MapEdit);
    Create(g_TownEdit);

    if (g_WinTargetSystem) g_WinTargetSystem->addMessageHook({&gWindowMessageHook, nullptr});

    Create(g_ConfigManager);
    if (g_ConfigManager) g_ConfigManager->mInit();
    // The game's options 0-8 are the manager's settings from now on.
    gBindConfigOptions();
    gInitLanguageInfo(gGetLanguageInfo());
    // The system save's defaults are those of the configured text language.
    g_SystemSaveData = stcSystemSaveData(static_cast<uint8_t>(gGetLanguageInfo()->mTextLanguage));
    gInstallFontLanguageQuery();
    if (g_ConfigManager) g_ConfigManager->mReadKeySettings();
    // The game buttons take their repeat delays and pad remaps from the bindings just read.
    gInitGameInput();
    gInstallCursorMouse();
    gInstallWindowChangeHook();
    // Closing the window has the main loop write the system save.
    gSetSystemSaveWriter(gWriteSystemSave);
    if (g_ConfigManager) g_ConfigManager->mTrackWindowSize = 1;

    Create(g_WindowForms);
    gInitWindowForms(g_WindowForms);

    gCreateStuffedRollTask();

    tovSetGameHooks(&kTovGameHooks);
    tovFrameworkInit();
    gInstallAnimeDrawHook();
    gInstallSoundHooks();
    // A record's object and floor passives read the cell under its battle unit.
    gInstallPassiveUnitLookup();
    // A committee member standing on the map is refreshed through its unit.
    gInstallCommitteeMemberRefresh();
    // The game's start-up switches the present's frame pacing on: the game
    // loop runs at the present's 60 frames per second.
    if (g_GraMgr) g_GraMgr->pacingEnabled = 1;
    // The text encodings' two code tables: UTF-8 text reaches the text font
    // through them.
    tovSetCodeTables(g_TovJisToUnicodeTable, g_TovUnicodeToJisTable);
    // The save utility's list screen shows its Shift-JIS texts in the system
    // font, through the same code tables.
    Zant::SysUtil::g_SaveUtilTextConverter = tovSjisToUtf8;
    if (g_SaveUtil) g_SaveUtil->font = g_SystemFont;
    gInitSinTable();
    gInitCellIndexTable();
    gInstallDamageNumberDrawing();
    g_NewClassAddedHook = gCheckAllClassesTrophy;
    gInstallGameHooks();
    gClearDrawCallbacks();
    anmSetOptionQuery(gGetOption);
    anmInitShadow();

    tovSetLightDirection(0.0f, 0.0f, 1.0f);
    tovSetLightColor(0.0f, 0.0f, 0.0f);
    tovSetLightColor2(0.0f, 1.0f, 1.0f);
    tovSetLightColor3(0.0f, 1.0f, 1.0f);

    gCreateBootMutex();
    gInitScreenBuffers();
    gLoadAnmHiTables();
    gInitAnimeTables();
    gEnableAnimeTables(1);
    g_LoadEffectTable.mInit();

    gResetTasks();
    gInitFrameMeter();
    for (const TaskRow& row : kTasks) RegisterTask(row.id, row.function);

    gSetOpeningNextTask(TASK_STARTUP_LOAD);
    StartTask(TASK_OPENING);
    gSetFrameSkipAllowed(0);

    // Loaded tables are used in place for the whole run.
    Create(g_PcTables);
    gSetEncyclopediaRebuild(gAfterDatabaseTables);
    gInstallInterfaceHooks();
    // The stand heights count the object units standing on the map.
    gInstallUnitStandHeights();
    gSetFlowThreshold(200);
}

void gGameTerm() {
    gRemoveInterfaceHooks();
    gRemoveGameHooks();
    g_NewClassAddedHook = nullptr;
    gRemoveDamageNumberDrawing();
    // The title's objects give their animations back before the tables go.
    gTitleResetObjects();
    gTermScreenBuffers();
    gReleaseMapPack(&g_MapPack);
    gReleaseAnmHiTables();
    for (stcItemSymbolSet& list : g_FloorModelLists) list.mReleaseModels();
    for (stcPirateShared& shared : g_PirateShared) gReleasePirateShared(&shared, nullptr);
    gReleaseStartupResources();
    // The start-up's texture slots and the particles' texture go before the
    // texture pool that holds them.
    gGetParticleManager().mSetTexture(nullptr);
    gReleaseStartupTextureSlots();
    // The backdrop's textures go before the graphics that made them.
    gBgReleaseLayers();
    gBgReleaseImage();
    // The animation banks give their files and archives back while the file
    // system stands (the engine ends it after the game).
    gTermAnimeTables();
    anmUnloadAllFiles();
    // The system font goes with the framework below.
    if (g_SaveUtil) g_SaveUtil->font = nullptr;
    tovFrameworkTerm();
    Delete(g_GfxContext);

    if (g_LoadQueueMgr) g_LoadQueueMgr->mFreePool();
    Delete(g_LoadQueueMgr);
    if (g_ResourceRegistry) g_ResourceRegistry->mRelease();
    Delete(g_ResourceRegistry);
    if (g_FontManager) g_FontManager->mRelease();
    Delete(g_FontManager);
    if (g_AnimeManager) g_AnimeManager->mRelease();
    Delete(g_AnimeManager);

    gDestroySaveUtilTask();
    if (g_AutoSave) g_AutoSave->mRelease();
    Delete(g_AutoSave);
    gDeleteStuffedRollTask();
    Delete(g_MapEdit);
    Delete(g_TownEdit);
    Delete(g_WindowForms);
}

const stcGameFrameTiming& gGetGameFrameTiming() { return g_Timing; }

void gResetGameFrameTiming() {
    g_Timing = {};
    g_SkippedFramesPer60 = 0;
}

void gSetGameFrameClock(GameFrameClock clock) { g_FrameClock = clock; }
