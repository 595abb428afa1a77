// The animation table banks over fixture archives: reference counts, loads
// in the background, releases during a load, preloads kept packed, locks,
// and files no archive holds or the file table refuses, whose waits end.

#include <gtest/gtest.h>

#include <filesystem>

#include "anm/anm_file.h"
#include "game/rt560e/kit/system/arc_motion.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"
#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/fixtures/tov_archive_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a small animation file with one record under the given id, so a test can look that id up
// after the load.
Bytes PlainAnm(uint16_t id) {
    fixtures::AnmRecordDesc record;
    record.id = id;
    record.anims = {{{1, 0}}};
    record.headers = {fixtures::AnmHeaderDesc{}};
    return fixtures::MakeAnmFile({record});
}

class AnimeTableTest : public filetest::FileSystemTest {
protected:
    // The order matters: the archive must be written before gLoadAnmHiTables reads it, and the
    // banks are made after that. The language record is program-wide, so it is saved here and put
    // back in TearDown.
    void SetUp() override {
        start();
        g_FileRegistry = new clsFileRegistry;
        mLanguage = *gGetLanguageInfo();
        gGetLanguageInfo()->mTextLanguage = 1;  // the base archive only
        Bytes damaged = fixtures::MakeAnmLzs(PlainAnm(3));
        damaged.resize(damaged.size() - 3);
        damaged[4] ^= 0x40;  // an unpacked size the stream does not make
        writeFile("Data/DATA/ANM_HI.dat", fixtures::MakeArchive({
                                              {"anm00001.lzs", fixtures::MakeAnmLzs(PlainAnm(1))},
                                              {"anm00002.dat", PlainAnm(2)},
                                              {"anm00003.lzs", damaged},
                                          }));
        gLoadAnmHiTables();
        gInitAnimeTables();
        gEnableAnimeTables(1);
        bank = gGetAnimeTableBank(0);
    }
    void TearDown() override {
        // The slots are freed while the file registry still exists. This loop uses the three banks
        // without a null check, so a test that drops them has to make them again before it ends.
        for (int32_t b = 0; b < 3; ++b) gGetAnimeTableBank(b)->mClearAll(1);
        gReleaseAnmHiTables();
        *gGetLanguageInfo() = mLanguage;
        delete g_FileRegistry;
        g_FileRegistry = nullptr;
        stop();
    }
    // Falls back to slot 0 when the id is missing, so a failed check does not go on to index with
    // -1. It uses EXPECT because ASSERT returns without a value and does not compile in a function
    // that returns one.
    const stcAnimeTableSlot& Slot(uint16_t id) const {
        const int32_t index = bank->mFindSlot(id);
        EXPECT_GE(index, 0);
        return bank->mSlots[index < 0 ? 0 : index];
    }
    // The banks share one array of file tables; a slot's own index counts from its bank's base.
    clsAnimeFileTable& Table(uint16_t id) const { return g_AnimeFileTables[bank->mFileBase + Slot(id).mFileIndex]; }

    stcLanguageInfo mLanguage;
    stcAnimeTableBank* bank = nullptr;
};

// The game's end frees every slot, a read still in flight included, and
// drops the banks (and with them their archives) before the file system
// goes; a new start makes them again.
TEST_F(AnimeTableTest, TheEndFreesEverySlotAndTheBanksUntilTheyAreMadeAgain) {
    bank->mRequest(1, 1, 0);
    gWaitAnimeTables();
    // The index, and the base below, are copied out because the slot and the bank can no longer be
    // asked once gTermAnimeTables has run.
    const int16_t loaded = Slot(1).mFileIndex;
    ASSERT_TRUE(g_AnimeFileTables[bank->mFileBase + loaded].mIsLoaded());
    bank->mRequest(2, 0, 0);  // still reading
    const int16_t fileBase = bank->mFileBase;
    gTermAnimeTables();
    for (int32_t b = 0; b < 3; ++b) EXPECT_EQ(gGetAnimeTableBank(b), nullptr) << b;
    EXPECT_FALSE(g_AnimeFileTables[fileBase + loaded].mIsLoaded());
    EXPECT_FALSE(gIsAnimeTableLoading());
    gWaitAnimeTables();
    gInitAnimeTables();
    gEnableAnimeTables(1);
    // The old pointer refers to a dropped bank, so it has to be fetched again.
    bank = gGetAnimeTableBank(0);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->mFindSlot(1), -1);
    bank->mRequest(1, 1, 0);
    gWaitAnimeTables();
    EXPECT_EQ(Slot(1).mState, kAnimeSlotLoaded);
}

