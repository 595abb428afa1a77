/*
 * Reloads the data that depends on the text language, then switches to the title task.
 * TitleReloadTask waits in phase 0, calls ReloadStartupData once and polls gTitleReloadPoll in
 * phase 1 until it answers true. ReloadStartupData does part of the work at once and leaves the
 * rest to two carriers: ring 1 of the load queue takes packs, fonts and callbacks, and two
 * start-up items are stepped by the poll. The callbacks put textures in ring 0 from packs that
 * ring 1 opened, so the order of queueing matters.
 */
#include "game/rt560e/task/titlereload/title_reload.h"

#include <cstdio>

#include "game/add/system/load/loadqueue/game_text_file.h"
#include "game/add/system/load/loadqueue/loadqueue_callback.h"
#include "game/add/system/load/loadqueue/loadqueue_database.h"
#include "game/add/system/load/loadqueue/loadqueue_items.h"
#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/loading/startup_items.h"
#include "game/rt560e/game/loading/startup_loader.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/arc_motion.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/loadanimetable/mode_anime_banks.h"
#include "game/rt560e/system/loadeffecttable/loadeffecttable.h"
#include "game/rt560e/system/name_entry_tables.h"
#include "game/rt560e/system/task.h"
#include "game/wrap/tisk/common/tov_file.h"

namespace {

constexpr int32_t kReloadRing = 1;
constexpr int32_t kTextureRing = 0;
constexpr int32_t kWaitFrames = 12;
constexpr int32_t kKindQbtx = 5;

int32_t g_ReloadPhase = 0;
int32_t g_ReloadFrames = 0;
char g_ReloadPackPath[128] = {};
clsGameStartupItemLoadFullLoadPack g_ReloadPackItem;
clsGameStartupItemLoadEffect g_ReloadEffectItem;
clsGameStartupItemBase* g_ReloadItems[2] = {};
int32_t g_ReloadItemCount = 0;
int32_t g_ReloadCurrent = 0;

uint32_t TextLanguage() { return gGetLanguageInfo()->mTextLanguage; }

bool RingZeroBusy() { return g_LoadQueueMgr != nullptr && g_LoadQueueMgr->mIsRingBusy(kTextureRing); }

// Looks the pack up without opening it. The local pointer ends at the return, so the result counts
// on the registry's own entry, which gCloseReloadPacks removes only once ring 0 is idle.
clsFileBase* FindReloadPack(const char* path) {
    if (path == nullptr || g_FileRegistry == nullptr) return nullptr;
    clsFileArchivePtr pack = g_FileRegistry->mFind(path);
    if (!pack) std::fprintf(stderr, "reload: pack \"%s\" is not open; its images are left out\n", path);
    return pack.get();
}

void QueueTexture(clsFileBase* pack, const char* member, int32_t id) {
    if (pack != nullptr && g_LoadQueueMgr != nullptr) {
        g_LoadQueueMgr->mQueue<clsLoadQueue_Texture>(kTextureRing, pack, member, id, kKindQbtx);
    }
}

// The && keeps the icon load from being called while ring 0 still works on the textures queued by
// the callback before.
bool ReloadSaveIcons() { return !RingZeroBusy() && gLoadSaveIconTextures(); }

void OpenBackgrounds() {
    // The layers go before g_BgArchive changes. If the pack does not open, g_BgArchive becomes
    // null and gBgInit still runs.
    gBgReleaseLayers();
    char name[160];
    gGetStartupBgPackName(name, sizeof name, gGetLanguageInfo()->mFolder, TextLanguage());
    clsFileArchivePtr pack =
        name[0] != '\0' && g_FileRegistry != nullptr ? g_FileRegistry->mGetTovArchive(name) : clsFileArchivePtr();
    if (name[0] != '\0' && !pack) std::fprintf(stderr, "reload: pack \"%s\" could not be opened\n", name);
    g_BgArchive = pack.get();
    gBgInit();
}

void SetUpEffectItems() {
    g_LoadEffectTable.mClearAll();
    // Zeroed before the path check, so that its early return leaves an empty list and
    // gTitleReloadPoll goes straight on to the load queue.
    g_ReloadItemCount = 0;
    g_ReloadCurrent = 0;
    const int written = std::snprintf(g_ReloadPackPath, sizeof g_ReloadPackPath, "%sEFFECT.dat",
                                      gGetLanguageInfo()->mFolder);
    // snprintf answers the length it needed, so 128 or more means the path was cut; 127 characters
    // is the longest that passes.
    if (TextLanguage() > 5 || written < 0 || static_cast<size_t>(written) >= sizeof g_ReloadPackPath) return;
    g_ReloadPackItem.mSetup(g_ReloadPackPath);
    g_ReloadPackItem.mPhase = 0;
    g_ReloadItems[g_ReloadItemCount++] = &g_ReloadPackItem;
    g_ReloadEffectItem.mSetup(&g_LoadEffectTable);
    g_ReloadEffectItem.mPhase = 0;
    g_ReloadItems[g_ReloadItemCount++] = &g_ReloadEffectItem;
}

// Hands the effect pack from one item to the next: its archive is put in g_EffectArchive when the
// first item ends, and dropped, with the pack, when the second ends.
void FinishItem(clsGameStartupItemBase* item) {
    if (item == &g_ReloadPackItem) {
        g_EffectArchive = g_ReloadPackItem.mGetArchive().get();
    } else if (item == &g_ReloadEffectItem) {
        g_EffectArchive.reset();
        g_ReloadPackItem.mRelease();
    }
}

}  // namespace

