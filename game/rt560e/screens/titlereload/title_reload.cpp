/*
 * Reloads language-dependent data along two tracks that both start in ReloadStartupData, which
 * runs once on entering phase 1. Packs, fonts and callbacks go into ring 1 of the load queue; the
 * callbacks send their textures through ring 0 and return false until that ring is empty. The
 * effect pack and effect banks are start-up items that gTitleReloadPoll steps one after the other.
 * The poll waits for the items, then for the whole queue, and then runs the closing steps; its
 * true result moves the phase to 2, where TitleReloadTask changes back to the title.
 */
#include "game/rt560e/screens/titlereload/title_reload.h"

#include <cstdio>

#include "game/add/system/load/loadqueue/game_text_file.h"
#include "game/add/system/load/loadqueue/loadqueue_callback.h"
#include "game/add/system/load/loadqueue/loadqueue_database.h"
#include "game/add/system/load/loadqueue/loadqueue_items.h"
#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/rt560e/field/bg/bg.h"
#include "game/rt560e/flows/loading/startup_items.h"
#include "game/rt560e/flows/loading/startup_loader.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/arc_motion.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/loadanimetable/mode_anime_banks.h"
#include "game/rt560e/kit/system/loadeffecttable/loadeffecttable.h"
#include "game/rt560e/kit/system/name_entry_tables.h"
#include "game/rt560e/kit/system/task.h"
#include "game/wrap/tisk/common/tov_file.h"

namespace {

constexpr int32_t kReloadRing = 1;
constexpr int32_t kTextureRing = 0;
constexpr int32_t kWaitFrames = 12;
constexpr int32_t kKindQbtx = 5;

uint32_t ReloadTextLanguage() { return gGetLanguageInfo()->mTextLanguage; }

// A missing queue manager counts as idle, so a step that waits on ring 0 goes ahead instead of
// waiting for good.
bool RingZeroBusy() { return g_LoadQueueMgr != nullptr && g_LoadQueueMgr->mIsRingBusy(kTextureRing); }

// The result is a bare pointer, and the local handle is dropped on return. Callers therefore
// depend on the registry keeping the pack open until gCloseReloadPacks removes it.
clsFileBase* FindReloadPack(const char* path) {
    if (path == nullptr || g_FileRegistry == nullptr) return nullptr;
    clsFileArchivePtr pack = g_FileRegistry->mFind(path);
    if (!pack) std::fprintf(stderr, "reload: pack \"%s\" is not open; its images are left out\n", path);
    return pack.get();
}

// A null pack is skipped quietly: one pack that did not open costs its own images and the rest of
// the reload carries on.
void QueueTexture(clsFileBase* pack, const char* member, int32_t id) {
    if (pack != nullptr && g_LoadQueueMgr != nullptr) {
        g_LoadQueueMgr->mQueue<clsLoadQueue_Texture>(kTextureRing, pack, member, id, kKindQbtx);
    }
}

// The busy test comes first, so the icon loader is not called at all while ring 0 still has work.
bool ReloadSaveIcons() { return !RingZeroBusy() && gLoadSaveIconTextures(); }

void OpenBackgrounds() {
    // The layers are released before g_BgArchive is replaced, and gBgInit comes last so that it
    // finds the new archive in place. An empty pack name leaves the archive null without a
    // message, a failed open leaves it null with one, and gBgInit runs either way.
    gBgReleaseLayers();
    char name[160];
    gGetStartupBgPackName(name, sizeof name, gGetLanguageInfo()->mFolder, ReloadTextLanguage());
    clsFileArchivePtr pack =
        name[0] != '\0' && g_FileRegistry != nullptr ? g_FileRegistry->mGetTovArchive(name) : clsFileArchivePtr();
    if (name[0] != '\0' && !pack) std::fprintf(stderr, "reload: pack \"%s\" could not be opened\n", name);
    g_BgArchive = pack.get();
    gBgInit();
}

// Fills the item list that gTitleReloadPoll walks. The pack must stand before the effect banks,
// because finishing the pack is what sets g_EffectArchive for the second item. The array is made
// once and reused, so the counters are put back to 0 here.
void SetUpEffectItems(clsTitleReload& reload) {
    g_LoadEffectTable.mClearAll();
    reload.mItemCount = 0;
    reload.mCurrentItem = 0;
    if (reload.mItems == nullptr) {
        reload.mItems = new clsGameStartupItemBase*[static_cast<size_t>(reload.mItemCapacity)];
        if (reload.mItems == nullptr) return;
    }
    const int written =
        std::snprintf(reload.mPackPath, sizeof reload.mPackPath, "%sEFFECT.dat", gGetLanguageInfo()->mFolder);
    // snprintf returns the length it needed without the terminator, so for the 128-byte buffer 127
    // fits and 128 means the path was cut. On this return the item count stays 0, the effect table
    // stays cleared, and the poll goes straight on to the load queue.
    if (ReloadTextLanguage() > 5 || written < 0 || static_cast<size_t>(written) >= sizeof reload.mPackPath) return;
    reload.mPackItem.mSetup(reload.mPackPath);
    reload.mPackItem.mPhase = 0;
    reload.mItems[reload.mItemCount++] = &reload.mPackItem;
    reload.mEffectItem.mSetup(&g_LoadEffectTable);
    reload.mEffectItem.mPhase = 0;
    reload.mEffectItemIndex = reload.mItemCount;
    reload.mItems[reload.mItemCount++] = &reload.mEffectItem;
}

// Hands the archive from one item to the next, telling the items apart by address. The finished
// pack is published in g_EffectArchive; once the effect item is done, both that reference and the
// pack item's own are given up.
void FinishItem(clsTitleReload& reload, clsGameStartupItemBase* item) {
    if (item == &reload.mPackItem) {
        g_EffectArchive = reload.mPackItem.mGetArchive().get();
    } else if (item == &reload.mEffectItem) {
        g_EffectArchive.reset();
        reload.mPackItem.mRelease();
    }
}

}  // namespace

