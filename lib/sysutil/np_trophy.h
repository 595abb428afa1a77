#pragma once
// The achievement unlock queue of the system-utility layer: callers queue
// unlock requests, a worker "TrophyUnlockThread" hands them one by one, in
// queueing order, to the platform level and retries each until the platform
// takes it. On this platform the platform level answers false to every
// question and every unlock: the game's own achievements go through the
// Steam stand-in (game/add/pc/trophy.h), never through this queue.

#include <atomic>
#include <cstdint>

#include "core/memory/engine_allocator.h"

namespace Zant::Core {
class CThread;
class CNamedMutex;
class CNamedSemaphore;
}  // namespace Zant::Core

namespace Zant::SysUtil {

class CNpTrophyBase {
public:
    CNpTrophyBase() = default;
    virtual ~CNpTrophyBase() = default;
    CNpTrophyBase(const CNpTrophyBase&) = delete;
    CNpTrophyBase& operator=(const CNpTrophyBase&) = delete;

    // The per-frame step; nothing to do.
    virtual void update() {}
    virtual bool isUnlocked(int32_t id);
    virtual bool unlockTrophy(int32_t id, int32_t value);
    // Value 100 unlocks (the platform's answer); any other value is answered at once.
    virtual bool applyRequest(int32_t id, int32_t value);
};

class CNpTrophyWin : public CNpTrophyBase {};

class CNpTrophy : public CNpTrophyWin {
public:
    static constexpr int32_t kUnlockValue = 100;
    static constexpr int32_t kStopId = -1;
    static constexpr uint32_t kRetryMilliseconds = 1000;

    struct stcRequest {
        int32_t id;
        int32_t value;
    };

    explicit CNpTrophy(int32_t queueSize);
    ~CNpTrophy() override;

    // Makes the semaphore (counting at most the queue size), the queue lock
    // and the worker.
    void start();
    // Queue a request; false when the semaphore refused to count it (the
    // queue size is reached): it stays queued and is taken only as later
    // releases count it.
    bool request(int32_t id, int32_t value);
    bool requestUnlock(int32_t id) { return request(id, kUnlockValue); }
    bool pushRequest(int32_t id, int32_t value);
    // Waits for and takes the oldest request.
    stcRequest popRequest();
    // Stops and joins the worker (a request retried without end included)
    // and frees the lock and the semaphore. A class that overrides the
    // platform level calls it in its own destructor.
    void stop();

    bool isStarting() const { return mState.load(std::memory_order_acquire) == 1; }
    bool isRunning() const {
        const int32_t state = mState.load(std::memory_order_acquire);
        return state == 2 || state == 3;
    }
    int32_t getState() const { return mState.load(std::memory_order_acquire); }
    int32_t getQueueSize() const { return mQueueSize; }
    size_t queuedCount();
    uint64_t getReserved() const { return mReserved; }

private:
    void workerMain();
    // Takes the oldest request under the lock; false when the queue is empty.
    bool takeRequest(stcRequest* out);
    // Sleeps up to the milliseconds, in short steps; false once a stop was asked for.
    bool pause(uint32_t milliseconds);

    uint64_t mReserved = 0;
    std::atomic<int32_t> mState{0};
    Core::CEngineVector<stcRequest> mQueue;
    Core::CThread* mWorker = nullptr;
    Core::CNamedMutex* mLock = nullptr;
    Core::CNamedSemaphore* mSemaphore = nullptr;
    int32_t mQueueSize;
    std::atomic<bool> mStopping{false};
};

}  // namespace Zant::SysUtil
