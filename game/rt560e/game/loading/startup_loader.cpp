#include "game/rt560e/game/loading/startup_loader.h"

#include <cstdio>

#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/rt560e/game/character/chara_exp.h"
#include "game/rt560e/game/loading/startup_items.h"
#include "game/rt560e/game/loading/startup_stand_ins.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/loadeffecttable/loadeffecttable.h"
#include "game/wrap/tisk/common/tov_file.h"

namespace {

constexpr const char* kMapDataPack = "Data/DATA/MAPDATA.dat";
constexpr const char* kStartPack = "Data/DATA/START.dat";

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
char g_EffectPackPath[160] = {};
clsFileBasePtr g_StartArchive;
bool g_StartOpenedHere = false;

void SetUp() {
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
    // The boot opens the start pack before the loader runs; until it does,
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
    g_ShipPartsItem.mSetup(mapData, nullptr, &g_PirateShipParts, kMapDataModeShipParts);
    g_CubeItem.mSetup(mapData, "cube.pak", &g_HexMapCubeModels, kMapDataModeCubes);
    g_SymbolBigItem.mSetup(mapData, "symbol_big.pak", &g_ItemSymbolsBig, kMapDataModeItemSymbols);
    g_SymbolSmallItem.mSetup(mapData, "symbol_small.pak", &g_ItemSymbolsSmall, kMapDataModeItemSymbols);
    for (clsGameStartupItemBase* item : kItems) item->mPhase = 0;
    g_Current = 0;
    gRunStartupLoadProgram();
}

// What the loader does as an item ends.
void AfterItem(const clsGameStartupItemBase* item) {
    if (item == &g_EffectPackItem) {
        // The effect files are read from this pack.
        g_EffectArchive = g_EffectPackItem.mGetArchive().get();
    } else if (item == &g_EffectItem) {
        g_EffectArchive.reset();
        g_EffectPackItem.mRelease();
    } else if (item == &g_SymbolSmallItem) {
        g_MapDataPackItem.mRelease();
    }
}

}  // namespace

bool gGameStartupLoad() {
    if (!g_Started) {
        g_Started = true;
        SetUp();
    }
    if (g_Current < kItemCount) {
        clsGameStartupItemBase* item = kItems[g_Current];
        if (item->mStep()) {
            AfterItem(item);
            ++g_Current;
        }
    }
    return g_Current >= kItemCount;
}

int32_t gGetStartupItemsDone() { return g_Current; }
int32_t gGetStartupItemCount() { return kItemCount; }

void gReleaseStartupItems() {
    g_3DObjectItem.mRelease();
    for (clsGameStartupItemLoadMapData* item : {&g_ShipPartsItem, &g_CubeItem, &g_SymbolBigItem, &g_SymbolSmallItem}) {
        item->mRelease();
    }
    if (g_Started) {
        // Packs a run stopped before their items ended.
        if (g_Current <= 3) g_EffectPackItem.mRelease();
        if (g_Current < kItemCount) g_MapDataPackItem.mRelease();
        g_EffectArchive.reset();
    }
    gReleaseStartupSharedFiles();
    if (g_FileRegistry && g_StartArchive && g_StartOpenedHere) g_FileRegistry->mRemove(kStartPack);
    g_StartArchive.reset();
    g_StartOpenedHere = false;
    g_Started = false;
    g_Current = 0;
}
