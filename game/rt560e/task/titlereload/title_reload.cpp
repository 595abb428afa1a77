#include "game/rt560e/task/titlereload/title_reload.h"

#include "game/add/system/load/loadqueue/game_text_file.h"
#include "game/add/system/load/loadqueue/loadqueue_callback.h"
#include "game/add/system/load/loadqueue/loadqueue_database.h"
#include "game/add/system/load/loadqueue/loadqueue_items.h"
#include "game/rt560e/system/language_info.h"

namespace {

constexpr int32_t kReloadRing = 1;

// The pack this reload opened; the items of the database program hold it
// themselves, so it can leave the registry behind them.
bool RemoveDatabasePack() {
    if (g_FileRegistry != nullptr) {
        g_FileRegistry->mRemove(gGetDatabaseArchivePath(gGetLanguageInfo()->mTextLanguage));
    }
    return true;
}

}  // namespace

void ReloadStartupData() {
    gInitLanguageInfo(gGetLanguageInfo());
    clsLoadQueueManager* queue = g_LoadQueueMgr;
    if (queue != nullptr) queue->mSetSyncMode(0, kReloadRing);
    gLoadGameTextFile();
    if (queue == nullptr) return;
    queue->mQueue<clsLoadQueue_FilePack>(kReloadRing, gGetDatabaseArchivePath(gGetLanguageInfo()->mTextLanguage),
                                         kPackKindArchive);
    queue->mQueue<clsLoadQueue_Callback>(kReloadRing, QueueDatabaseTables);
    queue->mQueue<clsLoadQueue_Callback>(kReloadRing, RemoveDatabasePack);
}
