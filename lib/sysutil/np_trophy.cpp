#include "sysutil/np_trophy.h"

#include "core/sync.h"
#include "core/thread.h"
#include "core/time.h"
#include "platform/os/sync.h"

namespace Zant::SysUtil {

namespace {
constexpr size_t kTrophyWorkerStackSize = 2048;
constexpr const char* kTrophyWorkerName = "TrophyUnlockThread";
// A stopping worker notices within this many milliseconds.
constexpr uint32_t kPauseStepMilliseconds = 10;
}  // namespace

bool CNpTrophyBase::isUnlocked(int32_t) { return false; }

bool CNpTrophyBase::unlockTrophy(int32_t, int32_t) { return false; }

bool CNpTrophyBase::applyRequest(int32_t id, int32_t value) {
    if (value == CNpTrophy::kUnlockValue) return unlockTrophy(id, value);
    return true;
}

CNpTrophy::CNpTrophy(int32_t queueSize) : mQueueSize(queueSize) {}

CNpTrophy::~CNpTrophy() { stop(); }

void CNpTrophy::start() {
    if (mWorker) return;
    mState.store(1, std::memory_order_release);
    mStopping.store(false, std::memory_order_release);
    mSemaphore = Core::CNamedSemaphore::createNew(0, mQueueSize);
    mLock = Core::CNamedMutex::createNew();
    mWorker = new Core::CThread([this] { workerMain(); }, kTrophyWorkerStackSize, true, kTrophyWorkerName);
}

bool CNpTrophy::request(int32_t id, int32_t value) { return pushRequest(id, value); }

bool CNpTrophy::pushRequest(int32_t id, int32_t value) {
    {
        Core::CScopedLock lock(mLock);
        mQueue.push_back({id, value});
    }
    if (!mSemaphore || mSemaphore->unusable) return true;
    // Past the queue size the semaphore refuses to count the request.
    return platform::os::ReleaseSemaphore(mSemaphore->handle, 1, nullptr);
}

bool CNpTrophy::takeRequest(stcRequest* out) {
    Core::CScopedLock lock(mLock);
    if (mQueue.empty()) return false;
    *out = mQueue.front();
    mQueue.erase(mQueue.begin());
    return true;
}

CNpTrophy::stcRequest CNpTrophy::popRequest() {
    stcRequest taken{kStopId, 0};
    while (true) {
        if (mSemaphore && !mSemaphore->unusable) mSemaphore->wait();
        if (takeRequest(&taken)) return taken;
        if (mStopping.load(std::memory_order_acquire)) return {kStopId, 0};
        // Without a semaphore there is nothing to wait on: look again shortly.
        if (!mSemaphore || mSemaphore->unusable) pause(kPauseStepMilliseconds);
    }
}

bool CNpTrophy::pause(uint32_t milliseconds) {
    for (uint32_t slept = 0; slept < milliseconds; slept += kPauseStepMilliseconds) {
        if (mStopping.load(std::memory_order_acquire)) return false;
        SleepMicroseconds(kPauseStepMilliseconds * 1000);
    }
    return !mStopping.load(std::memory_order_acquire);
}

void CNpTrophy::workerMain() {
    while (true) {
        mState.store(2, std::memory_order_release);
        const stcRequest taken = popRequest();
        if (taken.id == kStopId || mStopping.load(std::memory_order_acquire)) return;
        mState.store(3, std::memory_order_release);
        if (isUnlocked(taken.id)) continue;
        // The platform may refuse for a while: try again every second, until
        // it takes the request or the queue is stopped.
        while (!applyRequest(taken.id, taken.value)) {
            if (!pause(kRetryMilliseconds)) return;
        }
    }
}

void CNpTrophy::stop() {
    if (mWorker) {
        // The flag first: a worker retrying a refused unlock sees it at once,
        // and one waiting for a request is woken by the stop request.
        mStopping.store(true, std::memory_order_release);
        pushRequest(kStopId, 0);
        mWorker->join();
        delete mWorker;
        mWorker = nullptr;
    }
    Core::CNamedMutex::destroy(mLock);
    mLock = nullptr;
    Core::CNamedSemaphore::destroy(mSemaphore);
    mSemaphore = nullptr;
    mQueue.clear();
}

size_t CNpTrophy::queuedCount() {
    Core::CScopedLock lock(mLock);
    return mQueue.size();
}

}  // namespace Zant::SysUtil
