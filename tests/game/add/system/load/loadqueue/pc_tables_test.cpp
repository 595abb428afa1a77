/*
 * Checks binary data tables from the raw image up to loading through the queue. Binding validates
 * a 12-byte header against the image size, sorts the records by key inside the caller's buffer and
 * keeps pointers into it, so the buffer must outlive the table. A refused image leaves the table
 * empty and logs a reason. The later tests queue loads from loose files and archive members, step
 * the queue until it is empty, and then compare the tables and the logged messages. Language
 * selection and item id ranges are covered in between.
 */
#include "game/add/system/load/loadqueue/pc_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/records/game/game_work.h"
#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/sound_table_writer.h"
#include "tests/fixtures/tov_archive_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stores the value with its lowest byte first, whatever the byte order of the host: 0x10000000
// becomes 00 00 00 10. The image must reach at least to at + 3, as nothing is checked here.
void Put32(Bytes& image, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Reads the rows in stored order, not through mFind, so the result shows how binding arranged
// them.
std::vector<int32_t> Keys(const clsDataBaseTable<stcTextureInfo>& table) {
    std::vector<int32_t> keys;
    for (int32_t i = 0; i < table.mCount; ++i) keys.push_back(table.mRows[i].mId);
    return keys;
}

TEST(PcTableBind, BindingSortsTheImageInPlaceAndFindsByKey) {
    Bytes image = fixtures::MakePcTable(sizeof(stcTextureInfo), {30, -7, 12, 0, 5});
    clsDataBaseTable<stcTextureInfo> table;
    ASSERT_EQ(table.mBind(image.data(), image.size()), PcTableBind::kBound);
    EXPECT_EQ(Keys(table), (std::vector<int32_t>{-7, 0, 5, 12, 30}));
    EXPECT_EQ(table.mRows, reinterpret_cast<stcTextureInfo*>(image.data() + 12)) << "used where it lies";
    for (int32_t key : {30, -7, 12, 5}) {
        const stcTextureInfo* row = table.mFind(key);
        ASSERT_NE(row, nullptr) << key;
        EXPECT_EQ(row->mId, key);
        // The fixture's records carry the low byte of their key in mU as well, 249 for key -7. A
        // sort that moved the keys without the rest of the record would fail here.
        EXPECT_EQ(static_cast<uint8_t>(row->mU), static_cast<uint8_t>(key)) << "the record moved whole";
    }
    EXPECT_EQ(table.mFind(0), nullptr) << "key 0 finds nothing, though a record has it";
    // 6 falls in the gap between 5 and 12, and -8 and 31 lie just beyond the two ends of the
    // sorted keys.
    EXPECT_EQ(table.mFind(6), nullptr);
    EXPECT_EQ(table.mFind(-8), nullptr);
    EXPECT_EQ(table.mFind(31), nullptr);
}

TEST(PcTableBind, OnlyTheTailFlagsLowestByteAnnouncesATail) {
    const Bytes tail = {1, 2, 3};
    struct Case {
        uint32_t flag;
        bool hasTail;
    };
    // 0x100 has bits set but a zero lowest byte, so it announces no tail. 0x1FF ends in FF and
    // does.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{0x100, false}, Case{0x1FF, true}}) {
        SCOPED_TRACE(c.flag);
        Bytes image = fixtures::MakePcTable(sizeof(stcRankingItem), {4, 2}, c.flag, tail);
        clsDataBaseTable<stcRankingItem> table;
        ASSERT_EQ(table.mBind(image.data(), image.size()), PcTableBind::kBound);
        // The tail starts right behind the records: a 12-byte header plus two records of 16 bytes
        // puts it at offset 44.
        EXPECT_EQ(table.mTail, c.hasTail ? image.data() + 12 + 2 * 16 : nullptr);
    }
}

