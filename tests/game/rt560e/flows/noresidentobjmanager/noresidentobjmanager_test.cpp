// The on-demand models' lists and loads over the presentation layer's own 3D
// manager and a model archive written for the test: every editor model is
// there but mapobj_0007 (model 520), whose file is damaged; mapobj_0087
// (600) is there and mapobj_0089 (602) is not. Only the event actors, which
// a higher layer supplies, are the test's own.

#include "game/rt560e/flows/noresidentobjmanager/noresidentobjmanager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/field/traceobj/chranmobj.h"
#include "game/rt560e/field/traceobj/event_actors.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/game/wrap/tisk/archive_fixture.h"

namespace {

// Classes and their model numbers: 6001 mapobj_0000 (an editor model), 6002
// mapobj_0087, 6003 a number below 4, 6004 a number the table lacks, 6005
// mapobj_0088 (an editor model), 6006 mapobj_0007 (damaged), 6007
// mapobj_0089 (not in the archive).
const std::vector<std::pair<uint16_t, uint16_t>> kClassModels = {
    {6001, 513}, {6002, 600}, {6003, 2}, {6004, 700}, {6005, 601}, {6006, 520}, {6007, 602}};


// Checks how the manager counts the holders of a model, loads it whole or in steps, and unloads it
// when the last list lets go. The fixture ties the manager under test to the global model table,
// class table, 3D manager and archive pointer, which it fills before a test and clears afterwards.
// A test asks by class id: the class row gives a model number, the number gives a table position,
// and the loaded data lands in the 3D manager's row of that same number. Requests therefore need
// SetUp's globals in place, and step-wise loads need repeated polls.
class ModelScene : public tisktest::ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        tovCreateTexturePool();
        mManager3D.reset(new clsTov3DManager());
        ASSERT_NE(mManager3D, nullptr);
        g_Tov3DManager = mManager3D.get();
        const std::vector<uint8_t> model = fixtures::WriteObf(fixtures::SmallObfSpec());
        // The first 20 bytes of a good file: the archive has the entry, but it cannot be turned
        // into a model. This is a different failure from a file the archive lacks.
        const std::vector<uint8_t> damaged(model.begin(), model.begin() + 20);
        std::vector<fixtures::ArchiveEntryBytes> files;
        for (int32_t i = 0; g_NoResidentModels[i].mModelId != -1; ++i) {
            // File numbers follow model numbers from 513: 513 gives 0, 520 gives 7 and 600 gives
            // 87. The table position i would not do, because the file numbers have gaps.
            const int32_t n = g_NoResidentModels[i].mModelId - 513;
            // Besides the editor models only number 87 is packed, so model 602, number 89, is
            // skipped here and its load has to fail.
            if (g_NoResidentModels[i].mEditorFlag == 0 && n != 87) continue;
            files.push_back({g_NoResidentModels[i].mFileName, n == 7 ? damaged : model});
        }
        writeFile("OBJ.dat", fixtures::MakeArchive(files));
        mArchive = clsFileBasePtr(new clsFile_Archive());
        ASSERT_TRUE(mArchive->mOpen("OBJ.dat"));
        gSetNoResidentArchive(mArchive.get());

