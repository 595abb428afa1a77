#include "game/rt560e/game/loading/startup_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "anm/anm_file.h"
#include "core/system_frame.h"
#include "file/file_handle.h"
#include "game/add/system/load/loadqueue/game_text_file.h"
#include "game/add/system/load/loadqueue/loadqueue.h"
#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/chara_exp.h"
#include "game/rt560e/game/character/chara_utils.h"
#include "game/rt560e/game/character/unit/new_game.h"
#include "game/rt560e/game/environmental/environmental.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/gamefuncs/progress_scaling.h"
#include "game/rt560e/game/loading/startup_items.h"
#include "game/rt560e/game/randommap/item_symbols.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/graphics/screen_buffer.h"
#include "game/rt560e/system/arc_motion.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/loadeffecttable/loadeffecttable.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/text_2d.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "platform/os/debug_output.h"
#include "platform/window/window.h"

namespace {

constexpr const char* kMapDataPack = "Data/DATA/MAPDATA.dat";
constexpr const char* kStartPack = "Data/DATA/START.dat";

// The Nowloading sprite: place, size, depth, texels and layer.
constexpr int32_t kIndicatorX = 832;
constexpr int32_t kIndicatorY = 467;
constexpr uint32_t kSpriteLayer = 0x7000;
constexpr uint32_t kBlackLayer = 0xB000;
// The pulse: up over 30 frames, held for 20, down over 30.
constexpr int32_t kPulseRamp = 30;
constexpr int32_t kPulseHold = 50;
// The fade that starts as the effect tables end.
constexpr int32_t kEffectFadeFrames = 40;
// The item whose end starts the 40-frame fade (the effect tables), and the
// last map-data item.
constexpr int32_t kFadeIndex = 3;
constexpr int32_t kLastMapDataIndex = 8;
// The start-up's animation file, in the first of the four general slots of
// the animation file tables (the game reset empties them).
constexpr const char* kStartupAnimeFile = "anm09015.lzs";
constexpr int32_t kStartupAnimeSlot = 2;
// The volumes the screens pass from the start-up on.
constexpr int32_t kStartupBgmVolume = 90;
constexpr int32_t kStartupSeVolume = 115;

clsGameStartupItemLoadFullLoadPack g_MapDataPackItem;
clsGameStartupItemLoadFullLoadPack g_EffectPackItem;
clsGameStartupItemLoadAnime g_AnimeItem;
clsGameStartupItemLoadEffect g_EffectItem;
clsGameStartupItemLoad3DObject g_3DObjectItem;
clsGameStartupItemLoadMapData g_ShipPartsItem;
clsGameStartupItemLoadMapData g_CubeItem;
clsGameStartupItemLoadMapData g_SymbolBigItem;
clsGameStartupItemLoadMapData g_SymbolSmallItem;

clsGameStartupItemBase* const kItems[] = {&g_MapDataPackItem, &g_EffectPackItem, &g_AnimeItem,
                                          &g_EffectItem,      &g_3DObjectItem,   &g_ShipPartsItem,
                                          &g_CubeItem,        &g_SymbolBigItem,  &g_SymbolSmallItem};
constexpr int32_t kItemCount = static_cast<int32_t>(sizeof kItems / sizeof kItems[0]);

bool g_Started = false;
int32_t g_Current = 0;
bool g_AllItemsDone = false;
int32_t g_FadeOutFrames = 0;
bool g_Failed = false;
char g_EffectPackPath[160] = {};
clsFileBasePtr g_StartArchive;
bool g_StartOpenedHere = false;

// The Nowloading pack and its texture.
clsFileArchivePtr g_NowloadingArchive;
clsTovTexture* g_NowloadingTexture = nullptr;

// The pulse of the sprite.
int32_t g_PulseCount = 0;
bool g_PulseRising = true;
int32_t g_PulseAlpha = 0;

// The loading indicator of the screens that wait for loads.
int32_t g_IndicatorAlpha = 0;
int32_t g_IndicatorStep = 1;

// Timings for the start-up's timing lines (written under ZANT_TRACE_FRAMES).
StartupClock g_Clock = nullptr;
int64_t g_StartTime = 0;
int64_t g_EffectEndTime = 0;

int64_t StartupNow() { return g_Clock ? g_Clock() : static_cast<int64_t>(tovGetTimeMicroseconds()); }

void StartupDebugLine(const char* format, int64_t value) {
    char line[96];
    std::snprintf(line, sizeof line, format, static_cast<unsigned long long>(value));
    platform::os::OutputTraceString("ZANT_TRACE_FRAMES", line);
}

uint32_t StartupRgba(int32_t r, int32_t g, int32_t b, int32_t a) {
    return (static_cast<uint32_t>(r & 0xFF) << 24) | (static_cast<uint32_t>(g & 0xFF) << 16) |
           (static_cast<uint32_t>(b & 0xFF) << 8) | static_cast<uint32_t>(a & 0xFF);
}

void DrawBlackScreen() { tovDrawRect(0, 0, 3.0f / 65535.0f, 960, 544, StartupRgba(0, 0, 0, 255), kBlackLayer, 1, 0); }

// Loads the start-up's animation file into its slot at once, from the
// archive that holds it; a file no archive holds leaves the slot empty.
void LoadStartupAnime() {
    clsAnimeFileTable& table = g_AnimeFileTables[kStartupAnimeSlot];
    gSelectArchive(kStartupAnimeFile);
    table.mClear();
    const clsFileBasePtr archive = gGetMainArchive();
    if (!archive || !table.mLoadLzs(archive.get(), kStartupAnimeFile)) {
        std::fprintf(stderr, "startup: \"%s\" could not be loaded; its animations are not shown\n", kStartupAnimeFile);
    }
}

void UnloadStartupAnime() {
    g_AnimeFileTables[kStartupAnimeSlot].mUnload();
    g_AnimeFileTables[kStartupAnimeSlot].mClear();
}

}  // namespace