TEST(PcTableBind, AnImageThatDoesNotFitItsHeaderBindsEmptyAndIsLogged) {
    struct Case {
        const char* name;
        void (*damage)(Bytes&);
        PcTableBind result;
    };
    // The image made for each case holds three records, so a count of 3 is the largest that fits.
    // A count of 0x10000000 guards the size arithmetic: with 16-byte records, for instance, the
    // product is 2^32, which is 0 in 32 bits and would seem to fit. A count of 0 is valid and
    // binds without a message.
    const Case cases[] = {
        {"count 0", [](Bytes& b) { Put32(b, fixtures::kPcTableCountField, 0); }, PcTableBind::kBound},
        {"records exactly fill it", [](Bytes&) {}, PcTableBind::kBound},
        {"one record more than it holds", [](Bytes& b) { Put32(b, fixtures::kPcTableCountField, 4); },
         PcTableBind::kCount},
        {"negative count", [](Bytes& b) { Put32(b, fixtures::kPcTableCountField, 0xFFFFFFFF); }, PcTableBind::kCount},
        {"count whose byte size wraps 32 bits",
         [](Bytes& b) { Put32(b, fixtures::kPcTableCountField, 0x10000000); }, PcTableBind::kCount},
        {"record size of another type", [](Bytes& b) { Put32(b, fixtures::kPcTableRecordSizeField, 20); },
         PcTableBind::kRecordSize},
        {"record size 0", [](Bytes& b) { Put32(b, fixtures::kPcTableRecordSizeField, 0); }, PcTableBind::kRecordSize},
        {"cut inside the records", [](Bytes& b) { b.resize(b.size() - 1); }, PcTableBind::kCount},
        {"cut inside the header", [](Bytes& b) { b.resize(11); }, PcTableBind::kShortHeader},
        {"empty", [](Bytes& b) { b.clear(); }, PcTableBind::kNoImage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because the damage changes the bytes and binding sorts them in
        // place.
        Bytes image = fixtures::MakePcTable(sizeof(stcSEData), {3, 1, 2});
        c.damage(image);
        clsDataBaseTable<stcSEData> table;
        // A table bound before keeps nothing of its old image after a refusal.
        Bytes previous = fixtures::MakePcTable(sizeof(stcSEData), {9});
        ASSERT_EQ(table.mBind(previous.data(), previous.size()), PcTableBind::kBound);
        testing::internal::CaptureStderr();
        // data() of an empty vector may or may not be null, so null is passed explicitly to get
        // the kNoImage result.
        const PcTableBind result = table.mBind(image.empty() ? nullptr : image.data(), image.size(), "se.dat");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result);
        if (c.result == PcTableBind::kBound) {
            EXPECT_TRUE(err.empty()) << err;
            continue;
        }
        EXPECT_EQ(table.mCount, 0);
        EXPECT_EQ(table.mRows, nullptr);
        EXPECT_EQ(table.mTail, nullptr);
        // Key 9 was in the table bound before, so finding it here would mean a pointer into the
        // old image had survived.
        EXPECT_EQ(table.mFind(9), nullptr);
        EXPECT_NE(err.find("\"se.dat\" left empty"), std::string::npos) << err;
    }
}

TEST(PcTableSet, TheVoiceLanguageChoosesTheMessageAndVoiceTables) {
    stcPcTableSet set;
    // Only 1 selects the Japanese tables. 0, 2 and the out-of-range -1 all give the English ones,
    // so there is a table for each value tried.
    for (int32_t option : {1, 0, 2, -1}) {
        SCOPED_TRACE(option);
        gSetOption(1, option);
        EXPECT_EQ(&set.mGetVoiceTable(), option == 1 ? &set.mVoiceJp : &set.mVoiceEn);
        EXPECT_EQ(&set.mGetMsgTable(), option == 1 ? &set.mMsgJp : &set.mMsgEn);
    }
    // Options outlive the test, so the value is put back to 0 for whatever runs next.
    gSetOption(1, 0);
}

