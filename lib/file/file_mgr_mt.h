#pragma once
// The threaded file manager: every open, read, write, close and callback of
// a handle becomes a command in one pending list, which worker threads take
// in order under three rules:
//   - a handle that has a command running gets no second one, unless it is
//     open and nobody waits for it to become idle;
//   - the commands of one request (same handle and tag) run one after the
//     other, in queue order;
//   - so no two workers ever run commands of the same request at once.
// Completion callbacks run on the workers, right after their command or as a
// callback command queued behind it. A blocking read without a callback on an
// otherwise idle handle is the one exception: its caller does it itself. The workers keep taking commands until
// the manager is destroyed.
//
// Idle workers wait on their own events; a command that can run wakes one of
// them, and a worker that takes a command while another could run wakes one
// more, so work spreads over the workers without waking all of them for each
// command. A worker that finds nothing to do watches the queue for a moment
// before it sleeps, and so does a caller blocked on a command (mode 1): the
// next command of a caller that reads one file after another, and the end of
// a short read, cost no sleep and no wake-up.

#include <cstdint>

#include "core/memory/free_list.h"
#include "core/sync.h"
#include "core/thread.h"
#include "file/file_mgr.h"
#include "platform/os/handle.h"

namespace Zant::File {

class CFileMgrMt final : public CFileMgr {
public:
    enum CommandKind : int32_t {
        kCmdOpen = 1,
        kCmdClose = 2,
        kCmdRead = 3,
        kCmdWrite = 4,
        kCmdCallback = 5,
        kCmdCancelled = 6,
    };

    struct CWaiter;

    struct CFileCmd {
        CFileCmd* prev;
        CFileCmd* next;
        CFileHandle* handle;  // one counted reference while the command lives
        uint64_t tag;         // the handle's request counter when queued
        void* buffer;
        uint64_t offset;      // absolute position in the file or pack image
        uint64_t fileOffset;  // the same within the file or entry
        uint32_t size;
        int32_t kind;
        CWaiter* waiter;  // the caller blocked on the command (mode 1), or null
        FileCallback callback;
        void* user;
        int32_t runNow;
        bool untilIdle;     // the idle wait's signal: passed on until the work queued before it is done
        uint64_t sequence;  // the handle's command number, kept by a callback passed on
    };

    CFileMgrMt(uint32_t handleCount, uint32_t workerCount);
    ~CFileMgrMt() override;

    void preRead(CFileHandlePtr handle, uint64_t offset, uint32_t size, void* destination, int32_t mode,
                 int32_t flag) override;
    void queueRead(CFileHandlePtr handle, uint32_t offset, uint32_t size, void* destination, int32_t mode,
                   FileCallback callback, void* user, int32_t runNow) override;
    void queueWrite(CFileHandlePtr handle, uint32_t ignoredOffset, uint32_t size, const void* source, int32_t mode,
                    FileCallback callback, void* user, int32_t runNow) override;
    void queueCallback(CFileHandlePtr handle, int32_t mode, FileCallback callback, void* user,
                       int32_t runNow) override;
    // With the core's settled polls on (core/background_work.h), a poll from
    // any thread but the manager's workers waits until the handle is idle.
    bool isBusy(const CFileHandle* handle) const override;
    bool isThreaded() const override { return true; }
    void processCompletions(int32_t flag, int32_t ignored) override;
    void open(CFileHandlePtr* out, const char* name, int32_t device, uint32_t openMode, int32_t ignored,
              uint32_t cachePolicy) override;
    void queueClose(CFileHandlePtr handle, int32_t mode, FileCallback callback, void* user,
                    int32_t runNow) override;
    void releaseHandle(CFileHandlePtr handle) override;
    void cancelAll(CFileHandlePtr handle) override;
    void cancelPending(CFileHandlePtr handle, int32_t ignored) override;
    bool hasCommands() const override;
    bool isIdle() override;