int32_t gStepStartupPulse() {
    ++g_PulseCount;
    const double x = std::min(static_cast<double>(g_PulseCount) / kPulseRamp, 1.0) * 88.0;
    if (g_PulseRising) {
        g_PulseAlpha = static_cast<int32_t>(x + 40.0);
        if (g_PulseCount >= kPulseHold) {
            g_PulseRising = false;
            g_PulseCount = 0;
        }
    } else {
        g_PulseAlpha = static_cast<int32_t>(128.0 - x);
        if (g_PulseCount >= kPulseRamp) {
            g_PulseRising = true;
            g_PulseCount = 0;
        }
    }
    return g_PulseAlpha;
}

namespace {

void SetUp() {
    g_StartTime = StartupNow();
    platform::os::OutputTraceString("ZANT_TRACE_FRAMES", "start.dat start\n");
    // Levels are read from these tables from the first character on.
    gBuildExpTable();
    gBuildStepTable();
    const stcLanguageInfo* language = gGetLanguageInfo();
    const int written = std::snprintf(g_EffectPackPath, sizeof g_EffectPackPath, "%sEFFECT.dat", language->mFolder);
    if (written < 0 || static_cast<size_t>(written) >= sizeof g_EffectPackPath) g_EffectPackPath[0] = '\0';
    g_MapDataPackItem.mSetup(kMapDataPack);
    g_EffectPackItem.mSetup(g_EffectPackPath);
    gLoadStartupSharedFiles();
    g_AnimeItem.mSetup();
    g_EffectItem.mSetup(&g_LoadEffectTable);
    // The boot holds the start pack before the loader runs; until it does,
    // the loader opens it itself.
    if (g_FileRegistry) {
        clsFileArchivePtr start = g_FileRegistry->mFind(kStartPack);
        g_StartOpenedHere = !start;
        if (!start) start = g_FileRegistry->mGetTovArchive(kStartPack);
        if (!start) std::fprintf(stderr, "startup: pack \"%s\" could not be opened\n", kStartPack);
        g_StartArchive = start.get();
    }
    g_3DObjectItem.mSetup(g_StartArchive);
    const clsFileBasePtr mapData = g_MapDataPackItem.mShare.get();
    g_ShipPartsItem.mSetup(mapData, nullptr, &g_PirateShip, kMapDataModeShipParts);
    g_CubeItem.mSetup(mapData, "cube.pak", &g_HexMap, kMapDataModeCubes);
    // The big symbols go to the first set (model kind 21), the small ones to
    // the second (kind 22).
    g_SymbolBigItem.mSetup(mapData, "symbol_big.pak", &g_FloorModelLists[0], kMapDataModeItemSymbols);
    g_SymbolSmallItem.mSetup(mapData, "symbol_small.pak", &g_FloorModelLists[1], kMapDataModeItemSymbols);
    for (clsGameStartupItemBase* item : kItems) item->mPhase = 0;
    g_Current = 0;
    LoadStartupAnime();
    DrawBlackScreen();
    gRunStartupLoadProgram();
}

// What the loader does as the item at `index` ends.
void AfterItem(int32_t index) {
    const clsGameStartupItemBase* item = kItems[index];
    if (index == kFadeIndex) {
        gStartFade(0, kEffectFadeFrames);
        g_EffectEndTime = StartupNow();
    }
    if (item == &g_EffectPackItem) {
        // The effect files are read from this pack.
        g_EffectArchive = g_EffectPackItem.mGetArchive().get();
    } else if (item == &g_EffectItem) {
        g_EffectArchive.reset();
        g_EffectPackItem.mRelease();
    } else if (index == kLastMapDataIndex) {
        g_MapDataPackItem.mRelease();
    }
}

// Steps the items; true once every item has finished and the load queue is
// empty.
bool StepItems() {
    if (g_AllItemsDone) return true;
    if (g_Current < kItemCount) {
        if (!kItems[g_Current]->mStep()) return false;
        AfterItem(g_Current);
        ++g_Current;
        if (g_Current < kItemCount) return false;
    }
    if (g_LoadQueueMgr != nullptr && g_LoadQueueMgr->mIsAnyQueued()) return false;
    gResetCurrentBgm();
    g_AllItemsDone = true;
    return true;
}

// The game texts of the text language; false after the fatal error box.
bool LoadGameTexts() {
    if (gLoadGameTextFile()) return true;
    char path[160];
    if (!gGetGameStringPath(gGetLanguageInfo(), path, sizeof path)) path[0] = '\0';
    gFailStartupFile(path, nullptr);
    return false;
}

// The start-up's last frame: the game set up for a new game.
bool FinalSteps() {
    const int64_t end = StartupNow();
    StartupDebugLine("not draw time = %llu \n", g_EffectEndTime - g_StartTime);
    StartupDebugLine("draw time = %llu \n", end - g_EffectEndTime);
    StartupDebugLine("Fulltime = %llu \n", end - g_StartTime);
    gAllocEnvParticles(&g_EnvLayers, kEnvParticlesPerLayer);
    g_EnvParticleTexture = g_WeatherPicTexture;
    if (g_NowloadingTexture != nullptr) gReleaseTexture(g_NowloadingTexture);
    g_NowloadingTexture = nullptr;
    UnloadStartupAnime();
    gSetScreenCaptureMode(0, 0, 0);
    gStartScreenCaptureFade(0, 128, 128, 128, 112);
    // The game texts replace the list's previous binding.
    if (!LoadGameTexts()) return false;
    // The script data the load program read, parsed now that the whole load
    // is over (this clears every game flag; the new game sets its own).
    script.mLoadData();
    gBuildModelRow(2);
    gSeedRandForRun(StartupNow());
    gUpdateContentMarks();
    // The backdrop's full-screen and pattern draws are on from now on.
    g_Bg.mEnabled = 1;
    gBuildExpTable();
    gBuildStepTable();
    gInitCellIndexTable();
    gNewGame();
    gResetSoundQueues();
    g_DefaultBgmVolume = kStartupBgmVolume;
    g_DefaultSeVolume = kStartupSeVolume;
    gInitGameInput();
    return true;
}

}  // namespace

