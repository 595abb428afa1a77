#include "game/rt560e/kit/system/util/tovthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "tests/fixtures/wait.h"

namespace {

using Tov::Util::clsThread;

// A body that holds until released, then returns its value.
class HeldThread : public clsThread {
public:
    using clsThread::clsThread;
    ~HeldThread() override {
        release.store(true);
        mJoin();
    }
    int32_t mRun() override {
        entered.store(true);
        while (!release.load() && !mIsStopRequested()) {
        }
        return value;
    }

    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    int32_t value = 42;
};

TEST(TovThread, NamesAndDefaults) {
    HeldThread unnamed;
    EXPECT_STREQ(unnamed.mGetName(), "NewThread");
    EXPECT_FALSE(unnamed.mIsRunning());
    EXPECT_EQ(unnamed.mGetResult(), 0);
    // A long name is cut to fit the 64-byte field.
    const std::string longName(100, 'n');
    HeldThread named(longName.c_str());
    EXPECT_EQ(std::strlen(named.mGetName()), 63u);
    EXPECT_EQ(std::string(named.mGetName()), longName.substr(0, 63));
}

TEST(TovThread, RunsTheBodyKeepsItsResultAndJoins) {
    HeldThread thread("GameWorker");
    ASSERT_EQ(thread.mStart(true), clsThread::kStatusOk);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return thread.entered.load(); }));
    EXPECT_TRUE(thread.mIsRunning());
    // Starting twice while the body runs is refused.
    EXPECT_EQ(thread.mStart(true), clsThread::kStatusAlreadyRunning);
    thread.release.store(true);
    EXPECT_EQ(thread.mJoin(), clsThread::kStatusOk);
    // The join waits for the body.
    EXPECT_FALSE(thread.mIsRunning());
    EXPECT_EQ(thread.mGetResult(), 42);
}

TEST(TovThread, RestartsAfterTheBodyReturned) {
    HeldThread thread;
    thread.release.store(true);
    ASSERT_EQ(thread.mStart(true), clsThread::kStatusOk);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !thread.mIsRunning(); }));
    thread.value = 7;
    ASSERT_EQ(thread.mStart(true), clsThread::kStatusOk);
    EXPECT_EQ(thread.mJoin(), clsThread::kStatusOk);
    EXPECT_EQ(thread.mGetResult(), 7);
}

TEST(TovThread, JoinAndDetachMustFitTheJoinableSetting) {
    HeldThread joinable;
    ASSERT_EQ(joinable.mStart(true), clsThread::kStatusOk);
    EXPECT_EQ(joinable.mDetach(), clsThread::kStatusJoinableMismatch);
    EXPECT_TRUE(joinable.mIsJoinable());
    // Still joinable: the stop request ends the body.
    joinable.mRequestStop();
    EXPECT_EQ(joinable.mJoin(), clsThread::kStatusOk);
    EXPECT_FALSE(joinable.mIsRunning());

    HeldThread detached;
    // Not joinable is reported as a misuse, and the thread still starts.
    ASSERT_EQ(detached.mStart(false), clsThread::kStatusOk);
    EXPECT_EQ(detached.mJoin(), clsThread::kStatusJoinableMismatch);
    EXPECT_EQ(detached.mDetach(), clsThread::kStatusOk);
    detached.release.store(true);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !detached.mIsRunning(); }));
    EXPECT_EQ(detached.mGetResult(), 42);
}

TEST(TovThread, DestroyingARunningThreadStopsAndWaitsForIt) {
    auto* thread = new HeldThread("Doomed");
    ASSERT_EQ(thread->mStart(true), clsThread::kStatusOk);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return thread->entered.load(); }));
    // The destructor asks the body to stop and waits for it, so the storage
    // never goes while the body runs.
    delete thread;
}

}  // namespace
