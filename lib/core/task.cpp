#include "core/task.h"

#include <algorithm>

#include "core/assert.h"

Zant::Core::CTaskMgr* g_TaskMgr = nullptr;

namespace Zant::Core {

// --- Tasks -------------------------------------------------------------------

CTask::CTask() : mPriority(kTaskDefaultPriority) {
    if (g_TaskMgr) g_TaskMgr->add(this);
}

CTask::~CTask() {
    if (g_TaskMgr) g_TaskMgr->remove(this);
}

// --- Manager -----------------------------------------------------------------

CTaskMgr::CTaskMgr() : mTasks(), mCount(0), mLock(CNamedMutex::createNew("TaskMgr")) {}

CTaskMgr::~CTaskMgr() {
    {
        CScopedLock lock(mLock);
        sortByPriority();
        // Each destructor unregisters its task, which moves the next one to
        // the front; the mutex is re-entrant for this thread.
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

void CTaskMgr::remove(CTask* task) {
    CScopedLock lock(mLock);
    CTask** end = mTasks + mCount;
    CTask** found = std::find(mTasks, end, task);
    if (found == end) return;
    // Closing the gap keeps the order of the others.
    std::copy(found + 1, end, found);
    mTasks[--mCount] = nullptr;
}

void CTaskMgr::update() {
    CScopedLock lock(mLock);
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