TEST_F(AnimeTableTest, CountedReferencesKeepTheFileUntilTheLastRelease) {
    bank->mRequest(1, 1, 0);
    bank->mRequest(1, 1, 0);
    // Both requests share one slot and only raise its count. The state stays at requested until an
    // update starts the read.
    EXPECT_EQ(Slot(1).mRefCount, 2);
    EXPECT_EQ(Slot(1).mState, kAnimeSlotRequested);
    EXPECT_TRUE(gIsAnimeTableLoading());
    gWaitAnimeTables();
    EXPECT_EQ(Slot(1).mState, kAnimeSlotLoaded);
    EXPECT_EQ(Slot(1).mPacked, nullptr);
    EXPECT_TRUE(Table(1).mIsLoaded());
    EXPECT_NE(Table(1).mFindEntry(1), nullptr);
    // Kept for the last check, because after the final release Slot(1) finds nothing.
    const int16_t entry = Slot(1).mFileIndex;
    bank->mReleaseById(1);
    EXPECT_EQ(Slot(1).mState, kAnimeSlotLoaded);
    bank->mReleaseById(1);
    EXPECT_EQ(bank->mFindSlot(1), -1);
    EXPECT_FALSE(g_AnimeFileTables[bank->mFileBase + entry].mIsLoaded());
}

TEST_F(AnimeTableTest, PackedAndPlainFilesLoadSideBySide) {
    // The second argument chooses the file: 1 loads the packed .lzs entry and 0 the plain .dat
    // one.
    bank->mRequest(1, 1, 0);
    bank->mRequest(2, 0, 0);
    EXPECT_EQ(Slot(1).mFileIndex, 0);
    EXPECT_EQ(Slot(2).mFileIndex, 1);
    gUpdateAnimeTables();
    // Both reads started on the first update.
    EXPECT_NE(Slot(1).mState, kAnimeSlotRequested);
    EXPECT_NE(Slot(2).mState, kAnimeSlotRequested);
    bank->mWait();
    EXPECT_EQ(Slot(1).mState, kAnimeSlotLoaded);
    EXPECT_EQ(Slot(2).mState, kAnimeSlotLoaded);
    EXPECT_NE(Table(2).mFindEntry(2), nullptr);
}

TEST_F(AnimeTableTest, ReleaseDuringTheLoadFreesTheSlotWhenItLands) {
    bank->mRequest(1, 1, 0);
    // A single update starts the read without finishing it, which leaves the slot in the loading
    // state this test needs.
    gUpdateAnimeTables();
    ASSERT_EQ(Slot(1).mState, kAnimeSlotLoading);
    bank->mReleaseById(1);
    // The slot is only marked while the read is under way. It is freed when the read ends, which
    // mWait brings about.
    EXPECT_EQ(Slot(1).mPendingRelease, 1);
    bank->mWait();
    EXPECT_EQ(bank->mFindSlot(1), -1);
    EXPECT_FALSE(g_AnimeFileTables[bank->mFileBase].mIsLoaded());
}

TEST_F(AnimeTableTest, PreloadKeepsThePackedFileUntilARealRequest) {
    // The last argument marks a preload: the packed bytes are read and held, but not decoded into
    // the file table.
    bank->mRequestAndWait(1, 1, 1);
    EXPECT_EQ(Slot(1).mState, kAnimeSlotKept);
    EXPECT_NE(Slot(1).mPacked, nullptr);
    EXPECT_FALSE(Table(1).mIsLoaded());
    // A second preload changes nothing, not even the count.
    bank->mRequest(1, 1, 1);
    EXPECT_EQ(Slot(1).mRefCount, 1);
    // A real request decodes the kept file at once, without a read.
    bank->mRequest(1, 1, 0);
    EXPECT_EQ(Slot(1).mState, kAnimeSlotLoaded);
    EXPECT_EQ(Slot(1).mRefCount, 2);
    EXPECT_TRUE(Table(1).mIsLoaded());
    // Released, a kept slot goes back to kept, not free.
    bank->mReleaseById(1);
    bank->mReleaseById(1);
    EXPECT_EQ(Slot(1).mState, kAnimeSlotKept);
    EXPECT_FALSE(Table(1).mIsLoaded());
}

