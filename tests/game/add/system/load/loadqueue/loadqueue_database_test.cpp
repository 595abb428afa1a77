#include "game/add/system/load/loadqueue/loadqueue_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file/file_mgr.h"
#include "game/add/system/load/loadqueue/loadqueue_callback.h"
#include "game/rt560e/records/database/class_motion_table.h"
#include "game/rt560e/records/database/one_time_offers.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/kit/system/language_info.h"
#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/own_text_tables.h"

namespace {

using fixtures::NamedBytes;

constexpr uint8_t kTagEn = 0xE1;
constexpr uint8_t kTagJp = 0x71;
constexpr uint8_t kTagFr = 0xF2;
// The program's items: one per table and twelve more (the routes, the
// one-time offers, the class motions, the scripts, the five PC tables, the
// two text tables of our own and the closing callback).
constexpr int32_t kProgramItems = kDatabaseTableCount + 12;

// Whether a table is bound, and the tag byte its first row (or index, list,
// entry, record) carries; -1 when it is empty.
template <class Row>
int32_t TagOf(const clsDataBase<Row>& table) {
    if (table.mRows == nullptr) return -1;
    if constexpr (clsDataBase<Row>::kRowSize == 0) {
        return reinterpret_cast<const uint8_t*>(table.mRows)[0];
    } else {
        return table.mCount != 0 ? reinterpret_cast<const uint8_t*>(table.mRows)[0] : -2;
    }
}
template <class T, int N>
int32_t TagOf(const clsIndexedDataBase<T, N>& table) {
    return table.mIndex != nullptr ? int32_t(table.mIndex[0] & 0xFF) : -1;
}
int32_t TagOf(const clsMultiInplicativeUnitedData<char, 5>& table) {
    return table.mLists[0] != nullptr ? int32_t(table.mLists[0][0] & 0xFF) : -1;
}
int32_t TagOf(const clsAttackMapDataBase& table) { return table.mCells != nullptr ? table.mCells[0] : -1; }
int32_t TagOf(const clsMagicLevelDataBase& table) { return table.mRows != nullptr ? table.mRows[0] : -1; }

// The tags of the 66 tables in list order, then the route table's.
std::vector<int32_t> Tags() {
    std::vector<int32_t> tags;
    gForEachDatabaseTable([&](const char*, auto* table) { tags.push_back(TagOf(*table)); });
    tags.push_back(g_RandomDungeonRoutes.mRecords != nullptr ? g_RandomDungeonRoutes.mRecords[0] : -1);
    return tags;
}

// The first row pointers, to tell a rebinding from a table left as it was.
std::vector<const void*> Buffers() {
    std::vector<const void*> buffers;
    gForEachDatabaseTable([&](const char*, auto* table) {
        using Table = std::remove_pointer_t<decltype(table)>;
        if constexpr (requires { table->mRows; }) {
            buffers.push_back(table->mRows);
        } else if constexpr (requires { table->mCells; }) {
            buffers.push_back(table->mCells);
        } else if constexpr (requires { table->mIndex; }) {
            buffers.push_back(table->mIndex);
        } else {
            buffers.push_back(static_cast<const Table*>(table)->mLists[0]);
        }
    });
    return buffers;
}

std::vector<uint8_t> PcTable(uint32_t recordSize, int32_t count) {
    std::vector<uint8_t> bytes = {uint8_t(recordSize), 0, 0, 0, uint8_t(count), 0, 0, 0, 0, 0, 0, 0};
    for (int32_t i = 0; i < count; ++i) {
        std::vector<uint8_t> record(recordSize, 0);
        record[0] = uint8_t(i + 1);  // keys 1, 2, ...
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

// What the program reads besides the tables: the class motion table, the
// script and talk data and the five PC tables.
std::vector<NamedBytes> Extras() {
    return {{"ClassMotion.dat", fixtures::MakePlainMember({fixtures::ClassMotionRow(600, {{2, 12, 5}}),
                                                           fixtures::ClassMotionRow(610, {{22, 14, 0}})})},
            {"script.dat", std::vector<uint8_t>(32, 0x5C)},
            {"talk.dat", std::vector<uint8_t>(16, 0x7A)},
            {"TextureInfo.dat", PcTable(28, 2)},
            {"AnimeInfo.dat", PcTable(72, 1)},
            {"RankingItemList_Item.dat", PcTable(16, 3)},
            {"RankingItemList_Weapon.dat", PcTable(16, 1)},
            {"RankingItemList_Habit.dat", PcTable(16, 2)},
            {"FloorNameTable.dat", fixtures::MakeOwnTextTable(fixtures::SampleFloorNameRows())},
            {"EffectTextTable.dat", fixtures::MakeOwnTextTable({{7, "Counters %d times"}})}};
}

// What the encyclopedia rebuild saw when the batch's last item ran it.
struct RebuildSeen {
    int32_t calls = 0;
    int32_t clearCounters = -1;
    std::vector<int32_t> tags;
    int32_t itemRows = -1;
    int32_t queued = -1;  // entries left in ring 1, its own included
};
RebuildSeen g_Seen;

void RecordRebuild(int32_t clearCounters) {
    ++g_Seen.calls;
    g_Seen.clearCounters = clearCounters;
    g_Seen.tags = Tags();
    g_Seen.itemRows = g_ItemDat.mCount;
    g_Seen.queued = g_LoadQueueMgr->mRingCount(1);
}

class DatabaseProgramTest : public filetest::FileSystemTest {
protected:
    void SetUp() override {
        start();
        g_FileRegistry = new clsFileRegistry;
        g_LoadQueueMgr = new clsLoadQueueManager;
        g_LoadQueueMgr->mInit();
        g_PcTables = new stcPcTableSet;
        mLanguage = *gGetLanguageInfo();
        gSetEncyclopediaRebuild(RecordRebuild);
        g_Seen = {};
    }
    void TearDown() override {
        gSetEncyclopediaRebuild(nullptr);
        *gGetLanguageInfo() = mLanguage;
        g_LoadQueueMgr->mFreePool();
        delete g_LoadQueueMgr;
        g_LoadQueueMgr = nullptr;
        delete g_PcTables;
        g_PcTables = nullptr;
        gClearDatabaseTables();
        delete g_FileRegistry;
        g_FileRegistry = nullptr;
        stop();
    }

    // Writes the archive and opens it whole in the registry, as the pack
    // item of a load program does.
    void openArchive(const char* path, std::vector<uint8_t> bytes) {
        writeFile(path, bytes);
        clsFileArchivePtr archive = g_FileRegistry->mGetArchive(path);
        ASSERT_TRUE(archive);
        tovWaitFileIdle(archive.get());
        archive->mValidateImage();
        ASSERT_TRUE(archive->mIsImageValid());
    }
    void openArchive(const char* path, uint8_t tag) { openArchive(path, fixtures::MakeDatabaseArchive(tag, 2, {}, {}, Extras())); }

    static void setLanguage(uint32_t textLanguage) { gSetLanguageInfo(gGetLanguageInfo(), textLanguage); }

    // One frame of what the queue depends on: the file step, then the update.
    static void frame() {
        UpdateFile();
        g_LoadQueueMgr->mUpdate();
    }
    // Queues the program as the load programs do and runs frames until the
    // queue is empty; the number of frames (0 when it never empties).
    static int32_t runProgram() {
        g_LoadQueueMgr->mQueue<clsLoadQueue_Callback>(1, QueueDatabaseTables);
        int32_t frames = 0;
        const bool emptied = fixtures::WaitUntil([&frames] {
            frame();
            ++frames;
            return !g_LoadQueueMgr->mIsAnyQueued();
        });
        return emptied ? frames : 0;
    }

    stcLanguageInfo mLanguage;
};

TEST_F(DatabaseProgramTest, ABusyRing0PostponesTheProgramAndQueuesNothing) {
    openArchive("Data/DATA/EN/DATABASE_EN.dat", kTagEn);
    setLanguage(0);
    bool released = false;
    g_LoadQueueMgr->mQueue<clsLoadQueue_Callback>(0, [&released] { return released; });
    EXPECT_FALSE(QueueDatabaseTables());
    EXPECT_EQ(g_LoadQueueMgr->mRingCount(1), 0);
    EXPECT_EQ(g_LoadQueueMgr->mRingCount(0), 1);

    released = true;
    frame();
    ASSERT_FALSE(g_LoadQueueMgr->mIsRingBusy(0));
    EXPECT_TRUE(QueueDatabaseTables());
    EXPECT_EQ(g_LoadQueueMgr->mRingCount(1), kProgramItems);
}

// The 76 items run in list order behind the program's own item, at most
// five a frame, and the encyclopedia is rebuilt last, from the new tables.
TEST_F(DatabaseProgramTest, TheItemsBindInListOrderFiveAFrameAndTheRebuildComesLast) {
    openArchive("Data/DATA/EN/DATABASE_EN.dat", kTagEn);
    setLanguage(0);
    g_LoadQueueMgr->mQueue<clsLoadQueue_Callback>(1, QueueDatabaseTables);
    size_t bound = 0;
    int32_t frames = 0;
    while (g_LoadQueueMgr->mIsAnyQueued() && frames < 200) {
        frame();
        ++frames;
        const std::vector<int32_t> tags = Tags();
        size_t now = 0;
        while (now < tags.size() && tags[now] == kTagEn) ++now;
        for (size_t i = now; i < tags.size(); ++i) EXPECT_EQ(tags[i], -1) << "frame " << frames << " table " << i;
        EXPECT_LE(now - bound, 5u) << "frame " << frames;
        bound = now;
    }
    EXPECT_EQ(bound, size_t(kDatabaseTableCount) + 1);
    // The program's item and its 76 and the one-time offers: 78 items, five
    // a frame (16 frames), and four more frames for the script item, which
    // answers done on its fifth poll at the earliest.
    EXPECT_EQ(frames, 16 + 4);
    EXPECT_EQ(g_OneTimeOfferTable.mCount, 0) << "an archive without the one-time offers leaves them empty";
    EXPECT_EQ(g_Seen.calls, 1);
    EXPECT_EQ(g_Seen.clearCounters, 1);
    EXPECT_EQ(g_Seen.tags, std::vector<int32_t>(kDatabaseTableCount + 1, kTagEn));
    EXPECT_EQ(g_Seen.itemRows, 2);
    EXPECT_EQ(g_Seen.queued, 1);
    EXPECT_EQ(g_PcTables->mTextureInfo.mCount, 2);
    EXPECT_EQ(g_PcTables->mRankingHabit.mCount, 2);
    // The two text tables of our own format are read with them.
    EXPECT_EQ(g_PcTables->mFloorNames.mCount, 21);
    EXPECT_EQ(g_PcTables->mEffectTexts.mCount, 1);
    // The class motion table of our own format is read with them.
    ASSERT_EQ(g_ClassMotionDat.mCount, 2);
    const uint8_t* row = gFindClassMotionRow(610);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[2 + 2 * 22], 14);
    EXPECT_EQ(gFindClassMotionRow(620), nullptr);
}

// Language 0 and any number outside 0-5 read the English archive, 1 the
// Japanese one (the language record is set directly: the option accepts
// only 0-5), the same rule as the game texts'.
TEST_F(DatabaseProgramTest, TheTextLanguageChoosesTheArchive) {
    openArchive("Data/DATA/EN/DATABASE_EN.dat", kTagEn);
    openArchive("Data/DATA/JP/DATABASE.dat", kTagJp);
    openArchive("Data/DATA/FR/DATABASE_FR.dat", kTagFr);
    const struct {
        uint32_t language;
        uint8_t tag;
    } cases[] = {{0, kTagEn}, {1, kTagJp}, {7, kTagEn}, {2, kTagFr}};
    for (const auto& c : cases) {
        gSetLanguageInfo(gGetLanguageInfo(), 1);
        gGetLanguageInfo()->mTextLanguage = c.language;
        ASSERT_GT(runProgram(), 0) << c.language;
        EXPECT_EQ(Tags(), std::vector<int32_t>(kDatabaseTableCount + 1, c.tag)) << "language " << c.language;
    }
}

TEST_F(DatabaseProgramTest, AReloadInAnotherLanguageRebindsEveryGlobal) {
    openArchive("Data/DATA/EN/DATABASE_EN.dat", kTagEn);
    openArchive("Data/DATA/JP/DATABASE.dat", kTagJp);
    setLanguage(0);
    ASSERT_GT(runProgram(), 0);
    const std::vector<const void*> english = Buffers();
    setLanguage(1);
    ASSERT_GT(runProgram(), 0);
    EXPECT_EQ(Tags(), std::vector<int32_t>(kDatabaseTableCount + 1, kTagJp));
    const std::vector<const void*> japanese = Buffers();
    for (size_t i = 0; i < english.size(); ++i) EXPECT_NE(english[i], japanese[i]) << i;
    EXPECT_EQ(g_Seen.calls, 2);
}

// Missing, empty and damaged members leave their tables empty with a line
// each; every item still finishes and the rest bind.
TEST_F(DatabaseProgramTest, MissingEmptyOrDamagedMembersLeaveTheirTablesEmpty) {
    std::vector<uint8_t> comb = fixtures::MakeDatabaseMember(fixtures::DatabaseMembers()[25], kTagEn);
    ASSERT_STREQ(fixtures::DatabaseMembers()[25].name, "comb.dat");
    comb.resize(515);
    openArchive("Data/DATA/EN/DATABASE_EN.dat",
                fixtures::MakeDatabaseArchive(kTagEn, 2, {{"mitem.dat", {}}, {"comb.dat", comb}},
                                              {"magic.dat", "RMDUNGEON2.dat"}, Extras()));
    setLanguage(0);
    testing::internal::CaptureStderr();
    const int32_t frames = runProgram();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_GT(frames, 0);
    EXPECT_EQ(g_Seen.calls, 1);
    std::vector<int32_t> expected(kDatabaseTableCount + 1, kTagEn);
    expected[0] = expected[8] = expected[25] = expected[kDatabaseTableCount] = -1;  // magic, mitem, comb, the routes
    EXPECT_EQ(Tags(), expected);
    EXPECT_EQ(g_MagicDat.mCount, 0);
    EXPECT_EQ(g_ItemDat.mRows, nullptr);
    for (const char* member : {"\"magic.dat\"", "\"mitem.dat\"", "\"comb.dat\"", "\"RMDUNGEON2.dat\""}) {
        EXPECT_NE(log.find(member), std::string::npos) << member << "\n" << log;
    }
}

TEST_F(DatabaseProgramTest, AnArchiveThatIsNotOpenLeavesEveryTableEmptyAndTheBatchFinishes) {
    openArchive("Data/DATA/JP/DATABASE.dat", kTagJp);
    setLanguage(0);
    testing::internal::CaptureStderr();
    const int32_t frames = runProgram();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_GT(frames, 0);
    EXPECT_EQ(g_Seen.calls, 1);
    EXPECT_EQ(Tags(), std::vector<int32_t>(kDatabaseTableCount + 1, -1));
    EXPECT_NE(log.find("\"Data/DATA/EN/DATABASE_EN.dat\" is not open"), std::string::npos) << log;
}

// The items hold the archive themselves: a load program that drops it from
// the registry behind the batch does not take it from them.
TEST_F(DatabaseProgramTest, RemovingTheArchiveFromTheRegistryAfterQueueingChangesNothing) {
    openArchive("Data/DATA/EN/DATABASE_EN.dat", kTagEn);
    setLanguage(0);
    ASSERT_TRUE(QueueDatabaseTables());
    g_FileRegistry->mRemove("Data/DATA/EN/DATABASE_EN.dat");
    ASSERT_FALSE(g_FileRegistry->mFind("Data/DATA/EN/DATABASE_EN.dat"));
    ASSERT_TRUE(fixtures::WaitUntil([] {
        frame();
        return !g_LoadQueueMgr->mIsAnyQueued();
    }));
    EXPECT_EQ(Tags(), std::vector<int32_t>(kDatabaseTableCount + 1, kTagEn));
}

}  // namespace