void ReloadStartupData() {
    // The language record has to be refreshed first, since the folder and text language read
    // further down come from it.
    gInitLanguageInfo(gGetLanguageInfo());
    clsLoadQueueManager* queue = g_LoadQueueMgr;
    if (queue != nullptr) queue->mSetSyncMode(0, kReloadRing);
    gLoadAnmHiTables();
    OpenBackgrounds();
    gReplaceGameTextFile();
    if (g_TitleReload != nullptr) SetUpEffectItems(*g_TitleReload);
    // Without a queue the direct steps above have still run and the effect items still get polled;
    // just the packs, fonts and callbacks are left out.
    if (queue == nullptr) return;
    const stcStartupPacks packs = gGetStartupPacks(ReloadTextLanguage());
    // These packs go in ahead of the callbacks, which look them up by path in the registry. A null
    // path means the language has no such pack of its own.
    for (const char* pack : {packs.mDatabase, kTexturePack, packs.mLanguageTextures, packs.mSaveIcons}) {
        if (pack != nullptr) queue->mQueue<clsLoadQueue_FilePack>(kReloadRing, pack, kPackKindArchive);
    }
    queue->mQueue<clsLoadQueue_Font>(kReloadRing, "Data/DATA/TW/FONT.dat", 4);
    queue->mQueue<clsLoadQueue_Font>(kReloadRing, "Data/DATA/KO/FONT.dat", 3);
    queue->mQueue<clsLoadQueue_Font>(kReloadRing, "Data/DATA/CN/FONT.dat", 5);
    queue->mQueue<clsLoadQueue_Font>(kReloadRing, "Data/DATA/FONT.dat", 1);
    // Closing must stay last, because the steps before it still take their data from the open
    // packs.
    for (bool (*step)() : {gReloadSystemTextures, ReloadSaveIcons, QueueDatabaseTables, gCloseReloadPacks}) {
        queue->mQueue<clsLoadQueue_Callback>(kReloadRing, step);
    }
}

bool gReloadSystemTextures() {
    if (RingZeroBusy()) return false;
    if (g_LoadQueueMgr != nullptr) g_LoadQueueMgr->mMaxFinishPerUpdate = 1;
    clsFileBase* shared = FindReloadPack(kTexturePack);
    const char* languagePath = gGetStartupPacks(ReloadTextLanguage()).mLanguageTextures;
    // A null path means the shared pack also holds the language textures. A path whose pack is not
    // open gives null instead, with no fallback to the shared pack, and those textures are
    // skipped.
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
    // Both branches fill id 4, so exactly one of the two button images is queued for it.
    if (ReloadTextLanguage() == 2) {
        QueueTexture(language, "tex_button01_fr.qbtx", 4);
    } else {
        QueueTexture(shared, "tex_button01.qbtx", 4);
    }
    return true;
}

