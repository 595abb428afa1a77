#include "core/task.h"

#include <algorithm>
#include <functional>

#include "core/assert.h"
#include "platform/os/thread.h"

Zant::Core::CTaskMgr* g_TaskMgr = nullptr;

namespace Zant::Core {

// --- Tasks -------------------------------------------------------------------

CTask::CTask() : mPriority(kTaskDefaultPriority) {
    // Elsewhere the manager's update could call the task while its derived
    // part is still being built; its maker posts it once it is whole.
    if (g_TaskMgr && g_TaskMgr->onUpdateThread()) g_TaskMgr->add(this);
}

CTask::~CTask() {
    if (g_TaskMgr) g_TaskMgr->remove(this);
}

// --- Manager -----------------------------------------------------------------

CTaskMgr::CTaskMgr()
    : mTasks(), mCount(0), mLock(CNamedMutex::createNew("TaskMgr")),
      mUpdateThread(platform::os::GetCurrentThreadId()) {}

bool CTaskMgr::onUpdateThread() const {
    return mUpdateThread.load(std::memory_order_relaxed) == platform::os::GetCurrentThreadId();
}

CTaskMgr::~CTaskMgr() {
    {
        CScopedLock lock(mLock);
        sortByPriority();
        // Each destructor unregisters its task, which puts the rest in
        // address order: the order is taken from a snapshot, and a task a
        // destructor already deleted is skipped. The mutex is re-entrant
        // for this thread.
        CTask* snapshot[kMaxTasks];
        const uint32_t count = mCount;
        std::copy(mTasks, mTasks + count, snapshot);
        for (uint32_t i = 0; i < count; ++i) {
            if (std::find(mTasks, mTasks + mCount, snapshot[i]) != mTasks + mCount) delete snapshot[i];
        }
        while (mCount != 0) delete mTasks[0];
    }
    CNamedMutex::destroy(mLock);
}

bool CTaskMgr::add(CTask* task) {
    CScopedLock lock(mLock);
    ZANT_ASSERT(mCount < kMaxTasks);
    if (mCount >= kMaxTasks) return false;
    mTasks[mCount++] = task;
    return true;
}

bool CTaskMgr::post(CTask* task) {
    if (task == nullptr) return false;
    CScopedLock lock(mLock);
    if (std::find(mTasks, mTasks + mCount, task) != mTasks + mCount) return true;
    return add(task);
}

void CTaskMgr::remove(CTask* task) {
    CScopedLock lock(mLock);
    // The registered entries are kept in address order from here on, so
    // that equal priorities run in that order after a removal.
    CTask** end = mTasks + mCount;
    if (std::find(mTasks, end, task) == end) return;  // not registered: nothing changes
    std::sort(mTasks, end, std::less<CTask*>());
    CTask** found = std::lower_bound(mTasks, end, task, std::less<CTask*>());
    if (found == end || *found != task) return;
    std::copy(found + 1, end, found);
    mTasks[--mCount] = nullptr;
}

void CTaskMgr::update() {
    CScopedLock lock(mLock);
    mUpdateThread.store(platform::os::GetCurrentThreadId(), std::memory_order_relaxed);
    sortByPriority();
    // Tasks added or deleted during the calls change the array, not the
    // snapshot; no allocation per frame.
    CTask* snapshot[kMaxTasks];
    const uint32_t count = mCount;
    std::copy(mTasks, mTasks + count, snapshot);
    for (uint32_t i = 0; i < count; ++i) snapshot[i]->update();
}

bool CTaskMgr::contains(const CTask* task) {
    CScopedLock lock(mLock);
    return std::find(mTasks, mTasks + mCount, task) != mTasks + mCount;
}

// An insertion sort: stable, in place, and linear on the already sorted
// array it meets in every frame after the first.
void CTaskMgr::sortByPriority() {
    for (uint32_t i = 1; i < mCount; ++i) {
        CTask* task = mTasks[i];
        uint32_t j = i;
        for (; j > 0 && mTasks[j - 1]->mPriority < task->mPriority; --j) mTasks[j] = mTasks[j - 1];
        mTasks[j] = task;
    }
}

}  // namespace Zant::Core
