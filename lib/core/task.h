#pragma once
// Engine tasks: small objects that need a call once per frame on the main
// thread until their work is done. A task registers with the task manager
// when it is constructed and unregisters when it is destroyed; it usually
// ends by deleting itself at the end of its last update.

#include <atomic>
#include <cstdint>

#include "core/memory/heap.h"
#include "core/sync.h"

namespace Zant::Core {

inline constexpr uint16_t kTaskDefaultPriority = 0x8000;

class CTask : public CZeroFillNew {
public:
    // Made on the thread that runs the updates, the task registers with
    // g_TaskMgr here: nothing can call it before its constructors are done.
    // Made on another thread it stays unregistered until its maker hands
    // the fully built task over with CTaskMgr::post.
    CTask();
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
    // Registers a fully built task from any thread, unless it already is.
    // True when the task is registered: the manager's updates then own it
    // and the caller must not touch it again. False when the manager is
    // full: the task stays the caller's.
    bool post(CTask* task);
    // Called by the task destructor; an unregistered task changes nothing.
    // Leaves the registered tasks in ascending address order.
    void remove(CTask* task);
    // Runs every registered task once, higher priority first; equal
    // priorities run in address order for those present at the last
    // removal, then those added since in the order they were added. Runs on
    // the thread that made the manager or last ran an update (the main
    // thread). The mutex is held throughout:
    // a task may add tasks (they first run in the next update) and delete
    // itself, but must not delete a task that is still to run.
    void update();
    bool contains(const CTask* task);
    // True on the thread that runs the updates.
    bool onUpdateThread() const;

private:
    void sortByPriority();

    CTask* mTasks[kMaxTasks];
    uint32_t mCount;
    CNamedMutex* mLock;
    std::atomic<uint64_t> mUpdateThread;
};

}  // namespace Zant::Core

extern Zant::Core::CTaskMgr* g_TaskMgr;
