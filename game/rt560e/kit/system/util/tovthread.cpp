#include "game/rt560e/kit/system/util/tovthread.h"

#include <cstdio>

#include "core/assert.h"
#include "core/thread.h"

namespace Tov::Util {

clsThread::clsThread() : clsThread("NewThread") {}

clsThread::clsThread(const char* name)
    : mStopRequest(0), mThread(nullptr), mName{}, mRunning(0), mJoinable(0), mResult(0) {
    std::snprintf(mName, sizeof(mName), "%s", name ? name : "");
}

clsThread::~clsThread() {
    mStopRequest.store(1, std::memory_order_release);
    // Joinable or not: the body must not outlive the object it runs on.
    mReleaseThread();
}

uint32_t clsThread::Entry(void* argument) {
    auto* self = static_cast<clsThread*>(argument);
    self->mResult.store(self->mRun(), std::memory_order_release);
    self->mRunning.store(0, std::memory_order_release);
    return 1;
}

void clsThread::mReleaseThread() {
    if (!mThread) return;
    mThread->join();
    delete mThread;
    mThread = nullptr;
}

int32_t clsThread::mStart(bool joinable) {
    if (mIsRunning()) return kStatusAlreadyRunning;
    const bool bJoinable = joinable;
    ZANT_ASSERT(bJoinable);
    // The previous body has returned; its thread may still be ending.
    mReleaseThread();
    mRunning.store(1, std::memory_order_release);
    mStopRequest.store(0, std::memory_order_release);
    mJoinable = joinable ? 1 : 0;
    mThread = new Zant::Core::CThread(&Entry, this, kStackSize, true, mName);
    if (!mThread || !mThread->handle) {
        delete mThread;
        mThread = nullptr;
        mRunning.store(0, std::memory_order_release);
        return kStatusStartFailed;
    }
    return kStatusOk;
}

int32_t clsThread::mJoin() {
    if (!mJoinable) return kStatusJoinableMismatch;
    mReleaseThread();
    return kStatusOk;
}

int32_t clsThread::mDetach() {
    if (mJoinable) return kStatusJoinableMismatch;
    // The engine thread object holds the body's call; it goes only once the
    // body has returned.
    if (!mIsRunning()) mReleaseThread();
    return kStatusOk;
}

void clsThread::mRequestStop() { mStopRequest.store(1, std::memory_order_release); }

}  // namespace Tov::Util