    // Places a command as its mode says; mode 1 blocks until it (and a
    // callback it defers) has run, or until the manager drops it.
    void enqueue(CFileCmd* command, int32_t mode);
    // Runs one command on the calling worker.
    void execute(CFileCmd* command);

    // Raises the handle's waiter count, queues the idle signal and blocks
    // until it ran.
    void waitIdle(CFileHandle* handle) override;

    uint32_t workerCount() const { return mWorkerCount; }
    // Commands in the pending list (not yet taken by a worker).
    uint32_t pendingCount() const { return mPendingCount.load(); }

private:
    struct Worker {
        Zant::Core::CThread* thread;
        Zant::Core::CNamedEvent* event;
        CFileCmd* inFlight;
        bool idle;  // on the idle stack, its event reset (under the command mutex)
    };

    // A zero-filled record that takes over the reference; null (the handle's
    // error set) when none can be had. The tag is read by the queueing
    // thread: the request counter belongs to the thread driving the handle.
    CFileCmd* newCommand(CFileHandlePtr handle, int32_t kind, uint64_t tag);
    void freeCommand(CFileCmd* command);
    void insertBefore(CFileCmd* position, CFileCmd* command);
    static void unlink(CFileCmd* command);
    // Where a command goes for its mode: the record it is inserted before.
    CFileCmd* placeFor(const CFileCmd* command, int32_t mode) const;
    // Counts, inserts and wakes the workers; once the manager stops, drops.
    void place(CFileCmd* command, int32_t mode);
    // Runs a blocking read on the calling thread when nothing of its handle
    // is queued or running; false (nothing done) otherwise.
    bool runInline(CFileCmd* command);
    void drop(CFileCmd* command);
    static void release(CWaiter* waiter);
    void dropPendingCommands();
    void wakeAllWorkers();
    // Wakes one idle worker when a pending command can run now.
    void wakeForRunnable();
    // The most recently idled worker, taken off the idle stack; null when
    // every worker is busy. Under the command mutex.
    Worker* takeIdleWorker();
    void markCancelled(CFileHandle* handle, bool callbacksOnly);

    void workerMain(uint32_t index);
    // Takes the first command that may run into the worker's slot; `more`
    // tells whether another one could run beside it. Under the command mutex.
    CFileCmd* takeCommand(uint32_t index, bool* more);
    // Waits a moment for the queue to change; true when it did.
    bool watchQueue(uint64_t seen);
    CFileCmd* firstRunnable(CFileCmd* from) const;
    bool mayRun(const CFileCmd* command) const;
    bool inFlight(const CFileCmd* command) const;

    void executeOpen(CFileHandle* handle);
    void executeClose(CFileHandle* handle);
    void executeRead(CFileCmd* command);
    void executeWrite(CFileCmd* command);
    void transfer(CFileCmd* command, bool write);
    bool readFromCache(CFileCmd* command);
    void complete(CFileCmd* command);
    void passOn(CFileCmd* command, FileCallback callback, void* user);
    bool hasEarlierWork(const CFileCmd* command);

    Zant::Core::CNamedMutex mCmdMutex;      // "FileMgrCmdMutex": the pending list and the in-flight slots
    Zant::Core::CNamedMutex mServiceMutex;  // serialises the per-frame step
    Zant::Core::Memory::CFreeListThreadSafe<CFileCmd, 256> mCommandPool;
    CFileCmd* mHead;
    CFileCmd* mTail;
    std::atomic<uint32_t> mPendingCount;
    // Raised by every change of the queue that can make a command runnable
    // (a command placed, a command finished), for workers watching it.
    std::atomic<uint64_t> mQueueChanges;
    Worker* mWorkers;
    uint32_t* mIdleStack;  // indices of idle workers, the most recently idled on top
    uint32_t mIdleCount;
    uint32_t mWatching;  // workers watching the queue before they sleep
    uint32_t mWorkerCount;
    std::atomic<bool> mStop;
};

}  // namespace Zant::File
