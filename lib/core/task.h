#pragma once
// Engine tasks: small objects that need a call once per frame on the main
// thread until their work is done. A task registers with the task manager
// when it is constructed and unregisters when it is destroyed; it usually
// ends by deleting itself at the end of its last update.

#include <cstdint>

#include "core/memory/heap.h"
#include "core/sync.h"

namespace Zant::Core {

inline constexpr uint16_t kTaskDefaultPriority = 0x8000;

class CTask : public CZeroFillNew {
public:
    CTask();  // registers with g_TaskMgr before the derived constructor runs
    virtual ~CTask();
    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;

    virtual void update() = 0;

    uint16_t mPriority;  // higher runs first
};

class CTaskMgr : public CZeroFillNew {
public:
    static constexpr uint32_t kMaxTasks = 8192;

    CTaskMgr();
    // Deletes the tasks still registered, higher priority first.
    ~CTaskMgr();
    CTaskMgr(const CTaskMgr&) = delete;
    CTaskMgr& operator=(const CTaskMgr&) = delete;

    // Called by the task constructor. False (and an assertion) when the
    // manager is full: the task then stays unregistered.
    bool add(CTask* task);
    // Called by the task destructor; an unregistered task changes nothing.
    void remove(CTask* task);
    // Runs every registered task once, higher priority first and equal
    // priorities in the order they were added. The mutex is held throughout:
    // a task may add tasks (they first run in the next update) and delete
    // itself, but must not delete a task that is still to run.
    void update();
    bool contains(const CTask* task);

private:
    void sortByPriority();

    CTask* mTasks[kMaxTasks];
    uint32_t mCount;
    CNamedMutex* mLock;
};

}  // namespace Zant::Core

extern Zant::Core::CTaskMgr* g_TaskMgr;