void ReloadStartupData() {
    // Comes first because the steps below read the folder and the text language from this record.
    gInitLanguageInfo(gGetLanguageInfo());
    clsLoadQueueManager* queue = g_LoadQueueMgr;
    if (queue != nullptr) queue->mSetSyncMode(0, kReloadRing);
    gLoadAnmHiTables();
    OpenBackgrounds();
    gReplaceGameTextFile();
    SetUpEffectItems();
    if (queue == nullptr) return;
    const stcStartupPacks packs = gGetStartupPacks(TextLanguage());
    // gCloseReloadPacks walks the same list; a pack added only here would stay in the registry. A
    // null path is skipped.
    for (const char* pack : {packs.mDatabase, kTexturePack, packs.mLanguageTextures, packs.mSaveIcons}) {
        if (pack != nullptr) queue->mQueue<clsLoadQueue_FilePack>(kReloadRing, pack, kPackKindArchive);
    }
    queue->mQueue<clsLoadQueue_Font>(kReloadRing, "Data/DATA/TW/FONT.dat", 4);
    queue->mQueue<clsLoadQueue_Font>(kReloadRing, "Data/DATA/KO/FONT.dat", 3);
    queue->mQueue<clsLoadQueue_Font>(kReloadRing, "Data/DATA/CN/FONT.dat", 5);
    queue->mQueue<clsLoadQueue_Font>(kReloadRing, "Data/DATA/FONT.dat", 1);
    // Queued behind the packs, which the callbacks look up by path, with the closing of those
    // packs last.
    for (bool (*step)() : {gReloadSystemTextures, ReloadSaveIcons, QueueDatabaseTables, gCloseReloadPacks}) {
        queue->mQueue<clsLoadQueue_Callback>(kReloadRing, step);
    }
}

bool gReloadSystemTextures() {
    if (RingZeroBusy()) return false;
    if (g_LoadQueueMgr != nullptr) g_LoadQueueMgr->mMaxFinishPerUpdate = 1;
    clsFileBase* shared = FindReloadPack(kTexturePack);
    const char* languagePath = gGetStartupPacks(TextLanguage()).mLanguageTextures;
    // A language without a texture pack of its own takes these images from the shared pack. One
    // whose pack is named but not open gets null, and its images are skipped.
    clsFileBase* language = languagePath != nullptr ? FindReloadPack(languagePath) : shared;
    struct Entry {
        const char* member;
        int32_t id;
    };
    static constexpr Entry kLanguageTextures[] = {
        {"seihusodhikizu.qbtx", 22}, {"symbol.qbtx", 23},        {"sys1.qbtx", 18},           {"sys2.qbtx", 6},
        {"mouse_help_01.qbtx", 44},  {"mouse_help_02.qbtx", 45}, {"mouse_help_03.qbtx", 46},
    };
    for (const Entry& e : kLanguageTextures) QueueTexture(language, e.member, e.id);
    QueueTexture(shared, "config_button.qbtx", 49);
    if (TextLanguage() == 2) {
        QueueTexture(language, "tex_button01_fr.qbtx", 4);
    } else {
        QueueTexture(shared, "tex_button01.qbtx", 4);
    }
    return true;
}

bool gCloseReloadPacks() {
    if (RingZeroBusy()) return false;
    if (g_FileRegistry == nullptr) return true;
    const stcStartupPacks packs = gGetStartupPacks(TextLanguage());
    for (const char* pack : {packs.mDatabase, kTexturePack, packs.mLanguageTextures, packs.mSaveIcons}) {
        if (pack != nullptr) g_FileRegistry->mRemove(pack);
    }
    return true;
}

// Must not be called again after it answers true, since the closing steps would run a second time;
// the task's phase 2 sees to that.
bool gTitleReloadPoll() {
    if (g_ReloadCurrent < g_ReloadItemCount) {
        clsGameStartupItemBase* item = g_ReloadItems[g_ReloadCurrent];
        if (!item->mStep()) return false;
        FinishItem(item);
        g_ReloadItems[g_ReloadCurrent++] = nullptr;
        // At most one item ends per call. After the last one, control falls through to the queue
        // check in the same frame.
        if (g_ReloadCurrent < g_ReloadItemCount) return false;
    }
    if (g_LoadQueueMgr != nullptr && g_LoadQueueMgr->mIsAnyQueued()) return false;
    gMakeNameEntryTables();
    script.mLoadData();
    gResetSurvivalAttackMode();
    gLoadModeAnmDat(TASK_TITLE_RELOAD, 0);
    return true;
}

void TitleReloadTask(int32_t firstCall) {
    // A firstCall of 0 is what starts the reload over; other values carry on from the stored
    // phase.
    if (firstCall == 0) {
        g_ReloadPhase = 0;
        g_ReloadFrames = 0;
    }
    switch (g_ReloadPhase) {
        case 0:
            // The count rises before the test, so the reload starts in the 12th call and the poll
            // first runs in the 13th.
            if (++g_ReloadFrames >= kWaitFrames) {
                g_ReloadPhase = 1;
                ReloadStartupData();
            }
            break;
        case 1:
            if (gTitleReloadPoll()) g_ReloadPhase = 2;
            break;
        default:
            break;
    }
    // The black screen with the pulsing loading icon while the reload runs.
    gDrawLoadingIndicator();
    // The poll may have set phase 2 in this same call, so the switch needs no further frame.
    if (g_ReloadPhase == 2) ChangeTask(TASK_TITLE);
}

int32_t gGetTitleReloadPhase() { return g_ReloadPhase; }