bool gLoadNowloadingTexture() {
    g_NowloadingArchive = g_FileRegistry ? g_FileRegistry->mGetTovArchive(kNowloadingPack) : clsFileArchivePtr();
    const int32_t size = g_NowloadingArchive ? g_NowloadingArchive->mGetSize(kNowloadingEntry) : -1;
    uint8_t* buffer =
        size > 0 ? static_cast<uint8_t*>(tovMemAlloc(static_cast<uint64_t>(size), 128, __FILE__, __LINE__)) : nullptr;
    bool read = buffer != nullptr &&
                g_NowloadingArchive->mRead(kNowloadingEntry, buffer, static_cast<uint32_t>(size), 0);
    if (read) {
        tovWaitFileIdle(g_NowloadingArchive.get());
        const Zant::File::CFileHandle* handle = g_NowloadingArchive->mGetHandle();
        read = handle != nullptr && handle->error() == 0;
    }
    if (!read) {
        tovMemFree(buffer);
        gFailStartupFile(kNowloadingPack, kNowloadingEntry);
        return false;
    }
    if (g_NowloadingTexture != nullptr) gReleaseTexture(g_NowloadingTexture);
    g_NowloadingTexture = gCreateTexture(buffer, 6, "Nowloading", 0, static_cast<size_t>(size));
    // The texture keeps its own copy.
    tovMemFree(buffer);
    if (g_NowloadingTexture == nullptr) {
        std::fprintf(stderr, "startup: \"%s\" gave no texture; the loading sprite is not drawn\n", kNowloadingEntry);
    }
    return true;
}