// Textures queued in ring 0 carry plain pointers to these packs, so removal waits until that ring
// is empty. The list must match the one queued in ReloadStartupData.
bool gCloseReloadPacks() {
    if (RingZeroBusy()) return false;
    if (g_FileRegistry == nullptr) return true;
    const stcStartupPacks packs = gGetStartupPacks(ReloadTextLanguage());
    for (const char* pack : {packs.mDatabase, kTexturePack, packs.mLanguageTextures, packs.mSaveIcons}) {
        if (pack != nullptr) g_FileRegistry->mRemove(pack);
    }
    return true;
}

bool gTitleReloadPoll() {
    clsTitleReload* reload = g_TitleReload;
    if (reload != nullptr && reload->mItems != nullptr && reload->mCurrentItem < reload->mItemCount) {
        clsGameStartupItemBase* item = reload->mItems[reload->mCurrentItem];
        // One item is worked on per call. With two items, finishing the first moves the index from
        // 0 to 1 and returns false; finishing the second moves it to 2 and falls through to the
        // queue test in the same call.
        if (!item->mStep()) return false;
        FinishItem(*reload, item);
        reload->mItems[reload->mCurrentItem++] = nullptr;
        if (reload->mCurrentItem < reload->mItemCount) return false;
    }
    if (g_LoadQueueMgr != nullptr && g_LoadQueueMgr->mIsAnyQueued()) return false;
    // Reached once per reload, as the true result moves the phase on and phase 2 has no update
    // function.
    gMakeNameEntryTables();
    script.mLoadData();
    gResetSurvivalAttackMode();
    gLoadModeAnmDat(TASK_TITLE_RELOAD, 0);
    return true;
}

clsTitleReload* g_TitleReload = nullptr;

const stcPhaseRecord<clsTitleReload> clsTitleReload::kPhases[3] = {
    {0, &clsTitleReload::mWaitInit, nullptr, nullptr, nullptr, &clsTitleReload::mWaitUpdate, nullptr},
    {1, &clsTitleReload::mReloadInit, nullptr, nullptr, nullptr, &clsTitleReload::mReloadUpdate, nullptr},
    {2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

clsTitleReload::clsTitleReload() = default;

// Frees just the pointer array; the items it pointed to are members of this object.
clsTitleReload::~clsTitleReload() { delete[] mItems; }

void clsTitleReload::mPhase(int32_t event) { gDispatchPhase(this, kPhases, event); }

void clsTitleReload::mStart() { mRequestPhase(0, kPhaseReset); }

// The animation tables' archives are let go before the language's are opened.
void clsTitleReload::mWaitInit() { gReleaseAnmHiTables(); }

// The loading screen shows for a dozen updates before anything is dropped.
void clsTitleReload::mWaitUpdate() {
    // The test first passes at a count of 11, which is the twelfth update when counting from 0.
    if (mPhaseWork[0] + 1 >= kWaitFrames) mRequestPhase(1, kPhaseReset);
}

void clsTitleReload::mReloadInit() { ReloadStartupData(); }

void clsTitleReload::mReloadUpdate() {
    if (gTitleReloadPoll()) mRequestPhase(2, kPhaseReset);
}

void gTitleReloadEndHook(int32_t) {
    clsTitleReload* reload = g_TitleReload;
    // The global is cleared before the object is destroyed, so nothing can reach it through
    // g_TitleReload meanwhile, and a second call finds null and returns.
    g_TitleReload = nullptr;
    if (reload == nullptr) return;
    reload->mStop();
    delete reload;
}

void TitleReloadTask(int32_t firstCall) {
    // Zero marks the first call, despite the parameter's name. The end hook set here is what later
    // destroys the object.
    if (firstCall == 0) {
        g_TitleReload = new clsTitleReload();
        // Without its object the reload cannot run: the title comes back.
        if (g_TitleReload == nullptr) {
            ChangeTask(TASK_TITLE);
            return;
        }
        g_TitleReload->mReset();
        g_TitleReload->mStart();
        SetTaskEndHook(gTitleReloadEndHook);
    }
    if (g_TitleReload == nullptr) return;
    g_TitleReload->mStep();
    // The black screen with the pulsing loading icon while the reload runs.
    gDrawLoadingIndicator();
    // Kept as the last use of the object, since switching the task away leads to the end hook that
    // deletes it.
    if (g_TitleReload->mCurrentPhase == 2) ChangeTask(TASK_TITLE);
}

int32_t gGetTitleReloadPhase() { return g_TitleReload != nullptr ? g_TitleReload->mCurrentPhase : -1; }
