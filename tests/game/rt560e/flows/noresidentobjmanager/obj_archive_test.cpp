// The on-demand models over a model archive written for the test and the
// presentation layer's own 3D manager: whole loads, step-wise loads polled
// through the archive's reads, a damaged model file, and unloading.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/flows/noresidentobjmanager/noresidentobjmanager.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/game/wrap/tisk/archive_fixture.h"

namespace {

// Runs the manager against an archive of one good file and one cut short, and follows a load from
// request to release. SetUp links three classes to models through the global class table and
// publishes the archive and 3D manager, so that a request by class id can find its file and fill a
// row. One test loads whole and the other polls in steps; both then release and expect the row to
// be empty.
class ObjArchiveTest : public tisktest::ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        tovCreateTexturePool();
        mManager3D.reset(new clsTov3DManager());
        ASSERT_NE(mManager3D, nullptr);
        g_Tov3DManager = mManager3D.get();
        const std::vector<uint8_t> model = fixtures::WriteObf(fixtures::SmallObfSpec());
        std::vector<uint8_t> damaged(model.begin(), model.begin() + 20);
        writeFile("OBJ.dat", fixtures::MakeArchive({{"mapobj_0000.obf", model}, {"mapobj_0087.obf", damaged}}));
        mArchive = clsFileBasePtr(new clsFile_Archive());
        ASSERT_TRUE(mArchive->mOpen("OBJ.dat"));
        gSetNoResidentArchive(mArchive.get());

        std::vector<fixtures::RowBytes> rows = {fixtures::ClassRow(6001), fixtures::ClassRow(6002),
                                                fixtures::ClassRow(6003)};
        // Offset 442 of a class row takes the model number, so 6001 leads to the good file (513)
        // and 6002 to the damaged one (600).
        rows[0].u16(442, 513);
        rows[1].u16(442, 600);
        rows[2].u16(442, 514);  // mapobj_0001, which the archive lacks
        mClasses = fixtures::MakePlainMember(rows);
        g_CharacterDat.mCount = static_cast<uint16_t>(rows.size());
        // The class table points into mClasses, past its first 4 bytes, so the vector must outlive
        // the table's use.
        g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(mClasses.data() + 4);
        for (int32_t i = 0; g_NoResidentModels[i].mModelId != -1; ++i) g_NoResidentModels[i].mRefCount = 0;
        mMgr.mReset();
    }
    void TearDown() override {
        // Models are let go while the 3D manager that holds their rows still exists.
        mMgr.mReleaseAll();
        g_CharacterDat.mClear();
        gSetNoResidentArchive(nullptr);
        // The archive may not be dropped during a read, so its end is awaited first.
        if (mArchive) tovWaitFileIdle(mArchive.get());
        mArchive = nullptr;
        mManager3D.reset();
        g_Tov3DManager = nullptr;
        tovDestroyTexturePool();
        ArchiveTest::TearDown();
    }

    clsNoResidentObjManager mMgr;
    std::unique_ptr<clsTov3DManager> mManager3D;
    clsFileBasePtr mArchive;
    std::vector<uint8_t> mClasses;
};

TEST_F(ObjArchiveTest, AWholeLoadFillsTheModelsRowAndReleaseEmptiesIt) {
    EXPECT_EQ(mMgr.mRequest(6001, 0), 0);
    EXPECT_TRUE(mManager3D->mIsLoaded(513));
    EXPECT_EQ(mMgr.mRequest(6002, 0), -1) << "a damaged model file";
    EXPECT_FALSE(mManager3D->mIsLoaded(600));
    EXPECT_EQ(mMgr.mRequest(6003, 0), -1) << "a model the archive lacks";
    // Of the three requests only the first is listed, so the failed ones leave nothing for the
    // release to undo.
    EXPECT_EQ(mMgr.mGetList(0), std::vector<int32_t>({mMgr.mFindIndex(513)}));
    mMgr.mReleaseList(0);
    EXPECT_FALSE(mManager3D->mIsLoaded(513));
}

TEST_F(ObjArchiveTest, AStepWiseLoadIsPolledToTheEnd) {
    ASSERT_EQ(mMgr.mBeginRequest(6001, 1), 0);
    int32_t answer = 0;
    int32_t polls = 0;
    // If 100 polls do not finish the load, answer is still 0 and the check for 1 fails instead of
    // the test hanging.
    while (answer == 0 && polls < 100) {
        tovWaitFileIdle(mArchive.get());
        answer = mMgr.mPollRequest(6001);
        ++polls;
    }
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(mManager3D->mIsLoaded(513));
    EXPECT_TRUE(mMgr.mIsLoaded(mMgr.mFindIndex(513)));
    // The load was begun for list 1, so the empty row shows that mReleaseAll reaches that list
    // too.
    mMgr.mReleaseAll();
    EXPECT_FALSE(mManager3D->mIsLoaded(513));
}

}  // namespace
