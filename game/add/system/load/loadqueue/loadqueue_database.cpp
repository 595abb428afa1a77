/*
 * Queues one batch of load items that fills the data tables from the archive of the current text
 * language. QueueDatabaseTables looks that archive up in g_FileRegistry, so it must be registered
 * before the program runs, and hands the same pointer to each item that reads a member. The
 * callback queued last runs the rebuild installed through gSetEncyclopediaRebuild, which needs the
 * tables bound before it.
 */
#include "game/add/system/load/loadqueue/loadqueue_database.h"

#include <cstdio>
#include <type_traits>

#include "game/add/system/load/loadqueue/loadqueue_callback.h"
#include "game/add/system/load/loadqueue/loadqueue_items.h"
#include "game/rt560e/records/database/class_motion_table.h"
#include "game/rt560e/records/database/one_time_offers.h"
#include "game/rt560e/kit/system/language_info.h"

namespace {

constexpr int32_t kDatabaseRing = 1;

// Indexed by the answer of gFileTextLanguage, so the order is fixed: swapping two entries gives
// each language the other's tables.
constexpr const char* kArchivePaths[6] = {
    "Data/DATA/EN/DATABASE_EN.dat", "Data/DATA/JP/DATABASE.dat",    "Data/DATA/FR/DATABASE_FR.dat",
    "Data/DATA/KO/DATABASE_KO.dat", "Data/DATA/TW/DATABASE_TW.dat", "Data/DATA/CN/DATABASE_CN.dat",
};

EncyclopediaRebuild g_EncyclopediaRebuild = nullptr;

}  // namespace

const char* gGetDatabaseArchivePath(uint32_t textLanguage) {
    // The index is not checked again here; gFileTextLanguage has to bring it into 0-5.
    return kArchivePaths[gFileTextLanguage(textLanguage)];
}

void clsLoadQueue_Database_OLD::mFinish() {
    // The bind function is called even when the read gave nothing, so it must cope with a null
    // buffer and size 0.
    if (mBindFunction == nullptr || !mBindFunction(mBuffer, mSize)) tovMemFree(mBuffer);
    mBuffer = nullptr;
}

bool QueueDatabaseTables() {
    clsLoadQueueManager* queue = g_LoadQueueMgr;
    if (queue == nullptr || queue->mIsRingBusy(0)) return false;

    const char* path = gGetDatabaseArchivePath(gGetLanguageInfo()->mTextLanguage);
    clsFileBasePtr archive;
    if (g_FileRegistry != nullptr) archive = g_FileRegistry->mFind(path).get();
    if (!archive) {
        // There is no early return: the items are queued with a null archive, so each one reports
        // its member and the closing callback still runs.
        std::fprintf(stderr, "database: the archive \"%s\" is not open; every table is left empty\n", path);
    }

    // The lambda is generic, so each table's own type selects the item class that binds it.
    gForEachDatabaseTable([&](const char* member, auto* table) {
        using Table = std::remove_pointer_t<decltype(table)>;
        queue->mQueue<clsLoadQueue_Database_MRV<Table>>(kDatabaseRing, archive.get(), table, member);
    });
    queue->mQueue<clsLoadQueue_Database_OLD>(kDatabaseRing, archive.get(), gBindRandomDungeonRoutes, "RMDUNGEON2.dat");
    queue->mQueue<clsLoadQueue_Database_OLD>(kDatabaseRing, archive.get(), gBindOneTimeOfferTable, kOneTimeOfferMember);
    queue->mQueue<clsLoadQueue_Database_MRV<clsDataBase<stcClassMotionDat>>>(kDatabaseRing, archive.get(),
                                                                           &g_ClassMotionDat, kClassMotionMember);
    queue->mQueue<clsLoadQueue_Script>(kDatabaseRing, archive.get(), "script.dat", "talk.dat");
    // Read once, now: a set installed after this call is not filled by the batch. Without a set
    // the items get a null target.
    stcPcTableSet* tables = g_PcTables;
    queue->mQueue<clsLoadQueue_Database<clsDataBaseTable<stcTextureInfo>>>(
        kDatabaseRing, archive.get(), tables ? &tables->mTextureInfo : nullptr, "TextureInfo.dat");
    queue->mQueue<clsLoadQueue_Database<clsDataBaseTable<stcAnimeInfo>>>(
        kDatabaseRing, archive.get(), tables ? &tables->mAnimeInfo : nullptr, "AnimeInfo.dat");
    queue->mQueue<clsLoadQueue_Database<clsDataBaseTable<stcRankingItem>>>(
        kDatabaseRing, archive.get(), tables ? &tables->mRankingItem : nullptr, "RankingItemList_Item.dat");
    queue->mQueue<clsLoadQueue_Database<clsDataBaseTable<stcRankingItem>>>(
        kDatabaseRing, archive.get(), tables ? &tables->mRankingWeapon : nullptr, "RankingItemList_Weapon.dat");
    queue->mQueue<clsLoadQueue_Database<clsDataBaseTable<stcRankingItem>>>(
        kDatabaseRing, archive.get(), tables ? &tables->mRankingHabit : nullptr, "RankingItemList_Habit.dat");
    queue->mQueue<clsLoadQueue_Database<clsDataBaseTable<stcFloorNameRow>>>(
        kDatabaseRing, archive.get(), tables ? &tables->mFloorNames : nullptr, kFloorNameTableMember);
    queue->mQueue<clsLoadQueue_Database<clsDataBaseTable<stcEffectTextRow>>>(
        kDatabaseRing, archive.get(), tables ? &tables->mEffectTexts : nullptr, kEffectTextTableMember);
    queue->mQueue<clsLoadQueue_Callback>(kDatabaseRing, gStartupAfterDatabase);
    return true;
}

bool gStartupAfterDatabase() {
    // Without an installed rebuild the step still answers true, since false would have it polled
    // again.
    if (g_EncyclopediaRebuild != nullptr) g_EncyclopediaRebuild(1);
    return true;
}

void gSetEncyclopediaRebuild(EncyclopediaRebuild rebuild) { g_EncyclopediaRebuild = rebuild; }