TEST(ItemIds, SpecialItemRanges) {
    struct Case {
        int32_t id;
        bool special, series, is7101, is7104, in800;
    };
    // The rows probe values inside, at the edges of and between the ranges. 7101 and 7104 are
    // special without belonging to the series, and the 800 range includes both 800 and 814.
    const Case cases[] = {
        {7000, false, false, false, false, false}, {7001, true, true, false, false, false},
        {7005, true, true, false, false, false},   {7010, false, false, false, false, false},
        {7015, true, true, false, false, false},   {7021, true, true, false, false, false},
        {7026, false, false, false, false, false}, {7101, true, false, true, false, false},
        {7104, true, false, false, true, false},   {7105, false, false, false, false, false},
        {799, false, false, false, false, false},  {800, false, false, false, false, true},
        {814, false, false, false, false, true},   {815, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(gIsSpecialItemId(c.id), c.special);
        EXPECT_EQ(gIsSpecialItemSeries(c.id), c.series);
        EXPECT_EQ(gIsSpecialItem7101(c.id), c.is7101);
        EXPECT_EQ(gIsSpecialItem7104(c.id), c.is7104);
        EXPECT_EQ(gIsId800To814(c.id), c.in800);
    }
    EXPECT_TRUE(gIsSpecialItem7102(7102));
    EXPECT_TRUE(gIsSpecialItem7103(7103));
    EXPECT_FALSE(gIsSpecialItem7103(7102));
}

// ---- Items through the queue, on files and archive members ---------------------------

class PcTableLoadTest : public filetest::FileSystemTest {
protected:
    // The file system is started before the registry and the queue that depend on it. TearDown
    // frees the queue's pool before it deletes the registry, and stops the file system last.
    void SetUp() override {
        start();
        g_FileRegistry = new clsFileRegistry;
        queue.mInit();
        g_LoadQueueMgr = &queue;
        g_PcTables = &tables;
    }
    void TearDown() override {
        g_PcTables = nullptr;
        g_LoadQueueMgr = nullptr;
        queue.mFreePool();
        // The players look up rows in the fixture's tables, which are destroyed with it, so they
        // are detached first.
        tovSetSoundTables(nullptr);
        delete g_FileRegistry;
        g_FileRegistry = nullptr;
        stop();
    }
    // Runs frames until the queue is empty; the standard error they wrote.
    std::string RunQueue() {
        testing::internal::CaptureStderr();
        // Loading takes a number of frames, so the queue is updated once per step until no ring
        // holds an item.
        const bool emptied = StepUntil([this] {
            queue.mUpdate();
            return !queue.mIsAnyQueued();
        });
        std::string err = testing::internal::GetCapturedStderr();
        // An ASSERT macro cannot be used in a function that returns a value, so a queue that fails
        // to empty is recorded and the text is still returned. The capture has ended by now, so
        // later output is not swallowed.
        EXPECT_TRUE(emptied);
        return err;
    }

    clsLoadQueueManager queue;
    stcPcTableSet tables;
};

TEST_F(PcTableLoadTest, TheSoundTablesLoadFromLooseFilesAndReachThePlayers) {
    writeFile("Data/SOUND/SoundData_BGM.dat", fixtures::MakeBgmTable({{12, 80.0f}, {3, 50.0f}}));
    writeFile("Data/SOUND/SoundData_SE.dat", fixtures::MakeSeTable({{7, 100.0f, 22050, 1}}));
    writeFile("Data/SOUND/SoundData_Msg_JP.dat", fixtures::MakeMsgTable({{100, 90.0f}}));
    writeFile("Data/SOUND/SoundData_Msg_EN.dat", fixtures::MakeMsgTable({{200, 70.0f}}));
    // The Japanese voice table is missing and the English one is empty.
    writeFile("Data/SOUND/SoundData_Voice_EN.dat", {});
    gLoadSoundTables(&tables);
    // Six loads are queued: background music, effects, and messages and voices in two languages
    // each. None has run yet, since the queue has not been updated.
    EXPECT_EQ(queue.mRingCount(1), 6);
    const std::string err = RunQueue();

    EXPECT_EQ(tables.mBgm.mCount, 2);
    // The lookup goes through the sound side's own accessor, which shows that the loaded table
    // reached the players and not just the set.
    ASSERT_NE(tovSoundBgmTable().mFind(3), nullptr);
    EXPECT_FLOAT_EQ(tovSoundBgmTable().mFind(3)->mVolume, 50.0f);
    ASSERT_NE(tovSoundSeTable().mFind(7), nullptr);
    EXPECT_EQ(tovSoundSeTable().mFind(7)->mBaseRate, 22050);
    EXPECT_EQ(tables.mMsgJp.mFind(100)->mId, 100);
    EXPECT_EQ(tables.mMsgEn.mFind(200)->mId, 200);
    EXPECT_EQ(tables.mVoiceJp.mCount, 0);
    EXPECT_EQ(tables.mVoiceEn.mCount, 0);
    // A table that failed to load can still be searched and finds nothing, so callers need to
    // handle a null row but not a missing table.
    EXPECT_EQ(tovSoundVoiceTable().mFind(1), nullptr);
    // The two failures are told apart in the log: a file that does not exist cannot be opened,
    // while one of zero bytes is reported as missing or empty.
    EXPECT_NE(err.find("\"Data/SOUND/SoundData_Voice_JP.dat\" could not be opened"), std::string::npos) << err;
    EXPECT_NE(err.find("\"Data/SOUND/SoundData_Voice_EN.dat\" is missing or empty"), std::string::npos) << err;
}

TEST_F(PcTableLoadTest, ArchiveMembersBindOrStayEmptyWithAMessage) {
    Bytes wrongSize = fixtures::MakePcTable(sizeof(stcAnimeInfo), {1, 2});
    Put32(wrongSize, fixtures::kPcTableRecordSizeField, 70);
    Bytes tooMany = fixtures::MakePcTable(sizeof(stcRankingItem), {1, 2});
    // The image holds two records but now claims three, so it is refused on the count. The image
    // above keeps its count and is refused on the record size.
    Put32(tooMany, fixtures::kPcTableCountField, 3);
    writeFile("db.dat", fixtures::MakeArchive({
                            {"TextureInfo.dat", fixtures::MakePcTable(sizeof(stcTextureInfo), {20, 10})},
                            {"AnimeInfo.dat", wrongSize},
                            {"RankingItemList_Item.dat", tooMany},
                            {"RankingItemList_Weapon.dat", {}},
                            {"short.dat", {1, 2, 3}},
                        }));
    clsFileArchivePtr archive = g_FileRegistry->mGetTovArchive("db.dat");
    ASSERT_TRUE(archive);
    struct Case {
        const char* member;
        clsDataBaseTable<stcRankingItem>* ranking;
        const char* message;  // empty: bound
    };
    queue.mQueue<clsLoadQueue_Database<clsDataBaseTable<stcTextureInfo>>>(1, archive.get(), &tables.mTextureInfo,
                                                                           "TextureInfo.dat");
    queue.mQueue<clsLoadQueue_Database<clsDataBaseTable<stcAnimeInfo>>>(1, archive.get(), &tables.mAnimeInfo,
                                                                         "AnimeInfo.dat");
    // Each member fails in its own way: a count that is too large, no bytes, absent from the
    // archive, and shorter than a header. Two of them share mRankingHabit, which works because
    // neither fills it.
    const Case cases[] = {
        {"RankingItemList_Item.dat", &tables.mRankingItem, "\"RankingItemList_Item.dat\" left empty: record count"},
        {"RankingItemList_Weapon.dat", &tables.mRankingWeapon,
         "\"RankingItemList_Weapon.dat\" is missing or empty in \"db.dat\""},
        {"RankingItemList_Habit.dat", &tables.mRankingHabit,
         "\"RankingItemList_Habit.dat\" is missing or empty in \"db.dat\""},
        {"short.dat", &tables.mRankingHabit, "\"short.dat\" left empty: shorter than its 12-byte header"},
    };
    for (const Case& c : cases) {
        queue.mQueue<clsLoadQueue_Database<clsDataBaseTable<stcRankingItem>>>(1, archive.get(), c.ranking, c.member);
    }
    // An item without an archive (a pack that never opened).
    queue.mQueue<clsLoadQueue_Database<clsDataBaseTable<stcRankingItem>>>(1, static_cast<clsFileBase*>(nullptr), &tables.mRankingWeapon,
                                                                           "x.dat");
    // No item has run yet, so the loads below can succeed only if each item holds its own
    // reference to the archive.
    archive.reset();  // the items keep it
    const std::string err = RunQueue();

    EXPECT_EQ(tables.mTextureInfo.mCount, 2);
    // The member was written with keys 20 and 10, so 10 in the first row shows that loading also
    // sorted the table.
    EXPECT_EQ(tables.mTextureInfo.mRows[0].mId, 10);
    EXPECT_EQ(tables.mAnimeInfo.mCount, 0);
    EXPECT_NE(err.find("\"AnimeInfo.dat\" left empty: record size"), std::string::npos) << err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(c.ranking->mCount, 0);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    EXPECT_NE(err.find("\"x.dat\" has no archive"), std::string::npos) << err;
    // Failed loads must release their slots just like successful ones, or repeated failures would
    // drain the pool.
    EXPECT_EQ(queue.mFreeCount, kLoadQueueSlotCount) << "every item gave its slot back";
}

TEST(PcTableNames, ANameTooLongForTheFieldIsRefusedRatherThanCut) {
    const std::string longName(300, 'a');
    testing::internal::CaptureStderr();
    // Built directly, without a queue, because the length check happens in the constructor. The
    // path is left empty, since a shortened name could match a different file.
    clsLoadQueue_Member item(longName.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(item.mPath, "");
    EXPECT_NE(err.find("name too long"), std::string::npos);
}

}  // namespace