        std::vector<fixtures::RowBytes> rows;
        for (const auto& [classId, number] : kClassModels)
            rows.push_back(fixtures::ClassRow(classId).u16(kCharDatModelNumber, number));
        mClasses = fixtures::MakePlainMember(rows);
        g_CharacterDat.mCount = static_cast<uint16_t>(rows.size());
        // The rows start after the member's first 4 bytes and are not copied, so mClasses must not
        // be resized or freed while the class table is in use.
        g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(mClasses.data() + 4);
        // The reference counts live in the global table and not in mMgr, so counts left by an
        // earlier test would show up in this one.
        for (int32_t i = 0; g_NoResidentModels[i].mModelId != -1; ++i) g_NoResidentModels[i].mRefCount = 0;
        mMgr.mReset();
    }
    void TearDown() override {
        // The battle units are global and outlive the test. Clearing them first means the release
        // below finds none still showing a model.
        for (clsCharacter& u : g_BattleUnits) {
            u.mActive = 0;
            u.mClassId = 0;
            u.mRecord = nullptr;
        }
        // Unloading empties rows of the 3D manager, so this has to come before mManager3D is
        // destroyed.
        mMgr.mReleaseAll();
        for (ChrAnmObj& a : g_EventActors) {
            a.mActive = 0;
            a.mClassId = 0;
        }
        g_CharacterDat.mClear();
        gSetNoResidentArchive(nullptr);
        // A test may end with a read still under way, so the archive is kept until it is idle. The
        // null check covers a SetUp that stopped at a failed assertion, since gtest still runs
        // TearDown then.
        if (mArchive) tovWaitFileIdle(mArchive.get());
        mArchive = nullptr;
        mManager3D.reset();
        g_Tov3DManager = nullptr;
        tovDestroyTexturePool();
        ArchiveTest::TearDown();
    }

    // Turns a model number into its table position, which mIsLoaded, mIsRequested and mGetRefCount
    // take.
    int32_t Index(int32_t model) const { return mMgr.mFindIndex(model); }
    // The 3D manager's own view, keyed by model number and not by table position. Tests check it
    // beside mMgr.mIsLoaded to see that the two agree.
    bool RowLoaded(int32_t row) const { return mManager3D->mIsLoaded(row); }
    // Polls a step-wise load to its end: the last answer.
    int32_t PollToEnd(int32_t classId) {
        int32_t answer = 0;
        // An answer of 0 means more steps are needed, 1 loaded and -1 failed. Waiting for the read
        // first lets the next poll make progress. The cap of 100 turns a load that never ends into
        // an answer of 0, which fails the callers' check.
        for (int32_t polls = 0; answer == 0 && polls < 100; ++polls) {
            tovWaitFileIdle(mArchive.get());
            answer = mMgr.mPollRequest(classId);
        }
        return answer;
    }

    clsNoResidentObjManager mMgr;
    std::unique_ptr<clsTov3DManager> mManager3D;
    clsFileBasePtr mArchive;
    std::vector<uint8_t> mClasses;
};

// Counts up to the end entry, whose model id is -1. Because two file numbers are absent, position
// and number drift apart: position 9 holds number 11, model 513 + 11 = 524, and position 103 holds
// number 105, model 513 + 105 = 618.
TEST(NoResidentTable, HoldsTheMapObjectFilesWithTheirRowsAndEditorFlags) {
    int32_t count = 0, editor = 0;
    while (g_NoResidentModels[count].mModelId != -1) editor += g_NoResidentModels[count++].mEditorFlag;
    EXPECT_EQ(count, kNoResidentModelCount);
    EXPECT_EQ(editor, 47);
    EXPECT_STREQ(g_NoResidentModels[0].mFileName, "mapobj_0000.obf");
    EXPECT_STREQ(g_NoResidentModels[9].mFileName, "mapobj_0011.obf") << "0009 and 0010 are not there";
    EXPECT_EQ(g_NoResidentModels[9].mModelId, 524);
    EXPECT_STREQ(g_NoResidentModels[103].mFileName, "mapobj_0105.obf");
    EXPECT_EQ(g_NoResidentModels[103].mModelId, 618);
}

// Separates classes that need no model from one whose number is unknown. The first three answer as
// if there were nothing to do, 0 to a request and 1 to a poll, while 700 is not below 4 yet has no
// table entry, so it gives -1 throughout.
TEST_F(ModelScene, ClassesWithoutAnOnDemandModel) {
    const struct {
        const char* name;
        int32_t classId;
        int32_t request, poll;
    } cases[] = {
        {"model number below 4", 6003, 0, 1},
        {"class id 0", 0, 0, 1},
        {"class without a row", 9999, 0, 1},
        {"model number not in the table", 6004, -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mMgr.mRequest(c.classId, 0), c.request) << c.name;
        EXPECT_EQ(mMgr.mBeginRequest(c.classId, 0), c.request) << c.name;
        EXPECT_EQ(mMgr.mPollRequest(c.classId), c.poll) << c.name;
    }
    // Scans the whole range of rows, since a wrong lookup could fill some row other than the one
    // asked for.
    for (int32_t row = 0; row < kTovObfRowCount; ++row) EXPECT_FALSE(RowLoaded(row)) << row;
    EXPECT_TRUE(mMgr.mGetList(0).empty());
}

