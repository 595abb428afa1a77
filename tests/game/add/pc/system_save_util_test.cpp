// The system save record through the save utility: the load-queue step with
// and without a named job, a save and a load of the record, and a utility
// busy with another request, which the job waits for instead of ending it.
#include "game/add/pc/system_save_util.h"

#include <gtest/gtest.h>

#include "core/memory/heap.h"
#include "file/cmp_buffer.h"
#include "game/add/system/load/loadqueue/loadqueue.h"
#include "tests/sysutil/sysutil_fixture.h"

namespace system_save_util_test {

using namespace sysutil_test;
using namespace Zant::SysUtil;

// Runs the system save job against the fixture's save utility and folder. A test either names a
// job in g_SystemSaveUtilJob and polls gSystemSaveUtilStepItem, or drives its own job with mStart
// and mStep.
class SystemSaveUtil : public SysUtilTest {
protected:
    void TearDown() override {
        // The named job is a local of the test body and is already gone here, so its address must
        // not reach the next test.
        g_SystemSaveUtilJob = nullptr;
        SysUtilTest::TearDown();
    }
    // Polls a step that answers true once it is done and false while it needs another turn.
    template <class Step>
    static bool stepUntilDone(Step&& step) {
        return stepUntil([&] { return step(); });
    }
};

TEST_F(SystemSaveUtil, WithoutANamedJobTheStepDoesNothing) {
    // A fresh job has kind 0 (save) and state 0; the tests that only name a job rely on this, as
    // they never call mStart.
    const stcSystemSaveUtilJob job;
    for (uint8_t byte : job.mBody) ASSERT_EQ(byte, 0);
    EXPECT_EQ(job.mPacked, nullptr);
    EXPECT_EQ(job.mKind, 0);
    EXPECT_EQ(job.mState, 0);
    ASSERT_EQ(g_SystemSaveUtilJob, nullptr);
    // True is the "done" answer, so polling ends at once when no job is named.
    EXPECT_TRUE(gSystemSaveUtilStepItem());
    EXPECT_EQ(g_SaveUtil->getState(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(SystemSaveUtil, TheRecordIsSavedPackedAndLoadedBack) {
    stcSystemSaveUtilJob saved;
    // 13 is odd, so the pattern takes all 256 byte values before it repeats: bytes 0, 1 and 2 are
    // 1, 14 and 27, and byte 20 is 261 cut to 5.
    for (uint32_t i = 0; i < stcSystemSaveUtilJob::kBodySize; ++i) saved.mBody[i] = static_cast<uint8_t>(i * 13 + 1);
    g_SystemSaveUtilJob = &saved;
    ASSERT_TRUE(stepUntilDone([] { return gSystemSaveUtilStepItem(); }));
    EXPECT_EQ(saved.mResult, kSaveResultSuccess);
    EXPECT_EQ(g_SaveUtil->getState(), 0);  // the request was ended
    // The file holds the packed body, as the job packed it.
    const std::vector<uint8_t> file = bytesOf("systemsave");
    ASSERT_EQ(file.size(), saved.mPackedSize);
    EXPECT_EQ(std::memcmp(file.data(), saved.mPacked, file.size()), 0);
    void* unpacked = nullptr;
    uint32_t unpackedSize = 0;
    ASSERT_TRUE(DecodeCmpLayer(file.data(), static_cast<uint32_t>(file.size()), &unpacked, &unpackedSize));
    ASSERT_EQ(unpackedSize, stcSystemSaveUtilJob::kBodySize);
    EXPECT_EQ(std::memcmp(unpacked, saved.mBody, unpackedSize), 0);
    // The decoder allocated this buffer; the caller frees it.
    MemFree(unpacked);

    // A second job starts with a zeroed body, so a match can only come from the file. Kind 1
    // loads.
    stcSystemSaveUtilJob loaded;
    loaded.mStart(1);
    ASSERT_TRUE(stepUntilDone([&] { return loaded.mStep(); }));
    EXPECT_EQ(loaded.mResult, kSaveResultSuccess);
    EXPECT_EQ(std::memcmp(loaded.mBody, saved.mBody, sizeof loaded.mBody), 0);
    EXPECT_EQ(g_SaveUtil->getState(), 0);
}

TEST_F(SystemSaveUtil, ABusyUtilityIsWaitedForNotEnded) {
    ASSERT_TRUE(g_SaveUtil->startRequest(Request(kSaveKindLoad, kSaveModeList, "other")));
    ASSERT_TRUE(waitForChoice());
    stcSystemSaveUtilJob job;
    job.mStart(0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(job.mStep());
        frame();
    }
    // State 1 is started but still waiting for the utility.
    EXPECT_EQ(job.mState, 1);
    press(kCancel);
    ASSERT_TRUE(finish());
    // The other request's end is its owner's: the job leaves it alone.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(job.mStep());
    // The result is still readable because the job did not end the request.
    EXPECT_EQ(g_SaveUtil->getResult(), kSaveResultCancelled);
    EXPECT_TRUE(g_SaveUtil->endRequest());
    // The same job goes on to save without a second mStart.
    ASSERT_TRUE(stepUntilDone([&] { return job.mStep(); }));
    EXPECT_EQ(job.mResult, kSaveResultSuccess);
    EXPECT_TRUE(exists("systemsave"));
}

TEST_F(SystemSaveUtil, TheQueuedItemSavesTheNamedJob) {
    clsLoadQueueManager manager;
    manager.mInit();
    clsLoadQueueManager* previous = g_LoadQueueMgr;
    g_LoadQueueMgr = &manager;
    stcSystemSaveUtilJob job;
    job.mBody[0] = 42;
    g_SystemSaveUtilJob = &job;
    gQueueSystemSaveUtilItem();
    EXPECT_EQ(manager.mRingCount(1), 1);
    const bool emptied = stepUntil([&] {
        manager.mUpdate();
        return !manager.mIsAnyQueued();
    });
    // Restored before the assertions: a failed ASSERT returns early, and the global would keep
    // pointing at the local manager.
    g_LoadQueueMgr = previous;
    manager.mFreePool();
    ASSERT_TRUE(emptied);
    EXPECT_EQ(job.mResult, kSaveResultSuccess);
    EXPECT_TRUE(exists("systemsave"));
}

}  // namespace system_save_util_test
