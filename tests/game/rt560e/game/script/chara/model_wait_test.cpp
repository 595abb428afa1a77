// The wait on an on-demand model (0x640e) over the model manager's own
// step-wise load from a model archive written for the test: the script goes
// on the frame the poll finds the model loaded.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/noresidentobjmanager/noresidentobjmanager.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/pause.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/fixtures/script_writer.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/game/wrap/tisk/archive_fixture.h"

namespace chara_test {
namespace model_wait_cases {

using fixtures::Imm;
using fixtures::ScriptAssembler;

// Class 6002 shows model 600, which the archive holds; class 6007 model
// 602, which it does not; class 1234 has no row and so no model.
class ModelWait : public tisktest::ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        tovCreateTexturePool();
        mManager3D = std::make_unique<clsTov3DManager>();
        g_Tov3DManager = mManager3D.get();
        const std::vector<uint8_t> model = fixtures::WriteObf(fixtures::SmallObfSpec());
        std::vector<fixtures::ArchiveEntryBytes> files;
        // The table is global and ends at the row with id -1. Counts left by an earlier test are
        // zeroed here, and the file name is taken from the table so that the archive member
        // matches what the loader will look up.
        for (int32_t i = 0; g_NoResidentModels[i].mModelId != -1; ++i) {
            g_NoResidentModels[i].mRefCount = 0;
            if (g_NoResidentModels[i].mModelId == 600) files.push_back({g_NoResidentModels[i].mFileName, model});
        }
        writeFile("OBJ.dat", fixtures::MakeArchive(files));
        mArchive = clsFileBasePtr(new clsFile_Archive());
        ASSERT_TRUE(mArchive->mOpen("OBJ.dat"));
        // The model code gets a bare pointer while mArchive keeps the ownership, so TearDown has
        // to withdraw this pointer before it drops mArchive.
        gSetNoResidentArchive(mArchive.get());
        std::vector<fixtures::RowBytes> rows = {fixtures::ClassRow(6002).u16(kCharDatModelNumber, 600),
                                                fixtures::ClassRow(6007).u16(kCharDatModelNumber, 602)};
        // mRows will point four bytes into this buffer, at the first row. The buffer is therefore
        // a member of the fixture and must not be resized while the table is in use.
        mClasses = fixtures::MakePlainMember(rows);
        g_CharacterDat.mCount = static_cast<uint16_t>(rows.size());
        g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(mClasses.data() + 4);
        mMgr.mReset();
        g_NoResidentObjMgr = &mMgr;
        gClearDrawCallbacks();
        gSetGamePaused(0);
        gInstallGameHooks();
    }
    void TearDown() override {
        script.mFreeData();
        script.mDecoder.mInit();
        script.AllReset = 0;
        gRemoveGameHooks();
        gClearDrawCallbacks();
        gClearGameFlags();
        g_NoResidentObjMgr = nullptr;
        mMgr.mReleaseAll();
        g_CharacterDat.mClear();
        gSetNoResidentArchive(nullptr);
        // A test may end with a read still under way, so the archive has to be idle before its
        // last reference here goes.
        if (mArchive) tovWaitFileIdle(mArchive.get());
        mArchive = nullptr;
        mManager3D.reset();
        g_Tov3DManager = nullptr;
        tovDestroyTexturePool();
        ArchiveTest::TearDown();
    }
    // Appends operation 0x1424 as the script's last step, which is what Marked() sees, then starts
    // the script as number 1. The buffers must be allocated before they are filled, and filled
    // before mLoadData reads them. A failed ASSERT leaves this helper, not the calling test.
    void Run(ScriptAssembler& a) {
        a.Op(0x1424, {Imm(0), Imm(1)}).End();
        const std::vector<uint8_t> dat = fixtures::WriteScriptDat({{1, a.Bytes()}});
        ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), 16));
        std::memset(script.mTalkData, 0, 16);
        std::memcpy(script.mScriptData, dat.data(), dat.size());
        script.mLoadData();
        gStartScript(1, nullptr);
    }
    // TearDown clears the game flags, so a mark cannot carry over into the next test.
    static bool Marked() { return gCheckGameFlag(3900) != 0; }

    clsNoResidentObjManager mMgr;
    std::unique_ptr<clsTov3DManager> mManager3D;
    clsFileBasePtr mArchive;
    std::vector<uint8_t> mClasses;
};

TEST_F(ModelWait, GoesOnTheFrameTheModelIsLoaded) {
    ASSERT_EQ(mMgr.mBeginRequest(6002, 0), 0);
    const int32_t index = mMgr.mFindIndex(600);
    ScriptAssembler a;
    a.Op(0x640e, {Imm(6002)});
    Run(a);
    // Compared with the load state instead of with false: the script may pass at once if the first
    // step already finished the load, but not before it.
    EXPECT_EQ(Marked(), mMgr.mIsLoaded(index)) << "the first step";
    int32_t frames = 0;
    for (; frames < 200 && !Marked(); ++frames) {
        // Waiting for the file first means that the number of frames does not depend on the speed
        // of the disk. The draw callbacks then advance the load and the script, and the limit of
        // 200 turns a hang into a failure.
        tovWaitFileIdle(mArchive.get());
        gRunDrawCallbacks();
        EXPECT_EQ(Marked(), mMgr.mIsLoaded(index)) << "frame " << frames + 1;
    }
    EXPECT_TRUE(Marked());
    EXPECT_TRUE(mMgr.mIsLoaded(index));
}

// Model 602 is not in the archive: its load fails, and the wait goes on
// instead of waiting for it for ever.
TEST_F(ModelWait, AModelWhoseLoadFailsDoesNotHoldTheScript) {
    mMgr.mBeginRequest(6007, 0);
    ScriptAssembler a;
    a.Op(0x640e, {Imm(6007)});
    Run(a);
    int32_t frames = 0;
    for (; frames < 50 && !Marked(); ++frames) {
        tovWaitFileIdle(mArchive.get());
        gRunDrawCallbacks();
    }
    EXPECT_TRUE(Marked()) << "still waiting after " << frames << " frames";
    // Shows that the script went on because the load had failed, not because the model had turned
    // up after all.
    EXPECT_FALSE(mMgr.mIsLoaded(mMgr.mFindIndex(602)));
}

TEST_F(ModelWait, AClassWithoutAnOnDemandModelGoesOnAtOnce) {
    ScriptAssembler a;
    a.Op(0x640e, {Imm(1234)});
    // Nothing was requested and no draw callback is run, so the mark must already be there when
    // Run returns.
    Run(a);
    EXPECT_TRUE(Marked());
}

TEST_F(ModelWait, RequestsAndReleasesByList) {
    ScriptAssembler a;
    a.Op(0x640d, {Imm(1), Imm(6002)});
    Run(a);
    const int32_t index = mMgr.mFindIndex(600);
    // Unlike the wait tests, no frame is run between the script and this check, so the request
    // operation has to finish the load itself. It leaves one reference, which the second script
    // takes back to 0.
    EXPECT_TRUE(mMgr.mIsLoaded(index)) << "loaded at once";
    EXPECT_EQ(mMgr.mGetRefCount(index), 1);
    ScriptAssembler b;
    b.Op(0x640f, {Imm(1)});
    Run(b);
    EXPECT_EQ(mMgr.mGetRefCount(index), 0);
}

}  // namespace model_wait_cases
}  // namespace chara_test