// Follows one reference count: two requests from list 0 and one from list 1 give 2, releasing list
// 0 leaves 1, and releasing list 1 gives 0 and unloads. The actor and unit of class 6002 are
// controls, so a release that reset everybody would fail.
TEST_F(ModelScene, TwoListsHoldAModelUntilBothReleaseIt) {
    ChrAnmObj& actorUsing = g_EventActors[0];
    ChrAnmObj& actorOther = g_EventActors[1];
    actorUsing.mClassId = 6001;
    actorUsing.mActive = 1;
    actorOther.mClassId = 6002;
    actorOther.mActive = 1;
    clsCharacter& unitUsing = g_BattleUnits[3];
    unitUsing.mActive = 1;
    unitUsing.mClassId = 6001;
    clsCharacter& unitOther = g_BattleUnits[4];
    unitOther.mActive = 1;
    unitOther.mClassId = 6002;

    EXPECT_EQ(mMgr.mRequest(6001, 0), 0);
    EXPECT_TRUE(RowLoaded(513)) << "mapobj_0000 in the model's row";
    EXPECT_EQ(mMgr.mRequest(6001, 0), -1) << "loaded already: the same list counts once";
    // The answer is -1 again although list 1 does gain a hold. Only the count below tells this
    // case from a failed load.
    EXPECT_EQ(mMgr.mRequest(6001, 1), -1);
    const int32_t index = Index(513);
    EXPECT_EQ(mMgr.mGetRefCount(index), 2);

    mMgr.mReleaseList(0);
    EXPECT_TRUE(mMgr.mIsLoaded(index));
    EXPECT_TRUE(RowLoaded(513)) << "list 1 still holds it";
    EXPECT_EQ(unitUsing.mActive, 1);

    mMgr.mReleaseList(1);
    EXPECT_FALSE(mMgr.mIsLoaded(index));
    EXPECT_EQ(mMgr.mGetRefCount(index), 0);
    EXPECT_FALSE(RowLoaded(513)) << "unloaded and freed";
    EXPECT_EQ(mManager3D->mLoadState(513), -1) << "its load state goes with the row";
    EXPECT_EQ(actorUsing.mActive, 0) << "the actor showing it is reset";
    EXPECT_EQ(actorOther.mActive, 1);
    EXPECT_EQ(unitUsing.mActive, 0) << "the unit showing it is taken off the board";
    EXPECT_EQ(unitOther.mActive, 1);
}

// Both ways to fail, a damaged file for 6006 and an absent one for 6007, must leave no trace: no
// hold, no requested mark and no filled row.
TEST_F(ModelScene, AFailedLoadLeavesTheModelUnlisted) {
    for (int32_t classId : {6006, 6007}) {
        SCOPED_TRACE(classId);
        const int32_t model = classId == 6006 ? 520 : 602;
        EXPECT_EQ(mMgr.mRequest(classId, 0), -1);
        EXPECT_FALSE(mMgr.mIsLoaded(Index(model)));
        EXPECT_FALSE(mMgr.mIsRequested(Index(model)));
        EXPECT_EQ(mMgr.mGetRefCount(Index(model)), 0);
        EXPECT_FALSE(RowLoaded(model));
    }
}

// Two lists share one load in progress. The count is 2 once both hold the model and 1 after list 0
// lets go, and since polls go by class id, they finish the load whichever list began it.
TEST_F(ModelScene, ARequestDuringAStepWiseLoadHoldsItWithoutLoadingAgain) {
    EXPECT_EQ(mMgr.mBeginRequest(6002, 0), 0);
    EXPECT_FALSE(RowLoaded(600)) << "the first step only starts the read";
    // For an unloaded model mRequest fills the row before it returns. While a step-wise load is
    // running it only adds the list's hold, so the row stays empty until the polls finish.
    EXPECT_EQ(mMgr.mRequest(6002, 1), -1) << "held, not loaded a second time";
    EXPECT_FALSE(RowLoaded(600));
    const int32_t index = Index(600);
    EXPECT_EQ(mMgr.mGetRefCount(index), 2) << "the asking list holds it too";
    mMgr.mReleaseList(0);
    EXPECT_TRUE(mMgr.mIsRequested(index)) << "list 1 still holds the model being loaded";
    EXPECT_EQ(PollToEnd(6002), 1);
    EXPECT_TRUE(mMgr.mIsLoaded(index));
    EXPECT_TRUE(RowLoaded(600));
    EXPECT_EQ(mMgr.mPollRequest(6002), 1) << "loaded: no more steps";
}

// A step-wise load whose requester let go before it ended still finishes:
// nothing holds the model, and the unload service takes it away (and only
// it: a held model stays).
TEST_F(ModelScene, TheUnloadServiceTakesTheModelsNothingHolds) {
    clsCharacter& unit = g_BattleUnits[5];
    unit.mActive = 1;
    unit.mClassId = 6002;
    ASSERT_EQ(mMgr.mRequest(6001, 1), 0);
    ASSERT_EQ(mMgr.mBeginRequest(6002, 0), 0);
    // The last hold goes while the load is unfinished, so no later release will unload the model.
    // That is left to mServiceUnloads.
    mMgr.mReleaseList(0);
    ASSERT_EQ(PollToEnd(6002), 1);
    const int32_t index = Index(600);
    ASSERT_TRUE(mMgr.mIsLoaded(index));
    ASSERT_FALSE(mMgr.mIsRequested(index));
    EXPECT_EQ(mMgr.mServiceUnloads(), 1);
    EXPECT_FALSE(mMgr.mIsLoaded(index));
    EXPECT_FALSE(RowLoaded(600));
    EXPECT_EQ(unit.mActive, 0) << "the unit showing it is taken off the board";
    EXPECT_TRUE(mMgr.mIsLoaded(Index(513))) << "list 1 holds mapobj_0000";
    EXPECT_TRUE(RowLoaded(513));
    EXPECT_EQ(mMgr.mServiceUnloads(), 0) << "nothing left to unload";
}

