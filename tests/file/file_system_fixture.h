#pragma once
// A file system started in a temporary current folder, and the small
// synchronisation helpers the file tests use to hold workers and observe
// callbacks.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "file/file_handle.h"
#include "file/file_mgr.h"
#include "file/file_mgr_mt.h"
#include "file/resident_cache.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/wait.h"

namespace filetest {

using Zant::File::CFileHandlePtr;

// Long enough never to fire on a loaded machine; a broken build fails here
// instead of hanging.
inline constexpr auto kDeadline = fixtures::kWaitLimit;

using fixtures::WaitUntil;

// A one-way gate: callbacks wait at it until the test opens it.
class Gate {
public:
    void open() {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }
    // False when the deadline passed first.
    bool wait() {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, kDeadline, [this] { return mOpen; });
    }
    // A callback that holds its worker until the gate opens.
    static void Hold(void* gate) { static_cast<Gate*>(gate)->wait(); }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOpen = false;
};

// A worker held inside a callback: `entered` opens when the worker is in it,
// and it stays there until the test opens `release`. A test may end as soon
// as it has opened `release`: the hold outlives the worker's last touch of it.
struct Hold {
    Gate entered;
    Gate release;
    std::atomic<int> inside{0};

    ~Hold() {
        release.open();
        WaitUntil([this] { return inside.load() == 0; });
    }
    static void Run(void* user) {
        auto* hold = static_cast<Hold*>(user);
        hold->inside.fetch_add(1);
        hold->entered.open();
        hold->release.wait();
        hold->inside.fetch_sub(1);
    }
};

// Records the callbacks that ran, in order, with the thread each ran on.
class CallbackLog {
public:
    struct Call {
        CallbackLog* log;
        int id;
    };

    // A user pointer for callback `id`; valid while the log lives.
    void* call(int id) {
        std::lock_guard<std::mutex> lock(mMutex);
        mCalls.push_back(std::make_unique<Call>(Call{this, id}));
        return mCalls.back().get();
    }
    static void Record(void* user) {
        auto* call = static_cast<Call*>(user);
        call->log->record(call->id);
    }

    std::vector<int> order() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mOrder;
    }
    std::vector<std::thread::id> threads() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mThreads;
    }
    size_t size() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mOrder.size();
    }

private:
    void record(int id) {
        std::lock_guard<std::mutex> lock(mMutex);
        mOrder.push_back(id);
        mThreads.push_back(std::this_thread::get_id());
    }

    std::mutex mMutex;
    std::vector<std::unique_ptr<Call>> mCalls;
    std::vector<int> mOrder;
    std::vector<std::thread::id> mThreads;
};

class FileSystemTest : public testing::Test {
protected:
    void TearDown() override { stop(); }

    void start(uint32_t handleCount = 64, uint16_t workers = 4) {
        const FileInitParams params = {handleCount, 1, workers, 1, nullptr};
        InitFile(&params);
        mStarted = true;
    }
    void stop() {
        if (mStarted) TermFile();
        mStarted = false;
    }

    static Zant::File::CFileMgrMt* manager() { return static_cast<Zant::File::CFileMgrMt*>(g_FileMgr); }

    static CFileHandlePtr open(const std::string& name, uint32_t openMode = Zant::File::kFileOpenRead,
                               uint32_t cachePolicy = Zant::File::kFileCacheBypass, int32_t device = 1) {
        CFileHandlePtr handle;
        g_FileMgr->open(&handle, name.c_str(), device, openMode, 0, cachePolicy);
        return handle;
    }

    void writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        fixtures::WriteFileBytes(folder.path() / name, bytes);
    }

    // Occupies one worker with a callback queued on `handle`; returns once
    // the worker is inside it.
    static void holdWorker(Hold* hold, const CFileHandlePtr& handle) {
        handle->queueCallback(Zant::File::kFileModeAsync, Hold::Run, hold, 1);
        ASSERT_TRUE(hold->entered.wait());
    }

    // Runs frame steps until the condition holds; false at the deadline.
    static bool StepUntil(const std::function<bool()>& condition) {
        return WaitUntil([&] {
            UpdateFile();
            return condition();
        });
    }

    fixtures::TempFolder folder;
    fixtures::CurrentFolder current{folder.path()};

private:
    bool mStarted = false;
};

}  // namespace filetest