clsTovTexture* gGetNowloadingTexture() { return g_NowloadingTexture; }

void gFailStartupFile(const char* path, const char* entry) {
    char text[512];
    if (entry != nullptr) {
        std::snprintf(text, sizeof text, "The start-up file \"%s\" in \"%s\" could not be read.", entry, path);
    } else {
        std::snprintf(text, sizeof text, "The start-up file \"%s\" could not be read.", path);
    }
    std::fprintf(stderr, "startup: %s\n", text);
    g_Failed = true;
    platform::window::MessageBox(nullptr, text, "Error", platform::window::kMbTopmost | platform::window::kMbIconError);
    Zant::Core::RequestQuitOnFailure();
}

bool gStartupFailed() { return g_Failed; }

void gSetStartupClock(StartupClock clock) { g_Clock = clock; }

int32_t gGameStartupLoad() {
    if (g_Failed) return 1;
    if (!g_Started) {
        g_Started = true;
        SetUp();
    }
    gStepStartupPulse();
    if (g_NowloadingTexture != nullptr) {
        tovDrawSprite(kIndicatorX, kIndicatorY, 20.0f / 65535.0f, 106, 58, g_NowloadingTexture, 0, 0, 212, 117,
                      StartupRgba(128, 128, 128, g_PulseAlpha), kSpriteLayer, 1, 1);
    }
    if (!StepItems()) return 1;
    if (g_FadeOutFrames < kStartupFadeOutFrames) {
        if (g_FadeOutFrames == 0) {
            gStartFade(0, 0);
            gStartFade(255, kStartupFadeOutFrames);
        }
        ++g_FadeOutFrames;
        return 1;
    }
    if (!FinalSteps()) return 1;
    return 0;
}

int32_t gGetStartupItemsDone() { return g_Current; }
int32_t gGetStartupItemCount() { return kItemCount; }
int32_t gGetStartupPulseAlpha() { return g_PulseAlpha; }

void gReleaseStartupItems() {
    g_3DObjectItem.mRelease();
    for (clsGameStartupItemLoadMapData* item : {&g_ShipPartsItem, &g_CubeItem, &g_SymbolBigItem, &g_SymbolSmallItem}) {
        item->mRelease();
    }
    if (g_Started) {
        // Packs a run stopped before their items ended.
        if (g_Current <= kFadeIndex) g_EffectPackItem.mRelease();
        if (g_Current <= kLastMapDataIndex) g_MapDataPackItem.mRelease();
        g_EffectArchive.reset();
        UnloadStartupAnime();
    }
    gReleaseStartupSharedFiles();
    if (g_FileRegistry && g_StartArchive && g_StartOpenedHere) g_FileRegistry->mRemove(kStartPack);
    g_StartArchive.reset();
    g_StartOpenedHere = false;
    if (g_NowloadingTexture != nullptr) gReleaseTexture(g_NowloadingTexture);
    g_NowloadingTexture = nullptr;
    g_NowloadingArchive.reset();
    g_Started = false;
    g_Current = 0;
    g_AllItemsDone = false;
    g_FadeOutFrames = 0;
    g_Failed = false;
    g_PulseCount = 0;
    g_PulseRising = true;
    g_PulseAlpha = 0;
    g_IndicatorAlpha = 0;
    g_IndicatorStep = 1;
}

void gDrawLoadingIndicator() {
    DrawBlackScreen();
    const int32_t colour[4] = {128, 128, 128, g_IndicatorAlpha};
    gDrawIcon(kIndicatorX, kIndicatorY, 2, 64, colour, 100, 11);
    g_IndicatorAlpha += g_IndicatorStep;
    if (g_IndicatorAlpha > 128) {
        g_IndicatorAlpha = 128;
        g_IndicatorStep = -1;
    } else if (g_IndicatorAlpha < 64) {
        g_IndicatorAlpha = 64;
        g_IndicatorStep = 1;
    }
}

int32_t gGetLoadingIndicatorAlpha() { return g_IndicatorAlpha; }