TEST_F(ModelScene, AFailedFirstStepIsNotListed) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(mMgr.mBeginRequest(6007, 0), -1) << "the archive lacks the file";
    // Ends the capture and drops whatever the failed request printed. gtest allows one stderr
    // capture at a time, so it must not stay open.
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(mMgr.mIsRequested(Index(602)));
}

TEST_F(ModelScene, ListsOfUnitRecordsRequestEachClass) {
    // A record is 192 bytes and starts with its class id, low byte first: 6001 is 0x1771, stored
    // as 0x71, 0x17.
    std::vector<uint8_t> records(3 * 192, 0);
    records[0] = 6001 & 0xFF;
    records[1] = 6001 >> 8;
    records[192] = 6003 & 0xFF;
    records[193] = 6003 >> 8;
    records[384] = 6005 & 0xFF;
    records[385] = 6005 >> 8;
    EXPECT_EQ(mMgr.mRequestList(nullptr, 3, 0), -1);
    EXPECT_EQ(mMgr.mRequestList(records.data(), 0, 0), -1);
    EXPECT_EQ(mMgr.mRequestList(records.data(), 3, 0), 0);
    // Three records give two entries: class 6003 has model number 2, below 4, so it is passed over
    // without failing the whole call.
    EXPECT_EQ(mMgr.mGetList(0), std::vector<int32_t>({Index(513), Index(601)}));
    EXPECT_TRUE(RowLoaded(513));
    EXPECT_TRUE(RowLoaded(601));
    mMgr.mReleaseAll();
    EXPECT_TRUE(mMgr.mGetList(0).empty());
    EXPECT_FALSE(RowLoaded(513));
    EXPECT_FALSE(RowLoaded(601));
}

TEST_F(ModelScene, ServicingTheEditorModelsPassesTheTableAndStartsOver) {
    int32_t calls = 0;
    // One call does only part of a pass, and a non-zero answer marks the pass's end. The limit of
    // 10000 keeps a pass that never ends from hanging the test.
    while (calls < 10000) {
        tovWaitFileIdle(mArchive.get());
        ++calls;
        if (mMgr.mServiceLoads() != 0) break;
    }
    EXPECT_GT(calls, kNoResidentModelCount) << "one call an entry at least";
    EXPECT_LT(calls, 10000) << "the pass ends";
    EXPECT_EQ(mMgr.mGetList(1).size(), 46u) << "47 editor models, one of which is damaged";
    EXPECT_FALSE(RowLoaded(520));
    EXPECT_TRUE(RowLoaded(601));
    EXPECT_EQ(mMgr.mGetRefCount(Index(601)), 1);
    EXPECT_FALSE(RowLoaded(600)) << "not an editor model";
    // This call meets mapobj_0000 again, already loaded and listed. It must neither start a new
    // load nor add a hold, so its state still equals that of 601 and its count stays 1.
    EXPECT_EQ(mMgr.mServiceLoads(), 0) << "the next pass starts at the first entry";
    EXPECT_EQ(mManager3D->mLoadState(513), mManager3D->mLoadState(601)) << "a loaded model is only listed";
    EXPECT_EQ(mMgr.mGetRefCount(Index(513)), 1);
}

// List 1 takes mapobj_0000 before the bulk load, which fills that same list, and the count of 1
// shows it is not held twice. The damaged 520 does not stop the rest, as 601 is still loaded.
TEST_F(ModelScene, LoadingTheEditorModelsAtOnce) {
    EXPECT_EQ(mMgr.mRequest(6001, 1), 0);
    mMgr.mLoadEditorModels();
    EXPECT_EQ(mMgr.mGetList(1).size(), 46u) << "47 editor models, one of which is damaged";
    EXPECT_EQ(mMgr.mGetRefCount(Index(513)), 1);
    EXPECT_FALSE(mMgr.mIsLoaded(Index(520)));
    EXPECT_TRUE(RowLoaded(513));
    EXPECT_TRUE(RowLoaded(601));
}

}  // namespace