TEST_F(AnimeTableTest, FilesThatCannotLoadFailAndLetWaitsEnd) {
    struct Case {
        const char* name;
        uint16_t id;
        uint32_t compressed;
    };
    // Id 9 is in no archive in either form. Id 3 is found and read, but its damaged stream is
    // refused.
    const Case cases[] = {{"NoArchiveHoldsIt", 9, 1}, {"NoPlainFile", 9, 0}, {"TableRefusesIt", 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bank->mRequestAndWait(c.id, c.compressed, 0);  // returns
        // A failed slot still holds its reference and stays findable until it is released.
        EXPECT_EQ(Slot(c.id).mState, kAnimeSlotFailed);
        EXPECT_FALSE(gIsAnimeTableLoading());
        EXPECT_FALSE(bank->mIsLoadingId(c.id));
        gWaitAnimeTables();
        bank->mReleaseById(c.id);
        EXPECT_EQ(bank->mFindSlot(c.id), -1);
    }
}

TEST_F(AnimeTableTest, DisabledAndLockedBanks) {
    bank->mRequest(9, 1, 0);
    gEnableAnimeTables(0);
    // The request for id 9 is still open, but a disabled system reports no loading, so a wait has
    // nothing to wait for. New requests are dropped.
    EXPECT_FALSE(gIsAnimeTableLoading());
    bank->mRequest(1, 1, 0);
    EXPECT_EQ(bank->mFindSlot(1), -1);
    gEnableAnimeTables(1);
    bank->mReleaseById(9);

    bank->mRequestAndWait(1, 1, 0);
    gLockAnimeTables(1);
    // Sets the count to 0 by hand to make the slot look unused. The lock is then the one thing
    // that keeps it through the release and the recount below.
    bank->mSlots[bank->mFindSlot(1)].mRefCount = 0;
    gLoadAnimeTable_ReleaseByNotReferred();
    gRecountAnimeRefsMap();
    EXPECT_EQ(Slot(1).mState, kAnimeSlotLoaded);
    // Ends the lock once the loads are done and then frees what has no references, which now
    // includes slot 1.
    gWaitAnimeTablesAndRelease();
    EXPECT_EQ(bank->mLocked, 0);
    EXPECT_EQ(bank->mFindSlot(1), -1);
}

TEST_F(AnimeTableTest, RecountsFollowTheRegisteredSource) {
    // Static because the lambdas are used as plain function pointers and can capture nothing.
    static int32_t mapRefs = 0;
    static const stcAnimeRefSource source = {
        [](int32_t kind, uint16_t id) { return kind == 0 && id == 1 ? mapRefs : 0; },
        [](void (*add)(uint16_t, void*), void* user) {
            add(1, user);
            add(1, user);
        },
    };
    gSetAnimeRefSource(&source);
    bank->mRequestAndWait(1, 1, 0);
    mapRefs = 3;
    // A recount replaces the count instead of adding to it: the 1 left by the request becomes 3,
    // and later 0. The slot goes only with the separate release call.
    gRecountAnimeRefsMap();
    EXPECT_EQ(Slot(1).mRefCount, 3);
    mapRefs = 0;
    gRecountAnimeRefsMap();
    gLoadAnimeTable_ReleaseByNotReferred();
    EXPECT_EQ(bank->mFindSlot(1), -1);

    // Bank 2: the roster shows animation 1 twice; a kept slot nothing uses goes.
    stcAnimeTableBank* roster = gGetAnimeTableBank(2);
    roster->mRequestAndWait(1, 1, 1);
    roster->mRequestAndWait(1, 1, 0);
    // The source reports id 1 twice, so the recount gives 2.
    gRecountAnimeRefsRoster();
    EXPECT_EQ(roster->mSlots[roster->mFindSlot(1)].mRefCount, 2);
    gSetAnimeRefSource(nullptr);
    // Without a source there are no users to count, and this recount frees the slot itself, even
    // though it was preloaded.
    gRecountAnimeRefsRoster();
    EXPECT_EQ(roster->mFindSlot(1), -1);
}

TEST_F(AnimeTableTest, AFullBankDropsFurtherRequests) {
    // A bank has 138 slots, and ids 100 to 237 fill them. No update runs in between, so nothing is
    // read and the slots are taken by the requests alone.
    for (uint16_t id = 100; id < 100 + 138; ++id) bank->mRequest(id, 1, 0);
    bank->mRequest(999, 1, 0);
    EXPECT_EQ(bank->mFindSlot(999), -1);
    EXPECT_EQ(bank->mSlots[137].mFileIndex, 137);
    bank->mClearAll(1);
}

}  // namespace
